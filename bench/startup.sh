#!/usr/bin/env bash
# Start-up of the game in a window: from the moment this script launches the program to its
# first frame of the start screen on screen (the game's BARRAGE_FRAME_TRACE line "start
# first-frame-wall-us"), and the whole run to its exit as well (--until 0: the first frame, then
# the run's own ending). Needs a display: $DISPLAY, or Xvfb, started here on a free display number
# and stopped again; without either the measurement is skipped with a message.
#
#   bench/startup.sh [BINARY] [RUNS]      default build/barrage, 9 runs
#   taskset -c 0-3 bench/startup.sh       as the figures in the README are taken
#
# Prints each run's milliseconds (to the first frame, to the exit, and the steps of the start the
# game traced), then "start-up ms (median): X" (to the first frame) and "whole run ms (median): Y".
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
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
firsts=()
wholes=()
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  BARRAGE_FRAME_TRACE=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$binary" --data-dir "$data" --until 0 \
    >/dev/null 2>"$data/trace" || {
    echo "startup: the game failed to start in a window"
    exit 1
  }
  end=$(date +%s%N)
  whole=$(( (end - start) / 1000000 ))
  shown=$(awk '$1 == "start" && $2 == "first-frame-wall-us" {print $3; exit}' "$data/trace")
  [ -n "$shown" ] || { echo "startup: the game printed no first frame (a build without the start trace?)"; exit 1; }
  first=$(( (shown - start / 1000) / 1000 ))
  firsts+=("$first")
  wholes+=("$whole")
  steps=$(awk '$1 == "start" && $2 != "first-frame-wall-us" {printf "%s %s  ", $2, $3}' "$data/trace")
  echo "$first ms to the first frame, $whole ms to the exit (steps: $steps)"
done
echo "whole run ms (median): $(median "${wholes[@]}")"
echo "start-up ms (median): $(median "${firsts[@]}")"
