# make run   - build the programs alone and start VTX in ./run, wired to the
#              instrument simulator
# make demo  - a sampling run against the simulator on a clock 60 times as
#              fast: the live graph, an alarm and the stored data in a minute
# make test  - build and run every test (with a short run of each fuzz
#              target when clang++ with libFuzzer is there)
# make bench - measure the program beside its peers and print one table
# make soak  - the kill tests with 1000 kills of each kind (a sampling run,
#              a logger download, a configuration save), with their figures
# make fuzz  - run each fuzz target for FUZZ_SECONDS seconds
# make package - the Debian package vtx_VERSION_ARCH.deb, here
# make programs - the programs alone, without the test packages
# make sanitize - the unit and scenario tests under AddressSanitizer and
#              UndefinedBehaviorSanitizer, in a build folder of their own
# make format - format every .cpp and .h by .clang-format; make format-check
#              names the files it would change and fails if there are any
# Each installs first the packages it needs that are missing (Debian): make
# run only BUILD_PACKAGES, make test those and TEST_PACKAGES, make bench
# BENCH_PACKAGES too, make package BUILD_PACKAGES and PACKAGE_PACKAGES. No
# service a package brings is left running or enabled for the next boot.

BUILD   ?= build
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
# What building the programs needs (console-setup-linux: the console fonts
# the graphics text is drawn in; libgps-dev: the layout of gpsd's structures,
# the library itself being opened at its first use).
BUILD_PACKAGES = cmake g++ make pkg-config libncurses-dev libpng-dev zlib1g-dev libasound2-dev \
                 console-setup-linux libcairo2-dev libmosquitto-dev libgps-dev
# What the tests need beside: GoogleTest, tmux and the terminals the
# end-to-end tests drive, the serial server and the tools they check with;
# gpsd and gpsfake (gpsd-clients, whose hard dependencies bring matplotlib,
# SciPy and GTK: on a fresh root some 135 packages, 600 MB, of which leaving
# out the recommended ones would save only 30 MB) for a GPS that replays a
# log; dbus-x11 is the session bus GTK's settings ask for, which otherwise
# comes as dbus-user-session and brings systemd, whose targets it enables;
# the benchmark library, as the benchmarks are built (not run) as a test.
TEST_PACKAGES  = libgtest-dev tmux locales python3 procps sox socat ser2net man-db dpkg-dev file \
                 lintian xvfb xterm xfonts-base x11-apps xdotool poppler-utils mosquitto mosquitto-clients \
                 openssl gpsd gpsd-clients dbus-x11 libbenchmark-dev
# What building the package needs beside: dpkg-shlibdeps, which names the
# libraries the programs link in its Depends.
PACKAGE_PACKAGES = dpkg-dev file
# What make bench measures the program beside.
BENCH_PACKAGES = libbenchmark-dev less htop procps

# The fuzz build: clang++ with libFuzzer and the sanitizers, in a build
# folder of its own, so the g++ build above is never touched.
FUZZ_BUILD   ?= build-fuzz
FUZZ_CXX     ?= clang++
FUZZ_SECONDS ?= 20
FUZZ_JOBS    ?= 4
FUZZ_TARGETS  = replies logger_record data_file config alarm_log keys renderer graphics_view

# The package is built in a folder of its own, configured for it.
PACKAGE_BUILD ?= build-package

.PHONY: demo all deps build-deps test-deps bench-deps package-deps build programs test soak run bench clean fuzz fuzz-build package

all: build

build-deps:
	@./scripts/install-deps.sh $(BUILD_PACKAGES)

test-deps:
	@./scripts/install-deps.sh $(BUILD_PACKAGES) $(TEST_PACKAGES)

bench-deps:
	@./scripts/install-deps.sh $(BUILD_PACKAGES) $(TEST_PACKAGES) $(BENCH_PACKAGES)

package-deps:
	@./scripts/install-deps.sh $(BUILD_PACKAGES) $(PACKAGE_PACKAGES)

deps: test-deps

# build-deps only has to run first: as a plain prerequisite it would
# reconfigure the build on every call.
$(BUILD)/Makefile: CMakeLists.txt | build-deps
	cmake -S . -B $(BUILD) -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo

# Everything, the tests included (a folder that make run configured before
# GoogleTest was there is told to build them now).
build: test-deps $(BUILD)/Makefile
	@grep -q '^BUILD_TESTING:BOOL=ON' $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j$(JOBS)

# The programs alone: what make run starts.
programs: build-deps $(BUILD)/Makefile
	cmake --build $(BUILD) -j$(JOBS) --target vtx vtx-sim vtx-export

test: build fuzz-build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

