#!/usr/bin/env bash
# Logs in to the local demo database with the preset code and opens every enabled window of the
# main menu once; fails on any error box. smoke.sh FOLDER also saves a PNG of each window there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
"$root/scripts/localdb.sh" start >/dev/null
folder=${1:-}
[ -n "$folder" ] && folder=$(realpath -m "$folder")
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "${BUILD_DIR:-$root/build}/tests/orvel-smoke" ${folder:+"$folder"}
