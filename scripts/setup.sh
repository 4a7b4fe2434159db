#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and play.
# Idempotent: packages already present are left alone. Runs as root, or through sudo.
# --web adds what the browser build and its test need (scripts/build-web.sh calls it so).
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config git clang-format clang-tidy
  # the fuzzers: clang with its libFuzzer and sanitizer runtimes
  clang libclang-rt-14-dev
  # engine libraries
  libglm-dev libbullet-dev libsdl2-dev libepoxy-dev nlohmann-json3-dev
  libsqlite3-dev libpng-dev libfmt-dev libstb-dev fonts-dejavu-core
  libcli11-dev libimgui-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # headless screenshots
  xvfb xauth
  # software OpenGL (llvmpipe) for offscreen drawing and its tests
  libgl1-mesa-dri libegl-mesa0
)
if [ "${1:-}" = "--web" ]; then
  packages+=(
    # the WebAssembly toolchain; apt-get source's unpacking of the libraries it builds, and the
    # native tools that generate SQLite's single-file source
    emscripten dpkg-dev bzip2 xz-utils make tcl
    # the browser test: headless Chromium over the DevTools protocol
    chromium python3 python3-websocket gzip
  )
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages present"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "setup: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "setup: done"
