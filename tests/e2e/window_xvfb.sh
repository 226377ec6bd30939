#!/usr/bin/env bash
# The real window on an X server (run under xvfb-run with a 1920x1080 screen): the mode buttons
# are clicked with xdotool at the places the layout gives them, the panel's state is asked of
# the probe; in colour-music mode two tones are played and the screen is photographed, and the
# spectrum bars on the photographs must stand where the panel says they do; "Выход" ends it.
#   window_xvfb.sh PROBE [SHOT_DIR]
# Needs PULSE_SERVER (the private test server, whose default source hears the sink "tone").
set -euo pipefail
# Both by absolute path: the script changes folder before it needs them.
here=$(cd "$(dirname "$0")" && pwd)
probe=$(readlink -f -- "$1")
shot_dir=${2:+$(readlink -m -- "$2")}

fail() { echo "FAIL: $*" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || fail "no X display: run under xvfb-run"
[ -n "${PULSE_SERVER:-}" ] || fail "no PULSE_SERVER: run through ctest, whose fixture starts the test server"

work=$(mktemp -d /tmp/velmora-xvfb-XXXXXX)
tone_module=""
probe_pid=""
cleanup() {
  [ -n "$tone_module" ] && pactl unload-module "$tone_module" 2>/dev/null || true
  if [ -n "$probe_pid" ] && kill -0 "$probe_pid" 2>/dev/null; then kill "$probe_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

# A saved file: red band 250..350 Hz, the others well away from it; poll delay 20 ms.
printf '%s\r\n' 0 0 0 0 0 0 0 0 39 5 1 50 20 5 255 2 0 80 80 80 80 250 350 1500 3000 540 1500 3000 10000 1000 >set.dat
cp set.dat set.dat.orig

source "$here/probe.sh"
start_probe

# The window stands at 479,182 with no frame around it (no window manager).
win_x=479
win_y=182
# Layout places: the mode buttons (97x23) at left 16 in GroupBox2 (704,16) inside rgManual
# (8,392); "Выход" (90x25) at 725,168 in rgManual; the spectrum bars (13x177) side by side
# from left 8, top 8 in pnlLeft (8,8) inside Panel2 (592,14) inside gbUroven (8,33).
declare -A top=([cmdAvt]=13 [cmdRuc]=38 [cmdCmu]=63 [cmdTime]=88 [cmdOff]=113)
button_x=$((win_x + 8 + 704 + 16))
check_geom() {
  local name=$1 want=$2 got
  got=$(ask "geom $name")
  [ "$got" = "$want" ] || fail "$name stands at '$got', the layout says '$want'"
}
for b in "${!top[@]}"; do
  check_geom "$b" "$button_x $((win_y + 392 + 16 + ${top[$b]})) 97 23"
done
check_geom cmdExit "$((win_x + 8 + 725)) $((win_y + 392 + 168)) 90 25"
bar_x0=$((win_x + 8 + 592 + 8 + 8))
bar_y=$((win_y + 33 + 14 + 8 + 8))
for n in 1 8 16; do check_geom "BarL$n" "$((bar_x0 + 13 * (n - 1))) $bar_y 13 177"; done

click() {
  xdotool mousemove --sync "$1" "$2" click 1
  sleep 0.4
}
click_button() { click $((button_x + 48)) $((win_y + 392 + 16 + ${top[$1]} + 11)); }

state=$(ask state)
[ "$(field mode "$state")" = 1 ] || fail "start: $state"
[ "$(field linked "$state")" = 1 ] || fail "start: the device is not linked: $state"
[ "$(field reports "$state")" = 1 ] || fail "start: one report expected: $state"

# button  mode  manual timed cmu auto timer
check_mode() {
  local b=$1 mode=$2 manual=$3 timed=$4 cmu=$5 auto=$6 timer=$7 s
  click_button "$b"
  s=$(ask state)
  echo "$b: $s"
  [ "$(field mode "$s")" = "$mode" ] || fail "$b: mode: $s"
  [ "$(field down "$s")" = "$b" ] || fail "$b: not down: $s"
  [ "$(field red "$s")" = "$b" ] || fail "$b: caption colours: $s"
  [ "$(field manual "$s")$(field timed "$s")$(field cmu "$s")$(field auto "$s")" = "$manual$timed$cmu$auto" ] ||
    fail "$b: groups: $s"
  [ "$(field timer "$s")" = "$timer" ] || fail "$b: timer: $s"
  [ "$(field lastmode "$s")" = "$mode" ] || fail "$b: last report: $s"
}
check_mode cmdRuc 2 1 0 0 0 0
check_mode cmdTime 4 0 1 0 0 0
check_mode cmdOff 0 0 0 0 0 0
check_mode cmdAvt 1 0 0 0 1 0
check_mode cmdCmu 3 0 0 1 0 1

# Height of a bar as photographed: from its bottom up to the highest row of its middle column
# that is not the bars' background (0x0D6B05, BGR). The gradient passes close to the background
# on its way, so only the top of the painted part is looked for.
lit_rows() {
  local shot=$1 n=$2
  convert "$shot" -crop "1x177+$((bar_x0 + 13 * (n - 1) + 6))+$bar_y" +repage -depth 8 txt:- |
    awk -F'[()]' 'NR > 1 && top == "" { split($2, c, ","); if (c[1] != 5 || c[2] != 107 || c[3] != 13) top = NR - 2 }
                  END { print (top == "" ? 0 : 177 - top) }'
}
bar() { awk -v n="$1" '{ print $n }' <<<"$2"; }
wait_bar() {  # wait until bar $1 stands at $2 or more
  local i bars
  for i in $(seq 100); do
    bars=$(ask bars)
    [ "$(bar "$1" "$bars")" -ge "$2" ] && return 0
    sleep 0.1
  done
  fail "bar $1 never reached $2: $bars"
}
play() {
  [ -n "$tone_module" ] && pactl unload-module "$tone_module"
  tone_module=$(pactl load-module module-sine sink=tone frequency="$1")
}
# Photographs the screen and checks every bar's lit height against the panel's positions.
shoot() {
  local shot=$1 before after n lit lo hi p q
  before=$(ask bars)
  import -window root "$shot"
  after=$(ask bars)
  echo "bars: $before / $after"
  for n in $(seq 16); do
    p=$(bar "$n" "$before")
    q=$(bar "$n" "$after")
    lo=$(((p < q ? p : q) * 177 / 50 - 4))
    hi=$(((p > q ? p : q) * 177 / 50 + 4))
    lit=$(lit_rows "$shot" "$n")
    [ "$lit" -ge "$lo" ] && [ "$lit" -le "$hi" ] || fail "$shot: bar $n shows $lit lit rows, the panel says $p..$q of 50"
  done
}

play 300  # bar 8, "400 Гц"
wait_bar 8 20
sleep 0.5
shoot "$work/tone-300.png"
play 3000  # bar 13, "4220 Гц"
wait_bar 13 20
sleep 0.5
shoot "$work/tone-3000.png"
b3000=$(ask bars)
[ "$(bar 8 "$b3000")" -lt 20 ] || fail "bar 8 did not fall when the tone moved: $b3000"
pactl unload-module "$tone_module"
tone_module=""

if [ -n "$shot_dir" ]; then
  mkdir -p "$shot_dir"
  # The window alone, at 300 Hz and at 3000 Hz.
  convert "$work/tone-300.png" -crop "856x622+$win_x+$win_y" +repage "$shot_dir/colour-music-300hz.png"
  convert "$work/tone-3000.png" -crop "856x622+$win_x+$win_y" +repage "$shot_dir/colour-music-3000hz.png"
fi

# "Выход": a last report in automatic mode, the device handed back, the file untouched.
click $((win_x + 8 + 725 + 45)) $((win_y + 392 + 168 + 12))
read -r -t 15 bye <&"$from_probe" || fail "the panel did not close on \"Выход\""
echo "$bye"
[ "$(field lastmode "$bye")" = 1 ] || fail "exit: last report: $bye"
[ "$(field handles "$bye")" = 0 ] || fail "exit: the device is still open: $bye"
[ "$(field linked "$bye")" = 0 ] || fail "exit: still linked: $bye"
wait "$probe_pid" || fail "the probe ended with $?"
probe_pid=""
cmp -s set.dat set.dat.orig || fail "set.dat changed"
echo "PASS"
