// What every map screen's render delegate draws of the environment: the
// open map's point sets (with their categories: switches, display levels,
// colours and icons), the favourites and home of the settings, the route's
// flags, the user's flag, and the sprites and fonts they are drawn with.
// One object, owned by the environment, serves the driving view and the map
// browser alike; it also answers the point-of-interest icon cache about the
// categories (resource icon, parent, user set file).
#pragma once
#include <cstdint>
#include <vector>

#include "app/environment/EnvironmentDisplay.h"
#include "render/overlays/NostraveMapRenderDelegate.h"
#include "render/overlays/RenderPoiCallback.h"

class CGameEnvironment;
class CPoiCategories;
class CPoiSets;

// The main pack's icon (group 186 small, 187 large) of a category the map
// compiler writes, by its id; -1 for any other (its icon then comes from its
// file).
int32_t DefaultPoiResourceIcon(int32_t aCategoryId);

class CEnvironmentOverlayPlaces : public MMapOverlayPlaces, public MPoiSets, public MPoiCategoryInfo {
public:
    explicit CEnvironmentOverlayPlaces(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}

    // The user's flag (the map menu's marker), drawn while the view options
    // show the marked position; cleared with ClearUserFlag.
    void SetUserFlag(const TPoint& aPoint) {
        iUserFlag = aPoint;
        iHasUserFlag = true;
    }
    void ClearUserFlag() { iHasUserFlag = false; }

    // ---- MMapOverlayPlaces
    const MPoiSets* PoiSets() override;
    bool DeletedPointsFilter() override { return true; }
    int32_t FavouriteCount() override;
    TPoint Favourite(int32_t aIndex) override;
    CPalette* Palette() override;
    bool FlashMessageShown() override;
    bool Home(TPoint& aOut) override;
    bool MarkedPosition(TPoint& aOut) override;
    bool ExactDestination(TPoint& aOut) override;
    bool RouteMarkers(int32_t aMode, TPoint& aDeparture, bool& aHasDeparture, const TPoint*& aVias,
                      int32_t& aViaCount, int32_t& aPassed, TPoint& aDestination, bool& aHasDestination) override;
    const CSpriteFont* Font(int32_t aIndex) override;
    const CSprite* Sprite(int32_t aGroup, int32_t aItem) override;

    // ---- MPoiSets (categories by index)
    void StartRenderScan(CPOICallback& aCallback, int32_t aScale) override;
    int32_t ContinueRenderScan(int32_t aBudgetMs) override;
    bool Reloading() const override;
    bool UniqueNames(int32_t aCategory) const override;
    int32_t DisplayLevel(int32_t aCategory) const override;
    int32_t Colour(int32_t aCategory) const override;
    const CSprite* Icon(int32_t aCategory, int32_t aVariant) const override;
    bool IsDeleted(int32_t aCategory, const TPoint& aPosition, const Tdes& aName) const override;

    // ---- MPoiCategoryInfo (categories by index)
    int32_t ResourceIconOf(int32_t aCategory) override;
    int32_t DisplayFlag(int32_t aCategory) override;
    int32_t ParentOf(int32_t aCategory) override;
    int32_t IsAlias(int32_t) override { return 0; }
    int32_t UserSetFile(int32_t aCategory, Tdes& aOut) override;

private:
    CPoiCategories* Categories() const;
    CPoiSets* Sets() const;

    CGameEnvironment& iEnvironment;
    std::vector<TPoint> iVias;
    TPoint iUserFlag;
    bool iHasUserFlag = false;
};
