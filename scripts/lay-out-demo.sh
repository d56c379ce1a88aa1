#!/usr/bin/env bash
# Lays out a demonstration installation from a build: DIR/Server holds KoServer and its data
# (made by `KoServer --init` the first time), DIR/Client beside it holds KoClient, a SysConfig.ini
# that points at the local server on PORT and, the first time only, demo.txt, which the first
# login loads into account set 001 and then deletes. The first run also makes the publisher's
# Ed25519 key pair: the private key stays beside the server (owner-only), for signing updates
# with `kosql --sign-key DIR/Server/publisher-key.pem \publish ...`; the public key goes beside
# the client, which runs only updates it verifies. Programs are refreshed on every run; data,
# keys and settings are kept.
# Usage: scripts/lay-out-demo.sh DIR BUILD_DIR PORT
set -euo pipefail
if [[ $# -ne 3 ]]; then
  echo "usage: $0 DIR BUILD_DIR PORT" >&2
  exit 2
fi
dir=$1 build=$2 port=$3
server="$dir/Server" client="$dir/Client"

mkdir -p "$server" "$client"
install -m 755 "$build/server/KoServer" "$server/KoServer"
install -m 755 "$build/client/KoClient" "$client/KoClient"
if [[ ! -f "$server/data/KoSys.mdb" ]]; then
  "$server/KoServer" --init "$server" > /dev/null
fi

key="$server/publisher-key.pem"
if [[ ! -f "$key" ]]; then
  (umask 077 && openssl genpkey -algorithm ed25519 -out "$key")
fi
chmod 600 "$key"
openssl pkey -in "$key" -pubout -out "$client/publisher.pem"
chmod 644 "$client/publisher.pem"

config="$client/SysConfig.ini"
if [[ ! -f "$config" ]]; then
  printf '[login]\r\nhostname=127.0.0.1\r\nport=%s\r\nztcode=001\r\nuser=SYS\r\n' "$port" > "$config"
  # Only a client folder that has never logged in loads the demonstration data.
  if [[ ! -d "$client/System" ]]; then
    install -m 644 "$build/client/demo.txt" "$client/demo.txt"
  fi
else
  # The server may have moved to another port since; the rest is the user's.
  sed -i -E "s/^port=[0-9]*/port=$port/" "$config"
  if ! grep -q '^port=' "$config"; then
    if grep -q '^\[login\]' "$config"; then
      sed -i "/^\[login\]/a port=$port\r" "$config"
    else
      printf '[login]\r\nport=%s\r\n' "$port" >> "$config"
    fi
  fi
fi
