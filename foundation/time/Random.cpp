/*
 * A linear congruential generator with helpers that reseed it from the tick and fit its values
 * into a range.
 */
#include "foundation/time/Random.h"

#include "foundation/active/Active.h"

namespace {
uint32_t gSeed = 1;
bool gStateSet = false;
uint32_t gState = 0;
} // namespace

int32_t Random() {
    // Unsigned overflow is intended: it is the modulo 2^32 of the generator. Seed 1 yields 41
    // first.
    gSeed = gSeed * 214013u + 2531011u;
    return int32_t((gSeed >> 16) & 0x7FFF);
}

void SeedRandom(uint32_t aSeed) { gSeed = aSeed; }

int32_t RandomNumber() {
    if (!gStateSet) {
        gStateSet = true;
        gState = uint32_t(TickCountMs());
    }
    // Once the state is 0 it stays 0, and later calls simply continue the current sequence.
    if (gState == 0) return Random();
    SeedRandom(uint32_t(TickCountMs()) + gState);
    const int32_t value = Random();
    gState = uint32_t(value);
    return value;
}

uint32_t RandomBelow(uint32_t aN) {
    const uint32_t value = uint32_t(RandomNumber());
    // Zero takes this branch too, which avoids a division by zero.
    if ((aN & (aN - 1)) == 0) return value & (aN - 1);
    return value % aN;
}

int32_t RandomInRange(int32_t aLow, int32_t aHigh) {
    // Unsigned arithmetic: the span of a full int32 range wraps instead of
    // overflowing.
    const uint32_t span = uint32_t(aHigh) - uint32_t(aLow) + 1u;
    return int32_t(uint32_t(aLow) + RandomBelow(span));
}
