#!/usr/bin/env bash
# Runs one reliability program of the build (PROGRAM ARGS...) against the test server.
#
# Inside a runner that already started the test server, export ORVEL_TEST_PGPORT,
# ORVEL_TEST_PGSOCKET and ORVEL_TEST_TEMPLATE (a database loaded with the schema and the demo
# plant, as scripts/test.sh does); without ORVEL_TEST_PGPORT a throwaway server is started
# through scripts/pglib.sh. Builds first unless ORVEL_NO_BUILD=1. BUILD_DIR as for
# scripts/build.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
if [ "${ORVEL_NO_BUILD:-}" != 1 ]; then
    "$root/scripts/build.sh" >/dev/null
fi
program="$build/tests/reliability/$1"
shift

export QT_QPA_PLATFORM=offscreen
if [ -z "${ORVEL_TEST_PGPORT:-}" ]; then
    . "$root/scripts/pglib.sh"
    work=$(mktemp -d /tmp/orvel-reliability.XXXXXX)
    chmod 755 "$work"
    port=$(pg_free_port 29000)
    cleanup() {
        pg_stop "$work/pg" || true
        rm -rf "$work"
    }
    trap cleanup EXIT
    pg_init "$work/pg" "$port"
    pg_start "$work/pg"
    pg_load "$work/pg" "$port" orvel_template 1
    pg_test_rights "$work/pg" "$port"
    export ORVEL_TEST_PGPORT=$port
    export ORVEL_TEST_PGSOCKET="$work/pg/run"
    export ORVEL_TEST_TEMPLATE=orvel_template
    export ODBCINI="$work/odbc.ini"
    touch "$ODBCINI"
fi
export ORVEL_TEST_TEMPLATE=${ORVEL_TEST_TEMPLATE:-orvel_template}
"$program" "$@"
