#!/usr/bin/env bash
# Runs one fuzz target for as long as asked, on its seeds and on what earlier
# runs found: scripts/fuzz.sh TARGET SECONDS [JOBS]. Targets: the names in
# fuzz/ without .cpp, such as settings_reader_fuzzer. Each target keeps its
# own corpus, logs and findings (build/fuzz/fuzz/found/TARGET,
# build/fuzz/logs/TARGET, build/fuzz/findings/TARGET), so that several can
# run at once. A finding fails the script. With RUNS set, it stops after that
# many inputs instead (SECONDS still bounds it).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 2 ]; then
    echo "usage: $0 TARGET SECONDS [JOBS]" >&2
    ls fuzz/*.cpp | sed 's|fuzz/||; s|\.cpp$||; s|^|  |' >&2
    exit 2
fi
target=$1 seconds=$2 jobs=${3:-1}
[ -f "fuzz/$target.cpp" ] || { echo "$0: no fuzz target $target" >&2; exit 2; }

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "$target" -j "${JOBS:-5}"
root=$PWD
found=$root/build/fuzz/fuzz/found/$target
logs=$root/build/fuzz/logs/$target
findings=$root/build/fuzz/findings/$target
mkdir -p "$found" "$logs" "$findings"
max_len=$(cat "build/fuzz/fuzz/max_len/$target")
dictionary=()
[ -f "fuzz/$target.dict" ] && dictionary=(-dict="$root/fuzz/$target.dict")
runs=()
[ -n "${RUNS:-}" ] && runs=(-runs="$RUNS")
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# libFuzzer writes each job's log (fuzz-N.log) in its working directory.
cd "$logs"
exec "$root/build/fuzz/fuzz/$target" -max_total_time="$seconds" "${runs[@]}" -max_len="$max_len" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" -jobs="$jobs" -workers="$jobs" \
    "${dictionary[@]}" "$found" "$root/fuzz/corpus/$target"
