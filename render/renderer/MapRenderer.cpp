// The renderer's life cycle and its phase machine.
#include "render/renderer/MapRenderer.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "DataCore/Database/views/MapDrawSource.h"
#include "foundation/active/Active.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/geometry/FixedMath.h"
#include "foundation/time/Random.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/raster/RasterContext.h"
#include "render/renderer/DetailSelection.h"
#include "render/renderer/MapRenderDelegate.h"
#include "render/renderer/RasterOverlays.h"
#include "view/HitTestMap.h"
#include "view/TiltedProjection.h"

namespace {

// Marks overlay folders as not yet scanned. It is a positive number, so it passes the tests for a
// cursor of 0 or more; phase 5 therefore scans before it makes that test.
constexpr int32_t KNotScanned = 999999;
constexpr int32_t KLineScratchBytes = 256;
// Upper bound given to CountAreaCells in StartAreas. A result equal to it counts as too many cells
// for drawing real polygons.
constexpr int32_t KCellLimit = 8192;
constexpr int32_t KQueryModeLines = 39;
constexpr int32_t KQueryModeCachedLayers = 40;
// The area detail at which PhaseAreaPolygons adds a second sweep, over layer 1, once the sweep
// over layer 0 has ended.
constexpr int32_t KSecondSweepDetail = 255;

// Night sky: star positions for a view rotated by 0.
constexpr int16_t KStars[20][2] = {{31, 21},   {392, 12}, {584, 14}, {347, 8},  {246, 15}, {363, 13}, {187, 35},
                                   {399, 23},  {435, 12}, {466, 38}, {498, 33}, {525, 19}, {315, 26}, {188, 10},
                                   {498, 24},  {522, 34}, {596, 14}, {558, 36}, {486, 22}, {122, 32}};

// The remainder keeps the sign of its operand, so -1030 gives -6 and not 1018. Results lie between
// -1023 and 1023.
int32_t SignedModulo1024(int32_t aValue) { return aValue % 1024; }

}  // namespace

// The canvases are created without a size here. EnsureCanvas gives them pixels once a pass knows
// the size and depth of its target.
CMapRenderer::CMapRenderer(CPalette* aPalette, CMemBlockPool* aParent) : iPalette(aPalette), iCache(aParent) {
    iWork8 = new CCanvas(aPalette);
    iWork16 = new CCanvas(aPalette);
    iLastFrame = new CCanvas(aPalette);
    iLastJoinedPoint = TPoint(INT_MAX, INT_MAX);
    LoadAreaTextures();
}

// A pass still under way is aborted before anything is deleted, because Abort uses the query, the
// raster context and the map. The map, the perspective, the palette and the fonts are not deleted
// here: they belong to the caller.
CMapRenderer::~CMapRenderer() {
    if (iPhase <= KPhaseCompleting) Abort();
    DrawDeferredLines();
    delete iWork8;
    delete iWork16;
    delete iLastFrame;
    delete iRaster;
    delete iQuery;
    ReleaseAreaTextures();
    SysFree(iTextureFolder);
    SysFree(iLineScratch);
    SysFree(iShapeScratch);
    SysFree(iLabelShape);
    SysFree(iLabelWorld);
    FreeLabelCanvas();
    delete iRasterList;
}

// ---- set-up

void CMapRenderer::SetFonts(CSpriteFont* const* aFonts, int32_t aFontCount, CSpriteFont* aLabelFont) {
    // Just the pointers are kept, so the font array must outlive its use by the renderer.
    iFonts = aFonts;
    iFontCount = aFontCount;
    iLabelFont = aLabelFont;
}

// Slots beyond aCount become null, and a null array clears the whole set, so no sprite of an
// earlier set remains.
void CMapRenderer::SetShieldSprites(const CSprite* const* aSprites, int32_t aCount) {
    for (int32_t i = 0; i < KShieldSprites; ++i) iShields[i] = aSprites && i < aCount ? aSprites[i] : nullptr;
}

// Switches the renderer to another map. The running pass is aborted while iMap still points to the
// old map, since Abort tells that map the pass was abandoned and may have to end lines on the old
// query. Both would go wrong if the members were replaced first.
int32_t CMapRenderer::AttachResources(const TMapRenderResources& aResources) {
    if (iPhase <= KPhaseCompleting) Abort();
    iMap = aResources.iMap;
    iPerspective = aResources.iPerspective;
    SetFonts(aResources.iFonts, aResources.iFontCount, aResources.iLabelFont);
    delete iQuery;
    iQuery = iMap ? iMap->NewDrawQuery() : nullptr;
    // A null map ends here too, with the same error as a failed allocation. The new map and
    // perspective are already stored by then, but the scratch buffer and symbols are not yet set
    // up.
    if (!iQuery) return KErrNoMemory;
    // Allocated once and kept across later calls; the destructor frees it.
    if (!iLineScratch) iLineScratch = static_cast<uint8_t*>(SysAlloc(KLineScratchBytes));
    if (!iLineScratch) return KErrNoMemory;
    for (int32_t i = 0; i < KMapSymbols; ++i)
        iSymbols[i] = aResources.iSprites && i < aResources.iSpriteCount ? aResources.iSprites[i] : nullptr;
    return 0;
}

// The styles are derived from the scheme, so each change of scheme has to be followed by a Build,
// as here and in LoadColourScheme.
void CMapRenderer::SetDefaultColourScheme(int32_t aDepth) {
    iScheme.SetDefaultColourScheme(aDepth, *iPalette);
    iStyles.Build(iScheme, *iPalette);
}

int32_t CMapRenderer::LoadColourScheme(const uint8_t* aTriplets, int32_t aTableTriplets, int32_t aCount) {
    const int32_t result = iScheme.LoadColourScheme(aTriplets, aTableTriplets, aCount, *iPalette);
    // A scheme that fails to load leaves the built styles as they were.
    if (result == 0) iStyles.Build(iScheme, *iPalette);
    return result;
}

// ---- BeginDraw

bool CMapRenderer::EnsureCanvas(CCanvas*& aCanvas, int32_t aWidth, int32_t aHeight, int32_t aBits) {
    // Takes the pointer by reference so that a missing canvas can be created in place. A false
    // result means that the canvas cannot be used at the size asked for.
    if (!aCanvas) aCanvas = new CCanvas(iPalette);
    if (!aCanvas) return false;
    // A canvas that already fits keeps its old pixels, so callers must clear it or overwrite it
    // themselves. PhaseRoadSetup clears the class canvas and TakeSnapshot copies over every row.
    if (aCanvas->Pixels() && aCanvas->Width() == aWidth && aCanvas->Height() == aHeight &&
        aCanvas->BitsPerPixel() == aBits)
        return true;
    return aCanvas->Create(TPoint(aWidth, aHeight), aBits) != 0;
}

