#!/usr/bin/env bash
# install_test.sh BUILD_DIR STAGE_DIR: installs the build into STAGE_DIR (DESTDIR, stripped, as
# scripts/run.sh does) and checks what lands where, then runs the installed launcher with a
# stand-in panel that reports the folder it was started in.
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

# The launcher with a stand-in panel beside it.
work=$(mktemp -d /tmp/velmora-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/home" "$work/elsewhere"
cp "$bin/velmora-start" "$work/bin/"
printf '#!/bin/sh\npwd\n' >"$work/bin/velmora"
chmod +x "$work/bin/velmora"

# XDG_DATA_HOME | the folder the panel must start in
cases=(
  "$work/data|$work/data/velmora"
  "|$work/home/.local/share/velmora"
  "relative/data|$work/home/.local/share/velmora"
  "unset|$work/home/.local/share/velmora"
)
for c in "${cases[@]}"; do
  xdg=${c%%|*}
  want=${c#*|}
  rm -rf "$work/data" "$work/home/.local"
  if [ "$xdg" = unset ]; then
    got=$(cd "$work/elsewhere" && env -u XDG_DATA_HOME HOME="$work/home" "$work/bin/velmora-start")
  else
    got=$(cd "$work/elsewhere" && env HOME="$work/home" XDG_DATA_HOME="$xdg" "$work/bin/velmora-start")
  fi
  [ "$got" = "$want" ] || fail "XDG_DATA_HOME='$xdg': started in '$got', not '$want'"
  [ -d "$want" ] || fail "XDG_DATA_HOME='$xdg': $want was not made"
done
[ -z "$(ls -A "$work/elsewhere")" ] || fail "the launcher left something in the folder it was started from"
echo "install and launcher: ok"
