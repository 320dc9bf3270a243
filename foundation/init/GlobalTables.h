// Global objects and tables that exist before the host first calls the
// bridge and live until the library is unloaded. They are built by static
// initialisation in one translation unit (in the order below) and destroyed
// in the reverse order; nothing here can fail.
#pragma once
#include <cstdint>
#include <mutex>

#include "foundation/geometry/Geometry.h"
#include "foundation/stream/MapRecords.h"
#include "foundation/text/Tdes.h"

// ---- driving side by country
// ISO 3166-1 alpha-3 codes of the countries that drive on the left, in
// ascending ordinal order (the map database looks codes up by bisection).
constexpr int32_t KLeftHandTrafficCountryCount = 62;
extern const Tptr KLeftHandTrafficCountries[KLeftHandTrafficCountryCount];
// Index of aCode in the table by bisection with the ordinal comparison, or -1.
int32_t FindLeftHandTrafficCountry(const Tdes& aCode);

// ---- pools shared by the road finder's nearest-road search
constexpr int32_t KRoadFinderLineCount = 4096;
constexpr int32_t KRoadFinderPointCount = 8192;
constexpr int32_t KRoadFinderEntryCount = 2048;
// An entry of six 32-bit words whose second and third words are pointers
// (held here at their own width).
struct TRoadFinderEntry {
    int32_t iWord0 = 0;
    void* iPointer1 = nullptr;
    void* iPointer2 = nullptr;
    int32_t iWord3 = 0;
    int32_t iWord4 = 0;
    int32_t iWord5 = 0;
};
extern TLineRec gRoadFinderLines[KRoadFinderLineCount];     // each empty (identifiers -1)
extern TPoint gRoadFinderPoints[KRoadFinderPointCount];     // all (0, 0)
extern TRoadFinderEntry gRoadFinderEntries[KRoadFinderEntryCount];

// ---- screens
// The map-browsing screen's fixed rectangle (right and bottom exclusive).
extern TRect gMapBrowseRect;
// Static text buffers, empty at start.
extern Tbuf<512> gPreferencesVoiceText;   // the voice functions of the preferences
extern Tbuf<512> gStaticText512A;
extern Tbuf<512> gStaticText512B;
extern Tbuf<200> gQuickMenuText;          // the quick menu
extern Tbuf<500> gServiceCallText;        // the service-call task of the place screens

// ---- the bridge
extern int32_t gBridgeOptionWord;         // starts at 1; changed by the bridge's option operation

// ---- the one global critical section
// Guards the online services' wait objects while one sets or resets an
// event together with the events that depend on it; each user takes and
// releases it within one call.
std::mutex& GlobalCriticalSection();

// ---- default colours of the driving-view panels
struct TPanelColour {
    int32_t iRed;
    int32_t iGreen;
    int32_t iBlue;
};
constexpr int32_t KPanelAppearanceCount = 4;
constexpr int32_t KPanelColoursPerAppearance = 6;
extern const TPanelColour KDefaultPanelColours[KPanelAppearanceCount][KPanelColoursPerAppearance];
