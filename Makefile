# make run   - build and start VTX in ./run, wired to the instrument simulator
# make test  - build and run every test
# make bench - measure the program beside its peers and print one table
# All three install the build packages first when they are missing (Debian).

BUILD   ?= build
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES = cmake g++ make pkg-config libncurses-dev libgtest-dev libpng-dev zlib1g-dev \
           xvfb xterm xfonts-base x11-apps xdotool \
           console-setup-linux tmux locales libbenchmark-dev python3 less procps htop

.PHONY: all deps build test run bench clean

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

run: build
	./scripts/run-with-sim.sh $(BUILD)

clean:
	rm -rf $(BUILD)
