# The peer of grouporder -g on a long-format CSV file (a value column and a
# group column, with a header): read.csv and the Kruskal-Wallis test.
# usage: Rscript grouporder_long.R < file.csv
d <- read.csv(file("stdin"))
kw <- kruskal.test(d[[1]], factor(d[[2]]))
cat(sprintf("\tchisq   %12.6f     df %3d      p %9.6f\n", kw$statistic, as.integer(kw$parameter), kw$p.value))
