#!/usr/bin/env bash
# Configures and builds into build/ (BUILD_DIR to change). Warnings are errors under CI. Targets
# given as arguments are built alone (scripts/run.sh builds only the client), else everything.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} -DORVEL_WERROR=$werror >/dev/null
cmake --build "$build" -j "$(nproc)" ${1:+--target "$@"}
