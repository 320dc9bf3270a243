/*
 * Keeps the lane panel and the pictured junction view in step with the manoeuvre ahead. Update
 * compares the tracker's instruction and distance with the saved state and has ReadNewLanes
 * refresh the lane tables when the instruction, the line or the route's generation has changed.
 * The ShouldShow methods combine the resulting flags with settings and features, and the drawing
 * methods hand the lanes to two renderers made on first use. Update has to run before
 * DrawJunctionView, which draws nothing when the instruction or generation no longer matches.
 */
#include "guidance/lanes/LaneInfoController.h"

#include <new>

#include "guidance/InstructionList.h"
#include "guidance/lanes/ComplexJunctionRenderer.h"
#include "guidance/lanes/LaneGuidanceHost.h"
#include "guidance/lanes/LaneInfoRenderer.h"
#include "routing/route/Route.h"
#include "routing/route/RouteSettings.h"

namespace {
constexpr uint32_t KLineFlagLaneTurn = 0x200;  // the line out of the manoeuvre lets straight lanes take its turn
constexpr int32_t KRouteTypeWalking = 3;
} // namespace

CLaneInfoController::CLaneInfoController(MLaneGuidanceHost& aHost) : iHost(aHost) {
    ClearLanes(iFirst, KMaxLanes);
    ClearLanes(iSecond, KMaxLanes);
}

// The controller owns both renderers. Either may still be null here, which delete accepts.
CLaneInfoController::~CLaneInfoController() {
    delete iLaneRenderer;
    delete iJunctionRenderer;
}

CLaneInfoRenderer* CLaneInfoController::NewLaneRenderer() { return new (std::nothrow) CLaneInfoRenderer(iHost); }

CComplexJunctionRenderer* CLaneInfoController::NewJunctionRenderer() {
    // Failed allocation gives null and no exception, so users of iJunctionRenderer test it first.
    // Construct runs only on an object that exists.
    CComplexJunctionRenderer* renderer = new (std::nothrow) CComplexJunctionRenderer(iHost);
    if (renderer) renderer->Construct();
    return renderer;
}

void CLaneInfoController::CreateRenderers() {
    if (iRenderersMade) return;
    // Set before the attempt, so a renderer that could not be made is not tried again on every
    // call.
    iRenderersMade = true;
    iLaneRenderer = NewLaneRenderer();
    iJunctionRenderer = NewJunctionRenderer();
}

// ---- switches

int32_t CLaneInfoController::IsEnabled() { return iHost.SettingsWord(KWordJunctionViews); }
void CLaneInfoController::Enable() { iHost.SetSettingsWord(KWordJunctionViews, 1); }
void CLaneInfoController::Disable() { iHost.SetSettingsWord(KWordJunctionViews, 0); }
int32_t CLaneInfoController::IsLaneInfoEnabled() { return iHost.SettingsWord(KWordLanePanel); }
void CLaneInfoController::EnableLaneInfo() { iHost.SetSettingsWord(KWordLanePanel, 1); }
void CLaneInfoController::DisableLaneInfo() { iHost.SetSettingsWord(KWordLanePanel, 0); }

// Needs both the map's feature and an open picture pack. Asking also creates the renderers, since
// the pack is reached through one of them.
int32_t CLaneInfoController::IsComplexJunctionViewAvailable() {
    CreateRenderers();
    MGuidanceMap* map = iHost.Map();
    return map && map->HasMapFeature(KMapFeatureComplexJunctions) && iJunctionRenderer &&
                   iJunctionRenderer->IsPackOpen()
               ? 1
               : 0;
}

// Either feature is enough, but the junction pack must be available even when only the simple lane
// panel is wanted.
int32_t CLaneInfoController::ShouldUpdate() {
    const bool wanted = iHost.FeatureValue(KFeatureSimpleLaneInfo) ||
                        (iHost.FeatureValue(KFeatureComplexJunctionView) && IsEnabled());
    return wanted && IsComplexJunctionViewAvailable() ? 1 : 0;
}

int32_t CLaneInfoController::ShouldShowLanePanel() {
    return iHost.FeatureValue(KFeatureSimpleLaneInfo) && IsLaneInfoEnabled() && iLanesShown &&
                   IsComplexJunctionViewAvailable() && LaneCount() > 1 && !AllLanesRecommended()
               ? 1
               : 0;
}

int32_t CLaneInfoController::ShouldShowJunctionView() {
    return iHost.FeatureValue(KFeatureComplexJunctionView) && IsEnabled() && iJunctionViewShown && !iDismissed &&
                   IsComplexJunctionViewAvailable() && !AllLanesRecommended()
               ? 1
               : 0;
}

