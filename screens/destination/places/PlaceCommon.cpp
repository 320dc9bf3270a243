/*
 * Helpers for the place screens: the device family test, the region lookup for road shields and
 * the in-place clean-up of file names.
 */
#include "screens/destination/places/PlaceCommon.h"

#include "DataCore/Database/Data.h"
#include "DataCore/Database/spatial/Regions.h"
#include "app/GameEnvironment.h"
#include "device/PDDevice.h"
#include "foundation/text/Tdes.h"

namespace places {

bool IsPhoneBuild(int32_t aModel) { return aModel >= 3000 && aModel <= 3999; }

int32_t DeviceModel() { return CPDDevice::Instance().ModelId(); }

int32_t ShieldRegion(CGameEnvironment* aEnvironment, const TPoint& aPoint) {
    CData* map = aEnvironment ? aEnvironment->GetMapData() : nullptr;
    if (!map) return 0;
    const TMapRegionContext context = map->RegionContext();
    // This test comes first, so a point elsewhere gives 0 without a region lookup.
    if (!IsInNorthAmericaAustraliaOrTaiwan(aPoint, context)) return 0;
    return GetRegionOfPoint(aPoint, context);
}

int32_t IsInUsaOrCanada(const TPoint& aPoint) { return IsInUsa(aPoint) || IsInCanada(aPoint) ? 1 : 0; }

void SanitiseFileName(Tdes& aText) {
    static const char KReplaced[] = "\\/&.,?*\";:><%^=";
    for (int32_t i = 0; i < aText.Length(); ++i) {
        const uint32_t c = aText.CharAt(i);
        bool replace = c <= 32;
        for (const char* r = KReplaced; !replace && *r; ++r) replace = c == uint32_t(uint8_t(*r));
        // Characters are replaced one for one, so the length stays the same: "a b.c" becomes
        // "a_b_c".
        if (replace) aText.SetCharAt(i, '_');
    }
    aText.ZeroTerminate();
}

}  // namespace places
