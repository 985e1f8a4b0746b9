"""What pairorder prints for a table of related conditions, computed with
numpy and scipy.stats: the five-number table, the sign and Wilcoxon tests
for two conditions, the Friedman test of ranks and the Spearman correlations
with their critical values, in the same layout. Values are held in single
precision as pairorder holds them, so ties and quartiles come out the same.
Lines with NA and the options (-r, -s, -y, names) are not handled.

usage: /usr/bin/python3 pairorder.py < table
"""
import sys

import numpy as np
from scipy import stats

out = []


def emit(s):
    out.append(s)


def stat_line(label, value):
    emit("\t%-35s %12.6f\n" % (label, value))


def checktable(test, name, value):
    emit("\tCheck a table for %s with %s = %d\n" % (test, name, value))


def centile(sorted_cols, percent):
    """Linear interpolation at percent * n / 100 - 0.5 (R's type 5), per column."""
    n = sorted_cols.shape[0]
    pos = min(max(percent * 0.01 * n - 0.5, 0.0), n - 1.0)
    i = int(pos)
    f = pos - i
    if f == 0.0:
        return sorted_cols[i]
    return (1.0 - f) * sorted_cols[i] + f * sorted_cols[i + 1]


def summary(data, names):
    emit("%-9.9s %4s %4s %8s %8s %8s %8s %8s\n" % ("", "N", "NA", "Min", "25%", "Median", "75%", "Max"))
    n, k = data.shape
    s = np.sort(data, axis=0).astype(np.float64)
    rows = [(names[c], s[:, c:c + 1]) for c in range(k)]
    if k > 1:
        rows.append(("Total", np.sort(data.reshape(-1)).astype(np.float64).reshape(-1, 1)))
    for name, col in rows:
        five = [col[0, 0], centile(col, 25)[0], centile(col, 50)[0], centile(col, 75)[0], col[-1, 0]]
        emit("%-9.9s %4d %4d %8.2f %8.2f %8.2f %8.2f %8.2f\n" % ((name, col.shape[0], 0) + tuple(five)))


def sign_test(a, b, na, nb):
    emit("\n%s:\n" % "Binomial Sign Test")
    n = int(np.count_nonzero(a != b))
    above = int(np.count_nonzero(a > b))
    emit("\tNumber of cases %s is above %s: %3d\n" % (na, nb, above))
    emit("\tNumber of cases %s is below %s: %3d\n" % (na, nb, n - above))
    x = above if above >= n * 0.5 else n - above
    if n > 25:
        mean = n * 0.5
        sd = (0.5 * mean) ** 0.5
        diff = x - mean
        if diff < 0:
            diff = min(diff + 0.5, 0.0)
        elif diff > 0:
            diff = max(diff - 0.5, 0.0)
        stat_line("One-tail probability approximation", stats.norm.sf(diff / sd))
        emit("\tNOTE: Yates' correction for continuity applied\n")
    else:
        stat_line("One-tail probability (exact)", stats.binom.sf(x - 1, n, 0.5))


def wilcoxon(a, b, na, nb):
    emit("\n%s:\n" % "Wilcoxon Matched-Pairs Signed-Ranks Test")
    emit("    Comparison of %s and %s\n" % (na, nb))
    d = a.astype(np.float64) - b.astype(np.float64)
    keep = np.abs(d) >= 1e-9
    d = d[keep]
    n = d.size
    if n == 0:
        emit("\tHmmm, all these pairs seem to be the same.\n")
        return
    ranks = stats.rankdata(np.abs(d).astype(np.float32)).astype(np.float32).astype(np.float64)
    neg = ranks[d < 0].sum()
    pos = ranks[d > 0].sum()
    t = neg if neg < pos else pos
    stat_line("T (smaller ranksum of like signs)", t)
    stat_line("N (number of signed differences)", float(n))
    mean = n * (n + 1) * 0.25
    sd = (n * (n + 1) * (2.0 * n + 1) / 24) ** 0.5
    z = max(abs(t - mean) - 0.5, 0.0) / sd
    stat_line("z", z)
    stat_line("One-tail probability approximation", stats.norm.sf(z))
    emit("\tNOTE: Yates' correction for continuity applied\n")
    if n <= 16:
        checktable("T", "N", n)


def friedman(data):
    n, k = data.shape
    ranks = stats.rankdata(data, axis=1).astype(np.float32).astype(np.float64)
    sums = ranks.sum(axis=0)
    chi = 12.0 / (n * k * (k + 1)) * float((sums * sums).sum()) - 3.0 * n * (k + 1)
    emit("\n%s:\n" % "Friedman Chi-Square Test for Ranks")
    stat_line("Chi-square of ranks", chi)
    emit("\tchisq   %12.6f     df %3d      p %9.6f\n" % (chi, k - 1, stats.chi2.sf(chi, k - 1)))
    if k == 2 or (k == 3 and n <= 9) or (k == 4 and n <= 4):
        checktable("Friedman", "N", n)


def critical_r(n, p):
    df = n - 2
    if df < 1:
        return 0.0
    f = stats.f.isf(p, 1, df)
    return (f / (f + df)) ** 0.5


def spearman(data, names):
    n, k = data.shape
    emit("\n%s:\n" % "Spearman Rank Correlation (rho) [corrected for ties]")
    stat_line("Critical r (.05) t approximation", critical_r(n, 0.05))
    stat_line("Critical r (.01) t approximation", critical_r(n, 0.01))
    if n < 10:
        checktable("Spearman rho", "N", n)
    rho = stats.spearmanr(data).correlation
    if k == 2:
        stat_line("rho", rho)
        return
    head = "%-8.8s " % "" + "".join("%8.8s " % name for name in names) + "\n"
    emit(head)
    for i in range(k):
        emit("%8.8s " % names[i] + "".join(
            "%8.8s " % "" if i == j else "%8.3f " % rho[i, j] for j in range(k)) + "\n")
    emit(head)


def main():
    text = sys.stdin.read()
    first = text.split("\n", 1)[0].split()
    data = np.array(text.split(), dtype=np.float64).astype(np.float32).reshape(-1, len(first))
    k = data.shape[1]
    names = ["Cond-%d" % (c + 1) for c in range(k)]
    summary(data, names)
    if k > 1:
        if k == 2:
            sign_test(data[:, 0], data[:, 1], names[0], names[1])
            wilcoxon(data[:, 0], data[:, 1], names[0], names[1])
        friedman(data)
        spearman(data, names)
    sys.stdout.write("".join(out))


main()
