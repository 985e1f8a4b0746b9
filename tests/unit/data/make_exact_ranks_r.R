# Reference values from R for the exact rank distributions.
#
#     Rscript make_exact_ranks_r.R > exact_ranks_r.txt
#
# Rows (ranks doubled, as integers):
#     signrank N R1..RN T P   R's psignrank: P(V <= T/2), untied ranks 1..N
#     sign N X P              R's binom.test, one-sided "greater"
#     edgeworth N D UPPER P   R's Spearman series (AS 89) for the sum D of
#                             squared rank differences: P(D >= d) when UPPER
#                             is 1, P(D <= d) when 0
set.seed(20261214)
out <- function(...) cat(..., "\n", sep = " ")
p <- function(v) formatC(v, digits = 16, format = "e")
for (n in c(1, 2, 5, 9, 14, 16, 17, 20, 30, 50)) {
  for (t in unique(c(0, sample(0:floor(n * (n + 1) / 4), 3, replace = TRUE)))) {
    out("signrank", n, 2 * (1:n), 2 * t, p(psignrank(t, n)))
  }
}
for (nx in list(c(14, 14), c(116, 106), c(44, 30), c(25, 13), c(300, 170))) {
  out("sign", nx[1], nx[2], p(binom.test(nx[2], nx[1], alternative = "greater")$p.value))
}
for (n in c(10, 11, 14, 20, 50, 100, 500, 1289)) {
  top <- (n^3 - n) / 3
  for (d in unique(2 * round(c(0.02, 0.3, 0.5, 0.7, 0.97) * top / 2))) {
    out("edgeworth", n, d, 1, p(.Call(stats:::C_pRho, d, as.integer(n), FALSE)))
    out("edgeworth", n, d, 0, p(.Call(stats:::C_pRho, d + 2, as.integer(n), TRUE)))
  }
}
