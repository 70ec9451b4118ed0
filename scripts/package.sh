#!/usr/bin/env bash
# Builds the Debian package build/package/reparation_<version>_<arch>.deb, to install with
#   sudo apt install ./build/package/reparation_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
cd build
cpack -G DEB
ls -1 "$PWD"/package/reparation_*.deb
