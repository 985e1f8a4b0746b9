// Stand-ins for the distribution functions tailcalc answers with, for the
// benchmark's "without the math" build: linked ahead of the library, they
// leave tailcalc reading, checking and printing every request as it does,
// while each answer costs a few instructions. The values fall in the usual
// range of each answer, so that the same printf formats print as many
// digits. A function tailcalc starts to call from the distribution modules
// (z, chisq, f, binomial) must be added here: until then the link fails and
// the benchmark skips the job.
#include "suite.h"

namespace suite {

double normal_prob(double z)
{
    return z > 0.0 ? 1.0 - 0.5 / (1.0 + z) : 0.5 / (1.0 - z);
}

double normal_crit(double p)
{
    return (p - 0.5) * 6.0;
}

double chisq_prob(double x, int df)
{
    return x > 0.0 ? df / (df + x) : 1.0;
}

double chisq_crit(double p, int df)
{
    return df * (2.0 - p);
}

double f_prob(double F, int df1, int df2)
{
    return F > 0.0 ? 1.0 / (1.0 + F * df1 / df2) : 1.0;
}

double f_crit(double p, int df1, int df2)
{
    return 1.0 / (p + 0.2) + static_cast<double>(df1) / df2;
}

double t_crit(double p, int df)
{
    return 1.0 / (p + 0.25) + 1.0 / df;
}

double binomial_tail(int n, int r, int s, int k)
{
    return (n - k + 1.0) / (n + 1.0) * r / s;
}

int binomial_crit(int n, int r, int s, double *p)
{
    int k = static_cast<int>(n * (1.0 - *p) * r / s);
    *p *= 0.5;
    return k;
}

// The exact tails tailcalc prints with -e, and the binomial's full forms
// it takes there or for the smallest probabilities: the mixed requests reach
// none of them, but each must be here for the link.
double normal_prob_exact(double z)
{
    return normal_prob(z);
}

double t_prob_exact(double t, int df)
{
    return f_prob(t * t, 1, df);
}

double f_tail_exact(double F, int df1, int df2)
{
    return f_prob(F, df1, df2);
}

double binomial_tail_full(int n, int r, int s, int k)
{
    return binomial_tail(n, r, s, k);
}

int binomial_crit_full(int n, int r, int s, double *p)
{
    return binomial_crit(n, r, s, p);
}

// tailcalc's binomial requests answer through these quick forms.
double binomial_tail_printed(int n, int r, int s, int k)
{
    return binomial_tail(n, r, s, k);
}

int binomial_crit_printed(int n, int r, int s, double *p)
{
    return binomial_crit(n, r, s, p);
}

}  // namespace suite
