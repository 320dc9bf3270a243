// The device's render delegate, embedded in every map screen: among the
// renderer's final overlays it draws the points of interest, favourites, the
// home location, the route's flags with numbered via points, traffic
// incidents, the point-of-interest warner's targets and the marked position,
// one step per call so that the renderer's time slices stay short.
#pragma once
#include <cstdint>

#include "render/overlays/RenderPoiCallback.h"
#include "render/renderer/MapRenderDelegate.h"

class CPalette;
class CSprite;
class Tdes;
class CSpriteFont;
class CRasterContext;

// The traffic manager as the delegate sees it: its incidents on the map.
class MTrafficIncidents {
public:
    virtual ~MTrafficIncidents() = default;
    // Whether the manager has incidents to show at all.
    virtual bool ShowsIncidents() const = 0;
    virtual int32_t IncidentCount() const = 0;
    virtual TPoint IncidentPosition(int32_t aIndex) const = 0;
    // The incident's icon: an item of the main pack's traffic icons.
    virtual int32_t IncidentIcon(int32_t aIndex) const = 0;
};

// One point that the GPS tracker's point-of-interest warner warns of.
struct TWarnedPoint {
    TPoint iWorld;
    int32_t iCategory = -1;
    int32_t iVariant = 0;  // the icon variant byte
    bool iCamera = false;
};

// The GPS tracker and its point-of-interest warner.
class MPoiWarner {
public:
    virtual ~MPoiWarner() = default;
    virtual bool Active() const = 0;
    virtual bool HasValidFix() const = 0;
    virtual bool WarningPending() const = 0;
    virtual int32_t WarnedCount() const = 0;
    virtual TWarnedPoint Warned(int32_t aIndex) const = 0;
    // The point warned of now, when there is one.
    virtual bool Current(TWarnedPoint& /*aOut*/) const { return false; }
    // The safety-camera list's exclusion of a point.
    virtual bool Excluded(const TWarnedPoint& /*aPoint*/) const { return false; }
};

// What the delegate reads of the environment (borrowed by the delegate).
class MMapOverlayPlaces {
public:
    virtual ~MMapOverlayPlaces() = default;
    virtual const MPoiSets* PoiSets() { return nullptr; }
    virtual bool DeletedPointsFilter() { return false; }
    virtual int32_t FavouriteCount() { return 0; }
    virtual TPoint Favourite(int32_t /*aIndex*/) { return TPoint(); }
    // The favourite's icon text (the name of its own image), empty none.
    virtual void FavouriteIcon(int32_t /*aIndex*/, Tdes& aOut) { aOut.SetLength(0); }
    // Whether the device feature UserSkin is on: the user's own images
    // replace the home and favourite flags.
    virtual bool UserSkin() { return false; }
    // The palette that loaded images are made for.
    virtual CPalette* Palette() { return nullptr; }
    virtual MTrafficIncidents* Traffic() { return nullptr; }
    virtual MPoiWarner* Warner() { return nullptr; }
    // Whether the environment shows its flash message (ShowFlashMessage).
    virtual bool FlashMessageShown() { return false; }
    virtual bool Home(TPoint& /*aOut*/) { return false; }
    virtual bool MarkedPosition(TPoint& /*aOut*/) { return false; }
    // The route's (or, in mode 2 without a route, the plan's) markers for
    // the route-marker mode: false when there is nothing to mark. Via
    // points before aPassed are drawn without a number.
    virtual bool RouteMarkers(int32_t /*aMode*/, TPoint& /*aDeparture*/, bool& /*aHasDeparture*/,
                              const TPoint*& /*aVias*/, int32_t& /*aViaCount*/, int32_t& /*aPassed*/,
                              TPoint& /*aDestination*/, bool& /*aHasDestination*/) {
        return false;
    }
    // The point the route's destination was entered at (where the driver
    // chose it, perhaps off the road); false when there is none.
    virtual bool ExactDestination(TPoint& /*aOut*/) { return false; }
    // A font of the screens by size index, or null.
    virtual const CSpriteFont* Font(int32_t /*aIndex*/) { return nullptr; }
    // An item of an image group of the resource pack, or null.
    virtual const CSprite* Sprite(int32_t /*aGroup*/, int32_t /*aItem*/) { return nullptr; }
};

class CNostraveMapRenderDelegate : public CMapRenderDelegate {
public:
    static constexpr int32_t KStepDone = 9;
    static constexpr int32_t KFlagGroup = 496;
    static constexpr int32_t KHomeSprite = 58, KFavouriteSprite = 57;
    static constexpr int32_t KDepartureSprite = 49, KDestinationSprite = 53, KViaSprite = 64;
    static constexpr int32_t KMarkedPositionGroup = 217;
    static constexpr int32_t KTrafficIconGroup = 194, KWarnerFrameGroup = 443;
    static constexpr int32_t KHomeSkinFile = 105, KFavouriteSkinFile = 106;

    void SetPlaces(MMapOverlayPlaces* aPlaces) { iPlaces = aPlaces; }

    bool BeginOverlays(CCanvas& aTarget, CRasterContext& aRaster, const TMapViewOptions& aOptions,
                       const TMapViewport& aViewport, CLabelMask* aLabelMask, CPerspective* aTilted) override;
    bool ContinueOverlays(int32_t& aProgress) override;
    bool BeginFinalOverlays(CCanvas& aTarget, CRasterContext& aRaster, const TMapViewOptions& aOptions,
                            const TMapViewport& aViewport, CLabelMask* aLabelMask,
                            CPerspective* aTilted) override;
    // One step; true while the step number is not 9.
    bool ContinueFinalOverlays(int32_t& aProgress) override;

    void SetStep(int32_t aStep, int32_t& aProgress);
    int32_t Step() const { return iStep; }
    // Whether a screen point (moved to the screen in tilted) shows an
    // object of aWidth x aHeight.
    bool IsVisible(TPoint& aPoint, int32_t aWidth, int32_t aHeight) const;
    bool ProjectAndTest(const TPoint& aWorld, TPoint& aScreen, int32_t aWidth, int32_t aHeight) const;
    void DrawRouteMarkers(bool aDeparture, bool aVias, bool aDestination);
    void DrawDestinationFlag(const TPoint& aWorld);
    CRenderPoiCallback& PoiCallback() { return iPoi; }
    // The user's image of a well-known file (105 home, 106 favourite) as a
    // 32 x 32 sprite, or null (no UserSkin, no file); aName: that name in
    // the file's folder instead. The caller frees it (CSprite::Free).
    CSprite* LoadSkinIcon(int32_t aFileNumber, const Tdes* aName = nullptr);

private:
    void DrawFavourites();
    void DrawTrafficIncidents();
    void DrawWarnedPoints();
    void DrawIconAt(const TPoint& aWorld, const CSprite* aIcon, bool aCentred);

    MMapOverlayPlaces* iPlaces = nullptr;
    const TMapViewOptions* iOptions = nullptr;
    const TMapViewport* iViewport = nullptr;
    CCanvas* iTarget = nullptr;
    CRasterContext* iRaster = nullptr;
    CPerspective* iTilted = nullptr;
    int32_t iStep = KStepDone;
    CRenderPoiCallback iPoi;
};
