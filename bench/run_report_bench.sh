#!/bin/sh
# Builds and runs the report benchmark: prepare, PDF and spreadsheet export of the statistics
# sheet over 10,000 lines (both layouts) and over 200,000 lines, each in its own process so that
# the peak memory is that of one size. Times are wall clock and processor time; goals beside.
# Usage: bench/run_report_bench.sh [build-dir] [rows...]
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-bench}
[ $# -gt 0 ] && shift
sizes=${*:-10000 200000}
[ -f "$build/build.ninja" ] || cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_report
for rows in $sizes; do
    if [ "$rows" -gt 50000 ]; then
        set -- liste_operation.fr3
    else
        set -- liste_operation.fr3 liste_operation_vehicule.fr3
    fi
    QT_QPA_PLATFORM=offscreen /usr/bin/time -f "  process: %e s wall, %U s user, %S s system, peak memory %M KB" \
        "$build/bench/bench_report" "$rows" "$here/etat" "$@"
done
