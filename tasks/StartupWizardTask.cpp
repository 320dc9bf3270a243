#include "tasks/StartupWizardTask.h"

#include <cstring>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentOnline.h"
#include "app/settings/GameSettings.h"
#include "app/voices/VoiceList.h"
#include "app/voices/VoiceManager.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "poi/PoiCategories.h"
#include "services/identity/RuzevuManager.h"
#include "ui/factory/GadgetFactory.h"

namespace {

enum : int32_t {
    KStrSetClock = 241, KStrChangeHomeLoc = 388, KStrFmtHomeChangedTo = 580, KStrWizardSayHello = 609,
    KStrWizardSayHello2 = 610, KStrWizardAskSetHome = 611, KStrWizardAskTour = 612, KStrEnglish = 2043,
    KStrCanadian = 2072, KFirstLanguageText = 2041
};
constexpr int32_t KFeatureVoiceBrowser = 50, KFeatureFrequentDestinations = 164, KFeatureWorkStartUpPromotion = 205,
                  KFeatureSimpleMainMenu = 231, KFeatureSimpleStartupWizard = 232, KFeatureSimpleTutorial = 239;
constexpr int32_t KLanguageHotlist = 323, KLanguageScreen = 3, KQuery = 24, KLeftRight = 52, KUnits = 4,
                  KClockType = 8, KClockSetter = 45, KHeadsetDiscovery = 105, KVoiceList = 256, KVoiceImages = 11,
                  KSelectVoice = 177, KLocationSelector = 27, KTutorial = 10, KJoinCorrections = 267,
                  KFrequentDestinations = 300, KPromotion = 209, KPrivacy = 324;
constexpr int32_t KFileCarSymbol = 120, KFileDefaultSettings = 116;
constexpr int32_t KFeatureSettingsOverride = 247;
constexpr int32_t KHomeFlashCode = 2502;

// The warned categories a first start sets, and their warning values.
constexpr int32_t KDefaultWarned[5] = {7311, 7315, 7314, 7369, 7313};
constexpr int32_t KDefaultValues[5] = {3, 2, 2, 1, 1};
constexpr int32_t KChinaCategories[] = {209254628, 62794337};
constexpr int32_t KTaiwanCategories[] = {52705571, 128052675, 47155520};

}  // namespace

CTask_StartupWizard::CTask_StartupWizard(CGameEnvironment* aEnvironment) : CProceduralGadget(aEnvironment) {
    iClassName = "CTask_StartupWizard";
}

int32_t CTask_StartupWizard::ModelId() const { return CPDDevice::Instance().ModelId(); }

bool CTask_StartupWizard::ModelInRange(int32_t aFirst, int32_t aLast) const {
    const int32_t model = ModelId();
    return model >= aFirst && model <= aLast;
}

int32_t CTask_StartupWizard::MapHasCountry(const char* aCode) const {
    if (!iEnvironment || !iEnvironment->GetMapData()) return 0;
    for (int32_t i = 0; i < iEnvironment->CountryCount(); ++i)
        if (std::strncmp(iEnvironment->Country(i).iCode, aCode, 3) == 0) return 1;
    return 0;
}

void CTask_StartupWizard::Start(void* aParameters) {
    BeginRun(aParameters);
    iSteps.clear();
    iDefaultsChoseVoice = 0;
    CGameSettings* settings = GetSettings();
    if (!settings) {
        Close();
        return;
    }
    CGameSettings& words = *settings;
    // A small screen gets the small keyboard.
    if (iCanvas && iCanvas->Height() <= 240 && iCanvas->Width() != 320) words[KWordKeyboardSize] = 0;
    if (words[KWordStartupState] == 0) {
        // A first start forgets any identity and session of the online services.
        if (CPXRuzevuManager* identity = iEnvironment ? iEnvironment->GetServicesIdentity() : nullptr)
            identity->Reset(CPXRuzevuManager::KResetSessionKey | CPXRuzevuManager::KResetPushData);
    }
    words.DefaultColourSchemesForMap();
    // A deployment's defaults for a first start, when it ships them.
    if (IsFeatureEnabled(KFeatureSettingsOverride) && words[KWordStartupState] == 0 &&
        WellKnownFileExists(KFileDefaultSettings)) {
        Tbuf<512> path;
        path.Copy(CFileManager::GetFilePath(KFileDefaultSettings));
        int32_t voiceChosen = 0;
        words.ApplySettingsIni(path, voiceChosen);
        iDefaultsChoseVoice = voiceChosen ? 1 : 0;
    }
    Step(KStepHotlist);
}

