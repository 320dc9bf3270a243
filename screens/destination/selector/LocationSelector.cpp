#include "screens/destination/selector/LocationSelector.h"

#include <cstdio>
#include <cstring>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentServices.h"
#include "app/environment/InfoForScript.h"
#include "app/settings/GameSettings.h"
#include "device/PDDevice.h"
#include "device/HardwareParts.h"
#include "screens/destination/DestinationCommon.h"
#include "search/LocationLists.h"
#include "routing/PlanningHandler.h"
#include "tracking/GpsTracker.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/framework/GadgetController.h"
#include "foundation/files/DebugSettings.h"
#include "foundation/text/Collation.h"
#include "foundation/text/TextUtil.h"
#include "ui/framework/GadgetTheme.h"
#include "foundation/geometry/GeoData.h"
#include "ui/keyboards/Keyboard.h"

using namespace destination;

namespace {

int32_t gCurrentPositionSelectable = 1;

constexpr int32_t KUserHome = 105;
constexpr int32_t KUserFavourite = 106;
constexpr int32_t KUserFriend = 107;
constexpr int32_t KUserPictureSize = 32;
// Title colour schemes of the pages.
constexpr int32_t KSchemePages = 5;
constexpr int32_t KSchemeLocked = 4;
constexpr int32_t KSchemeCorrection = 3;
// The theme's image of the page arrow.
constexpr int32_t KThemeArrow = 25;
// The selector counter above which the set-home tip is offered.
constexpr int32_t KSetHomeTipAfter = 20;
constexpr int32_t KModelFamilyFirst = 3000;
constexpr int32_t KModelFamilyLast = 3999;

bool In(int32_t aValue, std::initializer_list<int32_t> aList) {
    for (int32_t v : aList)
        if (v == aValue) return true;
    return false;
}

// The packed degrees and minutes of a map coordinate (the value the
// coordinate texts are written from).
int32_t PackedDegrees(int32_t aCoordinate) { return (aCoordinate / 100000) * 400000 + 6 * aCoordinate; }

}  // namespace

void CLocationSelectorGadget::SetCurrentPositionSelectable(int32_t aOn) { gCurrentPositionSelectable = aOn ? 1 : 0; }

CLocationSelectorGadget::CLocationSelectorGadget(CGameEnvironment* aEnvironment) : CGenericIconMenuGadget(aEnvironment) {
    iClassName = "CLocationSelectorGadget";
}

CLocationSelectorGadget::~CLocationSelectorGadget() = default;

int32_t CLocationSelectorGadget::DeviceModel() const { return CPDDevice::Instance().ModelId(); }

// ---- what the entries ask ------------------------------------------------------------------------------

int32_t CLocationSelectorGadget::HasValidPosition() {
    CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
    return tracker && tracker->HasValidFix() ? 1 : 0;
}

int32_t CLocationSelectorGadget::DeliversPositions() {
    CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
    return tracker && tracker->AcceptedFixCount() > 0 ? 1 : 0;
}

int32_t CLocationSelectorGadget::HasHome() { return SettingsWord(KWordHomeSet) != 0 ? 1 : 0; }

int32_t CLocationSelectorGadget::HasValidRoute() { return iEnvironment && iEnvironment->HasRoute() ? 1 : 0; }

int32_t CLocationSelectorGadget::RecentDestinationCount() {
    CGameSettings* settings = GetSettings();
    return settings ? settings->iRecentDestinations.Count() : 0;
}

int32_t CLocationSelectorGadget::FavouriteCount() {
    CGameSettings* settings = GetSettings();
    return settings ? settings->iFavourites.Count() : 0;
}

int32_t CLocationSelectorGadget::FrequentDestinationCount() {
    CGameSettings* settings = GetSettings();
    return settings ? CountFrequentDestinations(*settings) : 0;
}

