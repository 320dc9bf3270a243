// Traffic over the picture of a moving or browsed map: a screen hands in the
// view its picture was drawn for and where the picture lies on the screen;
// the overlay rebuilds the figures when the traffic or that view changed,
// counts one tick per frame and draws flow lines, areas and icons over the
// picture, clipped to the screen's map area. The figures are built in the
// screen's own coordinates (the view's pan offset is the picture's place),
// so nothing is moved while drawing.
#pragma once
#include <cstdint>

#include "render/traffic/TrafficAnimation.h"
#include "graphics/raster/RasterContext.h"
#include "view/MapViewport.h"

class CCanvas;
class CPerspective;
class CRoadConditionsManager;
class CTrafficManager;
class MTrafficMap;

class CTrafficMapOverlay {
public:
    CTrafficMapOverlay() = default;
    ~CTrafficMapOverlay();
    CTrafficMapOverlay(const CTrafficMapOverlay&) = delete;
    CTrafficMapOverlay& operator=(const CTrafficMapOverlay&) = delete;
    // Draws the traffic of aTraffic over the picture of aViewport whose
    // top-left lies at aAt on aCanvas, cut to aClip. 1 when anything was
    // drawn (traffic received and at least one figure in view), else 0.
    // With a perspective (a tilted picture drawn through it, aViewport the
    // view of its plane) the figures are built on the plane and drawn
    // tilted.
    int32_t Draw(MTrafficMap& aMap, const TTrafficImageSource& aImages, CTrafficManager* aTraffic,
                 const CRoadConditionsManager* aConditions, const TMapViewport& aViewport, const TPoint& aAt,
                 CCanvas& aCanvas, const TRect& aClip, CPerspective* aPerspective = nullptr);
    // The route summary's way: icons by the strict scale limits and the
    // medium line set at every scale (kept across rebuilds).
    void SetSummaryFlags(int32_t aStrict, int32_t aCompact) {
        iStrict = aStrict ? 1 : 0;
        iCompact = aCompact ? 1 : 0;
    }
    // The next Draw builds the figures again.
    void Invalidate() { iBuilt = 0; }
    // Nothing is kept: no figures until traffic is drawn again.
    void Clear();
    const CTrafficAnimationManager& Animations() const { return iAnimations; }
    CTrafficAnimationManager& Animations() { return iAnimations; }
    // How many times the figures were built (for the screens' checks).
    int32_t BuildCount() const { return iBuildCount; }

private:
    // What the figures were built for.
    struct TBuiltFor {
        int32_t iGeneration = 0, iReceiving = 0;
        const CRoadConditionsManager* iConditions = nullptr;
        int32_t iConditionsGeneration = 0;
        TPoint iCentre, iAt;
        int32_t iScale = 0, iZoom = 0, iRotation = 0, iTilted = 0;
        TRect iScreen;
        bool operator==(const TBuiltFor&) const = default;
    };

    CTrafficAnimationManager iAnimations;
    // A tilted picture away from the canvas's corner: drawn over a copy of
    // it, since the raster context draws a perspective from the corner.
    int32_t DrawTilted(CCanvas& aCanvas, const TPoint& aAt, const TRect& aClip, CPerspective& aPerspective,
                       int32_t aScale, const TTrafficImageSource& aImages);

    CRasterContext iRaster;
    CCanvas* iScratch = nullptr;  // owned
    TBuiltFor iFor;
    int32_t iBuilt = 0;
    int32_t iStrict = 0, iCompact = 0;
    int32_t iBuildCount = 0;
};
