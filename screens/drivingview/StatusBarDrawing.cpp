// The status bar drawn into the screen canvas: section backgrounds made of
// nine frame pieces (cached per section size), the fields of the left and
// right sections, the speed-limit sign, the centre (turns, progress, GPS
// state, a picture handed over) and the frames of the extra panels. All
// geometry comes from the current dimension scheme and the layout.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentLook.h"
#include "device/units/UnitConversion.h"
#include "foundation/active/Active.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/fonts/SpriteFont.h"
#include "screens/drivingview/Rects.h"
#include "screens/drivingview/StatusBar.h"
#include "tracking/GpsTracker.h"
#include "ui/framework/GadgetTheme.h"
#include "ui/framework/TitledGadget.h"

namespace {

using S = CSBDimensionScheme;

// Theme colours of the bar.
constexpr int32_t KColourBackground = 120;
constexpr int32_t KColourSpeeding = 121;
constexpr int32_t KColourUnitSpeeding = 122;
constexpr int32_t KColourValue = 123;
constexpr int32_t KColourEdge = 124;
constexpr int32_t KColourUnit = 125;
constexpr int32_t KColourUncertain = 126;
constexpr int32_t KColourWendilEarly = 127, KColourWendilOnTime = 128, KColourWendilLate = 129;

// Text flags (the canvas's layout flags).
constexpr int32_t KFlagsValue = KTextAlignRight | KTextMiddle;         // 9
// With no horizontal flag a unit starts at the left of its area while a value ends at the right of
// its own, so a value area with the unit area to its right puts the two next to each other.
constexpr int32_t KFlagsUnit = KTextMiddle;                            // 8
constexpr int32_t KFlagsCentred = KTextCentre | KTextMiddle;           // 10
constexpr int32_t KFlagsMessage = KTextWrap | KTextMiddle | KTextCentre;  // 42

// UI texts.
constexpr int32_t KTextReplanning = 4604;
constexpr int32_t KTextWritingInstructions = 130;
constexpr int32_t KTextLowCoverage = 4627;
constexpr int32_t KTextFlightMode = 4156;
constexpr int32_t KTextGpsLost = 123;
constexpr int32_t KTextWaitingForGps = 87;
constexpr int32_t KTextNoRoute = 4232;
constexpr int32_t KTextUnitMax = 4605;
constexpr int32_t KTextUnitMinutes = 72;
constexpr int32_t KTextUnitHours = 71;

constexpr int32_t KFeatureNewIcons = 166;
// The limit itself still counts as lost: at 240 seconds the lost text with the duration shows, at
// 241 the waiting text.
constexpr int32_t KGpsLostLimitSeconds = 240;
// Number of the first piece among the theme's images. The piece number is added, so the nine
// pieces take 26 to 34.
constexpr int32_t KThemeFramePieces = 26;
constexpr int32_t KFramePieceSet = 223;

// Nine-piece places: piece number by row and column.
constexpr int32_t KPieceAt[3][3] = {{7, 6, 8}, {3, 4, 5}, {1, 0, 2}};

// If the limits are crossed the low one wins, because it is applied last.
int32_t Bound(int32_t aValue, int32_t aLow, int32_t aHigh) { return std::max(aLow, std::min(aValue, aHigh)); }

}  // namespace

// ---- services ------------------------------------------------------------------------------

const CSprite* CStatusBar::Image(int32_t aSet, int32_t aFrame) {
    // Gives null without a screen, so callers test the result before they use its size.
    return iScreen ? iScreen->GetImage(aSet, aFrame) : nullptr;
}

// The active UI theme's colours (the environment's theme; a screen's own
// theme where the environment has none).
int32_t CStatusBar::Colour(int32_t aNumber) {
    if (CEnvironmentLook* look = iEnvironment ? iEnvironment->Look() : nullptr) return look->Theme().GetColour(aNumber);
    return iScreen ? iScreen->GetThemeColour(aNumber) : 0;
}

// Sizes below zero are raised to zero. The result can be null, and the fitting loops skip such a
// size.
CSpriteFont* CStatusBar::Font(int32_t aSize) { return iEnvironment ? iEnvironment->GetFont(std::max(0, aSize)) : nullptr; }

// Picks the largest font whose text width fits aWidth, trying one size at a time downwards. It
// measures with iCanvas, so the canvas must be set first. Height is not looked at.
CSpriteFont* CStatusBar::FitFont(const char* aText, int32_t aLargest, int32_t aSmallest, int32_t aWidth,
                                 int32_t& aSize) {
    for (int32_t size = aLargest; size >= aSmallest; --size) {
        CSpriteFont* font = Font(size);
        if (font && iCanvas->MeasureText(aText, font) <= aWidth) {
            aSize = size;
            return font;
        }
    }
    // Nothing fitted: size 0 is handed back even though the text may be wider than the area. This
    // also makes a smallest size of 1 or 0 come to the same result.
    aSize = 0;
    return Font(0);
}

// Empty text or a missing font draws nothing, so callers may pass on a failed font search. The
// colour map is set for this one text and cleared at once, otherwise sprites drawn later would be
// recoloured too.
void CStatusBar::DrawText(const char* aText, const TRect& aRect, int32_t aFlags, CSpriteFont* aFont,
                          int32_t aColour) {
    if (!aText || !*aText || !aFont) return;
    iCanvas->SetColourise(Colour(KColourEdge), aColour);
    TTextExtent extent;
    iCanvas->DrawText(extent, aFlags, aText, aRect, aFont);
    iCanvas->ClearColourMap();
}

TRect CStatusBar::Inset(const TRect& aSection) const {
    TRect r = aSection;
    r.Shrink(iScheme.N(S::KSectionInsetX), iScheme.N(S::KSectionInsetY));
    return r;
}

// ---- the whole bar -------------------------------------------------------------------------

