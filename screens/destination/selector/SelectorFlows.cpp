// What the location selector does once an entry was chosen: Dispatch fills
// the record of the screen or task flow of the entry and opens it;
// ChildResult takes that screen's result back into the caller's record.
// Two flows the selector runs itself: the entry of coordinates (latitude,
// then longitude, each kept within the open map's limits) and the
// completion of a postcode into an address with a house number.
#include <algorithm>
#include <cstring>
#include <string>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/files/FileManager.h"
#include "foundation/geometry/CoordinateText.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/address/PostcodeText.h"
#include "screens/destination/selector/LocationSelector.h"
#include "search/LocationLists.h"
#include "search/NameFinder.h"
#include "tracking/GpsTracker.h"
#include "ui/framework/GadgetController.h"
#include "foundation/geometry/GeoData.h"
#include "ui/keyboards/Keyboard.h"

using namespace destination;

namespace {

// The test points of the postcode countries and their rectangles (map
// units; left and top edges inside, right and bottom outside).
const TPoint KDutchPoint(489059, 5237467);
const TPoint KBritishPoint(-8739, 5153941);
const TPoint KSingaporePoint(10384998, 128944);
// Half-open on both axes: a point with x equal to iRight is outside, one with x equal to iLeft is
// inside.
struct TBox {
    int32_t iLeft, iTop, iRight, iBottom;
    bool Holds(const TPoint& aPoint) const {
        return aPoint.x >= iLeft && aPoint.x < iRight && aPoint.y >= iTop && aPoint.y < iBottom;
    }
};
// This box ends at x 187371 and the Dutch one starts at 241562, so they cannot both hold a point.
// A position between them, such as x 200000, is in neither and leads to the page of countries.
constexpr TBox KBritishBox{-999999, 4993529, 187371, 6095000};
constexpr TBox KDutchBox{241562, 4926354, 733333, 5390864};
constexpr TBox KSingaporeBox{10359686, 118485, 10409789, 148428};
// The coordinate entry: flags of the latitude and the longitude, their
// length, and the limits' step (0.1 degree).
constexpr int32_t KLatitudeFlags = 0x1080001;
constexpr int32_t KLongitudeFlags = 0x1040001;
// Size of the local text buffers and the length given to the input screen. The text kept in the
// settings is cut to one less, 15 characters.
constexpr int32_t KCoordinateLength = 16;
constexpr int32_t KLimitStep = 10000;
// Option and reach of the second, more lenient attempt to resolve typed coordinates; the first
// attempt passes 0 for both.
constexpr int32_t KResolveRaw = 8;
constexpr int32_t KResolveReach = 10000;
// The number entry of a postcode's house number.
constexpr int32_t KPostcodeNumberDigits = 8;
// Locations the favourites may name: resolved places.
bool IsResolvedKind(int32_t aKind) { return aKind == 1 || aKind == 2 || aKind == 3 || aKind == 4 || aKind == 8; }

// Rounds towards minus infinity. Integer division truncates towards zero, so a negative value is
// first lowered by 9999: -8739 becomes -18738, divides to -1 and gives -10000, while 187371 gives
// 180000. A multiple of the step stays as it is.
int32_t RoundDown(int32_t aValue) { return aValue < 0 ? (aValue - (KLimitStep - 1)) / KLimitStep * KLimitStep : aValue / KLimitStep * KLimitStep; }
// The mirror image, towards plus infinity: 187371 gives 190000 and -8739 gives 0. Together the two
// can widen a range but not narrow it.
int32_t RoundUp(int32_t aValue) { return aValue > 0 ? (aValue + (KLimitStep - 1)) / KLimitStep * KLimitStep : aValue / KLimitStep * KLimitStep; }

// Turns 1/100000 degrees into degrees times 1000000 plus minutes times 10000, the form handed to
// CGeoData. 5253000 (52.53 degrees) gives 52 * 400000 + 31518000 = 52318000, that is 52 degrees
// 31.8 minutes. Truncating division keeps the sign consistent: -150000 gives -1300000. At 180
// degrees the result is 180000000, well within 32 bits.
int32_t PackedDegrees(int32_t aCoordinate) { return (aCoordinate / 100000) * 400000 + 6 * aCoordinate; }

}  // namespace

// ---- the ends of the flows ---------------------------------------------------------------------------

void CLocationSelectorGadget::Finish(const TLocation& aLocation) {
    // The successful end shared by the flows. The record is complete before the selector closes,
    // because the caller reads the location and the flag from it afterwards.
    if (!iParams) return;
    const TLocation chosen = aLocation;  // the argument may be a field of the record
    iParams->iLocation = chosen;
    iParams->iCancelled = 0;
    // An address found goes into the recent addresses: kept in the settings soon.
    if (iEnvironment && chosen.iCityId >= 0) iEnvironment->ScheduleSettingsSave(1);
    // In this mode the location is just the centre of a search. The selector stays open, and
    // OpenLocalSearch reads the centre from the record, which is why the record has to be written
    // first. ChildResult then decides from the search's flags whether to close.
    if (iLocalSearchMode) {
        Dispatch(KCommandLocalSearch);
        return;
    }
    Close();
}

// The location in the record is left as it is, so the flag is what tells the caller that nothing
// was chosen. The base class's Close is called by name, which bypasses the selector's own
// override.
void CLocationSelectorGadget::EndCancelled() {
    if (!iParams) return;
    iParams->iCancelled = 1;
    CGenericIconMenuGadget::Close();
}

void CLocationSelectorGadget::EmptyHanded() {
    // Without a replayed selection the user is still looking at a page of the selector and can
    // pick another entry, so nothing happens.
    if (iParams && iParams->iMenu.iReplayed) EndCancelled();
}

void CLocationSelectorGadget::ShowNoFix() {
    // A receiver that delivers positions but has no usable one gets the milder, short message;
    // otherwise the text about poor reception is shown.
    if (DeliversPositions()) FlashTextById(Text("StrErrNoLocFound"), KFlashShort);
    else FlashTextById(Text("StrErrPoorGpsLong"), KFlashError);
}

// ---- Dispatch --------------------------------------------------------------------------------------------

