#!/usr/bin/env python3
"""Benchmark of the suite against the tools analysts would use instead.

Generates its workloads deterministically in bench/work/, runs every job with
our program and, alternating with it in the same run, with each peer found on
the machine (R, scipy, datamash, tr/paste/awk), and prints a markdown table
of median wall times, ratios and peak memory. `make bench` runs it and
writes the table to bench/RESULTS.md as well.

usage: bench/run.py BINDIR [--quick] [--only SUBSTRING]
"""
import os
import platform
import random
import resource
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
WORK = os.path.join(HERE, "work")
PYTHON = "/usr/bin/python3"   # Debian's, where python3-scipy installs


def have(cmd):
    return shutil.which(cmd) is not None


def have_scipy():
    return os.path.exists(PYTHON) and subprocess.call(
        [PYTHON, "-c", "import scipy.stats"], stderr=subprocess.DEVNULL) == 0


def run_once(argv, stdin_path, shell=False):
    """Wall time (s) and peak memory (KiB) of one run; output is discarded."""
    fin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    start = time.perf_counter()
    if shell:
        argv = ["/bin/sh", "-c", argv]
    pid = os.posix_spawn(argv[0], argv, os.environ,
                         file_actions=[(os.POSIX_SPAWN_DUP2, fin.fileno() if stdin_path else os.open(os.devnull, os.O_RDONLY), 0),
                                       (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)])
    _, status, usage = os.wait4(pid, 0)
    elapsed = time.perf_counter() - start
    if stdin_path:
        fin.close()
    if os.waitstatus_to_exitcode(status) not in (0, 1):
        raise RuntimeError("command failed: %s" % (argv,))
    return elapsed, usage.ru_maxrss


def output_of(argv, stdin_path, shell=False):
    with open(stdin_path, "rb") if stdin_path else open(os.devnull, "rb") as fin:
        if shell:
            return subprocess.run(argv, shell=True, stdin=fin, capture_output=True).stdout
        return subprocess.run(argv, stdin=fin, capture_output=True).stdout


def measure(variants, stdin_path, runs):
    """Runs the variants in turn, `runs` rounds; median time and peak memory."""
    times = {name: [] for name, _, _ in variants}
    peak = {name: 0 for name, _, _ in variants}
    for _ in range(runs):
        for name, argv, shell in variants:
            t, rss = run_once(argv, stdin_path, shell)
            times[name].append(t)
            peak[name] = max(peak[name], rss)
    return {name: (statistics.median(times[name]), peak[name]) for name in times}


def fmt_time(t):
    return "%.1f ms" % (t * 1000) if t < 10 else "%.2f s" % t


# ---- workloads -------------------------------------------------------------

def write(name, text):
    path = os.path.join(WORK, name)
    if not os.path.exists(path):
        with open(path, "w") as f:
            f.write(text)
    return path


def make_workloads():
    os.makedirs(WORK, exist_ok=True)
    rng = random.Random(20261213)
    w = {}
    w["lines2m"] = os.path.join(WORK, "lines2m.txt")
    if not os.path.exists(w["lines2m"]):
        with open(w["lines2m"], "w") as f:
            for i in range(1, 2_000_001):
                f.write("line %d of the long file\n" % i)
    w["words10m"] = os.path.join(WORK, "words10m.txt")
    if not os.path.exists(w["words10m"]):
        with open(w["words10m"], "w") as f:
            line = []
            for i in range(10_000_000):
                line.append(str(rng.randrange(1000)))
                if len(line) == 13:
                    f.write(" ".join(line) + "\n")
                    line = []
            f.write(" ".join(line) + "\n")
    return w


# ---- jobs --------------------------------------------------------------------

def jobs(bindir, w, quick):
    """Each job: title, stdin file, rounds, our command, peers [(name, cmd, shell, note)]."""
    j = []
    floor = os.path.join(WORK, "floor")
    for prog in ("tailcalc", "pairorder", "grouporder", "pickrow", "gridify"):
        path = os.path.join(bindir, prog)
        if os.path.exists(path):
            j.append(("start-up: %s -V" % prog, None, 41 if not quick else 11,
                      [path, "-V"], [("static no-op (floor)", [floor], False, "")]))
    pickrow = os.path.join(bindir, "pickrow")
    if os.path.exists(pickrow):
        awk = shutil.which("awk")
        j.append(("pickrow: line 32767 of 2M lines", w["lines2m"], 41 if not quick else 11,
                  [pickrow, "32767"],
                  [("floor", [floor], False, "does nothing"),
                   ("awk 'NR==32767{print;exit}'", [awk, "NR==32767{print;exit}"], False, "")]))
        j.append(("pickrow: lines 5, 1000, 32767", w["lines2m"], 41 if not quick else 11,
                  [pickrow, "5", "1000", "32767"],
                  [("awk (prints in file order)", [awk, "NR==5||NR==1000{print} NR==32767{print;exit}"], False, "")]))
        j.append(("pickrow: range 1-1000", w["lines2m"], 41 if not quick else 11,
                  [pickrow, "1-1000"],
                  [("sed -n 1,1000p\\;1000q", [shutil.which("sed"), "-n", "1,1000p;1000q"], False, "")]))
    gridify = os.path.join(bindir, "gridify")
    if os.path.exists(gridify):
        j.append(("gridify: 10M words into 5 columns", w["words10m"], 5 if not quick else 3,
                  [gridify, "5"],
                  [("tr -s ' \\n' '\\n' | paste - - - - -", "tr -s ' \\n' '\\n' | paste - - - - -", True, "")]))
    return j


def main():
    args = sys.argv[1:]
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    bindir = os.path.abspath(args[0])
    quick = "--quick" in args
    only = args[args.index("--only") + 1] if "--only" in args else ""
    w = make_workloads()
    floor = os.path.join(WORK, "floor")
    if not os.path.exists(floor):
        subprocess.check_call(["g++", "-O2", "-static", "-o", floor, os.path.join(HERE, "floor.cpp")])
    out = []
    out.append("Machine: %s, %d cores, %s; %s" % (platform.machine(), os.cpu_count(),
               platform.platform(), time.strftime("%Y-%m-%d")))
    out.append("")
    out.append("| job | ours | peer | peer time | peer / ours | our peak memory | peer peak memory | note |")
    out.append("|---|---|---|---|---|---|---|---|")
    for title, stdin_path, rounds, ours, peers in jobs(bindir, w, quick):
        if only and only not in title:
            continue
        variants = [("ours", ours, False)] + [(name, cmd, shell) for name, cmd, shell, _ in peers]
        result = measure(variants, stdin_path, rounds)
        t_ours, m_ours = result["ours"]
        for name, cmd, shell, note in peers:
            t, m = result[name]
            out.append("| %s | %s | %s | %s | %.2f | %d KiB | %d KiB | %s |" % (
                title, fmt_time(t_ours), name, fmt_time(t), t / t_ours, m_ours, m, note))
        print(out[-1], flush=True)
    text = "\n".join(out) + "\n"
    with open(os.path.join(HERE, "RESULTS.md"), "w") as f:
        f.write("# Benchmark results\n\nWritten by `make bench` (bench/run.py); medians of alternating runs.\n\n" + text)
    print(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
