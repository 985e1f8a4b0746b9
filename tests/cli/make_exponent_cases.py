#!/usr/bin/env python3
# Writes pairorder-exponent.cases and grouporder-exponent.cases: runs of the
# rank programs with -e whose printed p-values are compared with the exact
# value of the approximation each test states, found here from the data
# alone with mpmath at 40 digits: the statistic (T, z, chi, U, H, the
# contingency chi-square) from exact ranks and sums, then its tail (the
# normal tail by erfc, the chi-square tail by the incomplete gamma
# function, the binomial and Fisher tails as exact fractions). Run from
# this folder:
#     python3 make_exponent_cases.py
# Each expected p-value is the exact one rounded to 7 significant digits;
# every one of them lies more than a hundredth of a unit of its last digit
# from a rounding boundary (checked below), so a program within a few units
# of the 12th digit must print exactly these digits.
from fractions import Fraction
import math
import mpmath as mp

mp.mp.dps = 40


def expform(x):
    """x as "%.6e" prints it, from the exact value."""
    x = mp.mpf(x)
    if x == 0:
        return "0.000000e+00"
    e = int(mp.floor(mp.log10(x)))
    m = x / mp.mpf(10) ** e
    if m >= 10:
        e, m = e + 1, m / 10
    if m < 1:
        e, m = e - 1, m * 10
    scaled = m * 10 ** 6
    frac = scaled - mp.floor(scaled)
    assert abs(frac - mp.mpf("0.5")) > mp.mpf("0.01"), (x, "too close to a rounding boundary")
    digits = int(mp.nint(scaled))
    if digits == 10 ** 7:
        digits, e = 10 ** 6, e + 1
    s = str(digits)
    return "%s.%se%s%02d" % (s[0], s[1:], "-" if e < 0 else "+", abs(e))


def upper_normal(z):
    return mp.erfc(mp.mpf(z) / mp.sqrt(2)) / 2


def upper_chisq(x, df):
    if x <= 0:
        return mp.mpf(1)
    return mp.gammainc(mp.mpf(df) / 2, mp.mpf(x) / 2, mp.inf, regularized=True)


def ranks(values):
    """1-based ranks, ties sharing their mean, as exact fractions."""
    order = sorted(range(len(values)), key=lambda i: values[i])
    r = [None] * len(values)
    i = 0
    while i < len(order):
        j = i
        while j + 1 < len(order) and values[order[j + 1]] == values[order[i]]:
            j += 1
        for k in range(i, j + 1):
            r[order[k]] = Fraction(i + j + 2, 2)
        i = j + 1
    return r


def tie_factor(values):
    n = len(values)
    if n <= 1:
        return Fraction(1)
    counts = {}
    for v in values:
        counts[v] = counts.get(v, 0) + 1
    s = sum(t ** 3 - t for t in counts.values() if t >= 2)
    return 1 - Fraction(s, n ** 3 - n)


def msqrt(q):
    return mp.sqrt(mp.mpf(q.numerator) / q.denominator)


def mfrac(q):
    return mp.mpf(q.numerator) / q.denominator


# ---- pairorder: sign test, Wilcoxon, Friedman ------------------------------

def pairorder_ps(rows, yates=True):
    """The printed p-values, in order, for a table of cases (lists)."""
    k = len(rows[0])
    n = len(rows)
    out = []
    if k == 2:
        diff = [a - b for a, b in rows]
        N = sum(1 for d in diff if d != 0)
        above = sum(1 for d in diff if d > 0)
        x = max(above, N - above)
        if N > 25:
            # The continuity correction takes half a count, never past the mean.
            dev = max(x - Fraction(N, 2) - Fraction(1, 2), Fraction(0))
            out.append(upper_normal(mfrac(dev) / msqrt(Fraction(N, 4))))
        else:
            tail = sum(math.comb(N, i) for i in range(x, N + 1))
            out.append(mp.mpf(tail) / mp.mpf(2) ** N)
        nz = [d for d in diff if d != 0]
        if nz:
            r = ranks([abs(d) for d in nz])
            neg = sum(ri for ri, d in zip(r, nz) if d < 0)
            pos = sum(ri for ri, d in zip(r, nz) if d > 0)
            T = min(neg, pos)
            W = len(nz)
            mean = Fraction(W * (W + 1), 4)
            dev = abs(T - mean)
            if yates:
                dev = max(dev - Fraction(1, 2), Fraction(0))
            z = mfrac(dev) / msqrt(Fraction(W * (W + 1) * (2 * W + 1), 24))
            out.append(upper_normal(z))
    sums = [Fraction(0)] * k
    for row in rows:
        for i, r in enumerate(ranks(row)):
            sums[i] += r
    S = sum(s * s for s in sums)
    chi = Fraction(12, n * k * (k + 1)) * S - 3 * n * (k + 1)
    out.append(upper_chisq(mfrac(chi), k - 1))
    return out


