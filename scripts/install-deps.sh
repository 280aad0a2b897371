#!/usr/bin/env bash
# Installs the Debian packages Barrage needs to build, test and play, skipping those already there.
# The sanitizer build's compiler (clang with its sanitizer and fuzzer runtimes) and clang-format
# for the format check are asked for too, but a machine that cannot get them still builds, plays
# and tests: those steps then say they are skipped.
set -euo pipefail

packages=(
  g++ cmake ninja-build make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libbullet-dev nlohmann-json3-dev
  libsdl2-dev libpng-dev libfreetype-dev libharfbuzz-dev libfribidi-dev
  libegl-dev libgles-dev libgl-dev libegl-mesa0 libgl1-mesa-dri
  fonttools fonts-noto-core fonts-noto-cjk fonts-open-sans
  xdg-utils
)
optional=(clang libclang-rt-dev clang-format)
without_optional="the sanitizer build, fuzzers, soak and the format check are skipped"
# --web: what the WebAssembly build and its tests need instead: the compiler, apt-get source's
# unpacker, a browser for the page's test, brotli to measure the download, node and npm.
if [ "${1:-}" = "--web" ]; then
  packages=(emscripten dpkg-dev chromium brotli python3)
  # A node from elsewhere (with its own npm) is kept: Debian's npm would replace it.
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
  optional=()
fi
# --tidy: clang-tidy recent enough for the coroutine checks (make tidy).
if [ "${1:-}" = "--tidy" ]; then
  packages=()
  optional=(clang-tidy-19)
  without_optional="make tidy uses an older clang-tidy or is skipped"
fi

missing_of() {
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      echo "$p"
    fi
  done
}

mapfile -t missing < <(missing_of "${packages[@]}")
mapfile -t missing_optional < <(missing_of "${optional[@]}")
[ ${#missing[@]} -eq 0 ] && [ ${#missing_optional[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
elif [ ${#missing[@]} -eq 0 ]; then
  echo "Not installed (no root, no sudo): ${missing_optional[*]}; $without_optional" >&2
  exit 0
else
  echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt=("${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600)
"${apt[@]}" update -q
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"
fi
if [ ${#missing_optional[@]} -gt 0 ]; then
  echo "Installing: ${missing_optional[*]}"
  "${apt[@]}" install -y -q --no-install-recommends "${missing_optional[@]}" ||
    echo "Could not install ${missing_optional[*]}; $without_optional" >&2
fi
