// The open map's side of the draw-source view: CData derives from this mixin,
// and its bodies (MapDrawSourceData.cpp) read CData's own values.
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

private:
    const CData& Map() const;
};
