/*
 * Pages through a list of places, showing each with a preview map, its address and its telephone
 * number. Subclasses supply the items through LoadItems and the GetItem methods. StartPreviewDraw
 * first looks up the current item's address in LoadLocation, then fits the map and begins a pass;
 * the info area, the button texts and the choice of actions read the iLocation and iAddress left
 * by that lookup. Layout and Draw each have two forms, chosen by iPanelMode: a side panel with a
 * bar of four buttons, or an info area below the map.
 */
#include "screens/destination/steppers/Steppers.h"

#include <algorithm>
#include <cstdlib>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "app/settings/GameSettings.h"
#include "device/ModelRules.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/FixedMath.h"
#include "foundation/geometry/Headings.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/fonts/SpriteFont.h"
#include "render/renderer/MapRenderer.h"
#include "routing/route/Route.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/places/PlaceCommon.h"
#include "ui/generic/ListBrowser.h"
#include "view/TiltedProjection.h"

using destination::Text;

namespace {

constexpr int32_t KPhoneImages = 455;
// The row of the large view's 240-row plane that StartPreviewDraw moves to the middle.
constexpr int32_t KLargeViewTopRows = 40;

// Rounds up for values that are not negative: 7 by 2 gives 4. A divisor of zero or less gives 0,
// which leaves the maximum in StartPreviewDraw unaffected.
int32_t CeilDiv(int64_t aValue, int64_t aDivisor) {
    if (aDivisor <= 0) return 0;
    return int32_t((aValue + aDivisor - 1) / aDivisor);
}

}  // namespace

// ---- free functions ------------------------------------------------------------------------------

void FormatPhoneNumber(const Tdes& aNumber, Tdes& aOut, int32_t aUsaOrCanada) {
    // The '|' put in below marks the place for a line break. At most two characters are added to
    // the number, so aOut needs that much room beyond it.
    Tbuf<128> digits;
    for (int32_t i = 0; i < aNumber.Length() && digits.Length() < digits.MaxLength(); ++i) {
        const uint32_t c = aNumber.CharAt(i);
        // Spaces and control characters go everywhere. Dashes stay for the USA and Canada, where
        // they decide the break further down, and so they count in the length n.
        if (c <= ' ') continue;
        if (c == '-' && !aUsaOrCanada) continue;
        digits.AppendChar(c);
    }
    const int32_t n = digits.Length();
    aOut.Copy(digits);
    // The break comes before the last four characters: 5551234 becomes 555-|1234. With a dash of
    // its own, 555-1234 has length 8 and gets just the break after that dash.
    if (n == 7 || n == 8) {
        aOut.InsertChar(n - 4, '|');
        // A dash before the break, unless the number has one there.
        if (aOut.CharAt(n - 5) != '-') aOut.InsertChar(n - 4, '-');
    } else if (n >= 9) {
        // The break follows the last dash but one: 1-800-555-0100 becomes 1-800-|555-0100. A
        // number with fewer than two dashes stays whole.
        if (aUsaOrCanada) {
            int32_t last = -1, secondLast = -1;
            for (int32_t i = 0; i < n; ++i) {
                if (digits.CharAt(i) != '-') continue;
                secondLast = last;
                last = i;
            }
            if (secondLast >= 0) aOut.InsertChar(secondLast + 1, '|');
        } else {
            // Without dashes to go by, the last six characters are kept together: 0201234567
            // becomes 0201|234567.
            aOut.InsertChar(n - 6, '|');
        }
    }
    aOut.ZeroTerminate();
}

// Turns degrees and ten-thousandths of minutes, packed as degrees times 1000000 plus minutes, into
// hundred-thousandths of a degree. 52 degrees 22.5 minutes comes in as 52225000 and gives 5237500.
// Division and remainder both round towards zero, so a negative value keeps one sign in both
// parts.
int32_t ConvertDegreesMinutes(int32_t aValue) {
    const int32_t degrees = aValue / 1000000;
    int32_t minutes = aValue % 1000000;
    const int32_t sign = minutes < 0 ? -1 : 1;
    // Sixty minutes or more count as one full degree: 600002 plus the rounding 3, divided by 6,
    // gives exactly 100000.
    if (minutes * sign >= 600000) minutes = sign * 600002;
    return degrees * 100000 + (minutes + sign * 3) / 6;
}

void ConvertDegreesMinutes(TPoint& aPoint) {
    aPoint.x = ConvertDegreesMinutes(aPoint.x);
    aPoint.y = ConvertDegreesMinutes(aPoint.y);
}

