#!/usr/bin/env bash
# Installs what building and running need, builds and installs the panel, and starts it in the
# user's data folder ($XDG_DATA_HOME/velmora, else ~/.local/share/velmora), where it keeps set.dat.
# scripts/uninstall.sh removes what it installed.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh run
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF >/dev/null
cmake --build build-run -j"$(nproc)"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO cmake --install build-run --strip
# Let udev apply the device rule to a lamp that is already plugged in.
if command -v udevadm >/dev/null && [ -d /run/udev ]; then
  $SUDO udevadm control --reload-rules 2>/dev/null || true
  $SUDO udevadm trigger --subsystem-match=hidraw 2>/dev/null || true
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'MSG'
velmora: the panel needs a graphical session, and none is open here (no DISPLAY).
Start it under a virtual display instead (Debian's packages xvfb and xauth):
    xvfb-run -s "-screen 0 1920x1080x24" velmora-start
MSG
  exit 1
fi
exec velmora-start
