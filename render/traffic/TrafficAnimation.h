// Traffic over a map view: for every incident in view a flow line along the
// affected roads in the incident's severity colour, with small arrow heads
// that move along it in the driving direction; an icon per incident at its
// anchor, icons that overlap joined into a group that takes turns on top;
// and square markers over the areas where the road-condition grid reports a
// condition. CTrafficAnimationManager builds these figures in screen
// coordinates once per view (RebuildTrafficAnimations) and draws them over
// the finished map every frame (Update), moving the arrows by the frame
// ticks counted since (Tick).
//
// Also the small rules every traffic display shares: the colour of each
// severity class, the icon of each incident kind's number, which icons are
// drawn as images at which scale, and the icon of each road-condition type.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/geometry/Geometry.h"

class CCanvas;
class CPalette;
class CPerspective;
class CRasterContext;
class CSprite;
class CTrafficIncident;
class CRoadConditionsManager;
class CTrafficManager;
class MTrafficMap;
class TMapViewport;

// 0xRRGGBB of a severity class: 1 yellow, 2 orange, 3 red, any other grey.
uint32_t TrafficSeverityColour(int32_t aClass);
// The pale fill inside a flow line's casing.
uint32_t TrafficSeverityPaleColour(int32_t aClass);
// 1 when the icon is drawn as an image at that scale: icon 6 always, icons
// 8 and 11 below 200, any other below 200 with the strict flag, else below
// 2,000. Otherwise a small marker stands for it.
int32_t IsIncidentShownAtScale(int32_t aIcon, int32_t aScale, int32_t aStrict);
// The image of a road-condition type (0..5) in image set 199.
int32_t RoadConditionIconIndex(int32_t aType);

// The image sets the drawing takes its pictures from.
constexpr int32_t KTrafficIconSet = 194;
constexpr int32_t KTrafficLabelArrowSet = 198;
constexpr int32_t KRoadConditionIconSet = 199;

// (set, index) -> image, null when there is none.
using TTrafficImageSource = std::function<const CSprite*(int32_t aSet, int32_t aIndex)>;

struct CTrafficAnimationFragment {
    int32_t iDirX = 0, iDirY = 0;  // unit vector to the next point, scaled to 32,768
    int32_t iLength = 0;           // pixels
    int32_t iStartX = 0, iStartY = 0;
};

struct CTrafficAnimation {
    int32_t iFirstFragment = 0;  // into the manager's fragment list
    int32_t iFragmentCount = 0;
    int32_t iClass = 0;
    TPoint iEnd;
    int32_t iColour = 0;  // palette index of the class's colour
    int32_t iSelected = 0;
    int32_t iSide = 1;  // 1 offset to the right of the driving direction, 0 to the left
};

struct CTrafficAnimationIcon {
    TPoint iAnchor;
    TPoint iOffset;     // from the anchor to the image's top-left corner
    int32_t iIcon = 0;  // bitwise inverted for the selected incident
    int32_t iNext = 0;  // the next icon of its group (a ring)
};

struct CRCAnimationArea {
    TRect iVisible;
    TRect iBlock;
    TRect iIconSquare;
    int32_t iIcon = 0;
    int32_t iRandom = 0;
};

class CTrafficAnimationManager {
public:
    static constexpr int32_t KMinPointGap = 5;
    static constexpr int32_t KSegmentMargin = 200;
    static constexpr int32_t KIconSquare = 24;

    CTrafficAnimationManager();

    // Builds the figures of the view. aConditions is the road-conditions
    // manager (null without one); aSelected the identifier of the incident
    // the screen highlights, 0 none.
    void RebuildTrafficAnimations(MTrafficMap& aMap, const TTrafficImageSource& aImages, CTrafficManager* aTraffic,
                                  const CRoadConditionsManager* aConditions, const TMapViewport& aViewport,
                                  const CPalette& aPalette, uint32_t aSelected);
    // Draws flow lines, areas and icons, moving the arrows by the ticks.
    // With a perspective the figures were built on its plane in whole pixels
    // (a view without sub-pixel shift) and aRaster is bound through it: the
    // lines are drawn tilted and the icons stand at their projected anchors.
    void Update(int32_t aScale, CCanvas& aCanvas, CRasterContext& aRaster, const TTrafficImageSource& aImages,
                const CPerspective* aPerspective = nullptr);
    // Draws only the icons and moves nothing.
    void DrawIcons(int32_t aScale, CCanvas& aCanvas, CRasterContext& aRaster, const TTrafficImageSource& aImages);
    void Tick() { ++iTicks; }
    void Clear();

    // The rectangle the figures are built for in place of the viewport's
    // (a tilted view's visible plane reaches beyond the viewport's); null
    // goes back to the viewport's.
    void SetViewRect(const TRect* aView) {
        iHasView = aView ? 1 : 0;
        if (aView) iView = *aView;
    }
    void SetStrictScale(int32_t aOn) { iStrictScale = aOn ? 1 : 0; }
    void SetCompact(int32_t aOn) { iCompact = aOn ? 1 : 0; }

