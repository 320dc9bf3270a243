// CLocationSelectorGadget: the navigate-to screen (gadget 27; 28 is the map
// browser's instance, 303 the frequent-destinations task's). An icon menu
// whose entries are the ways of choosing a location: home, a favourite, an
// address, a recent destination, points of interest, a friend, local
// search, the current position, a point on the map, typed coordinates, the
// position of the last stop, a postcode, a city centre, a crossing. Every
// caller fills a TParamsLocationSelector, opens the selector with it and
// reads the chosen location and the result flags from the same record when
// the selector closes; the selector opens the screen or task flow of the
// chosen entry, waits for it and copies its result into the record.
//
// The pages, the item states, the start and the keys are in
// LocationSelector.cpp; what each entry opens and how its result comes
// back (Dispatch, ChildResult, the coordinate entry and the completion of
// a postcode with a house number) in SelectorFlows.cpp.
#pragma once
#include <cstdint>

#include "screens/destination/address/AddressPicker.h"
#include "screens/destination/places/PlaceListRecords.h"
#include "screens/destination/poi/PoiRecords.h"
#include "screens/destination/selector/LocationSelectorRecord.h"
#include "ui/generic/IconMenu.h"
#include "ui/generic/InputScreen.h"

class CLocationSelectorGadget : public CGenericIconMenuGadget {
public:
    static constexpr int32_t KGadgetNumber = 27;
    static constexpr int32_t KMapBrowserInstance = 28;
    static constexpr int32_t KFrequentInstance = 303;

    // The selector's pages.
    enum : int32_t {
        KPageMain = 0, KPageMore = 1, KPageAddress = 2, KPagePoi = 3, KPagePoi2 = 4, KPagePostcodeCountry = 11,
        KPageStreetCorrection = 12, KPageLocked = 18, KPageLocalSearch = 20, KPageLocalSearchPlace = 21,
        KPageLocalSearchAddress = 22, KPageLocalSearchAction = 23, KPageLastStop = 71
    };
    // The commands of the entries.
    enum : int32_t {
        KCommandHome = 230016, KCommandFavourite = 230007, KCommandAddress = 230013, KCommandRecent = 230011,
        KCommandFriend = 230044, KCommandSearch = 230309, KCommandMyLocation = 230012, KCommandMapPoint = 230022,
        KCommandCoordinates = 230023, KCommandLongitude = 230024, KCommandCityCentre = 230017,
        KCommandLastStop = 230043, KCommandPostcode = 230020, KCommandCrossing = 230018,
        KCommandAddressKind3 = 230019, KCommandPoiNearYou = 230014, KCommandPoiInCity = 230021,
        KCommandPoiNearHome = 230216, KCommandPoiOnRoute = 230215, KCommandPoiNearDestination = 230214,
        KCommandLastPoi = 230217, KCommandNetherlands = 230031, KCommandBritain = 230032,
        KCommandSingapore = 230033, KCommandIreland = 230034, KCommandPostcodeBrowser = 230025,
        KCommandPostcodeHouseNumber = 230026, KCommandPostcodeAddress = 230027, KCommandCorrectByName = 120001,
        KCommandCorrectOnMap = 120002, KCommandCorrectNearYou = 120003, KCommandCorrectNearHome = 120004,
        KCommandCorrectFound = 120005, KCommandSearchNearYou = 230300, KCommandSearchInCity = 230301,
        KCommandSearchNearDestination = 230304, KCommandLastSearchResult = 230306, KCommandLocalSearch = 230307,
        KCommandNavigateTo = 230310, KCommandTravelVia = 230311, KCommandShowOnMap = 230312,
        KCommandAddFavourite = 230313, KCommandLockedAddress = 240001, KCommandMapChooser = 240002,
        KCommandAlwaysDisabled = 700111
    };
    // Item states.
    static constexpr int32_t KStateNormal = 0;
    static constexpr int32_t KStateDisabled = 2;
    static constexpr int32_t KStateOwnPicture = 8;
    static constexpr int32_t KStateDisabledUnlabelled = 34;

    explicit CLocationSelectorGadget(CGameEnvironment* aEnvironment);
    ~CLocationSelectorGadget() override;

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsLocationSelector); }
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;
    void Close() override;
    void BuildPage() override { BuildPages(); }
    void OnBack() override;
    void OnItemActivated(int32_t aCommand) override;
    int32_t ItemState(int32_t aCommand) override;
    void DescribeStateForScript(CInfoForScript& aWriter) override;
    void DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot, const int32_t* aIndex) override;

    // ---- added, in order
    virtual void BuildPages();
    virtual void Dispatch(int32_t aCommand);
    virtual void SelectByCommand(int32_t aCommand);

    TParamsLocationSelector* Record() const { return iParams; }
    int32_t IsLocalSearchMode() const { return iLocalSearchMode; }
    // The records the selector hands to what it opens (the tests read them).
    TParamsAddressPicker& AddressPicker() { return iAddressPicker; }
    TParamsGenericInputGadget& CoordinateEntry() { return iCoordinateEntry; }
    TParamsBrowsePostcodes& Postcodes() { return iPostcodes; }
    TParamsBrowseFavs& Favourites() { return iFavourites; }
    TParamsBrowseRecents& Recents() { return iRecents; }
    TParamsBrowseBuddies& Friends() { return iFriends; }
    destpoi::TParamsBrowsePoi& Poi() { return iPoi; }
    TParamsMapBrowseGadget& MapBrowser() { return iMapBrowser; }
    const TPoint& EnteredCoordinates() const { return iEntered; }

    // The main menu marks the current position as not selectable (the
    // *My location* entry is then disabled in every selector).
    static void SetCurrentPositionSelectable(int32_t aOn);