int32_t CLocationSelectorGadget::PoiTypeCount() {
    MPoiCategoryList* categories = iEnvironment ? iEnvironment->PoiCategoryList() : nullptr;
    return categories ? categories->Count() : 0;
}

// The friends come with the online services; until they report any, the
// friends entry has nothing to offer.
int32_t CLocationSelectorGadget::FriendCount() { return 0; }

int32_t CLocationSelectorGadget::IsDocked() {
    return CPDDevice::Instance().Dock().Type() > MDock::ENotDocked ? 1 : 0;
}

// ---- item states -------------------------------------------------------------------------------------------

int32_t CLocationSelectorGadget::ItemState(int32_t aCommand) {
    TParamsLocationSelector& r = *iParams;
    const int32_t noPois = PoiTypeCount() == 0;
    switch (aCommand) {
        case KPagePoi: return r.iNoPoi ? KStateDisabled : KStateNormal;
        case KCommandHome:
        case KCommandCorrectNearHome:
            return (!iLocalSearchMode && r.iNoHome) || !HasHome() ? KStateDisabled : KStateNormal;
        case KCommandFavourite: {
            if (r.iNoFavourite) return KStateDisabled;
            if (FavouriteCount() > 0) return KStateNormal;
            const int32_t frequent = FrequentDestinationCount();
            if (!IsFeatureEnabled(KFeatureFrequentDestinations) || frequent == 0 || r.iNoFrequentDestinations)
                return KStateDisabled;
            CGameSettings* settings = GetSettings();
            if (frequent == 1 && settings) {
                // A single frequent destination that is only home is no list.
                Tbuf<64> home(GetText(Text("StrDestHome")));
                for (int32_t i = 0; i < 9; ++i)
                    if (settings->iFrequentNames[i].Length() > 0 && settings->GetFrequentDestinationId(i) != -1 &&
                        CompareCaseless(settings->iFrequentNames[i], home) == 0)
                        return KStateDisabled;
            }
            return KStateNormal;
        }
        case KCommandRecent: return RecentDestinationCount() == 0 ? KStateDisabled : KStateNormal;
        case KCommandMyLocation:
            return r.iNoMyLocation || !iEnvironment || !iEnvironment->GetGpsTracker() || !HasValidPosition() ||
                           !gCurrentPositionSelectable
                       ? KStateDisabled
                       : KStateNormal;
        case KCommandPoiNearYou: return noPois || !HasValidPosition() ? KStateDisabled : KStateNormal;
        case KCommandSearchNearYou: return !HasValidPosition() ? KStateDisabled : KStateNormal;
        case KCommandPostcode: {
            CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
            return map && (map->IsTaiwanMap() || map->IsChinaMap()) ? KStateDisabled : KStateNormal;
        }
        case KCommandPoiInCity: return noPois ? KStateDisabled : KStateNormal;
        case KCommandMapPoint: return r.iNoMapPoint ? KStateDisabled : KStateNormal;
        case KCommandCoordinates:
            return IsFeatureEnabled(KFeatureHideGpsInformation) ? KStateDisabledUnlabelled : KStateNormal;
        case KCommandLastStop: {
            const int32_t x = SettingsWord(KWordLastStopX), y = SettingsWord(KWordLastStopY);
            if ((x == 0 && y == 0) || r.iNoLastStop) return KStateDisabled;
            if (IsDocked()) {
                if (CPDDevice::Instance().Dock().Type() == MDock::EStationDock) return KStateDisabled;
                if (r.iLocation.iOrigin == 7 && r.iLocation.iPoint == TPoint(x, y)) return KStateDisabled;
            }
            return KStateNormal;
        }
        case KCommandFriend: return FriendCount() == 0 ? KStateDisabled : KStateNormal;
        case KCommandPoiNearDestination:
        case KCommandSearchNearDestination:
            return !HasValidRoute() || RecentDestinationCount() == 0 || noPois ? KStateDisabled : KStateNormal;
        case KCommandPoiOnRoute: return !HasValidRoute() || noPois ? KStateDisabled : KStateNormal;
        case KCommandPoiNearHome: return !HasHome() || noPois ? KStateDisabled : KStateNormal;
        case KCommandLastPoi: return KStateOwnPicture;
        case KCommandSearch: return iLocalSearchMode ? KStateDisabled : KStateNormal;
        case KCommandTravelVia: return !HasValidRoute() ? KStateDisabled : KStateNormal;
        case KCommandLockedAddress:
        case KCommandAlwaysDisabled: return KStateDisabled;
        default: return KStateNormal;
    }
}

