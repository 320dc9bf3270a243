/*
 * Steps through the instructions of the current route, showing the map around one junction
 * together with its road name, arrow, distance and signpost. The shown index drives everything:
 * keys and taps change it through ShowIndex, which starts a new preview pass, while Draw paints
 * the controls, panel, arrows and sign for the same index. LoadCount is called again before each
 * preview and each Draw, so the index is checked against the route as it is then. Layout must have
 * placed the map hotspot before a preview can start, which is why Start runs Prepare first. The
 * index goes back to the opener in Finish.
 */
#include "screens/destination/places/RouteStepper.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "device/ModelRules.h"
#include "foundation/active/Errors.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/fonts/SpriteFont.h"
#include "guidance/InstructionIcon.h"
#include "guidance/InstructionList.h"
#include "render/renderer/MapRenderer.h"
#include "routing/route/Route.h"
#include "routing/route/SignText.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/places/PlaceCommon.h"
#include "tracking/GpsTracker.h"
#include "ui/generic/ListBrowser.h"
#include "view/TiltedProjection.h"

using destination::Text;

namespace {

constexpr int32_t KMaxSignItems = 8;
// Longest title in characters, the counter included; FormatTitle shortens the road name to keep to
// it.
constexpr int32_t KTitleLength = 255;
// Renderer phases from which ArrowsDue lets the paging arrows be drawn while a pass is still
// running, one for the flat view and one for the tilted view.
constexpr int32_t KFlatArrowPhase = 74;
constexpr int32_t KTiltedArrowPhase = 109;

// Roundabouts get a wider fit and a higher junction position in the tilted preview. Both ends
// count: 20 and 26 are roundabouts, 19 and 27 are not.
bool IsRoundabout(int32_t aType) { return aType >= 20 && aType <= 26; }

}  // namespace

CRouteStepper::CRouteStepper(CGameEnvironment* aEnvironment) : CLocationPreviewBaseGadget(aEnvironment, KLayoutKind) {
    iClassName = "CRouteStepper";
}

// Null without a route that has instructions, so callers test the result before using it.
CInstructionBase* CRouteStepper::Instructions() {
    if (!iEnvironment || !iEnvironment->HasRouteWithInstructions()) return nullptr;
    return iEnvironment->GetInstructions();
}

// Refreshes the count from the live route, giving 0 when there is no valid one. An index past the
// end falls back to the first instruction, not the last: index 9 on a new route of 5 becomes 0. A
// negative index is not caught here.
void CRouteStepper::LoadCount() {
    CInstructionBase* list = Instructions();
    const CRoute* route = iEnvironment ? iEnvironment->GetRoute() : nullptr;
    iCount = list && route && route->IsValid() ? list->Count() : 0;
    if (iIndex >= iCount) iIndex = 0;
}

// The parameter is the opener's integer, which gives the first index and takes the last one in
// Finish, so it must outlive the gadget. Without it the stepper opens at the instruction being
// driven, provided the tracker is in route state 2 and following, or else at the first.
void CRouteStepper::Start(void* aParameters) {
    iParam = static_cast<int32_t*>(aParameters);
    if (iParam) {
        iIndex = *iParam;
    } else {
        iIndex = 0;
        CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
        if (tracker && tracker->GetRouteState() == 2 && tracker->IsFollowingRoute())
            iIndex = tracker->GetCurrentInstructionIndex();
    }
    LoadCount();
    // LoadCount lets a negative index through, and it would reach the instruction list if it were
    // not raised to 0 here.
    if (iIndex < 0) iIndex = 0;
    if (iCount > 0 && iIndex > iCount - 1) iIndex = iCount - 1;
    // The order matters: Prepare chooses the view and lays out the map hotspot, and
    // StartPreviewDraw returns without drawing when that hotspot is absent.
    Prepare();
    RestartPreview();
    StartPreviewDraw();
}

// Takes the flat or tilted view from the settings each time it runs. The overlay is cleared last,
// so sign rectangles from an earlier preview do not carry over.
void CRouteStepper::Prepare() {
    iPerspectiveView = SettingsWord(places::KWordRoutePerspective) ? 1 : 0;
    iLarge = iPerspectiveView;
    CLocationPreviewBaseGadget::Prepare();
    Layout();
    PreviewOverlay().Clear();
}