// Moves the one raster context to another canvas, ending its earlier binding first. It reads
// iOptions, so the options of the pass must be in place before the call. With a companion,
// coverage is recorded beside the drawing.
bool CMapRenderer::BeginRaster(CCanvas& aCanvas, CCanvas* aCompanion) {
    if (!iRaster) return false;
    iRaster->End();
    // BackToTarget reads this to see whether a new binding is needed.
    iOnTarget = &aCanvas == iTarget;
    const int32_t w = aCanvas.Width(), h = aCanvas.Height();
    if (iOptions.iPerspective && iPerspective) {
        return (aCompanion ? iRaster->BeginPerspectiveWithCoverage(&aCanvas, iPerspective, aCompanion, w, h)
                           : iRaster->BeginPerspective(&aCanvas, iPerspective, w, h)) != 0;
    }
    return (aCompanion ? iRaster->BeginWithCoverage(&aCanvas, aCompanion, w, h) : iRaster->Begin(&aCanvas, w, h)) != 0;
}

// Prepares a pass that Draw then carries out in slices. Mode 0 draws everything; modes 1, 2 and 3
// start from the last snapshot at phase 120, 121 or 200, and fall back to a full pass when that
// snapshot does not fit. A failure returns KErrNoMemory and leaves the phase idle.
int32_t CMapRenderer::BeginDraw(const TMapViewOptions& aOptions, TMapViewport& aViewport, CCanvas& aTarget,
                                CHitTestMap* aHitMap, CMapRenderDelegate* aDelegate, int32_t aRedrawMode) {
    if (iPhase <= KPhaseCompleting) Abort();
    int32_t mode = aRedrawMode;
    // The snapshot must come from the same view, with the same size and depth, and the last pass
    // must have got beyond phase 110, where it is taken. Abort, called above if needed, records
    // this in iPhase. With iMaxNodeClass at 14 or more, the last pass must also have left road
    // label segments, since a partial redraw does not collect them again.
    const bool reuse = mode != 0 && iLastFrame && iLastFrame->Pixels() && aOptions.iViewId == iLastViewId &&
                       iLastFrame->Width() == aTarget.Width() && iLastFrame->Height() == aTarget.Height() &&
                       iLastFrame->BitsPerPixel() == aTarget.BitsPerPixel() && iPhase >= KPhaseAbortedAfterSnapshot &&
                       (aOptions.iMaxNodeClass < 14 || iLabelSegments > 0);
    if (reuse) {
        iPhase = mode == 2 ? 121 : mode == 3 ? 200 : 120;
        // Puts the stored map body back, which removes the overlays of the last pass. The copy
        // goes row by row because the two canvases may have different strides; at 320 pixels of 16
        // bits a row is 640 bytes.
        if (!aOptions.iKeepTarget && aTarget.Pixels()) {
            for (int32_t y = 0; y < aTarget.Height(); ++y)
                std::memcpy(aTarget.Pixels() + int64_t(y) * aTarget.Stride(),
                            iLastFrame->Pixels() + int64_t(y) * iLastFrame->Stride(),
                            size_t(aTarget.Width()) * size_t(aTarget.BitsPerPixel()) / 8);
        }
    } else {
        iPhase = 0;
        mode = 0;
        if (iLastFrame && (iLastFrame->Width() != aTarget.Width() || iLastFrame->Height() != aTarget.Height()))
            EnsureCanvas(iLastFrame, aTarget.Width(), aTarget.Height(), aTarget.BitsPerPixel());
    }
    // This must follow the reuse test, which compares with the old view id. The roundabouts are
    // kept while the id stays the same, because a partial redraw skips the roads that collect them
    // but still draws them in phase 211.
    if (aOptions.iViewId != iLastViewId) {
        iPatchedRoundabouts.Reset();
        iLastViewId = aOptions.iViewId;
    }
    iSecondSweepDone = 0;
    iFirstLayerFlag = 0;
    // The options are copied because the pass changes some of them, such as the details and the
    // label slots. The viewport, target, hit map and delegate are held by pointer and must live
    // until the pass ends.
    iOptions = aOptions;
    iViewport = &aViewport;
    iViewRect = aViewport.ScreenRect();
    iHitMap = aHitMap;
    iDelegate = aDelegate;
    iTarget = &aTarget;
    iShift = aViewport.SubpixelShift();
    iEffectiveScale = ScaleByDetailLevel(aViewport);
    if (!iRaster) iRaster = new CRasterContext;
    if (!iRaster || !iMap || !aTarget.Pixels()) {
        iPhase = KPhaseIdle;
        return KErrNoMemory;
    }
    // What the map asks of its labels, once a pass.
    iLargerLabelFont = iMap->LargerLabelFont() != 0;
    iSnapLabels = iMap->SnapsLabels() != 0;
    iHouseNumbersAlongLines = iMap->LaysHouseNumbersAlongLines() != 0;
    // The perspective needs the new scale before PrepareView asks it for the visible trapezoid.
    // The details are worked out again here from the effective scale and replace those the caller
    // gave.
    if (iOptions.iPerspective && iPerspective) {
        iPerspective->SetScaleParams(aViewport.ScaleY(), aViewport.ZoomLevel(), 0);
        iOptions.iFirstDetail = RoadDetailForScale(*iMap, iEffectiveScale, iOptions);
        iOptions.iSecondDetail = AreaDetailForScale(*iMap, iEffectiveScale, iOptions.iDrivingView);
    } else {
        // Clearing the flag when there is no perspective object lets later code, such as
        // SmoothPerspective, rely on the flag without testing the pointer.
        iOptions.iPerspective = 0;
    }
    // The raster context must be bound before PrepareView, which takes the width and height of the
    // pass from it.
    if (!BeginRaster(aTarget, nullptr)) {
        iPhase = KPhaseIdle;
        return KErrNoMemory;
    }
    PrepareView(mode);
    const TPoint centre = aViewport.Centre();
    // Old and new centre are both converted with the new viewport, so their difference is the pan
    // in screen pixels at the present scale. If the old centre now lies at x 150 and the new one
    // at 160, 10 is added.
    if (!iOptions.iResetPanPhase) {
        TPoint before, after;
        aViewport.WorldToScreen(iLastCentre, before);
        aViewport.WorldToScreen(centre, after);
        iPanPhase += after - before;
    } else {
        iPanPhase = TPoint();
    }
    // Keeps the sum from growing with long panning: 1020 + 10 becomes 6.
    iPanPhase = TPoint(SignedModulo1024(iPanPhase.x), SignedModulo1024(iPanPhase.y));
    iLastCentre = centre;
    // The textures depend on day or night, so a change reloads them before the first phase draws.
    if (iOptions.iNight != iLastNight) {
        iLastNight = iOptions.iNight;
        LoadAreaTextures();
    }
    return 0;
}

// Sets the area, drawing and clip rectangles of the pass. In perspective the first two enclose the
// visible trapezoid of the map plane, not the screen, because the plane reaches further to the
// sides at the top.
void CMapRenderer::ComputeRectangles() {
    const TMapViewport& v = *iViewport;
    if (iOptions.iPerspective && iPerspective) {
        TPoint trapezoid[4];
        iPerspective->GetVisibleTrapezoid(trapezoid);
        v.ScreenPointsToWorldRect(iAreaRect, trapezoid, 4, 0);
        v.ScreenPointsToWorldRect(iDrawRect, trapezoid, 4, 1);
        const TRect window = iPerspective->PlaneWindow();
        iClipRect = window;
    } else {
        v.ScreenRectToWorld(iAreaRect, iViewRect);
        v.ScreenRectToMapRect(iDrawRect, iViewRect);
        // The clip is in subpixels and includes its right and bottom edges, hence the 1 taken off.
        // With a shift of 2, a right edge of 320 becomes 1279.
        iClipRect = TRect(iViewRect.left << iShift, iViewRect.top << iShift, (iViewRect.right << iShift) - 1,
                          (iViewRect.bottom << iShift) - 1);
    }
}

