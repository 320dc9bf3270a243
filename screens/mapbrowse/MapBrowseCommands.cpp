// The map browser's child screens, what it does when each closes, the map
// menu's actions, and Done: how a pick is checked and handed back.
#include <algorithm>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/MapOverlayPlaces.h"
#include "app/settings/GameSettings.h"
#include "device/ModelRules.h"
#include "device/language/StringNames.h"
#include "poi/PoiCategories.h"
#include "render/renderer/MapRenderer.h"
#include "routing/PlanningHandler.h"
#include "screens/mapbrowse/MapBrowseGadget.h"
#include "search/NameFinder.h"
#include "ui/framework/GadgetController.h"
#include "ui/generic/IconMenu.h"
#include "ui/generic/QueryDialog.h"

namespace {

// The numbers below belong to three separate spaces: gadget numbers handed to OpenGadget, word
// indexes into the settings, and feature numbers for IsFeatureEnabled. The same value in two
// spaces is no clash: 21 is both KMapDetail and KFeatureTrafficRadio, 67 both a settings word and
// a feature.
constexpr int32_t KSelector = 28;
constexpr int32_t KMapDetail = 21;
constexpr int32_t KPoiCategoryList = 31;
constexpr int32_t KTutorial = 10;
constexpr int32_t KMapMenu = 30;
constexpr int32_t KTrafficInfo = 84;
constexpr int32_t KRouteSummary = 1;
constexpr int32_t KPhoneMenu = 95;
constexpr int32_t KQuery = 24;
constexpr int32_t KWordMarkersShown = 67;
constexpr int32_t KWordTutorial = 5;
constexpr int32_t KWordPoisShown = 667;
constexpr int32_t KWordFavouritesShown = 669;
constexpr int32_t KWordFriendsShown = 670;
constexpr int32_t KWordMapDetail = 671;
constexpr int32_t KWordImagesShown = 672;
constexpr int32_t KFeatureSimpleButtonBar = 250;
constexpr int32_t KFeatureTrafficInfo = 12;
constexpr int32_t KFeatureTrafficRadio = 21;
constexpr int32_t KFeaturePhone = 67;
constexpr int32_t KFeatureSpeedDirection = 261;
constexpr int32_t KUserFlagOrigin = 8;
// HandleMapMenuAction treats this type like a negative one: the menu named no definite category,
// so the selection's own iPacked is used instead.
constexpr int32_t KAnyPoiType = 5555;

int32_t Width(const TRect& aRect) { return aRect.right - aRect.left; }

// Accepts null settings, so callers can pass GetSettings() straight in; the write is then dropped
// without a message.
void SetWord(CGameSettings* aSettings, int32_t aWord, int32_t aValue) {
    if (aSettings) (*aSettings)[aWord] = aValue;
}

// Form of way of a location's line (the class byte's high nibble).
int32_t FormOfWay(const TLocation& aLocation) { return aLocation.IsOnLine() ? (aLocation.iLine.iClass >> 4) & 15 : -1; }

}  // namespace

// ---- opening a child ------------------------------------------------------------------------------

