#!/usr/bin/env python3
"""Benchmark of the suite against the tools analysts would use instead.

Generates its workloads deterministically in bench/work/ (workloads.py),
builds the timer (timer.cpp) and the floor (floor.cpp, a static program that
does nothing), then runs every job with our program and, alternating with it
round by round, with each peer found on the machine (R, Python with scipy,
datamash, tr/paste/awk/sed), and with tailcalc built without its math
(bench/nomath.cpp). Every run goes through the timer: a command with
standard input from a file and standard output to /dev/null, its wall time,
CPU time and peak memory. Prints a markdown table of medians, the ratios and
the targets the suite sets itself, and writes the same to bench/RESULTS.md.

usage: bench/run.py BINDIR [--quick] [--only S[,S...]] [--baseline COMMIT] [--write]
                     [--no-results]
  --quick        fewer rounds (a smoke run; RESULTS.md is not written)
  --only S,...   only the jobs whose title contains one of the words (RESULTS.md
                 is not written unless --write is given)
  --baseline C   also times tailcalc's samples, pairorder, gridify and pickrow
                 as built from commit C (built once into bench/work/baseline-C/),
                 for the speed-ups (`make bench` gives fbde992)
  --write        write RESULTS.md even for a run of some jobs only; the last
                 full run is kept below it
  --no-results   do not write RESULTS.md
"""
import glob
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import time

import workloads

HERE = os.path.dirname(os.path.abspath(__file__))
WORK = workloads.WORK
PEERS = os.path.join(HERE, "peers")
PYTHON = "/usr/bin/python3"   # Debian's, where python3-scipy installs
TIMER = os.path.join(WORK, "timer")
FLOOR = os.path.join(WORK, "floor")
LINEAT = os.path.join(WORK, "lineat")


# ---- tools -------------------------------------------------------------------

def build_tools():
    os.makedirs(WORK, exist_ok=True)
    for exe, src in ((TIMER, "timer.cpp"), (FLOOR, "floor.cpp"), (LINEAT, "lineat.cpp"),
                     (os.path.join(WORK, "shellcount"), "shellcount.cpp")):
        source = os.path.join(HERE, src)
        if not os.path.exists(exe) or os.path.getmtime(exe) < os.path.getmtime(source):
            subprocess.check_call(["g++", "-O2", "-static", "-Wall", "-Wextra", "-Werror",
                                   "-o", exe, source])


NOMATH = os.path.join(WORK, "tailcalc-nomath")
# CMake's Release build, which `make build` and the baseline use: the flags
# when the build folder of BINDIR does not show its own.
RELEASE_CXXFLAGS = ["-O3", "-DNDEBUG", "-flto=auto", "-fno-fat-lto-objects", "-fPIE", "-Wall", "-Wextra", "-std=c++17"]
RELEASE_LINKFLAGS = ["-O3", "-DNDEBUG", "-flto=auto", "-fno-fat-lto-objects", "-static-pie"]


def build_flags(bindir):
    """The flags of BINDIR's build folder (CMake's flags.make and link.txt):
    (library's compile flags, tailcalc's compile flags, tailcalc's link
    flags), or the Release ones."""
    cmake = os.path.join(os.path.dirname(bindir), "CMakeFiles")
    try:
        flags = []
        for target in ("suite", "tailcalc"):
            with open(os.path.join(cmake, target + ".dir", "flags.make")) as f:
                flags.append([l.split("=", 1)[1].split() for l in f if l.startswith("CXX_FLAGS")][0])
        with open(os.path.join(cmake, "tailcalc.dir", "link.txt")) as f:
            words = f.read().split()
        link = []
        for word in words[1:]:
            if word.endswith(".o"):
                break
            link.append(word)
        return flags[0], flags[1], link
    except (OSError, IndexError):
        return [f.replace("-fPIE", "-fPIC") for f in RELEASE_CXXFLAGS], RELEASE_CXXFLAGS, RELEASE_LINKFLAGS