void CLocationSelectorGadget::OpenAddressPicker(int32_t aCommand, int32_t aKind) {
    // One picker record serves several entries, so the outcome of the previous use has to be
    // cleared before opening. The command passed to OpenGadget comes back as the code of
    // ChildResult, which is how the entries sharing this record are told apart. The kind stays in
    // the record afterwards, and OpenPoiSearch reads it.
    iAddressPicker.Reset(0);
    iAddressPicker.ClearOutcome();
    iAddressPicker.iTitle = iParams->iTitleTextId;
    iAddressPicker.iKind = aKind;
    OpenGadget(KGadgetAddressPicker, &iAddressPicker, aCommand);
}

// The four correction commands differ in where the map starts; the rest of the record is filled
// alike. ChildResult handles their results in one branch as well.
void CLocationSelectorGadget::OpenMapBrowserForCorrection(int32_t aCommand) {
    TParamsLocationSelector& r = *iParams;
    // The browser in pick mode, snapped to the roads: Done hands back the
    // street (or, through the first pass-through word, what that word asks
    // for) in the record.
    iMapBrowser.Reset();
    iMapBrowser.iReturnLocation = 1;
    iMapBrowser.iRequireMapLocation = r.iNeedMapLocation;
    iMapBrowser.iCommandCode = aCommand;
    iMapBrowser.iPickMode = 1;
    iMapBrowser.iSnapToRoad = 1;
    // With this flag off, the centre and scale stay as the browser record's Reset left them,
    // whichever command was chosen.
    if (r.iCentreStreetCorrection) {
        constexpr int32_t KZoomStreet = 6;  // level units
        CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
        switch (aCommand) {
            case KCommandCorrectNearYou:
                // Without a tracker the centre is not set, but the street scale still is.
                if (tracker) tracker->GetPosition(iMapBrowser.iCentre);
                iMapBrowser.iScale = KZoomStreet;
                break;
            case KCommandCorrectNearHome:
                iMapBrowser.iCentre = TPoint(SettingsWord(KWordHomeX), SettingsWord(KWordHomeY));
                iMapBrowser.iScale = KZoomStreet;
                break;
            case KCommandCorrectFound:
                // Relies on the address picker's record still holding the address just found by
                // name, so that record must not be reset between the picker's return and this
                // point.
                iMapBrowser.iCentre = iAddressPicker.iLocation.iPoint;
                iMapBrowser.iLocation = iAddressPicker.iLocation;
                iMapBrowser.iScale = KZoomStreet;
                break;
            case KCommandCorrectOnMap:
                // Starts from the location the caller passed in, if there is one. iUseEnteredPoint
                // chooses between the point as entered and the point it was resolved to.
                if (r.iLocation.iKind != ELocationEmpty) {
                    iMapBrowser.iCentre = r.iUseEnteredPoint ? r.iLocation.iEntered : r.iLocation.iPoint;
                    iMapBrowser.iLocation = r.iLocation;
                    iMapBrowser.iScale = KZoomStreet;
                }
                break;
            default: break;
        }
    }
    const bool streetOnly = r.iAddressKindOverride == -1 || r.iAddressKindOverride == EAddressStreetOnly;
    // The four pass-through words are the browser's purpose, its variant,
    // the segment mode and the back button's text.
    iMapBrowser.iPurpose = r.iMapBrowserWord1 != -1 ? r.iMapBrowserWord1 : streetOnly ? EPickStreet : EPickPoint;
    iMapBrowser.iSubPurpose = r.iMapBrowserWord2;
    iMapBrowser.iSegmentMode = r.iMapBrowserWord3;
    iMapBrowser.iBackTextId = r.iMapBrowserWord4;
    iMapBrowser.iSelectorOption = r.iAddressMode;
    iMapBrowser.iTitleTextId = r.iTitleTextId;
    iMapBrowser.iPoiPhone = r.iResultText;
    OpenGadget(KGadgetMapBrowser, &iMapBrowser, aCommand);
}

