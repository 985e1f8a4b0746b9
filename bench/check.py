#!/usr/bin/env python3
"""Compares what our programs print with what the peers (R, scipy) print for
the benchmark's workloads, number by number, and reports where they differ.
Run by hand from the top of the tree (never part of `make test`):

    python3 bench/check.py build/bin [--show N]

For every job the lines of the two outputs are paired by their shape (the
line with its numbers blanked out); every number of a paired line is then
compared as printed: "same" when the digits are identical, "last digit" when
they differ by one unit of the last printed place (rounding, or the 0.000001
tolerance of a bisection), "differ" beyond that. Lines that only one side
prints are counted separately. tailcalc's answers are also grouped by the
kind of request, so a method that parts from the peers shows as a kind.
"""
import difflib
import os
import re
import subprocess
import sys
from collections import defaultdict

import workloads

HERE = os.path.dirname(os.path.abspath(__file__))
PEERS = os.path.join(HERE, "peers")
PYTHON = "/usr/bin/python3"
NUMBER = re.compile(r"(?<![\w.\-])-?\d+(?:\.\d+)?")


def run(argv, stdin_path, env=None):
    with open(stdin_path, "rb") as fin:
        p = subprocess.run(argv, stdin=fin, capture_output=True, env=env)
    return p.stdout.decode(), p.returncode


def peer_env():
    env = dict(os.environ)
    env.pop("OPENBLAS_CORETYPE", None)
    env.pop("OPENBLAS_L2_SIZE", None)
    return env


def shape(line):
    return NUMBER.sub("#", line.rstrip())


def compare_numbers(a, b):
    """'same', 'last digit' or 'differ' for two printed numbers."""
    if a == b:
        return "same"
    decimals = max(len(a.split(".")[1]) if "." in a else 0, len(b.split(".")[1]) if "." in b else 0)
    unit = 10.0 ** -decimals
    return "last digit" if abs(float(a) - float(b)) <= unit * 1.0001 else "differ"


class Tally:
    def __init__(self):
        self.counts = defaultdict(int)
        self.examples = defaultdict(list)

    def add(self, group, verdict, example, show):
        self.counts[(group, verdict)] += 1
        if verdict != "same" and len(self.examples[(group, verdict)]) < show:
            self.examples[(group, verdict)].append(example)


def compare_outputs(ours, peer, tally, show, group_of=None):
    a, b = ours.splitlines(), peer.splitlines()
    sa, sb = [shape(x) for x in a], [shape(x) for x in b]
    if sa == sb:
        # Line for line (and no quadratic matching over 100,000 answers).
        opcodes = [("equal", 0, len(a), 0, len(b))]
    else:
        opcodes = difflib.SequenceMatcher(None, sa, sb, autojunk=False).get_opcodes()
    for tag, i1, i2, j1, j2 in opcodes:
        if tag == "equal":
            for i, j in zip(range(i1, i2), range(j1, j2)):
                group = group_of(i) if group_of else "all"
                na, nb = NUMBER.findall(a[i]), NUMBER.findall(b[j])
                for x, y in zip(na, nb):
                    v = compare_numbers(x, y)
                    tally.add(group, v, "line %d: ours %r, peer %r" % (i + 1, a[i].strip(), b[j].strip()), show)
        else:
            for i in range(i1, i2):
                tally.add("lines", "only ours", "line %d: %r" % (i + 1, a[i]), show)
            for j in range(j1, j2):
                tally.add("lines", "only peer", "line %d: %r" % (j + 1, b[j]), show)


def request_kind(line):
    w = line.split()
    f = {"q": "c"}.get(w[0][0].lower(), w[0][0].lower())
    d = {"n": "z", "c": "x"}.get(w[1][0].lower(), w[1][0].lower())
    return "%s %s" % (f, d)


def report(title, tally):
    print("\n## %s" % title)
    groups = sorted({g for g, _ in tally.counts})
    for g in groups:
        parts = ["%s %d" % (v, tally.counts[(g, v)]) for v in ("same", "last digit", "differ", "only ours", "only peer")
                 if tally.counts.get((g, v))]
        print("- %s: %s" % (g, ", ".join(parts)))
        for v in ("differ", "last digit", "only ours", "only peer"):
            for ex in tally.examples.get((g, v), []):
                print("    %s: %s" % (v, ex))


def main():
    args = sys.argv[1:]
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    bindir = os.path.abspath(args[0])
    show = int(args[args.index("--show") + 1]) if "--show" in args else 3
    w = workloads.make_all()
    env = peer_env()
    peers = []
    if subprocess.call(["sh", "-c", "command -v Rscript"], stdout=subprocess.DEVNULL) == 0:
        peers.append(("R", lambda script: ["Rscript", os.path.join(PEERS, script + ".R")], None))
        # The vectorised R peer, which the benchmark times too: tailcalc only.
        peers.append(("R, vectorised", lambda script: ["Rscript", os.path.join(PEERS, script + "_vector.R")]
                      if script == "tailcalc" else None, None))
    if os.path.exists(PYTHON):
        peers.append(("scipy", lambda script: [PYTHON, os.path.join(PEERS, script + ".py")], env))
    jobs = [("tailcalc", "tailcalc", [], w["requests"])]
    for t in ("1000x3", "32767x2", "32767x20"):
        jobs.append(("pairorder %s" % t, "pairorder", ["-c", "32767"], w["pair-" + t]))
    for g in (5, 2):
        jobs.append(("grouporder 1000 values in %d groups" % g, "grouporder", [], w["group-%d" % g]))
    for title, prog, opts, stdin in jobs:
        exe = os.path.join(bindir, prog)
        if not os.path.exists(exe):
            print("\n## %s\n- skipped: %s is not built" % (title, prog))
            continue
        ours, status = run([exe] + opts, stdin)
        group_of = None
        if prog == "tailcalc":
            with open(stdin) as f:
                kinds = [request_kind(line) for line in f if line.split()]
            group_of = lambda i: kinds[i] if i < len(kinds) else "?"
        for name, argv, penv in peers:
            if argv(prog) is None:
                continue
            theirs, pstatus = run(argv(prog), stdin, penv)
            tally = Tally()
            compare_outputs(ours, theirs, tally, show, group_of)
            report("%s: ours (exit %d) against %s (exit %d)" % (title, status, name, pstatus), tally)
    return 0


if __name__ == "__main__":
    sys.exit(main())
