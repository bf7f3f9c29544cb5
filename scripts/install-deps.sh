#!/usr/bin/env bash
# Installs the Debian packages of one set, only those missing:
#   build    (the default) what building and running the program needs
#   test     adds what the tests, the fuzz targets and the lint need, and the
#            package's tools, since the tests build the package too
#   package  adds what building and checking the package needs
# When another install holds the package manager's lock, waits for it to
# finish.
set -euo pipefail

build_packages=(
    g++ cmake make pkg-config
    libcli11-dev libpng-dev libwebp-dev libxxhash-dev libhwy-dev
    # The kits' text, and the face the --fps overlay draws.
    libfreetype-dev fonts-dejavu-core
    libsdl2-dev libx11-dev libxext-dev
    # Wayland windows of the host's own client (libwayland-client, xdg-shell
    # from the protocols' XML, keymaps through xkbcommon).
    libwayland-dev wayland-protocols libxkbcommon-dev
    # Their title bars where the compositor draws none (libdecor and the
    # plugin that draws them), and the pointer's arrow from a cursor theme
    # (libwayland-cursor reads Adwaita's).
    libdecor-0-dev libdecor-0-plugin-1-cairo adwaita-icon-theme
    # Full screen on every monitor of an X display (Xinerama's screens).
    libxinerama-dev
)

test_packages=(
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    # The measuring scripts.
    python3
    # The fuzz targets: clang 14 and its sanitizer and libFuzzer runtimes.
    clang libclang-rt-14-dev
    # scripts/lint.sh
    clang-tidy-14 clang-format-14
    xvfb x11-utils
    # The Wayland tests run a headless sway, capture it with grim and type
    # with wtype; weston, which draws no title bars, for the tests of the
    # window's own.
    sway grim wtype weston
    # The saver and the lock under sway as the README gives them, and X
    # programs through sway's XWayland.
    swayidle swaylock xwayland
    # A commit slowed down by fault injection, to stop it half way.
    strace
    xdotool imagemagick
    # The display tests: a tool that acts on the windows of their X server
    # (XTEST for key presses, Composite to keep a window's last frame), the
    # desktop-entry checker, and a window manager for full screen.
    libxtst-dev libxcomposite-dev desktop-file-utils openbox
    # The test's X server of two monitors.
    xserver-xephyr
    # What every desktop has, and with it libdbus can launch a session bus:
    # the hack's tests check that it never does.
    dbus-x11
    # The settings reader's tests: the TOML compliance suite's files, and a
    # JSON reader for its expectations.
    golang-github-burntsushi-toml-dev nlohmann-json3-dev
)

package_packages=(
    # The package and its checks: dpkg-shlibdeps, lintian, file, the
    # completion's framework and the manual page's formatter.
    dpkg-dev lintian file bash-completion groff-base
)

set_name=${1:-build}
case "$set_name" in
build) packages=("${build_packages[@]}") ;;
test) packages=("${build_packages[@]}" "${test_packages[@]}" "${package_packages[@]}") ;;
package) packages=("${build_packages[@]}" "${package_packages[@]}") ;;
*)
    echo "install-deps: error: no set '$set_name'; the sets are build, test and package" >&2
    exit 2
    ;;
esac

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
