// The driving view on the screen, in a fixed order: the bars and the
// next-instruction panel (unless the status bar takes their place), the map
// area with the vehicle, the map buttons and the signpost panel, then what
// lies over the map or beside it, the title bar and the volume slider. Draw
// never runs the renderer: it copies the picture Update had it draw. Large
// areas are painted only when their hotspot is marked for redraw, so a
// frame whose map pass is still running costs little. This file holds the
// sequence, the route bar and the road-name bar.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "DataCore/Database/spatial/Regions.h"
#include "DataCore/Database/views/ScreenMap.h"
#include "app/GameEnvironment.h"
#include "app/environment/PhoneOverlays.h"
#include "app/environment/EnvironmentLook.h"
#include "graphics/horizon/HorizonShader.h"
#include "app/settings/GameSettings.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/SpriteFont.h"
#include "guidance/InstructionList.h"
#include "routing/PlanningHandler.h"
#include "screens/drivingview/MovingMapGadget.h"
#include "screens/drivingview/Rects.h"
#include "tracking/GpsTracker.h"

namespace {

constexpr int32_t KFeatureStatusBar = 158;
constexpr int32_t KWordSidePanel = 847;
constexpr int32_t KWordRoomBesideName = 848;
constexpr int32_t KWordNight = 386;
constexpr int32_t KCornerFill = 0x100;

}  // namespace

// Every call builds the whole line, but it is printed only when it differs from the last one
// printed, so an unchanged situation gives one line however many frames it lasts. The arrow pair
// stays -1/-1 while no route is followed, and text beyond 511 characters is cut off.
void CMovingMapGadget::TraceGuidance(const TGuidanceFacts& aFacts) {
    int32_t set = -1, frame = -1;
    if (iFollowingRoute) GetInstructionIcon(aFacts.iInstruction, aFacts.iLeftHand, set, frame);
    char line[512];
    std::snprintf(line, sizeof line,
                  "CMovingMapGadget: guidance: following %d, instruction %d, type %d, arrow %d/%d, distance %d m, "
                  "shown %d m, road \"%s\", lanes %d, junction view %d, low coverage %d, scale %d, 2d %d, hidden %d",
                  int(iFollowingRoute), int(aFacts.iInstructionIndex), int(aFacts.iInstruction.iType), int(set),
                  int(frame), int(aFacts.iDistance), int(iShownDistance == INT32_MAX ? -1 : iShownDistance),
                  RoadNameUtf8().c_str(), int(IsLaneGuidanceShown()), int(IsComplexJunctionShown()),
                  int(iLowCoverageState), int(*GetActiveScale()), int(SettingsWord(659)), int(IsMapHidden()));
    if (iTracedGuidance == line) return;
    iTracedGuidance = line;
    std::fprintf(stderr, "%s\n", line);
}

// The result picks between drawing a road name with shields (1) and as plain text (0). Only the
// Taiwan test needs the screen map and loaded map data; without them the other two regions are
// still recognised from the point.
int32_t CMovingMapGadget::ShieldRegionAt(const TPoint& aPoint) {
    MScreenMap* map = iEnvironment ? iEnvironment->ScreenMap() : nullptr;
    const bool taiwan = map && iEnvironment->GetMapData() && map->IsInTaiwan(aPoint);
    return IsInNorthAmerica(aPoint) || IsInAustralia(aPoint) || taiwan ? 1 : 0;
}

int32_t CMovingMapGadget::ThemeColour(int32_t aNumber) {
    if (CEnvironmentLook* look = iEnvironment ? iEnvironment->Look() : nullptr) return look->Theme().GetColour(aNumber);
    return GetThemeColour(aNumber);
}

// Returns -1 for "no such colour". The mask drops the top byte, so a colour taken from the theme
// is never negative and cannot be mistaken for -1. Without a look only number 71 has an answer.
int32_t CMovingMapGadget::ThemeColourRgb(int32_t aNumber) {
    CEnvironmentLook* look = iEnvironment ? iEnvironment->Look() : nullptr;
    if (!look) return aNumber == 71 ? GetThemeColourRgb() : -1;
    return look->Theme().HasColour(aNumber) ? int32_t(look->Theme().GetColourRgb(aNumber) & 0xFFFFFF) : -1;
}

int32_t CMovingMapGadget::LineColour() { return ThemeColour(SettingsWord(KWordNight) ? 111 : 110); }

