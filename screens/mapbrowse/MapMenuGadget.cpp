/*
 * Fills a paged icon menu for one map location and turns each chosen item into a command, either
 * run here or handed back as a result. Start prepares the caller's record and the call number
 * before the first page is laid out, and BuildPage then prefers a page of the add-on menu file
 * over the built-in list. Dispatch runs commands, and planning is a chain of them: a step that
 * opens another screen returns at once, and ChildResult picks the chain up from the code that
 * screen was opened with. The location, page state and result live in the record behind iParams.
 */
#include "screens/mapbrowse/MapMenuGadget.h"

#include <algorithm>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/RoutePlanning.h"
#include "app/settings/GameSettings.h"
#include "device/ModelRules.h"
#include "device/language/StringNames.h"
#include "foundation/text/TextUtil.h"
#include "poi/PoiCategories.h"
#include "poi/PoiSets.h"
#include "routing/PlanningHandler.h"
#include "routing/route/Route.h"
#include "tracking/GpsTracker.h"
#include "ui/framework/GadgetController.h"

namespace {

// One built-in entry. iItem identifies it in the list and in the add-on menu file, while iCommand
// is what ItemState and Dispatch receive; the two numbers are mostly different. iSet and iFrame go
// to MakeImageId, and iText is a string name that StringNumberOfName resolves each time a page is
// built.
struct TMenuItem {
    int32_t iItem;
    int32_t iCommand;
    int32_t iSet, iFrame;
    const char* iText;
};
// The order here has no effect on the menu, since BuildItemList decides that. 1000231 and 1000232
// look the same, but only the first has a working command: 88035 switches to the full list, while
// ItemState reports 88029 as unavailable.
constexpr TMenuItem KItems[] = {
    {1000220, 88002, 446, 7, "StrNavigateLoc"},    {1000221, 88006, 446, 2, "StrFindNearbyPoi"},
    {1000222, 88007, 447, 4, "StrCenterOnMap"},    {1000223, 88014, 449, 2, "StrAddLocAsFav"},
    {1000224, 88015, 453, 12, "StrAddAsPoi"},      {1000225, 88016, 450, 11, "StrTravelVia"},
    {1000226, 88022, 446, 11, "StrShowInfoLoc"},   {1000227, 88024, 451, 0, "StrFindLocation"},
    {1000228, 88025, 446, 9, "StrChangeSettings"}, {1000229, 88026, 447, 9, "StrHowToZoomTitle"},
    {1000230, 88028, 448, 5, "StrCenterOnMap"},    {1000231, 88035, 450, 2, "StrUseCursor"},
    {1000232, 88029, 450, 2, "StrUseCursor"},      {1000237, 88034, 449, 3, "StrSetMarker"},
    {88032, 88032, 455, 4, "StrPhone"},            {88033, 88033, 461, 2, "StrCorrectionLocation"},
};

constexpr int32_t KFeatureMarkers = 133;
constexpr int32_t KFeatureSimpleCursorMenu = 238;
constexpr int32_t KFeatureDepartureAdvisor = 61;
constexpr int32_t KUnavailable = 2;
// From here to KDepartureAdvisor these are gadget numbers for OpenGadget. The two KWord constants
// after them index settings words.
constexpr int32_t KQuery = 24;
constexpr int32_t KRouteSummary = 1;
constexpr int32_t KPoiNearby = 40;
constexpr int32_t KFavouriteAdder = 131;
constexpr int32_t KPoiEditor = 113;
constexpr int32_t KTutorial = 10;
constexpr int32_t KPlanningChoice = 71;
constexpr int32_t KPlanningChoiceSmall = 70;
constexpr int32_t KDepartureAdvisor = 280;
constexpr int32_t KWordAddressOrder = 872;
constexpr int32_t KWordPlanningChoice = 789;
constexpr int32_t KAddOnKindMapBrowse = 2;  // the kind of an add-on command the map browser offers
constexpr int32_t KAddOnMapBlock = 2;       // the menu file's block of this menu

// Searches by item number, not by command, so 88002 finds nothing while 1000220 does. Page buttons
// and add-on items give nullptr too, and callers must test for it.
const TMenuItem* FindItem(int32_t aItem) {
    for (const TMenuItem& item : KItems)
        if (item.iItem == aItem) return &item;
    return nullptr;
}

int32_t Model() { return CurrentModelId(); }
bool IsPhoneModel(int32_t aModel) { return aModel >= 3000 && aModel <= 3999; }

// The four road kinds: the line flag (or class 9 and above for ferries), the
// words the environment keeps for them, and their messages.
struct TRoadKind {
    // 0 stands for "no line flag": ferries are recognised by the line's class in
    // GatherRoadWarnings.
    uint32_t iFlag;
    int32_t iCompanionWord, iWord;
    const char* iTexts[3];  // destination, departure, way point
};
// The index in this table is the road kind used by TRoadWarningFacts, by the asked array in
// GatherRoadWarnings and by the special handling of kind 0 in WarnBeforePlanning. Reordering the
// rows means changing all of them, and it also changes which warning wins.
constexpr TRoadKind KRoadKinds[4] = {
    {4, 769, 771, {"StrWarnTollDestination", "StrWarnTollDeparture", "StrWarnTollWaypoint"}},
    {1024, 775, 773, {"StrWarnHOVDestination", "StrWarnHOVDeparture", "StrWarnHOVWaypoint"}},
    {0, 777, 779, {"StrWarnFerryDestination", "StrWarnFerryDeparture", "StrWarnFerryWaypoint"}},
    {128, 781, 783, {"StrWarnUnpavedDestination", "StrWarnUnpavedDeparture", "StrWarnUnpavedWaypoint"}},
};

}  // namespace

