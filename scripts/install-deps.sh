#!/usr/bin/env bash
# Installs the Debian packages that the build needs, only those missing.
set -euo pipefail

packages=(
    g++ cmake make pkg-config
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    libcli11-dev libpng-dev libwebp-dev
    libsdl2-dev libx11-dev xvfb x11-utils
    # The display tests: a tool that acts on the windows of their X server
    # (XTEST for key presses), the desktop-entry checker, and a window
    # manager for full screen.
    libxtst-dev desktop-file-utils openbox
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
