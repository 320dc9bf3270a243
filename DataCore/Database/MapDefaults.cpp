// Questions about the open map as a whole: where the map view starts without
// a position, whether the map may be used on this device, and which region's
// data a route inside one region uses.
#include "DataCore/Database/MapDefaults.h"

#include <climits>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/names/MapLanguages.h"
#include "DataCore/Database/spatial/MapCaches.h"
#include "DataCore/Database/spatial/Regions.h"
#include "DataCore/Database/streets/Location.h"
#include "device/PDDevice.h"
#include "foundation/geometry/MapDistance.h"

namespace {

// A map whose rectangle contains iTest starts at iStart; the two points may differ.
struct TFixedStart {
    TPoint iTest;
    TPoint iStart;
};

// Places that a map covering them starts at.
const TFixedStart KFixedStarts[] = {
    {TPoint(-7398090, 4075346), TPoint(-7398695, 4075605)},
    {TPoint(-7938262, 4365298), TPoint(-7938262, 4365298)},
    {TPoint(15120704, -3387297), TPoint(15120697, -3387305)},
};

// Coordinates are in 1/100,000 degree, longitude first: 11639763, 3990765 is 116.39763 east,
// 39.90765 north. The China and Taiwan points are repeated in the language table below under 2069,
// and under 2070 and 2088, so a change here needs the same change there.
const TPoint KChinaStart(11639763, 3990765);
const TPoint KTaiwanStart(12151600, 2504630);
const TPoint KMoroccoStart(-683345, 3401448);
const TPoint KOtherLanguagesStart(489093, 5237380);

struct TLanguageStart {
    int32_t iLanguageId;
    TPoint iStart;
};

const TLanguageStart KLanguageStarts[] = {
    {2041, TPoint(-12624, 5150015)},     {2043, TPoint(-12624, 5150015)},    {2072, TPoint(-12624, 5150015)},
    {2074, TPoint(-12624, 5150015)},     {2042, TPoint(1341140, 5252341)},   {2044, TPoint(235099, 4885667)},
    {2045, TPoint(-370035, 4041669)},    {2046, TPoint(1248232, 4189547)},   {2048, TPoint(435473, 5084628)},
    {2049, TPoint(1256812, 5567629)},    {2050, TPoint(1806449, 5933279)},   {2051, TPoint(2493831, 6016984)},
    {2052, TPoint(-913549, 3870705)},    {2053, TPoint(1073874, 5991382)},   {2054, TPoint(2100963, 5223309)},
    {2055, TPoint(1442046, 5008781)},    {2056, TPoint(3285396, 3992092)},   {2057, TPoint(1904076, 4749841)},
    {2058, TPoint(2475447, 5943886)},    {2059, TPoint(2410485, 5694653)},   {2060, TPoint(2528002, 5468939)},
    {2061, TPoint(216992, 4138792)},     {2062, TPoint(1710731, 4814838)},   {2063, TPoint(-4321080, -2295160)},
    {2064, TPoint(2804549, -2620145)},   {2065, TPoint(1017, 3133333)},      {2066, TPoint(-74076, 46117)},
    {2067, TPoint(3761782, 5575645)},    {2068, TPoint(2371669, 3797909)},   {2069, TPoint(11639763, 3990765)},
    {2070, TPoint(12151600, 2504630)},   {2088, TPoint(12151600, 2504630)},
};

} // namespace

// Several languages share a point. An id missing from the table gets the common point, so the
// caller has to check that the result lies on its map.
TPoint DefaultPositionForLanguage(int32_t aLanguageId) {
    for (const TLanguageStart& start : KLanguageStarts)
        if (start.iLanguageId == aLanguageId) return start.iStart;
    return KOtherLanguagesStart;
}

// Below version 650 only kind 1 has exceptions. Version 600 with build 5 gives 0 for kind 1 but 2
// for kind 2; build 4 passes only with the one map number listed. Kinds 7 and 10 need version 700.
int32_t MapVersionRule(int32_t aVersion, int32_t aMapKind, int32_t aBuildNumber, int32_t aMapNumber) {
    switch (aMapKind) {
        case 1:
            if (aVersion >= 650) return 0;
            if (aVersion == 600 && (aBuildNumber == 5 || (aBuildNumber == 4 && aMapNumber == 106235060))) return 0;
            return 2;
        case 2:
            return aVersion >= 650 ? 0 : 2;
        case 7:
        case 10:
            return aVersion >= 700 ? 0 : 2;
        default:
            return 1;
    }
}

int32_t IsMapCompatibleOnModel(int32_t aModelId, int32_t aVersion, int32_t aMapKind, const int32_t aInfo[8]) {
    // Models 70, 2000 to 2999 and 5000 fall under the version rule, while 71 and the four excluded
    // ids do not. A model outside the rule gets 0, whatever the map.
    const bool ruled = (aModelId < 71 && aModelId != 9 && aModelId != 16 && aModelId != 17 && aModelId != 20) ||
                       (aModelId >= 2000 && aModelId <= 2999) || aModelId == 5000;
    if (!ruled) return 0;
    // Both failures of the rule, too old and unhandled kind, become 0 here.
    return MapVersionRule(aVersion, aMapKind, aInfo[0], aInfo[5]) == 0 ? 1 : 0;
}

// ---- the open map ------------------------------------------------------------------

