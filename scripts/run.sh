#!/usr/bin/env bash
# Sets up, builds and runs the system on a demonstration installation in demo/ (made on first
# run, its data kept afterwards): KoServer from demo/Server, then KoClient from demo/Client.
# Closing KoClient stops KoServer too (KO_KEEP_SERVER=1 leaves it running). Without a display
# only KoServer runs, printing its log; stop it with Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release

# Port 211 is the system's port; only root may open it, so others get 2110.
port=${KO_PORT:-$([[ $(id -u) -eq 0 ]] && echo 211 || echo 2110)}
demo="$PWD/demo"
bash scripts/lay-out-demo.sh "$demo" build/release "$port"

if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display: running KoServer alone. Try it from another terminal:"
  echo "  build/release/tools/kosql --port $port --account 001 -c '\\tables'"
  exec "$demo/Server/KoServer" --port "$port" --headless
fi

log="$demo/Server/KoServer.out"
"$demo/Server/KoServer" --port "$port" > "$log" 2>&1 &
server=$!
if [[ "${KO_KEEP_SERVER:-0}" != 1 ]]; then
  trap 'kill "$server" 2> /dev/null || true' EXIT
fi
for _ in $(seq 100); do
  grep -q "serving" "$log" && break
  kill -0 "$server" 2> /dev/null || { cat "$log" >&2; exit 1; }
  sleep 0.1
done
echo "KoServer is serving on port $port (its output: $log). Starting KoClient…"
"$demo/Client/KoClient" || true