// "Cafe (020-55) x" gives the name "Cafe ", with its trailing blank, the number "02055" and the
// result 5. For "Bar (Nord) (12)" the search from the start meets "N" and gives no number, while
// the search from the end gives "12". The name stays filled in even when the number is rejected.
int32_t ParseTitlePhone(const Tdes& aTitle, int32_t aFromEnd, Tdes& aName, Tdes& aNumber) {
    aName.SetLength(0);
    aNumber.SetLength(0);
    const int32_t open = aFromEnd ? aTitle.LocateReverse('(') : aTitle.Locate('(');
    // Covers both a missing "(" and a title that starts with one, where no text would be left for
    // the name.
    if (open <= 0) return 0;
    Tptr name;
    aTitle.Left(name, open);
    // The shortest of the text, the target's capacity and 47 bytes wins, so a long name is cut
    // rather than overflowing the buffer.
    aName.Copy(name, std::min(name.ByteLength(), std::min(aName.Capacity(), 47)));
    for (int32_t i = open + 1; i < aTitle.Length(); ++i) {
        const uint32_t c = aTitle.CharAt(i);
        if (c == ')') break;
        if (c == ' ' || c == '-' || c == '.') continue;
        if (c == '#' || c == '+' || (c >= '0' && c <= '9')) {
            // A number that is too long is cut at 19 characters and still counts as valid; only a
            // foreign character discards it.
            if (aNumber.Length() >= 19 || aNumber.Length() >= aNumber.MaxLength()) break;
            aNumber.AppendChar(c);
            continue;
        }
        // Drops the digits collected so far, so that a text such as "(24 hours)" does not leave
        // "24" behind as a number to dial.
        aNumber.SetLength(0);
        return 0;
    }
    return aNumber.Length();
}

// At most one warning is shown: the lowest kind that is both asked about and found somewhere. With
// kinds 0 and 2 asked, nothing found for 0 and only the departure on a ferry, the result is 2 with
// the text of StrWarnFerryDeparture. aText is -1 when nothing warns.
int32_t ChooseRoadWarning(const TRoadWarningFacts& aFacts, int32_t& aText) {
    aText = -1;
    for (int32_t kind = 0; kind < 4; ++kind) {
        if (!aFacts.iAsked[kind]) continue;
        const bool destination = aFacts.iDestination[kind], departure = aFacts.iDeparture[kind];
        const bool waypoint = aFacts.iWaypoint[kind];
        if (!destination && !departure && !waypoint) continue;
        const char* name = KRoadKinds[kind].iTexts[destination ? 0 : departure ? 1 : 2];
        aText = StringNumberOfName(name);
        return kind;
    }
    return -1;
}

// ---- the screen --------------------------------------------------------------------------------------

CMapMenuGadget::CMapMenuGadget(CGameEnvironment* aEnvironment)
    : CGenericIconMenuGadget(aEnvironment), iParams(&iOwnRecord) {
    iClassName = "CMapMenuGadget";
}

// Maps a list entry to its command: 1000223 becomes 88014, and page button 1003 becomes page 2.
// Add-on items such as 500 come back unchanged, which is the range Dispatch tests first.
int32_t CMapMenuGadget::ItemCommand(int32_t aItem) {
    const TMenuItem* item = FindItem(aItem);
    if (item) return item->iCommand;
    if (aItem >= KFirstPageButton && aItem < KFirstPageButton + 20) return aItem - KFirstPageButton;
    return aItem;
}