void CTask_StartupWizard::Ask(int32_t aCode, int32_t aMessage, int32_t aFlags) {
    iQuestion.Set(aFlags, aMessage, -1, nullptr, nullptr);
    OpenStep(KQuery, &iQuestion, aCode);
}

void CTask_StartupWizard::SelectLanguageVoice(int32_t aPreload) {
    CVoiceManager* voices = iEnvironment ? iEnvironment->GetVoiceManager() : nullptr;
    if (!voices) return;
    const int32_t voice = voices->FindVoiceForLanguage(SettingsWord(KWordLanguage) + KFirstLanguageText);
    if (voice < 0) return;
    voices->SetSelectedVoice(voice);
    voices->SelectVoice(voice, aPreload);
}

void CTask_StartupWizard::Step(int32_t aCode) {
    iSteps.push_back(aCode);
    CGameSettings& words = *GetSettings();
    switch (aCode) {
        case KStepHotlist:
            iHotlist = TParamsLanguageHotlist();
            iHotlist.iLanguageText = -1;
            OpenStep(KLanguageHotlist, &iHotlist, aCode);
            return;
        case KStepLanguage:
            iLanguage.Reset();
            iLanguage.iMode = 1;
            OpenStep(KLanguageScreen, &iLanguage, aCode);
            return;
        case KStepHello:
            if (ModelInRange(3000, 3999)) {
                Ask(aCode, KStrWizardSayHello2, TParamsQueryGadget::KSingleContinue);
                return;
            }
            // The greeting has no buttons: a tap anywhere goes on.
            iQuestion.Set(0, KStrWizardSayHello, -1, nullptr, nullptr);
            iQuestion.iAffirmativeText = -1;
            iQuestion.iNegativeText = -1;
            OpenStep(KQuery, &iQuestion, aCode);
            return;
        case KStepLeftRight:
            if (ModelInRange(3000, 3999)) {
                words[KWordLeftHanded] = 0;
                Step(KStepUnits);
                return;
            }
            OpenStep(KLeftRight, nullptr, aCode);
            return;
        case KStepUnits: OpenStep(KUnits, nullptr, aCode); return;
        case KStepClockType: OpenStep(KClockType, nullptr, aCode); return;
        case KStepClock:
            if (ModelInRange(2000, 2999) || ModelId() == 5000) {
                AfterClock();
                return;
            }
            iClock.Reset();
            iClock.iMessageText = KStrSetClock;
            iClock.iLiveClock = 1;
            OpenStep(KClockSetter, &iClock, aCode);
            return;
        case KStepHeadset:
            SelectLanguageVoice(0);
            OpenStep(KHeadsetDiscovery, nullptr, aCode);
            return;
        case KStepVoice: {
            CVoiceManager* voices = iEnvironment ? iEnvironment->GetVoiceManager() : nullptr;
            if (voices && voices->HasAnyVoice()) {
                if (!iDefaultsChoseVoice) {
                    const int32_t voice = voices->FindVoiceForLanguage(SettingsWord(KWordLanguage) + KFirstLanguageText);
                    if (voice >= 0) voices->SetSelectedVoice(voice);
                }
                iVoice.Reset();
                iVoice.iBackButton = 0;
                OpenStep(IsFeatureEnabled(KFeatureVoiceBrowser) ? KVoiceList : KVoiceImages, &iVoice, aCode);
            } else {
                iVoiceMode = 3;
                OpenStep(KSelectVoice, &iVoiceMode, aCode);
            }
            return;
        }
        case KStepRegional:
            RegionalDefaults();
            Step(KStepAskHome);
            return;
        case KStepAskHome:
            if (words[KWordHomeSet]) {
                Step(KStepAskTour);
                return;
            }
            Ask(aCode, KStrWizardAskSetHome, 0);
            return;
        case KStepHome:
            iSelector.Reset();
            iSelector.iTitleTextId = KStrChangeHomeLoc;
            OpenStep(KLocationSelector, &iSelector, aCode);
            return;
        case KStepAskTour: Ask(aCode, KStrWizardAskTour, 0); return;
        case KStepTutorial:
            iTutorialPage = IsFeatureEnabled(KFeatureSimpleTutorial) ? 1001 : 17385;
            OpenStep(KTutorial, &iTutorialPage, aCode);
            return;
        case KStepCorrections: {
            const bool skip = !iEnvironment || !iEnvironment->GetMapData() || iEnvironment->IsChinaMap() ||
                              !iEnvironment->MapTakesCorrections();
            if (skip) {
                Step(KStepFrequent);
                return;
            }
            OpenStep(KJoinCorrections, nullptr, aCode);
            return;
        }
        case KStepFrequent:
            if (!IsFeatureEnabled(KFeatureFrequentDestinations)) {
                Step(KStepPromotion);
                return;
            }
            iFrequent.Reset(0);
            iFrequent.iKind = 2;
            OpenStep(KFrequentDestinations, &iFrequent, aCode);
            return;
        case KStepPromotion:
            if (!IsFeatureEnabled(KFeatureWorkStartUpPromotion)) {
                Step(KStepPrivacy);
                return;
            }
            OpenStep(KPromotion, nullptr, aCode);
            return;
        case KStepPrivacy:
            if (iEnvironment && iEnvironment->GetMapData() && iEnvironment->IsChinaMap()) {
                Step(KStepFinish);
                return;
            }
            OpenStep(KPrivacy, nullptr, aCode);
            return;
        case KStepFinish: Finish(); return;
        default: return;
    }
}

