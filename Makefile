# The project's interface. Every target installs what is missing, configures and builds.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# `make install` puts Orvalis under PREFIX, below DESTDIR when that is given (for staging).
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all build test test-sanitize test-thread fuzz fuzz-check bench clean deps run install deb check-deb

all: build

deps:
	@scripts/install-deps

build: deps
	@echo "build: configuring build/"
	@cmake -S . -B build -G Ninja $(CMAKE_FLAGS) >/dev/null
	@echo "build: compiling the programs and the tests in build/"
	@cmake --build build -j $(JOBS)

test: build
	@echo "test: running the tests"
	@cd build && ctest --output-on-failure -j $(JOBS)

test-sanitize: deps
	@echo "test-sanitize: configuring and compiling build-sanitize/"
	@cmake -S . -B build-sanitize -G Ninja -DORVALIS_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-sanitize -j $(JOBS)
	@echo "test-sanitize: running the tests"
	@cd build-sanitize && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

# The test programs of the parts that run threads (the single-instance listener, the device
# monitor, tools and their pipes, the burn, copy and media jobs, the desktop-bus clients) under
# ThreadSanitizer, in build-tsan/.
THREAD_TESTS = platform_tests process_tests media_tests recorders_tests imaging_tests projects_tests session_tests
test-thread: deps
	@echo "test-thread: configuring and compiling build-tsan/"
	@cmake -S . -B build-tsan -G Ninja -DORVALIS_TSAN=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target $(THREAD_TESTS) orvalis-cli orvalis_data
	@echo "test-thread: running the tests"
	@cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/tests/tsan.supp \
	  ctest --output-on-failure -j $(JOBS) -L '^($(shell echo $(THREAD_TESTS) | tr ' ' '|'))$$'

# libFuzzer targets in build-fuzz/fuzz/; run one with e.g. build-fuzz/fuzz/fuzz_ini tests/fuzz/ini
fuzz: deps
	@cmake -S . -B build-fuzz -G Ninja -DORVALIS_FUZZ=ON -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-fuzz -j $(JOBS)

# The fuzz targets built with clang and run for FUZZ_SECONDS (default 15) each over their seeds.
fuzz-check: deps
	@JOBS=$(JOBS) scripts/fuzz-check

bench: build
	@bench/run

# Builds the program and starts it on the user's display.
run: deps
	@cmake -S . -B build -G Ninja $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS) --target orvalis
	@build/bin/orvalis

# The programs, the program folder, desktop entry, icons, metainfo, manual pages and bash
# completion under $(DESTDIR)$(PREFIX). Only what is installed is built.
install: deps
	@cmake -S . -B build -G Ninja -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS) --target orvalis orvalis-cli orvalis_data orvalis_packaging
	@DESTDIR="$(DESTDIR)" cmake --install build

# The Debian package in build-deb/package/, from a build of its own: prefix /usr, the tools
# where Debian puts them, and Debian's compiler flags with all hardening.
deb: deps
	@echo "deb: configuring build-deb/"
	@export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	  CFLAGS="$$(dpkg-buildflags --get CFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  CXXFLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	  cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
	    -DORVALIS_INSTALL_FFMPEG=/usr/bin/ffmpeg -DORVALIS_INSTALL_DVDAUTHOR=/usr/bin/dvdauthor \
	    -DORVALIS_INSTALL_7Z=/usr/bin/7z $(CMAKE_FLAGS) >/dev/null
	@echo "deb: compiling the programs in build-deb/"
	@cmake --build build-deb -j $(JOBS) --target orvalis orvalis-cli orvalis_data orvalis_packaging
	@echo "deb: packing"
	@cd build-deb && cpack -G DEB >/dev/null
	@ls build-deb/package/*.deb

# Installs the package with apt and checks it as a person without root rights would use it;
# then removes it again. Needs root.
check-deb: deb
	@scripts/check-package build-deb/package/orvalis_*.deb

clean:
	rm -rf build build-sanitize build-fuzz build-deb