// Reached from Dispatch for the four searches, and from ChildResult once a city has been chosen.
// The city case arrives as KCommandPoiNearYou, so the command alone does not tell what to search
// around.
void CLocationSelectorGadget::OpenPoiSearch(int32_t aCommand) {
    TParamsLocationSelector& r = *iParams;
    if (r.iPoiCounter) ++*r.iPoiCounter;
    if ((aCommand == KCommandPoiNearDestination || aCommand == KCommandPoiOnRoute) && !HasValidRoute())
        FlashTextById(Text("StrNoPoiFound"), KFlashShort);
    // With no categories there would be nothing to list, so the selector stays on its page and the
    // search record is left untouched.
    if (PoiTypeCount() == 0) {
        FlashTextById(Text("StrNoPoiFound"), KFlashShort);
        return;
    }
    iPoi.Reset();
    iPoi.iTitle = r.iTitleTextId;
    iPoi.iOpenResults = 1;
    iPoi.iToggleMode = 0;
    iPoi.iFilterBits = r.iPoiCategoryFilter;
    iPoi.iOptionWords[2] = r.iNeedMapLocation;
    iPoi.iPhoneOutput = r.iResultText;
    // 1 stands for a search around the vehicle, 2 for one along the route, 0 for the rest. The
    // picker's kind is tested too because a city search carries the near-you command: with kind
    // EAddressPoiCity the word becomes 0.
    iPoi.iOptionWords[3] = aCommand == KCommandPoiNearYou && iAddressPicker.iKind != EAddressPoiCity ? 1
                           : aCommand == KCommandPoiOnRoute                                         ? 2
                                                                                                    : 0;
    iPoi.iOptionBits |= 1;
    iPoi.iSearch.iAction = 0;
    iPoi.iSearch.iNameIndexOption = 0;
    // The search on the route runs along it once a route is planned.
    iPoi.iSearch.iAllowRoute = 1;
    // Both phone variants set the same option word, but just iPoiCall also sets the search action
    // to 1. This has to follow the defaults above, which set the action to 0.
    if (r.iPoiPhoneOption || r.iPoiCall) {
        iPoi.iOptionWords[1] = 1;
        iPoi.iOptionWords[0] = 0;
        iPoi.iSearch.iAction = r.iPoiCall ? 1 : 0;
    }
    CGameSettings* settings = GetSettings();
    TLocation centre;
    // Each case sets the kind of reference and tries to fill the centre. A centre that cannot be
    // had stays empty and is dealt with after the switch.
    switch (aCommand) {
        case KCommandPoiNearHome:
            iPoi.iSearch.iReferenceKind = 2;
            if (settings) centre = settings->iHome;
            break;
        case KCommandPoiNearDestination:
            iPoi.iSearch.iReferenceKind = 3;
            if (settings && settings->iRecentDestinations.Count() > 0) centre = *settings->iRecentDestinations.Get(0);
            break;
        case KCommandPoiOnRoute:
            iPoi.iSearch.iReferenceKind = 4;
            if (HasValidPosition() && iEnvironment) iEnvironment->GetCurrentLocation(centre);
            break;
        default:
            // The picker's kind and location are what is left of the city choice. ChildResult
            // changes the kind when that choice is cancelled, so that a later near-you search does
            // not land here with an old city.
            if (iAddressPicker.iKind == EAddressPoiCity && iAddressPicker.iLocation.iKind != ELocationEmpty) {
                iPoi.iSearch.iReferenceKind = 1;
                iPoi.iSearch.iNameIndexOption = 1;
                centre = iAddressPicker.iLocation;
            } else {
                iPoi.iSearch.iReferenceKind = 5;
                if (HasValidPosition() && iEnvironment) iEnvironment->GetCurrentLocation(centre);
            }
            break;
    }
    // The message tells the user that the wanted centre is missing, yet the search goes on around
    // a substitute. The reference kind keeps the value set above.
    if (centre.iKind == ELocationEmpty) {
        ShowNoFix();
        // Home, the first favourite, the last destination or the first
        // recent address stand in for the missing centre.
        if (settings && HasHome()) centre = settings->iHome;
        else if (settings && settings->iFavourites.Count() > 0) centre = *settings->iFavourites.Get(0);
        else if (settings && settings->iRecentDestinations.Count() > 0) centre = *settings->iRecentDestinations.Get(0);
        else if (settings && settings->iRecentAddresses.Count() > 0) centre = *settings->iRecentAddresses.Get(0);
        // No substitute either: the message is already on screen and the selector stays open.
        if (centre.iKind == ELocationEmpty) return;
    }
    iPoi.iSearch.iReference = centre;
    // A caller that switched the list off gets the centre itself as the chosen location, and no
    // search screen is opened.
    if (r.iOpenPoiList) OpenGadget(KGadgetPoiQuickMenu, &iPoi, aCommand);
    else Finish(centre);
}

// Both steps use one input record and this one function: KCommandCoordinates asks for the
// latitude, another command for the longitude. CoordinateResult links them.
void CLocationSelectorGadget::OpenCoordinateEntry(int32_t aCommand) {
    const bool latitude = aCommand == KCommandCoordinates;
    iCoordinateEntry.Reset(1);
    iCoordinateEntry.iMessageText = Text(latitude ? "StrDetailLatitude" : "StrDetailLongitude");
    iCoordinateEntry.iBrowserFlags = latitude ? KLatitudeFlags : KLongitudeFlags;
    CGameSettings* settings = GetSettings();
    // The field is prefilled from the settings. CoordinateResult stores the typed or corrected
    // text there before it reopens the entry, so the user continues from that text.
    Tdes* kept = settings ? settings->Text(latitude ? KWordLatitudeText : KWordLongitudeText) : nullptr;
    Tbuf<KCoordinateLength> text;
    if (kept) text.Copy(*kept);
    iCoordinateEntry.SetTextInput(1, text.PtrZ(), KCoordinateLength);
    OpenGadget(KGadgetInput, &iCoordinateEntry, aCommand);
}

// Decides from the structure alone and opens nothing. The result is either a command or the page
// number 11; the commands lie above 200000, so the caller can tell them apart by one comparison.
int32_t ChoosePostcodeEntry(const TPostcodeChoice& aChoice) {
    using C = CLocationSelectorGadget;
    const int32_t netherlands = aChoice.iFiles[0], britain = aChoice.iFiles[1], singapore = aChoice.iFiles[2];
    // With several maps installed, the country of the current map decides, and neither the test
    // points nor the position count. "NLD" with its file present gives KCommandNetherlands; "NLD"
    // without it ends at the picker's postcode entry.
    if (aChoice.iInstalledMaps >= 2) {
        const std::string country(aChoice.iCountry);
        if (country == "NLD" && netherlands) return C::KCommandNetherlands;
        if (country == "GBR" && britain) return C::KCommandBritain;
        if (country == "SGP" && singapore) return C::KCommandSingapore;
        // Ireland needs no file, unlike the three countries above, because its codes are not read
        // from a postcode path.
        if (country == "IRL") return C::KCommandIreland;
        return C::KCommandPostcodeAddress;
    }
    if (aChoice.iHasDutchPoint && aChoice.iHasBritishPoint && netherlands && britain) {
        // One map of both countries: where the vehicle is decides.
        const TPoint& here = aChoice.iPosition;
        // A position of 0, 0 is taken as unknown, so the user is asked for the country.
        if (here.x == 0 && here.y == 0) return C::KPagePostcodeCountry;
        if (KBritishBox.Holds(here)) return C::KCommandBritain;
        if (KDutchBox.Holds(here)) return C::KCommandNetherlands;
        if (KSingaporeBox.Holds(here)) return C::KCommandSingapore;
        return C::KPagePostcodeCountry;
    }
    // A map holding one country's point, or lacking one of the two files. A country whose file is
    // missing is passed over, and the last resort is the address picker.
    if (aChoice.iHasDutchPoint && netherlands) return C::KCommandNetherlands;
    if (aChoice.iHasBritishPoint && britain) return C::KCommandBritain;
    if (aChoice.iHasSingaporePoint && singapore) return C::KCommandSingapore;
    return C::KCommandPostcodeAddress;
}

