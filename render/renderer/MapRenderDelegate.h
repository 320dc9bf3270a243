// CMapRenderDelegate: how a map screen draws its own overlays into the map
// while the renderer runs its phases: once after the map body (phases 160
// and 165) and once among the final overlays (phases 200 and 205). Each
// Begin returns whether its Continue is to be called; each Continue does one
// step, reports a progress value and returns whether more remains. The base
// draws nothing.
#pragma once
#include <cstdint>

class CCanvas;
class CLabelMask;
class CPerspective;
class CRasterContext;
class TMapViewOptions;
class TMapViewport;

class CMapRenderDelegate {
public:
    virtual ~CMapRenderDelegate() = default;
    virtual bool BeginOverlays(CCanvas& /*aTarget*/, CRasterContext& /*aRaster*/, const TMapViewOptions& /*aOptions*/,
                               const TMapViewport& /*aViewport*/, CLabelMask* /*aLabelMask*/,
                               CPerspective* /*aPerspective*/) {
        return false;
    }
    virtual bool ContinueOverlays(int32_t& /*aProgress*/) { return false; }
    virtual bool BeginFinalOverlays(CCanvas& /*aTarget*/, CRasterContext& /*aRaster*/,
                                    const TMapViewOptions& /*aOptions*/, const TMapViewport& /*aViewport*/,
                                    CLabelMask* /*aLabelMask*/, CPerspective* /*aPerspective*/) {
        return false;
    }
    virtual bool ContinueFinalOverlays(int32_t& /*aProgress*/) { return false; }

    // The renderer's option, given before each Begin: the destination is
    // marked at the point it was entered at, not where the route ends.
    void SetShowExactDestination(bool aOn) { iShowExactDestination = aOn; }
    bool ShowExactDestination() const { return iShowExactDestination; }

private:
    bool iShowExactDestination = false;
};