void CMapMenuGadget::Start(void* aParameters) {
    // The caller's record is used in place, not copied, so it must outlive the menu; the result
    // and the phone number are written into it. Only the menu's own record is reset, because a
    // passed one carries the caller's input.
    iParams = aParameters ? static_cast<TParamsMapMenuGadget*>(aParameters) : &iOwnRecord;
    if (!aParameters) iOwnRecord.Reset();
    TLocation& location = iParams->iLocation;
    iRouteOpened = 0;
    if (location.iTitle.Length() == 0) {
        // Only a place with a name or a city has an address to show (a
        // location's unknown name is "?").
        const bool unnamed = location.iName.Length() == 0 || (location.iName.Length() == 1 && location.iName.CharAt(0) == '?');
        // A place called "?" with no city skips formatting and gets its coordinates as title
        // below, as does an empty location.
        if (location.iKind != ELocationEmpty && (!unnamed || location.iCity.Length() > 0))
            location.GetFormattedName(SettingsWord(KWordAddressOrder) != 0, true);
        // Tested again because formatting may have been skipped or may have left the title empty.
        // After this the title is filled for ParseCallNumber and for the page heading.
        if (location.iTitle.Length() == 0) {
            Tbuf<64> title;
            title.Format("#%d,%d", int(location.iEntered.x), int(location.iEntered.y));
            location.SetTitle(title);
        }
    }
    ParseCallNumber();
    // The page position is kept in the record, so it lasts as long as the record does and not just
    // as long as this gadget.
    iMenuState = &iParams->iPageState;
    // Phone models start with the short list. Command 88035 clears this flag later to reach the
    // full one, so the flag and the model number have to be tested separately.
    iPhoneList = IsPhoneModel(Model()) ? 1 : 0;
    iParams->iResult = EMapActionNone;
    Prepare();
}

void CMapMenuGadget::ParseCallNumber() {
    // The number the call item dials, from the title; kept with the menu
    // (asking an item's state changes nothing stored).
    const bool fromEnd = iEnvironment && iEnvironment->IsChinaMap();
    Tbuf<256> title(iParams->iLocation.iTitle);
    ParseTitlePhone(title, fromEnd ? 1 : 0, iCallName, iCallNumber);
    // A number found in the title wins; the record's own phone number is only the fallback.
    if (iCallNumber.Length() == 0 && iParams->iPhone.Length() > 0) iCallNumber = iParams->iPhone;
}

// Rebuilds the list from the model, the features and the record each time a page is built. The
// order of the pushes is the order on screen, and iAddOnApplications is refilled along with it.
void CMapMenuGadget::BuildItemList() {
    iList.clear();
    const int32_t model = Model();
    if (iPhoneList) {
        // iCursorEntryFlag decides whether the cursor entry works (1000231) or is shown as
        // unavailable (1000232).
        iList = {1000226, iParams->iCursorEntryFlag ? 1000231 : 1000232, 1000227, 1000229, 1000230};
    } else {
        const bool simple = IsFeatureEnabled(KFeatureSimpleCursorMenu) != 0;
        const bool markers = IsFeatureEnabled(KFeatureMarkers) != 0;
        iList.push_back(1000220);
        if (markers && !simple) iList.push_back(1000237);
        iList.push_back(1000221);
        if (!simple && iParams->iAllowCorrection && iEnvironment && iEnvironment->IsMapCompatible()) iList.push_back(88033);
        iList.push_back(1000223);
        const int32_t noPoiEditor[] = {23, 26, 37, 43, 45, 50, 51, 69, 70};
        if (std::find(std::begin(noPoiEditor), std::end(noPoiEditor), model) == std::end(noPoiEditor))
            iList.push_back(1000224);
        // Models 3901 and 3902 are phone models, so they reach this test only after the switch
        // from the short list to the full one.
        const bool calls = model == 3901 || model == 3902 || (model >= 4001 && model <= 4005) ||
                           (model >= 2000 && model <= 2999);
        if (calls) iList.push_back(88032);
        if (!simple && model != 29) iList.push_back(1000222);
        if (markers || !iParams->iAllowCorrection) iList.push_back(1000225);
    }
    // The entries other applications registered for the map browser follow
    // (on the phone models only in the phone list).
    iAddOnCount = 0;
    // iAddOnCount is already 0 here, so when the method returns early, item numbers from an
    // earlier build no longer match any entry.
    MAddOnApplicationList* applications = iEnvironment ? iEnvironment->AddOnIcons().GetAddOnApplications() : nullptr;
    if (!applications || (IsPhoneModel(model) && !iPhoneList)) return;
    for (int32_t i = 0; i < applications->Count() && iAddOnCount < KMaxAddOnItems; ++i) {
        if (applications->Kind(i) != KAddOnKindMapBrowse) continue;
        if (int32_t(iList.size()) >= KMaxListItems) break;
        // Items are numbered by their place among the accepted entries, and this array leads back
        // to the application list. With the kinds 2, 1, 2 the items 500 and 501 stand for the
        // applications 0 and 2.
        iAddOnApplications[iAddOnCount] = i;
        iList.push_back(KFirstAddOnItem + iAddOnCount);
        ++iAddOnCount;
    }
}

