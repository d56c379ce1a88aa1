#!/usr/bin/env bash
# Lays out a demonstration installation twice and serves it: the client sits beside the server's
# folder with settings that reach the server, the demonstration data is offered once, and a
# second layout refreshes the programs while keeping data and settings.
# Usage: LayOutDemoTest.sh SOURCE_DIR BUILD_DIR KOSQL
set -euo pipefail
src=$1 build=$2 kosql=$3
dir=$(mktemp -d)
server_pid=
cleanup() {
  [[ -n "$server_pid" ]] && kill "$server_pid" 2> /dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
layout() { bash "$src/scripts/lay-out-demo.sh" "$dir" "$build" "$1"; }

layout 2110
for f in Server/KoServer Client/KoClient; do
  [[ -x "$dir/$f" ]] || fail "$f is not an executable"
done
for f in Server/data/KoSys.mdb Server/data/KoData.mdb Server/data/001/KoData.mdb Client/demo.txt; do
  [[ -s "$dir/$f" ]] || fail "$f is missing"
done
config=$(tr -d '\r' < "$dir/Client/SysConfig.ini")
grep -qx 'hostname=127.0.0.1' <<< "$config" || fail "no local host in SysConfig.ini"
grep -qx 'port=2110' <<< "$config" || fail "no port in SysConfig.ini"
key="$dir/Server/publisher-key.pem"
[[ $(stat -c %a "$key") == 600 ]] || fail "the publisher's private key is not owner-only"
[[ "$(openssl pkey -in "$key" -pubout)" == "$(cat "$dir/Client/publisher.pem")" ]] \
  || fail "the client's public key is not the publisher's"
key_before=$(cat "$key")

# After the first login (which deletes demo.txt) and a change of port, a new layout keeps
# the user's settings and data and does not offer the demonstration data again.
mkdir "$dir/Client/System"
rm "$dir/Client/demo.txt"
printf '[hostname]\r\nhostname=office-server\r\n' >> "$dir/Client/SysConfig.ini"
before=$(stat -c %Y "$dir/Server/data/001/KoData.mdb")
layout 2345
[[ ! -e "$dir/Client/demo.txt" ]] || fail "demo.txt offered again"
config=$(tr -d '\r' < "$dir/Client/SysConfig.ini")
grep -qx 'port=2345' <<< "$config" || fail "port not updated"
grep -qx 'hostname=office-server' <<< "$config" || fail "user's settings lost"
[[ $(grep -c '^port=' <<< "$config") -eq 1 ]] || fail "port written twice"
[[ $(stat -c %Y "$dir/Server/data/001/KoData.mdb") == "$before" ]] || fail "data rewritten"
[[ "$(cat "$key")" == "$key_before" ]] || fail "the publisher's key was replaced"

# The laid-out server serves account set 001 from its own folder.
out="$dir/server.out"
"$dir/Server/KoServer" --port 0 --headless --no-single > "$out" 2>&1 &
server_pid=$!
port=
for _ in $(seq 300); do # a busy machine may take a while to start it
  port=$(sed -n 's/.*serving .* on .*:\([0-9]\+\).*/\1/p' "$out" | head -1)
  [[ -n "$port" ]] && break
  sleep 0.1
done
[[ -n "$port" ]] || fail "server did not start: $(cat "$out")"
users=$("$kosql" --port "$port" --account 001 --csv -c 'select uCode from AppUser')
grep -q '^SYS' <<< "$users" || fail "account set 001 not served: $users"
# The layout's private key signs what the office publishes.
"$kosql" --port "$port" --sign-key "$key" -c "\\publish $dir/Client/KoClient V1.0.1 V1.0.0" \
  | grep -q 'signed' || fail "publishing with the layout's key failed"
echo "demonstration layout OK"
