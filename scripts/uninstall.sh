#!/usr/bin/env bash
# Removes what scripts/run.sh installed (the files its install step listed in
# build-run/install_manifest.txt) and lets udev forget the device rule. Uses sudo unless root.
set -euo pipefail
cd "$(dirname "$0")/.."

manifest=build-run/install_manifest.txt
if [ ! -f "$manifest" ]; then
  echo "uninstall: no $PWD/$manifest: scripts/run.sh has installed nothing from this folder" >&2
  exit 1
fi
SUDO=()
if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo); fi
"${SUDO[@]}" xargs -r -d '\n' rm -f -- <"$manifest"
echo "uninstall: removed the files listed in $manifest"
# As scripts/run.sh: only where a udev daemon runs.
if command -v udevadm >/dev/null && [ -d /run/udev ]; then
  "${SUDO[@]}" udevadm control --reload-rules || true
fi