# ---- grouporder: median test, Mann-Whitney U, Kruskal-Wallis H -------------

def fisher_p(a, b, c, d):
    N = a + b + c + d
    return Fraction(math.comb(a + b, a) * math.comb(c + d, c), math.comb(N, a + c))


def fisher_tail(a, b, c, d):
    m = min(a, b, c, d)
    s = -1 if (a == m or d == m) else 1
    total = Fraction(0)
    for _ in range(m + 1):
        total += fisher_p(a, b, c, d)
        a, d, b, c = a + s, d + s, b - s, c - s
    return total


def fisher_ps(a, b, c, d):
    N = a + b + c + d
    E = Fraction((a + b) * (a + c), N)
    e = int(2 * E - a)   # toward zero
    delta = a - e
    p1 = fisher_tail(a, b, c, d)
    p2 = fisher_tail(a - delta, b + delta, c + delta, d - delta)
    return [mfrac(p1), mfrac(p2), mfrac(min(p1 + p2, Fraction(1)))]


def contingency_p(rows, yates):
    R = len(rows)
    C = len(rows[0])
    rt = [sum(r) for r in rows]
    ct = [sum(rows[i][j] for i in range(R)) for j in range(C)]
    tot = sum(rt)
    df = (R - 1) * (C - 1)
    yates = yates and df == 1
    stat = Fraction(0)
    for i in range(R):
        for j in range(C):
            E = Fraction(rt[i] * ct[j], tot)
            dv = rows[i][j] - E
            if yates:
                dv = max(abs(dv) - Fraction(1, 2), Fraction(0))
            stat += dv * dv / E
    return upper_chisq(mfrac(stat), df)


