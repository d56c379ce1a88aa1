#!/usr/bin/env bash
# A throwaway PostgreSQL 15 cluster for the test run.
#
#   scripts/pg-cluster.sh start DIR   initialises and starts a cluster in DIR (a new folder),
#                                     listening on 127.0.0.1 at a free port and on a socket in
#                                     DIR; prints the libpq keyword/value text of its login
#   scripts/pg-cluster.sh stop DIR    stops it and removes DIR
#
# initdb refuses to run as root, so as root the cluster belongs to an unprivileged system user
# (KO_PG_USER, default postgres); as any other user it is that user's own.
set -euo pipefail

bin=${KO_PG_BIN:-/usr/lib/postgresql/15/bin}
action=${1:-}
dir=${2:-}
if [[ -z $action || -z $dir ]]; then
  echo "usage: $0 start|stop DIR" >&2
  exit 2
fi

as_owner() {
  if [[ $(id -u) -eq 0 ]]; then
    runuser -u "${KO_PG_USER:-postgres}" -- "$@"
  else
    "$@"
  fi
}

free_port() {
  python3 - <<'PY' 2>/dev/null || echo $((20000 + RANDOM % 20000))
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()
PY
}

case $action in
start)
  if [[ -e $dir ]]; then
    echo "pg-cluster: $dir already exists" >&2
    exit 1
  fi
  mkdir -p "$dir"
  if [[ $(id -u) -eq 0 ]]; then
    chown "${KO_PG_USER:-postgres}:" "$dir"
  fi
  chmod 700 "$dir"
  as_owner "$bin/initdb" -D "$dir/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 \
    > "$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
  # Everyone is trusted, except members of ko_password_logins: tests of stored passwords need
  # a server that checks them. The first matching line wins, so this one goes on top.
  hba="$dir/data/pg_hba.conf"
  as_owner sh -c "{ echo 'host all +ko_password_logins 127.0.0.1/32 scram-sha-256'; cat '$hba'; } > '$hba.new' && mv '$hba.new' '$hba'"
  port=""
  for _ in 1 2 3 4 5; do
    port=$(free_port)
    # fsync off: the cluster lives for one test run and nothing in it needs to survive a crash.
    if as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
      -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=off -c full_page_writes=off -c max_connections=300" \
      start > /dev/null 2>&1; then
      echo "host=127.0.0.1 port=$port user=postgres dbname=postgres"
      exit 0
    fi
  done
  echo "pg-cluster: the cluster in $dir did not start:" >&2
  cat "$dir/server.log" >&2 || true
  exit 1
  ;;
stop)
  if [[ -d $dir/data ]]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop > /dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
