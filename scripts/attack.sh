#!/usr/bin/env bash
# Attacks on the files the program writes, beside scripts/soak.sh: after each
# attack the files are checked.
#
#   1. SIGKILLs of `settings --set` at random moments: the stored file always
#      reads, holds the old value or the new one, and at most one temporary
#      file is ever left beside it (the next writer removes it).
#   2. SIGKILLs of a render with three outputs at random moments: each output
#      is its old bytes or a whole new file, and what a killed run leaves
#      beside them (a kill while the files are moved into place may leave a
#      new file and a backup of each) is removed by the next run as it starts.
#   3. Rounds of eight concurrent `settings --set` of different keys: every
#      change is kept.
#   4. A lock holder that is stopped (flock, then SIGSTOP): `settings --set`,
#      `--reset` and `configure` give up within seconds naming it, or end on
#      SIGTERM or SIGINT with 143 or 130, and the stored file is as it was.
#
#   scripts/attack.sh [PROGRAM]     default: build/default/bin/moteswarm
#
# Environment: ATTACK_SET_KILLS (1000), ATTACK_RENDER_KILLS (300),
# ATTACK_WRITER_ROUNDS (5), ATTACK_MAX_DELAY_MS (40: the kills land within
# this much of the start).
set -euo pipefail
cd "$(dirname "$0")/.."

program=$(realpath "${1:-build/default/bin/moteswarm}")
set_kills=${ATTACK_SET_KILLS:-1000}
render_kills=${ATTACK_RENDER_KILLS:-300}
writer_rounds=${ATTACK_WRITER_ROUNDS:-5}
max_delay_ms=${ATTACK_MAX_DELAY_MS:-40}

[ -x "$program" ] || { echo "$0: no program at $program (build it first)" >&2; exit 2; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
    echo "attack: FAILED: $*" >&2
    failures=$((failures + 1))
}

random_delay() {
    sleep "$(awk -v max="$max_delay_ms" -v r="$RANDOM" 'BEGIN { printf "%.3f", (r % (max + 1)) / 1000 }')"
}