int32_t CMapBrowseGadget::OpenChild(int32_t aCode) {
    // The running pass is dropped for each code, also for those that return 0 further down without
    // opening a child. ChildResult later asks RendererHoldsFinishedPass whether the picture has to
    // be started again.
    AbortDrawing();
    TParamsMapBrowseGadget& r = *iParams;
    const int32_t before = Controller() ? Controller()->CurrentGadgetId() : -1;
    // Success is judged by the controller's current gadget having changed, not by anything
    // OpenGadget reports. Without a controller the result is 0. The child code goes along with the
    // request because ChildResult chooses its case by the same codes.
    auto open = [&](int32_t aNumber, TGadgetRecord aRecord) {
        OpenGadget(aNumber, aRecord, aCode);
        return Controller() && Controller()->CurrentGadgetId() != before ? 1 : 0;
    };
    switch (aCode) {
        case KChildSelector:
            // In this pick no selector opens. The screen goes back to its start view at scale 1
            // with the collected roads attached, and the result is 0 because the current gadget
            // stays the same.
            if (r.iPickMode && r.iPurpose == EPickCrossing && r.iSubPurpose == 2) {
                r.iScale = 1;
                r.iRoads = &iRoads;
                ApplyStartParameters();
                FlashTextById(3447, 1500);  // StrFindHighlightedCrossing
                return 0;
            }
            // The selector finds a place; the browser shows it (ChildResult).
            iSelectorParams.Reset();
            // The record is a member handed over by pointer, so it outlives this call, and
            // ChildResult and TakeSelectorChoice read the answer from it. That is why it is
            // cleared first and filled afresh on each opening.
            iSelectorParams.iTitleTextId = 387;  // StrFindLocation
            iSelectorParams.iAddressMode = r.iSelectorOption;
            if (r.iPickMode && (r.iPurpose == EPickNewPoi || r.iPurpose == EPickMovePoi)) {
                iSelectorParams.iOpenPoiList = 1;
                if (r.iPurpose == EPickNewPoi) iSelectorParams.iTitleTextId = 3427;  // StrAddPoiAt
            }
            return open(KSelector, &iSelectorParams);
        case KChildMapDetail:
            // Snapshot that ChildResult compares slot by slot when the child closes, so the
            // indexes must match there. Slots 0, 1, 5, 7 and 8 decide whether the map's look
            // changed; slots 2, 3, 4 and 6 cover only the overlays.
            iSavedDisplay[0] = iViewOptions.iFirstDetail;
            iSavedDisplay[1] = iViewOptions.iSecondDetail;
            iSavedDisplay[2] = SettingsWord(KWordMapDetail);
            iSavedDisplay[3] = SettingsWord(KWordPoisShown);
            iSavedDisplay[4] = SettingsWord(KWordFavouritesShown);
            iSavedDisplay[5] = iViewOptions.iShowTraffic;
            iSavedDisplay[6] = SettingsWord(KWordFriendsShown);
            iSavedDisplay[7] = SettingsWord(KWordImagesShown);
            iSavedDisplay[8] = SettingsWord(KWordMarkersShown);
            // The category list takes the place of the map detail but keeps the same child code,
            // so its closing goes through the same snapshot comparison.
            if (IsFeatureEnabled(KFeatureSimpleButtonBar)) return open(KPoiCategoryList, nullptr);
            return open(KMapDetail, &iViewOptions);
        case KChildTutorial: return open(KTutorial, TGadgetRecord::Value(1200));
        case KChildMapMenu: {
            TParamsMapMenuGadget& m = iMapMenuParams;
            // The selection, its name and phone stay: they are what the menu is about.
            m.iMessageTextId = m.iTitleTextId = 182;  // StrCursorPrompt
            // The menu's flag is the inverse of the return mode: 0 when this screen has to hand a
            // location back, otherwise 1.
            m.iCursorEntryFlag = r.iReturnLocation ? 0 : 1;
            m.iAllowCorrection = r.iAllowCorrection;
            m.iPoiType = -1;
            // Cleared before opening so that a menu closed without a choice leaves EMapActionNone,
            // which HandleMapMenuAction lets fall into its default branch.
            m.iResult = EMapActionNone;
            return open(KMapMenu, &m);
        }
        case KChildTrafficInfo:
            // Either traffic feature is enough; only when both are off is the request dropped.
            if (!IsFeatureEnabled(KFeatureTrafficInfo) && !IsFeatureEnabled(KFeatureTrafficRadio)) return 0;
            iTrafficInfoParams = TParamsTrafficInfo();
            iTrafficInfoParams.iMode = 1;  // an incident of the map
            iTrafficInfoParams.iIncident = iTappedIncident;
            return open(KTrafficInfo, &iTrafficInfoParams);
        case KChildReplanTraffic:
        case KChildReplanDelays: {
            CPlanningHandler* planning = iEnvironment ? iEnvironment->GetPlanningHandler() : nullptr;
            // A replan needs an environment, a route in it and the planning handler. If one is
            // lacking the user gets the message and no child is opened.
            if (!iEnvironment || !iEnvironment->HasRoute() || !planning) {
                FlashTextById(105, 1500);  // StrNoRoute
                return 0;
            }
            iStatusParams.Reset();
            iStatusParams.iKind = 1;
            // The status screen is opened before the replan is started, and its outcome is kept
            // for the return value. The replan is started whatever that outcome was.
            const int32_t opened = open(KRouteSummary, &iStatusParams);
            if (aCode == KChildReplanTraffic) planning->ReplanAroundTraffic(1);
            else planning->ReplanMinimisingDelays(0, 1);
            return opened;
        }
        case KChildDial:
            if (IsFeatureEnabled(KFeaturePhone)) {
                iMenuParams.Reset();
                iMenuParams.iPage = 46;
                iMenuParams.iPendingSelection = 2;
                return open(KPhoneMenu, &iMenuParams);
            } else {
                const int32_t product = CurrentModelId();
                // Without the phone feature only these model numbers get the dial question. For
                // example 4003 and 2500 do, while 3950 lies between the ranges and gets the notice
                // with a single button.
                const bool dials = product == 3901 || product == 3902 || (product >= 4001 && product <= 4005) ||
                                   (product >= 2000 && product <= 2999);
                if (dials) {
                    // The number comes from the map menu's record, which still holds it because
                    // opening the menu leaves the selection's phone untouched.
                    iQueryParams.SetWithText(0, 512, -1, iMapMenuParams.iPhone);  // StrFmt
                    iQueryParams.iAffirmativeText = 1524;                          // StrPhoneDialButton
                    iQueryParams.iNegativeText = 8;                                // StrCancel
                } else {
                    iQueryParams.Set(TParamsQueryGadget::KSingleContinue, 1522, -1, nullptr, nullptr);  // StrPhoneNoneFound
                    iQueryParams.iAffirmativeText = 6;                                                   // StrContinue
                    iQueryParams.iNegativeText = -1;
                }
                return open(KQuery, &iQueryParams);
            }
        case KChildPoiLists: {
            CPoiCategories* categories = iEnvironment ? iEnvironment->GetPoiCategories() : nullptr;
            if (!categories || categories->Count() < 1) return 0;
            // Set before opening because gadget 31 also serves the map detail request under the
            // simple button bar. The child codes differ as well, so ChildResult keeps the two
            // apart.
            iPoiBrowseFromMap = 1;
            return open(KPoiCategoryList, nullptr);
        }
        case KChildFriends:
            // No friends manager (and no stored friend) in this build: the
            // request has nothing to ask for.
            Close();
            return 0;
        default: return 0;
    }
}