// Up to 6 items fit on one page. Beyond that each page gives up one place to the page button, so
// the count is n / 5 rounded up: 7 items give (7 + 4) / 5 = 2 pages, 11 give 3. An empty list
// still has one page.
int32_t CMapMenuGadget::PageCount() const {
    const int32_t n = int32_t(iList.size());
    if (n <= KPageSize) return 1;
    return (n + KPageSize - 2) / (KPageSize - 1);
}

std::vector<int32_t> CMapMenuGadget::PageItems(int32_t aPage) const {
    std::vector<int32_t> out;
    const int32_t n = int32_t(iList.size());
    if (n <= KPageSize) return iList;
    const int32_t pages = PageCount();
    const int32_t page = std::clamp(aPage, 0, pages - 1);
    for (int32_t k = 0; k < KPageSize - 1; ++k) {
        const int32_t i = page * (KPageSize - 1) + k;
        if (i < n) out.push_back(iList[size_t(i)]);
    }
    // The button leads to the next page and wraps from the last to the first. With 7 items, page 0
    // holds items 0 to 4 and button 1002, and page 1 holds items 5 and 6 and button 1001.
    out.push_back(KFirstPageButton + (page + 1) % pages);
    return out;
}

// Relies on BuildItemList having run just before, because add-on commands are checked against the
// current iAddOnCount. Returning false before BeginItems leaves the page untouched for the
// built-in list. Pages are counted by probing from 1 until one is missing, up to 20, so a gap in
// the numbering hides the pages after it.
bool CMapMenuGadget::BuildMenuFilePage(int32_t aPage) {
    MAddOnApplicationList* applications = iEnvironment ? iEnvironment->AddOnIcons().GetAddOnApplications() : nullptr;
    TAddOnMenuPage page;
    if (!applications || !applications->MenuBlockPage(KAddOnMapBlock, aPage, page)) return false;
    int32_t pages = 1;
    TAddOnMenuPage other;
    while (pages < 20 && applications->MenuBlockPage(KAddOnMapBlock, pages, other)) ++pages;
    // The previous and next page, both wrapping: on page 0 of 3 they are 2 and 1. A single page
    // passes -2 for both.
    BeginItems(-1, pages > 1 ? (aPage + pages - 1) % pages : -2, pages > 1 ? (aPage + 1) % pages : -2);
    SetTitleColourScheme(1);
    SetMessageText(page.iTitle.PtrZ());
    SetTitle(iParams->iTitleTextId, 8, 0);  // StrCancel
    SetTitleFromLocation(iParams->iLocation);
    if (IsPhoneModel(Model())) SetExtraButtons(34, -1);  // StrSelect
    for (int32_t k = 0; k < TAddOnMenuPage::KItems; ++k) {
        const TAddOnMenuItem& entry = page.iItems[k];
        // Despite its name, this value is matched against item numbers: an add-on item from 500
        // up, or a KItems number such as 1000220.
        const int32_t command = entry.iCommand;
        const int32_t before = ItemCount();
        if (command >= KFirstAddOnItem && command < KFirstAddOnItem + iAddOnCount) {
            AddAddOnItem(command);
        } else if (const TMenuItem* item = FindItem(command)) {
            const int32_t texts[5] = {StringNumberOfName(item->iText), -1, -1, -1, -1};
            AddItem(item->iCommand, MakeImageId(item->iSet, item->iFrame), texts);
        }
        // An unknown command or a refused item adds nothing. Without this check the label and
        // image below would land on the item added before it.
        if (ItemCount() == before) continue;
        if (entry.iFlags & TAddOnMenuItem::KLabelText) {
            // The label is copied into a member because the item is given a pointer to the text,
            // and the page structure it came from is gone when this method returns.
            iPageLabels[k] = entry.iLabel;
            SetItemData(iPageLabels[k].PtrZ());
        }
        if (entry.iFlags & TAddOnMenuItem::KImage) {
            if (const CSprite* image = iEnvironment->AddOnIcons().GetAddOnMenuImage(entry.iImageNumber))
                SetItemImage(const_cast<CSprite*>(image), 0, 0, 0);
        }
    }
    return true;
}

