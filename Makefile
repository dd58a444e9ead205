# make run   - build and start VTX in ./run, wired to the instrument simulator
# make test  - build and run every test (with a short run of each fuzz
#              target when clang++ with libFuzzer is there)
# make bench - measure the program beside its peers and print one table
# make soak  - the kill tests with 1000 kills of each kind (a sampling run,
#              a logger download, a configuration save), with their figures
# make fuzz  - run each fuzz target for FUZZ_SECONDS seconds
# All of them install the build packages first when they are missing (Debian).

BUILD   ?= build
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES = cmake g++ make pkg-config libncurses-dev libgtest-dev libpng-dev zlib1g-dev \
           libasound2-dev console-setup-linux tmux locales libbenchmark-dev python3 less procps htop \
           sox socat ser2net man-db dpkg-dev file xvfb xterm xfonts-base x11-apps xdotool \
           libcairo2-dev poppler-utils libmosquitto-dev mosquitto mosquitto-clients openssl

# The fuzz build: clang++ with libFuzzer and the sanitizers, in a build
# folder of its own, so the g++ build above is never touched.
FUZZ_BUILD   ?= build-fuzz
FUZZ_CXX     ?= clang++
FUZZ_SECONDS ?= 20
FUZZ_JOBS    ?= 4
FUZZ_TARGETS  = replies logger_record data_file config alarm_log keys renderer graphics_view

.PHONY: all deps build test soak run bench clean fuzz fuzz-build

all: build

deps:
	@./scripts/install-deps.sh $(PACKAGES)

# deps only has to run first: as a plain prerequisite it would reconfigure
# the build on every call.
$(BUILD)/Makefile: CMakeLists.txt | deps
	cmake -S . -B $(BUILD) -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/Makefile
	cmake --build $(BUILD) -j$(JOBS)

test: build fuzz-build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

bench: deps $(BUILD)/Makefile
	JOBS=$(JOBS) ./bench/run.sh $(BUILD)

# The kill tests of make test, with a thousand rounds each instead of a hundred.
SOAK_KILLS ?= 1000
soak: build
	cd $(BUILD) && VTX_KILL_ROUNDS=$(SOAK_KILLS) ./vtx_tests --gtest_filter='Killed*'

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

run: build
	./scripts/run-with-sim.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)
