#!/usr/bin/env bash
# CPU of the hack and of the X server while the hack draws on a window that a
# stand-in for the screen-saver daemon made and handed over through
# $XSCREENSAVER_WINDOW: SECONDS (20) at 1024 x 768 with the default settings,
# and at 1920 x 1080 with 512 sparks and trails of 128. XScreenSaver's
# attraction is measured the same way beside it, where it is installed
# (package xscreensaver-data-extra). Also how long the hack takes to end
# after SIGTERM, which the daemon sends. Needs a build with its tests
# (`make build`), for the window tool.
#
# Usage: scripts/measure-hack-cpu.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/xvfb.sh

build=${1:-build/default}
seconds=${2:-20}
program=$build/bin/moteswarm
window_tool=$build/tests/host/x_window
attraction=/usr/libexec/xscreensaver/attraction
for f in "$program" "$window_tool"; do
    [ -x "$f" ] || { echo "measure-hack-cpu: $f is missing; build first (make build)" >&2; exit 1; }
done
config=$(mktemp -d)
trap 'xvfb_stop; rm -rf "$config"' EXIT

# measure SCREEN LABEL COMMAND...: the command on a window as large as the screen.
measure() {
    local screen=$1 label=$2
    shift 2
    xvfb_start "${screen}x24"
    local window server_before server_after hack_cpu started ended pid
    window=$("$window_tool" create "$screen")
    server_before=$(cpu_seconds "$XVFB_PID")
    started=$(date +%s.%N)
    XSCREENSAVER_WINDOW=$window XDG_CONFIG_HOME=$config "$@" 2>/dev/null &
    pid=$!
    sleep "$seconds"
    hack_cpu=$(cpu_seconds "$pid")
    server_after=$(cpu_seconds "$XVFB_PID")
    ended=$(date +%s.%N)
    kill -TERM "$pid"
    local term_sent; term_sent=$(date +%s.%N)
    wait "$pid" && status=0 || status=$?
    local gone; gone=$(date +%s.%N)
    xvfb_stop
    awk -v label="$label" -v cpu="$hack_cpu" -v a="$server_before" -v b="$server_after" -v t0="$started" \
        -v t1="$ended" -v s="$term_sent" -v g="$gone" -v status="$status" 'BEGIN {
        wall = t1 - t0
        printf "%-46s hack %5.1f %%  X server %5.1f %%  sum %5.1f %%   SIGTERM: exit %d after %3.0f ms\n",
            label, 100 * cpu / wall, 100 * (b - a) / wall, 100 * (cpu + b - a) / wall, status, 1000 * (g - s)
    }'
}

echo "CPU as per cent of one core over $seconds s (hack and Xvfb), $(nproc) cores:"
measure 1024x768 "moteswarm, 1024x768, default settings" "$program" --root --settings /dev/null
if [ -x "$attraction" ]; then
    measure 1024x768 "attraction, 1024x768, default settings" "$attraction" --root
fi
measure 1920x1080 "moteswarm, 1920x1080, 512 sparks, trail 128" "$program" --root --settings /dev/null \
    --num-sparks 512 --trail-length 128
