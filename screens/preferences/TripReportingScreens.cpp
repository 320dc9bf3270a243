/*
 * Lets the driver start, end and correct logged trips, and choose a vehicle. From the menu, a trip
 * starts through the trip type selection and then the odometer setter, while a running trip goes
 * straight to the setter, which compares the entered reading with the log book. An opener passes a
 * parameter record kept in one of its own members, and learns of the end of the child screen
 * through ChildResult, by the code it gave to OpenGadget. The trip log book is the shared state:
 * besides odometer and trips it holds the distance that waits for a trip type in a correction. The
 * resume question is driven from outside through an installed callback.
 */
#include "screens/preferences/TripReportingScreens.h"

#include <algorithm>
#include <cstdio>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentTrips.h"
#include "app/environment/TripLogBook.h"
#include "graphics/canvas/Canvas.h"
#include "app/environment/Services.h"
#include "app/settings/GameSettings.h"
#include "device/PDDevice.h"
#include "foundation/text/TextUtil.h"
#include "graphics/fonts/SpriteFont.h"
#include "ui/framework/GadgetController.h"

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
// Place values of the six digits from left to right, so index 0 belongs to the leftmost up and
// down buttons.
constexpr int32_t KSteps[6] = {100000, 10000, 1000, 100, 10, 1};

}  // namespace

COdometerSetter::COdometerSetter(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 40) {
    iClassName = "COdometerSetter";
}

// Null when there is no environment or no trips part, so callers test the result before use.
CTripLogBook* COdometerSetter::LogBook() {
    CEnvironmentTrips* trips = iEnvironment ? iEnvironment->Trips() : nullptr;
    return trips ? trips->TripLogBook() : nullptr;
}

void COdometerSetter::Start(void* aParameters) {
    // The pointer is kept, not a copy: Select writes the reading through it, so the caller's
    // record must live as long as this screen. Without a record the member iDefault stands in.
    iRecord = aParameters ? static_cast<TParamsOdometerSetter*>(aParameters) : &iDefault;
    CTripLogBook* book = LogBook();
    // The display starts from the log book's odometer, not from the iValue of the record, which is
    // output only.
    iValue = book ? book->GetOdometerInUnits() : 0;
    Layout();
}

