#!/usr/bin/env bash
# Every test program run whole, its tests in a shuffled order, once per seed: a test that leaves
# state behind for another one fails here even though each passes alone (ctest runs them one by
# one, each in its own process).
#
#   scripts/run-shuffled.sh BUILD_DIR JOBS SEED...
set -uo pipefail
build=$(cd "$1" && pwd)
jobs=$2
shift 2
seeds=("$@")
[ ${#seeds[@]} -gt 0 ] || seeds=(2 21 27 37)
programs=("$build"/tests/test_*)
if [ ! -x "${programs[0]}" ]; then
  echo "shuffled tests: no test programs in $build/tests" >&2
  exit 1
fi
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

run_one() {  # program seed
  local log="$logs/$(basename "$1").$2.log"
  if (cd "$build" && SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen "$1" --gtest_shuffle \
      --gtest_random_seed="$2" --gtest_brief=1 >"$log" 2>&1); then
    return 0
  fi
  echo "FAILED: (cd $build && $1 --gtest_shuffle --gtest_random_seed=$2)"
  grep -E "^\[  FAILED  \]|Failure" "$log" | head -20
  return 1
}
export -f run_one
export build logs

start=$(date +%s)
if printf '%s\n' "${seeds[@]}" | while read -r seed; do printf "%s $seed\n" "${programs[@]}"; done |
    xargs -P "$jobs" -L 1 bash -c 'run_one "$0" "$1"'; then
  echo "shuffled tests: ${#programs[@]} programs, seeds ${seeds[*]}: all passed in $(( $(date +%s) - start )) s"
else
  echo "shuffled tests: failures above"
  exit 1
fi
