#!/usr/bin/env bash
# make format: every .cpp and .h of the project through clang-format, by the
# .clang-format at the top. make format-check (--check): changes nothing,
# names each file that formatting would change, and fails if there is one.
# The files are those git knows or would add (never a build folder); outside
# a git checkout, every one below the top but the build folders.
#   format.sh [--check]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
clang_format=${CLANG_FORMAT:-clang-format-14}
command -v "$clang_format" >/dev/null || { echo "format.sh: $clang_format not found" >&2; exit 2; }
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  list() { git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h'; }
else
  list() { find . \( -name .git -o -type d -name 'build*' \) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0; }
fi
if [ "${1:-}" != --check ]; then
  list | xargs -0 -r -n 50 -P "$(nproc 2>/dev/null || echo 2)" "$clang_format" -i --style=file
  exit 0
fi
unformatted=0
while IFS= read -r -d '' file; do
  [ -f "$file" ] || continue
  if ! "$clang_format" --style=file "$file" | cmp -s - "$file"; then
    echo "not formatted: ${file#./}"
    unformatted=1
  fi
done < <(list)
exit $unformatted