// Cuts the canvas from the outside in: title bar, buttons and, on phone builds, the instruction
// panel each take their part of body, and the preview gets what is left. Moving LayoutPreview
// earlier would put the map under the others.
void CRouteStepper::Layout() {
    CTitledGadget::Layout();
    const int32_t w = iCanvas ? iCanvas->Width() : 0, h = iCanvas ? iCanvas->Height() : 0;
    // The band that holds the instruction's arrow is at least 48 high.
    int32_t& band = iBottomBarHeight;
    // Heights from 72 to 95 go up to at least 96 and, on canvases wider than 176, those below 48
    // go up to at least 48. The remainder by 8 is kept: 75 becomes 96 + 3 = 99, and 30 becomes 48
    // + 6 = 54.
    if (band >= 72 && band <= 95) band = 96 + band % 8;
    else if (w > 176 && band < 48) band = 48 + band % 8;
    SetTitle(-1, Text("StrFinished"), 0);
    SetExtraButtons(-1, -1);
    TRect body(0, 0, w, h);
    LayoutTitleBar(body, 1);
    LayoutBottomButtons(body);
    if (places::IsPhoneBuild(places::DeviceModel())) {
        // The panel takes the odd rows, so the preview's height stays a multiple of 8: a body of
        // 213 gives a panel of 5 + 32 = 37 and leaves 176.
        const int32_t height = RectHeight(body) % 8 + 32;
        TRect panel = body;
        panel.top = body.bottom - height;
        body.bottom = panel.top;
        AddHotspot(KPanel, panel, KHotspotPresent | KHotspotTouchable);
    }
    LayoutPreview(body);
    if (!LayoutPagingArrows(body, KArrows, 0)) {
        Invalidate();
        return;
    }
    // Hotspots 17 and 15 go together, as do 18 and 16 below; removing just one would leave its
    // partner behind.
    if (IsHotspotPresent(17)) {
        RemoveHotspot(17);
        RemoveHotspot(15);
    }
    if (IsHotspotPresent(18)) {
        RemoveHotspot(18);
        RemoveHotspot(16);
    }
    Invalidate();
}

// Appends the one-based counter to the road name. Only the name is shortened, so the counter is
// kept whole: for index 2 of 12 it is " (3/12)", 7 characters, which leaves 248 for the name.
void CRouteStepper::FormatTitle(const std::string& aRoad, int32_t aIndex, int32_t aCount, Tdes& aOut) {
    char counter[32];
    std::snprintf(counter, sizeof counter, " (%d/%d)", int(aIndex + 1), int(aCount));
    // The road's text (UTF-8 in the instruction list).
    Tbuf<1024> text;
    Tptr view;
    text.CopyFromUtf8(view, aRoad.c_str());
    const int32_t room = KTitleLength - int32_t(std::strlen(counter));
    if (text.Length() > room) text.SetLength(std::max(room, 0));
    aOut.Copy(text);
    aOut.Append(Tptr(counter));
}

// Splits a signpost into its direction and its destination lines. Entries of kind 2 are joined
// with "/" into the direction, and the others become items. Null or empty input leaves both
// results empty.
void CRouteStepper::SignpostItems(const char* aSignpost, std::string& aDirection, std::vector<std::string>& aItems) {
    aDirection.clear();
    aItems.clear();
    if (!aSignpost || !*aSignpost) return;
    int32_t position = 0;
    // The limit of 64 reads ends the loop even if the reader keeps reporting entries without
    // moving on.
    for (int32_t guard = 0; guard < 64; ++guard) {
        std::string item;
        int32_t kind = 0;
        const int32_t before = position;
        const int32_t read = SignText::NextEntry(aSignpost, position, item, kind, false);
        // The end is reached only when nothing was read and the position stood still; an empty
        // entry that moved the position is merely skipped.
        if (!read && position == before) break;
        if (item.empty()) continue;
        if (kind == 2) {
            if (!aDirection.empty()) aDirection += "/";
            aDirection += item;
            continue;
        }
        // An item is dropped when it contains a kept one or is contained in it, so the first one
        // read wins: after "Lyon", a later "Lyon Centre" is not added. Items beyond the eighth are
        // dropped too.
        bool taken = false;
        for (const std::string& kept : aItems)
            if (kept.find(item) != std::string::npos || item.find(kept) != std::string::npos) taken = true;
        if (!taken && int32_t(aItems.size()) < KMaxSignItems) aItems.push_back(item);
    }
}

