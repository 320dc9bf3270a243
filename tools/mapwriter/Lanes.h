// The lanes of ways: read from OpenStreetMap's lane tags (turn:lanes,
// lanes and their :forward and :backward forms) and written as the
// junction-lane tables of the line records that lane guidance reads
// (docs/formats/osm-mapping.md, lanes).
//
// A way's lanes are kept per direction of travel, left to right as a driver
// sees them, each the arrow bits its markings show:
//   1 through; to the right 2 slight, 4 right, 8 sharp, 16 the U-turn to
//   the right; to the left 32 slight, 64 left, 128 sharp, 256 the U-turn to
//   the left.
// Every line of the way carries the lanes of both directions; at the way's
// end in each direction each arrow becomes a connection to the roads that
// leave there in that direction of turn.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/mapwriter/LineWriter.h"
#include "tools/mapwriter/MapBuilder.h"
#include "tools/mapwriter/WayStore.h"

namespace mapwriter {

// The most lanes a way may have, both directions together: a line's table
// holds at most 64.
constexpr int32_t KMaxWayLanes = 64;
// The connections one lane keeps (the map's readers keep 16).
constexpr int32_t KMaxLaneConnectionsWritten = 16;
// The flag of a line record that carries a lane table.
constexpr uint32_t KLineFlagLanes = 0x2000;

// The arrows of one lane of turn:lanes ("left;through"): the union of the
// values it names; "none", "" and the merges give 1 (the lane goes on
// straight, as unmarked lanes do); false for a value the tag does not know.
bool LaneArrowsOfValue(const std::string& aValue, uint32_t& aOut);

// Fills aWay.iLanes from the tags (the way's direction, iOneWay, already
// set): 1 when the way has lanes, 0 when it has no lane tags, -1 when its
// lane tags cannot be used (values unknown, counts that disagree, more than
// KMaxWayLanes in all); the lanes are then left out.
int32_t LanesFromTags(const std::function<const char*(const char* aKey)>& aTags, TWayDesc& aWay);

// One line for the lane tables: its way, its two nodes in the way's point
// order, the points next to them (the headings at its ends) and whether it
// is the way's first and last line.
struct TLaneLine {
    int32_t iWay = -1;
    int32_t iNode[2] = {-1, -1};
    std::pair<int32_t, int32_t> iEnd[2];   // the node points
    std::pair<int32_t, int32_t> iNext[2];  // the point beside each node, along the line
    bool iWayStart = false;                // iNode[0] is where the way begins
    bool iWayEnd = false;                  // iNode[1] is where the way ends
};

struct TLaneStats {
    int32_t iLines = 0;        // line records with a lane table
    int32_t iConnections = 0;  // connections written
};

// Gives the stored record (at the line's greater node) of every line whose
// way has lanes its table and flag 0x2000. aLists: the line lists of every
// node, sorted as written (a connection names a line by its index there).
void AddLaneTables(const CWayStore& aWays, const std::vector<TLaneLine>& aLines,
                   CLineLists& aLists, TLaneStats& aStats);

} // namespace mapwriter
