/*
 * Works out where the sections of the status bar lie and which figures fill them, resolves taps,
 * and confirms speeding over time. SetSettings stores the settings and runs Layout, which picks a
 * dimension scheme, sets the rectangles and on flags, and ends in ChooseLeftFields. GetItemRect,
 * HitTest and the size getters read that result, so they mean little before the first layout.
 * Layout measures the centre sprite held from the last SetValues, which does not lay out by
 * itself, so a new sprite must be handed over before the layout that should make room for it.
 */
#include "screens/drivingview/StatusBar.h"

#include <algorithm>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentLook.h"
#include "foundation/active/Active.h"
#include "device/PDDevice.h"
#include "graphics/canvas/Sprite.h"
#include "screens/drivingview/Rects.h"
#include "tracking/GpsTracker.h"
#include "ui/framework/GadgetTheme.h"
#include "ui/framework/TitledGadget.h"

namespace {

// Position is meaning here: N(k) reads entry k - 1, so KMargin (17) is the seventeenth number, 4.
// A list that is too short still compiles and ends in zeros, so keep all 45 entries when editing.
constexpr int32_t KNarrowNumbers[CSBDimensionScheme::KCount] = {
    66, 134, 66, 82, 50, 95, 95, 100, 100, 180, 10, 10, 2, 1, 2, 5, 4, 2, 0, 26, 16, 18, 40,
    42, 1, 1, -4, 50, 50, 2, 5, 19, 21, 22, 17, 2, 48, 6, 146, 15, 5, 0, 6, 3, 12};
constexpr int32_t KWideNumbers[CSBDimensionScheme::KCount] = {
    155, 155, 104, 104, 56, 108, 108, 127, 100, 180, 10, 10, 2, 1, 2, 5, 4, 0, 0, 32, 28, 24, 52,
    67, 1, 0, -4, 60, 60, 2, 5, 19, 21, 28, 21, 2, 48, 6, 146, 15, 5, 1, 8, 4, 14};

constexpr int32_t KNarrowScreenWidth = 320;
constexpr int32_t KModelNarrowVariant2 = 43;
constexpr int32_t KSignGroup = 440;
constexpr int32_t KSignFrame = 35;
constexpr int32_t KFeatureCameraSign = 262;
constexpr int32_t KWordClockField = 840;
constexpr int32_t KWordSpeedField = 842;
constexpr int32_t KWordMarginSwitch = 867;
constexpr int32_t KWordMarginOverride = 870;
constexpr int32_t KBackgroundColour = 120;

TRect FromEdges(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom) {
    return TRect(aLeft, aTop, aRight, aBottom);
}

}  // namespace

// ---- records -------------------------------------------------------------------------------

void CStatusBarValues::SetTurnIcon(int32_t aGroup, int32_t aIndex) {
    // ClearIcons drops just the shown flag, so group and index may be stale whenever the flag is
    // 0.
    iTurnIconShown = 1;
    iTurnIconGroup = aGroup;
    iTurnIconIndex = aIndex;
}

void CStatusBarValues::SetThenIcon(int32_t aGroup, int32_t aIndex) {
    iThenIconShown = 1;
    iThenIconGroup = aGroup;
    iThenIconIndex = aIndex;
}

// Taking the array by reference with its length makes the compiler reject a table declared with
// another size.
CSBDimensionScheme::CSBDimensionScheme(const int32_t (&aNumbers)[KCount]) {
    std::copy(std::begin(aNumbers), std::end(aNumbers), iNumbers);
}

const CSBDimensionScheme& CSBDimensionSchemeNarrow() {
    static const CSBDimensionScheme scheme(KNarrowNumbers);
    return scheme;
}

const CSBDimensionScheme& CSBDimensionSchemeWide() {
    static const CSBDimensionScheme scheme(KWideNumbers);
    return scheme;
}

// ---- the speeding check --------------------------------------------------------------------

