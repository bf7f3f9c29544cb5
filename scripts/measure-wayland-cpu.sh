#!/usr/bin/env bash
# What a native Wayland window costs against an X window: `moteswarm run` at
# 1024x768 with the default settings for 20 s (800 frames at the saver's
# 25 ms tick), first in a headless sway of its own (pixman renderer), then in
# an Xvfb of its own, in the same run. Prints the CPU of the program and of
# the display server, as a per cent of one core over the run, the program's
# peak memory (where GNU time is installed), and the ratios native / X; the
# same through SDL's own Wayland window (SDL_VIDEODRIVER=wayland) beside
# them. Then, for each way, what the running program has mapped: in all,
# resident, and which GL libraries (EGL, GL, GBM, Mesa's drivers). sway
# refuses root, so as root the compositor and the program run as uid 65534
# from a scratch directory that uid owns. Builds nothing; measure an
# optimised build (`make build` makes build/default).
#
# Usage: scripts/measure-wayland-cpu.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/default}
frames=800
size=1024x768
ticks_per_second=$(getconf CLK_TCK)
user=65534

if [ ! -x "$build/bin/moteswarm" ]; then
    echo "measure-wayland-cpu: $build/bin/moteswarm is missing; build first (make build)" >&2
    exit 1
fi
for tool in sway Xvfb setpriv; do
    if ! command -v "$tool" >/dev/null; then
        echo "measure-wayland-cpu: $tool is not installed (scripts/install-deps.sh installs it)" >&2
        exit 1
    fi
done

scratch=$(mktemp -d /tmp/moteswarm-cpu-XXXXXX)
sway_pid=
xvfb_pid=
cleanup() {
    [ -n "$sway_pid" ] && kill "$sway_pid" 2>/dev/null && wait "$sway_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

# The program and its add-on where the unprivileged uid reaches them.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid=$user --regid=$user --clear-groups --)
fi
mkdir -p "$scratch/bin" "$scratch/run" "$scratch/config"
cp "$build/bin/moteswarm" "$scratch/bin/"
cp -r "$build/lib" "$scratch/"
chmod 700 "$scratch/run"
[ "$(id -u)" -eq 0 ] && chown -R $user:$user "$scratch"
program=$scratch/bin/moteswarm

# CPU of a process so far, in clock ticks (user + system).
ticks_of() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# measure LABEL SERVER_PID ENV... : runs the program with ENV, as the user.
measure() {
    local label=$1 server=$2
    shift 2
    local before after times real user_s sys_s memory=""
    before=$(ticks_of "$server")
    rm -f "$scratch/memory"
    times=$({ TIMEFORMAT='%R %U %S'; time "${peak_memory[@]}" env -i PATH=/usr/bin:/bin HOME="$scratch" \
        XDG_CONFIG_HOME="$scratch/config" "$@" "${as_user[@]}" "$program" run --settings /dev/null --seed 1 \
        --size "$size" --frames "$frames" >/dev/null 2>"$scratch/run.err"; } 2>&1) || {
        echo "measure-wayland-cpu: the run failed: $(cat "$scratch/run.err")" >&2
        exit 1
    }
    after=$(ticks_of "$server")
    read -r real user_s sys_s <<<"$times"
    [ -s "$scratch/memory" ] && memory=", peak memory $(($(tail -1 "$scratch/memory") / 1024)) MiB"
    awk -v label="$label" -v real="$real" -v user="$user_s" -v sys="$sys_s" -v server=$((after - before)) \
        -v hz="$ticks_per_second" -v memory="$memory" 'BEGIN {
        printf "%-30s program %5.1f %%, server %5.1f %% (%.1f s)%s\n",
            label, 100 * (user + sys) / real, 100 * server / hz / real, real, memory
        printf "%s %f %f\n", label, (user + sys) / real, server / hz / real > "/dev/stderr"
    }' 2>>"$scratch/figures"
}

