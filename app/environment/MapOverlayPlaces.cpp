#include "app/environment/MapOverlayPlaces.h"

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "poi/PoiCategories.h"
#include "poi/PoiDatabase.h"
#include "poi/PoiSets.h"
#include "routing/route/Route.h"

namespace {

constexpr int32_t KWordHomeSet = 933;
constexpr int32_t KWordHomeX = 936;
constexpr int32_t KWordHomeY = 937;
constexpr int32_t KFirstIconSet = 446;
constexpr int32_t KLastIconSet = 503;

// The icons of the main pack's point-of-interest sets by motif.
enum : int32_t {
    KIconStar = 1, KIconBuilding = 3, KIconPin = 4, KIconSign = 6, KIconFood = 8, KIconFuel = 9, KIconBed = 10,
    KIconParking = 11, KIconHospital = 12, KIconShop = 13, KIconTrain = 15, KIconShip = 16, KIconCamera = 17,
    KIconMusic = 18, KIconSpeedCamera = 23,
};

struct TCategoryIcon {
    int32_t iId;
    int32_t iIcon;
};
constexpr TCategoryIcon KCategoryIcons[] = {
    {7311, KIconFuel},     {7315, KIconFood},     {9380, KIconFood},       {9376, KIconFood},    {9377, KIconMusic},
    {7369, KIconParking},  {7313, KIconParking},  {7314, KIconBed},        {7316, KIconSign},    {7317, KIconBuilding},
    {7376, KIconStar},     {7337, KIconCamera},   {7331, KIconStar},       {7367, KIconStar},    {7360, KIconBed},
    {7318, KIconMusic},    {7342, KIconMusic},    {7341, KIconStar},       {7321, KIconHospital}, {9373, KIconHospital},
    {9374, KIconHospital}, {7326, KIconHospital}, {9375, KIconHospital},   {7322, KIconBuilding}, {7392, KIconBuilding},
    {7324, KIconBuilding}, {7328, KIconBuilding}, {7397, KIconBuilding},   {7365, KIconBuilding}, {7339, KIconBuilding},
    {7323, KIconBuilding}, {7372, KIconBuilding}, {7319, KIconBuilding},   {9367, KIconBuilding}, {7404, KIconBuilding},
    {9352, KIconTrain},    {7399, KIconPin},      {7352, KIconShip},       {7312, KIconPin},     {7395, KIconPin},
    {7398, KIconFuel},     {7310, KIconPin},      {7335, KIconShop},       {7373, KIconShop},    {9361, KIconShop},
    {9362, KIconShop},     {9363, KIconFood},     {9364, KIconShop},       {9365, KIconShop},    {9366, KIconShop},
    {9150, KIconSpeedCamera},
};

}  // namespace

int32_t DefaultPoiResourceIcon(int32_t aCategoryId) {
    for (const TCategoryIcon& entry : KCategoryIcons)
        if (entry.iId == aCategoryId) return entry.iIcon;
    return -1;
}

CPoiCategories* CEnvironmentOverlayPlaces::Categories() const { return iEnvironment.GetPoiCategories(); }

CPoiSets* CEnvironmentOverlayPlaces::Sets() const { return iEnvironment.GetPoiSets(); }

// ---- MMapOverlayPlaces ---------------------------------------------------------------------------

const MPoiSets* CEnvironmentOverlayPlaces::PoiSets() { return Sets() && Categories() ? this : nullptr; }

int32_t CEnvironmentOverlayPlaces::FavouriteCount() {
    CGameSettings* settings = iEnvironment.GetSettings();
    return settings ? settings->iFavourites.Count() : 0;
}

TPoint CEnvironmentOverlayPlaces::Favourite(int32_t aIndex) {
    CGameSettings* settings = iEnvironment.GetSettings();
    const TLocation* favourite = settings ? settings->iFavourites.Get(aIndex) : nullptr;
    return favourite ? favourite->iPoint : TPoint();
}

CPalette* CEnvironmentOverlayPlaces::Palette() {
    CCanvas* screen = iEnvironment.Screen();
    return screen ? screen->Palette() : nullptr;
}

bool CEnvironmentOverlayPlaces::FlashMessageShown() { return iEnvironment.FlashMessage().iText.Length() > 0; }

bool CEnvironmentOverlayPlaces::Home(TPoint& aOut) {
    if (!iEnvironment.SettingsWord(KWordHomeSet)) return false;
    aOut = TPoint(iEnvironment.SettingsWord(KWordHomeX), iEnvironment.SettingsWord(KWordHomeY));
    return aOut != TPoint();
}

bool CEnvironmentOverlayPlaces::MarkedPosition(TPoint& aOut) {
    if (!iHasUserFlag) return false;
    aOut = iUserFlag;
    return true;
}

bool CEnvironmentOverlayPlaces::RouteMarkers(int32_t, TPoint& aDeparture, bool& aHasDeparture, const TPoint*& aVias,
                                             int32_t& aViaCount, int32_t& aPassed, TPoint& aDestination,
                                             bool& aHasDestination) {
    const CRoute* route = iEnvironment.HasRoute() ? iEnvironment.GetRoute() : nullptr;
    if (!route || route->NodeCount() < 2) return false;
    auto pointOf = [](const TRoutePlace& aPlace, const TRouteNodeInfo& aNode) {
        if (aPlace.iKind != TRoutePlace::EEmpty && aPlace.iPoint != TPoint()) return aPlace.iPoint;
        return TPoint(aNode.iX, aNode.iY);
    };
    aDeparture = pointOf(route->Departure(), route->Node(0));
    aDestination = pointOf(route->Destination(), route->Node(route->NodeCount() - 1));
    aHasDeparture = aHasDestination = true;
    iVias.clear();
    for (int32_t i = 0; i < route->ViaCount(); ++i) {
        const TDriveBy& via = route->Via(i);
        const TPoint at = via.iPoint.iPoint != TPoint() ? via.iPoint.iPoint : via.iPoint.iEntered;
        if (at != TPoint()) iVias.push_back(at);
    }
    aVias = iVias.empty() ? nullptr : iVias.data();
    aViaCount = int32_t(iVias.size());
    aPassed = route->PassedViaCount();
    return true;
}

