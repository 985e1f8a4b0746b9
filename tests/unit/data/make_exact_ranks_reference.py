#!/usr/bin/env python3
"""Reference values for the exact rank distributions, by brute force.

    python3 make_exact_ranks_reference.py > exact_ranks_reference.txt

Every probability is an exact fraction found by enumerating every
arrangement the null hypothesis allows (sign assignments, orderings within
cases, orderings of one condition), written with 20 significant digits by
mpmath. Ranks are written doubled, as integers. Samples are drawn from a
fixed seed, with and without ties. Row kinds:

    sign N X P                         P(X or more heads in N fair tosses)
    signrank N R1..RN T P              P(sum of a random half of R <= T)
    friedman K N R(case 1)..R(case N) P  P(sum of squared rank sums >= observed)
    spearman N X1..XN Y1..YN P         P(rho >= r) if r >= 0 else P(rho <= r)
"""
import itertools
import random
from fractions import Fraction
from math import comb

import mpmath

mpmath.mp.dps = 40
rng = random.Random(20261214)


def text(f):
    return mpmath.nstr(mpmath.mpf(f.numerator) / f.denominator, 20, min_fixed=-1, max_fixed=-1)


def doubled_ranks(values):
    """Average ranks of values, doubled."""
    order = sorted(values)
    out = []
    for v in values:
        lo = order.index(v) + 1
        hi = len(order) - order[::-1].index(v)
        out.append(lo + hi)
    return out


def tied_values(n, spread):
    return [rng.randint(1, spread) for _ in range(n)]


def sign_rows():
    cases = [(0, 0), (1, 1), (9, 7), (4, 2), (25, 20), (26, 20), (116, 106), (44, 30),
             (1000, 560), (1001, 560), (1001, 501), (1001, 400), (2000, 1100),
             (32767, 16600), (32767, 17000), (32767, 32767), (5000, 2400)]
    for n, x in cases:
        p = Fraction(sum(comb(n, i) for i in range(x, n + 1)), 2 ** n)
        print("sign", n, x, text(p))


def signrank_rows():
    for trial in range(40):
        n = rng.randint(1, 14)
        spread = rng.choice([3, 6, 100])
        ranks = doubled_ranks(tied_values(n, spread))
        counts = {}
        for signs in itertools.product((0, 1), repeat=n):
            t = sum(r for r, s in zip(ranks, signs) if s)
            counts[t] = counts.get(t, 0) + 1
        total = sum(ranks)
        # An observed smaller sum: any attainable value up to half.
        ts = sorted(t for t in counts if 2 * t <= total) or [0]
        t = rng.choice(ts)
        p = Fraction(sum(c for v, c in counts.items() if v <= t), 2 ** n)
        print("signrank", n, *ranks, t, text(p))


def friedman_rows():
    designs = [(2, n) for n in (1, 2, 5, 9, 12)] + [(3, n) for n in (1, 2, 3, 4, 5)] + \
              [(4, n) for n in (1, 2, 3)] + [(5, 2)]
    for k, n in designs:
        for spread in (100, 2):
            cases = [doubled_ranks(tied_values(k, spread if k > 2 else 3)) for _ in range(n)]
            observed = sum(sum(c[j] for c in cases) ** 2 for j in range(k))
            per_case = [list(itertools.permutations(c)) for c in cases]
            hits = 0
            total = 0
            for choice in itertools.product(*per_case):
                sums = [sum(c[j] for c in choice) for j in range(k)]
                total += 1
                if sum(s * s for s in sums) >= observed:
                    hits += 1
            flat = [r for c in cases for r in c]
            print("friedman", k, n, *flat, text(Fraction(hits, total)))


def spearman_rows():
    for n, trials in ((1, 1), (2, 2), (3, 3), (4, 4), (5, 5), (6, 5), (7, 5), (9, 2)):
        for _ in range(trials):
            spread = rng.choice([2, 4, 1000])
            x = doubled_ranks(tied_values(n, spread))
            y = doubled_ranks(tied_values(n, rng.choice([3, 1000])))
            s = sum(a * b for a, b in zip(x, y))
            upper = n * s - sum(x) * sum(y) >= 0
            hits = total = 0
            for perm in itertools.permutations(y):
                v = sum(a * b for a, b in zip(x, perm))
                total += 1
                if (v >= s) if upper else (v <= s):
                    hits += 1
            print("spearman", n, *x, *y, text(Fraction(hits, total)))


sign_rows()
signrank_rows()
friedman_rows()
spearman_rows()