// Distance from the previous instruction to this one, as the difference of their distances: 1250
// less 1000 gives 250. The first instruction has no predecessor and gives -1, as does a gap of 3
// or less; the panel then shows no distance.
int32_t CRouteStepper::PanelDistance() {
    CInstructionBase* list = Instructions();
    if (!list || iIndex < 1 || iIndex >= iCount) return -1;
    const int32_t d = list->GetInstructionDistance(iIndex, 0) - list->GetInstructionDistance(iIndex - 1, 0);
    return d > 3 ? d : -1;
}

// ---- the preview -------------------------------------------------------------------------------------

int32_t CRouteStepper::StartPreviewDraw() {
    ResetViewport();
    LoadCount();
    CInstructionBase* list = Instructions();
    const CRoute* route = iEnvironment ? iEnvironment->GetRoute() : nullptr;
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    if (iCount == 0 || !list || !route || !map || !iPreviewCanvas || !IsHotspotPresent(KMap)) return 0;
    TMapViewOptions& o = iOptions;
    o.iManoeuvreReference = iIndex;
    o.iRouteGeneration = route->GetGeneration();
    o.iLocation.Reset();
    o.iShowRoute = 1;
    o.iShowOneWayArrows = 1;
    o.iWaterTexture = IsFeatureEnabled(places::KFeatureRouteDisplay);
    o.iPerspectiveSmoothing = IsFeatureEnabled(places::KFeaturePoiDisplay);
    o.iNight = IsNightMode();
    const TInstruction& instruction = list->GetInstruction(iIndex);
    const int32_t heading = list->GetApproachHeading(iIndex);
    // Turns the map by the approach heading. The viewport counts in hundredths of the heading's
    // unit, so 90 is passed as 9000.
    iViewport.SetRotation(heading * 100);
    // The base scale: half the drawn width of the road the manoeuvre is on.
    const int32_t node = std::clamp(instruction.iNodeIndex, 0, route->NodeCount() - 1);
    const TRouteNodeInfo& info = route->Node(node);
    // The class byte holds two values, the low and the high four bits. The result is kept at 1 or
    // more because the scales below are multiples of it and must not be 0: a width of 12 gives 6,
    // a width of 1 gives 1.
    const int32_t base = std::max(1, map->GetRoadWidth(info.iClass & 0xF, info.iClass >> 4, info.iLineFlags & 1, 0) / 2);
    iBaseScale = base;
    const TPoint junction = list->GetInstructionPosition(iIndex, 1);
    TPoint extent;
    // GetInstructionExtent reports success as 0. An extent of (0, 0) counts as none, since there
    // is nothing to fit.
    const bool hasExtent = list->GetInstructionExtent(iIndex, extent, junction, heading, 1) == 0 &&
                           (extent.x != 0 || extent.y != 0);
    const TRect area = GetHotspot(KMap).Rect();
    const int32_t w = RectWidth(area), h = RectHeight(area);
    TPoint centre = junction;
    int32_t scale;
    if (iLarge) {
        o.iPerspective = 1;
        // A shift of 3 means screen points are in eighths of a pixel, hence the << 3 on the points
        // passed below. Changing one without the other would misplace the junction.
        iViewport.SetSubpixelShift(3);
        iViewport.SetScreenRect(TRect(0, 0, w, KPlaneRows));
        TakePerspective();
        // At roundabouts and at the last instruction the junction is placed 20 rows higher, which
        // leaves more of the map visible below it.
        const bool high = IsRoundabout(instruction.iType) || iIndex == iCount - 1;
        const int32_t down = high ? 190 : 210;
        CPerspective* perspective = iEnvironment->MapPerspective();
        // A zoom chosen by the user replaces the fitted scale; 0 means fit automatically. The flat
        // view follows the same rule.
        if (iZoom) {
            scale = iZoom * 16;
        } else if (hasExtent && perspective) {
            int32_t dx = extent.x, dy = extent.y;
            // A roundabout is fitted at twice its extent in both directions. For other manoeuvres
            // only the y extent counts, so a long sideways part does not shrink the view.
            if (IsRoundabout(instruction.iType)) dx *= 2, dy *= 2;
            else dx = 0;
            // Where the junction will appear on the plane.
            const TPoint anchor((w / 2) << 3, down << 3);
            scale = perspective->FindFittingScale(dx, dy, anchor, base, KMaxZoom * 4);
        } else {
            scale = base * 16;
        }
        // The junction sits horizontally centred, down the 240-row view.
        iViewport.SetScale(scale, &junction);
        TPoint world;
        // Finds the centre that puts the junction at row down, using the mirrored row. On a plane
        // of 240 rows with down at 210, row 30 lies 90 above the middle; centring the view there
        // moves the junction from the middle to 90 below it, row 210.
        iViewport.ScreenToWorldPrecise(world, TPoint((w / 2) << 3, (KPlaneRows - down) << 3));
        centre = world;
    } else {
        o.iPerspective = 0;
        iViewport.SetSubpixelShift(0);
        iViewport.SetScreenRect(TRect(0, 0, w, h));
        if (iZoom) {
            scale = iZoom * 16;
        } else {
            scale = base * 16;
            if (hasExtent && w > 0 && h > 0) {
                const int64_t shift = iViewport.ZoomLevel();
                // The factor 2.7 covers the extent on both sides of the centre, with 35 percent to
                // spare. With a zoom level of 4, an extent of 1000 gives 16000, then 43200; over
                // 320 pixels that needs a scale of 135, which replaces a base scale of 96.
                // Divisions round up so the edge is not cut off, and 64-bit arithmetic with the
                // INT32_MAX limit prevents overflow.
                const int64_t ex = (int64_t(std::abs(extent.x)) << shift) * 270 / 100;
                const int64_t ey = (int64_t(std::abs(extent.y)) << shift) * 270 / 100;
                scale = std::max({int64_t(scale), (ex + w - 1) / w, (ey + h - 1) / h}) > INT32_MAX
                            ? INT32_MAX
                            : int32_t(std::max({int64_t(scale), (ex + w - 1) / w, (ey + h - 1) / h}));
            }
        }
        // The extent is measured from the junction: the view centred there
        // shows it on every side.
        centre = junction;
    }
    SetCentreAndScale(centre, scale);
    iEnvironment->ColourSchemes().ApplyCurrentColourScheme();
    return BeginPreviewPass();
}

