#!/usr/bin/env bash
# Runs the real XScreenSaver daemon with the installed moteswarm in its
# programs list, under an X server of the script's own, activates it and
# saves a screenshot of the screen. The daemon will not start hacks as root,
# so it runs as an ordinary user (made if missing); the script itself needs
# root for that, as it is on the build machines. Not a test: it needs the
# xscreensaver package and a user account.
#
# Usage: scripts/xscreensaver-check.sh [BUILD_DIR] [SCREENSHOT.png] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/xvfb.sh

build=${1:-build/default}
screenshot=${2:-docs/xscreensaver.png}
seconds=${3:-8}
user=moteswarm-check

[ "$(id -u)" -eq 0 ] || { echo "xscreensaver-check: run as root, to run the daemon as $user" >&2; exit 1; }
# The daemon and the screenshot tool are needed by this script alone, not by
# the build: installed here when missing.
if ! command -v xscreensaver >/dev/null || ! command -v import >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends xscreensaver imagemagick
fi
for tool in xscreensaver xscreensaver-command import setpriv; do
    command -v "$tool" >/dev/null || {
        echo "xscreensaver-check: $tool is missing (packages xscreensaver, imagemagick)" >&2
        exit 1
    }
done
[ -x "$build/bin/moteswarm" ] || { echo "xscreensaver-check: build first (make build)" >&2; exit 1; }
id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user"

work=$(mktemp -d)
daemon=
cleanup() {
    xscreensaver-command -exit >/dev/null 2>&1 || true
    if [ -n "$daemon" ]; then
        kill "$daemon" 2>/dev/null || true
        wait "$daemon" 2>/dev/null || true
    fi
    xvfb_stop
    rm -rf "$work"
}
trap cleanup EXIT

# The program as a user installs it.
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
home=$work/home
mkdir -p "$home"
cat > "$home/.xscreensaver" <<EOT
timeout:	0:30:00
lock:		False
splash:		False
fade:		False
unfade:		False
mode:		one
selected:	0
programs:	"Moteswarm" $prefix/bin/moteswarm --root --defaults	\n\\

EOT
chmod 755 "$work"
chown -R "$user:" "$home"

xvfb_start 1024x768x24
uid=$(id -u "$user")
gid=$(id -g "$user")
setpriv --reuid="$uid" --regid="$gid" --init-groups env -i HOME="$home" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin \
    xscreensaver -no-splash -verbose >"$work/daemon.log" 2>&1 &
daemon=$!
for _ in $(seq 1 50); do
    xscreensaver-command -version >/dev/null 2>&1 && break
    sleep 0.2
done
xscreensaver-command -activate
sleep "$seconds"

# The hack the daemon started, and the window it was given.
hack=$(ps -eo pid=,args= | awk -v p="$prefix/bin/moteswarm" '$2 == p { print $1; exit }')
if [ -z "$hack" ]; then
    echo "xscreensaver-check: the daemon runs no moteswarm; its log:" >&2
    cat "$work/daemon.log" >&2
    exit 1
fi
echo "hack: pid $hack, $(tr '\0' ' ' <"/proc/$hack/cmdline")"
echo "      $(tr '\0' '\n' <"/proc/$hack/environ" | grep '^XSCREENSAVER_WINDOW=')"
mkdir -p "$(dirname "$screenshot")"
import -window root "$screenshot"
echo "screenshot: $screenshot, mean brightness $(convert "$screenshot" -format '%[fx:mean]' info:)"
