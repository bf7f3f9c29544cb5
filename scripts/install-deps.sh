#!/usr/bin/env bash
# Installs the Debian packages that the build needs, only those missing. When
# another install holds the package manager's lock, waits for it to finish.
set -euo pipefail

packages=(
    g++ cmake make pkg-config
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    libcli11-dev libpng-dev libwebp-dev libxxhash-dev libhwy-dev python3
    # The fuzz targets: clang 14 and its sanitizer and libFuzzer runtimes.
    clang libclang-rt-14-dev
    # scripts/lint.sh
    clang-tidy-14 clang-format-14
    libfreetype-dev fonts-dejavu-core
    libsdl2-dev libx11-dev libxext-dev xvfb x11-utils
    # Wayland windows of the host's own client (libwayland-client, xdg-shell
    # from the protocols' XML, keymaps through xkbcommon) draw into its buffers;
    # their tests run a headless sway, capture it with grim and type with wtype.
    libwayland-dev wayland-protocols libxkbcommon-dev sway grim wtype
    # Their title bars where the compositor draws none (libdecor and the
    # plugin that draws them), and the pointer's arrow from a cursor theme
    # (libwayland-cursor reads Adwaita's); weston, which draws no title bars,
    # for the tests of the window's own.
    libdecor-0-dev libdecor-0-plugin-1-cairo adwaita-icon-theme weston
    xdotool imagemagick
    # The display tests: a tool that acts on the windows of their X server
    # (XTEST for key presses, Composite to keep a window's last frame), the
    # desktop-entry checker, and a window manager for full screen.
    libxtst-dev libxcomposite-dev desktop-file-utils openbox
    # What every desktop has, and with it libdbus can launch a session bus:
    # the hack's tests check that it never does.
    dbus-x11
    # The package and its checks: dpkg-shlibdeps, lintian, file, the
    # completion's framework and the manual page's formatter.
    dpkg-dev lintian file bash-completion groff-base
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

lock_wait_seconds=900
# apt waits for dpkg's lock by itself when told to; the lock on the package
# lists has no such option, so a failed update is tried again while another
# apt holds it.
apt=("${sudo[@]}" apt-get -o DPkg::Lock::Timeout="$lock_wait_seconds")
update_log=$(mktemp)
trap 'rm -f "$update_log"' EXIT
for ((waited = 0; ; waited += 5)); do
    if "${apt[@]}" update -q 2>"$update_log"; then
        break
    fi
    if ! grep -q 'Could not get lock\|Unable to lock' "$update_log" || [ "$waited" -ge "$lock_wait_seconds" ]; then
        cat "$update_log" >&2
        exit 1
    fi
    [ "$waited" -eq 0 ] && echo "Waiting for another package install to finish..."
    sleep 5
done
"${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"