def build_nomath(bindir):
    """tailcalc with its distribution functions replaced by the stand-ins of
    bench/nomath.cpp: tailcalc's sources and the stubs, linked ahead of the
    library compiled into an archive, with the flags of BINDIR's build.
    Returns (path, flags) or (None, why it could not be built)."""
    top = os.path.dirname(HERE)
    libdir, progdir = os.path.join(top, "lib"), os.path.join(top, "tailcalc")
    lib_sources = sorted(glob.glob(os.path.join(libdir, "*.cpp")))
    prog_sources = sorted(glob.glob(os.path.join(progdir, "*.cpp")))
    stub = os.path.join(HERE, "nomath.cpp")
    libcxx, cxx, link = build_flags(bindir)
    dest = os.path.join(WORK, "nomath")
    stamp = os.path.join(dest, "flags")
    described = "library: %s; tailcalc: %s; link: %s" % (" ".join(libcxx), " ".join(cxx), " ".join(link))
    # The folders count too: their time changes when a source comes or goes.
    inputs = lib_sources + prog_sources + [stub, libdir, progdir] + glob.glob(os.path.join(libdir, "*.h")) \
        + glob.glob(os.path.join(progdir, "*.h"))
    try:
        with open(stamp) as f:
            current = f.read() == described
    except OSError:
        current = False
    if current and os.path.exists(NOMATH) and \
            os.path.getmtime(NOMATH) >= max(os.path.getmtime(x) for x in inputs):
        return NOMATH, described
    if os.path.exists(NOMATH):
        os.remove(NOMATH)
    shutil.rmtree(dest, ignore_errors=True)
    os.makedirs(dest)

    def compile_all(sources, sub, flags):
        objects = []
        os.makedirs(os.path.join(dest, sub), exist_ok=True)
        for src in sources:
            obj = os.path.join(dest, sub, os.path.basename(src) + ".o")
            p = subprocess.run(["g++"] + flags + ["-I", libdir, "-I", progdir, "-c", src, "-o", obj],
                               capture_output=True, text=True)
            if p.returncode:
                raise RuntimeError("%s does not compile: %s" % (os.path.relpath(src, top), first_error(p.stderr)))
            objects.append(obj)
        return objects

    try:
        lib_objects = compile_all(lib_sources, "lib", libcxx)
        prog_objects = compile_all(prog_sources, "tailcalc", cxx) + compile_all([stub], "stub", cxx + ["-Werror"])
    except RuntimeError as e:
        return None, str(e)
    archive = os.path.join(dest, "libsuite.a")
    subprocess.check_call(["gcc-ar", "rcs", archive] + lib_objects)
    # The stubs come before the archive, so the linker takes no distribution
    # module for them; one pulled in for a symbol the stubs lack brings a
    # second definition, and the link fails.
    p = subprocess.run(["g++"] + link + prog_objects + [archive, "-o", NOMATH + ".tmp"],
                       capture_output=True, text=True)
    if p.returncode:
        why = first_error(p.stderr)
        if why.startswith("multiple definition"):
            why += ": tailcalc calls a distribution function that bench/nomath.cpp does not replace"
        return None, "tailcalc does not link with bench/nomath.cpp (%s)" % why
    os.replace(NOMATH + ".tmp", NOMATH)
    with open(stamp, "w") as f:
        f.write(described)
    return NOMATH, described


def first_error(stderr):
    """The line of a compiler's or linker's complaint that says what is wrong."""
    for line in stderr.splitlines():
        for mark in ("multiple definition of", "undefined reference to", "error:"):
            if mark in line:
                return line[line.index(mark):].split("; ")[0].strip()
    return stderr.strip().splitlines()[-1] if stderr.strip() else "no message"


def halving_moves(table):
    """Moves of Shell's sort with the gaps n/2, n/4, ..., 1 over the table's
    columns (bench/shellcount.cpp): how hard the table is for that sort."""
    with open(table) as f:
        return int(subprocess.run([os.path.join(WORK, "shellcount")], stdin=f,
                                  capture_output=True, text=True).stdout)


def build_baseline(commit):
    """The programs as built from an earlier commit, for the speed-up jobs:
    (bindir, short hash), built once (Release, like `make build`)."""
    short = subprocess.run(["git", "-C", HERE, "rev-parse", "--short", commit],
                           capture_output=True, text=True, check=True).stdout.strip()
    dest = os.path.join(WORK, "baseline-" + short)
    bindir = os.path.join(dest, "build", "bin")
    progs = ("tailcalc", "pairorder", "gridify", "pickrow")
    if not all(os.path.exists(os.path.join(bindir, p)) for p in progs):
        src = os.path.join(dest, "src")
        os.makedirs(src, exist_ok=True)
        # From the top of the tree: run in bench/, git archive takes bench/ alone.
        top = os.path.dirname(HERE)
        archive = subprocess.run(["git", "-C", top, "archive", short], capture_output=True, check=True)
        subprocess.run(["tar", "-x", "-C", src], input=archive.stdout, check=True)
        subprocess.check_call(["cmake", "-S", src, "-B", os.path.join(dest, "build"),
                               "-DCMAKE_BUILD_TYPE=Release"], stdout=subprocess.DEVNULL)
        subprocess.check_call(["cmake", "--build", os.path.join(dest, "build"), "-j2", "--target"]
                              + list(progs), stdout=subprocess.DEVNULL)
    return bindir, short


