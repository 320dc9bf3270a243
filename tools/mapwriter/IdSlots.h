// The open tables of the map compiler keyed by OpenStreetMap ids (node
// locations, node indices): an id + 1 is the key (0 marks an empty slot),
// and ids that come in runs (an extract numbers its nodes nearly one after
// another) keep their low six bits together, so that a run's slots share
// cache lines, while the rest is spread by a multiplicative hash.
#pragma once
#include <cstddef>
#include <cstdint>

namespace mapwriter {

// The slot of aKey in aSlots (a power of two in size, with room left), or the
// empty one where it would go; the slots have a member iKey.
template <class TSlots> size_t IdSlot(const TSlots& aSlots, uint64_t aKey) {
    const size_t mask = aSlots.size() - 1;
    const uint64_t run = (aKey >> 6) * 0x9E3779B97F4A7C15ull;
    size_t i = size_t((run >> 20) << 6 | (aKey & 63)) & mask;
    while (aSlots[i].iKey != aKey && aSlots[i].iKey != 0) i = (i + 1) & mask;
    return i;
}

} // namespace mapwriter
