/*
 * Shows a question with up to three buttons, and optionally a picture, a progress bar or
 * count-down dots, and writes the answer back into the record that the opener passed in. The
 * opener fills the record first, because an Init puts the fields set through SetAnimation and the
 * like back to their defaults. Start keeps a pointer to the record, Layout turns it into hotspots,
 * Update runs the time-out and marks what moved, and Draw repaints only what is marked. Keys and
 * taps meet in HandleCommand, whose answers fill the record before closing. The map-switch offer
 * reuses all this with a record of its own and its own HandleCommand.
 */
#include "ui/generic/QueryDialog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "DataCore/Database/views/ScreenMap.h"
#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentLook.h"
#include "app/environment/InfoForScript.h"
#include "device/language/StringNames.h"
#include "device/services/AutoMapSwitchCheck.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"
#include "ui/framework/GadgetController.h"

namespace {

constexpr int32_t KTextYes = 4;
constexpr int32_t KTextNo = 5;
constexpr int32_t KTextContinue = 6;
constexpr int32_t KTextAbort = 711;
constexpr int32_t KTextWarning = 980;
constexpr int32_t KTextCommErrorCancel = 1210;
constexpr int32_t KBusyImageSet = 180;
constexpr int32_t KBusyFrames = 12;
constexpr int32_t KFrameMs = 125;
constexpr int32_t KAnswerFlashMs = 1500;
constexpr int32_t KFeatureNewStyleArtwork = 156;
constexpr int32_t KFeatureOmbrak = 215;
constexpr int32_t KDotImageSet = 440;
constexpr int32_t KCornerSize = 50;
// Stands in for a text argument that was not given, so that the three iText pointers are never
// null after Init.
const char KNoText[] = "@@@";

// Static buffers of the text forms of Init: one for the one-text form, two
// for the two-text form.
char gOneText[256];
// These buffers are shared by every record. A second InitWithTexts overwrites the texts that an
// earlier record still points to, so only one such record can be in use at a time. The same goes
// for gOneText.
char gTwoTexts[2][256];

// Copies at most 255 bytes and always terminates: a text of 300 bytes is cut to its first 255. The
// reference to an array of 256 keeps callers from passing a buffer of another size.
void CopyInto(char (&aBuffer)[256], const Tdes& aText) {
    const int32_t length = std::min<int32_t>(aText.ByteLength(), int32_t(sizeof aBuffer) - 1);
    std::memcpy(aBuffer, aText.Ptr(), size_t(length));
    aBuffer[length] = 0;
}

// A missing font counts as height 0.
int32_t FontHeight(const CSpriteFont* aFont) { return aFont ? aFont->Height() : 0; }

} // namespace

// ---- the record --------------------------------------------------------------------------

TParamsQueryGadget::TParamsQueryGadget() { Set(0, -1, -1, nullptr, nullptr); }

// Resets the whole record for a new question. The text pointers are stored and not copied, so the
// strings behind them must live until the dialog has closed. Whatever differs from the defaults,
// such as a time-out, a literal button text, a progress pointer or an animation, has to be set
// after this call.
void TParamsQueryGadget::Init(int32_t aKind, int32_t aFlags, int32_t aMessageTextId, int32_t aHeadingTextId,
                              const char* aText1, const char* aText2, const char* aText3) {
    // The dot row's shape and the observer outlive every Init.
    const uint16_t dotCount = iDotCount, dotSpacing = iDotSpacing;
    IQueryGadgetEventHandler* handler = iEventHandler;
    iDotCount = dotCount;
    iDotSpacing = dotSpacing;
    iEventHandler = handler;

    // A busy dialog is one that waits for work to finish. It gets a single abort button and the
    // turning animation, and its answer counts as a cancellation.
    const bool busy = aFlags & KBusy;
    iFlags = aFlags;
    iCompact = 0;
    iProgress = nullptr;
    // Negative means no time-out. Zero would answer at the first Update, since the test there is
    // elapsed seconds >= iTimeOut.
    iTimeOut = -1;
    iTimeOutAnswersBack = 1;
    iElapsedDots = 0;
    iCountDownShown = 0;
    iMessageText = aMessageTextId;
    iFootnoteText = -1;
    // The warning flag wins over the heading the caller passed.
    iHeadingText = (aFlags & KWarningHeading) ? KTextWarning : aHeadingTextId;
    // KBusy wins over KSingleContinue when both are set. Either of them also removes the negative
    // button in the next statement, which leaves one button.
    iAffirmativeText = busy ? KTextAbort : (aFlags & KSingleContinue) ? KTextContinue : KTextYes;
    iNegativeText = (aFlags & (KSingleContinue | KBusy)) ? -1 : KTextNo;
    iThirdText = -1;
    iBusyTitleText = -1;
    iAffirmativeLiteral = iNegativeLiteral = iThirdLiteral = nullptr;
    iTapNeedsButton = 0;
    iText[0] = aText1 ? aText1 : KNoText;
    iText[1] = aText2 ? aText2 : KNoText;
    iText[2] = aText3 ? aText3 : KNoText;
    iHeadingLiteral = iFootnoteLiteral = nullptr;
    const uint8_t colours[7] = {220, 0, 120, 0, 0, 0, 0};
    std::memcpy(iColours, colours, sizeof iColours);
    static constexpr int32_t KErrorTint[3] = {128, -160, -128}, KBusyTint[3] = {80, 230, -128},
                             KNoTint[3] = {0, 0, 0}, KQuestionTint[3] = {-32, -32, 150};
    // The order decides when flags are combined: error, then busy, then neutral, and the question
    // tint when none is set. Draw recognises the themed box from these very numbers, so a changed
    // tint can change the box as well.
    const int32_t* tint = (aFlags & KError) ? KErrorTint : busy ? KBusyTint : (aFlags & KNeutral) ? KNoTint : KQuestionTint;
    std::copy(tint, tint + 3, iTint);
    iBandSide = iBandSize = 0;
    iBandImage[0] = iBandImage[1] = 0;
    // Makes the affirmative button of a busy dialog, which reads as abort, report a cancellation.
    // AnswerAffirmative copies this value into iAnswerCancelled, and that in turn lets
    // AnswerMessage flash the text set here.
    iCancelledOnAnswer = busy ? 1 : 0;
    iAnswerMessageText = busy ? KTextCommErrorCancel : -1;
    iAnimationFrames = busy ? KBusyFrames : 0;
    iAnimationSet = busy ? KBusyImageSet : 0;
    iAnimationFirst = 0;
    iFitImage = 1;
    iSprite = nullptr;
    iAnswerAffirmative = iAnswerCancelled = iAnswerIndex = 0;
    iMessageAlignment = 2;
    iKind = aKind;
}

void TParamsQueryGadget::InitWithText(int32_t aKind, int32_t aFlags, int32_t aMessageTextId, int32_t aHeadingTextId,
                                      const Tdes& aText) {
    // The text is copied first because Init only keeps the pointer. The caller's descriptor may
    // therefore go away as soon as this returns.
    CopyInto(gOneText, aText);
    Init(aKind, aFlags, aMessageTextId, aHeadingTextId, gOneText, nullptr, nullptr);
}

