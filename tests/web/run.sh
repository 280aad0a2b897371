#!/usr/bin/env bash
# The web build's tests under ctest: the node program against the desktop binary, and the page
# in Debian's chromium. Skipped (exit 77, with the reason) where what they need is missing:
# emscripten's builds (make web, make web-node; make test makes them where it can), node,
# chromium, or npm's playwright-core (make web-tools).
#
#   tests/web/run.sh node|browser BUILD_DIR
set -uo pipefail

kind=${1:-}
build=$(realpath -m "${2:-build}")
here=$(cd "$(dirname "$0")" && pwd)

skip() {
  echo "skipped: $*"
  exit 77
}

command -v node >/dev/null || skip "node is missing (scripts/install-deps.sh --web)"
case "$kind" in
  node)
    [ -f "$build/web-node/barrage.js" ] || skip "no node build at $build/web-node (emscripten missing? make web-node)"
    exec python3 "$here/node_dump_test.py" "$build/barrage" "$build/web-node/barrage.js"
    ;;
  browser)
    [ -f "$build/web/index.html" ] || skip "no page at $build/web (emscripten missing? make web)"
    command -v chromium >/dev/null || skip "chromium is missing (scripts/install-deps.sh --web)"
    [ -d "$build/web-tools/node_modules/playwright-core" ] || skip "npm's playwright-core is missing (make web-tools)"
    PLAYWRIGHT_CORE="$build/web-tools/node_modules/playwright-core" \
      exec node "$here/browser-test.mjs" "$build/web" "$build/web-test"
    ;;
  *)
    echo "usage: $0 node|browser BUILD_DIR" >&2
    exit 2
    ;;
esac
