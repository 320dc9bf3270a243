// The map browser's life: construction, the start sequence with its modes,
// the layout of every hotspot, the per-frame update and the lines it writes
// for test scripts.
#include "screens/mapbrowse/MapBrowseGadget.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "poi/PoiCategories.h"
#include "routing/PlanningHandler.h"
#include "device/ModelRules.h"
#include "app/settings/GameSettings.h"
#include "device/PDDevice.h"
#include "foundation/files/DebugSettings.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/SpriteFont.h"
#include "render/renderer/MapRenderer.h"
#include "routing/route/Route.h"
#include "screens/mapbrowse/MapMenuGadget.h"
#include "traffic/store/TrafficManager.h"
#include "tracking/GpsTracker.h"
#include "ui/framework/GadgetController.h"
#include "foundation/geometry/GeoData.h"
#include "view/HitTestMap.h"

namespace {

constexpr int32_t KWordTutorial = 5;
constexpr int32_t KWordPoisShown = 667;
constexpr int32_t KWordCoordinates = 673;
constexpr int32_t KWordTrafficOnMap = 815;
constexpr int32_t KWordLeftHanded = 675;
constexpr int32_t KWordHouseNumberFirst = 872;
constexpr int32_t KFeatureSimpleMainMenu = 231;
constexpr int32_t KTutorial = 10;
constexpr int32_t KTutorialPage = 1200;
constexpr int32_t KTextOptions = 19;     // StrOptions
constexpr int32_t KTextZoom = 3773;      // StrZoom
constexpr int32_t KTextZoomIn = 334;     // StrZoomIn
constexpr int32_t KTextZoomOut = 335;    // StrZoomOut
// The bottom bar is cut into this many cells side by side, and on model 4001 the side column into
// this many cells one above the other.
constexpr int32_t KCellsCount = 4;
constexpr int32_t KFeatureZoomBarPanel = 213;
constexpr int32_t KWordNightColours = 386;
// Used while the zoom bar panel is laid out. It replaces the 24 or 16 pixels that Layout picks for
// the plain slider.
constexpr int32_t KZoomBarKnobHeight = 11;
constexpr int64_t KZoomRepeatDelayMs = 1000;
constexpr int64_t KZoomRepeatMs = 333;

int32_t Width(const TRect& aRect) { return aRect.right - aRect.left; }
int32_t Height(const TRect& aRect) { return aRect.bottom - aRect.top; }

// A text as the script lines write it (UTF-8).
struct TUtf8 {
    // A conversion that fails leaves an empty string rather than a half-filled buffer. Callers
    // below use iText of a temporary inside a call's arguments, where it lives until that call
    // returns; keeping the pointer longer would leave it dangling.
    explicit TUtf8(const Tdes& aText) {
        if (!aText.ToUtf8(iText, int32_t(sizeof iText))) iText[0] = 0;
    }
    char iText[1024] = {};
};

// A debug setting's switch.
int32_t DebugSwitch(const char* aSection, const char* aKey) {
    // A setting that is absent and a setting that is off both give 0, because the lookup's success
    // and the value are tested together.
    int32_t on = 0;
    return CDebugSettings::GetBool(aSection, aKey, &on) && on ? 1 : 0;
}

}  // namespace

// ---- construction ------------------------------------------------------------------------

CMapBrowseGadget::CMapBrowseGadget(CGameEnvironment* aEnvironment)
    : CTitledGadget(aEnvironment, KHotspotCapacity), iParams(&iOwnRecord) {
    // Until Start runs, iParams points at the gadget's own record, so code that reads it has
    // something valid to look at.
    iClassName = "CMapBrowseGadget";
    // Remembered so that Prepare can tell when the setting has changed since the info text was
    // last built.
    iHouseNumberOrder = aEnvironment ? aEnvironment->SettingsWord(KWordHouseNumberFirst) : 0;
    iViewOptions.Reset();
    iDescribeState = DebugSwitch("MapBrowse", "DescribeState");
}

CMapBrowseGadget::~CMapBrowseGadget() {
    // Drawing is stopped before the canvas, the hit map and the shown image are deleted, the same
    // order Layout uses when it replaces the canvas.
    AbortDrawing();
    delete iZoomBar;
    iZoomBar = nullptr;
    delete iHitMap;
    iHitMap = nullptr;
    delete iMapCanvas;
    iMapCanvas = nullptr;
    delete iShownImage;
    iShownImage = nullptr;
}

// These three return null when there is no environment, so callers test the pointer before using
// it.
CGpsTracker* CMapBrowseGadget::Tracker() { return iEnvironment ? iEnvironment->GetGpsTracker() : nullptr; }
CData* CMapBrowseGadget::Map() { return iEnvironment ? iEnvironment->GetMapData() : nullptr; }
CMapRenderer* CMapBrowseGadget::Renderer() { return iEnvironment ? iEnvironment->MapRenderer() : nullptr; }

int32_t CMapBrowseGadget::IsTouchScreen() { return IsTouchScreenMissing() ? 0 : 1; }

int32_t CMapBrowseGadget::IsLeftHanded() const { return SettingsWord(KWordLeftHanded) != 0 ? 1 : 0; }

int32_t CMapBrowseGadget::DevicePhoneBuild() const { return IsPhoneBuildFamily(); }

// Takes the zoom level out of the viewport's scale, so that the same ground scale gives the same
// number at different zoom levels. At level 4 a scale of 24 gives 24 >> 2 = 6. Levels below 3 need
// no shift.
int32_t CMapBrowseGadget::LevelScale() const {
    const int32_t z = iViewport.ZoomLevel();
    return z >= 3 ? iViewport.ScaleY() >> (z - 2) : iViewport.ScaleY();
}

// The inverse of LevelScale: 6 at level 4 gives 6 << 2 = 24. Bits that LevelScale shifted out do
// not come back, so 27 becomes 6 and then 24. The shift is done in 64 bits and capped, so a large
// input cannot wrap to a negative scale.
int32_t CMapBrowseGadget::ToViewportScale(int32_t aLevelScale) const {
    const int32_t z = iViewport.ZoomLevel();
    if (z < 3) return aLevelScale;
    const int64_t scaled = int64_t(aLevelScale) << (z - 2);
    return int32_t(std::min<int64_t>(scaled, INT32_MAX));
}

// The scale that fits the map can lie below the smallest one the viewport allows, so the larger of
// the two is taken.
int32_t CMapBrowseGadget::FitScale() const { return std::max(iViewport.GetFitScale(), iViewport.MinimumScale()); }

// ---- MMapViewScreen ----------------------------------------------------------------------

void CMapBrowseGadget::SetFullRedraw() {
    // The running pass is dropped first. The flag then makes the next Layout build a new canvas
    // even if the size has not changed.
    AbortDrawing();
    iForceRelayout = 1;
    Invalidate();
}

void CMapBrowseGadget::TakeOverViewSettings() {
    iForceRelayout = 1;
    Prepare();
}

// ---- start -------------------------------------------------------------------------------

