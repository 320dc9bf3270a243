// What the menu's multi-step flows keep between their steps, the record of
// the map list the switch-map flow opens, and the trip-reporting set-up the
// trip-reporting flow writes.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "screens/destination/poi/PoiRecords.h"
#include "screens/destination/selector/LocationSelectorRecord.h"
#include "screens/mainmenu/MenuWeather.h"
#include "ui/generic/IconMenu.h"

// The record of the map list (gadget 12).
struct TParamsBrowseMaps {
    static constexpr int32_t KTextPromptSelectMap = 602;  // StrPromptSelectMap

    void Reset() { *this = TParamsBrowseMaps(); }

    Tbuf<256> iMapName;          // in: the current map's folder (marked); out: the chosen one's
    Tbuf<80> iDisplayName;       // out
    int32_t iAutoSelectSingle = 0;
    int32_t iInfoOnly = 0;
    int32_t iUnloadFirst = 1;
    int32_t iCaptionTextId = KTextPromptSelectMap;
    int32_t iKeepLoaded = 0;
    int32_t iBrowseMode = 8;
    int32_t iSelectedIndex = -1;  // out: the chosen map, -1 none
    int32_t iChooseGiven = 0;
};

// The trip-reporting set-up: each value pending while the set-up asks for
// it, committed when the user confirms the summary. Kept in a small file of
// its own beside the user's data.
struct TTripReportingSetup {
    Tbuf<16> iPendingPlate;
    int32_t iPendingMiles = 0;
    int32_t iPendingContinuous = 0;
    Tbuf<16> iPlate;
    int32_t iMiles = 0;
    int32_t iContinuous = 0;
    int32_t iReady = 0;    // set up (committed at least once, not removed)
    int32_t iEnabled = 0;  // logging switched on

    void Commit();
    // Logging off; with aDelete the set-up is forgotten too.
    void SwitchOff(int32_t aDelete);
    // The file's path: the folder of kind 36 and "tripsetup.dat".
    static void Path(Tdes& aOut);
    int32_t Load();  // 0, -1 no file, -2 damaged (the set-up is then empty)
    int32_t Save();  // 0, or -1 when it cannot be written
    // The same on a file named in the platform's form.
    int32_t LoadFrom(const char* aOsPath);
    int32_t SaveTo(const char* aOsPath);
};

// The flow fields of the menu.
struct TMainMenuFlows {
    int32_t iSavedLanguage = 0;
    int32_t iLanguageChanged = 0;
    int32_t iResetText = 0;
    int32_t iTransportMode = 0;
    int32_t iDepartureAsked = 0;
    TParamsBrowseMaps iMaps;
    TTripReportingSetup iTrip;
    int32_t iTripLoaded = 0;
    int32_t iLegalNotice[2] = {1, 0};
    int32_t iQuickMenuOffer = 0;
    int32_t iPickingStartPosition = 0;  // the start-position selector is open
    destpoi::TParamsPoiMenu iPoiWarnings;  // the warning set-up of the points of interest
    MMenuWeather* iWeather = nullptr;   // not owned; null: no weather client
    void* iActiveRequest = nullptr;     // the weather request the waiting screen watches
    TMenuWeatherResult iWeatherResult;
    // The weather screens' records: the result, and the extended screen's
    // {result, context}.
    struct TWeatherScreen {
        TMenuWeatherResult* iResult;
        int32_t iContext;
    } iWeatherScreen = {nullptr, 0};  // the music setting was off when its options opened  // the legal notice's mode and text
};
