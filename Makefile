# Two commands a newcomer needs: `make play` and `make test`. Both install missing packages first.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: deps configure build game play test bench clean asan-configure asan asan-test

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Only the game, without the test programs and benchmarks.
game: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target barrage

# Play begins at the start screen, which moves on to the game scene after 1.6 s.
PLAY_ARGS ?=

play: game
	./$(BUILD_DIR)/barrage $(PLAY_ARGS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench/*; do [ -x "$$b" ] && "$$b"; done

# The sanitizer build: clang, Debug, AddressSanitizer and UndefinedBehaviorSanitizer on every
# object (with libFuzzer's coverage, so the fuzzers link the same objects), in its own folder.
# Where clang or its runtimes are missing these steps say so and succeed.
ASAN_DIR ?= build-asan
CLANGXX ?= clang++
SANITIZERS_MISSING = $(shell bash scripts/have-sanitizers.sh $(CLANGXX))

asan-configure: deps
	$(if $(SANITIZERS_MISSING),@echo "sanitizer build skipped: $(SANITIZERS_MISSING)",@cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=$(CLANGXX) -DBARRAGE_SANITIZE=ON >/dev/null)

asan: asan-configure
	$(if $(SANITIZERS_MISSING),,@cmake --build $(ASAN_DIR) -j $(JOBS))

# Every test in the sanitizer build.
asan-test: asan
	$(if $(SANITIZERS_MISSING),,ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS))

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR)
