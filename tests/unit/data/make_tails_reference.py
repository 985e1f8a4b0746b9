#!/usr/bin/env python3
# Writes tails_reference.txt: exact quantiles and tail probabilities of the
# normal, chi-square, t and F distributions, computed with mpmath at 32
# significant digits. Run once from this folder:
#     python3 make_tails_reference.py > tails_reference.txt
# Each row: distribution (z, x, t, f), function (c: the statistic whose tail
# is p; p: the tail of a statistic), df1, df2 (0 when unused), the given
# value, and the exact answer. The tails are those tailcalc reports: lower
# for z, upper for chi-square and F, two-tailed for t.
import mpmath as mp

mp.mp.dps = 32

PS = ['0.5', '0.1', '0.05', '0.01', '0.001', '1e-4', '1e-5', '1e-6', '5e-8',
      '1e-8', '1e-10', '1e-12', '1e-15']
NEAR_ONE = ['0.9', '0.99', '0.999']


def chisq_tail(df, v):
    # Integer degrees of freedom: a finite sum of positive terms after the
    # normal tail for odd df, exact at any size.
    y = v / 2
    if df % 2 == 0:
        j, term = 0, mp.exp(-y)
        total = mp.mpf(0)
    else:
        j, term = mp.mpf(0.5), mp.exp(-y) * mp.sqrt(y) / mp.gamma(1.5)
        total = mp.erfc(mp.sqrt(y))
    for _ in range((df - 1) // 2 if df % 2 else df // 2):
        total += term
        j += 1
        term *= y / j
    return total


def beta_tail(a, b, x):
    # I_x(a, b). The hypergeometric form gives up when a and b are both
    # large; then the density is integrated in logarithms, split close to
    # x where its mass lies, and the two splittings must agree.
    try:
        return mp.betainc(a, b, 0, x, regularized=True)
    except Exception:
        lb = mp.log(mp.beta(a, b))
        f = lambda u: mp.exp((a - 1) * mp.log(u) + (b - 1) * mp.log1p(-u) - lb)
        one = mp.quad(f, [0] + [x * (1 - mp.mpf(2) ** -k) for k in range(1, 24)] + [x])
        two = mp.quad(f, [0] + [x * (1 - mp.mpf(3) ** -k) for k in range(1, 16)] + [x])
        # (Far below any probability in the table only the order matters.)
        assert abs(one - two) <= abs(one) * mp.mpf(10) ** -22 or one < 1e-300
        return one


def tail(dist, d1, d2, v):
    v = mp.mpf(v)
    if dist == 'z':
        return mp.ncdf(v)
    if dist == 'x':
        return chisq_tail(d1, v)
    if dist == 't':
        x = mp.mpf(d1) / (d1 + v * v)
        return beta_tail(mp.mpf(d1) / 2, mp.mpf(1) / 2, x)
    x = mp.mpf(d2) / (d2 + d1 * v)
    return beta_tail(mp.mpf(d2) / 2, mp.mpf(d1) / 2, x)


def quantile(dist, d1, d2, p):
    p = mp.mpf(p)
    lo, hi = (-50, 50) if dist == 'z' else (0, 1)
    decreasing = dist != 'z'
    # Bracket, then solve on the logarithm of the tail.
    if decreasing:
        while tail(dist, d1, d2, hi) > p:
            lo, hi = hi, hi * 2
    lp = mp.log(p)
    g = lambda v: mp.log(tail(dist, d1, d2, v)) - lp
    q = mp.findroot(g, (mp.mpf(lo), mp.mpf(hi)), solver='illinois',
                    verify=False, maxsteps=200)
    assert abs(g(q)) < mp.mpf(10) ** -24, (dist, d1, d2, p)
    return q


def rows():
    cases = [('z', 0, 0)]
    cases += [('x', d, 0) for d in (1, 2, 3, 4, 5, 10, 31, 100, 101, 1001,
                                    32766, 32767)]
    cases += [('t', d, 0) for d in (1, 2, 3, 5, 10, 30, 1000, 32767)]
    cases += [('f', a, b) for a, b in ((1, 1), (1, 10), (2, 2), (3, 7),
                                       (4, 6), (10, 1), (10, 30), (30, 10),
                                       (100, 100), (32767, 1), (1, 32767),
                                       (5001, 5001), (32767, 2), (2, 32767))]
    for dist, d1, d2 in cases:
        ps = PS + (NEAR_ONE if dist in ('t', 'z', 'x') else [])
        for p in ps:
            q = quantile(dist, d1, d2, p)
            yield dist, 'c', d1, d2, p, q
            # The tail of the quantile rounded as tailcalc prints it.
            s = mp.nstr(q, 12) if abs(q) >= 1000 else '%.6f' % float(q)
            yield dist, 'p', d1, d2, s, tail(dist, d1, d2, s)


if __name__ == '__main__':
    for dist, fn, d1, d2, given, exact in rows():
        print(dist, fn, d1, d2, given, mp.nstr(exact, 20, min_fixed=-30,
                                               max_fixed=30))
