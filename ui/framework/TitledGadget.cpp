/*
 * Lays out and draws the frame around a screen: a title band with heading and clock above the
 * body, and a bar with a title and up to three buttons below it, or beside it on model 4001.
 * Setters store texts, images and colours, and several mark the band or the bar hotspot for
 * redraw. Layout clears the hotspots and works out the sizes; LayoutTitleBar and then
 * LayoutBottomButtons cut their strips off the caller's body rectangle and add the hotspots. Draw
 * paints the band and the bar when their hotspots are present and marked, and clears the marks
 * last. Update and the pointer methods paint nothing themselves; they mark the band and leave the
 * rest to Draw.
 */
#include "ui/framework/TitledGadget.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "app/environment/Positioning.h"
#include "device/PDDevice.h"
#include "foundation/active/Active.h"
#include "foundation/active/Memory.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/SpriteFont.h"
#include "ui/framework/GadgetController.h"
#include "ui/framework/GadgetTheme.h"
#include "ui/framework/UIManager.h"

namespace {

constexpr int32_t KLiteralSize = 256;
// The KWord numbers are passed to SettingsWord and the KText numbers to GetText or compared with
// button texts, so the two sets are separate and must not be mixed.
constexpr int32_t KWordLeftHanded = 675;
constexpr int32_t KWordClockShown = 804;
constexpr int32_t KWordClockFormat = 805;
constexpr int32_t KTextBack = 10;
constexpr int32_t KTextFinished = 9;
constexpr int32_t KTextSearch = 696;
constexpr int32_t KTextRoute = 23;
constexpr int32_t KTextPosition = 288;
constexpr int32_t KBadgeSet = 495;

// Both ends count as inside: Within(236, 226, 236) is 1.
int32_t Within(int32_t aValue, int32_t aLow, int32_t aHigh) { return aValue >= aLow && aValue <= aHigh; }
int32_t ModelId() { return CPDDevice::Instance().ModelId(); }

// Copies a text into a literal of 255 bytes and a terminator, created on
// first use; two-byte text is cut at 254 bytes so that no pair is split.
void CopyLiteral(char*& aBuffer, const char* aText) {
    // Without memory the buffer stays null and the text is dropped, which is why readers test the
    // pointer before the first character. A null text is stored as an empty one.
    if (!aBuffer) aBuffer = static_cast<char*>(SysAllocZ(KLiteralSize));
    if (!aBuffer) return;
    const char* text = aText ? aText : "";
    size_t limit = KLiteralSize - 1;
    // A leading ">>" marks two-byte text. Of a 300-byte text 254 bytes are kept: the two marker
    // bytes and 126 whole pairs. A limit of 255 would keep half a pair.
    if (text[0] == '>' && text[1] == '>') limit = KLiteralSize - 2;
    const size_t length = std::min(std::strlen(text), limit);
    std::memcpy(aBuffer, text, length);
    aBuffer[length] = 0;
}

// Red, green and blue of one scheme: iFrame goes to all three buttons, iTitle to the title band
// and the bottom bar.
struct TScheme {
    uint8_t iFrame[3];
    uint8_t iTitle[3];
};
// Rows 0 to 12 are reached by their scheme number. Row 13 serves any other number, so a new scheme
// needs a row before it and a wider range in SetTitleColourScheme.
constexpr TScheme KSchemes[14] = {
    {{51, 102, 153}, {0, 0, 100}},     {{51, 102, 153}, {102, 153, 204}}, {{102, 102, 102}, {153, 153, 153}},
    {{128, 0, 0}, {128, 0, 0}},        {{102, 153, 51}, {51, 102, 0}},    {{0, 51, 153}, {51, 102, 204}},
    {{0, 51, 153}, {51, 102, 204}},    {{102, 102, 204}, {153, 153, 204}}, {{153, 153, 204}, {204, 204, 255}},
    {{0, 51, 153}, {0, 0, 102}},       {{0, 0, 153}, {0, 102, 204}},      {{153, 102, 0}, {204, 153, 51}},
    {{51, 102, 153}, {64, 64, 64}},    {{140, 140, 140}, {102, 153, 51}},  // any other scheme
};

// A one- or two-pixel line across a band, shaded from one colour to another.
void GradientLine(CCanvas& aCanvas, const TRect& aBand, int32_t aAtTop, uint32_t aFrom, uint32_t aTo) {
    // Only 16-bit canvases get the shaded line; on others the plain fill stays as it is. The line
    // lies inside the band, along its top or bottom edge.
    if (aCanvas.BitsPerPixel() != 16) return;
    const int32_t thickness = aCanvas.Height() == 272 ? 2 : 1;
    const TRect line = aAtTop ? TRect(aBand.left, aBand.top, aBand.right, aBand.top + thickness)
                              : TRect(aBand.left, aBand.bottom - thickness, aBand.right, aBand.bottom);
    aCanvas.FillRectGradient(line, aFrom, KGradientHorizontal, int32_t(aTo));
}

} // namespace

// The capacity is raised to at least KButton3 + 1, so that the frame's hotspot numbers up to
// KButton3 have room even when a derived class asks for fewer.
CTitledGadget::CTitledGadget(CGameEnvironment* aEnvironment, int32_t aHotspotCapacity)
    : CAnyGadget(aEnvironment, std::max<int32_t>(aHotspotCapacity, KButton3 + 1)) {
    SetTitleColourScheme(13);
}

CTitledGadget::~CTitledGadget() {
    // Both literals belong to the gadget: CopyLiteral allocated them and reuses the same buffer
    // for each new text.
    SysFree(iHeading);
    SysFree(iBottomTitle);
}

// ---- texts, buttons and colours ---------------------------------------------------

