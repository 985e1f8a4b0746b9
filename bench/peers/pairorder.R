# What pairorder prints for a table of related conditions, computed in R:
# the five-number table, the sign and Wilcoxon tests for two conditions, the
# Friedman test of ranks and the Spearman correlations with their critical
# values, in the same layout. Values are rounded to single precision as
# pairorder holds them, so ties and quartiles come out the same. Lines with
# NA and the options (-r, -s, -y, names) are not handled.
# usage: Rscript pairorder.R < table
f32 <- function(x) readBin(writeBin(as.double(x), raw(), size = 4), "double", size = 4, n = length(x))
out <- character(0)
emit <- function(...) out <<- c(out, sprintf(...))
stat_line <- function(label, value) emit("\t%-35s %12.6f\n", label, value)
checktable <- function(test, name, value) emit("\tCheck a table for %s with %s = %d\n", test, name, as.integer(value))

con <- file("stdin")
lines <- readLines(con)
close(con)
k <- length(strsplit(trimws(lines[1]), "[ \t]+")[[1]])
data <- matrix(f32(scan(text = lines, quiet = TRUE)), ncol = k, byrow = TRUE)
n <- nrow(data)
names <- sprintf("Cond-%d", seq_len(k))

row5 <- function(name, x) {
    q <- quantile(x, c(0.25, 0.5, 0.75), type = 5, names = FALSE)
    emit("%-9.9s %4d %4d %8.2f %8.2f %8.2f %8.2f %8.2f\n", name, length(x), 0L, min(x), q[1], q[2], q[3], max(x))
}
emit("%-9.9s %4s %4s %8s %8s %8s %8s %8s\n", "", "N", "NA", "Min", "25%", "Median", "75%", "Max")
for (c in seq_len(k)) row5(names[c], data[, c])
if (k > 1) row5("Total", as.vector(data))

critical_r <- function(n, p) {
    df <- n - 2
    if (df < 1) return(0)
    f <- qf(p, 1, df, lower.tail = FALSE)
    sqrt(f / (f + df))
}

if (k > 1) {
    if (k == 2) {
        a <- data[, 1]; b <- data[, 2]
        emit("\n%s:\n", "Binomial Sign Test")
        N <- sum(a != b)
        above <- sum(a > b)
        emit("\tNumber of cases %s is above %s: %3d\n", names[1], names[2], above)
        emit("\tNumber of cases %s is below %s: %3d\n", names[1], names[2], N - above)
        x <- if (above < N * 0.5) N - above else above
        if (N > 25) {
            mean <- N * 0.5
            diff <- x - mean
            if (diff < 0) diff <- min(diff + 0.5, 0) else if (diff > 0) diff <- max(diff - 0.5, 0)
            stat_line("One-tail probability approximation", pnorm(diff / sqrt(0.5 * mean), lower.tail = FALSE))
            emit("\tNOTE: Yates' correction for continuity applied\n")
        } else {
            stat_line("One-tail probability (exact)", pbinom(x - 1, N, 0.5, lower.tail = FALSE))
        }

        emit("\n%s:\n", "Wilcoxon Matched-Pairs Signed-Ranks Test")
        emit("    Comparison of %s and %s\n", names[1], names[2])
        d <- a - b
        d <- d[abs(d) >= 1e-9]
        N <- length(d)
        if (N == 0) {
            emit("\tHmmm, all these pairs seem to be the same.\n")
        } else {
            r <- f32(rank(f32(abs(d))))
            neg <- sum(r[d < 0]); pos <- sum(r[d > 0])
            t <- if (neg < pos) neg else pos
            stat_line("T (smaller ranksum of like signs)", t)
            stat_line("N (number of signed differences)", N)
            mean <- N * (N + 1) * 0.25
            sd <- sqrt(N * (N + 1) * (2 * N + 1) / 24)
            z <- max(abs(t - mean) - 0.5, 0) / sd
            stat_line("z", z)
            stat_line("One-tail probability approximation", pnorm(z, lower.tail = FALSE))
            emit("\tNOTE: Yates' correction for continuity applied\n")
            if (N <= 16) checktable("T", "N", N)
        }
    }

    # Friedman without the tie correction that friedman.test applies.
    ranks <- t(apply(data, 1, rank))
    ranks[] <- f32(ranks)
    sums <- colSums(ranks)
    chi <- 12 / (n * k * (k + 1)) * sum(sums^2) - 3 * n * (k + 1)
    emit("\n%s:\n", "Friedman Chi-Square Test for Ranks")
    stat_line("Chi-square of ranks", chi)
    emit("\tchisq   %12.6f     df %3d      p %9.6f\n", chi, k - 1L, pchisq(chi, k - 1, lower.tail = FALSE))
    if (k == 2 || (k == 3 && n <= 9) || (k == 4 && n <= 4)) checktable("Friedman", "N", n)

    emit("\n%s:\n", "Spearman Rank Correlation (rho) [corrected for ties]")
    stat_line("Critical r (.05) t approximation", critical_r(n, 0.05))
    stat_line("Critical r (.01) t approximation", critical_r(n, 0.01))
    if (n < 10) checktable("Spearman rho", "N", n)
    rho <- cor(data, method = "spearman")
    if (k == 2) {
        stat_line("rho", rho[1, 2])
    } else {
        head <- paste0(sprintf("%-8.8s ", ""), paste(sprintf("%8.8s ", names), collapse = ""), "\n")
        emit("%s", head)
        for (i in seq_len(k)) {
            cells <- ifelse(seq_len(k) == i, sprintf("%8.8s ", ""), sprintf("%8.3f ", rho[i, ]))
            emit("%s%s\n", sprintf("%8.8s ", names[i]), paste(cells, collapse = ""))
        }
        emit("%s", head)
    }
}
cat(out, sep = "")
