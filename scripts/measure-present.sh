#!/usr/bin/env bash
# What presenting a window costs: `moteswarm run` for 20 s (800 frames at the
# saver's 25 ms tick) in an Xvfb of its own, sending the X server only the
# tiles that changed (the default) and then the whole window every frame
# (--present-all). Prints the CPU of the program and of the X server, as a
# per cent of one core over the run. Builds nothing; measure an optimised
# build (`make build` makes build/default).
#
# Usage: scripts/measure-present.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/default}
program=$build/bin/moteswarm
frames=800
ticks_per_second=$(getconf CLK_TCK)

if [ ! -x "$program" ]; then
    echo "measure-present: $program is missing; build first (make build)" >&2
    exit 1
fi

# An X server on a display it picks itself, stopped by its pid on exit.
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -f "$fifo"' EXIT
read -r number <"$fifo"
export DISPLAY=:$number

# The X server's CPU so far, in clock ticks (user + system).
server_ticks() { awk '{ print $14 + $15 }' "/proc/$xvfb/stat"; }

# measure LABEL ARGS...
measure() {
    local label=$1
    shift
    local before after times user sys
    before=$(server_ticks)
    times=$({ TIMEFORMAT='%R %U %S'; time "$program" run --settings /dev/null --seed 1 \
        --frames "$frames" "$@" 2>/dev/null; } 2>&1)
    after=$(server_ticks)
    read -r real user sys <<<"$times"
    awk -v label="$label" -v real="$real" -v user="$user" -v sys="$sys" -v server=$((after - before)) \
        -v hz="$ticks_per_second" 'BEGIN {
        printf "%-46s program %5.1f %%, X server %5.1f %% (%.1f s)\n",
            label, 100 * (user + sys) / real, 100 * server / hz / real, real
    }'
}

echo "$program run, $frames frames, per cent of one core:"
for size in 1024x768 1920x1080; do
    extra=()
    [ "$size" = 1920x1080 ] && extra=(--set num_sparks=512 --set trail_length=128)
    measure "$size ${extra[*]:-default}, changed tiles" --size "$size" "${extra[@]}" --direct
    measure "$size ${extra[*]:-default}, whole window" --size "$size" "${extra[@]}" --direct --present-all
    measure "$size ${extra[*]:-default}, no direct, changed" --size "$size" "${extra[@]}" --no-direct
done
