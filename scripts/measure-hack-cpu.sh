#!/usr/bin/env bash
# What the hack costs as the screen-saver daemon runs it, against
# XScreenSaver's attraction on the same screen: each on a window of an X
# server of its own, handed over through $XSCREENSAVER_WINDOW, for SECONDS
# (20), then ended with SIGTERM. The hack's CPU (from wait4) and the X
# server's, the time to the first change in the window, the libraries mapped,
# the resident size, and any process left behind.
#
# At 1024 x 768, 1920 x 1080 and 3840 x 2160 with the default settings the
# hack choosing its way, the hack forced to draw directly (--direct), forced
# through its view (--no-direct) and attraction run on the same CORES
# (default: the first two this process may use), ROUNDS (5) times, each round
# in another order; the medians and the median ratios of the sums (hack +
# server) to attraction's follow. Then the three ways of the hack at 512
# sparks with trails of 128, at the same sizes, with ratios to the chosen
# way; then the chosen way beside XScreenSaver's xrayswarm, galaxy, pyro and
# fireworkx at 1920 x 1080.
#
# attraction and the other hacks are in the package xscreensaver-data-extra,
# which is no build dependency: the script installs it when missing. Needs a
# build with its tests (`make build`), for the window tool; measure an
# optimised build.
#
# Usage: scripts/measure-hack-cpu.sh [BUILD_DIR] [SECONDS] [ROUNDS] [CORES]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/default}
seconds=${2:-20}
rounds=${3:-5}
cores=${4:-$(python3 -c 'import os; c = sorted(os.sched_getaffinity(0)); print(",".join(map(str, c[:2])))')}
attraction=/usr/libexec/xscreensaver/attraction
for f in "$build/bin/moteswarm" "$build/tests/host/e2e/x_window"; do
    [ -x "$f" ] || { echo "measure-hack-cpu: $f is missing; build first (make build)" >&2; exit 1; }
done
if [ ! -x "$attraction" ]; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "measure-hack-cpu: installing xscreensaver-data-extra for attraction"
    "${sudo[@]}" apt-get update -q >/dev/null
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends \
        -o DPkg::Lock::Timeout=900 xscreensaver-data-extra >/dev/null
fi
exec python3 scripts/lib/hack_cpu.py "$build" "$seconds" "$rounds" "$cores" "$attraction"