void CTitledGadget::SetMessageTextId(int32_t aNumber) {
    iLayoutFlags &= ~KNoTitleBand;
    // Below -1000 the number carries layout flags instead of a text: -1004 sets iLayoutFlags to 4,
    // replacing all earlier flags, and leaves the heading alone. The flags act when the bands are
    // next laid out.
    if (aNumber < -1000) {
        iLayoutFlags = -1000 - aNumber;
        return;
    }
    HighlightHotspot(KTitleBand);
    // A literal heading takes precedence over a text number when drawn, so it has to be emptied
    // for the new number to show.
    if (iHeading) iHeading[0] = 0;
    iHeadingText = aNumber;
    iHeadingPlace = 0;
}

// The literal hides the text number without erasing it: with an empty text, DrawHeading falls back
// to iHeadingText. It also lifts KNoTitleBand, but the band comes back only with the next layout.
void CTitledGadget::SetMessageText(const char* aText) {
    iLayoutFlags &= ~KNoTitleBand;
    CopyLiteral(iHeading, aText);
    iHeadingPlace = 0;
    HighlightHotspot(KTitleBand);
}

// Unlike the other two heading setters this one leaves KNoTitleBand as it is, so a band that is
// switched off stays off.
void CTitledGadget::SetPlaceMessage(const char* aText, int32_t aRegion) {
    CopyLiteral(iHeading, aText);
    iHeadingRegion = aRegion;
    iHeadingPlace = 1;
    HighlightHotspot(KTitleBand);
}

// Sets the numbered title and the first button, and drops any earlier literal with its place and
// two-line settings. Buttons 2 and 3 keep what they had; SetExtraButtons changes those.
void CTitledGadget::SetTitle(int32_t aBottomTitle, int32_t aButton1Text, int32_t aGrouped) {
    iBottomTitleText = aBottomTitle;
    iButtonText[0] = aButton1Text;
    iGroupedButtons = aGrouped;
    SetTitleText("");
}

// Resets the place and two-line modes as well as the text. SetTitleTextTwoLines and SetPlaceTitle
// therefore call it first and set their own mode afterwards; the other way round the mode would be
// lost.
void CTitledGadget::SetTitleText(const char* aText) {
    CopyLiteral(iBottomTitle, aText);
    HighlightHotspot(KBottomBar);
    iBottomPlace = 0;
    iTwoLines = 0;
}

void CTitledGadget::SetTitleTextTwoLines(const char* aText) {
    SetTitleText(aText);
    iTwoLines = 1;
}

void CTitledGadget::SetPlaceTitle(const char* aText, int32_t aRegion) {
    SetTitleText(aText);
    iBottomPlace = 1;
    iBottomRegion = aRegion;
}

void CTitledGadget::SetExtraButtons(int32_t aButton2Text, int32_t aButton3Text) {
    iButtonText[1] = aButton2Text;
    iButtonText[2] = aButton3Text;
}

// An image replaces the text of button 2, whose number becomes -1. A null image removes both
// pictures, the pressed one too, but does not bring an earlier text back.
void CTitledGadget::SetButton2Images(const CSprite* aImage, const CSprite* aPressed) {
    iButtonImage[1] = aImage;
    iButtonPressedImage[1] = aImage ? aPressed : nullptr;
    if (aImage) iButtonText[1] = -1;
}

// The number is stored as given, even when it is outside 0 to 12 and the colours come from row 13.
// Scheme 8 has light colours and gets black button text; the others get white.
void CTitledGadget::SetTitleColourScheme(int32_t aScheme) {
    iColourScheme = aScheme;
    const TScheme& s = KSchemes[Within(aScheme, 0, 12) ? aScheme : 13];
    iButton1Colour = iButton2Colour = iButton3Colour = MakeColour(s.iFrame[0], s.iFrame[1], s.iFrame[2]);
    iTitleColour = MakeColour(s.iTitle[0], s.iTitle[1], s.iTitle[2]);
    iButtonTextColour = aScheme == 8 ? KIndexBlack : KIndexWhite;
}

int32_t CTitledGadget::ButtonColour(int32_t aButton) const {
    return aButton == 1 ? iButton1Colour : aButton == 2 ? iButton2Colour : iButton3Colour;
}

// The swap is made once, as the values are stored, so a later change of the left-handed setting
// has no effect until this is called again.
void CTitledGadget::SetSideButtons(int32_t aLeft, int32_t aValue, int32_t aRight, int32_t aMirrorable) {
    iSideLeft = aLeft;
    iSideValue = aValue;
    iSideRight = aRight;
    if (aMirrorable && SettingsWord(KWordLeftHanded)) std::swap(iSideLeft, iSideRight);
}

// Exchanges keys 14 and 15 for left-handed use and returns 1 only if the key was changed. Phone
// builds keep their keys whatever the setting.
int32_t CTitledGadget::AdjustKeyForHandedness(int32_t& aKey) const {
    if (IsPhoneBuildFamily() || !SettingsWord(KWordLeftHanded)) return 0;
    if (aKey == 14) aKey = 15;
    else if (aKey == 15) aKey = 14;
    else return 0;
    return 1;
}

// Text numbers start at 0 and a negative one means no text. Layout uses this to decide whether
// buttons 2 and 3 get a hotspot, and DrawBottomBar asks it before drawing any button.
int32_t CTitledGadget::ButtonHasContent(int32_t aButton) const {
    return iButtonText[aButton - 1] >= 0 || iButtonImage[aButton - 1] ? 1 : 0;
}

// ---- layout ---------------------------------------------------------------------------------

