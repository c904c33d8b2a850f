#!/usr/bin/env bash
# Configures and builds into build/ (BUILD_DIR to change). Warnings are errors under CI. Targets
# given as arguments are built alone (scripts/run.sh builds only the client), else everything.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
werror=OFF
[ "${CI:-}" = true ] && werror=ON
type=${BUILD_TYPE:-RelWithDebInfo}
# Configured the same way already: the build itself runs CMake again where a CMakeLists.txt
# changed, so a start with nothing changed skips the configure step.
cache="$build/CMakeCache.txt"
if ! [ -f "$build/build.ninja" ] || ! grep -qx "CMAKE_BUILD_TYPE:STRING=$type" "$cache" 2>/dev/null ||
    ! grep -qx "ORVEL_WERROR:BOOL=$werror" "$cache" 2>/dev/null; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DORVEL_WERROR=$werror >/dev/null
fi
cmake --build "$build" -j "$(nproc)" ${1:+--target "$@"}
