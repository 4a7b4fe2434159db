#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a Release build and an
# address + undefined-behaviour sanitizer build. Prints ctest's summary for each, then runs the
# static checks (formatting, clang-tidy) on our code and a short run of every fuzzer, and last
# the browser build played in headless Chromium (scripts/build-web.sh, web/test/browser_test.py).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs="$(nproc)"
status=0
for preset in release asan; do
  echo "== ${preset} =="
  cmake --preset "${preset}" >/dev/null
  cmake --build --preset "${preset}" -j "${jobs}"
  ctest --preset "${preset}" -j "${jobs}" || status=1
done
bash scripts/check.sh || status=1
echo "== fuzz =="
bash scripts/fuzz.sh 20 || status=1
echo "== web =="
# Debian's python3, which has the websocket module the DevTools driver uses.
if ! { bash scripts/build-web.sh && /usr/bin/python3 web/test/browser_test.py build/web \
  build/release/app/runner; }; then
  status=1
fi
exit "${status}"
