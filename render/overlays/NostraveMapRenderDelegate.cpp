/*
 * Draws the icons that lie over the finished map: points of interest, favourites, home, route
 * flags, traffic incidents, warned points and the marked position. BeginFinalOverlays stores the
 * surroundings and resets iStep; ContinueFinalOverlays then does one step per call until it
 * returns false. The drawing steps turn world positions into screen positions, mostly through
 * ProjectAndTest, which also covers the tilted view. The point steps share iPoi, which is prepared
 * before use and released before another step prepares it again.
 */
#include "render/overlays/NostraveMapRenderDelegate.h"

#include "device/files/FileManager.h"
#include "foundation/text/Tdes.h"
#include "graphics/images/ImageFiles.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"
#include "graphics/raster/RasterContext.h"
#include "render/renderer/MapViewOptions.h"
#include "view/MapViewport.h"
#include "view/TiltedProjection.h"

namespace {
// Progress by the step that has just ended (steps run 0, 1, 2, 3, 4, 6, 7, 8, 5).
constexpr int32_t KStepsOfAPass = 9;
}  // namespace

// Only addresses are kept, so the arguments have to live until the last ContinueFinalOverlays call
// of the pass. aTilted may be null; the visibility tests then use the flat view.
bool CNostraveMapRenderDelegate::BeginOverlays(CCanvas& aTarget, CRasterContext& aRaster,
                                               const TMapViewOptions& aOptions, const TMapViewport& aViewport,
                                               CLabelMask*, CPerspective* aTilted) {
    iTarget = &aTarget;
    iRaster = &aRaster;
    iOptions = &aOptions;
    iViewport = &aViewport;
    iTilted = aTilted;
    return true;
}

// The device draws nothing after the map body.
bool CNostraveMapRenderDelegate::ContinueOverlays(int32_t&) { return false; }

bool CNostraveMapRenderDelegate::BeginFinalOverlays(CCanvas& aTarget, CRasterContext& aRaster,
                                                    const TMapViewOptions& aOptions, const TMapViewport& aViewport,
                                                    CLabelMask* aLabelMask, CPerspective* aTilted) {
    BeginOverlays(aTarget, aRaster, aOptions, aViewport, aLabelMask, aTilted);
    iStep = 0;
    return true;
}

// aStep is the step to run next. Going on to step 2 reports 2 * 100 / 9 = 22.
void CNostraveMapRenderDelegate::SetStep(int32_t aStep, int32_t& aProgress) {
    iStep = aStep;
    aProgress = aStep * 100 / KStepsOfAPass;
}

// aPoint is both input and output: in the tilted view it comes back as the projected position, so
// it must not be passed through here twice. The area is grown by the size of the picture, which
// keeps icons that are only partly on the screen.
bool CNostraveMapRenderDelegate::IsVisible(TPoint& aPoint, int32_t aWidth, int32_t aHeight) const {
    if (!iOptions || !iViewport) return false;
    if (iOptions->iPerspective && iTilted) {
        // Points outside the plane window are dropped before Project is called, and aPoint then
        // keeps its flat position.
        if (!iTilted->PlaneWindow().Contains(aPoint)) return false;
        // Copied because Project writes its result into aPoint.
        const TPoint plane = aPoint;
        iTilted->Project(aPoint, plane);
        TRect clip = iRaster ? iRaster->ClipRect() : TRect(0, 0, iTilted->Width(), iTilted->Height());
        clip.Grow(aWidth, aHeight);
        // Below the top row of the tilted picture an icon needs half its height, else it would
        // reach above the horizon.
        return clip.Contains(aPoint) && aPoint.y >= iTilted->TopRow() + aHeight / 2;
    }
    TRect screen = iViewport->ScreenRect();
    screen.Grow(aWidth, aHeight);
    return screen.Contains(aPoint) != 0;
}

bool CNostraveMapRenderDelegate::ProjectAndTest(const TPoint& aWorld, TPoint& aScreen, int32_t aWidth,
                                                int32_t aHeight) const {
    if (!iViewport) return false;
    iViewport->WorldToScreen(aWorld, aScreen);
    return IsVisible(aScreen, aWidth, aHeight);
}

// Leaves quietly when there is no picture, so callers can pass on a failed sprite lookup
// unchecked.
void CNostraveMapRenderDelegate::DrawIconAt(const TPoint& aWorld, const CSprite* aIcon, bool aCentred) {
    if (!aIcon || !iTarget) return;
    TPoint at;
    if (!ProjectAndTest(aWorld, at, aIcon->Width(), aIcon->Height())) return;
    const bool tilted = iOptions && iOptions->iPerspective;
    at.x -= aIcon->Width() / 2;
    // In the tilted view an icon stands on its point unless it is to be centred. A 32 by 32
    // picture at (100, 100) starts at (84, 84) when flat and at (84, 68) when standing.
    at.y -= aCentred ? aIcon->Height() / 2 : tilted ? aIcon->Height() : aIcon->Height() / 2;
    iTarget->DrawSprite(at, aIcon, 1);
}

