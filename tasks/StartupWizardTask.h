// CTask_StartupWizard (gadget 134): what a new user meets on the first
// start of the device. It leads through the language (the hot list, else
// the full language screen), a greeting, left- or right-handed use, the
// distance units, the clock type and time, the voice, the regional
// defaults of the loaded map, the home location, a tour, the map-correction
// and frequent-destination set-up and the privacy choices, and at the end
// marks the device as set up (word 4 = 2) and saves the settings, the
// device information and the per-map settings. The start screen opens it
// while word 4 is not 2; the main menu opens it with command 19545.
#pragma once
#include <cstdint>
#include <vector>

#include "screens/destination/selector/LocationSelectorRecord.h"
#include "screens/preferences/LanguageChooser.h"
#include "screens/preferences/LanguageHotlist.h"
#include "screens/preferences/SetterRecords.h"
#include "screens/voices/VoiceChooserRecord.h"
#include "tasks/ProceduralGadget.h"
#include "ui/generic/QueryDialog.h"

class CTask_StartupWizard : public CProceduralGadget {
public:
    static constexpr int32_t KGadgetNumber = 134;
    enum : int32_t {
        KStepHotlist = 19498, KStepLanguage = 19499, KStepHello = 222222002, KStepLeftRight = 19502,
        KStepUnits = 19494, KStepClockType = 195101, KStepClock = 195102, KStepHeadset = 19200, KStepVoice = 19495,
        KStepRegional = 19508, KStepAskHome = 222222004, KStepHome = 19505, KStepAskTour = 222222009,
        KStepTutorial = 700001, KStepCorrections = 222222010, KStepFrequent = 19512, KStepPromotion = 222222011,
        KStepPrivacy = 222222012, KStepFinish = 222222999
    };
    // Settings words.
    static constexpr int32_t KWordLanguage = 2, KWordStartupState = 4, KWordSpokenPrompt = 32,
                             KWordRegionalWarnings = 73, KWordPoiWarnings = 332, KWordUsaMap333 = 333,
                             KWordLeftHanded = 675, KWordUsaMap = 844, KWordKeyboardSize = 874,
                             KWordWarnedCategories = 919, KWordWarningValues = 924, KWordHomeSet = 933,
                             KWordCarSymbolText = 39885;
    static constexpr int32_t KStartupDone = 2;

    explicit CTask_StartupWizard(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    void Step(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;

    // The steps taken in this run, in order.
    const std::vector<int32_t>& Steps() const { return iSteps; }
    const TParamsQueryGadget& Question() const { return iQuestion; }

    // Whether the loaded map has a country of that code.
    int32_t MapHasCountry(const char* aCode) const;

private:
    int32_t ModelId() const;
    bool ModelInRange(int32_t aFirst, int32_t aLast) const;
    void Ask(int32_t aCode, int32_t aMessage, int32_t aFlags);
    void AfterClock();
    void SelectLanguageVoice(int32_t aPreload);
    void RegionalDefaults();
    void Finish();

    TParamsLanguageHotlist iHotlist;
    TParamsLanguageChooser iLanguage;
    TParamsQueryGadget iQuestion;
    TParamsClockSetter iClock;
    TParamsVoiceChooser iVoice;
    int32_t iVoiceMode = 3;
    TParamsLocationSelector iSelector;
    TParamsFrequentDestinations iFrequent;
    int32_t iTutorialPage = 0;
    int32_t iDefaultsChoseVoice = 0;
    Tbuf<300> iFlashText;
    std::vector<int32_t> iSteps;
};
