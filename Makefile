# Two commands a newcomer needs: `make play` and `make test`. Both install missing packages first.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: deps configure build game play test test-shuffled bench clean asan-configure asan asan-test \
  web web-node web-serve web-deps web-configure web-tools fuzz fuzz-check soak install package tidy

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

# The format check, every test, then every test program again in shuffled orders, then the short
# fuzz runs. The web tests need the page and the node program: built here where the tools can be
# had.
test: build
	@bash scripts/check-format.sh
	@bash scripts/prepare-web-test.sh $(MAKE) BUILD_DIR=$(BUILD_DIR) JOBS=$(JOBS)
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	@bash scripts/run-shuffled.sh $(BUILD_DIR) $(JOBS) $(SHUFFLE_SEEDS)
	@$(MAKE) --no-print-directory fuzz-check

# clang-tidy with the project's checks (.clang-tidy) over src/; fails on any finding. Not part of
# `make test`: on two cores it takes about 13 minutes. Skipped with a message without clang-tidy.
tidy: configure
	@bash scripts/install-deps.sh --tidy
	@bash scripts/tidy.sh $(BUILD_DIR) $(JOBS)

# The game, its content, menu entry, icon and AppStream metadata under PREFIX (default /usr/local),
# and a .deb of the same in build/ (build/barrage_VERSION_ARCH.deb).
PREFIX ?= /usr/local
install: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target barrage barrage_icons
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

package: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target barrage barrage_icons
	cd $(BUILD_DIR) && cpack -G DEB

# Every test program run whole with its tests shuffled, once per seed (`make test` runs this
# after ctest): it finds a test that leaves state behind for the next one.
SHUFFLE_SEEDS ?= 2 21 27 37

test-shuffled: build
	@bash scripts/run-shuffled.sh $(BUILD_DIR) $(JOBS) $(SHUFFLE_SEEDS)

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

# The fuzzers (fuzz/): each runs FUZZ_SECONDS, JOBS of them side by side, and says how many inputs
# it ran and how many crashed; make test runs each for 30 s.
FUZZ_SECONDS ?= 300

fuzz: asan-configure
	$(if $(SANITIZERS_MISSING),@echo "fuzzing skipped: $(SANITIZERS_MISSING)",@cmake --build $(ASAN_DIR) -j $(JOBS) --target fuzzers && FUZZ_JOBS=$(JOBS) bash scripts/fuzz.sh $(ASAN_DIR) $(FUZZ_SECONDS))

# make test's share: 30 s of each, straight from the script (not through ctest, which would list
# the sanitizer build's test programs too).
fuzz-check:
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=30

# The long runs: SOAK_KILLS kills of the game while it plays (the normal build), and SOAK_SECONDS
# of game time of random play in the sanitizer build.
SOAK_SECONDS ?= 3600
SOAK_KILLS ?= 300

soak: build asan-configure
	BARRAGE_KILLS=$(SOAK_KILLS) ./$(BUILD_DIR)/tests/test_app --gtest_filter='KillLoop.*'
	$(if $(SANITIZERS_MISSING),@echo "soak under the sanitizers skipped: $(SANITIZERS_MISSING)",@cmake --build $(ASAN_DIR) -j $(JOBS) --target barrage test_app && BARRAGE_SOAK_SECONDS=$(SOAK_SECONDS) ./$(ASAN_DIR)/tests/test_app --gtest_filter='Soak.*')

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR)

# --- the WebAssembly build: the page in build/web, the node program in build/web-node ---
WEB_BUILD ?= $(BUILD_DIR)/web-cmake
WEB_PREFIX ?= $(BUILD_DIR)/web-prefix
# web-serve listens on this address only; another one (your network's) is your explicit choice.
WEB_ADDRESS ?= 127.0.0.1
WEB_PORT ?= 8080
# Debian's emscripten runs its JavaScript tools with Debian's node modules (acorn), which a node
# from elsewhere does not look for by itself.
WEB_ENV = NODE_PATH=/usr/share/nodejs

web-deps:
	@bash scripts/install-deps.sh --web
	@JOBS=$(JOBS) bash scripts/build-web-deps.sh $(WEB_PREFIX)

web-configure: deps web-deps
	@$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DBARRAGE_WEB_PREFIX=$(abspath $(WEB_PREFIX)) >/dev/null

web: web-configure
	@$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS) --target barrage_page
	@bash scripts/package-web.sh $(WEB_BUILD)/page $(BUILD_DIR)/web

web-node: web-configure
	@$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS) --target barrage_node
	@mkdir -p $(BUILD_DIR)/web-node
	@cp $(WEB_BUILD)/node/barrage.js $(WEB_BUILD)/node/barrage.wasm $(BUILD_DIR)/web-node/
	@echo "build/web-node/barrage.js: run it as node $(BUILD_DIR)/web-node/barrage.js --headless ..."

# npm's playwright-core for the browser test (it drives Debian's chromium; it downloads no browser).
web-tools:
	@mkdir -p $(BUILD_DIR)/web-tools
	@cp tests/web/package.json tests/web/package-lock.json $(BUILD_DIR)/web-tools/
	@cd $(BUILD_DIR)/web-tools && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null

web-serve: web
	@python3 scripts/serve-web.py --address $(WEB_ADDRESS) --port $(WEB_PORT) $(BUILD_DIR)/web
