#!/usr/bin/env bash
# Builds Korvala and starts it against the local demo institution: everything on 127.0.0.1.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

program=build/release/program
# The program expects to start in its own folder: Settings.ini and Skins live there.
cd "$program"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting Korvala on a virtual screen (xvfb-run)."
    exec xvfb-run -a ./korvala
fi
exec ./korvala