void CNostraveMapRenderDelegate::DrawDestinationFlag(const TPoint& aWorld) {
    DrawIconAt(aWorld, iPlaces ? iPlaces->Sprite(KFlagGroup, KDestinationSprite) : nullptr, false);
}

// Runs twice in a pass: first for departure and via points, and at the very end for the
// destination, whose flag thus lies on top of everything else.
void CNostraveMapRenderDelegate::DrawRouteMarkers(bool aDeparture, bool aVias, bool aDestination) {
    if (!iPlaces || !iOptions || !iTarget) return;
    TPoint departure, destination;
    bool hasDeparture = false, hasDestination = false;
    const TPoint* vias = nullptr;
    int32_t viaCount = 0, passed = 0;
    if (!iPlaces->RouteMarkers(iOptions->iRouteMarkerMode, departure, hasDeparture, vias, viaCount, passed, destination,
                               hasDestination))
        return;
    if (aDeparture && hasDeparture) {
        const CSprite* flag = iPlaces->Sprite(KFlagGroup, KDepartureSprite);
        TPoint at;
        // The departure and via flags are not centred: their lower left corner stands on the
        // point.
        if (flag && ProjectAndTest(departure, at, flag->Width(), flag->Height()))
            iTarget->DrawSprite(TPoint(at.x, at.y - flag->Height()), flag, 1);
    }
    if (aVias && vias) {
        const CSprite* flag = iPlaces->Sprite(KFlagGroup, KViaSprite);
        const CSpriteFont* font = iPlaces->Font(0);
        for (int32_t i = 0; flag && i < viaCount; ++i) {
            TPoint at;
            if (!ProjectAndTest(vias[i], at, flag->Width(), flag->Height())) continue;
            iTarget->DrawSprite(TPoint(at.x, at.y - flag->Height()), flag, 1);
            // Via points already passed keep their flag but lose the number.
            if (i < passed || !font) continue;
            // The number of the via point ahead, with a one-pixel outline.
            Tbuf<8> number;
            // Counts from the next via point: with two passed, the third in the list is number 1.
            number.Num(i - passed + 1);
            // Two digits start two pixels further left to stay in the middle of the flag.
            const int32_t x = at.x + (number.Length() > 1 ? 8 : 10), y = at.y + 6 - flag->Height();
            uint8_t colours[256];
            for (int32_t c = 0; c < 256; ++c) colours[c] = uint8_t(c);
            colours[KIndexBlack] = uint8_t(KIndexWhite);
            iTarget->SetColourMap(colours);
            // The text is drawn eight times around its place in the exchanged colour; the plain
            // text then covers the middle.
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx)
                    if (dx || dy) iTarget->DrawTextLine(number, x + dx, y + dy, font, 0);
            iTarget->ClearColourMap();
            iTarget->DrawTextLine(number, x, y, font, 0);
        }
    }
    if (aDestination && hasDestination) {
        TPoint exact;
        // The exact place replaces the one from the route only if it is wanted and known.
        if (ShowExactDestination() && iPlaces->ExactDestination(exact)) destination = exact;
        DrawDestinationFlag(destination);
    }
}

// Null means that the built-in sprite is to be used. A picture that is returned belongs to the
// caller, who releases it with CSprite::Free after drawing.
CSprite* CNostraveMapRenderDelegate::LoadSkinIcon(int32_t aFileNumber, const Tdes* aName) {
    if (!iPlaces || !iPlaces->UserSkin()) return nullptr;
    CPalette* palette = iPlaces->Palette();
    if (!palette && iTarget) palette = iTarget->Palette();
    const Tdes& file = CFileManager::GetFilePath(aFileNumber);
    if (file.Length() == 0) return nullptr;
    if (!aName) return LoadImageFile(file, TPoint(32, 32), palette, 16, nullptr);
    // The named image beside the well-known one; a name with a folder in it
    // is not taken.
    if (aName->Length() == 0 || aName->Locate('/') >= 0 || aName->Locate('\\') >= 0 || aName->Find(Tptr("..")) >= 0)
        return nullptr;
    Tbuf<512> path(file);
    // Cuts the path behind its last separator, so the folder stays. A path "skins/a.bmp" with the
    // name "cafe" becomes "skins/cafe.bmp"; without a separator only the name remains.
    int32_t cut = path.Length();
    while (cut > 0 && path.CharAt(cut - 1) != '/' && path.CharAt(cut - 1) != '\\') --cut;
    path.SetLength(cut);
    path.Append(*aName);
    if (aName->Locate('.') < 0) path.Append(Tptr(".bmp"));
    return LoadImageFile(path, TPoint(32, 32), palette, 16, nullptr);
}