void TParamsQueryGadget::InitWithTexts(int32_t aKind, int32_t aFlags, int32_t aMessageTextId, int32_t aHeadingTextId,
                                       const Tdes& aText1, const Tdes& aText2) {
    CopyInto(gTwoTexts[0], aText1);
    CopyInto(gTwoTexts[1], aText2);
    Init(aKind, aFlags, aMessageTextId, aHeadingTextId, gTwoTexts[0], gTwoTexts[1], nullptr);
}

// Replaces the default picture. A frame count of 1 gives a still picture and 0 gives none, in
// which case Layout reserves no image band unless iSprite is set. aFit chooses between stretching
// to the square and drawing at natural size.
void TParamsQueryGadget::SetAnimation(int32_t aImageSet, int32_t aFirstFrame, int32_t aFrameCount, int32_t aFit) {
    iAnimationSet = aImageSet;
    iAnimationFirst = aFirstFrame;
    iAnimationFrames = aFrameCount;
    iFitImage = aFit;
}

// ---- the dialog --------------------------------------------------------------------------

CGenericQueryGadget::CGenericQueryGadget(CGameEnvironment* aEnvironment, int32_t aHotspotCapacity)
    : CTitledGadget(aEnvironment, aHotspotCapacity < 0 ? 21 : aHotspotCapacity) {
    // A negative capacity passed to this constructor selects the default of 21 hotspots.
    iClassName = "CGenericQueryGadget";
}

// Takes the record by pointer and goes on reading and writing it until the dialog closes, so the
// opener must keep it alive that long. With a null record the dialog stays empty, and the other
// methods test iParams for that case.
void CGenericQueryGadget::Start(void* aParameters) {
    iStartTime = Now();
    iAnimationPhase = 0;
    iShownProgress = -1;
    iDimmed = 0;
    iParams = static_cast<TParamsQueryGadget*>(aParameters);
    if (!iParams) return;
    TParamsQueryGadget& p = *iParams;
    // The theme colours of the dialog style: heading, message, negative and
    // third button, affirmative button, reserved.
    const int32_t first = (p.iFlags & TParamsQueryGadget::KError) ? 8 : (p.iFlags & TParamsQueryGadget::KBusy) ? 13 : 3;
    p.iColours[TParamsQueryGadget::KHeadingColour] = uint8_t(GetThemeColour(first));
    p.iColours[TParamsQueryGadget::KMessage] = uint8_t(GetThemeColour(first + 1));
    uint8_t* c = p.iColours;
    // The button colours come from the theme only while all three are still zero, so an opener
    // that sets even one of them keeps its own set. The heading and message colours above are
    // overwritten in any case.
    if (c[TParamsQueryGadget::KNegativeButton] == 0 && c[TParamsQueryGadget::KAffirmativeButton] == 0 &&
        c[TParamsQueryGadget::KReserved] == 0) {
        c[TParamsQueryGadget::KNegativeButton] = c[TParamsQueryGadget::KThirdButton] = uint8_t(GetThemeColour(first + 2));
        c[TParamsQueryGadget::KAffirmativeButton] = uint8_t(GetThemeColour(first + 3));
        c[TParamsQueryGadget::KReserved] = uint8_t(GetThemeColour(first + 4));
    }
    // The observer hears of the opening before Layout reads the record, so changes it makes to the
    // record at this point still reach the screen.
    if (p.iEventHandler) p.iEventHandler->OnQueryEvent(0);
    Layout();
    iSideRight = p.HasAffirmative() ? 'Y' : 0;
    iSideLeft = p.HasNegative() ? 'N' : 0;
    iSideValue = p.HasThird() ? 9 : 0;
    // Setting 675 mirrors the two sides. Layout reads the same setting to swap the drawn buttons,
    // and both have to agree or a side key would give the answer shown on the opposite side.
    if (SettingsWord(675)) std::swap(iSideLeft, iSideRight);
}

