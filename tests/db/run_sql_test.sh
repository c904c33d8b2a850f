#!/usr/bin/env bash
# Runs one SQL test file against its own copy of the test template (schema and demo plant), then
# drops the copy. The file starts as the owner of the plant's objects (the superuser through the
# server's socket, acting as orvel_owner), as the schema itself is loaded; it may \connect as a
# plant login to try what that login may do, and back as postgres (SET ROLE orvel_owner again).
# Exit status: 0 when psql ran the whole file, non-zero otherwise.
# Needs ORVEL_TEST_PGPORT, ORVEL_TEST_PGSOCKET and ORVEL_TEST_TEMPLATE, set by scripts/test.sh.
set -euo pipefail

file=${1:?usage: run_sql_test.sh FILE.sql}
[ -r "$file" ] || { echo "cannot read $file" >&2; exit 2; }
: "${ORVEL_TEST_PGPORT:?run the tests through scripts/test.sh}"
: "${ORVEL_TEST_PGSOCKET:?run the tests through scripts/test.sh}"
: "${ORVEL_TEST_TEMPLATE:?run the tests through scripts/test.sh}"

name=$(basename "$file" .sql | tr -c 'a-zA-Z0-9_\n' '_')
db="sqlt_${name}_$$_${RANDOM}"

admin() {
    psql -X -q -v ON_ERROR_STOP=1 -h "$ORVEL_TEST_PGSOCKET" -p "$ORVEL_TEST_PGPORT" \
        -U postgres -d postgres "$@"
}

cleanup() {
    admin -c "DROP DATABASE IF EXISTS \"$db\" WITH (FORCE)" >/dev/null 2>&1 || true
}
trap cleanup EXIT

# Cloning fails while anything else is connected to the template; other tests only clone it
# too, so a short retry is enough.
for attempt in 1 2 3 4 5 6 7 8 9 10; do
    if err=$(admin -c "CREATE DATABASE \"$db\" TEMPLATE \"$ORVEL_TEST_TEMPLATE\" OWNER orvel_owner" 2>&1); then
        break
    fi
    if [ "$attempt" = 10 ] || ! grep -q "being accessed by other users" <<<"$err"; then
        echo "$err" >&2
        exit 1
    fi
    sleep 0.5
done
# Database settings are not copied with the template.
admin -c "ALTER DATABASE \"$db\" SET DateStyle = 'ISO, DMY'"

# Query results are of no interest; failures reach stderr and the exit status.
psql -X -q -v ON_ERROR_STOP=1 \
    -h "$ORVEL_TEST_PGSOCKET" -p "$ORVEL_TEST_PGPORT" -U postgres -d "$db" -o /dev/null \
    -c "SET ROLE orvel_owner" -f "$file"
