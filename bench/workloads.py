"""Deterministic workloads of the benchmark, written into bench/work/.

Every file comes from a fixed seed through a small generator of our own
(splitmix64), so the same bytes appear on any machine and with any Python.
A file is written once and reused; the version in the file names changes
whenever what is generated changes.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
WORK = os.path.join(HERE, "work")
VERSION = "v1"
MASK = (1 << 64) - 1


class Rng:
    """splitmix64: tiny, fast enough, identical everywhere."""

    def __init__(self, seed):
        self.state = seed & MASK

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        return z ^ (z >> 31)

    def below(self, n):
        """An integer in 0 .. n-1."""
        return self.next() % n

    def between(self, lo, hi):
        """An integer in lo .. hi."""
        return lo + self.below(hi - lo + 1)

    def uniform(self):
        """A real in [0, 1)."""
        return (self.next() >> 11) / float(1 << 53)


def path(name):
    return os.path.join(WORK, "%s-%s" % (VERSION, name))


def _write_once(name, produce):
    p = path(name)
    if not os.path.exists(p):
        os.makedirs(WORK, exist_ok=True)
        tmp = p + ".tmp"
        with open(tmp, "w") as f:
            produce(f)
        os.replace(tmp, p)
    return p


# ---- tailcalc: 100,000 mixed request lines ---------------------------------

def _probability(rng):
    """A probability word: mostly a decimal, one in ten a ratio."""
    if rng.below(10) == 0:
        s = rng.between(2, 1000)
        return "%d/%d" % (rng.between(1, s - 1), s)
    return "0.%04d" % rng.between(1, 9999)


def _request(rng, kind):
    if kind == 0:
        return "p z %.4f" % (rng.uniform() * 10.0 - 5.0)
    if kind == 1:
        return "c z %s" % _probability(rng)
    if kind == 2:
        return "p t %d %.4f" % (rng.between(1, 60), rng.uniform() * 12.0 - 6.0)
    if kind == 3:
        return "c t %d %s" % (rng.between(1, 60), _probability(rng))
    if kind == 4:
        df = rng.between(1, 60)
        return "p x %d %.4f" % (df, rng.uniform() * 3.0 * df)
    if kind == 5:
        return "c x %d %s" % (rng.between(1, 60), _probability(rng))
    if kind == 6:
        return "p f %d %d %.4f" % (rng.between(1, 20), rng.between(1, 120), rng.uniform() * 8.0)
    if kind == 7:
        return "c f %d %d %s" % (rng.between(1, 20), rng.between(1, 120), _probability(rng))
    n = rng.between(1, 500)
    s = rng.between(2, 100)
    r = rng.between(1, s - 1)
    if kind == 8:
        # Counts around the bulk of the distribution, where analysts ask.
        mean = n * r / s
        sd = (mean * (s - r) / s) ** 0.5
        k = int(round(mean + (rng.uniform() * 8.0 - 4.0) * sd))
        return "p b %d %d/%d %d" % (n, r, s, min(max(k, 0), n))
    return "c b %d %d/%d %s" % (n, r, s, _probability(rng))


def _requests(f, count=100_000):
    rng = Rng(20261213)
    kinds = [k for k in range(10) for _ in range(count // 10)]
    for i in range(len(kinds) - 1, 0, -1):   # Fisher-Yates, our generator
        j = rng.below(i + 1)
        kinds[i], kinds[j] = kinds[j], kinds[i]
    for k in kinds:
        f.write(_request(rng, k) + "\n")


# ---- pairorder: tables of cases, values in tenths with many ties -------------

def _table(cases, conds, seed):
    """Rows of values in tenths: a level per case, a shift per condition and
    noise; about 600 distinct values per column, so ties are many."""
    rng = Rng(seed)
    rows = []
    for _ in range(cases):
        level = rng.between(200, 600)
        rows.append([level + 3 * c + rng.between(0, 200) for c in range(conds)])
    return rows


def _write_table(f, rows):
    for row in rows:
        f.write("\t".join("%d.%d" % divmod(v, 10) for v in row) + "\n")


def _columns_in_order(rows, order):
    """The same values, each column placed in its own order: `order` is a
    list of positions, order[r] receiving the column's r-th smallest value."""
    conds = len(rows[0])
    out = [[0] * conds for _ in rows]
    for c in range(conds):
        col = sorted(row[c] for row in rows)
        for r, p in enumerate(order):
            out[p][c] = col[r]
    return out


