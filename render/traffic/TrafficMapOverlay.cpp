/*
 * Draws the traffic figures over a map picture, keeping them between frames and rebuilding only
 * when something they depend on changes. Draw takes a snapshot of the traffic state, view and
 * placement and compares it with the one stored at the last build: a difference rebuilds, a match
 * only ticks the animations. Flat pictures then go straight through the raster context, tilted
 * ones through DrawTilted, which may work on a scratch copy. Both paths restore the clip of the
 * canvas they draw on.
 */
#include "render/traffic/TrafficMapOverlay.h"

#include <algorithm>
#include <cstring>

#include "graphics/canvas/Canvas.h"
#include "render/renderer/MapViewOptions.h"
#include "traffic/roadconditions/RoadConditions.h"
#include "traffic/store/TrafficManager.h"
#include "view/TiltedProjection.h"

namespace {

// aRows x aBytes of 16-bit pixels between two canvases.
void CopyBlock(CCanvas& aTo, const TPoint& aToAt, CCanvas& aFrom, const TPoint& aFromAt, const TPoint& aSize) {
    // Strides count bytes and a pixel takes two of them, hence the doubled x and width. Nothing is
    // clipped here, so both blocks must lie inside their canvases.
    for (int32_t y = 0; y < aSize.y; ++y)
        std::memcpy(aTo.Pixels() + size_t(aToAt.y + y) * aTo.Stride() + size_t(aToAt.x) * 2,
                    aFrom.Pixels() + size_t(aFromAt.y + y) * aFrom.Stride() + size_t(aFromAt.x) * 2,
                    size_t(aSize.x) * 2);
}

}  // namespace

CTrafficMapOverlay::~CTrafficMapOverlay() { delete iScratch; }

void CTrafficMapOverlay::Clear() {
    iAnimations.Clear();
    iBuilt = 0;
}

int32_t CTrafficMapOverlay::Draw(MTrafficMap& aMap, const TTrafficImageSource& aImages, CTrafficManager* aTraffic,
                                 const CRoadConditionsManager* aConditions, const TMapViewport& aViewport,
                                 const TPoint& aAt, CCanvas& aCanvas, const TRect& aClip, CPerspective* aPerspective) {
    if (!aTraffic || !aCanvas.Palette() || aClip.IsEmpty()) return 0;
    TBuiltFor now;
    now.iGeneration = aTraffic->UpdateGeneration();
    now.iReceiving = aTraffic->IsReceiving();
    now.iConditions = aConditions;
    now.iConditionsGeneration = aConditions ? aConditions->Generation() : 0;
    now.iCentre = aViewport.Centre();
    now.iAt = aAt;
    now.iScale = aViewport.ScaleY();
    now.iZoom = aViewport.ZoomLevel();
    now.iRotation = aViewport.Rotation();
    now.iScreen = aViewport.ScreenRect();
    now.iTilted = aPerspective ? 1 : 0;
    // The placement is part of the comparison because flat figures carry it in their coordinates:
    // a picture moved by one pixel needs a rebuild, not a tick.
    if (!iBuilt || !(now == iFor)) {
        TMapViewport view = aViewport;
        if (aPerspective) {
            // On the plane in whole pixels: the sizes and gaps of the
            // figures are pixels of the plane.
            view.SetSubpixelShift(0);
            // What reaches the screen: the visible part of the plane, also
            // the rows in front of and behind the viewport's own.
            const TRect window = aPerspective->PlaneWindow();
            // The window is in subpixels. Adding 1 after the shift turns the last pixel touched
            // into an exclusive edge: with a shift of 4, a right edge of 1000 gives 62 and then
            // 63.
            const int32_t shift = aPerspective->SubpixelShift();
            const TRect visible(window.left >> shift, window.top >> shift, (window.right >> shift) + 1,
                                (window.bottom >> shift) + 1);
            iAnimations.SetViewRect(&visible);
        } else {
            // The picture's place on the screen is the view's pan offset:
            // the figures come out in screen pixels.
            view.SetPanOffset(aViewport.PanOffset() + aAt);
        }
        iAnimations.RebuildTrafficAnimations(aMap, aImages, aTraffic, aConditions, view, *aCanvas.Palette(), 0);
        iAnimations.SetViewRect(nullptr);
        iAnimations.SetStrictScale(iStrict);
        iAnimations.SetCompact(iCompact);
        iFor = now;
        iBuilt = 1;
        ++iBuildCount;
    } else {
        iAnimations.Tick();
    }
    if (iAnimations.AnimationCount() == 0 && iAnimations.IconCount() == 0 && iAnimations.AreaCount() == 0) return 0;
    TRect clip = aClip;
    clip.Intersect(TRect(0, 0, aCanvas.Width(), aCanvas.Height()));
    clip.Intersect(aCanvas.Clip());
    if (clip.IsEmpty()) return 0;
    const int32_t scale = ScaleByDetailLevel(aViewport);
    if (aPerspective) return DrawTilted(aCanvas, aAt, clip, *aPerspective, scale, aImages);
    if (!iRaster.Begin(&aCanvas)) return 0;
    // The raster context takes inclusive right and bottom edges, the canvas exclusive ones, so a
    // clip ending at 100 is passed as 99.
    iRaster.SetClipRect(TRect(clip.left, clip.top, clip.right - 1, clip.bottom - 1));
    // The canvas keeps one saved clip, which the screen may be using.
    const TRect saved = aCanvas.Clip();
    aCanvas.SetClip(clip);
    iAnimations.Update(scale, aCanvas, iRaster, aImages);
    aCanvas.SetClip(saved);
    iRaster.End();
    return 1;
}