// The list is built even when the menu file supplies the page, since that page may refer to add-on
// items.
void CMapMenuGadget::BuildPage() {
    BuildItemList();
    if (BuildMenuFilePage(iCurrentPage)) return;
    const int32_t pages = PageCount();
    // The remembered page may lie beyond the end, for instance after a switch to a shorter list.
    // The clamped value is stored back so that later page changes start from the page actually
    // shown.
    const int32_t page = std::clamp(iCurrentPage, 0, pages - 1);
    iCurrentPage = page;
    BeginItems(-1, pages > 1 ? (page + pages - 1) % pages : -2, pages > 1 ? (page + 1) % pages : -2);
    SetTitleColourScheme(1);
    SetMessageTextId(iParams->iMessageTextId);
    SetTitle(iParams->iTitleTextId, 10, 0);  // StrBack
    SetTitleFromLocation(iParams->iLocation);
    for (const int32_t item : PageItems(page)) {
        if (item >= KFirstPageButton && item < KFirstPageButton + 20) {
            // The number passed is the target page, the same value ItemCommand gives for the
            // button: 1002 becomes 1.
            AddThemedItem(item - KFirstPageButton, 0);
            continue;
        }
        if (item >= KFirstAddOnItem && item < KFirstAddOnItem + iAddOnCount) {
            AddAddOnItem(item);
            continue;
        }
        const TMenuItem* entry = FindItem(item);
        if (!entry) continue;
        const int32_t texts[5] = {StringNumberOfName(entry->iText), -1, -1, -1, -1};
        AddItem(entry->iCommand, MakeImageId(entry->iSet, entry->iFrame), texts);
    }
}

// Takes commands, not item numbers. It only reports availability, so Dispatch repeats the checks
// for a route and for points of interest, as it can be called directly.
int32_t CMapMenuGadget::ItemState(int32_t aCommand) {
    const TLocation& location = iParams->iLocation;
    const bool routed = iEnvironment && iEnvironment->HasRoute();
    switch (aCommand) {
        case 88006: {
            CPoiSets* sets = iEnvironment ? iEnvironment->GetPoiSets() : nullptr;
            return !sets || sets->SetCount() == 0 ? KUnavailable : 0;
        }
        case 88016:
            // Travelling via a place needs an existing route as well as what the other two
            // commands need, so with a route the case goes on to the node test.
            if (!routed) return KUnavailable;
            [[fallthrough]];
        case 88002:
        case 88014: return location.HasNode() ? 0 : KUnavailable;
        // A number of one or two characters counts as no number to call.
        case 88032: return iCallNumber.Length() < 3 ? KUnavailable : 0;
        case 88033:
            return location.iKind == ELocationEmpty || !iEnvironment || !iEnvironment->IsMapCompatible() ? KUnavailable : 0;
        case 88029: return KUnavailable;
        case 88034: return SettingsWord(67) == 0 ? KUnavailable : 0;
        default: return 0;
    }
}

// A registered entry: its label and its application's icon, else the
// plain face of an application entry.
void CMapMenuGadget::AddAddOnItem(int32_t aItem) {
    const int32_t entry = aItem - KFirstAddOnItem;
    const int32_t texts[5] = {StringNumberOfName("StrPhoneUse"), -1, -1, -1, -1};
    // The calls below change the item added last, so they must not run when this one was refused.
    if (AddItem(aItem, MakeImageId(447, 9), texts) < 0) return;
    MAddOnApplicationList* applications = iEnvironment->AddOnIcons().GetAddOnApplications();
    if (!applications) return;
    Tbuf<256> message;
    applications->Entry(iAddOnApplications[entry], iAddOnLabels[entry], message);
    // An empty label or a missing icon leaves the default text and picture given to AddItem in
    // place.
    if (iAddOnLabels[entry].Length() > 0) SetItemData(iAddOnLabels[entry].PtrZ());
    if (const CSprite* icon = iEnvironment->AddOnIcons().GetAddOnApplicationIcon(iAddOnApplications[entry]))
        SetItemImage(const_cast<CSprite*>(icon), 0, 0, 0);
}

// A registered entry sends its application the entry's message with the
// place's point; the menu closes whether or not it could be sent.
void CMapMenuGadget::SendToAddOn(int32_t aItem) {
    const int32_t entry = aItem - KFirstAddOnItem;
    MAddOnApplicationList* applications = iEnvironment ? iEnvironment->AddOnIcons().GetAddOnApplications() : nullptr;
    // Dispatch lets the whole range of 50 item numbers through, so the entry is checked here
    // against those really filled in.
    if (applications && entry >= 0 && entry < iAddOnCount) {
        const TPoint point = iParams->iLocation.iEntered;
        applications->Send(iAddOnApplications[entry], &point);
    }
    CloseWith(EMapActionNone);
}

void CMapMenuGadget::OnBack() { CloseWith(EMapActionNone); }

void CMapMenuGadget::OnItemActivated(int32_t aCommand) { Dispatch(aCommand); }

