# Two entry points do all set-up on a fresh Debian machine:
#   make run    installs what is missing, builds and starts the program
#   make test   installs what is missing, builds and runs every test
BUILD ?= build
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 20
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps run-deps configure run-configure build program run test bench fuzz fuzz-smoke clean

# Everything: what the program needs and what the tests, benchmarks and fuzzing add.
deps:
	@scripts/install-deps test

# What building and running the program needs, and nothing the tests add.
run-deps:
	@scripts/install-deps run

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORTIX_BUILD_TESTS=ON \
		-DORTIX_BUILD_BENCH=ON $(CMAKE_FLAGS) >/dev/null

# Without the test and benchmark packages their folders cannot be configured, so they are left out.
run-configure: run-deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORTIX_BUILD_TESTS=OFF \
		-DORTIX_BUILD_BENCH=OFF $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the program and what it links, not the tests and benchmarks.
program: run-configure
	@cmake --build $(BUILD) -j $(JOBS) --target ortix

run: program
	@scripts/run

# The fuzz smoke runs first so that ctest's summary is the last thing printed.
test: build
	@$(MAKE) --no-print-directory fuzz-smoke
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: build
	@scripts/run-benchmarks $(BUILD)

# libFuzzer targets need clang; they build apart from the main tree.
fuzz: deps
	@CXX=clang++ CC=clang cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORTIX_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz-smoke: fuzz
	@scripts/fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)
