// What lane guidance (guidance/lanes) and the junction pictures read of the
// environment: settings, features, the open map, the route followed with
// its instructions, the drive as the tracker sees it, fonts, images, the
// packs and the country of a place.
//
// The tracker knows the road it has matched the vehicle to; where that road
// lies on the route, the instruction the vehicle approaches and the metres
// to its manoeuvre are worked out here from it, the matched position along
// the line and the route's cumulative lengths (TEnvironmentRouteProgress).
#pragma once
#include <cstdint>

#include "guidance/ImageInstructions.h"
#include "guidance/lanes/LaneGuidanceHost.h"
#include "render/overlays/LanePictureOverlay.h"
#include "routing/PlanningServices.h"

class CGameEnvironment;
class CGpsTracker;
class CJunctionViewFile;

// The vehicle's progress along the route's instructions.
class TEnvironmentRouteProgress {
public:
    explicit TEnvironmentRouteProgress(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}
    // The tracker while it is matched to a line of the environment's route,
    // else null.
    CGpsTracker* Tracker();
    // The route node at the start of that line, -1 none.
    int32_t RouteNode();
    // The first instruction after the departure whose manoeuvre lies ahead
    // of the matched route node; -1 when not following the route.
    int32_t CurrentInstruction();
    // Metres from the matched position along the route to that
    // instruction's manoeuvre, -1 when there is none.
    int32_t DistanceToManoeuvre();

private:
    CGameEnvironment& iEnvironment;
    int32_t iLastNode = -1;
};

class TEnvironmentLaneGuidanceHost : public MLaneGuidanceHost {
public:
    explicit TEnvironmentLaneGuidanceHost(CGameEnvironment& aEnvironment)
        : iEnvironment(aEnvironment), iProgress(aEnvironment) {}

    int32_t SettingsWord(int32_t aWord) override;
    void SetSettingsWord(int32_t aWord, int32_t aValue) override;
    int32_t FeatureValue(int32_t aFeature) override;
    MGuidanceMap* Map() override;
    CRouteBase* Route() override;
    CInstructionBase* Instructions() override;
    int32_t HasUsableRoute() override;
    int32_t IsMatchedToRoad() override;
    int32_t IsFollowingRoute() override;
    int32_t CurrentInstructionIndex() override { return iProgress.CurrentInstruction(); }
    int32_t DistanceToNextManoeuvre() override { return iProgress.DistanceToManoeuvre(); }
    int32_t IsNearNextManoeuvre() override;
    int32_t HasValidFix() override;
    int32_t IsPositionUncertain() override;
    int32_t CurrentPlace(TPoint& aOut) override;
    void CurrentPlaceName(Tdes& aOut) override;
    int32_t CountryOfPoint(const TPoint& aPoint, Tdes& aOut) override;
    int32_t IsNightColours() override;
    TPoint ScreenSize() override;
    int64_t NowMs() override;
    const CSpriteFont* Font(int32_t aSize) override;
    void FormatDistance(Tdes& aOut, int32_t aMetres) override;
    const CSprite* MainImage(int32_t aGroup, int32_t aItem) override;
    CPalette& Palette() override;
    MResourceEnvironment* Resources() override;
    void Text(int32_t aId, Tdes& aOut) override;

private:
    CGameEnvironment& iEnvironment;
    TEnvironmentRouteProgress iProgress;
};

// The drive along the route as the picture overlay reads it.
class TEnvironmentJunctionTracker : public MJunctionTracker {
public:
    explicit TEnvironmentJunctionTracker(CGameEnvironment& aEnvironment)
        : iEnvironment(aEnvironment), iProgress(aEnvironment) {}
    bool HasRoute() override;
    int32_t FollowingState() override;
    bool HasGuidanceData() override;
    int32_t SecondState() override { return FollowingState(); }
    int32_t CurrentInstructionIndex() override { return iProgress.CurrentInstruction(); }
    int32_t DistanceToNextManoeuvre() override { return iProgress.DistanceToManoeuvre(); }
    TPoint DisplayPosition() override;
    int32_t RouteIndex() override;

private:
    CGameEnvironment& iEnvironment;
    TEnvironmentRouteProgress iProgress;
};

// The map's junction-view files as the picture overlay reads them.
class TJunctionViewReader : public MJunctionViewReader {
public:
    explicit TJunctionViewReader(CJunctionViewFile* aFile) : iFile(aFile) {}  // owned
    ~TJunctionViewReader() override;
    CJunctionViewFile* File() const { return iFile; }

    int32_t HasPictures() override;
    int32_t HasSignData() override;
    const uint8_t* LayerImage(const TImageLayer& aLayer, int32_t& aLength) override;
    bool SignForNode(int32_t aNode, TJunctionSign& aOut) override;
    int32_t RowMask(const TJunctionSign& aSign, int32_t aDistance) override;
    void SignEntries(TJunctionSignEntry (&aOut)[3]) override;
    uint16_t Version() override;
    int32_t Query(int32_t aNumber) override;

private:
    CJunctionViewFile* iFile;
};

// The route builder's stage of junction pictures: the builder of the
// records, and on completion the overlay's copy of them.
class TEnvironmentJunctionImages : public MJunctionImages {
public:
    explicit TEnvironmentJunctionImages(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}
    int32_t BeginImages(CRouteBase& aRoute) override;
    int32_t StepImages(int32_t aBudgetMs, int32_t& aPercent) override;
    void CancelImages() override {}
    CImageInfoInstructionBuilder& Builder() { return iBuilder; }
    // Hands the finished records to the overlay's instruction records.
    void Publish();

private:
    CGameEnvironment& iEnvironment;
    CImageInfoInstructionBuilder iBuilder;
};