// ---- pages -------------------------------------------------------------------------------------------------

void CLocationSelectorGadget::AddEntry(int32_t aCommand, int32_t aSet, int32_t aFrame, int32_t aText) {
    const int32_t texts[5] = {aText, -1, -1, -1, -1};
    AddItem(aCommand, MakeImageId(aSet, aFrame), texts);
}

void CLocationSelectorGadget::AddLiteralEntry(int32_t aCommand, int32_t aSet, int32_t aFrame, const char* aText) {
    const int32_t texts[5] = {0, -1, -1, -1, -1};
    if (AddItem(aCommand, aSet > 0 ? MakeImageId(aSet, aFrame) : -1, texts)) SetItemData(aText);
}

void CLocationSelectorGadget::AddArrow(int32_t aPage) {
    // The theme's arrow when it has one, else the menu's own.
    if (Theme() && Theme()->GetImage(KThemeArrow, TPoint(iIconWidth, iIconHeight), 0)) {
        AddThemedItem(aPage, 0);
        return;
    }
    const int32_t none[5] = {-1, -1, -1, -1, -1};
    AddItem(aPage, MakeImageId(446, 4), none);
}

void CLocationSelectorGadget::AddUserPicture(int32_t aFileNumber) {
    if (!IsFeatureEnabled(KFeatureUserSkin)) return;
    if (CSprite* picture = LoadFileIcon(&aFileNumber)) SetItemImage(picture, 1, 0, 0);
}

void CLocationSelectorGadget::AddHomeAndFavourite() {
    AddEntry(KCommandHome, 448, 6, Text("StrGoHome"));
    AddUserPicture(KUserHome);
    AddEntry(KCommandFavourite, 446, 1, Text("StrGoFavourite"));
    AddUserPicture(KUserFavourite);
}

void CLocationSelectorGadget::SetPromptTitle() {
    TParamsLocationSelector& r = *iParams;
    switch (r.iPromptKind) {
        case EPromptCurrentHome: {
            SetTitle(Text("StrPromptCurrentHome"), ButtonText(1), iGroupedButtons);
            if (CGameSettings* settings = GetSettings()) SetTitleFromLocation(settings->iHome);
            break;
        }
        case EPromptDestination:
            if (iCurrentPage == KPageMain && r.iOfferDepartureButton) {
                SetExtraButtons(Text("StrChooseDeparture"), -1);
            } else if (HasValidRoute()) {
                SetTitle(Text("StrPromptDestination"), ButtonText(1), iGroupedButtons);
                // The destination's name, when the last destination is the route's.
                CGameSettings* settings = GetSettings();
                CPlanningHandler* handler = iEnvironment ? iEnvironment->GetPlanningHandler() : nullptr;
                const TRoutePlace* destination = handler ? handler->GetDestination() : nullptr;
                TLocation* last = settings && settings->iRecentDestinations.Count() > 0
                                      ? settings->iRecentDestinations.Get(0)
                                      : nullptr;
                if (destination && last && last->iPoint == destination->iPoint) SetTitleFromLocation(*last);
            }
            break;
        case EPromptCurrentPosition:
            if (HasValidPosition()) {
                SetTitle(Text("StrPromptCurrentPosition"), ButtonText(1), iGroupedButtons);
                TLocation here;
                if (iEnvironment && iEnvironment->GetCurrentLocation(here)) SetTitleFromLocation(here);
            }
            break;
        case EPromptDeparture:
            SetTitle(Text("StrSelectDeparture"), ButtonText(1), iGroupedButtons);
            SetTitleFromLocation(r.iLocation);
            break;
        default: break;
    }
}