// ---- the stepper ----------------------------------------------------------------------------------

CGenericStepper::CGenericStepper(CGameEnvironment* aEnvironment, int32_t aLayoutKind)
    : CLocationPreviewBaseGadget(aEnvironment, aLayoutKind) {}

// Tells whether the lookup in LoadLocation found something usable. Without it the screen offers
// Cancel in place of the choose button and shows the text for no location near the position.
bool CGenericStepper::IsResolvedPlace(const TLocation& aLocation) {
    const int32_t k = aLocation.iKind;
    return (k >= 1 && k <= 4) || k == 8;
}

// Size 5 needs 480 pixels both ways, or exactly 640 by 320. A screen of 480 by 272 therefore gets
// size 3.
int32_t CGenericStepper::FontSize() const {
    const int32_t w = iCanvas ? iCanvas->Width() : 0, h = iCanvas ? iCanvas->Height() : 0;
    if (w <= 176) return 1;
    if ((w >= 480 && h >= 480) || (w == 640 && h == 320)) return 5;
    return 3;
}

int32_t CGenericStepper::IsWideScreen() const {
    const int32_t w = iCanvas ? iCanvas->Width() : 0, h = iCanvas ? iCanvas->Height() : 0;
    // At least 480 wide and at least three to two: 480 by 320 just qualifies, 640 by 480 does not.
    // Wide screens get a lower info area without the contact line, and a title without the
    // distance.
    return w >= 480 && w * 2 >= h * 3 ? 1 : 0;
}

int32_t CGenericStepper::IsItemInUsaOrCanada() {
    TPoint point;
    GetItemPoint(point);
    return places::IsInUsaOrCanada(point);
}

void CGenericStepper::Prepare() {
    CLocationPreviewBaseGadget::Prepare();
    Layout();
    PreviewOverlay().Clear();
    // Forgets the last number, so that CallItem's test for a call already under way does not match
    // one dialled on an earlier visit.
    iLastDialled.SetLength(0);
}

// Each step takes its part from the rectangle the next one uses: title bar and buttons shorten the
// body, and the panel then narrows the area left for the map.
void CGenericStepper::LayoutPanelForm() {
    const int32_t w = iCanvas ? iCanvas->Width() : 0, h = iCanvas ? iCanvas->Height() : 0;
    TRect body(0, 0, w, h);
    LayoutTitleBar(body, 1);
    LayoutPanelButtons(body);
    AddHotspot(KBody, body, KHotspotPresent);
    TRect area = body;
    LayoutPanel(body, area);
    LayoutPreview(area);
    Invalidate();
}

void CGenericStepper::PlaceStepperPanel(CGenericStepperPanel& aPanel, CGenericStepperPanelSettings& aSettings,
                                        CGenericStepperPanelValues& aValues, const TRect& aBody, TRect& aMap,
                                        int32_t aPanelHotspot,
                                        const char* const aNames[CGenericStepperPanelSettings::KMaxButtons]) {
    // Set before the canvas test, so that without a canvas the map gets the whole body.
    aMap = aBody;
    if (!iCanvas) return;
    // The panel takes at most half of the body, so the map keeps the other half even on a narrow
    // screen.
    const int32_t width = std::min(::TPanelStyle::Of(aSettings.iStyle).PanelWidth(), (aBody.right - aBody.left) / 2);
    aSettings.Place(aSettings.iStyle, EPanelAbsolute, width, iCanvas->Height());
    // Place was given the full canvas height. These values then fit the panel between the title
    // bar and the button bar, at the right edge, and have to be set before the panel's own Layout.
    aSettings.iX = aBody.right - width;
    aSettings.iY = aBody.top;
    aSettings.iHeight = aBody.bottom - aBody.top;
    aSettings.iChanged = 1;
    aPanel.SetSettings(&aSettings);
    aPanel.SetValues(&aValues);
    aPanel.Layout();
    TRect outer;
    aPanel.GetRect(outer);
    AddHotspot(aPanelHotspot, outer, KHotspotPresent);
    for (int32_t i = 0; i < CGenericStepperPanelSettings::KMaxButtons; ++i) {
        // A button's command also serves as its hotspot number, so it must not clash with the
        // screen's own hotspots. A negative command marks an unused slot.
        const int32_t command = aSettings.iButtonCommand[i];
        TRect button;
        if (command >= 0 && aPanel.GetButtonRect(command, button))
            AddHotspot(command, button, KHotspotPresent | KHotspotTouchable, aNames ? aNames[i] : nullptr);
    }
    // The map ends where the panel begins. The limit keeps its width from turning negative if the
    // panel reaches past the body's left edge.
    aMap.right = std::max(aBody.left, outer.left);
}

