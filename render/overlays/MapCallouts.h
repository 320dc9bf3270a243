// Boxes at the screen's edge that point toward important places lying off
// the visible map in the map-browse screen, each showing the distance to it.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

// The distance text of a callout for aMetres, in kilometres or, with
// aImperial, in miles: one decimal below 10, whole numbers above; at least
// 0.1. False (and an empty text) above 999 units: the callout is not shown.
// aText holds at least 16 bytes.
bool FormatDistance(char* aText, int32_t aMetres, bool aImperial);

// The pointer of a callout whose anchor is aAnchor, aiming along the screen
// direction (aDx, aDy) toward its place: tip, one barb, the notch, the other
// barb and the tip again. False for a zero direction.
bool CalloutPointer(const TPoint& aAnchor, double aDx, double aDy, TPoint (&aPolygon)[5]);

class CCanvas;
class CSprite;
class CSpriteFont;
class TMapViewport;

// What the callouts read of the environment.
class MCalloutPlaces {
public:
    virtual ~MCalloutPlaces() = default;
    // A setting word of the game settings (on or off).
    virtual bool Setting(int32_t /*aWord*/) { return true; }
    virtual bool Destination(TPoint& /*aOut*/) { return false; }
    virtual bool Home(TPoint& /*aOut*/) { return false; }
    virtual bool HasFix() { return false; }
    virtual bool Position(TPoint& /*aOut*/) { return false; }
    virtual bool LastPosition(TPoint& /*aOut*/) { return false; }
    virtual bool MarkedPosition(TPoint& /*aOut*/) { return false; }
    virtual bool Imperial() { return false; }
    // An item of the main pack's image group, or null; the callout font.
    virtual const CSprite* Sprite(int32_t /*aGroup*/, int32_t /*aItem*/) { return nullptr; }
    virtual const CSpriteFont* Font(int32_t /*aIndex*/) { return nullptr; }
};

// One callout box.
struct TMapCallout {
    int32_t iTransparency = 20;  // of its box sprite, percent
    uint32_t iDark = 0;          // RGB of the pointer's outline
    int32_t iIcon = 0;           // item of group 217 (icon + 1: pointer at the right end)
    int32_t iWidth = 77, iHeight = 28;
    TPoint iTarget;              // world; (0, 0): none
    bool iEnabled = false;
    bool iTargetVisible = false;
    bool iSide = true;           // the pointer at the left end
    TPoint iScreen;              // the target on the screen
    TRect iRect, iDesired;
    TMapCallout* iPartner = nullptr;
    int32_t iSlideX = 0, iSlideY = 0;
    bool iPushed = false;
};

// The callouts of the map-browse screen: destination, home, position (or
// the last known position without a fix) and the marked position, each a
// box near the screen's edge pointing at its place off the visible map and
// showing the distance to it. They slide step by step until none overlaps
// another or the screen's controls.
class CMapCallouts {
public:
    enum TCallout : int32_t { EDestination, EHome, EPosition, ELastPosition, EMarker, ECalloutCount };
    static constexpr int32_t KMargin = 5;
    static constexpr int32_t KGroup = 217;

    // The first call makes the five callouts at the screen's middle, later
    // calls place them there again.
    void Setup(CCanvas* aCanvas, MCalloutPlaces* aPlaces, const TMapViewport* aViewport, const TRect& aScreen);
    // The screen's controls: obstacle 1 grows by 5 to the right and bottom,
    // obstacle 2 (only with setting 673) rises by 3 and widens by 4,
    // obstacle 3 grows by 5 at the bottom; callouts over 2 or 3 relax.
    void SetObstacles(const TRect& aFirst, const TRect& aSecond, const TRect& aThird);
    void SetOffset(const TPoint& aOffset) { iOffset = aOffset; }
    void ClearOffset() { iOffset = TPoint(); }
    // Targets from the environment, then each shown callout drawn.
    void UpdateAll();
    // One step of every callout: true when any moved.
    bool StepAll();
    // The target of the callout under aPoint: home, marker, destination,
    // position, last position in that order.
    bool HitTest(const TPoint& aPoint, TPoint& aWorld) const;

    void UpdateTarget(TMapCallout& aCallout, const TPoint& aTarget);
    bool Step(TMapCallout& aCallout);
    void Relax(TMapCallout& aCallout);
    void PlaceAt(TMapCallout& aCallout, int32_t aX, int32_t aY, int32_t aWidth, int32_t aHeight);
    void Draw(TMapCallout& aCallout);
    // Whether a callout's box takes part: enabled, target set and off the screen.
    static bool Active(const TMapCallout& aCallout) {
        return aCallout.iEnabled && !aCallout.iTargetVisible && !(aCallout.iTarget == TPoint());
    }
    TMapCallout& Callout(int32_t aIndex) { return iCallouts[aIndex]; }
    const TRect& Screen() const { return iScreen; }

private:
    bool OverlapsObstacle(const TRect& aRect) const;
    bool OverlapsCallout(const TMapCallout& aCallout, const TRect& aRect) const;
    bool Overlaps(const TMapCallout& aCallout) const {
        return OverlapsObstacle(aCallout.iRect) || OverlapsCallout(aCallout, aCallout.iRect);
    }
    bool IsAtEdge(const TMapCallout& aCallout) const;
    uint32_t Touching(const TMapCallout& aCallout, const TRect& aRect) const;
    TMapCallout* Blocker(const TMapCallout& aCallout, int32_t aDx, int32_t aDy);
    bool Slide(TMapCallout& aCallout, int32_t aDx, int32_t aDy, int32_t aCount);
    bool Nudge(TMapCallout& aCallout);
    bool Resolve(TMapCallout& aCallout);
    bool MoveToward(TMapCallout& aCallout);
    void UpdateSide(TMapCallout& aCallout);
    TRect Inner() const;

    CCanvas* iCanvas = nullptr;
    MCalloutPlaces* iPlaces = nullptr;
    const TMapViewport* iViewport = nullptr;
    TPoint iOffset;
    TRect iScreen;
    TRect iObstacles[3];
    bool iMade = false;
    TMapCallout iCallouts[ECalloutCount];
};
