#!/usr/bin/env bash
# Runs the real MATE screen saver (Debian's mate-screensaver) with Moteswarm
# as its theme under an X server of the script's own: the theme chosen
# through gsettings on a scratch HOME, the saver activated, the screen checked
# for a moving swarm, then deactivated and the program checked gone; then the
# preferences window opened, its preview checked to run the program, and the
# program checked gone once the window is closed.
#
# MATE runs only programs in its saver folders (/usr/libexec/xscreensaver
# among them) and lists only themes in /usr/share/applications/screensavers,
# so the script needs root: it installs mate-screensaver when missing and
# removes again every package it installed, and while it runs it links the
# built program and its desktop entry into those two folders (unless the
# package's are there already), and removes the links after. Not a test: it
# installs packages. mate-screensaver brings dbus-x11, which is gone again
# once the script ends.
#
# Usage: scripts/mate-check.sh [BUILD_DIR] [SCREENSHOT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/xvfb.sh

build=$(realpath "${1:-build/default}")
screenshot=${2:-}
fail() { echo "mate-check: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || fail "run as root: MATE looks for its savers in system folders only"
[ -x "$build/bin/moteswarm" ] || fail "build first (make build)"

work=$(mktemp -d)
installed_packages=
links=()
saver=
session=
cleanup() {
    if [ -n "$session" ]; then
        kill "$session" 2>/dev/null || true
        wait "$session" 2>/dev/null || true
    fi
    xvfb_stop
    for link in "${links[@]}"; do
        rm -f "$link"
    done
    if [ -n "$installed_packages" ]; then
        echo "mate-check: removing what it installed: $installed_packages"
        # shellcheck disable=SC2086 # one word a package
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=600 $installed_packages \
            >"$work/purge.log" 2>&1 || { cat "$work/purge.log" >&2; echo "mate-check: purge failed" >&2; }
    fi
    rm -rf "$work"
}
trap cleanup EXIT

packages() { dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort; }
tools=(mate-screensaver mate-screensaver-command mate-screensaver-preferences gsettings dbus-run-session import convert)
missing=
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || missing=1
done
if [ -n "$missing" ]; then
    packages >"$work/before"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 \
        mate-screensaver dbus imagemagick >"$work/install.log" 2>&1 \
        || { cat "$work/install.log" >&2; fail "cannot install mate-screensaver"; }
    packages >"$work/after"
    installed_packages=$(comm -13 "$work/before" "$work/after" | tr '\n' ' ')
fi
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || fail "$tool is missing (packages mate-screensaver, dbus, imagemagick)"
done

# The program as installed, then found where MATE looks.
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
hack_link=/usr/libexec/xscreensaver/moteswarm
entry=/usr/share/applications/screensavers/moteswarm.desktop
if [ ! -e "$hack_link" ]; then
    mkdir -p "$(dirname "$hack_link")"
    ln -s "$prefix/bin/moteswarm" "$hack_link"
    links+=("$hack_link")
fi
if [ ! -e "$entry" ]; then
    mkdir -p "$(dirname "$entry")"
    ln -s "$prefix/share/applications/screensavers/moteswarm.desktop" "$entry"
    links+=("$entry")
fi
program=$(realpath "$hack_link")

home=$work/home
mkdir -p "$home"
xvfb_start 1024x768x24
# Everything that talks to the session bus runs inside one session.
cat >"$work/session.sh" <<'EOT'
set -eu
gsettings set org.mate.screensaver themes "['screensavers-moteswarm']"
gsettings set org.mate.screensaver mode 'single'
gsettings set org.mate.screensaver lock-enabled false
gsettings set org.mate.screensaver idle-activation-enabled false
mate-screensaver --no-daemon >"$WORK/saver.log" 2>&1 &
echo $! >"$WORK/saver.pid"
for _ in $(seq 1 100); do
    mate-screensaver-command --query >/dev/null 2>&1 && break
    sleep 0.1
done
mate-screensaver-command --activate
touch "$WORK/activated"
# Until the script asks for the end.
while [ ! -e "$WORK/deactivate" ]; do sleep 0.1; done
mate-screensaver-command --deactivate
touch "$WORK/deactivated"
while [ ! -e "$WORK/preview" ]; do sleep 0.1; done
mate-screensaver-preferences >"$WORK/preferences.log" 2>&1 &
preferences=$!
while [ ! -e "$WORK/close-preview" ]; do sleep 0.1; done
kill "$preferences"
wait "$preferences" || true
touch "$WORK/preview-closed"
while [ ! -e "$WORK/end" ]; do sleep 0.1; done
kill "$(cat "$WORK/saver.pid")" 2>/dev/null || true
wait
EOT
env -i HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$work" DISPLAY="$DISPLAY" \
    PATH="$prefix/bin:/usr/bin:/bin" WORK="$work" dbus-run-session -- bash "$work/session.sh" \
    >"$work/session.log" 2>&1 &
session=$!

wait_for() {
    local what=$1 i
    shift
    for i in $(seq 1 150); do
        "$@" && return 0
        sleep 0.1
    done
    echo "mate-check: $what did not happen; the saver's log:" >&2
    cat "$work/session.log" "$work/saver.log" >&2 2>/dev/null || true
    return 1
}
hack_pid() { ps -eo pid=,args= | awk -v p="$program" '$2 == p || $2 == "moteswarm" { print $1; exit }'; }
running() { [ -n "$(hack_pid)" ]; }
wait_for "activation" test -e "$work/activated"
wait_for "a run of $program" running
hack=$(hack_pid)
echo "hack: pid $hack, $(tr '\0' ' ' <"/proc/$hack/cmdline")"
echo "      $(tr '\0' '\n' <"/proc/$hack/environ" | grep '^XSCREENSAVER_WINDOW=' || echo 'no XSCREENSAVER_WINDOW')"

# A moving swarm: the screen is not black, and it changes.
bright() { convert "$1" -format '%[fx:mean]' info:; }
lit() { import -window root "$work/$1.png" && awk -v m="$(bright "$work/$1.png")" 'BEGIN { exit !(m > 0.001) }'; }
wait_for "a swarm on the screen" lit first
sleep 0.5
import -window root "$work/second.png"
changed=$(compare -metric AE "$work/first.png" "$work/second.png" null: 2>&1 || true)
echo "screen: mean brightness $(bright "$work/second.png"), $changed pixels changed in 0.5 s"
[ "${changed%% *}" != 0 ] || fail "the swarm does not move"
[ -z "$screenshot" ] || { mkdir -p "$(dirname "$screenshot")"; cp "$work/second.png" "$screenshot"; }

touch "$work/deactivate"
wait_for "deactivation" test -e "$work/deactivated"
gone() { ! kill -0 "$hack" 2>/dev/null || [ "$(ps -o stat= -p "$hack")" = Z ]; }
wait_for "the end of the hack" gone
echo "after deactivation: pid $hack is gone"

# The preferences' preview runs the theme on a window of its own.
touch "$work/preview"
wait_for "a run of $program in the preview" running
hack=$(hack_pid)
echo "preview: pid $hack, $(tr '\0' '\n' <"/proc/$hack/environ" | grep '^XSCREENSAVER_WINDOW=' || echo 'no XSCREENSAVER_WINDOW')"
touch "$work/close-preview"
wait_for "the preferences closing" test -e "$work/preview-closed"
wait_for "the end of the preview's hack" gone
echo "after closing the preferences: pid $hack is gone"
touch "$work/end"
wait "$session" 2>/dev/null || true
session=
echo "mate-check: MATE's screen saver and its preferences' preview ran Moteswarm and stopped it"