void CGenericStepper::DrawPanelBar() {
    if (!iCanvas || !IsHotspotPresent(KPanelBar)) return;
    iCanvas->FillRect(GetHotspot(KPanelBar).Rect(), NearestColourIndex(204, 204, 204), KFlatFill);
    const int32_t choose = IsResolvedPlace(iLocation) ? GetChooseButtonText() : Text("StrCancel");
    // The order matches hotspots 33 to 36, which PointerUp maps to back, previous, next and
    // choose. LayoutPanelButtons may mirror the places on the screen, but the numbers keep their
    // meaning.
    const int32_t texts[4] = {Text("StrBack"), Text("StrSymbolPrevious"), Text("StrSymbolNext"), choose};
    const CSpriteFont* font = GetFont(TitleFontSize());
    for (int32_t i = 0; i < 4; ++i) {
        if (!IsHotspotPresent(33 + i)) continue;
        TRect button = GetHotspot(33 + i).Rect();
        button.Shrink(2, 2);
        // Previous and next only page with more than one item.
        const bool active = (i != 1 && i != 2) || iCount > 1;
        iCanvas->DrawRect(button, KIndexBlack, 0);
        SetTextColours(active ? KIndexBlack : NearestColourIndex(128, 128, 128), NearestColourIndex(204, 204, 204));
        const Tbuf<64> label(GetText(texts[i]));
        TTextExtent extent;
        DrawTextLine(extent, KTextCentre | KTextMiddle, label, button, font);
    }
    ResetTextStyle();
}

void CGenericStepper::Layout() {
    if (iPanelMode) {
        CTitledGadget::Layout();
        LayoutPanelForm();
        return;
    }
    CTitledGadget::Layout();
    const int32_t w = iCanvas ? iCanvas->Width() : 0, h = iCanvas ? iCanvas->Height() : 0;
    TRect body(0, 0, w, h);
    LayoutBottomButtons(body);
    LayoutTitleBar(body, 1);
    AddHotspot(KBody, body, KHotspotPresent);
    // The info area at the bottom of the body; the map above it.
    const CSpriteFont* font = GetFont(FontSize());
    const int32_t line = font ? font->Height() : 12;
    // With a line of 12 pixels the info area is 42 high, or 28 on a wide screen, where the contact
    // line is left out.
    int32_t info = IsWideScreen() ? 2 * line + 4 : 3 * line + 6;
    TRect area = body;
    TRect band = body;
    if (w <= 176) info -= 2;
    band.top = body.bottom - info;
    area.bottom = band.top;
    // The band moves down after the map's bottom edge was taken from it, so the map itself keeps
    // its height.
    if (w <= 176) band.Move(0, 1);
    AddHotspot(KInfo, band, KHotspotPresent);
    LayoutExtraHotspots(area);
    LayoutPreview(area);
    // Drops the hotspots of an earlier layout before the arrows are added again for the present
    // area.
    if (!PagingArrowsHidden()) for (int32_t side = 15; side <= 18; ++side) RemoveHotspot(side);
    LayoutPagingArrows(area, KArrows, KHotspotRepeatSlow);
    Invalidate();
}

void CGenericStepper::LayoutPanelButtons(TRect& aBody) {
    const CSpriteFont* font = GetFont(TitleFontSize());
    // At least 24 pixels: a bar of a small title font would be too low to
    // read its labels or to tap.
    const int32_t height = std::max(((font ? font->Height() : 16) + 2) / 8 * 8, 24);
    TRect bar = aBody;
    bar.top = aBody.bottom - height;
    aBody.bottom = bar.top;
    AddHotspot(KPanelBar, bar, KHotspotPresent);
    // Whole division: a bar of 321 pixels gives four buttons of 80, and the last column belongs to
    // none.
    const int32_t quarter = RectWidth(bar) / 4;
    const bool left = SettingsWord(places::KWordLeftHanded) != 0;
    for (int32_t i = 0; i < 4; ++i) {
        // For left-handed use the row is mirrored, so hotspot 33 goes to the rightmost quarter.
        const int32_t slot = left ? 3 - i : i;
        AddHotspot(33 + i, TRect(bar.left + slot * quarter, bar.top, bar.left + (slot + 1) * quarter, bar.bottom),
                   KHotspotPresent | KHotspotTouchable);
    }
}

