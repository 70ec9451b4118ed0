#!/usr/bin/env bash
# Builds the benches (Release, in their own build folder), makes the large working folder once
# (50,000 orders, 200,000 lines, 100,000 parts; kept in the build folder and made again only when
# the schema or the generator changes), then prints in one run: the listings against the bare
# fetch, the statistics grid's keystroke, footer, one-row refresh and Excel export times, the heap per row, the
# order register's listing, cursor move and one-row refresh times, the cost dashboard's figures,
# the report engine's figures, the import of a parts catalogue and a vehicle list with the
# desktop's accessibility off and on (an X server, a session bus and the AT-SPI bus a screen reader
# listens on), the upgrade of a large folder made before folders had a version, the backups
# (backup + verification against the engine's own backup, and the window meanwhile) and the change
# journal (order saves, its window on a million entries, the verification of its seals), and
# the due list of 500 vehicles with 10 plans each, and the checks (every rule over the folder,
# one order before its save).
# Usage: bench/run_bench.sh [build-dir]
# Smaller folders for a quick look: BENCH_ORDERS=5000 BENCH_LINES=20000 BENCH_PARTS=10000 bench/run_bench.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-bench}
orders=${BENCH_ORDERS:-50000}
lines=${BENCH_LINES:-200000}
parts=${BENCH_PARTS:-100000}
# The accessibility bus for the import bench: at-spi2-core's bus launcher, started by the session
# bus that dbus-run-session gives the bench under the X server of xvfb-run, and what the
# screen reader's stand-in (bench/a11y_listener.py) listens with.
a11y_packages=(at-spi2-core dbus xauth xvfb python3-gi gir1.2-atspi-2.0)
a11y_missing=()
for p in "${a11y_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || a11y_missing+=("$p")
done
if [ "${#a11y_missing[@]}" -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${a11y_missing[@]}"
fi

"$here/scripts/install-deps.sh"
if [ ! -f "$build/build.ninja" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
fi
cmake --build "$build" --target make_large_folder bench_listings bench_register bench_report bench_import \
  bench_upgrade bench_backup bench_dashboard bench_journal bench_due bench_checks

# The embedded engine, with its lock files apart from a Firebird server's.
export FIREBIRD_LOCK="$build/firebird-lock"
export QT_QPA_PLATFORM=offscreen
export LC_ALL=C.UTF-8
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$build/runtime}"
mkdir -p "$FIREBIRD_LOCK" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

cache="$build/bench-cache"
folder="$cache/GRAND_${orders}_${lines}_${parts}.TRV"
stamp=$(cat "$here/db/schema.sql" "$here/bench/make_large_folder.cpp" | sha1sum | cut -d' ' -f1)
if [ ! -f "$folder" ] || [ "$(cat "$folder.stamp" 2>/dev/null)" != "$stamp" ]; then
  mkdir -p "$cache"
  rm -f "$folder" "$folder.stamp"
  echo "== Generating the large working folder"
  "$build/bench/make_large_folder" "$folder" "$here/db/schema.sql" "$orders" "$lines" "$parts"
  echo "$stamp" >"$folder.stamp"
else
  echo "== Large working folder already made: $folder"
fi

echo
echo "== Listings and statistics grid"
/usr/bin/time -f "peak memory: %M KB" "$build/bench/bench_listings" "$folder" "$orders" "$lines" "$parts"

echo
echo "== Repair order register"
/usr/bin/time -f "peak memory: %M KB" "$build/bench/bench_register" "$folder"

echo
echo "== Cost dashboard"
/usr/bin/time -f "peak memory: %M KB" "$build/bench/bench_dashboard" "$folder"

echo
echo "== Report engine: statistics sheet of 10,000 lines"
/usr/bin/time -f "peak memory: %M KB" "$build/bench/bench_report" 10000 "$here/etat"

echo
echo "== Import of an office's lists: 5,000 parts and 1,000 vehicles from XLSX"
/usr/bin/time -f "peak memory: %M KB" "$build/bench/bench_import" "$here/db/schema.sql" 5000 1000

echo
echo "== The same import with the desktop's accessibility on (AT-SPI bus, as with a screen reader)"
# The program follows the accessibility bus once a desktop session has started it: here a call
# starts it, then a stand-in for a screen reader listens to every event and asks about its source.
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 xvfb-run -a dbus-run-session -- sh -c '
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
  "$1/bench/a11y_listener.py" 900 & listener=$!
  sleep 2
  /usr/bin/time -f "peak memory: %M KB" "$2/bench/bench_import" "$1/db/schema.sql" 5000 1000
  kill $listener; wait $listener' sh "$here" "$build"

# The same large folder as the program made it before folders had a version (the frozen schema
# of that program), upgraded as an opening does it.
version0="$here/tests/support/version0/schema.sql"
old="$cache/GRAND_V0_${orders}_${lines}_${parts}.TRV"
stamp0=$(cat "$version0" "$here/bench/make_large_folder.cpp" | sha1sum | cut -d' ' -f1)
if [ ! -f "$old" ] || [ "$(cat "$old.stamp" 2>/dev/null)" != "$stamp0" ]; then
  rm -f "$old" "$old.stamp"
  echo
  echo "== Generating the large working folder of version 0"
  "$build/bench/make_large_folder" "$old" "$version0" "$orders" "$lines" "$parts"
  echo "$stamp0" >"$old.stamp"
fi
echo
echo "== Upgrade of a large working folder of version 0: backup, then the steps in one transaction"
/usr/bin/time -f "peak memory: %M KB" "$build/bench/bench_upgrade" "$old"

echo
echo "== Backups: backup + verification against the engine's backup alone, and the window meanwhile"
/usr/bin/time -f "peak memory: %M KB" "$build/bench/bench_backup" "$folder" "${BENCH_BACKUP_PAIRS:-3}"

# A journal of a million entries, made once (and again when the schema, the bench or the seals' content
# changes).
journal_entries=${BENCH_JOURNAL_ENTRIES:-1000000}
journal="$cache/JOURNAL_${journal_entries}.TRV"
stampj=$(cat "$here/db/schema.sql" "$here/bench/bench_journal.cpp" "$here/src/journal/JournalChain.cpp" | sha1sum |
  cut -d' ' -f1)
if [ "$(cat "$journal.stamp" 2>/dev/null)" != "$stampj" ]; then
  rm -f "$journal" "$journal.stamp"
fi
echo
echo "== Change journal: order saves, the window on ${journal_entries} entries, the verification of the seals"
/usr/bin/time -f "peak memory: %M KB" "$build/bench/bench_journal" "$folder" "$journal" "$here/db/schema.sql" \
  "$journal_entries"
[ -f "$journal" ] && echo "$stampj" >"$journal.stamp"

echo
echo "== Entretiens à prévoir: 500 vehicles x 10 plans, 20,000 readings, 200,000 order lines"
/usr/bin/time -f "peak memory: %M KB" "$build/bench/bench_due" "$folder"

echo
echo "== Contrôles: every rule over 50,000 orders and 200,000 lines, and one order before its save"
/usr/bin/time -f "peak memory: %M KB" "$build/bench/bench_checks" "$folder"
