#include "screens/preferences/TripReportingScreens.h"

#include <algorithm>
#include <cstdio>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentTrips.h"
#include "app/environment/TripLogBook.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/SpriteFont.h"

namespace {

constexpr int32_t KTextFinished = 9;
constexpr int32_t KTextKilometres = 544;  // StrKILOMETERS
constexpr int32_t KTextMiles = 543;       // StrMILES
constexpr int32_t KTextTripCancelled = 4299;
constexpr int32_t KTextIncorrectTitle = 4311;
constexpr int32_t KTextIncorrectPrompt = 4312;
constexpr int32_t KTextNewTrip = 4314;
constexpr int32_t KTextReview = 4315;
constexpr int32_t KTextReportError = 4317;
constexpr int32_t KTripTypeSelection = 272;
constexpr int32_t KSteps[6] = {100000, 10000, 1000, 100, 10, 1};

}  // namespace

COdometerSetter::COdometerSetter(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 40) {
    iClassName = "COdometerSetter";
}

CTripLogBook* COdometerSetter::LogBook() {
    CEnvironmentTrips* trips = iEnvironment ? iEnvironment->Trips() : nullptr;
    return trips ? trips->TripLogBook() : nullptr;
}

void COdometerSetter::Start(void* aParameters) {
    iRecord = aParameters ? static_cast<TParamsOdometerSetter*>(aParameters) : &iDefault;
    CTripLogBook* book = LogBook();
    iValue = book ? book->GetOdometerInUnits() : 0;
    Layout();
}

void COdometerSetter::Layout() {
    CTitledGadget::Layout();
    if (!iCanvas || !iRecord) return;
    SetMessageTextId(iRecord->iTitleText);
    SetTitle(-1, KTextFinished, 1);
    SetExtraButtons(iRecord->iCancelButton ? 8 : -1, -1);  // StrCancel
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    iDigitFont = 15;
    iLabelFont = 8;
    if (w < 240) iDigitFont = iLabelFont = 14;
    if (w <= 160 || h <= 160) iDigitFont = iLabelFont = 12;
    if (w <= 128) iDigitFont = iLabelFont = 10;
    const CSpriteFont* digits = GetFont(iDigitFont);
    const CSpriteFont* label = GetFont(iLabelFont);
    iCellWidth = digits ? digits->TextWidth("0") : 16;
    const int32_t halfSpace = digits ? digits->TextWidth(" ") / 2 : 2;
    iGap = halfSpace < 2 ? 4 : halfSpace + 2;
    TRect body(0, 0, w, h);
    LayoutTitleBar(body, 1);
    LayoutBottomButtons(body);
    const int32_t cell = iCellWidth + iGap;
    const int32_t digitHeight = digits ? digits->Height() : 24;
    const int32_t labelHeight = (label ? label->Height() : 12) * 13 / 10;
    const int32_t buttonHeight = w == 480 && h == 272 ? 44 : 32;
    const int32_t left = (body.left + body.right - 6 * cell) / 2;
    const int32_t top = (body.top + body.bottom - digitHeight - labelHeight) / 2 - 4;
    AddHotspot(KDigits, TRect(left, top, left + 6 * cell, top + digitHeight), 0);
    // The unit's label under the down buttons, clear of them.
    const int32_t labelTop = std::min(top + digitHeight + 6 + buttonHeight, body.bottom - labelHeight);
    AddHotspot(KLabel, TRect(body.left, labelTop, body.right, labelTop + labelHeight), 0);
    for (int32_t i = 0; i < 6; ++i) {
        const int32_t x = left + i * cell - iGap / 2;
        AddHotspot(KFirstUp + i, TRect(x, top - 6 - buttonHeight, x + cell, top - 6), KHotspotTouchable);
        AddHotspot(KFirstDown + i, TRect(x, top + digitHeight + 6, x + cell, top + digitHeight + 6 + buttonHeight),
                   KHotspotTouchable);
    }
    Invalidate();
}

void COdometerSetter::Draw() {
    if (!iCanvas) return;
    DrawThemedBox(TRect(0, 0, iCanvas->Width(), iCanvas->Height()), 5);
    TTextExtent extent;
    const TRect digits = GetHotspot(KDigits).Rect();
    char text[8];
    std::snprintf(text, sizeof text, "%06d", int(iValue));
    SetTextColours(GetThemeColour(74), iCanvas->ReadPixelColour(digits.Center()));
    for (int32_t i = 0; i < 6; ++i) {
        const int32_t cell = iCellWidth + iGap;
        const TRect box(digits.left + i * cell, digits.top, digits.left + (i + 1) * cell, digits.bottom);
        iCanvas->DrawRect(box, GetThemeColour(76), 0);
        const char digit[2] = {text[i], 0};
        DrawTextLine(extent, KTextCentre | KTextMiddle, Tptr(digit), box, GetFont(iDigitFont));
        if (const CSprite* up = GetImage(496, 99)) DrawSpriteCentred(GetHotspot(KFirstUp + i).Rect(), up);
        if (const CSprite* down = GetImage(496, 19)) DrawSpriteCentred(GetHotspot(KFirstDown + i).Rect(), down);
    }
    CTripLogBook* book = LogBook();
    const int32_t miles = iRecord && iRecord->iReturnValue ? (book && book->GetPendingMiles())
                                                           : (book && book->IsMiles());
    DrawTextLine(extent, KTextCentre | KTextMiddle, Tptr(GetText(miles ? KTextMiles : KTextKilometres)),
                 GetHotspot(KLabel).Rect(), GetFont(iLabelFont));
    ResetTextStyle();
    CTitledGadget::Draw();
}