void CStatusBar::Draw(CSprite* aTarget) {
    // The canvas is fetched anew for each Draw, and the helpers called from here rely on it being
    // set.
    iCanvas = iEnvironment ? iEnvironment->Screen() : nullptr;
    if (!iCanvas || !iCanvas->Pixels()) return;
    // One value for the whole program: the sign condition at the last Draw.
    static int32_t sSignCondition = 0;
    const int32_t sign = CanShowSpeedSign();
    // The sign changes how the left section is divided, so the layout is redone when the condition
    // flips and not on every frame.
    if (sign != sSignCondition) {
        Layout();
        sSignCondition = sign;
    }
    // While a picture is handed over the layout runs on every Draw. The flag remembers this, so
    // that the first Draw without a picture runs it once more and the arrangement made for the
    // picture does not stay.
    if (iValues.iCentreSprite) {
        Layout();
        iHadCentreSprite = 1;
    } else if (iHadCentreSprite) {
        Layout();
        iHadCentreSprite = 0;
    }
    // Every rectangle the drawing below uses has to be in this list. One left out would keep its
    // screen position while the others move into the target sprite.
    TRect* rects[] = {&iBarRect, &iLeftRect, &iSignRect, &iCentreRect, &iRightRect, &iPanelRect, &iSecondPanelRect};
    TPoint shift;
    const bool redirected = aTarget && iCanvas->BeginDrawToSprite(aTarget);
    if (redirected) {
        // Moves the bar's corner to the sprite's origin: a bar at (0, 400) gives a shift of (0,
        // -400), and a section at (120, 400) lands on (120, 0).
        shift = TPoint(-iBarRect.left, -iBarRect.top);
        for (TRect* r : rects) r->MoveBy(shift);
    }
    // Has to come before the frames and sections, because it works on pixels already in the canvas
    // and would otherwise pick up the freshly painted bar.
    FillGaps();
    if (iSettings.iPanelShown && !iValues.iViewCovered) {
        DrawFrame(iPanelRect);
        if (iSettings.iSecondPanelShown) DrawFrame(iSecondPanelRect);
    }
    if (iRightOn) DrawRightSection();
    if (iLeftOn) DrawLeftSection();
    DrawCentreSection();
    if (redirected) {
        iCanvas->EndDrawToSprite();
        // The rectangles are members that outlive this call, so they go back to screen
        // coordinates. Without this a second redirected Draw would start from shifted places.
        for (TRect* r : rects) r->MoveBy(shift.Negated());
    }
    // The bar owns the picture handed over and uses it for one Draw. Whoever wants it to stay
    // visible has to hand over a new one for the next frame.
    CSprite::Free(iValues.iCentreSprite);
    iValues.iCentreSprite = nullptr;
}

// Deals with the strips at the section corners, where the frame pieces may leave pixels uncovered.
// Each strip is given to MoveArea with an offset of one section height (bottom bar) or one centre
// width (side bar).
void CStatusBar::FillGaps() {
    const int32_t m = GetMargin();
    if (m <= 0) return;
    if (iSettings.iBottomBar) {
        // Without a left section its height is zero, and the height of the bar stands in. With top
        // 400, margin 8 and height 80 a strip covers rows 392 to 408, and the offset takes it to
        // 472 to 488, across the lower edge at 480.
        const int32_t h = RectHeight(iLeftRect) > 0 ? RectHeight(iLeftRect) : RectHeight(iBarRect);
        const int32_t top = iBarRect.top;
        // With the left section off both edges fall on the bar's left side, so the first strips
        // start there and the third lies one centre width further on.
        const int32_t left = iLeftOn ? iLeftRect.left : iBarRect.left;
        const int32_t right = iLeftOn ? iLeftRect.right : iBarRect.left;
        const int32_t cw = RectWidth(iCentreRect);
        const TRect strips[] = {TRect(left, top - m, left + m, top + m), TRect(right - m, top - m, right + m, top + m),
                                TRect(right - m + cw, top - m, right + m + cw, top + m)};
        for (const TRect& s : strips) iCanvas->MoveArea(s, TPoint(0, h));
        // The outer right end is handled when no panel is shown, with a strip that stays inside
        // the bar.
        if (!iSettings.iPanelShown) iCanvas->MoveArea(TRect(iBarRect.right - m, top - m, iBarRect.right, top + m), TPoint(0, h));
    } else {
        // In the side bar the strips lie just left of the bar and the offset is the centre's
        // width. With left edge 700, margin 8 and width 100 a strip from 692 to 700 goes to 792 to
        // 800, the last columns of the bar.
        const int32_t cw = RectWidth(iCentreRect);
        const int32_t x = iBarRect.left;
        const int32_t ct = iCentreRect.top;
        const TRect strips[] = {TRect(x - m, iCentreRect.bottom - m, x, iCentreRect.bottom),
                                TRect(x - m, ct - m, x, ct + m),
                                TRect(x - m, ct - m - RectHeight(iLeftRect), x, ct + m - RectHeight(iLeftRect)),
                                TRect(x - m, iBarRect.top, x, iBarRect.top + m)};
        for (const TRect& s : strips) iCanvas->MoveArea(s, TPoint(cw, 0));
    }
}

// ---- frames and backgrounds ----------------------------------------------------------------

const CSprite* CStatusBar::FramePiece(int32_t aPiece) {
    // A theme may supply some pieces and not others: the choice is made piece by piece, with the
    // common set as the fallback.
    if (iScreen && iScreen->Theme()) {
        if (const CSprite* themed = iScreen->Theme()->GetImage(KThemeFramePieces + aPiece, TPoint(), 0)) return themed;
    }
    return Image(KFramePieceSet, aPiece);
}

// Nine pieces over aRect (corners of twice the margin, edges and middle
// stretched); with aColumns 2 the right column is left out.
void CStatusBar::DrawPieces(const TRect& aRect, int32_t aColumns) {
    // Frames can be asked for before the first Draw has set the canvas, so it is fetched here when
    // missing.
    if (!iCanvas) iCanvas = iEnvironment ? iEnvironment->Screen() : nullptr;
    if (!iCanvas || RectWidth(aRect) <= 0 || RectHeight(aRect) <= 0) return;
    const int32_t c = 2 * GetMargin();
    // With margin 8 a rectangle from 0 to 200 is cut at 0, 16, 184 and 200. With two columns the
    // third cut is the right edge itself, so the middle piece stretches all the way to it.
    const int32_t xs[4] = {aRect.left, aRect.left + c, aColumns == 3 ? aRect.right - c : aRect.right, aRect.right};
    const int32_t ys[4] = {aRect.top, aRect.top + c, aRect.bottom - c, aRect.bottom};
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < aColumns; ++column) {
            const TRect part(xs[column], ys[row], xs[column + 1], ys[row + 1]);
            // In a rectangle narrower than two corners the middle turns negative and is skipped,
            // while the corners overlap. For width 20 and corner 16 the cuts are 0, 16, 4 and 20,
            // which leaves 0 to 16 and 4 to 20.
            if (RectWidth(part) > 0 && RectHeight(part) > 0)
                iCanvas->DrawSpriteStretched(part, FramePiece(KPieceAt[row][column]), 1, 0);
        }
}

void CStatusBar::DrawFrame(const TRect& aRect) { DrawPieces(aRect, 3); }

void CStatusBar::DrawBand(const TRect& aRect) { DrawPieces(aRect, 2); }

