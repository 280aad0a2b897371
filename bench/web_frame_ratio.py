#!/usr/bin/env python3
"""The cost of a game frame in the node build against the desktop binary, in the same run.

    bench/web_frame_ratio.py [--build build] [--levels 7] [--core 1] [--runs 5]
                             [--skip 10] [--seconds 60] [--node-tiering]

Both programs play the same level, seed and script headless (walking on the joystick, turning
on the aiming panel, firing in bursts for the whole run), pinned to one core with taskset, the
two interleaved round after round. Each run writes every frame's wall time
(BARRAGE_FRAME_TIMES, see src/app/FrameTimes.h); the frames of the first `--skip` seconds (the
level's loading, the first compiling) are left out. A run's figure is the median of its frames
(a frame that another process on the core interrupted does not move it) and the mean; the
program's figure the lowest of its runs. Node compiles the whole wasm with its optimising
compiler at the start (--no-wasm-dynamic-tiering), so the frames are timed in the code a page
runs once warm; --node-tiering keeps node's default, where the quick first code is replaced while
the game runs. Level 7 is the heaviest (most bodies and contacts).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
import node_dump_test  # noqa: E402  (the script the node-vs-desktop test plays)

FRAMES_PER_SECOND = 60


def frame_times(command, work):
    """Runs the command with a fresh save folder; each frame's wall time in microseconds."""
    data, times = os.path.join(work, "data"), os.path.join(work, "frames.txt")
    shutil.rmtree(data, ignore_errors=True)
    env = dict(os.environ, BARRAGE_FRAME_TIMES=times)
    done = subprocess.run(command + ["--data-dir", data], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE)
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)}: exit {done.returncode}: {done.stderr.decode(errors='replace').strip()}")
    with open(times) as f:
        return [int(line) for line in f]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--levels", default="7")
    parser.add_argument("--core", default="1")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--skip", type=int, default=10)
    parser.add_argument("--seconds", type=int, default=60)
    parser.add_argument("--node-tiering", action="store_true")
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    tiering = [] if options.node_tiering else ["--no-wasm-dynamic-tiering"]
    programs = {"native": [os.path.join(build, "barrage")],
                "wasm": ["node"] + tiering + [os.path.join(build, "web-node", "barrage.js")]}
    work = tempfile.mkdtemp(prefix="barrage-frame-ratio-")
    worst = 0.0
    try:
        for level in [int(x) for x in options.levels.split(",")]:
            script = os.path.join(work, "script.txt")
            with open(script, "w") as f:
                f.write(node_dump_test.play_script(level, options.seconds))
            medians = {name: [] for name in programs}
            means = {name: [] for name in programs}
            for _ in range(options.runs):
                for name, program in programs.items():
                    command = ["taskset", "-c", options.core] + program + [
                        "--headless", "--seed", "1", "--script", script, "--until", str(options.seconds)]
                    timed = frame_times(command, work)[options.skip * FRAMES_PER_SECOND:]
                    medians[name].append(statistics.median(timed))
                    means[name].append(statistics.fmean(timed))
            median = {name: min(v) for name, v in medians.items()}
            mean = {name: min(v) for name, v in means.items()}
            ratio = median["wasm"] / median["native"]
            worst = max(worst, ratio)
            print(f"level {level}: median frame native {median['native']:.0f} us, wasm (node) "
                  f"{median['wasm']:.0f} us, ratio {ratio:.2f}; mean native {mean['native']:.0f} us, "
                  f"wasm {mean['wasm']:.0f} us, ratio {mean['wasm'] / mean['native']:.2f} "
                  f"(frames {options.skip * FRAMES_PER_SECOND}-{options.seconds * FRAMES_PER_SECOND}, "
                  f"lowest of {options.runs} runs, core {options.core}"
                  f"{', node tiering' if options.node_tiering else ''})", flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"highest ratio of medians {worst:.2f}")


if __name__ == "__main__":
    main()
