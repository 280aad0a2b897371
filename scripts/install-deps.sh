#!/usr/bin/env bash
# Installs the Debian packages Barrage needs to build, test and play, skipping those already there.
set -euo pipefail

packages=(
  g++ cmake ninja-build make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libbullet-dev nlohmann-json3-dev libsqlite3-dev
  libsdl2-dev libpng-dev libfreetype-dev libharfbuzz-dev libfribidi-dev
  libegl-dev libgles-dev libgl-dev libegl-mesa0 libgl1-mesa-dri
  fonttools fonts-noto-core fonts-noto-cjk fonts-open-sans
  xdg-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