bench: bench-deps $(BUILD)/Makefile
	@grep -q '^BUILD_TESTING:BOOL=ON' $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DBUILD_TESTING=ON
	JOBS=$(JOBS) ./bench/run.sh $(BUILD)

# The kill tests of make test, with a thousand rounds each instead of a hundred.
SOAK_KILLS ?= 1000
soak: build
	cd $(BUILD) && VTX_KILL_ROUNDS=$(SOAK_KILLS) ./vtx_tests_durability --gtest_filter='Killed*'

# Builds the fuzz targets when clang++ with libFuzzer is there; says so and
# goes on when it is not (their tests are then skipped).
fuzz-build:
	@if ./fuzz/have-libfuzzer.sh $(FUZZ_CXX); then \
	  [ -f $(FUZZ_BUILD)/Makefile ] || cmake -S fuzz -B $(FUZZ_BUILD) -G "Unix Makefiles" \
	    -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DCMAKE_BUILD_TYPE=RelWithDebInfo; \
	  cmake --build $(FUZZ_BUILD) -j$(JOBS); \
	else \
	  echo "$(FUZZ_CXX) with libFuzzer not found: the fuzz targets are not built"; \
	fi

# Each target for FUZZ_SECONDS over its seed corpus, new inputs in a scratch
# folder; FUZZ_JOBS processes at a time for each target.
fuzz: fuzz-build
	@test -x $(FUZZ_BUILD)/fuzz_replies || { echo "make fuzz needs $(FUZZ_CXX) with libFuzzer"; exit 1; }
	@for t in $(FUZZ_TARGETS); do \
	  scratch=$$(mktemp -d); \
	  echo "== $$t ($(FUZZ_SECONDS) s, $(FUZZ_JOBS) jobs)"; \
	  $(FUZZ_BUILD)/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -max_len=1024 -timeout=60 \
	    -jobs=$(FUZZ_JOBS) -workers=$(FUZZ_JOBS) -artifact_prefix=$(CURDIR)/ $$scratch fuzz/corpus/$$t \
	    >$$scratch.log 2>&1; status=$$?; \
	  grep -h "^#.*DONE\|Done\|ERROR\|FUZZ_CHECK" $$scratch.log fuzz-*.log 2>/dev/null | tail -3; \
	  rm -rf $$scratch $$scratch.log fuzz-*.log; \
	  [ $$status -eq 0 ] || { echo "$$t: an input broke it (crash-* file here)"; exit 1; }; \
	done

run: programs
	./scripts/run-with-sim.sh $(BUILD)

# tmux drives the demonstration to its run, then hands it over.
demo: programs
	@./scripts/install-deps.sh tmux
	./scripts/demo.sh $(BUILD)

# The package's programs without the make demo pointers of a checkout, and
# without the tests; the .deb is left here, in the top folder.
package: package-deps
	cmake -S . -B $(PACKAGE_BUILD) -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DBUILD_TESTING=OFF -DVTX_PACKAGE_BUILD=ON
	cmake --build $(PACKAGE_BUILD) -j$(JOBS)
	rm -rf $(PACKAGE_BUILD)/deb
	cpack -G DEB -B $(CURDIR)/$(PACKAGE_BUILD)/deb --config $(PACKAGE_BUILD)/CPackConfig.cmake
	mv $(PACKAGE_BUILD)/deb/vtx_*.deb .
	@ls vtx_*.deb

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(PACKAGE_BUILD) $(SANITIZE_BUILD)

# The code's format: clang-format 14, by .clang-format at the top.
FORMAT_PACKAGES = clang-format-14
.PHONY: format format-check
format:
	@./scripts/install-deps.sh $(FORMAT_PACKAGES)
	./scripts/format.sh

format-check:
	@./scripts/install-deps.sh $(FORMAT_PACKAGES)
	./scripts/format.sh --check

# The unit and scenario tests (ctest -L fast, the fuzz runs aside: they are
# sanitized builds of their own) with every program and test built under
# AddressSanitizer and UndefinedBehaviorSanitizer in a folder of their own;
# any report ends the program it is in, and so fails its test.
# SANITIZE_LABELS='fast|e2e|slow' runs the tmux journeys there too.
SANITIZE_BUILD  ?= build-sanitize
SANITIZE_LABELS ?= fast
SANITIZE_ENV    = ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
                  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/leak_suppressions.txt:print_suppressions=0
.PHONY: sanitize
sanitize: test-deps
	@[ -f $(SANITIZE_BUILD)/Makefile ] || cmake -S . -B $(SANITIZE_BUILD) -G "Unix Makefiles" \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DVTX_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) ctest -L '$(SANITIZE_LABELS)' -LE fuzz --output-on-failure -j$(JOBS)
