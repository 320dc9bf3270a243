#include "tools/demodrive/DemoPois.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/geometry/MapDistance.h"
#include "foundation/text/Tdes.h"
#include "routing/route/Route.h"

namespace demodrive {

int32_t CDrawnPoiSource::Search(int32_t) {
    ++iSearches;
    ++iSet.iSearchCount;
    iResults.clear();
    if (iCategory < 0 || iCategory >= iSet.Count()) return 0;
    const int32_t id = iSet.Entry(iCategory).iId;
    struct TFound {
        int32_t iDistance;
        TPoiSearchResult iResult;
    };
    std::vector<TFound> found;
    for (size_t i = 0; i < iSet.iPoints.size(); ++i) {
        const TDrawnPoi& p = iSet.iPoints[i];
        if (p.iCategory != id) continue;
        const int32_t d = MapDistance(iCentre, p.iPoint);
        if (d > iRadius) continue;
        TPoiSearchResult r;
        r.iKind = 1;
        r.iX = p.iPoint.x;
        r.iY = p.iPoint.y;
        std::snprintf(r.iName, sizeof r.iName, "%s", p.iName.c_str());
        r.iId = int32_t(i);
        r.iType = p.iCategory;
        r.iCameraType = p.iCameraType;
        // Along a route: the route's remaining metres at its nearest node.
        if (iRoute && iRoute->NodeCount() > 1) {
            int32_t best = -1, node = 0;
            for (int32_t k = 0; k < iRoute->NodeCount(); ++k) {
                const TRouteNodeInfo& n = iRoute->Node(k);
                const int32_t dk = MapDistance(TPoint(n.iX, n.iY), p.iPoint);
                if (best < 0 || dk < best) best = dk, node = k;
            }
            r.iRouteDistance = iRoute->GetTotalLength() - iRoute->Node(node).iLength;
        }
        found.push_back(TFound{d, r});
    }
    std::stable_sort(found.begin(), found.end(), [](const TFound& a, const TFound& b) { return a.iDistance < b.iDistance; });
    for (const TFound& f : found) {
        if (int32_t(iResults.size()) >= iLimit) break;
        iResults.push_back(f.iResult);
    }
    return 0;
}

int32_t CDrawnPoiSource::GetResult(int32_t aIndex, TPoiSearchResult& aOut) {
    if (aIndex < 0 || aIndex >= int32_t(iResults.size())) return 0;
    aOut = iResults[size_t(aIndex)];
    return 1;
}

void CDrawnPoiSet::Add(const TDrawnPoi& aPoi) {
    TDrawnPoi poi = aPoi;
    if (poi.iCameraType != 0) poi.iCategory = KCameraCategory;
    iPoints.push_back(poi);
    if (FindById(poi.iCategory) >= 0) return;
    TPoiCategory c;
    c.iId = poi.iCategory;
    c.iWarningOn = 1;
    c.iRoadBound = poi.iCategory == KCameraCategory ? 1 : 0;
    iCategories.push_back(c);
    TPoiCategorySettings s;
    s.iWarnEnabled = 1;
    s.iSoundKind = 2;
    s.iSoundId = -1;
    iSettings.push_back(s);
}

TPoiCategory* CDrawnPoiSet::Category(int32_t aId) {
    const int32_t i = FindById(aId);
    return i < 0 ? nullptr : &iCategories[size_t(i)];
}

TCameraTypeSettings& CDrawnPoiSet::CameraType(int32_t aType) {
    for (auto& [type, settings] : iCameraTypes)
        if (type == aType) return settings;
    TCameraTypeSettings s;
    s.iSoundKind = 2;
    s.iSoundId = -1;
    s.iSoundIndex = 17;  // "warn1"
    s.iSpeedingOnly = aType == 2 ? 1 : 0;
    iCameraTypes.emplace_back(aType, s);
    return iCameraTypes.back().second;
}

int32_t CDrawnPoiSet::FindById(int32_t aId) {
    for (size_t i = 0; i < iCategories.size(); ++i)
        if (iCategories[i].iId == aId) return int32_t(i);
    return -1;
}

int32_t CDrawnPoiSet::FindUserCategoryForFile(const char*, int32_t& aId) {
    aId = -1;
    return 0;
}

MPoiDataSource* CDrawnPoiSet::CreatePoiDataSource(MPoiCategoryTable&) { return new CDrawnPoiSource(*this); }

int32_t CDrawnPoiSet::CategorySettings(int32_t aCategoryId, TPoiCategorySettings& aOut) {
    const int32_t i = FindById(aCategoryId);
    if (i < 0) {
        aOut = TPoiCategorySettings();
        return 0;
    }
    aOut = iSettings[size_t(i)];
    return 1;
}

int32_t CDrawnPoiSet::CameraTypeSettings(int32_t aType, TCameraTypeSettings& aOut) {
    aOut = CameraType(aType);
    return 1;
}

int32_t CDrawnPoiSet::PoiTypeSoundFile(int32_t, Tdes& aOut) {
    aOut.SetLength(0);
    return 0;
}

}  // namespace demodrive
