# Two commands a newcomer needs: `make play` and `make test`. Both install missing packages first.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: deps configure build game play test bench clean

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

clean:
	rm -rf $(BUILD_DIR)
