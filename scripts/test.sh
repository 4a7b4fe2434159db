#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a Release build and an
# address + undefined-behaviour sanitizer build. Prints ctest's summary for each, then runs the
# static checks (formatting, clang-tidy) on our code and a short run of every fuzzer, and last
# the browser build played in headless Chromium (scripts/build-web.sh, web/test/browser_test.py).
# Whatever failed is repeated at the end, failed tests run once more with their output.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs="$(nproc)"
# What failed, repeated at the end: a log shown only from its tail still says it.
failures=()
failed_presets=()
for preset in release asan; do
  echo "== ${preset} =="
  cmake --preset "${preset}" >/dev/null
  cmake --build --preset "${preset}" -j "${jobs}"
  if ! ctest --preset "${preset}" -j "${jobs}"; then
    failed="build/${preset}/Testing/Temporary/LastTestsFailed.log"
    names="$(cut -d: -f2 "${failed}" 2>/dev/null | paste -sd ' ' - || true)"
    failures+=("${preset} tests: ${names}")
    failed_presets+=("${preset}")
  fi
done
bash scripts/check.sh || failures+=("static checks (formatting or clang-tidy, above)")
echo "== fuzz =="
bash scripts/fuzz.sh 20 || failures+=("fuzzing (the failing target's log above)")
echo "== web =="
# Debian's python3, which has the websocket module the DevTools driver uses.
if ! { bash scripts/build-web.sh && /usr/bin/python3 web/test/browser_test.py build/web \
  build/release/app/runner; }; then
  failures+=("the browser build or its test (above)")
fi
if ((${#failures[@]} > 0)); then
  # Once more, with their output last: it tells a fault from a flake.
  for preset in "${failed_presets[@]}"; do
    echo "== ${preset}: the failed tests once more ==" >&2
    ctest --preset "${preset}" --rerun-failed --output-on-failure 2>&1 | tail -80 >&2 || true
  done
  echo "== failed ==" >&2
  printf '%s\n' "${failures[@]}" >&2
  exit 1
fi
echo "== all passed =="
