#!/usr/bin/env bash
# Builds the launcher (release build in build/run), makes the demo working
# folder demo-run/ when it is missing, and starts the launcher in it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/run"
demo="$root/demo-run"
"$root/scripts/setup-debian.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAV_TESTS=OFF -DTAV_BENCH=OFF >/dev/null
# The demo module is built first: the folder maker zips it into the database.
cmake --build "$build" --target tav_start tav_demo_module tav_make_demo

if [ ! -f "$demo/tav3.ini" ]; then
  "$build/app/tav_make_demo" "$demo"
fi
cd "$demo"
exec "$build/app/tav_start" "$@"