def have_r():
    return shutil.which("Rscript") is not None


def have_scipy():
    return os.path.exists(PYTHON) and subprocess.call(
        [PYTHON, "-c", "import scipy.stats"], stderr=subprocess.DEVNULL) == 0


def peer_env():
    """Older OpenBLAS builds need OPENBLAS_CORETYPE on some processors; it
    slows a current numpy, so the peers run without it (BLAS is not on the
    path of these jobs anyway)."""
    env = dict(os.environ)
    env.pop("OPENBLAS_CORETYPE", None)
    env.pop("OPENBLAS_L2_SIZE", None)
    return env


class Variant:
    """One command of a job: a name, argv, its standard input, a note."""

    def __init__(self, name, argv, stdin=None, note="", env=None):
        self.name, self.argv, self.stdin, self.note, self.env = name, argv, stdin, note, env


def sh(cmd):
    return ["/bin/sh", "-c", cmd]


def run_once(v, out="/dev/null"):
    args = [TIMER, "-q", "-o", out]
    if v.stdin:
        args += ["-i", v.stdin]
    line = subprocess.run(args + v.argv, capture_output=True, text=True,
                          env=v.env or os.environ).stdout.split()
    wall, cpu, rss, status = float(line[0]), float(line[1]), int(line[2]), int(line[3])
    return wall, cpu, rss, status


def measure(variants, rounds):
    """All variants in turn, `rounds` times; medians of wall and CPU time,
    the largest peak memory and the first non-zero exit status."""
    res = {v.name: ([], [], 0, 0) for v in variants}
    for _ in range(rounds):
        for v in variants:
            wall, cpu, rss, status = run_once(v)
            walls, cpus, peak, st = res[v.name]
            walls.append(wall)
            cpus.append(cpu)
            res[v.name] = (walls, cpus, max(peak, rss), st or status)
    return {name: (statistics.median(w), statistics.median(c), peak, st)
            for name, (w, c, peak, st) in res.items()}


def fmt_time(t):
    if t < 0.1:
        return "%.2f ms" % (t * 1000)
    if t < 10:
        return "%.0f ms" % (t * 1000)
    return "%.2f s" % t


def fmt_mem(kib):
    return "%.1f MiB" % (kib / 1024.0)


# ---- jobs --------------------------------------------------------------------

class Job:
    """check: None, or how each peer's output must match ours, checked once
    before the rounds and told in the peer's note: "bytes" (byte for byte)
    or "lines" (the same lines with the numbers blanked out)."""

    def __init__(self, title, ours, peers, rounds, quick_rounds, check=None):
        self.title, self.ours, self.peers = title, ours, peers
        self.rounds, self.quick_rounds, self.check = rounds, quick_rounds, check


NUMBER = re.compile(rb"-?\d+(?:\.\d+)?")


def check_output(job):
    """Runs ours and each peer once into files and tells in each peer's note
    whether its output matches ours as the job asks."""
    if not job.check:
        return
    ours = os.path.join(WORK, "check-ours.out")
    theirs = os.path.join(WORK, "check-peer.out")
    run_once(job.ours, ours)
    with open(ours, "rb") as f:
        a = f.read().splitlines()
    for p in job.peers:
        run_once(p, theirs)
        with open(theirs, "rb") as f:
            b = f.read().splitlines()
        if job.check == "lines":
            a2, b2 = [NUMBER.sub(b"#", x) for x in a], [NUMBER.sub(b"#", x) for x in b]
            what = "the same %s lines as ours, numbers aside" % "{:,}".format(len(a))
        else:
            a2, b2 = a, b
            what = "output byte for byte the same as ours (%s lines)" % "{:,}".format(len(a))
        if a2 == b2:
            verdict = what
            if job.check == "lines":
                # The stand-ins answer with other numbers; many same answers
                # mean some are still computed by the real functions.
                same = sum(x == y for x, y in zip(a, b))
                verdict += ", %s of them with the same numbers" % "{:,}".format(same)
                if same * 100 > len(a):
                    verdict += " (MORE THAN 1 IN 100: some answers are still computed)"
        elif job.check == "bytes" and len(a) == len(b) and \
                all(NUMBER.sub(b"#", x) == NUMBER.sub(b"#", y) for x, y in zip(a, b)):
            # The same lines with other digits: say how many and how far.
            pairs = [(x, y) for x, y in zip(a, b) if x != y]
            most = max(abs(float(u) - float(v)) for x, y in pairs
                       for u, v in zip(NUMBER.findall(x), NUMBER.findall(y)))
            verdict = "output differs from ours in %s of %s lines, by at most %.6f" % (
                "{:,}".format(len(pairs)), "{:,}".format(len(a)), most)
        else:
            line = next((i for i, (x, y) in enumerate(zip(a2, b2)) if x != y), min(len(a2), len(b2)))
            verdict = "OUTPUT DIFFERS from ours from line %d (%s lines against %s)" % (
                line + 1, "{:,}".format(len(a)), "{:,}".format(len(b)))
        p.note = (p.note + "; " if p.note else "") + verdict
    os.remove(ours)
    os.remove(theirs)


