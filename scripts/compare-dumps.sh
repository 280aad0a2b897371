#!/usr/bin/env bash
# Behaviour check for changes that should change nothing: runs every level (and the start and
# store scenes) for 10 s of a fixed walking and firing script with two game binaries and
# compares their dumps byte for byte.
# Usage: scripts/compare-dumps.sh REFERENCE_BINARY CANDIDATE_BINARY [WORK_DIR]
set -euo pipefail
ref=$1 new=$2
work=${3:-$(mktemp -d)}
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$work"

cat >"$work/play.script" <<'SCRIPT'
0.2 key down W
0.5 press //FireButton
1.0 drag //AimPanel 120 0 20
1.5 key down A
2.0 release //FireButton
2.2 key up A
2.5 key down 2
2.6 key up 2
3.0 press //FireButton
3.5 drag //AimPanel -200 30 15
4.0 key up W
4.2 key down D
5.0 release //FireButton
5.2 key up D
5.5 key down 3
5.6 key up 3
6.0 press //FireButton
6.5 key down S
7.5 key up S
8.0 release //FireButton
8.2 key down 1
8.3 key up 1
8.5 tap //FireButton
9.0 press //FireButton
9.5 drag //AimPanel 60 -40 10
9.9 release //FireButton
SCRIPT

# A store holding only the stored level number, in the store's log format.
write_store() {
  python3 - "$1" "$2" <<'PY'
import struct, sys, zlib
key = b"_lv"
rec = bytes([0xB5, ord('K'), 1]) + struct.pack('<Ii', len(key), int(sys.argv[2])) + key
rec += struct.pack('<I', zlib.crc32(rec) & 0xffffffff)
open(sys.argv[1] + "/store.log", "wb").write(b"BRGKV01\n" + rec)
PY
}

levels=$(ls "$root"/content/resources/Models*.json | sed 's/.*Models\([0-9]*\)\.json/\1/' | sort -n)
status=0
run() {  # name binary args...
  local name=$1 bin=$2; shift 2
  local dir="$work/$name-$(basename "$(dirname "$bin")")-$RANDOM"
  mkdir -p "$dir"
  [ -n "${LEVEL:-}" ] && write_store "$dir" "$LEVEL"
  (cd "$root" && "$bin" --headless --seed 7 --data-dir "$dir" --until 10 --dump "$dir/dump.json" "$@" >"$dir/out" 2>&1) || true
  echo "$dir/dump.json"
}
compare() {  # name args...
  local name=$1; shift
  local a b
  a=$(run "$name" "$ref" "$@"); b=$(run "$name" "$new" "$@")
  if [ ! -s "$a" ] || [ ! -s "$b" ]; then echo "FAIL $name: no dump ($a, $b)"; status=1
  elif cmp -s "$a" "$b"; then echo "same $name ($(wc -c <"$a") bytes)"
  else echo "DIFF $name: $a $b"; status=1; fi
}
for lv in $levels; do LEVEL=$lv compare "level$lv" --scene Gatling --script "$work/play.script"; done
LEVEL= compare start --scene 0
LEVEL= compare store --scene Store
exit $status