// Settles where the pass starts and resets what its phases share. The order matters: the
// rectangles come before the query rectangle, and the start phase before the choice of work
// canvases, which a partial redraw does without.
void CMapRenderer::PrepareView(int32_t aRedrawMode) {
    const TMapViewport& v = *iViewport;
    const int32_t e = iEffectiveScale;
    ComputeRectangles();
    iCachedLayers = iMap->HasPrebuiltCaches() && e <= 32 ? 1 : 0;
    // Must come before the blends below, which read the refreshed colours.
    iStyles.RefreshRgb(*iTarget->Palette());
    if (iCachedLayers && iRaster) {
        // Tunnel copies darker, the route's style in tunnels a little
        // darker, the upper raised copies toward the route colour.
        for (int32_t i = 0; i < KStyleCount; ++i) {
            iStyles.iRgb[KStyleTunnel + i] = Blend565(iStyles.iRgb[i], 0, 102);
            iStyles.iRgb[KStyleTunnel + KStyleRaised + i] =
                Blend565(iStyles.iRgb[i], iTarget->Palette()->Colour565(LineSlot(1)), 128);
        }
        iStyles.iRgb[54 | KStyleRaised] = Blend565(iStyles.iRgb[54], 0, 64);
        iRaster->SetColour(iScheme.iNamed[EColourBlack]);
    }
    int32_t mode = aRedrawMode;
    if (mode == 2) {
        iPhase = 121;
    } else if (mode == 3) {
        iPhase = 200;
    } else if (mode == 1 && !iCachedLayers) {
        // Mode 1 is not kept with cached layers: the cache is emptied further down, and phase 100
        // flushes its layers after the route, so the roads have to be collected again by a full
        // pass.
        iPhase = 120;
    } else {
        iPhase = 0;
        iAreaPassCounter = 0;
        iLabelSegments = 0;
        mode = 0;
        if (iOptions.iPerspective) {
            iQueryRect = iDrawRect;
        } else {
            // Four pixels more on each side bring in lines that run just outside the view but
            // whose width reaches into it. A view of 320 by 240 is queried from -4, -4 to 324,
            // 244.
            TRect grown = iViewRect;
            grown.Grow(4, 4);
            v.ScreenRectToMapRect(iQueryRect, grown);
        }
    }
    iRouteNodeIndex = 0;
    iRouteStage = 0;
    iBorderNext = iBorderOffset = iBorderStage = 0;
    iDestinationArrow.iColour = -1;
    iRouteCounts = TRouteCounts();
    iOverlayCounts = TOverlayCounts();
    // Maps other than that of Europe are judged at half their scale, so they keep a higher detail
    // for longer. A scale of 40 gives detail 2 on the map of Europe and, as 20, detail 4
    // elsewhere. Beyond 128 the result is -1.
    const int32_t halved = iMap->IsMapOfEurope() ? e : e / 2;
    iRoadDetail = halved <= 10 ? 9 : halved <= 12 ? 7 : halved <= 14 ? 6 : halved <= 16 ? 5 : halved <= 24 ? 4
                : halved <= 32 ? 3 : halved <= 40 ? 2 : halved <= 48 ? 1 : halved <= 128 ? 0 : -1;
    iPens = ComputePenWidths(v.ScaleY(), v.ZoomLevel(), iTarget->Width(), iTarget->Height(), iOptions.iPerspective, e);
    // The work canvases serve a full pass alone. A partial redraw draws straight over the restored
    // snapshot.
    iOffscreen = (iOptions.iPerspective || iCachedLayers) && mode == 0 ? 1 : 0;
    const int32_t width = iRaster ? iRaster->Width() : iTarget->Width();
    const int32_t height = iRaster ? iRaster->Height() : iTarget->Height();
    if (iHitMap) iHitMap->Setup(width, height, iPhase < 121 ? 1 : 0);
    iCache.Reset();
    iLabelMask.Setup(width, height);
    const int32_t area = width * height;
    // The number of label slots follows the size of the view: 320 by 240 has a root of 277, which
    // gives 23 + 1 = 24. Outside the driving view, close scales get more, so scale 6 makes it 34.
    // The clamp then holds it between 10 and 40.
    int32_t slots = int32_t(ISqrt64(area)) / 12 + 1;
    if (!iOptions.iDrivingView && e < 16) slots = slots - e + 16;
    iOptions.iLabelSlots = std::clamp(slots, 10, 40);
    iScaleHalvings = 0;
    // Counts the halvings that bring the scale to 4 or below: 20 goes to 10, 5 and 2, which makes
    // 3.
    for (int32_t s = e; s > 4; s >>= 1) ++iScaleHalvings;
    if (iRaster) iRaster->ResetDash();
    iCache.Reset();
    if (iOffscreen && iPhase == 0) {
        const bool ok = EnsureCanvas(iWork8, iTarget->Width(), iTarget->Height(), 8) &&
                        EnsureCanvas(iWork16, iTarget->Width(), iTarget->Height(), 16);
        // Without memory for both work canvases the pass still runs, but draws the roads straight
        // on the target and without cached layers.
        if (!ok) {
            iCachedLayers = 0;
            iOffscreen = 0;
        }
    }
    // The detail one scale step further out tells iSoft what the next step would still show,
    // beside the detail of the present scale.
    iNextRoadDetail = RoadDetailForScale(*iMap, e + 1, iOptions);
    iSoft.Set(iOptions.iAreaDetailParameter, iNextRoadDetail, iMap->IsNewerFormat());
}

// ---- Abort and FinishDraw

int32_t CMapRenderer::Abort() {
    // Ends the pass at whatever phase it has reached and returns that phase. A pass already over
    // is left untouched, so calling it twice does nothing more. A normal end comes through here as
    // well, from phase 220.
    const int32_t found = iPhase;
    if (found > KPhaseCompleting) return found;
    // The line query is open during phase 80 alone; PhaseRoads closes it itself after the last
    // level.
    if (found == 80 && iQuery) iQuery->EndLines();
    if (iRaster) iRaster->End();
    iCache.Reset();
    iCache.DropDeferredArrows();
    iCache.DrawDeferredArrows();  // frees the buffer: no raster context is bound
    // The snapshot is taken in phase 110, which then moves on to 121, so a higher phase means that
    // BeginDraw may use the snapshot again. A partial redraw stopped while it draws the route in
    // phase 90 also ends as idle, and the next pass is then a full one.
    if (found <= 110) {
        iPhase = KPhaseIdle;
        if (iMap) iMap->DrawingPassAbandoned();
    } else {
        iPhase = found >= KPhaseCompleting ? KPhaseComplete : KPhaseAbortedAfterSnapshot;
    }
    iOffscreen = 0;
    return found;
}

