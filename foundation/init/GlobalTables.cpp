/*
 * Defines the process-wide tables, pools and buffers, and the bisection that finds a country code.
 * Other units reach the data through the extern names, but the mutex only through
 * GlobalCriticalSection. An object whose construction or destruction uses another one here must be
 * defined after it.
 */
#include "foundation/init/GlobalTables.h"

#include <cstring>

// Definitions in the order of start-up; static destruction runs in reverse.

const Tptr KLeftHandTrafficCountries[KLeftHandTrafficCountryCount] = {
    Tptr("AIA"), Tptr("ATG"), Tptr("AUS"), Tptr("BGD"), Tptr("BHS"), Tptr("BMU"), Tptr("BRN"), Tptr("BTN"),
    Tptr("BWA"), Tptr("COK"), Tptr("CYM"), Tptr("CYP"), Tptr("DMA"), Tptr("FJI"), Tptr("FLK"), Tptr("GBR"),
    Tptr("GUY"), Tptr("HKG"), Tptr("IDN"), Tptr("IND"), Tptr("IRL"), Tptr("JAM"), Tptr("JPN"), Tptr("KEN"),
    Tptr("KIR"), Tptr("KNA"), Tptr("LKA"), Tptr("LSO"), Tptr("MAC"), Tptr("MDV"), Tptr("MLT"), Tptr("MOZ"),
    Tptr("MSR"), Tptr("MUS"), Tptr("MWI"), Tptr("MYS"), Tptr("NAM"), Tptr("NFK"), Tptr("NIU"), Tptr("NPL"),
    Tptr("NRU"), Tptr("NZL"), Tptr("PAK"), Tptr("PNG"), Tptr("SGP"), Tptr("SLB"), Tptr("SUR"), Tptr("SWZ"),
    Tptr("SYC"), Tptr("TCA"), Tptr("THA"), Tptr("TKL"), Tptr("TLS"), Tptr("TON"), Tptr("TUV"), Tptr("TZA"),
    Tptr("UGA"), Tptr("VGB"), Tptr("VIR"), Tptr("ZAF"), Tptr("ZMB"), Tptr("ZWE"),
};

// The three pools are plain static arrays without a lock of their own, so simultaneous users would
// overwrite each other's data.
TLineRec gRoadFinderLines[KRoadFinderLineCount];
TPoint gRoadFinderPoints[KRoadFinderPointCount];
TRoadFinderEntry gRoadFinderEntries[KRoadFinderEntryCount];

TRect gMapBrowseRect(443, 35, 480, 197);

Tbuf<512> gPreferencesVoiceText;
Tbuf<512> gStaticText512A;
Tbuf<512> gStaticText512B;
Tbuf<200> gQuickMenuText;
Tbuf<500> gServiceCallText;

int32_t gBridgeOptionWord = 1;

namespace {
std::mutex gGlobalCriticalSection;

// Ordinal comparison: byte by byte, then the shorter text first.
int32_t CompareOrdinal(const Tdes& aA, const Tdes& aB) {
    const int32_t a = aA.ByteLength(), b = aB.ByteLength();
    const int32_t common = a < b ? a : b;
    // An empty text skips memcmp, so the length alone decides. When the common bytes agree, "AU"
    // against "AUS" gives 2 - 3 = -1 and sorts first.
    const int32_t c = common > 0 ? std::memcmp(aA.Ptr(), aB.Ptr(), size_t(common)) : 0;
    if (c != 0) return c;
    return a - b;
}
} // namespace

// std::mutex is not recursive: a thread that holds it must not lock it again.
std::mutex& GlobalCriticalSection() { return gGlobalCriticalSection; }

// The first index is the appearance, the second the colour. Rows 0 and 1 hold equal values but are
// separate entries, so a change to one must be repeated if both are to stay alike.
const TPanelColour KDefaultPanelColours[KPanelAppearanceCount][KPanelColoursPerAppearance] = {
    {{255, 255, 255}, {255, 255, 128}, {51, 51, 51}, {255, 0, 0}, {0, 255, 255}, {128, 128, 128}},
    {{255, 255, 255}, {255, 255, 128}, {51, 51, 51}, {255, 0, 0}, {0, 255, 255}, {128, 128, 128}},
    {{0, 0, 0}, {0, 68, 135}, {51, 51, 51}, {255, 0, 0}, {28, 115, 202}, {153, 153, 153}},
    {{255, 255, 255}, {94, 147, 194}, {51, 51, 51}, {255, 0, 0}, {94, 147, 194}, {170, 170, 170}},
};

// Works only while the table stays in the order CompareOrdinal defines; a misplaced code can hide
// itself and others. "AUS" is compared with entries 30 (MLT), 14 (FLK), 6 (BRN) and 2, and returns
// 2. Letter case matters.
int32_t FindLeftHandTrafficCountry(const Tdes& aCode) {
    int32_t low = 0, high = KLeftHandTrafficCountryCount - 1;
    while (low <= high) {
        const int32_t mid = (low + high) / 2;
        const int32_t c = CompareOrdinal(KLeftHandTrafficCountries[mid], aCode);
        if (c == 0) return mid;
        if (c < 0) low = mid + 1;
        else high = mid - 1;
    }
    return -1;
}
