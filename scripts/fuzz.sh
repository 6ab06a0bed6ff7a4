#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
# Usage: scripts/fuzz.sh [seconds per target]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
"$root/scripts/setup-debian.sh"
build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAV_FUZZ=ON >/dev/null
# Only the fuzz targets and the layers they use, not the whole system.
targets=()
for src in "$root"/fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
cmake --build "$build" --target "${targets[@]}" -- -l "$(( $(nproc) * 2 ))" >"$build/build.log" 2>&1 || { tail -50 "$build/build.log"; exit 1; }
export ASAN_OPTIONS="detect_leaks=0"
for name in "${targets[@]}"; do
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  inputs=("$corpus")
  seeds="$root/fuzz/seeds/${name#fuzz_}"
  [ -d "$seeds" ] && inputs+=("$seeds")
  echo "fuzzing $name for ${seconds}s"
  "$build/fuzz/$name" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 "${inputs[@]}" >"$build/$name.log" 2>&1 \
    || { tail -50 "$build/$name.log"; exit 1; }
done
