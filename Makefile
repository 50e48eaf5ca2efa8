# make run       installs what is missing, builds, and starts the program
# make test      installs what is missing, builds, and runs the tests headless, all but
#                the slow ones (label "slow": soak tests, the largest fast-step cases)
# make test-all  the same with the slow tests
# make web       installs what is missing and builds build/web/polycryst.html, the page
#                (and the batch tool and test suites for node)
# make bench     installs what is missing, builds, and runs the benchmarks
# make fuzz      installs what is missing and runs each fuzzer for a minute (fuzz/run)
# make install   builds the release preset and installs it under PREFIX (default
#                /usr/local; DESTDIR is honoured): the programs, manuals, completion,
#                desktop entry, metainfo and icons
# make package   builds the release preset and the Debian package
#                build/release/packages/polycryst_<version>_<arch>.deb
PRESET ?= release
PREFIX ?= /usr/local
BUILD  := build/$(PRESET)
JOBS   ?= $(shell nproc)

.PHONY: all deps build web run test test-all bench fuzz install package clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS)

# The page goes with the release preset: make test builds and tests it too.
WEB := $(filter release,$(PRESET))

# Without emscripten there is no page and no test of it: that is a failure, not a skip.
web: deps
	@command -v emcc >/dev/null || { echo "make web: emscripten (emcc) is not installed: scripts/install-deps installs it" >&2; exit 1; }
	@cmake --preset web >/dev/null && cmake --build --preset web -j $(JOBS)

run: build
	@$(BUILD)/src/app/polycryst

test: build $(if $(WEB),web)
	@ctest --preset $(PRESET) -j $(JOBS) --label-exclude slow
	@$(if $(WEB),ctest --preset web --no-tests=error -j $(JOBS) --label-exclude slow)

test-all: build $(if $(WEB),web)
	@ctest --preset $(PRESET) -j $(JOBS)
	@$(if $(WEB),ctest --preset web --no-tests=error -j $(JOBS))

bench: build
	@$(BUILD)/bench/growth_bench
	@$(BUILD)/bench/png_bench
	@python3 bench/batch_speed.py $(BUILD) || echo "make bench: a goal of the batch tool's speed is not met (table above)"
	@QT_QPA_PLATFORM=offscreen $(BUILD)/bench/window_bench
	@/usr/bin/python3 bench/lab_speed.py || echo "make bench: a goal of the lab's speed is not met (table above)"
	@if [ -f build/web/polycryst.html ]; then /usr/bin/python3 bench/web_bench.py; fi

fuzz: deps
	@fuzz/run 60

# Both are of the release build, whatever PRESET says: that is what users get.
install:
	@$(MAKE) --no-print-directory build PRESET=release
	@cmake --install build/release --prefix $(PREFIX)

package:
	@$(MAKE) --no-print-directory build PRESET=release
	@cd build/release && cpack

clean:
	rm -rf build