def median(values):
    v = sorted(values)
    n = len(v)
    return (v[(n - 1) // 2] + v[n // 2]) / 2


def grouporder_ps(groups, yates=True):
    out = []
    allv = [x for g in groups for x in g]
    med = median(allv)
    above = [sum(1 for x in g if x > med) for g in groups]
    below = [sum(1 for x in g if x < med) for g in groups]
    n = sum(above) + sum(below)
    if n:
        if len(groups) == 2 and n <= 100:
            out += fisher_ps(above[0], above[1], below[0], below[1])
        out.append(contingency_p([above, below], yates))
    r = ranks(allv)
    sums, at = [], 0
    for g in groups:
        sums.append(sum(r[at:at + len(g)]))
        at += len(g)
    T = tie_factor(allv)
    if len(groups) == 2:
        n1, n2 = len(groups[0]), len(groups[1])
        U = n1 * n2 + Fraction(n1 * (n1 + 1), 2) - sums[0]
        if U < Fraction(n1 * n2, 2):
            U = n1 * n2 - U
        sigma = msqrt(Fraction(n1 * n2 * (n1 + n2 + 1), 12) * T)
        out.append(upper_normal(mfrac(U - Fraction(n1 * n2, 2)) / sigma))
    N = len(allv)
    S = sum(s * s / len(g) for s, g in zip(sums, groups))
    H = (S * Fraction(12, N * (N + 1)) - 3 * (N + 1)) / T
    out.append(upper_chisq(mfrac(H), len(groups) - 1))
    return out


# ---- the cases -------------------------------------------------------------

PRE_POST = [(12, 10), (15, 11), (11, 11), (18, 14), (14, 15), (16, 12), (13, 10),
            (17, 13), (19, 14), (10, 12)]


def table_text(rows):
    return "".join(" ".join(str(v) for v in r) + "\n" for r in rows)


def pair_cases():
    cases = []
    cases.append(("the worked pre/post cases: exact sign test, Wilcoxon, Friedman",
                  "-e", PRE_POST, None, pairorder_ps(PRE_POST)))
    cases.append(("the same without the continuity correction", "-e -y", PRE_POST, None,
                  pairorder_ps(PRE_POST, yates=False)))
    rows = [(2 * i + (i % 3), i) for i in range(1, 61)]
    cases.append(("60 cases all above: z beyond the polynomial's reach, p near 1e-14",
                  "-e", rows, "seq 60 | awk '{ print 2 * $1 + $1 % 3, $1 }'", pairorder_ps(rows)))
    rows = [(2 * i, i) for i in range(1, 677)]
    cases.append(("676 cases all above: three-digit exponents", "-e -c 676", rows,
                  "seq 676 | awk '{ print 2 * $1, $1 }'", pairorder_ps(rows)))
    rows = [(i % 7, (i * 3) % 5 + 1, 4 + i % 2) for i in range(30)]
    cases.append(("three conditions, ties within cases: Friedman only", "-e", rows,
                  "seq 0 29 | awk '{ print $1 % 7, ($1 * 3) % 5 + 1, 4 + $1 % 2 }'",
                  pairorder_ps(rows)))
    rows = [(i, i + 100, i + 200, i + 300) for i in range(1, 26)]
    cases.append(("four conditions ranked alike in 25 cases: chi 75, p near 1e-16", "-e", rows,
                  "seq 25 | awk '{ print $1, $1 + 100, $1 + 200, $1 + 300 }'",
                  pairorder_ps(rows)))
    return cases


def group_cases():
    cases = []
    g = [[1, 2, 3], [4, 5, 6, 7]]
    cases.append(("the worked example: median test, U, H", "-e", g, None, grouporder_ps(g)))
    g = [[1, 2, 2], [2, 3, 4, 5]]
    cases.append(("ties: the corrected U and H", "-e", g, None, grouporder_ps(g)))
    g = [[1, 2, 2], [2, 3, 4, 5]]
    cases.append(("ties without Yates' correction of the table", "-e -y", g, None,
                  grouporder_ps(g, yates=False)))
    g = [list(range(1, 16)), list(range(16, 31)), list(range(31, 46))]
    cases.append(("three separated groups of 15: H of 39.1, p near 3e-9", "-e", g,
                  "seq 45 | awk '{ print $1 } $1 % 15 == 0 { print -1 }'", grouporder_ps(g)))
    g = [list(range(1, 51)), list(range(51, 101))]
    cases.append(("two separated groups of 50: Fisher's tails near 1e-29", "-e", g,
                  "seq 100 | awk '{ print $1 } $1 == 50 { print -1 }'", grouporder_ps(g)))
    g = [list(range(1, 501)), list(range(501, 1001))]
    cases.append(("two separated groups of 500: three-digit exponents", "-e", g,
                  "seq 1000 | awk '{ print $1 } $1 == 500 { print -1 }'", grouporder_ps(g)))
    g = [[(i * 37) % 101 for i in range(1, 41)], [(i * 53) % 97 + 20 for i in range(1, 36)],
         [(i * 11) % 89 + 5 for i in range(1, 31)], [(i * 7) % 83 + 3 for i in range(1, 26)]]
    cases.append(("four overlapping groups: middling p-values", "-e", g,
                  "awk 'BEGIN { for (i = 1; i <= 40; i++) print (i * 37) % 101; print -1;"
                  " for (i = 1; i <= 35; i++) print (i * 53) % 97 + 20; print -1;"
                  " for (i = 1; i <= 30; i++) print (i * 11) % 89 + 5; print -1;"
                  " for (i = 1; i <= 25; i++) print (i * 7) % 83 + 3 }'", grouporder_ps(g)))
    return cases


def group_text(groups):
    return " -1\n".join(" ".join(str(v) for v in g) for g in groups) + "\n"


def write(path, prog, intro, cases, text):
    with open(path, "w") as f:
        f.write("# %s -e: written by make_exponent_cases.py, which says how the\n" % prog)
        f.write("# expected p-values are found; do not edit by hand.\n")
        f.write("# %s\n" % intro)
        for name, args, data, cmd, ps in cases:
            f.write("\n[%s]\n" % name)
            f.write("args: %s\n" % args)
            if cmd:
                f.write("stdin-cmd: %s\n" % cmd)
            else:
                f.write("stdin <<END\n%sEND\n" % text(data))
            f.write("stdout-filter: grep -o '[0-9][.][0-9]*e[-+][0-9]*'\n")
            f.write("stdout <<END\n%sEND\n" % "".join(expform(p) + "\n" for p in ps))


write("pairorder-exponent.cases", "pairorder",
      "Each row lists the p-values in the order printed: sign test, Wilcoxon, Friedman.",
      pair_cases(), table_text)
write("grouporder-exponent.cases", "grouporder",
      "Each row lists the p-values in the order printed: Fisher's three (two conditions,\n"
      "# at most 100 values off the median), the median test's chi-square, U, H.",
      group_cases(), group_text)