// Rebuilds all hotspots from the record and can run again while the dialog is open. Space is
// handed out in a fixed order, each step cutting its part from what is left: title bar, button
// band, side or bottom picture band, image band, and the message gets the rest.
void CGenericQueryGadget::Layout() {
    iTitleIcon = nullptr;
    SetMessageTextId(-1001);
    ClearHotspots();
    iFocus = 0;
    iBusyLayout = 0;
    if (!iParams || !iCanvas) {
        CTitledGadget::Layout();
        return;
    }
    const TParamsQueryGadget& p = *iParams;
    // The full-screen busy layout needs the feature and a record that is not compact. Other busy
    // dialogs pass through the ordinary layout below with their animation in the image band.
    if (!p.iCompact && (p.iFlags & TParamsQueryGadget::KBusy) && IsFeatureEnabled(KFeatureNewStyleArtwork)) {
        LayoutBusy();
        return;
    }
    CTitledGadget::Layout();
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const bool big = (w >= 480 && h >= 480) || (w == 640 && h == 320);
    const bool screen480 = w == 480 && h == 272;
    // Picks the first matching screen class. A 240 by 320 screen gets size 5 for both buttons and
    // message, while a 320 by 240 screen gets 5 for the buttons and 6 for the message.
    iQueryButtonFontSize = big ? 9 : screen480 ? 6 : w <= 160 ? 1 : w <= 176 ? 2 : w <= 216 ? 4 : 5;
    iMessageFontSize = big ? 9 : screen480 ? 8 : (w == 320 && h == 160) ? 4 : w <= 160 ? 1 : w <= 216 ? 4 : w <= 240 ? 5 : 6;

    // The image band.
    int32_t e = 48;
    // Later tests override earlier ones, so their order matters: 240 by 320 keeps 48, 176 by 220
    // drops to 32, 480 by 800 gets 96, and 480 by 272 gets 80, or 64 when compact. The test for no
    // picture at all comes after these and sets the band to 0.
    if (w <= 176 || h <= 160) e = 32;
    if (h >= 480) e = 96;
    if (screen480) e = p.iCompact ? 64 : 80;
    if (w == 640 && h == 320) e = 96;
    if (p.iAnimationFrames == 0 && !p.iSprite) e = 0;
    // A single still frame needs no more than its own height plus 4: a picture 30 high turns a
    // band of 48 into 34, and the message gains the other 14.
    if (p.iAnimationFrames == 1 && !p.iCompact && p.iAnimationSet != 0 && p.iAnimationFirst != 0) {
        if (const CSprite* still = GetImage(p.iAnimationSet, p.iAnimationFirst)) e = std::min(e, still->Height() + 4);
    }
    iImageBandHeight = e;

    TRect body(0, 0, w, h);
    // A body inset by 10 fails the comparison with the whole screen in Draw, so such a dialog
    // fills its box instead of dimming the screen.
    if (IsFeatureEnabled(KFeatureOmbrak) && p.iAnimationFrames == 0 && !p.iCompact) body.Shrink(10, 10);
    LayoutTitleBar(body, 1);

    const bool onBottomBar = IsPhoneBuildFamily();
    if (onBottomBar) {
        SetTitleColourScheme(0);
        iButton1Colour = p.iColours[TParamsQueryGadget::KAffirmativeButton];
        iButton2Colour = p.iColours[TParamsQueryGadget::KNegativeButton];
        iButton3Colour = p.iColours[TParamsQueryGadget::KThirdButton];
        // With one button the affirmative text takes the first place. With two, the negative text
        // comes first and the affirmative second, and a third text goes last. PointerUp relies on
        // this order when it treats KButton2 as affirmative and KButton3 as the third answer.
        const int32_t count = p.HasAffirmative() + p.HasNegative() + p.HasThird();
        iButtonText[0] = count == 1 ? p.iAffirmativeText : p.iNegativeText;
        iButtonText[1] = count >= 2 ? p.iAffirmativeText : -1;
        iButtonText[2] = count == 3 ? p.iThirdText : -1;
        LayoutBottomButtons(body);
    } else {
        iButtonText[0] = iButtonText[1] = iButtonText[2] = -1;
    }
    iButtonCount = (p.iAffirmativeText > 0 || p.iAffirmativeLiteral) + (p.iNegativeText > 0 || p.iNegativeLiteral) +
                   (p.iThirdText > 0 || p.iThirdLiteral);

    AddHotspot(KBody, body, 0);
    TRect rest = body;
    TRect band;
    if (!onBottomBar && p.HasAffirmative()) {
        // The buttons take a third of the body, or half of it in a compact dialog: 80 or 120 of a
        // body 240 high.
        const int32_t height = (body.bottom - body.top) / (p.iCompact ? 2 : 3);
        band = TRect(rest.left, rest.bottom - height, rest.right, rest.bottom);
        rest.bottom = band.top;
        AddHotspot(KButtonBand, band, 0);
    }
    // The picture band is a strip of iBandSize pixels, at the left when iBandSide is set and along
    // the bottom otherwise.
    if (p.iBandSize > 0) {
        TRect imageBand = rest;
        if (p.iBandSide) {
            imageBand.right = imageBand.left + p.iBandSize;
            rest.left = imageBand.right;
        } else {
            imageBand.top = imageBand.bottom - p.iBandSize;
            rest.bottom = imageBand.top;
        }
        AddHotspot(KImageBand, imageBand, 0);
    }
    // The image area has to be taken before the next statement shortens the rest, because both are
    // measured from the same bottom edge.
    TRect imageArea(rest.left, rest.bottom - e, rest.right, rest.bottom);
    rest.bottom -= e;
    AddHotspot(KMessageArea, rest, 0);
    TRect text = rest;
    // The text keeps a margin of one fifteenth on each side, 16 pixels of 240. Next to a left-hand
    // picture band the left margin is dropped, as the band already separates the text from the
    // edge.
    const int32_t inset = (rest.right - rest.left) / 15;
    text.left += p.iBandSide && p.iBandSize > 0 ? 0 : inset;
    text.right -= inset;
    text.Shrink(0, 1);
    AddHotspot(KMessageText, text, 0);

    if (!onBottomBar && IsHotspotPresent(KButtonBand)) {
        TRect b = band;
        if (iButtonCount >= 3) b.Shrink(3, 3);
        const int32_t W = b.right - b.left, H = b.bottom - b.top;
        // An ordinary band leaves a fifth free above and below the buttons. A compact one places
        // them in its lower part: with H at 100 they run from 56 to 96.
        const int32_t top = p.iCompact ? b.top + H * 60 / 100 - 4 : b.top + H * 20 / 100;
        const int32_t height = p.iCompact ? H * 40 / 100 : H * 60 / 100;
        auto at = [&](int32_t aLeft, int32_t aWidth) { return TRect(aLeft, top, aLeft + aWidth, top + height); };
        const bool leftHanded = SettingsWord(675) != 0;
        // Only the places are swapped for the left-handed setting. The hotspot numbers keep their
        // meaning, so PointerUp needs no knowledge of the setting.
        const int32_t left = leftHanded ? KAffirmative : KNegative, right = leftHanded ? KNegative : KAffirmative;
        if (iButtonCount <= 1) {
            AddHotspot(KAffirmative, at(b.left + W * 30 / 100, W * 40 / 100), KHotspotTouchable, "BOT_1", 0);
        } else if (iButtonCount == 2) {
            // Two buttons of 40 percent each, from 5 to 45 and from 55 to 95 percent of the width,
            // so the space between them is twice the outer margin.
            AddHotspot(left, at(b.left + W * 5 / 100, W * 40 / 100), KHotspotTouchable, "BOT_1", 0);
            AddHotspot(right, at(b.left + W * 55 / 100, W * 40 / 100), KHotspotTouchable, "BOT_2", 0);
        } else {
            AddHotspot(left, at(b.left, W / 3), KHotspotTouchable, "BOT_1", 0);
            AddHotspot(right, at(b.left + W - W / 3, W / 3), KHotspotTouchable, "BOT_2", 0);
            // The middle button takes what the integer thirds leave over. With W at 200 the outer
            // ones are 66 wide and the middle one is 68, cut to 62 by the 3 pixels of space on
            // each side.
            TRect middle = at(b.left + W / 3, W - 2 * (W / 3));
            middle.left += 3;
            middle.right -= 3;
            AddHotspot(KThird, middle, KHotspotTouchable, "BOT_3", 0);
        }
    }
    if (p.iCountDownShown) {
        // One spacing more than the dots need leaves half a spacing free at each end: 5 dots 20
        // apart make a row 120 wide, and DrawDots starts 10 pixels in.
        const int32_t width = (p.iDotCount + 1) * p.iDotSpacing;
        const int32_t top = h / 3 - 20;
        AddHotspot(KDots, TRect((w - width) / 2, top, (w + width) / 2, top + 20), 0);
    }
    if (e > 0) {
        // With a progress bar the square gives room for it and two gaps.
        const int32_t gap = p.iProgress ? std::max(2, e / 8) : 0;
        const int32_t barHeight = p.iProgress ? std::min(2 * gap, 20) : 0;
        const int32_t side = e - barHeight - 2 * gap;
        const int32_t x = (imageArea.left + imageArea.right - side) / 2;
        AddHotspot(KImage, TRect(x, imageArea.top, x + side, imageArea.top + side), 0);
        if (p.iProgress) {
            const int32_t sixth = (body.right - body.left) / 6;
            const int32_t barTop = imageArea.top + side + gap;
            AddHotspot(KProgressBar, TRect(body.left + sixth, barTop, body.right - sixth, barTop + barHeight), 0);
        }
    }
    if (HardwareNavigation() && IsUsableInLockMode()) {
        // Hardware navigation starts on the affirmative button when there is a choice. Focus 0 is
        // the negative, 1 the affirmative and 2 the third button, and ShowFocus and HandleCommand
        // depend on that order.
        iFocus = iButtonCount > 1 ? 1 : 0;
        if (iButtonCount > 1) PressHotspot(KAffirmative);
    }
    Invalidate();
}