void CLocationSelectorGadget::BuildMainPage() {
    const int32_t model = DeviceModel();
    // A seventh entry (the friends of models 41 and 42) goes to the strip.
    if ((model == 41 || model == 42) && IsFeatureEnabled(KFeatureBuddies)) SetStripItemCount(1);
    AddHomeAndFavourite();
    if (IsFeatureEnabled(KFeatureSimplePlanRoute)) AddEntry(KCommandAddress, 448, 4, Text("StrGoAddress"));
    else AddEntry(KPageAddress, 448, 4, Text("StrGoAddress"));
    AddEntry(KCommandRecent, 446, 3, Text("StrGoDestination"));
    if (model == 41 || model == 42) {
        if (IsFeatureEnabled(KFeatureBuddies)) {
            AddEntry(KCommandFriend, 465, 0, Text("StrGoBuddy"));
            AddUserPicture(KUserFriend);
        }
        if (IsFeatureEnabled(KFeatureLocalSearch) && IsFeatureEnabled(KFeatureInternalModem))
            AddEntry(KCommandSearch, 448, 4, Text("StrSearch"));
        else
            AddEntry(KPagePoi, 446, 8, Text("StrGoPOI"));
    } else {
        AddEntry(KPagePoi, 446, 8, Text("StrGoPOI"));
    }
    AddArrow(KPageMore);
}

void CLocationSelectorGadget::BuildMorePage() {
    const int32_t model = DeviceModel();
    const int32_t localSearch = IsFeatureEnabled(KFeatureLocalSearch);
    if ((model == 41 || model == 42) && localSearch && IsFeatureEnabled(KFeatureInternalModem))
        AddEntry(KPagePoi, 446, 8, Text("StrGoPOI"));
    AddEntry(KCommandMyLocation, 448, 5, Text("StrMyLocation"));
    AddEntry(KCommandMapPoint, 446, 5, Text("StrGoMapPoint"));
    AddEntry(KCommandCoordinates, 447, 4, Text("StrDetailLonLat"));
    if (In(model, {41, 42, 39, 40, 49, 44, 68}) && !localSearch)
        AddEntry(KCommandCityCentre, 454, 5, Text(iParams->iCityLabel ? "StrMenuCity" : "StrGoCenter"));
    if (IsFeatureEnabled(KFeatureBuddies)) {
        AddEntry(KCommandFriend, 465, 0, Text("StrGoBuddy"));
        AddUserPicture(KUserFriend);
    }
    if (!IsFeatureEnabled(KFeatureSimplePlanRoute)) AddEntry(KCommandLastStop, IsDocked() ? 486 : 477, IsDocked() ? 5 : 1,
                                                             Text("StrPositionOfLastStop"));
    AddArrow(KPageMain);
}

void CLocationSelectorGadget::BuildAddressPage(int32_t aLocalSearch) {
    const int32_t via = iParams->iTitleTextId == Text("StrTravelVia");
    const int32_t city = aLocalSearch ? (via ? Text("StrMenuCity") : Text("StrGoCenter"))
                                      : Text(iParams->iCityLabel ? "StrMenuCity" : "StrGoCenter");
    AddEntry(KCommandCityCentre, 454, 5, city);
    AddEntry(KCommandAddress, 454, 8, Text(iParams->iAddressMode == 2 ? "StrStreet" : "StrGetStreetHousenr"));
    AddEntry(KCommandPostcode, 454, 7, Text("StrGoPostal"));
    AddEntry(KCommandCrossing, 484, 5, Text("StrGetStreetCrossing"));
}