// The single way out of the menu: the record's result and the closing value are set together here,
// and code that ends the menu should not call CloseWithResult itself.
void CMapMenuGadget::CloseWith(int32_t aResult) {
    iParams->iResult = aResult;
    // Never "done": the map browser stays open behind the menu.
    CloseWithResult(aResult != EMapActionNone ? aResult : -1);
}

// ---- the road warnings -----------------------------------------------------------------------------

TRoadWarningFacts CMapMenuGadget::GatherRoadWarnings(int32_t aVia) {
    TRoadWarningFacts facts;
    if (!iEnvironment) return facts;
    CGameEnvironment& e = *iEnvironment;
    CData* map = e.GetMapData();
    // Without a map the facts stay all false, so nothing warns and planning goes on.
    if (!map) return facts;
    const bool asked[4] = {e.CheckRouteRoadKind1(), e.CheckRouteRoadKind2(), e.CheckRouteRoadKind3(),
                           e.CheckRouteRoadKind4()};
    // The departure: the vehicle's place, else the current plan's.
    TLocation departure;
    bool hasDeparture = e.GetCurrentLocation(departure) != 0;
    const CRoute* route = e.HasRoute() ? e.GetRoute() : nullptr;
    TLocation destination, waypoint;
    // When travelling via, the menu's place is the way point and the destination comes from the
    // current route. Otherwise the menu's place is the destination and no way point is tested.
    if (aVia) {
        waypoint = iParams->iLocation;
        if (route) e.ResolveLocation(destination, route->Destination().iPoint, 1, 1, nullptr, 0, 0);
    } else {
        destination = iParams->iLocation;
    }
    if (!hasDeparture && route) hasDeparture = e.ResolveLocation(departure, route->Departure().iPoint, 1, 1, nullptr, 0, 0);
    auto on = [&](const TLocation& aPlace, int32_t aKind, int32_t aMode) {
        if (aPlace.iKind == ELocationEmpty) return false;
        // Only the low four bits of the class are compared, so higher bits do not disturb the
        // test: 0x1A counts as 10 and is a ferry.
        if (aKind == 2) return aPlace.IsOnLine() && (aPlace.iLine.iClass & 15) >= 9;
        const uint32_t flag = KRoadKinds[aKind].iFlag;
        const int32_t result = flag == 4      ? map->LocationHasLineFlag4(aPlace, 0, aMode)
                               : flag == 1024 ? map->LocationHasLineFlag1024(aPlace, 0, aMode)
                                              : map->LocationHasLineFlag128(aPlace, 0, aMode);
        // Zero and negative results both count as "not on such a road", so a failed lookup does
        // not raise a warning.
        return result > 0;
    };
    for (int32_t kind = 0; kind < 4; ++kind) {
        facts.iAsked[kind] = asked[kind];
        // Kinds that are not asked about skip the map lookups and stay false.
        if (!asked[kind]) continue;
        facts.iDeparture[kind] = hasDeparture && on(departure, kind, 0);
        facts.iDestination[kind] = on(destination, kind, 1);
        facts.iWaypoint[kind] = aVia && on(waypoint, kind, 2);
    }
    return facts;
}

// Returns 1 only when the question really opened; the planning chain then goes on from
// ChildResult. With 0 the caller must run the next step itself, or planning would stop without a
// message.
int32_t CMapMenuGadget::WarnBeforePlanning(int32_t aVia) {
    const TRoadWarningFacts facts = GatherRoadWarnings(aVia);
    int32_t text = -1;
    const int32_t kind = ChooseRoadWarning(facts, text);
    CGameSettings* settings = GetSettings();
    // The kinds asked about before the warning's own: nothing found on them.
    for (int32_t k = 0; k < 4 && k != kind; ++k) {
        if (kind >= 0 && k > kind) break;
        // Only kinds that come before the warning are marked. If kind 2 warns, just 0 and 1 can
        // get the value 2, and kind 3 is left alone; if none warns, all four are considered. The
        // companion word must be set as well.
        if (facts.iAsked[k] && settings && SettingsWord(KRoadKinds[k].iCompanionWord)) (*settings)[KRoadKinds[k].iWord] = 2;
    }
    iLastWarningText = text;
    if (kind < 0) return 0;
    if (settings) (*settings)[KRoadKinds[kind].iWord] = 0;
    // The question works on this member after the method has returned, so a local record would not
    // do.
    iQuery.Set(TParamsQueryGadget::KError | TParamsQueryGadget::KSingleContinue | TParamsQueryGadget::KWarningHeading,
               text, -1, nullptr, nullptr);
    iQuery.iAffirmativeText = 6;  // StrContinue
    iQuery.iNegativeText = -1;
    if (kind == 0 && SettingsWord(371) && SettingsWord(355)) PlaySound(SettingsWord(356));
    // The code decides where ChildResult resumes: 88030 and 88036 lead to PlanVia, 88027 and 88003
    // to the next step of planning a new route.
    const int32_t code = aVia ? (kind == 0 ? 88030 : 88036) : (kind == 0 ? 88027 : 88003);
    const int32_t before = Controller() ? Controller()->CurrentGadgetId() : -1;
    OpenGadget(KQuery, &iQuery, code);
    // Whether a screen opened is judged by comparing the current gadget before and after. The same
    // test guards the other steps, so a screen that does not open never blocks the chain.
    return Controller() && Controller()->CurrentGadgetId() != before ? 1 : 0;
}