void CLocationSelectorGadget::ChoosePostcodeCountry() {
    TPostcodeChoice choice;
    choice.iInstalledMaps = InstalledMapCount(iEnvironment);
    CurrentMapCountry(iEnvironment, choice.iCountry);
    choice.iFiles[0] = WellKnownFileExists(PostcodeFileNumber(EPostcodeNetherlands));
    choice.iFiles[1] = WellKnownFileExists(PostcodeFileNumber(EPostcodeBritain));
    choice.iFiles[2] = WellKnownFileExists(PostcodeFileNumber(EPostcodeSingapore));
    choice.iHasDutchPoint = IsInsideOpenMap(iEnvironment, KDutchPoint);
    choice.iHasBritishPoint = IsInsideOpenMap(iEnvironment, KBritishPoint);
    choice.iHasSingaporePoint = IsInsideOpenMap(iEnvironment, KSingaporePoint);
    // Without a tracker the position stays 0, 0, which ChoosePostcodeEntry treats as unknown.
    if (CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr)
        tracker->GetPosition(choice.iPosition);
    const int32_t entry = ChoosePostcodeEntry(choice);
    // The page number must go to SetPage, since Dispatch has no case for it. The commands that can
    // come back do not include KCommandPostcode, so this call cannot lead back here.
    if (entry == KPagePostcodeCountry) SetPage(KPagePostcodeCountry);
    else Dispatch(entry);
}

// Prepares the browser's record, then hands over to KCommandPostcodeBrowser, which checks the file
// and opens the browser. The record must be complete by then, because that step reads the path and
// the country text.
void CLocationSelectorGadget::OpenPostcodeBrowser(int32_t aCommand) {
    iPostcodes.Reset();
    switch (aCommand) {
        case KCommandNetherlands: iPostcodes.iCountryText = Text("StrNetherlands"); break;
        case KCommandBritain: iPostcodes.iCountryText = Text("StrUk"); break;
        case KCommandSingapore: iPostcodes.iCountryText = Text("StrSingapore"); break;
        default: iPostcodes.iCountryText = Text("StrIreland"); break;
    }
    const int32_t mode = aCommand == KCommandNetherlands ? EPostcodeNetherlands
                         : aCommand == KCommandBritain   ? EPostcodeBritain
                         : aCommand == KCommandSingapore ? EPostcodeSingapore
                                                         : EPostcodeIreland;
    // For Ireland the path stays empty after the Reset. IsIreland recognises the country by its
    // text id instead, and so the missing file is accepted.
    if (mode != EPostcodeIreland) iPostcodes.iPath.Copy(CFileManager::GetFilePath(PostcodeFileNumber(mode)));
    Dispatch(KCommandPostcodeBrowser);
}

// The search is centred on the location in the caller's record, so whoever leads here has to set
// it first. Reset clears the outcome flags, which keeps ChildResult from acting on those of an
// earlier search.
void CLocationSelectorGadget::OpenLocalSearch() {
    TParamsLocationSelector& r = *iParams;
    iLocalSearch.Reset(0);
    iLocalSearch.iTitle = Text("StrPlimseySearchGadgetTitle");
    iLocalSearch.iInputFlags = 0x20000000;
    iLocalSearch.iCentre = r.iLocation.iPoint;
    // After a choice of city, its name becomes the initial search text.
    if (r.iCityToLocalSearch) iLocalSearch.iText.Copy(r.iLocation.iCity);
    iLocalSearch.iNavigateTo = r.iTitleTextId == Text("StrMenuNavigateTo") ? 1 : 0;
    iLocalSearch.iSelector = iParams;
    OpenGadget(KGadgetLocalSearch, &iLocalSearch, KCommandLocalSearch);
}