void CTask_StartupWizard::AfterClock() {
    const int32_t model = ModelId();
    if (model == 9 || model == 20) {
        Step(KStepHeadset);
        return;
    }
    if (!IsFeatureEnabled(KFeatureSimpleStartupWizard)) {
        Step(KStepVoice);
        return;
    }
    if (!iDefaultsChoseVoice) SelectLanguageVoice(0);
    Step(KStepRegional);
}

void CTask_StartupWizard::RegionalDefaults() {
    CGameSettings& words = *GetSettings();
    const bool china = iEnvironment && iEnvironment->GetMapData() && iEnvironment->IsChinaMap();
    const bool taiwan = MapHasCountry("TWN") != 0;
    const int32_t* listed = nullptr;
    int32_t listedCount = 0;
    if (china && (words[KWordRegionalWarnings] & 1)) {
        listed = KChinaCategories;
        listedCount = 2;
    } else if (taiwan && (words[KWordRegionalWarnings] & 2)) {
        listed = KTaiwanCategories;
        listedCount = 3;
    }
    if (listed) {
        for (int32_t i = 0; i < 5; ++i) {
            words[KWordWarnedCategories + i] = KDefaultWarned[i];
            words[KWordWarningValues + i] = KDefaultValues[i];
        }
        CPoiCategories* categories = iEnvironment ? iEnvironment->GetPoiCategories() : nullptr;
        int32_t slot = 0;
        for (int32_t i = 0; i < listedCount; ++i) {
            if (!categories || !categories->Contains(listed[i])) continue;
            words[KWordWarnedCategories + slot] = listed[i];
            words[KWordWarningValues + slot] = 10 - slot;
            slot = slot + 1 > 4 ? 0 : slot + 1;
        }
    }
    CVoiceManager* voices = iEnvironment ? iEnvironment->GetVoiceManager() : nullptr;
    if (IsFeatureEnabled(KFeatureSimpleStartupWizard) && !iDefaultsChoseVoice && voices &&
        words[KWordLanguage] == 3 && MapHasCountry("CAN")) {
        const int32_t voice = voices->FindVoiceForLanguage(KStrCanadian);
        if (voice >= 0) {
            voices->SetSelectedVoice(voice);
            voices->SelectVoice(voice, 0);
            if (iEnvironment) iEnvironment->SaveSettingsNow(0);
        }
    }
    const bool usa = MapHasCountry("USA") != 0;
    const bool english = IsSameVoiceLanguage(words[KWordLanguage] + KFirstLanguageText, KStrEnglish) != 0;
    if (IsFeatureEnabled(KFeatureSimpleMainMenu) || (english && usa)) words[KWordSpokenPrompt] = 1;
    if (usa) {
        words[KWordUsaMap] = 1;
        if (Tdes* car = words.Text(KWordCarSymbolText)) car->Copy(CFileManager::GetFilePath(KFileCarSymbol));
        if (iEnvironment) iEnvironment->SetCarSymbolChanged(1);
        words[KWordUsaMap333] = 0;
    }
}

