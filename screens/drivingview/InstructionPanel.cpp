// The next-instruction panel: what the driver must do next, as the arrow of
// the manoeuvre (with a small second arrow when another follows at once),
// the distance to it as a large number over its unit, or the lane panel
// while lanes are shown; without a route or a position a short message
// about the GPS or the route; for a while after the vehicle leaves the area
// the map covers well, the low-coverage notice. Also what the drawing reads
// of the tracker's guidance in one frame.
#include <algorithm>
#include <cstring>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/spatial/Regions.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/PDDevice.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"
#include "guidance/InstructionIcon.h"
#include "guidance/InstructionList.h"
#include "guidance/lanes/LaneInfoController.h"
#include "routing/PlanningHandler.h"
#include "routing/route/Route.h"
#include "screens/drivingview/MovingMapGadget.h"
#include "screens/drivingview/Rects.h"
#include "tracking/GpsTracker.h"
#include "tracking/matcher/MapMatcher.h"

namespace {

// Drawing starts from a snapshot of guidance facts, taken from the tracker, route and planner or
// from an override set beforehand, so the panel methods do not ask the tracker again. The panel
// paints its background, moves the low-coverage notice on, and then takes the first case that
// applies: that notice, a text message, the lane panel, or the arrow followed by the chained arrow
// or the distance. Each earlier case returns, so the order of the tests is the order of priority.
// Between frames the gadget remembers the last accepted distance and the notice's state, while the
// low-coverage flag is one for the whole process.
constexpr int32_t KWordSidePanel = 847;
constexpr int32_t KWordMetric = 812;
constexpr int32_t KTextLowCoverage = 4627;  // StrLowCoverage
constexpr int32_t KTextGpsLost = 123;       // StrMsgGpsLost
constexpr int32_t KTextWaitingForGps = 87;  // StrWaitingForGpsSignal
constexpr int32_t KTextPoorGps = 159;       // StrErrPoorGpsShort
constexpr int32_t KTextNoRoute = 105;       // StrNoRoute
// The notice alternates between a blinking phase of 3 seconds and a steady one of 300 seconds, as
// long as the flag stays set.
constexpr int64_t KNoticeBlinkMs = 3000;
constexpr int64_t KNoticeSteadyMs = 300000;
// Being on or off the road must last longer than this before the flag may change, so a match that
// comes and goes leaves it as it was.
constexpr int32_t KCoverageHoldSeconds = 10;
constexpr int32_t KLostTextSeconds = 240;
// One of the two bits is enough for a line to count as low coverage.
constexpr uint32_t KLowCoverageBits = 0x03;

}  // namespace

// ---- guidance as the drawing reads it ----------------------------------------------------------------

void CMovingMapGadget::SetGuidanceFacts(const TGuidanceFacts* aFacts) {
    // The facts are copied, so the caller's structure may go after the call. The override pointer
    // only ever points at this gadget's own copy, and null returns to live facts.
    if (aFacts) {
        iFactsCopy = *aFacts;
        iFactsOverride = &iFactsCopy;
    } else {
        iFactsOverride = nullptr;
    }
}

// Null without an environment or a controller, which is why each user below tests the result.
CLaneInfoController* CMovingMapGadget::LaneController() {
    return iEnvironment ? iEnvironment->GetLaneInfoController() : nullptr;
}

void CMovingMapGadget::DrawLanePanel() {
    CLaneInfoController* lanes = LaneController();
    if (!lanes || !iCanvas) return;
    // The panel's own place, the same widened over the first route-bar
    // field, and one as wide as the screen: the lanes take the first that
    // holds them.
    const TRect preferred = GetHotspot(KLanes).Rect();
    // With a preferred place from 0 to 100 and a first field 60 wide, the second choice runs from
    // 0 to 160. The left edge stays the same in all three.
    TRect second = preferred;
    second.right += RectWidth(GetHotspot(KFirstField).Rect());
    TRect third = preferred;
    third.right = third.left + iCanvas->Width();
    uint8_t colours[2] = {uint8_t(iBarTextColour), uint8_t(iBarOutlineColour)};
    lanes->DrawLaneInfo(*iCanvas, preferred, second, third, colours, IsMapHidden());
}

