"""The tailcalc request lines with scipy.stats: probabilities and critical
values of the normal, t, chi-square, F and binomial distributions, one answer
per line, in the same order and formats. Random samples (another generator)
and the uniform distribution are not handled.

usage: /usr/bin/python3 tailcalc.py < requests
"""
import sys

import numpy as np
from scipy import stats


def prob(word):
    if "/" in word:
        a, b = word.split("/")
        return int(a) / int(b)
    return float(word)


def main():
    lines = [line.split() for line in sys.stdin]
    lines = [w for w in lines if w]
    groups = {}
    for i, w in enumerate(lines):
        f = w[0][0].lower()
        d = w[1][0].lower()
        f = "c" if f == "q" else f
        d = {"n": "z", "c": "x"}.get(d, d)
        groups.setdefault((f, d), []).append(i)
    out = [""] * len(lines)

    def put(idx, values, fmt="%.6f"):
        for i, v in zip(idx, values):
            out[i] = fmt % v

    def col(idx, k, conv=int):
        return np.array([conv(lines[i][k]) for i in idx])

    def last(idx, conv=float):
        return np.array([conv(lines[i][-1]) for i in idx])

    for (f, d), idx in groups.items():
        if d == "z":
            put(idx, stats.norm.cdf(last(idx)) if f == "p" else stats.norm.ppf(last(idx, prob)))
        elif d == "t":
            df = col(idx, 2)
            if f == "p":
                put(idx, 2.0 * stats.t.sf(np.abs(last(idx)), df))
            else:
                put(idx, stats.t.isf(last(idx, prob) / 2.0, df))
        elif d == "x":
            df = col(idx, 2)
            put(idx, stats.chi2.sf(last(idx), df) if f == "p" else stats.chi2.isf(last(idx, prob), df))
        elif d == "f":
            d1, d2 = col(idx, 2), col(idx, 3)
            put(idx, stats.f.sf(last(idx), d1, d2) if f == "p" else stats.f.isf(last(idx, prob), d1, d2))
        elif d == "b":
            n, p = col(idx, 2), col(idx, 3, prob)
            if f == "p":
                # P(X >= k) = P(X > k - 1)
                put(idx, stats.binom.sf(last(idx, int) - 1, n, p))
            else:
                # The smallest k with P(X >= k) <= q: one above the smallest
                # x with P(X > x) <= q.
                put(idx, stats.binom.isf(last(idx, prob), n, p).astype(int) + 1, "%d")
    sys.stdout.write("\n".join(out) + "\n")


main()
