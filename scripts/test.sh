#!/usr/bin/env bash
# Sets up, builds (warnings as errors) and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
cd build/release
ctest --output-on-failure -j"$(nproc)" --timeout 600
