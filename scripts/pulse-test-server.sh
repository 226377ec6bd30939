#!/usr/bin/env bash
# A private PulseAudio server for the sound tests, in its own directory:
#   pulse-test-server.sh start DIR   start it (a server left in DIR by an aborted run is stopped first)
#   pulse-test-server.sh stop DIR    stop it by its PID (SIGTERM, SIGKILL after 10 s) and remove DIR
#   pulse-test-server.sh kill DIR    kill it at once by its PID (SIGKILL), keeping DIR
# Clients reach it with PULSE_SERVER=unix:DIR/native, so DIR may hold no blank: libpulse splits
# PULSE_SERVER at blanks. Sound played into the sink "tone" comes out of the default source "mic".
# A null sink's monitor delivers nothing for its first second or two; a 20 ms loopback from it to
# a second null sink keeps it delivering from the start.
# Runs as root without systemd: no autospawn, no session bus; everything stays inside DIR.
set -euo pipefail

cmd=${1:-}
dir=${2:-}
if [ -z "$cmd" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop|kill DIR" >&2
  exit 2
fi

# Our server is running under this PID: a pulseaudio that is not a zombie (where PID 1 reaps
# nothing, a killed server stays one), and not some later process that got the PID.
running() {
  local pid=$1
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = pulseaudio ] || return 1
  case "$(ps -o stat= -p "$pid" 2>/dev/null)" in Z*|"") return 1 ;; esac
}

alive() { [ -f "$dir/pid" ] && running "$(cat "$dir/pid")"; }

wait_gone() {
  local pid=$1 tries=$2
  while [ "$tries" -gt 0 ] && running "$pid"; do
    sleep 0.1
    tries=$((tries - 1))
  done
  ! running "$pid"
}

case "$cmd" in
start)
  if alive; then "$0" kill "$dir"; fi
  mkdir -p "$dir"
  rm -rf "$dir/xdg" "$dir/config" "$dir/native"
  mkdir -p -m 700 "$dir/xdg" "$dir/config"
  cat >"$dir/server.pa" <<EOF
load-module module-native-protocol-unix auth-anonymous=1 socket=$dir/native
load-module module-null-sink sink_name=tone rate=44100 channels=1
load-module module-null-sink sink_name=loop rate=44100 channels=1
load-module module-loopback source=tone.monitor sink=loop latency_msec=20
load-module module-remap-source source_name=mic master=tone.monitor
set-default-sink tone
set-default-source mic
EOF
  # setsid: out of ctest's process group and pipes, so ctest does not wait for the server.
  XDG_RUNTIME_DIR="$dir/xdg" XDG_CONFIG_HOME="$dir/config" HOME="$dir" \
    setsid pulseaudio -n -F "$dir/server.pa" --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --disallow-exit=yes --log-target=stderr </dev/null >>"$dir/server.log" 2>&1 &
  echo $! >"$dir/pid"
  for _ in $(seq 100); do
    if PULSE_SERVER="unix:$dir/native" PULSE_COOKIE="$dir/cookie" \
      pactl get-default-source 2>/dev/null | grep -qx mic; then
      exit 0
    fi
    if ! alive; then break; fi
    sleep 0.1
  done
  echo "pulse-test-server: the server did not come up; its log:" >&2
  cat "$dir/server.log" >&2 || true
  exit 1
  ;;
stop)
  if alive; then
    pid=$(cat "$dir/pid")
    kill -TERM "$pid" 2>/dev/null || true
    if ! wait_gone "$pid" 100; then
      kill -KILL "$pid" 2>/dev/null || true
      wait_gone "$pid" 50 || true
    fi
  fi
  rm -rf "$dir"
  ;;
kill)
  if alive; then
    pid=$(cat "$dir/pid")
    kill -KILL "$pid" 2>/dev/null || true
    wait_gone "$pid" 50 || true
  fi
  rm -f "$dir/pid"
  ;;
*)
  echo "usage: $0 start|stop|kill DIR" >&2
  exit 2
  ;;
esac
