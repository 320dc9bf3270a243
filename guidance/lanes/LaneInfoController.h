// CLaneInfoController: lane guidance for the manoeuvre the vehicle
// approaches. On every update pass of the driving view it decides whether
// that manoeuvre has lanes and a pictured junction view, reads the lanes of
// the road leading into it, marks the lane arrows that follow the route and
// hands the result to its two renderers: the lane panel (LaneInfoRenderer.h)
// and the complex-junction view (ComplexJunctionRenderer.h). It also holds
// the two user switches of lane guidance.
//
// Lane tables are arrays of TLaneInfo (DataCore/Database/views/GuidanceMap.h),
// lane 0 the leftmost in the direction of travel. Junction-view ids pick a
// pictured junction: ids up to 511 view id, from 512 view 1023 - id mirrored.
//
// Files: LaneTables.cpp (reading and marking the lanes), LaneInfoController.cpp
// (the update pass, drawing and switches).
#pragma once
#include <cstdint>

#include "DataCore/Database/views/GuidanceMap.h"
#include "foundation/geometry/Geometry.h"

class CCanvas;
class CComplexJunctionRenderer;
class CLaneInfoRenderer;
class CRouteBase;
class CSprite;
class MLaneGuidanceHost;

// Settings words and device features of lane guidance.
constexpr int32_t KWordJunctionViews = 853;  // complex-junction views on (1) or off
constexpr int32_t KWordLanePanel = 854;      // the lane panel on (1) or off
constexpr int32_t KFeatureSimpleLaneInfo = 129;
constexpr int32_t KFeatureComplexJunctionView = 130;
// The map information's mark of complex-junction data.
constexpr uint32_t KMapFeatureComplexJunctions = 0x100000;

// The view number of an id (a mirrored id shows view 1023 - id), and
// whether an id names one of the 50 views (ids 0 to 49 and 974 to 1023).
int32_t JunctionViewNumber(int32_t aId);
int32_t IsJunctionViewIdUsable(int32_t aId);

class CLaneInfoController {
public:
    // Follow-on states.
    enum : int32_t { EFollowOnNone = 0, EFollowOnPending = 1, EFollowOnActive = 2 };
    // Distance within which a later road with the same view keeps it.
    static constexpr int32_t KFollowOnReach = 300;
    static constexpr int32_t KDistanceMargin = 20;

    explicit CLaneInfoController(MLaneGuidanceHost& aHost);
    virtual ~CLaneInfoController();
    CLaneInfoController(const CLaneInfoController&) = delete;
    CLaneInfoController& operator=(const CLaneInfoController&) = delete;

    // ---- the switches
    int32_t IsEnabled();  // settings word 853
    void Enable();
    void Disable();
    int32_t IsLaneInfoEnabled();  // settings word 854
    void EnableLaneInfo();
    void DisableLaneInfo();
    // A map is open, it has complex-junction data, and the junction view's
    // renderer exists with its image pack open.
    int32_t IsComplexJunctionViewAvailable();

    // ---- what the driving view asks
    // Whether the update pass runs: feature 129, or feature 130 with views
    // switched on, and views available.
    int32_t ShouldUpdate();
    // The lane panel's own conditions (feature 129, the panel switched on,
    // lanes shown, views available, more than one lane, not all recommended).
    int32_t ShouldShowLanePanel();
    // The junction view's own conditions (feature 130, views switched on,
    // a view shown and not dismissed, views available, not all lanes
    // recommended); the driving view adds its own.
    int32_t ShouldShowJunctionView();