// Each section keeps its background as a colour and an alpha sprite of its
// size, built once from the nine pieces (corners at their own size, edges
// and centre stretched) and blended at the section's corner every frame.
void CStatusBar::DrawSectionBackground(const TRect& aRect, int32_t aSection) {
    // The position plays no part in the cache, so the same planes serve for drawing on the screen
    // and into a target sprite. The size is what this method checks before it reuses them.
    TBackground& cache = iBackgrounds[aSection];
    const TPoint size = aRect.Size();
    if (size.x <= 0 || size.y <= 0) return;
    // Colour and alpha are made and freed as a pair, so testing the colour plane is enough for
    // both.
    if (cache.iColour && cache.iColour->Size() != size) {
        CSprite::Free(cache.iColour);
        CSprite::Free(cache.iAlpha);
        cache.iColour = cache.iAlpha = nullptr;
    }
    if (!cache.iColour) {
        CSprite* colour = CSprite::New(size, 1, 16);
        CSprite* alpha = CSprite::New(size, 1, 16);
        bool built = colour && alpha;
        if (built) {
            // The alpha level sits in bits 5 to 10 of a pixel, so the transparent start value is
            // 63 << 5 = 2016. Pixels that no piece reaches keep it and let the canvas show
            // through.
            colour->Fill(0);
            // Fully transparent until a piece covers a pixel (level 63).
            for (int32_t y = 0; y < size.y; ++y)
                for (int32_t x = 0; x < size.x; ++x) alpha->SetPixel16(x, y, uint16_t(63 << 5));
        }
        // Here the corners are limited to half the size, since overlapping parts would overwrite
        // each other's pixels in the planes. For 20 by 100 and margin 8 the corner is min(16, 10,
        // 50) = 10, and the middle column is empty.
        const int32_t c = std::min({2 * GetMargin(), size.x / 2, size.y / 2});
        const int32_t xs[4] = {0, c, size.x - c, size.x};
        const int32_t ys[4] = {0, c, size.y - c, size.y};
        for (int32_t row = 0; row < 3 && built; ++row)
            for (int32_t column = 0; column < 3 && built; ++column) {
                const TRect part(xs[column], ys[row], xs[column + 1], ys[row + 1]);
                if (RectWidth(part) <= 0 || RectHeight(part) <= 0) continue;
                const CSprite* piece = FramePiece(KPieceAt[row][column]);
                CSprite *pc = nullptr, *pa = nullptr;
                // Expanding needs a run-length coded 16-bit piece. Anything else, or a result
                // other than zero, gives up the cached form for the whole section.
                if (!piece || !piece->IsRunLength() || !piece->Is16Bit() ||
                    iCanvas->ExpandRleScaled(part, piece, pc, pa) != 0) {
                    // Clearing built ends both loops through their conditions. The continue also
                    // skips the copy, which would read planes that were not delivered.
                    built = false;
                    continue;
                }
                // The expanded planes count from the part's own corner, so the part's offset is
                // added to reach the place in the section.
                for (int32_t y = 0; y < RectHeight(part); ++y)
                    for (int32_t x = 0; x < RectWidth(part); ++x) {
                        colour->SetPixel16(part.left + x, part.top + y, pc->Pixel16(x, y));
                        alpha->SetPixel16(part.left + x, part.top + y, pa->Pixel16(x, y));
                    }
                // The two planes made for this piece belong to this loop and are freed once
                // copied.
                CSprite::Free(pc);
                CSprite::Free(pa);
            }
        // Covers a failed sprite allocation as well as an unsuitable piece. Nothing is cached in
        // this case, so the next frame tries again.
        if (!built) {
            CSprite::Free(colour);
            CSprite::Free(alpha);
            DrawFrame(aRect);  // pieces that cannot be cached are drawn as they are
            return;
        }
        // The planes enter the cache when complete, so a half-built background is not reused. From
        // here on the cache owns them.
        cache.iColour = colour;
        cache.iAlpha = alpha;
    }
    iCanvas->DrawWithAlphaSprite(aRect, cache.iColour, cache.iAlpha, 0);
}

// ---- text items ----------------------------------------------------------------------------

void CStatusBar::DrawTextItem(const TRect& aValue, const TRect& aUnit, int32_t aStyle, int32_t aNoValue,
                              int32_t aUnderline) {
    // Draws iValueText and iUnitText, which the caller fills first. Style 1 keeps its colours when
    // the position is uncertain, 2 centres both texts, 4 gives the unit the speeding colour, 5
    // colours by the schedule difference, and 3 is the plain form.
    const bool uncertain = iValues.iPositionUncertain != 0;
    int32_t valueColour = Colour(KColourValue), unitColour = Colour(KColourUnit);
    if (uncertain && aStyle != 1) valueColour = unitColour = Colour(KColourUncertain);
    int32_t valueFlags = KFlagsValue, unitFlags = KFlagsUnit;
    int32_t largest = iScheme.N(S::KValueFontMax);
    if (aStyle == 2) {
        largest = iScheme.N(S::KValueFontMaxStyle2);
        valueFlags = unitFlags = KFlagsCentred;
    }
    // Comes after the uncertain colours and so replaces them for the unit, while the value keeps
    // the uncertain colour.
    if (aStyle == 4) unitColour = Colour(KColourUnitSpeeding);
    if (aStyle == 5 && !uncertain) {
        const int32_t m = iValues.iWendilMinutes;
        // Negative minutes are early, 0 up to and including the threshold on time, more than that
        // late. With a threshold of 3, -1 is early, 3 on time and 4 late.
        const int32_t c = Colour(m < 0 ? KColourWendilEarly
                                       : m <= iScheme.N(S::KWendilThreshold) ? KColourWendilOnTime : KColourWendilLate);
        valueColour = unitColour = c;
    }
    // aNoValue drops the figure but not the unit, which leaves the value's place free for
    // something the caller draws itself.
    if (!aNoValue && iValueText.Length() > 0) {
        TRect r = aValue;
        // The gap is taken off before the font is fitted, so a long figure shrinks and does not
        // run into the unit.
        r.right -= iScheme.N(S::KValueGap);
        const char* text = iValueText.PtrZ();
        int32_t size = 0;
        CSpriteFont* font = FitFont(text, largest, 1, RectWidth(r), size);
        DrawText(text, r, valueFlags, font, valueColour);
        if (aUnderline && font) {
            const int32_t width = iCanvas->MeasureText(text, font);
            // The line has to follow the text's own alignment: centred in style 2, otherwise
            // ending at the right edge. A text 30 wide in an area of 100 starts 35 from the left
            // when centred.
            const int32_t x = aStyle == 2 ? r.left + (RectWidth(r) - width) / 2 : r.right - width;
            // The text stands in the middle of the area, so its lower edge is half the sum of both
            // heights down. With top 10, height 40 and font height 20 the line is drawn at 40.
            const int32_t y = r.top + (RectHeight(r) + font->Height()) / 2;
            iCanvas->DrawHLine(x, y, width, 0);
        }
    }
    if (iUnitText.Length() > 0) {
        TRect r = aUnit;
        // The inset narrows the area that the font is fitted to. The move afterwards shifts the
        // unit up or down without changing that width.
        r.Shrink(iScheme.N(S::KUnitInset), iScheme.N(S::KUnitInset));
        r.Move(0, iScheme.N(S::KUnitOffsetY));
        const char* text = iUnitText.PtrZ();
        int32_t size = 0;
        CSpriteFont* font = FitFont(text, iScheme.N(S::KUnitFontMax), 0, RectWidth(r), size);
        DrawText(text, r, unitFlags, font, unitColour);
    }
}

void CStatusBar::DrawSpeedingBackground() {
    // The highlight needs a certain position and the speed display switched on. The left layouts
    // call this after the section background and before their fields, so that it lies between the
    // two.
    if (iValues.iPositionUncertain || !iValues.iSpeeding || !iSettings.iShowSpeed) return;
    TRect r = iLeftRect;
    r.Shrink(iScheme.N(S::KSpeedingInset), iScheme.N(S::KSpeedingInset));
    iCanvas->FillRect(r, Colour(KColourSpeeding), GetMargin() + 256);
}