void CMapBrowseGadget::ApplyDebugWords() {
    // [MapBrowse] Word812=1 (any settings word below 1000) sets the word at
    // every opening: a test aid, as the main menu's OpenAt. Word 812, the
    // metric units, goes through the settings' own setter.
    CGameSettings* settings = GetSettings();
    // Start calls this before it reads any settings word itself, so a word set here already counts
    // for the traffic switch and the tutorial test of the same opening.
    if (!settings) return;
    for (const CDebugSettings::TSection& section : CDebugSettings::Sections()) {
        if (std::strcmp(section.iName, "MapBrowse") != 0 || !section.iKeys) continue;
        for (const CDebugSettings::TKeyValue& pair : *section.iKeys) {
            if (std::strncmp(pair.iKey, "Word", 4) != 0) continue;
            char* end = nullptr;
            const long word = std::strtol(pair.iKey + 4, &end, 10);
            // The number must follow "Word" directly, end the key and lie from 1 to 999. "Word812"
            // passes; "Word", "Word81x" and "Word1000" are skipped.
            if (end == pair.iKey + 4 || *end || word <= 0 || word >= 1000) continue;
            // A value that does not begin with a number is read as 0, so the word is then set to 0
            // and not left alone.
            const int32_t value = int32_t(std::strtol(pair.iValue, nullptr, 10));
            if (word == 812) settings->SetMetricUnits(value);
            else (*settings)[int32_t(word)] = value;
        }
    }
}

void CMapBrowseGadget::DescribeStateOnErrorStream() {
    // Cleared before writing, so one finished drawing pass gives one description.
    iDescribePending = 0;
    struct TLines : CInfoForScript {
        // The writer is a local type that prints a line as name, type letter and value, for
        // example "zoom_level=I=6". A null text is written as empty.
        void WriteString(const char* aName, const char* aText) override { std::fprintf(stderr, "%s=S=%s\n", aName, aText ? aText : ""); }
        void WriteInt(const char* aName, int32_t aValue) override { std::fprintf(stderr, "%s=I=%d\n", aName, int(aValue)); }
        void WriteBool(const char* aName, int32_t aValue) override {
            std::fprintf(stderr, "%s=B=%s\n", aName, aValue ? "true" : "false");
        }
        void WriteMarker(const char* aName) override { std::fprintf(stderr, "%s=T=\n", aName); }
        void NewLine() override { std::fprintf(stderr, "\n"); }
    } lines;
    std::fprintf(stderr, "CMapBrowseGadget: state\n");
    DescribeStateForScript(lines);
    // Beside the script lines: the view, for the host's checks.
    std::fprintf(stderr, "centre=%d,%d\ncursor=%d,%d\n", int(iViewport.Centre().x), int(iViewport.Centre().y),
                 int(iCursor.x), int(iCursor.y));
    Tbuf<64> labels;
    ScaleBarLabels(iLastScaleBar, GetSettings() && !GetSettings()->GetMetricUnits(), labels);
    std::fprintf(stderr, "scale_bar=%s\n", labels.PtrZ());
}

void CMapBrowseGadget::Start(void* aParameters) {
    ApplyDebugWords();
    // The first description is asked for here; Update writes it once no drawing pass is running
    // and the map is not being panned.
    iDescribePending = iDescribeState;
    iPoiText.SetLength(0);
    iYouAreHereTime = Now() + 1000;
    if (aParameters) {
        // The caller's record is used in place and not copied. Later writes, such as iResult,
        // iShowTraffic or a Reset, land in the caller's object, which must therefore outlive its
        // use by this gadget.
        iParams = static_cast<TParamsMapBrowseGadget*>(aParameters);
    } else {
        // Opened without a record: a plain browse.
        iOwnRecord.Reset();
        iParams = &iOwnRecord;
    }
    iSelectKeyCommand = 105;
    iSegmentChosen = iSkipStreetCollect = iRoundaboutState = 0;
    // An opener that asks for it gets the traffic switch of settings word
    // 815 while traffic runs.
    if (iParams->iTrafficRequested) {
        CTrafficManager* traffic = iEnvironment ? iEnvironment->GetTrafficManager() : nullptr;
        // If traffic is not running, the record's own iShowTraffic stays as the opener set it.
        if (traffic && traffic->IsStarted()) iParams->iShowTraffic = SettingsWord(KWordTrafficOnMap) ? 1 : 0;
    }
    iViewOptions.iShowTraffic = iParams->iShowTraffic;
    // No friends are drawn in this build (no friends manager): word 670
    // has no view option to go to.
    iRouteState = iEnvironment && iEnvironment->HasRoute() ? 1 : 0;
    // The layout has to exist before the start parameters are applied, because they read the
    // rectangle of the map area to place the cursor.
    Prepare();
    // The tutorial opens over the map on touch screens when its settings word is on, except on
    // models 3000 to 3999 and with the simple main menu. The drawing pass that Prepare may have
    // started is stopped first.
    if (IsTouchScreen() && SettingsWord(KWordTutorial) && !(CurrentModelId() >= 3000 && CurrentModelId() <= 3999) &&
        !IsFeatureEnabled(KFeatureSimpleMainMenu)) {
        AbortDrawing();
        OpenGadget(KTutorial, TGadgetRecord::Value(KTutorialPage), KChildTutorial);
    }
    // If another gadget is the current one at this point, the start parameters are not applied
    // here.
    if (Controller() && Controller()->CurrentGadget() == this) ApplyStartParameters();
}

