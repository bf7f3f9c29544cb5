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
    xvfb x11-utils desktop-file-utils)
target_packages=(libgtest-dev libgmock-dev libpng-dev libwebp-dev libtomlplusplus-dev libxxhash-dev
    libfreetype-dev libsdl2-dev libx11-dev libxtst-dev libxcomposite-dev libhwy-dev)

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
