#!/usr/bin/env bash
# What each listing of bench_listings costs in instructions, the measure a shared machine's load
# does not move: under callgrind, one round per listing, the instructions of the Dataset's open
# against those of the engine's own fetch of the same statement (the floor). Beside the timed
# ratios, it tells the data layer's own work from what the machine's other programs add to it.
# Usage: bench/run_listing_instructions.sh BENCH_LISTINGS FOLDER.TRV [part of a listing's name]...
# e.g. bench/run_listing_instructions.sh build/bench/bench_listings GRAND.TRV catalogue "order list"
# (about a minute per 100,000 short rows; the statistics listing takes several minutes).
set -euo pipefail
bench=$(realpath "$1")
folder=$2
shift 2
[ "$#" -gt 0 ] || set -- "order list, all" "twelve months" "statistics" "consumption" "plaq" "filtre a" \
  "whole catalogue"
command -v valgrind >/dev/null || { echo "valgrind is needed (apt-get install valgrind)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-32s %14s %14s %7s\n' "listing" "floor Ir" "Dataset Ir" "ratio"
for listing in "$@"; do
  out="$work/callgrind.out"
  BENCH_ONLY="$listing" BENCH_RUNS=1 QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} \
    valgrind --tool=callgrind --callgrind-out-file="$out" \
    --toggle-collect='da::Dataset::open*' --toggle-collect='bench::EngineFloor::fetch*' \
    "--dump-after=bench::EngineFloor::fetch(QString const&, QHash<QString, QVariant> const&)" \
    "$bench" "$folder" -1 -1 -1 >"$work/log" 2>&1 || { tail -5 "$work/log" >&2; exit 1; }
  # One round: the engine's fetch once to fill the engine's cache (part 1), once more (part 2),
  # then the Dataset (what is left, in the file dumped at the end); each part counted on its own.
  inclusive() { callgrind_annotate --inclusive=yes "$1" 2>/dev/null |
    awk -v f="$2" 'index($0, f) && !done { gsub(",", "", $1); print $1; done = 1 }'; }
  floor=$(inclusive "$out.2" ':bench::EngineFloor::fetch(')
  dataset=$(inclusive "$out" ':da::Dataset::open()')
  awk -v n="$listing" -v f="$floor" -v d="$dataset" \
    'BEGIN { printf "%-32s %14.0f %14.0f %7.3f\n", n, f, d, d / f }'
  rm -f "$out"*
done
