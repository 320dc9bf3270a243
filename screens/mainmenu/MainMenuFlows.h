// What the menu's multi-step flows keep between their steps and the record
// of the map list the switch-map flow opens.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "screens/destination/poi/PoiRecords.h"
#include "screens/destination/selector/LocationSelectorRecord.h"
#include "screens/info/WeatherRecord.h"
#include "screens/mainmenu/MenuWeather.h"
#include "screens/mainmenu/TripReportingSetup.h"
#include "ui/generic/WaitDialog.h"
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
    // The safety preferences as they were when their screen opened, and the
    // schematic setting while its screen runs.
    int32_t iSavedSafetyLock = 0;
    int32_t iSavedSchoolWarnings = 0;
    int32_t iSavedSchematic = 0;
    int32_t iPickingStartPosition = 0;  // the start-position selector is open
    destpoi::TParamsPoiMenu iPoiWarnings;  // the warning set-up of the points of interest
    MMenuWeather* iWeather = nullptr;   // not owned; null: the online services' client
    // The waiting screen's record: its question and the weather request it watches.
    TParamsOSALActiveViewer iWeatherWait;
    TMenuWeatherResult iWeatherResult;
    // The forecast screen's record: {the result, the context}.
    TParamsWeatherForecast iWeatherScreen;  // the music setting was off when its options opened  // the legal notice's mode and text
};
