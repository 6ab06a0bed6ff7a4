#!/usr/bin/env bash
# Builds the launcher (release build in build/run), makes the demo working
# folder demo-run/ when it is missing, and starts the launcher in it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/run"
demo="$root/demo-run"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAV_TESTS=OFF -DTAV_BENCH=OFF >/dev/null
cmake --build "$build" --target tav_start tav_make_demo

if [ ! -f "$demo/tav3.ini" ]; then
  "$build/app/tav_make_demo" "$demo"
fi
cd "$demo"
exec "$build/app/tav_start" "$@"
