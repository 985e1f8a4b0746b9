# The tailcalc request lines in R: probabilities and critical values of the
# normal, t, chi-square, F and binomial distributions, one answer per line,
# in the same order and formats. Random samples (another generator) and the
# uniform distribution are not handled.
# usage: Rscript tailcalc.R < requests
con <- file("stdin")
lines <- readLines(con)
close(con)
w <- strsplit(trimws(lines), "[ \t]+")
nw <- lengths(w)
flat <- unlist(w, use.names = FALSE)
start <- cumsum(c(0L, nw[-length(nw)]))
word <- function(i) ifelse(nw >= i, flat[start + i], "")
fun <- tolower(substr(word(1), 1, 1))
fun[fun == "q"] <- "c"
dist <- tolower(substr(word(2), 1, 1))
dist[dist == "n"] <- "z"
dist[dist == "c"] <- "x"
last <- flat[start + nw]

# The probability words: decimals, or ratios a/b.
prob <- function(s) {
    ratio <- grepl("/", s, fixed = TRUE)
    p <- suppressWarnings(as.numeric(s))
    if (any(ratio)) {
        p[ratio] <- as.numeric(sub("/.*", "", s[ratio])) / as.numeric(sub(".*/", "", s[ratio]))
    }
    p
}

out <- character(length(lines))
f6 <- function(x) sprintf("%.6f", x)
sel <- function(f, d) which(fun == f & dist == d)

i <- sel("p", "z"); out[i] <- f6(pnorm(as.numeric(last[i])))
i <- sel("c", "z"); out[i] <- f6(qnorm(prob(last[i])))
i <- sel("p", "t")
if (length(i)) out[i] <- f6(2 * pt(-abs(as.numeric(last[i])), as.integer(word(3)[i])))
i <- sel("c", "t")
if (length(i)) out[i] <- f6(qt(prob(last[i]) / 2, as.integer(word(3)[i]), lower.tail = FALSE))
i <- sel("p", "x")
if (length(i)) out[i] <- f6(pchisq(as.numeric(last[i]), as.integer(word(3)[i]), lower.tail = FALSE))
i <- sel("c", "x")
if (length(i)) out[i] <- f6(qchisq(prob(last[i]), as.integer(word(3)[i]), lower.tail = FALSE))
i <- sel("p", "f")
if (length(i)) out[i] <- f6(pf(as.numeric(last[i]), as.integer(word(3)[i]), as.integer(word(4)[i]), lower.tail = FALSE))
i <- sel("c", "f")
if (length(i)) out[i] <- f6(qf(prob(last[i]), as.integer(word(3)[i]), as.integer(word(4)[i]), lower.tail = FALSE))
i <- sel("p", "b")
if (length(i)) {
    # P(X >= k) = P(X > k - 1)
    out[i] <- f6(pbinom(as.integer(last[i]) - 1, as.integer(word(3)[i]), prob(word(4)[i]), lower.tail = FALSE))
}
i <- sel("c", "b")
if (length(i)) {
    # The smallest k with P(X >= k) <= q is one above the smallest x with P(X > x) <= q.
    out[i] <- sprintf("%d", as.integer(qbinom(prob(last[i]), as.integer(word(3)[i]), prob(word(4)[i]), lower.tail = FALSE)) + 1L)
}
writeLines(out[nw > 0])
