#!/usr/bin/env bash
# Configures and builds the program and its tests in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
LAUNCHER=()
# A compiler cache, when the machine has one, makes rebuilds of a fresh clone quick.
if command -v ccache >/dev/null; then LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LAUNCHER[@]}" >/dev/null
cmake --build build --parallel "$(nproc)"
# Every library's headers, each compiled on its own.
cmake --build build --parallel "$(nproc)" --target all_verify_interface_header_sets
