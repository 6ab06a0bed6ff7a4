#!/usr/bin/env bash
# Makes demo/leker.data.sql, the demo's stored queries, from their readable
# descriptions in demo/queries/*.txt. Run it after changing a description.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$root/build/run}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAV_TESTS=OFF -DTAV_BENCH=OFF >/dev/null
cmake --build "$build" --target tav_make_demo_queries
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$build/app/tav_make_demo_queries" "$root/demo/queries" "$root/demo/leker.data.sql"