void CTitledGadget::Layout() {
    // All hotspots are gone after this, so the band and bar methods have to run again after
    // Layout; they also need the heights it computes. Without a canvas the size counts as 0 by 0
    // and ends in the branch for the lowest screens.
    CAnyGadget::Layout();
    ClearHotspots();
    iArrows = 0;
    iTitleFontSize = 0;
    const int32_t w = iCanvas ? iCanvas->Width() : 0;
    const int32_t h = iCanvas ? iCanvas->Height() : 0;
    const bool largeFonts = Within(ModelId(), 2001, 2003);
    const bool big = w >= 480 && h >= 480;
    const bool wide = w == 640 && h == 320;
    // The order of the tests matters. A height below 240 means class 1 at any width, and 640 by
    // 320 must be caught before the "at least 320 by 320" test, which it would also pass. A 320 by
    // 240 canvas falls through to the last branch: class 4 with title font size 0.
    if (w <= 160 || h < 240) {
        iSizeClass = 1;
    } else if (w == 480 && h == 272) {
        iSizeClass = 4;
        iTitleFontSize = 1;
    } else if (wide) {
        iSizeClass = 7;
        iTitleFontSize = 6;
    } else if (big) {
        iSizeClass = largeFonts ? 9 : 8;
        iTitleFontSize = largeFonts ? 8 : 6;
    } else if (w >= 320 && h >= 320) {
        iSizeClass = 5;
        iTitleFontSize = 2;
    } else {
        iSizeClass = 4;
    }
    // Button and small fonts follow the width, not the size class. At 240 wide they are 4 and 3;
    // at 480 by 272 they are 5 and, through the size class, 4.
    if (big || wide) iButtonFontSize = largeFonts ? 9 : 8;
    else if (w > 320) iButtonFontSize = 5;
    else if (w >= 240) iButtonFontSize = 4;
    else if (w >= 208) iButtonFontSize = 1;
    else iButtonFontSize = 0;
    iSmallFontSize = w <= 176 ? 1 : w <= 208 ? 2 : w <= 320 ? 3 : iSizeClass;

    auto lineHeight = [this](int32_t aSize) {
        const CSpriteFont* font = GetFont(aSize);
        return font ? font->Height() : 0;
    };
    // Font height plus four pixels, adjusted below by screen size. A missing font counts as height
    // 0, so the band never depends on a null font.
    iTitleBandHeight = lineHeight(iSizeClass) + 4;
    iMargin = 6;
    int32_t base;
    // Phone builds use a fixed bar height, 16 or 30, with no margin. Elsewhere the bar has room
    // for one line of the small font and one of the title font, two pixels more, and the margin
    // above and below.
    if (IsPhoneBuildFamily()) {
        iMargin = 0;
        iTitleBandHeight -= 2;
        base = h <= 220 ? 16 : 30;
    } else {
        base = lineHeight(iSmallFontSize) + lineHeight(iTitleFontSize) + 2;
        if (h >= 240) {
            if (big) {
                iTitleBandHeight += 4;
                iMargin = 14;
            } else if (wide) {
                iMargin = 6;
            } else if (h >= 440) {
                iTitleBandHeight += 4;
                iMargin = 14;
            } else if (w >= 320 && h >= 320) {
                iMargin = 12;
            }
        } else {
            iTitleBandHeight -= 2;
            iMargin = 3;
        }
    }
    // The margin is counted twice, so it must be final here. With lines of 14 and 12 pixels and a
    // margin of 6, the bar is 14 + 12 + 2 + 12 = 40 pixels high.
    iBottomBarHeight = base + 2 * iMargin;
    if (iSizeClass == 5) {
        --iTitleBandHeight;
        --iBottomBarHeight;
    }
    // On screens up to 120 high fixed values replace everything computed above, so this block has
    // to stay behind the other adjustments. It must also precede the clock font, which starts from
    // the size class.
    if (h <= 120) {
        iMargin = 0;
        iTitleBandHeight = h == 120 ? 13 : 12;
        iBottomBarHeight = h == 120 ? 14 : 12;
        iSizeClass = 1;
        iTitleFontSize = 1;
    }
    // The clock uses the heading's font size, one less on canvases up to 240 wide. Up to 176 wide
    // it is 0 in any case, so that test comes last.
    iClockFontSize = iSizeClass;
    if (w <= 240 && iSizeClass > 1) --iClockFontSize;
    if (w <= 176) iClockFontSize = 0;
    Invalidate();
}

// Cuts the title band off the top of aBody and adds hotspots for the band, the heading and, if
// wanted, the clock. With KNoTitleBand the body keeps its full height. Call it before
// LayoutBottomButtons: on model 4001 both allow for the 120-pixel column, and in the reverse order
// the band would lose 120 pixels twice.
void CTitledGadget::LayoutTitleBar(TRect& aBody, int32_t aWithClock) {
    if (iLayoutFlags & KNoTitleBand) return;
    const int32_t w = iCanvas ? iCanvas->Width() : 0;
    const int32_t h = iCanvas ? iCanvas->Height() : 0;
    TRect band(aBody.left, aBody.top, aBody.right, aBody.top + iTitleBandHeight);
    aBody.top = band.bottom;
    if (ModelId() == 4001) band.right -= 120;
    AddHotspot(KTitleBand, band, 0);
    HighlightHotspot(KTitleBand);  // laid out anew: drawn anew
    // Low screens get the bare band without heading or clock, and Draw paints no text in it.
    if (h <= 120) return;
    const int32_t inset = w > 176 ? 2 : 1;
    TRect heading = band;
    if (aWithClock && !(iLayoutFlags & KNoClock) && SettingsWord(KWordClockShown)) {
        Tbuf<32> clock;
        // The width is measured for a fixed time, 23:00, and not for the present one, so the
        // border between heading and clock does not move as the minutes pass. The presence of the
        // KClock hotspot later tells Update and DrawHeading that there is a clock.
        FormatClockTime(clock, 23 * 3600, SettingsWord(KWordClockFormat), nullptr);
        const CSpriteFont* font = GetFont(iClockFontSize);
        const int32_t width = font ? font->TextWidth(clock.PtrZ()) : 0;
        TRect clockRect(band.right - width - 2 * inset, band.top, band.right, band.bottom);
        heading.right = clockRect.left;
        clockRect.Shrink(inset, 1);
        AddHotspot(KClock, clockRect, 0);
    }
    heading.Shrink(inset, 1);
    AddHotspot(KHeading, heading, 0);
}