void CMapBrowseGadget::ApplyStartParameters() {
    TParamsMapBrowseGadget& r = *iParams;
    // Some modes reset the whole record below. This field is held in a local and written back at
    // the end, so it outlives that reset.
    const int32_t allowCorrection = r.iAllowCorrection;
    iForceRelayout = 1;
    // Makes the record blank again once its request has been carried out, but keeps the two
    // traffic fields that Start has settled.
    auto resetKeepingTraffic = [&r]() {
        const int32_t traffic = r.iShowTraffic, requested = r.iTrafficRequested;
        r.Reset();
        r.iShowTraffic = traffic;
        r.iTrafficRequested = requested;
    };
    // The cursor is held both as a pixel and as a map position. Both are set together so that they
    // name the same place.
    auto cursorToCentre = [this]() {
        const TRect area = GetHotspot(KMapArea).Rect();
        iCursor = area.Center();
        iCursorWorld = iViewport.Centre();
    };
    switch (r.iMode) {
        case EMapBrowseShowRoute:
            // The viewport must be set up before a route, a point or a scale can be applied to it.
            EnsureViewport();
            ShowRoute();
            resetKeepingTraffic();
            cursorToCentre();
            break;
        case EMapBrowseFriends:
            OpenChild(KChildFriends);
            break;
        case EMapBrowseShowPoint:
        case EMapBrowseShowLocation:
        case EMapBrowseCamera: {
            EnsureViewport();
            // The record gives its scale in level units, with -1 for "none given", which here
            // means the smallest scale. The conversion depends on the current zoom level, so it
            // comes after EnsureViewport.
            const int32_t scale = r.iScale == -1 ? iViewport.MinimumScale() : ToViewportScale(r.iScale);
            SetCentreAndScale(r.iCentre, scale);
            // A rectangle in the record, when there is one, has the last word over the centre and
            // scale just set.
            if (!r.iFitRect.IsEmpty()) ShowRect(r.iFitRect, 100);
            iViewOptions.iSpare = r.iViewOptionValue;
            iSelectionTimer.Start();
            // In this mode the record's own location becomes the selection. The other two modes
            // highlight what is already selected.
            if (r.iMode == EMapBrowseShowLocation) {
                Selection() = r.iLocation;
                HighlightSelection(r.iLocation, 0);
            } else {
                HighlightSelection(Selection(), 1);
            }
            StartDrawing(0);
            // Camera mode leaves the record as it is, while the two showing modes blank it, so a
            // later pass through this method does not show the same point again.
            if (r.iMode == EMapBrowseCamera) {
                // The warner's cameras are not known in this build: the
                // first report's prompt.
                FlashTextById(2732, 1501);  // StrSpecifyCamLocation
            } else {
                resetKeepingTraffic();
            }
            cursorToCentre();
            break;
        }
        default: {
            iSelectionTimer.Start();
            // Passed to HighlightSelection at the end. It drops to 0 when a crossing was wanted
            // and PickCrossing found none.
            int32_t flag = 1;
            EnsureViewport();
            if (!r.iPickMode) {
                if (r.iBrowsePoiOnStart) {
                    // The request is cleared before the child opens, so that applying the same
                    // record again does not open the list a second time.
                    r.iBrowsePoiOnStart = 0;
                    OpenChild(KChildPoiLists);
                }
            } else {
                CData* map = Map();
                // True when the opener passes a road list for a street or speed road whose
                // segments are chosen one by one (sub-purpose 2).
                const bool segmentList = r.iChosenRoads && r.iSubPurpose == 2 &&
                                         (r.iPurpose == EPickStreet || r.iPurpose == EPickSpeedRoad);
                if (segmentList && r.iChosenRoads->Count() > 0) {
                    // The opener's street, highlighted; taps add or take segments.
                    iRoads.Assign(*r.iChosenRoads);
                    // A nonzero iRoadHandOver protects the list just assigned from the clearing
                    // further down. A value already above 0 is left alone, because values over 1
                    // also set iSegmentChosen.
                    if (iRoadHandOver == 0) iRoadHandOver = 1;
                }
                // The opener's centre counts when it comes with a scale or a wish to show
                // segments, is not the default point and lies inside the map's bounds. Otherwise
                // the start point is searched for in the else branch.
                const bool usable = (r.iScale != -1 || r.iShowSegments) && r.iCentre != TPoint() && map &&
                                    map->MapBounds().Contains(r.iCentre);
                if (usable) {
                    bool framed = false;
                    if (r.iShowSegments && iRoads.Count() > 0 && map) {
                        TRect bounds;
                        if (map->GetRoadListBounds(bounds, iRoads) == 0 && !bounds.IsEmpty()) {
                            // Half the size is passed as the margin, so bounds of 400 by 300 get
                            // margins of 200 and 150 and the roads do not touch the edge of the
                            // view.
                            const int32_t gw = Width(bounds) / 2, gh = Height(bounds) / 2;
                            bounds.Grow(gw, gh);
                            ShowRect(bounds, 100);
                            framed = true;
                        }
                    }
                    if (!framed) {
                        // Without a scale in the record the view opens at 6 level units. A scale
                        // left in iReturnScale overrides both and is used up by this, so it counts
                        // for one start.
                        int32_t level = r.iScale == -1 ? 6 : r.iScale;
                        if (iReturnScale != -1) {
                            level = iReturnScale;
                            iReturnScale = -1;
                        }
                        SetCentreAndScale(r.iCentre, ToViewportScale(level));
                    }
                    TLocation& s = Selection();
                    switch (r.iPurpose) {
                        case EPickNewPoi:
                        case EPickMovePoi:
                            Resolve(s, r.iCentre, 6, 12);
                            break;
                        case EPickPoi:
                            // The record's result is taken over when its origin is 6; with another
                            // origin the selection stays as it was.
                            if (r.iResult.iOrigin == 6) s = r.iResult;
                            break;
                        case EPickCity: SelectNearestCity(r.iCentre, nullptr); break;
                        case EPickCrossing:
                            if (r.iSubPurpose == 2) {
                                // The skip flag works once: it is cleared here, so the next start
                                // looks for the nearest crossing again.
                                if (r.iSkipNearestCrossing) {
                                    r.iSkipNearestCrossing = 0;
                                } else if (map) {
                                    TNodeRec node;
                                    if (map->FindNearestNode(r.iCentre, &node, 500))
                                        s.SetPosition(TPoint(node.iX, node.iY), 1, nullptr);
                                }
                                iSkipStreetCollect = 1;
                                r.iScale = 32;
                                SetCentreAndScale(iViewport.Centre(), ToViewportScale(32));
                                // The record is given a pointer to the saved copy, which belongs
                                // to this gadget, so it is valid no longer than the gadget. The
                                // hand-over mark below keeps both lists from being emptied later
                                // in this start.
                                iSavedRoads.Assign(iRoads);
                                r.iRoads = &iSavedRoads;
                                if (iRoadHandOver == 0) iRoadHandOver = 1;
                                break;
                            }
                            // A crossing with another sub-purpose is resolved like an ordinary
                            // place.
                            [[fallthrough]];
                        default: {
                            if ((r.iPurpose == EPickStreet || r.iPurpose == EPickSpeedRoad) && r.iSubPurpose == 2 &&
                                r.iLocation.iKind != ELocationEmpty) {
                                // Done without a tap keeps the opener's place.
                                if (segmentList && s.iKind == ELocationEmpty) s = r.iLocation;
                                break;
                            }
                            const TLocation& given = r.iLocation;
                            // The opener's title is passed on when the centre is exactly one of
                            // the location's own two points. For another point it could name the
                            // wrong place.
                            const bool named = given.IsOnLine() &&
                                               (r.iCentre == given.iPoint || r.iCentre == given.iEntered);
                            Resolve(s, r.iCentre, 1, 8, named ? &given.iTitle : nullptr);
                            // The opener's name is put back when the resolved place lies on the
                            // same line, compared by both end nodes in the same order.
                            if (named && s.IsOnLine() && s.iLine.iFrom == given.iLine.iFrom &&
                                s.iLine.iTo == given.iLine.iTo && given.iName.Length() > 0)
                                s.iName = given.iName;
                            break;
                        }
                    }
                    TPoint screen;
                    // Converted after the view has been set. When the road list framed the view,
                    // the requested point need not be in the middle, so the cursor takes its real
                    // pixel.
                    MapToScreen(r.iCentre, screen);
                    SetCursor(screen, r.iCentre);
                    if (r.iPurpose == EPickMovePoi) s.SetTitle(r.iResult.iTitle);
                } else {
                    TLocation& s = Selection();
                    // Candidates for the start point in order: the present selection, the GPS
                    // position if there is a valid fix, the position in words 936 and 937 if word
                    // 933 is set, and last the map's default. The default point, TPoint(), stands
                    // for "not found yet" throughout.
                    TPoint point = s.iKind != ELocationEmpty ? s.iPoint : TPoint();
                    if (point == TPoint()) {
                        CGpsTracker* tracker = Tracker();
                        if (tracker && tracker->HasValidFix()) point = tracker->GetDisplayPosition();
                        else if (SettingsWord(933)) point = TPoint(SettingsWord(936), SettingsWord(937));
                        else if (map) map->GetDefaultPosition(&point);
                    }
                    // Copied because Resolve writes into the selection. The name is then kept if
                    // the new result is on the same line as the old one.
                    const TLocation before = s;
                    if (r.iPurpose == EPickNewPoi || r.iPurpose == EPickMovePoi) Resolve(s, point, 6, 12);
                    else Resolve(s, point, 1, r.iSnapToRoad ? 1 : 8);
                    if (before.IsOnLine() && s.IsOnLine() && before.iLine.iFrom == s.iLine.iFrom &&
                        before.iLine.iTo == s.iLine.iTo && before.iName.Length() > 0)
                        s.iName = before.iName;
                    if (r.iPurpose == EPickTurnStreet || r.iPromptTextId == 3552) s.SetTitle(s.iName);
                    if (r.iPurpose == EPickCity) SelectNearestCity(point, nullptr);
                    // The pick starts at that point, at 6 level units (or the
                    // scale a Done handed back before).
                    int32_t level = 6;
                    if (iReturnScale != -1) {
                        level = iReturnScale;
                        iReturnScale = -1;
                    }
                    // If no source gave a point, the view and the cursor stay where they are.
                    if (point != TPoint()) {
                        SetCentreAndScale(point, ToViewportScale(level));
                        iCursor = GetHotspot(KMapArea).Rect().Center();
                        iCursorWorld = iViewport.Centre();
                    }
                }
                // The road lists.
                if (!iRoadHandOver) {
                    iRoads.Reset();
                    iSavedRoads.Reset();
                }
                iRoadEnds.Reset();
                iSavedRoadEnds.Reset();
                iReferenceLocation.Reset();
                // Must be read before the next line clears the hand-over mark, which is good for
                // one start.
                iSegmentChosen = iRoadHandOver > 1 ? 1 : 0;
                iRoadHandOver = 0;
                TLocation& s = Selection();
                if (s.iKind != ELocationEmpty) {
                    const bool crossing = r.iPurpose == EPickCrossing || r.iPurpose == EPickCrossingMark ||
                                          r.iPurpose == EPickCrossingMarks;
                    const bool keep = r.iCommandCode == 120001 || r.iCommandCode == 120002 || r.iCommandCode == 120005;
                    // Sub-purpose 0 looks for a crossing near the selected point. Sub-purposes 10
                    // and 20 do so unless the command is one of the three codes above. Sub-purpose
                    // 2 has chosen its node already and is left out.
                    if (crossing && (r.iSubPurpose == 0 || ((r.iSubPurpose == 10 || r.iSubPurpose == 20) && !keep))) {
                        TLocation chosen;
                        if (PickCrossing(s.iPoint, chosen)) {
                            iSkipStreetCollect = 0;
                        } else {
                            // With no crossing found, roads from an earlier choice must not stay
                            // highlighted, so the lists are emptied and street collection is
                            // marked to be skipped.
                            iRoads.Reset();
                            iRoadEnds.Reset();
                            flag = 0;
                            iSkipStreetCollect = 1;
                        }
                        if (r.iPurpose == EPickCrossingMarks) {
                            // In level units: a map area narrower than 640 pixels gets 63, a wider
                            // one 31. The value is also stored in the record, and the view keeps
                            // its centre.
                            r.iScale = Width(GetHotspot(KMapArea).Rect()) < 640 ? 63 : 31;
                            SetCentreAndScale(iViewport.Centre(), ToViewportScale(r.iScale));
                        }
                    }
                    // Segment mode 2 collects a street whatever the purpose is. The two point
                    // purposes otherwise reduce the road list to the one line under the selection.
                    if (r.iPurpose == EPickStreet || r.iPurpose == EPickSpeedRoad || r.iSegmentMode == 2) {
                        CollectOrRebuildStreet();
                    } else if ((r.iPurpose == EPickPoint || r.iPurpose == EPickPointOnRoad) && r.iSegmentMode != 2) {
                        SnapSelectionToRoadShape();
                    }
                }
                // Saved after the street has been collected, so the copy holds the finished lists.
                if (r.iSegmentMode == 2) SaveRoadLists();
                // The result starts as the resolved selection, so it is filled in even before the
                // first tap.
                if (r.iPurpose == EPickNewPoi || r.iPurpose == EPickMovePoi) r.iResult = Selection();
                if (r.iPurpose == EPickNewPoi || r.iPurpose == EPickMovePoi || r.iPurpose == EPickPoi) {
                    // The settings word itself is overwritten on the next line, so its earlier
                    // value is kept in iSavedPoiSwitch.
                    iSavedPoiSwitch = SettingsWord(KWordPoisShown);
                    if (CGameSettings* settings = GetSettings()) (*settings)[KWordPoisShown] = 1;
                }
            }
            HighlightSelection(Selection(), flag);
            StartDrawing(0);
            break;
        }
    }
    r.iAllowCorrection = allowCorrection;
}