void CGenericStepper::LoadLocation() {
    TPoint position;
    GetItemPosition(position);
    // Defaults for a subclass that gives no hints: heading 0, no second point and no distance,
    // which makes StartPreviewDraw use the plain base scale around the item.
    iHintHeading = 0;
    iHintPoint = position;
    iHintDistance = 0;
    GetPreviewHints(iHintHeading, position, iHintPoint, iHintDistance);
    // Both are emptied before the lookup, so that an item without a position, or a lookup that
    // fails, does not show the address of the item before it.
    iLocation.Reset();
    iAddress.SetLength(0);
    if (!iEnvironment || position == TPoint()) return;
    if (iEnvironment->ResolveLocation(iLocation, position, 0, 0, nullptr, 0, 0)) {
        iLocation.FormatAddress(iAddress, SettingsWord(destination::KWordAddressOrder) != 0, false);
    }
}

// Loads the list as well as testing it. The paging methods rely on this, since they divide by
// iCount right after.
int32_t CGenericStepper::HasItems() {
    LoadItems();
    return iCount != 0 ? 1 : 0;
}

// Returns 0 without beginning a pass when there are no items, canvas, map area or map data. The
// redraw then stays pending and PreviewUpdate calls again on the next frame, lookup included.
int32_t CGenericStepper::StartPreviewDraw() {
    LoadLocation();
    ResetViewport();
    if (!HasItems() || !iPreviewCanvas || !IsHotspotPresent(KMap)) return 0;
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    if (!map) return 0;
    TMapViewOptions& o = iOptions;
    if (const CRoute* route = iEnvironment->GetRoute()) o.iRouteGeneration = route->GetGeneration();
    o.iNight = IsNightMode();
    o.iWaterTexture = IsFeatureEnabled(places::KFeatureRouteDisplay);
    o.iPerspectiveSmoothing = IsFeatureEnabled(places::KFeaturePoiDisplay);
    o.iShowRoute = 1;
    o.iLocation.Reset();
    o.iRoadList.Reset();
    const int32_t base = GetBaseScale();
    iBaseScale = base;
    TPoint centre;
    GetItemPosition(centre);
    // The heading is in whole degrees and the viewport takes hundredths, so 90 becomes 9000.
    iViewport.SetRotation(iHintHeading * 100);
    // The second point's offset in the turned view.
    int32_t dx = 0, dy = 0;
    const int32_t d = iHintDistance;
    if (d > 0) {
        const int32_t b = MapBearing(iHintPoint, centre);
        // The difference is brought into the range above -180 up to 180: a bearing of 350 with
        // heading 10 gives 340, then -20.
        int32_t t = b - iHintHeading;
        while (t > 180) t -= 360;
        while (t <= -180) t += 360;
        // A full turn is 65536 units, so 90 degrees become 16384. The sine and cosine carry 15
        // fraction bits, which the shifts below remove; with t at 0 the whole distance falls on
        // dy.
        const int32_t angle = int32_t(int64_t(t + 90) * 65536 / 360);
        dx = int32_t((int64_t(d) * FixedCos(angle)) >> 15);
        dy = int32_t((int64_t(d) * FixedSin(angle)) >> 15);
        if (iLarge && t >= 91 && t <= 180) dy = -dy;
    }
    const TRect area = GetHotspot(KMap).Rect();
    const int32_t w = RectWidth(area), h = RectHeight(area);
    int32_t scale;
    if (iLarge) {
        o.iPerspective = 1;
        iViewport.SetSubpixelShift(3);
        iViewport.SetScreenRect(TRect(0, 0, w, KPlaneRows));
        // Taken here and not left to BeginPreviewPass, because the anchor point and the fitting
        // below depend on the perspective having the preview's size.
        TakePerspective();
        CPerspective* perspective = iEnvironment->MapPerspective();
        // A zoom chosen by the user comes first, then a scale that fits the second point, between
        // 4 * base and 3072, and last the base scale.
        if (iZoom) {
            scale = iZoom * 16;
        } else if (d > 0 && perspective) {
            TPoint anchor;
            perspective->GetAnchorPoint(anchor, 0);
            scale = perspective->FindFittingScale(dx, dy, anchor, 4 * base, 4 * KMaxZoom);
        } else {
            scale = base * 16;
        }
        // The scale has to be set before the conversion, which reads it. The world point at row 40
        // then becomes the centre, so the place itself moves 80 rows away from the middle of the
        // 240.
        iViewport.SetScale(scale, &centre);
        TPoint world;
        iViewport.ScreenToWorldPrecise(world, TPoint((w / 2) << 3, KLargeViewTopRows << 3));
        centre = world;
    } else {
        o.iPerspective = 0;
        iViewport.SetSubpixelShift(0);
        iViewport.SetScreenRect(TRect(0, 0, w, h));
        scale = iZoom ? iZoom * 8 : base * 8;
        if (d > 0 && w > 0 && h > 0) {
            const int64_t level = iViewport.ZoomLevel();
            const int64_t ax = int64_t(std::abs(dx)) << level, ay = int64_t(std::abs(dy)) << level;
            // Raises the scale until the second point fits, even over a chosen zoom. The factor
            // 2.7, where 2 would put the point right on the edge, leaves a margin. An offset of
            // 100 at level 6 is 6400; on a map 320 wide that needs 54. The 64-bit values keep the
            // shift and the product from overflowing.
            scale = std::max({scale, CeilDiv(ax * 27, int64_t(w) * 10), CeilDiv(ay * 27, int64_t(h) * 10)});
        }
    }
    SetCentreAndScale(centre, scale);
    // Runs after the standard options are set and before the pass begins, so a subclass can
    // override them.
    AdjustPreviewOptions(o);
    iEnvironment->ColourSchemes().ApplyColourScheme(IsNightMode(), SettingsWord(places::KWordDayScheme),
                                                    SettingsWord(places::KWordNightScheme));
    return BeginPreviewPass();
}