void CMovingMapGadget::DrawJunctionViewInto(const TRect& aRect) {
    if (CLaneInfoController* lanes = LaneController())
        if (iCanvas) lanes->DrawJunctionView(*iCanvas, aRect);
}

void CMovingMapGadget::DismissJunctionView() {
    if (CLaneInfoController* lanes = LaneController()) lanes->DismissJunctionView();
}

MInstructionToVoice* CMovingMapGadget::InstructionVoice() {
    CGpsTracker* tracker = Tracker();
    return tracker ? tracker->InstructionVoice() : nullptr;
}

namespace {

// What the icon lookup reads of the environment: the open map and the route.
class TEnvironmentIconFacts : public MGuidanceIconFacts {
public:
    // The environment is borrowed and may be null; the three answers are then 0, 0 and null.
    explicit TEnvironmentIconFacts(CGameEnvironment* aEnvironment) : iEnvironment(aEnvironment) {}
    int32_t IsChinaOrTaiwanMap() override {
        MScreenMap* map = iEnvironment ? iEnvironment->ScreenMap() : nullptr;
        // The screen map alone is not enough: without open map data the answer is 0.
        return map && iEnvironment->GetMapData() && (map->IsChinaMap() || map->IsTaiwanMap()) ? 1 : 0;
    }
    int32_t IsInNorthAmericaAustraliaOrTaiwan(const TPoint& aPoint) override {
        CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
        // The leading :: is needed. Inside the class the plain name finds this one-argument
        // method, which hides the free function of the same name.
        return map ? ::IsInNorthAmericaAustraliaOrTaiwan(aPoint, map->RegionContext()) : 0;
    }
    const CRouteBase* IconRoute() override { return iEnvironment ? iEnvironment->GetRoute() : nullptr; }

private:
    CGameEnvironment* iEnvironment;
};

}  // namespace

int32_t CMovingMapGadget::GetInstructionIcon(const TInstruction& aInstruction, int32_t aLeftHand, int32_t& aSet,
                                             int32_t& aFrame) {
    // The facts live on the stack for this one lookup. A result of 0 means no icon, and callers
    // must then not draw aSet and aFrame. The left-hand flag goes last in the lookup's arguments,
    // unlike here.
    TEnvironmentIconFacts facts(iEnvironment);
    return TGuidanceIconLookup(&facts).InstructionIcon(aInstruction, aSet, aFrame, aLeftHand);
}

