"""What a screen-saver hack costs, run as the daemon runs it: on a window of
an X server of this script's own, handed over in $XSCREENSAVER_WINDOW, for a
number of seconds, then ended with SIGTERM. Used by scripts/measure-hack-cpu.sh.

For each run: the hack's CPU (user + system, from wait4, so all of its
threads until it exits) and the X server's over the same time, as a per cent
of one core; the time from exec to the first change in the window (the X
server's Damage extension reports it); the libraries mapped and the largest
resident size; and whatever processes the hack left behind, which this
script adopts (it is a subreaper), names and ends."""

import ctypes
import ctypes.util
import os
import select
import signal
import statistics
import subprocess
import sys
import tempfile
import time

PR_SET_CHILD_SUBREAPER = 36
TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def children_of_this():
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            if int(fields[1]) == os.getpid():
                with open(f"/proc/{name}/cmdline", "rb") as f:
                    found.append((int(name), f.read().replace(b"\0", b" ").decode(errors="replace").strip()))
        except (FileNotFoundError, ProcessLookupError):
            pass
    return found


def peak_rss_mb(pid):
    # Not wait4's ru_maxrss, which counts the forked copy of this script
    # that ran before the exec.
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def libraries_of(pid):
    names = set()
    with open(f"/proc/{pid}/maps") as f:
        for line in f:
            path = line.split()[-1] if len(line.split()) >= 6 else ""
            if ".so" in os.path.basename(path):
                names.add(path)
    return len(names)


