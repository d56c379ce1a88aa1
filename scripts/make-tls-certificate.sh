#!/usr/bin/env bash
# Makes a self-signed certificate and its key for KoServer, for an office without a certificate
# authority of its own. Usage: scripts/make-tls-certificate.sh DIR NAME [NAME...]
# Each NAME is a host name or an address by which clients reach the server (the first one is
# the certificate's subject); clients refuse a connection made by any other name.
# Writes DIR/koserver.crt (give it to every client) and DIR/koserver.key (the server's only).
set -euo pipefail
if [ $# -lt 2 ]; then
  sed -n '2,6s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi
dir=$1
shift
names=()
for name in "$@"; do
  if [[ $name =~ ^[0-9.]+$ || $name == *:* ]]; then
    names+=("IP:$name")
  else
    names+=("DNS:$name")
  fi
done
alt=$(IFS=,; echo "${names[*]}")
mkdir -p "$dir"
umask 077
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -sha256 \
  -days 3650 -subj "/CN=$1" -addext "subjectAltName=$alt" \
  -addext "basicConstraints=critical,CA:FALSE" -addext "keyUsage=critical,digitalSignature" \
  -addext "extendedKeyUsage=serverAuth" \
  -keyout "$dir/koserver.key" -out "$dir/koserver.crt" 2>/dev/null
chmod 644 "$dir/koserver.crt"
echo "$dir/koserver.crt: the certificate, for $alt, valid for 10 years"
echo "$dir/koserver.key: its key; keep it on the server only"
echo "Server: KoServer --tls-cert $dir/koserver.crt --tls-key $dir/koserver.key"
echo "Clients: copy koserver.crt beside KoClient and add to SysConfig.ini:"
echo "  [tls]"
echo "  enabled=1"
echo "  trust=koserver.crt"
