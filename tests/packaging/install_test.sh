#!/usr/bin/env bash
# install_test.sh BUILD_DIR STAGE_DIR: installs the build into STAGE_DIR (DESTDIR, stripped, as
# scripts/run.sh does) and checks what lands where, then runs the installed launcher, reached in
# each of the ways a user's system reaches it, with a stand-in panel that reports how it was
# started and in which folder.
set -euo pipefail
build=$1
stage=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$stage"
DESTDIR="$stage" cmake --install "$build" --strip >/dev/null
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
rules=$(sed -n 's/^VELMORA_UDEV_RULES_DIR:PATH=//p' "$build/CMakeCache.txt")
bin="$stage$prefix/bin"

[ -x "$bin/velmora" ] || fail "no panel in $bin"
[ -x "$bin/velmora-start" ] || fail "no launcher in $bin"
[ -f "$stage$rules/60-velmora.rules" ] || fail "the udev rule is not in $rules"
grep -q 'ATTRS{idVendor}=="fafa", ATTRS{idProduct}=="0003"' "$stage$rules/60-velmora.rules" || fail "rule text"
grep -qx 'Exec=velmora-start' "$stage$prefix/share/applications/velmora.desktop" || fail "the menu entry does not use the launcher"
if readelf -S "$bin/velmora" | grep -q '\.debug_info'; then fail "the installed panel carries debug information"; fi

# The installed launcher beside a stand-in panel that says how it was started and where, and
# programs named velmora that it must never start: first on PATH, in the data folder, beside a
# link to the launcher. Every path below holds a space and a comma, as a user's folders may.
w=$(mktemp -d "/tmp/velmora install,v2-XXXXXX")
trap 'rm -rf "$w"' EXIT
mkdir -p "$w/bin" "$w/alone" "$w/home" "$w/elsewhere" "$w/decoy" "$w/links/abs" "$w/links/rel" "$w/my links,2"
cp "$bin/velmora-start" "$w/bin/"
cp "$bin/velmora-start" "$w/alone/"
# shellcheck disable=SC2016 # expanded by the stand-in
printf '#!/bin/sh\necho "$0 in $(pwd) with $#: $*"\n' >"$w/bin/velmora"
chmod +x "$w/bin/velmora"
decoy() {
  printf '#!/bin/sh\necho "the velmora %s"\n' "$2" >"$1/velmora"
  chmod +x "$1/velmora"
}
decoy "$w/decoy" "first on PATH"
decoy "$w/links/abs" "beside the link"
ln -s "$w/bin/velmora-start" "$w/links/abs/velmora-start"
ln -s ../../bin/velmora-start "$w/links/rel/velmora-start"
ln -s "../bin/velmora-start" "$w/my links,2/velmora-start"
home_data=$w/home/.local/share/velmora

# launch WHAT FOLDER PATH_FIRST HOME XDG_DATA_HOME EXPECT COMMAND...
#   runs COMMAND with the arguments "one" "two words" in FOLDER, with only PATH (PATH_FIRST
#   before this one), HOME and XDG_DATA_HOME set ("-": unset); the data folder under HOME holds
#   a program named velmora. EXPECT is the folder the panel must start in, or "!MESSAGE" for a
#   launcher that must start nothing and say MESSAGE on stderr.
launch() {
  local what=$1 folder=$2 path_first=$3 home=$4 xdg=$5 expect=$6 status=0 out err
  shift 6
  local -a cmd=("$@") env=(PATH="$path_first:$PATH")
  [ "$home" = - ] || env+=(HOME="$home")
  [ "$xdg" = - ] || env+=(XDG_DATA_HOME="$xdg")
  rm -rf "$w/home/.local" "$w/xdg"
  mkdir -p "$home_data"
  decoy "$home_data" "in the data folder"
  out=$(cd "$folder" && env -i "${env[@]}" "${cmd[@]}" one "two words" 2>"$w/err") || status=$?
  err=$(cat "$w/err")
  if [[ $expect == !* ]]; then
    [ "$status" != 0 ] || fail "$what: exit code 0 where '${expect#!}' was expected"
    [ -z "$out" ] || fail "$what: started '$out' where '${expect#!}' was expected"
    [[ $err == *"${expect#!}"* ]] || fail "$what: said '$err', not '${expect#!}'"
    [ ! -e "$w/xdg" ] || fail "$what: made a data folder"
  else
    [ "$status" = 0 ] || fail "$what: exit code $status: $err"
    [ "$out" = "$w/bin/velmora in $expect with 2: one two words" ] || fail "$what: started '$out', not the panel in $expect"
    [ -z "$err" ] || fail "$what: said '$err'"
  fi
  [ -z "$(ls -A "$w/elsewhere")" ] || fail "$what: left something in the folder it was started from"
}

# How the launcher is reached. The old way found the panel relative to the data folder.
launch "by ./ from its own folder" "$w/bin" "$w/decoy" "$w/home" - "$home_data" ./velmora-start
launch "by its absolute path" "$w/elsewhere" "$w/decoy" "$w/home" - "$home_data" "$w/bin/velmora-start"
launch "through PATH" "$w/elsewhere" "$w/decoy:$w/bin" "$w/home" - "$home_data" velmora-start
launch "through a relative PATH entry" "$w" "$w/decoy:bin" "$w/home" - "$home_data" velmora-start
launch "as sh's script by its bare name" "$w/bin" "$w/decoy" "$w/home" - "$home_data" sh velmora-start
launch "through an absolute link" "$w/elsewhere" "$w/decoy" "$w/home" - "$home_data" "$w/links/abs/velmora-start"
launch "through a relative link on PATH" "$w/elsewhere" "$w/decoy:$w/links/rel" "$w/home" - "$home_data" \
  velmora-start
launch "by a relative path with a space" "$w" "$w/decoy" "$w/home" - "$home_data" "./my links,2/velmora-start"
launch "with no panel beside it" "$w/elsewhere" "$w/decoy" "$w/home" - \
  "!no panel beside the launcher: $w/alone/velmora is missing" "$w/alone/velmora-start"

# The data folder: XDG_DATA_HOME only if absolute, else under HOME; neither is an error.
start="$w/bin/velmora-start"
launch "XDG_DATA_HOME absolute, no HOME" "$w/elsewhere" "$w/decoy" - "$w/xdg" "$w/xdg/velmora" "$start"
launch "XDG_DATA_HOME empty" "$w/elsewhere" "$w/decoy" "$w/home" "" "$home_data" "$start"
launch "XDG_DATA_HOME relative" "$w/elsewhere" "$w/decoy" "$w/home" xdg "$home_data" "$start"
launch "neither HOME nor XDG_DATA_HOME" "$w/elsewhere" "$w/decoy" - - \
  "!XDG_DATA_HOME is not set and HOME is not set" "$start"
launch "XDG_DATA_HOME empty, no HOME" "$w/elsewhere" "$w/decoy" - "" \
  "!XDG_DATA_HOME is empty and HOME is not set" "$start"
launch "XDG_DATA_HOME relative, no HOME" "$w/elsewhere" "$w/decoy" - xdg \
  "!XDG_DATA_HOME is 'xdg', not an absolute path and HOME is not set" "$start"
launch "HOME relative" "$w/elsewhere" "$w/decoy" home - \
  "!XDG_DATA_HOME is not set and HOME is 'home', not an absolute path" "$start"
echo "install and launcher: ok"
