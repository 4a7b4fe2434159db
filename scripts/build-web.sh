#!/usr/bin/env bash
# Builds the game for browsers into build/web/ (index.html, runner.js, runner.wasm, runner.data):
# installs emscripten and the browser test's packages (scripts/setup.sh --web), builds the
# libraries from Debian's source packages into build/web-deps/ (once per version), then the game.
# Serve build/web/ over HTTP to play it (e.g. python3 -m http.server -d build/web).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --web
# emscripten's tools look for their node modules where Debian puts them, whichever node runs.
export NODE_PATH=/usr/share/nodejs
prefixes="$(bash web/build-deps.sh build/web-deps | paste -sd ';')"
echo "build-web: building the game"
log=build/web-build.log
: >"${log}"
# Progress on a terminal; otherwise the output goes to the log, shown when a step fails.
step() {
  if [ -t 1 ]; then
    "$@"
  elif ! "$@" >>"${log}" 2>&1; then
    tail -n 40 "${log}" >&2
    echo "build-web: failed: $* (whole output in ${log})" >&2
    exit 1
  fi
}
step cmake --preset web -DRUNNER_WEB_PREFIXES="${prefixes}"
step cmake --build --preset web -j "$(nproc)"
wasm_bytes="$(stat -c %s build/web/runner.wasm)"
gzip_bytes="$(gzip -9 -c build/web/runner.wasm | wc -c)"
echo "build-web: build/web/ is ready; runner.wasm is $((wasm_bytes / 1024)) KiB, $((gzip_bytes / 1024)) KiB gzipped"