int32_t CData::IsMapCompatible(const int32_t aInfo[8]) {
    return IsMapCompatibleOnModel(CPDDevice::Instance().ModelId(), iInfo.iMapVersion, iInfo.iMapKind, aInfo);
}

// Mind the opposite sense of the two queries: here 0 means usable, while IsMapCompatible returns 1
// for that. This one ignores the device model and keeps "too old" apart from "kind not handled".
int32_t CData::CheckMapVersion(const int32_t aInfo[8]) const {
    return MapVersionRule(iInfo.iMapVersion, iInfo.iMapKind, aInfo[0], aInfo[5]);
}

// Creates the list on first use. GetDefaultPosition tests the pointer directly, so asking for a
// start point does not create it.
CMajorPlaces& CData::MajorPlaces() {
    if (!iMajorPlaces) iMajorPlaces = new CMajorPlaces;
    return *iMajorPlaces;
}

// Tries the sources from the most specific to the most general and keeps the first hit in
// iDefaultPosition, where a default TPoint means undecided. Later calls return the kept point
// without searching, so a change of display language no longer moves it.
void CData::GetDefaultPosition(TPoint* aOut) {
    if (iDefaultPosition == TPoint()) {
        const TRect& rect = iInfo.iMapRect;
        const TPoint centre((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        // The loop has no break; the test for an undecided position makes the first matching entry
        // win.
        for (const TFixedStart& start : KFixedStarts)
            if (iDefaultPosition == TPoint() && rect.Contains(start.iTest)) iDefaultPosition = start.iStart;
        if (iDefaultPosition == TPoint() && IsChinaMap()) iDefaultPosition = KChinaStart;
        if (iDefaultPosition == TPoint() && IsTaiwanMap()) iDefaultPosition = KTaiwanStart;
        if (iDefaultPosition == TPoint() && IsInMorocco(centre, RegionContext())) iDefaultPosition = KMoroccoStart;
        if (iDefaultPosition == TPoint()) {
            const int32_t locale = PreferredLocale(0);
            const int32_t language = locale >= 0 ? LocaleRecord(locale).iLanguageId : -1;
            const TPoint start = DefaultPositionForLanguage(language);
            // The language's start point is used only if this map covers it. That also filters the
            // common point given for an unknown language.
            if (rect.Contains(start)) iDefaultPosition = start;
        }
        if (iDefaultPosition == TPoint() && iMajorPlaces && iMajorPlaces->Count() > 0) {
            // The nearest to the centre among the leading places of the first class.
            const int32_t cls = iMajorPlaces->Entry(0).iClass & 0xF;
            int32_t best = INT32_MAX;
            TPoint place;
            for (int32_t i = 0; i < iMajorPlaces->Count(); ++i) {
                const CMajorPlaces::TEntry& entry = iMajorPlaces->Entry(i);
                // Stops at the first entry of another class, so only the leading run is compared.
                // With classes 1, 1, 2, 1 the last entry is not looked at.
                if ((entry.iClass & 0xF) != cls) break;
                const int32_t d = MapDistance(centre, TPoint(entry.iX, entry.iY));
                // The strict comparison keeps the earlier entry when two are equally near.
                if (d < best) {
                    best = d;
                    place = TPoint(entry.iX, entry.iY);
                }
            }
            // Kept only once the list is complete, so that a later call looks again.
            if (!iMajorPlaces->Complete()) {
                if (aOut) *aOut = place;
                return;
            }
            iDefaultPosition = place;
        }
        // The centre is handed out but not kept, so a later call can still find a better start,
        // for example once the major places are there.
        if (iDefaultPosition == TPoint()) {
            if (aOut) *aOut = centre;
            return;
        }
    }
    if (aOut) *aOut = iDefaultPosition;
}

// Returns 1 only when the route region changes. A result of 0 covers several cases: no regions, a
// node without a region, two different codes, or a code that is already selected.
int32_t CData::SelectRouteRegion(int32_t aNodeA, int32_t aNodeB) {
    if (!iInfo.iRegions || iInfo.iRegionCount <= 0) return 0;
    const uint16_t a = GetNodeRegion(aNodeA), b = GetNodeRegion(aNodeB);
    if (a == 0xFFFF || b == 0xFFFF) return 0;
    auto code = [&](uint16_t aIndex) {
        const TMapRegion& region = iInfo.iRegions[aIndex];
        // Packs the two letters into one number, first letter lowest: "NL" gives 78 + 76 * 256 =
        // 19534. Comparing codes rather than indexes lets two region records with the same code
        // count as one region.
        return int32_t(int8_t(region.iCode2[0])) + int32_t(int8_t(region.iCode2[1])) * 256;
    };
    const int32_t codeA = code(a), codeB = code(b);
    if (codeA != codeB || codeA == iRouteRegionCode) return 0;
    iRouteRegionCode = codeA;
    iRouteRegionText[0] = iInfo.iRegions[a].iCode2[0];
    iRouteRegionText[1] = iInfo.iRegions[a].iCode2[1];
    iRouteRegionText[3] = 0;
    return 1;
}

int32_t CData::UsesRegionalProfiles(TLocation aA, TLocation aB) {
    // Both entered points, not the snapped ones in iPoint, must lie in the USA, and the map must
    // carry exactly two speed values.
    return IsInUsa(aA.iEntered) && IsInUsa(aB.iEntered) && HasSpeedData() && iInfo.iSpeedValueCount == 2 ? 1 : 0;
}
