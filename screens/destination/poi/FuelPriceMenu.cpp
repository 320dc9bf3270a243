/*
 * Shows a menu for finding fuel, with the lowest prices for the route, nearby and the wider area
 * drawn over its icons. One finder fills these three prices in turn: SearchStep sets up a search,
 * OnCheapestPrice stores its result and starts the next step. Changing the fuel type or updating
 * the prices runs through Dispatch, which opens screens or starts the download, and ChildResult,
 * which receives their result codes and decides what follows. Restart then rebuilds the page and
 * searches again. The search criteria may belong to the opener, so they are saved before a result
 * list opens and restored if no row was chosen there.
 */
#include "screens/destination/poi/FuelPriceMenu.h"

#include <algorithm>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/time/DateText.h"
#include "foundation/time/WallClock.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/SpriteFont.h"
#include "poi/FuelPrices.h"
#include "poi/PoiCategories.h"
#include "poi/PoiSets.h"
#include "routing/route/Route.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/places/PlaceCommon.h"
#include "screens/destination/poi/PoiResultList.h"

using destination::Text;

namespace destpoi {

namespace {

constexpr int32_t KMenuImages = 471;
constexpr int32_t KOfflineImages = 474;
constexpr int32_t KFeatureGprs = 33;
// With this feature the last row of the menu is the offline update; without it, the row changes
// the fuel type.
constexpr int32_t KFeatureOffline = 28;
constexpr int32_t KFeatureFileUpdateInfo = 26;
constexpr int32_t KFuelService = 24;
// Start goes straight to the fuel type question only when the service reports neither of these
// states; otherwise it begins the price search.
constexpr int32_t KServiceOff = 3, KServiceRefused = 6;
constexpr int32_t KGadgetResults = 32;
constexpr int32_t KGadgetChoice = 225;
constexpr int32_t KAreaMargin = 50000;  // map units around the route
constexpr int32_t KPriceOutline = 215;
constexpr int32_t KPriceFont = 8;
constexpr int32_t KSecondsPerDay = 86400;

struct TFuelChoice {
    const char* iText;
    // The numbers are those of the price data's product and also index KTypeNames. A negative
    // value is no type: ChildResult answers it by opening the diesel list.
    int32_t iType;
};
// The choices on a North American map, and elsewhere ("other diesel" asks
// which diesel next).
constexpr TFuelChoice KAmericanTypes[] = {{"StrFuelTypeDiesel", 1},
                                          {"StrFuelTypeRegularUnleaded", 3},
                                          {"StrFuelTypeMidGradeUnleaded", 4},
                                          {"StrFuelTypePremiumUnleaded", 5},
                                          {"StrFuelTypeE85Ethanol", 14}};
constexpr TFuelChoice KOtherTypes[] = {{"StrFuelTypeUnleaded", 6},      {"StrFuelTypeSuperUnleaded", 7},
                                       {"StrFuelTypeLPG", 8},           {"StrFuelTypeDiesel", 1},
                                       {"StrFuelTypeLRP", 13},          {"StrFuelTypeOtherDiesel", -1}};
constexpr TFuelChoice KDieselTypes[] = {{"StrFuelTypeBioDiesel", 9},
                                        {"StrFuelTypeRedDiesel", 10},
                                        {"StrFuelTypeUltimateDiesel", 11},
                                        {"StrFuelTypeHighPowerDiesel", 12}};
// Indexed by fuel type, so the order must follow the numbers in the choice tables: 9 is bio diesel
// here and in KDieselTypes. Types 0 and 2 have no name, and BuildPage then falls back to the
// general menu title.
const char* const KTypeNames[15] = {
    nullptr, "StrFuelTypeDiesel", nullptr, "StrFuelTypeRegularUnleaded", "StrFuelTypeMidGradeUnleaded",
    "StrFuelTypePremiumUnleaded", "StrFuelTypeUnleaded", "StrFuelTypeSuperUnleaded", "StrFuelTypeLPG",
    "StrFuelTypeBioDiesel", "StrFuelTypeRedDiesel", "StrFuelTypeUltimateDiesel", "StrFuelTypeHighPowerDiesel",
    "StrFuelTypeLRP", "StrFuelTypeE85Ethanol",
};

// The screen's language texts as the date formatter reads them.
class TScreenTexts : public IDateTextSource {
public:
    // Keeps a reference, so the screen must outlive this object; PriceAgeText creates it on the
    // stack for one formatting call.
    explicit TScreenTexts(const CAnyGadget& aScreen) : iScreen(aScreen) {}
    // A missing text becomes an empty one, so that the formatter does not receive a descriptor
    // built on a null pointer.
    Tptr String(int32_t aNumber) const override {
        const char* text = iScreen.GetText(aNumber);
        return Tptr(text ? text : "");
    }
    int32_t Language() const override { return iScreen.SettingsWord(destination::KWordLanguage); }

private:
    const CAnyGadget& iScreen;
};

}  // namespace

// ---- the price over an icon ------------------------------------------------------------------------------

void FuelPriceIconRenderer::Text(CGameEnvironment* aEnvironment, Tdes& aOut) const {
    // The text is emptied first, so a price of 0 or below leaves it empty, and DrawItem takes that
    // as nothing to draw. Prices are in hundredths: 305 becomes "3.05", or "$3.05" on a North
    // American map, the two-digit padding keeping the zero.
    aOut.SetLength(0);
    if (iPrice <= 0) return;
    char text[24];
    std::snprintf(text, sizeof text, "%s%d.%02d", IsNorthAmericanMap(aEnvironment) ? "$" : "", iPrice / 100, iPrice % 100);
    aOut.CopyZ(text);
}

void FuelPriceIconRenderer::DrawItem(CGenericIconMenuGadget& aMenu, const TRect& aRect, int32_t, int32_t) {
    Tbuf<24> text;
    Text(iEnvironment, text);
    CCanvas* canvas = aMenu.Canvas();
    if (text.Length() == 0 || !canvas) return;
    const CSpriteFont* font = aMenu.GetFont(KPriceFont);
    TRect place = aRect;
    // Both edges move by the same amount, so the text sits five pixels higher while the height it
    // is centred in stays the same.
    place.top -= 5;
    place.bottom -= 5;
    TTextExtent extent;
    // Outlined: four times in the outline colour two pixels off, then on top.
    const TPoint offsets[4] = {TPoint(-2, 0), TPoint(0, -2), TPoint(2, 0), TPoint(0, 2)};
    for (const TPoint& d : offsets) {
        TRect moved = place;
        moved.Move(d.x, d.y);
        // Set within the loop before each outline pass; the final text after the loop needs its
        // own colour call, or it would be drawn in the outline colour too.
        aMenu.SetTextColours(KPriceOutline, -1);
        aMenu.DrawTextLine(extent, KTextMiddle | KTextCentre, text, moved, font);
    }
    aMenu.SetTextColours(0, -1);
    aMenu.DrawTextLine(extent, KTextMiddle | KTextCentre, text, place, font);
}

void CFuelPricePoiMenuGadgetCheapestFuelFinder::OnCheapestFound(const TCheapestFuelRecord& aRecord,
                                                                const CPOIDataSource::TPOIData*) {
    // Just the price is passed on. Which icon it belongs to follows from the menu's iStep, so a
    // search must not be left running when the step changes.
    iMenu.OnCheapestPrice(aRecord.iPrice);
}

// ---- the menu --------------------------------------------------------------------------------------------

CFuelPricePoiMenuGadget::CFuelPricePoiMenuGadget(CGameEnvironment* aEnvironment)
    : CGenericIconMenuGadget(aEnvironment), iEngine(aEnvironment) {
    iClassName = "CFuelPricePoiMenuGadget";
    for (FuelPriceIconRenderer& renderer : iRenderers) renderer.iEnvironment = aEnvironment;
    // The finder holds a reference to this menu and reports into it, and it works on the menu's
    // engine. It therefore must not outlive the menu.
    iFinder = new CFuelPricePoiMenuGadgetCheapestFuelFinder(iEngine, aEnvironment, *this);
    if (iFinder)
        if (COSALActiveScheduler* scheduler = ActiveScheduler()) scheduler->Add(iFinder);
}

CFuelPricePoiMenuGadget::~CFuelPricePoiMenuGadget() {
    if (iFinder) {
        // The order matters: the running search is cancelled first, then the finder leaves the
        // scheduler, and after that it is deleted. Otherwise the scheduler would keep a pointer to
        // a deleted object.
        iFinder->Cancel();
        if (COSALActiveScheduler* scheduler = ActiveScheduler()) scheduler->Remove(iFinder);
        delete iFinder;
    }
}

// Renderers 0, 1 and 2 stand for route, nearby and area, as BuildPage attaches them. The searches
// fill them in the opposite order, area first.
int32_t CFuelPricePoiMenuGadget::Price(int32_t aCommand) const {
    switch (aCommand) {
        case KCheapestOnRoute: return iRenderers[0].iPrice;
        case KCheapestNearby: return iRenderers[1].iPrice;
        case KCheapestInArea: return iRenderers[2].iPrice;
        default: return 0;
    }
}

void CFuelPricePoiMenuGadget::ClearPrices() {
    for (FuelPriceIconRenderer& renderer : iRenderers) renderer.iPrice = 0;
}

// Returns 0 when the environment, the criteria, the category or its price table is missing.
// Callers therefore use a result above 0 as the sign that price data is present.
int32_t CFuelPricePoiMenuGadget::DataFuelType() {
    CPoiCategories* table = iEnvironment ? iEnvironment->GetPoiCategories() : nullptr;
    const int32_t index = table && iCriteria ? table->FindById(iCriteria->iCategoryId) : -1;
    CPoiFuelPrices* prices = table && index >= 0 ? table->GetFuelPrices(index) : nullptr;
    return prices ? prices->Product() : 0;
}

int32_t CFuelPricePoiMenuGadget::MapDownloadPossible() const {
    IFuelPriceService* service = FuelPriceService();
    if (!service) return 0;
    const int32_t kind = service->ConnectionType();
    // Connection types 7 to 10 and negative ones rule out the download for the whole map: 6 and 11
    // give 1, while 7, 10 and -1 give 0. Without a service the answer is 0 as well.
    return kind >= 0 && (kind < 7 || kind > 10) ? 1 : 0;
}

void CFuelPricePoiMenuGadget::Start(void* aParameters) {
    // Without parameters the menu works on criteria of its own, so iCriteria is set from here on.
    // With parameters it points at the opener's object, and changes made here are seen there.
    iCriteria = aParameters ? static_cast<TParamsPoiSearch*>(aParameters) : &iOwnCriteria;
    iState.Reset();
    iMenuState = &iState;
    iCriteria->iChosenRow = -1;
    iRoutePlanned = iEnvironment && iEnvironment->HasRoute() ? 1 : 0;
    Prepare();
    CPOIDataSource* source = CreateSourceForCategory(iEnvironment, iCriteria->iCategoryId);
    // Each step needs a single record, the cheapest one, so the source is limited to one result.
    if (source) source->SetMaxResults(1);
    // An entered point takes precedence; a default-constructed point counts as not entered, and
    // the reference's own point is used instead.
    const TPoint centre = iCriteria->iReference.iEntered != TPoint() ? iCriteria->iReference.iEntered
                                                                      : iCriteria->iReference.iPoint;
    iEngine.SetSource(source, centre, iCriteria->iReferenceKind, iEnvironment ? iEnvironment->GetMapData() : nullptr);
    ClearPrices();
    IFuelPriceService* service = FuelPriceService();
    if (iCriteria->iCheckFuelService && IsFeatureEnabled(KFeatureGprs) && service &&
        service->ServiceStatus() != KServiceOff && service->ServiceStatus() != KServiceRefused) {
        // Cleared before dispatching, so that a later start with the same criteria goes to the
        // price search instead of asking again. On this path no search starts here; Restart starts
        // it once the download has been dealt with.
        iCriteria->iCheckFuelService = 0;
        Dispatch(KChangeFuelType);
        return;
    }
    SearchStep(1);
}

// Steps 0 and 1 both search the wide area, 2 the nearby radius and 3 the route. Step 0 is used by
// Restart and differs in OnCheapestPrice, where a missing price may also be told to the user.
void CFuelPricePoiMenuGadget::SearchStep(int32_t aStep) {
    iStep = aStep;
    CPOIDataSource* source = iEngine.Source();
    if (!source || !iFinder) return;
    // The context is set back to a search around the centre every time, because step 3 turns the
    // same source into one along the route.
    source->SetContext(nullptr, iEnvironment ? iEnvironment->GetMapData() : nullptr, 0, 0, CPOIDataSource::EAroundCentre);
    if (aStep <= 1) source->SetRadius(KAreaRadius, 0);
    else if (aStep == 2) source->SetRadius(KNearbyRadius, 0);
    else {
        if (!iRoutePlanned) {
            // Without a route the step reports price 0 itself, so the sequence still reaches its
            // end, with iStep at 4 and the route price empty.
            OnCheapestPrice(0);
            return;
        }
        SetRouteContext(iEnvironment, *source, CPOIDataSource::EAlongRoute);
        source->SetRadius(KRouteRadius, 0);
    }
    // One finder serves all steps, so a search still running is stopped before the next one
    // starts; its result would otherwise be stored under the new step.
    if (iFinder->IsActive()) iFinder->Cancel();
    iFinder->Start();
}

// Stores a result by the current step and starts the following one. For example, 129 in step 1
// goes to the area icon and starts step 2; 135 there goes to the nearby icon and starts step 3. A
// result after step 3 finds iStep at 4 and changes no price.
void CFuelPricePoiMenuGadget::OnCheapestPrice(int32_t aPrice) {
    switch (iStep) {
        case 0:
            if (aPrice == 0 && !iAsked) {
                // The question's answer leads to Restart and so to step 0 again. Without this flag
                // a fuel type with no prices would bring up the same message endlessly.
                iAsked = 1;
                AskQuestion(Text("StrFuelTypeNotAvailable"), 2);
            }
            [[fallthrough]];
        case 1:
            iRenderers[2].iPrice = aPrice;
            // Nothing within 50 km: nothing nearer either.
            if (iStep == 0 || iStep == 1) {
                RelayoutCurrentScreen();
                // Price 0 skips the nearby search but not the route search, since a route can lead
                // well beyond the area around the centre.
                SearchStep(aPrice > 0 ? 2 : 3);
                return;
            }
            break;
        case 2:
            iRenderers[1].iPrice = aPrice;
            RelayoutCurrentScreen();
            SearchStep(3);
            return;
        case 3:
            iRenderers[0].iPrice = aPrice;
            iStep = 4;
            break;
        default: break;
    }
    RelayoutCurrentScreen();
}

void CFuelPricePoiMenuGadget::BuildPage() {
    BeginItems(-1, -2, -2);
    SetTitleColourScheme(6);
    const int32_t type = DataFuelType();
    const int32_t typeText = type > 0 && type < 15 && KTypeNames[type] ? Text(KTypeNames[type]) : Text("StrFuelPriceMenu");
    if (IsFeatureEnabled(KFeatureOffline)) {
        SetMessageTextId(typeText);
        SetTitle(Text("StrLastTrafficUpdate"), Text("StrFinished"), 0);
    } else {
        SetMessageTextId(typeText);
        SetTitle(Text("StrSelectedFuelType"), Text("StrFinished"), 0);
    }
    if (places::IsPhoneBuild(places::DeviceModel())) SetExtraButtons(Text("StrSelect"), -1);
    auto add = [this](int32_t aCommand, const char* aText, int32_t aSet, int32_t aFrame) {
        // An item takes five text numbers; the menu uses the first and marks the others as absent
        // with -1.
        const int32_t texts[5] = {Text(aText), -1, -1, -1, -1};
        AddItem(aCommand, MakeImageId(aSet, aFrame), texts);
    };
    add(KCheapestOnRoute, "StrCheapestOnRoute", KMenuImages, 5);
    // The call names no item, so it has to follow directly after the add of the row whose price it
    // draws.
    SetItemRenderer(&iRenderers[0]);
    add(KCheapestNearby, "StrCheapestNearby", KMenuImages, 4);
    SetItemRenderer(&iRenderers[1]);
    add(KCheapestInArea, "StrCheapestInArea", KMenuImages, 3);
    SetItemRenderer(&iRenderers[2]);
    add(KByProximity, "StrFindByProximity", KMenuImages, 6);
    add(KByPrice, "StrFindByPrice", KMenuImages, 1);
    if (IsFeatureEnabled(KFeatureOffline)) add(KOfflineUpdate, "StrUpdateTrafficButton", KOfflineImages, 14);
    else add(KChangeFuelType, "StrChangeFuelType", KMenuImages, 0);
}

void CFuelPricePoiMenuGadget::PriceAgeText(Tdes& aOut) {
    // This text is the answer for each early return below: no price table, no map, no update time
    // or no usable clock.
    aOut.CopyZ(GetText(Text("StrTrafficDataNone")));
    CPoiCategories* table = iEnvironment ? iEnvironment->GetPoiCategories() : nullptr;
    const int32_t index = table && iCriteria ? table->FindById(iCriteria->iCategoryId) : -1;
    CPoiFuelPrices* prices = table && index >= 0 ? table->GetFuelPrices(index) : nullptr;
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    if (!prices || !map) return;
    // The area of interest: the route's box grown by 50 km, else 50 km around the place.
    TRect interest;
    CRoute* route = iEnvironment->HasRoute() ? iEnvironment->GetRoute() : nullptr;
    if (route && route->NodeCount() > 0) {
        // The box starts from the first node rather than from an empty rectangle, whose zero
        // corner would stretch it to the map's origin. A route with one node gives a single point
        // before the margin is added.
        interest = TRect(route->Node(0).iX, route->Node(0).iY, route->Node(0).iX, route->Node(0).iY);
        for (int32_t i = 1; i < route->NodeCount(); ++i) {
            interest.left = std::min(interest.left, route->Node(i).iX);
            interest.right = std::max(interest.right, route->Node(i).iX);
            interest.top = std::min(interest.top, route->Node(i).iY);
            interest.bottom = std::max(interest.bottom, route->Node(i).iY);
        }
        interest.Grow(KAreaMargin, KAreaMargin);
    } else {
        BoundingBoxAround(interest, iCriteria->iReference.iPoint, KAreaRadius);
    }
    uint32_t time = 0;
    const TRect& area = prices->Area();
    const TRect& mapRect = map->Info().iMapRect;
    // Edges that coincide count as inside, so a rectangle holds itself.
    auto holds = [](const TRect& aOuter, const TRect& aInner) {
        return aInner.left >= aOuter.left && aInner.right <= aOuter.right && aInner.top >= aOuter.top &&
               aInner.bottom <= aOuter.bottom;
    };
    if (area.right > area.left && holds(area, interest) && holds(area, mapRect) && prices->AreaUpdateTime())
        time = prices->AreaUpdateTime();
    else if (MapDownloadPossible() && prices->MapUpdateTime())
        time = prices->MapUpdateTime();
    if (!time) return;
    TDateTime now;
    const int32_t quality = GetClockDateTime(now, 0);
    if (quality == 1 || quality == 2) return;
    const int64_t age = int64_t(ClockNowSeconds(0)) - int64_t(time);
    TScreenTexts texts(*this);
    CDateTimeFormatter formatter(&texts);
    // Ages from one minute up to a day, and negative ones from a clock behind the data, are passed
    // as 1 second. So 7200 is formatted as 1, while 30 and 172800 are passed unchanged.
    formatter.FormatDuration(age < 0 || (age >= 60 && age < KSecondsPerDay) ? 1 : age, aOut);
}

void CFuelPricePoiMenuGadget::DrawTitleBar(const TRect& aRect) {
    Tbuf<128> age;
    PriceAgeText(age);
    SetTitle(Text("StrLastTrafficUpdate"), Text("StrFinished"), 0);
    // Set after SetTitle, so that the age is the last title given before the base class draws the
    // bar. It is computed anew at each drawing, which is why Update asks for a redraw at
    // intervals.
    SetTitleText(age.PtrZ());
    CGenericIconMenuGadget::DrawTitleBar(aRect);
}

void CFuelPricePoiMenuGadget::Update() {
    CGenericIconMenuGadget::Update();
    if (iWaiting) {
        IFuelPriceService* service = FuelPriceService();
        // A service that has gone away counts as failed, so the menu does not wait forever.
        const int32_t state = service ? service->RequestState() : IFuelPriceService::EStateFailed;
        if (state == IFuelPriceService::EStateDone || state == IFuelPriceService::EStateFailed) {
            // The wait ends before the result is handled: ChildResult can lead to a new request
            // that sets the flag again, and clearing it afterwards would lose that wait.
            iWaiting = 0;
            ClearFlashMessage();
            ChildResult(KWaiting);
        }
    }
    if (!IsHotspotPresent(3)) return;
    const int64_t now = Now();
    // The second test covers a clock set back: the next time would then lie far ahead, and the
    // title would stand still until the clock caught up.
    if (now >= iNextTitle || iNextTitle - now > 60000) {
        iNextTitle = now + 1000;
        Invalidate();
    }
}

int32_t CFuelPricePoiMenuGadget::ItemState(int32_t aCommand) {
    // The route is asked for at the moment of the call instead of taken from iRoutePlanned, which
    // keeps the state found in Start.
    if (aCommand == KCheapestOnRoute && !(iEnvironment && iEnvironment->HasRoute())) return KItemDisabled;
    return 0;
}

void CFuelPricePoiMenuGadget::OnItemActivated(int32_t aCommand) {
    if (aCommand == KChangeFuelType)
        if (CGameSettings* settings = GetSettings()) (*settings)[KWordFuelTypeChosen] = 0;
    Dispatch(aCommand);
}

void CFuelPricePoiMenuGadget::SaveCriteria() {
    iSaved[0] = iCriteria->iSortMode;
    iSaved[1] = iCriteria->iAlongRouteMode;
    iSaved[2] = iCriteria->iRadius;
    iSaved[3] = iCriteria->iAllowRoute;
    iSavedValid = 1;
}

void CFuelPricePoiMenuGadget::RestoreCriteria() {
    // The flag makes a restore without a preceding save harmless, and a second restore after one
    // save has no effect.
    if (!iSavedValid) return;
    iCriteria->iSortMode = iSaved[0];
    iCriteria->iAlongRouteMode = iSaved[1];
    iCriteria->iRadius = iSaved[2];
    iCriteria->iAllowRoute = iSaved[3];
    iSavedValid = 0;
}

// Kind 2 gives a plain message to continue from, other kinds an error. Either way closing it
// reports KQuestionDone, which restarts the menu.
void CFuelPricePoiMenuGadget::AskQuestion(int32_t aText, int32_t aKind) {
    iQuery = TParamsQueryGadget();
    iQuery.Set(aKind == 2 ? TParamsQueryGadget::KSingleContinue : TParamsQueryGadget::KError, aText,
               Text("StrFuelPriceMenu"), nullptr, nullptr);
    OpenGadget(places::KGadgetQuery, &iQuery, KQuestionDone);
}

// The list is filled into iChoice because ChildResult reads the selection from it later;
// iChoiceTypes runs parallel to the entries and gives the type of each row.
void CFuelPricePoiMenuGadget::ChooseFuelType() {
    iChoice.Reset();
    iChoice.iMessageText = Text("StrChooseFuelTypeTitle");
    iChoice.iSecondText = Text("StrChooseFuelTypePrompt");
    const int32_t data = DataFuelType();
    const bool american = IsNorthAmericanMap(iEnvironment);
    const TFuelChoice* choices = american ? KAmericanTypes : KOtherTypes;
    const int32_t count = american ? 5 : 6;
    for (int32_t i = 0; i < count; ++i) {
        AddChoiceItem(iChoice, Text(choices[i].iText), choices[i].iType);
        iChoiceTypes[i] = choices[i].iType;
        // The first list has no rows of their own for types 9 to 12, so data of type 10, for
        // example, preselects the "other diesel" row.
        const bool otherDiesel = choices[i].iType < 0 && data >= 9 && data <= 12;
        iChoice.iEntries[i].iSelected = choices[i].iType == data || otherDiesel ? 1 : 0;
    }
    OpenGadget(KGadgetChoice, &iChoice, KFuelTypeChoice);
}

void CFuelPricePoiMenuGadget::Dispatch(int32_t aCommand) {
    if (!iCriteria) return;
    switch (aCommand) {
        case KByProximity:
        case KByPrice:
        case KCheapestOnRoute:
        case KCheapestNearby:
        case KCheapestInArea:
            // Saved before the changes below. By proximity runs with the criteria as they are, and
            // by price changes the sort mode alone.
            SaveCriteria();
            if (aCommand == KByPrice) iCriteria->iSortMode = TParamsPoiSearch::ESortPriceAfter;
            if (aCommand == KCheapestOnRoute) {
                iCriteria->iSortMode = TParamsPoiSearch::ESortPrice;
                iCriteria->iAlongRouteMode = TParamsPoiSearch::KAlongRoute;
                iCriteria->iAllowRoute = 1;
            } else if (aCommand == KCheapestNearby || aCommand == KCheapestInArea) {
                iCriteria->iAllowRoute = 0;
                iCriteria->iSortMode = TParamsPoiSearch::ESortPrice;
                iCriteria->iRadius = aCommand == KCheapestNearby ? KNearbyRadius : KAreaRadius;
            }
            OpenGadget(KGadgetResults, iCriteria, aCommand);
            return;
        case KChangeFuelType:
            if (SettingsWord(destination::KWordPrivacyConsent) == 0) {
                // If the consent screen cannot be opened, its result is handled at once; the
                // consent word is still 0 then, and ChildResult stops there.
                if (!destination::OpenScreen(*this, destination::KGadgetPrivacy, nullptr, KPrivacy)) ChildResult(KPrivacy);
                return;
            }
            ChildResult(KChangeFuelType);
            return;
        case KDownloadChoice: {
            iChoice.Reset();
            iChoice.iMessageText = iChoice.iSecondText = Text("StrChooseDownloadType");
            AddChoiceItem(iChoice, Text("StrUpdateForLocation"), EDownloadLocation);
            if (iRoutePlanned) AddChoiceItem(iChoice, Text("StrUpdateForRoute"), EDownloadRoute);
            if (MapDownloadPossible()) AddChoiceItem(iChoice, Text("StrUpdateForMap"), EDownloadMap);
            // Location is entry 0 and, with a route, the route is entry 1, so the route is
            // preselected when there is one.
            iChoice.iEntries[iRoutePlanned ? 1 : 0].iSelected = 1;
            OpenGadget(KGadgetChoice, &iChoice, KDownloadChoice);
            return;
        }
        // Chooses what to download. With data of type 1 and a chosen type 6, the whole map is
        // taken if possible, since the present prices are for another fuel. With the same type a
        // route comes first; without one the user is asked if the map is possible, else the
        // location is taken. Without price data it is the route or the location.
        case KDecideDownload:
            if (DataFuelType() > 0) {
                if (iFuelType != DataFuelType() && MapDownloadPossible()) iDownloadKind = EDownloadMap;
                else if (iRoutePlanned) iDownloadKind = EDownloadRoute;
                else if (MapDownloadPossible()) return Dispatch(KDownloadChoice);
                else iDownloadKind = EDownloadLocation;
            } else {
                iDownloadKind = iRoutePlanned ? EDownloadRoute : EDownloadLocation;
            }
            Dispatch(KDownload);
            return;
        case KDownload: {
            IFuelPriceService* service = FuelPriceService();
            const int32_t answer = service ? service->RequestUpdate(iCriteria->iReference.iPoint, iFuelType, iDownloadKind)
                                           : IFuelPriceService::EFinished;
            if (answer == IFuelPriceService::EStarted) {
                // The menu waits for the request itself (Update) with the
                // connecting message over it.
                iWaiting = 1;
                FlashTextById(Text("StrBusyConnecting"), destination::KFlashLong);
            } else if (answer == IFuelPriceService::EFinished) {
                ChildResult(KDownload);
            } else if (answer == IFuelPriceService::EAlreadyRunning && service->Request() &&
                       service->RequestState() == IFuelPriceService::EStateFailed) {
                Dispatch(KServiceError);
            }
            return;
        }
        case KRebuild: ChildResult(KRebuild); return;
        case KOfflineUpdate:
            AskQuestion(Text("StrFuelPriceUpdateOffline"), 2);
            return;
        case KServiceError:
            // The request failed: said, then the menu closes.
            iQuery = TParamsQueryGadget();
            iQuery.Set(TParamsQueryGadget::KError, Text("StrErrorProcessingUpdate"), Text("StrFuelPriceMenu"), nullptr,
                       nullptr);
            OpenGadget(places::KGadgetQuery, &iQuery, KServiceError);
            return;
        default: return;
    }
}

void CFuelPricePoiMenuGadget::Restart() {
    BuildPage();
    // Cleared before the search, so that prices of the former fuel type do not stay over the icons
    // until each step has reported.
    ClearPrices();
    RelayoutCurrentScreen();
    SearchStep(0);
}

void CFuelPricePoiMenuGadget::HandleDownloadResult(int32_t aCode) {
    IFuelPriceService* service = FuelPriceService();
    int32_t state = 0, error = 0, success = 0;
    if (service) service->Result(state, error, success);
    // A request that failed while the menu waited ends in the error message that closes the menu.
    // The other failures below lead back to a restarted menu.
    if (aCode == KWaiting && service && service->Request() && service->RequestState() == IFuelPriceService::EStateFailed) {
        Dispatch(KServiceError);
        return;
    }
    if (!service || state != IFuelPriceService::EStateDone) {
        // Nothing to tell: the service had no answer (or there is none).
        if (!service) AskQuestion(Text("StrErrorProcessingUpdate"), 1);
        else Restart();
        return;
    }
    if (error == IFuelPriceService::EErrorTypeNotAvailable) AskQuestion(Text("StrFuelTypeNotAvailable"), 2);
    else if (error == IFuelPriceService::EErrorWrongVersion) AskQuestion(Text("StrFuelPricesFileWrongVersion"), 2);
    else if (success) {
        // The type and kind are kept after a successful update alone, and the reference point in
        // addition when the update was for the route.
        iKeptFuelType = iFuelType;
        iKeptDownloadKind = iDownloadKind;
        if (iDownloadKind == EDownloadRoute) iKeptRoutePoint = iCriteria->iReference.iPoint;
        Restart();
    } else {
        AskQuestion(Text("StrErrorProcessingUpdate"), 1);
    }
}

void CFuelPricePoiMenuGadget::ChildResult(int32_t aCode) {
    Layout();
    if (!iCriteria) return;
    CGameSettings* settings = GetSettings();
    switch (aCode) {
        case KPrivacy:
            // The consent given: the service counts as available.
            if (SettingsWord(destination::KWordPrivacyConsent) == 0) return;
            [[fallthrough]];
        case KChangeFuelType:
            if (SettingsWord(KWordFuelTypeChosen) != 1) {
                ChooseFuelType();
                return;
            }
            iFuelType = DataFuelType();
            Dispatch(KDecideDownload);
            return;
        case KFuelTypeChoice: {
            // Closed this way, the rows are not looked at. If a type is known already, the word
            // that OnItemActivated cleared is set again and the menu stays; with no type at all
            // the menu closes.
            if (iChoice.iClosedWithSecond) {
                if (iFuelType > 0 || DataFuelType() > 0) {
                    if (settings) (*settings)[KWordFuelTypeChosen] = 1;
                } else {
                    Close();
                }
                return;
            }
            int32_t chosen = 0;
            // The selection is read before iChoice can be reset for the diesel list, which reuses
            // both the object and iChoiceTypes.
            for (int32_t i = 0; i < iChoice.iCount; ++i)
                if (iChoice.iEntries[i].iSelected) chosen = iChoiceTypes[i];
            if (chosen < 0) {
                iChoice.Reset();
                iChoice.iMessageText = Text("StrChooseDieselTypeTitle");
                iChoice.iSecondText = Text("StrChooseDieselTypePrompt");
                const int32_t data = DataFuelType();
                for (int32_t i = 0; i < 4; ++i) {
                    AddChoiceItem(iChoice, Text(KDieselTypes[i].iText), KDieselTypes[i].iType);
                    iChoiceTypes[i] = KDieselTypes[i].iType;
                    // Exactly one row is preselected: data of type 11 marks the third, while type
                    // 9 and every type outside the list mark the first.
                    iChoice.iEntries[i].iSelected = KDieselTypes[i].iType == data || (i == 0 && (data < 10 || data > 12));
                }
                OpenGadget(KGadgetChoice, &iChoice, KDieselChoice);
                return;
            }
            iFuelType = chosen;
            if (settings) (*settings)[KWordFuelTypeChosen] = 1;
            Dispatch(KDecideDownload);
            return;
        }
        case KDieselChoice:
            if (iChoice.iClosedWithSecond) return;
            for (int32_t i = 0; i < iChoice.iCount; ++i)
                if (iChoice.iEntries[i].iSelected) iFuelType = iChoiceTypes[i];
            if (settings) (*settings)[KWordFuelTypeChosen] = 1;
            Dispatch(KDecideDownload);
            return;
        case KDownloadChoice:
            if (iChoice.iClosedWithSecond) return;
            for (int32_t i = 0; i < iChoice.iCount; ++i)
                if (iChoice.iEntries[i].iSelected) iDownloadKind = iChoice.iEntries[i].iValue;
            Dispatch(KDownload);
            return;
        case KDownload:
        case KWaiting: HandleDownloadResult(aCode); return;
        case KQuestionDone:
        case KRebuild: Restart(); return;
        case KServiceError: Close(); return;
        case KByProximity:
        case KByPrice:
        case KCheapestOnRoute:
        case KCheapestNearby:
        case KCheapestInArea:
            // A chosen row closes this menu too and leaves the criteria as the search used them.
            // Without one the user stays here, and the saved criteria come back for the next
            // search.
            if (iCriteria->iChosenRow >= 0) {
                Close();
                return;
            }
            RestoreCriteria();
            return;
        default: return;
    }
}

void CFuelPricePoiMenuGadget::OnBack() {
    if (iFinder && iFinder->IsActive()) iFinder->Cancel();
    // An opener that looks at its criteria after the menu was left by going back finds no chosen
    // row.
    if (iCriteria) iCriteria->iChosenRow = -1;
    Close();
}

}  // namespace destpoi