void CLocationSelectorGadget::BuildPoiPage() {
    AddEntry(KCommandPoiNearYou, 484, 8, Text("StrGetPoiNearYou"));
    AddEntry(KCommandPoiInCity, 485, 5, Text("StrGoPOIinCity"));
    AddEntry(KCommandPoiNearHome, 484, 9, Text("StrGetPoiNearHome"));
    AddEntry(KCommandPoiOnRoute, 484, 10, Text("StrGetPoiOnRoute"));
    AddEntry(KCommandPoiNearDestination, 484, 6, Text("StrGetPoiNearDest"));
    // The last point of interest chosen comes with the points of interest
    // (its location is kept by their subsystem): none yet.
}

void CLocationSelectorGadget::BuildLocalSearchPlacePage() {
    AddHomeAndFavourite();
    AddEntry(KPageLocalSearchAddress, 448, 4, Text("StrGoAddress"));
    AddEntry(KCommandRecent, 446, 3, Text("StrGoDestination"));
    AddEntry(KCommandSearch, 448, 4, Text("StrSearch"));
    if (!IsFeatureEnabled(KFeatureSimplePlanRoute)) AddArrow(KPageMore);
    else if (iParams->iPromptKind == EPromptDestination) AddEntry(KCommandMapPoint, 446, 5, Text("StrGoMapPoint"));
    else AddEntry(KCommandMyLocation, 448, 5, Text("StrMyLocation"));
}

