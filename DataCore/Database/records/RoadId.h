// A line reference: node number in bits 0-27, the line's index at that node
// in bits 28-31 (15 = the node itself); all bits set means none.
#pragma once
#include <cstdint>

using TRoadID = uint32_t;
constexpr TRoadID KNoRoad = 0xFFFFFFFFu;

// The node a line reference starts at.
inline int32_t RoadIdNode(TRoadID aRoad) { return static_cast<int32_t>(aRoad & 0x0FFFFFFFu); }
