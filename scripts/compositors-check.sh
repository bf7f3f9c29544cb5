#!/usr/bin/env bash
# Runs the program's own Wayland windows on the compositors that `make test`
# does not start (GNOME's mutter, KDE's kwin and the kiosk cage), each
# headless, as an unprivileged uid, on a runtime directory of its own: a
# window `run`, `run --fullscreen` and `configure` (ended by SIGTERM, as a
# session ends it). Each must end with status 0 and have had frames shown:
# the frame callbacks the compositor sent it are counted in the client's
# protocol log (WAYLAND_DEBUG), since only sway has a capture tool here.
# Then the compositor is stopped by its pid and nothing that ran on its
# runtime directory may be left.
#
# It installs mutter, kwin-wayland and cage when missing and removes again
# every package it installed. /usr/bin/kwin_wayland carries the file
# capability cap_sys_resource, which a container's bounding set may lack
# (exec then fails with "Operation not permitted"): the script runs a copy
# without it. Not a test: it installs packages, so it needs root.
#
# Usage: scripts/compositors-check.sh [BUILD_DIR] [mutter|kwin|cage ...]
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath "${1:-build/default}")
shift || true
compositors=("$@")
[ ${#compositors[@]} -gt 0 ] || compositors=(mutter kwin cage)
user=65534
# At 40 frames a second, three seconds of each window.
frames=120
least_shown=20
fail() { echo "compositors-check: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || fail "run as root: it installs packages and runs the compositors as uid $user"
[ -x "$build/bin/moteswarm" ] || fail "build first (make build)"

work=$(mktemp -d)
chmod 755 "$work"
installed_packages=
compositor_pid=
session_pid=
stop_compositor() {
    if [ -n "$compositor_pid" ]; then
        kill "$compositor_pid" 2>/dev/null || true
        compositor_pid=
    fi
    if [ -n "$session_pid" ]; then
        wait "$session_pid" 2>/dev/null || true
        session_pid=
    fi
}
cleanup() {
    stop_compositor
    if [ -n "$installed_packages" ]; then
        echo "compositors-check: removing what it installed: $installed_packages"
        # shellcheck disable=SC2086 # one word a package
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=600 $installed_packages \
            >"$work/purge.log" 2>&1 || { cat "$work/purge.log" >&2; echo "compositors-check: purge failed" >&2; }
    fi
    rm -rf "$work"
}
trap cleanup EXIT

packages() { dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort; }
missing=
for tool in mutter kwin_wayland cage dbus-run-session setpriv; do
    command -v "$tool" >/dev/null || missing=1
done
if [ -n "$missing" ]; then
    packages >"$work/before"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 \
        mutter kwin-wayland cage dbus >"$work/install.log" 2>&1 \
        || { cat "$work/install.log" >&2; fail "cannot install the compositors"; }
    packages >"$work/after"
    installed_packages=$(comm -13 "$work/before" "$work/after" | tr '\n' ' ')
fi

# The program as installed, where the unprivileged uid may run it.
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
program=$prefix/bin/moteswarm
# cp leaves the file capability behind.
cp /usr/bin/kwin_wayland "$work/kwin_wayland"


# Starts compositor $1 on the runtime directory $2 and sets WAYLAND_DISPLAY.
start_compositor() {
    local name=$1 run=$2
    local pid_file=$run/compositor.pid
    # Each under a session bus of its own, which ends when the compositor does.
    case $name in
    mutter)
        command="mutter --headless --wayland --no-x11 --virtual-monitor 1024x768 --wayland-display wayland-check"
        ;;
    kwin)
        command="$work/kwin_wayland --virtual --width 1024 --height 768 --socket wayland-check --no-lockscreen"
        command+=" --no-global-shortcuts --no-kactivities"
        ;;
    cage)
        # cage ends when its one client does, which is what stops it; the
        # program's windows come as other clients of its socket.
        command="env WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 cage -- sh -c"
        command+=" 'echo \$\$ > $run/client.pid; echo \"\$WAYLAND_DISPLAY\" > $run/display; exec sleep 3600'"
        ;;
    esac
    env -i HOME="$run" XDG_RUNTIME_DIR="$run" PATH=/usr/bin:/bin \
        setpriv --reuid="$user" --regid="$user" --clear-groups -- \
        dbus-run-session -- sh -c "$command >$run/compositor.log 2>&1 & echo \$! > $pid_file; wait" &
    session_pid=$!
    for _ in $(seq 1 150); do
        if [ -s "$pid_file" ] && { [ -S "$run/wayland-check" ] || [ -s "$run/display" ]; }; then
            compositor_pid=$(cat "$pid_file")
            [ ! -s "$run/client.pid" ] || compositor_pid=$(cat "$run/client.pid")
            WAYLAND_DISPLAY=wayland-check
            [ ! -s "$run/display" ] || WAYLAND_DISPLAY=$(cat "$run/display")
            # A moment for the compositor to take its first client.
            sleep 0.5
            return 0
        fi
        sleep 0.1
    done
    cat "$run/compositor.log" >&2 2>/dev/null || true
    [ ! -s "$pid_file" ] || compositor_pid=$(cat "$pid_file")
    return 1
}

