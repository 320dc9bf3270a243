// The open map's side of the draw-source view: CData derives from this mixin,
// and its bodies (MapDrawSourceData.cpp) read CData's own values. The draw
// query it hands out runs the map's area resolver with the render cache.
#pragma once
#include <cstdint>

#include "DataCore/Database/MapDrawSource.h"

class CData;

class MDataDrawSource : public MMapDrawSource {
public:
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
    void DrawingPassBegins() override;
    void DrawingPassCompleted() override;
    void DrawingPassAbandoned() override;

private:
    const CData& Map() const;
    CData& Map();
};