// ---- a child closed --------------------------------------------------------------------------------

void CMapBrowseGadget::ChildResult(int32_t aCode) {
    if (aCode == KChildMapDetail) iSavedTrafficSwitch = iViewOptions.iShowTraffic;
    // Runs before any case below, since several of them place the cursor or test points against
    // the map area's hotspot rectangle.
    Layout();
    // Children that answer "done" (value 0) take the map browser with them,
    // except on a single device; the selector, the map menu and the map
    // detail answer through their records and never do.
    const bool cascades = aCode != KChildSelector && aCode != KChildMapMenu && aCode != KChildMapDetail &&
                          aCode != KChildTutorial && aCode != KChildPoiLists;
    // Reached with effect by the codes not excluded above, such as the traffic, replan and dial
    // children. The early return keeps the replan case below from closing this screen a second
    // time.
    if (cascades && GetLastResult() == 0 && iEnvironment && !iEnvironment->IsSingleDevice() && Controller() &&
        Controller()->CurrentGadget()) {
        Close();
        return;
    }
    switch (aCode) {
        case KChildSelector:
            // A cancelled or empty choice leaves the selection as it was. The picture is started
            // again only if the renderer no longer holds this screen's finished pass, for instance
            // because OpenChild aborted one half way.
            if (iSelectorParams.iCancelled || iSelectorParams.iLocation.iKind == ELocationEmpty) {
                if (!RendererHoldsFinishedPass()) StartDrawing(2);
                break;
            }
            TakeSelectorChoice();
            break;
        case KChildMapDetail: {
            // Differences found here need a full pass (mode 0), because they change the map
            // picture itself. If only overlay switches differ, mode 2 is requested, which
            // StartDrawing lowers to 0 when there is no finished pass to reuse.
            const bool sameLook = iViewOptions.iShowTraffic == iSavedDisplay[5] &&
                                  SettingsWord(KWordImagesShown) == iSavedDisplay[7] &&
                                  iViewOptions.iFirstDetail == iSavedDisplay[0] &&
                                  iViewOptions.iSecondDetail == iSavedDisplay[1] &&
                                  SettingsWord(KWordMarkersShown) == iSavedDisplay[8];
            if (sameLook) {
                const bool sameOverlays = SettingsWord(KWordMapDetail) == iSavedDisplay[2] &&
                                          SettingsWord(KWordPoisShown) == iSavedDisplay[3] &&
                                          SettingsWord(KWordFriendsShown) == iSavedDisplay[6] &&
                                          SettingsWord(KWordFavouritesShown) == iSavedDisplay[4];
                // Nothing changed, no refresh is owed and the finished picture is still there, so
                // no pass is started at all. iMapRefreshPending breaks this shortcut after a
                // choice that left the settings alone but still needs new drawing.
                if (sameOverlays && !iMapRefreshPending && RendererHoldsFinishedPass()) break;
                if (CData* map = Map()) iViewOptions.SelectLayersForScale(iViewport, *map);
                iMapRefreshPending = 0;
                StartDrawing(2);
            } else {
                // StartDrawing copies the traffic switch from iParams into the view options.
                // Without this line the user's new choice would be overwritten by the old one as
                // soon as the pass starts.
                iParams->iShowTraffic = iViewOptions.iShowTraffic;
                if (CData* map = Map()) iViewOptions.SelectLayersForScale(iViewport, *map);
                StartDrawing(0);
            }
            break;
        }
        case KChildTutorial:
            // The word is cleared before the start parameters are applied again, so they already
            // see the tutorial as finished.
            SetWord(GetSettings(), KWordTutorial, 0);
            ApplyStartParameters();
            break;
        case KChildMapMenu:
            // The pass comes before the action because some actions, the empty one among them,
            // return without drawing. An action that needs other options starts its own pass,
            // which aborts this one.
            if (!RendererHoldsFinishedPass()) StartDrawing(2);
            HandleMapMenuAction();
            break;
        case KChildTrafficInfo: StartDrawing(0); break;
        case KChildReplanTraffic:
        case KChildReplanDelays: Close(); break;
        case KChildDial:
            if (IsFeatureEnabled(KFeaturePhone) && Controller()) Controller()->CloseAll();
            break;
        case KChildPoiLists: SetWord(GetSettings(), KWordPoisShown, 1); break;
        default: break;
    }
}