// ---- drawing ----------------------------------------------------------------------------------------

void CRouteStepper::Draw() {
    if (!iCanvas) return;
    LoadCount();
    SetTitleColourScheme(4);
    CInstructionBase* list = Instructions();
    if (iCount > 0 && list) {
        std::string road;
        list->GetRoadName(iIndex, road);
        Tbuf<300> title;
        FormatTitle(road, iIndex, iCount, title);
        // A positive shield region selects the message form that carries the region along with the
        // title; otherwise the title is shown as plain text.
        const int32_t region = places::ShieldRegion(iEnvironment, list->GetInstructionPosition(iIndex, 0));
        if (region > 0) SetPlaceMessage(title.PtrZ(), region);
        else SetMessageText(title.PtrZ());
    } else {
        SetMessageTextId(Text("StrRouteInstructions"));
    }
    HighlightHotspot(KHeading);
    const int32_t shown = DrawControls();
    if (IsHotspotPresent(KPanel)) {
        const TRect panel = GetHotspot(KPanel).Rect();
        DrawInstructionPanel(panel);
        iCanvas->DrawHLine(panel.left, panel.top, RectWidth(panel), MakeColour(102, 102, 204));
    }
    // Without instructions no preview pass starts, so a message box fills the map area instead.
    if (shown && iCount == 0) {
        TRect box = GetHotspot(KMap).Rect();
        DrawThemedBox(box, 4);
        box.Shrink(8, 8);
        const int32_t w = iCanvas->Width(), h = iCanvas->Height();
        const int32_t size = (w >= 480 && h >= 480) ? 9 : w >= 240 ? 8 : 5;
        iCanvas->FillRect(box, MakeColour(153, 204, 102), KFlatFill);
        SetTextColours(KIndexBlack, MakeColour(153, 204, 102));
        TTextExtent extent;
        DrawTextBox(extent, KTextCentre | KTextMiddle | KTextWrap, Tptr(GetText(Text("StrNoRoute"))), box, GetFont(size));
        ResetTextStyle();
    } else if (shown) {
        if (ArrowsDue()) DrawArrows();
        DrawSignpost();
    }
    CTitledGadget::Draw();
    ClearHotspotHighlights();
}