// Cuts the bottom bar, or on model 4001 a column on the right, off aBody and places the buttons
// and the bottom title. Button texts and images must be set before this, since they decide how
// many buttons are placed and how wide they are.
void CTitledGadget::LayoutBottomButtons(TRect& aBody) {
    if (iLayoutFlags & KNoBottomBar) return;
    const int32_t w = iCanvas ? iCanvas->Width() : 0;
    const int32_t h = iCanvas ? iCanvas->Height() : 1;
    const bool second = ButtonHasContent(2), third = ButtonHasContent(3);
    // Rounds 9 * w / h to the nearest whole number and compares it with 16. For 480 by 272 it is
    // (4320 + 136) / 272 = 16, a wide screen; for 320 by 240 it is 3000 / 240 = 12, which is not.
    const bool wideScreen = h > 0 && (9 * w + h / 2) / h == 16;
    // A quarter of the width, but at least 106 pixels and at most a third: 80 at 240 wide, 106 at
    // 320. A third button or a wide screen makes it a full third, so that 480 by 272 gives 160 and
    // not 120.
    int32_t buttonWidth = std::min(std::max(w / 4, 106), w / 3);
    if (third || wideScreen) buttonWidth = w / 3;
    const bool model4001 = ModelId() == 4001;
    TRect place1, place2, place3;
    if (model4001) {
        // The column runs the full height from 0, not from the top of the body, so a title band
        // already laid out is trimmed to end where the column begins. Button 1 takes the top
        // quarter, button 3 the one below it and button 2 the bottom one.
        TRect column(aBody.right - 120, 0, aBody.right, aBody.bottom);
        aBody.right = column.left;
        AddHotspot(KBottomBar, column, 0);
        HighlightHotspot(KBottomBar);
        if (IsHotspotPresent(KTitleBand)) {
            TRect band = GetHotspot(KTitleBand).Rect();
            band.right = std::min(band.right, column.left);
            SetHotspotRect(KTitleBand, band);
        }
        column.Shrink(2, 1);
        const int32_t quarter = (column.bottom - column.top) / 4;
        place1 = TRect(column.left, column.top, column.right, column.top + quarter);
        place2 = TRect(column.left, column.bottom - quarter, column.right, column.bottom);
        place3 = TRect(column.left, place1.bottom, column.right, place1.bottom + quarter);
        place1.Shrink(1, 2);
        place2.Shrink(1, 2);
        place3.Shrink(1, 2);
    } else {
        TRect band(aBody.left, aBody.bottom - iBottomBarHeight, aBody.right, aBody.bottom);
        aBody.bottom = band.top;
        AddHotspot(KBottomBar, band, 0);
        HighlightHotspot(KBottomBar);  // laid out anew: drawn anew
        if (h > 120) band.Shrink(3, 3);
        // A lone cancel button changes sides when iSingleButtonSwap is set; with any other text or
        // a further button, handedness alone decides.
        const bool onlyCancel = !second && !third && iButtonText[0] == KTextCancel;
        bool atLeft = SettingsWord(KWordLeftHanded) != 0;
        if (iSingleButtonSwap && onlyCancel) atLeft = !atLeft;
        TRect rest = band;
        // Takes a button's width off one end of what is left of the bar and returns it. The min
        // and max keep a piece within the remaining space. With rest from 3 to 317 and a width of
        // 106, a right cut gives 211 to 317, a following left cut 3 to 109, and 109 to 211
        // remains.
        auto cut = [&rest, buttonWidth](bool aLeft) {
            TRect piece = rest;
            if (aLeft) {
                piece.right = std::min(rest.right, rest.left + buttonWidth);
                rest.left = piece.right;
            } else {
                piece.left = std::max(rest.left, rest.right - buttonWidth);
                rest.right = piece.left;
            }
            return piece;
        };
        place1 = cut(atLeft);
        // Normally the second piece is cut from the opposite end, leaving the middle for the
        // title. In a list browser with grouped buttons it is cut beside button 1, and what
        // remains lies at the far end.
        if (second || third) place2 = cut(iGroupedButtons && iIsListBrowser ? atLeft : !atLeft);
        place3 = rest;
        if (iGroupedButtons && second) place2.Shrink(3, 0);
        else place3.Shrink(3, 0);
    }
    AddHotspot(KButton1, place1, KHotspotTouchable, "BOT_1", 0, -1);
    if (second) AddHotspot(KButton2, place2, KHotspotTouchable, "BOT_2", 0, KHotspotNoCommand);
    // Without a second button the third takes the second place.
    if (third) AddHotspot(KButton3, second ? place3 : place2, KHotspotTouchable, "BOT_3", 0, KHotspotNoCommand);
    // The bottom title uses the place of the third button, so there is none when buttons 2 and 3
    // are both present.
    if (!(second && third)) {
        TRect area = place3;
        // The bar was already inset by 3, so only the rest of the margin is taken here: a margin
        // of 14 gives 3 + 11.
        if (iMargin > 3) area.Shrink(0, iMargin - 3);
        AddHotspot(KBottomTitle, area, 0);
    }
    if (h > 120 && !model4001 && (iHasBottomImage || iHasExtraButton)) {
        const TRect area = GetHotspot(KBottomTitle).Rect();
        iBottomImageFrame = area.bottom - area.top > 24 ? 29 : 30;
        if (iHasExtraButton) AddHotspot(KExtraButton, TRect(), KHotspotTouchable);
    }
}

// ---- update and pointer ----------------------------------------------------------------------------

void CTitledGadget::Update() {
    CAnyGadget::Update();
    if (SettingsWord(KWordClockShown) && IsHotspotPresent(KClock)) {
        int32_t now = 0;
        GetTimeOfDay(now);
        int32_t& next = UiState().iNextClockRedraw;
        // The second test catches a clock that was set back. If the next redraw is due at 36180
        // and the time becomes 30000, the first test would wait over an hour; the difference of
        // 6180 exceeds 120 and marks the band at once.
        if (now >= next || std::abs(now - next) > 120) {
            HighlightHotspot(KTitleBand);
            // Times are seconds since midnight. At 36125 the next redraw falls on (602 + 1) * 60 =
            // 36180, the start of the next minute. Within the last ten seconds of the day that sum
            // would be 86400, which a time of day does not reach, so 10 is stored instead.
            next = now > 86389 ? 10 : (now / 60 + 1) * 60;
        }
    }
    // With iBadge set the band is redrawn at every update. The second badge marks it only when its
    // state differs from what DrawBadge last recorded, so it is painted once when it appears and
    // the band once more when it goes.
    if (iBadge || (iSecondBadge != iBadgeDrawn)) HighlightHotspot(KTitleBand);
}

