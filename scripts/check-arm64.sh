#!/usr/bin/env bash
# Cross-builds the default preset for arm64 with Debian's cross compiler and
# multiarch libraries, and runs its tests under qemu-user: the kernels' NEON
# path, and everything else on a machine that is not x86-64.
#
# Usage: scripts/check-arm64.sh [CTEST ARGS...]
#   JOBS=N   build and test jobs (default 5)
# Installs what it needs (g++-aarch64-linux-gnu, qemu-user, the arm64
# libraries), adding arm64 to dpkg's architectures if it is not there.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${JOBS:-5}
build=build/arm64

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive

host_packages=(g++-aarch64-linux-gnu qemu-user cmake make pkg-config libcli11-dev fonts-dejavu-core
    xvfb x11-utils desktop-file-utils wayland-protocols libwayland-bin)
target_packages=(libgtest-dev libgmock-dev libpng-dev libwebp-dev libxxhash-dev
    libfreetype-dev libsdl2-dev libx11-dev libxtst-dev libxcomposite-dev libhwy-dev libwayland-dev libxkbcommon-dev libdecor-0-dev)

missing=()
for p in "${host_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
for p in "${target_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p:arm64" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p:arm64")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "check-arm64: installing ${missing[*]}"
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
        "${sudo[@]}" dpkg --add-architecture arm64
    fi
    apt=("${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900)
    for ((waited = 0; ; waited += 5)); do
        log=$("${apt[@]}" update -q 2>&1) && break
        if ! grep -q 'Could not get lock\|Unable to lock' <<<"$log" || [ "$waited" -ge 900 ]; then
            echo "$log" >&2
            exit 1
        fi
        sleep 5
    done
    "${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"
fi
[ "${CHECK_ARM64_INSTALL_ONLY:-}" = 1 ] && exit 0

echo "check-arm64: configuring $build"
mkdir -p "$(dirname "$build")"
cmake -S . -B "$build" --toolchain cmake/arm64-cross.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMOTESWARM_BUILD_BENCHMARKS=OFF >"$build.configure.log" 2>&1 || {
    cat "$build.configure.log" >&2
    exit 1
}
echo "check-arm64: building with $jobs jobs"
cmake --build "$build" -j "$jobs"

# Without binfmt_misc the machine cannot start an arm64 program by itself, so
# the programs that the tests start are each replaced by a script that starts
# it under qemu-aarch64, under its own name; the add-ons, parts and kits sit
# where they were, for the program finds them beside itself. A test that
# copies a program elsewhere (with parts taken away, or for another uid to
# run) copies the script alone: the copy first puts the program beside
# itself, so that the program finds what sits beside the copy.
for program in "$build/bin/moteswarm" "$build/tests/host/e2e/x_window" "$build/tests/host/e2e/virtual_pointer"; do
    if [ "$(head -c 4 "$program" | od -An -c | tr -d ' ')" = '177ELF' ]; then
        mv "$program" "$program.arm64"
    fi
    built=$(realpath "$program.arm64")
    cat >"$program" <<EOF
#!/bin/sh
program="\$0.arm64"
if [ ! -e "\$program" ] && ! { cp '$built' "\$program.\$\$" 2>/dev/null && mv -f "\$program.\$\$" "\$program"; }; then
    rm -f "\$program.\$\$"
    program='$built'
fi
exec qemu-aarch64 -0 "\$0" "\$program" "\$@"
EOF
    chmod +x "$program"
done

# The kernels' own tests name their instruction set: NEON must be among them.
if ! qemu-aarch64 "$build/tests/engine_tests" --gtest_list_tests | grep -q '/NEON'; then
    echo "check-arm64: the arm64 build has no NEON kernels" >&2
    exit 1
fi

# Left out, each for its reason:
# - the package test and the install test install the program and start the
#   installed copy, an arm64 program with no script to start it; the package
#   test's lintian and dpkg-shlibdeps also judge a package for this machine;
# - the demo test configures a build of its own, for this machine, not for
#   arm64;
# - the test that the hack leaves no process behind makes itself the
#   subreaper of what the hack starts, to adopt what outlives it; qemu-user
#   7.2 refuses that prctl (PR_SET_CHILD_SUBREAPER: EINVAL).
excluded='^(package_|demo_)|Install\.|HackEnd\.LeavesNoProcessBehind'
echo "check-arm64: running the tests under qemu-aarch64 (excluding: $excluded)"
ctest --test-dir "$build" -j "$jobs" --output-on-failure -E "$excluded" "$@"
