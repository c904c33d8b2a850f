#!/usr/bin/env bash
# Hostile texts through the search boxes and text boxes of the windows (the orvel-hostile-texts
# program): prints "hostile_texts: S of T" (boxes x texts) on stdout, a line per failed case on
# stderr, and exits non-zero when a case failed.
#
#   tests/reliability/hostile_texts.sh
#
# Inside a runner that already started the test server, export ORVEL_TEST_PGPORT and
# ORVEL_TEST_TEMPLATE (a database loaded with the schema and the demo plant, as scripts/test.sh
# does) and call it; without ORVEL_TEST_PGPORT it starts a throwaway server of its own through
# scripts/pglib.sh. It builds the program first unless ORVEL_NO_BUILD=1. BUILD_DIR as for
# scripts/build.sh. Takes a minute or two.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
if [ "${ORVEL_NO_BUILD:-}" != 1 ]; then
    "$root/scripts/build.sh" >/dev/null
fi
program="$build/tests/reliability/orvel-hostile-texts"

export QT_QPA_PLATFORM=offscreen
if [ -z "${ORVEL_TEST_PGPORT:-}" ]; then
    . "$root/scripts/pglib.sh"
    work=$(mktemp -d /tmp/orvel-hostile.XXXXXX)
    chmod 755 "$work"
    port=$((57000 + RANDOM % 1000))
    cleanup() {
        pg_stop "$work/pg" || true
        rm -rf "$work"
    }
    trap cleanup EXIT
    pg_init "$work/pg" "$port"
    pg_start "$work/pg"
    pg_load "$work/pg" "$port" orvel_template 1
    export ORVEL_TEST_PGPORT=$port
    export ORVEL_TEST_TEMPLATE=orvel_template
    export ODBCINI="$work/odbc.ini"
    touch "$ODBCINI"
fi
export ORVEL_TEST_TEMPLATE=${ORVEL_TEST_TEMPLATE:-orvel_template}
"$program"
