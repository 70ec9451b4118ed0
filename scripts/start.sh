#!/usr/bin/env bash
# First start on a fresh machine: packages, build, a site folder with the template database
# and a sample working folder, then the program on the embedded engine.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
SITE="${REPARATION_SITE:-$PWD/site}"
mkdir -p "$SITE"
exec ./build/reparation --site "$SITE" --sample "$@"