# maps LABEL ENV... : starts the program with ENV, as the user, and once its
# window has pixels (a shared-memory buffer is mapped) says what it maps.
maps() {
    local label=$1 pid found=""
    shift
    env -i PATH=/usr/bin:/bin HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" "$@" "${as_user[@]}" "$program" \
        run --settings /dev/null --seed 1 --size "$size" --frames "$frames" >/dev/null 2>"$scratch/maps.err" &
    pid=$!
    for _ in $(seq 500); do
        if grep -q -E 'moteswarm-frame|SYSV' "/proc/$pid/maps" 2>/dev/null; then
            found=yes
            break
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.02
    done
    if [ -z "$found" ]; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        echo "measure-wayland-cpu: the window of '$label' showed nothing: $(cat "$scratch/maps.err")" >&2
        exit 1
    fi
    awk -v label="$label" -v size="$(awk '/^VmSize/ { print $2 }' "/proc/$pid/status")" \
        -v rss="$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")" '
        $6 ~ /\.so/ { libraries[$6] = 1 }
        $6 ~ /lib(EGL|GL|GLX|GLESv2|OpenGL|gbm|glapi|vulkan)[._-]|\/dri\/|mesa/ { n = split($6, parts, "/"); gl[parts[n]] = 1 }
        END {
            count = 0; for (l in libraries) count++
            names = ""; for (g in gl) names = names (names == "" ? "" : " ") g
            printf "%-30s mapped %4d MiB, resident %3d MiB, %3d libraries; GL: %s\n",
                label, size / 1024, rss / 1024, count, names == "" ? "none" : names
        }' "/proc/$pid/maps"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

peak_memory=()
[ -x /usr/bin/time ] && peak_memory=(/usr/bin/time -f %M -o "$scratch/memory")

# A headless sway whose one output the window fills, ready once it has run
# the command of its configuration.
cat >"$scratch/sway.conf" <<CONF
swaybg_command -
xwayland disable
output HEADLESS-1 resolution $size
default_border none
exec sh -c 'echo "\$WAYLAND_DISPLAY" > $scratch/run/ready.part && mv $scratch/run/ready.part $scratch/run/ready'
CONF
env -i PATH=/usr/bin:/bin HOME="$scratch" XDG_RUNTIME_DIR="$scratch/run" WLR_BACKENDS=headless \
    WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 "${as_user[@]}" sway -c "$scratch/sway.conf" \
    >"$scratch/sway.log" 2>&1 &
sway_pid=$!
for _ in $(seq 500); do
    [ -s "$scratch/run/ready" ] && break
    kill -0 "$sway_pid" 2>/dev/null || { cat "$scratch/sway.log" >&2; exit 1; }
    sleep 0.02
done
[ -s "$scratch/run/ready" ] || { echo "measure-wayland-cpu: sway did not start" >&2; exit 1; }
wayland_display=$scratch/run/$(cat "$scratch/run/ready")

# An X server on a display it picks itself.
fifo=$scratch/displayfd
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 ${size}x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
xvfb_pid=$!
read -r number <"$fifo"

echo "machine: $(nproc) cores, L3 $(lscpu | awk -F: '/L3/ { gsub(/^ +/, "", $2); print $2 }'), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "moteswarm run at $size, default settings, $frames frames, per cent of one core:"
wayland=(XDG_RUNTIME_DIR="$scratch/run" WAYLAND_DISPLAY="$wayland_display")
measure "Wayland (own client, wl_shm)" "$sway_pid" "${wayland[@]}"
measure "X (Xvfb, XShm)" "$xvfb_pid" DISPLAY=":$number"
measure "Wayland (SDL's window, wl_shm)" "$sway_pid" "${wayland[@]}" SDL_VIDEODRIVER=wayland
awk 'NR == 1 { wp = $(NF - 1); ws = $NF } NR == 2 { xp = $(NF - 1); xs = $NF }
    END { printf "native / X: program %.2f, server %.2f, both %.2f\n", wp / xp, ws / xs, (wp + ws) / (xp + xs) }' \
    "$scratch/figures"
echo "what the running program maps:"
maps "Wayland (own client)" "${wayland[@]}"
maps "X (Xvfb)" DISPLAY=":$number"
maps "Wayland (SDL's window)" "${wayland[@]}" SDL_VIDEODRIVER=wayland
