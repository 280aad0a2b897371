#!/usr/bin/env python3
"""The node build plays exactly like the desktop binary.

    tests/web/node_dump_test.py DESKTOP_BINARY NODE_PROGRAM [--levels 4,5,6] [--seeds 1,2,3]

For every level and seed: 30 s of a script that walks on the joystick, turns on the aiming
panel and fires in bursts, run headless by both; their dumps must be equal byte for byte. Then
the command line's answers: bad options, a bad script line, a failing event and --help give the
same exit status, standard output and standard error from both. One line per case; the last
line counts them. Exits 1 when a case differs.
"""
import argparse
import errno
import fcntl
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time


def play_script(level, seconds=30):
    """Next-level presses up to `level`, then `seconds` of walking, turning and firing."""
    lines = [f"0.{k} call LevelController FinishPlane ResultUIOnClick 1" for k in range(1, level)]
    lines += ["1.0 down 400 300 1", "1.0 down 1500 700 2", "1.5 press //FireButton 3"]
    firing = True
    for step in range(1, (seconds - 1) * 30):
        t = 1.0 + step / 30
        a = t * 0.7
        lines.append(f"{t:.4f} move {400 + int(120 * math.sin(a))} {300 + int(120 * math.cos(a))} 1")
        lines.append(f"{t:.4f} move {1500 + int(300 * math.sin(t * 0.4))} {700 + int(80 * math.sin(t * 0.9))} 2")
        # Bursts: three seconds held, half a second released.
        want = (t % 3.5) < 3.0
        if want != firing:
            lines.append(f"{t:.4f} {'press' if want else 'release'} //FireButton 3")
            firing = want
    lines += [f"{seconds} up 400 300 1", f"{seconds} up 1500 700 2"]
    return "\n".join(lines) + "\n"


def flock_free(path):
    """True when no one holds the desktop's lock on `path` (the lock is taken and let go here)."""
    with open(path, "a") as f:
        try:
            fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError as e:
            if e.errno in (errno.EWOULDBLOCK, errno.EAGAIN):
                return False
            raise
        fcntl.flock(f, fcntl.LOCK_UN)
        return True


