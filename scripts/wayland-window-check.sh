#!/usr/bin/env bash
# Checks the windows of the host's own Wayland client on the desktops that
# `make test` does not start: kwin at a fractional scale (1.5: buffers in
# device pixels through wp_fractional_scale_v1 and a viewport, title bars of
# the compositor's), weston at scale 2 (a buffer scale of 2, title bars of
# the window's own through libdecor) and mutter (the window's own title bar).
# Each runs headless as an unprivileged uid on a runtime directory of its
# own, and is stopped by its pid. What the client asks of the compositor is
# read from the Wayland library's log (WAYLAND_DEBUG).
#
# It installs kwin-wayland, mutter and dbus when they are missing.
# kwin_wayland carries the file capability cap_sys_resource, which a
# container without it refuses to execute: the script runs a copy, which
# has none.
#
# Usage: scripts/wayland-window-check.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath "${1:-build/default}")
fail() { echo "wayland-window-check: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "run as root: the compositors run as uid 65534, which setpriv needs root for"
[ -x "$build/bin/moteswarm" ] || fail "build first (make build)"
# The desktops that make test does not need, installed here when missing.
missing=()
for p in kwin-wayland mutter dbus; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "wayland-window-check: installing ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 \
        "${missing[@]}" >/dev/null || fail "cannot install ${missing[*]}"
fi
for tool in kwin_wayland weston mutter dbus-run-session setpriv; do
    command -v "$tool" >/dev/null || fail "$tool is not installed: bash scripts/install-deps.sh test installs weston"
done

user=65534
work=$(mktemp -d)
compositor=
cleanup() {
    stop_compositor
    rm -rf "$work"
}
trap cleanup EXIT
cp -r "$build/bin" "$build/lib" "$work/"
cp "$(command -v kwin_wayland)" "$work/kwin_wayland"
printf '[core]\nidle-time=0\n[input-method]\npath=\n' >"$work/weston.ini"
as_user() { setpriv --reuid=$user --regid=$user --clear-groups -- "$@"; }

# Starts `$@` as the compositor on the runtime directory $work/run and waits
# for its socket $socket.
start_compositor() {
    rm -rf "$work/run"
    mkdir -m 700 "$work/run"
    chown -R $user:$user "$work"
    # A simple command, so that $! is the compositor's own pid.
    setpriv --reuid=$user --regid=$user --clear-groups -- env -i PATH=/usr/bin:/bin HOME="$work" \
        XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen "$@" >"$work/compositor.log" 2>&1 &
    compositor=$!
    for _ in $(seq 200); do
        [ -S "$work/run/$socket" ] && { sleep 1; return; }
        sleep 0.05
    done
    cat "$work/compositor.log" >&2
    fail "$1 did not start"
}

# The compositor, then what it started (a shell's helper; mutter and its
# session bus under dbus-run-session), by their pids.
stop_compositor() {
    [ -n "$compositor" ] || return 0
    local children
    children=$(cat /proc/"$compositor"/task/*/children 2>/dev/null || true)
    kill "$compositor" 2>/dev/null || true
    wait "$compositor" 2>/dev/null || true
    for child in $children; do
        kill "$child" 2>/dev/null || true
    done
    # No longer children of the script's: waited for through /proc.
    for child in $children; do
        for _ in $(seq 100); do
            state=$(awk '{print $3}' /proc/"$child"/stat 2>/dev/null || echo gone)
            [ "$state" = gone ] || [ "$state" = Z ] && break
            sleep 0.05
        done
    done
    compositor=
}

# Runs the program with `$@` for a few seconds; its Wayland log in $log.
client() {
    log="$work/client.log"
    as_user env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work/run" WAYLAND_DISPLAY="$socket" \
        XDG_CONFIG_HOME="$work" WAYLAND_DEBUG=client timeout -s TERM 4 "$work/bin/moteswarm" "$@" \
        >/dev/null 2>"$log" || true
    if grep -q '^moteswarm: error' "$log"; then
        grep '^moteswarm:' "$log" >&2
        fail "$what: the program failed"
    fi
}

expect() {
    grep -qE "$1" "$log" || fail "$what: the client did not ask for $2"
    echo "ok: $what: $2"
}

socket=wayland-k
start_compositor "$work/kwin_wayland" --virtual --width 1024 --height 768 --scale 1.5 --socket "$socket"
what="kwin at scale 1.5, full screen"
client run --fullscreen --settings /dev/null
expect 'preferred_scale\(180\)' "the compositor's scale"
expect 'create_buffer\(new id wl_buffer@[0-9]+, 0, 1536, 1152,' "a buffer of 1536x1152 device pixels"
expect 'wp_viewport@[0-9]+\.set_destination\(1024, 768\)' "the output's 1024x768 units"
what="kwin, a window"
client run --settings /dev/null
expect 'zxdg_toplevel_decoration_v1@[0-9]+\.configure\(2\)' "a title bar of the compositor's"
stop_compositor

socket=wayland-w
start_compositor weston --backend=headless-backend.so --width=1024 --height=768 --scale=2 --socket="$socket" \
    --config="$work/weston.ini"
what="weston at scale 2, full screen"
client run --fullscreen --settings /dev/null
expect 'set_buffer_scale\(2\)' "a buffer scale of 2"
# weston's size is in the output's units: 2048x1536 device pixels.
expect 'create_buffer\(new id wl_buffer@[0-9]+, 0, 2048, 1536,' "a buffer of 2048x1536 device pixels"
what="weston at scale 2, configure"
client configure --settings "$work/settings.toml"
expect 'set_window_geometry\(-?[0-9]+, -[0-9]+, ' "a title bar of its own (libdecor)"
stop_compositor

socket=wayland-0
start_compositor dbus-run-session -- mutter --headless --wayland --no-x11 --virtual-monitor 1024x768 \
    --wayland-display="$socket"
what="mutter, a window"
client run --settings /dev/null
expect 'set_window_geometry\(-?[0-9]+, -[0-9]+, ' "a title bar of its own (libdecor)"
stop_compositor
echo "wayland-window-check: all ok"
