#!/usr/bin/env bash
# The web build's figures: the page's download (each file as served, gzip and brotli), and the
# cost of a game frame in the node build against the desktop binary on the same level, the same
# seed and script, in the same run, pinned to one core.
#
#   bench/web-figures.sh [BUILD_DIR] [LEVEL] [CORE]
#
# The frame cost is the time of a 150 s run less that of a 2 s run (start-up, content loading and
# node's compiling of the wasm cancel out), over the frames between; the best of three of each.
set -euo pipefail

build=$(realpath -m "${1:-build}")
level=${2:-4}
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
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 -c "
import sys; sys.path.insert(0, '$here/tests/web'); import node_dump_test as t
open('$work/script.txt', 'w').write(t.play_script($level))"
best_us() {  # UNTIL PROGRAM...
  local until=$1 best=999999999
  shift
  for _ in 1 2 3; do
    rm -rf "$work/data"
    local start end
    start=$(date +%s%N)
    taskset -c "$core" "$@" --headless --data-dir "$work/data" --seed 1 --script "$work/script.txt" \
      --until "$until" >/dev/null 2>&1
    end=$(date +%s%N)
    local us=$(( (end - start) / 1000 ))
    [ "$us" -lt "$best" ] && best=$us
  done
  echo "$best"
}
native_long=$(best_us 150 "$build/barrage")
native_short=$(best_us 2 "$build/barrage")
wasm_long=$(best_us 150 node "$build/web-node/barrage.js")
wasm_short=$(best_us 2 node "$build/web-node/barrage.js")
python3 - "$native_long" "$native_short" "$wasm_long" "$wasm_short" <<'EOF'
import sys
nl, ns, wl, ws = (int(x) for x in sys.argv[1:])
frames = 148 * 60
native, wasm = (nl - ns) / frames, (wl - ws) / frames
print(f"native {native:.1f} us/frame, wasm (node) {wasm:.1f} us/frame, ratio {wasm / native:.2f}")
EOF