// Makes what has been drawn so far presentable when a pass pauses in the areas or the roads. The
// phase does not change, so Draw can still go on afterwards.
void CMapRenderer::FinishDraw() {
    if (!iTarget) return;
    // The same scales at which PhaseAreaCells thins its result, from 2048 up, applied here to
    // polygons that are still being drawn.
    if (iPhase == 12 && iEffectiveScale >= 2048 && iEffectiveScale <= 8191) {
        ThinPass(*iTarget, iViewRect, iTarget->BitsPerPixel() == 16 ? iScheme.iBackground565 : iScheme.iBackground);
    } else if (iPhase == 80 && !iCachedLayers) {
        // Roads drawn without cached layers wait in the cache until a flush; this brings those
        // collected so far onto the canvas.
        iCache.FlushGround(1);
    }
}

// ---- slices

bool CMapRenderer::ClockExpired() { return TickCountMs() >= iSliceStart + KSliceMs; }

bool CMapRenderer::CountItem() {
    // The clock is read once every 64 items: reading it is dear next to an item.
    ++iItemCounter;
    // Draw sets the counter to 0, so the first reading of the clock comes at item 64 and a slice
    // gets some work done even if time is short.
    if (iItemCounter & 63) return false;
    return ClockExpired();
}

// With aForce the clock is read at once and the item is not counted, which suits callers whose
// steps are long. The phase is written out just when time is up.
int32_t CMapRenderer::SliceExpired(int32_t* aPhase, int32_t aForce) {
    if (!aForce && !CountItem()) return 0;
    if (aForce && !ClockExpired()) return 0;
    if (aPhase) *aPhase = iPhase;
    return 1;
}

// Called between phases. In single-step mode it ends the call at each such point and reports 100
// without looking at the clock; otherwise it stops when the slice is used up.
int32_t CMapRenderer::Checks(int32_t* aPhase, int32_t* aProgress, int32_t aSingleStep, int32_t aProgressValue) {
    if (aSingleStep) {
        if (aProgress) *aProgress = 100;
        return 1;
    }
    if (ClockExpired()) {
        if (aPhase) *aPhase = iPhase;
        if (aProgress) *aProgress = aProgressValue;
        return 1;
    }
    return 0;
}

// ---- the phase machine

int32_t CMapRenderer::Draw(int32_t* aPhase, int32_t* aProgress, int32_t aSingleStep) {
    // Runs phases until the slice is used up. It returns 1 while work remains, to be called again,
    // and 0 once the pass is complete or aborted. A phase stores its successor in iPhase before it
    // leaves, so the next call resumes there. In the switch, break leads to the checks at the end
    // of the loop, while continue skips them.
    iSliceStart = TickCountMs();
    iItemCounter = 0;
    // Reports iPhase as it stands, so a case must set the next phase before it calls this.
    auto stop = [&](int32_t aProgressValue) {
        if (aPhase) *aPhase = iPhase;
        if (aProgress) *aProgress = aProgressValue;
        return 1;
    };
    for (;;) {
        switch (iPhase) {
            case 0:
                PhaseClear();
                iPhase = 5;
                break;
            case 5:
                // Raster-image overlays come first: the folders are scanned
                // and the first image chosen; one that covers the view makes
                // the area fills needless.
                if (iOverlayCursor == KNotScanned) DrawNextRasterOverlay(0);
                if (iOverlayCursor >= 0 && iOverlayCovers) {
                    iPhase = 60;
                    return stop(100);
                }
                if (iOptions.iShowAreas && iMap->HasAreaData()) {
                    StartAreas();
                } else {
                    iOverlayCursor = KNotScanned;
                    iPhase = 60;
                }
                break;
            case 10:
                if (PhaseOverviewAreas(aPhase, aProgress)) return 1;
                break;
            case 11: {
                const int32_t r = PhaseAreaCells(aPhase, aProgress);
                if (r) return 1;
                break;
            }
            case 12:
                if (PhaseAreaPolygons(aPhase, aProgress)) return 1;
                break;
            case 60:
                // One image is drawn per call while more are left, as a single image may take
                // long. Progress covers the first half: with 3 images and the cursor at 1 it is 2
                // * 50 / 4 = 25.
                if (iOverlayCursor >= 0) {
                    const int32_t total = iRasterList ? iRasterList->Count() : 0;
                    DrawNextRasterOverlay(1);
                    if (iOverlayCursor >= 0) {
                        if (aPhase) *aPhase = iPhase;
                        if (aProgress) *aProgress = (total - iOverlayCursor) * 50 / (total + 1);
                        return 1;
                    }
                }
                // StartAreas switched this on for the area fills; borders and roads are drawn
                // without it.
                if (iRaster) iRaster->SetPreClip(0);
                // An image covering the whole view hides the borders, except
                // under the Chinese-law rules.
                if (iOverlayCovers && (!iOptions.iShowBorders || !iOptions.iChineseLawRules)) {
                    iOverlayCursor = KNotScanned;
                    iPhase = 75;
                    return stop(100);
                }
                if (iOptions.iShowBorders && !iOptions.iPerspective && PhaseBorders(aPhase, aProgress)) return 1;
                iOverlayCursor = KNotScanned;
                iPhase = 75;
                // Without borders, or in perspective, the pass goes straight on.
                if (!iOptions.iShowBorders || iOptions.iPerspective) continue;
                break;
            case 75: {
                // A negative result means that the canvas could not be bound, 1 that there are no
                // roads to draw and the next phase is set, 0 that the line query is open. No case
                // here runs the checks, so a single step goes on into the first road level.
                const int32_t r = PhaseRoadSetup();
                if (r < 0) {
                    Abort();
                    return 0;
                }
                if (r == 1) continue;  // no roads: the loop goes on
                if (ClockExpired()) return stop(100);
                continue;
            }
            case 80:
                // PhaseRoads returns 0 at the end of each level and leaves the phase at 80 until
                // the last one, so this case is entered once or more per level.
                if (PhaseRoads(aPhase, aProgress)) return 1;
                // A level ended: the checks, then the next level or phase.
                if (Checks(aPhase, aProgress, aSingleStep)) return 1;
                continue;
            // The phase numbers do not give the order. Drawn straight on the target, the pass goes
            // 80, 102, 110, 121, 90, 130, 135, 140, and the snapshot holds no route. Through the
            // work canvases it goes 80, 90, 130, 135, 101, 102, 110, 121, 140, with 100 after 130
            // for cached layers, and the snapshot includes the route.
            case 90:
                if (PhaseRoute(aPhase, aProgress)) return 1;
                iPhase = 130;
                break;
            case 100:
                iCache.FlushLayers();
                DrawTrafficChevrons();
                iPhase = 135;
                break;
            case 101:
                // The class canvas has to be turned into colours on the target before phase 110
                // copies the target.
                if (iOffscreen) ResolveOffscreen();
                iPhase = 102;
                break;
            case 102:
                iPhase = 110;
                break;
            case 110:
                // The raster context may still be bound to the work canvas. The overlays that
                // follow belong on the target, and the snapshot must be taken before the first of
                // them.
                if (!BackToTarget()) {
                    Abort();
                    return 0;
                }
                TakeSnapshot();
                iPhase = 121;
                break;
            case 120:
                iCache.DropDeferredArrows();
                iPhase = 90;
                break;
            case 121:
                iCache.DropDeferredArrows();
                // With cached layers or in perspective the route has already been drawn before the
                // snapshot, so the pass goes on to the overlays; otherwise the route comes now.
                iPhase = iCachedLayers || iOptions.iPerspective ? 140 : 90;
                break;
            case 130:
                DrawTrafficIncidents();
                iPhase = iCachedLayers ? 100 : 135;
                break;
            case 135:
                DrawDestinationArrow();
                DrawManoeuvreArrows();
                iPhase = iOffscreen || iCachedLayers ? 101 : 140;
                break;
            case 140:
                if (iOptions.iAvoidDisplayMask) {
                    DrawAvoidedRoads();
                    DrawAvoidedAreas();
                }
                iPhase = 145;
                break;
            case 145:
                DrawVectorOverlay();
                iPhase = 150;
                break;
            case 150:
                DrawLocationHighlight();
                iPhase = 160;
                break;
            case 160:
                // When the delegate has nothing to draw, phase 165 is skipped and the pass goes on
                // without checks.
                if (DelegateBegin(false)) {
                    iPhase = 165;
                    break;
                }
                iPhase = 170;
                continue;
            case 165:
                if (DelegateStep(aPhase, aProgress, false)) return 1;
                iPhase = 170;
                break;
            case 170:
                DrawStreetNameLabel(0);
                // If the label canvas cannot be created, the labels are left out and the pass
                // continues.
                iPhase = iOptions.iShowPoints && HasLabels() && CreateLabelCanvas() == 0 ? 175 : 180;
                break;
            case 175:
                if (PhaseLabels(aPhase, aProgress)) return 1;
                iPhase = 180;
                break;
            case 180:
                // The default successor is set first; opening a node query replaces it with 185. A
                // pass without points or at a scale above 255 thus goes straight to the places.
                iPhase = 190;
                if (iOptions.iDrivingView && iOptions.iShowPoints) RefreshKeptPlaceLabels();
                if (iOptions.iShowPoints && iOptions.iMaxNodeClass >= 12 && iEffectiveScale <= 255) {
                    iQuery->BeginNodes(iDrawRect);
                    iPhase = 185;
                }
                break;
            case 185:
                if (PhaseNodes(aPhase, aProgress, false)) return 1;
                iPhase = 190;
                break;
            case 190:
                iPhase = 200;
                // StartPlaces chooses the phase to go on with; without points, or with low node
                // classes, the places are skipped.
                if (iOptions.iShowPoints && iOptions.iMaxNodeClass > 3) iPhase = StartPlaces();
                break;
            case 191:
                if (PhaseCityList(aPhase, aProgress)) return 1;
                break;
            case 192:
                if (PhaseNodes(aPhase, aProgress, true)) return 1;
                iPhase = 193;
                break;
            case 193:
                if (PhasePlaceTable(aPhase, aProgress)) return 1;
                break;
            case 200:
                if (DelegateBegin(true)) {
                    iPhase = 205;
                    break;
                }
                iPhase = 210;
                continue;
            case 205:
                if (DelegateStep(aPhase, aProgress, true)) return 1;
                iPhase = 210;
                break;
            case 210:
                DrawStreetNameLabel(1);
                iPhase = 211;
                break;
            case 211:
                DrawPatchedRoundabouts();
                DrawLocationTexts();
                iPhase = 220;
                break;
            case 220:
                DrawSpeedLimitSign();
                if (iHitMap) {
                    // Spreading may take several slices. Phase 220 is then entered again, so the
                    // sign is drawn once more before the spreading goes on.
                    while (iHitMap->Spread(0)) {
                        if (CountItem()) return stop(100);
                    }
                }
                // With this phase set, Abort does its usual cleaning up but records the pass as
                // complete and not as aborted.
                iPhase = KPhaseCompleting;
                Abort();
                return 0;
            // A pass that is over or was never begun arrives here: Abort returns at once and the
            // caller learns that nothing remains.
            default:
                Abort();
                return 0;
        }
        if (Checks(aPhase, aProgress, aSingleStep)) return 1;
    }
}

