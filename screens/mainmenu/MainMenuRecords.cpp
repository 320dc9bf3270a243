#include "screens/mainmenu/MainMenuRecords.h"

#include <algorithm>
#include <climits>

#include "foundation/active/Errors.h"

void TParamsMapErrorReport::Reset(int32_t aKeepKind) {
    iFromCorrection = aKeepKind ? iFromCorrection : 0;
    if (!aKeepKind) {
        iReportKind = 12;
        iLocationGiven = 0;
        iFlags = 0;
        iLocation.Reset();
    } else {
        iFlags &= 2;
    }
    iSent = 0;
    iSecondLocation.Reset();
    static constexpr int32_t KState[5] = {1, 8, 0, 255, -1};
    std::copy(KState, KState + 5, iState);
    iText0.SetLength(0);
    if (!aKeepKind) iText1.SetLength(0);
    for (Tdes* text : {static_cast<Tdes*>(&iText2), static_cast<Tdes*>(&iText3), static_cast<Tdes*>(&iText4),
                       static_cast<Tdes*>(&iText5), static_cast<Tdes*>(&iText6), static_cast<Tdes*>(&iText7),
                       static_cast<Tdes*>(&iText9)})
        text->SetLength(0);
    const int32_t sixth = iMoreState[5];
    std::fill(iMoreState, iMoreState + 8, 0);
    iMoreState[7] = -1;
    if (aKeepKind) iMoreState[5] = sixth;
}

void TParamsMapCorrectionTask::Reset() {
    iMode = -1;
    iLocation.Reset();
    iCorrectionIndex = -1;
    iMapBrowseReturn = 0;
    iPointCorrection = 0;
    iNextPage = -1;
    iAnswers[0] = iAnswers[1] = 0;
    iCancelled = 0;
    iRoundaboutAnswer = 0;
    iRoundaboutLocation.Reset();
}

namespace {
void QuestionWithColours(TParamsQueryGadget& aQuery) {
    aQuery.iColours[TParamsQueryGadget::KBackground] = 10;
    aQuery.iColours[TParamsQueryGadget::KMessage] = 20;
    aQuery.iEventHandler = nullptr;
    aQuery.Set(0, -1, -1, nullptr, nullptr);
}
} // namespace

TParamsBTSendFile::TParamsBTSendFile() { QuestionWithColours(*this); }
TParamsBTReceiveFile::TParamsBTReceiveFile() { QuestionWithColours(*this); }

void TParamsTrafficMenu::Reset(int32_t aContext, int32_t aCommand) {
    iAnswer = 0;
    iMenu.Reset();
    iMenu.iWord10 = aContext;
    iCommand = aCommand;
}

void TParamsMusicMenu::Reset() {
    iMenu.Reset();
    iWords[0] = 0;
    iWords[1] = -1;
    iWords[2] = 0;
    iText.SetLength(0);
}

void TMenuSmallRecords::ResetLanguageChooser() {
    static constexpr int32_t KReset[4] = {0, -1, -1, 0};
    std::copy(KReset, KReset + 4, iLanguageChooser);
}

void TMenuSmallRecords::ResetClockSetter() { iClockSetter.Reset(); }

void TMenuSmallRecords::ResetOdometer() {
    static constexpr int32_t KReset[5] = {3, 0, 0, 0, 0};
    std::copy(KReset, KReset + 5, iOdometer);
}

void TMenuSmallRecords::ResetSpinControl() { iSpinControl.Reset(); }

void TMenuSmallRecords::ResetCannedMessages() {
    iCannedMessages[0] = 0;
    iCannedMessages[3] = -1;
    std::fill(iCannedMessages + 4, iCannedMessages + 156, 0);
}

void TMenuSmallRecords::ResetMicroBrowserRequest() {
    iMicroBrowser[0] = 1;
    iMicroBrowser[1] = iMicroBrowser[2] = 0;
    iMicroBrowserText.SetLength(0);
}

int32_t HasFourDigitPin(int32_t aPin) { return aPin >= 1000 && aPin <= 9999 ? 1 : 0; }

int32_t SetHeadingDegrees(int32_t& aHeading, int32_t aDegrees) {
    aHeading = aDegrees % 360;
    return aDegrees - aHeading;
}
