// The parameter records the main menu keeps for the screens and task flows
// its commands open, so that opening a screen never allocates and the
// closed screen's answer is read from the same record; their construction
// values, resets and copies, and the small operations the commands share.
#pragma once
#include <cstdint>

#include "DataCore/Database/streets/Location.h"
#include "foundation/containers/Array.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"
#include "screens/destination/PlanRouteRecord.h"
#include "screens/mappoint/CorrectionTaskRecords.h"
#include "screens/mapbrowse/records/MicroBrowserRecord.h"
#include "screens/music/MusicRecords.h"
#include "screens/phone/bluetooth/BluetoothRecords.h"
#include "screens/mappoint/MapShowPointRecord.h"
#include "screens/preferences/LanguageChooserRecord.h"
#include "screens/preferences/SetterRecords.h"
#include "screens/preferences/TripReportingRecords.h"
#include "ui/generic/IconMenu.h"
#include "ui/generic/QueryDialog.h"

class CGameEnvironment;

// The traffic menu's record: an answer word, the menu fields, the command.
struct TParamsTrafficMenu {
    void Reset(int32_t aContext, int32_t aCommand);
    int32_t iAnswer = 0;
    TParamsMenuGadget iMenu;
    int32_t iCommand = -1;
};


// The small records the dispatcher resets before opening their screens.
struct TMenuSmallRecords {
    void ResetLanguageChooser();
    void ResetClockSetter();
    void ResetOdometer();
    void ResetSpinControl();
    void ResetCannedMessages();
    void ResetMicroBrowserRequest();

    TParamsLanguageChooser iLanguageChooser;
    TParamsClockSetter iClockSetter;
    TParamsOdometerSetter iOdometer;
    TParamsSpinControl iSpinControl;
    int32_t iCannedMessages[156] = {};
    TParamsMicroBrowser iMicroBrowser;
    int32_t iInstructionBrowser[2] = {-1, 0};
    int32_t iSetter = 0;
    int32_t iPreview = 0;
    Tbuf<402> iText;
    Tbuf<150> iShortText;
};

// 1 when the PIN lies in 1000 to 9999.
int32_t HasFourDigitPin(int32_t aPin);
// Stores aDegrees modulo 360 in aHeading and returns the multiple of 360
// removed (the sign of the heading is kept: -30 stays -30).
int32_t SetHeadingDegrees(int32_t& aHeading, int32_t aDegrees);
