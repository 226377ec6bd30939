#!/usr/bin/env bash
# The ways a user's system ends the panel, on X servers of the test's own (Xvfb, no window
# manager) with the real window, application object and entry loop of the probe:
#  - on a 1366x768 screen the window moves up just enough to show whole, and "Выход" is clicked
#    where it then stands;
#  - SIGTERM, SIGINT and SIGHUP, each sent twice, in colour-music mode: one last report, in
#    automatic mode, the device handed back, exit code 0;
#  - SIGTERM while a message box is open (the activation's error box, before the application's
#    loop runs; the application's error message, inside it): the box ends, the same last report
#    and release, exit code 0, with nobody clicking OK;
#  - the X server killed under the panel: the same last report and release before the process
#    ends, with Qt's exit code 1 for a lost display.
# The reports live in the probe's simulated HID bus; it prints them in its "bye" line at the end.
#   close_xvfb.sh PROBE
set -euo pipefail
# Both by absolute path: the script changes folder before it needs them.
here=$(cd "$(dirname "$0")" && pwd)
probe=$(readlink -f -- "$1")

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v Xvfb >/dev/null || fail "no Xvfb"

work=$(mktemp -d /tmp/velmora-close-XXXXXX)
x_pid=""
probe_pid=""
cleanup() {
  if [ -n "$probe_pid" ]; then kill -KILL "$probe_pid" 2>/dev/null || true; fi
  if [ -n "$x_pid" ]; then kill "$x_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
export QT_QPA_PLATFORM=xcb

# An X server on a free display, of the given size; sets x_pid and DISPLAY.
start_x() {
  exec {x_out}< <(exec Xvfb -displayfd 1 -screen 0 "$1x24" -nolisten tcp 2>"$work/xvfb.err" & echo "$!")
  read -r x_pid <&"$x_out"
  local display
  read -r -t 20 display <&"$x_out" || fail "Xvfb did not start: $(cat "$work/xvfb.err")"
  exec {x_out}<&-
  export DISPLAY=":$display"
}
stop_x() {
  kill "$x_pid"
  wait "$x_pid" 2>/dev/null || true
  x_pid=""
}

source "$here/probe.sh"
# Colour music running: every analysis tick sends a report in mode 3.
colour_music() {
  [ "$(ask "press cmdCmu")" = pressed ] || fail "no cmdCmu"
  local s
  s=$(ask state)
  [ "$(field mode "$s")" = 3 ] && [ "$(field lastmode "$s")" = 3 ] && [ "$(field linked "$s")" = 1 ] ||
    fail "colour music did not start: $s"
}
# The probe's last line after the end: after the colour-music reports (or those that LASTMODES
# matches) exactly one more, in automatic mode; the device released; then its exit code.
expect_closed() {
  local what=$1 code=$2 lastmodes=${3:-*,3,1} bye status=0
  read -r -t 15 bye <&"$from_probe" || fail "$what: the panel did not end: $(cat "$work/probe.err")"
  echo "$what: $bye"
  [[ $bye == bye\ * ]] || fail "$what: $bye"
  # shellcheck disable=SC2053  # a pattern, on purpose
  [[ $(field lastmodes "$bye") == $lastmodes ]] || fail "$what: not exactly one last report in automatic mode: $bye"
  [ "$(field mode "$bye")" = 1 ] || fail "$what: mode: $bye"
  [ "$(field handles "$bye")" = 0 ] || fail "$what: the device is still open: $bye"
  [ "$(field linked "$bye")" = 0 ] || fail "$what: still linked: $bye"
  ! read -r -t 1 bye <&"$from_probe" || fail "$what: more after the end: $bye"
  wait "$probe_pid" || status=$?
  probe_pid=""
  exec {to_probe}>&- {from_probe}<&-
  [ "$status" = "$code" ] || fail "$what: exit code $status, expected $code: $(cat "$work/probe.err")"
}

# --- A 1366x768 screen: the window's layout place (479,182) would put its bottom at 804.
start_x 1366x768
start_probe
[ "$(ask screen)" = "0 0 1366 768" ] || fail "screen: $(ask screen)"
# No window manager, so no frame: the client area is the window; x stays, y moves up by 36.
[ "$(ask "geom TfrmMain")" = "479 146 856 622" ] || fail "window: $(ask "geom TfrmMain")"
for c in StatusBar cmdSave cmdExit; do
  read -r x y w h <<<"$(ask "geom $c")"
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1366 ] && [ $((y + h)) -le 768 ] ||
    fail "$c is off the screen: $x $y $w $h"
done
read -r x y w h <<<"$(ask "geom cmdExit")"
colour_music
xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) click 1
expect_closed "\"Выход\" on 1366x768" 0

# --- The close signals, each twice: the second comes while or after the panel closes.
for sig in TERM INT HUP; do
  start_probe
  colour_music
  kill -"$sig" "$probe_pid"
  kill -"$sig" "$probe_pid"
  expect_closed "SIG$sig" 0
done

# --- SIGTERM while a box is open. The box is the application's error message, titled with its
# name; the window stays off the screen while its activation's box is open.
box_open() {
  # --sync alone would wait for ever on a box that never comes.
  timeout 20 xdotool search --sync --onlyvisible --name '^Velmora$' >/dev/null ||
    fail "$1: no box: $(cat "$work/probe.err")"
}
mkdir "$work/box"
cd "$work/box"
mkfifo set.dat
start_probe
box_open "activation box"
[ -z "$(xdotool search --onlyvisible --name '^Цветомузыкальное устройство\.$' || true)" ] ||
  fail "activation box: the window is on the screen behind its activation's box"
kill -TERM "$probe_pid"
# Linked inside the box's loop (automatic mode), then the closing.
expect_closed "SIGTERM in the activation's box" 0 "1,1"
rm set.dat
mkdir set.dat
start_probe
colour_music
# "Сохранить" into a folder named set.dat: the error message opens inside the click, which
# answers only once the box has ended.
echo "press cmdSave" >&"$to_probe"
box_open "error message"
kill -TERM "$probe_pid"
read -r -t 15 line <&"$from_probe" || fail "error message: the box did not end: $(cat "$work/probe.err")"
[ "$line" = pressed ] || fail "error message: $line"
expect_closed "SIGTERM in the error message" 0
cd "$work"
stop_x

# --- The X server goes away under the panel.
start_x 1920x1080
start_probe
colour_music
kill -KILL "$x_pid"
x_pid=""
expect_closed "X server killed" 1
grep -q "X11 connection broke" "$work/probe.err" || fail "the probe did not end for the lost display: $(cat "$work/probe.err")"

echo "PASS"
