# Shared by localdb.sh and test.sh: a private PostgreSQL 15 cluster in a folder of its own,
# reachable on 127.0.0.1 with scram passwords and, for administration, on a unix socket inside
# the folder that only its owner can open. Source it; it defines functions only.

PG_BIN=${PG_BIN:-/usr/lib/postgresql/15/bin}
ORVEL_ROOT=${ORVEL_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}

# initdb refuses to run as root, so as root the server belongs to the postgres system user.
pg_owner_run() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

# pg_init DIR PORT: creates the cluster in DIR/data unless it exists.
pg_init() {
    local dir=$1 port=$2
    [ -f "$dir/data/PG_VERSION" ] && return 0
    mkdir -p "$dir"
    if [ "$(id -u)" -eq 0 ]; then chown postgres:postgres "$dir"; fi
    local pwfile
    pwfile=$(mktemp)
    echo "postgres-$RANDOM$RANDOM" >"$pwfile"
    chmod 644 "$pwfile"
    pg_owner_run "$PG_BIN/initdb" -D "$dir/data" -U postgres --pwfile="$pwfile" \
        --auth-host=scram-sha-256 --auth-local=trust -E UTF8 --locale=C.UTF-8 >/dev/null
    rm -f "$pwfile"
    pg_owner_run mkdir -p "$dir/run"
    pg_owner_run chmod 700 "$dir/run"
    pg_owner_run bash -c "cat >>'$dir/data/postgresql.conf'" <<CONF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$dir/run'
unix_socket_permissions = 0700
datestyle = 'iso, dmy'
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 50
shared_buffers = 128MB
CONF
    # Only scram passwords over TCP; the socket in the private folder serves administration.
    pg_owner_run bash -c "cat >'$dir/data/pg_hba.conf'" <<HBA
local all all trust
host  all all 127.0.0.1/32 scram-sha-256
HBA
}

# pg_free_port FIRST: a port from FIRST..FIRST+999 that nothing on 127.0.0.1 listens on, so a
# throwaway server never meets another one (a developer's demo database, a second test run).
# Callers keep FIRST below the kernel's range for outgoing connections (32768 and up), where a
# port may be held by some client's connection at the moment the server binds it.
pg_free_port() {
    local first=$1 port i
    for ((i = 0; i < 50; i++)); do
        port=$((first + RANDOM % 1000))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            return 0
        fi
    done
    echo "no free port from $first" >&2
    return 1
}

pg_start() {
    local dir=$1
    pg_owner_run "$PG_BIN/pg_ctl" -D "$dir/data" status >/dev/null 2>&1 && return 0
    pg_owner_run "$PG_BIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null || {
        # The reason is in the server's log, not in what pg_ctl prints.
        tail -n 20 "$dir/server.log" >&2
        return 1
    }
}

pg_stop() {
    local dir=$1
    [ -f "$dir/data/PG_VERSION" ] || return 0
    pg_owner_run "$PG_BIN/pg_ctl" -D "$dir/data" status >/dev/null 2>&1 || return 0
    pg_owner_run "$PG_BIN/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
}

pg_running() {
    local dir=$1
    [ -f "$dir/data/PG_VERSION" ] && pg_owner_run "$PG_BIN/pg_ctl" -D "$dir/data" status >/dev/null 2>&1
}

# pg_psql DIR PORT USER DB [psql args...]: through the private socket.
pg_psql() {
    local dir=$1 port=$2 user=$3 db=$4
    shift 4
    PGOPTIONS="-c client_min_messages=warning" pg_owner_run psql -X -q -v ON_ERROR_STOP=1 -h "$dir/run" -p "$port" -U "$user" -d "$db" "$@"
}

# pg_psql_owner DIR PORT DB [psql args...]: the superuser through the private socket, acting as
# orvel_owner (db/roles.sql), so that what it creates belongs to the owner.
pg_psql_owner() {
    local dir=$1 port=$2 db=$3
    shift 3
    PGOPTIONS="-c client_min_messages=warning -c role=orvel_owner" pg_owner_run psql -X -q -v ON_ERROR_STOP=1 -h "$dir/run" -p "$port" -U postgres -d "$db" "$@"
}

# pg_load DIR PORT DB WITH_DEMO: roles, then a new database owned by orvel_owner with the schema
# and, when WITH_DEMO is 1, the demo plant, both loaded as that owner.
pg_load() {
    local dir=$1 port=$2 db=$3 demo=$4
    pg_psql "$dir" "$port" postgres postgres -f - <"$ORVEL_ROOT/db/roles.sql" >/dev/null
    pg_psql "$dir" "$port" postgres postgres -c "DROP DATABASE IF EXISTS \"$db\" WITH (FORCE)" >/dev/null
    pg_psql "$dir" "$port" postgres postgres \
        -c "CREATE DATABASE \"$db\" OWNER orvel_owner TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'" >/dev/null
    local f
    for f in "$ORVEL_ROOT"/db/schema/*.sql; do
        pg_psql_owner "$dir" "$port" "$db" -f - <"$f" >/dev/null
    done
    if [ "$demo" = 1 ]; then
        for f in "$ORVEL_ROOT"/db/demo/*.sql; do
            pg_psql_owner "$dir" "$port" "$db" -f - <"$f" >/dev/null
        done
    fi
}

# pg_test_rights DIR PORT: what the test programs need of a test server beyond pg_load. Their
# fixture SQL runs as the owner, and some of it ends the client's sessions on the test
# database, as an administrator would.
pg_test_rights() {
    local dir=$1 port=$2
    pg_psql "$dir" "$port" postgres postgres -c "GRANT pg_signal_backend TO orvel_owner" >/dev/null
}

# odbc_ini_entry NAME PORT DB: a data source section with the driver options the client expects
# (flags as characters, text sizes 255 / 8190).
odbc_ini_entry() {
    local name=$1 port=$2 db=$3
    cat <<INI
[$name]
Description = ORVEL.ERP database
Driver = PostgreSQL Unicode
Servername = 127.0.0.1
Port = $port
Database = $db
SSLmode = allow
ReadOnly = 0
Protocol = 7.4
FakeOidIndex = 0
ShowOidColumn = 0
RowVersioning = 0
ShowSystemTables = 0
Fetch = 100
UnknownSizes = 0
MaxVarcharSize = 255
MaxLongVarcharSize = 8190
Debug = 0
CommLog = 0
UseDeclareFetch = 0
TextAsLongVarchar = 1
UnknownsAsLongVarchar = 0
BoolsAsChar = 1
Parse = 0
LFConversion = 1
UpdatableCursors = 1
TrueIsMinus1 = 0
BI = 0
ByteaAsLongVarBinary = 1
UseServerSidePrepare = 1
LowerCaseIdentifier = 0

INI
}

# odbc_ini_put FILE NAME PORT DB: replaces the section NAME in FILE (creating the file).
odbc_ini_put() {
    local file=$1 name=$2 port=$3 db=$4
    mkdir -p "$(dirname "$file")"
    touch "$file"
    local tmp
    tmp=$(mktemp)
    awk -v sect="[$name]" '
        /^\[/ { skip = ($0 == sect) }
        !skip { print }
    ' "$file" >"$tmp"
    odbc_ini_entry "$name" "$port" "$db" >>"$tmp"
    mv "$tmp" "$file"
}
