#!/usr/bin/env bash
# A throwaway PostgreSQL server that takes encrypted connections only, for the tests of the
# client's TLS settings.
#
#   tls_server.sh start DIR WATCHED_PID   prints the port; stops by itself when WATCHED_PID ends
#   tls_server.sh stop DIR
#
# DIR/certs gets a root CA (ca.crt), the certificate of another CA (other-ca.crt) and the
# server's certificate for 127.0.0.1 and localhost signed by the first. The server admits the
# built-in account sys (password plumvex) over TLS and rejects unencrypted connections, except
# to the database "either", which it also serves in clear, as a server that offers both does.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/pglib.sh"

command=$1 dir=$2

stop() {
    pg_stop "$dir/pg" || true
    rm -rf "$dir/pg"
}

if [ "$command" = stop ]; then
    stop
    exit 0
fi

watched=$3
mkdir -p "$dir/certs"
# The cluster's owner walks through DIR to its folder (and through DIR's parent, which the
# caller opens).
chmod 755 "$dir"
certs=$dir/certs
ca() {
    local name=$1
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
        -subj "/CN=$name" -keyout "$certs/$name.key" -out "$certs/$name.crt" 2>/dev/null
}
ca ca
ca other-ca
openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=127.0.0.1 \
    -keyout "$certs/server.key" -out "$certs/server.csr" 2>/dev/null
openssl x509 -req -in "$certs/server.csr" -CA "$certs/ca.crt" -CAkey "$certs/ca.key" \
    -CAcreateserial -days 2 -extfile <(echo "subjectAltName = IP:127.0.0.1, DNS:localhost") \
    -out "$certs/server.crt" 2>/dev/null

port=$(pg_free_port 27000)
pg_init "$dir/pg" "$port"
data=$dir/pg/data
# The server refuses a key that anybody but its owner can read.
pg_owner_run bash -c "umask 077; cat >'$data/server.key'" <"$certs/server.key"
pg_owner_run bash -c "cat >'$data/server.crt'" <"$certs/server.crt"
pg_owner_run bash -c "cat >>'$data/postgresql.conf'" <<CONF
ssl = on
ssl_cert_file = 'server.crt'
ssl_key_file = 'server.key'
CONF
pg_owner_run bash -c "cat >'$data/pg_hba.conf'" <<HBA
local     all    all trust
hostssl   all    all 127.0.0.1/32 scram-sha-256
hostnossl either all 127.0.0.1/32 scram-sha-256
hostnossl all    all 127.0.0.1/32 reject
HBA
# A test program that dies before stopping the server leaves nothing running behind it.
(
    while kill -0 "$watched" 2>/dev/null; do sleep 1; done
    stop
) </dev/null >/dev/null 2>&1 &
disown
pg_start "$dir/pg"
pg_psql "$dir/pg" "$port" postgres postgres -c "CREATE ROLE sys LOGIN PASSWORD 'plumvex'" >/dev/null
pg_psql "$dir/pg" "$port" postgres postgres -c "CREATE DATABASE either" >/dev/null

echo "$port"
