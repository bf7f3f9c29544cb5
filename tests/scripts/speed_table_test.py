"""The speed table judges the frames against their targets only for the
revision the targets were set against; the step against the pair loop of the
same run, whatever the revision."""
import json
import os
import subprocess
import sys
import tempfile

TABLE = sys.argv[1]
TARGETS_BEFORE = "20e5727f5bda269811a20e4f8b08e733bf0d730a"
OTHER = "248b6d5aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"


def frame(name, ms):
    # A heavy direct frame at half its before's time: 0.5 x before misses 0.35
    # and its 3 x byte limit misses 2.
    return {"name": name, "time_unit": "ms", "cpu_time": ms, "byte_limit_ms": ms / 3, "x_byte_limit": 3}


def table(before_commit, step_faster):
    with tempfile.TemporaryDirectory() as results:
        scene = "frame/heavy_1920x1080/direct/RGB32"
        for which, ms in (("before", 2.0), ("after", 1.0)):
            step = {"name": "step/512_sparks", "time_unit": "us", "cpu_time": 50.0, "x_faster": step_faster}
            with open(os.path.join(results, f"{which}-1-0.json"), "w") as f:
                json.dump({"benchmarks": [frame(scene, ms), step]}, f)
        return subprocess.run([sys.executable, TABLE, results, before_commit], check=True, capture_output=True,
                              text=True).stdout


failures = []
for before_commit, step_faster, verdict in (
        (TARGETS_BEFORE, 4.0, "1 targets missed"),
        (OTHER, 4.0, "no frame targets against 248b6d5aaaaa, which were set against 20e5727; the step's holds"),
        (OTHER, 2.0, "the step's is missed")):
    out = table(before_commit, step_faster)
    if verdict not in out.splitlines()[-1]:
        failures.append(f"against {before_commit[:7]}, step {step_faster}: expected '{verdict}' in\n{out}")
    if before_commit != TARGETS_BEFORE and "MISSED" in out.replace("pair loop (at least 3): MISSED", ""):
        failures.append(f"a frame judged against {before_commit[:7]}:\n{out}")
if failures:
    sys.exit("\n".join(failures))
