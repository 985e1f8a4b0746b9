#!/usr/bin/env python3
# Writes exponent_reference.txt: exact tail probabilities far into the tails,
# for checking answers printed in exponent form to seven significant digits.
# Computed with mpmath at 50 digits (binomial tails as exact fractions). Run
# once from this folder:
#     python3 make_exponent_reference.py > exponent_reference.txt
# Each row: distribution (z, x, t, f, b), two parameters (df1 df2, or for b
# the trials N and the ratio r/s; 0 when unused), the statistic, and the
# exact tail as tailcalc reports it: lower for z, upper for chi-square, F and
# the binomial (P(X >= k)), two-tailed for t. Only tails above the smallest
# normal double are kept.
from fractions import Fraction
from math import comb

import mpmath as mp

# The exact tails of the critical-value table's own script.
from make_tails_reference import tail

mp.mp.dps = 50  # after the import, which sets its own
SMALLEST = mp.mpf(2) ** -1022


def binomial_tail(n, r, s, k):
    p = Fraction(r, s)
    return sum(comb(n, j) * p ** j * (1 - p) ** (n - j) for j in range(k, n + 1))


def rows():
    for z in ('-1', '-2.366', '-2.402', '-2.643', '-2.9', '-2.99', '-3', '-5', '-8.5', '-10', '-20', '-37.5', '0.5',
              '2.5', '2.9', '6'):
        yield 'z', 0, 0, z
    for df in (1, 2, 3, 7, 10, 100, 1001, 32767):
        sd = (2 * df) ** 0.5
        xs = ['%.6f' % (df + k * sd) for k in (-0.5, 0, 3, 10, 30, 100)]
        xs += ['40', '400', '1300']
        for x in xs:
            if float(x) > 0:
                yield 'x', df, 0, x
    for df in (1, 2, 5, 30, 1000, 32767):
        for t in ('0.1', '2', '-2', '8', '40', '1000', '1e10', '1e100', '1.6e154', '1e200'):
            yield 't', df, 0, t
    for d1, d2 in ((1, 1), (3, 7), (10, 30), (100, 100), (32767, 1), (1, 32767),
                   (32767, 32767), (2, 32767)):
        for F in ('0.5', '1', '1.02', '1.1', '4', '30', '1000', '1e10', '1e50'):
            yield 'f', d1, d2, F


for dist, d1, d2, v in rows():
    p = tail(dist, d1, d2, v)
    if p > SMALLEST:
        print(dist, d1, d2, v, mp.nstr(p, 25, min_fixed=1, max_fixed=0))

for n, r, s, k in ((10, 1, 2, 9), (100, 1, 6, 24), (1000, 1, 2, 700), (1000, 1, 1000, 20),
                   (1000, 999, 1000, 1000), (1000, 1, 3, 334), (50, 7, 13, 0),
                   (1000, 1, 2, 1000), (20, 1, 20, 5), (1000, 3, 7, 600)):
    exact = mp.mpf(binomial_tail(n, r, s, k).numerator) / binomial_tail(n, r, s, k).denominator
    if exact > SMALLEST:
        print('b', n, '%d/%d' % (r, s), k, mp.nstr(exact, 25, min_fixed=1, max_fixed=0))
