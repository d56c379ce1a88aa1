#!/usr/bin/env bash
# Builds the Debian packages koserver and koclient (stripped, dependencies found by
# dpkg-shlibdeps) from build/release into build/packages, and lists them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKO_WERROR=ON > /dev/null
ninja -C build/release -j"$(nproc)" KoServer kosql KoClient
cpack --config build/release/CPackConfig.cmake -B build/packages > /dev/null
rm -rf build/packages/_CPack_Packages
ls -1 build/packages/*.deb
