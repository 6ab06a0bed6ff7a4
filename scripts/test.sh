#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and the sanitizers,
# and runs every test, each test program also whole and shuffled.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup-debian.sh"

build="$root/build/test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DTAV_WERROR=ON -DTAV_SANITIZE=ON >/dev/null
# -l: start no new compile while the machine is already busy (several builds at once).
cmake --build "$build" -- -l "$(( $(nproc) * 2 ))"

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
# Each test program once more whole, in one process, and shuffled: a test
# that leans on what another left behind fails there.
"$root/scripts/test-programs-whole.sh" "$build"
