#!/usr/bin/env bash
# Builds everything and runs every test: unit, scenario, fuzz and end-to-end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cd build
ctest --output-on-failure -j"$(nproc)"