TGuidanceFacts CMovingMapGadget::GatherGuidanceFacts() {
    // An override replaces the facts as a whole and is returned before the environment is looked
    // at, so it works without one.
    if (iFactsOverride) return *iFactsOverride;
    TGuidanceFacts facts;
    if (!iEnvironment) return facts;
    CGpsTracker* tracker = Tracker();
    CPlanningHandler* planner = iEnvironment->GetPlanningHandler();
    facts.iHasRoute = iEnvironment->HasRoute() ? 1 : 0;
    facts.iPlanning = planner && planner->IsPlanning() ? 1 : 0;
    MScreenMap* screenMap = iEnvironment->ScreenMap();
    CData* map = iEnvironment->GetMapData();
    facts.iChinaOrTaiwan = map && screenMap && (screenMap->IsChinaMap() || screenMap->IsTaiwanMap()) ? 1 : 0;
    // What was filled in above needs no tracker, so the route, planning and map kind are still
    // known when this returns early. Whatever reads the tracker has to stay below this line.
    if (!tracker) return facts;
    facts.iHasTracker = 1;
    facts.iFixValid = tracker->HasValidFix();
    facts.iDeadReckoning = tracker->IsDeadReckoning();
    facts.iDeadReckoningActive = tracker->IsDeadReckoningActive();
    facts.iEstimatedFlag = 0;  // the tracker keeps no estimated position of its own
    facts.iSecondsWithoutFix = tracker->GetSecondsWithoutFix();
    facts.iHasFixSource = tracker->HasFix();
    facts.iFlightMode = tracker->IsFlightMode();
    facts.iReplay = tracker->IsReplayActive();
    // The tracker's word counts only while the environment has a route, so iFollowing implies
    // iHasRoute.
    facts.iFollowing = facts.iHasRoute && tracker->IsFollowingRoute() ? 1 : 0;
    facts.iMatched = tracker->IsOnRoad();
    facts.iSecondsMatched = tracker->GetSecondsOnRoad();
    facts.iSecondsMatchLost = tracker->GetSecondsOffRoad();
    // The nearest line is looked up only while the vehicle is not matched to a road.
    // GetMatchedLine reports success with 0; on another result the road flag keeps its initial
    // value.
    TLineRec nearest;
    if (!facts.iMatched && tracker->Matcher() && tracker->Matcher()->GetMatchedLine(&nearest) == 0)
        facts.iLowCoverageRoad = (nearest.iFlags & KLowCoverageBits) ? 1 : 0;
    // The manoeuvre the tracker follows the route to, its distance, and the
    // one shown with it when the two are joined.
    CInstructions* list = iEnvironment->GetInstructions();
    CRoute* route = iEnvironment->GetRoute();
    // From here on the facts describe a manoeuvre. With fewer than two instructions, or when the
    // route is not being followed, they keep their initial values.
    if (!list || !route || !facts.iFollowing || list->Count() < 2) return facts;
    const int32_t count = route->NodeCount();
    auto leftHand = [&](const TInstruction& aInstruction) {
        // The inner max keeps the upper bound from falling below 0 for an empty route, as
        // std::clamp is undefined with crossed bounds. Index 57 on a route of 50 nodes becomes 49;
        // with no nodes it becomes 0, and the count test below avoids reading that node.
        const int32_t node = std::clamp(aInstruction.iNodeIndex, 0, std::max(0, count - 1));
        return map && count > 0 ? map->IsLeftHandTraffic(TPoint(route->Node(node).iX, route->Node(node).iY)) : 0;
    };
    const int32_t index = tracker->GetCurrentInstructionIndex();
    // -1 is a valid index here and is passed on to the list. Lower values, and those at or past
    // the count, leave the manoeuvre facts unset.
    if (index < -1 || index >= list->Count()) return facts;
    facts.iInstructionIndex = index;
    facts.iInstruction = list->GetInstruction(index);
    facts.iLeftHand = leftHand(facts.iInstruction);
    facts.iDistance = tracker->GetDistanceToNextManoeuvre();
    facts.iNear = tracker->IsNearNextManoeuvre();
    // Index -1 has no chained manoeuvre, nor has the last one: with 5 instructions, index 4 fails
    // the second bound and the list is not read past its end.
    if ((facts.iInstruction.iFlags & KInstructionJoined) && index >= 0 && index + 1 < list->Count()) {
        facts.iHasChained = 1;
        facts.iChained = list->GetInstruction(index + 1);
        facts.iChainedLeftHand = leftHand(facts.iChained);
    }
    return facts;
}

// ---- the distance shown ------------------------------------------------------------------------------

int32_t CMovingMapGadget::AcceptManoeuvreDistance(int32_t aMetres, int32_t aInstruction) {
    // Distances under 10 m, negative ones included, count as 10 m, so the panel does not run down
    // to 0.
    const int32_t m = std::max(10, aMetres);
    Tbuf<64> text;
    // Only the returned rounded figure matters here; the text is thrown away, and the other
    // overload formats the accepted metres again.
    const int32_t r = FormatDistanceFigure(text, m, 1);
    const bool metric = SettingsWord(KWordMetric) != 0;
    // A smaller figure or another instruction is taken at once. When the metric word is 0, so is a
    // step from above 402 m to 402 m or less, such as 410 to 400, even if the rounded figure did
    // not fall.
    const bool accepted = r < iShownDistanceRounded || aInstruction != iShownInstruction ||
                          (!metric && iShownDistance > 402 && m <= 402);
    if (accepted) {
        iShownDistanceRounded = r;
        iShownDistance = m;
        iShownInstruction = aInstruction;
        // The timer restarts only with an accepted figure, so the one second during which a rise
        // is held back counts from the last acceptance.
        iShownDistanceTimer.Start();
        return m;
    }
    // A figure that rises just after it fell is not shown: no flicker.
    if (r > iShownDistanceRounded && iShownDistanceTimer.ElapsedMs() < 1000) return iShownDistance;
    // Reached with an unchanged figure, or with a rise once the second is over. Nothing is stored
    // here: if 300 was accepted and 350 comes 1.5 s later, 350 is shown but 300 remains the figure
    // to beat, and a later 320 is shown without being accepted.
    return m;
}