void CLocationSelectorGadget::BuildPages() {
    if (!iParams) return;
    TParamsLocationSelector& r = *iParams;
    if (iCurrentPage == KPageMain && SettingsWord(KWordSafetyLock)) {
        iCurrentPage = KPageLocked;
        if (iMenuState) iMenuState->iPage = KPageLocked;
    }
    const int32_t page = iCurrentPage;
    const int32_t twoPages = (page == KPageMain || page == KPageMore) && !IsFeatureEnabled(KFeatureSimplePlanRoute);
    if (twoPages) {
        const int32_t other = page == KPageMain ? KPageMore : KPageMain;
        BeginItems(-1, Columns() == 1 ? other : -2, Columns() == 1 ? other : -2);
    } else if ((page == KPageAddress || page == KPagePoi) && !r.iSubPageIsEntry) {
        BeginItems(KPageMain, -2, -2);
    } else {
        BeginItems(-1, -2, -2);
    }
    SetTitleColourScheme(page == KPageLocked ? KSchemeLocked : page == KPageStreetCorrection ? KSchemeCorrection
                                                                                             : KSchemePages);
    SetMessageTextId(r.iTitleTextId);
    if (r.iTitleText) SetMessageText(r.iTitleText);
    const int32_t firstButton = page == KPageMain || page == KPageMore ? r.iBackTextId : Text("StrBack");
    SetTitle(-1, firstButton, 0);
    const int32_t model = DeviceModel();
    SetExtraButtons(model >= KModelFamilyFirst && model <= KModelFamilyLast ? Text("StrSelect") : -1, -1);
    SetTitleIcon(nullptr);
    SetPromptTitle();
    if (model != 41 && model != 42 && IsFeatureEnabled(KFeatureLocalSearch) && r.iOfferSearchButton &&
        !iLocalSearchMode && (page == KPageMain || page == KPageMore))
        SetExtraButtons(Text("StrSearch"), -1);

    switch (page) {
        case KPageMain: BuildMainPage(); break;
        case KPageMore: BuildMorePage(); break;
        case KPageAddress: BuildAddressPage(0); break;
        case KPagePoi:
        case KPagePoi2: BuildPoiPage(); break;
        case KPagePostcodeCountry:
            SetMessageTextId(Text("StrGoPostal"));
            iPostcodeLabels[0].CopyZ("Great Britain");
            iPostcodeLabels[1].CopyZ("Nederland");
            iPostcodeLabels[2].CopyZ("Singapore");
            AddLiteralEntry(KCommandBritain, 454, 7, iPostcodeLabels[0].PtrZ());
            AddLiteralEntry(KCommandNetherlands, 454, 7, iPostcodeLabels[1].PtrZ());
            AddLiteralEntry(KCommandSingapore, 454, 7, iPostcodeLabels[2].PtrZ());
            break;
        case KPageStreetCorrection:
            AddEntry(KCommandCorrectOnMap, 458, 11, Text("StrCorrectStreetOnMap"));
            AddEntry(KCommandCorrectByName, 448, 4, Text("StrCorrectStreetByName"));
            AddEntry(KCommandCorrectNearYou, 448, 5, Text("StrCorrectStreetNearYou"));
            AddEntry(KCommandCorrectNearHome, 448, 6, Text("StrCorrectStreetNearHome"));
            break;
        case KPageLocked:
            SetMessageTextId(Text("StrSafetyEnabled"));
            AddHomeAndFavourite();
            AddEntry(KCommandLockedAddress, 448, 4, Text("StrGoAddress"));
            AddEntry(KCommandRecent, 446, 3, Text("StrGoDestination"));
            AddEntry(KCommandPoiNearYou, 484, 8, Text("StrGetPoiNearYou"));
            AddEntry(KCommandPoiOnRoute, 484, 10, Text("StrGetPoiOnRoute"));
            break;
        case KPageLocalSearch: {
            // The labels name the search provider, which comes with local
            // search itself: until then the search's own name.
            const char* names[4] = {"StrSearchProvNearYou", "StrSearchProvInCity", "StrSearchProvNearDest",
                                    "StrSearchProvOtherLoc"};
            const Tbuf<64> provider(GetText(Text("StrSearch")));
            for (int32_t i = 0; i < 4; ++i) FillText(Tptr(GetText(Text(names[i]))), provider, iProviderLabels[i]);
            AddLiteralEntry(KCommandSearchNearYou, 448, 5, iProviderLabels[0].PtrZ());
            AddLiteralEntry(KCommandSearchInCity, 454, 5, iProviderLabels[1].PtrZ());
            AddLiteralEntry(KCommandSearchNearDestination, 446, 3, iProviderLabels[2].PtrZ());
            AddLiteralEntry(KPageMain, 448, 4, iProviderLabels[3].PtrZ());
            break;
        }
        case KPageLocalSearchPlace: BuildLocalSearchPlacePage(); break;
        case KPageLocalSearchAddress: BuildAddressPage(1); break;
        case KPageLocalSearchAction:
            AddEntry(KCommandNavigateTo, 456, 4, Text("StrMenuNavigateTo"));
            AddEntry(KCommandTravelVia, 450, 11, Text("StrTravelVia"));
            AddEntry(KCommandShowOnMap, 446, 5, Text("StrItineraryShowOnMap"));
            AddEntry(KCommandAddFavourite, 449, 2, Text("StrAddLocAsFav"));
            break;
        case KPageLastStop:
            AddEntry(KCommandLastStop, IsDocked() ? 486 : 477, IsDocked() ? 5 : 1, Text("StrPositionOfLastStop"));
            AddArrow(KPageMain);
            break;
        default: break;
    }
    r.iLastPage = page;
    iDirty = 1;
}

// ---- start, keys and back -----------------------------------------------------------------------------

void CLocationSelectorGadget::Start(void* aParameters) {
    iParams = aParameters ? static_cast<TParamsLocationSelector*>(aParameters) : &iOwnRecord;
    if (!aParameters) iOwnRecord.Reset();
    iParams->iCancelled = 0;
    iFromFrequentTask = 0;
    if (iParams->iAddressAtOnce) {
        iMenuState = &iParams->iMenu;
        Dispatch(KCommandAddress);
        return;
    }
    iMenuState = &iParams->iMenu;
    iLocalSearchMode = 0;
    Prepare();
    if (iController && iController->CurrentGadgetId() != KGadgetNumber && iController->CurrentGadgetId() != KMapBrowserInstance &&
        iController->CurrentGadgetId() != KFrequentInstance)
        return;  // the replayed selection opened what comes next
    if (MapChooserDue(iEnvironment)) {
        MarkMapChooserShown();
        OpenGadget(KGadgetMapChooser, nullptr, KResultRelayout);
        return;
    }
    if (iCurrentPage == KPageMain && !HasHome() && !iParams->iNoHome) {
        CGameSettings* settings = GetSettings();
        if (settings) {
            settings->IncrementSelectorCount();
            if ((*settings)[KWordSelectorCount] > KSetHomeTipAfter) OfferTip(*this, KTipSetHome);
        }
    }
}

