// Module prodlist: products of factorials and integer powers held as exponent
// lists, their reduction onto primes and their evaluation as exp of a sum of
// logarithms, so that no factorial is ever formed as a number.
#include "numeric.h"

#include <climits>
#include <cmath>
#include <new>

namespace suite {

short Factor[MAXFACTOR + 1];
short Cofactor[MAXFACTOR + 1];
int Factored = 0;

namespace {

double Loglimit = 0.0;   // ln PRODLIST_HUGE, set on first evaluation

}  // namespace

Prodlist *prodlist_new(int size)
{
    if (size < 0 || size > SHRT_MAX)
        return nullptr;
    Prodlist *list = new (std::nothrow) Prodlist;
    if (!list)
        return nullptr;
    list->exponent = new (std::nothrow) short[size + 1]();
    if (!list->exponent) {
        delete list;
        return nullptr;
    }
    list->size = static_cast<short>(size);
    return list;
}

void prodlist_free(Prodlist *list)
{
    if (!list)
        return;
    delete[] list->exponent;
    delete list;
}

void prodlist_clear(Prodlist *list)
{
    if (!list)
        return;
    for (int i = 2; i <= list->size; i++)
        list->exponent[i] = 0;
}

int prodlist_factorial(Prodlist *list, int n, int sign)
{
    if (n > list->size)
        return -1;
    short step = sign >= 0 ? 1 : -1;
    for (int i = n; i >= 2; i--)
        list->exponent[i] = static_cast<short>(list->exponent[i] + step);
    return 0;
}

void prodlist_prepare(int n)
{
    if (n > MAXFACTOR)
        n = MAXFACTOR;
    if (n > Factored) {
        primes_factor(Factor, Cofactor, Factored + 1, n);
        Factored = n;
    }
}

void prodlist_reduce(Prodlist *list)
{
    int size = list->size;
    if (size > MAXFACTOR)
        return;
    prodlist_prepare(size);
    short *e = list->exponent;
    // Both parts of a composite are smaller than it, so one descending pass
    // leaves exponents on primes only (2 and 3 are prime).
    for (int n = size; n >= 4; n--) {
        if (e[n] != 0 && Factor[n] > 1) {
            e[Factor[n]] = static_cast<short>(e[Factor[n]] + e[n]);
            e[Cofactor[n]] = static_cast<short>(e[Cofactor[n]] + e[n]);
            e[n] = 0;
        }
    }
}

double prodlist_exp(double s)
{
    if (Loglimit == 0.0)
        Loglimit = std::log(PRODLIST_HUGE);
    if (s <= -Loglimit)
        return 0.0;
    if (s >= Loglimit)
        return PRODLIST_HUGE;
    return std::exp(s);
}

double prodlist_value(Prodlist *list)
{
    if (list->size > MAXFACTOR)
        return -1.0;
    prodlist_reduce(list);
    double s = 0.0;
    for (int i = list->size; i >= 2; i--)
        if (list->exponent[i] != 0)
            s = s + primes_log(i) * list->exponent[i];
    return prodlist_exp(s);
}

}  // namespace suite