// Splits the body into a message half above and a picture half below. The single button goes to
// the bottom bar, so none of the button hotspots that DrawButtons paints exist here. iBusyLayout
// sends Draw to DrawBusy and makes DrawImage keep the proportions of the picture.
void CGenericQueryGadget::LayoutBusy() {
    iBusyLayout = 1;
    const TParamsQueryGadget& p = *iParams;
    SetTitleColourScheme(1);
    SetMessageTextId(p.iBusyTitleText);
    iButtonText[0] = p.iAffirmativeText;
    iButtonText[1] = iButtonText[2] = -1;
    CTitledGadget::Layout();
    iMessageFontSize = 6;
    iButtonCount = p.HasAffirmative();
    TRect body(0, 0, iCanvas->Width(), iCanvas->Height());
    LayoutTitleBar(body, 1);
    LayoutBottomButtons(body);
    AddHotspot(KBody, body, 0);
    const int32_t middle = (body.top + body.bottom) / 2;
    TRect upper(body.left, body.top, body.right, middle);
    const int32_t inset = (body.right - body.left) / 15;
    upper.Shrink(inset, 0);
    upper.Move(0, 10);
    AddHotspot(KMessageArea, upper, 0);
    TRect lower(body.left, middle, body.right, body.bottom);
    if (p.iProgress) {
        // A download's bar under the turning wheel, which moves up for it.
        const int32_t barHeight = std::clamp((lower.bottom - lower.top) / 6, 6, 20);
        const int32_t sixth = (body.right - body.left) / 6;
        const int32_t barBottom = lower.bottom - barHeight / 2;
        AddHotspot(KProgressBar, TRect(body.left + sixth, barBottom - barHeight, body.right - sixth, barBottom), 0);
        lower.bottom = barBottom - barHeight - barHeight / 2;
        const int32_t side = std::min(80, lower.bottom - lower.top);
        AddHotspot(KImage, CentreRect(lower, TPoint(side, side)), 0);
    } else {
        AddHotspot(KImage, CentreRect(lower, TPoint(80, 80)), 0);
    }
    Invalidate();
}

// Runs the time-out first, because an answer closes the dialog and nothing after it should touch a
// closed screen. The remaining steps only mark hotspots or the whole dialog as changed, and Draw
// does the painting.
void CGenericQueryGadget::Update() {
    if (!iParams) {
        CTitledGadget::Update();
        return;
    }
    TParamsQueryGadget& p = *iParams;
    const int64_t now = Now();
    // Elapsed time counts in whole seconds: a time-out of 5 answers once 5000 ms have passed, not
    // at 4999.
    if (p.iTimeOut >= 0 && (now - iStartTime) / 1000 >= p.iTimeOut) {
        // The time-out answers by itself: hardware-button navigation takes
        // no Back, so it is not sent as a key. The observer still hears it.
        if (p.iTimeOutAnswersBack) {
            // Fetched before the answer, since closing the dialog may end the life of the record
            // that holds it.
            IQueryGadgetEventHandler* handler = p.iEventHandler;
            AnswerNegative();
            if (handler) handler->OnQueryCommand(KKeyBack);
        } else {
            AnswerAffirmative();
        }
        // When another screen has taken over after the answer, the rest of the update is skipped.
        if (iController && iController->CurrentGadget() != this) return;
    }
    CTitledGadget::Update();
    // The phase is the clock divided into steps of 125 ms, not a count of updates. A late update
    // therefore skips frames and the speed stays the same.
    if (p.iAnimationFrames > 0 && now / KFrameMs != iAnimationPhase) {
        iAnimationPhase = now / KFrameMs;
        Invalidate();
    }
    // The opener's number is read through the pointer on each update, so it must stay valid while
    // the dialog is open. Values outside 0 to 100 are ignored, which leaves the last good value on
    // the bar, and an unchanged value causes no repaint.
    if (IsHotspotPresent(KProgressBar) && p.iProgress && *p.iProgress >= 0 && *p.iProgress <= 100 &&
        *p.iProgress != iShownProgress) {
        iShownProgress = *p.iProgress;
        HighlightHotspot(KProgressBar);
        iDirty = 1;
    }
    // The first dot fills right after the start and the next one as each further second passes, at
    // most one per update. With 5 dots the last fills just after 4 seconds, and the time-out that
    // DrawDots sets answers at 5.
    if (p.iCountDownShown && now > iStartTime + int64_t(p.iElapsedDots) * 1000) {
        ++p.iElapsedDots;
        HighlightHotspot(KDots);
        iDirty = 1;
    }
}

// ---- drawing ---------------------------------------------------------------------------------

void CGenericQueryGadget::Draw() {
    if (!iCanvas || !iParams) {
        CTitledGadget::Draw();
        return;
    }
    if (iBusyLayout) {
        DrawBusy();
        CTitledGadget::Draw();
        return;
    }
    const TParamsQueryGadget& p = *iParams;
    if (HotspotHasFlags(KBody, KHotspotPresent | KHotspotRedraw)) {
        const TRect body = GetHotspot(KBody).Rect();
        const TRect screen(0, 0, iCanvas->Width(), iCanvas->Height());
        const int32_t r = p.iTint[0], g = p.iTint[1], b = p.iTint[2];
        if (!Theme()) {
            // Without a theme the body is the background colour under the tint.
            iCanvas->FillRect(body, p.iColours[TParamsQueryGadget::KBackground], KFlatFill);
            if (r || g || b) iCanvas->TintRect(body, r, g, b, 0);
        } else {
            if (IsFeatureEnabled(KFeatureOmbrak) && body == screen) {
                // Over the whole screen the dialog dims what was there, once,
                // and lets it show through its box.
                if (!iDimmed) iCanvas->TintRect(screen, -75, -75, -75, 0);
                // The flag stays set until the next Start. Without it each repaint would tint the
                // already dimmed pixels again and the screen would grow darker and darker.
                iDimmed = 1;
            } else {
                iCanvas->FillRect(body, p.iColours[TParamsQueryGadget::KBackground], KFlatFill);
            }
            // The tint selects the themed box. The neutral tint 0, 0, 0 gives box 6, the error
            // tint 128, -160, -128 gives box 1 and the busy tint 80, 230, -128 gives box 2. The
            // question tint -32, -32, 150 matches none of these, so it gets box 0 with the tint
            // laid over it.
            if (r == 0 && g == 0 && b == 0) {
                DrawThemedBox(body, 6);
            } else if (r > 127 && b < -127) {
                DrawThemedBox(body, 1);
            } else if (g > 127 && b < -127) {
                DrawThemedBox(body, 2);
            } else {
                DrawThemedBox(body, 0);
                iCanvas->TintRect(body, r, g, b, 0);
            }
        }
        ResetTextStyle();
        if (IsHotspotPresent(KImageBand) && p.iBandImage[0] != 0) {
            DrawSpriteCentred(GetHotspot(KImageBand).Rect(), GetImage(p.iBandImage[0], p.iBandImage[1]));
        }
        DrawMessage();
        DrawButtons();
        DrawImage();
        // The fresh body has painted over the bar and the dots, so both are marked here and the
        // tests at the end of this method draw them again in the same pass.
        HighlightHotspot(KProgressBar);
        HighlightHotspot(KDots);
    }
    // Reached without a body repaint when only a button changed, for example when it was pressed
    // or released.
    if (HotspotHasFlags(KNegative, KHotspotRedraw) || HotspotHasFlags(KAffirmative, KHotspotRedraw) ||
        HotspotHasFlags(KThird, KHotspotRedraw)) {
        DrawButtons();
    }
    if (HotspotHasFlags(KProgressBar, KHotspotPresent | KHotspotRedraw)) DrawProgress();
    if (HotspotHasFlags(KDots, KHotspotPresent | KHotspotRedraw)) DrawDots();
    CTitledGadget::Draw();
}

