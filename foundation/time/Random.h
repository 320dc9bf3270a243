// Pseudo-random numbers, 0 to 32767. Not for anything that must be hard to
// guess: RandomNumber reseeds from the millisecond tick.
#pragma once
#include <cstdint>

// The generator itself (a 15-bit linear congruential generator, the same
// sequence on every platform).
int32_t Random();
void SeedRandom(uint32_t aSeed);

// A value of the generator, reseeded on every call from the tick and the
// previous value (while that is not 0).
int32_t RandomNumber();
// 0 to aN - 1; for a power of two a mask (aN = 0 gives the value unchanged).
uint32_t RandomBelow(uint32_t aN);
int32_t RandomInRange(int32_t aLow, int32_t aHigh);
