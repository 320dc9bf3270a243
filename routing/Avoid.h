// CAvoid: the list of things the route search must not use. Entries are sets
// of directed roads (TRoadID: node number in bits 0 to 27, index of the line
// at that node in bits 28 to 31); areas are octagons or plain rectangles with
// the roads that cross them. All roads live in one shared buffer in which
// each entry and each area owns a run; an entry's run is sorted by
// descending road id (compared unsigned) without duplicates.
#pragma once
#include <cstdint>

#include "DataCore/Database/records/RoadId.h"
#include "DataCore/Database/views/LineAvoidance.h"
#include "DataCore/Database/views/RoadGraph.h"
#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"
#include "routing/route/SlowRoads.h"

class CAvoid : public CBase, public MMapAvoidList, public MLineAvoidance {
public:
    static constexpr int32_t KMaxAreas = 32;
    static constexpr int32_t KRoadStep = 256;
    static constexpr int32_t KEntryStep = 128;

    struct TEntry {
        uint16_t iId;
        uint16_t iCount;
        uint16_t iStart;
        uint8_t iKind;
        uint8_t iFlag;
    };
    struct TArea {
        TRect iRect;
        uint16_t iCount;
        uint16_t iStart;  // 0xFFFF: the area holds no roads
        int32_t iPointCount;  // 8 for an octagon, 0 for a plain rectangle
        TPoint* iPoints;
    };

    CAvoid() = default;
    ~CAvoid() override;

    // Called by the map when it opens: from then on the list reads the map's
    // road graph, unless another graph was installed.
    int32_t Init(MRoadGraph* aMap) override;  // 0, or KErrNoMemory
    void SetRoadGraph(MRoadGraph* aGraph) { iGraph = aGraph; }
    MRoadGraph* Map() const { return iMap; }

    uint16_t AddRoads(const TRoadID* aRoads, int32_t aCount, int32_t aFlag, int32_t aKind);
    int32_t AddNodePath(const int32_t* aNodes, int32_t aCount, int32_t aFlag, int32_t aKind, int32_t aOneWay);
    int32_t AddArea(const TPoint aPoints[8]);
    int32_t AddRectangle(const TRect& aRect);
    int32_t Remove(uint16_t aId);
    int32_t RemoveFrom(uint16_t aId);
    int32_t RemoveByKind(int32_t aFlag, int32_t aKind);
    void RemoveArea(const TRect& aRect);
    int32_t RemoveAreas(const TRect* aRect);

    int32_t IsAvoided(int32_t aNodeA, int32_t aNodeB, int32_t aAlsoSlow) override;
    int32_t GetLineSpeed(int32_t aFromNode, const MRouteSpeedSettings* aSettings, int32_t aToNode) override;
    // The tests on areas and entries that read the map (the map must be open).
    int32_t IsLineAvoided(int32_t aDirection, const TLineRec& aLine, int32_t aAlsoSlow);
    int32_t IsNodeInArea(int32_t aAreaIndex, const TNodeRec& aNode);
    int32_t IsLineInArea(const TLineRec& aLine, int32_t aAreaIndex);
    int32_t AreNodeLinesInEntry(const TNodeRec& aNode, int32_t aEntryIndex, int32_t aArriving, int32_t aLeaving);
    int32_t IsRoadInBuffer(TRoadID aRoad) const;
    int32_t FindRoadInEntry(TRoadID aRoad, int32_t aEntryIndex, int32_t* aPosition) const;
    // The speed (km/h) the route slow roads give the line a -> b; 255 none.
    int32_t SlowRoadSpeed(int32_t aNodeA, int32_t aNodeB) const;
    // A kind-1 slow record of the line a -> b (or of node a when aEndLimit
    // is unlimited) within the limits: 1 and its value, speed and section.
    static int32_t FindSlowSection(const CSlowRoadsData& aSlowRoads, int32_t aTo, int32_t aFrom, int32_t aStartLimit,
                                   int32_t aEndLimit, uint16_t& aValue, uint8_t& aSpeed, uint16_t& aStart,
                                   uint16_t& aEnd);
    // The slow-road data traffic fills: the sets and their filters.
    CSlowRoadsDataFlags& RouteSlowRoads() { return iRouteSlowRoads; }
    CSlowRoadsData& EtaSlowRoads() { return iEtaSlowRoads; }
    CSlowRoadFilterRoute& RouteFilter() { return iRouteFilter; }
    CSlowRoadFilterETA& EtaFilter() { return iEtaFilter; }

    const TRoadID* GetEntry(int32_t aIndex, uint16_t* aId, uint8_t* aFlag, uint8_t* aKind, uint16_t* aCount) const;
    const TPoint* GetArea(int32_t aIndex, TRect* aRect, int32_t* aPointCount) const;
    // The roads that cross an area with no node inside it (both directions
    // of each): null when it holds none.
    const TRoadID* GetAreaRoads(int32_t aIndex, uint16_t* aCount) const;
    int32_t EntryCount() const { return iEntryCount; }
    int32_t AreaCount() const { return iAreaCount; }
    int32_t RoadCount() const { return iRoadCount; }
    int32_t RoadCapacity() const { return iRoadCapacity; }
    int32_t EntryCapacity() const { return iEntryCapacity; }
    uint16_t NextEntryId() const { return iNextId; }

private:
    int32_t InsertRoad(TRoadID aRoad, int32_t aEntryIndex);  // 0 when the id is in the run
    int32_t GrowRoads();
    void ShrinkRoads();
    void RemoveRun(int32_t aStart, int32_t aCount, bool aCorrectStarts);
    void RemoveEntryAt(int32_t aIndex);
    int32_t FindEntry(uint16_t aId) const;
    void RecomputeStarts();
    int32_t NewEntry(int32_t aFlag, int32_t aKind);
    void FreeBuffers();
    bool PointInArea(const TArea& aArea, const TPoint& aPoint) const;
    void CollectAreaRoads(TArea& aArea);

    // The graph the list reads: the installed one, else the map's.
    MRoadGraph* Graph() const { return iGraph ? iGraph : iMap; }
    int32_t RoadEndNode(TRoadID aRoad) const;                    // -1 when unknown
    int32_t LineIndexAtNode(int32_t aNode, int32_t aFarNode) const;  // -1 when none
    int32_t NodePosition(int32_t aNode, TPoint& aOut) const;     // 0, or KErrMapRead

    MRoadGraph* iMap = nullptr;
    MRoadGraph* iGraph = nullptr;
    TArea iAreas[KMaxAreas] = {};
    int32_t iAreaCount = 0;
    TRoadID* iRoads = nullptr;
    TEntry* iEntries = nullptr;
    int32_t iRoadCount = 0;
    int32_t iEntryCount = 0;
    int32_t iRoadCapacity = 0;
    int32_t iEntryCapacity = 0;
    uint16_t iNextId = 0;
    CSlowRoadFilterETA iEtaFilter;
    CSlowRoadFilterRoute iRouteFilter;
    CSlowRoadsData iEtaSlowRoads;
    CSlowRoadsDataFlags iRouteSlowRoads;
};
