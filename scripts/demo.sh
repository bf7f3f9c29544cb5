#!/usr/bin/env bash
# Renders ten seconds of the default swarm into out/demo: every frame as an
# animated WebP and the last one as a PNG. `make demo` builds the program
# first; this script builds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

program=build/default/bin/moteswarm
out=out/demo
frames=400 # ten seconds at the saver's 40 frames a second

if [ ! -x "$program" ]; then
    echo "demo: $program is missing; run 'make demo'" >&2
    exit 1
fi
mkdir -p "$out"
# An empty settings file: the module's defaults, whatever is stored.
"$program" render --settings /dev/null --frames "$frames" \
    --animation "$out/moteswarm.webp" --png "$out/moteswarm.png"
echo "demo: wrote $out/moteswarm.webp (ten seconds, open it in a browser) and $out/moteswarm.png"