protected:
    // ---- the page builder's parts
    void AddEntry(int32_t aCommand, int32_t aSet, int32_t aFrame, int32_t aText);
    void AddLiteralEntry(int32_t aCommand, int32_t aSet, int32_t aFrame, const char* aText);
    void AddArrow(int32_t aPage);
    void AddUserPicture(int32_t aFileNumber);
    void AddHomeAndFavourite();
    void SetPromptTitle();
    void BuildMainPage();
    void BuildMorePage();
    void BuildAddressPage(int32_t aLocalSearch);
    void BuildPoiPage();
    void BuildLocalSearchPlacePage();
    // ---- what the entries ask of the environment
    int32_t HasValidPosition();
    int32_t DeliversPositions();
    int32_t HasHome();
    int32_t HasValidRoute();
    int32_t RecentDestinationCount();
    int32_t FavouriteCount();
    int32_t FrequentDestinationCount();
    int32_t PoiTypeCount();
    int32_t FriendCount();
    int32_t IsDocked();
    int32_t DeviceModel() const;
    // ---- the flows (SelectorFlows.cpp)
    // Copies the location into the record and closes (in local-search mode
    // a local search around it follows instead).
    void Finish(const TLocation& aLocation);
    void EndCancelled();
    // An empty-handed return: stay, unless a replayed selection ends the
    // selector.
    void EmptyHanded();
    void ShowNoFix();
    void OpenAddressPicker(int32_t aCommand, int32_t aKind);
    void OpenMapBrowserForCorrection(int32_t aCommand);
    void OpenPoiSearch(int32_t aCommand);
    void OpenCoordinateEntry(int32_t aCommand);
    void ChoosePostcodeCountry();
    void OpenPostcodeBrowser(int32_t aCommand);
    void OpenLocalSearch();
    void CoordinateResult(int32_t aCode);
    void PostcodeResult(int32_t aCode);
    void PostcodeHouseNumberResult();
    void FavouritesResult();
    void FrequentResult();

    TParamsLocationSelector* iParams = nullptr;  // the caller's, never owned
    TParamsLocationSelector iOwnRecord;          // when opened without one
    int32_t iLocalSearchMode = 0;
    // The records of what the selector opens, owned and reused.
    TParamsPlimseySearch iLocalSearch;
    TParamsAddressPicker iAddressPicker;
    TParamsBrowseFavs iFavourites;
    TParamsBrowseRecents iRecents;
    TParamsBrowseBuddies iFriends;
    destpoi::TParamsBrowsePoi iPoi;
    TParamsMapBrowseGadget iMapBrowser;
    TParamsBrowsePostcodes iPostcodes;
    TParamsFrequentDestinations iFrequent;
    TParamsGenericInputGadget iCoordinateEntry;
    TParamsFavAdder iFavAdder;
    TParamsGenericInputGadget iPostcodeNumberEntry;
    TLocation iPostcodeLocation;  // the postcode's place while its house number is asked
    TPoint iEntered;              // the coordinates typed (longitude, latitude)
    int32_t iFromFrequentTask = 0;
    Tbuf<64> iProviderLabels[6];
    Tbuf<64> iLastResultLabel;
    Tbuf<64> iPostcodeLabels[3];
};

// What decides where the postcode entry goes: the installed maps, the
// current map's country, which postcode files exist (the Netherlands,
// Great Britain, Singapore), whether the open map holds each country's
// test point, and where the vehicle is.
struct TPostcodeChoice {
    int32_t iInstalledMaps = 0;
    char iCountry[4] = {};
    int32_t iFiles[3] = {};
    int32_t iHasDutchPoint = 0;
    int32_t iHasBritishPoint = 0;
    int32_t iHasSingaporePoint = 0;
    TPoint iPosition;
};
// The command the postcode entry runs (a country's postcode browser, or
// the address picker's postcode entry), or the page of the three
// countries (KPagePostcodeCountry).
int32_t ChoosePostcodeEntry(const TPostcodeChoice& aChoice);

// Contributes the selector's three instances to the factory.
void AddLocationSelectorClasses();