void CStatusBar::DrawIcon(const TRect& aRect, const CSprite* aIcon, int32_t aFlat) {
    if (!aIcon) return;
    if (aFlat) {
        // Both ends of the colour range are the same, so the icon comes out in a single colour.
        const int32_t c = Colour(KColourUncertain);
        iCanvas->SetColourise(c, c);
    }
    // The icon's own kept planes, else the next in turn.
    CKeptStretch* kept = nullptr;
    // The sprite's address is the key. An icon found again reuses its slot and does not advance
    // the turn.
    for (CKeptStretch& k : iKeptIcons)
        if (k.Sprite() == aIcon) kept = &k;
    if (!kept) {
        // The slots are replaced in a ring: after the last one the turn goes back to slot 0,
        // whichever icon was used most recently.
        kept = &iKeptIcons[iNextKeptIcon];
        iNextKeptIcon = (iNextKeptIcon + 1) % KKeptIcons;
    }
    kept->Draw(*iCanvas, aRect, aIcon);
    if (aFlat) iCanvas->ClearColourMap();
}

// ---- left section --------------------------------------------------------------------------

void CStatusBar::DrawLeftSection() {
    // The section numbers are cache slots: 0 right, 1 left, 2 centre. Two sections sharing a
    // number would throw out each other's background whenever their sizes differ.
    DrawSectionBackground(iLeftRect, 1);
    // One step every 125 ms. DrawLeftField takes the step modulo 12, so the animation repeats
    // after 1.5 seconds however often the bar is drawn.
    if (iValues.iCameraAnimation) iAnimation = int32_t(TickCountMs() / 125);
    const TRect s = Inset(iLeftRect);
    if (iSettings.iBottomBar) {
        // A narrowed section is tested first, so in the bottom bar it wins over the speed sign.
        if (iLeftNarrowedFlag) DrawLeftBottomNarrow(s);
        else if (CanShowSpeedSign()) DrawLeftBottomSign(s);
        else DrawLeftBottomWide(s);
    } else {
        if (CanShowSpeedSign()) DrawLeftSideSign(s);
        else DrawLeftSidePanels(s);
    }
}

void CStatusBar::DrawLeftBottomNarrow(TRect aSection) {
    // SubRect cuts the part out of the rectangle it is called on, so b is the lower half and
    // aSection keeps the upper one. Sides are 0 top, 1 bottom, 2 left and 3 right, and a negative
    // amount is a percentage. The order of the cuts therefore decides the arrangement in all these
    // layouts.
    TRect b = aSection.SubRect(1, -50);
    const int32_t* kinds = iSettings.iLeftKinds;
    const bool narrowVariant = iVariant == 1 || iVariant == 2;
    const bool sprite = iSettings.iHasCentreSprite != 0;
    // Without a unit column the unit shares the whole area with its value, one from the left and
    // the other from the right. The copy must follow the cut above, or the unit would be centred
    // on both lines.
    TRect u0 = aSection;
    if (narrowVariant || iSettings.iShowClock || sprite) {
        const bool clock = kinds[0] == KWendil || kinds[0] == KClock;
        u0 = aSection.SubRect(3, iScheme.N(clock ? S::KUnitWidthClock : S::KUnitWidth));
    }
    TRect u1 = b;
    // For these two kinds the second line gets no column of its own; the unit stays in the shared
    // area.
    if ((narrowVariant || sprite) && kinds[1] != KWendil && kinds[1] != KClock) u1 = b.SubRect(3, iScheme.N(S::KUnitWidth));
    DrawSpeedingBackground();
    DrawLeftField(0, aSection, u0);
    DrawLeftField(1, b, u1);
}

void CStatusBar::DrawLeftBottomSign(TRect aSection) {
    // The sign takes 48 percent of the width and the unit 40 percent of what is left. Of 200 that
    // is about 96 for the sign, 42 for the unit and 62 for the figure.
    const TRect a = aSection.SubRect(2, -48);
    const TRect v = aSection.SubRect(3, -40);
    DrawSpeedingBackground();
    DrawLeftField(1, aSection, v);
    DrawSpeedSign(a, 0);
}

void CStatusBar::DrawLeftBottomWide(TRect aSection) {
    TRect b = aSection.SubRect(1, -50);
    const TRect u0 = aSection.SubRect(3, iScheme.N(S::KUnitWidth));
    // The unit is already gone from the right, so this takes the figure's place next to it, and
    // what remains of aSection on the left holds the icon.
    const TRect v0 = aSection.SubRect(3, -iScheme.N(S::KIconColumn));
    // The lower line is halved, with field 1 in the right half q and field 2 in the left half b.
    TRect q = b.SubRect(3, -50);
    const TRect u1 = q.SubRect(3, iScheme.N(S::KUnitWidth));
    const TRect u2 = b.SubRect(3, iScheme.N(S::KUnitWidth));
    DrawSpeedingBackground();
    DrawIcon(RectCentred(aSection, iLeftIconSize), SectionIcon(1), 0);
    DrawLeftField(0, v0, u0);
    DrawLeftField(1, q, u1);
    DrawLeftField(2, b, u2);
}

void CStatusBar::DrawLeftSidePanels(TRect aSection) {
    // A third is cut from the bottom and then half of the rest from the top, which gives three
    // nearly equal rows: of 90, about 30 each.
    TRect b = aSection.SubRect(1, -33);
    TRect t = aSection.SubRect(0, -50);
    const TRect u2 = b.SubRect(3, iScheme.N(S::KUnitWidth));
    const TRect v2 = b.SubRect(3, -iScheme.N(S::KIconColumn));
    const TRect u1 = aSection.SubRect(3, iScheme.N(S::KUnitWidth));
    const TRect u0 = t.SubRect(3, iScheme.N(S::KUnitWidth));
    DrawSpeedingBackground();
    DrawIcon(RectCentred(b, iLeftIconSize), SectionIcon(1), 0);
    DrawLeftField(0, t, u0);
    DrawLeftField(1, aSection, u1);
    DrawLeftField(2, v2, u2);
}

void CStatusBar::DrawLeftSideSign(TRect aSection) {
    TRect b = aSection.SubRect(1, -45);
    // The sign is placed from this area's upper left corner and may be taller than the area, so
    // the percentage does not scale it.
    const TRect t = aSection.SubRect(0, -55);
    const TRect u = b.SubRect(3, -40);
    // 60 percent of what the unit left over, so about a quarter of the row stays free on the left.
    const TRect v = b.SubRect(3, -60);
    DrawSpeedingBackground();
    DrawLeftField(1, v, u);
    DrawSpeedSign(t, 1);
}

void CStatusBar::DrawLeftSidePlain(TRect aSection) {
    TRect b = aSection.SubRect(1, -33);
    TRect t = aSection.SubRect(0, -50);
    const TRect u2 = b.SubRect(3, iScheme.N(S::KUnitWidth));
    const TRect u1 = aSection.SubRect(3, iScheme.N(S::KUnitWidth));
    const TRect u0 = t.SubRect(3, iScheme.N(S::KUnitWidth));
    DrawSpeedingBackground();
    DrawLeftField(0, t, u0);
    DrawLeftField(1, aSection, u1);
    DrawLeftField(2, b, u2);
}