// ---- planning --------------------------------------------------------------------------------------

void CMapMenuGadget::PlanToLocation() {
    CGameEnvironment* e = iEnvironment;
    if (!e) return;
    TLocation& location = iParams->iLocation;
    CGameSettings* settings = GetSettings();
    if (settings) settings->iRecentDestinations.RemoveLocation(location);
    CPlanningHandler* planning = e->GetPlanningHandler();
    if (!planning) {
        // The menu stays open here, as nothing was started.
        FlashTextById(105, 1500);  // StrNoRoute
        return;
    }
    const TRoutePlace place = PlaceOfLocation(location);
    // The endpoints are set before the summary screen opens and planning starts only after it, so
    // that screen already finds the destination in place.
    planning->SetEndpoints(nullptr, &place);
    const int32_t before = Controller() ? Controller()->CurrentGadgetId() : -1;
    iStatusParams.Reset();
    iStatusParams.iKind = 1;
    OpenGadget(KRouteSummary, &iStatusParams, 88004);
    iRouteOpened = Controller() && Controller()->CurrentGadgetId() != before ? 1 : 0;
    planning->PlanToDestinationNow(place);
    // Without the route summary screen the menu is done at once.
    if (!iRouteOpened) CloseWith(EMapActionRouteStarted);
}

void CMapMenuGadget::PlanVia() {
    CGameEnvironment* e = iEnvironment;
    CPlanningHandler* planning = e ? e->GetPlanningHandler() : nullptr;
    // Checked again although Dispatch tested for a route at 88016, because this step may run much
    // later, after a warning question was answered.
    if (!e || !e->HasRoute() || !planning) {
        FlashTextById(105, 1500);
        return;
    }
    TLocation& location = iParams->iLocation;
    if (CGameSettings* settings = GetSettings()) {
        settings->iRecentDestinations.RemoveLocation(location);
        settings->iRecentDestinations.SwapFirstTwo();
    }
    const TRoutePlace place = PlaceOfLocation(location);
    const int32_t before = Controller() ? Controller()->CurrentGadgetId() : -1;
    iStatusParams.Reset();
    iStatusParams.iKind = 1;
    // 89031 differs from command 88031 on purpose of routing: ChildResult closes the menu for it,
    // as planning has already been started.
    OpenGadget(KRouteSummary, &iStatusParams, 88031 + 1000);
    iRouteOpened = Controller() && Controller()->CurrentGadgetId() != before ? 1 : 0;
    planning->PlanVia(place, 1);
    Tbuf<256> title(location.iTitle);
    Tbuf<300> message;
    FillText(Tptr(GetText(StringNumberOfName("StrPlanningViaFmt"))), title, message);
    ShowFlashMessage(message.PtrZ(), 2502);
    if (!iRouteOpened) CloseWith(EMapActionRouteStarted);
}