void CTask_StartupWizard::Finish() {
    CGameSettings& words = *GetSettings();
    words[KWordStartupState] = KStartupDone;
    words[KWordPoiWarnings] = 1;
    if (iEnvironment) {
        iEnvironment->SaveSettingsNow(1);
        iEnvironment->WriteDeviceInfo();
        iEnvironment->SaveMapSettingsNow(1);
    }
    Close();
}

void CTask_StartupWizard::ChildResult(int32_t aCode) {
    switch (aCode) {
        case KStepHotlist:
            if (iHotlist.iLanguageText >= 0) Step(KStepHello);
            else Step(KStepLanguage);
            return;
        case KStepLanguage:
            if (iLanguage.iCancelled) Step(KStepHotlist);
            else Step(KStepHello);
            return;
        case KStepHello: Step(KStepLeftRight); return;
        case KStepLeftRight: Step(KStepUnits); return;
        case KStepUnits: Step(KStepClockType); return;
        case KStepClockType: Step(KStepClock); return;
        case KStepClock: AfterClock(); return;
        case KStepHeadset: Step(KStepVoice); return;
        case KStepVoice: Step(KStepRegional); return;
        case KStepAskHome:
            if (iQuestion.iAnswerAffirmative && !iQuestion.iAnswerCancelled) Step(KStepHome);
            else Step(KStepAskTour);
            return;
        case KStepHome:
            if (!iSelector.iCancelled) {
                if (CGameSettings* settings = GetSettings()) settings->SetHome(iSelector.iLocation);
                iFlashText.SetLength(0);
                const char* format = GetText(KStrFmtHomeChangedTo);
                FillText(Tptr(format ? format : ""), {iSelector.iLocation.iTitle}, iFlashText);
                ShowFlashMessage(iFlashText.PtrZ(), KHomeFlashCode);
                Step(KStepAskTour);
            } else {
                Step(KStepAskHome);
            }
            return;
        case KStepAskTour:
            if (iQuestion.iAnswerAffirmative && !iQuestion.iAnswerCancelled) Step(KStepTutorial);
            else Step(KStepCorrections);
            return;
        case KStepTutorial: Step(KStepCorrections); return;
        case KStepCorrections:
            Step(IsFeatureEnabled(KFeatureSimpleStartupWizard) ? KStepPromotion : KStepFrequent);
            return;
        case KStepFrequent: Step(KStepPromotion); return;
        case KStepPromotion: Step(KStepPrivacy); return;
        case KStepPrivacy: Step(KStepFinish); return;
        default: return;
    }
}