bool CEnvironmentOverlayPlaces::ExactDestination(TPoint& aOut) {
    const CRoute* route = iEnvironment.HasRoute() ? iEnvironment.GetRoute() : nullptr;
    if (!route || route->NodeCount() < 2 || route->Destination().iKind == TRoutePlace::EEmpty) return false;
    aOut = route->Destination().iEntered;
    return aOut != TPoint();
}

const CSpriteFont* CEnvironmentOverlayPlaces::Font(int32_t aIndex) { return iEnvironment.GetFont(aIndex); }

const CSprite* CEnvironmentOverlayPlaces::Sprite(int32_t aGroup, int32_t aItem) {
    if (aGroup < 0 || aItem < 0) return nullptr;
    if (aGroup >= KFirstIconSet && aGroup <= KLastIconSet) {
        CIconResourceData& icons = iEnvironment.IconResources();
        return icons.IsOpen() ? icons.GetSprite(aGroup, aItem) : nullptr;
    }
    int32_t group = aGroup;
    CResourceHandler* pack = iEnvironment.ResourcePackForItem(&group);
    if (!pack || aItem >= pack->ItemCount(group)) return nullptr;
    const uint8_t* item = pack->GetItem(group, aItem);
    return item && item[0] == EPackItemSprite ? CSprite::FromBytes(item) : nullptr;
}

// ---- MPoiSets ---------------------------------------------------------------------------------------

void CEnvironmentOverlayPlaces::StartRenderScan(CPOICallback& aCallback, int32_t aScale) {
    CPoiSets* sets = Sets();
    CPoiCategories* categories = Categories();
    if (sets && categories) sets->StartRenderScan(aCallback, aScale, *categories);
}

int32_t CEnvironmentOverlayPlaces::ContinueRenderScan(int32_t aBudgetMs) {
    CPoiSets* sets = Sets();
    return sets ? sets->ContinueRenderScan(aBudgetMs, 0) : 0;
}

bool CEnvironmentOverlayPlaces::Reloading() const {
    const CPoiSets* sets = Sets();
    return sets && sets->Reloading();
}

bool CEnvironmentOverlayPlaces::UniqueNames(int32_t aCategory) const {
    const CPoiCategories* categories = Categories();
    return categories && categories->Valid(aCategory) && (categories->Entry(aCategory).iFlags & KPoiCategoryUniqueNames);
}

int32_t CEnvironmentOverlayPlaces::DisplayLevel(int32_t aCategory) const {
    const CPoiCategories* categories = Categories();
    return categories && categories->Valid(aCategory) ? categories->Entry(aCategory).iDisplayLevel : 0;
}

int32_t CEnvironmentOverlayPlaces::Colour(int32_t aCategory) const {
    const CPoiCategories* categories = Categories();
    return categories && categories->Valid(aCategory) ? categories->Entry(aCategory).iColour : -1;
}

const CSprite* CEnvironmentOverlayPlaces::Icon(int32_t aCategory, int32_t aVariant) const {
    return iEnvironment.GetPoiIcon(aCategory, aVariant, 0);
}

bool CEnvironmentOverlayPlaces::IsDeleted(int32_t aCategory, const TPoint& aPosition, const Tdes& aName) const {
    const CPoiSets* sets = Sets();
    const CPoiCategories* categories = Categories();
    if (!sets || !categories || !categories->Valid(aCategory)) return false;
    return sets->IsDeleted(categories->Entry(aCategory).iId, aPosition, aName);
}

// ---- MPoiCategoryInfo -----------------------------------------------------------------------------------

int32_t CEnvironmentOverlayPlaces::ResourceIconOf(int32_t aCategory) {
    const CPoiCategories* categories = Categories();
    if (!categories || !categories->Valid(aCategory)) return -1;
    const TPoiCategory& entry = categories->Entry(aCategory);
    if (entry.iResourceIcon >= 0) return entry.iResourceIcon;
    return DefaultPoiResourceIcon(entry.iId);
}

int32_t CEnvironmentOverlayPlaces::DisplayFlag(int32_t aCategory) {
    const CPoiCategories* categories = Categories();
    return categories ? categories->GetDisplayFlag(aCategory) : 0;
}

int32_t CEnvironmentOverlayPlaces::ParentOf(int32_t aCategory) {
    const CPoiCategories* categories = Categories();
    if (!categories || !categories->Valid(aCategory)) return -1;
    const int32_t parent = categories->Entry(aCategory).iParent;
    return parent >= 0 ? categories->FindById(parent) : -1;
}

int32_t CEnvironmentOverlayPlaces::UserSetFile(int32_t aCategory, Tdes& aOut) {
    CPoiCategories* categories = Categories();
    CPoiSets* sets = Sets();
    if (!categories || !sets || !categories->Valid(aCategory) || !categories->IsUserCategory(aCategory)) return 0;
    const int32_t set = sets->UserSetOfId(categories->GetId(aCategory));
    if (set < 0) return 0;
    sets->UserSetPath(set, aOut);
    return 1;
}
