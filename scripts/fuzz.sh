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
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name="$(basename "$target")"
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  seeds="$root/fuzz/seeds/${name#fuzz_}"
  echo "fuzzing $name for ${seconds}s"
  if [ -d "$seeds" ]; then
    "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 "$corpus" "$seeds" >"$build/$name.log" 2>&1 \
      || { tail -50 "$build/$name.log"; exit 1; }
  else
    "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 "$corpus" >"$build/$name.log" 2>&1 \
      || { tail -50 "$build/$name.log"; exit 1; }
  fi
done
