// What the map's searches and line speeds ask the route planner's avoid list
// (which the map holds as its MMapAvoidList) about lines.
#pragma once
#include <cstdint>

class MRoadGraph;

// The route settings' part in a line's speed: their slow-road data.
class MRouteSpeedSettings {
public:
    virtual ~MRouteSpeedSettings() = default;
    // Whether the slow-road data hold a line leaving this node.
    virtual int32_t MarksSlowRoadNode(int32_t aNode) const = 0;
};

class MLineAvoidance {
public:
    virtual ~MLineAvoidance() = default;
    // 1 when the line from node a to node b is avoided.
    virtual int32_t IsAvoided(int32_t aNodeA, int32_t aNodeB, int32_t aAlsoSlow) = 0;
    // The speed (km/h) the avoid list and the slow-road data of the settings
    // impose on the line from aFromNode to aToNode; 255 when none.
    virtual int32_t GetLineSpeed(int32_t aFromNode, const MRouteSpeedSettings* aSettings, int32_t aToNode) = 0;
};

// The route planner's avoid list as the map sets it up when it opens: from
// then on the list reads the map's road graph.
class MMapAvoidList {
public:
    virtual ~MMapAvoidList() = default;
    virtual int32_t Init(MRoadGraph* aMap) = 0;  // 0, or KErrNoMemory
};