// aSide 0 the bottom bar's sign, 1 the side bar's.
void CStatusBar::DrawSpeedSign(const TRect& aArea, int32_t aSide) {
    // No sign without a known position or a positive limit; the area then shows the background
    // alone.
    if (!iValues.iPositionKnown || iValues.iSpeedLimit <= 0) return;
    const bool na = iValues.iNorthAmericanSign != 0, camera = iValues.iCameraLimit != 0;
    const CSprite* sign = Image(440, na ? (camera ? 34 : 38) : (camera ? 35 : 39));
    if (!sign) return;
    const TPoint size = sign->Size();
    TPoint at;
    if (aSide == 0) {
        // The bottom bar centres the sign in its area, the side bar uses the width of the whole
        // left section.
        at.x = aArea.left + (RectWidth(aArea) - size.x) / 2;
        at.y = aArea.top + (camera ? 0 : 5) - 25;
    } else {
        at.x = aArea.left + (RectWidth(iLeftRect) - size.x) / 2;
        at.y = aArea.top + (camera ? 0 : 4) - 5;
    }
    iCanvas->DrawSprite(at, sign, 1);
    const int32_t user = iEnvironment ? iEnvironment->Units().KilometresToUserUnits(iValues.iSpeedLimit, 1) : 0;
    char text[16];
    // Rounds to the nearest multiple of five, since a converted limit is seldom even: 31 gives 33
    // / 5 * 5 = 30, and 48 gives 50 / 5 * 5 = 50.
    std::snprintf(text, sizeof text, "%d", (user + 2) / 5 * 5);
    CSpriteFont* font = Font(camera ? 8 : 7);
    if (!font) return;
    const int32_t width = iCanvas->MeasureText(text, font);
    int32_t x = at.x + (size.x - width) / 2 + (aSide == 1 ? 1 : 0);
    // Half the font height is taken off the sign's middle to centre the figure, and the North
    // American sign has it 15 lower. With the sign at 100, height 60 and font height 20 that is
    // 100 + 30 + 15 - 10 = 135.
    int32_t y = at.y + size.y / 2 + (na ? 15 : aSide == 0 ? 0 : 1) - font->Height() / 2;
    if (!na) {
        // A figure that begins with 1 moves one pixel further left than others: in the bottom bar
        // 110 moves by 2 and 50 by 1.
        const bool one = text[0] == '1';
        x -= aSide == 0 ? (one ? 2 : 1) : (one ? 3 : 2);
        if (camera) y -= aSide == 0 ? 1 : 2;
    }
    iCanvas->SetColourise(0, 215);
    TTextExtent extent;
    iCanvas->DrawText(extent, 0, text, TRect(x, y, x + width + 2, y + font->Height() + 2), font);
    iCanvas->ClearColourMap();
}

// Fills the two shared text buffers for the kind of field and hands them to DrawTextItem. They are
// cleared first, so a kind without data does not show the text of the field before.
void CStatusBar::DrawLeftField(int32_t aIndex, TRect aValue, TRect aUnit) {
    iValueText.SetLength(0);
    iUnitText.SetLength(0);
    // The mask keeps the index within the four entries of the table.
    const int32_t kind = iSettings.iLeftKinds[aIndex & 3];
    const bool uncertain = iValues.iPositionUncertain != 0;
    const bool known = iValues.iPositionKnown != 0;
    CEnvironmentUnits* units = iEnvironment ? &iEnvironment->Units() : nullptr;
    auto clock = [&] {
        if (!iScreen) return;
        Tbuf<8> suffix;
        iScreen->FormatClockTime(iValueText, iValues.iTimeOfDay, iSettings.iClockFormat, &suffix);
        iUnitText.Copy(suffix);
        // Style 1, because the time of day does not depend on the position and keeps its colour
        // when that is uncertain.
        DrawTextItem(aValue, aUnit, 1, 0, 0);
    };
    auto text = [&](int32_t aNumber) { return iScreen ? iScreen->GetText(aNumber) : ""; };
    switch (kind) {
        case KClock: clock(); break;
        case KSpeed: {
            const int32_t speedUnit = SpeedUnitStringNumber(iSettings.iDistanceUnits == 0 ? 1 : 0);
            if (iValues.iCameraAnimation) {
                iUnitText.CopyZ(text(speedUnit));
                // The unit stays while the animation frame takes the place of the figure.
                DrawTextItem(aValue, aUnit, 3, 1, 0);
                if (const CSprite* frame = Image(196, iAnimation % 12)) {
                    const TPoint size = frame->Size();
                    iCanvas->DrawSprite(TPoint(aValue.right - 4 - size.x, aValue.top + (RectHeight(aValue) - size.y) / 2),
                                        frame, 1);
                }
                break;
            }
            int32_t underline = 0;
            // Marks that there is no speed to show. Standing still gives 0 and is shown as a
            // figure, while -1 leaves the unit alone.
            int32_t speed = -1;
            // The camera speed goes before the measured one and does not ask for a known position.
            // It is underlined to tell the two apart.
            if (iValues.iCameraSpeed > 0 && iValues.iCameraSpeedShown) {
                if (aIndex == 0 || aIndex == 3) aValue.Move(0, 3);
                speed = iValues.iCameraSpeed;
                underline = 1;
            } else if (known && !uncertain) {
                speed = iValues.iSpeed;
            }
            if (speed >= 0 && units) iValueText.Format("%d", int(units->KilometresToUserUnits(speed, 1)));
            iUnitText.CopyZ(text(speedUnit));
            DrawTextItem(aValue, aUnit, iValues.iSpeeding ? 4 : 3, 0, underline);
            break;
        }
        case KSpeedLimit: {
            if (iValues.iSpeedLimit <= 0) break;
            // For these languages the unit goes in front of the figure. With a value area of 60
            // and a unit area of 30 the value moves 28 to the right and the unit 60 to the left.
            if (iSettings.iLanguageId == 2069 || iSettings.iLanguageId == 2070) {
                const int32_t vw = RectWidth(aValue);
                aValue.Move(RectWidth(aUnit) - 2, 0);
                aUnit.Move(-vw, 0);
            }
            // Without the unit conversion the limit is used as it is stored. The rounding to five
            // is the same as on the sign.
            const int32_t user = units ? units->KilometresToUserUnits(iValues.iSpeedLimit, 1) : iValues.iSpeedLimit;
            iValueText.Format("%d", int((user + 2) / 5 * 5));
            iUnitText.CopyZ(text(KTextUnitMax));
            DrawTextItem(aValue, aUnit, iValues.iSpeeding && !uncertain ? 4 : 3, 0, 0);
            break;
        }
        case KSpeedWithLimit: {
            if (!known || uncertain || !units) break;
            iValueText.Format("%d", int(units->KilometresToUserUnits(iValues.iSpeed, 1)));
            if (iValues.iSpeedLimit > 0) {
                // The copy is needed because Format writes into the buffer the speed would be read
                // from.
                Tbuf<96> speed(iValueText);
                // The limit is not rounded to five here, so it can differ from the figure on the
                // sign.
                iValueText.Format("%s/%d", speed.PtrZ(), int(units->KilometresToUserUnits(iValues.iSpeedLimit, 1)));
            }
            int32_t size = 0;
            const char* t = iValueText.PtrZ();
            // Speed and limit form one centred text without a unit, so DrawTextItem is not used.
            CSpriteFont* font = FitFont(t, iScheme.N(S::KValueFontMax), 0, RectWidth(aValue), size);
            DrawText(t, aValue, KFlagsCentred, font, Colour(KColourValue));
            break;
        }
        case KWendil: {
            const int32_t m = iValues.iWendilMinutes;
            // With no difference there is nothing to report, and the field shows the clock if that
            // is switched on or stays empty.
            if (m == 0) {
                if (iSettings.iShowClock) clock();
                break;
            }
            const char sign = m > 0 ? '+' : '-';
            const int32_t a = std::abs(m);
            // Up to 60 minutes are shown as minutes, more as hours and minutes: 60 gives +60, 61
            // gives +1:01 and -75 gives -1:15.
            if (a <= 60) {
                iValueText.Format("%c%d", sign, int(a));
                iUnitText.CopyZ(text(KTextUnitMinutes));
            } else {
                iValueText.Format("%c%d:%02d", sign, int(a / 60), int(a % 60));
                iUnitText.CopyZ(text(KTextUnitHours));
            }
            DrawTextItem(aValue, aUnit, 5, 0, 0);
            break;
        }
        case KHeading: {
            iValueText.Format("%d", int(iValues.iHeading));
            iUnitText.AppendChar(0xBA);
            // The bound applies to the direction lookup; the figure above shows the heading as it
            // came.
            CompassAbbreviation(iUnitText, Bound(iValues.iHeading, 0, 359), -1);
            DrawTextItem(aValue, aUnit, 3, 0, 0);
            break;
        }
        default: break;
    }
}

