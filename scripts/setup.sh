#!/usr/bin/env bash
# Installs the Debian packages Velmora needs:
#   setup.sh run    to build, install and run the panel (scripts/run.sh)
#   setup.sh test   that, and what building and running the tests adds (scripts/test.sh)
# Non-interactive and idempotent: packages already present are skipped. Uses sudo unless root.
set -euo pipefail

RUN_PACKAGES=(
  # Building.
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libhidapi-dev libudev-dev libpulse-dev libfftw3-dev
  # Running: the fonts the layout is drawn in. Qt's X11 platform plugin comes with libqt6gui6,
  # which the panel links (qt6-qpa-plugins holds only the VNC and TUIO ones).
  fonts-wine fonts-dejavu-core
)
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  # The fuzz build: clang with its sanitizer and libFuzzer runtimes; llvm-14 has
  # /usr/bin/llvm-symbolizer-14, the symbolizer that clang 14's runtime starts for a readable stack.
  clang libclang-rt-14-dev llvm-14
  # The house style, which scripts/test.sh checks before it builds.
  clang-format
  # The private sound server: pulseaudio, pactl, ps.
  pulseaudio pulseaudio-utils procps
  # The window tests and the screenshot: Xvfb and xvfb-run (which needs xauth), xdotool's
  # clicks, ImageMagick's import and convert, xdpyinfo.
  xvfb xauth xdotool imagemagick x11-utils
)

case "${1:-}" in
run) packages=("${RUN_PACKAGES[@]}") ;;
test) packages=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
*)
  echo "usage: $0 run|test" >&2
  exit 2
  ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=()
if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo); fi
# Through env: sudo does not pass the caller's environment on.
APT=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -q --no-install-recommends)
echo "setup: installing ${missing[*]}"
"${SUDO[@]}" "${APT[@]}" update -q
"${SUDO[@]}" "${APT[@]}" install "${missing[@]}"