void COdometerSetter::PressButton(int32_t aHotspot) {
    int32_t step = 0;
    if (aHotspot >= KFirstUp && aHotspot < KFirstUp + 6) step = KSteps[aHotspot - KFirstUp];
    else if (aHotspot >= KFirstDown && aHotspot < KFirstDown + 6) step = -KSteps[aHotspot - KFirstDown];
    if (!step) return;
    const int32_t next = iValue + step;
    if (uint32_t(next) > uint32_t(KMaxValue)) return;  // never wraps
    iValue = next;
    Invalidate();
}

void COdometerSetter::Select() {
    CTripLogBook* book = LogBook();
    if (iRecord->iReturnValue) {
        iRecord->iValue = iValue;
        Close();
        return;
    }
    if (!book) return Close();
    if (book->IsTripActive()) {
        // The end of a trip: the entered reading is the odometer.
        book->SetOdometerInUnits(iValue);
        book->EndTrip();
        Close();
        if (book->GetLoggingMode() == 1) {
            iMenu.Reset();
            iMenu.iPage = 0;
            OpenGadget(KTripTypeSelection, &iMenu, KCodeTripType);
        }
        return;
    }
    const int32_t reading = book->GetOdometerInUnits();
    if (iValue == reading || (iValue > reading && book->GetTripCount() == 0)) {
        book->SetOdometerInUnits(iValue);
        book->StartTrip(iRecord->iTripType);
        Close();
        return;
    }
    iCorrection.Reset();
    iCorrection.iMessageText = KTextIncorrectTitle;
    iCorrection.iSecondText = KTextIncorrectPrompt;
    if (iValue > reading) {
        // The car drove further than the log book knows: a trip of its own.
        iCorrection.iDifference = iValue - reading;
        book->iPendingAddedDistance = iCorrection.iDifference;
        AddChoiceItem(iCorrection, KTextNewTrip, 0);
        AddChoiceItem(iCorrection, KTextReview, 1);
        OpenGadget(CMileageCorrectionGadget::KGadgetNumber, &iCorrection, KCodeHigher);
    } else {
        iCorrection.iDifference = reading - iValue;
        AddChoiceItem(iCorrection, KTextReportError, 0);
        AddChoiceItem(iCorrection, KTextReview, 1);
        OpenGadget(CMileageCorrectionGadget::KGadgetNumber, &iCorrection, KCodeLower);
    }
}

void COdometerSetter::ChildResult(int32_t aCode) {
    CTripLogBook* book = LogBook();
    const int32_t first = iCorrection.iCount > 0 && iCorrection.iEntries[0].iSelected;
    const int32_t second = iCorrection.iCount > 1 && iCorrection.iEntries[1].iSelected;
    if (aCode == KCodeHigher) {
        if (first) {
            iMenu.Reset();
            iMenu.iPage = 1;  // the kind of the trip to add
            OpenGadget(KTripTypeSelection, &iMenu, KCodeTripType);
            return;
        }
        if (second) Layout();
    } else if (aCode == KCodeLower) {
        if (first && book) {
            book->DeductMileage(iCorrection.iDifference);
            Close();
            return;
        }
        if (second) Layout();
    } else if (aCode == KCodeTripType) {
        Layout();
    }
}

int32_t COdometerSetter::HandleCommand(int32_t aCode) {
    switch (aCode) {
        case 13: Select(); return 0;
        case 27:
            Close();
            if (iEnvironment) {
                const char* text = GetText(KTextTripCancelled);
                iEnvironment->ShowFlashMessage(Tptr(text ? text : ""), 1502, 496, 25);
            }
            return 0;
        default: return CTitledGadget::HandleCommand(aCode);
    }
}

int32_t COdometerSetter::PointerUp(const TPoint& aPoint) {
    const int32_t index = FindHotspotAt(aPoint, KHotspotTouchable);
    CTitledGadget::PointerUp(aPoint);
    if (index == KButton1) HandleCommand(13);
    else if (index == KButton2) HandleCommand(27);
    else PressButton(index);
    return index;
}

CMileageCorrectionGadget::CMileageCorrectionGadget(CGameEnvironment* aEnvironment)
    : CGenericSingleChoiceGadget<SUIPolicyVoid>(aEnvironment) {
    iClassName = "CMileageCorrectionGadget";
}

void CMileageCorrectionGadget::Start(void* aParameters) {
    iDifference = aParameters ? static_cast<TParamsMileageCorrection*>(aParameters)->iDifference : 0;
    CGenericSingleChoiceGadget<SUIPolicyVoid>::Start(aParameters);
}