// Turns the selector's answer into a selection and then acts as if the map menu had been used: it
// sets iMapMenuParams.iResult and calls HandleMapMenuAction, so both ways share the same finishing
// steps.
void CMapBrowseGadget::TakeSelectorChoice() {
    TParamsMapBrowseGadget& r = *iParams;
    // Works on a copy. The current selection is replaced only after the place has been resolved or
    // accepted, so a refused place does not disturb it.
    TLocation p = iSelectorParams.iLocation;
    CData* map = Map();
    const bool poi = p.iOrigin == 6;
    // With road snapping, a point of interest or a sized city is resolved again at its own point.
    // Any other place is kept if it is valid on the map, otherwise it must snap to a road. Without
    // a loaded map the second test is skipped and the place is taken as it came.
    if (r.iPickMode && r.iSnapToRoad && (poi || p.IsSizedCity())) {
        Resolve(p, p.iPoint, 1, 17);
    } else if (map && !p.IsValidOnMap(*map) &&
               map->SnapLocationToRoad(p, p.iPoint, p.iOrigin, &p.iTitle, 0, 0) != 1) {
        p.Reset();
        FlashTextById(99, 1500);  // StrErrNoLocNearPosFound
        StartDrawing(0);
        return;
    }
    if (r.iPickMode && !r.iSnapToRoad && poi) iMapRefreshPending = 1;
    TLocation& s = Selection();
    s = p;
    bool scaleForced = false;
    if (poi) {
        iMapMenuParams.iPoiType = iSelectorParams.PoiCategory();
        r.iPoiId = iSelectorParams.iChosenPoi;
        // The drawn point at that place, if the current pass shows it.
        const CRenderPoiCallback& drawn = iRenderDelegate.PoiCallback();
        bool shown = false;
        // A drawn point counts as the chosen one only if its world position is exactly equal. If
        // no entry matches, the scale is changed and scaleForced makes sure the map is also moved
        // to the place, even when its point already lies inside the area.
        for (int32_t i = 0; i < drawn.Count() && !shown; ++i) shown = drawn.Entry(i).iWorld == p.iPoint;
        if (!shown) {
            r.iScale = 2;
            SetCentreAndScale(iViewport.Centre(), ToViewportScale(2));
            scaleForced = true;
        }
    }
    if (r.iPickMode && r.iPurpose == EPickCity) SelectNearestCity(p.iPoint, nullptr);
    // Measured after the possible change of scale above, because that moves points on the screen.
    TPoint at;
    MapToScreen(s.iPoint, at);
    const bool inside = GetHotspot(KMapArea).Rect().Contains(at);
    // The map is moved when the point lies outside the area, when the scale was forced, or for a
    // sized city or kind 4. Otherwise the view stays, only the cursor jumps, and the finishing
    // steps run directly.
    if (scaleForced || !inside || s.IsSizedCity() || s.iKind == 4) {
        iMapMenuParams.iResult = EMapActionShowSelection;
    } else {
        SetCursor(at, s.iPoint);
        iMapMenuParams.iResult = EMapActionFinish;
    }
    // Emptied before CollectSelectedStreet, so that roads of an earlier selection do not mix with
    // the new street. Other purposes go on with empty lists.
    iRoads.Reset();
    iRoadEnds.Reset();
    if (r.iPickMode && (r.iPurpose == EPickStreet || r.iPurpose == EPickSpeedRoad)) CollectSelectedStreet(s);
    // The chosen place becomes the position of the edited point: origin 6 together with the
    // category in iPacked is what the finishing steps and DrawPoiSelection look for.
    if (r.iPickMode && (r.iPurpose == EPickNewPoi || r.iPurpose == EPickMovePoi)) {
        s.iOrigin = 6;
        s.iPacked = r.iPoiCategory;
    }
    HandleMapMenuAction();
}