int32_t TSpeedingCheck::Update(int32_t aSpeed, int32_t aThreshold, int64_t aNow) {
    // A single sample below the threshold drops even a confirmed state, and the full wait starts
    // again. A speed equal to the threshold counts as over.
    if (aThreshold <= 0 || aSpeed < aThreshold) {
        iState = 0;
    } else if (iState == 0) {
        // The first sample over the threshold just starts the clock. With a threshold of 50 and a
        // speed of 60 from time 1000, the answer is still 0 at 5999 and becomes 1 at 6000.
        iState = 1;
        iSince = aNow;
    } else if (iState == 1 && aNow - iSince >= KConfirmMs) {
        iState = 2;
    }
    return iState == 2 ? 1 : 0;
}

int32_t TSpeedingCheck::Update(CGpsTracker* aTracker, int32_t aThreshold) {
    // A missing tracker counts as speed 0, which clears the check for any positive threshold; a
    // threshold of 0 or less clears it anyway.
    return Update(aTracker ? aTracker->GetSpeed() : 0, aThreshold, TickCountMs());
}

TSpeedingCheck& SpeedingCheck(int32_t aWhich) {
    static TSpeedingCheck checks[2];
    static bool reset = false;
    if (!reset) {
        reset = true;
        checks[0].Reset();
        checks[1].Reset();
    }
    // Any value other than 0 selects the second check. The reference is to shared state, so
    // callers using the same check also share its timer.
    return checks[aWhich == 0 ? 0 : 1];
}

// ---- the bar -------------------------------------------------------------------------------

CStatusBar::CStatusBar(CGameEnvironment* aEnvironment)
    : iEnvironment(aEnvironment), iWide(CSBDimensionSchemeWide()), iNarrow(CSBDimensionSchemeNarrow()),
      iScheme(CSBDimensionSchemeWide()) {}

CStatusBar::~CStatusBar() {
    for (TBackground& b : iBackgrounds) {
        CSprite::Free(b.iColour);
        CSprite::Free(b.iAlpha);
    }
    // A picture handed over and never drawn would be lost otherwise.
    CSprite::Free(iValues.iCentreSprite);
}

void CStatusBar::SetValues(const CStatusBarValues& aValues) {
    // The pointer comparison lets a caller pass the same sprite again: freeing it then would leave
    // the new values pointing at a dead picture.
    if (iValues.iCentreSprite && iValues.iCentreSprite != aValues.iCentreSprite) CSprite::Free(iValues.iCentreSprite);
    iValues = aValues;
}

int32_t CStatusBar::SetSettings(const CStatusBarSettings& aSettings) {
    iSettings = aSettings;
    iBarWidth = RectWidth(iSettings.iArea);
    iBarHeight = RectHeight(iSettings.iArea);
    return Layout();
}

int32_t CStatusBar::CanShowSpeedSign() {
    if (!iEnvironment) return 0;
    // The margin field counts as on when its switch word is set and the override word is not;
    // either one alone decides nothing in the other direction.
    const bool margin = iEnvironment->SettingsWord(KWordMarginSwitch) && !iEnvironment->SettingsWord(KWordMarginOverride);
    return !iEnvironment->SettingsWord(KWordClockField) && !margin && iEnvironment->SettingsWord(KWordSpeedField) &&
                   iEnvironment->Features().IsEnabled(KFeatureCameraSign)
               ? 1
               : 0;
}