int32_t CLocationSelectorGadget::HandleCommand(int32_t aCode) {
    if (!iParams) return 0;
    TParamsLocationSelector& r = *iParams;
    // The search button exists with local search only.
    const int32_t searchButton = r.iOfferSearchButton && IsFeatureEnabled(KFeatureLocalSearch);
    if (searchButton && (aCode == 14 || (aCode == KKeySelect && iPressedHotspot == KButton2))) {
        Dispatch(KCommandSearch);
        return 0;
    }
    if (aCode == 14 && r.iOfferDepartureButton) {
        r.iDepartureRequested = 1;
        Close();
        return 0;
    }
    if (aCode >= '1' && aCode <= '6') {
        SelectByCommand(aCode);
        return 0;
    }
    return CGenericIconMenuGadget::HandleCommand(aCode);
}

void CLocationSelectorGadget::SelectByCommand(int32_t aCommand) {
    const int32_t model = DeviceModel();
    if ((model == 41 || model == 42) && IsFeatureEnabled(KFeatureLocalSearch) && iCurrentPage == KPageMain &&
        aCommand == '5') {
        // The fifth entry is on the second page there.
        CGenericIconMenuGadget::HandleCommand('6');
        CGenericIconMenuGadget::HandleCommand('1');
        return;
    }
    CGenericIconMenuGadget::HandleCommand(aCommand);
}

void CLocationSelectorGadget::OnItemActivated(int32_t aCommand) {
    if (!iParams) return;
    switch (aCommand) {
        case KCommandMyLocation: {
            TLocation here;
            if (HasValidPosition() && iEnvironment && iEnvironment->GetCurrentLocation(here)) {
                Finish(here);
                return;
            }
            ShowNoFix();
            return;
        }
        case KCommandHome:
            if (CGameSettings* settings = GetSettings()) Finish(settings->iHome);
            return;
        case KCommandLastStop: {
            TLocation stop;
            const TPoint point(SettingsWord(KWordLastStopX), SettingsWord(KWordLastStopY));
            if (iEnvironment && iEnvironment->ResolveLocation(stop, point, 7, 0, nullptr, 0, 0)) {
                Finish(stop);
                return;
            }
            FlashTextById(Text("StrErrNoLocNearPosFound"), KFlashShort);
            return;
        }
        case KCommandFriend:
            if (SettingsWord(KWordPrivacyConsent)) {
                iFriends.Reset();
                iFriends.iBrowseMode = 8;
                iFriends.iNeedPosition = 1;
                iFriends.iTitle = iParams->iTitleTextId;
                OpenGadget(KGadgetFriends, &iFriends, KCommandFriend);
            } else {
                OpenGadget(KGadgetPrivacy, nullptr, KResultRelayout);
            }
            return;
        default: Dispatch(aCommand); return;
    }
}

