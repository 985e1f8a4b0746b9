"""What grouporder prints for independent conditions, computed with numpy
and scipy.stats: the five-number table, the median test's contingency table
and chi-square, the Mann-Whitney U test for two conditions and the
Kruskal-Wallis H test, in the same layout. Values are held in single
precision as grouporder holds them. The input is one stream of words cut
into conditions at -1; NA words are counted. Not handled: the options
(-p, -r, -s, -w, -y, names) and the Fisher lines of the median test, which
grouporder prints only for two conditions with at most 100 values off the
median.

usage: /usr/bin/python3 grouporder.py < values
"""
import sys

import numpy as np
from scipy import stats

out = []


def emit(s):
    out.append(s)


def stat_line(label, value):
    emit("\t%-35s %12.6f\n" % (label, value))


def centile(s, percent):
    n = s.size
    pos = min(max(percent * 0.01 * n - 0.5, 0.0), n - 1.0)
    i = int(pos)
    f = pos - i
    return s[i] if f == 0.0 else (1.0 - f) * s[i] + f * s[i + 1]


def row5(name, values, na):
    s = np.sort(values).astype(np.float64)
    med = centile(s, 50)
    emit("%-9.9s %4d %4d %8.2f %8.2f %8.2f %8.2f %8.2f\n" % (
        name, s.size, na, s[0], centile(s, 25), med, centile(s, 75), s[-1]))
    return med


def tie_factor(ranks_sorted_values):
    _, counts = np.unique(ranks_sorted_values, return_counts=True)
    n = ranks_sorted_values.size
    if n <= 1:
        return 1.0
    t = counts.astype(np.float64)
    return 1.0 - float((t ** 3 - t).sum()) / (float(n) ** 3 - n)


def main():
    groups, nas, current, na = [], [], [], 0
    for word in sys.stdin.read().split():
        if word == "NA":
            na += 1
        elif float(word) == -1.0:
            if current:
                groups.append(current)
                nas.append(na)
                current, na = [], 0
        else:
            current.append(float(word))
    if current:
        groups.append(current)
        nas.append(na)
    groups = [np.array(g, dtype=np.float32) for g in groups]
    k = len(groups)
    names = ["Cond-%d" % (i + 1) for i in range(k)]
    emit("%-9.9s %4s %4s %8s %8s %8s %8s %8s\n" % ("", "N", "NA", "Min", "25%", "Median", "75%", "Max"))
    for i in range(k):
        row5(names[i], groups[i], nas[i])
    if k < 2:
        sys.stdout.write("".join(out))
        return
    alldata = np.concatenate(groups)
    median = np.float32(row5("Total", alldata, sum(nas)))

    emit("\n%s:\n" % "Median-Test")
    above = [int(np.count_nonzero(g > median)) for g in groups]
    below = [int(np.count_nonzero(g < median)) for g in groups]
    n = sum(above) + sum(below)
    if n == 0:
        emit("\tHmmm, all these numbers seem to equal the median\n")
    else:
        table = np.array([above, below])
        yates = k == 2
        chi, p, df, expected = stats.chi2_contingency(table, correction=yates)
        emit("\t%-6.6s " % "" + "".join("%6.6s " % name for name in names) + "\n")
        for label, row in (("above", above), ("below", below)):
            emit("\t%-6.6s " % label + "".join("%6d " % c for c in row) + "%6d \n" % sum(row))
        emit("\t%-6.6s " % "" + "".join("%6d " % (a + b) for a, b in zip(above, below)) + "%6d \n" % n)
        if yates:
            emit("\tNOTE: Yates' correction for continuity applied\n")
        small = int(np.count_nonzero(expected < 5.0))
        if small:
            emit("\tWARNING: %d of %d cells had expected frequencies less than %g\n" % (small, 2 * k, 5.0))
        emit("\tchisq   %12.6f     df %3d      p %9.6f\n" % (chi, df, p))

    ranks = stats.rankdata(alldata).astype(np.float32).astype(np.float64)
    counts = [g.size for g in groups]
    sums, start = [], 0
    for c in counts:
        sums.append(float(ranks[start:start + c].sum()))
        start += c
    tie = tie_factor(alldata)
    if k == 2:
        emit("\n%s:\n" % "Mann-Whitney U")
        n1, n2 = float(counts[0]), float(counts[1])
        u = n1 * n2 + n1 * (n1 + 1) / 2 - sums[0]
        if u < n1 * n2 / 2:
            u = n1 * n2 - u
        stat_line("U", u)
        stat_line("U'", n1 * n2 - u)
        if abs(tie ** 0.5) < 1e-9:
            emit("\tHmmm, all these numbers seem tied\n")
        else:
            z = (u - n1 * n2 / 2) / ((n1 * n2 * (n1 + n2 + 1) / 12) ** 0.5 * tie ** 0.5)
            stat_line("z(U) (corrected for ties)", z)
            stat_line("One tailed p(z(U))", stats.norm.sf(z))
            if max(counts) <= 20:
                emit("\tCheck a table for U with n = %d\n" % max(counts))
    emit("\n%s:\n" % "Kruskal-Wallis")
    nn = float(alldata.size)
    h = sum(s * s / c for s, c in zip(sums, counts)) * 12 / (nn * (nn + 1)) - 3 * (nn + 1)
    stat_line("H (not corrected for ties)", h)
    if abs(tie) < 1e-9:
        emit("\tHmmm, all these numbers seem tied\n")
    else:
        kw = stats.kruskal(*groups)
        stat_line("Tie correction factor", tie)
        stat_line("H (corrected for ties)", kw.statistic)
        emit("\tchisq   %12.6f     df %3d      p %9.6f\n" % (kw.statistic, k - 1, kw.pvalue))
        if (k == 3 and max(counts) <= 5) or (k == 2 and max(counts) <= 20):
            emit("\tCheck a table for Kruskal-Wallis H\n")
    sys.stdout.write("".join(out))


main()