// Finds one font size at which heading, message and footnote fit the area together, then centres
// the block vertically. The size can first grow and then shrink, and the footnote is given up only
// when even the smallest size is too tall.
void CGenericQueryGadget::DrawMessage() {
    const TParamsQueryGadget& p = *iParams;
    const TRect rect = GetHotspot(KMessageText).Rect();
    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return;
    FormatQuestionText(iMessage);
    const char* heading = p.iHeadingLiteral ? p.iHeadingLiteral : p.iHeadingText >= 0 ? GetText(p.iHeadingText) : "";
    const char* footnote =
        p.iFootnoteLiteral ? p.iFootnoteLiteral : p.iFootnoteText >= 0 ? GetText(p.iFootnoteText) : "";
    const char* message = iMessage.PtrZ();
    auto measure = [&](const char* aText, int32_t aSize) {
        TTextExtent extent;
        // The height limit of 10000 lets the measurement report the full height of the wrapped
        // text, so that it can be compared with the room there is.
        if (aText[0]) iCanvas->MeasureTextInBox(extent, aText, width, 10000, GetFont(aSize));
        return extent;
    };
    int32_t size = iMessageFontSize;
    // A message on its own may grow up to size 9 as long as it stays narrower than the area minus
    // 8 when set without wrapping. A short "Save?" becomes large, while a long sentence keeps the
    // size from Layout.
    if (!heading[0] && !footnote[0]) {
        TTextExtent wide;
        while (size < 9 && GetFont(size + 1)) {
            iCanvas->MeasureTextInBox(wide, message, 10000, 10000, GetFont(size + 1));
            if (wide.iWidest >= width - 8) break;
            ++size;
        }
    }
    bool withFootnote = footnote[0] != 0;
    auto total = [&](int32_t aSize, bool aFootnote) {
        const int32_t headingHeight = heading[0] ? measure(heading, aSize).iHeight + 8 : 0;
        // The footnote is set four sizes below the message but never under 1: message size 6 gives
        // 2, and message size 3 gives 1.
        const int32_t footnoteHeight = aFootnote ? measure(footnote, std::max(1, aSize - 4)).iHeight : 0;
        return headingHeight + measure(message, aSize).iHeight + footnoteHeight;
    };
    while (size > 0 && total(size, withFootnote) > height) --size;
    if (withFootnote && total(size, true) > height) withFootnote = false;

    // Sampled before any text is drawn. Later the centre pixel could belong to a letter and the
    // text would get the wrong background colour.
    const int32_t background = iCanvas->ReadPixelColour(rect.Center());
    int32_t y = rect.top + std::max(0, (height - total(size, withFootnote)) / 2);
    TTextExtent drawn;
    if (heading[0]) {
        const int32_t h = measure(heading, size).iHeight;
        SetTextColours(p.iColours[TParamsQueryGadget::KHeadingColour], background);
        DrawTextBox(drawn, KTextCentre, Tptr(heading), TRect(rect.left, y, rect.right, y + h), GetFont(size));
        y += h + 8;
    }
    const int32_t messageHeight = measure(message, size).iHeight;
    SetTextColours(p.iColours[TParamsQueryGadget::KMessage], background);
    DrawTextBox(drawn, p.iMessageAlignment | KTextWrap, iMessage, TRect(rect.left, y, rect.right, y + messageHeight),
                GetFont(size));
    y += messageHeight;
    if (withFootnote) {
        const int32_t footSize = std::max(1, size - 4);
        // The footnote is drawn in the message colour, which is still in force from the call
        // above.
        DrawTextBox(drawn, 0x22, Tptr(footnote), TRect(rect.left, y, rect.right, rect.bottom), GetFont(footSize));
    }
    ResetTextStyle();
}

// Draws the buttons that Layout gave a hotspot in the dialog's own band. In builds with a bottom
// bar those hotspots are absent and the loop skips them all. A literal text takes precedence over
// the text number.
void CGenericQueryGadget::DrawButtons() {
    const TParamsQueryGadget& p = *iParams;
    struct TButton {
        int32_t iHotspot, iText;
        const char* iLiteral;
        int32_t iColour;
    };
    const TButton buttons[3] = {
        {KNegative, p.iNegativeText, p.iNegativeLiteral, p.iColours[TParamsQueryGadget::KNegativeButton]},
        {KAffirmative, p.iAffirmativeText, p.iAffirmativeLiteral, p.iColours[TParamsQueryGadget::KAffirmativeButton]},
        {KThird, p.iThirdText, p.iThirdLiteral, p.iColours[TParamsQueryGadget::KThirdButton]},
    };
    for (const TButton& b : buttons) {
        if (!IsHotspotPresent(b.iHotspot)) continue;
        const TRect rect = GetHotspot(b.iHotspot).Rect();
        DrawButtonFrame(rect, b.iColour, iPressedHotspot == b.iHotspot ? 2 : 0, 1);
        const char* text = b.iLiteral ? b.iLiteral : GetText(b.iText);
        DrawTextFitted(rect, Tptr(text), iQueryButtonFontSize, b.iColour);
    }
}

void CGenericQueryGadget::DrawImage() {
    if (!IsHotspotPresent(KImage)) return;
    const TParamsQueryGadget& p = *iParams;
    const TRect square = GetHotspot(KImage).Rect();
    const CSprite* sprite = p.iSprite;
    if (!sprite && p.iAnimationFrames > 0) {
        // The phase comes from the clock, so the animation may begin at any of its frames. With 12
        // frames and phase 100 the offset is 4.
        const int32_t frame = p.iAnimationFirst + int32_t(iAnimationPhase % p.iAnimationFrames);
        sprite = GetImage(p.iAnimationSet, frame);
    }
    if (!sprite) return;
    if (iBusyLayout) {
        // Scaled to the square's height, centred.
        const int32_t height = square.bottom - square.top;
        // Keeps the proportions: a sprite of 60 by 40 in a square of 80 is drawn 120 by 80. A
        // sprite without height falls back to a square, which also avoids a division by zero.
        const int32_t width = sprite->Height() > 0 ? sprite->Width() * height / sprite->Height() : height;
        iCanvas->DrawSpriteStretched(CentreRect(square, TPoint(width, height)), sprite, 1, 0);
    } else if (p.iFitImage) {
        iCanvas->DrawSpriteStretched(square, sprite, 1, 0);
    } else if (sprite->Height() <= square.bottom - square.top) {
        DrawSpriteCentred(square, sprite);
    }
}

