// What the place screens share beyond DestinationCommon.h: the numbers of
// the screens they open and are, the settings words and features they read,
// the region in which road numbers of a point are drawn as shields, the
// save name rule of the itinerary files, and the device families.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

class CAnyGadget;
class CGameEnvironment;
class Tdes;

namespace places {

// ---- screens
constexpr int32_t KGadgetRouteSummary = 1;
constexpr int32_t KGadgetTutorial = 10;
constexpr int32_t KGadgetFileList = 13;
constexpr int32_t KGadgetQuery = 24;
constexpr int32_t KGadgetMaintainFavourite = 34;
constexpr int32_t KGadgetInstructionBrowser = 43;
constexpr int32_t KGadgetInstructionDetail = 44;
constexpr int32_t KGadgetPlanningType = 70;
constexpr int32_t KGadgetClassicPlanningType = 71;
constexpr int32_t KGadgetItinerary = 85;
constexpr int32_t KGadgetItineraryMenu = 86;
constexpr int32_t KGadgetPhoneMenu = 95;
constexpr int32_t KGadgetRouteStepper = 127;
constexpr int32_t KGadgetFavouriteStepper = 285;

// ---- device features
constexpr int32_t KFeaturePhone = 67;
constexpr int32_t KFeatureHandsFree = 66;
constexpr int32_t KFeatureRouteDisplay = 146;
constexpr int32_t KFeaturePoiDisplay = 147;
constexpr int32_t KFeatureFavouriteStepper = 211;
constexpr int32_t KFeaturePanelLayout = 212;
constexpr int32_t KFeatureWaitForPreview = 215;

// ---- settings words
constexpr int32_t KWordNight = 386;
constexpr int32_t KWordFlightMode = 390;
constexpr int32_t KWordHandsFree = 391;
constexpr int32_t KWordDayScheme = 395;
constexpr int32_t KWordNightScheme = 396;
constexpr int32_t KWordRoutePerspective = 659;
constexpr int32_t KWordLeftHanded = 675;
constexpr int32_t KWordClockFormat = 805;
constexpr int32_t KWordInstructionValue = 807;

// Device models of the phone builds (3000 to 3999), and the one that
// behaves as a touch device among them.
bool IsPhoneBuild(int32_t aModel);
constexpr int32_t KModelTouchPhone = 4001;
int32_t DeviceModel();

// The map region whose road-number shields a text at the point is drawn
// with: the region in North America, Australia and Taiwan, else 0 (plain
// text). 0 without a map.
int32_t ShieldRegion(CGameEnvironment* aEnvironment, const TPoint& aPoint);
// Whether the point lies in the United States or Canada.
int32_t IsInUsaOrCanada(const TPoint& aPoint);

// The save name of an itinerary: every character of code 32 or less and
// each of \ / & . , ? * " ; : > < % ^ = becomes "_".
void SanitiseFileName(Tdes& aText);

}  // namespace places
