# Peer for tailcalc's line mode in R: answers every request of a file, vectorised by
# (function, distribution), with the same tails tailcalc reports. Usage: Rscript tailcalc.R < requests
# This is the vectorised R peer, brought in from /work/shared/peers/tailcalc.R
# (about 1.5x faster than bench/peers/tailcalc.R). Changed here: probability
# words written as ratios a/b (one in ten in the benchmark's requests) are
# read as a / b; as.numeric alone made them NA, so the peer printed NA for
# about 5,000 of 100,000 answers and skipped their work.
a <- commandArgs(TRUE)
x <- read.table(if (length(a)) a[1] else "stdin", header = FALSE, fill = TRUE,
                col.names = paste0("V", 1:5), colClasses = "character",
                comment.char = "", quote = "", na.strings = character(0))
f <- tolower(substr(x$V1, 1, 1)); f[f == "q"] <- "c"
d <- tolower(substr(x$V2, 1, 1)); d[d == "n"] <- "z"; d[d == "c"] <- "x"
n <- nrow(x); out <- character(n)
num <- function(v) as.numeric(v); int <- function(v) as.integer(v)
# A probability word: a decimal, or a ratio a/b.
prob <- function(v) {
  r <- grepl("/", v, fixed = TRUE); p <- suppressWarnings(as.numeric(v))
  if (any(r)) p[r] <- as.numeric(sub("/.*", "", v[r])) / as.numeric(sub(".*/", "", v[r]))
  p
}
fmt <- function(v) sprintf("%.6f", v)
i <- f == "p" & d == "z"; out[i] <- fmt(pnorm(num(x$V3[i])))
i <- f == "c" & d == "z"; out[i] <- fmt(qnorm(prob(x$V3[i])))
i <- f == "p" & d == "t"; out[i] <- fmt(2 * pt(-abs(num(x$V4[i])), int(x$V3[i])))
i <- f == "c" & d == "t"; out[i] <- fmt(qt(prob(x$V4[i]) / 2, int(x$V3[i]), lower.tail = FALSE))
i <- f == "p" & d == "x"; out[i] <- fmt(pchisq(num(x$V4[i]), int(x$V3[i]), lower.tail = FALSE))
i <- f == "c" & d == "x"; out[i] <- fmt(qchisq(prob(x$V4[i]), int(x$V3[i]), lower.tail = FALSE))
i <- f == "p" & d == "f"; out[i] <- fmt(pf(num(x$V5[i]), int(x$V3[i]), int(x$V4[i]), lower.tail = FALSE))
i <- f == "c" & d == "f"; out[i] <- fmt(qf(prob(x$V5[i]), int(x$V3[i]), int(x$V4[i]), lower.tail = FALSE))
b <- d == "b"
if (any(b)) {
  rs <- matrix(as.numeric(unlist(strsplit(x$V4[b], "/", fixed = TRUE))), ncol = 2, byrow = TRUE)
  pr <- rs[, 1] / rs[, 2]; N <- int(x$V3[b]); v <- x$V5[b]; fb <- f[b]; ob <- character(sum(b))
  j <- fb == "p"; ob[j] <- fmt(pbinom(int(v[j]) - 1L, N[j], pr[j], lower.tail = FALSE))
  # smallest k with P(X >= k) <= q
  j <- fb == "c"; ob[j] <- sprintf("%d", int(qbinom(prob(v[j]), N[j], pr[j], lower.tail = FALSE)) + 1L)
  out[b] <- ob
}
writeLines(out)
