#!/usr/bin/env bash
# Kills `runner demo`, which earns coins and saves them, with kill -9 at random moments, over and
# over on one data folder. After each kill the store must still be whole (SQLite's integrity
# check), never moved aside, and hold at least the coins of every save a run reported done.
#   bash scripts/kill-during-saves.sh [ROUNDS]   (default 300; needs a release build)
# Prints progress on a terminal; otherwise only the result. Exits 1 on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-300}"
runner=build/release/app/runner
[[ -x "${runner}" ]] || { echo "build the release preset first (${runner} is missing)" >&2; exit 2; }
command -v sqlite3 >/dev/null || { echo "needs the sqlite3 command-line tool" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT
data="${work}/data"
store="${data}/prefs.sqlite"
log="${work}/run.log"
export RUNNER_CONTENT_DIR="${PWD}/content" SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY

# A whole run's length, so that the kills fall anywhere in it, the final save included.
start=$(date +%s%N)
"${runner}" demo --data-dir "${data}" >/dev/null 2>&1 || true
runNanos=$(( $(date +%s%N) - start ))

promised=0   # the most coins a run has reported saved
findings=0
killed=0
for ((round = 1; round <= rounds; round++)); do
  "${runner}" demo --data-dir "${data}" >"${log}" 2>&1 &
  pid=$!
  delay=$(( RANDOM * 32768 + RANDOM ))
  delay=$(( delay % (runNanos + runNanos / 5 + 1) ))
  sleep "$(printf '0.%09d' "${delay}")"
  if kill -9 "${pid}" 2>/dev/null; then
    killed=$((killed + 1))
  fi
  wait "${pid}" 2>/dev/null || true

  saved=$(sed -n 's/^demo: coins saved in .*: \([0-9]*\) (earned.*/\1/p' "${log}")
  if [[ -n "${saved}" && "${saved}" -gt "${promised}" ]]; then
    promised="${saved}"
  fi
  if [[ -f "${store}" ]]; then
    verdict=$(sqlite3 "file:${store}?mode=ro" 'PRAGMA integrity_check' 2>&1 || true)
    if [[ "${verdict}" != "ok" ]]; then
      echo "round ${round}: damaged store: ${verdict}"
      findings=$((findings + 1))
    fi
    stored=$(sqlite3 "file:${store}?mode=ro" \
      "SELECT value FROM prefs WHERE key = 'PREFS_KEY_COIN'" 2>/dev/null || true)
    if (( ${stored:-0} < promised )); then
      echo "round ${round}: ${stored:-no} coins stored, ${promised} reported saved"
      findings=$((findings + 1))
    fi
  fi
  if compgen -G "${data}/*.corrupt-*" >/dev/null; then
    echo "round ${round}: the store was moved aside"
    findings=$((findings + 1))
    rm -f "${data}"/*.corrupt-*
  fi
  if [[ -t 1 ]]; then
    printf '\rround %d/%d, %d killed mid-run, %d coins promised, %d findings' \
      "${round}" "${rounds}" "${killed}" "${promised}" "${findings}"
  fi
done
[[ -t 1 ]] && echo
echo "${rounds} rounds, ${killed} killed mid-run: ${findings} findings (${promised} coins saved and kept)"
(( findings == 0 ))