int32_t CStatusBar::Layout() {
    using S = CSBDimensionScheme;
    const CCanvas* screen = iEnvironment ? iEnvironment->Screen() : nullptr;
    // The scheme follows the width of the whole screen, not of the bar; the bar's own width stands
    // in when there is no canvas.
    const int32_t screenWidth = screen ? screen->Width() : iBarWidth;
    const bool wide = screenWidth > KNarrowScreenWidth;
    iScheme = wide ? iWide : iNarrow;
    // Variant 0 is every wide screen. The model is asked for on narrow screens alone, where it
    // separates variant 2 from variant 1.
    iVariant = wide ? 0 : (CPDDevice::Instance().ModelId() == KModelNarrowVariant2 ? 2 : 1);
    iLeftIconSize = TPoint(iScheme.N(S::KLeftIconWidth), iScheme.N(S::KLeftIconHeight));
    iRightIconSize = TPoint(iScheme.N(S::KRightIconWidth), iScheme.N(S::KRightIconHeight));

    const TRect& area = iSettings.iArea;
    const int32_t W = iBarWidth, H = iBarHeight;
    const int32_t margin = iScheme.N(S::KMargin);
    const bool bottom = iSettings.iBottomBar != 0;
    const CSprite* sprite = iValues.iCentreSprite;
    const int32_t sw = sprite ? sprite->Width() : 0;
    iBarRect = area;
    if (bottom) iBarRect.top = iBarRect.bottom - iScheme.N(S::KBarHeight);
    else iBarRect.left = iBarRect.right - iScheme.N(S::KSideWidth);
    iLeftOn = iRightOn = 1;
    iSignOn = iLeftNarrowedFlag = iRightNarrowed = 0;
    // The branches below write just the rectangles of sections that are present, so the old ones
    // must be cleared or a hidden section would keep its last position.
    iLeftRect = iSignRect = iCentreRect = iRightRect = iPanelRect = iSecondPanelRect = TRect();

    if (bottom) {
        int32_t lw = iScheme.N(S::KLeftWidthWide);
        if (iVariant != 0) {
            lw = iScheme.N(S::KLeftWidthNarrow);
            iLeftNarrowedFlag = 1;
        }
        int32_t rw = iScheme.N(S::KRightWidth);
        int32_t cw = W - lw - rw;
        // Room for the sprite plus a margin on both sides is won in steps: narrow both sections,
        // drop the right, then drop the left. With the wide scheme and a 480 pixel bar the centre
        // is 170, so sprites up to 162 fit at once; narrowing gives 272 (up to 264), dropping the
        // right gives 376 (up to 368), and beyond that the centre takes all 480.
        if (sprite && sw > cw - 2 * margin) {
            rw = iScheme.N(S::KRightWidthNarrowed);
            lw = iScheme.N(S::KLeftWidthNarrow);
            cw = W - rw - lw;
            iLeftNarrowedFlag = iRightNarrowed = 1;
            if (sw > cw - 2 * margin) {
                rw = 0;
                iRightOn = 0;
                cw = W - lw;
                if (sw > cw - 2 * margin) {
                    lw = 0;
                    iLeftOn = 0;
                    cw = W;
                }
            }
        }
        const int32_t x0 = area.left;
        if (cw > 0) iCentreRect = FromEdges(x0 + lw, iBarRect.top, x0 + W - rw, iBarRect.bottom);
        if (iLeftOn) iLeftRect = FromEdges(x0, iBarRect.top, x0 + lw, iBarRect.bottom);
        if (iRightOn) iRightRect = FromEdges(x0 + W - rw, iBarRect.top, x0 + W, iBarRect.bottom);
        if (iLeftOn && CanShowSpeedSign()) {
            const CSprite* sign = Image(KSignGroup, KSignFrame);
            const TPoint size = sign ? sign->Size() : TPoint();
            // The sign starts 25 pixels above the left section, so it sticks out of the bar and
            // overlaps the section's upper part.
            const TPoint at(iLeftRect.left + 5, iLeftRect.top - 25);
            iSignRect = RectAt(at, size);
            iSignOn = 1;
        }
    } else {
        const int32_t s6 = iScheme.N(S::KSideRightHeight), s7 = iScheme.N(S::KSideLeftHeight);
        const int32_t s8 = iScheme.N(S::KSideWidth);
        // The column is stacked with the right section on top, the left below it and the centre in
        // what remains. In the wide scheme a height of 272 leaves 272 - 108 - 108 = 56; with
        // nothing left over the centre stays empty.
        const int32_t ch = H - s6 - s7;
        // The upper two sections begin where the panel column ends. With a right edge of 480, a
        // width of 127 and a panel of 30, the bar starts at 353 and these sections at 383.
        const int32_t stripLeft = iBarRect.right + iSettings.iPanelWidth - s8;
        const int32_t top = area.top;
        if (s6 > 0) iRightRect = FromEdges(stripLeft, top, iBarRect.right, top + s6);
        else iRightOn = 0;
        if (s7 > 0) iLeftRect = FromEdges(stripLeft, top + s6, iBarRect.right, top + H - ch);
        else iLeftOn = 0;
        if (ch > 0) {
            iCentreRect = FromEdges(iBarRect.right - s8, top + H - ch, iBarRect.right, area.bottom);
            // A sprite too wide for the column pushes the centre's left edge out, first to the
            // sprite width of the scheme, then to the sprite plus four margins. In the wide scheme
            // that happens from 119 and from 172 pixels. iBarRect is not widened with it.
            if (sprite && sw >= RectWidth(iCentreRect) - 2 * margin) {
                iCentreRect.left = iBarRect.right - iScheme.N(S::KSideSpriteWidth);
                if (sw >= RectWidth(iCentreRect) - 2 * margin) iCentreRect.left = iBarRect.right - 4 * margin - sw;
            }
        }
    }
    if (iSettings.iPanelShown) {
        if (bottom) {
            iPanelRect = FromEdges(area.left + W - iSettings.iPanelWidth, area.top + iSettings.iPanelTop, iBarRect.right,
                                   area.top + H - RectHeight(iLeftRect));
        } else {
            iPanelRect = FromEdges(iBarRect.left, area.top + iSettings.iPanelTop, iBarRect.left + iSettings.iPanelWidth,
                                   iLeftRect.bottom);
        }
        // The second panel is built from the first one's right and top edges, so it exists only
        // when the first is shown.
        if (iSettings.iSecondPanelShown) {
            iSecondPanelRect = FromEdges(iPanelRect.right - iSettings.iSecondPanelWidth, area.top, iPanelRect.right,
                                         iPanelRect.top);
        }
    }
    iSettings.iRightKinds[0] = KEmptyEnd;
    // Each right figure has its own slot. A slot whose switch is off is not cleared here and keeps
    // the value that came with the settings, KEmpty by default.
    if (iSettings.iShowArrival) iSettings.iRightKinds[1] = KArrival;
    if (iSettings.iShowTimeToGo) iSettings.iRightKinds[2] = KTimeToGo;
    if (iSettings.iShowDistanceToGo) iSettings.iRightKinds[3] = KDistanceToGo;
    // Both words are inputs of ChooseLeftFields and must be written before the call below.
    iSettings.iLeftNarrowed = iLeftNarrowedFlag;
    iSettings.iHasCentreSprite = sprite ? 1 : 0;
    return ChooseLeftFields(iVariant);
}

