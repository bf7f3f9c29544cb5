#!/usr/bin/env bash
# Frame costs before and after: builds REV (default 20e5727, where the speed
# work started) into a scratch tree beside this one, with this tree's bench/
# so that both draw the same scenes the same way, builds this tree's bench,
# runs each scene in the two back to back, on one core, ROUNDS times (default
# 5), and prints the medians: before, after, the ratio within each pair, and
# each scene's ratio to its byte limit (memset over the frame buffer for as
# many bytes as the frame's blocks cover).
#
# Usage: scripts/measure-speed.sh [REV]
#   ROUNDS=N       rounds of the alternation
#   CPU=N          the core both builds run on (default 1)
#   MIN_TIME=S     seconds the step benchmark runs for at least (default 0.3);
#                  each scene times the same 100 frames in either build
set -euo pipefail
cd "$(dirname "$0")/.."

rev=${1:-20e5727}
rounds=${ROUNDS:-5}
min_time=${MIN_TIME:-0.3}
jobs=${JOBS:-6}
cpu=${CPU:-1}

if ! commit=$(git rev-parse --verify --quiet "$rev^{commit}"); then
    echo "measure-speed: $rev is not a commit of this repository" >&2
    exit 1
fi
scratch=build/speed/${commit:0:12}
results=build/speed/results
mkdir -p "$scratch" "$results"

echo "measure-speed: building $rev (${commit:0:12}) in $scratch"
rm -rf "$scratch/src"
mkdir -p "$scratch/src"
git archive "$commit" | tar -x -C "$scratch/src"
rm -rf "$scratch/src/bench"
cp -r bench "$scratch/src/bench"
cmake -S "$scratch/src" -B "$scratch/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMOTESWARM_BUILD_BENCHMARKS=ON -DMOTESWARM_BUILD_TESTS=OFF >/dev/null
cmake --build "$scratch/build" --target frame_bench -j "$jobs" >/dev/null

echo "measure-speed: building this tree (preset default)"
cmake --preset default >/dev/null
cmake --build --preset default --target frame_bench -j "$jobs" >/dev/null

before=$scratch/build/bench/frame_bench
after=build/default/bench/frame_bench
mapfile -t scenes < <("$after" --benchmark_list_tests | sed 's,/iterations:[0-9]*$,,')
rm -f "$results"/*.json
for r in $(seq 1 "$rounds"); do
    echo "measure-speed: round $r of $rounds"
    for i in "${!scenes[@]}"; do
        # Each scene in both builds back to back, so that the two figures
        # of a pair share the machine's load; which goes first alternates.
        order=(before after)
        [ $(((r + i) % 2)) -eq 0 ] && order=(after before)
        for which in "${order[@]}"; do
            program=$before
            [ "$which" = after ] && program=$after
            taskset -c "$cpu" "$program" --benchmark_filter="^${scenes[$i]}(/iterations:[0-9]+)?\$" \
                --benchmark_min_time="$min_time" --benchmark_format=json \
                --benchmark_out_format=json --benchmark_out="$results/$which-$r-$i.json" >/dev/null
        done
    done
done

echo
echo "before: $rev (${commit:0:12}); after: this tree ($(git rev-parse --short HEAD)$(git diff --quiet HEAD || echo ', with changes'))"
echo "machine: $(nproc) cores, $(lscpu | sed -n 's/^Model name: *//p'), L3 $(lscpu | sed -n 's/^L3 cache: *//p')"
python3 scripts/speed_table.py "$results" "$commit"
