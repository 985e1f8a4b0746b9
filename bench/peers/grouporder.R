# What grouporder prints for independent conditions, computed in R: the
# five-number table, the median test's contingency table and chi-square, the
# Mann-Whitney U test for two conditions and the Kruskal-Wallis H test, in
# the same layout. Values are rounded to single precision as grouporder
# holds them. The input is one stream of words cut into conditions at -1; NA
# words are counted. Not handled: the options (-p, -r, -s, -w, -y, names)
# and the Fisher lines of the median test, which grouporder prints only for
# two conditions with at most 100 values off the median.
# usage: Rscript grouporder.R < values
f32 <- function(x) readBin(writeBin(as.double(x), raw(), size = 4), "double", size = 4, n = length(x))
out <- character(0)
emit <- function(...) out <<- c(out, sprintf(...))
stat_line <- function(label, value) emit("\t%-35s %12.6f\n", label, value)

con <- file("stdin")
words <- scan(con, what = "", quiet = TRUE, na.strings = character(0))
close(con)
isna <- words == "NA"
v <- suppressWarnings(as.numeric(words))
split <- !isna & v == -1
# Values with the same number of splitters before them form one condition;
# an NA word belongs to the next condition that receives a value.
value <- !isna & !split
cs <- cumsum(split)
gcs <- unique(cs[value])
groups <- lapply(gcs, function(c) f32(v[value & cs == c]))
nacond <- findInterval(cs[isna] - 1, gcs) + 1
nas <- tabulate(nacond[nacond <= length(gcs)], nbins = length(gcs))
k <- length(groups)
names <- sprintf("Cond-%d", seq_len(k))

row5 <- function(name, x, na) {
    q <- quantile(x, c(0.25, 0.5, 0.75), type = 5, names = FALSE)
    emit("%-9.9s %4d %4d %8.2f %8.2f %8.2f %8.2f %8.2f\n", name, length(x), as.integer(na), min(x), q[1], q[2], q[3], max(x))
    q[2]
}
emit("%-9.9s %4s %4s %8s %8s %8s %8s %8s\n", "", "N", "NA", "Min", "25%", "Median", "75%", "Max")
for (i in seq_len(k)) row5(names[i], groups[[i]], nas[i])
if (k >= 2) {
    all <- unlist(groups)
    median <- f32(row5("Total", all, sum(nas)))

    emit("\n%s:\n", "Median-Test")
    above <- vapply(groups, function(g) sum(g > median), 0L)
    below <- vapply(groups, function(g) sum(g < median), 0L)
    n <- sum(above) + sum(below)
    if (n == 0) {
        emit("\tHmmm, all these numbers seem to equal the median\n")
    } else {
        table <- rbind(above, below)
        yates <- k == 2
        ct <- suppressWarnings(chisq.test(table, correct = yates))
        emit("\t%-6.6s %s\n", "", paste(sprintf("%6.6s ", names), collapse = ""))
        for (r in 1:2) emit("\t%-6.6s %s%6d \n", c("above", "below")[r], paste(sprintf("%6d ", table[r, ]), collapse = ""), sum(table[r, ]))
        emit("\t%-6.6s %s%6d \n", "", paste(sprintf("%6d ", colSums(table)), collapse = ""), n)
        if (yates) emit("\tNOTE: Yates' correction for continuity applied\n")
        small <- sum(ct$expected < 5)
        if (small > 0) emit("\tWARNING: %d of %d cells had expected frequencies less than %g\n", small, 2L * k, 5)
        emit("\tchisq   %12.6f     df %3d      p %9.6f\n", ct$statistic, as.integer(ct$parameter), ct$p.value)
    }

    ranks <- f32(rank(all))
    counts <- lengths(groups)
    sums <- as.vector(tapply(ranks, rep(seq_len(k), counts), sum))
    tt <- table(all)
    N <- length(all)
    tie <- 1 - sum(tt^3 - tt) / (N^3 - N)
    if (k == 2) {
        emit("\n%s:\n", "Mann-Whitney U")
        n1 <- counts[1]; n2 <- counts[2]
        u <- n1 * n2 + n1 * (n1 + 1) / 2 - sums[1]
        if (u < n1 * n2 / 2) u <- n1 * n2 - u
        stat_line("U", u)
        stat_line("U'", n1 * n2 - u)
        if (abs(sqrt(tie)) < 1e-9) {
            emit("\tHmmm, all these numbers seem tied\n")
        } else {
            z <- (u - n1 * n2 / 2) / (sqrt(n1 * n2 * (n1 + n2 + 1) / 12) * sqrt(tie))
            stat_line("z(U) (corrected for ties)", z)
            stat_line("One tailed p(z(U))", pnorm(z, lower.tail = FALSE))
            if (max(counts) <= 20) emit("\tCheck a table for U with n = %d\n", max(counts))
        }
    }
    emit("\n%s:\n", "Kruskal-Wallis")
    h <- sum(sums^2 / counts) * 12 / (N * (N + 1)) - 3 * (N + 1)
    stat_line("H (not corrected for ties)", h)
    if (abs(tie) < 1e-9) {
        emit("\tHmmm, all these numbers seem tied\n")
    } else {
        kw <- kruskal.test(groups)
        stat_line("Tie correction factor", tie)
        stat_line("H (corrected for ties)", kw$statistic)
        emit("\tchisq   %12.6f     df %3d      p %9.6f\n", kw$statistic, k - 1L, kw$p.value)
        if ((k == 3 && max(counts) <= 5) || (k == 2 && max(counts) <= 20)) emit("\tCheck a table for Kruskal-Wallis H\n")
    }
}
cat(out, sep = "")