// ---- paging ---------------------------------------------------------------------------------------

void CGenericStepper::StartPaging(int32_t aTransition) {
    // The transition is centred on the map, so a layout without one pages with no transition.
    if (!IsHotspotPresent(KMap)) return;
    const TPoint anchor = GetHotspot(KMap).Centre();
    StartTransition(aTransition, &anchor);
}

void CGenericStepper::ShowFirstItem() {
    // No transition here, and nothing happens when the first item is already shown.
    if (iIndex > 0) ShowItem(0);
}

void CGenericStepper::ShowLastItem() {
    if (iIndex < iCount - 1) ShowItem(iCount - 1);
}

void CGenericStepper::ShowNextItem() {
    if (!HasItems()) return;
    StartPaging(KTransitionNext);
    // Wraps round: after the last of 5 items comes index 0.
    ShowItem((iIndex + 1) % iCount);
}

void CGenericStepper::ShowPreviousItem() {
    if (!HasItems()) return;
    StartPaging(KTransitionPrevious);
    // Adding iCount keeps the remainder from going negative: from index 0 of 5 it gives 4.
    ShowItem((iIndex + iCount - 1) % iCount);
}

// ---- calling ---------------------------------------------------------------------------------------

void CGenericStepper::CallItem() {
    // The checks run from the item outwards: number, flight mode, Bluetooth, hands-free setting,
    // connection. The first that fails flashes its reason and opens the details, and nothing is
    // dialled.
    if (!IsFeatureEnabled(places::KFeaturePhone)) return;
    Tbuf<256> name;
    Tbuf<256> number;
    GetItemName(iIndex, name);
    GetItemPhone(iIndex, number);
    if (number.Length() > KMaxPhone) number.SetLength(KMaxPhone);
    MPreviewPhone* phone = PreviewPhone();
    auto refuse = [this](int32_t aText) {
        FlashTextById(aText, destination::KFlashShort);
        ShowDetails();
    };
    if (number.Length() == 0) return refuse(GetNoPhoneText());
    if (SettingsWord(places::KWordFlightMode)) {
        Tbuf<256> text;
        FillText(Tptr(GetText(Text("StrFlightModeFeatureDisabled"))), Tptr(GetText(Text("StrBluetooth"))), text);
        ShowFlashMessage(text.PtrZ(), destination::KFlashShort);
        ShowDetails();
        return;
    }
    // With no phone set at all the user gets the same text as with Bluetooth turned off.
    if (!phone || !phone->IsBluetoothOn()) return refuse(Text("StrBTDisabled"));
    if (!SettingsWord(places::KWordHandsFree)) return refuse(Text("StrHandsfreeDisabled"));
    if (!phone->IsConnected()) return refuse(Text("StrPhoneMsgDisconnected2"));
    if (IsItemInUsaOrCanada()) {
        // The country's numbers are dialled without "+": ten digits get a leading 1.
        const int32_t plus = number.Locate('+');
        if (plus >= 0) number.Delete(plus, 1);
        int32_t digits = 0;
        // Counts digits alone, so dashes do not matter: 202-555-0100 has ten and becomes
        // 1202-555-0100, while +12025550100 has eleven and just loses its plus.
        for (int32_t i = 0; i < number.Length(); ++i) digits += number.CharAt(i) >= '0' && number.CharAt(i) <= '9';
        if (digits == 10) number.InsertChar(0, '1');
    }
    Tbuf<512> text(Tptr(GetText(Text("StrCalling"))));
    text.AppendChar(' ');
    text.Append(number);
    if (name.Length() > 0) {
        text.AppendChar(' ');
        text.Append(name);
    }
    // The number may be in a call already. Equal length and a match at position 0 together mean
    // equal numbers; the text is then flashed again without dialling twice.
    if (phone->HasCallAudio() && phone->ActiveCallCount() > 0 && number.Length() == iLastDialled.Length() &&
        number.Find(iLastDialled) == 0) {
        ShowFlashMessage(text.PtrZ(), destination::KFlashShort);
        return;
    }
    // Stored after the changes for the USA and Canada, so that the comparison above sees the same
    // form next time.
    iLastDialled.Copy(number);
    phone->Dial(number, text);
    phone->AddRecentCall(number, name);
    // The call can make the call button due, which LayoutPreview decides.
    Layout();
}

