# make run   - build and start VTX in ./run, wired to the instrument simulator
# make test  - build and run every test
# make bench - measure the program beside its peers and print one table
# make soak  - the kill tests with 1000 kills of each kind (a sampling run,
#              a logger download, a configuration save), with their figures
# All of them install the build packages first when they are missing (Debian).

BUILD   ?= build
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES = cmake g++ make pkg-config libncurses-dev libgtest-dev libpng-dev zlib1g-dev \
           libasound2-dev console-setup-linux tmux locales libbenchmark-dev python3 less procps htop \
           sox socat ser2net man-db dpkg-dev file xvfb xterm xfonts-base x11-apps xdotool

.PHONY: all deps build test soak run bench clean

all: build

deps:
	@./scripts/install-deps.sh $(PACKAGES)

# deps only has to run first: as a plain prerequisite it would reconfigure
# the build on every call.
$(BUILD)/Makefile: CMakeLists.txt | deps
	cmake -S . -B $(BUILD) -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/Makefile
	cmake --build $(BUILD) -j$(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

bench: deps $(BUILD)/Makefile
	JOBS=$(JOBS) ./bench/run.sh $(BUILD)

# The kill tests of make test, with a thousand rounds each instead of a hundred.
SOAK_KILLS ?= 1000
soak: build
	cd $(BUILD) && VTX_KILL_ROUNDS=$(SOAK_KILLS) ./vtx_tests --gtest_filter='Killed*'

run: build
	./scripts/run-with-sim.sh $(BUILD)

clean:
	rm -rf $(BUILD)