// Also run again from ChildResult when the driver comes back to the digits. It leaves iValue
// alone, so the entered reading survives.
void COdometerSetter::Layout() {
    CTitledGadget::Layout();
    if (!iCanvas || !iRecord) return;
    SetMessageTextId(iRecord->iTitleText);
    SetTitle(-1, KTextFinished, 1);
    // Without iCancelButton the button is missing, but command 27 still cancels in HandleCommand.
    SetExtraButtons(iRecord->iCancelButton ? 8 : -1, -1);  // StrCancel
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    iDigitFont = 15;
    iLabelFont = 8;
    // The tests go from wide to narrow and the last match wins, so their order matters: a 320x240
    // canvas keeps fonts 15 and 8, a width of 220 gets 14 for both, 160 gets 12 and 128 gets 10.
    if (w < 240) iDigitFont = iLabelFont = 14;
    if (w <= 160 || h <= 160) iDigitFont = iLabelFont = 12;
    if (w <= 128) iDigitFont = iLabelFont = 10;
    const CSpriteFont* digits = GetFont(iDigitFont);
    const CSpriteFont* label = GetFont(iLabelFont);
    iCellWidth = digits ? digits->TextWidth("0") : 16;
    const int32_t halfSpace = digits ? digits->TextWidth(" ") / 2 : 2;
    // The gap is at least 4 pixels: a space 8 wide gives 4 + 2 = 6, while a space 2 wide gives a
    // half of 1 and so the minimum of 4.
    iGap = halfSpace < 2 ? 4 : halfSpace + 2;
    TRect body(0, 0, w, h);
    LayoutTitleBar(body, 1);
    LayoutBottomButtons(body);
    const int32_t cell = iCellWidth + iGap;
    const int32_t digitHeight = digits ? digits->Height() : 24;
    // Three tenths are added to the font height as line spacing, in whole pixels: 12 becomes 15.
    const int32_t labelHeight = (label ? label->Height() : 12) * 13 / 10;
    const int32_t buttonHeight = w == 480 && h == 272 ? 44 : 32;
    // Centres the six cells in the body. With a cell of 20 and a body from 0 to 320, left is (320
    // - 120) / 2 = 100.
    const int32_t left = (body.left + body.right - 6 * cell) / 2;
    const int32_t top = (body.top + body.bottom - digitHeight - labelHeight) / 2 - 4;
    AddHotspot(KDigits, TRect(left, top, left + 6 * cell, top + digitHeight), 0);
    // The unit's label under the down buttons, clear of them.
    const int32_t labelTop = std::min(top + digitHeight + 6 + buttonHeight, body.bottom - labelHeight);
    // In a low body the label is moved up so that it still ends at body.bottom.
    AddHotspot(KLabel, TRect(body.left, labelTop, body.right, labelTop + labelHeight), 0);
    for (int32_t i = 0; i < 6; ++i) {
        // Each button is a full cell wide, so neighbours adjoin without a dead strip, and the row
        // is shifted left by half a gap.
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
    // Leading zeros make text[i] the digit of column i: 42 becomes 000042. snprintf cuts a longer
    // number instead of writing past the buffer.
    std::snprintf(text, sizeof text, "%06d", int(iValue));
    // The text background is read back from the canvas, so the themed box must have been drawn
    // first.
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
    // In return-value mode the label shows the log book's pending unit, otherwise the unit in
    // force. Without a log book it falls back to kilometres.
    const int32_t miles = iRecord && iRecord->iReturnValue ? (book && book->GetPendingMiles())
                                                           : (book && book->IsMiles());
    DrawTextLine(extent, KTextCentre | KTextMiddle, Tptr(GetText(miles ? KTextMiles : KTextKilometres)),
                 GetHotspot(KLabel).Rect(), GetFont(iLabelFont));
    ResetTextStyle();
    CTitledGadget::Draw();
}

// Takes any hotspot index. One outside the two button rows leaves step at 0 and is ignored, which
// lets PointerUp pass on whatever it found.
void COdometerSetter::PressButton(int32_t aHotspot) {
    int32_t step = 0;
    if (aHotspot >= KFirstUp && aHotspot < KFirstUp + 6) step = KSteps[aHotspot - KFirstUp];
    else if (aHotspot >= KFirstDown && aHotspot < KFirstDown + 6) step = -KSteps[aHotspot - KFirstDown];
    if (!step) return;
    // The step is added to the whole number, so digits carry: 9 with the units button up becomes
    // 10.
    const int32_t next = iValue + step;
    // The unsigned comparison tests both ends at once, since a negative result turns into a huge
    // number. At 5, the tens button down would give -5, so the press is dropped and 5 stays.
    if (uint32_t(next) > uint32_t(KMaxValue)) return;  // never wraps
    iValue = next;
    Invalidate();
}

void COdometerSetter::Select() {
    CTripLogBook* book = LogBook();
    // Tested first, so that this mode hands back the reading without touching the log book, even
    // while a trip is active.
    if (iRecord->iReturnValue) {
        iRecord->iValue = iValue;
        Close();
        return;
    }
    if (!book) return Close();
    if (book->IsTripActive()) {
        // The end of a trip: the entered reading is the odometer.
        book->SetOdometerInUnits(iValue);
        // The trip is ended after the new reading is stored, so that EndTrip already works with
        // it.
        book->EndTrip();
        Close();
        // In logging mode 1 the type of the next trip is asked for at once. Page 0 is the variant
        // that starts a trip.
        if (book->GetLoggingMode() == 1) {
            iMenu.Reset();
            iMenu.iPage = 0;
            OpenGadget(KTripTypeSelection, &iMenu, KCodeTripType);
        }
        return;
    }
    const int32_t reading = book->GetOdometerInUnits();
    // An equal reading starts the trip directly, and so does a higher one while the log book holds
    // no trips. With a log book at 1000 and some trips logged, entering 1200 asks about 200 too
    // many and entering 900 about 100 too few. A lower reading is questioned even with no trips.
    if (iValue == reading || (iValue > reading && book->GetTripCount() == 0)) {
        book->SetOdometerInUnits(iValue);
        book->StartTrip(iRecord->iTripType);
        Close();
        return;
    }
    // Cleared before each question, so that no entries or selections of an earlier one remain.
    // ChildResult reads the answers by position, so the order of the AddChoiceItem calls below is
    // part of the contract.
    iCorrection.Reset();
    iCorrection.iMessageText = KTextIncorrectTitle;
    iCorrection.iSecondText = KTextIncorrectPrompt;
    if (iValue > reading) {
        // The car drove further than the log book knows: a trip of its own.
        iCorrection.iDifference = iValue - reading;
        // The distance waits in the log book until the trip type selection adds it as a trip and
        // sets it back to 0.
        book->iPendingAddedDistance = iCorrection.iDifference;
        AddChoiceItem(iCorrection, KTextNewTrip, 0);
        AddChoiceItem(iCorrection, KTextReview, 1);
        OpenGadget(CMileageCorrectionGadget::KGadgetNumber, &iCorrection, KCodeHigher);
    } else {
        // Kept positive, because ChildResult passes it to DeductMileage as the amount to take off:
        // 1000 in the book and 900 entered gives 100.
        iCorrection.iDifference = reading - iValue;
        AddChoiceItem(iCorrection, KTextReportError, 0);
        AddChoiceItem(iCorrection, KTextReview, 1);
        OpenGadget(CMileageCorrectionGadget::KGadgetNumber, &iCorrection, KCodeLower);
    }
}

void COdometerSetter::ChildResult(int32_t aCode) {
    CTripLogBook* book = LogBook();
    // The count is tested before the entry is read. If neither entry was selected, both flags are
    // 0 and the correction codes do nothing, so the driver stays on the digits.
    const int32_t first = iCorrection.iCount > 0 && iCorrection.iEntries[0].iSelected;
    const int32_t second = iCorrection.iCount > 1 && iCorrection.iEntries[1].iSelected;
    if (aCode == KCodeHigher) {
        if (first) {
            iMenu.Reset();
            iMenu.iPage = 1;  // the kind of the trip to add
            OpenGadget(KTripTypeSelection, &iMenu, KCodeTripType);
            return;
        }
        // Review returns to the digits with the entered value unchanged. Start, which would reload
        // the log book's reading, is not run.
        if (second) Layout();
    } else if (aCode == KCodeLower) {
        // Reporting an error lowers the log book's mileage and closes the screen. No trip is
        // started on this path.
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
        // Cancelling leaves the record's iValue as it was, so a caller in return-value mode gets
        // no new reading.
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
    // The hotspot is looked up before the base class handles the release, and the saved index
    // decides the action afterwards.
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

// The untyped pointer is cast unchecked, so an opener must pass a TParamsMileageCorrection or
// null. The difference is taken here, and the generic choice then handles the same record.
void CMileageCorrectionGadget::Start(void* aParameters) {
    iDifference = aParameters ? static_cast<TParamsMileageCorrection*>(aParameters)->iDifference : 0;
    CGenericSingleChoiceGadget<SUIPolicyVoid>::Start(aParameters);
}

// ---- the kind of a trip (272) ----------------------------------------------------------------------------

namespace {

constexpr int32_t KTextBack = 10;
constexpr int32_t KTextSpecifyType = 4301;
constexpr int32_t KTextSpecifyAdd = 4318;
constexpr int32_t KTextStartConfirm = 4302;
constexpr int32_t KTextEndConfirm = 4303;
constexpr int32_t KTextOtherPlate = 4307;
constexpr int32_t KTextReporting = 4296;
constexpr int32_t KTextStartTrip = 4297;
constexpr int32_t KTextStopTrip = 4298;
constexpr int32_t KTextGuidedTour = 4320;
constexpr int32_t KTextNotImplemented = 4321;
constexpr int32_t KTextSettings = 4322;
constexpr int32_t KTextUndocked = 4359;
constexpr int32_t KTextLastTrip = 4357;
constexpr int32_t KTextContinued = 4361;
constexpr int32_t KTextEndTrip = 4362;
constexpr int32_t KTextResumeTrip = 4363;
constexpr int32_t KTripMenuItem = 250;
constexpr int32_t KFlashImage = 496;
constexpr int32_t KFlashKind = 25;

// The three kinds in the order the menus list them, with their icons.
struct TTripKind {
    int32_t iText, iSet, iFrame;
};
// The row index is also the trip type (0 commuting, 1 private, 2 business), because
// OnItemActivated uses the item's position as the type. Reordering the rows would log wrong types.
constexpr TTripKind KTripKinds[3] = {{4304, 448, 6}, {4305, 446, 1}, {4306, 448, 4}};
// The kind's word in the resume question's button texts.
constexpr int32_t KKindWords[3] = {4364, 4366, 4365};

CTripLogBook* TripLogBookOf(CGameEnvironment* aEnvironment) {
    CEnvironmentTrips* trips = aEnvironment ? aEnvironment->Trips() : nullptr;
    return trips ? trips->TripLogBook() : nullptr;
}

// A missing text is shown as an empty one, and without an environment nothing happens.
void FlashText(CGameEnvironment* aEnvironment, const char* aText, int32_t aDuration) {
    if (aEnvironment) aEnvironment->ShowFlashMessage(Tptr(aText ? aText : ""), aDuration, KFlashImage, KFlashKind);
}

// Every type at or below ENotDocked is reported as ENotDocked, so callers can test for that one
// value.
int32_t DockType() {
    MDock& dock = CPDDevice::Instance().Dock();
    return dock.Type() > MDock::ENotDocked ? dock.Type() : MDock::ENotDocked;
}

}  // namespace

CTripTypeSelectionGadget::CTripTypeSelectionGadget(CGameEnvironment* aEnvironment)
    : CGenericIconMenuGadget(aEnvironment) {
    iClassName = "CTripTypeSelectionGadget";
}

CTripLogBook* CTripTypeSelectionGadget::LogBook() { return TripLogBookOf(iEnvironment); }

void CTripTypeSelectionGadget::Start(void* aParameters) {
    // Only the record's first word is read: the variant.
    iVariant = aParameters && *static_cast<const int32_t*>(aParameters) == 1 ? 1 : 0;
    // The menu works on its own state and not on the caller's record, so the activated position is
    // read from iParams and not handed back to the opener.
    iParams.Reset();
    iMenuState = &iParams;
    Prepare();
}

void CTripTypeSelectionGadget::BuildPage() {
    BeginItems(-1, -2, -2);
    SetMessageTextId(iVariant ? KTextSpecifyAdd : KTextSpecifyType);
    SetTitle(-1, iVariant ? KTextBack : KTextCancel, 1);
    SetExtraButtons(-1, -1);
    // The three items share one command per variant and are told apart by position, so they must
    // be added first and in table order.
    for (const TTripKind& kind : KTripKinds) {
        const int32_t texts[5] = {kind.iText, -1, -1, -1, -1};
        AddItem(iVariant ? KAddKind : KStartKind, MakeImageId(kind.iSet, kind.iFrame), texts);
    }
    if (iVariant == 0) {
        // "Different licence plate" and the plate the log book applies.
        Tbuf<20> plate;
        // Without a log book the plate stays empty and the item shows just its label and a space.
        if (CTripLogBook* book = LogBook()) book->GetLicensePlate(plate);
        iPlateText.CopyZ(GetText(KTextOtherPlate));
        iPlateText.Append(Tptr(" "));
        iPlateText.Append(plate);
        const int32_t texts[5] = {KTextOtherPlate, -1, -1, -1, -1};
        AddItem(KOtherPlate, MakeImageId(446, 3), texts);
        SetItemData(iPlateText.PtrZ());
    }
}

void CTripTypeSelectionGadget::OnItemActivated(int32_t aCommand) {
    // Positions 0 to 2 are the trip types. Anything else, such as the plate item at position 3,
    // becomes 0, which does no harm there because that command ignores the type.
    const int32_t type = iParams.iLastActivated >= 0 && iParams.iLastActivated < 3 ? iParams.iLastActivated : 0;
    CTripLogBook* book = LogBook();
    switch (aCommand) {
        case KStartKind:
            // The zero after the title text turns return-value mode off, so the setter starts the
            // trip itself. The 1 gives it a Cancel button.
            iOdometer = TParamsOdometerSetter{type, KTextStartConfirm, 0, 1, 0};
            OpenGadget(COdometerSetter::KGadgetNumber, &iOdometer, KStartKind);
            return;
        case KAddKind: {
            if (book) book->AddTrip(type, book->iPendingAddedDistance);
            // Cleared once used, so the same distance cannot be added as a second trip.
            if (book) book->iPendingAddedDistance = 0;
            // Fetched before Close because it is still needed afterwards, to find the odometer
            // setter beneath.
            CGadgetController* controller = Controller();
            Close();
            // The odometer setter beneath closes too: the difference is
            // logged, and the driver starts the trip again.
            if (controller && controller->CurrentGadgetId() == COdometerSetter::KGadgetNumber)
                controller->CurrentGadget()->Close();
            return;
        }
        case KOtherPlate:
            if (CGameSettings* settings = GetSettings()) settings->FindOrRemoveQuickMenuItem(KTripMenuItem, 0);
            Close();
            return;
        default: return;
    }
}

void CTripTypeSelectionGadget::ChildResult(int32_t aCode) {
    // The odometer setter started the trip or was left: the kind is settled.
    if (aCode == KStartKind) Close();
}

// ---- the trip-reporting menu (276) -----------------------------------------------------------------------

CTripReportingPreferenceGadget::CTripReportingPreferenceGadget(CGameEnvironment* aEnvironment)
    : CGenericIconMenuGadget(aEnvironment) {
    iClassName = "CTripReportingPreferenceGadget";
}

CTripLogBook* CTripReportingPreferenceGadget::LogBook() { return TripLogBookOf(iEnvironment); }

void CTripReportingPreferenceGadget::Start(void* aParameters) {
    // The caller's record serves both ways: its iPage selects the variant, and Finish writes the
    // answer into iLastActivated. It may be null, and then no answer is reported.
    iCaller = static_cast<TParamsMenuGadget*>(aParameters);
    iVariant = iCaller ? iCaller->iPage : 0;
    iParams.Reset();
    iMenuState = &iParams;
    Prepare();
}

void CTripReportingPreferenceGadget::BuildPage() {
    BeginItems(-1, -2, -2);
    SetMessageTextId(KTextReporting);
    SetTitle(-1, KTextFinished, 1);
    SetExtraButtons(-1, -1);
    // Variants other than 0 show the title without any items.
    if (iVariant != 0) return;
    CTripLogBook* book = LogBook();
    TTripLogEntry* trip = book ? book->GetActiveTrip() : nullptr;
    // The first item follows the trip's state: start without an active trip, stop with a typed
    // one. An active trip of unspecified type gets neither.
    if (!trip) {
        const int32_t texts[5] = {KTextStartTrip, -1, -1, -1, -1};
        AddItem(KStartStop, MakeImageId(471, 5), texts);
    } else if (trip->iType != TTripLogEntry::EUnspecified) {
        const int32_t texts[5] = {KTextStopTrip, -1, -1, -1, -1};
        AddItem(KStartStop, MakeImageId(471, trip->iType == TTripLogEntry::ECommuting ? 3 : 6), texts);
    }
    const int32_t tour[5] = {KTextGuidedTour, -1, -1, -1, -1};
    AddItem(KGuidedTour, MakeImageId(446, 1), tour);
    const int32_t settings[5] = {KTextSettings, -1, -1, -1, -1};
    AddItem(KSettings, MakeImageId(448, 4), settings);
}

int32_t CTripReportingPreferenceGadget::ItemState(int32_t aCommand) {
    CTripLogBook* book = LogBook();
    // Without a log book, or with reporting switched off, trips can be neither started nor stopped
    // here. Settings is barred only during an active trip, so it stays available without a log
    // book.
    if (aCommand == KStartStop) return book && book->IsReportingEnabled() ? 0 : KItemDisabled;
    if (aCommand == KSettings) return book && book->IsTripActive() ? KItemDisabled : 0;
    return 0;
}

void CTripReportingPreferenceGadget::Flash(int32_t aText) { FlashText(iEnvironment, GetText(aText), 1500); }

void CTripReportingPreferenceGadget::Finish(int32_t aAnswer) {
    // Stored before closing, so the answer is in place when the caller gets control back.
    if (iCaller) iCaller->iLastActivated = aAnswer;
    Close();
}

void CTripReportingPreferenceGadget::OnItemActivated(int32_t aCommand) {
    CTripLogBook* book = LogBook();
    switch (aCommand) {
        case KStartStop:
            if (DockType() == MDock::ENotDocked) {
                Flash(KTextUndocked);
            } else if (book && book->IsTripActive()) {
                // The setter finds the active trip itself and ends it. It does so before it looks
                // at iTripType, so the type given here starts nothing.
                iOdometer = TParamsOdometerSetter{TTripLogEntry::EUnspecified, KTextEndConfirm, 0, 0, 0};
                OpenGadget(COdometerSetter::KGadgetNumber, &iOdometer, CTripTypeSelectionGadget::KStartKind);
            } else {
                iTripType.Reset();
                iTripType.iPage = 0;
                OpenGadget(CTripTypeSelectionGadget::KGadgetNumber, &iTripType, COdometerSetter::KCodeTripType);
            }
            // In continuous logging the docking reaction asks for the kind
            // of trip from now on.
            if (CGameSettings* settings = GetSettings()) settings->FindOrRemoveQuickMenuItem(KTripMenuItem, 1);
            return;
        case KGuidedTour: Flash(KTextNotImplemented); return;
        // This menu opens no settings screen itself: it closes with answer 0, which the caller can
        // tell from KClosedByTrip.
        case KSettings: Finish(0); return;
        default: return;
    }
}

void CTripReportingPreferenceGadget::ChildResult(int32_t aCode) {
    // Either child closes the menu however it ended, since just the code is tested. A cancelled
    // odometer entry therefore gives KClosedByTrip too.
    if (aCode == COdometerSetter::KCodeTripType || aCode == CTripTypeSelectionGadget::KStartKind) Finish(KClosedByTrip);
}

// ---- the resume-trip question (275) ----------------------------------------------------------------------

CResumeTripQueryGadget::CResumeTripQueryGadget(CGameEnvironment* aEnvironment) : CGenericQueryGadget(aEnvironment) {
    iClassName = "CResumeTripQueryGadget";
}

CTripLogBook* CResumeTripQueryGadget::LogBook() { return TripLogBookOf(iEnvironment); }

// KAsk puts this gadget on the screen, so it is called on the instance before it is shown.
// KEndTrip is sent by AnswerNegative while the question is open.
void CResumeTripQueryGadget::Dispatch(int32_t aCode) {
    if (aCode == KAsk) {
        CTripLogBook* book = LogBook();
        const TTripLogEntry* trip = book ? book->GetActiveTrip() : nullptr;
        // No active trip, or one of unspecified type, is worded as type 0 so that the table index
        // stays in range.
        const int32_t type = trip && trip->iType >= 0 && trip->iType < 3 ? trip->iType : 0;
        const Tptr kind(GetText(KKindWords[type]) ? GetText(KKindWords[type]) : "");
        FillText(Tptr(GetText(KTextResumeTrip) ? GetText(KTextResumeTrip) : ""), kind, iResume);
        FillText(Tptr(GetText(KTextEndTrip) ? GetText(KTextEndTrip) : ""), kind, iEnd);
        // A fresh record, so that no answer of an earlier question is left in it.
        iQuery = TParamsQueryGadget();
        iQuery.Init(0, TParamsQueryGadget::KSingleContinue, KTextLastTrip, KTextReporting, nullptr, nullptr, nullptr);
        // The query refers to the texts in iResume and iEnd, which are members because they must
        // outlast this call while the question is shown.
        iQuery.iAffirmativeLiteral = iResume.PtrZ();
        iQuery.iNegativeLiteral = iEnd.PtrZ();
        iQuery.iNegativeText = -1;
        if (iEnvironment && iEnvironment->GetGadgetController())
            iEnvironment->GetGadgetController()->PushGadget(KGadgetNumber, &iQuery, KAsk, 0);
    } else if (aCode == KEndTrip) {
        iOdometer = TParamsOdometerSetter{TTripLogEntry::EUnspecified, KTextEndConfirm, 0, 0, 0};
        OpenGadget(COdometerSetter::KGadgetNumber, &iOdometer, KOdometerCode);
    }
}

void CResumeTripQueryGadget::AnswerAffirmative() {
    // The trip was never ended, so resuming needs no call to the log book, just the message and
    // the normal closing answer.
    FlashText(iEnvironment, GetText(KTextContinued), 1502);
    CGenericQueryGadget::AnswerAffirmative();
}

// The negative answer, and Back, end the trip through the odometer setter.
void CResumeTripQueryGadget::AnswerNegative() {
    // The answer is recorded by hand because the base class's negative answer is not called: the
    // question stays open under the odometer setter until ChildResult closes it.
    if (iParams) {
        iParams->iAnswerAffirmative = 0;
        iParams->iAnswerCancelled = 1;
        iParams->iAnswerIndex = 1;
    }
    Dispatch(KEndTrip);
}

void CResumeTripQueryGadget::ChildResult(int32_t aCode) {
    // Closes the question even if the odometer entry was cancelled and the trip is still active.
    if (aCode == KOdometerCode) Close();
}

void InstallResumeTripQuestion() {
    // The gadget is looked up by number at each call, so nothing is captured that could go stale.
    // The cast relies on that number being registered for CResumeTripQueryGadget. If the
    // controller or gadget is missing, the question is skipped.
    SetResumeTripQuestion([](CGameEnvironment& aEnvironment, int32_t aCode) {
        CGadgetControllerInterface* controller = aEnvironment.GetGadgetController();
        CGadget* gadget = controller ? static_cast<CGadgetController*>(controller)->GetGadget(
                                           CResumeTripQueryGadget::KGadgetNumber)
                                     : nullptr;
        if (gadget) static_cast<CResumeTripQueryGadget*>(gadget)->Dispatch(aCode);
    });
}

// ---- the vehicle selector (271) --------------------------------------------------------------------------

namespace {

constexpr int32_t KTextVehicleTitle = 3491;
constexpr int32_t KTextVehicleQuestion = 3492;
constexpr int32_t KTextCar = 3493;
constexpr int32_t KTextVan = 3494;
constexpr int32_t KTextTruck = 3495;
constexpr int32_t KVehicleImages = 478;  // 0 car, 1 truck, 2 van

// One row ties together a button's hotspot, label, picture and command. The command must be one
// that KindOfCommand maps to the same vehicle, because a tap is handled by sending it: the van's
// 118 gives KKindVan.
struct TVehicleButton {
    int32_t iHotspot, iText, iFrame;
    const char* iName;
    int32_t iCommand;
};
// Laid out car, van, truck.
constexpr TVehicleButton KVehicleButtons[3] = {
    {CVehicleSelectorGadget::KCar, KTextCar, 0, "CAR", 99},
    {CVehicleSelectorGadget::KVan, KTextVan, 2, "VAN", 118},
    {CVehicleSelectorGadget::KTruck, KTextTruck, 1, "TRUCK", 116},
};

}  // namespace

CVehicleSelectorGadget::CVehicleSelectorGadget(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 20) {
    iClassName = "CVehicleSelectorGadget";
}

void CVehicleSelectorGadget::Start(void* aParameters) {
    // The choice is written through this pointer, so the caller's record must outlive the screen.
    // Without one it ends up in iDefault.
    iRecord = aParameters ? static_cast<TParamsVehicleSelector*>(aParameters) : &iDefault;
    iRecord->iStarted = 1;
    Layout();
}

// Returns 0 for a code that chooses no vehicle, which HandleCommand relies on. Code 27, which
// cancels in the odometer setter, chooses the truck here.
int32_t CVehicleSelectorGadget::KindOfCommand(int32_t aCode) {
    switch (aCode) {
        case 13: case 17: case 99: return KKindCar;
        case 18: case 118: return KKindVan;
        case 16: case 27: case 116: return KKindTruck;
        default: return 0;
    }
}

void CVehicleSelectorGadget::Layout() {
    CTitledGadget::Layout();
    if (!iCanvas) return;
    SetMessageTextId(KTextVehicleTitle);
    SetTitle(-1, -1, 1);
    SetExtraButtons(-1, -1);
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    TRect body(0, 0, w, h);
    LayoutTitleBar(body, 1);
    // Larger buttons on the wide screens and the large ones.
    const bool large = (w == 480 && h == 272) || (w >= 480 && h >= 480) || (w >= 640 && h >= 320);
    // A third of the body width less margins, held between 48 and 96. A width of 320 gives 304 / 3
    // - 8 = 93, 160 gives 40 and is raised to 48, and 400 gives 120 and is cut to 96.
    const int32_t size = large ? 120 : std::min(96, std::max(48, ((body.right - body.left) - 16) / 3 - 8));
    // The rest is shared by four gaps, two outer and two inner: 320 - 3 * 93 = 41 gives 10 pixels
    // each.
    const int32_t gap = std::max(4, ((body.right - body.left) - 3 * size) / 4);
    // The question above, in the largest font up to 9 that fits its width.
    const char* question = GetText(KTextVehicleQuestion);
    iMessageFont = 9;
    while (iMessageFont > 0) {
        const CSpriteFont* font = GetFont(iMessageFont);
        // A missing font ends the search as well, and the code below then uses a fixed height.
        // Font 0 is taken without measuring, even if the question is too wide for it.
        if (!font || font->TextWidth(question ? question : "") <= (body.right - body.left) - 8) break;
        --iMessageFont;
    }
    const CSpriteFont* font = GetFont(iMessageFont);
    const int32_t line = (font ? font->Height() : 16) + 8;
    const int32_t top = body.top + std::max(line, ((body.bottom - body.top) - size - line) / 2 + line);
    AddHotspot(KMessage, TRect(body.left + 4, top - line, body.right - 4, top), 0);
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t left = body.left + gap + i * (size + gap);
        // The lower edge is cut to stay 2 pixels inside the body, so on a low screen the buttons
        // are wider than high.
        AddHotspot(KVehicleButtons[i].iHotspot, TRect(left, top, left + size, std::min(body.bottom - 2, top + size)),
                   KHotspotTouchable, KVehicleButtons[i].iName, -1, KVehicleButtons[i].iCommand);
    }
    Invalidate();
}

void CVehicleSelectorGadget::Draw() {
    if (!iCanvas) return;
    DrawThemedBox(TRect(0, 0, iCanvas->Width(), iCanvas->Height()), 5);
    TTextExtent extent;
    const char* question = GetText(KTextVehicleQuestion);
    const TRect message = GetHotspot(KMessage).Rect();
    SetTextColours(GetThemeColour(74), iCanvas->ReadPixelColour(message.Center()));
    DrawTextLine(extent, KTextCentre | KTextMiddle, Tptr(question ? question : ""), message, GetFont(iMessageFont));
    for (const TVehicleButton& button : KVehicleButtons) {
        const TRect r = GetHotspot(button.iHotspot).Rect();
        // Opaque: a box drawn again over itself looks the same.
        iCanvas->FillRect(r, GetThemeColour(76), 3);
        iCanvas->DrawRect(r, GetThemeColour(74), 3);
        if (PressedHotspot() == button.iHotspot) iCanvas->FillRectStippled(r, 220);
        TRect picture = r;
        const CSpriteFont* label = GetFont(5);
        const int32_t labelHeight = (label ? label->Height() : 14) + 4;
        // Keeps the picture centred in the part above the label, not in the whole button.
        picture.bottom -= labelHeight + 8;
        if (const CSprite* sprite = GetImage(KVehicleImages, button.iFrame)) DrawSpriteCentred(picture, sprite);
        const char* name = GetText(button.iText);
        // The background is sampled inside the button near its lower left corner, after the fill
        // and any pressed pattern, so the label matches what lies under it.
        SetTextColours(GetThemeColour(74), iCanvas->ReadPixelColour(TPoint(r.left + 12, r.bottom - 14)));
        DrawTextLine(extent, KTextCentre | KTextMiddle, Tptr(name ? name : ""),
                     TRect(r.left, r.bottom - labelHeight - 10, r.right, r.bottom - 10), label);
    }
    ResetTextStyle();
    CTitledGadget::Draw();
}

void CVehicleSelectorGadget::Choose(int32_t aKind) {
    // Stored before closing, so the caller finds the choice once the screen is gone.
    if (iRecord) iRecord->iKind = aKind;
    Close();
}

int32_t CVehicleSelectorGadget::HandleCommand(int32_t aCode) {
    if (const int32_t kind = KindOfCommand(aCode)) {
        Choose(kind);
        return 0;
    }
    return CTitledGadget::HandleCommand(aCode);
}

int32_t CVehicleSelectorGadget::PointerUp(const TPoint& aPoint) {
    const int32_t index = FindHotspotAt(aPoint, KHotspotTouchable);
    CTitledGadget::PointerUp(aPoint);
    for (const TVehicleButton& button : KVehicleButtons)
        if (index == button.iHotspot) HandleCommand(button.iCommand);
    return index;
}
