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
cmake --preset web -DRUNNER_WEB_PREFIXES="${prefixes}" >/dev/null
cmake --build --preset web -j "$(nproc)" | grep -v '^\[' || true
test -f build/web/runner.wasm
wasm_bytes="$(stat -c %s build/web/runner.wasm)"
gzip_bytes="$(gzip -9 -c build/web/runner.wasm | wc -c)"
echo "build-web: build/web/ is ready; runner.wasm is $((wasm_bytes / 1024)) KiB, $((gzip_bytes / 1024)) KiB gzipped"
