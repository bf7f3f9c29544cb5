#!/usr/bin/env bash
# CPU time (user + sys) of `moteswarm render` for 400 frames with no animation
# output: the default swarm at 1024 x 768, and the largest swarm at 1920 x
# 1080. Builds nothing; measure an optimised build (`make build` makes
# build/default).
#
# Usage: scripts/measure-speed.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/default}
program=$build/bin/moteswarm
frames=400
tick_ms=25

if [ ! -x "$program" ]; then
    echo "measure-speed: $program is missing; build first (make build)" >&2
    exit 1
fi

# measure LABEL ARGS...: one run, its frames written to /dev/null at the end.
measure() {
    local label=$1
    shift
    local times user sys
    times=$({ TIMEFORMAT='%U %S'; time "$program" render --settings /dev/null --seed 1 \
        --frames "$frames" --raw /dev/null "$@" 2>/dev/null; } 2>&1)
    read -r user sys <<<"$times"
    awk -v label="$label" -v user="$user" -v sys="$sys" -v frames="$frames" -v tick="$tick_ms" 'BEGIN {
        total = user + sys
        printf "%-44s %6.2f s CPU (user %.2f, sys %.2f), %.2f ms a frame against the %d ms tick\n",
            label, total, user, sys, total * 1000 / frames, tick
    }'
}

echo "$program, $frames frames:"
measure "1024x768, default settings" --size 1024x768
measure "1920x1080, 512 sparks, trail length 128" --size 1920x1080 \
    --set num_sparks=512 --set trail_length=128