// Called for a chosen entry and also by the flows themselves to move on to their next step.
// Opening a screen does not yield a result here; it arrives later in ChildResult under the command
// passed on.
void CLocationSelectorGadget::Dispatch(int32_t aCommand) {
    if (!iParams) return;
    TParamsLocationSelector& r = *iParams;
    const int32_t streetOnly = r.iAddressMode == 2;
    switch (aCommand) {
        case KCommandCorrectByName:
            // The caller's explicit kind comes first, then the street-only mode, then street with
            // number. With an override set, an address mode of 2 has no effect here.
            OpenAddressPicker(aCommand, r.iAddressKindOverride != -1 ? r.iAddressKindOverride
                                        : streetOnly                 ? EAddressStreetOnly
                                                                     : EAddressStreetAndNumber);
            break;
        case KCommandCorrectOnMap:
        case KCommandCorrectNearYou:
        case KCommandCorrectNearHome:
        case KCommandCorrectFound: OpenMapBrowserForCorrection(aCommand); break;
        case KCommandFavourite: {
            CGameSettings* settings = GetSettings();
            const int32_t frequent = FrequentDestinationCount();
            CGadgetController* controller = Controller();
            // The frequent-destinations task replaces the plain list if the feature, the settings
            // and the caller all allow it and there is something to show. The history test keeps
            // the task from being opened again from a selector that was itself opened within it.
            if (IsFeatureEnabled(KFeatureFrequentDestinations) && !r.iNoFavourite && settings &&
                !(controller && controller->IsInHistory(KGadgetFrequentDestinations)) &&
                (*settings)[KWordFrequentMode] == 2 && (*settings)[KWordFrequentEnabled] && frequent > 0 &&
                !r.iNoFrequentDestinations) {
                Tbuf<64> home(GetText(Text("StrDestHome")));
                // If the single frequent destination is home and there are no favourites, the task
                // is skipped. The flag is set in the caller's record, so it holds until that
                // record is reset.
                if (frequent == 1 && FavouriteCount() == 0 && FindFrequentDestination(*settings, home) >= 0)
                    r.iNoFrequentDestinations = 1;
                if (!r.iNoFrequentDestinations) {
                    iFrequent.Reset(0);
                    iFrequent.iKind = 4;
                    iFrequent.iTitle = r.iTitleTextId;
                    // Both lists return under KCommandFavourite; this flag tells FavouritesResult
                    // which of the two records holds the result, so it must be set on both paths.
                    iFromFrequentTask = 1;
                    OpenGadget(KGadgetFrequentDestinations, &iFrequent, aCommand);
                    break;
                }
            }
            iFromFrequentTask = 0;
            iFavourites.Reset();
            iFavourites.iTitle = r.iTitleTextId;
            iFavourites.iBrowseMode = 10;
            iFavourites.iSelectorWord = r.iBackOnListCancel;
            iFavourites.iFlags |= 1;
            iFavourites.iHideFrequent =
                IsFeatureEnabled(KFeatureFrequentDestinations) && frequent > 0 && r.iListShowsFrequent ? 1 : 0;
            OpenGadget(KGadgetFavourites, &iFavourites, aCommand);
            break;
        }
        case KCommandRecent:
            iRecents.Reset();
            iRecents.iTitle = r.iTitleTextId;
            iRecents.iBrowseMode = 10;
            OpenGadget(KGadgetRecents, &iRecents, aCommand);
            break;
        case KCommandAddress: OpenAddressPicker(aCommand, streetOnly ? EAddressStreetOnly : EAddressStreetAndNumber); break;
        case KCommandCityCentre: OpenAddressPicker(aCommand, EAddressCityCentre); break;
        case KCommandCrossing: OpenAddressPicker(aCommand, EAddressCrossing); break;
        case KCommandAddressKind3: OpenAddressPicker(aCommand, EAddressKind3); break;
        case KCommandPostcodeAddress: OpenAddressPicker(aCommand, EAddressPostcode); break;
        // First of two steps: the city is picked here, and ChildResult then starts the search for
        // points of interest around it.
        case KCommandPoiInCity:
            if (r.iPoiCounter) ++*r.iPoiCounter;
            OpenAddressPicker(aCommand, EAddressPoiCity);
            break;
        // The same picker kind as the city-centre entry, but a code of its own, so that the result
        // leads to a local search and a cancelled choice returns to the local-search page.
        case KCommandSearchInCity: OpenAddressPicker(aCommand, EAddressCityCentre); break;
        case KCommandPostcode: ChoosePostcodeCountry(); break;
        case KCommandNetherlands:
        case KCommandBritain:
        case KCommandSingapore:
        case KCommandIreland: OpenPostcodeBrowser(aCommand); break;
        case KCommandPostcodeBrowser: {
            // If the file is missing for a country other than Ireland, the address picker's
            // postcode entry takes over, so the user can still enter a postcode.
            const bool exists = iPostcodes.iPath.Length() > 0 && FileExistsCached(iPostcodes.iPath);
            if (exists || iPostcodes.IsIreland()) {
                iPostcodes.iBrowseMode = 10;
                iPostcodes.iBackText = Text("StrBack");
                OpenGadget(KGadgetPostcodes, &iPostcodes, aCommand);
            } else {
                Dispatch(KCommandPostcodeAddress);
            }
            break;
        }
        case KCommandMapPoint:
            // A plain pick on the map: unlike the corrections, it sets no pick mode, no snapping
            // to roads and no starting centre.
            iMapBrowser.Reset();
            iMapBrowser.iReturnLocation = 1;
            iMapBrowser.iTitleTextId = r.iTitleTextId;
            iMapBrowser.iRequireMapLocation = r.iNeedMapLocation;
            iMapBrowser.iPoiPhone = r.iResultText;
            iMapBrowser.iCommandCode = aCommand;
            OpenGadget(KGadgetMapBrowser, &iMapBrowser, aCommand);
            break;
        case KCommandCoordinates:
        case KCommandLongitude: OpenCoordinateEntry(aCommand); break;
        case KCommandPoiNearYou:
        case KCommandPoiNearDestination:
        case KCommandPoiOnRoute:
        case KCommandPoiNearHome: OpenPoiSearch(aCommand); break;
        case KCommandSearchNearYou: {
            TLocation here;
            // Without a current location nothing opens and the record keeps its old location.
            if (!iEnvironment || !iEnvironment->GetCurrentLocation(here)) break;
            r.iLocation = here;
            OpenLocalSearch();
            break;
        }
        case KCommandSearchNearDestination: {
            CGameSettings* settings = GetSettings();
            // The first recent destination stands for the destination of the route, which is why a
            // valid route is required and the list must not be empty.
            if (!HasValidRoute() || !settings || settings->iRecentDestinations.Count() == 0) break;
            r.iLocation = *settings->iRecentDestinations.Get(0);
            OpenLocalSearch();
            break;
        }
        case KCommandLocalSearch: OpenLocalSearch(); break;
        case KCommandSearch:
            // From here on, Finish starts a local search instead of closing. Without consent the
            // mode stays off and the privacy screen opens instead.
            if (SettingsWord(KWordPrivacyConsent)) {
                if (r.iSearchMarker) *r.iSearchMarker = 0;
                iLocalSearchMode = 1;
                SetPage(KPageLocalSearch);
            } else {
                OpenGadget(KGadgetPrivacy, nullptr, KResultRelayout);
            }
            break;
        case KCommandMapChooser: OpenGadget(KGadgetMapChooser, nullptr, KResultRelayout); break;
        // The last local-search result and the last point of interest are
        // kept by their own subsystems; without them there is nothing to
        // take again.
        default: break;
    }
}

// ---- ChildResult ----------------------------------------------------------------------------------------

void CLocationSelectorGadget::FavouritesResult() {
    TParamsLocationSelector& r = *iParams;
    if (iFromFrequentTask) {
        // An empty location counts as no result too. Unlike the favourites list below, this path
        // ends the selector even when the selection was not replayed.
        if (iFrequent.iNoResult || iFrequent.iLocation.iKind == ELocationEmpty) {
            if (r.iBackOnListCancel) OnBack();
            else EndCancelled();
            return;
        }
        Finish(iFrequent.iLocation);
        return;
    }
    // A negative index means the list was left without a choice.
    if (iFavourites.iChosenIndex < 0) {
        if (r.iBackOnListCancel) OnBack();
        else EmptyHanded();
        return;
    }
    const TLocation& favourite = iFavourites.iLocation;
    // Beyond a resolved kind, one of the two points has to lie in the open map; either the entered
    // or the resolved one will do. A favourite on another map fails both tests and ends the
    // selector as cancelled, with a message.
    if (IsResolvedKind(favourite.iKind) &&
        (IsInsideOpenMap(iEnvironment, favourite.iEntered) || IsInsideOpenMap(iEnvironment, favourite.iPoint))) {
        Finish(favourite);
        return;
    }
    FlashTextById(Text("StrErrNoLocNearPosFound"), KFlashShort);
    EndCancelled();
}