void CMovingMapGadget::AcceptManoeuvreDistance(Tdes& aOut, int32_t aMetres, int32_t aInstruction) {
    FormatDistanceFigure(aOut, AcceptManoeuvreDistance(aMetres, aInstruction), 1);
}

void CMovingMapGadget::SplitDistanceText(const Tdes& aText, Tdes& aNumber, Tdes& aUnit) {
    aNumber.SetLength(0);
    aUnit.SetLength(0);
    // The last blank parts number from unit, so a number with a blank of its own stays whole: "1
    // 1/2 mi" gives "1 1/2" and "mi".
    const int32_t blank = aText.LocateReverse(' ');
    if (blank >= 0) {
        aText.CopyMid(aNumber, 0, blank);
        aText.CopyFrom(aUnit, blank + 1);
        return;
    }
    // Without a blank the unit starts at the first character with a code of 255 or more, as in
    // "300" followed directly by a Chinese character. If there is none, the whole text is the
    // number and the unit stays empty.
    int32_t n = 0;
    while (n < aText.Length() && aText.CharAt(n) < 255) ++n;
    aText.CopyMid(aNumber, 0, n);
    aText.CopyFrom(aUnit, n);
}

// ---- low coverage ------------------------------------------------------------------------------------

int32_t& CMovingMapGadget::LowCoverageFlag() {
    // A local static: every gadget shares this flag, and it outlives each of them. Callers change
    // it through the reference.
    static int32_t flag = 0;
    return flag;
}

void CMovingMapGadget::UpdateLowCoverage(const TGuidanceFacts& aFacts) {
    int32_t& flag = LowCoverageFlag();
    // Without a tracker the flag keeps its value. With one, 8 seconds on a road leave a set flag
    // alone and 11 clear it; more than 10 seconds off the road set it only if there is a route and
    // the nearest line is marked.
    if (aFacts.iHasTracker) {
        if (aFacts.iMatched && aFacts.iSecondsMatched > KCoverageHoldSeconds) flag = 0;
        else if (!aFacts.iMatched && aFacts.iSecondsMatchLost > KCoverageHoldSeconds)
            flag = aFacts.iHasRoute && aFacts.iLowCoverageRoad ? 1 : 0;
    }
    const int64_t now = TickCountMs();
    // State 0 is no notice, 1 blinking, 2 steady. Clearing the flag ends the notice at once,
    // whatever its deadline.
    if (!flag) {
        iLowCoverageState = 0;
    } else if (iLowCoverageState == 1 && now > iLowCoverageDeadline) {
        // Deadlines count from the call that finds the old one passed. Started at 0 ms, the
        // blinking ends with the first call after 3000; if that comes at 3040, the steady phase
        // lasts until 303040 and blinking then begins anew.
        iLowCoverageState = 2;
        iLowCoverageDeadline = now + KNoticeSteadyMs;
    } else if (iLowCoverageState == 2 && now > iLowCoverageDeadline) {
        iLowCoverageState = 1;
        iLowCoverageDeadline = now + KNoticeBlinkMs;
    } else if (iLowCoverageState == 0) {
        iLowCoverageState = 1;
        iLowCoverageDeadline = now + KNoticeBlinkMs;
    }
}

// ---- the panel ---------------------------------------------------------------------------------------