// Arrows may be drawn at once when no pass is running. During a pass they wait for the phase of
// the current view; a missing renderer counts as phase 0, so they keep waiting.
int32_t CRouteStepper::ArrowsDue() {
    if (!IsDrawing()) return 1;
    CMapRenderer* renderer = Renderer();
    const int32_t phase = renderer ? renderer->Phase() : 0;
    return phase >= (iLarge ? KTiltedArrowPhase : KFlatArrowPhase) ? 1 : 0;
}

void CRouteStepper::DrawArrows() { DrawPagingArrows(KArrows, KIndexWhite, 1); }

// Draws the sign at the top right of the map and records its rectangles, the sign in overlay slot
// 0 and the direction tab in slot 2.
void CRouteStepper::DrawSignpost() {
    CInstructionBase* list = Instructions();
    const CRoute* route = iEnvironment ? iEnvironment->GetRoute() : nullptr;
    TPreviewOverlay& overlay = PreviewOverlay();
    iSign = TRect();
    const int32_t node = list ? list->FindSignpostNode(iIndex) : -1;
    if (!route || node < 0 || node >= route->NodeCount() || !route->Node(node).iSignpost) {
        // With its minimum above its maximum, this rectangle covers no point, which marks both
        // slots as unused.
        overlay.iRects[0] = overlay.iRects[2] = TRect(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
        return;
    }
    std::string direction;
    std::vector<std::string> items;
    SignpostItems(route->Node(node).iSignpost, direction, items);
    if (direction.empty() && items.empty()) return;
    CData* map = iEnvironment->GetMapData();
    const TRect bounds = map ? map->MapBounds() : TRect();
    // The sign's colour is decided by the middle of the whole map, not by the junction, so it
    // stays the same along the route.
    const TPoint middle((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
    const bool green = map && (map->IsInTaiwan(middle) || (middle.x < -5000000 && middle.y > 1400000));
    const int32_t g = SettingsWord(places::KWordNight) ? 102 : 128;
    const int32_t colour = green ? MakeColour(0, g, 0) : MakeColour(0, 0, g);
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    int32_t largest = 4, smallest = 1;
    if (w <= 176) largest = 1, smallest = 0;
    else if ((w >= 480 && h >= 480) || (w == 640 && h == 320)) largest = 8, smallest = 5;
    else if (w > 479) largest = 5, smallest = 2;
    const TRect map3 = GetHotspot(KMap).Rect();
    const int32_t third = RectWidth(map3) / 3;
    struct TLine {
        Tbuf<256> iText;
        CSpriteFont* iFont;
        int32_t iWidth;
    };
    std::vector<TLine> lines;
    // Fits each line on its own to a third of the map's width, so a long name may get a smaller
    // font than its neighbours. This is why height is summed line by line.
    auto line = [&](const std::string& aText) {
        TLine l;
        Tptr view;
        l.iText.CopyFromUtf8(view, aText.c_str());
        l.iFont = FitFont(largest, smallest, third, l.iText.PtrZ(), l.iWidth);
        return l;
    };
    for (const std::string& item : items) lines.push_back(line(item));
    // A direction with no items becomes the sign's only line, and the tab further down is then
    // left out.
    if (lines.empty()) lines.push_back(line(direction));
    int32_t width = 0, height = 0;
    for (const TLine& l : lines) {
        width = std::max(width, l.iWidth);
        height += l.iFont ? l.iFont->Height() : 0;
    }
    const int32_t padX = w <= 176 ? 4 : 5, padY = w <= 176 ? 3 : 4;
    // The sign is anchored to the right edge and grows leftwards: text 80 wide with padding 5
    // makes 90, and wider canvases then move it 6 pixels in from the edge.
    TRect sign(map3.right - width - 2 * padX, map3.top, map3.right, map3.top + height + 2 * padY);
    if (w > 176) sign.Move(-6, 0);
    // The direction's tab on the sign's top-left, one size smaller.
    if (!direction.empty() && !items.empty()) {
        TLine tab = line(direction);
        CSpriteFont* font = GetFont(std::max(smallest, largest - 1));
        const int32_t tabWidth = font ? font->TextWidth(tab.iText.PtrZ()) : 0;
        const int32_t tabHeight = font ? font->Height() : 0;
        // Moves the sign down to make room for the tab, which then starts at the map's top edge. A
        // font height of 14 with padding 4 moves it by 22.
        sign.Move(0, tabHeight + 2 * padY);
        TRect t(sign.left, sign.top - tabHeight - 2 * padY, sign.left + tabWidth + 2 * padX, sign.top);
        iCanvas->FillRect(t, colour, KFlatFill);
        TRect frame = t;
        frame.Shrink(1, 1);
        iCanvas->DrawRect(frame, KIndexBlack, 0);
        frame.Shrink(w > 176 ? 1 : 0, w > 176 ? 1 : 0);
        SetTextColours(KIndexWhite, colour);
        TTextExtent extent;
        DrawTextLine(extent, KTextCentre | KTextMiddle, tab.iText, frame, font);
        overlay.iRects[2] = t;
    }
    iCanvas->FillRect(sign, colour, KFlatFill);
    TRect frame = sign;
    frame.Shrink(1, 1);
    iCanvas->DrawRect(frame, KIndexBlack, w > 176 ? 2 : 0);
    SetTextColours(KIndexWhite, colour);
    int32_t y = sign.top + padY;
    for (const TLine& l : lines) {
        const int32_t lh = l.iFont ? l.iFont->Height() : 0;
        TTextExtent extent;
        DrawTextLine(extent, KTextCentre | KTextMiddle, l.iText, TRect(sign.left, y, sign.right, y + lh), l.iFont);
        y += lh;
    }
    ResetTextStyle();
    overlay.iRects[0] = sign;
    iSign = sign;
}

// The title bar's area shows the instruction itself; the ordinary title bar returns when there is
// no instruction to show.
void CRouteStepper::DrawTitleBar(const TRect& aRect) {
    if (iCount == 0 || !Instructions()) {
        CLocationPreviewBaseGadget::DrawTitleBar(aRect);
        return;
    }
    DrawInstructionPanel(aRect);
}

// Draws the arrow and, beside it, the distance from the previous instruction. It serves both the
// title bar and the separate phone panel, so all sizes follow from the given rectangle.
void CRouteStepper::DrawInstructionPanel(const TRect& aRect) {
    CInstructionBase* list = Instructions();
    if (!list || iCount == 0 || !iCanvas) return;
    const TInstruction& instruction = list->GetInstruction(iIndex);
    CData* map = iEnvironment->GetMapData();
    const TPoint at = list->GetInstructionPosition(iIndex, 0);
    int32_t set = 0, frame = 0;
    const int32_t chinaOrTaiwan = map && (map->IsTaiwanMap() || map->IsChinaMap()) ? 1 : 0;
    const int32_t hasIcon = InstructionIcon(instruction, map ? map->IsLeftHandTraffic(at) : 0, chinaOrTaiwan, set, frame);
    const int32_t available = RectHeight(aRect);
    const int32_t boxSize = available >= 75 ? 96 : available > 43 ? 48 : 24;
    TRect box = AlignRect(aRect, TPoint(boxSize, boxSize), 4);
    // The box can be taller than the area, for instance 96 in a height of 80. Aligning the tops
    // lets the excess run out below and not above.
    if (box.top < aRect.top) box.Move(0, aRect.top - box.top);
    const int32_t background = HasThemeColour(0) ? GetThemeColour(0) : iTitleColour;
    iCanvas->FillRect(aRect, background, KFlatFill);
    if (hasIcon) {
        if (const CSprite* icon = GetImage(set, frame)) {
            const int32_t colour = HasThemeColour(135) ? GetThemeColour(135) : KIndexWhite;
            SetTextColours(colour, colour);
            iCanvas->DrawSpriteInRect(CentreRect(box, icon->Size().x > boxSize ? TPoint(boxSize, boxSize) : icon->Size()),
                                      icon, colour, 0);
            ResetTextStyle();
        }
    }
    const int32_t distance = PanelDistance();
    if (distance < 0) return;
    Tbuf<64> text;
    FormatDistance(text, distance, 2, nullptr);
    const TRect rest(box.right + 2, aRect.top, aRect.right, aRect.bottom);
    // Takes the largest font whose height and width fit. Size 0 is accepted without the test, so a
    // narrow area still gets its text when that font exists.
    for (int32_t size = 9; size >= 0; --size) {
        const CSpriteFont* font = GetFont(size);
        if (!font) continue;
        if (size > 0 && (font->Height() > RectHeight(rest) || font->TextWidth(text.PtrZ()) > RectWidth(rest))) continue;
        SetTextColours(HasThemeColour(136) ? GetThemeColour(136) : KIndexWhite, background);
        TTextExtent extent;
        DrawTextLine(extent, KTextCentre | KTextMiddle, text, rest, font);
        ResetTextStyle();
        break;
    }
}

// ---- keys and taps --------------------------------------------------------------------------------

void CRouteStepper::ShowIndex(int32_t aIndex, int32_t aTransition) {
    if (iCount <= 0 || aIndex == iIndex) return;
    iIndex = aIndex;
    if (IsHotspotPresent(KMap)) {
        const TPoint anchor = GetHotspot(KMap).Centre();
        StartTransition(aTransition, &anchor);
    }
    RestartPreview();
    StartPreviewDraw();
    Invalidate();
}

// Hands the index back before closing. Calling Close directly leaves the opener's value as it was.
void CRouteStepper::Finish() {
    if (iParam) *iParam = iIndex;
    Close();
}

// The code is adjusted for handedness first, and then the base class gets it; only what the base
// class does not take reaches the switch.
int32_t CRouteStepper::HandleCommand(int32_t aCode) {
    int32_t code = aCode;
    AdjustKeyForHandedness(code);
    if (CLocationPreviewBaseGadget::HandleCommand(code)) return 1;
    switch (code) {
        case 6:
        case 8:
        case 15:
        case 16:
        case 17:
        case KKeyInsert:
        case KKeyBack: Finish(); return 1;
        case KKeyEnd:
        case KKeyPageDown:
            if (iCount > 0) ShowIndex(iCount - 1, KTransitionNext);
            return 1;
        case KKeyHome:
        case KKeyPageUp:
            if (iCount > 0) ShowIndex(0, KTransitionPrevious);
            return 1;
        case KKeyLeft:
            // Adding iCount before the remainder keeps the result from going negative: from index
            // 0 of 12 this gives 11, so the steps wrap around at both ends.
            if (iCount > 0) ShowIndex((iIndex + iCount - 1) % iCount, KTransitionPrevious);
            return 1;
        case KKeyRight:
            if (iCount > 0) ShowIndex((iIndex + 1) % iCount, KTransitionNext);
            return 1;
        default: return 0;
    }
}

int32_t CRouteStepper::PointerUp(const TPoint& aPoint) {
    // The hotspot is looked up before the base class handles the release. Taps that TapPreview
    // takes end here; the buttons go through HandleCommand, so they act as the keys do.
    const int32_t hotspot = FindHotspotAt(aPoint, KHotspotTouchable);
    CTitledGadget::PointerUp(aPoint);
    if (hotspot < 0 || TapPreview(hotspot)) return hotspot;
    if (hotspot == KButton1) HandleCommand(KKeyBack);
    else if (hotspot == KRight) HandleCommand(KKeyRight);
    else if (hotspot == KLeft) HandleCommand(KKeyLeft);
    return hotspot;
}

void CRouteStepper::Close() {
    // The running preview pass is stopped before the base class closes the gadget.
    AbortPreview();
    CLocationPreviewBaseGadget::Close();
}

void CRouteStepper::DescribeStateForScript(CInfoForScript& aWriter) {
    CTitledGadget::DescribeStateForScript(aWriter);
    // The index is zero-based here, while the title counts from one.
    aWriter.WriteInt("InstructionIndex", iIndex);
    aWriter.WriteInt("InstructionCount", iCount);
    aWriter.WriteInt("PreviewScale", EffectiveScale());
}