// ---- texts ------------------------------------------------------------------------------------------

int32_t CGenericStepper::GetChooseButtonText() {
    // Action 1 is dialling; MoveTitleFocus tests for the same value. An unlisted action gets the
    // general select text.
    switch (GetChooseAction()) {
        case 1: return Text("StrPhoneDialButton");
        case 2: return Text("StrNavigateLoc");
        case 3: return Text("StrWalkToLoc");
        case 4: return Text("StrEdit");
        case 5: return Text("StrDelete");
        default: return Text("StrSelect");
    }
}

int32_t CGenericStepper::GetNoPhoneText() { return Text("StrErrPoiNoPhone"); }

void CGenericStepper::GetTitleText(Tdes& aOut) {
    GetItemName(iIndex, aOut);
    if (IsWideScreen()) return;
    Tbuf<64> distance;
    FormatDistance(distance, GetItemDistance(iIndex), 2, nullptr);
    if (distance.Length() == 0) return;
    aOut.AppendChar(' ');
    aOut.Append(distance);
}

void CGenericStepper::UpdateTitleButtons() {
    // Reads iLocation as the last preview start left it, so the text can change from Cancel once
    // the place has been looked up. Draw therefore calls this each time.
    SetTitle(-1, IsResolvedPlace(iLocation) ? GetChooseButtonText() : Text("StrCancel"), 0);
    SetExtraButtons(Text("StrBack"), HasDetails(iIndex) ? Text("StrDetail") : -1);
}

void CGenericStepper::AddressLine(Tdes& aOut) {
    aOut.SetLength(0);
    if (!IsResolvedPlace(iLocation)) {
        aOut.CopyZ(GetText(Text("StrErrNoLocNearPosFound")));
        return;
    }
    // The street, the address when it says more, then the place.
    aOut.Copy(iLocation.iName);
    // Position 0 means that the address already begins with the name, and then it replaces the
    // name. "Mill Hall" with "High Street 4" gives "Mill Hall - High Street 4"; "High Street" with
    // "High Street 4" gives just the address.
    if (iAddress.Length() > 0 && iAddress.Find(iLocation.iName) != 0) {
        if (aOut.Length() > 0) aOut.Append(Tbuf<4>(" - "));
        aOut.Append(iAddress);
    } else if (iAddress.Length() > 0) {
        aOut.Copy(iAddress);
    }
    Tbuf<256> place;
    GetPlaceText(place);
    if (place.Length() > 0) {
        if (aOut.Length() > 0) aOut.Append(Tbuf<4>(", "));
        aOut.Append(place);
    }
}

