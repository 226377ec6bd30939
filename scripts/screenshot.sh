#!/usr/bin/env bash
# Takes docs/screenshot.png: the real panel window on a virtual X display (1920x1080).
#   scripts/screenshot.sh [BUILD_DIR]
# With BUILD_DIR, its app/velmora is used as built; without, the panel is built in
# build-screenshot. The panel runs from an empty working directory (so it writes its settings
# file there), with a private sound server so that it starts as on a desktop. Everything the
# script starts is stopped again by its PID.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT="$ROOT/docs/screenshot.png"
TITLE="Цветомузыкальное устройство."

for tool in Xvfb xdotool import xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing; run scripts/setup.sh test" >&2; exit 1; }
done

if [ $# -ge 1 ]; then
  BUILD=$(cd "$1" && pwd)
else
  BUILD="$ROOT/build-screenshot"
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF >/dev/null
  cmake --build "$BUILD" --target velmora -j"$(nproc)"
fi
PANEL="$BUILD/app/velmora"
[ -x "$PANEL" ] || { echo "screenshot: no panel at $PANEL" >&2; exit 1; }

WORK=$(mktemp -d /tmp/velmora-shot-XXXXXX)
chmod 700 "$WORK"
XVFB_PID=""
PANEL_PID=""
PULSE_STARTED=""

stop_pid() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null || true; return 0; }
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

cleanup() {
  stop_pid "$PANEL_PID"
  stop_pid "$XVFB_PID"
  if [ -n "$PULSE_STARTED" ]; then bash "$ROOT/scripts/pulse-test-server.sh" stop "$WORK/pulse" || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

# A display number that nobody holds.
DISPLAY_NUM=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then DISPLAY_NUM=$n; break; fi
done
[ -n "$DISPLAY_NUM" ] || { echo "screenshot: no free X display number" >&2; exit 1; }
export DISPLAY=":$DISPLAY_NUM"

Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do
  if xdpyinfo >/dev/null 2>&1; then break; fi
  kill -0 "$XVFB_PID" 2>/dev/null || { cat "$WORK/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
xdpyinfo >/dev/null 2>&1 || { echo "screenshot: Xvfb did not come up" >&2; exit 1; }

# A sound server of our own, so the panel's recording starts and no error box covers it.
if command -v pulseaudio >/dev/null && bash "$ROOT/scripts/pulse-test-server.sh" start "$WORK/pulse"; then
  PULSE_STARTED=1
  export PULSE_SERVER="unix:$WORK/pulse/native"
else
  echo "screenshot: no sound server; the panel may show its sound error first" >&2
fi

mkdir -p -m 700 "$WORK/run" "$WORK/cwd"
(cd "$WORK/cwd" && XDG_RUNTIME_DIR="$WORK/run" exec "$PANEL") >"$WORK/panel.log" 2>&1 &
PANEL_PID=$!

WID=$(timeout 30 xdotool search --sync --onlyvisible --name "^${TITLE//./\\.}\$" | head -n 1) || true
if [ -z "$WID" ]; then
  echo "screenshot: the panel's window did not appear; its output:" >&2
  cat "$WORK/panel.log" >&2
  exit 1
fi
# Let start-up finish: activation, the first device pass and the first paint.
sleep 2
kill -0 "$PANEL_PID" 2>/dev/null || { echo "screenshot: the panel ended early" >&2; cat "$WORK/panel.log" >&2; exit 1; }

eval "$(xdotool getwindowgeometry --shell "$WID")"
echo "screenshot: window $WID at $X,$Y, ${WIDTH}x$HEIGHT"
mkdir -p "$(dirname "$OUT")"
# No window manager runs here, so the window has no frame: its client area is the whole picture.
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$OUT"
echo "screenshot: wrote $OUT"
if [ -s "$WORK/panel.log" ]; then
  echo "screenshot: the panel said:" >&2
  cat "$WORK/panel.log" >&2
fi
