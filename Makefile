# make         build everything into build/
# make run     install what the machine needs, build ondravel alone, start it in this terminal (card: ./card)
# make test    install what the tests need, build everything, run every test
# make asan    the same tests under the address and undefined-behaviour sanitizers
# What is installed, and from where, is tools/install-needs.
BUILD ?= build
JOBS ?= $(shell nproc)
# cmake's own makefiles are make calling make: no "Entering directory" lines.
MAKEFLAGS += --no-print-directory

# $(call build,DIR,CMAKE OPTIONS,BUILD OPTIONS)
define build
	@cmake -S . -B $(1) $(2) >/dev/null
	@cmake --build $(1) -j $(JOBS) $(3)
endef

.PHONY: all run test asan bench clean

all:
	$(call build,$(BUILD))

run:
	@tools/install-needs machine
	$(call build,$(BUILD),,--target ondravel)
	$(BUILD)/ondravel

test:
	@tools/install-needs tests
	$(call build,$(BUILD))
	cd $(BUILD) && ctest --output-on-failure

asan:
	@tools/install-needs tests
	$(call build,build-asan,-DOV_SANITIZE=ON)
	cd build-asan && ctest --output-on-failure

bench: all
	bench/run

clean:
	rm -rf $(BUILD) build-asan