// Carries out one action of the map menu or of TakeSelectorChoice. Most cases do their own drawing
// or closing and return; only EMapActionShowSelection and EMapActionFinish go on to the finishing
// steps after the switch.
void CMapBrowseGadget::HandleMapMenuAction() {
    TParamsMapMenuGadget& m = iMapMenuParams;
    const int32_t action = m.iResult;
    m.iResult = EMapActionNone;  // consumed once
    TParamsMapBrowseGadget& r = *iParams;
    TLocation& s = Selection();
    CGameSettings* settings = GetSettings();
    bool finish = false;
    switch (action) {
        case EMapActionRouteStarted:
            r.iLeftByMenu = 1;
            Close();
            return;
        case EMapActionShowSelection: {
            // ShowLocation may change centre and scale, so the cursor is first put in the middle
            // of the area and at the viewport's centre. Only then is the location converted to the
            // screen and the cursor moved onto it, if it is visible. A sized city keeps the middle
            // unless its origin is 1.
            ShowLocation(s);
            const TRect area = GetHotspot(KMapArea).Rect();
            iCursor = area.Center();
            iCursorWorld = iViewport.Centre();
            if (s.iKind != ELocationEmpty && !(s.IsSizedCity() && s.iOrigin != 1)) {
                TPoint at;
                MapToScreen(s.iPoint, at);
                if (area.Contains(at)) SetCursor(at, s.iPoint);
            }
            finish = true;
            break;
        }
        case EMapActionFavouriteAdded:
            SetWord(settings, KWordFavouritesShown, 1);
            StartDrawing(2);
            return;
        case EMapActionShowInfo: SelectAtPoint(iCursor); return;
        case EMapActionZoomIn: HandleCommand(105); return;
        case EMapActionZoomOut: HandleCommand(111); return;
        case EMapActionFind: HandleCommand(102); return;
        case EMapActionSettings: HandleCommand(112); return;
        case EMapActionPosition: HandleCommand(103); return;
        case EMapActionPoiEdited:
            SetWord(settings, KWordPoisShown, 1);
            iRenderDelegate.PoiCallback().SetArea(TRect());
            StartDrawing(2);
            return;
        case EMapActionFinish: finish = true; break;
        case EMapActionCall: OpenChild(KChildDial); return;
        case EMapActionCorrection:
            if (s.iKind == ELocationEmpty) return;
            // Result and scale are stored before Close, because Close empties the location in the
            // view options. An empty selection does nothing and the screen stays.
            r.iResult = s;
            r.iResultSet = 1;
            iReturnScale = LevelScale();
            Close();
            return;
        case EMapActionMarker: {
            // The user's flag at the selection, drawn with the markers.
            const TPoint at = s.iKind != ELocationEmpty ? s.iPoint : iCursorWorld;
            TLocation flag;
            flag.SetPosition(at, KUserFlagOrigin, nullptr);
            flag.SetTitle(Tptr("UserFlag"));
            // Resolve is needed only if the position gave no city. It writes into the flag, so
            // origin and title are set once more below; without that the flag could carry the name
            // of the place found.
            if (flag.iCityId < 0) Resolve(flag, at, KUserFlagOrigin, 12);
            flag.iOrigin = KUserFlagOrigin;
            flag.SetTitle(Tptr("UserFlag"));
            s = flag;
            if (iEnvironment) {
                if (CEnvironmentOverlayPlaces* places = iEnvironment->EnvironmentOverlayPlaces())
                    places->SetUserFlag(at);
                // Requested after the flag has been handed to the overlay places, and also when
                // there is no such object, since the condition above covers only SetUserFlag.
                iEnvironment->ScheduleSettingsSave(3);
            }
            SetWord(settings, KWordMarkersShown, 1);
            StartDrawing(0);
            return;
        }
        default: return;
    }
    if (!finish) return;
    // The finishing steps.
    if (s.iOrigin == 3) SetWord(settings, KWordFavouritesShown, 1);
    else if (s.iOrigin == 2) SetWord(settings, KWordFriendsShown, 1);
    else if (s.iOrigin == 6 && iEnvironment) {
        CPoiCategories* categories = iEnvironment->GetPoiCategories();
        // The menu's type wins if it is a definite one. With 40 in iPoiType the category looked up
        // is 40; with -1 or 5555 it is the selection's iPacked.
        const int32_t id = m.iPoiType == KAnyPoiType || m.iPoiType < 0 ? s.iPacked : m.iPoiType;
        const int32_t index = categories ? categories->FindById(id) : -1;
        // Only a category that is found switches the points on. An unknown id leaves both the
        // general switch and the categories as they are.
        if (index >= 0) {
            SetWord(settings, KWordPoisShown, 1);
            categories->SetEnabled(index, 1);
        }
    }
    int32_t flag = s.iOrigin == 1 || s.iOrigin == 2 || s.iOrigin == 5 ? 1 : 0;
    const int32_t p = r.iPurpose;
    if (r.iPickMode && (p == EPickCrossing || p == EPickCrossingMark || p == EPickCrossingMarks)) {
        // A crossing pick starts from nothing: old roads and the old segment are forgotten, then
        // SelectAtPoint is run at the place itself as if the user had tapped there. iSegmentChosen
        // afterwards tells whether that found a segment.
        iRoads.Reset();
        iRoadEnds.Reset();
        iSegmentChosen = 0;
        flag = 0;
        if ((r.iSubPurpose == 0 || r.iSubPurpose == 10 || r.iSubPurpose == 20) && s.iKind >= 2 && s.iKind <= 4) {
            iSkipStreetCollect = 0;
            TPoint at;
            MapToScreen(s.iPoint, at);
            SelectAtPoint(at);
            if (p == EPickCrossingMarks) {
                // A narrow map gets the larger scale number: an area 480 wide uses 63, one 800
                // wide uses 31. The centre stays.
                r.iScale = Width(GetHotspot(KMapArea).Rect()) < 640 ? 63 : 31;
                SetCentreAndScale(iViewport.Centre(), ToViewportScale(r.iScale));
            }
            // If the tap found no segment, this flag tells HighlightSelection to leave out its own
            // street search once; that method clears the flag again.
            if (!iSegmentChosen) iSkipStreetCollect = 1;
        }
    }
    iSelectionTimer.Start();
    // Must come before StartDrawing, which hands the renderer the location, flags and roads that
    // are stored here.
    HighlightSelection(s, flag);
    StartDrawing(0);
}

