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
#   5. SIGTERMs of a render of three outputs whose commit strace slows down
#      (each fsync delayed): the run ends by the signal with every file old,
#      or with 0 and every file new, never by the signal with a file new.
#   6. Byte flips in the program headers and the dynamic section of copies of
#      the parts and the add-on: beside a copy of the program each gives
#      status 2 and a message; an add-on given with --add-on gives 0 or 2;
#      none crashes.
#
#   scripts/attack.sh [PROGRAM]     default: build/default/bin/moteswarm
#
# Environment: ATTACK_SET_KILLS (1000), ATTACK_RENDER_KILLS (300),
# ATTACK_WRITER_ROUNDS (5), ATTACK_MAX_DELAY_MS (40: the kills land within
# this much of the start), ATTACK_COMMIT_STOPS (40), ATTACK_TAMPERS (400 for
# each object).
set -euo pipefail
cd "$(dirname "$0")/.."

program=$(realpath "${1:-build/default/bin/moteswarm}")
set_kills=${ATTACK_SET_KILLS:-1000}
render_kills=${ATTACK_RENDER_KILLS:-300}
writer_rounds=${ATTACK_WRITER_ROUNDS:-5}
commit_stops=${ATTACK_COMMIT_STOPS:-40}
tampers=${ATTACK_TAMPERS:-400}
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
# --- 5. stop signals during a slowed commit ---------------------------------
if ! command -v strace >/dev/null || ! strace -f -o /dev/null true 2>/dev/null; then
    echo "attack: skipped the stops during a commit: strace cannot trace here"
else
    commit=$scratch/commit
    mkdir -p "$commit"
    stopped_old=0 completed_new=0 said=0
    for ((i = 0; i < commit_stops; i++)); do
        for f in o.png o.raw o.webp; do printf old >"$commit/$f"; done
        rm -f "$commit/trace"
        # Three files, then their directory: each fsync waits 0.2 s.
        strace -f -o "$commit/trace" -e trace=fsync -e inject=fsync:delay_enter=200000 \
            "$program" render --settings /dev/null --size 96x64 --frames 2 --seed 5 \
            --png "$commit/o.png" --raw "$commit/o.raw" --animation "$commit/o.webp" 2>"$commit/err" &
        tracer=$!
        for ((w = 0; w < 500; w++)); do
            grep -q 'fsync(' "$commit/trace" 2>/dev/null && break
            sleep 0.01
        done
        # Anywhere from the first fsync, before any file moves, to the last.
        sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.3f", (r % 1200) / 1000 }')"
        pid=$(awk '/fsync\(/ { print $1; exit }' "$commit/trace")
        if [ -n "$pid" ]; then kill -TERM "$pid" 2>/dev/null || true; fi
        status=0
        wait "$tracer" || status=$?
        new=0
        for f in o.png o.raw o.webp; do
            whole "$commit/$f" || fail "stop $i: $f is neither the old file nor a whole new one"
            cmp -s <(printf old) "$commit/$f" || new=$((new + 1))
        done
        if [ "$status" -eq 143 ] && [ "$new" -eq 0 ]; then
            stopped_old=$((stopped_old + 1))
        elif [ "$status" -eq 0 ] && [ "$new" -eq 3 ]; then
            completed_new=$((completed_new + 1))
            if grep -q 'too late to stop' "$commit/err"; then said=$((said + 1)); fi
        else
            fail "stop $i: status $status with $new of 3 files new: $(cat "$commit/err")"
        fi
        left=$(temporaries "$commit")
        [ "$left" -eq 0 ] || fail "stop $i: $left temporary files left"
    done
    echo "attack: $commit_stops SIGTERMs during a slowed commit: $stopped_old ended by the signal with every" \
        "file old, $completed_new with 0 and every file new ($said of them saying the signal came too late)"
fi

# --- 6. tampered parts and add-ons -----------------------------------------
copy=$scratch/copy
built=$(dirname "$(dirname "$program")")
mkdir -p "$copy/bin" "$copy/lib"
cp "$program" "$copy/bin/moteswarm"
cp -r "$built/lib/moteswarm" "$copy/lib/moteswarm"
private=$copy/lib/moteswarm
# Writes $1 to $2 with one byte of its program headers or its dynamic section
# flipped, chosen by the seed $3.
flip() {
    python3 - "$1" "$2" "$3" <<'EOF'
import random, struct, sys
source, target, seed = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = bytearray(open(source, "rb").read())
phoff, = struct.unpack_from("<Q", data, 32)
phentsize, phnum = struct.unpack_from("<HH", data, 54)
spans = [(phoff, phoff + phentsize * phnum)]
for i in range(phnum):
    kind, _, offset, _, _, size = struct.unpack_from("<IIQQQQ", data, phoff + i * phentsize)
    if kind == 2:  # PT_DYNAMIC
        spans.append((offset, offset + size))
rng = random.Random(seed)
start, end = rng.choice(spans)
at = rng.randrange(start, end)
data[at] ^= rng.randrange(1, 256)
open(target, "wb").write(data)
EOF
}
objects=("libmoteswarm-window.so:run --frames 1" "libmoteswarm-encoders.so:render --frames 1 --png $scratch/t.png"
    "add-ons/Moteswarm:render --frames 1 --png $scratch/t.png")
for entry in "${objects[@]}"; do
    object=${entry%%:*}
    read -r -a command <<<"${entry#*:}"
    cp "$private/$object" "$scratch/intact"
    refused=0
    for ((i = 0; i < tampers; i++)); do
        flip "$scratch/intact" "$private/$object" "$i"
        status=0
        DISPLAY='' WAYLAND_DISPLAY='' "$copy/bin/moteswarm" "${command[@]}" --settings /dev/null \
            >/dev/null 2>"$scratch/err" || status=$?
        if [ "$status" -eq 2 ] && grep -q '^moteswarm: error: ' "$scratch/err"; then
            refused=$((refused + 1))
        else
            fail "flip $i of $object: status $status: $(head -c 300 "$scratch/err")"
        fi
    done
    cp "$scratch/intact" "$private/$object"
    echo "attack: $tampers byte flips in $object beside the program: $refused refused with status 2 and a message"
done
loaded=0 refused=0
for ((i = 0; i < tampers; i++)); do
    flip "$built/lib/moteswarm/add-ons/Moteswarm" "$scratch/Foreign" "$i"
    status=0
    "$program" render --add-on "$scratch/Foreign" --settings /dev/null --size 16x16 --frames 1 \
        --png "$scratch/t.png" >/dev/null 2>"$scratch/err" || status=$?
    if [ "$status" -eq 0 ]; then
        loaded=$((loaded + 1))
    elif [ "$status" -eq 2 ] && grep -q '^moteswarm: error: ' "$scratch/err"; then
        refused=$((refused + 1))
    else
        fail "flip $i of an add-on given with --add-on: status $status: $(head -c 300 "$scratch/err")"
    fi
done
echo "attack: $tampers byte flips in an add-on given with --add-on: $refused refused with status 2, $loaded loaded" \
    "and ran (flips the loader ignores)"

if [ "$failures" -ne 0 ]; then
    echo "attack: FAILED: $failures checks" >&2
    exit 1
fi
echo "attack: passed"