void CMapBrowseGadget::CollectOrRebuildStreet() {
    const TParamsMapBrowseGadget& r = *iParams;
    // With sub-purpose 2 the road list was given or tapped together, so it is not collected anew;
    // its end nodes are worked out from it. An empty list stays empty.
    if (r.iSubPurpose == 2) {
        if (iRoads.Count() > 0) {
            if (CData* map = Map()) map->GetRoadListEndNodes(iRoads, iRoadEnds);
        }
        return;
    }
    CollectSelectedStreet(Selection());
}

void CMapBrowseGadget::SnapSelectionToRoadShape() {
    TLocation& s = Selection();
    CData* map = Map();
    // After this method iRoads holds one road, the line under the selection, or nothing. It is
    // emptied first so that the early returns below also leave it empty.
    iRoads.Reset();
    if (!map) return;
    // A selection already on a line is not snapped again. If snapping finds no road, the second
    // test ends the method.
    if (!s.IsOnLine()) map->SnapLocationToRoad(s, s.iPoint, s.iOrigin, nullptr, 0, 0);
    if (!s.IsOnLine()) return;
    // The line's shape: its two nodes as the road list.
    TRoadID road = KNoRoad;
    map->MakeRoadIdFromLine(&road, s.iLine);
    if (road == KNoRoad || iRoads.Append(road) != 0) iRoads.Reset();
}

void CMapBrowseGadget::SaveRoadLists() {
    // Keeps the roads, their end nodes and the selection as one matching set. They describe the
    // same moment, so a change here should keep the three together.
    iSavedRoads.Assign(iRoads);
    iSavedRoadEnds.Reset();
    for (int32_t i = 0; i < iRoadEnds.Count(); ++i) iSavedRoadEnds.Append(iRoadEnds[i]);
    iReferenceLocation = Selection();
}