// A new route runs 88002 (warnings), 88003 (planning choice), 88005 (departure advisor), 88004
// (plan). Travelling via runs 88016 (warnings), then 88031 (plan). A step whose screen does not
// open calls the next one directly, so with no extra screens the whole chain runs within one call.
void CMapMenuGadget::Dispatch(int32_t aCommand) {
    CGameEnvironment* e = iEnvironment;
    if (aCommand >= KFirstAddOnItem && aCommand < KFirstAddOnItem + KMaxAddOnItems) return SendToAddOn(aCommand);
    switch (aCommand) {
        case 88002:
            if (!WarnBeforePlanning(0)) Dispatch(88003);
            return;
        case 88003: {
            if (SettingsWord(KWordPlanningChoice)) {
                const int32_t before = Controller() ? Controller()->CurrentGadgetId() : -1;
                // Opened with the code of the step that follows it, 88005, so ChildResult can
                // dispatch that code as it stands.
                OpenGadget(Model() == 42 || Model() == 29 ? KPlanningChoiceSmall : KPlanningChoice, nullptr, 88005);
                if (Controller() && Controller()->CurrentGadgetId() != before) return;
            } else if (CGameSettings* settings = GetSettings()) {
                (*settings)[786] = SettingsWord(788);
            }
            Dispatch(88005);
            return;
        }
        case 88005:
            if (IsFeatureEnabled(KFeatureDepartureAdvisor)) {
                const int32_t before = Controller() ? Controller()->CurrentGadgetId() : -1;
                // The code is 90004 because plain 88004 already means that the route summary
                // closed. ChildResult plans the route for 90004 but closes the menu for 88004.
                OpenGadget(KDepartureAdvisor, nullptr, 88004 + 2000);
                if (Controller() && Controller()->CurrentGadgetId() != before) return;
            }
            Dispatch(88004);
            return;
        case 88004: PlanToLocation(); return;
        case 88016:
            if (!e || !e->HasRoute()) {
                FlashTextById(105, 1500);
                return;
            }
            if (!WarnBeforePlanning(1)) Dispatch(88031);
            return;
        case 88031: PlanVia(); return;
        case 88006: {
            CPoiSets* sets = e ? e->GetPoiSets() : nullptr;
            if (!sets || sets->SetCount() == 0) {
                FlashTextById(85, 1500);  // StrNoPoiFound
                return;
            }
            OpenGadget(KPoiNearby, nullptr, 88006);
            return;
        }
        case 88014: {
            const int32_t before = Controller() ? Controller()->CurrentGadgetId() : -1;
            // The adder names and stores a copy of the place.
            iFavourite.ClearResult();
            // The earlier result is cleared first, since ChildResult reads iStored to tell whether
            // this run stored the favourite.
            iFavourite.iLocation = iParams->iLocation;
            OpenGadget(KFavouriteAdder, &iFavourite, 88014);
            if (Controller() && Controller()->CurrentGadgetId() != before) return;
            // Without the favourite adder the place goes straight into the
            // favourites under its title.
            CGameSettings* settings = GetSettings();
            // A negative result means nothing was added; then no save is scheduled and the menu
            // closes without an action.
            const int32_t added = settings ? settings->iFavourites.Add(iParams->iLocation, 0) : -1;
            if (added >= 0 && e) e->ScheduleSettingsSave(0);
            CloseWith(added >= 0 ? EMapActionFavouriteAdded : EMapActionNone);
            return;
        }
        case 88015: {
            CPoiCategories* categories = e ? e->GetPoiCategories() : nullptr;
            bool user = false;
            // Stops at the first user category. Having none, or no category list at all, only
            // brings up the message; the editor is opened either way.
            for (int32_t i = 0; categories && i < categories->Count() && !user; ++i) user = categories->IsUserCategory(i);
            if (!user) FlashTextById(StringNumberOfName("StrMakePoiCatFirst"), 2501);
            const int32_t before = Controller() ? Controller()->CurrentGadgetId() : -1;
            OpenGadget(KPoiEditor, nullptr, 88015);
            if (Controller() && Controller()->CurrentGadgetId() != before) return;
            return;
        }
        case 88026:
            OpenGadget(KTutorial, TGadgetRecord::Value(IsPhoneModel(Model()) ? 99 : 1201), 88026);
            return;
        case 88035:
            // BuildItemList reads this flag, so it has to be cleared before the page is set.
            iPhoneList = 0;
            SetPage(0);
            return;
        case 88033: CloseWith(EMapActionCorrection); return;
        case 88007: CloseWith(EMapActionShowSelection); return;
        case 88022: CloseWith(EMapActionShowInfo); return;
        case 88023: CloseWith(6); return;
        case 88024: CloseWith(EMapActionFind); return;
        case 88025: CloseWith(EMapActionSettings); return;
        case 88028: CloseWith(EMapActionPosition); return;
        case 88032:
            // The number goes into the record before closing, so that it is there together with
            // the result.
            iParams->iPhone = iCallNumber;
            CloseWith(EMapActionCall);
            return;
        case 88034: CloseWith(EMapActionMarker); return;
        default: return;
    }
}

// aCode is the code given to OpenGadget, not an answer from the child. Codes in the middle of a
// chain dispatch the next step, and the others close the menu with a result.
void CMapMenuGadget::ChildResult(int32_t aCode) {
    Layout();
    switch (aCode) {
        case 88027:
        case 88003: Dispatch(88003); return;
        case 88005: Dispatch(88005); return;
        case 88004 + 2000: Dispatch(88004); return;
        case 88030:
        case 88036: Dispatch(88031); return;
        case 88004:
        case 88031 + 1000: CloseWith(EMapActionRouteStarted); return;
        case 88014: CloseWith(iFavourite.iStored ? EMapActionFavouriteAdded : EMapActionNone); return;
        case 88015: CloseWith(EMapActionPoiEdited); return;
        case 88026: CloseWith(EMapActionNone); return;
        default: return;
    }
}