// Moves the view to a location. The scale begins at level 6 and each fitting rule can only raise
// it through std::max, so a small place is not shown closer than that level.
void CMapBrowseGadget::ShowLocation(const TLocation& aLocation) {
    if (aLocation.iKind == ELocationEmpty) return;
    int32_t s = ToViewportScale(6);
    TPoint centre;
    if (aLocation.iOrigin == 7 || aLocation.iOrigin == 2) {
        centre = aLocation.iEntered;
        // For origins 7 and 2 the current scale is a lower bound too, so the view is moved without
        // coming closer than the user already was.
        s = std::max(s, iViewport.ScaleY());
    } else {
        // Origins 9 and 5 use iPoint, the others the entered point. A zero entered point counts as
        // not set and falls back to iPoint.
        centre = aLocation.iOrigin == 9 || aLocation.iOrigin == 5 ? aLocation.iPoint : aLocation.iEntered;
        if (centre == TPoint()) centre = aLocation.iPoint;
        if (aLocation.iKind == ELocationNode && aLocation.iNode.iClass >= 4 && aLocation.iNode.iClass <= 12 &&
            !aLocation.iBounds.IsEmpty())
            s = std::max(s, iViewport.ScaleToFit(aLocation.iBounds, 100));
        if (aLocation.iKind == ELocationOnLineByAddress && !aLocation.iBounds.IsEmpty()) {
            // An address with bounds is centred on the middle of the bounds rather than on a
            // point, so that the whole stretch fits.
            s = std::max(s, iViewport.ScaleToFit(aLocation.iBounds, 120));
            centre = aLocation.iBounds.Center();
        }
        if (aLocation.iOrigin == 1) {
            // The rectangle is ordered with min and max because either point can lie left or
            // above. Entered (100, 200) and point (160, 150) give (100, 150, 160, 200). If both
            // coincide it is empty and the scale stays.
            TRect span(std::min(aLocation.iEntered.x, aLocation.iPoint.x), std::min(aLocation.iEntered.y, aLocation.iPoint.y),
                       std::max(aLocation.iEntered.x, aLocation.iPoint.x), std::max(aLocation.iEntered.y, aLocation.iPoint.y));
            if (!span.IsEmpty()) s = std::max(s, iViewport.ScaleToFit(span, 250));
        }
    }
    SetCentreAndScale(centre, s);
}