void CGenericStepper::DrawInfoArea(const TRect& aRect) {
    if (!iCanvas) return;
    TRect area = aRect;
    if (HasBadge()) {
        // The badge takes the call area's width when there is one, so the two line up, and
        // otherwise twice the height of the band. The text gets what remains to its left.
        const int32_t width = IsHotspotPresent(KCallArea) ? RectWidth(GetHotspot(KCallArea).Rect()) : 2 * RectHeight(aRect);
        TRect badge = area;
        badge.left = area.right - width;
        area.right = badge.left;
        DrawBadge(badge);
    }
    // The screen's background, the theme's text colour on it (black on
    // white without a theme).
    const int32_t background = HasThemeColour(0) ? GetThemeColour(0) : KIndexWhite;
    iCanvas->FillRect(area, background, KFlatFill);
    SetTextColours(HasThemeColour(54) ? GetThemeColour(54) : KIndexBlack, background);
    const CSpriteFont* font = GetFont(FontSize());
    const int32_t line = font ? font->Height() : 12;
    TRect first(area.left + 2, area.top + 2, area.right - 2, area.top + 2 + line);
    Tbuf<600> text;
    AddressLine(text);
    // A region above 0 means that road numbers in the address can be drawn as shields. An
    // unresolved place has no usable point, so it gets plain text.
    const int32_t region = IsResolvedPlace(iLocation) ? places::ShieldRegion(iEnvironment, iLocation.iPoint) : 0;
    TTextExtent extent;
    if (region > 0) DrawTextWithRoadShields(text.PtrZ(), first, first.left, FontSize(), 1, region, 0);
    else DrawTextLine(extent, 0, text, first, font);
    if (IsResolvedPlace(iLocation) && !IsWideScreen()) {
        Tbuf<256> contact;
        GetContactText(contact);
        // Drops the plus as CallItem does, so the number shown agrees with the one dialled.
        if (IsItemInUsaOrCanada()) {
            const int32_t plus = contact.Locate('+');
            if (plus >= 0) contact.Delete(plus, 1);
        }
        TRect second = first;
        second.Move(0, line + 2);
        DrawTextLine(extent, 0, contact, second, font);
    }
    ResetTextStyle();
}

void CGenericStepper::DrawArrows() {
    // One item has nowhere to page to, so the images are left out; the touch areas stay laid out.
    if (iCount <= 1) return;
    DrawPagingArrows(KArrows, KIndexBlack, 0);
}

void CGenericStepper::DrawCallArea() {
    if (!IsHotspotPresent(KCallArea) || !iCanvas) return;
    const TRect area = GetHotspot(KCallArea).Rect();
    // A box of 45 by 30, centred at the top. With an area 100 wide it runs from 27 to 72.
    const TRect box(area.left + (RectWidth(area) - 45) / 2, area.top, area.left + (RectWidth(area) + 45) / 2, area.top + 30);
    if (const CSprite* phone = GetImage(KPhoneImages, 4)) iCanvas->DrawSpriteInRect(box, phone, -1, 0);
    Tbuf<128> number;
    GetItemPhone(iIndex, number);
    Tbuf<160> shown;
    if (number.Length() > 0) FormatPhoneNumber(number, shown, IsItemInUsaOrCanada());
    else shown.CopyZ(GetText(GetNoPhoneText()));
    const TRect text(area.left, box.bottom + 2, area.right, area.bottom);
    // Looks for the largest font that needs fewer than three lines, measuring without drawing.
    // Size 1 is drawn whatever it needs, so the text does not vanish when it is long.
    for (int32_t size = 8; size >= 1; --size) {
        TTextExtent measured;
        DrawTextBox(measured, KTextCentre | KTextWrap | KTextMeasureOnly, shown, text, GetFont(size));
        if (measured.iLineCount < 3 || size == 1) {
            TTextExtent drawn;
            DrawTextBox(drawn, KTextCentre | KTextWrap, shown, text, GetFont(size));
            break;
        }
    }
    HighlightHotspot(KBelowCall);
}

void CGenericStepper::Draw() {
    if (!iCanvas) return;
    BeforeDraw();
    // Loaded before the title and counter are built, because both read iIndex and iCount.
    LoadItems();
    if (iPanelMode) {
        // The counter is the panel's; the bar takes the bottom buttons' place.
        DrawControls();
        UpdateTitleButtons();
        DrawPanelBar();
        DrawPanel();
        CTitledGadget::Draw();
        ClearHotspotHighlights();
        return;
    }
    Tbuf<300> title;
    GetTitleText(title);
    if (iCount > 0) {
        Tbuf<64> counter;
        FillText(Tptr(GetText(Text("StrFmtItems"))), {iIndex + 1, iCount}, counter);
        title.AppendChar(' ');
        title.Append(counter);
    }
    // Cuts the end of the text, so with a very long name it is the counter that goes.
    if (title.Length() >= 255) title.SetLength(254);
    SetMessageText(title.PtrZ());
    HighlightHotspot(KHeading);
    // The map comes first because the arrows are drawn over it. The title and button texts are set
    // before the base class draws, and the highlights are cleared last, since DrawControls still
    // needs them.
    DrawControls();
    DrawCallArea();
    UpdateTitleButtons();
    if (IsHotspotPresent(KInfo)) DrawInfoArea(GetHotspot(KInfo).Rect());
    DrawArrows();
    CTitledGadget::Draw();
    ClearHotspotHighlights();
}

