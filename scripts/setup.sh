#!/usr/bin/env bash
# Installs everything Korvala needs to build, run and test on Debian 12. Safe to run again.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-odbc
    unixodbc-dev tdsodbc libcurl4-openssl-dev libcpp-httplib-dev
    libgtest-dev libgmock-dev
    python3 python3-pyftpdlib sqlite3 nodejs
    xvfb xauth fonts-dejavu-core fonts-liberation
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    export DEBIAN_FRONTEND=noninteractive
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    $sudo_cmd apt-get update -q
    $sudo_cmd apt-get install -y -q --no-install-recommends "${packages[@]}"
fi
# Debian's nodejs comes without npm; some machines' nodejs carries its own and conflicts with it.
if ! command -v npm >/dev/null 2>&1; then
    export DEBIAN_FRONTEND=noninteractive
    $([ "$(id -u)" -eq 0 ] || echo sudo) apt-get install -y -q --no-install-recommends npm
fi

# The T-SQL grammar used by the tests that check the statements written for SQL Server.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ -f "$here/tests/tsql/package.json" ] && [ ! -d "$here/tests/tsql/node_modules" ]; then
    (cd "$here/tests/tsql" && npm ci --no-audit --no-fund --loglevel=error)
fi