// Handles both steps. A valid latitude opens the longitude entry, and a valid longitude completes
// the pair and is resolved into a location.
void CLocationSelectorGadget::CoordinateResult(int32_t aCode) {
    TParamsLocationSelector& r = *iParams;
    const bool latitude = aCode == KCommandCoordinates;
    ClearFlashMessage();
    if (iCoordinateEntry.iCancelled) {
        // Cancelling the longitude goes one step back to the latitude; cancelling the latitude
        // returns to the selector's page.
        if (!latitude) OpenCoordinateEntry(KCommandCoordinates);
        return;
    }
    CGameSettings* settings = GetSettings();
    if (Tdes* kept = settings ? settings->Text(latitude ? KWordLatitudeText : KWordLongitudeText) : nullptr) {
        // Stored before the value is checked, so even a rejected entry reaches the settings. The
        // range check below then overwrites it with a corrected text.
        kept->Copy(iCoordinateEntry.iText);
        if (kept->Length() > KCoordinateLength - 1) kept->SetLength(KCoordinateLength - 1);
    }
    Tbuf<2 * TParamsGenericInputGadget::KMaxText + 4> typed(iCoordinateEntry.iText);
    const char* cursor = typed.PtrZ();
    const int32_t value = ParseCoordinate(cursor);
    // The open map's rectangle, widened to whole tenths of a degree.
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    // Without a map the limits are the whole world: 180 degrees east and west, 90 north and south.
    const TRect bounds = map ? map->MapBounds() : TRect(-18000000, -9000000, 18000000, 9000000);
    // Taking the smaller and the larger edge makes this independent of which way the rectangle's
    // top and bottom run. Edges of 241562 and 733333 give the limits 240000 and 740000.
    const int32_t low = RoundDown(latitude ? std::min(bounds.top, bounds.bottom) : std::min(bounds.left, bounds.right));
    const int32_t high = RoundUp(latitude ? std::max(bounds.top, bounds.bottom) : std::max(bounds.left, bounds.right));
    if (value < low || value > high) {
        // The nearest permitted value replaces the kept text, and the same step opens again
        // showing it. With an upper limit of 5400000, a typed latitude of 60 degrees (6000000)
        // becomes 5400000, packed as 54000000.
        const int32_t clamped = std::clamp(value, low, high);
        CGeoData text(SettingsWord(KWordCoordinateFormat), latitude ? CGeoData::ELatitude : CGeoData::ELongitude);
        text.SetValue(PackedDegrees(clamped));
        Tbuf<KCoordinateLength> written(text.FormatDefault());
        if (settings) {
            if (Tdes* kept = settings->Text(latitude ? KWordLatitudeText : KWordLongitudeText)) kept->Copy(written);
        }
        FlashTextById(Text("StrErrNoLocNearPosFound"), KFlashShort);
        OpenCoordinateEntry(aCode);
        return;
    }
    if (latitude) {
        // Half of the point is kept in the member while the second entry is open; iEntered is not
        // a usable pair until the longitude has been accepted too.
        iEntered.y = value;
        OpenCoordinateEntry(KCommandLongitude);
        return;
    }
    iEntered.x = value;
    TLocation place;
    bool resolved = iEnvironment && iEnvironment->ResolveLocation(place, iEntered, 1, 0, nullptr, 0, 0);
    // The lenient second attempt is left out when the caller needs a point on the road map.
    if (!resolved && !r.iNeedMapLocation && iEnvironment)
        resolved = iEnvironment->ResolveLocation(place, iEntered, 1, KResolveRaw, nullptr, KResolveReach, 0);
    if (resolved) {
        // A name found while resolving is kept; the general word for coordinates just fills an
        // empty title.
        if (place.iTitle.Length() == 0) place.iTitle.CopyZ(GetText(Text("StrCOORDINATES")));
        Finish(place);
        return;
    }
    FlashTextById(Text("StrErrNoLocNearPosFound"), KFlashShort);
    // A caller that already had a location keeps it, and the selector stays open with the message.
    if (r.iLocation.iKind != ELocationEmpty) return;
    if (r.iNeedMapLocation) return;
    // Last resort: the typed point is returned unresolved, under the general title. This is
    // reached if the record held no location and the caller does not insist on the road map.
    TLocation raw;
    raw.SetPosition(iEntered, 1, nullptr);
    raw.iTitle.CopyZ(GetText(Text("StrCOORDINATES")));
    Finish(raw);
}

