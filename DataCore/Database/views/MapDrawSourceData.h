// The open map's side of the draw-source view: CData derives from this mixin,
// and its bodies (MapDrawSourceData.cpp) read CData's own values. The draw
// query it hands out runs the map's area resolver with the render cache.
#pragma once
#include <cstdint>

#include "DataCore/Database/views/MapDrawSource.h"

class CAreaResolver;
class CData;
class CFaceKindCache;

class MDataDrawSource : public MMapDrawSource, public MMapCachePreparation {
public:
    // The map's background caches are built as the map's own: the list of
    // major places is its road index, the face-kind raster its area tree.
    static constexpr int32_t KAreaDataReady = 0x80000;
    static constexpr int32_t KAreaTreeCellHeight = 32;

    MDataDrawSource() = default;
    ~MDataDrawSource() override;
    MDataDrawSource(const MDataDrawSource&) = delete;
    MDataDrawSource& operator=(const MDataDrawSource&) = delete;

    TRect MapBounds() const override;
    int32_t IsNewerFormat() const override;
    int32_t IsMapOfEurope() const override;
    int32_t DefaultRoadDetail() const override;
    int32_t MinimumNodeClass() const override;

    MMapDrawQuery* NewDrawQuery() override;
    int32_t HasAreaData() const override;
    int32_t AreaLayerCount() const override;
    int32_t HasOverviewAreas() const override;
    int32_t HasAreaKindTable() const override;
    uint32_t LineFlags(TLineRec& aLine) const override;
    int32_t HasPatchedNodes() const override;
    int32_t GetPatchedNode(int32_t aNode, TPoint& aPosition, uint8_t aBytes[2]) override;
    int32_t LinesAtNode(int32_t aNode, TLineRec* aOut, int32_t aCapacity) override;
    int32_t LineShape(int32_t aFrom, int32_t aTo, TPoint*& aPoints, int8_t*& aLevels) override;
    int32_t CollectStreetRoads(TLineRec& aLine, CRoadNodes& aOut) override;
    bool NodePosition(int32_t aNode, TPoint& aOut) override;
    int32_t LeftHandTrafficAt(const TPoint& aPoint) override;
    int32_t IsConnector(TLineRec& aLine) override;
    int32_t BorderRecords(int32_t aSet, int32_t aLevel, const uint8_t*& aRecords) override;
    int32_t ReadBorderData(int32_t aSet, int32_t aLevel, int32_t aOffset, uint8_t* aDest, int32_t aCount) override;
    void ReleaseLineShape(TPoint* aPoints, int8_t* aLevels) override;
    void DrawingPassBegins() override;
    void DrawingPassCompleted() override;
    void DrawingPassAbandoned() override;
    MMapCachePreparation* CachePreparation() override { return this; }
    void LineLabelIds(TLineRec& aLine, int32_t& aStreetName, int32_t& aRoadNumber) override;
    int32_t ReadLabelText(int32_t aNameId, int32_t aRoadNumber, Tdes& aOut) override;
    int32_t NodeNameId(const TNodeRec& aNode) override;
    int32_t PlaceNames(int32_t aNameId, Tdes& aFirst, Tdes& aSecond) override;
    int32_t CityListHighestType() override;
    int32_t CityListCount() override;
    int32_t CityListEntry(int32_t aIndex, TNodeRec& aOut, int32_t& aName) override;
    int32_t LargerLabelFont() const override;
    int32_t SnapsLabels() const override;
    int32_t LaysHouseNumbersAlongLines() const override;
    int32_t LabelRegion() const override;
    int32_t LaysTextInWords() const override;
    int32_t RegionOfPoint(const TPoint& aWorld, int32_t& aShieldRegion) const override;

    int32_t Preload(TPreload aCache, int32_t& aPosition, int32_t& aDone, int32_t aBudgetMs) override;
    int32_t ResumeCount() override { return 0; }
    int32_t InitRoadIndex() override;
    int32_t BuildRoadIndex(int32_t aBudgetMs) override;
    int32_t FurtherBuildWanted() override { return 1; }
    int32_t HasAreaData() override;
    int32_t BeginAreaTree(int32_t aItems) override;
    int32_t BuildAreaTree(int32_t aBudgetMs) override;
    void MarkAreaDataReady() override { iPreparedState |= KAreaDataReady; }
    int32_t AreaDataReady() override { return (iPreparedState & KAreaDataReady) ? 1 : 0; }
    // The map format has no area index of entries: nothing to scan.
    int32_t AreaIndexEntry(int32_t, int32_t, TAreaIndexEntry&) override { return 0; }
    void LoadAreaItems(int32_t, int32_t) override {}
    int32_t WarmArea(const TRect& aArea, int32_t& aStage, int32_t aBudgetMs) override;
    void WarmLineShape(int32_t aNodeA, int32_t aNodeB) override;
    void ReleasePreparation() override;
    // What the preparation built (null until then).
    const CFaceKindCache* FaceKinds() const { return iFaceKinds; }

private:
    const CData& Map() const;
    CData& Map();

    CFaceKindCache* iFaceKinds = nullptr;
    CAreaResolver* iWarmResolver = nullptr;
    int32_t iPreparedState = 0;
};
