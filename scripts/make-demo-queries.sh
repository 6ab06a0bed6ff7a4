#!/usr/bin/env bash
# Makes demo/leker.data.sql, the demo's stored queries, from their readable
# descriptions in demo/queries/*.txt. Run it after changing a description.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# BUILD names a configured build folder to use instead (its options stay).
build="${BUILD:-$root/build/run}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAV_TESTS=OFF -DTAV_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target tav_make_demo_queries
"$build/app/tav_make_demo_queries" "$root/demo/queries" "$root/demo/leker.data.sql"