// The icon is drawn as part of the heading, so a title with an icon has its whole band redrawn
// when the gadget is dirty after the base class has handled the point. PointerUp and PointerMove
// do the same.
void CTitledGadget::PointerDown(const TPoint& aPoint) {
    CAnyGadget::PointerDown(aPoint);
    if (iTitleIcon && iDirty) HighlightHotspot(KTitleBand);
}

int32_t CTitledGadget::PointerUp(const TPoint& aPoint) {
    const int32_t released = CAnyGadget::PointerUp(aPoint);
    if (iTitleIcon && iDirty) HighlightHotspot(KTitleBand);
    return released;
}

void CTitledGadget::PointerMove(const TPoint& aPoint) {
    CAnyGadget::PointerMove(aPoint);
    if (iTitleIcon && iDirty) HighlightHotspot(KTitleBand);
}

// On these models a touch from 226 to 236 is reported as 236, so one at 230 counts as 236. The x
// coordinate stays, and without a bottom bar nothing changes.
void CTitledGadget::AdjustPointerPoint(TPoint& aPoint) {
    const int32_t model = ModelId();
    const bool touchAboveBar = model == 12 || model == 13 || model == 16 || model == 17;
    if (touchAboveBar && IsHotspotPresent(KBottomBar) && Within(aPoint.y, 226, 236)) aPoint.y = 236;
}

// Moves the focus, which is the pressed hotspot, to the next present button in the given order.
// From button 2 in direction 1 only button 1 is left to try; from button 1 nothing is, and the
// press is released, so the focus leaves the bar.
void CTitledGadget::MoveTitleFocus(int32_t aDirection, int32_t aMirrored) {
    int32_t order[4];
    if (aDirection == 1) {
        const int32_t seq[4] = {KButton3, KExtraButton, KButton2, KButton1};
        std::memcpy(order, seq, sizeof order);
    } else {
        const int32_t seq[4] = {KButton1, KButton2, KButton3, KExtraButton};
        std::memcpy(order, seq, sizeof order);
    }
    if (aMirrored) {
        // Mirroring exchanges buttons 2 and 3 in the order; button 1 and the extra button keep
        // their positions.
        for (int32_t& h : order) h = h == KButton2 ? KButton3 : h == KButton3 ? KButton2 : h;
    }
    int32_t start = 0;
    bool fromButton = false;
    for (int32_t i = 0; i < 4; ++i) {
        if (order[i] == iPressedHotspot) {
            start = i + 1;
            fromButton = true;
        }
    }
    // When the focus comes from elsewhere and no button has a text, the pressed hotspot is left as
    // it was and not released.
    if (!fromButton && iButtonText[0] == -1 && iButtonText[1] == -1 && iButtonText[2] == -1) return;
    for (int32_t i = start; i < 4; ++i) {
        if (IsHotspotPresent(order[i])) {
            PressHotspot(order[i]);
            return;
        }
    }
    ReleasePressedHotspot();
}

// ---- drawing ---------------------------------------------------------------------------------------

void CTitledGadget::Draw() {
    if (!iCanvas) return;
    const int32_t h = iCanvas->Height();
    const int32_t model = ModelId();
    if (IsPhoneBuildFamily()) {
        // Changes the stored numbers for good, before the code below compares them with
        // KTextCancel to choose sides or move buttons.
        for (int32_t& text : iButtonText) {
            if (text == KTextBack) text = KTextCancel;
        }
    }
    // Moves the buttons of the column down by 148 once. A fresh layout puts button 1 at top 3,
    // from the shrinks by 1 and 2; after the move it is at 151 and the test fails, so repeated
    // drawing does not push it further.
    if (model == 4001 && (iButtonText[0] == KTextCancel || iButtonText[0] == KTextFinished) &&
        GetHotspot(KButton1).iTop == 3) {
        MoveHotspot(KButton1, 0, 148);
        MoveHotspot(KButton2, 0, 148);
        Invalidate();
    }
    const bool bandDue = HotspotHasFlags(KTitleBand, KHotspotPresent | KHotspotRedraw);
    if (h > 120 && bandDue) {
        DrawHeading(GetHotspot(KTitleBand).Rect());
    } else if (h <= 120 && bandDue) {
        const TRect band = GetHotspot(KTitleBand).Rect();
        iCanvas->FillRect(band, iTitleColour, KFlatFill);
        if (iArrows) {
            const int32_t top = band.top + (band.bottom - band.top - 6) / 2;
            // Six rows form a triangle centred on x = 80: the top row is 1 pixel wide, the last
            // starts at 75 and is 11 wide.
            for (int32_t i = 0; i < 6; ++i) iCanvas->DrawHLine(80 - i, top + i, 2 * i + 1, KIndexBlack);
        }
    }
    // A button cannot be redrawn alone, because the bar's background is painted with it. A marked
    // button therefore marks the bar, and barDue must be read after this loop to notice it.
    for (int32_t b = KButton1; b <= KButton3; ++b) {
        if (HotspotHasFlags(b, KHotspotPresent | KHotspotRedraw)) HighlightHotspot(KBottomBar);
    }
    const bool barDue = HotspotHasFlags(KBottomBar, KHotspotPresent | KHotspotRedraw);
    if (IsPhoneBuildFamily() && model != 4001 && !ButtonHasContent(3) &&
        (barDue || HotspotHasFlags(KButton1, KHotspotRedraw) || HotspotHasFlags(KButton2, KHotspotRedraw))) {
        // Two halves split at the centre: button 1 right, button 2 left
        // (exchanged when button 2 is the cancel button).
        const TRect bar = GetHotspot(KBottomBar).Rect();
        iCanvas->FillRect(bar, iTitleColour, KFlatFill);
        const int32_t middle = (bar.left + bar.right) / 2;
        TRect right(middle, bar.top, bar.right, bar.bottom), left(bar.left, bar.top, middle, bar.bottom);
        if (iButtonText[1] == KTextCancel) std::swap(left, right);
        const int32_t w = iCanvas->Width();
        // These sizes belong to the two-halves bar alone and replace iButtonFontSize, which
        // DrawButton uses.
        const int32_t size = w == 176 ? 2 : w <= 320 ? 4 : 6;
        if (iButtonText[0] >= 0) DrawTextInWidth(right, Tptr(GetText(iButtonText[0])), size, iButtonTextColour);
        if (iButtonText[1] >= 0) DrawTextInWidth(left, Tptr(GetText(iButtonText[1])), size, iButtonTextColour);
        if (iArrows) DrawSpriteCentred(bar, GetImage(496, 90));
    } else if (barDue) {
        DrawBottomBar();
    }
    // Comes after the heading, which may have replaced iTitleColour with a theme colour. The body
    // is whatever lies between the band and the bar, so both must be present.
    if (h > 120 && IsHotspotPresent(KTitleBand) && IsHotspotPresent(KBottomBar)) {
        const TRect body(0, GetHotspot(KTitleBand).iBottom, iCanvas->Width(), GetHotspot(KBottomBar).iTop);
        DrawBodyCorners(body, iTitleColour);
        DrawDiagnosticLines(body);
    }
    DrawBadge();
    CAnyGadget::Draw();
    // Last on purpose: the bar and its contents are drawn by their redraw marks, and clearing
    // these earlier would leave them out.
    ClearHotspotHighlights();
}