int32_t CStatusBar::ChooseLeftFields(int32_t aVariant) {
    CStatusBarSettings& s = iSettings;
    int32_t* kinds = s.iLeftKinds;
    kinds[0] = kinds[1] = kinds[2] = KEmpty;
    // The last slot gets a different empty kind, so the search for a KEmpty slot further down
    // never offers it.
    kinds[3] = KEmptyEnd;
    int32_t n = 0;
    auto add = [&](int32_t aKind) {
        // Fields beyond the four slots are still counted but not stored, which keeps the write
        // inside the array.
        if (n < 4) kinds[n] = aKind;
        ++n;
    };
    if (aVariant != 2) {
        // A narrowed left section has room for speed and limit alone, so clock, minutes and
        // heading are skipped whatever their switches say.
        if (s.iLeftNarrowed && s.iBottomBar && s.iShowSpeed && s.iShowSpeedLimit) {
            kinds[0] = KSpeed;
            kinds[1] = KSpeedLimit;
            return 0;
        }
        // These two share one place, and iShowWendil wins when both are set.
        if (s.iShowWendil || s.iShowClock) add(s.iShowWendil ? KWendil : KClock);
        if (s.iShowSpeed) {
            if (aVariant == 1) {
                add(KSpeedWithLimit);
            } else {
                // In the side column a centre sprite costs the separate limit field its place; the
                // bottom bar keeps it.
                if (s.iShowSpeedLimit && (!s.iHasCentreSprite || s.iBottomBar)) add(KSpeedLimit);
                add(KSpeed);
            }
        }
    } else if (s.iShowSpeed) {
        add(KSpeed);
        if (s.iShowSpeedLimit) add(KSpeedLimit);
    }
    if (s.iShowHeading) {
        int32_t firstEmpty = -1;
        for (int32_t i = 0; i < 4 && firstEmpty < 0; ++i)
            if (kinds[i] == KEmpty) firstEmpty = i;
        // The heading only follows another field: if slot 0 is still empty it is not placed at
        // all.
        if (n < 3 && firstEmpty > 0) add(KHeading);
        ++n;
    }
    return n > 3 ? 1 : 0;
}

