#!/usr/bin/env bash
# Builds the Debian packages koserver and koclient with CPack and checks them: lintian finds no
# errors; the packages hold the programs, the service unit, the desktop entry, the icon, the
# manual pages and the documents; the unit passes systemd-analyze; the unpacked server, started
# by its start script, lays out its folder on the first start only and serves account set 001
# to the unpacked kosql. Then, as root, it installs, upgrades, removes and purges koserver in a
# root of its own (dpkg --root, maintainer scripts run with DPKG_ROOT), which keeps the data
# until the purge, and runs the unpacked client as another user, whose own folder gets its
# settings. Nothing is installed on this machine.
# Usage: DebianPackagesTest.sh BUILD_DIR
set -euo pipefail
build=$1
dir=$(mktemp -d)
server_pid= client_pid=
cleanup() {
  [[ -n "$server_pid" ]] && kill "$server_pid" 2> /dev/null && wait "$server_pid" 2> /dev/null
  [[ -n "$client_pid" ]] && kill "$client_pid" 2> /dev/null && wait "$client_pid" 2> /dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

started=$SECONDS
cpack --config "$build/CPackConfig.cmake" -B "$dir/packages" > "$dir/cpack.out" 2>&1 \
  || fail "cpack: $(cat "$dir/cpack.out")"
echo "packages built in $((SECONDS - started)) s"
server_deb=$(echo "$dir"/packages/koserver_*.deb)
client_deb=$(echo "$dir"/packages/koclient_*.deb)
[[ -f "$server_deb" && -f "$client_deb" ]] || fail "packages missing: $(ls "$dir/packages")"

lintian --fail-on error "$server_deb" "$client_deb" > "$dir/lintian.out" 2>&1 \
  || fail "lintian: $(cat "$dir/lintian.out")"
sed 's/^/lintian: /' "$dir/lintian.out"

# What each package must hold, with the mode each file must have.
expect_contents() {
  local deb=$1
  shift
  local listing
  listing=$(dpkg-deb -c "$deb" | awk '{print $1, $6}')
  for entry in "$@"; do
    grep -qxF -- "$entry" <<< "$listing" || fail "$(basename "$deb") lacks '$entry'"
  done
}
expect_contents "$server_deb" \
  "-rwxr-xr-x ./usr/sbin/KoServer" "-rwxr-xr-x ./usr/bin/kosql" \
  "-rwxr-xr-x ./usr/lib/koserver/koserver-start" \
  "-rw-r--r-- ./lib/systemd/system/koserver.service" \
  "-rw-r--r-- ./usr/share/doc/koserver/copyright" "-rw-r--r-- ./usr/share/doc/koserver/changelog.gz" \
  "-rw-r--r-- ./usr/share/man/man8/KoServer.8.gz" "-rw-r--r-- ./usr/share/man/man1/kosql.1.gz"
expect_contents "$client_deb" \
  "-rwxr-xr-x ./usr/bin/KoClient" "-rw-r--r-- ./usr/share/applications/koclient.desktop" \
  "-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/koclient.svg" \
  "-rw-r--r-- ./usr/share/doc/koclient/copyright" "-rw-r--r-- ./usr/share/doc/koclient/changelog.gz" \
  "-rw-r--r-- ./usr/share/man/man1/KoClient.1.gz"
control=$(dpkg-deb -I "$server_deb")
for script in postinst prerm postrm; do
  grep -qE "^ +[0-9]+ bytes, +[0-9]+ lines +\* +$script " <<< "$control" \
    || fail "koserver has no executable $script"
done
[[ $(dpkg-deb -f "$server_deb" Package) == koserver && $(dpkg-deb -f "$client_deb" Package) == koclient ]] \
  || fail "package names"
grep -q 'qt6-qpa-plugins' <<< "$(dpkg-deb -f "$client_deb" Depends)" || fail "koclient lacks Qt's display plugins"
grep -q 'libgrpc' <<< "$(dpkg-deb -f "$server_deb" Depends)" || fail "koserver's library dependencies missing"

client_root="$dir/client-root"
dpkg-deb -x "$client_deb" "$client_root"
desktop="$client_root/usr/share/applications/koclient.desktop"
desktop-file-validate "$desktop" || fail "desktop entry"
grep -qx 'Exec=KoClient' "$desktop" || fail "desktop entry does not start KoClient"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[[ -f "$client_root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ]] || fail "no icon '$icon'"

# The unit, checked against the unpacked tree (its start script must exist and be executable)
# beside the standard units that systemd-analyze looks for; any complaint fails. The manual page
# it names is checked among the contents above, not on this machine.
root="$dir/server-root"
dpkg-deb -x "$server_deb" "$root"
unit="$root/lib/systemd/system/koserver.service"
for line in User=koserver StateDirectory=koserver StateDirectoryMode=0700 \
  AmbientCapabilities=CAP_NET_BIND_SERVICE 'ExecStart=/usr/lib/koserver/koserver-start $KOSERVER_OPTIONS'; do
  grep -qxF "$line" "$unit" || fail "the unit lacks $line"
done
mkdir -p "$dir/units"
cp -r /lib/systemd/system/. "$dir/units/"
cp -rn "$dir/units/." "$root/lib/systemd/system/"
verify=$(systemd-analyze verify --man=no --root="$root" koserver.service 2>&1) \
  || fail "systemd-analyze verify: $verify"
[[ -z "$verify" ]] || fail "systemd-analyze verify: $verify"

# The start script as systemd runs it (STATE_DIRECTORY set), from the unpacked tree.
state="$dir/state/koserver"
mkdir -p "$state"
start_server() {
  STATE_DIRECTORY=$state "$root/usr/lib/koserver/koserver-start" --port 0 --no-single \
    --pid-file "$dir/KoServer.pid" > "$1" 2>&1 &
  server_pid=$!
  port=
  for _ in $(seq 100); do
    port=$(sed -n 's/.*serving .* on .*:\([0-9]\+\).*/\1/p' "$1" | head -1)
    [[ -n "$port" ]] && return 0
    sleep 0.1
  done
  fail "server did not start: $(cat "$1")"
}
stop_server() {
  kill "$server_pid"
  wait "$server_pid" || true
  server_pid=
}
start_server "$dir/first.out"
grep -q 'registered' "$dir/first.out" || fail "first start did not lay out the folder"
tables=$("$root/usr/bin/kosql" --port "$port" --account 001 -c '\tables') \
  || fail "kosql: $tables"
for table in KH AppUser; do
  grep -qw "$table" <<< "$tables" || fail "account set 001 has no $table: $tables"
done
stop_server
system_db="$state/data/KoSys.mdb"
before=$(md5sum < "$system_db")
start_server "$dir/second.out"
! grep -q 'registered' "$dir/second.out" || fail "second start laid the folder out again"
stop_server
[[ $(md5sum < "$system_db") == "$before" ]] || fail "second start rewrote the system database"

# A layout cut short after the system database was written is finished at the next start.
rm -r "$state/data/001" "$state/data/KoData.mdb"
: > "$state/.layout-pending"
start_server "$dir/third.out"
grep -q 'registered' "$dir/third.out" || fail "an unfinished layout was not finished"
tables=$("$root/usr/bin/kosql" --port "$port" --account 001 -c '\tables') \
  || fail "kosql after the finished layout: $tables"
grep -qw KH <<< "$tables" || fail "account set 001 has no KH after the finished layout: $tables"
stop_server
[[ ! -e "$state/.layout-pending" ]] || fail "the finished layout left its mark behind"
[[ $(md5sum < "$system_db") == "$before" ]] || fail "finishing the layout rewrote the system database"

if [[ $(id -u) -ne 0 ]]; then
  echo "SKIPPED: installing into a root of its own needs root"
  exit 77
fi

# A root with an empty package database and an account database of its own.
sys="$dir/sys"
mkdir -p "$sys/var/lib/dpkg/info" "$sys/var/lib/dpkg/updates" "$sys/etc"
touch "$sys/var/lib/dpkg/status" "$sys/var/lib/dpkg/available"
echo 'root:x:0:0:root:/root:/bin/bash' > "$sys/etc/passwd"
echo 'root:x:0:' > "$sys/etc/group"
echo 'root:*:19000:0:99999:7:::' > "$sys/etc/shadow"
echo 'root:*::' > "$sys/etc/gshadow"
cp /etc/login.defs "$sys/etc/"
host_accounts=$(cat /etc/passwd /etc/group | md5sum)
in_root() {
  dpkg --root="$sys" --force-script-chrootless --force-depends --log=/dev/null "$@" \
    > "$dir/dpkg.out" 2>&1 || fail "dpkg $*: $(cat "$dir/dpkg.out")"
}
user_count() { grep -c '^koserver:' "$sys/etc/$1" || true; }

in_root -i "$server_deb"
[[ $(user_count passwd) == 1 && $(user_count group) == 1 ]] || fail "no system user koserver"
grep -q '^koserver:x:[0-9]*:[0-9]*:KoServer:/var/lib/koserver:/usr/sbin/nologin$' "$sys/etc/passwd" \
  || fail "koserver's account: $(grep '^koserver:' "$sys/etc/passwd")"
[[ -x "$sys/usr/sbin/KoServer" ]] || fail "KoServer not installed"
# The server folder the service would have laid out (systemd makes it; dpkg does not).
mkdir -p "$sys/var/lib/koserver"
cp -a "$state/." "$sys/var/lib/koserver/"
data_sum() { (cd "$sys/var/lib/koserver" && find . -type f -exec md5sum {} + | sort); }
data=$(data_sum)

# An upgrade: the same package under a higher version.
next="$dir/next"
dpkg-deb -R "$server_deb" "$next"
version=$(dpkg-deb -f "$server_deb" Version)
sed -i "s/^Version: .*/Version: $version.1/" "$next/DEBIAN/control"
dpkg-deb -b "$next" "$dir/koserver-next.deb" > /dev/null
in_root -i "$dir/koserver-next.deb"
[[ $(dpkg-query --admindir="$sys/var/lib/dpkg" -W -f='${Version}' koserver) == "$version.1" ]] \
  || fail "not upgraded"
[[ $(user_count passwd) == 1 ]] || fail "upgrade made the user twice"
[[ "$(data_sum)" == "$data" ]] || fail "upgrade changed the data"

in_root -r koserver
[[ ! -e "$sys/usr/sbin/KoServer" ]] || fail "remove left the program"
[[ "$(data_sum)" == "$data" ]] || fail "remove changed the data"
[[ $(user_count passwd) == 1 ]] || fail "remove took the user"

in_root -P koserver
[[ ! -e "$sys/var/lib/koserver" ]] || fail "purge left the data"
[[ $(user_count passwd) == 0 && $(user_count group) == 0 ]] || fail "purge left the user"
[[ $(cat /etc/passwd /etc/group | md5sum) == "$host_accounts" ]] || fail "this machine's accounts changed"
# The unpacked client run by a user who may not write its program folder keeps its settings in
# that user's own folder (it writes SysConfig.ini on start, then waits for the server's address).
chmod 755 "$dir"
home="$dir/home"
mkdir -p "$home"
chown nobody: "$home"
env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/config" QT_QPA_PLATFORM=offscreen \
  KO_SPLASH_MS=0 setpriv --reuid=nobody --regid=nogroup --clear-groups \
  "$client_root/usr/bin/KoClient" > "$dir/client.out" 2>&1 &
client_pid=$!
for _ in $(seq 100); do
  [[ -f "$home/config/koclient/SysConfig.ini" ]] && break
  sleep 0.1
done
[[ -f "$home/config/koclient/SysConfig.ini" ]] \
  || fail "no settings in the user's folder: $(ls -R "$home") $(cat "$dir/client.out")"
[[ $(ls "$client_root/usr/bin") == KoClient ]] || fail "the client wrote beside its program"
kill "$client_pid"
wait "$client_pid" 2> /dev/null || true
client_pid=
echo "Debian packages OK in $((SECONDS - started)) s"
