#!/usr/bin/env bash
# Configures and builds the project into build/<name>. Usage: scripts/build.sh NAME [cmake options…]
set -euo pipefail
cd "$(dirname "$0")/.."
name=${1:-release}
shift || true
case "$name" in
  debug) type=Debug ;;
  *) type=RelWithDebInfo ;;
esac
cmake -S . -B "build/$name" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DKO_WERROR=ON "$@" > /dev/null
ninja -C "build/$name" -j"$(nproc)"