// A false result covers a missing delegate too, so phases 165 and 205 are reached with a delegate
// in place and DelegateStep need not test it. The perspective is passed as null in a flat view.
bool CMapRenderer::DelegateBegin(bool aFinal) {
    if (!iDelegate || !iRaster) return false;
    iDelegate->SetShowExactDestination(iShowExactDestination);
    CPerspective* perspective = iOptions.iPerspective ? iPerspective : nullptr;
    return aFinal ? iDelegate->BeginFinalOverlays(*iTarget, *iRaster, iOptions, *iViewport, &iLabelMask, perspective)
                  : iDelegate->BeginOverlays(*iTarget, *iRaster, iOptions, *iViewport, &iLabelMask, perspective);
}

int32_t CMapRenderer::DelegateStep(int32_t* aPhase, int32_t* aProgress, bool aFinal) {
    int32_t progress = 0;
    while (aFinal ? iDelegate->ContinueFinalOverlays(progress) : iDelegate->ContinueOverlays(progress)) {
        // The clock is read after each step, not every 64 items, since one step may be long. At
        // least one step is done per slice, so the overlays move forward even when time has run
        // out.
        if (ClockExpired()) {
            if (aPhase) *aPhase = iPhase;
            if (aProgress) *aProgress = progress;
            return 1;
        }
    }
    return 0;
}

// ---- phases 0 to 12

void CMapRenderer::PhaseClear() {
    if (!iRaster) return;
    iRaster->Clear(iOffscreen && iTarget->BitsPerPixel() == 8 ? 0 : iScheme.iBackground);
    if (iOptions.iPerspective && iPerspective) DrawSky();
    // Makes phase 5 scan the overlay folders again for this pass.
    iOverlayCursor = KNotScanned;
}

// Fills the rows above the map plane; TopRow is the first row of the plane, so nothing is drawn
// when it is 0.
void CMapRenderer::DrawSky() {
    const int32_t h = iPerspective->TopRow();
    if (h < 1 || !iRaster) return;
    const bool night = iOptions.iNight != 0;
    const int32_t width = iRaster->Width();
    // The clip is widened to the whole canvas for the sky and put back at the end, as the map
    // phases rely on it.
    const TRect clip = iRaster->ClipRect();
    iRaster->SetClipRect(TRect(0, 0, width - 1, iRaster->Height() - 1));
    // The sky is drawn in screen pixels, not through the plane.
    iRaster->SetColour(night ? iScheme.iSkyNight : iScheme.iSkyDay);
    // A band may start above the canvas when the sky has fewer than three rows, hence the lower
    // limit of 0.
    auto band = [&](int32_t aFirst, int32_t aLast) {
        for (int32_t y = std::max(aFirst, 0); y <= aLast; ++y) iRaster->FillSpan(y, 0, width - 1);
    };
    band(0, h - 4);
    iRaster->SetColour(night ? iScheme.iHorizonNight : iScheme.iHorizonDay);
    // The last three rows above the plane form the horizon. With TopRow at 40, the sky takes rows
    // 0 to 36 and the horizon 37 to 39.
    band(h - 3, h - 1);
    if (night && h > 10) {
        // A low sky moves the stars up so that the lower ones still show. With 30 rows the shift
        // is 20: a star at 35 lands on 15, one at 12 falls off the top and is skipped.
        const int32_t shift = h < 50 ? 50 - h : 0;
        for (const auto& star : KStars) {
            // The stars move sideways by 6 pixels for each 100 units of rotation. At a rotation of
            // 9000 and a width of 320, the first star is at 31 - 540 + 2160 = 1651, which wraps to
            // 51. Adding the width before the second remainder keeps the result from being
            // negative.
            const int32_t x = ((star[0] - (iViewport->Rotation() / 100) * 6 + 2160) % width + width) % width;
            const int32_t y = star[1] - shift;
            if (y < 0 || y >= h) continue;
            // The shade is drawn at random each time, so the stars twinkle from one full pass to
            // the next.
            iRaster->SetColour(iScheme.iGreyRamp[RandomInRange(8, 13)]);
            iRaster->FillSpan(y, x, x);
        }
    }
    iRaster->SetClipRect(clip);
}