// Takes a postcode from the browser or from the address picker, finds the place at its point and,
// where the street has numbers, asks for one. PostcodeHouseNumberResult completes that case.
void CLocationSelectorGadget::PostcodeResult(int32_t aCode) {
    TParamsLocationSelector& r = *iParams;
    TPoint point;
    bool ireland = false;
    if (aCode == KCommandPostcodeBrowser) {
        // The user asked for another country, so the choice starts again and the point in the
        // record is not used.
        if (iPostcodes.iCountryChanged) {
            Dispatch(KCommandPostcode);
            return;
        }
        point = iPostcodes.iChosen;
        ireland = iPostcodes.IsIreland();
    } else {
        // A full postcode typed in the city list (kind 0, its point).
        point = iAddressPicker.iLocation.iPoint;
        ireland = iAddressPicker.iCodeResolved != 0;
    }
    // 0, 0 is the reset value of the browser's point and means that no postcode was chosen.
    if (point.x == 0 && point.y == 0) {
        if (r.SubPagesClose()) OnBack();
        else EmptyHanded();
        return;
    }
    TLocation place;
    if (!iEnvironment || !iEnvironment->ResolveLocation(place, point, 1, 3, nullptr, 0, 0)) {
        FlashTextById(Text("StrErrNoLocNearPosFound"), KFlashShort);
        return;
    }
    Tbuf<256> name(place.iTitle.Length() > 0 ? static_cast<const Tdes&>(place.iTitle) : static_cast<const Tdes&>(place.iName));
    ShowFlashMessage(name.PtrZ(), KFlashShort);
    const bool singapore =
        IsInsideOpenMap(iEnvironment, KSingaporePoint) && WellKnownFileExists(PostcodeFileNumber(EPostcodeSingapore));
    int32_t lowest = 0, highest = 0;
    bool numbers = false;
    // Postcodes in Singapore and Ireland finish without a house number. Singapore is judged by the
    // open map and its file, Ireland by the record the postcode came from.
    if (!singapore && !ireland) {
        CNameFinder* finder = iEnvironment->GetNameFinder();
        numbers = finder && finder->HouseNumberRange(place, lowest, highest) == 1;
    }
    CGameSettings* settings = GetSettings();
    if (!numbers) {
        // A place without a city is not added to the recent addresses, though it is still returned
        // to the caller.
        if (place.iCityId >= 0 && settings) settings->iRecentAddresses.Add(place);
        // The message is kept for the countries where a number would have been asked for.
        if (!singapore && !ireland) FlashTextById(Text("StrNoHousenumbers"), KFlashShort);
        Finish(place);
        return;
    }
    ShowFlashMessage(name.PtrZ(), KFlashLong);
    // The local variable is gone by the time the number entry returns, so the place has to be kept
    // in the member.
    iPostcodeLocation = place;
    // The result function tests the same feature to decide which record to read, so the two tests
    // have to stay in step.
    if (IsFeatureEnabled(KFeatureAlphaNumericHouseNumbers)) {
        iAddressPicker.iLocation = place;
        iAddressPicker.iCrossingOffer = 0;
        OpenGadget(KGadgetHouseNumber, &iAddressPicker, KCommandPostcodeHouseNumber);
        return;
    }
    iPostcodeNumberEntry.Reset(1);
    iPostcodeNumberEntry.iMessageText = Text("StrAskHousenr");
    iPostcodeNumberEntry.SetNumberInput(lowest, highest, 0);
    iPostcodeNumberEntry.SetLengths(0, KPostcodeNumberDigits);
    iPostcodeNumberEntry.iText.SetLength(0);
    iPostcodeNumberEntry.iMinValue = 0;
    OpenGadget(KGadgetInput, &iPostcodeNumberEntry, KCommandPostcodeHouseNumber);
}

void CLocationSelectorGadget::PostcodeHouseNumberResult() {
    TParamsLocationSelector& r = *iParams;
    CGameSettings* settings = GetSettings();
    if (IsFeatureEnabled(KFeatureAlphaNumericHouseNumbers)) {
        // Leaving the screen without a number goes back a page instead of returning the bare
        // street.
        if (!iAddressPicker.iHouseNumberChosen) {
            OnBack();
            return;
        }
        TLocation place = iAddressPicker.iLocation;
        // If a crossing was chosen instead of a number, a house number still in the location would
        // be wrong for it.
        if (iAddressPicker.iCrossingChosen) place.ClearHouseNumber();
        r.iAddressPickerDone = 1;
        if (place.iCityId >= 0 && settings) settings->iRecentAddresses.Add(place);
        Finish(place);
        return;
    }
    if (iPostcodeNumberEntry.iCancelled) {
        if (r.SubPagesClose()) OnBack();
        return;
    }
    // An empty field counts as 0, which below means "no number wanted".
    const int32_t number = iPostcodeNumberEntry.iText.Length() > 0 ? iPostcodeNumberEntry.GetNumber() : 0;
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    // The postcode's own place is a valid answer, so it is returned as it is when no number was
    // given or there is no map to look it up in.
    if (number <= 0 || !map) {
        Finish(iPostcodeLocation);
        return;
    }
    Tbuf<16> typed;
    typed.Num(number);
    CSimpleArray<THouseNumber> found(16);
    map->FindStreetHouseNumbers(iPostcodeLocation, typed, found, 0);
    for (int32_t i = 0; i < found.Count(); ++i) {
        // The lookup goes by text, so each find is compared as a number before it is accepted.
        if (found[i].ParseNumber() != number) continue;
        TLocation place = iPostcodeLocation;
        // A nonzero result means the number could not be applied. The loop ends and the user is
        // asked again, as if nothing had been found.
        if (map->ApplyHouseNumber(place, found[i], 1) != 0) break;
        // Formatted after the number has been applied and before the place is stored and returned.
        place.GetFormattedName(SettingsWord(KWordAddressOrder) != 0, true);
        if (place.iCityId >= 0 && settings) settings->iRecentAddresses.Add(place);
        Finish(place);
        return;
    }
    // Not in the street: the range found, and the entry again.
    Tbuf<256> message(GetText(Text("StrNoMatchesFound")));
    // The exclamation mark would otherwise stand in the middle of the message: "Text!" with the
    // limits 0 and 98 becomes "Text 0-98".
    if (message.Length() > 0 && message.CharAt(message.Length() - 1) == '!') message.SetLength(message.Length() - 1);
    message.AppendChar(' ');
    message.AppendNum(iPostcodeNumberEntry.iMinValue);
    message.AppendChar('-');
    message.AppendNum(iPostcodeNumberEntry.iMaxValue);
    ShowFlashMessage(message.PtrZ(), KFlashShort);
    // Just the text is cleared. The record is not reset, so the question and the limits still
    // apply when it opens again.
    iPostcodeNumberEntry.iText.SetLength(0);
    OpenGadget(KGadgetInput, &iPostcodeNumberEntry, KCommandPostcodeHouseNumber);
}

