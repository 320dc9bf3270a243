#include "render/traffic/TrafficMapOverlay.h"

#include "graphics/canvas/Canvas.h"
#include "render/renderer/MapViewOptions.h"
#include "traffic/store/TrafficManager.h"

void CTrafficMapOverlay::Clear() {
    iAnimations.Clear();
    iBuilt = 0;
}

int32_t CTrafficMapOverlay::Draw(MTrafficMap& aMap, const TTrafficImageSource& aImages, CTrafficManager* aTraffic,
                                 const CRoadConditionsManager* aConditions, const TMapViewport& aViewport,
                                 const TPoint& aAt, CCanvas& aCanvas, const TRect& aClip) {
    if (!aTraffic || !aCanvas.Palette() || aClip.IsEmpty()) return 0;
    TBuiltFor now;
    now.iGeneration = aTraffic->UpdateGeneration();
    now.iReceiving = aTraffic->IsReceiving();
    now.iCentre = aViewport.Centre();
    now.iAt = aAt;
    now.iScale = aViewport.ScaleY();
    now.iZoom = aViewport.ZoomLevel();
    now.iRotation = aViewport.Rotation();
    now.iScreen = aViewport.ScreenRect();
    if (!iBuilt || !(now == iFor)) {
        // The picture's place on the screen is the view's pan offset: the
        // figures come out in screen pixels.
        TMapViewport view = aViewport;
        view.SetPanOffset(aViewport.PanOffset() + aAt);
        iAnimations.RebuildTrafficAnimations(aMap, aImages, aTraffic, aConditions, view, *aCanvas.Palette(), 0);
        iFor = now;
        iBuilt = 1;
        ++iBuildCount;
    } else {
        iAnimations.Tick();
    }
    if (iAnimations.AnimationCount() == 0 && iAnimations.IconCount() == 0 && iAnimations.AreaCount() == 0) return 0;
    if (!iRaster.Begin(&aCanvas)) return 0;
    TRect clip = aClip;
    clip.Intersect(TRect(0, 0, aCanvas.Width(), aCanvas.Height()));
    clip.Intersect(aCanvas.Clip());
    if (clip.IsEmpty()) return 0;
    iRaster.SetClipRect(TRect(clip.left, clip.top, clip.right - 1, clip.bottom - 1));
    // The canvas keeps one saved clip, which the screen may be using.
    const TRect saved = aCanvas.Clip();
    aCanvas.SetClip(clip);
    iAnimations.Update(ScaleByDetailLevel(aViewport), aCanvas, iRaster, aImages);
    aCanvas.SetClip(saved);
    iRaster.End();
    return 1;
}
