#!/usr/bin/env bash
# Start-up of the game in a window: from the process's start to the end of a run that draws the
# start screen's first frame and stops (--until 0), so the figure holds the first frame and the
# run's own ending too. Needs a display: $DISPLAY, or Xvfb, started here on a free display number
# and stopped again; without either the measurement is skipped with a message.
#
#   bench/startup.sh [BINARY] [RUNS]      default build/barrage, 9 runs
#   taskset -c 0-3 bench/startup.sh       as the figures in the README are taken
#
# Prints each run's milliseconds and "start-up ms (median): X".
set -euo pipefail

binary=${1:-build/barrage}
runs=${2:-9}
[ -x "$binary" ] || { echo "startup: no game binary at $binary (make build first)"; exit 1; }

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  if ! command -v Xvfb >/dev/null 2>&1; then
    echo "startup: skipped, no display and no Xvfb (apt-get install xvfb)"
    exit 0
  fi
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
  done
  Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=$display
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
  done
fi

data=$(mktemp -d)
trap 'cleanup; rm -rf "$data"' EXIT
times=()
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$binary" --data-dir "$data" --until 0 >/dev/null 2>&1 || {
    echo "startup: the game failed to start in a window"
    exit 1
  }
  end=$(date +%s%N)
  ms=$(( (end - start) / 1000000 ))
  times+=("$ms")
  echo "$ms ms"
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}')
echo "start-up ms (median): $median"
