"""The table of scripts/measure-speed.sh: medians of its before-R-S.json and
after-R-S.json benchmark results (round R, scene S), the median of the ratio
within each pair, and whether each target holds. The targets were set against
one revision, the one where the speed work started: a comparison with any
other before has none, and says so.

Usage: speed_table.py RESULTS_DIR BEFORE_COMMIT"""
import glob
import json
import os
import re
import statistics
import sys


def runs(directory, which):
    """Benchmark name -> {round: result}."""
    out = {}
    def round_and_scene(path):
        return [int(n) for n in os.path.basename(path)[len(which) + 1:-len(".json")].split("-")]

    # Scene by scene in the benchmark's order: the file names number them.
    paths = glob.glob(os.path.join(directory, which + "-*.json"))
    for path in sorted(paths, key=lambda p: round_and_scene(p)[::-1]):
        run = round_and_scene(path)[0]
        with open(path) as f:
            for b in json.load(f)["benchmarks"]:
                if b.get("error_occurred"):
                    sys.exit("measure-speed: %s failed in %s: %s" % (b["name"], path, b.get("error_message")))
                # A scene timed over a set number of frames carries it in its name.
                out.setdefault(re.sub(r"/iterations:\d+$", "", b["name"]), {})[run] = b
    return out


def ms(b):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return b["cpu_time"] * scale


# The commit the targets were set against.
TARGETS_BEFORE = "20e5727f5bda269811a20e4f8b08e733bf0d730a"


def target(name):
    """(at most this x before, or within this x byte limit) for a scene against
    TARGETS_BEFORE; None where there is none."""
    if name.startswith("frame/heavy_1920x1080/direct/"):
        return 0.35, 2
    if name.startswith("frame/heavy_1920x1080/view/"):
        return 0.4, 3
    if name.startswith("frame/heavy_1920x1080/blend/"):
        low_bits = name.endswith(("/RGB16", "/RGB15", "/RGBA15"))
        return (0.2 if low_bits else 0.3), 4
    if name.startswith("frame/default_1024x768/"):
        return 0.6, None
    return None


def main():
    directory, before_commit = sys.argv[1], sys.argv[2]
    targets = target if before_commit == TARGETS_BEFORE else (lambda name: None)
    before, after = runs(directory, "before"), runs(directory, "after")
    print("%-36s %10s %10s %7s %9s %8s  %s" % ("scene", "before ms", "after ms", "after/", "limit ms", "x limit", "target"))
    print("%-36s %10s %10s %7s %9s %8s" % ("", "", "", "before", "", ""))
    failed = 0
    for name in after:
        pairs = after[name]
        a = list(pairs.values())
        b = before.get(name, {})
        after_ms = statistics.median(ms(x) for x in a)
        before_ms = statistics.median(ms(x) for x in b.values()) if b else float("nan")
        # Within a pair both builds ran on the same load.
        paired = [ms(x) / ms(b[run]) for run, x in pairs.items() if run in b]
        ratio = statistics.median(paired) if paired else float("nan")
        if name.startswith("step/"):
            # Against the pair loop in the same run, whatever the revision.
            faster = statistics.median(x["x_faster"] for x in a)
            ok = faster >= 3
            failed += not ok
            print("%-36s %10.3f %10.3f %7.2f %9s %8s  %s" % (name, before_ms, after_ms, ratio, "", "",
                "%.1f x the pair loop (at least 3): %s" % (faster, "holds" if ok else "MISSED")))
            continue
        if any("byte_limit_ms" not in x for x in a):
            # A scene that counts no bytes (the attraction, the paced frames).
            print("%-36s %10.3f %10.3f %7.2f" % (name, before_ms, after_ms, ratio))
            continue
        limit_ms = statistics.median(x["byte_limit_ms"] for x in a)
        x_limit = statistics.median(x["x_byte_limit"] for x in a)
        t = targets(name)
        verdict = ""
        if t is not None:
            most, within = t
            ok = ratio <= most or (within is not None and x_limit <= within)
            failed += not ok
            verdict = "%s x before%s: %s" % (most, "" if within is None else " or %s x limit" % within,
                "holds" if ok else "MISSED")
        print("%-36s %10.3f %10.3f %7.2f %9.3f %8.2f  %s" % (name, before_ms, after_ms, ratio, limit_ms, x_limit, verdict))
    verdict = "every target holds" if failed == 0 else "%d targets missed" % failed
    if before_commit != TARGETS_BEFORE:
        # Only the step's, which is against the pair loop in the same run.
        verdict = "no frame targets against %s, which were set against %s; the step's %s" % (
            before_commit[:12], TARGETS_BEFORE[:7], "holds" if failed == 0 else "is missed")
    print("medians of %d pairs of runs each; %s" % (len(next(iter(after.values()))), verdict))


main()
