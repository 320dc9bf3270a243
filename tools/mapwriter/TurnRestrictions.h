// Turn restrictions written as path codes, one 4-bit value a line. Each
// barred way through a junction becomes two codes: in the first group, on the
// record of its last line at that line's far node, naming the lines before
// it (each the index of the previous line at the node where the path leaves
// it), for a search that walks against the traffic; in the second group, on
// the record of its first line at its own node, naming the lines after it,
// for a search that walks with the traffic.
#pragma once
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "tools/mapwriter/LineWriter.h"
#include "tools/mapwriter/MapBuilder.h"

namespace mapwriter {

// What a reader keeps of one node's line list: fewer than 32 codes in all.
constexpr int32_t KMaxCodesAtNode = 31;
// A code holds eight values; a value of 14 or 15 ends it, so lines 0 to 12 only.
constexpr int32_t KMaxCodeValues = 8;
constexpr int32_t KMaxCodedLineIndex = 12;

// The node numbers along each way a restriction names, by way number: the
// ends of its lines in order (none for a way that became no line).
using TWayNodes = std::unordered_map<int32_t, std::vector<int32_t>>;

// Resolves the restrictions on the line lists (each sorted by far node, as
// written) and adds their codes, counting kept and left-out ones in aStats
// and giving each one's result in aResults. aNodeOfPoint gives the node of
// a point (-1 for a shape point).
void AddTurnRestrictions(const std::vector<TTurnRestrictionDesc>& aRestrictions, const TWayNodes& aWayNodes,
                         std::span<const int32_t> aNodeOfPoint, CLineLists& aLists,
                         TMapBuildStats& aStats, std::vector<TRestrictionResult>& aResults);

} // namespace mapwriter