// Chooses the source of the area fills by scale and opens the matching query: overview areas from
// 8192 for phase 10, polygons for phase 12, or cells for phase 11. The phase and the query must
// agree, since each phase reads its own kind of query.
void CMapRenderer::StartAreas() {
    const int32_t e = iEffectiveScale;
    iRaster->SetPreClip(1);
    iRaster->SetPenStyle(0);
    iRaster->SetPenWidth(0);
    // No group from 0 up equals this, so the first such group sets up its tiling.
    iLastGroup = -1;
    iCoarseCells = 0;
    const bool layered = iMap->AreaLayerCount() > 1;
    if (e >= 8192 && iMap->HasOverviewAreas()) {
        iQuery->BeginOverviewAreas(iAreaRect);
        iPhase = 10;
        return;
    }
    if (e < 1024) {
        if (layered) iQuery->SelectAreaLayer(2);
        iQuery->BeginAreas(iAreaRect, iOptions.iSecondDetail, e);
        iPhase = 12;
        return;
    }
    // Between 1024 and 2047, a map with one layer is drawn as polygons if detail 1 stays below the
    // cell limit. If just detail 0 does, cells are drawn first and polygons over them; otherwise
    // cells alone.
    if (e < 2048 && !layered) {
        if (iQuery->CountAreaCells(iAreaRect, 1, KCellLimit) < KCellLimit) {
            iQuery->BeginAreas(iAreaRect, 1, 1024);
            iPhase = 12;
            return;
        }
        if (iQuery->CountAreaCells(iAreaRect, 0, KCellLimit) < KCellLimit) iCoarseCells = 1;
    }
    if (layered) {
        iQuery->SelectAreaLayer(0);
        iQuery->BeginAreas(iAreaRect, 1, 1024);
        // Notes that the sweep began at layer 0, which PhaseAreaPolygons requires before it adds
        // layer 1.
        iFirstLayerFlag = 1;
        iPhase = 12;
        return;
    }
    iQuery->BeginAreaCells(iAreaRect);
    iPhase = 11;
}

int32_t CMapRenderer::PhaseOverviewAreas(int32_t* aPhase, int32_t* aProgress) {
    TRect cell;
    for (int32_t kind; (kind = iQuery->NextOverviewArea(cell)) >= 0;) {
        // A cell is handed over as two opposite corners, not as four points. The query keeps its
        // place, so a slice that ends here resumes with the next cell.
        const TPoint corners[2] = {TPoint(cell.left, cell.top), TPoint(cell.right, cell.bottom)};
        DrawAreaPolygon(kind, corners, 2);
        if (CountItem()) {
            if (aPhase) *aPhase = iPhase;
            if (aProgress) *aProgress = iQuery->Progress();
            return 1;
        }
    }
    iPhase = 60;
    return 0;
}

int32_t CMapRenderer::PhaseAreaCells(int32_t* aPhase, int32_t* aProgress) {
    const int32_t e = iEffectiveScale;
    TRect cell;
    for (int32_t kind; (kind = iQuery->NextAreaCell(cell, e < 4096 ? 1 : 3)) >= 0;) {
        // Kind 0 is left out when polygons are to follow, as these then draw it more finely.
        if (kind == 3 || kind == 30 || (kind == 0 && iCoarseCells)) continue;
        const TPoint corners[2] = {TPoint(cell.left, cell.top), TPoint(cell.right, cell.bottom)};
        DrawAreaPolygon(kind, corners, 2);
        if (CountItem()) {
            if (aPhase) *aPhase = iPhase;
            if (aProgress) *aProgress = iQuery->Progress();
            return 1;
        }
    }
    if (e < 8192) ThinPass(*iTarget, iViewRect, iTarget->BitsPerPixel() == 16 ? iScheme.iBackground565 : iScheme.iBackground);
    if (iCoarseCells) {
        iQuery->BeginAreas(iAreaRect, iOptions.iSecondDetail, e);
        iPhase = 12;
        // Ends the slice although time may be left; the next call to Draw goes on in phase 12 with
        // the query just opened.
        return 1;
    }
    iPhase = 60;
    return 0;
}

int32_t CMapRenderer::PhaseAreaPolygons(int32_t* aPhase, int32_t* aProgress) {
    const int32_t e = iEffectiveScale;
    TDrawArea area;
    for (int32_t kind; (kind = iQuery->NextArea(area)) >= 0;) {
        // Areas of one group come with a shared rectangle, so the tiling is set up again just when
        // the group changes. It is used in perspective at scales up to 24, with steps of 16, 32 or
        // 64; scale 15 gets 32.
        if (area.iGroup != iLastGroup) {
            iLastGroup = area.iGroup;
            iTile.iEnabled = 0;
            if (iOptions.iPerspective && e <= 24 && area.iGroup >= 0 && area.iGroup < 64) {
                iTile.iRect = area.iGroupRect;
                iTile.iStep = e <= 12 ? 16 : e <= 18 ? 32 : 64;
                iTile.iEnabled = 1;
            }
        }
        DrawAreaPolygon(kind, area.iPoints, area.iCount, area.iRingStarts, area.iRingCount);
        // Released before the slice check, so no area is still held when the method returns early.
        iQuery->ReleaseArea(area);
        if (CountItem()) {
            if (aPhase) *aPhase = iPhase;
            if (aProgress) *aProgress = iQuery->Progress();
            return 1;
        }
    }
    iTile.iEnabled = 0;
    // Leaves the phase at 12, so the loop enters this method again for layer 1. iSecondSweepDone
    // prevents a third sweep and is cleared once the second has ended.
    if (iMap->AreaLayerCount() > 1 && iFirstLayerFlag && iOptions.iSecondDetail == KSecondSweepDetail &&
        !iSecondSweepDone) {
        iSecondSweepDone = 1;
        iQuery->SelectAreaLayer(1);
        iQuery->BeginAreas(iAreaRect, KSecondSweepDetail, e);
        return 0;
    }
    iSecondSweepDone = 0;
    iPhase = 60;
    return 0;
}

// ---- phases 75 to 110