void CMovingMapGadget::DrawInstructionPanel(const TGuidanceFacts& aFacts) {
    if (!iCanvas || !iEnvironment) return;
    const bool side = SettingsWord(KWordSidePanel) != 0;
    TRect p = GetHotspot(iFollowingRoute ? KPanel : KPanelMessage).Rect();
    // The extra pixels add up: outside the narrow layout and with corner style 0, the fill reaches
    // two rows below the hotspot.
    if (!iNarrowLayout) p.bottom += 1;
    // Must run before iLowCoverageState is read below, so that this frame already shows the new
    // state.
    UpdateLowCoverage(aFacts);
    if (iPanelCornerStyle) {
        if (side) p.right += 1;
    } else {
        p.bottom += 1;
    }
    // Filled ahead of the early returns, so the dark half of a blink or a state without a message
    // leaves a plain panel and not the previous drawing.
    iCanvas->FillRect(p, iBarTextColour, iPanelCornerStyle);
    const int32_t secondary = ThemeColour(112);
    const int32_t line = ThemeColour(SettingsWord(386) ? 111 : 110);
    if (iLowCoverageState != 0) {
        // While blinking, the notice follows the flash message's blink phase; a running script
        // keeps it visible.
        const bool steady = iLowCoverageState == 2 || iEnvironment->IsScriptRunning() ||
                            iEnvironment->FlashMessage().iBlinkPhase;
        if (!steady) return;
        Tbuf<128> text;
        text.CopyZ(GetText(KTextLowCoverage));
        const TRect r = GetHotspot(KPanelMessage).Rect();
        int32_t f = iBarFont;
        TTextExtent extent;
        // Fonts get smaller until the text takes at most two lines. Font 0 is the last resort and
        // is used without being measured.
        while (f > 0) {
            iCanvas->MeasureTextBalanced(extent, text.PtrZ(), RectWidth(r), GetFont(f));
            if (extent.iLineCount <= 2) break;
            --f;
        }
        iCanvas->SetColourise(iBarTextColour, secondary);
        iCanvas->DrawTextInRect(extent, KTextWrap, text, r, GetFont(f));
        ResetTextStyle();
        return;
    }
    // A fix or dead reckoning is needed for an arrow, and so is a route being followed; otherwise
    // the message is all that is shown.
    if (!iFollowingRoute || !(aFacts.iFixValid || aFacts.iDeadReckoning)) {
        DrawPanelMessage(aFacts);
        return;
    }
    // Dead reckoning dims the panel only after more than 3 seconds without a fix: at 3 the colours
    // are normal, at 4 they are dimmed.
    const int32_t dimmed =
        aFacts.iEstimatedFlag || (!aFacts.iFixValid && aFacts.iDeadReckoning && aFacts.iSecondsWithoutFix > 3) ? 1 : 0;
    const int32_t dim = iBarOutlineColour;
    if (!iPanelCornerStyle && IsHotspotPresent(KRouteBar)) {
        const THotspot& bar = GetHotspot(KRouteBar);
        iCanvas->DrawVLine(bar.iLeft, bar.iTop, bar.iBottom - bar.iTop, line);
    }
    if (IsHotspotPresent(KLanes) && IsLaneGuidanceShown()) {
        // The lane panel takes the whole panel.
        DrawLanePanel();
        return;
    }
    const TRect q = GetHotspot(KPanelText).Rect();
    // Centres the icon vertically: in a panel 60 high, an icon of 48 starts (60 - 48 + 1) / 2 = 6
    // rows down.
    const TPoint d(0, (RectHeight(q) - iBarButtonSize + 1) / 2);
    const int32_t model = CPDDevice::Instance().ModelId();
    int32_t set = 0, frame = 0;
    if (IsHotspotPresent(KArrowBox) && GetInstructionIcon(aFacts.iInstruction, aFacts.iLeftHand, set, frame)) {
        if (dimmed) iCanvas->SetColourise(dim, iBarTextColour);
        TRect a = GetHotspot(KArrowBox).Rect();
        a.left += 4;
        a.right -= 4;
        if (model == 4002) {
            // Only the top and bottom of the clip are narrowed. The pop below hangs on the same
            // model test, so a return added in between would leave the clip on the canvas.
            iCanvas->PushClip();
            TRect clip = iCanvas->Clip();
            clip.top = a.top, clip.bottom = a.bottom;
            iCanvas->SetClip(clip);
        }
        TRect box = RectAt(TPoint(a.left + d.x, a.top + d.y), TPoint(iBarButtonSize, iBarButtonSize));
        // A box that would start above the screen comes down.
        if (box.top < 0) box.Move(0, 8);
        if (iBarButtonSize == 96) box.Move(0, -2);
        if (iBarButtonSize == 32) box.Move(-2, 0);
        iCanvas->DrawSpriteInRect(box, GetImage(set, frame), 0, 0);
        if (dimmed) ResetTextStyle();
        if (iPanelCornerStyle && side) iCanvas->DrawHLine(box.left, 0, RectWidth(box), line);
        if (model == 4002) iCanvas->PopClip();
    }
    DrawManoeuvreDistance(aFacts, dimmed, dim);
}

