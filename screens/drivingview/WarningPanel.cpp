#include "screens/drivingview/WarningPanel.h"

#include <algorithm>

#include "app/GameEnvironment.h"
#include "device/units/UnitConversion.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"
#include "screens/drivingview/Rects.h"
#include "ui/framework/Gadget.h"

namespace {

constexpr int32_t KFeatureServiceBackground = 229;
constexpr int32_t KFeatureDangerZonesOnly = 263;
constexpr int32_t KWordMetric = 812;
constexpr int32_t KTextThankYou = 2762;  // StrCamReportThankyou
constexpr int32_t KBlack = 215;
constexpr int32_t KGrey = 220;
constexpr int32_t KIconSide = 40;

// Frames by kind 0 to 12; other kinds show frame 14.
constexpr int32_t KKindFrames[] = {14, 17, 19, 23, 20, 16, 15, 22, 21, 12, 13, 18, 13};

}  // namespace

void CWarningPanelValues::Reset() {
    iShown = 0;
    iServiceFlag = 0;
    iKind = KKindNone;
    iDistance = 0;
    iPosition = TPoint();
    iStyle = KStyleWarning;
}

void CWarningPanelValues::CopyFrom(const CWarningPanelValues& aOther) {
    iShown = aOther.iShown;
    iServiceFlag = aOther.iServiceFlag;
    iKind = aOther.iKind;
    iDistance = aOther.iDistance;
    iPosition = aOther.iPosition;
    iStyle = aOther.iStyle;
}

int32_t CWarningPanelValues::KindFrame(int32_t aKind) {
    return aKind >= 0 && aKind < int32_t(sizeof KKindFrames / sizeof KKindFrames[0]) ? KKindFrames[aKind] : 14;
}

CWarningPanel::CWarningPanel() : iValueText(), iUnitBuffer() {}

void CWarningPanel::Draw(const TRect& aRect, CCanvas& aCanvas, CAnyGadget& aScreen) {
    if (!iShown) return;
    CGameEnvironment* environment = aScreen.Environment();
    const int32_t serviceLook = iServiceFlag && aScreen.IsFeatureEnabled(KFeatureServiceBackground);
    // In a danger-zone country every warning is a zone: no camera is named.
    int32_t kind = iKind;
    const bool inZoneCountry = iPosition != TPoint() && environment && environment->IsInZoneCountry(iPosition, 0);
    const bool dangerZone = kind == KKindDangerZone || aScreen.IsFeatureEnabled(KFeatureDangerZonesOnly) || inZoneCountry;
    if (dangerZone) kind = KKindDangerZone;
    const bool distanceShown = iDistance != 0 && kind != KKindDangerZone;

    // The background, opaque, gives the panel its width.
    const CSprite* background = aScreen.GetImage(KImageSet, dangerZone ? (serviceLook ? 33 : 31) : (serviceLook ? 32 : 30));
    TRect r = aRect;
    if (background && background != PlaceholderSprite()) {
        aCanvas.DrawSprite(TPoint(r.left, r.top), background, 0);
        r.right = r.left + background->Width();
    }
    const int32_t backgroundWidth = RectWidth(r);

    int32_t frame = 1;
    switch (iStyle) {
        case KStyleWarning: frame = KindFrame(kind); break;
        case KStyleReported: frame = dangerZone ? 4 : 24; break;
        case KStyleConfirmed: frame = 26; break;
        case KStyleDenied: frame = 28; break;
        default: break;
    }
    // The icon box is 40 x 40 whatever the icon's own size.
    TRect box = RectCentred(r, TPoint(KIconSide, KIconSide));
    box.Move(0, -4);
    const CSprite* icon = aScreen.GetImage(KImageSet, frame);
    if (icon && icon != PlaceholderSprite()) aCanvas.DrawSprite(TPoint(box.left, box.top), icon, 1);
    if (iDistance != 0) aCanvas.DrawHLine(r.left, box.bottom - 4, backgroundWidth, KGrey);
    r.top = box.bottom;

    TTextExtent extent;
    if (iStyle != KStyleWarning) {
        // The thank-you in lines of the panel's width, below the icon even
        // where they reach past the panel (a panel's width holds a word or two).
        Tptr text(aScreen.GetText(KTextThankYou));
        const CSpriteFont* font = aScreen.GetFont(2);
        TRect lines = r;
        lines.bottom = std::max(r.bottom, r.top + 4 * ((font ? font->Height() : 10) + 1));
        aCanvas.SetColourise(KBlack, 0);
        aCanvas.DrawTextInRect(extent, KTextCentre | KTextWrap, text, lines, font);
        aCanvas.ClearColourMap();
        return;
    }
    if (!distanceShown) return;
    // Short unit names in their own buffer, fine rounding.
    CDistanceConversionSettings settings;
    settings.iUnitTextStyle = 2;
    settings.iCoarse = 0;
    settings.iTwentyFiveStep = 0;  // no map of this build names the yard-and-25 unit code
    settings.iSmallImperial = environment ? environment->Units().GetDistanceUnitMode() : 0;
    settings.iMetric = aScreen.SettingsWord(KWordMetric) ? 1 : 0;
    settings.iTrimUnitText = 1;
    Tbuf<32> unit;
    FormatDistance(iValueText, iDistance, settings, nullptr, &unit);
    unit.CopyToBuffer(iUnitText, int32_t(sizeof iUnitText));
    iUnitBuffer.CopyZ(iUnitText);
    iValueText.Append(iUnitBuffer);
    // One line under the icon, as tall as the font even where the panel
    // ends sooner.
    const CSpriteFont* font = aScreen.GetFont(4);
    TRect line = r;
    line.bottom = std::max(r.bottom, r.top + (font ? font->Height() : 12) + 1);
    aCanvas.SetColourise(KBlack, KGrey);
    aCanvas.DrawTextInRect(extent, KTextCentre, iValueText, line, font);
    aCanvas.ClearColourMap();
}
