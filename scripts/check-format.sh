#!/usr/bin/env bash
# Checks that the C++ sources are formatted to .clang-format: lists the files that are not and
# fails. The tree is formatted with Debian's clang-format 14; another major version formats some
# constructs differently, so the check is skipped (with a message) where only another one exists.
# tests/layers is left as it is: a fixture whose include order its test reads.
#   scripts/check-format.sh          check
#   scripts/check-format.sh --fix    format the files in place
set -euo pipefail
cd "$(dirname "$0")/.."
want=14
tool=""
for candidate in clang-format-$want clang-format; do
  if command -v "$candidate" >/dev/null 2>&1 &&
     "$candidate" --version | grep -q "version $want\."; then
    tool=$candidate
    break
  fi
done
if [ -z "$tool" ]; then
  echo "format check skipped: clang-format $want is not installed"
  exit 0
fi
mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
  'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h' ':(exclude)tests/layers/*')
if [ "${1:-}" = "--fix" ]; then
  "$tool" -i "${files[@]}"
  exit 0
fi
# One run over every file; a file that is not formatted is named in the errors it reports.
report=$("$tool" --dry-run --Werror "${files[@]}" 2>&1) && status=0 || status=$?
mapfile -t bad < <(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' <<<"$report" | sort -u)
if [ "$status" -ne 0 ] && [ ${#bad[@]} -eq 0 ]; then
  printf 'format check: %s failed:\n%s\n' "$tool" "$report" >&2
  exit 1
fi
if [ ${#bad[@]} -gt 0 ]; then
  printf 'not formatted to .clang-format (scripts/check-format.sh --fix formats them):\n' >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "format check: ${#files[@]} files formatted"
