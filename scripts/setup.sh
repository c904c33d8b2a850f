#!/usr/bin/env bash
# Installs every Debian package the client, its tests and its benchmarks need. Safe to run again:
# when everything is there already it does nothing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    unixodbc unixodbc-dev odbc-postgresql
    libxlsxwriter-dev
    postgresql-15 postgresql-client-15 libpq-dev
    xvfb xauth imagemagick fonts-dejavu-core
    fonts-dejavu-extra  # DejaVu Sans Condensed, the windows' interface font
    clang-format
    unzip openssl
    clang libclang-rt-dev
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "setup: installing ${missing[*]}"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
# The server package would start a system cluster on 5432; the client never uses it.
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
