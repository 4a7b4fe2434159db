#!/usr/bin/env bash
# Static checks of our own code: formatting (clang-format, the repository's .clang-format) and
# bug-finding checks (clang-tidy, the repository's .clang-tidy) over the Release build's compile
# commands. Exits non-zero on any finding. Needs a configured Release build (scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
mapfile -t sources < <(git ls-files -- 'engine/*.cpp' 'engine/*.h' 'game/*.cpp' 'game/*.h' \
  'app/*.cpp' 'app/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
  'web/*.cpp' 'web/*.h')
echo "== format (${#sources[@]} files) =="
if ! clang-format --dry-run --Werror "${sources[@]}"; then
  echo "check: files above are not formatted; run: clang-format -i FILE" >&2
  status=1
fi

echo "== clang-tidy =="
# -Wno-restrict is a GCC option that clang does not know.
if ! run-clang-tidy -quiet -p build/release -j "$(nproc)" \
  -extra-arg=-Wno-unknown-warning-option "$PWD/(engine|game|app)/.*\.cpp$" >build/clang-tidy.log 2>&1; then
  grep -E "(warning|error):" build/clang-tidy.log | sort -u >&2 || tail -20 build/clang-tidy.log >&2
  echo "check: clang-tidy findings above (full log: build/clang-tidy.log)" >&2
  status=1
fi
exit "${status}"
