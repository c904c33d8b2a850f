#!/usr/bin/env bash
# Sets up, builds, starts a throwaway PostgreSQL server, checks the layout of the C++ files, runs
# every test with CTest, stops the server and exits with the combined status.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/pglib.sh"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"

work=$(mktemp -d /tmp/orvel-test.XXXXXX)
chmod 755 "$work"
port=${ORVEL_TEST_PGPORT:-$(pg_free_port 26000)}
cleanup() {
    pg_stop "$work/pg" || true
    pg_stop "$work/demo" || true
    rm -rf "$work"
}
trap cleanup EXIT

pg_init "$work/pg" "$port"
pg_start "$work/pg"
# Every test clones this template: the schema and the demo plant as fixture data.
pg_load "$work/pg" "$port" orvel_template 1
pg_test_rights "$work/pg" "$port"
# A login whose password holds what a connection string must brace (';', '{', '}' and spaces at
# its ends); the connection-string tests log in with it.
pg_psql "$work/pg" "$port" postgres postgres \
    -c "DROP ROLE IF EXISTS orvel_typed; CREATE ROLE orvel_typed LOGIN PASSWORD ' pl;um{v}ex '" >/dev/null

export ORVEL_TEST_PGPORT=$port
export ORVEL_TEST_TEMPLATE=orvel_template
export ORVEL_TEST_PGSOCKET="$work/pg/run"
# Each test program registers its own data sources in a file of its own (tests/common/TestDb).
export ODBCINI="$work/odbc.ini"
touch "$ODBCINI"
export QT_QPA_PLATFORM=offscreen
export ORVEL_ROOT="$root"

status=0
# Every C++ file as .clang-format lays it out.
"$root/scripts/format.sh" --check || status=1
(cd "${BUILD_DIR:-$root/build}" && ctest --output-on-failure -j "$(nproc)" "$@") || status=$?
# The smoke run over the main menu, on a demo database set up the way a newcomer's is, but in the
# throwaway folder: the developer's own demo database and data source stay as they are.
if [ $# -eq 0 ]; then
    demo_port=$(pg_free_port 25000)
    ORVEL_PGDIR="$work/demo" ORVEL_PGPORT=$demo_port ODBCINI="$work/smoke-odbc.ini" \
        "$root/scripts/smoke.sh" || status=1
    # The logins whose rights the server narrows open what their menu offers without a refusal.
    for login in econom brevant; do
        ORVEL_SMOKE_LOGIN=$login ORVEL_SMOKE_PASSWORD=demo ORVEL_PGDIR="$work/demo" \
            ORVEL_PGPORT=$demo_port ODBCINI="$work/smoke-odbc.ini" "$root/scripts/smoke.sh" \
            >/dev/null || status=1
    done
fi
exit $status