// ---- keys, taps and results -----------------------------------------------------------------------

int32_t CGenericStepper::HandleCommand(int32_t aCode) {
    // The base class goes first and keeps the select, up and down keys for size and zoom, which
    // leaves left, right, home and end for paging.
    if (CLocationPreviewBaseGadget::HandleCommand(aCode)) return 1;
    switch (aCode) {
        case 6:
        case 8:
        case 15:
        case 16:
        case KKeyBack: Back(); return 1;
        case KKeyEnd:
        case KKeyPageDown: ShowLastItem(); return 1;
        case KKeyHome:
        case KKeyPageUp: ShowFirstItem(); return 1;
        case 17:
        case KKeyInsert: ChooseItem(); return 1;
        case KKeyLeft: ShowPreviousItem(); return 1;
        case KKeyRight: ShowNextItem(); return 1;
        case 100:
            // Command 100 counts as handled even without the phone feature.
            if (IsFeatureEnabled(places::KFeaturePhone)) CallItem();
            return 1;
        default: return 0;
    }
}

int32_t CGenericStepper::PointerUp(const TPoint& aPoint) {
    // Looked up before the base class handles the release, so the answer comes from the layout
    // that the user tapped.
    const int32_t hotspot = FindHotspotAt(aPoint, KHotspotTouchable);
    CTitledGadget::PointerUp(aPoint);
    if (hotspot < 0) return hotspot;
    if (TapPreview(hotspot)) return hotspot;
    switch (hotspot) {
        // The cases pair the bottom buttons and arrows with hotspots 33 to 36 of the panel bar, so
        // both layouts lead to the same actions.
        case KButton1:
        case 36: ChooseItem(); break;
        case KButton2:
        case 33: Back(); break;
        case KButton3: OnInfo(); break;
        case KRight:
        case 35: ShowNextItem(); break;
        case KLeft:
        case 34: ShowPreviousItem(); break;
        case KCallArea: CallItem(); break;
        default: OnOtherHotspotTap(hotspot); break;
    }
    return hotspot;
}

void CGenericStepper::ChildResult(int32_t) { Layout(); }

void CGenericStepper::MoveTitleFocus(int32_t aDirection, int32_t) {
    Tbuf<128> phone;
    GetItemPhone(iIndex, phone);
    // The ring that the focus moves round. Entries that are not present or not usable are stepped
    // over.
    const int32_t order[] = {KButton2, KButton3, KButton1, KBelowCall, KRight, KLeft};
    auto usable = [&](int32_t aHotspot) {
        if (!IsHotspotPresent(aHotspot)) return false;
        if (aHotspot == KButton3) return phone.Length() > 0 && GetChooseAction() != 1;
        if (aHotspot == KBelowCall) return HasDetails(iIndex) != 0;
        return true;
    };
    constexpr int32_t n = int32_t(sizeof order / sizeof order[0]);
    // A pressed hotspot outside the ring counts as position 0, so moving forward then begins at
    // KButton3.
    int32_t at = 0;
    for (int32_t i = 0; i < n; ++i)
        if (order[i] == iPressedHotspot) at = i;
    for (int32_t step = 1; step <= n; ++step) {
        // The added n keeps a backward step in range: from 0 one step back gives 5, the left
        // arrow. The last step returns to the start, so a sole usable entry is pressed again.
        const int32_t next = order[((at + (aDirection < 0 ? -step : step)) % n + n) % n];
        if (usable(next)) {
            PressHotspot(next);
            return;
        }
    }
}

void CGenericStepper::DescribeStateForScript(CInfoForScript& aWriter) {
    CTitledGadget::DescribeStateForScript(aWriter);
    aWriter.WriteString("Body", "BODY");
    aWriter.WriteInt("PreviewScale", EffectiveScale());
    // Counted from 0, while the title's counter begins at 1.
    aWriter.WriteInt("ItemIndex", iIndex);
    aWriter.WriteInt("ItemCount", iCount);
}

// ---- the item stepper -------------------------------------------------------------------------------

void CGenericItemStepper::Start(void*) {
    // Sets the button texts before Prepare, whose Layout lays out the bottom buttons. The item's
    // place has not been looked up for this visit yet; Draw sets the texts again once it has.
    UpdateTitleButtons();
    Prepare();
}