# Sample jobs against the build before the speed-ups: (distribution words,
# N). Each sample searches a critical value for every distinct draw, so the
# cost grows about linearly with N; N is kept small because the old build
# needs about 3 ms a chi-square or t draw and 15 ms an F draw at 32767
# degrees of freedom. (At N = 32767 the draws repeat: about 20,700 of them
# are distinct.)
SAMPLE_JOBS = ((["x", "32767"], 300), (["t", "32767"], 300), (["f", "32767", "32767"], 60))


def sample_title(words, n):
    return "tailcalc: -s 1 r %s %d, against an earlier build" % (" ".join(words), n)


def exact_title(name, sizes):
    test = "Mann-Whitney" if name.startswith("mw") else "Kruskal-Wallis"
    return "grouporder -x: exact %s, groups of %s" % (test, ", ".join(map(str, sizes)))


def jobs(bindir, w, baseline=None, nomath=None):
    """The jobs whose program is built; the skipped ones as notes.
    baseline: (bindir, commit) of an earlier build, or None.
    nomath: (tailcalc without the math, how it was built) or (None, why not),
    or None."""
    j, skipped = [], []
    prog = {p: os.path.join(bindir, p) for p in ("tailcalc", "pairorder", "grouporder", "pickrow", "gridify")}
    built = {p: os.path.exists(path) for p, path in prog.items()}
    for p in prog:
        if not built[p]:
            skipped.append("%s is not built yet: its jobs are skipped" % p)
    r, py = have_r(), have_scipy()
    if not r:
        skipped.append("Rscript not found: R is skipped (bench/install-peers installs it)")
    if not py:
        skipped.append("scipy for %s not found: scipy is skipped (bench/install-peers installs it)" % PYTHON)
    have_datamash = shutil.which("datamash") is not None
    if not have_datamash:
        skipped.append("datamash not found: datamash is skipped (bench/install-peers installs it)")
    env = peer_env()
    floor = Variant("floor (static no-op)", [FLOOR])

    def rscript(name, stdin, note="", title="R"):
        return Variant(title, ["Rscript", os.path.join(PEERS, name)], stdin, note)

    def scipy(name, stdin, note=""):
        return Variant("scipy", [PYTHON, os.path.join(PEERS, name)], stdin, note, env)

    # Start-up.
    for p in prog:
        if built[p]:
            j.append(Job("start-up: %s -V" % p, Variant("ours", [prog[p], "-V"]), [floor], 61, 11))
    peers = []
    if r:
        peers.append(Variant("R", ["Rscript", "-e", "invisible(0)"], note="start-up only"))
    if py:
        peers.append(Variant("scipy", [PYTHON, "-c", "import scipy.stats"], note="start-up only", env=env))
    if peers:
        j.append(Job("start-up of the peers (ours: the floor)", floor, peers, 11, 3))

    # tailcalc.
    if built["tailcalc"]:
        peers = []
        if r:
            peers.append(Variant("R", ["Rscript", "-e", 'cat(sprintf("%.6f\\n", qt(0.05 / 2, 10, lower.tail = FALSE)))']))
        if py:
            peers.append(Variant("scipy", [PYTHON, "-c", 'from scipy import stats; print("%.6f" % stats.t.isf(0.05 / 2, 10))'], env=env))
        j.append(Job("tailcalc: one request, c t 10 0.05", Variant("ours", [prog["tailcalc"], "c", "t", "10", "0.05"]), peers, 15, 3))
        peers = []
        if r:
            peers.append(rscript("tailcalc.R", w["requests"]))
            peers.append(rscript("tailcalc_vector.R", w["requests"], "vectorised by function and distribution",
                                 "R, vectorised"))
        if py:
            peers.append(scipy("tailcalc.py", w["requests"]))
        j.append(Job("tailcalc: 100,000 mixed requests", Variant("ours", [prog["tailcalc"]], w["requests"]), peers, 9, 2))
        if nomath and nomath[0]:
            j.append(Job("tailcalc: 100,000 mixed requests, against the same without the math",
                         Variant("ours", [prog["tailcalc"]], w["requests"]),
                         [Variant("ours without the math", [nomath[0]], w["requests"],
                                  "tailcalc with the distribution functions replaced by the stand-ins of "
                                  "bench/nomath.cpp")],
                         11, 2, check="lines"))
        elif nomath:
            skipped.append("tailcalc without the math is not built, its job is skipped: %s" % nomath[1])
        if baseline:
            old = os.path.join(baseline[0], "tailcalc")
            for words, n in SAMPLE_JOBS:
                argv = ["-s", "1", "r"] + words + [str(n)]
                j.append(Job(sample_title(words, n), Variant("ours", [prog["tailcalc"]] + argv),
                             [Variant("commit %s" % baseline[1], [old] + argv,
                                      note="cost about linear in N; at N = 32767 about 20,700 distinct draws")],
                             5, 1, check="bytes"))

    # pairorder.
    if built["pairorder"]:
        for table, conds, rounds in (("1000x3", 3, 11), ("32767x2", 2, 9), ("32767x20", 20, 9)):
            stdin = w["pair-" + table]
            peers = []
            if r:
                peers.append(rscript("pairorder.R", stdin))
            if py:
                peers.append(scipy("pairorder.py", stdin))
            if have_datamash:
                ops = []
                for c in range(1, conds + 1):
                    ops += ["count", str(c), "min", str(c), "q1", str(c), "median", str(c), "q3", str(c), "max", str(c)]
                peers.append(Variant("datamash", ["datamash", "-W"] + ops, stdin,
                                     "summary rows only: no Total row, no tests; quartiles by R's type 7"))
            j.append(Job("pairorder: %s" % table, Variant("ours", [prog["pairorder"], "-c", "32767"], stdin),
                         peers, rounds, 2))
        if baseline:
            old = os.path.join(baseline[0], "pairorder")
            j.append(Job("pairorder: 32767x20, against an earlier build",
                         Variant("ours", [prog["pairorder"], "-c", "32767"], w["pair-32767x20"]),
                         [Variant("commit %s" % baseline[1], [old, "-c", "32767"], w["pair-32767x20"])],
                         15, 3))
        for table in ("32767x2", "32767x20"):
            random_moves = halving_moves(w["pair-" + table])
            for order, what in (("asc", "sorted ascending"), ("desc", "sorted descending"),
                                ("bad", "in an order bad for halving gaps")):
                stdin = w["pair-%s-%s" % (table, order)]
                note = "Shell's sort with halving gaps: %s moves here, %s on the random table" % (
                    "{:,}".format(halving_moves(stdin)), "{:,}".format(random_moves))
                j.append(Job("pairorder: %s, columns %s" % (table, what),
                             Variant("ours", [prog["pairorder"], "-c", "32767"], stdin),
                             [Variant("ours on the random table", [prog["pairorder"], "-c", "32767"],
                                      w["pair-" + table], note)],
                             9, 2))

    # grouporder.
    if built["grouporder"]:
        for groups in (5, 2):
            stdin = w["group-%d" % groups]
            # The floor alone first: runs beside R and scipy are disturbed by them.
            j.append(Job("grouporder: 1000 values in %d groups, against the floor" % groups,
                         Variant("ours", [prog["grouporder"]], stdin), [floor], 41, 5))
            peers = []
            if r:
                peers.append(rscript("grouporder.R", stdin, "no Fisher lines (not reached here)"))
            if py:
                peers.append(scipy("grouporder.py", stdin, "no Fisher lines (not reached here)"))
            j.append(Job("grouporder: 1000 values in %d groups" % groups,
                         Variant("ours", [prog["grouporder"]], stdin), peers, 11, 2))

    # grouporder -x: the exact counts at the largest designs they take, and
    # at the largest the advice lines name; the same run without -x beside.
    if built["grouporder"]:
        for name, sizes in workloads.EXACT_DESIGNS:
            stdin = w["exact-" + name]
            j.append(Job(exact_title(name, sizes), Variant("ours", [prog["grouporder"], "-x", "-2"], stdin),
                         [Variant("ours without -x", [prog["grouporder"], "-2"], stdin), floor], 21, 3))

    # pickrow.
    if built["pickrow"]:
        lines = w["lines2m"]
        awk = shutil.which("awk") or "awk"
        awkname = "awk (%s)" % os.path.basename(os.path.realpath(awk))
        sed = shutil.which("sed") or "sed"
        peers = [floor, Variant("static line reader", [LINEAT, "32767"], lines,
                                "bench/lineat.cpp: reads in blocks of 64 KiB up to the line, writes it"),
                 Variant(awkname, [awk, "NR==32767{print;exit}"], lines)]
        if baseline:
            peers.append(Variant("commit %s" % baseline[1], [os.path.join(baseline[0], "pickrow"), "32767"], lines))
        j.append(Job("pickrow: line 32767 of 2M lines", Variant("ours", [prog["pickrow"], "32767"], lines),
                     peers, 41, 5))
        j.append(Job("pickrow: lines 5, 1000, 32767", Variant("ours", [prog["pickrow"], "5", "1000", "32767"], lines),
                     [Variant(awkname, [awk, "NR==5||NR==1000{print} NR==32767{print;exit}"], lines,
                             "prints the lines in file order, not request order")], 41, 5))
        j.append(Job("pickrow: range 1-1000", Variant("ours", [prog["pickrow"], "1-1000"], lines),
                     [Variant("sed", [sed, "-n", "1,1000p;1000q"], lines)], 41, 5))
        tail = shutil.which("tail") or "tail"
        j.append(Job("pickrow: open range 2- of 2M lines", Variant("ours", [prog["pickrow"], "2-"], lines),
                     [Variant("tail", [tail, "-n", "+2"], lines, "streams; holds nothing"),
                      Variant("sed", [sed, "1d"], lines)], 11, 2, check="bytes"))

    # gridify.
    if built["gridify"]:
        words = w["words10m"]
        peers = [Variant("cat", [shutil.which("cat") or "cat"], words, "copies the words unchanged"),
                 Variant("tr | paste", sh("tr -s ' \\n' '\\n' | paste - - - - -"), words)]
        if baseline:
            peers.append(Variant("commit %s" % baseline[1], [os.path.join(baseline[0], "gridify"), "5"], words))
        j.append(Job("gridify: 10M words into 5 columns", Variant("ours", [prog["gridify"], "5"], words),
                     peers, 11, 2))
    return j, skipped


