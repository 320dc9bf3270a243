// TMapViewport: the world-to-screen transform of one map view. World points
// are 1/100,000 degree (x longitude, y latitude); the picture is a local
// equirectangular projection around the centre, optionally rotated about the
// screen centre.
//
// Units: a scale is world units per pixel times 2^zoom level (the zoom level
// is the number of fraction bits); the X scale carries the cosine of the
// centre's latitude. Forward results are sub-pixel units (pixels << sub-pixel
// shift) plus the pan offset. The rotation pair is Q12 (4095 = 1) of the
// rotation in hundredths of a degree; world rectangles have top = the
// southern edge. All intermediates that can pass 32 bits are 64-bit; Q12
// products shift arithmetically, divisions truncate toward zero.
//
// A zero scale (a viewport never scaled) maps every point to the centre, and
// a fit to a target without width or height gives 0: no operation divides
// by zero.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

struct TLineRec;

class TMapViewport {
public:
    TMapViewport() = default;

    // ---- set-up
    // Stores both rectangles and fits the map bounds (with aChineseLawRules,
    // the device feature of that name: the bounds with every coordinate
    // halved, kept as the fit rectangle). Returns scale Y.
    int32_t Setup(const TRect& aMapBounds, const TRect& aScreen, int32_t aChineseLawRules = 0);
    // Sets the fraction bits; the scales are not converted (set a new scale).
    void SetZoomLevel(int32_t aLevel);
    void SetSubpixelShift(int32_t aShift);
    // Raised to the minimum scale; clears the pan offset in every case.
    // Returns whether the centre or the scale changed.
    bool SetScale(int32_t aScale, const TPoint* aCentre = nullptr);
    // 1 when the centre moved (the pan offset stays); with the same centre
    // the pan offset is cleared and 0 returned. The X scale is kept.
    int32_t SetCentre(const TPoint& aCentre);
    // Hundredths of a degree; one turn is added or taken away. 0 when the
    // angle is the current one and neither component of the pair is 0.
    int32_t SetRotation(int32_t aAngle);
    void SetPanOffset(const TPoint& aOffset) { iPanOffset = aOffset; }
    // The world area visible so far stays in view. 0 when unchanged.
    int32_t SetScreenRect(const TRect& aScreen);
    // The area under aOldVisible (screen pixels) becomes the view of aScreen,
    // centred where aOldVisible's centre was. 0 when nothing changes.
    int32_t MoveScreenRect(const TRect& aScreen, const TRect& aOldVisible);
    void SetFitRect(const TRect& aRect) { iFitRect = aRect; }

    // ---- scales
    int32_t ComputeXScale(int32_t aScale, const int32_t* aLatitude = nullptr) const;
    // The smallest scale at which aRect (world) fits the target (aScreen, or
    // the view's screen rectangle), after growing it by aMarginPercent - 100
    // percent. 0 when the target has no width or height.
    int32_t ScaleToFit(const TRect& aRect, int32_t aMarginPercent, const TRect* aScreen = nullptr) const;
    int32_t GetFitScale() const;
    int32_t PixelsToMetres(int32_t aPixels) const;
    int32_t MetresToPixels(int32_t aMetres) const;

    // ---- world to screen (sub-pixel units)
    void WorldToScreen(const TPoint& aWorld, TPoint& aScreen) const;
    void DegreesToScreen(double aLongitude, double aLatitude, TPoint& aScreen) const;
    void WorldRectToScreen(TRect& aScreen, const TRect& aWorld) const;
    void ProjectPoints(TPoint* aPoints, int32_t aCount) const;
    // In place; repeated points are dropped and runs that go on straight
    // across, straight down or by equal steps are merged. A polyline that
    // collapses keeps two points (a count of 1 stays 1).
    void ProjectPolyline(TPoint* aPoints, int32_t& aCount) const;
    // A map line's shape: aStart, aCount intermediate points stored as steps
    // (each the previous point plus its step), aEnd. The ends are converted
    // in place, the kept intermediate points are written over the steps as
    // screen points and aCount becomes their number. aWorld, when given,
    // receives the world point of the start, of every kept point and of the
    // end (room for aCount + 2).
    void ProjectShape(TPoint& aStart, TPoint& aEnd, int32_t& aCount, TPoint* aSteps,
                      TPoint* aWorld = nullptr) const;
    void ProjectShapeKeepWorld(TPoint& aStart, TPoint& aEnd, int32_t& aCount, TPoint* aSteps,
                               TPoint* aWorld) const {
        ProjectShape(aStart, aEnd, aCount, aSteps, aWorld);
    }
    // The same on a line record's shape (its count, steps and per-point
    // attribute bytes are rewritten); with attribute bytes only repeated
    // points go.
    void ProjectLineShape(TPoint& aStart, TPoint& aEnd, TLineRec& aLine, TPoint* aWorld = nullptr) const;
    void ProjectLineShapeKeepWorld(TPoint& aStart, TPoint& aEnd, TLineRec& aLine, TPoint* aWorld) const {
        ProjectLineShape(aStart, aEnd, aLine, aWorld);
    }

