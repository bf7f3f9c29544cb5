#!/usr/bin/env bash
# Builds the Debian package with CPack and checks it with lintian.
# Usage: scripts/package.sh [BUILD_DIR] (default build/package). The path of
# the package is the last line written to stdout.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(realpath -m "${1:-$source_dir/build/package}")
jobs=${JOBS:-$(nproc)}

cmake --preset package -S "$source_dir" -B "$build_dir" >/dev/null
# Only what goes into the package: no tests, no benchmarks.
cmake --build "$build_dir" -j "$jobs" --target moteswarm data >/dev/null
(cd "$build_dir" && cpack --config CPackConfig.cmake -B "$build_dir/packages" >/dev/null)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
deb="$build_dir/packages/moteswarm_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "package: $deb was not made" >&2; exit 1; }

# Errors fail the build; warnings are shown for the record.
if ! lintian --fail-on error --suppress-tags-from-file /dev/null "$deb" >&2; then
    echo "package: lintian found errors in $deb" >&2
    exit 1
fi
echo "$deb"
