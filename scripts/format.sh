#!/usr/bin/env bash
# Formats every C and C++ source of the project in place as .clang-format says.
# With --check, changes nothing: lists the files that are not formatted so and exits 1 if there are any.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

command -v clang-format >/dev/null || { echo "format.sh: clang-format is missing (make deps)" >&2; exit 2; }

# The folders that hold our sources; build directories and the test fixtures are not among them.
mapfile -d '' files < <(find bench engine fuzz imaging lists shell tests tools -type f \
  \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -not -path 'tests/data/*' -print0 | sort -z)

if [ "${1:-}" != --check ]; then
  clang-format -i --style=file "${files[@]}"
  exit 0
fi

# One report line per place that would change, "<file>:<line>:<column>: error: ..."; the files are
# what a reader needs, `clang-format --dry-run <file>` shows the places.
if report=$(clang-format --dry-run --Werror --style=file "${files[@]}" 2>&1); then
  exit 0
fi
mapfile -t unformatted < <(printf '%s\n' "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if [ ${#unformatted[@]} -eq 0 ]; then
  # Not a formatting report (clang-format itself failed): show it as it is.
  printf '%s\n' "$report" >&2
  exit 2
fi
echo "${#unformatted[@]} files are not formatted as .clang-format says (make format fixes them):" >&2
printf '  %s\n' "${unformatted[@]}" >&2
exit 1