// ---- Done ------------------------------------------------------------------------------------------

int32_t CMapBrowseGadget::CheckPick(TLocation& aResult) {
    // Returns 0 if the pick is accepted and 1 if it is refused, in which case Close leaves the
    // screen open. The first failed test ends the check. The location is altered only after all
    // tests have passed, but the road lists may already have been emptied by then.
    TParamsMapBrowseGadget& r = *iParams;
    CData* map = Map();
    const int32_t p = r.iPurpose;
    // A negative text id refuses without a message. That happens when the caller set no prompt,
    // since most tests pass the prompt on.
    auto refuse = [&](int32_t aText, int32_t aDuration) {
        iForceRelayout = 1;
        if (aText >= 0) FlashTextById(aText, aDuration);
        return 1;
    };
    const int32_t prompt = r.iPromptTextId;
    const bool crossing = p == EPickCrossing || p == EPickCrossingMark || p == EPickCrossingMarks;
    if (crossing) {
        if (!iSegmentChosen) {
            switch (r.iSubPurpose) {
                case 0: return refuse(3457, 1501);
                case 10: return refuse(3506, 1501);
                case 20: return refuse(3507, 1501);
                default: return refuse(3456, 2001);
            }
        }
        if (r.iSubPurpose == 2 && (aResult.iKind == ELocationEmpty || !aResult.IsOnLine())) return refuse(3456, 2001);
    }
    iRoadEnds.Reset();
    const bool listPurpose = p == EPickStreet || crossing || p == EPickSpeedRoad;
    if (listPurpose && iRoads.Count() > 0 && aResult.iKind != ELocationEmpty) {
        // The caller gets a pointer to this screen's own list, not a copy, so it holds only as
        // long as the screen does. Close copies the roads separately into iChosenRoads.
        r.iRoads = &iRoads;
    } else {
        r.iRoads = nullptr;
        // The list is kept for a street pick with nothing selected, because the message for that
        // case further down depends on whether roads were collected.
        if (!(p == EPickStreet && aResult.iKind == ELocationEmpty)) iRoads.Reset();
    }
    const bool empty = aResult.iKind == ELocationEmpty;
    if ((p == EPickPoint || p == EPickPointOnRoad) && empty) return refuse(prompt, 1500);
    if (p == EPickPoi && aResult.iOrigin != 6) return refuse(prompt, 1500);
    if (p == EPickRampRoad) {
        // A place that is not on a line gives -1 here and is refused with the rest. A class byte
        // of 0x52 gives form 5 and passes; 0x32 gives 3, which only the roundabout purpose
        // accepts.
        const int32_t form = FormOfWay(aResult);
        if (form != 4 && form != 5 && form != 6) return refuse(prompt, 1500);
    }
    if (p == EPickRoundaboutRoad && FormOfWay(aResult) != 3) return refuse(prompt, 1500);
    if (p == EPickPlace && !(aResult.iKind == 1 || aResult.iKind == 2 || aResult.iKind == 8 || aResult.IsOnLine()))
        return refuse(prompt, 1500);
    // A place off the road is refused only when a prompt was set. Points of interest are exempt,
    // and an empty result is left to the tests below.
    if (r.iSnapToRoad && prompt != -1 && !empty && !aResult.IsOnLine() && aResult.iOrigin != 6)
        return refuse(3408, 1500);  // StrCorrectErrNotRoad
    if (empty && p == EPickStreet) return iRoads.Count() > 0 ? refuse(prompt, 1500) : refuse(3460, 1501);
    if (empty && (p == EPickTurnStreet || p == EPickNewPoi || p == EPickMovePoi || p == EPickRoundaboutRoad ||
                  p == EPickSpeedRoad))
        return refuse(prompt, 1500);
    // With this feature the entered point must differ from the point on the road; equal points are
    // refused.
    if (p == EPickSpeedRoad && IsFeatureEnabled(KFeatureSpeedDirection) && aResult.iEntered == aResult.iPoint)
        return refuse(prompt, 1500);
    if (p == EPickTurnStreet && r.iSegmentMode == 2 && iSavedRoads.Count() > 0 && map) {
        // The second street must lie on a line other than the reference segment and share an end
        // node with the saved roads. With nodes 10 and 11 in the list, a line from 11 to 12 passes
        // and one from 13 to 14 is refused. If the node list cannot be built, the pick is refused
        // as well.
        if (!aResult.IsOnLine() || (aResult.iLine.iFrom == iReferenceLocation.iLine.iFrom &&
                                    aResult.iLine.iTo == iReferenceLocation.iLine.iTo))
            return refuse(prompt, 1500);
        bool touches = false;
        CSimpleArray<int32_t> nodes(16);
        if (map->GetRoadListNodes(nodes, iSavedRoads) != 0) {
            for (int32_t i = 0; i < nodes.Count() && !touches; ++i)
                touches = nodes[i] == aResult.iLine.iFrom || nodes[i] == aResult.iLine.iTo;
        }
        if (!touches) return refuse(prompt, 1500);
    }
    // Accepted.
    if ((p == EPickNewPoi || p == EPickMovePoi) && aResult.iOrigin != 6) {
        aResult.iOrigin = 6;
        aResult.iPacked = r.iPoiCategory;
    }
    // A city is its own address; other places get theirs.
    if (aResult.iOrigin != 6 && aResult.iCityId < 0 && aResult.HasNode() && !aResult.IsSizedCity()) {
        if (CNameFinder* finder = iEnvironment ? iEnvironment->GetNameFinder() : nullptr)
            finder->ReverseGeocode(aResult, 1000);
    }
    if ((p == EPickNewPoi || p == EPickMovePoi || p == EPickPoi) && iSavedPoiSwitch >= 0) {
        // Puts back the switch for points of interest saved earlier. The -1 marks it as restored,
        // so it happens once; a refused pick returns before this and keeps the saved value.
        SetWord(GetSettings(), KWordPoisShown, iSavedPoiSwitch);
        iSavedPoiSwitch = -1;
    }
    ClearFlashMessage();
    return 0;
}