// Receives the code a screen was opened with and reads the matching record. A branch either
// finishes, cancels, opens the next step or returns without closing, which leaves the selector
// open for another choice.
void CLocationSelectorGadget::ChildResult(int32_t aCode) {
    if (!iParams) return;
    TParamsLocationSelector& r = *iParams;
    // When the address entry was opened at once, the page behind it is not laid out or given the
    // focus.
    if (!r.iAddressAtOnce) {
        RestoreFocus();
        Layout();
    }
    switch (aCode) {
        case KCommandCorrectByName:
            if (!iAddressPicker.iResult) return;
            // An address found by name is next shown on the map for correction; a city centre is
            // accepted as it is.
            if (iAddressPicker.iKind != EAddressCityCentre) Dispatch(KCommandCorrectFound);
            else Finish(iAddressPicker.iLocation);
            return;
        case KCommandCorrectOnMap:
        case KCommandCorrectNearYou:
        case KCommandCorrectNearHome:
        case KCommandCorrectFound:
            // The tapped point is passed on even if no location came back with it.
            r.iMapBrowserPoint = iMapBrowser.iTapPoint;
            if (iMapBrowser.iReturnLocation) {
                const TLocation& place = iMapBrowser.iResult;
                if (place.iKind == ELocationEmpty) return;
                // A place without a node is not on the road map. It is ignored and the selector
                // stays open.
                if (r.iNeedMapLocation && !place.HasNode()) return;
                r.iMapBrowserKind = iMapBrowser.iScale;
                r.iMapBrowserResult = iMapBrowser.iResultSet;
                Finish(place);
                return;
            }
            // The next correction will again start centred, even if the caller had switched that
            // off for this one.
            r.iCentreStreetCorrection = 1;
            if (r.iLeaveOnEmptyMapResult) EndCancelled();
            return;
        case KCommandFavourite: FavouritesResult(); return;
        case KCommandRecent:
            if (iRecents.iChosenIndex < 0) {
                if (r.iBackOnListCancel) OnBack();
                else EmptyHanded();
                return;
            }
            Finish(iRecents.iLocation);
            return;
        case KCommandAddress:
            if (iAddressPicker.iResult) {
                // A result of kind position is a full postcode instead of an address, so it still
                // has to go through the house-number step.
                if (IsFeatureEnabled(KFeatureFullPostcodes) && iAddressPicker.iLocation.iKind == ELocationPosition) {
                    PostcodeResult(aCode);
                    return;
                }
                r.iAddressPickerDone = iAddressPicker.iDone;
                Finish(iAddressPicker.iLocation);
                return;
            }
            // The picker can be done without reporting a result and still hold the point of a
            // postcode; that is not a cancellation.
            if (IsFeatureEnabled(KFeatureFullPostcodes) && iAddressPicker.iLocation.iKind == ELocationPosition &&
                iAddressPicker.iDone) {
                PostcodeResult(aCode);
                return;
            }
            // The address entry was opened at once, so cancelling it ends the selector too.
            if (r.iAddressAtOnce) EndCancelled();
            else EmptyHanded();
            return;
        case KCommandCityCentre:
        case KCommandAddressKind3:
        case KCommandPostcodeAddress:
            // The postcode entry lets the user change the country; the choice of the postcode flow
            // is then made afresh.
            if (aCode == KCommandPostcodeAddress && iAddressPicker.iCountryChanged) {
                Dispatch(KCommandPostcode);
                return;
            }
            if (iAddressPicker.iResult) Finish(iAddressPicker.iLocation);
            else EmptyHanded();
            return;
        case KCommandCrossing:
            if (iAddressPicker.iResult) Finish(iAddressPicker.iLocation);
            return;
        case KCommandPoiInCity:
            if (!iAddressPicker.iResult) {
                // Clears the mark of a city search. Otherwise the next near-you search would take
                // the picker's location as its centre.
                iAddressPicker.iKind = EAddressStreetAndNumber;
                EmptyHanded();
                return;
            }
            r.iLocation = iAddressPicker.iLocation;
            OpenPoiSearch(KCommandPoiNearYou);
            return;
        case KCommandPoiNearYou:
        case KCommandPoiNearDestination:
        case KCommandPoiOnRoute:
        case KCommandPoiNearHome:
            // A usable choice needs a category, a row and a resolved place; if one is missing, it
            // counts as leaving without a choice.
            if (iPoi.iChosenCategory < 0 || iPoi.iSearch.iChosenRow < 0 ||
                iPoi.iSearch.iResult.iKind == ELocationEmpty) {
                EmptyHanded();
                return;
            }
            r.iChosenPoi = iPoi.iSearch.iChosenRow;
            r.PoiCategory() = iPoi.iChosenCategory;
            Finish(iPoi.iSearch.iResult);
            return;
        case KCommandMapPoint:
            // A point off the road map is dropped without a message when the caller needs one on
            // it.
            if (iMapBrowser.HasResult() && (!r.iNeedMapLocation || iMapBrowser.iResult.HasNode())) {
                Finish(iMapBrowser.iResult);
            }
            return;
        case KCommandCoordinates:
        case KCommandLongitude: CoordinateResult(aCode); return;
        case KCommandPostcodeBrowser: PostcodeResult(aCode); return;
        case KCommandPostcodeHouseNumber: PostcodeHouseNumberResult(); return;
        case KCommandFriend:
            if (iFriends.iChosenIndex >= 0) Finish(iFriends.iLocation);
            return;
        case KCommandSearchNearYou:
        case KCommandSearchNearDestination:
        case KCommandLastSearchResult:
        case KCommandLocalSearch:
            // The flags are tested in order of precedence: a chosen result closes the selector
            // even if another flag is set as well.
            if (iLocalSearch.iResultChosen) {
                Close();
            } else if (iLocalSearch.iOtherLocation) {
                // The mode has to be switched off before the main page is shown, or the next
                // location chosen would start a search instead of being returned.
                iLocalSearchMode = 0;
                SetPage(KPageMain);
            } else if (iLocalSearch.iSearchAgain) {
                iLocalSearch.iSearchAgain = 0;
                // Passes the record's own location, the case for which Finish makes a copy. In
                // local-search mode this opens the search again around the same place.
                Finish(r.iLocation);
            } else if (iLocalSearch.iEntryCancelled) {
                SetPage(KPageLocalSearch);
            } else {
                Close();
            }
            return;
        case KCommandSearchInCity:
            if (iAddressPicker.iResult) {
                // Set before Finish, because in local-search mode Finish opens the search straight
                // away and the city's name is copied into its text there.
                r.iCityToLocalSearch = 1;
                Finish(iAddressPicker.iLocation);
            } else {
                SetPage(KPageLocalSearch);
            }
            return;
        case KCommandAddFavourite:
            // Once the favourite is stored the selector is done; otherwise the user returns to the
            // actions for the search result.
            if (iFavAdder.iStored) Close();
            else SetPage(KPageLocalSearchAction);
            return;
        default: return;
    }
}
