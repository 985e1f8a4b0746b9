// Module primes: the small primes, the trial division that fills the factor
// tables of products, and the cached natural logarithms of primes.
#include "numeric.h"

#include <cmath>

namespace suite {

// The primes below 100 are preset (correctly rounded ln p, as std::log gives
// them); any other entry is 0.0 until its logarithm is first asked for. Built
// at compile time, so a run that never needs a logarithm pays nothing.
namespace {

constexpr double Presetlog[NPRIMES] = {
    0x1.62e42fefa39efp-1, 0x1.193ea7aad030bp+0, 0x1.9c041f7ed8d33p+0, 0x1.f2272ae325a57p+0,
    0x1.32ee3b77f374cp+1, 0x1.485042b318c51p+1, 0x1.6aa6bc1fa7f7ap+1, 0x1.78e360604b32cp+1,
    0x1.9157dfdd1b3f0p+1, 0x1.af038cbcdfe1fp+1, 0x1.b78ce48912b5ap+1, 0x1.ce328ee3ac7bdp+1,
    0x1.db565458eac4ep+1, 0x1.e16f01614ec11p+1, 0x1.ecd1a2f90f0b6p+1, 0x1.fc32868223cabp+1,
    0x1.04f65f9c72979p+2, 0x1.07188eb126c0dp+2, 0x1.0d19af128112dp+2, 0x1.10cfbf424d6c9p+2,
    0x1.1296e33222fe6p+2, 0x1.17a5089afb173p+2, 0x1.1ace48d62e482p+2, 0x1.1f45d17ae8af6p+2,
    0x1.24c8108e54bf8p+2,
};

struct LogArray {
    double v[MAXFACTOR + 1];
};

constexpr LogArray preset_logs()
{
    LogArray t{};
    for (int i = 0; i < NPRIMES; i++)
        t.v[Primes[i]] = Presetlog[i];
    return t;
}

LogArray Logtable = preset_logs();

}  // namespace

// Trial division by the first 11 primes (2 ... 31) finds a factor of every
// composite below 37 * 37 = 1369, which covers every integer up to MAXFACTOR.
void primes_factor(short *factor, short *cofactor, int from, int to)
{
    if (from < 0)
        from = 0;
    if (to > MAXFACTOR)
        to = MAXFACTOR;
    for (int a = from; a <= to; a++) {
        factor[a] = 1;
        cofactor[a] = static_cast<short>(a);
        for (int i = 0; i < 11 && Primes[i] < a; i++) {
            if (a % Primes[i] == 0) {
                factor[a] = Primes[i];
                cofactor[a] = static_cast<short>(a / Primes[i]);
                break;
            }
        }
    }
}

double primes_log(int n)
{
    if (n >= 2 && n <= 97)
        return Logtable.v[n];
    if (n > MAXFACTOR || n < 2)
        return std::log(static_cast<double>(n));
    if (Logtable.v[n] == 0.0)
        Logtable.v[n] = std::log(static_cast<double>(n));
    return Logtable.v[n];
}

}  // namespace suite
