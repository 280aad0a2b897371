#!/usr/bin/env bash
# Lays out the page: the program emcc built (barrage.js, .wasm, .data), the page's own files
# from web/, the icons, and the service worker with this build's version and file list.
#
#   scripts/package-web.sh PROGRAM_DIR OUT_DIR
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 PROGRAM_DIR OUT_DIR" >&2
  exit 2
fi
program=$1
out=$2
here=$(cd "$(dirname "$0")/.." && pwd)

work=$(mktemp -d "${out%/}.work.XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cp "$program/barrage.js" "$program/barrage.wasm" "$program/barrage.data" "$work/"
cp "$here/web/index.html" "$here/web/loader.js" "$here/web/page.css" "$here/web/manifest.webmanifest" "$work/"
python3 "$here/scripts/make-web-icons.py" "$work"

# The service worker caches every file; its version is their hash, so a new build replaces it.
files=(index.html loader.js page.css manifest.webmanifest icon-192.png icon-512.png barrage.js barrage.wasm barrage.data)
version=$(cd "$work" && cat "${files[@]}" | sha256sum | cut -c1-16)
list=$(printf '"./", '; printf '"%s", ' "${files[@]}" | sed 's/, $//')
sed -e "s|@VERSION@|$version|" -e "s|@FILES@|[$list]|" "$here/web/sw.js" > "$work/sw.js"

rm -rf "$out"
mkdir -p "$(dirname "$out")"
mv "$work" "$out"
trap - EXIT
echo "$out: the page (version $version); make web-serve serves it"