    // ---- what was built
    int32_t AnimationCount() const { return int32_t(iAnimations.size()); }
    const CTrafficAnimation& Animation(int32_t aIndex) const { return iAnimations[size_t(aIndex)]; }
    const CTrafficAnimationFragment& Fragment(const CTrafficAnimation& aAnimation, int32_t aIndex) const {
        return iFragments[size_t(aAnimation.iFirstFragment + aIndex)];
    }
    int32_t IconCount() const { return int32_t(iIcons.size()); }
    const CTrafficAnimationIcon& Icon(int32_t aIndex) const { return iIcons[size_t(aIndex)]; }
    int32_t GroupCount() const { return int32_t(iHeads.size()); }
    int32_t GroupHead(int32_t aIndex) const { return iHeads[size_t(aIndex)]; }
    int32_t AreaCount() const { return int32_t(iAreas.size()); }
    const CRCAnimationArea& Area(int32_t aIndex) const { return iAreas[size_t(aIndex)]; }
    int32_t PhaseA() const { return iPhaseA; }
    int32_t PhaseB() const { return iPhaseB; }
    int32_t GroupingDistance() const { return iGroupingDistance; }
    // The selected incident's flow line (the start of its middle fragment),
    // (0, 0) until drawn.
    const TPoint& Anchor() const { return iAnchor; }
    int32_t IsSingleIncident() const { return iSingleIncident; }
    int32_t LineWidth() const { return iLineWidth; }

private:
    void BuildAnimation(MTrafficMap& aMap, const CTrafficIncident& aIncident, const TMapViewport& aViewport,
                        const TRect& aView, int32_t aScale, int32_t aColour, int32_t aClass, int32_t aSelected);
    void AddIcon(const TPoint& aAnchor, int32_t aIcon, int32_t aSelected, int32_t aRawScale,
                 const TMapViewport& aViewport, const TRect& aView, const TTrafficImageSource& aImages);
    void BuildRoadConditionAreas(const CRoadConditionsManager& aConditions, const TMapViewport& aViewport);
    void AddFragment(const TPoint& aFrom, const TPoint& aTo);
    void CloseAnimation(const TPoint& aEnd);
    void SetUp(int32_t aScale, CCanvas& aCanvas);
    // A built point as the raster context takes it: on a perspective's plane
    // in its sub-pixel units.
    TPoint Plane(const TPoint& aPoint) const {
        return iPlaneShift ? TPoint(aPoint.x * (1 << iPlaneShift), aPoint.y * (1 << iPlaneShift)) : aPoint;
    }
    void OffsetAnimation(CTrafficAnimation& aAnimation, int32_t aDistance);
    void DrawAnimation(CTrafficAnimation& aAnimation, CRasterContext& aRaster);
    void DrawArea(const CRCAnimationArea& aArea, CCanvas& aCanvas, const TTrafficImageSource& aImages);
    void DrawIcon(const CTrafficAnimationIcon& aIcon, int32_t aScale, CCanvas& aCanvas, CRasterContext& aRaster,
                  const TTrafficImageSource& aImages);
    void DrawAllIcons(int32_t aScale, CCanvas& aCanvas, CRasterContext& aRaster, const TTrafficImageSource& aImages,
                      int32_t aRotate);

    TPoint iAnchor;
    std::vector<CTrafficAnimation> iAnimations;
    std::vector<CTrafficAnimationFragment> iFragments;
    std::vector<CTrafficAnimationIcon> iIcons;
    std::vector<int32_t> iHeads;
    std::vector<CRCAnimationArea> iAreas;
    std::vector<TPoint> iShape;
    int32_t iSingleIncident = 0;
    int32_t iStrictScale = 0;
    int32_t iPhaseA = 0, iPhaseB = 0, iSpacingA = 0, iSpacingB = 0, iTicks = 0;
    int32_t iGroupingDistance = 0;
    int32_t iDrawCount = 0;
    int32_t iSetUp = 0;
    int32_t iWingP = 0, iWingQ = 0, iArrowPen = 0, iLineWidth = 0;
    int32_t iBlack = 0, iWhite = 0, iRed = 0;
    int32_t iPale[6] = {};  // palette indexes of the classes' pale fills
    int32_t iCompact = 0;
    const CPerspective* iPerspective = nullptr;  // while drawing through one
    TRect iView;
    int32_t iHasView = 0;
    int32_t iPlaneShift = 0;
    uint32_t iRandom = 0x2545F491u;
    // The animation being built: open while iOpen is set.
    int32_t iOpen = 0;
    CTrafficAnimation iCurrent;
};
