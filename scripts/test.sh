#!/usr/bin/env bash
# Builds Korvala and runs every test, headless. Usage: scripts/test.sh [dev|asan|release]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
preset="${1:-dev}"

bash scripts/setup.sh
extra=()
[ "${CI:-}" = "true" ] && extra+=(-DKORVALA_WERROR=ON)
cmake --preset "$preset" "${extra[@]}" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset"
