#!/bin/sh
# Builds and runs the report benchmark: prepare and export of a 10,000-line statistics sheet.
# Usage: bench/run_report_bench.sh [build-dir] [rows]
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-bench}
rows=${2:-10000}
[ -f "$build/build.ninja" ] || cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_report
QT_QPA_PLATFORM=offscreen /usr/bin/time -f "peak memory: %M KB" "$build/bench/bench_report" "$rows" "$here/etat"
