# The exact probabilities that pairorder -x prints, computed in R, for the
# benchmark: exact_sign (binom.test), exact_wilcoxon (wilcox.test with
# exact = TRUE, paired), exact_spearman (cor.test of every pair of
# conditions, exact where R has it). No other output.
# usage: Rscript pairorder_exact.R exact_sign|exact_wilcoxon|exact_spearman < table
what <- commandArgs(trailingOnly = TRUE)[1]
con <- file("stdin")
data <- as.matrix(read.table(con))
a <- data[, 1]
b <- data[, ncol(data)]
if (what == "exact_sign") {
    above <- sum(a > b)
    n <- sum(a != b)
    cat(sprintf("%.6e\n", binom.test(max(above, n - above), n, alternative = "greater")$p.value))
} else if (what == "exact_wilcoxon") {
    cat(sprintf("%.6e\n", wilcox.test(a, b, paired = TRUE, exact = TRUE, alternative = "less")$p.value))
} else {
    k <- ncol(data)
    for (i in 1:(k - 1)) for (j in (i + 1):k) {
        r <- suppressWarnings(cor.test(data[, i], data[, j], method = "spearman"))
        cat(sprintf("%.4f\n", r$p.value))
    }
}