def node_holds_lock(node, work):
    """Whether a node program holds its save folder's lock while it plays (waits up to 60 s)."""
    data = os.path.join(work, "data-holding")
    lock = os.path.join(data, "store.lock")
    player = subprocess.Popen(node + ["--headless", "--data-dir", data, "--until", "100000"], cwd=work,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and player.poll() is None:
            if os.path.exists(lock) and not flock_free(lock):
                return True
            time.sleep(0.05)
        return False
    finally:
        player.kill()
        player.wait()


SYNC_COUNTER = """
const fs = require("fs");
let count = 0;
for (const name of ["fsyncSync", "fdatasyncSync"]) {
  const sync = fs[name];
  fs[name] = function (...args) { ++count; return sync.apply(this, args); };
}
process.on("exit", () => fs.writeFileSync(process.env.BARRAGE_SYNC_COUNT, String(count)));
"""


def disk_syncs(node, work, name, args):
    """How many times the node program flushed a file to the disk in a run with `args`."""
    counter = os.path.join(work, "sync-counter.js")
    with open(counter, "w") as f:
        f.write(SYNC_COUNTER)
    out = os.path.join(work, f"syncs-{name}.txt")
    env = dict(os.environ, BARRAGE_SYNC_COUNT=out)
    subprocess.run([node[0], "--require", counter] + node[1:] + args, cwd=work, env=env,
                   capture_output=True, timeout=600, check=True)
    with open(out) as f:
        return int(f.read())


def run(command, cwd):
    done = subprocess.run(command, cwd=cwd, capture_output=True, timeout=600)
    return done.returncode, done.stdout, done.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("desktop")
    parser.add_argument("node_program")
    parser.add_argument("--levels", default="4,5,6")
    parser.add_argument("--seeds", default="1,2,3")
    options = parser.parse_args()
    desktop = [os.path.abspath(options.desktop)]
    node = ["node", os.path.abspath(options.node_program)]
    work = tempfile.mkdtemp(prefix="barrage-node-dump-")
    passed = failed = 0

    def report(ok, what):
        nonlocal passed, failed
        passed += ok
        failed += not ok
        print(f"{'ok  ' if ok else 'FAIL'} {what}", flush=True)

    try:
        for level in [int(x) for x in options.levels.split(",")]:
            script = os.path.join(work, f"level{level}.txt")
            with open(script, "w") as f:
                f.write(play_script(level))
            for seed in [int(x) for x in options.seeds.split(",")]:
                dumps = []
                for name, program in (("desktop", desktop), ("node", node)):
                    data = os.path.join(work, f"data-{name}-{level}-{seed}")
                    dump = os.path.join(work, f"dump-{name}-{level}-{seed}.json")
                    status, _, err = run(program + ["--headless", "--data-dir", data, "--seed", str(seed),
                                                    "--script", script, "--until", "30", "--dump", dump], work)
                    if status != 0:
                        print(f"  {name}: exit {status}: {err.decode(errors='replace').strip()}")
                    with open(dump, "rb") as f:
                        dumps.append(f.read())
                same = dumps[0] == dumps[1]
                report(same, f"level {level}, seed {seed}: node dump {'==' if same else '!='} desktop dump "
                             f"({len(dumps[0])} bytes)")

        bad_script = os.path.join(work, "bad.txt")
        with open(bad_script, "w") as f:
            f.write("0.5 tap //FireButton\nnot-a-time tap x\n")
        failing = os.path.join(work, "failing.txt")
        with open(failing, "w") as f:
            f.write("0.2 tap //NoSuchThing\n")
        broken = os.path.join(work, "broken")
        os.makedirs(os.path.join(broken, "scenes"))
        with open(os.path.join(broken, "scenes", "Gatling.json"), "w") as f:
            f.write('{"name": "Gatling", "children": [ {"name": 5} ]')
        cases = [
            ["--headless", "--content", broken, "--data-dir", "data-cl"],
            ["--help"],
            ["--headless", "--seed", "x"],
            ["--headless", "--until", "-1"],
            ["--headless", "--frobnicate"],
            ["--headless", "--scene", "NoSuchScene", "--data-dir", "data-cl"],
            ["--headless", "--script", bad_script, "--data-dir", "data-cl"],
            ["--headless", "--script", failing, "--data-dir", "data-cl"],
            ["--headless", "--content", os.path.join(work, "missing"), "--data-dir", "data-cl"],
        ]
        for args in cases:
            answers = [run(p + args, work) for p in (desktop, node)]
            same = answers[0] == answers[1]
            status = answers[0][0]
            detail = "" if same else f": desktop {answers[0]!r} vs node {answers[1]!r}"
            report(same, f"{' '.join(a.replace(work + '/', '') for a in args)}: the same exit status ({status}) "
                         f"and messages{detail}")

        # The save folder's lock, held here as a running desktop copy holds it.
        held = os.path.join(work, "data-held")
        os.makedirs(held)
        with open(os.path.join(held, "store.lock"), "a") as holder:
            fcntl.flock(holder, fcntl.LOCK_EX | fcntl.LOCK_NB)
            args = ["--headless", "--data-dir", held, "--until", "1"]
            answers = [run(p + args, work) for p in (desktop, node)]
        said = b"in use by another running copy of the game" in answers[1][2]
        same = answers[0] == answers[1] and answers[1][0] == 4 and said
        report(same, f"a save folder another copy holds: node plays without saving and says so, as the desktop "
                     f"does (exit {answers[1][0]}){'' if same else f': desktop {answers[0]!r} vs node {answers[1]!r}'}")
        report(node_holds_lock(node, work), "the node program holds its save folder's lock while it plays")

        # Saves reach the disk; a frame that stores nothing flushes nothing.
        play = os.path.join(work, "play.txt")
        with open(play, "w") as f:
            f.write(play_script(4))
        played = disk_syncs(node, work, "played", ["--headless", "--data-dir", "data-played", "--script", play,
                                                   "--until", "30"])
        idle = disk_syncs(node, work, "idle", ["--headless", "--data-dir", "data-idle", "--until", "30"])
        report(played > 0 and idle <= 10, f"disk syncs: {played} in 30 s of play, {idle} in 30 s of standing "
                                          f"still (1800 frames; at most 10 wanted)")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
