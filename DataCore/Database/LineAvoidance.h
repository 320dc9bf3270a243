// The avoid-list test that the map's searches ask about lines, offered by the
// route planner's avoid list (which the map holds as its MMapAvoidList).
#pragma once
#include <cstdint>

class MLineAvoidance {
public:
    virtual ~MLineAvoidance() = default;
    // 1 when the line from node a to node b is avoided.
    virtual int32_t IsAvoided(int32_t aNodeA, int32_t aNodeB, int32_t aAlsoSlow) = 0;
};
