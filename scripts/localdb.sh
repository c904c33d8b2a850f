#!/usr/bin/env bash
# The local demo database: a private PostgreSQL 15 cluster of the current user, with the schema,
# the logins and the demo plant, and the ODBC data source orvel_erp_dev pointing at it.
#   localdb.sh start|stop|reset|status
# ORVEL_PGPORT chooses the port (default 55432); ORVEL_PGDIR the cluster folder.
set -euo pipefail
. "$(dirname "$0")/pglib.sh"

port=${ORVEL_PGPORT:-55432}
db=orvel_erp
dsn=orvel_erp_dev
if [ "$(id -u)" -eq 0 ]; then
    # The postgres system user runs the server and cannot enter /root.
    dir=${ORVEL_PGDIR:-/var/lib/orvel-erp/localdb-root}
else
    dir=${ORVEL_PGDIR:-${XDG_DATA_HOME:-$HOME/.local/share}/orvel-erp/localdb}
fi

# What the demo database was loaded from; a checkout with other database files reloads it, so
# the client never runs against a schema older than its own.
db_files_sum() {
    cat "$ORVEL_ROOT"/db/roles.sql "$ORVEL_ROOT"/db/schema/*.sql "$ORVEL_ROOT"/db/demo/*.sql | sha1sum | cut -d' ' -f1
}

start() {
    pg_init "$dir" "$port"
    pg_start "$dir"
    local sum
    sum=$(db_files_sum)
    if ! pg_psql "$dir" "$port" postgres postgres -tAc "select 1 from pg_database where datname='$db'" | grep -q 1 ||
        [ "$(cat "$dir/loaded.sha1" 2>/dev/null)" != "$sum" ]; then
        echo "localdb: loading the demo plant into $db"
        pg_load "$dir" "$port" "$db" 1
        echo "$sum" >"$dir/loaded.sha1"
    fi
    odbc_ini_put "${ODBCINI:-$HOME/.odbc.ini}" "$dsn" "$port" "$db"
    echo "PGHOST=127.0.0.1"
    echo "PGPORT=$port"
    echo "PGDATABASE=$db"
}

case "${1:-}" in
    start) start ;;
    stop) pg_stop "$dir" ;;
    reset)
        pg_stop "$dir"
        rm -rf "$dir"
        start
        ;;
    status)
        if pg_running "$dir"; then
            echo "running: $dir on 127.0.0.1:$port, database $db, data source $dsn"
        else
            echo "stopped: $dir"
            exit 3
        fi
        ;;
    *)
        echo "usage: $0 start|stop|reset|status" >&2
        exit 2
        ;;
esac
