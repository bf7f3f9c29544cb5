#!/usr/bin/env bash
# What a native Wayland window costs against an X window: `moteswarm run` at
# 1024x768 with the default settings for 20 s (800 frames at the saver's
# 25 ms tick), first in a headless sway of its own (pixman renderer), then in
# an Xvfb of its own, then through the XWayland of a second such sway, the
# way a Wayland desktop runs X programs, in the same run. Prints the CPU of
# the program and of the display servers (Xwayland and sway together, and
# each), as a per cent of one core over the run, the program's peak memory
# (where GNU time is installed), and the ratios native / Xvfb and native /
# XWayland; the same through SDL's own Wayland window (SDL_VIDEODRIVER=wayland)
# beside them. Xvfb composites nothing while sway composites every frame
# into its output, so only native against XWayland compares like with like.
# Then `run --fullscreen` on a sway of one output and on one of two, each
# 1024x768: a saver for each output, so the aim is twice the cost, not more;
# the program's figure counts every screen's process.
# Then, for each way, what the running program has mapped: in all,
# resident, and which GL libraries (EGL, GL, GBM, Mesa's drivers). sway
# refuses root, so as root the compositors and the program run as uid 65534
# from a scratch directory that uid owns. Installs Xwayland when missing, as
# root; builds nothing: measure an optimised build (`make build` makes
# build/default).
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
        echo "measure-wayland-cpu: $tool is not installed ('scripts/install-deps.sh test' installs it)" >&2
        exit 1
    fi
done
if ! command -v Xwayland >/dev/null; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "measure-wayland-cpu: Xwayland is not installed (apt-get install xwayland)" >&2
        exit 1
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 \
        xwayland >/tmp/measure-wayland-cpu-install.log 2>&1 || {
        cat /tmp/measure-wayland-cpu-install.log >&2
        echo "measure-wayland-cpu: cannot install xwayland" >&2
        exit 1
    }
    rm -f /tmp/measure-wayland-cpu-install.log
fi

