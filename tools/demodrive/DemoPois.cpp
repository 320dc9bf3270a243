#include "tools/demodrive/DemoPois.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "foundation/geometry/MapDistance.h"
#include "foundation/text/Tdes.h"
#include "poi/PoiCategories.h"
#include "poi/PoiSets.h"

namespace demodrive {

CDrawnPoiSet::CDrawnPoiSet() = default;

CDrawnPoiSet::~CDrawnPoiSet() {
    // The categories are linked to the sets: they go first.
    iMapCategories.reset();
    iSets.reset();
}

int32_t CDrawnPoiSet::OpenMap(const std::string& aMapFolder, std::string& aWhy) {
    aWhy.clear();
    iCategories.clear();
    iMapCategories.reset();
    iSets.reset();
    // The sets and the categories join file names to the folder as it is.
    const std::string path = aMapFolder.empty() || aMapFolder.back() == '/' ? aMapFolder : aMapFolder + "/";
    Tbuf<512> folder, user;
    Tptr view;
    folder.CopyFromUtf8(view, path.c_str());
    iSets.reset(new CPoiSets(folder, user));  // null when memory runs out
    iMapCategories.reset(new CPoiCategories());
    int32_t result = iSets && iMapCategories ? iSets->Load() : KErrNoMemory;
    if (result == KErrNone && !iSets->Database().IsOpen()) {
        result = iSets->MapDatabaseError() == KErrCorrupt ? KErrCorrupt : KErrNotFound;
        aWhy = "no poi.dat";
        // The loader's line on the database, not those on any user file.
        const std::string& report = iSets->Report();
        const size_t at = report.find("poi.dat: ");
        if (result == KErrCorrupt && at != std::string::npos) aWhy = report.substr(at, report.find('\n', at) - at);
    }
    if (result == KErrNone) result = iMapCategories->LoadForArea(*iSets, folder);
    if (result != KErrNone) {
        iMapCategories.reset();
        iSets.reset();
        return result;
    }
    for (int32_t i = 0; i < iMapCategories->Count(); ++i) {
        TEntry e;
        if (!iMapCategories->GetWarning(i, e.iWarning)) continue;
        e.iMapIndex = i;
        iCategories.push_back(e);
    }
    return KErrNone;
}

bool CDrawnPoiSet::WarnOfMapCategory(const std::string& aName) {
    if (!iMapCategories) return false;
    int32_t index = -1;
    char* end = nullptr;
    const long id = std::strtol(aName.c_str(), &end, 10);
    if (!aName.empty() && end && !*end) {
        index = iMapCategories->FindById(int32_t(id));
    } else {
        Tbuf<128> name;
        Tptr view;
        name.CopyFromUtf8(view, aName.c_str());
        index = iMapCategories->FindByName(name);
    }
    if (index < 0) return false;
    TPoiWarning* w = Category(iMapCategories->GetId(index));
    if (w) w->iOn = 1;
    return w != nullptr;
}

int32_t CDrawnPoiSet::Find(int32_t aId) const {
    for (size_t i = 0; i < iCategories.size(); ++i)
        if (iCategories[i].iWarning.iCategoryId == aId) return int32_t(i);
    return -1;
}

void CDrawnPoiSet::Add(const TDrawnPoi& aPoi) {
    TDrawnPoi poi = aPoi;
    if (poi.iCameraType != 0) poi.iCategory = KCameraCategory;
    iPoints.push_back(poi);
    if (const int32_t known = Find(poi.iCategory); known >= 0) {
        iCategories[size_t(known)].iWarning.iOn = 1;
        return;
    }
    TEntry e;
    TPoiWarning& w = e.iWarning;
    w.iCategoryId = poi.iCategory;
    w.iOn = 1;
    w.iRoadBound = w.iSafetyCamera = poi.iCategory == KCameraCategory ? 1 : 0;
    w.iEffectiveDistance = w.iRoadBound ? 5000 : 2500;
    w.iSound = -1;  // no sound of its own: the default alert
    iCategories.push_back(e);
}

TPoiWarning* CDrawnPoiSet::Category(int32_t aId) {
    const int32_t i = Find(aId);
    return i < 0 ? nullptr : &iCategories[size_t(i)].iWarning;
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

int32_t CDrawnPoiSet::WarningCategoryCount() { return int32_t(iCategories.size()); }

bool CDrawnPoiSet::GetWarning(int32_t aIndex, TPoiWarning& aOut) {
    if (aIndex < 0 || aIndex >= int32_t(iCategories.size())) return false;
    aOut = iCategories[size_t(aIndex)].iWarning;
    return true;
}

void CDrawnPoiSet::SetWatched(int32_t aIndex, int32_t aFlag) {
    if (aIndex < 0 || aIndex >= int32_t(iCategories.size())) return;
    TEntry& e = iCategories[size_t(aIndex)];
    e.iWarning.iWatched = aFlag;
    if (e.iMapIndex >= 0) iMapCategories->SetWatched(e.iMapIndex, aFlag);
}

int32_t CDrawnPoiSet::PointsNear(int32_t aIndex, const TPoint& aCentre, int32_t aRadius, TPoiWarningPoint* aOut,
                                 int32_t aMax) {
    ++iSearchCount;
    if (aIndex < 0 || aIndex >= int32_t(iCategories.size()) || !aOut || aMax <= 0) return 0;
    const TEntry& entry = iCategories[size_t(aIndex)];
    std::vector<TPoiWarningPoint> found;
    if (entry.iMapIndex >= 0) {
        found.resize(size_t(aMax));
        found.resize(size_t(std::max(0, iMapCategories->PointsNear(entry.iMapIndex, aCentre, aRadius, found.data(), aMax))));
        for (TPoiWarningPoint& p : found) p.iCategoryIndex = aIndex;
    }
    for (size_t i = 0; i < iPoints.size(); ++i) {
        const TDrawnPoi& p = iPoints[i];
        if (p.iCategory != entry.iWarning.iCategoryId) continue;
        const int32_t d = MapDistance(aCentre, p.iPoint);
        if (d > aRadius) continue;
        TPoiWarningPoint w;
        w.iPosition = p.iPoint;
        w.iCategoryIndex = aIndex;
        w.iDistance = d;
        w.iClass = p.iSpeedLimit;
        w.iPlace = KDrawnPlace + uint32_t(i);
        Tptr view;
        w.iName.CopyFromUtf8(view, p.iName.c_str());
        found.push_back(w);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const TPoiWarningPoint& a, const TPoiWarningPoint& b) { return a.iDistance < b.iDistance; });
    const int32_t n = std::min(int32_t(found.size()), aMax);
    std::copy(found.begin(), found.begin() + n, aOut);
    return n;
}

int32_t CDrawnPoiSet::CameraTypeOf(const TPoiWarningPoint& aPoint) {
    if ((aPoint.iPlace & 0xFF000000) != KDrawnPlace) return 0;
    const size_t i = aPoint.iPlace & 0xFFFFFF;
    return i < iPoints.size() ? iPoints[i].iCameraType : 0;
}

void CDrawnPoiSet::SetRoadBoundWarnings(int32_t aOn) {
    for (TEntry& e : iCategories) {
        if (!e.iWarning.iRoadBound) continue;
        e.iWarning.iOn = aOn;
        if (e.iWarning.iValue == 0) e.iWarning.iValue = 15;
    }
}

int32_t CDrawnPoiSet::CameraTypeSettings(int32_t aType, TCameraTypeSettings& aOut) {
    aOut = CameraType(aType);
    return 1;
}

}  // namespace demodrive
