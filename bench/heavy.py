#!/usr/bin/env python3
"""tailcalc's heaviest requests, slowest first.

Sweeps the requests whose critical values cost most: samples of 32767 draws
(seed 1) at large degrees of freedom, F with one or two denominator degrees
of freedom over a grid of numerator degrees of freedom, and single critical
values down to the smallest probability a request can give. Each is run
through bench/timer (standard output to /dev/null) ROUNDS times; the table
gives the median CPU time, slowest first, and marks those over the target
of 0.1 s. With --callgrind N the N slowest are also counted in instructions
(valgrind's callgrind, which the machine's load does not move).

usage: bench/heavy.py BINDIR [--rounds R] [--callgrind N] [--quick] [--write FILE]
  --rounds R     runs of each request (default 3; 1 with --quick)
  --callgrind N  instruction counts of the N slowest (default 0)
  --quick        a smaller grid of F numerator degrees of freedom
  --write FILE   also writes the table to FILE (markdown)
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile

import run
import workloads

TARGET = 0.1  # seconds of CPU
SEED = "1"
N = "32767"

# Degrees of freedom of F's numerator with one denominator degree of freedom,
# where the cost grows with df1; every df1 would take hours, this grid
# follows the growth and the thresholds (400 in all switches on the
# incomplete beta bounds).
F1_GRID = (1, 2, 3, 5, 10, 30, 100, 200, 398, 399, 400, 401, 1000, 2000, 4000, 6000, 8000,
           12000, 16000, 20000, 24000, 28000, 32766, 32767)
F1_QUICK = (1, 10, 399, 400, 2000, 8000, 20000, 32767)
# Probabilities of the single critical values, as a request writes them:
# 1e-15, 1e-100, 1e-300, and the smallest double.
SMALL_P = ("0.1e-14", "0.1e-99", "0.1e-299", "0.5e-323")


def requests(quick):
    """(label, argv after the program) of every request swept."""
    out = []
    for words in (["x", "32767"], ["x", "16000"], ["x", "4097"], ["x", "1000"], ["x", "399"],
                  ["x", "100"], ["x", "39"], ["t", "32767"],
                  ["t", "4097"], ["f", "32767", "32767"], ["f", "32767", "2"], ["f", "1", "32767"]):
        out.append(["-s", SEED, "r"] + words + [N])
    for df1 in (F1_QUICK if quick else F1_GRID):
        out.append(["-s", SEED, "r", "f", str(df1), "1", N])
    for words in (["x", "32767"], ["x", "1"], ["t", "32767"], ["t", "1"], ["f", "32767", "32767"],
                  ["f", "32767", "1"], ["f", "1", "32767"]):
        for p in SMALL_P:
            out.append(["c"] + words + [p])
    return [(" ".join(a), a) for a in out]


def cpu_time(prog, args, rounds):
    times = []
    for _ in range(rounds):
        line = subprocess.run([run.TIMER, "-q", "-o", "/dev/null", prog] + args,
                              capture_output=True, text=True).stdout.split()
        if int(line[3]) != 0:
            raise RuntimeError("%s %s: exit status %s" % (prog, " ".join(args), line[3]))
        times.append(float(line[1]))
    return statistics.median(times)


def instructions(prog, args):
    """callgrind's total of instructions, or None without valgrind."""
    with tempfile.TemporaryDirectory() as tmp:
        p = subprocess.run(["valgrind", "--tool=callgrind",
                            "--callgrind-out-file=" + os.path.join(tmp, "out"), prog] + args,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        m = re.search(r"Collected : (\d+)", p.stderr) or re.search(r"refs:\s+([\d,]+)", p.stderr)
        return int(m.group(1).replace(",", "")) if m else None


def main():
    args = sys.argv[1:]
    if not args or args[0].startswith("-"):
        print(__doc__, file=sys.stderr)
        return 2
    prog = os.path.join(os.path.abspath(args[0]), "tailcalc")
    quick = "--quick" in args
    rounds = int(args[args.index("--rounds") + 1]) if "--rounds" in args else (1 if quick else 3)
    counted = int(args[args.index("--callgrind") + 1]) if "--callgrind" in args else 0
    os.makedirs(workloads.WORK, exist_ok=True)
    run.build_tools()
    rows = []
    for label, a in requests(quick):
        t = cpu_time(prog, a, rounds)
        rows.append([label, t, None])
        print("%8.3f s  %s" % (t, label), file=sys.stderr, flush=True)
    rows.sort(key=lambda r: -r[1])
    for r in rows[:counted]:
        r[2] = instructions(prog, r[0].split())
    over = sum(1 for r in rows if r[1] >= TARGET)
    lines = ["| request | CPU | instructions | |", "|---|---:|---:|---|"]
    for label, t, ir in rows:
        lines.append("| `tailcalc %s` | %.3f s | %s | %s |" % (
            label, t, "" if ir is None else "{:,.1f} M".format(ir / 1e6),
            "**over 0.1 s**" if t >= TARGET else ""))
    lines += ["", "%d of %d requests at or over %.1f s of CPU (median of %d runs each)." % (
        over, len(rows), TARGET, rounds)]
    print("\n".join(lines))
    if "--write" in args:
        with open(args[args.index("--write") + 1], "w") as f:
            f.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