bool CMapBrowseGadget::Resolve(TLocation& aOut, const TPoint& aWorld, int32_t aKind, int32_t aFlags,
                               const Tdes* aName) {
    // Without an environment this returns false and leaves aOut untouched, so the previous
    // selection remains.
    if (!iEnvironment) return false;
    return iEnvironment->ResolveLocation(aOut, aWorld, aKind, aFlags, aName, 0, 0);
}

// ---- prepare and layout ------------------------------------------------------------------

void CMapBrowseGadget::Prepare() {
    iColourScheme = 13;
    SetMessageTextId(-1);
    SetTitle(-1, 9, 0);
    // Press, pan and slider states are cleared together, so a gesture begun before a new layout is
    // not carried on with the old positions.
    iPressed = iPanning = iDragThresholdPassed = iSliderDragging = 0;
    iDragOffset = TPoint();
    iPressTimeMs = iRepeatTime = Now();
    iHeldZoomButton = 0;
    iTextOutline = -1;
    // With nothing selected the remembered order is not updated either. The difference then
    // remains, and a later Prepare with a selection still rebuilds the text. The info text is
    // copied last, after BuildInfoText has run on the selection.
    if (SettingsWord(KWordHouseNumberFirst) != iHouseNumberOrder && Selection().iKind != ELocationEmpty) {
        iHouseNumberOrder = SettingsWord(KWordHouseNumberFirst);
        BuildInfoText(Selection());
        iInfoText = Selection().iTitle;
    }
    Layout();
}

