#!/usr/bin/env python3
"""Exact permutation tails of the Mann-Whitney U and Kruskal-Wallis H
statistics, conditional on ties, for exact_reference.txt.

    python3 make_exact_reference.py > exact_reference.txt

Small samples are counted by brute force: every way of sharing the pooled
values out into groups of the observed sizes, ranks as exact fractions.
The few designs too large for that (two groups of 20, three groups of 6)
are counted by an exact-integer convolution over the assignments of each
distinct value, written here independently of the library's tables. Where
there are no ties and R is installed, R's wilcox.test (its own exact
algorithm) is run as a second reference for the Mann-Whitney tails.

Rows:
    mw  GROUP1 | GROUP2  lower upper r_lower r_upper
        lower = P(U1 <= u1), upper = P(U1 >= u1) for the first group's U1;
        r_* are R's values, or '-' where R gives none (ties) or is absent.
    kw  GROUP1 | GROUP2 [| GROUP3]  upper
        upper = P(H >= observed H).
Probabilities are written as the double nearest the exact fraction.
"""
import itertools
import random
import shutil
import subprocess
from collections import Counter
from fractions import Fraction
from math import comb


def ranks(values):
    """Average ranks of the values, as fractions, in input order."""
    order = sorted(range(len(values)), key=lambda i: values[i])
    out = [None] * len(values)
    i = 0
    while i < len(order):
        j = i
        while j + 1 < len(order) and values[order[j + 1]] == values[order[i]]:
            j += 1
        r = Fraction(i + 1 + j + 1, 2)
        for q in range(i, j + 1):
            out[order[q]] = r
        i = j + 1
    return out


def h_key(sums, sizes):
    """sum(R_i^2 / n_i), which orders assignments as H does."""
    return sum(Fraction(s * s) / n for s, n in zip(sums, sizes))


def assignments(n, sizes):
    """Every way of putting positions 0..n-1 into groups of these sizes."""
    def rec(left, sizes):
        if len(sizes) == 1:
            yield [tuple(left)]
            return
        for first in itertools.combinations(left, sizes[0]):
            rest = [x for x in left if x not in first]
            for tail in rec(rest, sizes[1:]):
                yield [first] + tail
    yield from rec(list(range(n)), list(sizes))


def brute(groups):
    """(P(U1 <= u1), P(U1 >= u1), P(H >= h)) by enumeration."""
    pooled = [v for g in groups for v in g]
    r = ranks(pooled)
    sizes = [len(g) for g in groups]
    obs, start = [], 0
    for n in sizes:
        obs.append(sum(r[start:start + n]))
        start += n
    obs_key = h_key(obs, sizes)
    lower = upper = hits = total = 0
    for parts in assignments(len(pooled), sizes):
        sums = [sum(r[i] for i in p) for p in parts]
        total += 1
        lower += sums[0] <= obs[0]
        upper += sums[0] >= obs[0]
        hits += h_key(sums, sizes) >= obs_key
    return Fraction(lower, total), Fraction(upper, total), Fraction(hits, total)


def convolution(groups):
    """The same three tails by counting, value by distinct value, how many
    of its copies go to each group (multinomial ways), over the vector of
    group rank sums; exact integers throughout."""
    pooled = [v for g in groups for v in g]
    r = ranks(pooled)
    sizes = [len(g) for g in groups]
    k = len(groups)
    obs, start = [], 0
    for n in sizes:
        obs.append(sum(r[start:start + n]))
        start += n
    rank_of = {}
    for v, rv in zip(pooled, r):
        rank_of[v] = rv
    states = {(tuple([0] * k), tuple([Fraction(0)] * k)): 1}
    for v, t in sorted(Counter(pooled).items()):
        rv = rank_of[v]
        new = {}
        for split in itertools.product(range(t + 1), repeat=k):
            if sum(split) != t:
                continue
            ways = 1
            left = t
            for c in split:
                ways *= comb(left, c)
                left -= c
            for (counts, sums), w in states.items():
                nc = tuple(a + b for a, b in zip(counts, split))
                if any(a > b for a, b in zip(nc, sizes)):
                    continue
                ns = tuple(s + c * rv for s, c in zip(sums, split))
                key = (nc, ns)
                new[key] = new.get(key, 0) + w * ways
        states = new
    obs_key = h_key(obs, sizes)
    lower = upper = hits = total = 0
    for (counts, sums), w in states.items():
        total += w
        lower += w * (sums[0] <= obs[0])
        upper += w * (sums[0] >= obs[0])
        hits += w * (h_key(sums, sizes) >= obs_key)
    return Fraction(lower, total), Fraction(upper, total), Fraction(hits, total)