int32_t CTrafficMapOverlay::DrawTilted(CCanvas& aCanvas, const TPoint& aAt, const TRect& aClip,
                                       CPerspective& aPerspective, int32_t aScale,
                                       const TTrafficImageSource& aImages) {
    if (aCanvas.BitsPerPixel() != 16 || !aCanvas.Pixels()) return 0;
    // The part of the picture inside the clip, in the picture's pixels.
    TRect part(aAt.x, aAt.y, aAt.x + aPerspective.Width(), aAt.y + aPerspective.Height());
    part.Intersect(aClip);
    if (part.IsEmpty()) return 0;
    // With the picture at (10, 20) and the clip starting at (30, 20), the part starts at (20, 0)
    // within the picture.
    const TPoint size(part.right - part.left, part.bottom - part.top), from(part.left - aAt.x, part.top - aAt.y);
    CCanvas* target = &aCanvas;
    if (aAt != TPoint()) {
        const TPoint whole(aPerspective.Width(), aPerspective.Height());
        if (iScratch && (iScratch->Width() != whole.x || iScratch->Height() != whole.y)) {
            delete iScratch;
            iScratch = nullptr;
        }
        if (!iScratch) {
            iScratch = new CCanvas(aCanvas.Palette());
            if (!iScratch->Create(whole, 16)) {
                delete iScratch;
                // The pointer is cleared with the canvas, so the destructor does not delete it
                // twice and the next call tries again.
                iScratch = nullptr;
                return 0;
            }
        }
        // The figures are drawn over what is already on the canvas, so that part is copied in
        // first. The rest of the scratch keeps old pixels, which the local clip keeps out of the
        // result.
        CopyBlock(*iScratch, from, aCanvas, TPoint(part.left, part.top), size);
        target = iScratch;
    }
    if (!iRaster.BeginPerspective(target, &aPerspective, aPerspective.Width(), aPerspective.Height())) return 0;
    const TRect local(from.x, from.y, from.x + size.x, from.y + size.y);
    iRaster.SetClipRect(TRect(local.left, local.top, local.right - 1, local.bottom - 1));
    const TRect saved = target->Clip();
    target->SetClip(local);
    iAnimations.Update(aScale, *target, iRaster, aImages, &aPerspective);
    target->SetClip(saved);
    iRaster.End();
    if (target != &aCanvas) CopyBlock(aCanvas, TPoint(part.left, part.top), *iScratch, from, size);
    return 1;
}
