/*
 * Registers the preference screens with the gadget factory by pairing a gadget number with a
 * function that builds the screen. AddPreferenceScreenClasses first runs two helpers that
 * contribute their own groups, then calls Add for one class after another, and finishes with a
 * separate install call. No screen is built here: Add hands over the address of New, and
 * construction happens when that function is called with an environment.
 */
#include "screens/preferences/CorrectionPreferences.h"
#include "screens/preferences/TemporaryCorrectionScreens.h"
#include "screens/preferences/PreferenceScreens.h"

#include "screens/preferences/Calculator.h"
#include "screens/preferences/GpsStatus.h"
#include "screens/preferences/LanguageChooser.h"
#include "screens/preferences/LanguageHotlist.h"
#include "screens/preferences/OptionScreen.h"
#include "screens/preferences/RouteTypeScreens.h"
#include "screens/preferences/SafetyScreens.h"
#include "screens/preferences/DeviceSettings.h"
#include "screens/preferences/DrivingBreakMenu.h"
#include "screens/preferences/Setters.h"
#include "screens/preferences/SliderPages.h"
#include "screens/preferences/StartScreen.h"
#include "screens/preferences/StatusScreens.h"
#include "screens/preferences/TripComputerScreen.h"
#include "screens/preferences/TripReportingScreens.h"
#include "ui/factory/GadgetFactory.h"

namespace {

// A template instance is a plain function without captured state, so its address can be stored as
// a factory entry. It takes the environment by reference and passes its address on, so a
// constructor reached this way gets a non-null pointer. The object comes from new and is returned
// raw; nothing here keeps or deletes it.
template <class T> CGadget* New(CGameEnvironment& aEnvironment) { return new T(&aEnvironment); }
// T must offer a static KGadgetNumber and a constructor that accepts a CGameEnvironment pointer,
// and must convert to CGadget. A class lacking one of these fails to compile at its Add line
// below. The number comes from the class itself, so this list needs no second table of numbers to
// be kept in step.
template <class T> void Add() { AddScreenClass(T::KGadgetNumber, &New<T>); }

}  // namespace

void AddPreferenceScreenClasses() {
    AddCorrectionPreferenceClasses();
    AddTemporaryCorrectionScreenClasses();
    Add<CMenuLanguageHotlist>();
    Add<CSetLanGadget>();
    Add<CSetDistanceUnits>();
    Add<CSetTempUnits>();
    Add<CSetBatterySaving>();
    Add<CSetBarometerUnits>();
    Add<CSetClockType>();
    Add<CSetBacklight>();
    Add<CSetInstructionsDetail>();
    Add<CSetPreferredSearchProvider>();
    Add<CUnitSettingsGadget>();
    Add<CLeftRightGadget>();
    Add<CNederlandsVlaamsGadget>();
    Add<CSchematicSettingsGadget>();
    Add<CSetKeyboardSize>();
    Add<CSetKeyboardType>();
    Add<CSetKeyboardSpellingAid>();
    Add<CSetTollPreference>();
    Add<CSetFerryPreference>();
    Add<CSetHOVLanePreference>();
    Add<CSetUnpavedRoadPreference>();
    Add<CSetNoGpsFixPlanPreference>();
    Add<CSetSafetyLock>();
    Add<CSetMapView>();
    Add<CSet2DMapView>();
    Add<CSetCompass>();
    Add<CSetCompassText>();
    Add<CSetStartupPreference>();
    Add<CSetAutoAnswerPreference>();
    Add<CSetMusicSpeaker>();
    Add<CSetVoiceSpeaker>();
    Add<CSetDrivingLaneWarning>();
    Add<CSetFlightMode>();
    Add<CSetDepartureTimeChoice>();
    Add<CSetCurrentSpeed>();
    Add<CSetCurrentPlanning>();
    Add<CClassicSetCurrentPlanning>();
    Add<CSetPlanningPreference>();
    Add<CClockSetter>();
    Add<CDateSetter>();
    Add<CSpinControlGadget>();
    Add<COffGadget>();
    Add<COSALActiveViewer>();
    Add<CRuzevuErrorGadget>();
    Add<CPromptSettings>();
    Add<CTrafficSettings>();
    Add<CAdvancedPreferences1Gadget>();
    Add<CAdvancedPreferences2Gadget>();
    Add<CShortAdvancedPreferencesGadget>();
    Add<CNameDisplayGadget>();
    Add<CCradlePrefGadget>();
    Add<CMp3Options>();
    Add<CAudioBookSpeeds>();
    Add<CSMSOptions>();
    Add<CPhoneDeletions>();
    Add<CSlideShowSpeedGadget>();
    Add<CSafetyPreferences>();
    Add<CPowerPreferences>();
    Add<CSetKeyboardMode>();
    Add<CAutoZoomPrefs>();
    Add<CSetMapViewTarrowin>();
    Add<CShowPoi2D3D>();
    Add<CSetLowCoveragePreferences>();
    Add<CCalculatorGadget>();
    Add<CGPSGadget>();
    Add<CBrightnessGadget>();
    Add<CSoundVolumeGadget>();
    Add<CTestHeadSetGadget>();
    Add<CDemoSpeedGadget>();
    Add<CFMSettingsGadget>();
    Add<CAutoSuspendGadget>();
    Add<CColorSchemeGadget>();
    Add<CStatusbarSettings>();
    Add<CMapDetailGadget>();
    Add<CMapDetailAdvancedGadget>();
    Add<CTripComputerGadget>();
    Add<COdometerSetter>();
    Add<CMileageCorrectionGadget>();
    Add<CMenuDrivingBreak>();
    Add<CTripTypeSelectionGadget>();
    Add<CTripReportingPreferenceGadget>();
    Add<CResumeTripQueryGadget>();
    Add<CVehicleSelectorGadget>();
    Add<CSetPoiwarnerFlags>();
    Add<CSafetyReminder>();
    // Unlike the lines above, this passes no class and no gadget number. It runs after
    // CResumeTripQueryGadget has been added.
    InstallResumeTripQuestion();
}
