# make         build build/ondravel
# make run     start the machine in this terminal (card: ./card)
# make test    build and run every test
# make asan    the same tests under the address and undefined-behaviour sanitizers
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all run test asan bench clean

all:
	@cmake -S . -B $(BUILD) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: all
	./$(BUILD)/ondravel

test: all
	cd $(BUILD) && ctest --output-on-failure

asan:
	@cmake -S . -B build-asan -DOV_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure

bench: all
	bench/run

clean:
	rm -rf $(BUILD) build-asan