// Compares all arrows of each lane with the recommended ones, so a lane with one unused arrow
// already gives 0. With no lanes the answer is 1, which hides both the panel and the junction
// view.
int32_t CLaneInfoController::AllLanesRecommended() const {
    for (int32_t i = 0; i < iFirstCount; ++i)
        if (iFirst[i].iRecommended != iFirst[i].iArrows) return 0;
    return 1;
}

// ---- the update pass

void CLaneInfoController::ClearSecond() {
    iSecondCount = 0;
    ClearLanes(iSecond, KMaxLanes);
}

// Hides the lanes and makes the next usable pass read them anew, even for the same instruction and
// line.
void CLaneInfoController::TurnOff() {
    iReread = 1;
    iLanesShown = 0;
}

void CLaneInfoController::Update() {
    CreateRenderers();
    MGuidanceMap* map = iHost.Map();
    CRouteBase* route = iHost.Route();
    CInstructionBase* list = iHost.Instructions();
    // The null tests come first because the later terms use route. Missing route settings are
    // accepted and count as not walking.
    bool off = !map || !route || !list || !iHost.IsMatchedToRoad() || !iHost.IsFollowingRoute() ||
               (route->Settings() && route->Settings()->RouteType() == KRouteTypeWalking);
    int32_t i = -1;
    if (!off) {
        iDistance = iHost.DistanceToNextManoeuvre();
        i = iHost.CurrentInstructionIndex();
        // The last instruction is left out as well: in a list of five, only 0 to 3 can show lanes.
        off = i < 0 || i >= list->Count() - 1;
    }
    if (!off) {
        // A step to the next instruction: a follow-on takes over without a
        // new reading; otherwise the view stays only when it is near.
        if (i == iInstruction + 1 && iFollowOn == EFollowOnPending) {
            iFollowOn = EFollowOnActive;
            iKeepShowing = 1;
        } else if (i == iInstruction + 1) {
            iKeepShowing = iJunctionViewShown && iDistance <= KFollowOnReach ? 1 : 0;
            iFollowOn = EFollowOnNone;
            iReread = 1;
        } else if (i != iInstruction || !iLanesShown) {
            iKeepShowing = 0;
            iFollowOn = EFollowOnNone;
            iReread = 1;
        }
        iInstruction = i;
        const TInstruction& instruction = list->GetInstruction(i);
        int32_t limit = iKeepShowing ? iDistance : instruction.iNearDistance;
        // A limit of 0 means none is given, and the distance itself is used so the test passes.
        // Otherwise a near distance of 500 turns the lanes off beyond 500 plus KDistanceMargin.
        limit = limit == 0 ? iDistance : limit + KDistanceMargin;
        if (iDistance > limit) {
            off = true;
        } else if (iFollowOn != EFollowOnActive) {
            TLineRec line;
            // Node index minus 1 gives the line leading into the manoeuvre, the one whose lanes
            // matter. A negative result means there is no such line.
            if (route->GetLineToNext(line, instruction.iNodeIndex - 1, 0) < 0) {
                off = true;
            } else if (iReread || line.iFrom != iSavedFrom || line.iTo != iSavedTo ||
                       route->GetGeneration() != iSavedGeneration) {
                ReadNewLanes(i, line);
            }
        }
    }
    if (off) TurnOff();
    // Reached after TurnOff and also when a reading found no lanes. The view is cleared only once,
    // as its flag drops with it.
    if (!iLanesShown) {
        if (iJunctionViewShown) {
            iJunctionViewShown = 0;
            if (iJunctionRenderer) iJunctionRenderer->ClearView();
        }
        iFollowOn = EFollowOnNone;
    }
}