# ---- targets -----------------------------------------------------------------

def targets(results):
    """The speed the suite promises, checked against this run's medians.
    results: {job title: {variant name: (wall, cpu, peak, status)}}."""
    rows = []

    def get(job, name):
        return results.get(job, {}).get(name)

    def add(what, ratio, goal, ok):
        rows.append((what, ratio, goal, "met" if ok else "**not met**"))

    for p in ("tailcalc", "pairorder", "grouporder", "pickrow", "gridify"):
        job = "start-up: %s -V" % p
        if job in results:
            o, f = get(job, "ours"), get(job, "floor (static no-op)")
            add("%s start-up / floor" % p, "%.2f" % (o[0] / f[0]), "at most 1.3", o[0] <= 1.3 * f[0])
    job = "tailcalc: 100,000 mixed requests"
    for peer in ("R", "scipy"):
        if get(job, peer):
            o, q = get(job, "ours"), get(job, peer)
            add("tailcalc 100,000 requests: %s / ours" % peer, "%.1f" % (q[0] / o[0]), "at least 3", q[0] >= 3 * o[0])
    rs = [(get(job, peer)[0], peer) for peer in ("R", "R, vectorised") if get(job, peer)]
    if rs:
        o, (q, peer) = get(job, "ours"), min(rs)
        add("tailcalc 100,000 requests: the faster R (%s) / ours" % peer, "%.1f" % (q / o[0]), "at least 12",
            q >= 12 * o[0])
    job = "tailcalc: 100,000 mixed requests, against the same without the math"
    if get(job, "ours without the math"):
        o, q = get(job, "ours"), get(job, "ours without the math")
        add("tailcalc 100,000 requests: ours / ours without the math", "%.2f" % (o[0] / q[0]), "at most 1.6",
            o[0] <= 1.6 * q[0])
    for words, n in SAMPLE_JOBS:
        job = sample_title(words, n)
        for name, q in results.get(job, {}).items():
            if name != "ours":
                o = get(job, "ours")
                add("tailcalc -s 1 r %s %d: %s / ours" % (" ".join(words), n, name), "%.1f" % (q[0] / o[0]),
                    "at least 20", q[0] >= 20 * o[0])
    job = "pairorder: 32767x20"
    if job in results:
        o = get(job, "ours")
        if get(job, "scipy"):
            q = get(job, "scipy")
            add("pairorder 32767x20: scipy / ours", "%.1f" % (q[0] / o[0]), "at least 10", q[0] >= 10 * o[0])
        if get(job, "datamash"):
            q = get(job, "datamash")
            add("pairorder 32767x20: datamash summaries / ours", "%.2f" % (q[0] / o[0]), "above 1", q[0] > o[0])
        add("pairorder 32767x20: our peak memory", fmt_mem(o[2]), "under 20 MiB", o[2] < 20 * 1024)
    job = "pairorder: 32767x20, against an earlier build"
    if job in results:
        o = get(job, "ours")
        for name, q in results[job].items():
            if name != "ours":
                add("pairorder 32767x20: %s / ours" % name, "%.2f" % (q[0] / o[0]), "at least 2", q[0] >= 2 * o[0])
    for table in ("32767x2", "32767x20"):
        for order, what in (("asc", "sorted ascending"), ("desc", "sorted descending"),
                            ("bad", "in an order bad for halving gaps")):
            job = "pairorder: %s, columns %s" % (table, what)
            if job in results:
                o, q = get(job, "ours"), get(job, "ours on the random table")
                add("pairorder %s %s / random" % (table, order), "%.2f" % (o[0] / q[0]), "at most 2", o[0] <= 2 * q[0])
    for groups in (5, 2):
        job = "grouporder: 1000 values in %d groups, against the floor" % groups
        if job in results:
            o, f = get(job, "ours"), get(job, "floor (static no-op)")
            add("grouporder 1000 values, %d groups / floor" % groups, "%.2f" % (o[0] / f[0]), "at most 2", o[0] <= 2 * f[0])
    for name, sizes in workloads.EXACT_DESIGNS:
        job = exact_title(name, sizes)
        if job in results:
            o = get(job, "ours")
            add("grouporder -x -2, groups of %s: our CPU" % ", ".join(map(str, sizes)), fmt_time(o[1]),
                "under 0.1 s", o[1] < 0.1)
    job = "pickrow: line 32767 of 2M lines"
    if job in results:
        o, f = get(job, "ours"), get(job, "floor (static no-op)")
        add("pickrow line 32767 / floor", "%.2f" % (o[0] / f[0]), "at most 2", o[0] <= 2 * f[0])
        r = get(job, "static line reader")
        if r:
            add("pickrow line 32767 / static line reader", "%.2f" % (o[0] / r[0]), "at most 1.5", o[0] <= 1.5 * r[0])
    job = "gridify: 10M words into 5 columns"
    if job in results:
        o, q = get(job, "ours"), get(job, "tr | paste")
        add("gridify 10M words: tr | paste / ours", "%.2f" % (q[0] / o[0]), "above 1", q[0] > o[0])
        c = get(job, "cat")
        if c:
            add("gridify 10M words: our CPU / cat's CPU", "%.2f" % (o[1] / c[1]), "at most 3", o[1] <= 3 * c[1])
    return rows


