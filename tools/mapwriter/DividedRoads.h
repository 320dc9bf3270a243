// The two carriageways of a divided road. A source such as OpenStreetMap
// draws a divided road as two one-way ways of the same name, one each way,
// a few metres apart; a one-way street on its own is drawn the same way but
// has no partner. The map's readers tell the two apart by the form of way:
// 1 for a divided road's carriageway (its direction shows, no arrows are
// drawn; it counts as a through road), 2 for a single carriageway (its
// arrows are drawn).
#pragma once
#include <cstdint>
#include <utility>
#include <span>
#include <vector>

#include "tools/mapwriter/MapBuilder.h"
#include "tools/mapwriter/WayStore.h"

namespace mapwriter {

constexpr int32_t KFormSingleCarriageway = 2;
constexpr int32_t KFormDividedCarriageway = 1;
// How far apart the carriageways of one road may lie (their centre lines).
constexpr int32_t KCarriagewayGap = 40;  // metres

// Gives form 1 to every one-way way of classes 1 to 8 and form 2 that has a
// partner: a one-way way of the same main name, or else the same road
// number, that runs the other way (the two directions of travel differ by
// more than 150 degrees) within KCarriagewayGap of it somewhere, and is not
// the same carriageway curving back (a ring of ways that follow on from each
// other, such as a roundabout its source does not mark). aPoints are
// the builder's points in map units. Returns the number of ways changed.
int32_t MarkDividedCarriageways(CWayStore& aWays, std::span<const std::pair<int32_t, int32_t>> aPoints);

} // namespace mapwriter
