// What the destination screens share: the numbers of the screens they open
// and are, the language texts they show (by name), the settings words and
// device features they read, and the few questions about the environment
// every one of them asks (how many maps are installed, whether the map
// chooser was shown already, whether a point lies on the open map).
#pragma once
#include <cstdint>

#include "app/environment/GadgetRecord.h"
#include "foundation/geometry/Geometry.h"

class CAnyGadget;
class CGameEnvironment;
class TLocation;

namespace destination {

// ---- screens
constexpr int32_t KGadgetInput = 35;
constexpr int32_t KGadgetFavourites = 25;
constexpr int32_t KGadgetMapBrowser = 26;
constexpr int32_t KGadgetSelector = 27;
constexpr int32_t KGadgetSelectorOfMapBrowser = 28;
constexpr int32_t KGadgetRecents = 33;
constexpr int32_t KGadgetCities = 36;
constexpr int32_t KGadgetStreets = 37;
constexpr int32_t KGadgetHouseNumber = 38;
constexpr int32_t KGadgetCrossings = 39;
constexpr int32_t KGadgetPoiQuickMenu = 40;
constexpr int32_t KGadgetMapChooser = 55;
constexpr int32_t KGadgetFriends = 87;
constexpr int32_t KGadgetTipBox = 110;
constexpr int32_t KGadgetCountryList = 123;
constexpr int32_t KGadgetPostcodes = 126;
constexpr int32_t KGadgetFavouriteAdder = 131;
constexpr int32_t KGadgetAddressPicker = 132;
constexpr int32_t KGadgetLocalSearch = 278;
constexpr int32_t KGadgetFrequentDestinations = 300;
constexpr int32_t KGadgetSelectorOfFrequent = 303;
constexpr int32_t KGadgetCalculator = 314;
constexpr int32_t KGadgetPrivacy = 324;
// The map chooser answers the screens that opened it with this code.
constexpr int32_t KResultMapChooser = 333333;

// ---- device features
constexpr int32_t KFeatureBuddies = 15;
constexpr int32_t KFeatureLocalSearch = 24;
constexpr int32_t KFeatureUserSkin = 153;
constexpr int32_t KFeatureAlphaNumericHouseNumbers = 161;
constexpr int32_t KFeatureFrequentDestinations = 164;
constexpr int32_t KFeatureHideGpsInformation = 177;
constexpr int32_t KFeatureInternalModem = 181;
constexpr int32_t KFeatureSimplePlanRoute = 233;
constexpr int32_t KFeatureStreetsWithCityCentre = 243;
constexpr int32_t KFeatureFullPostcodes = 260;

// ---- settings words
constexpr int32_t KWordLanguage = 2;
constexpr int32_t KWordSelectorCount = 357;
constexpr int32_t KWordFrequentMode = 358;
constexpr int32_t KWordLastStopX = 361;
constexpr int32_t KWordLastStopY = 362;
constexpr int32_t KWordSafetyLock = 658;
constexpr int32_t KWordAddressOrder = 872;
constexpr int32_t KWordCurrentMap = 931;
constexpr int32_t KWordAskForMap = 932;
constexpr int32_t KWordHomeSet = 933;
constexpr int32_t KWordHomeX = 938;
constexpr int32_t KWordHomeY = 939;
constexpr int32_t KWordTaiwanCityKept = 28844;
constexpr int32_t KWordTaiwanCity = 28845;
constexpr int32_t KWordFrequentEnabled = 39622;
constexpr int32_t KWordPrivacyConsent = 41917;
// The texts the coordinate entry keeps: the latitude and the longitude.
constexpr int32_t KWordLatitudeText = 855;
constexpr int32_t KWordLongitudeText = 861;

// ---- tips
constexpr int32_t KTipCities = 4;
constexpr int32_t KTipStreets = 5;
constexpr int32_t KTipSetHome = 18;

// Display codes of flash messages.
constexpr int32_t KFlashShort = 1500;
constexpr int32_t KFlashError = 1502;
constexpr int32_t KFlashLong = 5500;

// A language text's number by its name (-1 for a name without one).
int32_t Text(const char* aName);

// Opens a screen: 1, or 0 when no class was contributed for its number
// (the factory refused it and the opener stays current).
int32_t OpenScreen(CAnyGadget& aOpener, int32_t aNumber, TGadgetRecord aParameters, int32_t aCode);
// Opens the tip box with a tip when the environment allows it now.
void OfferTip(CAnyGadget& aOpener, int32_t aTip);

// The number of installed maps (the map lister's entries).
int32_t InstalledMapCount(CGameEnvironment* aEnvironment);
// The map chooser is offered once a run, by whichever screen comes first.
int32_t MapChooserShown();
void MarkMapChooserShown();
void ForgetMapChooserShown();  // a new run (and the tests)
// Whether the map chooser is due now: two or more maps installed, the
// settings ask for the map at the start, and it was not shown yet.
int32_t MapChooserDue(CGameEnvironment* aEnvironment);

// Whether a point lies inside the open map's rectangle (0 without a map).
int32_t IsInsideOpenMap(CGameEnvironment* aEnvironment, const TPoint& aPoint);
// The open map's three-letter country code (empty without a map).
void CurrentMapCountry(CGameEnvironment* aEnvironment, char aOut[4]);

}  // namespace destination