// Reads iOptions and iTarget unchecked, as ContinueFinalOverlays has tested them. Favourites give
// way while traffic is shown.
void CNostraveMapRenderDelegate::DrawFavourites() {
    if (!iPlaces || !iOptions->iShowFavourites || iOptions->iShowTraffic || iPlaces->FavouriteCount() <= 0) return;
    CSprite* skin = LoadSkinIcon(KFavouriteSkinFile);
    const CSprite* icon = skin ? skin : iPlaces->Sprite(KFlagGroup, KFavouriteSprite);
    const bool tilted = iOptions->iPerspective != 0;
    for (int32_t i = 0; icon && i < iPlaces->FavouriteCount(); ++i) {
        TPoint at;
        if (!ProjectAndTest(iPlaces->Favourite(i), at, 12, 12)) continue;
        // The favourite's own picture, when the user gave it one.
        Tbuf<256> name;
        iPlaces->FavouriteIcon(i, name);
        // Loaded for each visible favourite and released right after it is drawn, so only one such
        // picture is held at a time.
        CSprite* own = name.Length() > 0 ? LoadSkinIcon(KFavouriteSkinFile, &name) : nullptr;
        const CSprite* drawn = own ? own : icon;
        iTarget->DrawSprite(TPoint(at.x - icon->Width() / 2, at.y - (tilted ? icon->Height() : icon->Height() / 2)),
                            drawn, 1);
        CSprite::Free(own);
    }
    // Not before the loop has ended, because icon may point to this picture.
    CSprite::Free(skin);
}

// Incidents need the traffic option and the driving view together; an incident whose icon is
// missing is left out.
void CNostraveMapRenderDelegate::DrawTrafficIncidents() {
    MTrafficIncidents* traffic = iPlaces ? iPlaces->Traffic() : nullptr;
    if (!traffic || !traffic->ShowsIncidents() || !iOptions->iShowTraffic || !iOptions->iDrivingView) return;
    const bool tilted = iOptions->iPerspective != 0;
    for (int32_t i = 0; i < traffic->IncidentCount(); ++i) {
        const CSprite* icon = iPlaces->Sprite(KTrafficIconGroup, traffic->IncidentIcon(i));
        TPoint at;
        if (!icon || !ProjectAndTest(traffic->IncidentPosition(i), at, icon->Width(), icon->Height())) continue;
        iTarget->DrawSprite(TPoint(at.x - icon->Width() / 2, at.y - (tilted ? icon->Height() : icon->Height() / 2)),
                            icon, 1);
    }
}

// Draws the points the warner has reported, plus the current one if the list lacks it. It projects
// the points itself and, apart from the tilted plane window, does not test whether they are on the
// screen.
void CNostraveMapRenderDelegate::DrawWarnedPoints() {
    MPoiWarner* warner = iPlaces ? iPlaces->Warner() : nullptr;
    if (!warner) return;
    // A pending warning is enough by itself; otherwise the warner must be active, in the driving
    // view and with a valid fix.
    if (!((warner->Active() && iOptions->iDrivingView && warner->HasValidFix()) || warner->WarningPending())) return;
    const MPoiSets* sets = iPlaces->PoiSets();
    iPoi.Prepare(iViewport, iOptions, iTilted, iTarget, sets, iPlaces->DeletedPointsFilter());
    const bool flash = iPlaces->FlashMessageShown();
    auto draw = [&](const TWarnedPoint& aPoint) {
        if (warner->Excluded(aPoint)) return;
        TPoint at;
        iViewport->WorldToScreen(aPoint.iWorld, at);
        if (iOptions->iPerspective && iTilted) {
            if (!iTilted->PlaneWindow().Contains(at)) return;
            const TPoint plane = at;
            iTilted->Project(at, plane);
        }
        if (flash) {
            // The warning's frame above the point, sized for its icon.
            const CSprite* categoryIcon = sets ? sets->Icon(aPoint.iCategory, aPoint.iVariant) : nullptr;
            // An icon 16 pixels wide takes the small frame, 32 pixels above the point. Any other
            // icon, or none, takes the large one at 40. The frame is drawn first so that the point
            // lies over it.
            const bool small = categoryIcon && categoryIcon->Width() == 16;
            if (const CSprite* frame = iPlaces->Sprite(KWarnerFrameGroup, small ? 0 : 1))
                iTarget->DrawSprite(TPoint(at.x - frame->Width() / 2, at.y - (small ? 32 : 40)), frame, 1);
        }
        TPoiRecord record;
        record.iWorld = aPoint.iWorld;
        record.iCategory = aPoint.iCategory;
        record.iSecondValue = aPoint.iVariant;
        iPoi.DrawPoi(at, record, nullptr, true);
    };
    TWarnedPoint current;
    const bool hasCurrent = warner->Current(current);
    bool currentDrawn = false;
    for (int32_t i = 0; i < warner->WarnedCount(); ++i) {
        const TWarnedPoint point = warner->Warned(i);
        // Position and category decide whether two points are the same; the variant is not
        // compared.
        currentDrawn |= hasCurrent && point.iWorld == current.iWorld && point.iCategory == current.iCategory;
        draw(point);
    }
    if (hasCurrent && !currentDrawn) draw(current);
    iPoi.ReleaseContext();
}