// Fills in the caller's record if a location is to be returned, then empties the view options and
// closes. A refused pick returns in the middle, and then the selection and the roads remain for
// another try.
void CMapBrowseGadget::Close() {
    AbortDrawing();
    TParamsMapBrowseGadget& r = *iParams;
    TRect shown;
    // The visible part of the map in map coordinates, used below to tell whether the selection is
    // still on the screen. If the viewport is not set up it stays an empty rectangle.
    if (iViewport.IsSetUp()) iViewport.ScreenRectToMapRect(shown, iViewport.ScreenRect());
    if (r.iReturnLocation) {
        r.iScale = LevelScale();
        r.iResult = iViewOptions.iLocation;
        if (iPoiText.Length() > 0) {
            Tbuf<256> title(iPoiText);
            // Only the part before the first '>' becomes the title: "Harbour>12" is handed back as
            // "Harbour". Without the sign the whole text is used.
            const int32_t cut = title.Locate('>');
            if (cut >= 0) title.SetLength(cut);
            r.iResult.SetTitle(title);
        }
        if (r.iPickMode) {
            iForceRelayout = 1;
            if (CheckPick(r.iResult) != 0) return;  // the screen stays
            if (r.iChosenRoads) r.iChosenRoads->Assign(iRoads);
        } else if (r.iResult.iKind == ELocationEmpty || !shown.Contains(r.iResult.iPoint)) {
            // Outside pick mode a selection that is empty or has been scrolled out of view is not
            // what the user is looking at, so the place under the cursor is resolved instead.
            TLocation found;
            const bool resolved = Resolve(found, iCursorWorld, 1, r.iRequireMapLocation ? 0 : 8);
            if (!resolved) {
                FlashTextById(99, 1500);  // StrErrNoLocNearPosFound
                if (r.iRequireMapLocation || r.iResult.iKind == ELocationEmpty) {
                    // Nothing can be handed back in this case, and clearing the flag tells the
                    // caller so. The next step may set it again if the failed search still left a
                    // usable position and no map location is required; that position is then
                    // titled as coordinates.
                    r.iReturnLocation = 0;
                } else {
                    r.iResult.SetTitle(Tptr(GetText(565)));  // StrCOORDINATES
                }
                if (!r.iRequireMapLocation && found.iKind != ELocationEmpty) {
                    r.iResult = found;
                    r.iResult.SetTitle(Tptr(GetText(565)));
                    r.iReturnLocation = 1;
                }
            } else {
                r.iResult = found;
            }
        }
    }
    iViewOptions.iSpare = -1;
    // Done only after the result has been copied from this location further up; the other way
    // round the caller would receive an empty place.
    iViewOptions.iLocation.Reset();
    iViewOptions.iRoadList.Reset();
    iSegmentChosen = 0;
    CTitledGadget::Close();
}
