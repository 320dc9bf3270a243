/*
 * Sets the menu's reusable parameter records to their start values and adds two small integer
 * helpers.
 */
#include "screens/mainmenu/MainMenuRecords.h"

#include <algorithm>
#include <climits>

#include "foundation/active/Errors.h"

void TParamsTrafficMenu::Reset(int32_t aContext, int32_t aCommand) {
    iAnswer = 0;
    iMenu.Reset();
    iMenu.iWord10 = aContext;
    iCommand = aCommand;
}

void TMenuSmallRecords::ResetLanguageChooser() { iLanguageChooser.Reset(); }

void TMenuSmallRecords::ResetClockSetter() { iClockSetter.Reset(); }

void TMenuSmallRecords::ResetOdometer() { iOdometer = TParamsOdometerSetter{3, 0, 0, 0, 0}; }

void TMenuSmallRecords::ResetSpinControl() { iSpinControl.Reset(); }

void TMenuSmallRecords::ResetCannedMessages() {
    // Words 1 and 2 keep their values: only word 0, word 3 and words 4 to 155 are written.
    iCannedMessages[0] = 0;
    iCannedMessages[3] = -1;
    std::fill(iCannedMessages + 4, iCannedMessages + 156, 0);
}

void TMenuSmallRecords::ResetMicroBrowserRequest() {
    iMicroBrowser = TParamsMicroBrowser();
    iMicroBrowser.iResult = 1;
}

int32_t HasFourDigitPin(int32_t aPin) { return aPin >= 1000 && aPin <= 9999 ? 1 : 0; }

int32_t SetHeadingDegrees(int32_t& aHeading, int32_t aDegrees) {
    // 725 stores 5 and returns 720; -30 stays -30 and returns 0.
    aHeading = aDegrees % 360;
    return aDegrees - aHeading;
}
