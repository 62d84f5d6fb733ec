# make         build everything into build/
# make run     install what the machine needs, build ondravel alone, start it in this terminal (card: ./card)
# make test    install what the tests need, build everything, run every test
# make asan    the same tests under the address and undefined-behaviour sanitizers
# make web     the machine as a web page, in build-web/ (Emscripten); make web-serve serves it on 127.0.0.1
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

WEB_BUILD = build-web
WEB_PORT ?= 8000
# Debian's emscripten runs its tools with node, which looks for Debian's
# node modules only when told where they are.
EMSCRIPTEN_ENV = NODE_PATH=/usr/share/nodejs

.PHONY: all run test asan bench web web-serve bench-web clean

all:
	$(call build,$(BUILD))

run:
	@tools/install-needs machine
	$(call build,$(BUILD),,--target ondravel)
	$(BUILD)/ondravel

test:
	@tools/install-needs tests
	$(call build,$(BUILD))
	@if command -v em++ >/dev/null; then $(MAKE) web-build; else echo "no Emscripten: the page is not built, its test skips"; fi
	cd $(BUILD) && ctest --output-on-failure

asan:
	@tools/install-needs tests
	$(call build,build-asan,-DOV_SANITIZE=ON)
	cd build-asan && ctest --output-on-failure

bench: all
	bench/run

web:
	@tools/install-needs web
	@$(MAKE) web-build

# The npm packages (package-lock.json) and the page.
.PHONY: web-build
web-build: node_modules/.package-lock.json
	@$(EMSCRIPTEN_ENV) cmake -S . -B $(WEB_BUILD) >/dev/null \
	  -DCMAKE_TOOLCHAIN_FILE=$$($(EMSCRIPTEN_ENV) em-config EMSCRIPTEN_ROOT)/cmake/Modules/Platform/Emscripten.cmake
	@$(EMSCRIPTEN_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

node_modules/.package-lock.json: package.json package-lock.json
	npm ci --no-audit --no-fund --loglevel=error

web-serve: web
	node tools/serve-web.mjs $(WEB_BUILD) $(WEB_PORT)

bench-web: all web
	bench/web

clean:
	rm -rf $(BUILD) build-asan $(WEB_BUILD)