# What ran on the runtime directory $1 and still runs.
left_on() {
    local p
    for p in /proc/[0-9]*; do
        [ "$(awk '{ print $3 }' "$p/stat" 2>/dev/null)" != Z ] || continue
        if tr '\0' '\n' 2>/dev/null <"$p/environ" | grep -qx "XDG_RUNTIME_DIR=$1"; then
            echo "${p#/proc/} $(tr '\0' ' ' <"$p/cmdline")"
        fi
    done
}

failures=0
check() {
    local name=$1 what=$2 status=$3 log=$4 shown
    shown=$(grep -c 'wl_callback@[0-9]*\.done' "$log" || true)
    if [ "$status" -eq 0 ] && [ "$shown" -ge "$least_shown" ]; then
        printf '%-8s %-22s status %d, %4d frames shown\n' "$name" "$what" "$status" "$shown"
    else
        printf '%-8s %-22s status %d, %4d frames shown: FAILED\n' "$name" "$what" "$status" "$shown"
        grep -v '^\[' "$log" | tail -n 5 >&2 || true
        failures=$((failures + 1))
    fi
}

for name in "${compositors[@]}"; do
    run=$work/$name/run
    mkdir -p "$run" "$work/$name/config"
    chmod 700 "$run"
    chown -R "$user:$user" "$work/$name"
    start_compositor "$name" "$run" || fail "$name did not start"
    client_env=(env -i HOME="$work/$name" XDG_RUNTIME_DIR="$run" XDG_CONFIG_HOME="$work/$name/config"
        WAYLAND_DISPLAY="$WAYLAND_DISPLAY" PATH=/usr/bin:/bin WAYLAND_DEBUG=client)
    for what in run "run --fullscreen"; do
        log=$work/$name/${what// /-}.log
        status=0
        # shellcheck disable=SC2086 # the command's words
        "${client_env[@]}" setpriv --reuid="$user" --regid="$user" --clear-groups -- \
            timeout 60 "$program" $what --settings /dev/null --frames "$frames" >"$log" 2>&1 || status=$?
        check "$name" "$what" "$status" "$log"
    done
    log=$work/$name/configure.log
    "${client_env[@]}" setpriv --reuid="$user" --regid="$user" --clear-groups -- \
        "$program" configure --settings "$work/$name/config/settings.toml" >"$log" 2>&1 &
    configure=$!
    sleep 3
    kill -TERM "$configure"
    status=0
    wait "$configure" || status=$?
    check "$name" configure "$status" "$log"
    grep -q "stored the settings in" "$log" || { echo "$name: configure stored nothing" >&2; failures=$((failures + 1)); }
    stop_compositor
    left=
    for _ in $(seq 1 50); do
        left=$(left_on "$run")
        [ -n "$left" ] || break
        sleep 0.1
    done
    [ -z "$left" ] || { echo "$name: left running: $left" >&2; failures=$((failures + 1)); }
done
[ "$failures" -eq 0 ] || fail "$failures checks failed"
echo "compositors-check: ${compositors[*]}: every window showed its frames and ended as asked"
