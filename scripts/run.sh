#!/usr/bin/env bash
# Sets everything up, builds, starts the local demo database and runs the client on it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
# The client alone: the tests and benchmarks are built by the scripts that run them.
"$root/scripts/build.sh" orvel-erp
"$root/scripts/localdb.sh" start
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "run: no display here; start it under a virtual one: xvfb-run -a -s '-screen 0 1280x1024x24' $0" >&2
    exit 1
fi
exec "${BUILD_DIR:-$root/build}/orvel-erp" "$@"
