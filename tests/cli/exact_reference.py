#!/usr/bin/env python3
"""Brute-force exact probabilities for a pairorder table on standard input.

    python3 exact_reference.py < table

The independent check of the -x lines of pairorder-exact.cases: every
probability is an exact fraction, found by enumerating every arrangement
the null hypothesis allows, and printed both as "%.6f" and as "%.6e".

- sign test: P(X >= larger count), X the heads in N fair tosses (pairs
  whose values differ);
- Wilcoxon: P(T <= t), T the rank sum of a random half of the average
  ranks of the nonzero |differences|, t the smaller observed sum;
- Friedman: P(S >= observed), S the sum of squared rank sums, over every
  ordering of every case's ranks (feasible only for small tables);
- Spearman (each pair of conditions, up to 9 cases): P(rho >= r) when
  r >= 0, else P(rho <= r), over every ordering of the second condition.
"""
import itertools
import sys
from fractions import Fraction
from math import comb


def ranks(values):
    order = sorted(values)
    return [Fraction(order.index(v) + 1 + len(order) - order[::-1].index(v), 2) for v in values]


def show(name, p):
    print(f"{name:12s} {float(p):.6f} {float(p):.6e} two-tail {float(min(1, 2 * p)):.6f}")


rows = [[float(w) for w in line.split()] for line in sys.stdin if line.split()]
k = len(rows[0])
cols = list(zip(*rows))
if k == 2:
    diff = [a - b for a, b in rows if a != b]
    n, above = len(diff), sum(d > 0 for d in diff)
    x = max(above, n - above)
    show("sign", Fraction(sum(comb(n, i) for i in range(x, n + 1)), 2 ** n))
    r = ranks([abs(d) for d in diff])
    t = min(sum(v for v, d in zip(r, diff) if d < 0), sum(v for v, d in zip(r, diff) if d > 0))
    hits = sum(1 for signs in itertools.product((0, 1), repeat=n)
               if sum(v for v, s in zip(r, signs) if s) <= t)
    show("wilcoxon", Fraction(hits, 2 ** n))
within = [ranks(list(row)) for row in rows]
observed = sum(sum(c[j] for c in within) ** 2 for j in range(k))
if len(set(itertools.permutations(range(k)))) ** len(rows) <= 2_000_000:
    hits = total = 0
    for choice in itertools.product(*[list(itertools.permutations(c)) for c in within]):
        total += 1
        if sum(sum(c[j] for c in choice) ** 2 for j in range(k)) >= observed:
            hits += 1
    show("friedman", Fraction(hits, total))
if len(rows) <= 9:
    rk = [ranks(list(c)) for c in cols]
    for i in range(k):
        for j in range(i + 1, k):
            x, y = rk[i], rk[j]
            s = sum(a * b for a, b in zip(x, y))
            up = len(x) * s - sum(x) * sum(y) >= 0
            hits = total = 0
            for perm in itertools.permutations(y):
                v = sum(a * b for a, b in zip(x, perm))
                total += 1
                hits += (v >= s) if up else (v <= s)
            show(f"rho {i + 1}-{j + 1}", Fraction(hits, total))