// Paints the background, the optional icon, the heading and the clock. It assumes a canvas, which
// Draw has checked, and a height above 120.
void CTitledGadget::DrawHeading(const TRect& aBand) {
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    int32_t text = KIndexWhite, second = KIndexWhite, background = iTitleColour;
    if (DrawTitleBackground(aBand, iTitleBackgroundStyle)) {
        PickTitleColours(aBand, text, second, background);
        if (Theme() && HasThemeColour(20)) text = GetThemeColour(20);
        if (Theme() && HasThemeColour(21)) second = GetThemeColour(21);
        // This overwrites the member and not just a local colour: the bottom bar and body corners
        // drawn afterwards take the theme colour too, and it stays until a scheme is set again.
        if (Theme() && HasThemeColour(22)) iTitleColour = GetThemeColour(22);
    } else {
        iCanvas->FillRect(aBand, iTitleColour, KFlatFill);
        GradientLine(*iCanvas, aBand, 0, 0xFFFF99, 0xCC0000);
        PickTitleColours(aBand, text, second, background);
    }
    TRect heading = GetHotspot(KHeading).Rect();
    // Without a heading hotspot the text may use the whole band.
    if (!IsHotspotPresent(KHeading)) heading = aBand;
    if (iTitleIcon) {
        const TRect iconBand(heading.left, heading.top, heading.left + iTitleIcon->Width(), heading.bottom);
        DrawSpriteCentred(iconBand, iTitleIcon);
        heading.left = iconBand.right + 2;
    }
    const char* label = iHeading && iHeading[0] ? iHeading : GetText(iHeadingText);
    if (label[0]) {
        // The largest font from the size class down that fits; then the
        // smallest font, then the whole width, where the flags allow.
        int32_t size = iSizeClass;
        // Size 0 is tried only when iTitleMaySmallest is set; otherwise the search ends at 1. From
        // class 4 the sizes tried are 4, 3, 2, 1.
        const int32_t lowest = iTitleMaySmallest ? 0 : std::min(1, iSizeClass);
        const CSpriteFont* font = GetFont(size);
        auto fits = [&](const CSpriteFont* aFont) {
            return aFont && aFont->TextWidth(label) <= heading.right - heading.left;
        };
        while (size > lowest && !fits(font)) font = GetFont(--size);
        // The wider box may reach under the clock, which is drawn afterwards. If the text still
        // does not fit, it is drawn in the last font tried.
        if (!fits(font) && iTitleMayWiden) heading.right = w;
        TRect box = heading;
        // The text is centred vertically, so a shorter box raises it slightly. Size 8 on a canvas
        // 480 high takes off 3 + 1 = 4 pixels.
        box.bottom -= size == 8 ? 3 : 1;
        if (size == 0 || h > 439) box.bottom -= 1;
        SetTextColours(text, background);
        TTextExtent extent;
        DrawTextLine(extent, KTextMiddle, Tptr(label), box, font);
        ResetTextStyle();
    }
    if (IsHotspotPresent(KClock)) {
        Tbuf<32> clock;
        FormatClockTimeNow(clock, SettingsWord(KWordClockFormat), 0, nullptr);
        const TRect rect = GetHotspot(KClock).Rect();
        SetTextColours(text, background);
        TTextExtent extent;
        DrawTextLine(extent, KTextMiddle | KTextAlignRight, clock, rect, GetFont(iClockFontSize));
        ResetTextStyle();
    }
}

void CTitledGadget::DrawBottomBar() {
    const TRect bar = GetHotspot(KBottomBar).Rect();
    // The background is about to cover everything in the bar, so its contents are marked to be
    // drawn again on top. The loop, like KButton1 + b - 1 below, relies on these hotspot numbers
    // being consecutive. Hotspots that reach outside the bar are not marked here.
    for (int32_t i = KBottomTitle; i <= KButton3; ++i) {
        if (IsHotspotPresent(i) && bar.ContainsRect(GetHotspot(i).Rect())) HighlightHotspot(i);
    }
    if (!DrawBottomBackground(bar, iBottomBackgroundStyle)) {
        const int32_t h = iCanvas->Height();
        iCanvas->FillRect(bar, h <= 120 ? iButtonTextColour : iTitleColour, KFlatFill);
        GradientLine(*iCanvas, bar, 1, 0xCC0000, 0xFFFF99);
    }
    if (HotspotHasFlags(KBottomTitle, KHotspotPresent | KHotspotRedraw)) DrawTitleBar(GetHotspot(KBottomTitle).Rect());
    for (int32_t b = 1; b <= 3; ++b) {
        if (HotspotHasFlags(KButton1 + b - 1, KHotspotPresent | KHotspotRedraw) && ButtonHasContent(b)) DrawButton(b);
    }
}

