#!/usr/bin/env python3
"""The cost of a game frame in the node build against the desktop binary, in the same run.

    bench/web_frame_ratio.py [--build build] [--levels 4] [--core 1] [--runs 5]
                             [--short 10] [--long 60]

Both programs play the same level, seed and script headless (walking on the joystick, turning
on the aiming panel, firing in bursts for the whole run), pinned to one core with taskset. A
frame's cost is the processor time of a run to `--long` seconds less that of a run to `--short`
seconds, over the frames between: start-up, content loading and node's first compiling of the
wasm cancel out, and what remains is the play itself, after the first seconds in which node
moves the hot functions to its optimising compiler. Processor time (user + system, from the
kernel's accounting of the child) rather than wall time, so that waiting for a busy core does
not count; the best of `--runs` rounds, the four programs interleaved in each round.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
import node_dump_test  # noqa: E402  (the script the node-vs-desktop test plays)

FRAMES_PER_SECOND = 60


def cpu_seconds(command, data):
    """Runs the command with a fresh save folder; its processor time in seconds."""
    shutil.rmtree(data, ignore_errors=True)
    child = subprocess.Popen(command + ["--data-dir", data], stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    error = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(command)}: exit {os.waitstatus_to_exitcode(status)}: {error.strip()}")
    return usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--levels", default="4")
    parser.add_argument("--core", default="1")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--short", type=int, default=10)
    parser.add_argument("--long", type=int, default=60)
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    programs = {"native": [os.path.join(build, "barrage")],
                "wasm": ["node", os.path.join(build, "web-node", "barrage.js")]}
    work = tempfile.mkdtemp(prefix="barrage-frame-ratio-")
    worst = 0.0
    try:
        for level in [int(x) for x in options.levels.split(",")]:
            script = os.path.join(work, "script.txt")
            with open(script, "w") as f:
                f.write(node_dump_test.play_script(level, options.long))
            best = {}
            for _ in range(options.runs):
                for name, program in programs.items():
                    for until in (options.short, options.long):
                        command = ["taskset", "-c", options.core] + program + [
                            "--headless", "--seed", "1", "--script", script, "--until", str(until)]
                        spent = cpu_seconds(command, os.path.join(work, "data"))
                        key = (name, until)
                        best[key] = min(best.get(key, spent), spent)
            frames = (options.long - options.short) * FRAMES_PER_SECOND
            per_frame = {name: (best[(name, options.long)] - best[(name, options.short)]) / frames * 1e6
                         for name in programs}
            ratio = per_frame["wasm"] / per_frame["native"]
            worst = max(worst, ratio)
            print(f"level {level}: native {per_frame['native']:.1f} us/frame, wasm (node) "
                  f"{per_frame['wasm']:.1f} us/frame, ratio {ratio:.2f} "
                  f"(frames {options.short * FRAMES_PER_SECOND}-{options.long * FRAMES_PER_SECOND}, "
                  f"best of {options.runs}, core {options.core})", flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"highest ratio {worst:.2f}")


if __name__ == "__main__":
    main()