// Steps run one per call, so the caller can do other work in between; true asks for another call.
// The order is also the stacking order, later steps covering earlier ones.
bool CNostraveMapRenderDelegate::ContinueFinalOverlays(int32_t& aProgress) {
    if (!iOptions || !iViewport || !iTarget) {
        iStep = KStepDone;
        aProgress = 100;
        return false;
    }
    switch (iStep) {
        case 0: {
            const MPoiSets* sets = iPlaces ? iPlaces->PoiSets() : nullptr;
            if (!iOptions->iShowPois || !sets) {
                SetStep(2, aProgress);
                break;
            }
            iPoi.Prepare(iViewport, iOptions, iTilted, iTarget, sets, iPlaces->DeletedPointsFilter());
            TRect area;
            if (iOptions->iPerspective && iTilted) {
                TPoint corners[4];
                iTilted->GetVisibleTrapezoid(corners);
                iViewport->ScreenPointsToWorldRect(area, corners, 4, 0);
            } else {
                iViewport->ScreenRectToMapRect(area, iViewport->ScreenRect());
            }
            // Called before the options are looked at, so the new area is handed over even when
            // the old points are kept.
            const bool unchanged = iPoi.SetArea(area) == 0;
            // An area equal to the whole map bounds is always scanned anew.
            if ((iOptions->iKeepCollectedPoints || unchanged) && !(area == iViewport->MapBounds())) {
                // The same view as before: the points of the last scan again.
                iPoi.DrawCollected();
                iPoi.ReleaseContext();
                SetStep(2, aProgress);
                break;
            }
            iPoi.StartCollection();
            const_cast<MPoiSets*>(sets)->StartRenderScan(iPoi, ScaleByDetailLevel(*iViewport));
            iStep = 1;
            aProgress = 0;
            // Goes straight on with step 1, so the first part of the scan is done in this same
            // call.
            return ContinueFinalOverlays(aProgress);
        }
        case 1: {
            MPoiSets* sets = iPlaces ? const_cast<MPoiSets*>(iPlaces->PoiSets()) : nullptr;
            // While the scan is unfinished or the sets are reloading, iStep stays at 1 and iPoi
            // stays prepared for the next call. If the sets have gone, the points collected so far
            // are drawn.
            if (sets && (sets->ContinueRenderScan(125) > 0 || sets->Reloading())) return true;
            iPoi.DrawCollected();
            iPoi.ReleaseContext();
            SetStep(2, aProgress);
            break;
        }
        case 2:
            DrawFavourites();
            SetStep(3, aProgress);
            break;
        case 3: {
            TPoint home;
            if (iPlaces && iPlaces->Home(home)) {
                CSprite* skin = LoadSkinIcon(KHomeSkinFile);
                DrawIconAt(home, skin ? skin : iPlaces->Sprite(KFlagGroup, KHomeSprite), true);
                CSprite::Free(skin);
            }
            SetStep(4, aProgress);
            break;
        }
        case 4:
            DrawRouteMarkers(true, true, false);
            SetStep(6, aProgress);
            break;
        case 6:
            DrawTrafficIncidents();
            SetStep(7, aProgress);
            break;
        case 7:
            DrawWarnedPoints();
            SetStep(8, aProgress);
            break;
        case 8: {
            TPoint marked;
            if (iPlaces && iOptions->iShowMarkedPosition && iPlaces->MarkedPosition(marked))
                DrawIconAt(marked, iPlaces->Sprite(KMarkedPositionGroup, 0), true);
            SetStep(5, aProgress);
            break;
        }
        case 5:
            DrawRouteMarkers(false, false, true);
            SetStep(KStepDone, aProgress);
            // Set after SetStep, which has written its own figure into aProgress.
            aProgress = 100;
            break;
        default:
            iStep = KStepDone;
            aProgress = 100;
            break;
    }
    return iStep != KStepDone;
}