// Adds up the differences of the three channels, so 0 means the same colour. The colours 10, 20,
// 30 and 40, 20, 0 are 30 + 0 + 30 = 60 apart.
int32_t CGenericQueryGadget::ColourDistance(int32_t aFirst, int32_t aSecond) {
    const uint32_t a = Rgb565OfIndex(aFirst), b = Rgb565OfIndex(aSecond);
    return std::abs(Red8(a) - Red8(b)) + std::abs(Green8(a) - Green8(b)) + std::abs(Blue8(a) - Blue8(b));
}

// Rates each candidate by its nearest neighbour, either the empty colour or one of the body
// colours. One that is 200 from the empty part but only 90 from the body counts as 90. The first
// to reach 150 wins, so the list is in order of preference; if none does, the best rated is taken,
// and the earlier one on a tie. Negative body colours are skipped.
int32_t CGenericQueryGadget::ProgressFillColour(const int32_t* aBody, int32_t aCount) {
    // Greys and dark shades: the value over the filled part is written in
    // yellow (120), which all of them carry.
    static constexpr int32_t KCandidates[] = {220, 216, 218, 226, 229, 228};
    constexpr int32_t KEmpty = 120, KStandsOut = 150;
    int32_t best = KCandidates[0], bestDistance = -1;
    for (int32_t candidate : KCandidates) {
        int32_t distance = ColourDistance(candidate, KEmpty);
        for (int32_t i = 0; i < aCount; ++i) {
            if (aBody[i] >= 0) distance = std::min(distance, ColourDistance(candidate, aBody[i]));
        }
        if (distance >= KStandsOut) return candidate;
        if (distance > bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

// Paints from iShownProgress, which Update has already checked, and not from the opener's number.
// Before the first valid value it is -1 and the bar reads 0%.
void CGenericQueryGadget::DrawProgress() {
    TRect bar = GetHotspot(KProgressBar).Rect();
    const int32_t value = std::clamp(iShownProgress < 0 ? 0 : iShownProgress, 0, 100);
    // The body on both sides of the bar decides the filled part's colour: the
    // bar has to read as its value on every kind of dialog.
    const int32_t middle = (bar.top + bar.bottom) / 2;
    const int32_t body[2] = {iCanvas->ReadPixelColour(TPoint(bar.left - 2, middle)),
                             iCanvas->ReadPixelColour(TPoint(bar.right + 1, middle))};
    const int32_t fillColour = ProgressFillColour(body, 2);
    // The empty part and the frame in colour 120.
    iCanvas->FillRect(bar, 120, KFlatFill);
    const int32_t width = bar.right - bar.left;
    // In a bar 161 wide, 50 percent gives 80 and 100 percent gives 160. The fill begins one pixel
    // in, so the frame in the empty colour stays visible even at 100, and at 0 percent the fill
    // has no width at all.
    const int32_t filled = std::max(1, (width - 1) * value / 100);
    TRect fill(bar.left, bar.top, bar.left + filled, bar.bottom);
    fill.Shrink(0, 1);
    fill.left += 1;
    iCanvas->FillRect(fill, fillColour, KFlatFill);
    Tbuf<16> text;
    text.Format("%d%%", value);
    int32_t size = 9;
    // Takes the largest font that exists and fits the bar in both height and width. Size 0 ends
    // the search and is used without a further test.
    while (size > 0 && (!GetFont(size) || FontHeight(GetFont(size)) > bar.bottom - bar.top ||
                        GetFont(size)->TextWidth(text.PtrZ()) > width)) {
        --size;
    }
    // The centre is read after both fills, so the background under the text is the fill colour
    // once the value is past the middle and the empty colour before that.
    SetTextColours(ProgressTextColour(value), iCanvas->ReadPixelColour(bar.Center()));
    TTextExtent extent;
    iCanvas->DrawTextInRect(extent, KTextCentre | KTextMiddle, text, bar, GetFont(size));
    ResetTextStyle();
}

void CGenericQueryGadget::DrawDots() {
    TParamsQueryGadget& p = *iParams;
    const TRect row = GetHotspot(KDots).Rect();
    int32_t x = row.left + p.iDotSpacing / 2;
    for (int32_t i = 0; i < p.iDotCount; ++i, x += p.iDotSpacing) {
        const CSprite* dot = GetImage(KDotImageSet, i < p.iElapsedDots ? 37 : 36);
        if (dot) DrawSpriteCentred(TRect(x, row.top, x + p.iDotSpacing, row.bottom), dot);
    }
    // The row counts the dialog down: one dot a second.
    p.iTimeOut = p.iDotCount;
}

// Heading and message are joined with a "|" into one text, so they share one font size and one
// colour, unlike in DrawMessage. The body and its tint have to be painted first, because the text
// background is sampled from the screen.
void CGenericQueryGadget::DrawBusy() {
    const TParamsQueryGadget& p = *iParams;
    if (HotspotHasFlags(KBody, KHotspotPresent | KHotspotRedraw)) {
        const TRect body = GetHotspot(KBody).Rect();
        iCanvas->FillRect(body, p.iColours[TParamsQueryGadget::KBackground], KFlatFill);
        if (Theme()) DrawThemedBox(body, 2);
        else iCanvas->TintRect(body, p.iTint[0], p.iTint[1], p.iTint[2], 0);
        ResetTextStyle();
        FormatQuestionText(iMessage);
        const TRect area = GetHotspot(KMessageArea).Rect();
        const char* heading = p.iHeadingLiteral ? p.iHeadingLiteral : p.iHeadingText >= 0 ? GetText(p.iHeadingText) : "";
        Tbuf<KTextBufferSize> text;
        if (heading[0]) {
            text.CopyZ(heading);
            text.AppendBytes("|", 1);
        }
        text.Append(iMessage);
        int32_t size = iMessageFontSize;
        TTextExtent extent;
        // Steps down until the text fits the upper half. If no size from iMessageFontSize down to
        // 1 fits, the text is drawn at size 0.
        for (; size > 0; --size) {
            iCanvas->MeasureTextInBox(extent, text.PtrZ(), area.right - area.left, area.bottom - area.top, GetFont(size));
            if (extent.iHeight <= area.bottom - area.top && !extent.iOverflow) break;
        }
        SetTextColours(p.iColours[TParamsQueryGadget::KMessage], iCanvas->ReadPixelColour(area.Center()));
        DrawTextBox(extent, KTextCentre, text, area, GetFont(size));
        ResetTextStyle();
        DrawImage();
        HighlightHotspot(KProgressBar);
    }
    if (HotspotHasFlags(KProgressBar, KHotspotPresent | KHotspotRedraw)) DrawProgress();
}

// ---- texts ------------------------------------------------------------------------------------

void CGenericQueryGadget::FormatQuestionText(Tdes& aOut) {
    aOut.SetLength(0);
    if (!iParams) return;
    const TParamsQueryGadget& p = *iParams;
    if (p.iMessageText < 0) {
        aOut.CopyZ(p.iText[0] ? p.iText[0] : "");
    } else {
        // On Australian maps the first argument loses its road-type words.
        const char* first = p.iText[0];
        // Declared outside the block below because first may point into it until FillText has run.
        char stripped[256];
        MScreenMap* map = iEnvironment ? iEnvironment->ScreenMap() : nullptr;
        if (map && first && map->IsAustraliaMap()) {
            Tbuf<256> text;
            text.CopyZ(first);
            StripRoadTypeWords(text);
            text.CopyToBuffer(stripped, int32_t(sizeof stripped));
            first = stripped;
        }
        const char* message = GetText(p.iMessageText);
        auto text = [](const char* aText) { return Tptr(aText ? aText : ""); };
        FillText(text(message), {text(first), text(p.iText[1]), text(p.iText[2])}, aOut);
    }
    aOut.ZeroTerminate();
}

// ---- commands and answers -----------------------------------------------------------------------

int32_t CGenericQueryGadget::HandleCommand(int32_t aCode) {
    int32_t code = aCode;
    AdjustKeyForHandedness(code);
    if (!iParams) return code;
    TParamsQueryGadget& p = *iParams;
    // Here the two bottom-bar keys get their meaning from the order of the texts in that bar.
    // Cases 14 and 15 in the switch below are thus reached only in other builds, where 14 is the
    // negative and 15 the affirmative.
    if (IsPhoneBuildFamily()) {
        if (code == 14) code = 'Y';
        else if (code == 15) code = p.HasNegative() ? 'N' : 'Y';
    }
    // Read before an answer can close the dialog, since the record may not outlive that.
    IQueryGadgetEventHandler* handler = p.iEventHandler;
    // In this mode only left, right and select act. Back and the letters give no answer, though
    // the observer still receives them.
    if (HardwareNavigation()) {
        if (iButtonCount > 1 && (code == KKeyLeft || code == KKeyRight)) {
            // Wraps at both ends. With three buttons, left from focus 0 gives (0 + 2) % 3 = 2, and
            // right from 2 gives 0. Adding iButtonCount - 1 instead of subtracting 1 keeps the
            // remainder from going negative.
            iFocus = (iFocus + (code == KKeyRight ? 1 : iButtonCount - 1)) % iButtonCount;
            ShowFocus();
        } else if (code == KKeySelect) {
            if (iButtonCount >= 3) {
                if (iFocus == 0) AnswerNegative();
                else if (iFocus == 1) AnswerAffirmative();
                else AnswerThird();
            } else if (iButtonCount == 2 && iFocus == 0) {
                AnswerNegative();
            } else {
                AnswerAffirmative();
            }
        }
    } else {
        switch (code) {
            case 6:
            case 8:
            case KKeyBack:
            case 'N':
            case 'n': AnswerNegative(); break;
            case KKeySelect:
            case 'Y':
            case 'y': AnswerAffirmative(); break;
            case 9:
            case 26: AnswerThird(); break;
            case 14:
                if (p.HasNegative()) AnswerNegative();
                else AnswerAffirmative();
                break;
            case 15: AnswerAffirmative(); break;
            default: break;
        }
    }
    return handler ? handler->OnQueryCommand(code) : code;
}

// Shows the focus by putting the button in its pressed state, which DrawButtons paints with a
// different frame.
void CGenericQueryGadget::ShowFocus() {
    static constexpr int32_t KByFocus[3] = {KNegative, KAffirmative, KThird};
    PressHotspot(KByFocus[std::clamp(iFocus, 0, 2)]);
    iDirty = 1;
}

// Must run after iAnswerCancelled is written and before Close. It flashes the text only for a
// cancelled answer, and only when a text number above 0 is set.
void CGenericQueryGadget::AnswerMessage() {
    if (iParams->iAnswerCancelled && iParams->iAnswerMessageText > 0) {
        FlashTextById(iParams->iAnswerMessageText, KAnswerFlashMs);
    }
}

// Also serves as the answer of dialogs without a negative button, so it has to take the cancelled
// state from iCancelledOnAnswer and not assume 0. Aborting a busy dialog gives affirmative 1,
// cancelled 1, index 0.
void CGenericQueryGadget::AnswerAffirmative() {
    if (!iParams) return;
    iParams->iAnswerAffirmative = 1;
    iParams->iAnswerCancelled = iParams->iCancelledOnAnswer;
    iParams->iAnswerIndex = 0;
    AnswerMessage();
    Close();
}

void CGenericQueryGadget::AnswerNegative() {
    if (!iParams) return;
    // With only one way out, Back and a time-out have to count as that one answer; otherwise the
    // opener would be told of a button the dialog never showed.
    if (!iParams->HasNegative()) {
        AnswerAffirmative();
        return;
    }
    iParams->iAnswerAffirmative = 0;
    iParams->iAnswerCancelled = 1;
    iParams->iAnswerIndex = 1;
    AnswerMessage();
    Close();
}

// Neither affirmative nor cancelled, so openers can tell it from the other answers only by index
// 2. No answer message is flashed.
void CGenericQueryGadget::AnswerThird() {
    if (!iParams) return;
    iParams->iAnswerAffirmative = 0;
    iParams->iAnswerCancelled = 0;
    iParams->iAnswerIndex = 2;
    Close();
}

// Turns a tap into a key and sends it through HandleCommand, so a subclass that overrides that
// method also gets the taps. Returns the hotspot hit, or -1 when there was none or when the tap
// counted for the whole dialog.
int32_t CGenericQueryGadget::PointerUp(const TPoint& aPoint) {
    CGadget::PointerUp(aPoint);
    // Comes before the answer, because the answer may close the dialog and the observer would then
    // miss the corner.
    OnCornerTap(aPoint);
    ReleasePressedHotspot();
    if (!iParams) return -1;
    const TParamsQueryGadget& p = *iParams;
    // A dialog without a negative button closes on a tap anywhere, unless the opener demands that
    // the button itself is hit.
    if (!p.HasNegative() && !p.iTapNeedsButton) {
        HandleCommand(KKeySelect);
        return -1;
    }
    const int32_t index = FindHotspotAt(aPoint, KHotspotTouchable);
    if (index < 0) return -1;
    int32_t code;
    if (index == KAffirmative || index == KButton2) code = KKeySelect;
    else if (!p.HasNegative()) code = KKeySelect;
    else code = index == KThird || index == KButton3 ? 9 : KKeyBack;
    HandleCommand(code);
    return index;
}

// Reports taps in the two upper corners, each 50 pixels square, in addition to their normal
// effect. On a screen 240 wide event 1 covers x from 0 to 49 and event 2 covers 190 to 239.
void CGenericQueryGadget::OnCornerTap(const TPoint& aPoint) {
    if (!iParams || !iParams->iEventHandler || !iCanvas) return;
    if (aPoint.y < 0 || aPoint.y >= KCornerSize) return;
    if (aPoint.x >= 0 && aPoint.x < KCornerSize) iParams->iEventHandler->OnQueryEvent(1);
    else if (aPoint.x >= iCanvas->Width() - KCornerSize && aPoint.x < iCanvas->Width()) iParams->iEventHandler->OnQueryEvent(2);
}

void CGenericQueryGadget::Close() {
    const int32_t flags = iParams ? iParams->iFlags : 0;
    // The comparison is with the whole flag word and not with single bits: a word of exactly 1 or
    // 8 gives 12, while both together make 9 and give transition 9. iTransitionFlag overrides
    // either with 8.
    iClosingTransition = iTransitionFlag ? 8 : (flags == 1 || flags == 8) ? 12 : 9;
    // The dialog's own kind wins over the one the screen change would pick.
    StartTransition(iClosingTransition);
    CGadget::Close();
}

void CGenericQueryGadget::DescribeStateForScript(CInfoForScript& aWriter) {
    CTitledGadget::DescribeStateForScript(aWriter);
    const int32_t index = KMessageText;
    // Nothing is written when the message area is missing, as with the busy layout, or has no text
    // recorded for scripts.
    if (!IsHotspotPresent(index) || !HotspotHasScriptText(&index)) return;
    Tbuf<KTextBufferSize> text;
    text.CopyZ(GetHotspotScriptText(&index));
    text.ReplaceChar('|', ' ');
    aWriter.WriteString("body_text", text.PtrZ());
}

// ---- the map-switch offer ------------------------------------------------------------------------

namespace {
constexpr int32_t KTextSwitchSingle = 4140;
constexpr int32_t KTextSwitchSeveral = 4141;
} // namespace

CAutoMapSwitchGadget::CAutoMapSwitchGadget(CGameEnvironment* aEnvironment) : CGenericQueryGadget(aEnvironment) {
    iClassName = "CAutoMapSwitchGadget";
}

// Ignores its parameter and builds the question from the result of the map check. Without an
// environment it falls back to the one-map form with an empty name.
void CAutoMapSwitchGadget::Start(void*) {
    iMapName.SetLength(0);
    iMapFolder.SetLength(0);
    int32_t kind = CAutoMapSwitchCheck::EOneMap;
    if (iEnvironment) {
        const CAutoMapSwitchCheck& check = iEnvironment->MapSwitchCheck();
        kind = check.State();
        // Name and folder are copied into members because the record below points at the name for
        // as long as the offer is shown, and the folder is needed once the user agrees.
        iMapName.Copy(check.DisplayName());
        iMapFolder.Copy(check.Folder());
    }
    if (kind == CAutoMapSwitchCheck::EOneMap) {
        iOwnParams.Set(0, KTextSwitchSingle, -1, iMapName.PtrZ(), nullptr);
    } else {
        iOwnParams.Set(0, KTextSwitchSeveral, -1, nullptr, nullptr);
    }
    // Written after Set, so that it stands whatever Set puts there. HandleCommand reads it to
    // choose between loading the map at once and showing a list.
    iOwnParams.iKind = kind;
    CGenericQueryGadget::Start(&iOwnParams);
}

// The offer lies over the current screen as an overlay, so it ends through the controller and not
// through Close. Callers go on using members afterwards, so this object has to survive the call.
void CAutoMapSwitchGadget::EndOffer() {
    if (iController) iController->EndOverlay(KOverlayBit);
}

// Replaces the answers of the base dialog: no record is filled and no observer is told. The result
// is 0 for every code, whether it did something or not. Keys 14 and 15 mean yes and no here, in
// all builds.
int32_t CAutoMapSwitchGadget::HandleCommand(int32_t aCode) {
    int32_t code = aCode;
    AdjustKeyForHandedness(code);
    switch (code) {
        case 6:
        case 8:
        case 15:
        case KKeyBack:
        case 'N':
        case 'n': EndOffer(); return 0;
        case KKeySelect:
        case 14:
        case 'Y':
        case 'y':
            if (iOwnParams.iKind == CAutoMapSwitchCheck::EOneMap) {
                EndOffer();
                // The offer is taken away before the map loads, and the screen below is laid out
                // again afterwards. An empty folder skips the loading, but the new layout still
                // happens.
                if (iEnvironment && iMapFolder.ByteLength() > 0) iEnvironment->LoadMapByName(iMapFolder.PtrZ(), 1);
                if (iController) iController->RelayoutCurrent();
            } else {
                OfferCoveringMaps();
            }
            return 0;
        default: return 0;
    }
}

// Lists the usable maps whose rectangle contains the last known position and opens the choice
// screen on them. The offer itself stays until ChildResult, except when no map fits, which ends it
// at once.
void CAutoMapSwitchGadget::OfferCoveringMaps() {
    iChoice.Reset();
    iChoice.iMessageText = KTextSwitchSeveral;
    MMapLister* lister = iEnvironment ? iEnvironment->Services().GetMapLister() : nullptr;
    const TPoint position = iEnvironment && iEnvironment->Look() ? iEnvironment->Look()->LastKnownPosition() : TPoint();
    const int32_t format = StringNumberOfName("StrFmt");
    for (int32_t i = 0; lister && i < lister->MapCount(); ++i) {
        // The choice screen has eight rows, so the search stops there and further matching maps
        // are not offered.
        if (iChoice.iCount >= TParamsChoiceGadget::KMaxSingleChoice) break;
        if (!lister->IsUsable(i) || !lister->MapRect(i).Contains(position)) continue;
        // Each entry gets a buffer of its own, since the record keeps only a pointer to the name.
        // The slot is the count before the entry is added, so names and entries share one index.
        // The value passed is the lister's index i and not the row: maps 2 and 7 become rows 0 and
        // 1 with values 2 and 7.
        Tbuf<128>& name = iChoiceNames[iChoice.iCount];
        lister->MapDisplayName(i, name);
        AddChoiceEntry(iChoice, -1, format, &name, i);
    }
    if (iChoice.iCount == 0) {
        EndOffer();
        return;
    }
    // One row has to be selected when the screen opens. This is valid only because the empty list
    // has already returned above.
    iChoice.iEntries[0].iSelected = 1;
    // A choice screen that is somehow still current closes before it is opened anew.
    if (iController && iController->CurrentGadgetId() == CGenericSingleChoiceCore::KGadgetNumber) {
        if (CGadget* current = iController->CurrentGadget()) current->Close();
    }
    OpenGadget(CGenericSingleChoiceCore::KGadgetNumber, &iChoice, KChooseMapCode);
}

// Ends the offer in any case, even when the user left the list with the second button, and only
// then looks at the choice. Results with another code are ignored and leave the offer standing.
void CAutoMapSwitchGadget::ChildResult(int32_t aCode) {
    if (aCode != KChooseMapCode) return;
    EndOffer();
    if (iChoice.iClosedWithSecond || !iEnvironment) return;
    MMapLister* lister = iEnvironment->Services().GetMapLister();
    for (int32_t i = 0; lister && i < iChoice.iCount; ++i) {
        if (!iChoice.iEntries[i].iSelected) continue;
        Tbuf<512> folder;
        // The stored value is an index into the map lister, so the lister must still number its
        // maps as it did when the list was built.
        lister->MapFolder(iChoice.iEntries[i].iValue, folder);
        iEnvironment->LoadMapByName(folder.PtrZ(), 1);
        // The choice is single, so the first selected row settles it.
        break;
    }
    if (iController) iController->RelayoutCurrent();
}
