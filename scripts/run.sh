#!/usr/bin/env bash
# Builds Korvala and starts it against the local demo institution: its web server and central database
# run on this computer (127.0.0.1), so nothing leaves the machine.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root="$(pwd)"

bash scripts/setup.sh
cmake --preset release -DKORVALA_BUILD_TESTS=OFF >/dev/null
cmake --build --preset release -j "$(nproc)"

build="$root/build/release"
program="$build/program"
demo="$build/demo"
port=8461
mkdir -p "$demo/ZipTemp" "$demo/Store"

# The demo institution: web server on 127.0.0.1:8461, central database in $demo/central.
"$build/tools/institution/korvala-institution" --port "$port" --data "$demo" > "$demo/institution.log" 2>&1 &
institution=$!
trap 'kill "$institution" 2>/dev/null || true' EXIT

python3 - "$port" "$program" <<'PY'
import os, sys, time, urllib.request
port, program = sys.argv[1], sys.argv[2]
base = f"http://127.0.0.1:{port}"
opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
for _ in range(100):
    try:
        opener.open(base + "/Orvalen/Ver.txt", timeout=2).read()
        break
    except OSError:
        time.sleep(0.1)
else:
    sys.exit("The demo institution did not start: see build/release/demo/institution.log")
# The archiver's helper files beside the program, as the sign-in expects them.
os.makedirs(os.path.join(program, "Plugins"), exist_ok=True)
for local, remote in (("7z.exe", "7z.ex"), ("7zG.exe", "7zG.ex"), ("7-zip.dll", "7-zip.dll"), ("7z.dll", "7z.dll")):
    target = os.path.join(program, "Plugins", local)
    if not os.path.exists(target):
        data = opener.open(f"{base}/Orvalen/Plugins/{remote}", timeout=5).read()
        with open(target, "wb") as f:
            f.write(data)
PY

# A first start gets the demo download folder and store; later starts keep what the student saved.
if [ ! -e "$program/Settings.ini" ]; then
    printf 'SkinDefault=Default\r\nZipTempFolder=%s/\r\nStoreFolder=%s/\r\nAllowUploadDC=1\r\n' \
        "$demo/ZipTemp" "$demo/Store" > "$program/Settings.ini"
fi

grep -m1 -E 'логин|login' "$demo/institution.log" || true
echo "Korvala starts now; the demo institution answers on http://127.0.0.1:$port/"

# The program expects to start in its own folder: Settings.ini and Skins live there.
cd "$program"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: Korvala runs on a virtual screen (xvfb-run)."
    xvfb-run -a ./korvala
else
    ./korvala
fi