void CMapBrowseGadget::Layout() {
    // From here on, body is the space still free: title, bottom buttons, button bar and slider
    // take their share in turn, and the rest becomes the map. The order of the blocks therefore
    // decides the layout.
    if (!iCanvas) return;
    TParamsMapBrowseGadget& r = *iParams;
    CTitledGadget::Layout();
    SetExtraButtons(-1, -1);
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    TRect body(0, 0, w, h);
    bool titled = false;
    if (r.iTitleTextId != -1) {
        SetTitleColourScheme(r.iTitleScheme);
        SetMessageTextId(r.iTitleTextId);
        LayoutTitleBar(body, 1);
        titled = true;
    }
    if (r.iPickMode && r.iPromptTextId != -1) {
        // Three prompts are replaced by others, and the new number is stored in the record. None
        // of the new numbers is itself replaced, so running Layout again changes nothing more.
        if (r.iPromptTextId == 3557) r.iPromptTextId = 3449;
        else if (r.iPromptTextId == 3509) r.iPromptTextId = 3506;
        else if (r.iPromptTextId == 3510) r.iPromptTextId = 3507;
        // When the record has both a title and a prompt, the bar is laid out once, and the
        // prompt's text and colours replace the title's.
        if (!titled) LayoutTitleBar(body, 1);
        titled = true;
        SetTitleColourScheme(3);
        SetMessageTextId(r.iPromptTextId);
    }
    if (DevicePhoneBuild() && !(CurrentModelId() >= 4001 && CurrentModelId() <= 4005)) {
        SetExtraButtons(KTextOptions, -1);
        LayoutBottomButtons(body);
    }
    AddHotspot(KBody, body, KHotspotPresent);
    const bool leftHanded = IsLeftHanded() != 0;
    const int32_t titleHeight = titled ? TitleBandHeight() : 0;
    if (CurrentModelId() == 4001) {
        TRect column(body.right - 120, body.top, body.right, body.bottom);
        body.right = column.left;
        AddHotspot(KButtonBar, column, KHotspotPresent);
        column.Shrink(2, 1);
        AddHotspotGrid(KFirstButton, column, 1, KCellsCount, KHotspotPresent | KHotspotTouchable, -1);
        if (r.iReturnLocation) {
            // The Done button takes over the third cell, and the button that was there is removed
            // so that the two do not overlap.
            AddHotspot(KDoneButton, GetHotspot(KFirstButton + 2).Rect(), KHotspotPresent | KHotspotTouchable, "DONE");
            RemoveHotspot(KFirstButton + 2);
        }
    } else if (!(CurrentModelId() >= 3000 && CurrentModelId() <= 3999)) {
        iKnobHeight = (w == 320 && h == 240) || h >= 320 ? 24 : 16;
        // Chosen so that the map's height can be a multiple of 8. A bar of 45 becomes 47 / 8 * 8 -
        // 2 = 38; with a title of 29 it loses 29 % 8 = 5 and becomes 33. On a 240 high screen that
        // leaves 240 - 29 - 34 - 1 = 176, where the 1 is the frame line of the slider layout.
        int32_t barHeight = (BottomBarHeight() + 2) / 8 * 8 - 2;
        if (titled) barHeight -= titleHeight % 8;
        barHeight = std::max(barHeight, 8);
        const TRect band(body.left, body.bottom - (barHeight + 1), body.right, body.bottom);
        body.bottom = band.top;
        AddHotspot(KButtonBar, band, KHotspotPresent);
        for (int32_t i = 0; i < KCellsCount; ++i) {
            // Multiplying before dividing spreads the remainder and leaves no gaps. A band 322
            // wide has its edges at 0, 80, 161, 241 and 322.
            const TRect cell(band.left + Width(band) * i / KCellsCount, band.top,
                             band.left + Width(band) * (i + 1) / KCellsCount, band.bottom);
            char name[16];
            std::snprintf(name, sizeof name, "%s_%d", "SPOT", int(KFirstButton + i));
            AddHotspot(KFirstButton + i, cell, KHotspotPresent | KHotspotTouchable,
                       iEnvironment && iEnvironment->IsTestScriptActive() ? name : nullptr);
        }
        // Both rectangles are copied first, because the hotspots they come from are moved or
        // removed below.
        const TRect cell16 = GetHotspot(KFirstButton + 2).Rect(), cell17 = GetHotspot(KFirstButton + 3).Rect();
        // Done ends up in the last cell in both cases. With a return location the fourth button
        // moves into the third cell and the third is dropped; without one the fourth is dropped.
        if (r.iReturnLocation) {
            AddHotspot(KDoneButton, cell17, KHotspotPresent | KHotspotTouchable, "DONE");
            SetHotspotRect(KFirstButton + 3, cell16);
            RemoveHotspot(KFirstButton + 2);
        } else {
            AddHotspot(KDoneButton, cell17, KHotspotPresent | KHotspotTouchable, "DONE");
            RemoveHotspot(KFirstButton + 3);
        }
        // For left-handed use the outer two cells change places, after Done has received its final
        // cell.
        if (leftHanded) SwapHotspotRects(KFirstButton, KDoneButton);
        int32_t sliderWidth = std::min(w * 28 / 320, 40);
        if (w == 320 && h == 240) sliderWidth += 8;
        if (w == 640 && h == 320) sliderWidth = 64;
        // One less than a multiple of 8, which leaves room for the frame line. At 320 by 240 the
        // width is 28 + 8 = 36, the column 40 - 1 = 39, and the map keeps 320 - 39 - 1 = 280
        // pixels.
        const int32_t column = ((sliderWidth + 7) & ~7) - 1;
        if (IsFeatureEnabled(KFeatureZoomBarPanel)) {
            // The zoom bar lies over the map at its side: the map keeps the
            // whole body.
            LayoutZoomBar(leftHanded, titled ? titleHeight : 0);
            AddHotspot(KMapFrame, body, KHotspotPresent);
        } else {
            TRect slider = leftHanded ? TRect(body.left, body.top, body.left + column, body.bottom)
                                      : TRect(body.right - column, body.top, body.right, body.bottom);
            if (leftHanded) body.left = slider.right;
            else body.right = slider.left;
            AddHotspot(KGpsButton, TRect(slider.left, slider.top, slider.right, slider.top + barHeight),
                       KHotspotPresent | KHotspotTouchable, "GPS");
            AddHotspot(KSlider, TRect(slider.left, slider.top + barHeight, slider.right, slider.bottom),
                       KHotspotPresent | KHotspotTouchable, "ZOOM");
            AddHotspot(KMapFrame, body, KHotspotPresent);
            // Room for the frame lines on the slider side and at the bottom.
            if (leftHanded) ++body.left;
            else --body.right;
            --body.bottom;
        }
    } else {
        AddHotspot(KMapFrame, body, KHotspotPresent);
    }
    // The frame hotspot was added before the edge lines were taken off, so in the slider layout it
    // is one pixel larger than this area at the bottom and on the slider's side.
    AddHotspot(KMapArea, body, KHotspotPresent);
    // The scale box at the map area's top left.
    int32_t boxWidth, margin, fontHeight;
    if (w <= 176) {
        boxWidth = w < 160 ? w * 3 / 4 : 134;
        margin = 4;
        fontHeight = 11;
    } else if (w < 480 || h < 480) {
        boxWidth = w <= 208 ? 164 : 180;
        margin = w <= 208 ? 4 : 5;
        fontHeight = 11;
    } else {
        boxWidth = 320;
        margin = 7;
        fontHeight = 16;
    }
    iInfoBoxMargin = margin;
    iScaleFontHeight = fontHeight;
    TRect box(body.left, body.top, body.left + boxWidth, body.top + margin + fontHeight + 2);
    // The box moves 24 pixels to the right while traffic is shown. On screens 160 or 208 wide its
    // right edge stays put, so it becomes narrower instead.
    if (r.iShowTraffic && !leftHanded) {
        box.left += 24;
        if (!(w == 160 || w == 208)) box.right += 24;
    }
    if (HasZoomBar() && leftHanded) {
        // Clear of the zoom bar on the left.
        TRect bar;
        iZoomBar->GetRect(bar);
        // Leaves 8 pixels beside the bar: a bar ending at 20 moves a box that starts at 0 to 28. A
        // box that is already clear stays where it is.
        const int32_t shift = bar.right + 8 - box.left;
        if (shift > 0) box.Move(shift, 0);
    }
    // Comes after the shifts above, which can push the right edge past the map area.
    box.right = std::min(box.right, body.right);
    AddHotspot(KScaleBox, box, KHotspotPresent);
    // A change of map discards the selection.
    const int32_t mapId = iEnvironment ? iEnvironment->MapGeneration() : 0;
    // Taken before iMapId is updated, since the canvas, the shown image and the viewport below all
    // depend on it.
    const bool mapChanged = mapId != iMapId;
    if (mapChanged) {
        iMapId = mapId;
        ResetSelectionState();
    }
    const TRect area = GetHotspot(KMapArea).Rect();
    const int32_t aw = Width(area), ah = Height(area);
    // The canvas is rounded up to multiples of 8, so sizes are compared after rounding: an area
    // 281 wide needs a canvas of 288, and a change to 285 keeps it.
    const bool recreate = mapChanged || !iMapCanvas || (iMapCanvas && iMapCanvas->Width() != (aw + 7) / 8 * 8) ||
                          (iMapCanvas && iMapCanvas->Height() / 8 != (ah + 7) / 8) || iForceRelayout;
    // If the area has no size, the block is passed over and the forced relayout stays pending for
    // a later Layout.
    if (recreate && aw > 0 && ah > 0) {
        iForceRelayout = 0;
        // The view is noted before anything is rebuilt, because EnsureViewport below may set
        // another zoom level.
        const TPoint centre = iViewport.Centre();
        const int32_t scale = iViewport.ScaleY();
        const int32_t zoom = iViewport.ZoomLevel();
        const bool wasSetUp = iViewport.IsSetUp() != 0;
        AbortDrawing();
        delete iMapCanvas;
        iMapCanvas = new CCanvas(iCanvas->Palette());
        // If the canvas cannot be created the pointer stays null. No drawing is started then, and
        // the next Layout tries again because a missing canvas counts as a reason to recreate it.
        if (!iMapCanvas->Create(TPoint((aw + 7) / 8 * 8, (ah + 7) / 8 * 8), 16)) {
            delete iMapCanvas;
            iMapCanvas = nullptr;
        } else {
            iMapCanvas->FillRect(TRect(0, 0, iMapCanvas->Width(), iMapCanvas->Height()), 220, 0);
        }
        // The last picture stays shown until the next pass ends, unless it
        // no longer fits or shows another map.
        if (mapChanged || !iMapCanvas || !iShownImage || iShownImage->Width() != iMapCanvas->Width() ||
            iShownImage->Height() != iMapCanvas->Height()) {
            delete iShownImage;
            iShownImage = nullptr;
            iHaveImage = 0;
            iShownOffset = TPoint();
        }
        iViewOptions.Reset();
        delete iHitMap;
        iHitMap = nullptr;
        // The old centre and scale belong to the previous map, so the view starts afresh and is
        // not restored further down.
        if (mapChanged) iViewport = TMapViewport();
        EnsureViewport();
        if (iViewport.IsSetUp()) {
            iCursor = area.Center();
            iCursorWorld = iViewport.Centre();
        }
        if (!mapChanged && wasSetUp && scale > 0) {
            // The same ground scale at the zoom level the mode asks for.
            const int32_t now = iViewport.ZoomLevel();
            // Each zoom level doubles the viewport's scale for the same ground scale. A scale of
            // 24 at level 4 becomes 48 at level 5 or 12 at level 3, and LevelScale gives 6 for all
            // three. The clamp keeps a right shift from ending at 0.
            const int64_t kept = now >= zoom ? int64_t(scale) << (now - zoom) : int64_t(scale) >> (zoom - now);
            SetCentreAndScale(centre, int32_t(std::clamp<int64_t>(kept, 1, INT32_MAX)));
            TPoint screen;
            MapToScreen(iCursorWorld, screen);
            // The pixel is worked out again after the scale has changed. If it falls outside the
            // map area, the cursor goes to the middle.
            iCursor = area.Contains(screen) ? screen : area.Center();
        }
        // A map that is not the current gadget prepares its view options but does not start a
        // drawing pass.
        if (iMapCanvas && Controller() && Controller()->CurrentGadget() == this) StartDrawing(0);
        else PrepareViewOptions();
    }
    Invalidate();
}