    // ---- the update pass and its results
    void Update();
    int32_t LaneCount() const { return iFirstCount; }
    int32_t AllLanesRecommended() const;
    int32_t IsLanesShown() const { return iLanesShown; }
    int32_t IsJunctionViewShown() const { return iJunctionViewShown; }
    int32_t IsDismissed() const { return iDismissed; }
    int32_t FollowOnState() const { return iFollowOn; }
    int32_t DistanceToManoeuvre() const { return iDistance; }
    int32_t InstructionIndex() const { return iInstruction; }
    int32_t JunctionViewId() const { return iJunctionViewId; }
    const TLaneInfo* FirstLanes() const { return iFirst; }
    const TLaneInfo* SecondLanes() const { return iSecond; }
    int32_t SecondCount() const { return iSecondCount; }
    // The table drawn: the second one while a follow-on is active.
    const TLaneInfo* ShownLanes() const { return iFollowOn == EFollowOnActive ? iSecond : iFirst; }
    int32_t ShownCount() const { return iFollowOn == EFollowOnActive ? iSecondCount : iFirstCount; }

    // ---- drawing
    void DrawLaneInfo(CCanvas& aCanvas, const TRect& aPreferred, const TRect& aSecond, const TRect& aThird,
                      uint8_t* aBackground, int32_t aStyle);
    // A new sprite of the lane panel no larger than aLargest, on a
    // background of 0xRRGGBB; null without a lane renderer. The caller owns it.
    CSprite* CreateLaneInfoSprite(CCanvas& aCanvas, const TPoint& aLargest, uint32_t aBackgroundRgb, int32_t aUnused);
    void DrawJunctionView(CCanvas& aCanvas, const TRect& aRect);
    void DismissJunctionView();
    void ResetJunctionView();
    // The junction view's error state at its last drawing (the view is
    // dismissed on any but 0).
    int32_t LastJunctionError() const { return iLastError; }

    CLaneInfoRenderer* LaneRenderer() { return iLaneRenderer; }
    CComplexJunctionRenderer* JunctionRenderer() { return iJunctionRenderer; }

    // ---- lane tables
    // Reads the lanes of the line from aLine.iFrom to aLine.iTo (route node
    // aIndex at its start) into aTable, first clearing aClear entries: their
    // number, 0 without lanes. Lanes of the other direction are taken out,
    // the table put in the order of travel with direction 0, lanes without
    // arrows made straight on, and (with a route) the arrows of the
    // connections that follow the route marked recommended.
    static int32_t ReadLanes(MGuidanceMap& aMap, const TLineRec& aLine, const CRouteBase* aRoute, int32_t aIndex,
                             TLaneInfo* aTable, int32_t aClear);
    // Lanes that only say "straight on" (arrows and recommended arrows both
    // 1) take the turn of sector aSector; lanes outside the turning ones
    // that go straight on gain their arrows.
    static void AdjustArrowsForManoeuvre(TLaneInfo* aTable, int32_t aCount, int32_t aSector);
    static void ClearLanes(TLaneInfo* aTable, int32_t aCount);
    static void ClearLane(TLaneInfo& aLane);

protected:
    // Factories of the renderers (tests give their own); null when one
    // cannot be made.
    virtual CLaneInfoRenderer* NewLaneRenderer();
    virtual CComplexJunctionRenderer* NewJunctionRenderer();
    void CreateRenderers();

private:
    void TurnOff();
    void ClearSecond();
    void ReadNewLanes(int32_t aInstruction, const TLineRec& aLine);

    MLaneGuidanceHost& iHost;
    int32_t iLanesShown = 0;
    int32_t iJunctionViewShown = 0;
    int32_t iDismissed = 0;
    int32_t iFollowOn = EFollowOnNone;
    uint8_t iReread = 1;
    uint8_t iKeepShowing = 0;
    int32_t iDistance = -1;
    int32_t iInstruction = -1;
    TLaneInfo iFirst[KMaxLanes];
    TLaneInfo iSecond[KMaxLanes];
    uint8_t iFirstCount = 0;
    uint8_t iSecondCount = 0;
    int16_t iJunctionViewId = -1;
    int32_t iSavedFrom = -1, iSavedTo = -1;
    int32_t iSavedGeneration = -2;
    CLaneInfoRenderer* iLaneRenderer = nullptr;
    CComplexJunctionRenderer* iJunctionRenderer = nullptr;
    bool iRenderersMade = false;
    int32_t iLastError = 0;
};
