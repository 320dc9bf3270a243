// TMapPassInputs: everything a pass of the driving view's map draws from,
// so that a frame whose pass would draw the same picture again keeps the
// last one instead. A standing vehicle's map does not change, and drawing it
// twenty times a second costs the device's processor (power, heat) for
// nothing.
//
// The picture is a function of the view (the options and the viewport the
// renderer is handed), the map, the route, the colour scheme, and the
// overlays the render delegate reads (points of interest, favourites, home,
// the marked position, the route's flags, traffic incidents, the warner's
// targets). Each is gathered here as plain values and compared whole; what
// the comparison cannot see (a location or a road list in the options) makes
// the inputs never equal, and so does a picture that moves on its own (the
// chevrons of traffic along the route).
#pragma once
#include <cstdint>
#include <vector>

#include "render/renderer/MapViewOptions.h"
#include "view/MapViewport.h"

class MMapOverlayPlaces;

class TMapPassInputs {
public:
    // The view and the overlays of one pass. aOthers are further values the
    // picture depends on (the map's and the route's generations, the colour
    // scheme's settings, the renderer's identity).
    void Gather(const TMapViewOptions& aOptions, const TMapViewport& aViewport, MMapOverlayPlaces* aPlaces,
                const std::vector<int64_t>& aOthers);
    // Equal inputs draw equal pictures; never equal when either could not
    // be gathered whole.
    bool SameAs(const TMapPassInputs& aOther) const;
    void Clear() { iComparable = false; }
    bool IsComparable() const { return iComparable; }

private:
    bool iComparable = false;
    TMapViewport iViewport;
    std::vector<int64_t> iValues;
};

// The options as plain values, in declaration order; false when they hold
// what the values cannot show (a location, a road list).
bool MapViewOptionValues(const TMapViewOptions& aOptions, std::vector<int64_t>& aOut);