void CMapBrowseGadget::ResetSelectionState() {
    // Called when the map changes. Locations and road ids come from the old map's data, so the
    // selection, the result, the road lists, the saved copies and the highlighted roads go
    // together; leaving one behind would mix the two maps.
    iMapMenuParams.Reset();
    Selection().Reset();
    iParams->iResult.Reset();
    iRoads.Reset();
    iRoadEnds.Reset();
    iSavedRoads.Reset();
    iSavedRoadEnds.Reset();
    iReferenceLocation.Reset();
    iSegmentChosen = iRoadHandOver = iSkipStreetCollect = iRoundaboutState = 0;
    iViewOptions.iLocation.Reset();
    iViewOptions.iRoadList.Reset();
    iInfoText.SetLength(0);
}

// ---- the update ----------------------------------------------------------------------------

void CMapBrowseGadget::Update() {
    CTitledGadget::Update();
    if (!iEnvironment) return;
    const int64_t now = Now();
    // A zoom button held repeats its step from a second after the press,
    // then three times a second.
    if (HasZoomBar() && iPressed && iHeldZoomButton && !iSliderDragging) {
        // The else branch sets iRepeatTime to 0 while no button is held, so the first step waits
        // for the one-second delay alone. A press at 5000 steps at the first update from 6000 on,
        // and again 333 or more later.
        if (now - iPressTimeMs >= KZoomRepeatDelayMs && now - iRepeatTime >= KZoomRepeatMs) {
            // The place of the press decides the direction, not where the pointer is now.
            const int32_t button = GetHotspot(KZoomInButton).Rect().Contains(iPressPoint) ? KZoomInButton : KZoomOutButton;
            ZoomButtonStep(button);
            iRepeatTime = now;
        }
    } else {
        iRepeatTime = 0;
    }
    // While a pass is running, an update draws one slice and returns, so the selection timer and
    // the route checks wait until the picture is complete.
    if (iDrawing && IsHotspotPresent(KMapArea)) {
        // Zero means the time is not in use. Otherwise it is pushed ahead, so its second starts to
        // count when the drawing is done.
        if (iYouAreHereTime) iYouAreHereTime = now + 1000;
        DrawSlice();
        // DrawSlice can end the pass, which is why iDrawing is tested again after it.
        if (!iDrawing && iDescribeState) iDescribePending = 1;
        return;
    }
    if (iDescribePending && !iPanning) DescribeStateOnErrorStream();
    if (iSelectionTimer.IsRunning() && iSelectionTimer.ElapsedMs() > uint32_t(KSelectionMs)) {
        iSelectionTimer.Stop();
        // In pick mode the timer stops as well, but the highlight stays, since it marks what is
        // being chosen.
        if (!iParams->iPickMode) {
            ClearHighlight();
            StartDrawing(2);
        }
    }
    const CRoute* route = iEnvironment->GetRoute();
    // No route counts as generation -1, so losing a route is noticed as a change too.
    const int32_t generation = route ? route->GetGeneration() : -1;
    CPlanningHandler* planning = iEnvironment->GetPlanningHandler();
    const bool idle = !planning || !planning->IsPlanning();
    const int32_t present = iEnvironment->HasRoute() ? 1 : 0;
    // A new route is not drawn until planning has finished, so half-planned states do not start a
    // pass. With feature 223 the appearance or loss of a route starts one even during planning.
    if ((generation != iRouteGeneration && idle) || (IsFeatureEnabled(223) && present != iRouteState)) {
        iRouteState = present;
        StartDrawing(1);
    }
    CGpsTracker* tracker = Tracker();
    if (!iViewOptions.iShowTraffic && tracker && tracker->HasValidFix()) HighlightHotspot(KMapArea);
    // Moving arrows: the map area again every frame while traffic is drawn.
    if (iTrafficDrawn) HighlightHotspot(KMapArea);
    if (iYouAreHereTime && tracker && tracker->HasValidFix()) HighlightHotspot(KMapArea);
}

// ---- the lines for test scripts ------------------------------------------------------------

void CMapBrowseGadget::DescribeStateForScript(CInfoForScript& aWriter) {
    CTitledGadget::DescribeStateForScript(aWriter);
    const THotspot& box = GetHotspot(KScaleBox);
    aWriter.WriteBool("is_scale_displayed", IsHotspotPresent(KScaleBox) && !box.Rect().IsEmpty());
    if (iViewOptions.iLocation.iKind != ELocationEmpty) {
        aWriter.WriteString("street_name", TUtf8(iViewOptions.iLocation.iTitle).iText);
    }
    if (SettingsWord(KWordCoordinates)) {
        for (int32_t kind = 0; kind < 2; ++kind) {
            const int32_t v = kind == 0 ? iCursorWorld.y : iCursorWorld.x;
            CGeoData text(1, kind);
            // Turns hundred-thousandths of a degree into degrees and minutes: 5237000 gives 52 *
            // 400000 + 31422000 = 52222000, that is 52 degrees and 22.2000 minutes. The division
            // drops the fraction towards zero, so negative values come out as the same digits with
            // a minus sign.
            text.SetValue(v / 100000 * 400000 + v * 6);
            aWriter.WriteString(kind == 0 ? "lat" : "lon", text.Format(0));
        }
    }
    aWriter.WriteInt("zoom_level", LevelScale());
    const TParamsMapBrowseGadget& r = *iParams;
    if (r.iPickMode && (r.iPurpose == EPickNewPoi || r.iPurpose == EPickMovePoi) && Selection().iOrigin == 6) {
        CPoiCategories* categories = iEnvironment ? iEnvironment->GetPoiCategories() : nullptr;
        if (categories) {
            // For this origin iPacked is looked up as the category's id. An id that is not found
            // gives a negative index, and no line is written.
            const int32_t index = categories->FindById(Selection().iPacked);
            if (index >= 0) {
                aWriter.WriteString("fixed_poi", TUtf8(categories->GetName(index)).iText);
            }
        }
    }
    if (r.iPickMode && r.iPurpose == EPickCrossing && r.iSubPurpose == 2 && iViewOptions.iLocation.iKind != ELocationEmpty) {
        aWriter.WriteMarker("CROSSINGS");
        CData* map = Map();
        int32_t n = 0;
        const TRect area = GetHotspot(KMapArea).Rect();
        // Without a map the loop does not run, and the count is still written as 0.
        for (int32_t i = 0; map && i < iViewOptions.iRoadList.Count(); ++i) {
            const TRoadID road = iViewOptions.iRoadList[i];
            // The road's id holds its start node; the end node has to be looked up in the map.
            const int32_t from = RoadIdNode(road);
            const int32_t to = map->GetRoadEndNode(&road);
            TRect bounds;
            // Roads without an end node or shape bounds are left out and use up no number, so the
            // names run from 1 to nr_crossings without gaps.
            if (to < 0 || map->GetLineShapeBounds(from, to, bounds) != 0) continue;
            TPoint a, b;
            MapToScreen(TPoint(bounds.left, bounds.bottom), a);
            MapToScreen(TPoint(bounds.right, bounds.top), b);
            // The corners are sorted after conversion, because the vertical direction of the map
            // and of the screen may differ. The box is then cut to the map area, so its values
            // describe the visible part.
            TRect box(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
            box.Intersect(area);
            char name[24];
            std::snprintf(name, sizeof name, "%s_%d", "CROSSING", int(++n));
            aWriter.WriteMarker(name);
            aWriter.WriteInt("x", box.left);
            aWriter.WriteInt("y", box.top);
            aWriter.WriteInt("width", Width(box));
            aWriter.WriteInt("height", Height(box));
            aWriter.NewLine();
        }
        aWriter.WriteInt("nr_crossings", n);
    }
}

void CMapBrowseGadget::DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot,
                                                const int32_t* aIndex) {
    CTitledGadget::DescribeHotspotForScript(aWriter, aHotspot, aIndex);
    // Hotspots described without an index get the base class's lines alone.
    if (!aIndex) return;
    if (*aIndex == KSlider) {
        aWriter.WriteBool("is_vertical", 1);
        aWriter.WriteInt("min", iViewport.MinimumScale());
        aWriter.WriteInt("value", LevelScale());
        aWriter.WriteInt("max", FitScale());
        aWriter.WriteString("text", GetText(KTextZoom));
        aWriter.WriteString("str_id", "StrZoom");
    } else if (*aIndex == KZoomOutButton || *aIndex == KZoomInButton) {
        const bool in = *aIndex == KZoomInButton;
        aWriter.WriteString("text", GetText(in ? KTextZoomIn : KTextZoomOut));
        aWriter.WriteString("str_id", in ? "StrZoomIn" : "StrZoomOut");
    }
}

