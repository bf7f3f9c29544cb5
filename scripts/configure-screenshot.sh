#!/usr/bin/env bash
# Takes a picture of the settings window of the real program for the README:
# starts a private Xvfb, opens `moteswarm configure` on the module's defaults,
# lets the preview run for a few seconds, captures the window and closes it
# with SIGTERM (which stores the settings, here into a scratch file).
# Usage: scripts/configure-screenshot.sh [OUTPUT.png] (default docs/configure.png)
set -euo pipefail
cd "$(dirname "$0")/.."

program=build/default/bin/moteswarm
out=${1:-docs/configure.png}
title="Moteswarm settings"
run_seconds=8

for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "configure-screenshot: $tool is missing; run 'scripts/install-deps.sh test'" >&2; exit 1; }
done
[ -x "$program" ] || { echo "configure-screenshot: $program is missing; run 'make build'" >&2; exit 1; }

scratch=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# The server picks a free display and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || { echo "configure-screenshot: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$scratch/display")"

"$program" configure --settings "$scratch/Moteswarm.toml" &
program_pid=$!
window=""
for _ in $(seq 50); do
    window=$(xdotool search --name "$title" 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "configure-screenshot: no window named '$title' appeared" >&2; exit 1; }
sleep "$run_seconds"

mkdir -p "$(dirname "$out")"
import -window "$window" "$out"
kill -TERM "$program_pid"
wait "$program_pid"
program_pid=""
echo "configure-screenshot: wrote $out"
