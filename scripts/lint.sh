#!/usr/bin/env bash
# The tree's lint: clang-tidy over every file the build compiles, as clang
# compiles it (so clang's own warnings count too), and clang-format's check.
# Any finding fails. `scripts/lint.sh --fix` rewrites the files in the
# house format instead.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${JOBS:-$(nproc)}
fix=false
case "${1:-}" in
--fix) fix=true ;;
"") ;;
*)
    echo "usage: scripts/lint.sh [--fix]" >&2
    exit 2
    ;;
esac

mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.inl')
if [ "$fix" = true ]; then
    clang-format-14 -i "${sources[@]}"
    exit 0
fi

clang-format-14 --dry-run --Werror "${sources[@]}"

cmake --preset lint >/dev/null
# The Wayland protocol's code, which the host's sources include, made from
# its XML, and the digests of the add-on and the parts that the build
# records; what the build makes is not linted.
cmake --build build/lint -j "$jobs" --target wayland_protocols test_wayland_protocols recorded_digests >/dev/null
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! run-clang-tidy-14 -p build/lint -j "$jobs" -quiet "^$PWD/(?!build/)" >"$log" 2>&1; then
    # Only the findings and their context, without the per-file chatter.
    grep -v -E '^(clang-tidy-14 |[0-9]+ warnings? (and [0-9]+ errors? )?generated|Suppressed [0-9]+ warnings|Use -header-filter|Running clang-tidy|Error while processing)' "$log" >&2 || true
    echo "lint: clang-tidy has findings" >&2
    exit 1
fi
echo "lint: no findings"