def r_wilcox(x, y):
    """R's exact one-sided p-values of x against y, or None."""
    if not shutil.which("Rscript") or len(set(x + y)) < len(x + y):
        return None
    code = ("x <- c(%s); y <- c(%s); "
            "cat(sprintf('%%.17g %%.17g\\n', "
            "wilcox.test(x, y, alternative='less', exact=TRUE)$p.value, "
            "wilcox.test(x, y, alternative='greater', exact=TRUE)$p.value))"
            % (",".join(map(repr, x)), ",".join(map(repr, y))))
    out = subprocess.run(["Rscript", "-e", code], capture_output=True, text=True, check=True)
    lo, up = out.stdout.split()
    return lo, up


def text(groups):
    return " | ".join(" ".join(fmt(v) for v in g) for g in groups)


def fmt(v):
    return str(int(v)) if float(v).is_integer() else repr(v)


def p(fr):
    return "%.17g" % float(fr)


def main():
    rng = random.Random(20261214)
    two = [
        [[1, 2, 3], [4, 5, 6, 7]],                 # worked example: U = 12
        [[1, 2, 2], [2, 3, 4, 5]],                 # worked example with ties
        [[1], [2]],                                # one value each
        [[5], [5, 6]],                             # a tie across the groups
        [[3, 3, 3], [3, 3, 4]],                    # all tied but one
        [[1, 1, 2, 2], [1, 2, 2, 1]],              # two tie groups, U = U'
        [[0.5, 1.5, 2.5, 3.5], [0.5, 1.5, 2.5]],  # halves, tied in pairs
        [[7, 1, 4, 4, 9, 2], [3, 8, 8, 6, 5, 10, 11, 12]],
    ]
    for _ in range(8):   # random small samples with ties
        n1, n2 = rng.randint(1, 8), rng.randint(1, 8)
        pool = [rng.randint(1, 6) for _ in range(n1 + n2)]
        two.append([pool[:n1], pool[n1:]])
    three = [
        [[1, 2, 3], [4, 5], [6]],
        [[1], [2], [3]],
        [[2, 2], [2, 2], [2, 3]],                  # one value differs
        [[1, 2, 3, 4, 5], [6, 7, 8, 9, 10], [11, 12, 13, 14, 15]],   # the extreme
        [[1, 3, 5, 7, 9], [2, 4, 6, 8, 10], [11, 12, 13, 14, 15]],
    ]
    for _ in range(6):   # random designs the printed tables cover, with ties
        sizes = [rng.randint(1, 5) for _ in range(3)]
        pool = [rng.randint(1, 7) for _ in range(sum(sizes))]
        groups, start = [], 0
        for n in sizes:
            groups.append(pool[start:start + n])
            start += n
        three.append(groups)
    large = [
        # two groups of 20: the largest the printed tables cover
        [list(range(1, 40, 2)), list(range(2, 41, 2))],
        [[rng.randint(1, 9) for _ in range(20)], [rng.randint(3, 12) for _ in range(20)]],
        [list(range(1, 21)), list(range(11, 31))],         # ties in the middle
        [list(range(1, 21)), [21, 22, 23]],               # 20 and 3
        # three groups of 6: the largest design the exact form takes
        [[1, 4, 7, 10, 13, 16], [2, 5, 8, 11, 14, 17], [3, 6, 9, 12, 15, 18]],
        [[1, 1, 2, 3, 5, 8], [2, 4, 4, 6, 9, 9], [7, 7, 10, 11, 12, 12]],
    ]
    print("# made by make_exact_reference.py: exact permutation tails")
    for groups in two + three + large:
        small = sum(len(g) for g in groups) <= 16
        lower, upper, h = brute(groups) if small else convolution(groups)
        if small and len(groups) == 2 and sum(map(len, groups)) <= 12:
            # the two counts agree where both are cheap
            assert convolution(groups) == (lower, upper, h), groups
        if len(groups) == 2:
            rv = r_wilcox(*groups)
            rl, ru = rv if rv else ("-", "-")
            print("mw", text(groups), " ", p(lower), p(upper), rl, ru)
        print("kw", text(groups), " ", p(h))


if __name__ == "__main__":
    main()
