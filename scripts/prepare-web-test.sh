#!/usr/bin/env bash
# Before `make test`: the page, the node program and the browser test's tools, where emscripten,
# chromium and npm can be had. What cannot be had is said here and the web tests skip; a build
# that fails with its tools present fails.
#
#   scripts/prepare-web-test.sh MAKE [MAKE ARGUMENTS...]
set -uo pipefail
make_cmd=("$@")

if ! bash "$(dirname "$0")/install-deps.sh" --web; then
  echo "web tests: emscripten, chromium or node could not be installed; they will be skipped"
  exit 0
fi
if ! command -v emcc >/dev/null; then
  echo "web tests: emscripten is missing; they will be skipped"
  exit 0
fi
"${make_cmd[@]}" web web-node || exit 1
"${make_cmd[@]}" web-tools || echo "web tests: npm's playwright-core could not be installed; the browser test will be skipped"
exit 0
