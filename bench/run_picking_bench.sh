#!/bin/sh
# Builds and runs the picking search benchmark: typing in the picking window over 100,000 parts.
# Usage: bench/run_picking_bench.sh [build-dir] [parts] [rounds]
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-bench}
parts=${2:-100000}
rounds=${3:-5}
[ -f "$build/build.ninja" ] || cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_picking
lock=$(mktemp -d)
QT_QPA_PLATFORM=offscreen FIREBIRD_LOCK="$lock" "$build/bench/bench_picking" "$parts" "$rounds"
rm -rf "$lock"
