#!/usr/bin/env bash
# Runs the libFuzzer harnesses of a sanitizer build for SECONDS each, from the seeds each harness
# makes (from content/, or small save logs, scripts and leaderboard files of its own) and the
# corpus that earlier runs kept, and prints one line per harness: executions and crashes.
#
#   scripts/fuzz.sh BUILD_DIR SECONDS [HARNESS...]     (default: every BUILD_DIR/fuzz/fuzz_*)
#
# FUZZ_JOBS=N runs N harnesses side by side (default 1). FUZZ_KEEP_GOING=1 goes on after a crash
# (libFuzzer's fork mode) to find more of them. A crash's input is kept under
# BUILD_DIR/fuzz/work/HARNESS/crashes/ and its report in .../log; rerun it with
# BUILD_DIR/fuzz/fuzz_HARNESS FILE. Fails when any harness crashed.
set -u

if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS [HARNESS...]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
seconds=$2
shift 2
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for bin in "$build"/fuzz/fuzz_*; do
    [ -x "$bin" ] && harnesses+=("${bin##*/fuzz_}")
  done
fi
if [ ${#harnesses[@]} -eq 0 ]; then
  echo "no fuzzers in $build/fuzz (build them with make fuzz)" >&2
  exit 2
fi

# One harness: seeds, the run, then "NAME EXECUTIONS CRASHES" on the last line of its summary.
run_one() {
  local name=$1 bin="$build/fuzz/fuzz_$1" work="$build/fuzz/work/$1"
  # The harnesses' scratch files go to memory where it can be had: saves sync every write.
  local tmp="$work/tmp"
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then tmp="/dev/shm/barrage-fuzz-$$-$name"; fi
  mkdir -p "$work/corpus" "$work/crashes"
  rm -rf "$work/seeds" "$tmp"
  mkdir -p "$work/seeds" "$tmp"
  if ! BARRAGE_FUZZ_WRITE_SEEDS="$work/seeds" TMPDIR="$tmp" "$bin" >"$work/seeds.log" 2>&1; then
    echo "fuzz $name: its seeds could not be made (see $work/seeds.log)"
    echo "$name 0 1"
    rm -rf "$tmp"
    return
  fi
  local args=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -close_fd_mask=3 -print_funcs=0
    -print_final_stats=1 -artifact_prefix="$work/crashes/")
  local dict
  case $name in
    scene | level | settings | assets | leaderboard) dict=json ;;
    savelog | store) dict=savelog ;;
    *) dict=$name ;;
  esac
  [ -f "$source_dir/fuzz/$dict.dict" ] && args+=(-dict="$source_dir/fuzz/$dict.dict")
  if [ "${FUZZ_KEEP_GOING:-0}" = 1 ]; then
    args+=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  fi
  local before
  before=$(ls "$work/crashes" | grep -cE '^(crash|leak|timeout|oom)-')
  TMPDIR="$tmp" "$bin" "${args[@]}" "$work/corpus" "$work/seeds" >"$work/log" 2>&1
  rm -rf "$tmp"
  local executions crashes
  # The progress lines (#N ...) count executions, in fork mode those of every child together.
  executions=$( (grep -oE '^#[0-9]+' "$work/log" | tr -d '#'
    grep -oE 'stat::number_of_executed_units: [0-9]+' "$work/log" | grep -oE '[0-9]+$') | sort -n | tail -1)
  crashes=$(($(ls "$work/crashes" | grep -cE '^(crash|leak|timeout|oom)-') - before))
  echo "fuzz $name: ${executions:-0} executions in $seconds s, $crashes crashes"
  if [ "$crashes" -gt 0 ]; then
    grep -oE 'SUMMARY: .*|ERROR: .*|runtime error: .*|fuzz harness: .*|ALARM: .*|out-of-memory.*' "$work/log" |
      sed -E 's/0x[0-9a-f]+/0x.../g' | sort | uniq -c | sort -rn | sed 's/^/    /' | head -20
    echo "    inputs in $work/crashes/, report in $work/log"
  fi
  echo "$name ${executions:-0} $crashes"
}
export -f run_one
export build seconds source_dir

results=$(printf '%s\n' "${harnesses[@]}" | xargs -P "${FUZZ_JOBS:-1}" -I{} bash -c 'run_one {}')
echo "$results" | grep -v -E '^[a-z]+ [0-9]+ [0-9]+$'
total=$(echo "$results" | grep -E '^[a-z]+ [0-9]+ [0-9]+$' | awk '{c += $3} END {print c + 0}')
[ "$total" -eq 0 ]