int32_t CMapRenderer::PhaseRoadSetup() {
    // The companion holds edge coverage and is used with 16-bit targets alone. On an 8-bit target
    // the roads go into the class canvas without it.
    CCanvas* companion = nullptr;
    if (iOffscreen) {
        companion = iTarget->BitsPerPixel() == 16 ? iWork16 : nullptr;
        if (!BeginRaster(*iWork8, companion)) return -1;
        // The roads are collected in an empty class canvas while the area fills wait on the
        // target. ResolveOffscreen later brings the two together.
        iRaster->Clear(0);
        if (companion && companion->Height() > 0) {
            // No edge anywhere: the first row set, the others copied from it
            // (rows with no gap between them in blocks that double).
            uint8_t* const first = companion->Pixels();
            const int64_t stride = companion->Stride(), height = companion->Height();
            std::fill_n(reinterpret_cast<uint16_t*>(first), companion->Width(), uint16_t(0x00FF));
            if (stride == int64_t(companion->Width()) * 2) {
                // Each round copies at most as many rows as are already filled, so source and
                // destination cannot overlap. With 10 rows, the filled count goes 1, 2, 4, 8, 10.
                for (int64_t done = 1; done < height;) {
                    const int64_t rows = std::min(done, height - done);
                    std::memcpy(first + done * stride, first, size_t(rows * stride));
                    done += rows;
                }
            } else {
                for (int64_t y = 1; y < height; ++y)
                    std::memcpy(first + y * stride, first, size_t(companion->Width()) * 2);
            }
        }
    }
    CMapRenderCache::TPassSetup setup;
    setup.iRaster = iRaster;
    setup.iClip = iClipRect;
    setup.iPerspective = iOptions.iPerspective;
    setup.iCachedLayers = iCachedLayers;
    setup.iClassMode = iOffscreen;
    setup.iEffectiveScale = iEffectiveScale;
    setup.iOneWayArrows = iOptions.iShowOneWayArrows;
    setup.iRoutePenWidth = iPens.iBase;
    setup.iMotorwayPenWidth = iPens.iMotorway;
    setup.iClass12PenWidth = iPens.iClass12;
    setup.iArrowColour = LineSlot(42);
    setup.iDefaultLineColour = iScheme.iNamed[EColourBlack];
    setup.iMap = iMap;
    setup.iViewport = iViewport;
    setup.iLinePens = this;
    iCache.BeginPass(setup);
    iLabelSegments = 0;
    ResetLabels();
    // A negative detail means no roads. Cached layers still go through the route phases; otherwise
    // the work canvas is resolved at once, since phase 110 takes the snapshot next and phase 101
    // is not reached before it.
    if (iOptions.iFirstDetail < 0) {
        iCache.Reset();
        if (iCachedLayers) {
            iPhase = 90;
        } else {
            if (iOffscreen) ResolveOffscreen();
            iPhase = 110;
        }
        return 1;
    }
    // Matched by DrawingPassCompleted after the last level in PhaseRoads, or by
    // DrawingPassAbandoned if Abort comes first.
    iMap->DrawingPassBegins();
    iQuery->BeginLines(iQueryRect, iOptions.iFirstDetail, iEffectiveScale,
                       iCachedLayers ? KQueryModeCachedLayers : KQueryModeLines);
    iPhase = 80;
    return 0;
}

// Draws one level of lines per round. It returns 1 when the slice ends within a level, and the
// query then keeps its place.
int32_t CMapRenderer::PhaseRoads(int32_t* aPhase, int32_t* aProgress) {
    TDrawLine line;
    while (iQuery->NextLine(line)) {
        DrawOneLine(line);
        if (CountItem()) {
            if (aPhase) *aPhase = iPhase;
            if (aProgress) *aProgress = iQuery->Progress();
            return 1;
        }
    }
    ++iAreaPassCounter;
    // The phase is still 80 here, so the loop comes back for the next level.
    if (iQuery->NextLineLevel()) return 0;
    iMap->DrawingPassCompleted();
    iQuery->EndLines();
    SelectRoadLabels();
    // BeginDraw reads this count when it decides whether the snapshot may be used again.
    iLabelSegments = iLabels.Runs().Count();
    iPhase = 90;
    if (!iCachedLayers) {
        // The ground lines must be flushed before the reset empties the cache, and the arrows come
        // last so that they lie over the roads. Straight on the target the pass then goes to 102
        // for the snapshot; with a work canvas the route is drawn first.
        iCache.FlushGround(0);
        iCache.Reset();
        iCache.DrawDeferredArrows();
        if (!iOffscreen) iPhase = 102;
    }
    // Under the Chinese-law rules the borders of a map with several area
    // layers stand over the roads: set 0 is drawn again; what the slice
    // leaves over is not drawn in this pass.
    if (iOptions.iChineseLawRules && iOptions.iShowBorders && !iOptions.iPerspective && iMap->AreaLayerCount() > 1 &&
        iOverlaySources.iBorders) {
        for (;;) {
            if (DrawBorderLines(0)) break;
            if (SliceExpired(aPhase, 1)) {
                // Reports the second half of the progress: 30 of 60 borders give 75. The next
                // phase has already been set, and the border position goes back to the start so
                // that no later use begins in the middle.
                if (aProgress) *aProgress = iBorderTotal > 0 ? iBorderNext * 50 / iBorderTotal + 50 : 100;
                iBorderNext = iBorderOffset = 0;
                return 1;
            }
        }
    }
    return 0;
}

// Draws one line and feeds everything else that needs it: the labels, the hit map, the one-way
// arrows and the list of patched roundabouts.
void CMapRenderer::DrawOneLine(TDrawLine& aDrawLine) {
    TLineRec& line = *aDrawLine.iLine;
    // The map may report other flags than the stored ones. Both are kept, because the arrows below
    // depend on whether the direction differs.
    uint32_t flags = iMap->LineFlags(line);
    const uint32_t stored = line.iFlags;
    FixedAreaLineCorrection(flags, aDrawLine.iStart);
    TPoint start = aDrawLine.iStart, end = aDrawLine.iEnd;
    // Two more than the inner points, for the start and the end.
    TPoint* world = LabelWorldBuffer(line.iCount + 2);
    iViewport->ProjectLineShape(start, end, line, world);
    const TPoint* inner = line.iData ? static_cast<const TPoint*>(line.iData) : nullptr;
    const int32_t count = inner ? line.iCount : 0;
    // The cache knows the end nodes just while this line is drawn. They are set back to -1
    // afterwards so that later drawing is not taken to belong to these nodes.
    iCache.SetLineEnds(line.iFrom, line.iTo);
    CollectLineLabel(line, start, end, inner, count, world);
    DrawRoadLine(start, end, inner, count, line.iPointAttrs, line.iClass, flags, 0);
    iCache.SetLineEnds(-1, -1);
    const int32_t cls = line.iClass & 15;
    if (iHitMap && cls < 11) {
        if (iOptions.iPerspective && iPerspective) {
            // The hit map is in screen pixels.
            TPoint s, t;
            iPerspective->Project(s, start);
            iPerspective->Project(t, end);
            // Segments are marked one by one from projected points. A line without inner points
            // gives a single segment from start to end.
            TPoint previous = s;
            for (int32_t i = 0; i < count; ++i) {
                TPoint p;
                iPerspective->Project(p, inner[i]);
                iHitMap->MarkSegment(int32_t(aDrawLine.iReference), previous.x, previous.y, p.x, p.y, cls, 0, 0);
                previous = p;
            }
            iHitMap->MarkSegment(int32_t(aDrawLine.iReference), previous.x, previous.y, t.x, t.y, cls, 0, 0);
        } else {
            iHitMap->MarkPolyline(int32_t(aDrawLine.iReference), start.x, start.y, end.x, end.y, count, inner, cls, 0,
                                  0);
        }
    }
    if (iEffectiveScale <= 8 && iOptions.iShowOneWayArrows) {
        const uint32_t direction = flags & 0x18;
        const int32_t form = (line.iClass >> 4) & 15;
        // Bits 0x10 and 0x08 stand for the two directions along the line; with both set no arrow
        // is drawn. One arrow is drawn if the direction differs from the stored one or the form is
        // 2: flags 0x10 against stored 0x18 give an arrow, 0x10 against 0x10 with form 1 do not.
        if (direction != 0x18 && (direction != (stored & 0x18) || form == 2) && line.iLength > ArrowMinLength() &&
            cls <= 8) {
            if (flags & 0x10) DrawOneWayArrow(start, end, count, inner, 1, LineSlot(42), 0);
            if (flags & 0x08) DrawOneWayArrow(start, end, count, inner, -1, LineSlot(42), 0);
        }
    }
    if (iEffectiveScale < 24 && iMap->HasPatchedNodes()) {
        TPatchedRoundabout record;
        uint8_t bytes[2] = {};
        if (iMap->GetPatchedNode(line.iFrom, record.iPosition, bytes)) {
            record.iValue1 = bytes[0];
            record.iValue2 = bytes[1];
            // Sorted by y, then x, without duplicates.
            int32_t at = 0;
            // Several lines may start at the same node, and the list lives on through passes of
            // the same view, so the same position can turn up many times. The order lets the
            // search stop at the place where a duplicate would be.
            const int32_t n = iPatchedRoundabouts.Count();
            while (at < n && (iPatchedRoundabouts[at].iPosition.y < record.iPosition.y ||
                              (iPatchedRoundabouts[at].iPosition.y == record.iPosition.y &&
                               iPatchedRoundabouts[at].iPosition.x < record.iPosition.x)))
                ++at;
            if (at == n || iPatchedRoundabouts[at].iPosition != record.iPosition)
                iPatchedRoundabouts.InsertAt(at, record);
        }
    }
}

