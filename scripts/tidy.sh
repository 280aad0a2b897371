#!/usr/bin/env bash
# Runs clang-tidy with the project's checks (.clang-tidy) over every source file under src/ in
# the build folder $1's compile_commands.json, $2 files side by side, and fails on any finding,
# naming the file and the check. Where clang-tidy is not installed it says so and succeeds.
# `make tidy` runs it; TIDY_FILES (a list of paths) narrows it to those files.
set -euo pipefail
build=${1:-build}
jobs=${2:-$(nproc)}
root=$(cd "$(dirname "$0")/.." && pwd)
tidy=
for candidate in clang-tidy-19 clang-tidy; do
  if command -v "$candidate" >/dev/null 2>&1; then tidy=$candidate; break; fi
done
if [ -z "$tidy" ]; then
  echo "tidy skipped: clang-tidy is not installed (scripts/install-deps.sh --tidy installs it)"
  exit 0
fi
version=$("$tidy" --version | sed -n 's/.*version \([0-9]*\).*/\1/p' | head -1)
if [ "${version:-0}" -lt 17 ]; then
  echo "note: $tidy is version $version; the coroutine checks need 17 or later and are not run"
fi
db="$build/compile_commands.json"
[ -f "$db" ] || { echo "no $db: configure the build first (make configure)" >&2; exit 1; }
if [ -n "${TIDY_FILES:-}" ]; then
  files=$TIDY_FILES
else
  files=$(python3 -c 'import json,sys; print("\n".join(sorted({e["file"] for e in json.load(open(sys.argv[1])) if "/src/" in e["file"]})))' "$db")
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
printf '%s\n' $files | xargs -P "$jobs" -I{} sh -c '"$0" -p "$1" --quiet "$2" >>"$3.$$" 2>/dev/null || echo "$2" >>"$3.failed"; cat "$3.$$" >>"$3"; rm -f "$3.$$"' \
  "$tidy" "$build" {} "$log" || true
if [ -s "$log.failed" ]; then
  grep -E "(warning|error):" "$log" | sort -u
  echo "tidy: findings in $(sort -u "$log.failed" | wc -l) files ($tidy, checks in $root/.clang-tidy)"
  status=1
else
  echo "tidy: $(printf '%s\n' $files | wc -l) files clean ($tidy)"
fi
rm -f "$log.failed"
exit $status