// ---- right section -------------------------------------------------------------------------

void CStatusBar::DrawRightSection() {
    DrawSectionBackground(iRightRect, 0);
    // During replanning the right section keeps just its background, and the centre shows the
    // progress. This test precedes the route test, so the message about a missing route does not
    // appear meanwhile.
    if (iValues.iReplanPercent >= 1 && iValues.iReplanPercent <= 100) return;
    if (!iValues.iRouteActive) {
        DrawNoRoute();
        return;
    }
    const TRect s = Inset(iRightRect);
    if (iSettings.iBottomBar) {
        if (iRightNarrowed) DrawRightBottomNarrow(s);
        else DrawRightBottomWide(s);
    } else if (iSettings.iPanelShown) {
        DrawRightSidePlain(s);
    } else {
        DrawRightSidePanels(s);
    }
}

void CStatusBar::DrawRightBottomWide(TRect aSection) {
    // The cuts of the lower line run from right to left: unit 3, figure 3, then unit 2, with
    // figure 2 in what remains. Changing their order would swap the places.
    TRect b = aSection.SubRect(1, -50);
    const TRect u1 = aSection.SubRect(3, iScheme.N(S::KUnitWidthRightWide));
    const TRect v1 = aSection.SubRect(3, -iScheme.N(S::KIconColumn));
    const TRect u3 = b.SubRect(3, iScheme.N(S::KUnitWidthRightWide));
    const TRect v3 = b.SubRect(3, iScheme.N(S::KSecondUnitWidthRightWide));
    const TRect u2 = b.SubRect(3, iScheme.N(S::KUnitWidthClock));
    DrawIcon(RectCentred(aSection, iRightIconSize), SectionIcon(2), 0);
    DrawRightField(1, v1, u1);
    DrawRightField(2, b, u2);
    DrawRightField(3, v3, u3);
}

void CStatusBar::DrawRightBottomNarrow(TRect aSection) {
    TRect b = aSection.SubRect(1, -50);
    const TRect u1 = aSection.SubRect(3, iScheme.N(S::KUnitWidth));
    const TRect u2 = b.SubRect(3, iScheme.N(S::KUnitWidth));
    DrawRightField(1, aSection, u1);
    DrawRightField(2, b, u2);
}

void CStatusBar::DrawRightSidePanels(TRect aSection) {
    TRect b = aSection.SubRect(1, -33);
    TRect t = aSection.SubRect(0, -50);
    const TRect u3 = b.SubRect(3, iScheme.N(S::KUnitWidth));
    const TRect v3 = b.SubRect(3, iScheme.N(S::KUnitWidthThirdSide));
    const TRect u2 = aSection.SubRect(3, iScheme.N(S::KUnitWidth));
    const TRect u1 = t.SubRect(3, iScheme.N(S::KUnitWidth));
    TRect icon = RectCentred(b, iRightIconSize);
    // Both parts of field 3 have been cut from b, so the icon is centred in the remaining left end
    // and then shifted by the scheme's offset.
    icon.Move(iScheme.N(S::KRightIconOffset), 0);
    DrawIcon(icon, SectionIcon(2), 0);
    DrawRightField(1, t, u1);
    DrawRightField(2, aSection, u2);
    DrawRightField(3, v3, u3);
}

void CStatusBar::DrawRightSidePlain(TRect aSection) {
    TRect b = aSection.SubRect(1, -33);
    // Half of what is left after the bottom third, which makes this the middle row and aSection
    // the top one.
    TRect q = aSection.SubRect(1, -50);
    const TRect u3 = b.SubRect(3, iScheme.N(S::KUnitWidth));
    const TRect u2 = q.SubRect(3, iScheme.N(S::KUnitWidth));
    const TRect u1 = aSection.SubRect(3, iScheme.N(S::KUnitWidth));
    // The right layouts number their fields from 1, so they read entries 1 to 3 of the kinds.
    DrawRightField(1, aSection, u1);
    DrawRightField(2, q, u2);
    DrawRightField(3, b, u3);
}

void CStatusBar::DrawRightField(int32_t aIndex, const TRect& aValue, const TRect& aUnit) {
    // All three values at zero count as no data yet, and the field stays empty. One value other
    // than zero is enough to draw, even if the field shows another one.
    if (!iValues.iRouteActive || (!iValues.iArrivalTime && !iValues.iDistanceToGo && !iValues.iTimeToGo)) return;
    iValueText.SetLength(0);
    iUnitText.SetLength(0);
    switch (iSettings.iRightKinds[aIndex & 3]) {
        case KArrival: {
            if (!iScreen) return;
            Tbuf<8> suffix;
            // The arrival may fall on a later day, so whole days are taken off: 90000 seconds
            // become 3600, one o'clock.
            iScreen->FormatClockTime(iValueText, iValues.iArrivalTime % 86400, iSettings.iClockFormat, &suffix);
            iUnitText.Copy(suffix);
            break;
        }
        case KDistanceToGo: FormatDistanceTexts(iValues.iDistanceToGo, iValues.iSlowRoute); break;
        case KTimeToGo: {
            CTimeConversionSettings settings;
            settings.iMode = 2;
            Tbuf<32> unit;
            // Negative times become zero before the cast, which would otherwise turn them into
            // huge durations.
            FormatDuration(iValueText, uint32_t(std::max(0, iValues.iTimeToGo)), settings, &unit);
            iUnitText.Copy(unit);
            break;
        }
        default: return;
    }
    DrawTextItem(aValue, aUnit, 3, 0, 0);
}