scratch=$(mktemp -d /tmp/moteswarm-cpu-XXXXXX)
sway_pid=
sway_x_pid=
sway_two_pid=
xwayland_pid=
xwayland_display=
xvfb_pid=
# Whether PID is still the Xwayland of our second sway: it is no child of
# ours (sway detaches it), so its pid may have been reused once it ended.
is_our_xwayland() {
    [ -n "$1" ] && [ -n "$xwayland_display" ] &&
        tr '\0' ' ' 2>/dev/null <"/proc/$1/cmdline" | grep -q "^Xwayland $xwayland_display "
}
cleanup() {
    [ -n "$sway_pid" ] && kill "$sway_pid" 2>/dev/null && wait "$sway_pid" 2>/dev/null
    [ -n "$sway_x_pid" ] && kill "$sway_x_pid" 2>/dev/null && wait "$sway_x_pid" 2>/dev/null
    [ -n "$sway_two_pid" ] && kill "$sway_two_pid" 2>/dev/null && wait "$sway_two_pid" 2>/dev/null
    # Xwayland ends with its sway; make sure of it.
    if is_our_xwayland "$xwayland_pid"; then
        kill "$xwayland_pid" 2>/dev/null
        for _ in $(seq 100); do
            is_our_xwayland "$xwayland_pid" || break
            sleep 0.02
        done
    fi
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

# The program and its add-on where the unprivileged uid reaches them.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid="$user" --regid="$user" --clear-groups --)
fi
mkdir -p "$scratch/bin" "$scratch/run" "$scratch/run-x" "$scratch/run-two" "$scratch/config"
cp "$build/bin/moteswarm" "$scratch/bin/"
cp -r "$build/lib" "$scratch/"
chmod 700 "$scratch/run" "$scratch/run-x" "$scratch/run-two"
[ "$(id -u)" -eq 0 ] && chown -R $user:$user "$scratch"
program=$scratch/bin/moteswarm

# CPU of a process so far, in clock ticks (user + system).
ticks_of() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# measure KEY LABEL SERVERS ENV... : runs the program with ENV, as the user,
# and the options in run_options; SERVERS is NAME=PID[,NAME=PID...], the
# display servers whose CPU counts.
run_options=(--size "$size")
measure() {
    local key=$1 label=$2 server servers names=() pids=() before=() spent=()
    IFS=, read -r -a servers <<<"$3"
    shift 3
    local times real user_s sys_s memory="" i
    for server in "${servers[@]}"; do
        names+=("${server%%=*}")
        pids+=("${server#*=}")
        before+=("$(ticks_of "${server#*=}")")
    done
    rm -f "$scratch/memory"
    times=$({ TIMEFORMAT='%R %U %S'; time "${peak_memory[@]}" env -i PATH=/usr/bin:/bin HOME="$scratch" \
        XDG_CONFIG_HOME="$scratch/config" "$@" "${as_user[@]}" "$program" run --settings /dev/null --seed 1 \
        "${run_options[@]}" --frames "$frames" >/dev/null 2>"$scratch/run.err"; } 2>&1) || {
        echo "measure-wayland-cpu: the run failed: $(cat "$scratch/run.err")" >&2
        exit 1
    }
    for i in "${!pids[@]}"; do
        spent+=("${names[$i]}=$(($(ticks_of "${pids[$i]}") - ${before[$i]}))")
    done
    read -r real user_s sys_s <<<"$times"
    [ -s "$scratch/memory" ] && memory=", peak memory $(($(tail -1 "$scratch/memory") / 1024)) MiB"
    awk -v key="$key" -v label="$label" -v real="$real" -v user="$user_s" -v sys="$sys_s" \
        -v spent="${spent[*]}" -v hz="$ticks_per_second" -v memory="$memory" 'BEGIN {
        n = split(spent, parts, " "); server = 0; each = ""
        for (i = 1; i <= n; i++) {
            split(parts[i], pair, "="); server += pair[2]
            each = each sprintf("%s%s %.1f %%", i == 1 ? "" : ", ", pair[1], 100 * pair[2] / hz / real)
        }
        printf "%-30s program %5.1f %%, server %5.1f %%%s (%.1f s)%s\n",
            label, 100 * (user + sys) / real, 100 * server / hz / real, (n > 1 ? " (" each ")" : ""), real, memory
        printf "%s %f %f\n", key, (user + sys) / real, server / hz / real > "/dev/stderr"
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

# start_sway RUNTIME_DIR XWAYLAND [OUTPUTS]: a headless sway whose one output
# the window fills (or OUTPUTS of that size side by side), on a runtime
# directory of its own, ready once it has run the command of its
# configuration, which leaves its WAYLAND_DISPLAY and DISPLAY in
# RUNTIME_DIR/ready. Its pid is left in $started.
start_sway() {
    local dir=$1 outputs=${3:-1}
    cat >"$dir/sway.conf" <<CONF
swaybg_command -
xwayland $2
output HEADLESS-1 resolution $size
output HEADLESS-2 resolution $size position ${size%x*} 0
default_border none
exec sh -c 'echo "\$WAYLAND_DISPLAY \$DISPLAY" > $dir/ready.part && mv $dir/ready.part $dir/ready'
CONF
    env -i PATH=/usr/bin:/bin HOME="$scratch" XDG_RUNTIME_DIR="$dir" WLR_BACKENDS=headless \
        WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS="$outputs" "${as_user[@]}" \
        sway -c "$dir/sway.conf" \
        >"$dir/sway.log" 2>&1 &
    started=$!
    for _ in $(seq 500); do
        [ -s "$dir/ready" ] && break
        kill -0 "$started" 2>/dev/null || { cat "$dir/sway.log" >&2; exit 1; }
        sleep 0.02
    done
    [ -s "$dir/ready" ] || { echo "measure-wayland-cpu: sway did not start" >&2; exit 1; }
}

start_sway "$scratch/run" disable
sway_pid=$started
wayland_display=$scratch/run/$(cut -d' ' -f1 "$scratch/run/ready")

# X as a sway desktop gives it: sway's own Xwayland, whose window manager
# maps the program's window as any other. Started with sway ("force", not
# the lazy "enable") so that its start is not counted in the run and its
# pid is known before it; sway detaches it, so it is found by its display.
start_sway "$scratch/run-x" force
sway_x_pid=$started
read -r _ xwayland_display <"$scratch/run-x/ready"
if [ -z "$xwayland_display" ]; then
    echo "measure-wayland-cpu: sway started no Xwayland: $(cat "$scratch/run-x/sway.log")" >&2
    exit 1
fi
for _ in $(seq 500); do
    for proc in /proc/[0-9]*; do
        if is_our_xwayland "${proc#/proc/}"; then
            xwayland_pid=${proc#/proc/}
            break 2
        fi
    done
    sleep 0.02
done
if [ -z "$xwayland_pid" ]; then
    echo "measure-wayland-cpu: no Xwayland on $xwayland_display: $(cat "$scratch/run-x/sway.log")" >&2
    exit 1
fi

start_sway "$scratch/run-two" disable 2
sway_two_pid=$started
two_display=$scratch/run-two/$(cut -d' ' -f1 "$scratch/run-two/ready")

# An X server on a display it picks itself.
fifo=$scratch/displayfd
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 ${size}x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
xvfb_pid=$!
read -r number <"$fifo"

echo "machine: $(nproc) cores, L3 $(lscpu | awk -F: '/L3/ { gsub(/^ +/, "", $2); print $2 }'), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "moteswarm run at $size, default settings, $frames frames, per cent of one core:"
wayland=(XDG_RUNTIME_DIR="$scratch/run" WAYLAND_DISPLAY="$wayland_display")
measure native "Wayland (own client, wl_shm)" "sway=$sway_pid" "${wayland[@]}"
measure xvfb "X (Xvfb, XShm)" "Xvfb=$xvfb_pid" DISPLAY=":$number"
measure xwayland "X (XWayland in sway, XShm)" "Xwayland=$xwayland_pid,sway=$sway_x_pid" DISPLAY="$xwayland_display"
measure sdl "Wayland (SDL's window, wl_shm)" "sway=$sway_pid" "${wayland[@]}" SDL_VIDEODRIVER=wayland
# Xvfb composites nothing, sway every frame it shows: only the XWayland
# ratio sets like against like.
awk 'function ratios(way, name) {
        printf "native / %s: program %.2f, server %.2f, both %.2f\n", name, program["native"] / program[way],
            server["native"] / server[way], (program["native"] + server["native"]) / (program[way] + server[way])
    }
    { program[$1] = $2; server[$1] = $3 }
    END { ratios("xvfb", "Xvfb"); ratios("xwayland", "XWayland") }' "$scratch/figures"
echo "moteswarm run --fullscreen, every output $size, per cent of one core:"
run_options=(--fullscreen)
measure one "Wayland, one output" "sway=$sway_pid" "${wayland[@]}"
measure two "Wayland, two outputs" "sway=$sway_two_pid" XDG_RUNTIME_DIR="$scratch/run-two" \
    WAYLAND_DISPLAY="$two_display"
run_options=(--size "$size")
awk '{ program[$1] = $2; server[$1] = $3 }
    END {
        printf "two outputs / one: program %.2f, server %.2f, both %.2f (the aim: 2.00)\n", program["two"] / program["one"],
            server["two"] / server["one"], (program["two"] + server["two"]) / (program["one"] + server["one"])
    }' "$scratch/figures"
echo "what the running program maps:"
maps "Wayland (own client)" "${wayland[@]}"
maps "X (Xvfb)" DISPLAY=":$number"
maps "X (XWayland in sway)" DISPLAY="$xwayland_display"
maps "Wayland (SDL's window)" "${wayland[@]}" SDL_VIDEODRIVER=wayland
