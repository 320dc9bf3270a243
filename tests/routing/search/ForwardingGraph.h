// A road graph that hands every question to a compiled map; checks derive
// from it to answer one question otherwise (data the map format cannot
// hold, a cache the map does not have).
#pragma once
#include "DataCore/Database/Data.h"
#include "DataCore/Database/views/RoadGraph.h"

namespace test {

// Callers see a derived class's answer only when they ask through this object. The map never calls
// back here: if a check replaces GetLineFlags, the forwarded GetLineSpeed still runs wholly inside
// the map and works from the map's own flags. A check that needs both to agree must override both.
class TForwardingGraph : public MRoadGraph {
public:
    // The map is neither opened nor closed here, so the caller opens it and keeps it alive longer
    // than this object.
    explicit TForwardingGraph(CData& aMap) : iMap(aMap) {}
    bool IsOpen() const override { return iMap.IsOpen(); }
    uint32_t NodeCount() const override { return iMap.NodeCount(); }
    int32_t MaxNodeLevel() const override { return iMap.MaxNodeLevel(); }
    int32_t MapKind() const override { return iMap.MapKind(); }
    int32_t IsEuropeMap() const override { return iMap.IsEuropeMap(); }
    int32_t IsNorthAmericanMap() const override { return iMap.IsNorthAmericanMap(); }
    int32_t IsTaiwanMap() const override { return iMap.IsTaiwanMap(); }
    int32_t MapVersion() const override { return iMap.MapVersion(); }
    TRect MapBounds() const override { return iMap.MapBounds(); }
    int32_t IsLeftHandTraffic(const TPoint& aPoint) const override { return iMap.IsLeftHandTraffic(aPoint); }
    TNodeRec* ReadNode(int32_t aId, TNodeRec* aOut) override { return iMap.ReadNode(aId, aOut); }
    int32_t ReadNodeLines(const TNodeRec& aNode, uint32_t aType, TLineRec* aOut, int32_t aCapacity) override {
        return iMap.ReadNodeLines(aNode, aType, aOut, aCapacity);
    }
    int32_t FindLineIndexAtNode(int32_t aA, int32_t aB) override { return iMap.FindLineIndexAtNode(aA, aB); }
    int32_t GetRoadEndNode(const TRoadID* aRoad) override { return iMap.GetRoadEndNode(aRoad); }
    uint32_t GetLineFlags(TLineRec& aLine) override { return iMap.GetLineFlags(aLine); }
    int32_t IsLineOneWayAt(TLineRec& aLine, int32_t aTime) override { return iMap.IsLineOneWayAt(aLine, aTime); }
    // Lines filled by the map go back to the map. An override that puts its own data into a line
    // must also override this and hold back its own pointers, as TAddedLineData does in
    // ReleaseLine.
    void ReleaseLineBuffers(TLineRec& aLine) override { iMap.ReleaseLineBuffers(aLine); }
    int32_t IsConnectorLine(const TLineRec& aLine) override { return iMap.IsConnectorLine(aLine); }
    int32_t AlongLineDistance(const TPoint& aPosition, int32_t aA, int32_t aB, int32_t aLimit) override {
        return iMap.AlongLineDistance(aPosition, aA, aB, aLimit);
    }
    int32_t ProjectOnLine(const TPoint& aPoint, int32_t aA, int32_t aB, TPoint* aNearest, int32_t* aPiece,
                          int32_t* aFromA, int32_t* aToB) override {
        return iMap.ProjectOnLine(aPoint, aA, aB, aNearest, aPiece, aFromA, aToB);
    }
    uint8_t GetLineSpeed(TLineRec& aLine, const MRouteSpeedSettings* aSettings, int32_t aCap, int32_t aTime) override {
        return iMap.GetLineSpeed(aLine, aSettings, aCap, aTime);
    }
    // Forwarded separately from GetLineSpeed, so changing the speed alone leaves the travel time
    // as the map computes it.
    int32_t GetLineTravelTime(int32_t aTime, const MRouteSpeedSettings* aSource, TLineRec& aLine) override {
        return iMap.GetLineTravelTime(aTime, aSource, aLine);
    }
    // This is the map's own object, not a copy: a change made through it reaches every other user
    // of the same map.
    CLineSpeedSettings& LineSpeedSettings() override { return iMap.LineSpeedSettings(); }
    CAreaResolver* NewAreaResolver() override { return iMap.NewAreaResolver(); }
    // The wrapper keeps no scan state. The resolver carries it from the Begin call to the Next
    // calls, so the same one must be passed throughout.
    int32_t BeginAreaScan(const TRect& aArea, int32_t aMin, int32_t aMax, CAreaResolver& aResolver) override {
        return iMap.BeginAreaScan(aArea, aMin, aMax, aResolver);
    }
    int32_t BeginNodeScan(const TRect& aArea, int32_t aMin, int32_t aMax, CAreaResolver& aResolver) override {
        return iMap.BeginNodeScan(aArea, aMin, aMax, aResolver);
    }
    TNodeRec* NextNodeInArea(CAreaResolver& aResolver) override { return iMap.NextNodeInArea(aResolver); }
    TLineRec* NextLineInArea(int32_t* aSegment, CAreaResolver& aResolver, int32_t aType) override {
        return iMap.NextLineInArea(aSegment, aResolver, aType);
    }
    CMemBlockPool* BlockPool() const override { return iMap.BlockPool(); }
    void ShrinkCaches() override { iMap.ShrinkCaches(); }
    int32_t CacheUnits(int32_t aCache) const override { return iMap.CacheUnits(aCache); }
    // Cache sizes belong to the shared map, so growing or shrinking them here also affects code
    // that uses the map directly.
    void GrowCache(int32_t aCache, int32_t aUnits) override { iMap.GrowCache(aCache, aUnits); }

protected:
    // Open to derived classes so that an override can fall back to the map for the cases it leaves
    // alone.
    CData& iMap;
};

}  // namespace test