class Xvfb:
    """An X server on a display it picks itself, pinned to `cores`."""

    def __init__(self, screen, cores):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["taskset", "-c", cores, "Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{screen}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip():
            self.stop()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()

    def stop(self):
        self.process.terminate()
        self.process.wait()


class FirstChange:
    """Waits for the first drawing on a window, through Damage."""

    def __init__(self, display, window):
        x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.damage = ctypes.CDLL(ctypes.util.find_library("Xdamage"))
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11 = x11
        self.d = x11.XOpenDisplay(display.encode())
        if not self.d:
            raise RuntimeError("cannot open " + display)
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        self.damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
        if not self.damage.XDamageQueryExtension(self.d, ctypes.byref(event_base), ctypes.byref(error_base)):
            raise RuntimeError("the X server has no Damage")
        self.damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        self.damage.XDamageCreate.restype = ctypes.c_ulong
        report_non_empty = 3
        damage = self.damage.XDamageCreate(self.d, window, report_non_empty)
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
        self.fd = x11.XConnectionNumber(self.d)
        x11.XPending.argtypes = [ctypes.c_void_p]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        # A new damage object reports the window's whole area at once; that
        # is not a change, and is let go.
        x11.XSync(self.d, 0)
        self.damage.XDamageSubtract.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
        self.damage.XDamageSubtract(self.d, damage, 0, 0)
        x11.XSync(self.d, 0)
        event = ctypes.create_string_buffer(192)
        while x11.XPending(self.d) > 0:
            x11.XNextEvent(self.d, event)

    def wait(self, deadline):
        """The monotonic time of the first change, or None by the deadline."""
        event = ctypes.create_string_buffer(192)
        while True:
            if self.x11.XPending(self.d) > 0:
                self.x11.XNextEvent(self.d, event)
                return time.monotonic()
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            select.select([self.fd], [], [], left)

    def close(self):
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay(self.d)


def run_once(screen, cores, window_tool, seconds, command):
    server = Xvfb(screen, cores)
    try:
        env = dict(os.environ, DISPLAY=server.display)
        window = subprocess.run([window_tool, "create", screen], env=env, check=True, capture_output=True,
                                text=True).stdout.split()[0]
        env["XSCREENSAVER_WINDOW"] = window
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        with tempfile.TemporaryDirectory() as config:
            env["XDG_CONFIG_HOME"] = config
            watch = FirstChange(server.display, int(window, 16))
            server_before = cpu_seconds(server.process.pid)
            started = time.monotonic()
            hack = subprocess.Popen(["taskset", "-c", cores] + command, env=env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
            changed = watch.wait(started + seconds)
            watch.close()
            time.sleep(max(0.0, started + seconds / 2 - time.monotonic()))
            libraries = libraries_of(hack.pid)
            time.sleep(max(0.0, started + seconds - time.monotonic()))
            server_after = cpu_seconds(server.process.pid)
            ended = time.monotonic()
            rss = peak_rss_mb(hack.pid)
            hack.send_signal(signal.SIGTERM)
            term_sent = time.monotonic()
            _, status, usage = os.wait4(hack.pid, 0)
            hack.returncode = os.waitstatus_to_exitcode(status)
            gone = time.monotonic()
        left = children_of_this()
        for pid, _ in left:
            if pid != server.process.pid:
                os.kill(pid, signal.SIGKILL)
                os.waitpid(pid, 0)
        left = [c for c in left if c[0] != server.process.pid]
    finally:
        server.stop()
    wall = ended - started
    return {
        "hack": 100 * (usage.ru_utime + usage.ru_stime) / wall,
        "server": 100 * (server_after - server_before) / wall,
        "first_ms": None if changed is None else 1000 * (changed - started),
        "libraries": libraries,
        "rss_mb": rss,
        "exit": hack.returncode,
        "term_ms": 1000 * (gone - term_sent),
        "left": left,
    }


def describe(label, r):
    first = "  none" if r["first_ms"] is None else f"{r['first_ms']:6.1f}"
    left = "; left behind: " + ", ".join(f"{p} {c}" for p, c in r["left"]) if r["left"] else ""
    print(f"  {label:<44} hack {r['hack']:5.2f} %  server {r['server']:5.2f} %  sum {r['hack'] + r['server']:5.2f} %"
          f"  first change {first} ms  {r['libraries']:3d} libs  RSS {r['rss_mb']:5.1f} MB"
          f"  SIGTERM: exit {r['exit']} after {r['term_ms']:3.0f} ms{left}", flush=True)


def compare(title, screen, cores, window_tool, seconds, rounds, commands, base):
    """Runs each of `commands` (label, command) once a round, each round in
    an order turned by one from the last's, and prints each run and the
    medians, with each one's sum (hack + server) over `base`'s in the same
    round."""
    print(title, flush=True)
    results = {label: [] for label, _ in commands}
    ratios = {label: [] for label, _ in commands if label != base}
    for r in range(rounds):
        order = commands[r % len(commands):] + commands[:r % len(commands)]
        got = {}
        for label, command in order:
            got[label] = run_once(screen, cores, window_tool, seconds, command)
            results[label].append(got[label])
            describe(f"round {r + 1}, {label}", got[label])
        base_sum = got[base]["hack"] + got[base]["server"]
        for label in ratios:
            ratios[label].append((got[label]["hack"] + got[label]["server"]) / base_sum)
    for label, runs in results.items():
        firsts = [x["first_ms"] for x in runs if x["first_ms"] is not None]
        print(f"  median {label:<37} hack {statistics.median(x['hack'] for x in runs):5.2f} %"
              f"  server {statistics.median(x['server'] for x in runs):5.2f} %"
              f"  sum {statistics.median(x['hack'] + x['server'] for x in runs):5.2f} %"
              f"  first change {statistics.median(firsts) if firsts else float('nan'):6.1f} ms"
              f"  left behind {sum(len(x['left']) for x in runs)}")
    for label, values in ratios.items():
        print(f"  ratio of sums, {label} / {base}: median {statistics.median(values):.2f}"
              f" (rounds: {', '.join(f'{x:.2f}' for x in values)})", flush=True)
    return results


def hack_ways(hack, settings):
    """The hack choosing its way, and forced either way."""
    return [("moteswarm, chosen", hack + settings), ("moteswarm --direct", hack + settings + ["--direct"]),
            ("moteswarm --no-direct", hack + settings + ["--no-direct"])]


def main():
    build, seconds, rounds, cores, attraction = sys.argv[1], float(sys.argv[2]), int(sys.argv[3]), sys.argv[4], \
        sys.argv[5]
    program = os.path.join(build, "bin", "moteswarm")
    window_tool = os.path.join(build, "tests", "host", "e2e", "x_window")
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    hack = [program, "--root", "--settings", "/dev/null"]
    with open("/proc/loadavg") as f:
        load = f.read().split()[:3]
    print(f"{seconds:g} s a run, {rounds} rounds, on cores {cores} of {os.cpu_count()}; load before: "
          f"{' '.join(load)}", flush=True)
    heavy = ["--num-sparks", "512", "--trail-length", "128"]
    for screen in ("1024x768", "1920x1080", "3840x2160"):
        commands = hack_ways(hack, [])
        if attraction:
            commands.append(("attraction", [attraction, "--root"]))
        compare(f"{screen}, default settings, the way chosen and both forced"
                + (", against attraction:" if attraction else ":"), screen, cores, window_tool, seconds, rounds,
                commands, "attraction" if attraction else "moteswarm --no-direct")
    if not attraction:
        print("attraction is not installed (package xscreensaver-data-extra): no ratios to it")
    for screen in ("1024x768", "1920x1080", "3840x2160"):
        compare(f"{screen}, 512 sparks, trails of 128, the way chosen and both forced:", screen, cores, window_tool,
                seconds, rounds, hack_ways(hack, heavy), "moteswarm, chosen")
    peers = [(name, [os.path.join(os.path.dirname(attraction), name), "--root"])
             for name in ("xrayswarm", "galaxy", "pyro", "fireworkx")
             if attraction and os.access(os.path.join(os.path.dirname(attraction), name), os.X_OK)]
    if peers:
        compare("1920x1080, default settings, other swarms and sparks:", "1920x1080", cores, window_tool, seconds,
                rounds, [("moteswarm, chosen", hack)] + peers, "moteswarm, chosen")


if __name__ == "__main__":
    main()
