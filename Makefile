# The two commands of the README: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test fuzz torture sanitize build deps clean

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# What running the editor needs: the editor, the player it plays songs with
# and runnes for Enter; the tests, benchmarks and tools wait for make test.
RUN_TARGETS = vorbix playvbx runnes

# The editor starts in the folder make was called from, so that songs saved
# by name land there and not in the build folder. Make's own PWD is the
# caller's folder, also with make -C (a shell would reset it to the recipe's).
run: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target $(RUN_TARGETS)
	cd "$(or $(PWD),$(CURDIR))" && "$(abspath $(BUILD))/vorbix" $(if $(SONG),"$(SONG)")

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The long fuzz run of the song file loader (the tests hold a short one);
# skipped where clang cannot link libFuzzer (exit 77).
FUZZ_SECONDS ?= 300
fuzz: build
	@VORBIX_FUZZ_SECONDS=$(FUZZ_SECONDS) bash fuzz/run-fuzz.sh $(CURDIR) $(BUILD)/fuzz-build; \
	  status=$$?; [ $$status -eq 0 ] || [ $$status -eq 77 ]

# The long attack on the edges (tests/torture/torture.cpp): the fuzz run, then
# mutated songs and images through the programs, saves under faults, kill -9
# during saves, closed outputs. TORTURE_SCALE multiplies its counts.
TORTURE_SCALE ?= 1
torture: build
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(FUZZ_SECONDS)
	@"$(abspath $(BUILD))/tests/torture/vorbix_torture" "$(abspath $(BUILD))" "$(CURDIR)/tests/fixtures" $(TORTURE_SCALE)

# The same tests on a build with the address and undefined behaviour sanitizers.
sanitize: deps
	@cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DVORBIX_SANITIZE=ON -DVORBIX_BENCH=OFF >/dev/null
	@cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS) -LE fuzz

clean:
	rm -rf $(BUILD)
