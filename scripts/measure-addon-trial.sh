#!/usr/bin/env bash
# What trying a foreign add-on in a child process costs at start-up:
# `moteswarm settings` (load the add-on, make a saver, list its settings) with
# the built add-on, which its recorded digest lets the program load at once,
# and with a copy that differs from it only in a program header's physical
# address (which the dynamic loader ignores), which the program tries in a
# child first. Runs them interleaved and prints the median of each and the
# difference. Builds nothing; measure an optimised build.
#
# Usage: scripts/measure-addon-trial.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/default}
runs=${2:-300}
program=$build/bin/moteswarm
addon=$build/lib/moteswarm/add-ons/Moteswarm
if [ ! -x "$program" ] || [ ! -f "$addon" ]; then
    echo "measure-addon-trial: $program or $addon is missing; build first (make build)" >&2
    exit 1
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

python3 - "$program" "$addon" "$scratch" "$runs" <<'EOF'
import shutil, statistics, struct, subprocess, sys, time
program, addon, scratch, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
built = f"{scratch}/Moteswarm"
foreign = f"{scratch}/Foreign"
shutil.copy(addon, built)
data = bytearray(open(addon, "rb").read())
phoff, = struct.unpack_from("<Q", data, 32)
paddr = phoff + 24  # the first program header's p_paddr
struct.pack_into("<Q", data, paddr, struct.unpack_from("<Q", data, paddr)[0] + 8)
open(foreign, "wb").write(data)
times = {built: [], foreign: []}
for _ in range(runs):
    for path in (built, foreign):
        start = time.perf_counter()
        subprocess.run([program, "settings", "--settings", "/dev/null", "--add-on", path],
                       stdout=subprocess.DEVNULL, check=True)
        times[path].append(time.perf_counter() - start)
trusted = statistics.median(times[built]) * 1000
tried = statistics.median(times[foreign]) * 1000
print(f"measure-addon-trial: {runs} runs each; built add-on {trusted:.2f} ms, foreign add-on {tried:.2f} ms; "
      f"the trial in a child costs {tried - trusted:.2f} ms")
EOF
