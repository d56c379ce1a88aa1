#!/usr/bin/env bash
# Sets up, builds and runs the system: KoServer on the demonstration folder demo/Server (made on
# first run, kept afterwards), printing its log. Stop it with Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
home="$PWD/demo/Server"
if [[ ! -f "$home/data/KoSys.mdb" ]]; then
  build/release/server/KoServer --init "$home"
fi
# Port 211 is the system's port; only root may open it, so others get 2110.
port=${KO_PORT:-$([[ $(id -u) -eq 0 ]] && echo 211 || echo 2110)}
echo "Try it from another terminal: build/release/tools/kosql --port $port --account 001 -c '\\tables'"
exec build/release/server/KoServer --home "$home" --port "$port" --headless