// Draws the frame and then one kind of content: an image if there is one, an icon beside the text
// for a search button in second place, an icon alone for the two special texts of button 3, and
// otherwise the text. The caller must have checked that the button has content.
void CTitledGadget::DrawButton(int32_t aButton) {
    const int32_t index = KButton1 + aButton - 1;
    TRect rect = GetHotspot(index).Rect();
    // Only this copy is shifted; the touch area stays. At this height GradientLine is two pixels
    // thick instead of one.
    if (iCanvas->Height() == 272) rect.Move(0, 1);
    const bool pressed = iPressedHotspot == index;
    DrawButtonFrame(rect, ButtonColour(aButton), pressed ? 2 : 0, 1);
    // A pressed button without a pressed image of its own keeps its normal one.
    const CSprite* image = pressed && iButtonPressedImage[aButton - 1] ? iButtonPressedImage[aButton - 1]
                                                                        : iButtonImage[aButton - 1];
    const int32_t text = iButtonText[aButton - 1];
    if (image) {
        DrawSpriteCentred(rect, image);
    } else if (aButton == 2 && text == KTextSearch) {
        const CSprite* icon = iButtonImage[1] ? iButtonImage[1] : GetImage(496, 19);
        TRect iconRect = rect, textRect;
        SplitRect(iconRect, textRect, 2, icon->Width() + 4);
        DrawSpriteCentred(iconRect, icon);
        DrawTextInWidth(textRect, Tptr(GetText(text)), iButtonFontSize, iButtonTextColour);
    } else if (aButton == 3 && (text == KTextRoute || text == KTextPosition)) {
        DrawSpriteCentred(CentreRect(rect, TPoint(24, 24)), GetImage(496, text == KTextRoute ? 71 : 45));
    } else {
        DrawTextInWidth(rect, Tptr(GetText(text)), iButtonFontSize, iButtonTextColour);
    }
}

// Can show two texts, one under the other: the numbered title first, then the literal in the space
// left below it.
void CTitledGadget::DrawTitleBar(const TRect& aRect) {
    if (!iCanvas || iCanvas->Height() <= 120) return;
    int32_t text = KIndexWhite, second = KIndexWhite, background = iTitleColour;
    PickTitleColours(aRect, text, second, background);
    SetTextColours(text, background);
    TRect rect = aRect;
    if (iBottomTitleText >= 0) {
        const char* title = GetText(iBottomTitleText);
        const CSpriteFont* font = GetFont(iTitleFontSize);
        TRect line = rect;
        if (iBottomPlace) line.Move(0, -2);
        TTextExtent extent;
        const bool fits = font && font->TextWidth(title) <= rect.right - rect.left;
        if (fits) DrawTextLine(extent, KTextCentre, Tptr(title), line, font);
        else DrawTextBox(extent, KTextCentre, Tptr(title), line, font);
        rect.top += extent.iHeight;
    }
    if (iBottomTitle && iBottomTitle[0] && iBottomPlace) {
        // A place: road numbers as shields, centred.
        TPlaceText place;
        place.iText = iBottomTitle;
        place.iRect = rect;
        place.iTextColour = text;
        place.iBackgroundColour = background;
        place.iFontSize = iSmallFontSize;
        place.iSmallestSize = std::min(iTitleFontSize, iSmallFontSize);
        place.iRegion = iBottomRegion;
        place.iFlags = KPlaceCentre;
        DrawPlaceText(place);
    } else if (iBottomTitle && iBottomTitle[0]) {
        // FitTitleText changes size and flags through references, so copies are passed and
        // iSmallFontSize remains valid for the next drawing.
        int32_t size = iSmallFontSize;
        int32_t flags = KTextCentre | KTextMiddle;
        FitTitleText(Tptr(iBottomTitle), rect, size, flags);
    }
    ResetTextStyle();
}

void CTitledGadget::DrawPhoneTitleBar(const TRect& aRect, int32_t aWithIcons) {
    if (!aWithIcons) {
        DrawTitleBar(aRect);
        return;
    }
    if (!iCanvas || iCanvas->Height() <= 120) return;
    DrawPhoneStatus(aRect, 1);
}