# Starts a command, kills it with SIGKILL after a random delay, and waits.
kill_at_random() {
    "$@" >/dev/null 2>&1 &
    local pid=$!
    random_delay
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

temporaries() {
    find "$1" -maxdepth 1 -name '.*.moteswarm-*' | wc -l
}

# --- 1. settings --set under SIGKILL ---------------------------------------
settings=$scratch/settings/Moteswarm.toml
mkdir -p "$scratch/settings"
"$program" settings --settings "$settings" --set num_sparks=2 >/dev/null
previous=2 most_left=0
for ((i = 0; i < set_kills; i++)); do
    value=$((3 + i % 500))
    kill_at_random "$program" settings --settings "$settings" --set num_sparks="$value"
    if ! shown=$("$program" settings --settings "$settings" 2>"$scratch/err"); then
        fail "after kill $i the settings do not read: $(cat "$scratch/err")"
        continue
    fi
    [ ! -s "$scratch/err" ] || fail "after kill $i: $(cat "$scratch/err")"
    stored=$(sed -n 's/^num_sparks = //p' <<<"$shown")
    if [ "$stored" != "$previous" ] && [ "$stored" != "$value" ]; then
        fail "after kill $i num_sparks is '$stored', neither $previous nor $value"
    fi
    previous=$stored
    left=$(temporaries "$scratch/settings")
    [ "$left" -le 1 ] || fail "after kill $i, $left temporary files beside the settings"
    [ "$left" -le "$most_left" ] || most_left=$left
done
echo "attack: $set_kills SIGKILLs of settings --set: the file always read; at most $most_left temporary file left"

# --- 2. render under SIGKILL -----------------------------------------------
out=$scratch/out
mkdir -p "$out"
for f in o.png o.raw o.webp; do printf old >"$out/$f"; done
render=("$program" render --settings /dev/null --size 96x64 --frames 200 --seed 5
    --png "$out/o.png" --raw "$out/o.raw" --animation "$out/o.webp")
whole() {
    python3 - "$1" <<'EOF'
import struct, sys
path = sys.argv[1]
data = open(path, "rb").read()
if data == b"old":
    sys.exit(0)
if path.endswith(".png"):
    ok = data.startswith(b"\x89PNG\r\n\x1a\n") and data.endswith(b"IEND\xaeB`\x82")
elif path.endswith(".raw"):
    ok = len(data) == 96 * 64 * 4
else:
    ok = data[:4] == b"RIFF" and data[8:12] == b"WEBP" and struct.unpack("<I", data[4:8])[0] + 8 == len(data)
sys.exit(0 if ok else 1)
EOF
}
most_left=0 replaced=0
for ((i = 0; i < render_kills; i++)); do
    kill_at_random "${render[@]}"
    for f in o.png o.raw o.webp; do
        whole "$out/$f" || fail "after kill $i, $f is neither the old file nor a whole new one"
    done
    [ "$(head -c 3 "$out/o.png")" = old ] || replaced=$((replaced + 1))
    left=$(temporaries "$out")
    [ "$left" -le 6 ] || fail "after kill $i, $left temporary files beside the outputs"
    [ "$left" -le "$most_left" ] || most_left=$left
    for f in o.png o.raw o.webp; do printf old >"$out/$f"; done
done
"${render[@]}" >/dev/null
left=$(temporaries "$out")
[ "$left" -eq 0 ] || fail "$left temporary files left after a whole run"
echo "attack: $render_kills SIGKILLs of a render of three outputs: every file old or whole ($replaced runs had" \
    "replaced the PNG); at most $most_left temporary files between runs, none after a whole run"

# --- 3. concurrent writers --------------------------------------------------
shared=$scratch/shared/Moteswarm.toml
mkdir -p "$scratch/shared"
for ((round = 0; round < writer_rounds; round++)); do
    sets=("num_sparks=$((10 + round))" "trail_length=$((30 + round))" "gravity=$((round - 5))"
        "blending=$([ $((round % 2)) -eq 1 ] && echo true || echo false)")
    pids=()
    # Two writers of each key, eight at once.
    for s in "${sets[@]}" "${sets[@]}"; do
        "$program" settings --settings "$shared" --set "$s" >/dev/null &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid" || fail "a writer of round $round failed"; done
    shown=$("$program" settings --settings "$shared")
    for s in "${sets[@]}"; do
        key=${s%%=*} value=${s#*=}
        [ "$key" != gravity ] || value="$value.0"
        grep -qx "$key = $value" <<<"$shown" || fail "round $round lost $s"
    done
done
echo "attack: $writer_rounds rounds of 8 concurrent writers: nothing lost"

# --- 4. a stopped lock holder ----------------------------------------------
held=$scratch/held/Moteswarm.toml
mkdir -p "$scratch/held"
"$program" settings --settings "$held" --set num_sparks=5 >/dev/null
cp "$held" "$scratch/held.before"
python3 -c 'import fcntl, os, signal, sys
f = open(sys.argv[1], "a")
fcntl.flock(f, fcntl.LOCK_EX)
os.kill(os.getpid(), signal.SIGSTOP)' "$scratch/held/.Moteswarm.toml.lock" &
holder=$!
for ((i = 0; i < 100; i++)); do
    [[ "$(ps -o stat= -p "$holder")" != T* ]] || break
    sleep 0.05
done
# Runs "$@" in the background, sends each signal of $signals after $delay
# seconds (once the wait has begun), and sets $status and $took (seconds).
signals=() delay=1
stopped_run() {
    local started=$SECONDS pid
    "$@" >/dev/null 2>"$scratch/held.err" &
    pid=$!
    for s in "${signals[@]}"; do
        sleep "$delay"
        kill -"$s" "$pid" 2>/dev/null || true
    done
    # One that hangs is ended after 30 s, and seen by its time.
    local state
    for ((t = 0; t < 300; t++)); do
        state=$(ps -o stat= -p "$pid") || break
        [[ "$state" != Z* ]] || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    status=0
    wait "$pid" || status=$?
    took=$((SECONDS - started))
}
check_held() {
    local what=$1 expected=$2
    [ "$status" -eq "$expected" ] || fail "$what with a stopped lock holder: status $status, not $expected"
    [ "$took" -le 10 ] || fail "$what with a stopped lock holder took $took s"
    cmp -s "$held" "$scratch/held.before" || fail "$what with a stopped lock holder changed the file"
    if [ "$expected" -eq 1 ]; then
        grep -q "process $holder" "$scratch/held.err" || fail "$what did not name the holder: $(cat "$scratch/held.err")"
    fi
}
signals=()
stopped_run "$program" settings --settings "$held" --set num_sparks=6
check_held "settings --set" 1
stopped_run "$program" settings --settings "$held" --reset
check_held "settings --reset" 1
signals=(TERM)
stopped_run "$program" settings --settings "$held" --set num_sparks=6
check_held "settings --set and SIGTERM" 143
# configure in SDL's offscreen window: the first signal closes it as Esc
# does, the second ends the wait to store.
for second in TERM INT ""; do
    signals=(TERM ${second:+"$second"}) delay=2
    expected=1
    [ "$second" != TERM ] || expected=143
    [ "$second" != INT ] || expected=130
    SDL_VIDEODRIVER=offscreen stopped_run "$program" configure --settings "$held"
    check_held "configure closed by SIGTERM${second:+, then SIG$second}" "$expected"
done
kill -KILL "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true
echo "attack: a stopped lock holder: every writer gave up or stopped within seconds, the file as it was"

if [ "$failures" -ne 0 ]; then
    echo "attack: FAILED: $failures checks" >&2
    exit 1
fi
echo "attack: passed"