# ---- main --------------------------------------------------------------------

def machine():
    cpu = "unknown processor"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    try:
        load = "%.2f" % os.getloadavg()[0]
    except OSError:
        load = "?"
    return "%s, %s, %d cores; %s; load average %s at the start; %s" % (
        platform.machine(), cpu, os.cpu_count(), platform.platform(), load,
        time.strftime("%Y-%m-%d %H:%M"))


def source_commit():
    p = subprocess.run(["git", "-C", HERE, "log", "-1", "--format=%h (%ad)", "--date=format:%Y-%m-%d %H:%M"],
                       capture_output=True, text=True)
    # Changes inside bench/ (this file's results among them) do not touch the programs.
    dirty = subprocess.run(["git", "-C", HERE, "status", "--porcelain", "--untracked-files=no", "--",
                            ":(top)", ":(top,exclude)bench"], capture_output=True, text=True).stdout.strip()
    return (p.stdout.strip() or "unknown") + (", with uncommitted changes to the programs" if dirty else "")


def peer_versions():
    v = []
    if have_r():
        v.append(subprocess.run(["Rscript", "--version"], capture_output=True, text=True).stderr.strip()
                 or subprocess.run(["Rscript", "--version"], capture_output=True, text=True).stdout.strip())
    if have_scipy():
        v.append("Python %s with scipy %s" % tuple(subprocess.run(
            [PYTHON, "-c", "import sys, scipy; print(sys.version.split()[0], scipy.__version__)"],
            capture_output=True, text=True).stdout.split()))
    if shutil.which("datamash"):
        v.append(subprocess.run(["datamash", "--version"], capture_output=True, text=True).stdout.splitlines()[0])
    return "; ".join(v)


