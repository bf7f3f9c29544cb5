#!/usr/bin/env bash
# `make demo` builds only what the demo runs and installs: the program, the
# kits, the add-on and the files made from the settings, no test and no
# benchmark. Takes the build command from the
# Makefile's demo recipe, and has make say what that command would compile in
# a freshly configured tree, without compiling anything. (A dry run stops at
# the first link, whose inputs it never made, so not every source shows: what
# matters is that none of the others does.)
# Usage: demo_test.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail
source_dir=$1
scratch=$2
fail() { echo "demo test: $*" >&2; exit 1; }

build_command=$(make -s -n -C "$source_dir" demo | grep '^cmake --build --preset default') \
    || fail "the demo recipe has no 'cmake --build --preset default' line"
rm -rf "$scratch" && mkdir -p "$scratch"
cmake --preset default -S "$source_dir" -B "$scratch/build" >/dev/null
# shellcheck disable=SC2086 # the recipe's words, as make would split them
set -- ${build_command#cmake --build --preset default}
# The kits link Highway's runtime from an archive: made for real, since the
# dry run would stop at the kits' link, before the host.
cmake --build "$scratch/build" --target simd_runtime >/dev/null
cmake --build "$scratch/build" "$@" -- -n -k >"$scratch/plan" 2>&1 || true

# Sources only: gzip -c reads the files that the build made.
compiled=$(grep -o -- "-c $source_dir/[^ ]*\.cpp" "$scratch/plan" | sed "s|-c $source_dir/||" | sort -u)
[ -n "$compiled" ] || fail "nothing would be compiled: $(tail -5 "$scratch/plan")"
unwanted=$(grep -v '^\(engine\|render\|saver\|platform\|host\|data\)/' <<<"$compiled" || true)
[ -z "$unwanted" ] || fail "the demo would compile more than it needs: $unwanted"
for part in host/commands/render_command.cpp saver/entry.cpp platform/app/Message.cpp; do
    grep -qx "$part" <<<"$compiled" || fail "the demo would not compile $part"
done

# `make demo` installs only what the program needs (install-deps.sh build):
# without the test libraries the tree still configures, and the demo's build
# is the same.
cmake --preset default -S "$source_dir" -B "$scratch/bare" \
    -D CMAKE_DISABLE_FIND_PACKAGE_GTest=ON -D CMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$scratch/bare.log" 2>&1 \
    || fail "the tree needs more than the build set to configure: $(tail -5 "$scratch/bare.log")"
cmake --build "$scratch/bare" --target simd_runtime >/dev/null
cmake --build "$scratch/bare" "$@" -- -n -k >"$scratch/bare-plan" 2>&1 || true
bare=$(grep -o -- "-c $source_dir/[^ ]*\.cpp" "$scratch/bare-plan" | sed "s|-c $source_dir/||" | sort -u)
[ "$bare" = "$compiled" ] || fail "without the test libraries the demo compiles other sources: $(diff <(echo "$compiled") <(echo "$bare"))"
echo "demo test: $(wc -l <<<"$compiled") sources, none of them tests or benchmarks, with or without the test libraries"