// The least length a line must exceed to get an arrow. It grows with the scale from 30 at 3 to 55
// at 8; closer scales and the perspective view use 25.
int32_t CMapRenderer::ArrowMinLength() const {
    if (iOptions.iPerspective) return 25;
    const int32_t e = iEffectiveScale;
    return e >= 3 && e <= 8 ? 30 + (e - 3) * 5 : 25;
}

bool CMapRenderer::ResolveOffscreen() {
    TRect rect = iViewRect;
    if (iOptions.iPerspective && iPerspective)
        rect = TRect(0, iPerspective->TopRow(), iTarget->Width(), iPerspective->BottomRow() + 1);
    // Smoothing reads the coverage in iWork16, which is filled for 16-bit targets alone.
    const bool edges = iTarget->BitsPerPixel() == 16 && iRaster && iRaster->AntiAliased();
    if (edges) SmoothAreaEdges(*iWork8, *iWork16, *iTarget, rect, iStyles, iSoft);
    else ResolveClassBuffer(*iWork8, *iTarget, rect, iStyles, iSoft);
    iOffscreen = 0;
    return true;
}

bool CMapRenderer::BackToTarget() {
    if (!iRaster) return false;
    // Binding again is skipped if the context is already on the target. Otherwise it is bound
    // without a companion, as coverage is of use to the class canvas alone.
    return (iOnTarget && iRaster->IsBound()) || BeginRaster(*iTarget, nullptr);
}

void CMapRenderer::TakeSnapshot() {
    // Smoothing is done before the copy, so the snapshot already contains it and a partial redraw
    // need not repeat it. It is skipped when the raster context smooths its own edges.
    if (iOptions.iPerspective && iOptions.iPerspectiveSmoothing && iTarget->BitsPerPixel() == 16 &&
        !(iRaster && iRaster->AntiAliased()))
        SmoothPerspective();
    // Without memory the pass goes on and simply takes no snapshot.
    if (!EnsureCanvas(iLastFrame, iTarget->Width(), iTarget->Height(), iTarget->BitsPerPixel())) return;
    const size_t rowBytes = size_t(iTarget->Width()) * size_t(iTarget->BitsPerPixel()) / 8;
    if (size_t(iLastFrame->Stride()) == rowBytes && size_t(iTarget->Stride()) == rowBytes) {
        // Rows with no gap between them: one copy.
        std::memcpy(iLastFrame->Pixels(), iTarget->Pixels(), rowBytes * size_t(iTarget->Height()));
        return;
    }
    for (int32_t y = 0; y < iTarget->Height(); ++y)
        std::memcpy(iLastFrame->Pixels() + int64_t(y) * iLastFrame->Stride(),
                    iTarget->Pixels() + int64_t(y) * iTarget->Stride(), rowBytes);
}

void CMapRenderer::SmoothPerspective() {
    TSmoothingSetup setup;
    setup.iWater = iScheme.iAreaColours[1];
    if (iMap->HasAreaKindTable()) {
        setup.iLowerEdges[0] = iScheme.iAreaColours[161];
        setup.iLowerEdgeCount = 1;
        setup.iBands = 1;
        const TMapViewport& v = *iViewport;
        const int32_t middle = (iViewRect.left + iViewRect.right) / 2 << iShift;
        // Finds the screen row of a point a given world distance ahead of the bottom of the view.
        // With zoom level 0, vertical scale 10, shift 2 and a bottom of 240, a distance of 200
        // gives an offset of 80 and a plane row of 960 - 80 = 880, which is then projected. Rows
        // beyond the top are held at 0, and 64-bit values keep the shifts from overflowing.
        auto rowAhead = [&](int32_t aWorld) {
            const int64_t pixels = int64_t(aWorld) << v.ZoomLevel();
            const int64_t offset = v.ScaleY() > 0 ? (pixels << iShift) / v.ScaleY() : 0;
            const int32_t y = int32_t(std::max<int64_t>((int64_t(iViewRect.bottom) << iShift) - offset, 0));
            TPoint screen;
            iPerspective->Project(screen, TPoint(middle, y));
            return screen.y;
        };
        setup.iRow200 = rowAhead(200);
        setup.iRow500 = rowAhead(500);
    } else {
        setup.iLowerEdges[0] = iScheme.iAreaColours[0];
        setup.iLowerEdges[1] = iScheme.iAreaColours[50];
        setup.iLowerEdgeCount = 2;
    }
    setup.iTopRow = iPerspective->TopRow();
    PerspectiveSmoothPass(*iTarget, setup);
}

// ---- area textures

void CMapRenderer::SetTextureFolder(const char* aFolder) {
    // Keeps its own copy of the path; null removes the folder. The textures are loaded again in
    // either case, and a failed allocation counts as having no folder.
    SysFree(iTextureFolder);
    iTextureFolder = nullptr;
    if (aFolder) {
        const size_t length = std::strlen(aFolder);
        iTextureFolder = static_cast<char*>(SysAlloc(length + 1));
        if (iTextureFolder) std::memcpy(iTextureFolder, aFolder, length + 1);
    }
    LoadAreaTextures();
}