void CStatusBar::DrawMessage(int32_t aTextId, const TRect& aRect) {
    const char* text = iScreen ? iScreen->GetText(aTextId) : nullptr;
    if (!text || !*text) return;
    TRect r = aRect;
    const int32_t inset = iScheme.N(S::KMessageInset);
    r.Shrink(inset, inset);
    // Word-wrapped: the font shrinks until the lines fit the height.
    CSpriteFont* font = nullptr;
    // Sizes without a font are skipped. If no size fits, the font of size 0 is left and the text
    // is drawn although it overflows.
    for (int32_t size = iScheme.N(S::KMessageFontMax); size >= 0; --size) {
        font = Font(size);
        if (!font) continue;
        TTextExtent extent;
        iCanvas->MeasureTextInBox(extent, text, RectWidth(r), RectHeight(r), font);
        if (!extent.iOverflow) break;
    }
    DrawText(text, r, KFlagsMessage, font, Colour(KColourValue));
}

void CStatusBar::DrawNoRoute() { DrawMessage(KTextNoRoute, iRightRect); }

// ---- centre section ------------------------------------------------------------------------

void CStatusBar::DrawCentreSection() {
    // The cases below are in order of priority and the first that applies fills the centre:
    // picture, replanning, writing instructions, route, no route.
    DrawSectionBackground(iCentreRect, 2);
    const CStatusBarValues& v = iValues;
    if (v.iCentreSprite) {
        const TRect at = RectCentred(iCentreRect, v.iCentreSprite->Size());
        iCanvas->DrawSprite(TPoint(at.left, at.top), v.iCentreSprite, 1);
        return;
    }
    // A percentage outside 1 to 100 means that no such work is running, so 0 shows no bar.
    if (v.iReplanPercent >= 1 && v.iReplanPercent <= 100) {
        DrawProgress(KTextReplanning, v.iReplanPercent);
        return;
    }
    if (v.iWritePercent >= 1 && v.iWritePercent <= 100) {
        DrawProgress(KTextWritingInstructions, v.iWritePercent);
        return;
    }
    if (v.iRouteActive) {
        if (!v.iPositionKnown) DrawGpsState();
        else if (v.iCoverageState != 0) {
            const int32_t blink = iEnvironment && iEnvironment->FlashMessage().iBlinkPhase == 1;
            // State 2 shows the message steadily, state 1 during one blink phase. In the other
            // phase the centre stays empty and no turn appears in between.
            if (v.iCoverageState == 2 || (v.iCoverageState == 1 && blink)) DrawMessage(KTextLowCoverage, iCentreRect);
        } else if (v.iTurnIconShown && v.iThenIconShown) DrawTurnPair();
        else if (v.iTurnIconShown) DrawTurn();
        else DrawCentreLogo();
        // The condition covers the cases in which neither turn method ran. Those two write their
        // own trace line.
        if (!v.iPositionKnown || v.iCoverageState != 0 || !v.iTurnIconShown) TraceTurn("none");
        return;
    }
    if (v.iPositionKnown) DrawCentreLogo();
    else DrawGpsState();
}

void CStatusBar::DrawGpsState() {
    const char* pattern = nullptr;
    Tbuf<256> text;
    CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
    auto t = [&](int32_t aNumber) { return iScreen ? iScreen->GetText(aNumber) : ""; };
    // Flight mode is asked first, because it explains the missing fix however long it has lasted.
    if (tracker && tracker->IsFlightMode()) {
        text.CopyZ(t(KTextFlightMode));
    } else if (iValues.iSecondsWithoutFix <= KGpsLostLimitSeconds) {
        pattern = t(KTextGpsLost);
        CTimeConversionSettings settings;
        settings.iMode = 2;
        Tbuf<32> duration, unit;
        FormatDuration(duration, uint32_t(std::max(0, iValues.iSecondsWithoutFix)), settings, &unit);
        duration.AppendChar(' ');
        duration.Append(unit);
        std::string s = pattern ? pattern : "";
        // The duration is put in by search and not through a format call, so other percent signs
        // in the translated text do no harm. A text without the mark is shown unchanged.
        const size_t at = s.find("%s");
        if (at != std::string::npos) s.replace(at, 2, Tbuf<64>(duration).PtrZ());
        text.CopyZ(s.c_str());
    } else {
        text.CopyZ(t(KTextWaitingForGps));
    }
    TRect r = iCentreRect;
    const int32_t inset = iScheme.N(S::KMessageInset);
    r.Shrink(inset, inset);
    const char* chars = text.PtrZ();
    CSpriteFont* font = nullptr;
    // Same search as in DrawMessage, but the lines are measured in balanced form and the resulting
    // height is compared here.
    for (int32_t size = iScheme.N(S::KMessageFontMax); size >= 0; --size) {
        font = Font(size);
        if (!font) continue;
        TTextExtent extent;
        iCanvas->MeasureTextBalanced(extent, chars, RectWidth(r), font);
        if (extent.iHeight <= RectHeight(r)) break;
    }
    DrawText(chars, r, KFlagsMessage, font, Colour(KColourValue));
}

void CStatusBar::DrawCentreLogo() {
    const int32_t v = iSettings.iLogoVariant != 0 ? 1 : 0;
    const TPoint room = iCentreRect.Size();
    if (iSettings.iBottomBar) {
        const CSprite* logo = Image(224, v);
        // The bottom bar's logo is used at its own size or not at all. If it does not fit, the
        // other set below is tried, and that one may be stretched.
        if (logo && logo->Width() <= room.x && logo->Height() <= room.y) {
            const TRect at = RectCentred(iCentreRect, logo->Size());
            iCanvas->DrawSprite(TPoint(at.left, at.top), logo, 1);
            return;
        }
    }
    const CSprite* logo = Image(225, v);
    if (!logo) return;
    if (logo->Width() <= room.x && logo->Height() <= room.y) {
        const TRect at = RectCentred(iCentreRect, logo->Size());
        iCanvas->DrawSprite(TPoint(at.left, at.top), logo, 1);
    } else {
        TRect r = iCentreRect;
        // The margin stays free, so the edge of the section's frame remains visible around a
        // stretched logo.
        r.Shrink(GetMargin(), GetMargin());
        iCanvas->DrawSpriteStretched(r, logo, 1, 0);
    }
}