// Draws the text in the largest font that fits, starting from aFontSize, which is lowered in
// place; aFlags gains KTextWrap if the text needs several lines.
void CTitledGadget::FitTitleText(const Tdes& aText, const TRect& aRect, int32_t& aFontSize, int32_t& aFlags) {
    if (!iCanvas) return;
    Tbuf<KTextBufferSize> text(aText);
    const char* chars = text.PtrZ();
    const int32_t width = aRect.right - aRect.left, height = aRect.bottom - aRect.top;
    TTextExtent extent;
    auto measure = [&] {
        if (const CSpriteFont* font = GetFont(aFontSize)) iCanvas->MeasureTextInBox(extent, chars, width, height, font);
    };
    measure();
    // Stops at iTitleFontSize even if the text is still too high. The width is looked at only
    // afterwards, and a line that is too wide costs one more size, which may go below that limit.
    while (extent.iHeight > height && aFontSize > iTitleFontSize) {
        --aFontSize;
        measure();
    }
    if (extent.iLineCount > 1) aFlags |= KTextWrap;
    if (aFontSize > 0 && extent.iWidest > width) --aFontSize;
    const CSpriteFont* font = GetFont(aFontSize);
    if (!font) return;
    if (!iTwoLines) {
        TTextExtent drawn;
        DrawTextBox(drawn, aFlags, aText, aRect, font);
        return;
    }
    // Two-line mode uses one size less than the fit found above, then draws the lines itself
    // without wrapping.
    if (aFontSize > 0) font = GetFont(--aFontSize);
    if (!font) return;
    // At most two lines split at "|"; two-byte text keeps its marker on each.
    const int32_t bar = text.Locate('|');
    const bool wide = chars[0] == '>' && chars[1] == '>';
    Tbuf<KTextBufferSize> first, rest;
    if (bar < 0) {
        first.Copy(text);
    } else {
        Tptr head, tail;
        first.Copy(text.Left(head, bar));
        if (wide) rest.CopyZ(">>");
        rest.Append(text.Mid(tail, bar + 1));
    }
    const int32_t lineHeight = font->Height() + 1;
    const int32_t lines = bar < 0 ? 1 : 2;
    // Centres the lines as a block: two lines of 15 in a height of 40 start 5 pixels below the
    // top. Without a "|" there is one line.
    int32_t top = aRect.top + (height - lines * lineHeight) / 2;
    TTextExtent drawn;
    DrawTextLine(drawn, KTextCentre, first, TRect(aRect.left, top, aRect.right, top + lineHeight), font);
    if (lines == 2) {
        top += lineHeight;
        DrawTextLine(drawn, KTextCentre, rest, TRect(aRect.left, top, aRect.right, top + lineHeight), font);
    }
}

void CTitledGadget::DrawDiagnosticLines(const TRect& aBody) {
    // Bodies lower than 240 pixels show no diagnostics at all.
    if (aBody.bottom - aBody.top < 240) return;
    // The positioning part of the GPS idle object holds the lines.
    COSALActiveScheduler* scheduler = ActiveScheduler();
    CEnvironmentPositioning* positioning = nullptr;
    // The search ends at the first slot that yields a positioning object. Without a scheduler, or
    // without such an object, the count stays 0 and nothing is drawn.
    for (int32_t i = 0; scheduler && i < MAX_ACTIVE_OBJECTS && !positioning; ++i) {
        if (scheduler->iSlots[i]) positioning = EnvironmentPositioning(scheduler->iSlots[i]);
    }
    const int32_t count = positioning ? positioning->DiagnosticsLineCount() : 0;
    if (count <= 0) return;
    const CSpriteFont* font = GetFont(4);
    // Lines are one font height and two pixels apart; 18 is used when the font is missing.
    const int32_t step = font ? font->Height() + 2 : 18;
    const int32_t right = iCanvas->Width();
    const TRect box(right - 200, aBody.top, right, aBody.top + 18 * count);
    iCanvas->TintRect(box, 0, 0, 0, 0);
    SetTextColours(KIndexWhite, KIndexBlack);
    for (int32_t i = 0; i < count; ++i) {
        TTextExtent extent;
        const TRect line(box.left + 2, box.top + i * step, box.right, box.top + (i + 1) * step);
        iCanvas->DrawTextInRect(extent, 0, Tptr(positioning->DiagnosticsLine(i)), line, font);
    }
    ResetTextStyle();
}

// Paints over the upper right area at fixed coordinates, so it must follow the heading, and
// records in iBadgeDrawn whether a badge is on the screen. Update compares that value. iBadge wins
// if both badges are set.
void CTitledGadget::DrawBadge() {
    iBadgeDrawn = 0;
    const TRect area(376, 0, 480, 88);
    if (iBadge) {
        // Frame 0 is kept for the second badge, so the selector is shifted by one: 0 gives 1, 3
        // gives 4, 7 gives 8, and anything outside 0 to 7 gives 9.
        const int32_t frame = iBadgeSelector == 0 ? 1 : Within(iBadgeSelector, 1, 7) ? iBadgeSelector + 1 : 9;
        iCanvas->DrawSpriteInRect(area, GetImage(KBadgeSet, frame), 120, 0);
        iBadgeDrawn = 1;
    } else if (iSecondBadge) {
        iCanvas->DrawSpriteStretched(area, GetImage(KBadgeSet, 0), 0, 0);
        iBadgeDrawn = 1;
    }
}

// ---- descriptions ----------------------------------------------------------------------------------------

void CTitledGadget::PublishWidgetData() {
    CAnyGadget::PublishWidgetData();
    if (!iWidgetBridge) return;
    // The same choice as in DrawHeading, so the widget and the screen show the same heading; a
    // change to one needs the other.
    iWidgetBridge->SetHeading(iHeading && iHeading[0] ? iHeading : GetText(iHeadingText));
    if (iBottomTitleText >= 0) iWidgetBridge->SetMessage(GetText(iBottomTitleText));
    const char* literal = BottomTitleLiteral();
    if (literal && literal[0]) iWidgetBridge->SetBottomTitle(literal);
    Tbuf<32> clock;
    FormatClockTimeNow(clock, SettingsWord(KWordClockFormat), 0, nullptr);
    iWidgetBridge->SetClockText(clock.PtrZ());
    for (int32_t b = 1; b <= 3; ++b) {
        if (iButtonText[b - 1] >= 0) iWidgetBridge->SetButtonText(b, GetText(iButtonText[b - 1]));
    }
}

// Adds the heading, bottom title and clock texts, but only for hotspots now laid out. A screen
// without a clock, or one whose second and third buttons take the title's place, simply has no
// such entry, and neither does a hotspot without a text.
void CTitledGadget::DescribeStateForScript(CInfoForScript& aWriter) {
    CAnyGadget::DescribeStateForScript(aWriter);
    static constexpr struct {
        int32_t iHotspot;
        const char* iKey;
    } KTexts[] = {{KHeading, "title"}, {KBottomTitle, "bottom_text"}, {KClock, "time"}};
    for (const auto& entry : KTexts) {
        const int32_t index = entry.iHotspot;
        if (!IsHotspotPresent(index)) continue;
        if (const char* text = GetHotspotScriptText(&index)) aWriter.WriteString(entry.iKey, text);
    }
}