// Called only by Update, after it has checked that map, route and list exist; they are used here
// without a test.
void CLaneInfoController::ReadNewLanes(int32_t aInstruction, const TLineRec& aLine) {
    MGuidanceMap& map = *iHost.Map();
    CRouteBase& route = *iHost.Route();
    CInstructionBase& list = *iHost.Instructions();
    const TInstruction& instruction = list.GetInstruction(aInstruction);
    if (iJunctionRenderer) iJunctionRenderer->ClearView();
    iSavedFrom = aLine.iFrom;
    iSavedTo = aLine.iTo;
    iSavedGeneration = route.GetGeneration();
    iDismissed = 0;
    iReread = 0;
    iFirstCount = uint8_t(ReadLanes(map, aLine, &route, instruction.iNodeIndex - 1, iFirst, iFirstCount));
    iFollowOn = EFollowOnNone;
    iLanesShown = iFirstCount != 0 ? 1 : 0;
    if (iLanesShown) {
        TLineRec out;
        if (route.GetLineToNext(out, instruction.iNodeIndex, 0) >= 0 && (out.iFlags & KLineFlagLaneTurn))
            AdjustArrowsForManoeuvre(iFirst, iFirstCount, instruction.iSector);
        // The second view is tried first, as the one that may cover two manoeuvres. Without a
        // follow-on the choice falls back to the first view below.
        iJunctionViewId = iFirst[0].iJunctionView[1];
        if (iJunctionViewId >= 0 && iJunctionRenderer && IsJunctionViewIdUsable(iJunctionViewId)) {
            // A road soon after the manoeuvre that shows the same view, where
            // the next instruction starts: the view stays through both.
            int32_t covered = 0;
            for (int32_t j = instruction.iNodeIndex; j < route.NodeCount() - 1; ++j) {
                TLineRec next;
                if (route.GetLineToNext(next, j, 0) < 0) break;
                // The line's length is added before its lanes are read, so a line ending beyond
                // the reach is not considered: lengths of 80 and 150 test 80, then 230.
                covered += next.iLength;
                if (covered > KFollowOnReach) break;
                const int32_t count = ReadLanes(map, next, &route, j, iSecond, KMaxLanes);
                if (count > 0 && iSecond[0].iJunctionView[1] == iJunctionViewId) {
                    iSecondCount = uint8_t(count);
                    // The follow-on is pending only when the next instruction sits at the end of
                    // this very line and is not the last one. The search ends at the first
                    // matching view either way, and an unused second table is cleared below.
                    if (aInstruction + 1 < list.Count() - 1 && list.GetInstruction(aInstruction + 1).iNodeIndex == j + 1)
                        iFollowOn = EFollowOnPending;
                    break;
                }
            }
        }
        if (iFollowOn == EFollowOnNone) {
            iJunctionViewId = iFirst[0].iJunctionView[0];
            ClearSecond();
        }
    } else {
        iJunctionViewId = -1;
        ClearSecond();
    }
    iJunctionViewShown = iJunctionViewId >= 0 && iJunctionRenderer && IsJunctionViewIdUsable(iJunctionViewId) ? 1 : 0;
}

// ---- drawing

void CLaneInfoController::DrawLaneInfo(CCanvas& aCanvas, const TRect& aPreferred, const TRect& aSecond,
                                       const TRect& aThird, uint8_t* aBackground, int32_t aStyle) {
    CreateRenderers();
    if (!iLaneRenderer) return;
    iLaneRenderer->DrawLanePanel(ShownLanes(), ShownCount(), aCanvas, aPreferred, aSecond, aThird, aBackground,
                                 iDistance, aStyle);
}

CSprite* CLaneInfoController::CreateLaneInfoSprite(CCanvas& aCanvas, const TPoint& aLargest, uint32_t aBackgroundRgb,
                                                   int32_t aUnused) {
    CreateRenderers();
    if (!iLaneRenderer) return nullptr;
    return iLaneRenderer->CreateLanePanelSprite(ShownLanes(), ShownCount(), aCanvas, aLargest, aBackgroundRgb,
                                                iDistance, aUnused);
}

void CLaneInfoController::DrawJunctionView(CCanvas& aCanvas, const TRect& aRect) {
    CreateRenderers();
    CRouteBase* route = iHost.Route();
    if (!iJunctionRenderer || !route) return;
    // The tracker or the route may have moved on since the last Update, and the saved lanes would
    // then belong to another manoeuvre.
    if (iHost.CurrentInstructionIndex() != iInstruction || route->GetGeneration() != iSavedGeneration) return;
    iJunctionRenderer->DrawView(iFirst, iFirstCount, iJunctionViewId, aCanvas, aRect, iSecondCount != 0);
    // Comes after DrawView so that the arrows lie on the picture. The last argument says whether
    // the vehicle is already on its way to the second manoeuvre.
    iJunctionRenderer->DrawLaneArrows(iFirst, iFirstCount, iJunctionViewId, iSecond, iSecondCount, aCanvas, aRect,
                                      iFollowOn == EFollowOnActive);
    iLastError = iJunctionRenderer->ErrorState();
    if (iLastError != CComplexJunctionRenderer::EErrorNone) {
        // Stops a failing view from being offered again; ShouldShowJunctionView stays 0 until new
        // lanes are read and iDismissed is cleared.
        iDismissed = 1;
        iJunctionRenderer->ClearView();
    }
}

void CLaneInfoController::DismissJunctionView() {
    iDismissed = 1;
    if (iJunctionRenderer) iJunctionRenderer->ClearView();
}

// Clears the picture without setting iDismissed, so unlike after DismissJunctionView the view may
// be shown again at once.
void CLaneInfoController::ResetJunctionView() {
    if (iJunctionRenderer) iJunctionRenderer->ClearView();
}
