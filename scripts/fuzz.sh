#!/usr/bin/env bash
# Runs one fuzz target for as long as asked, on its seeds and on what earlier
# runs found: scripts/fuzz.sh TARGET SECONDS [JOBS]. Targets: the names in
# fuzz/ without .cpp, such as settings_reader_fuzzer. A finding is written to
# build/fuzz/findings/ and the script fails.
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
cmake --build --preset fuzz --target "$target" -j "${JOBS:-6}"
found=build/fuzz/fuzz/found/$target
mkdir -p "$found" build/fuzz/findings
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=$PWD/fuzz/ubsan.supp
exec "build/fuzz/fuzz/$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=1024 \
    -print_final_stats=1 -artifact_prefix=build/fuzz/findings/ -jobs="$jobs" -workers="$jobs" \
    "$found" "fuzz/corpus/$target"
