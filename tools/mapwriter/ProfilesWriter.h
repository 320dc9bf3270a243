// "profiles.dat": the time-slot speed profiles of a map. A 14-byte header
// (three uninterpreted fields, the profile count, the seconds per slot and a
// check byte 1) and one byte per slot of the day per profile.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/mapwriter/BitBuffer.h"

namespace mapwriter {

// aSlots[p] holds the 86400 / aSlotSeconds bytes of profile p. aCheck is
// written as the check byte (1 in a valid file).
TBytes WriteProfiles(const std::vector<std::vector<uint8_t>>& aSlots, uint16_t aSlotSeconds, uint8_t aCheck = 1);

} // namespace mapwriter
