// CData as the road matcher's view of the map.
#include "DataCore/Database/Data.h"

TPoint CData::MapCentre() const {
    const TRect& r = iInfo.iMapRect;
    return TPoint(int32_t((int64_t(r.left) + r.right) / 2), int32_t((int64_t(r.top) + r.bottom) / 2));
}

void CData::RefreshTimeDependentSpeeds() { iLineSpeeds.RefreshFeatures(); }