void CMovingMapGadget::Draw() {
    if (!iCanvas || !iEnvironment) return;
    // 1, 2.
    iWarningLimitShown = 0;
    CGpsTracker* tracker = Tracker();
    // Without a tracker iFixValid keeps its earlier value. The road-name bar reads it later in the
    // same frame.
    if (tracker) iFixValid = tracker->HasValidFix();
    // 3. With the display off nothing is drawn and every mark stays.
    if (!iEnvironment->IsDisplayOn()) return;
    // 5. A complex-junction view takes the side panel's room; when it ends
    // the layout comes back first and the next frame draws it.
    if (!IsPictureLaneShown()) {
        // The command stays in force while the junction view is shown. In the frame after it ends,
        // the return below leaves before ClearHotspotHighlights, so the marks survive and the next
        // frame paints the restored layout.
        if (IsComplexJunctionShown()) {
            SuspendWideLayoutForCommand(1);
        } else if (iCommandSuspension) {
            SuspendWideLayoutForCommand(0);
            return;
        }
    }
    // 6, 7.
    iBarTextColour = ThemeColour(109);
    // Both bar colours are members because DrawRouteBar and DrawRoadNameBar use them, so they must
    // be fetched before DrawBars runs.
    iBarOutlineColour = ThemeColour(113);
    CPlanningHandler* planner = iEnvironment->GetPlanningHandler();
    const bool planning = iPlanningShown && planner && planner->IsPlanningInForeground();
    const TGuidanceFacts facts = GatherGuidanceFacts();
    // Planning in the foreground counts as not following, even when the facts report a route. This
    // must be settled before DrawBars, which chooses the road-name rectangle and the name's source
    // by it, and before the signpost test further down.
    iFollowingRoute = !planning && facts.iFollowing ? 1 : 0;
    // 8.
    MScreenMap* screenMap = iEnvironment->ScreenMap();
    // The region under the centre of the map, not under the vehicle; it goes to the shield
    // drawing. Zero stands for no map data.
    iRegion = screenMap && iEnvironment->GetMapData() ? screenMap->GetRegionOfPoint(iViewport.Centre()) : 0;
    // 9.
    if (!IsFeatureEnabled(KFeatureStatusBar)) DrawBars(planning ? 1 : 0, facts);
    if (iTraceGuidance) TraceGuidance(facts);
    // 10.
    const THotspot& map = GetHotspot(KMap);
    // The signpost panel goes over a freshly painted map area and only between passes. While a
    // pass is running, none of these branches touches the sky's first rectangle, which is one of
    // the inputs recorded when the pass began.
    if (IsHotspotPresent(KMap) && (map.iFlags & KHotspotRedraw)) {
        DrawMapArea(facts);
        if (tracker && !IsComplexJunctionShown() && iFollowingRoute && !iMapPassRunning) DrawSignpostPanel(facts);
        else if (tracker && !iMapPassRunning) ResetSignpostRect();
    } else if (tracker && !iMapPassRunning) {
        ResetSignpostRect();
    }
    // 11.
    DrawOverlays();
    if (MPhoneCallOverlay* call = PhoneCallOverlayOf(iEnvironment); call && call->IsShown()) call->Draw(*this);
    // 12.
    ClearHotspotHighlights();
    // 13. The flash message's place, for the sky of the 3D view.
    CHorizonShader* sky = SkyPainter();
    if (sky) {
        const TFlashMessage& flash = iEnvironment->FlashMessage();
        // The inverted rectangle, with left and top at the maximum and right and bottom at the
        // minimum, contains no point and so stands for "no message". ResetSignpostRect uses the
        // same convention.
        sky->iViewRects[1] = flash.iText.Length() > 0 ? flash.iBox : TRect(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
    }
    // 15.
    if (iRedrawCountdown) --iRedrawCountdown;
}

// The shader belongs to the environment's look and is only borrowed here. The result is null
// without an environment or a look, so callers test it.
CHorizonShader* CMovingMapGadget::SkyPainter() {
    CEnvironmentLook* look = iEnvironment ? iEnvironment->Look() : nullptr;
    return look ? &look->HorizonShader() : nullptr;
}

void CMovingMapGadget::ResetSignpostRect() {
    if (CHorizonShader* sky = SkyPainter()) sky->iViewRects[0] = TRect(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
}

// ---- the bars ---------------------------------------------------------------------------------------------

void CMovingMapGadget::DrawBars(int32_t aPlanning, const TGuidanceFacts& aFacts) {
    const bool side = SettingsWord(KWordSidePanel) != 0;
    const int32_t line = LineColour();
    auto marked = [&](int32_t aIndex) { return HotspotHasFlags(aIndex, KHotspotPresent | KHotspotRedraw) != 0; };
    // 1. Floating panels stand on a fill in the line colour.
    if (iPanelCornerStyle) {
        // The one-pixel rectangle picks out what lies at the fill's top left corner. It comes
        // before barMarked and panelMarked are worked out, so a mark set here already counts in
        // this frame.
        HighlightHotspotsInRect(TRect(iCornerFillRect.left, iCornerFillRect.top, iCornerFillRect.left + 1,
                                      iCornerFillRect.top + 1));
        iCanvas->FillRect(iCornerFillRect, line, KCornerFill);
    }
    // The visible bar and its touch area are separate hotspots; a mark on either repaints the bar.
    // The panel works the same way.
    const bool barMarked = marked(KRouteBar) || marked(KBarTouch);
    const bool panelMarked = marked(KPanel) || marked(KPanelTouch);
    // 2.
    if (barMarked && IsHotspotPresent(KRouteBar)) DrawRouteBar(aPlanning);
    // 3.
    if (aPlanning && !side) DrawPlanningPanel(ThemeColour(112));
    // 4.
    if ((!aPlanning || side) && panelMarked) DrawInstructionPanel(aFacts);
    // 5.
    if (!iPanelCornerStyle) {
        // The edge lines come after the bar and panel have been filled, since a fill drawn later
        // could cover them.
        auto edges = [&](int32_t aIndex) {
            const THotspot& h = GetHotspot(aIndex);
            iCanvas->DrawHLine(h.iLeft, h.iTop, h.iRight - h.iLeft, line);
            iCanvas->DrawHLine(h.iLeft, h.iBottom, h.iRight - h.iLeft, line);
        };
        if (barMarked) edges(KRouteBar);
        if (panelMarked) edges(KPanel);
    }
    // 6.
    if (barMarked && IsHotspotPresent(KNextRoad)) DrawRoadNameBar(aFacts);
    // 7.
    if (barMarked && PressedHotspot() == KBarTouch) iCanvas->FillRectStippled(GetHotspot(KRouteBar).Rect(), 0);
    // The pressed look is laid over the finished panel, so it has to stay behind all the other
    // painting here.
    if (panelMarked && PressedHotspot() == KPanelTouch) iCanvas->FillRectStippled(GetHotspot(KPanel).Rect(), 0);
}

void CMovingMapGadget::DrawRouteBar(int32_t aPlanning) {
    const bool side = SettingsWord(KWordSidePanel) != 0;
    const int32_t line = LineColour();
    TRect r = GetHotspot(KRouteBar).Rect();
    TRect fill = r;
    // With a side panel the fill reaches one row below the bar, while the edges and the
    // flight-mode notice keep to the unextended rectangle.
    if (side) fill.bottom += 1;
    iCanvas->FillRect(fill, iBarTextColour, iPanelCornerStyle);
    if (!iPanelCornerStyle) {
        iCanvas->DrawHLine(r.left, r.top, RectWidth(r), line);
        if (!(aPlanning && !side)) iCanvas->DrawVLine(r.left, r.top, RectHeight(r), line);
    }
    CGpsTracker* tracker = Tracker();
    // The notice replaces the fields and the satellite indicator. A running replay is exempt and
    // shows the normal bar even in flight mode.
    if (tracker && tracker->IsFlightMode() && !tracker->IsReplayActive()) {
        DrawFlightModeNotice(r);
        return;
    }
    if (!aPlanning || side) DrawRouteBarFields();
    if (IsHotspotPresent(KCornerBox)) {
        TRect g = GetHotspot(KCornerBox).Rect();
        // A corner box that lies apart from the bar has not been covered by the bar's fill, so it
        // gets its own, leaving its top row as it is.
        if (!g.Intersects(r)) {
            TRect f = g;
            f.top += 1;
            iCanvas->FillRect(f, iBarTextColour, iPanelCornerStyle);
        }
        if (RectWidth(g) > 24 && iPanelCornerStyle && side) g.bottom -= 1;
        // Three cases reach the indicator: 0 without a tracker, -1 with a tracker but no valid
        // fix, and otherwise the satellites in use, for example 7.
        const int32_t satellites = !tracker ? 0 : tracker->HasValidFix() ? tracker->CountUsedSatellites() : -1;
        DrawGpsIndicator(satellites, g);
    }
}

// Shows the road of the next instruction while a route is followed, otherwise the title of the
// matched location. The rectangle is trimmed step by step first, because the font choice depends
// on the height that is left.
void CMovingMapGadget::DrawRoadNameBar(const TGuidanceFacts& aFacts) {
    const bool side = SettingsWord(KWordSidePanel) != 0;
    const int32_t line = LineColour();
    TRect r = GetHotspot(iFollowingRoute ? KNextRoad : KNextRoadFull).Rect();
    if (side || !iPanelCornerStyle) {
        if (iNarrowLayout) iCanvas->DrawHLine(r.left, r.top, RectWidth(r), line);
        // The top row is given up so that the fill below does not cover the line. This happens
        // even when the wide layout draws no line there.
        r.top += 1;
    }
    if (iPanelCornerStyle && side) {
        // The line colour goes down first, from the screen's left edge to the bottom of the clip.
        // Taking one column off the bar afterwards leaves that colour visible as a thin edge on
        // its right.
        iCanvas->FillRect(TRect(0, r.top, r.right, iCanvas->Clip().bottom), line, KCornerFill);
        r.right -= 1;
    }
    iCanvas->FillRect(r, iBarTextColour, iPanelCornerStyle);
    // Without a valid fix, or with an estimated position, the name is drawn with the outline
    // colour in place of 0, so it looks different from one backed by a fix.
    const bool estimated = aFacts.iEstimatedFlag || aFacts.iDeadReckoningActive;
    iCanvas->SetColourise(iBarTextColour, iFixValid && !estimated ? 0 : iBarOutlineColour);
    r.bottom -= 1;
    r.left += 2;
    int32_t f = iBarFieldsLarge ? iBarSmallFont : iBarFont;
    const int32_t slack = side ? 1 : 3;
    // Keeps 8 pixels free at the right, plus the traffic bar's width if there is one: a bar 20
    // wide takes 28 in all.
    if (side && SettingsWord(KWordRoomBesideName))
        r.right -= 8 + (IsHotspotPresent(KTrafficBar) ? GetHotspot(KTrafficBar).iRight - GetHotspot(KTrafficBar).iLeft : 0);
    auto height = [&](int32_t aSize) {
        CSpriteFont* font = GetFont(aSize);
        return font ? font->Height() : 0;
    };
    // At most one step down is tried, and font 0 is never left. With a height of 20 and a slack of
    // 3, a font 23 high steps down, while one 22 high stays and gains a row from the next line. A
    // missing font counts as height 0 and changes nothing.
    if (f > 0 && height(f) >= RectHeight(r) + slack) --f;
    if (height(f) >= RectHeight(r) + 1) r.top -= 1;
    // Cleared first, so no name from an earlier frame remains when neither branch below supplies
    // one.
    iRoadName.SetLength(0);
    CInstructions* list = iEnvironment->GetInstructions();
    if (iFollowingRoute && list) {
        std::string name;
        list->GetRoadName(aFacts.iInstructionIndex, name);
        // The list's texts are UTF-8; the bar draws the system's own text.
        Tptr converted;
        iRoadName.CopyFromUtf8(converted, name.c_str());
        TTextExtent extent;
        // Shields are decided by where the instruction lies, not by where the vehicle is, since
        // the name shown belongs to that place.
        if (ShieldRegionAt(list->GetInstructionPosition(aFacts.iInstructionIndex, 0)))
            DrawTextWithRoadShields(iRoadName.PtrZ(), r, 0, f, 1, iRegion, 0x10002);
        else
            iCanvas->DrawTextInRect(extent, KTextCentre, iRoadName, r, GetFont(f));
    } else if (iFixValid && aFacts.iMatched) {
        TLocation here;
        Tracker()->GetCachedLocation(here);
        iRoadName.Copy(here.iTitle);
        if (iRoadName.Length() > 0) {
            TTextExtent extent;
            if (ShieldRegionAt(here.iPoint)) DrawTextWithRoadShields(iRoadName.PtrZ(), r, 0, f, 1, iRegion, 0x10002);
            else iCanvas->DrawText(extent, KTextCentre, iRoadName.PtrZ(), r, GetFont(f));
        }
    }
    ResetTextStyle();
}
