// The line flags as the route search reads them. The map stores toll,
// unpaved and closed roads under bits of its own; the search's costs and
// checks use one word with its own bits (TravelTime.h, KSearchLine*), and
// this is the one place where the map's word becomes the search's.
#pragma once
#include <cstdint>

#include "foundation/stream/MapRecords.h"

class MRoadGraph;

// The search's flag word for a map flag word: the one-way field, the
// reduced-speed bit, junction links and car-pool lanes keep their bits;
// toll and unpaved change places; the access-only mark moves to the
// search's bit; a road the map marks closed is closed in both directions.
uint32_t SearchLineFlags(uint32_t aMapFlags);

// The line's flag word (map corrections applied) in the search's bits.
uint32_t SearchLineFlags(MRoadGraph& aMap, TLineRec& aLine);

// The street-name id of the line between two nodes (names are kept with the
// line as read at its higher node); 0xFFFFFFFF none or unreadable.
uint32_t LineNameBetween(MRoadGraph& aMap, int32_t aA, int32_t aB);

// The turn-restriction words a line record carries (read with a turn-code
// read type), at most aCapacity: their number, 0 when it has none.
int32_t LineRestrictionWords(const TLineRec& aLine, int32_t* aOut, int32_t aCapacity);
