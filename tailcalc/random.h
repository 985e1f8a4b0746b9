// The random source of tailcalc: a fixed linear congruential generator, so
// that a seed reproduces the same samples on every machine.
#ifndef TAILCALC_RANDOM_H
#define TAILCALC_RANDOM_H

#include <cstdint>

// 0.0 until random_init runs, then 32768.0; a uniform draw is
// random_rand() / Maxrand.
extern double Maxrand;

// Sets the generator state to the seed (a 16-bit unsigned value).
void random_srand(unsigned seed);
// Advances the state and returns bits 16 to 30 of it, 0 ... 32767.
int random_rand();
// Seeds the generator (from the clock and process id when seed is 0) and
// sets Maxrand; called once per run, before the first draw.
void random_init(int seed);
// One uniform draw u = random_rand() / Maxrand, 0 <= u <= 32767/32768.
double random_uniform();
// One uniform draw strictly inside (0, 1), for samples taken as critical
// values: a generator result of 0 counts as half a step, 0.5 / Maxrand.
double random_inner_uniform();
// The generator's state, and the same state set again: draws looked at
// ahead are then drawn once more, the same.
uint32_t random_state();
void random_restore(uint32_t state);

#endif
