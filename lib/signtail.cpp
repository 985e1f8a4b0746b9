// Module signtail: the exact tail of the sign test, P(X >= x) for X the
// number of heads in n fair tosses, at every n a table of cases can hold.
//
// Up to MAXFACTOR tosses the tail is binomial_tail's, so the sign test and
// tailcalc's "p b n 1/2 x" print the same digits. Beyond that (up to 32767
// cases) the terms come from the logarithm of the first one, found with the
// long double log-gamma function (about 1e-19 relative, so the first term is
// right to about 1e-13 relative even at n = 32767), and each later term from
// the one before by the ratio (n - i) / (i + 1). Terms fall off
// geometrically past the mean, so the sum stops once a term no longer moves
// it. Cost: at most n - x + 1 terms, and far fewer past the mean.
#include "suite.h"

#include <cmath>

namespace suite {

double sign_test_tail(int n, int x)
{
    if (n < 0)
        return -1.0;
    if (x <= 0)
        return 1.0;
    if (x > n)
        return 0.0;
    if (n <= MAXFACTOR)
        return binomial_tail(n, 1, 2, x);
    // Below the mean the first terms may underflow; the other tail, taken
    // from past the mean, does not.
    if (2 * x <= n)
        return 1.0 - sign_test_tail(n, n - x + 1);
    long double first = lgammal(n + 1.0L) - lgammal(x + 1.0L) - lgammal(n - x + 1.0L)
                        - n * std::log(2.0L);
    long double term = std::exp(first);
    long double sum = 0.0L;
    for (int i = x; i <= n; i++) {
        long double next = sum + term;
        // Past the mean each term is smaller than the one before; once one
        // adds nothing, neither can the rest.
        if (next == sum && 2 * i > n)
            break;
        sum = next;
        term = term * (n - i) / (i + 1);
    }
    return sum > 1.0L ? 1.0 : static_cast<double>(sum);
}

}  // namespace suite