    // ---- screen to world (clamped to +-80 degrees latitude, +-250 longitude)
    void ScreenToWorld(TPoint& aWorld, const TPoint& aScreen) const;           // whole pixels
    void ScreenToWorldPrecise(TPoint& aWorld, const TPoint& aScreen) const;    // sub-pixel units
    void ScreenToWorldFromDegrees(TPoint& aWorld, const TPoint& aScreen, double aLongitude,
                                  double aLatitude) const;
    void ScreenRectToWorld(TRect& aWorld, const TRect& aScreen) const;
    void ScreenRectToMapRect(TRect& aWorld, const TRect& aScreen) const;
    void ScreenPointsToWorldRect(TRect& aWorld, const TPoint* aPoints, int32_t aCount, int32_t aClamp) const;
    // Moves the edges into the map bounds; whether any moved.
    bool ClampToMapBounds(TRect& aRect) const;

    // ---- fields
    const TRect& MapBounds() const { return iMapBounds; }
    const TRect& ScreenRect() const { return iScreenRect; }
    const TRect& FitRect() const { return iFitRect; }
    const TPoint& ScreenCentre() const { return iScreenCentre; }
    const TPoint& ShiftedScreenCentre() const { return iShiftedScreenCentre; }
    const TPoint& Centre() const { return iCentre; }
    int32_t ScaleY() const { return iScaleY; }
    int32_t ScaleX() const { return iScaleX; }
    int32_t Rotation() const { return iRotation; }
    int32_t MinusSine() const { return iMinusSine; }
    int32_t Cosine() const { return iCosine; }
    int32_t ZoomLevel() const { return iZoomLevel; }
    int32_t MinimumScale() const { return iMinimumScale; }
    // A floor of its own for SetScale (SetZoomLevel sets the usual one).
    void SetMinimumScale(int32_t aScale) { iMinimumScale = aScale; }
    int32_t SubpixelShift() const { return iSubpixelShift; }
    int32_t ShiftY() const { return iShiftY; }
    int32_t ShiftX() const { return iShiftX; }
    const TPoint& PanOffset() const { return iPanOffset; }
    int32_t IsSetUp() const { return iSetUp; }

private:
    bool IsRotated() const { return iRotation != 0; }
    void SetScreenCentre(const TPoint& aCentre);
    // The world area under aVisible (screen pixels, before the change) fitted
    // to the new screen rectangle around aScreenCentre.
    void ShowArea(const TRect& aScreen, const TRect& aVisible, const TPoint& aScreenCentre);
    // Screen offset from the centre, rotation undone, as (a, b).
    void Unrotate(int64_t aDx, int64_t aDy, int64_t& aA, int64_t& aB) const;
    TPoint ClampWorld(int64_t aX, int64_t aY) const;

    TRect iMapBounds;
    TRect iScreenRect;
    TRect iFitRect;
    TPoint iScreenCentre;
    TPoint iShiftedScreenCentre;
    TPoint iCentre;
    int32_t iScaleY = 0;
    int32_t iScaleX = 0;
    int32_t iRotation = 0;
    int32_t iMinusSine = 0;
    int32_t iCosine = 0;
    int32_t iZoomLevel = 2;
    int32_t iMinimumScale = 2;
    int32_t iSubpixelShift = 0;
    int32_t iShiftY = 2;
    int32_t iShiftX = 10;
    TPoint iPanOffset;
    int32_t iSetUp = 0;
};