void CStatusBar::GetContentSize(TPoint& aOut) {
    const int32_t margin = GetMargin();
    aOut.x = iBarWidth - 2 * margin;
    // The wide scheme's bottom bar is 56 high with a margin of 4, so a 480 pixel bar gives 472 by
    // 48. In the side column the height is that of the centre section, which depends on the last
    // layout.
    aOut.y = iSettings.iBottomBar ? GetBarHeight() - 2 * margin : RectHeight(iCentreRect) - 2 * margin;
}

int32_t CStatusBar::GetBackgroundColour() { return Colour(KBackgroundColour); }

uint32_t CStatusBar::GetBackgroundRgb() {
    // The environment's look comes first, then the drawing screen's theme, then the built-in
    // palette with three bytes per colour. The fallback packs red into the high byte: 16, 32, 48
    // becomes 0x102030.
    if (CEnvironmentLook* look = iEnvironment ? iEnvironment->Look() : nullptr)
        return look->Theme().GetColourRgb(KBackgroundColour);
    if (iScreen && iScreen->Theme()) return iScreen->Theme()->GetColourRgb(KBackgroundColour);
    const uint8_t* rgb = DefaultPaletteRgb() + GetBackgroundColour() * 3;
    return uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
}

int32_t CStatusBar::GetItemRect(int32_t aItem, TRect& aOut) {
    switch (aItem) {
        case KLeft:
            if (!iLeftOn) return 0;
            aOut = iLeftRect;
            return 1;
        case KSign:
            if (!iSignOn) return 0;
            aOut = iSignRect;
            return 1;
        case KRight:
            if (!iRightOn) return 0;
            aOut = iRightRect;
            return 1;
        case KCentre: aOut = iCentreRect; return 1;
        case KPanel: aOut = iPanelRect; return 1;
        case KSecondPanel: aOut = iSecondPanelRect; return 1;
        // Answers for the item of the last HitTest. After a miss that item is 0, which returns 1
        // and leaves aOut untouched, so callers should initialise it. The comparison stops the
        // call from recursing without end.
        case KLastHit: return iLastHit == KLastHit ? 1 : GetItemRect(iLastHit, aOut);
        default: return 1;
    }
}

int32_t CStatusBar::HitTest(const TPoint& aPoint) {
    int32_t item = 0;
    // The order settles overlaps: where the sign covers the left section, the tap belongs to the
    // left. The second panel is not tested.
    if (iLeftOn && iLeftRect.Contains(aPoint)) item = KLeft;
    else if (iSignOn && iSettings.iBottomBar && iSignRect.Contains(aPoint)) item = KSign;
    else if (iCentreRect.Contains(aPoint)) item = KCentre;
    else if (iRightOn && iRightRect.Contains(aPoint)) item = KRight;
    else if (iSettings.iPanelShown && iPanelRect.Contains(aPoint)) item = KPanel;
    iLastHit = item;
    return item;
}

// ---- the component -------------------------------------------------------------------------

CStatusBar* CStatusBarComponent::Create() {
    // The old bar is deleted first, so pointers from earlier Get or Create calls are invalid
    // afterwards, and its settings and values do not carry over.
    Release();
    iBar = new CStatusBar(iEnvironment);
    return iBar;
}

void CStatusBarComponent::Release() {
    delete iBar;
    // Clearing the pointer lets Release run again, as in the destructor, and makes the next Get
    // build a new bar.
    iBar = nullptr;
}

CStatusBarComponent* CStatusBarComponent::Of(CGameEnvironment* aEnvironment) {
    if (!aEnvironment) return nullptr;
    // The cast gives null both for an empty slot and for a component of another type; in either
    // case a new one is made and registered.
    auto* component = dynamic_cast<CStatusBarComponent*>(aEnvironment->StatusBarComponent());
    if (!component) {
        component = new CStatusBarComponent(aEnvironment);
        if (component) aEnvironment->SetStatusBarComponent(component);
    }
    return component;
}
