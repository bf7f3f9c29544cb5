#!/usr/bin/env bash
# Checks the host's pacing on the real clock: 200 frames at the saver's tick
# of 25 ms take 5.0 s, within 5 %, for `moteswarm run` in a window and for
# the hack on a window handed over as a daemon does, on an X server of the
# script's own. Needs a build with its tests (`make build`), for the window
# tool. Exits 1 when a run is off.
#
# Usage: scripts/check-pacing.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/xvfb.sh

build=${1:-build/default}
program=$build/bin/moteswarm
window_tool=$build/tests/host/e2e/x_window
frames=200
expected=5.0
for f in "$program" "$window_tool"; do
    [ -x "$f" ] || { echo "check-pacing: $f is missing; build first (make build)" >&2; exit 1; }
done
config=$(mktemp -d)
trap 'xvfb_stop; rm -rf "$config"' EXIT
xvfb_start 640x480x24

failures=0
# timed LABEL COMMAND...: wall time of one run, against the expected time.
timed() {
    local label=$1 start end
    shift
    start=$(date +%s.%N)
    XDG_CONFIG_HOME=$config "$@" --settings /dev/null --frames "$frames" 2>/dev/null
    end=$(date +%s.%N)
    if ! awk -v label="$label" -v s="$start" -v e="$end" -v want="$expected" -v n="$frames" 'BEGIN {
        took = e - s
        off = 100 * (took - want) / want
        printf "%-28s %d frames in %.3f s (%+.1f %% of %.1f s)\n", label, n, took, off, want
        exit (off < -5 || off > 5)
    }'; then
        failures=$((failures + 1))
    fi
}

timed "moteswarm run" "$program" run --size 320x240
timed "moteswarm --window-id" "$program" --window-id "$("$window_tool" create 320x240)"
[ "$failures" -eq 0 ] || { echo "check-pacing: $failures runs off by more than 5 %" >&2; exit 1; }
