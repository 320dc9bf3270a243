// The arms of a junction: every road that meets the junction where the
// route turns, gathered by a bounded depth-first search over the cluster of
// nodes that the map joins with connector lines (CollectJunctionArms), and
// the two one-way carriageways of a divided road joined into one pair with
// one shared angle (PairCarriageways).
//
// The searches work in fixed buffers (TJunctionWorkspace): the instruction
// builder allocates them once per build, so its many searches allocate
// nothing; a caller that has not allocated them (the route object) has each
// search allocate and free them.
#pragma once
#include <cstdint>

#include "foundation/containers/Array.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/stream/MapRecords.h"

class MGuidanceMap;
class CRouteBase;

// Arm flags.
constexpr uint8_t KArmPaired = 0x01;      // one carriageway of a divided road, paired with the other
constexpr uint8_t KArmArrival = 0x02;     // the arrival road, or paired with it
constexpr uint8_t KArmExit = 0x04;        // the route's exit, or paired with it
constexpr uint8_t KArmRestricted = 0x08;  // reached from the arrival only by a way the map forbids
constexpr uint8_t KArmMainRoad = 0x10;    // the continuation of the main road

constexpr int16_t KArmAngleNotComputed = int16_t(0x8000);

// A line's direction field, as seen from the node it was read at.
constexpr uint32_t KLineDirection = 0x18;
constexpr uint32_t KLineOneWayAway = 0x08;     // may only be driven away from that node
constexpr uint32_t KLineOneWayTowards = 0x10;  // may only be driven towards it
// The class byte of a line: road class in the low four bits, form of way
// in the high four.
inline int32_t LineClass(const TLineRec& aLine) { return aLine.iClass & 0xF; }
inline int32_t LineForm(const TLineRec& aLine) { return aLine.iClass >> 4; }
constexpr int32_t KMaxJunctionArms = 64;
// A junction spans at most this many route nodes; beyond it only the
// arrival and the exit are gathered.
constexpr int32_t KMaxJunctionNodes = 32;

struct TJunctionArm {
    TLineRec iLine;                              // read at the junction node where the arm begins
    int16_t iAbsoluteAngle = 0;                  // heading in which the arm leaves the junction
    int16_t iRelativeAngle = KArmAngleNotComputed;  // against the arrival heading
    uint8_t iFlags = 0;
};

// One pair of arms found to be the two carriageways of one road.
struct TSameRoadMatch {
    int32_t iArmA = 0;
    int32_t iArmB = 0;
    int32_t iDifference = 0;   // of the two absolute angles, 0 .. 180
    int32_t iHeading = 0;      // shared heading, KNoSharedHeading when none was measured
};
constexpr int32_t KNoSharedHeading = 0x7FFFFFFF;

class TJunctionWorkspace {
public:
    static constexpr int32_t KStackLines = 256;
    static constexpr int32_t KFinishedNodes = 64;
    static constexpr int32_t KPendingLines = 96;
    static constexpr int32_t KInternalLines = 64;
    static constexpr int32_t KLevels = 32;
    static constexpr int32_t KNodeLines = 25;
    // Buffer groups.
    static constexpr int32_t KGroupStack = 1;
    static constexpr int32_t KGroupLists = 2;
    static constexpr int32_t KGroupLineBuffer = 4;
    static constexpr int32_t KGroupAll = -1;

    TJunctionWorkspace() = default;
    ~TJunctionWorkspace() { FreeBuffers(); }
    TJunctionWorkspace(const TJunctionWorkspace&) = delete;
    TJunctionWorkspace& operator=(const TJunctionWorkspace&) = delete;

    void Bind(MGuidanceMap* aMap, CRouteBase* aRoute) {
        iMap = aMap;
        iRoute = aRoute;
    }
    MGuidanceMap* Map() const { return iMap; }
    CRouteBase* Route() const { return iRoute; }

    // Allocates each group named by aBits (-1 all) that is not held yet: the
    // groups this call allocated, or -4 (groups allocated before the failure
    // stay).
    int32_t AllocateBuffers(int32_t aBits);
    // Frees each group named by aBits (-1 all).
    void ReleaseBuffers(int32_t aBits);
    void FreeBuffers() { ReleaseBuffers(KGroupAll); }
    // The groups held (for tests and the builder).
    int32_t HeldGroups() const;

private:
    friend class TJunctionSearch;
    struct TLevel {
        TNodeRec iNode;
        int32_t iStackPos = 0;
        int32_t iCount = -1;   // -1: empty
        int32_t iNext = 0;     // the next of its lines to look at
        bool iJunction = false;
    };

    MGuidanceMap* iMap = nullptr;
    CRouteBase* iRoute = nullptr;
    TLineRec* iStack = nullptr;     // group 1
    int32_t iStackFill = 0;
    TNodeRec* iFinished = nullptr;  // group 2
    int32_t iFinishedCount = 0;
    TLineRec* iPending = nullptr;   // group 2
    uint8_t* iPendingMarks = nullptr;  // restriction marks of the pending lines (group 2)
    int32_t iPendingCount = 0;
    TLineRec* iInternal = nullptr;  // group 2
    int32_t iInternalCount = 0;
    TLineRec* iLineBuffer = nullptr;  // group 4: one node's lines
    TLevel iLevels[KLevels];
};

// Gathers the arms of the junction the route enters at route node aStart
// (at least 1; the arrival road runs from aStart - 1) and leaves at route
// node *aEnd (at most node count - 2; the search may move it on). Arm 0 is
// the arrival road, arm 1 the exit, the others follow in the order found.
// Gives the rectangle the junction covers, the number of internal lines
// and of branching nodes (junction nodes of more than two lines). With
// aPedestrian restrictions are not tested, closed lines take part and
// one-way connectors are searched both ways.
// The number of arms (at most 32; up to 64 may stand in the array), 2 when
// the junction spans more than 32 route nodes, -4, or -9000.
int32_t CollectJunctionArms(TJunctionWorkspace& aWorkspace, TJunctionArm* aArms, int32_t aStart, int32_t* aEnd,
                           TRect* aArea, int32_t* aInternal, int32_t* aBranching, int32_t aPedestrian);

// Joins one-way carriageways of one road among the arms into pairs (flag
// 0x01, one shared angle). aArrival is the route node where the arrival
// road begins, aExit the one where the exit road begins; either may be -1,
// and then no route heading is written. 0, or -9000.
int32_t PairCarriageways(TJunctionWorkspace& aWorkspace, TJunctionArm* aArms, int32_t aCount, int32_t aArrival,
                         int32_t aExit, int32_t aPedestrian);

// Whether two arms' lines run side by side within aLimit metres, the
// route's own roads measured along the route: 1 with the shared heading,
// 0, or -9000.
int32_t CompareArmShapes(TJunctionWorkspace& aWorkspace, const TLineRec& aA, const TLineRec& aB, int32_t aArrival,
                         int32_t aExit, int32_t aLimit, int32_t* aHeading);

// The shape of the route from route node aNode backwards (aDirection -1) or
// forwards (+1) over more than 70 m of route lines. The number of points in
// *aOut (free with SysFree), -4 or -9000.
int32_t GatherRouteShape(TJunctionWorkspace& aWorkspace, int32_t aNode, int32_t aDirection, TPoint** aOut);