def replay_evaluations(bindir):
    """The replay's exact probability evaluations over fixed families of
    draws (bench/evaluations.cpp, built by `make test`): counts, not times,
    the same on every machine; tests/unit/replay_cost_test.cpp holds them."""
    exe = os.path.join(bindir, "evaluations")
    if not os.path.exists(exe):
        return ["", "Replay evaluations: %s is not built (`make test` builds it)." % exe]
    out = subprocess.run([exe], capture_output=True, text=True, check=True).stdout
    return ["", "Replay evaluations, every draw k / 32768 of each family:", "", "```"] + \
        out.rstrip("\n").split("\n") + ["```"]


def main():
    args = sys.argv[1:]
    if not args or args[0].startswith("-"):
        print(__doc__, file=sys.stderr)
        return 2
    bindir = os.path.abspath(args[0])
    quick = "--quick" in args
    only = [o for o in args[args.index("--only") + 1].split(",") if o] if "--only" in args else []
    write_results = "--no-results" not in args and not quick and (not only or "--write" in args)
    build_tools()
    w = workloads.make_all()
    baseline, unbuilt = None, []
    if "--baseline" in args:
        commit = args[args.index("--baseline") + 1]
        try:
            baseline = build_baseline(commit)
        except (OSError, subprocess.CalledProcessError) as e:
            # A tree without that commit (an archive, a shallow clone) times the rest.
            unbuilt.append("the programs of commit %s are not built, the jobs against them are skipped: %s"
                           % (commit, e))
    wanted = lambda title: not only or any(o in title for o in only)
    nomath = None
    if os.path.exists(os.path.join(bindir, "tailcalc")) and \
            wanted("tailcalc: 100,000 mixed requests, against the same without the math"):
        try:
            nomath = build_nomath(bindir)
        except (OSError, subprocess.CalledProcessError) as e:
            nomath = (None, str(e))
    started = time.time()
    head = ["Machine: " + machine(), "", "Programs: built from commit %s" % source_commit(), "",
            "Peers: " + peer_versions(), ""]
    table = ["| job | ours | peer | peer time | peer / ours | our CPU | peer CPU | our peak | peer peak | note |",
             "|---|---|---|---|---|---|---|---|---|---|"]
    print("\n".join(head + table), flush=True)
    results = {}
    if only:
        head += ["Only the jobs whose title holds one of: %s." % ", ".join("`%s`" % o for o in only), ""]
    all_jobs, skipped = jobs(bindir, w, baseline, nomath)
    skipped += unbuilt
    for job in all_jobs:
        if not wanted(job.title):
            continue
        check_output(job)
        rounds = job.quick_rounds if quick else job.rounds
        variants = [job.ours] + job.peers
        res = measure(variants, rounds)
        results[job.title] = res
        o = res[job.ours.name]
        for p in job.peers:
            q = res[p.name]
            note = p.note
            if o[3] or q[3]:
                note = (note + "; " if note else "") + "FAILED: exit status %d / %d" % (o[3], q[3])
            table.append("| %s | %s | %s | %s | %.2f | %s | %s | %s | %s | %s |" % (
                job.title, fmt_time(o[0]), p.name.replace("|", "\\|"), fmt_time(q[0]), q[0] / o[0],
                fmt_time(o[1]), fmt_time(q[1]), fmt_mem(o[2]), fmt_mem(q[2]), note))
            print(table[-1], flush=True)
    tgt = ["", "| target | measured | goal | |", "|---|---|---|---|"]
    tgt += ["| %s | %s | %s | %s |" % tuple(c.replace("|", "\\|") for c in row) for row in targets(results)]
    tail = ["", "Total run: %.0f s." % (time.time() - started)] + replay_evaluations(bindir)
    if skipped:
        tail += [""] + ["- " + s for s in skipped]
    print("\n".join(tgt + tail))
    if write_results:
        intro = ("# Benchmark results\n\n"
                 "Written by `make bench` (bench/run.py). Times are medians of runs that\n"
                 "alternate our program with each peer, round by round; wall time from\n"
                 "spawning the command to its exit (bench/timer.cpp), standard input from\n"
                 "a file, standard output to /dev/null. CPU is user plus system time of\n"
                 "the command; peak is the largest resident size of any one of its\n"
                 "processes. Ratios are of wall times. The workloads are generated by\n"
                 "bench/workloads.py; the peers' scripts are in bench/peers/.\n\n")
        path = os.path.join(HERE, "RESULTS.md")
        earlier = ""
        if only and os.path.exists(path):
            # A partial run keeps the last full one below it.
            with open(path) as f:
                old = f.read()
            mark = "\n## The last full run\n"
            if mark in old:
                earlier = old[old.index(mark):]
            elif "\nMachine: " in old:
                earlier = mark + "\n" + old[old.index("\nMachine: ") + 1:]
        with open(path, "w") as f:
            f.write(intro + "\n".join(head + table + tgt + tail) + "\n" + earlier)
    return 0


if __name__ == "__main__":
    sys.exit(main())