// Uses iCanvas untested, relying on the caller's check. It draws either the chained manoeuvre or
// the distance, not both.
void CMovingMapGadget::DrawManoeuvreDistance(const TGuidanceFacts& aFacts, int32_t aDimmed, int32_t aDim) {
    TRect q = GetHotspot(KPanelText).Rect();
    const TPoint d(0, (RectHeight(q) - iBarButtonSize + 1) / 2);
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const int32_t model = CPDDevice::Instance().ModelId();
    int32_t set = 0, frame = 0;
    if (aFacts.iHasChained) {
        // A chained manoeuvre without an icon leaves this part of the panel empty; the distance
        // does not take its place.
        if (!GetInstructionIcon(aFacts.iChained, aFacts.iChainedLeftHand, set, frame)) return;
        const int32_t b = iWideLayout ? 48 : iBarButtonSize;
        if (model == 4002) {
            iCanvas->PushClip();
            TRect clip = iCanvas->Clip();
            clip.top = q.top, clip.bottom = q.bottom;
            iCanvas->SetClip(clip);
        }
        if (aDimmed) iCanvas->SetColourise(iBarTextColour, aDim);
        const CSprite* then = w <= 176 ? GetImage(KThenArrowSmallSet, 1) : GetImage(KArrowSet, 1);
        TPoint at;
        if (w <= 176) {
            const TPoint p(q.left + d.x, q.top + d.y);
            // Centres an arrow 28 wide in the space left of the icon: with the panel from 0 to 120
            // and an icon of 48, it starts at (120 - 48 - 28) / 2 = 22.
            at = TPoint(p.x + (q.right - p.x - b - 28) / 2, p.y);
        } else {
            at = TPoint(q.left + RectWidth(q) / 2 - 48, q.top + d.y);
        }
        if (then) iCanvas->DrawSprite(at, then, 0);
        // The icon takes the two colours in the opposite order from the arrow before it, so the
        // style is reset and set again between them.
        if (aDimmed) ResetTextStyle();
        if (aDimmed) iCanvas->SetColourise(aDim, iBarTextColour);
        const TRect box = RectAt(TPoint(q.right - b - 4 + d.x, q.top + d.y), TPoint(b, b));
        iCanvas->DrawSpriteInRect(box, GetImage(set, frame), 0, 0);
        if (aDimmed) ResetTextStyle();
        if (model == 4002) iCanvas->PopClip();
        return;
    }
    // Close to the manoeuvre the arrow stands alone, and the remembered distance is not updated.
    if (aFacts.iNear) return;
    Tbuf<64> text;
    // Passing the index lets a new manoeuvre start with a larger figure: 50 m followed by 800 m to
    // the next turn appears at once and is not held back as a rise.
    AcceptManoeuvreDistance(text, aFacts.iDistance, aFacts.iInstructionIndex);
    Tbuf<64> number, unit;
    SplitDistanceText(text, number, unit);
    int32_t u = 1, n = 14;
    if ((w >= 480 && h >= 480) || (w == 640 && h == 320)) u = 5, n = 15;
    else if (w <= 176) u = 0, n = 10;
    else if (w == 216) u = 0, n = 12;
    else if (w == 320 && h == 240) u = 1, n = 12;
    // Tests the number's width and the stacked height of both fonts; the unit's width is not
    // looked at. A font that is missing counts as size 0.
    auto fits = [&](int32_t aNumberFont) {
        CSpriteFont* nf = GetFont(aNumberFont);
        CSpriteFont* uf = GetFont(u);
        const int32_t width = nf ? nf->TextWidth(number.PtrZ()) : 0;
        const int32_t heights = (nf ? nf->Height() : 0) + (uf ? uf->Height() : 0);
        return width < RectWidth(q) - 2 && heights < RectHeight(q) - 2;
    };
    // Font 10 is taken without asking whether it fits.
    if (!fits(n)) n = fits(12) ? 12 : 10;
    CSpriteFont* numberFont = GetFont(n);
    CSpriteFont* unitFont = GetFont(u);
    const int32_t nh = numberFont ? numberFont->Height() : 0, uh = unitFont ? unitFont->Height() : 0;
    const bool side = SettingsWord(KWordSidePanel) != 0;
    // Centres number and unit as one block: heights of 30 and 12 in a panel of 60 start (60 - 12 -
    // 30 + 2) / 2 = 10 rows down.
    q.top = q.top + (RectHeight(q) - uh - nh + 2) / 2;
    if (side && w == 480) q.Move(0, -2);
    TTextExtent extent;
    iCanvas->SetColourise(iBarTextColour, aDimmed ? aDim : 0);
    iCanvas->DrawTextInRect(extent, KTextCentre, number, TRect(q.left, q.top, q.right, q.top + nh), numberFont);
    // The top now moves to the unit's row. With a number 30 high on a screen 320 wide and no side
    // panel, the unit starts 30 + 1 + 1 = 32 rows below the number's top.
    q.top += nh + 1;
    if (w <= 176) q.top -= 3;
    if (!side) q.top += w <= 320 ? 1 : 2;
    TRect unitRect(q.left, q.top, q.right, q.top + uh);
    if (side && w == 480) unitRect.Move(0, -1);
    iCanvas->SetColourise(iBarTextColour, aDimmed ? aDim : ThemeColour(112));
    iCanvas->DrawTextInRect(extent, KTextCentre, unit, unitRect, unitFont);
    ResetTextStyle();
}