namespace {
// A turn icon of the main pack.
const CSprite* MainPackSprite(CGameEnvironment* aEnvironment, int32_t aGroup, int32_t aIndex) {
    CResourceHandler* pack = aEnvironment ? aEnvironment->GetMainResourceHandler() : nullptr;
    // The group has to be loaded before its count can be asked, and the order of these tests
    // ensures it. A missing pack, a failed load or an index out of range gives null.
    if (!pack || pack->LoadGroup(aGroup) != 0 || aIndex < 0 || aIndex >= pack->ItemCount(aGroup)) return nullptr;
    const uint8_t* item = pack->GetItem(aGroup, aIndex);
    // The first byte tells the kind of item, and other kinds are refused. The callers do not free
    // the sprite.
    return item && item[0] == EPackItemSprite ? CSprite::FromBytes(item) : nullptr;
}
}  // namespace

// The centre, in the bottom band narrowed evenly to at most scheme 39.
TRect CStatusBar::TurnArea() const {
    TRect c = iCentreRect;
    if (iSettings.iBottomBar && RectWidth(c) > iScheme.N(S::KCentreMaxWidth)) {
        const int32_t cut = RectWidth(c) - iScheme.N(S::KCentreMaxWidth);
        // An odd cut puts the extra pixel on the right: width 205 with a maximum of 150 cuts 55,
        // 27 on the left and 28 on the right.
        c.left += cut / 2;
        c.right -= cut - cut / 2;
    }
    return c;
}

void CStatusBar::FormatDistanceTexts(int32_t aMetres, int32_t aSlowRoute) {
    CDistanceConversionSettings settings;
    settings.iUnitTextStyle = 2;
    settings.iCoarse = 1;
    settings.iMetric = iSettings.iDistanceUnits == 0 ? 1 : 0;
    settings.iTwentyFiveStep = aSlowRoute;
    settings.iLanguage = iSettings.iLanguageId;
    // The unit goes below or beside the figure in a font of its own, metres
    // and yards as well as kilometres and miles.
    settings.iTrimUnitText = 1;
    Tbuf<32> unit;
    FormatDistance(iValueText, aMetres, settings, nullptr, &unit);
    iUnitText.Copy(unit);
}

const CSprite* CStatusBar::SectionIcon(int32_t aIcon) {
    const bool newIcons = iEnvironment && iEnvironment->Features().IsEnabled(KFeatureNewIcons);
    if (aIcon == 1) return Image(newIcons ? 424 : 496, newIcons ? 4 : 63);
    return Image(newIcons ? 424 : 496, newIcons ? 3 : 53);
}

void CStatusBar::DrawTurn() {
    TRect c = TurnArea();
    // The icon column is cut off first, so the text is centred in the rest and not in the whole
    // centre. The band for the unit is then taken from the bottom.
    const TRect column = c.SubRect(2, iScheme.N(S::KTurnColumn));
    c.Shrink(iScheme.N(S::KTurnTextInset), 0);
    const TRect band = c.SubRect(1, iScheme.N(S::KTurnBandHeight));
    iValueText.SetLength(0);
    iUnitText.SetLength(0);
    if (iValues.iTurnDistance != 0) {
        // Distances below 10, negative ones included, are passed on as 10. Exactly zero shows the
        // icon without any text.
        FormatDistanceTexts(std::max(10, iValues.iTurnDistance), 0);
        DrawTextItem(c, band, 2, 0, 0);
    }
    TraceTurn(std::string("distance \"") + iValueText.PtrZ() + "\" \"" + iUnitText.PtrZ() + "\"");
    const CSprite* icon = MainPackSprite(iEnvironment, iValues.iTurnIconGroup, iValues.iTurnIconIndex);
    if (icon) DrawIcon(RectCentred(column, icon->Size()), icon, iValues.iPositionUncertain);
}

void CStatusBar::TraceTurn(const std::string& aShown) {
    // Drawing repeats with every frame, so a line is written when the shown turn changes.
    if (!iTrace || aShown == iTracedTurn) return;
    iTracedTurn = aShown;
    std::fprintf(stderr, "CStatusBar: turn %s\n", aShown.c_str());
}

void CStatusBar::DrawTurnPair() {
    TraceTurn("and then");
    TRect c = TurnArea();
    // Both outer columns are cut first, and the icon that joins the two turns goes into what
    // remains between them.
    const TRect left = c.SubRect(2, iScheme.N(S::KTurnColumn));
    const TRect right = c.SubRect(3, iScheme.N(S::KTurnColumn));
    c.Grow(iScheme.N(S::KFollowingGrowth), 0);
    const int32_t flat = iValues.iPositionUncertain;
    // Drawn before the two turn icons, so they lie on top where the icons overlap.
    if (const CSprite* then = MainPackSprite(iEnvironment, 182, 1)) DrawIcon(RectCentred(c, then->Size()), then, flat);
    if (const CSprite* turn = MainPackSprite(iEnvironment, iValues.iTurnIconGroup, iValues.iTurnIconIndex))
        DrawIcon(RectCentred(left, turn->Size()), turn, flat);
    if (const CSprite* next = MainPackSprite(iEnvironment, iValues.iThenIconGroup, iValues.iThenIconIndex))
        DrawIcon(RectCentred(right, next->Size()), next, flat);
}

void CStatusBar::DrawProgress(int32_t aTextId, int32_t aPercent) {
    // As in DrawPieces, the canvas is fetched here so that the progress can be drawn before the
    // first Draw.
    if (!iCanvas) iCanvas = iEnvironment ? iEnvironment->Screen() : nullptr;
    if (!iCanvas) return;
    TRect r = iCentreRect;
    r.Shrink(iScheme.N(S::KProgressInsetX), iScheme.N(S::KProgressInsetY));
    const TRect upper = r.SubRect(0, 0);
    const char* text = iScreen ? iScreen->GetText(aTextId) : nullptr;
    // A missing text leaves out the caption, but the bar is still drawn.
    if (text && *text) {
        int32_t size = 0;
        CSpriteFont* font = FitFont(text, iScheme.N(S::KMessageFontMax), 0, RectWidth(upper), size);
        DrawText(text, upper, KFlagsCentred, font, Colour(KColourValue));
    }
    DrawProgressBar(r, aPercent);
}

void CStatusBar::DrawProgressBar(const TRect& aRect, int32_t aPercent) {
    if (!iCanvas) iCanvas = iEnvironment ? iEnvironment->Screen() : nullptr;
    if (!iCanvas) return;
    TRect r = aRect;
    // The bar is built from outside in: a full area in the value colour, a smaller one in the
    // background colour that leaves a border, then the filled part on top.
    iCanvas->FillRect(r, Colour(KColourValue), iScheme.N(S::KProgressCorner));
    const int32_t inset = iScheme.N(S::KProgressFillInset);
    r.Shrink(inset, inset);
    iCanvas->FillRectRgb(r, GetBackgroundRgb(), 0);
    // Adding 50 rounds to the nearest pixel: 37 percent of 201 gives (7437 + 50) / 100 = 74. The
    // percentage is not limited here, so the caller has to keep it within 0 to 100.
    r.right = r.left + (RectWidth(r) * aPercent + 50) / 100;
    // Keeps a gap between the filled part and the border. It comes after the percentage, which
    // therefore refers to the full inner width.
    r.Shrink(inset, inset);
    iCanvas->FillRect(r, Colour(KColourValue), 0);
}
