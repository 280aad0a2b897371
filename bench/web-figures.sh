#!/usr/bin/env bash
# The web build's figures: the page's download (each file as served, gzip and brotli), and the
# cost of a game frame in the node build against the desktop binary on the same level, the same
# seed and script, in the same run, pinned to one core (bench/web_frame_ratio.py says how).
#
#   bench/web-figures.sh [BUILD_DIR] [LEVEL] [CORE]
set -euo pipefail

build=$(realpath -m "${1:-build}")
level=${2:-7}
core=${3:-1}
here=$(cd "$(dirname "$0")/.." && pwd)

echo "== download of the page ($build/web)"
total_raw=0 total_gz=0 total_br=0
printf '%-22s %10s %10s %10s\n' file bytes gzip brotli
for f in "$build"/web/*; do
  [ -f "$f" ] || continue
  raw=$(stat -c %s "$f")
  gz=$(gzip -9 -c "$f" | wc -c)
  br=$(brotli -q 11 -c "$f" | wc -c)
  total_raw=$((total_raw + raw)) total_gz=$((total_gz + gz)) total_br=$((total_br + br))
  printf '%-22s %10d %10d %10d\n' "$(basename "$f")" "$raw" "$gz" "$br"
done
printf '%-22s %10d %10d %10d\n' all "$total_raw" "$total_gz" "$total_br"

echo "== frame cost, level $level, core $core"
python3 "$here/bench/web_frame_ratio.py" --build "$build" --levels "$level" --core "$core"