// The text stays empty when there is nothing to say, such as while a route is being planned or in
// flight mode without a fix source, and then nothing is drawn over the panel's background.
void CMovingMapGadget::DrawPanelMessage(const TGuidanceFacts& aFacts) {
    Tbuf<96> text;
    int32_t f = iBarFont;
    TRect r = GetHotspot(KPanelMessage).Rect();
    r.left += 2;
    r.Shrink(2, 2);
    if (!aFacts.iFixValid) {
        const int32_t s = aFacts.iSecondsWithoutFix;
        if (s <= 0) return;
        if (aFacts.iHasFixSource) {
            // At 240 seconds the text still gives the time since the fix was lost; from 241 on it
            // only says that it is waiting.
            if (s <= KLostTextSeconds) {
                Tbuf<32> time;
                FormatTimeValue(time, s, 2);
                FillText(Tptr(GetText(KTextGpsLost)), time, text);
            } else {
                text.CopyZ(GetText(KTextWaitingForGps));
            }
        } else if (!aFacts.iFlightMode) {
            text.CopyZ(GetText(KTextPoorGps));
        }
        // The GPS texts start one font smaller, though not below font 1. The wide layout below
        // replaces this choice with font 4.
        if (f > 1) --f;
    } else if (!aFacts.iHasRoute && !aFacts.iPlanning) {
        text.CopyZ(GetText(KTextNoRoute));
    }
    if (text.Length() == 0) return;
    int32_t flags = 0;
    if (iWideLayout) {
        f = 4;
        r.top += 4;
        flags = KTextCentre;
    }
    TTextExtent extent;
    // Both height and widest line must be strictly smaller than the box. If no font from f down to
    // 1 manages that, font 0 is used unmeasured.
    while (f > 0) {
        iCanvas->MeasureTextBalanced(extent, text.PtrZ(), RectWidth(r), GetFont(f));
        if (extent.iHeight < RectHeight(r) && extent.iWidest < RectWidth(r)) break;
        --f;
    }
    iCanvas->SetColourise(iBarTextColour, iBarOutlineColour);
    iCanvas->DrawTextInRect(extent, flags | KTextWrap, text, r, GetFont(f));
    ResetTextStyle();
}
