// The random source of tailcalc: state * 22695477 + 1 modulo 2^32, bits 16
// to 30 of each new state. Fixed here rather than taken from the C library
// so that a seed gives the same sample sequence everywhere.
#include "random.h"

#include <cstdint>
#include <ctime>
#include <unistd.h>

double Maxrand = 0.0;

namespace {

uint32_t State = 1;

}  // namespace

void random_srand(unsigned seed)
{
    State = static_cast<uint16_t>(seed);
}

int random_rand()
{
    State = State * 22695477u + 1u;
    return static_cast<int>((State >> 16) & 32767u);
}

void random_init(int seed)
{
    if (seed == 0) {
        // Runs started in different seconds, or by different processes,
        // get different sequences.
        unsigned t = static_cast<unsigned>(std::time(nullptr)) & 0xffffu;
        unsigned pid = static_cast<unsigned>(getpid()) & 0xffffu;
        seed = static_cast<int>(static_cast<uint16_t>(t + pid));
    }
    random_srand(static_cast<unsigned>(seed));
    Maxrand = 32768.0;
}

double random_uniform()
{
    return random_rand() / Maxrand;
}

double random_inner_uniform()
{
    // u = 0 has its critical value at the end of the distribution (0 or
    // the top of the search); half a step keeps the sample inside and
    // every other draw of the sequence as it was.
    int r = random_rand();
    return (r == 0 ? 0.5 : r) / Maxrand;
}

uint32_t random_state()
{
    return State;
}

void random_restore(uint32_t state)
{
    State = state;
}