// ---- the zoom bar panel -------------------------------------------------------------------------

void CMapBrowseGadget::LayoutZoomBar(int32_t aLeftHanded, int32_t aTitleHeight) {
    if (!iCanvas) return;
    // The panel is created at the first layout and used again afterwards; the destructor deletes
    // it.
    if (!iZoomBar) iZoomBar = new CZoomBarPanel(iEnvironment);
    CZoomBarPanelSettings& z = iZoomBarSettings;
    z.Reset();
    z.iId = KPanelZoomBar;
    z.iStyle = SettingsWord(KWordNightColours) ? 3 : 2;
    z.iWidth = 20;
    z.iHeight = ::TPanelStyle::Of(z.iStyle).GetPanelHeight(iCanvas->Height());
    // A title bar takes its height from the panel, which is then marked as lying below the band.
    if (aTitleHeight > 0) {
        z.iHeight -= aTitleHeight;
        z.iBelowBand = 1;
    }
    z.iPlacement = aLeftHanded ? EPanelTopLeft : EPanelTopRight;
    // The settings and the values are members of this gadget, so the addresses passed here stay
    // valid as long as the panel does.
    iZoomBar->SetSettings(&z);
    iZoomBar->SetValues(&iZoomBarValues);
    iZoomBar->Layout();
    iKnobHeight = KZoomBarKnobHeight;
    TRect out, in, track;
    iZoomBar->GetPartRect(CZoomBarPanel::KPartMinus, out);
    iZoomBar->GetPartRect(CZoomBarPanel::KPartPlus, in);
    iZoomBar->GetPartRect(CZoomBarPanel::KPartTrack, track);
    // The touch areas reach the screen's edge.
    const auto toEdge = [this, aLeftHanded](TRect& aRect) {
        const int32_t width = aRect.right - aRect.left;
        if (aLeftHanded) {
            aRect.left = 0;
            aRect.right = width;
        } else {
            aRect.right = iCanvas->Width();
            aRect.left = aRect.right - width;
        }
    };
    toEdge(out);
    toEdge(in);
    toEdge(track);
    // The minus part lies above the track and the plus part below it. The track is cut to the
    // space between them, so a touch on a button does not also fall on the slider.
    track.top = std::max(track.top, out.bottom);
    track.bottom = std::min(track.bottom, in.top);
    AddHotspot(KZoomOutButton, out, KHotspotPresent | KHotspotTouchable, "ZOOM_OUT");
    AddHotspot(KZoomInButton, in, KHotspotPresent | KHotspotTouchable, "ZOOM_IN");
    AddHotspot(KSlider, track, KHotspotPresent | KHotspotTouchable, "ZOOM");
}

void CMapBrowseGadget::UpdateZoomBarValues() {
    iKnobHeight = KZoomBarKnobHeight;
    // Plus belongs to zooming in and minus to zooming out, matching the hotspots set in
    // LayoutZoomBar. The knob takes the position that ZoomButtonStep also starts from.
    iZoomBarValues.iPlusPressed = IsPointerHeldIn(GetHotspot(KZoomInButton).Rect()) ? 1 : 0;
    iZoomBarValues.iMinusPressed = IsPointerHeldIn(GetHotspot(KZoomOutButton).Rect()) ? 1 : 0;
    iZoomBarValues.iKnobCentreY = ShownKnobPosition();
}

// Returns 1 when a new scale was set and drawing started, and 0 when the scale stays the same or
// there is no canvas.
int32_t CMapBrowseGadget::ZoomButtonStep(int32_t aButton) {
    // From the knob as shown, a trial position moves (down to zoom in, up to
    // zoom out) until its scale puts the knob at least 2 pixels away.
    const TRect slider = GetHotspot(KSlider).Rect();
    const int32_t from = ShownKnobPosition();
    const int32_t direction = aButton == KZoomInButton ? 1 : -1;
    int32_t scale = iViewport.ScaleY();
    // From a knob at 100, zooming in tries 102, 103 and so on, since a rounded scale can put the
    // knob back nearer than its trial position. If the track ends first, the last trial's scale is
    // used; with no room for a trial the scale stays as it is.
    for (int32_t trial = from + 2 * direction; trial >= slider.top && trial <= slider.bottom; trial += direction) {
        scale = int32_t(ScaleForKnobPosition(trial) + 0.5);
        if (std::abs(KnobPositionForScale(scale) - from) >= 2) break;
    }
    HighlightHotspot(KSlider);
    if (!iMapCanvas || scale == iViewport.ScaleY()) return 0;
    SetScaleKeepingCursor(scale, 1);
    // The layers are chosen for the scale just set, before the pass that draws them begins.
    if (CData* map = Map()) iViewOptions.SelectLayersForScale(iViewport, *map);
    StartDrawing(0);
    return 1;
}

// ---- the factory ---------------------------------------------------------------------------

void AddMapBrowseScreenClasses() {
    // Ties the numbers of the map and its menu to their creating functions, so both screens can be
    // opened by number. It has to run before the first such opening.
    AddScreenClass(CMapBrowseGadget::KGadgetNumber, &CMapBrowseGadget::New);
    AddScreenClass(CMapMenuGadget::KGadgetNumber, &CMapMenuGadget::New);
}
