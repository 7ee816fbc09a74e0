#!/usr/bin/env python3
# Cold start to the first painted frame of the entry page, and resident memory (PSS of the
# program and its web processes) once loaded: orvanta against the floor window, alternating
# runs in one session; prints medians and the ratios orvanta / floor.
import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import threading
import time


def tree_pss_kib(root_pid):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
            children.setdefault(ppid, []).append(int(entry))
        except (OSError, IndexError, ValueError):
            pass
    total, todo = 0, [root_pid]
    while todo:
        pid = todo.pop()
        todo.extend(children.get(pid, []))
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def one_run(command, close_tool, settle):
    home = tempfile.mkdtemp(prefix="orvanta-bench-")
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=f"{home}/data", XDG_CACHE_HOME=f"{home}/cache",
               XDG_CONFIG_HOME=f"{home}/config")
    env.pop("WEBKIT_INSPECTOR_SERVER", None)
    painted = threading.Event()
    start = time.monotonic()
    child = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)

    def read():
        for line in child.stdout:
            if "entry page painted" in line and not painted.is_set():
                painted.elapsed = time.monotonic() - start
                painted.set()

    threading.Thread(target=read, daemon=True).start()
    try:
        if not painted.wait(60):
            raise RuntimeError(f"{command[0]} did not paint within 60 s")
        time.sleep(settle)
        pss = tree_pss_kib(child.pid)
        subprocess.run([close_tool, "Orvanta", str(child.pid)], check=False)
        try:
            child.wait(10)
        except subprocess.TimeoutExpired:
            child.kill()
        return painted.elapsed * 1000, pss / 1024
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
        shutil.rmtree(home, ignore_errors=True)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--orvanta", required=True)
    p.add_argument("--floor", required=True)
    p.add_argument("--dist", required=True)
    p.add_argument("--close", required=True)
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--settle", type=float, default=1.5)
    a = p.parse_args()
    programs = {"orvanta": [a.orvanta], "floor": [a.floor, a.dist]}
    results = {name: [] for name in programs}
    one_run(programs["orvanta"], a.close, 0.2)  # warm the page cache for both
    one_run(programs["floor"], a.close, 0.2)
    for i in range(a.runs):
        order = ["orvanta", "floor"] if i % 2 == 0 else ["floor", "orvanta"]
        for name in order:
            results[name].append(one_run(programs[name], a.close, a.settle))
    med = {name: (statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs))
           for name, runs in results.items()}
    print(f"first paint of the entry page (median of {a.runs}): orvanta {med['orvanta'][0]:.0f} ms, "
          f"floor {med['floor'][0]:.0f} ms, ratio {med['orvanta'][0] / med['floor'][0]:.2f}")
    print(f"PSS after load (program + web processes): orvanta {med['orvanta'][1]:.1f} MiB, "
          f"floor {med['floor'][1]:.1f} MiB, ratio {med['orvanta'][1] / med['floor'][1]:.2f}")


if __name__ == "__main__":
    main()
