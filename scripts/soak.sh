#!/usr/bin/env bash
# Soak test: renders the equivalent of 24 hours of ticks (3.5 million frames
# at 25 ms) on a small screen, moving the frame buffer every few hundred
# frames, and samples the program's resident memory every few seconds. Fails
# when the memory grows after the first minute (the warm-up: allocators and
# caches settling).
#
#   scripts/soak.sh [PROGRAM]     default: build/default/bin/moteswarm
#
# Environment: SOAK_FRAMES (3456000), SOAK_SIZE (320x240), SOAK_SPARKS (64),
# SOAK_MOVE_EVERY (300), SOAK_SAMPLE_SECONDS (2), SOAK_WARMUP_SECONDS (60),
# SOAK_SLACK_KB (256: growth below this is page-level noise).
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-build/default/bin/moteswarm}
frames=${SOAK_FRAMES:-3456000}
size=${SOAK_SIZE:-320x240}
sparks=${SOAK_SPARKS:-64}
move_every=${SOAK_MOVE_EVERY:-300}
sample=${SOAK_SAMPLE_SECONDS:-2}
warmup=${SOAK_WARMUP_SECONDS:-60}
slack_kb=${SOAK_SLACK_KB:-256}

[ -x "$program" ] || { echo "$0: no program at $program (build it first)" >&2; exit 2; }

"$program" render --settings /dev/null --seed 1 --size "$size" --frames "$frames" \
    --set num_sparks="$sparks" --reconnect-every "$move_every" --raw /dev/null &
pid=$!
# Stop the render (by its own pid) if the script itself is stopped.
trap 'kill "$pid" 2>/dev/null || true' EXIT

start=$SECONDS
warm_kb=0 peak_kb=0 first_kb=0 samples=0 late_samples=0
while kill -0 "$pid" 2>/dev/null; do
    rss_kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$rss_kb" ] || break
    samples=$((samples + 1))
    [ "$first_kb" -ne 0 ] || first_kb=$rss_kb
    if [ $((SECONDS - start)) -lt "$warmup" ]; then
        warm_kb=$rss_kb
    else
        [ "$warm_kb" -ne 0 ] || warm_kb=$rss_kb
        late_samples=$((late_samples + 1))
        [ "$rss_kb" -le "$peak_kb" ] || peak_kb=$rss_kb
    fi
    sleep "$sample"
done
status=0
wait "$pid" || status=$?
trap - EXIT
elapsed=$((SECONDS - start))

echo "soak: $frames frames at $size, $sparks sparks, frame buffer moved every $move_every frames"
echo "soak: ${elapsed} s ($((frames / (elapsed > 0 ? elapsed : 1))) frames/s), $samples samples every ${sample} s"
echo "soak: resident memory: first ${first_kb} KiB, at ${warmup} s ${warm_kb} KiB, highest after that ${peak_kb} KiB"
if [ "$status" -ne 0 ]; then
    echo "soak: FAILED: the render exited with status $status" >&2
    exit 1
fi
if [ "$late_samples" -eq 0 ]; then
    echo "soak: FAILED: the run ended within the warm-up; nothing to compare (raise SOAK_FRAMES)" >&2
    exit 1
fi
if [ $((peak_kb - warm_kb)) -gt "$slack_kb" ]; then
    echo "soak: FAILED: memory grew by $((peak_kb - warm_kb)) KiB after the warm-up" >&2
    exit 1
fi
echo "soak: passed: growth after the warm-up $((peak_kb - warm_kb)) KiB (at most $slack_kb)"