void CLocationSelectorGadget::OnBack() {
    if (!iParams) return;
    TParamsLocationSelector& r = *iParams;
    const int32_t page = iCurrentPage;
    if ((page == KPageAddress || page == KPagePoi) && !r.iSubPageIsEntry && !r.SubPagesClose()) {
        SetPage(KPageMain);
        return;
    }
    if (page == KPageLocalSearch && !r.iLeaveOnEmptyMapResult && !r.SubPagesClose()) {
        iLocalSearchMode = 0;
        SetPage(KPageMain);
        return;
    }
    if (page == KPageLocalSearchPlace || page == KPageLocalSearchAddress) {
        SetPage(KPageLocalSearch);
        return;
    }
    if (page == KPageLocalSearchAction) {
        if (r.iActionPageCloses) {
            EndCancelled();
            return;
        }
        SetPage(KPageLocalSearch);
        return;
    }
    if (iLocalSearchMode && (page == KPageMain || page == KPageMore)) {
        SetPage(KPageLocalSearch);
        return;
    }
    // The caller reads only *cancelled* after this.
    r.Reset();
    r.iCancelled = 1;
    if (CTransitionManager2D* transitions = iController ? iController->TransitionManager() : nullptr) {
        if (!transitions->IsRunning()) transitions->End();
    }
    CGenericIconMenuGadget::Close();
}

void CLocationSelectorGadget::Close() {
    if (iParams && iParams->iLocation.iKind != ELocationEmpty && iParams->iLocation.iTitle.Length() == 0) {
        // A place without a name is named by its coordinates.
        const TPoint& point = iParams->iLocation.iPoint;
        CGeoData latitude(SettingsWord(KWordCoordinateFormat), CGeoData::ELatitude);
        CGeoData longitude(SettingsWord(KWordCoordinateFormat), CGeoData::ELongitude);
        latitude.SetValue(PackedDegrees(point.y));
        longitude.SetValue(PackedDegrees(point.x));
        Tbuf<64> title(latitude.FormatDefault());
        title.AppendChar(',');
        title.Append(Tbuf<32>(longitude.FormatDefault()));
        iParams->iLocation.iTitle = title;
    }
    // A test aid of the debug settings ([LocationSelector]
    // DescribeChoice=true): the choice on the standard error stream.
    int32_t describe = 0;
    if (iParams && CDebugSettings::GetBool("LocationSelector", "DescribeChoice", &describe) && describe) {
        const TLocation& l = iParams->iLocation;
        char title[512] = {};
        l.iTitle.ToUtf8(title, sizeof title);
        std::fprintf(stderr, "CLocationSelectorGadget: cancelled %d, \"%s\" at %d,%d, entered %d,%d\n",
                     int(iParams->iCancelled), title, int(l.iPoint.x), int(l.iPoint.y), int(l.iEntered.x),
                     int(l.iEntered.y));
    }
    CGenericIconMenuGadget::Close();
}

void CLocationSelectorGadget::Draw() { CGenericIconMenuGadget::Draw(); }

// ---- test scripts -----------------------------------------------------------------------------------------

void CLocationSelectorGadget::DescribeStateForScript(CInfoForScript& aWriter) {
    CGenericIconMenuGadget::DescribeStateForScript(aWriter);
    aWriter.WriteInt("page", iCurrentPage);
    aWriter.WriteBool("local_search", iLocalSearchMode);
}

void CLocationSelectorGadget::DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot,
                                                       const int32_t* aIndex) {
    CGenericIconMenuGadget::DescribeHotspotForScript(aWriter, aHotspot, aIndex);
    if (aIndex && *aIndex >= KFirstCell && *aIndex < KFirstCell + iItemCount) {
        const TItem& item = iItems[*aIndex - KFirstCell];
        aWriter.WriteInt("command", item.iCommand);
        aWriter.WriteInt("state", ItemState(item.iCommand));
    }
}

// ---- the factory ---------------------------------------------------------------------------------------------

namespace {

CGadget* NewSelector(CGameEnvironment& aEnvironment) { return new CLocationSelectorGadget(&aEnvironment); }

}  // namespace

void AddLocationSelectorClasses() {
    AddScreenClass(CLocationSelectorGadget::KGadgetNumber, &NewSelector);
    AddScreenClass(CLocationSelectorGadget::KMapBrowserInstance, &NewSelector);
    AddScreenClass(CLocationSelectorGadget::KFrequentInstance, &NewSelector);
}