def bad_for_halving(n, stride=128):
    """Positions in the order that hurts Shell's sort with the gaps n/2, n/4,
    ..., 1 on n = 32767: the sorted values laid out column by column in a
    grid of `stride` columns. Measured with bench/shellcount: about 15 times
    the moves of a random column (for 32767 distinct or tied values alike)."""
    return sorted(range(n), key=lambda p: (p % stride, p // stride))


def pairorder_tables():
    t = {}
    specs = {"1000x3": (1000, 3, 31), "32767x2": (32767, 2, 32), "32767x20": (32767, 20, 33)}
    for name, (cases, conds, seed) in specs.items():
        rows = None

        def rows_of():
            nonlocal rows
            if rows is None:
                rows = _table(cases, conds, seed)
            return rows
        t[name] = _write_once("pair-%s.txt" % name, lambda f: _write_table(f, rows_of()))
        if cases == 32767:
            n = cases
            orders = {"asc": list(range(n)), "desc": list(range(n - 1, -1, -1)),
                      "bad": bad_for_halving(n)}
            for oname, order in orders.items():
                t["%s-%s" % (name, oname)] = _write_once(
                    "pair-%s-%s.txt" % (name, oname),
                    lambda f, order=order: _write_table(f, _columns_in_order(rows_of(), order)))
    return t


# ---- grouporder: one stream of values cut into groups at -1 ------------------

def _groups(f, total, groups, seed):
    rng = Rng(seed)
    per = total // groups
    for g in range(groups):
        vals = ["%d.%d" % divmod(rng.between(100, 700) + 15 * g, 10) for _ in range(per)]
        for i in range(0, per, 10):
            f.write(" ".join(vals[i:i + 10]) + "\n")
        if g < groups - 1:
            f.write("-1\n")


# ---- grouporder -x: the designs of the exact counts ----------------------------

# (name, group sizes): the largest design each exact count takes, and the
# largest each advice line names.
EXACT_DESIGNS = (("mw-50x50", (50, 50)), ("mw-20x20", (20, 20)),
                 ("kw-6x6x6", (6, 6, 6)), ("kw-5x5x5", (5, 5, 5)))


def _exact_design(f, sizes, seed):
    # Values 1 .. 30 with ties, as scores from a short scale would be.
    rng = Rng(seed)
    groups = [" ".join(str(rng.between(1, 30)) for _ in range(n)) for n in sizes]
    f.write(" -1\n".join(groups) + "\n")


# ---- pickrow and gridify ------------------------------------------------------

def _lines(f, count=2_000_000):
    f.writelines("line %d of the long file\n" % i for i in range(1, count + 1))


def _words(f, count=10_000_000):
    # Words 0 .. 999 from a multiplicative sequence; 13 to a line.
    x = 12345
    line = []
    for _ in range(count):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        line.append(str((x >> 8) % 1000))
        if len(line) == 13:
            f.write(" ".join(line) + "\n")
            line = []
    if line:
        f.write(" ".join(line) + "\n")


def make_all():
    """Writes what is missing and returns {name: path}."""
    w = {}
    w["requests"] = _write_once("requests100k.txt", _requests)
    for name, p in pairorder_tables().items():
        w["pair-" + name] = p
    w["group-5"] = _write_once("group1000x5.txt", lambda f: _groups(f, 1000, 5, 51))
    w["group-2"] = _write_once("group1000x2.txt", lambda f: _groups(f, 1000, 2, 52))
    for i, (name, sizes) in enumerate(EXACT_DESIGNS):
        w["exact-" + name] = _write_once("exact-%s.txt" % name,
                                         lambda f, sizes=sizes, i=i: _exact_design(f, sizes, 60 + i))
    w["lines2m"] = _write_once("lines2m.txt", _lines)
    w["words10m"] = _write_once("words10m.txt", _words)
    return w


if __name__ == "__main__":
    for k, v in sorted(make_all().items()):
        print(k, v, os.path.getsize(v))
