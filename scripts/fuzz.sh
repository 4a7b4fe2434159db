#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (the fuzz preset) and runs each for a while from its
# seed corpus: any crash, sanitizer report, leak or broken round trip fails the run.
#   bash scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
bin=build/fuzz/tests/fuzz
work=build/fuzz/runs
rm -rf "${work}"
mkdir -p "${work}"

# target, dictionary, seed folders
runs=(
  "stage_fuzzer stage.dict content/stages tests/engine/scene"
  "timeline_fuzzer timeline.dict tests/fuzz/corpus/timeline"
  "png_fuzzer png.dict tests/fuzz/corpus/png"
  "sound_recipe_fuzzer sound.dict tests/fuzz/corpus/sound"
  "animator_controller_fuzzer controller.dict tests/fuzz/corpus/controller"
)
status=0
for run in "${runs[@]}"; do
  read -r target dict seeds <<<"${run}"
  corpus="${work}/${target}"
  mkdir -p "${corpus}"
  # shellcheck disable=SC2086 # the seed folders are separate arguments
  if "${bin}/${target}" -max_total_time="${seconds}" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -dict="tests/fuzz/${dict}" -artifact_prefix="${work}/${target}-" "${corpus}" ${seeds} \
    >"${work}/${target}.log" 2>&1; then
    runs_done=$(grep -oE "Done [0-9]+ runs" "${work}/${target}.log" | tail -1 || true)
    echo "fuzz: ${target}: ${runs_done:-done} in ${seconds} s"
  else
    echo "fuzz: ${target} FAILED; the input is in ${work}/${target}-*; log:" >&2
    tail -40 "${work}/${target}.log" >&2
    status=1
  fi
done
exit "${status}"
