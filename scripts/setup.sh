#!/usr/bin/env bash
# Installs every Debian package the client, its tests and its benchmarks need. Safe to run again:
# when everything is there already it does nothing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
    unixodbc unixodbc-dev odbc-postgresql
    libxlsxwriter-dev
    postgresql-15 postgresql-client-15 libpq-dev
    xvfb xauth imagemagick fonts-dejavu-core poppler-utils
    fonts-dejavu-extra  # DejaVu Sans Condensed, the windows' interface font
    clang-format
    unzip openssl
    clang libclang-rt-dev
)

# One question to dpkg for all of them: every start of scripts/run.sh passes here.
installed=" $({ dpkg-query -W -f='${Package}:${Status}\n' "${packages[@]}" 2>/dev/null || true; } |
    sed -n 's/:install ok installed$//p' | tr '\n' ' ') "
missing=()
for p in "${packages[@]}"; do
    [[ $installed == *" $p "* ]] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "setup: installing ${missing[*]}"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
# The server package would start a system cluster on 5432; the client never uses it.
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
