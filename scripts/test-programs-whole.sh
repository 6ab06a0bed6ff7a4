#!/usr/bin/env bash
# Runs every test program of a build once whole, in one process, and once
# shuffled, so that a test leaning on what another left behind (public
# variables, registered classes, the data scope, the UI host, the clock)
# shows up; CTest runs each test in a process of its own and would not see
# it. The programs run side by side; a failure names the seed to repeat it.
#   scripts/test-programs-whole.sh BUILD_DIR [SEED] [REPEAT]
set -euo pipefail
build="$(cd "${1:?build folder}" && pwd)"
seed="${2:-$(( $(date +%s) % 100000 ))}"
repeat="${3:-1}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export TAV_BINARY_DIR="$build"
logs="$build/Testing/whole"
mkdir -p "$logs"

run_program() {
  local program="$1" name
  name="$(basename "$program")"
  if ! "$program" --gtest_brief=1 >"$logs/$name.log" 2>&1; then
    echo "FAILED whole: $name (log: $logs/$name.log)"
    grep -E '^\[  FAILED' "$logs/$name.log" | sort -u || true
    return 1
  fi
  if ! "$program" --gtest_brief=1 --gtest_shuffle --gtest_repeat="$repeat" --gtest_random_seed="$seed" \
      >"$logs/$name.shuffled.log" 2>&1; then
    echo "FAILED shuffled, --gtest_random_seed=$seed: $name (log: $logs/$name.shuffled.log)"
    grep -E '^\[  FAILED' "$logs/$name.shuffled.log" | sort -u || true
    return 1
  fi
  echo "passed whole and shuffled (seed $seed): $name"
}

pids=()
for program in "$build"/tests/*/tests_*; do
  [[ -f "$program" && -x "$program" ]] || continue
  run_program "$program" &
  pids+=("$!")
done
failed=0
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
exit "$failed"
