#include "tasks/VoiceTasks.h"

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentServices.h"
#include "app/settings/GameSettings.h"
#include "app/voices/VoiceManager.h"
#include "device/HardwareParts.h"
#include "device/PDDevice.h"
#include "foundation/text/TextUtil.h"
#include "guidance/VoiceRecordings.h"
#include "screens/voices/VoiceChooser.h"
#include "screens/voices/VoiceList.h"
#include "screens/voices/VoiceRecordingScreen.h"

namespace {

enum : int32_t {
    KTextYes = 4, KTextNo = 5, KTextContinue = 6, KTextCancel = 8, KTextPleaseNote = 981,
    KTextCreateNewVoice = 2263, KTextExplainRecording = 2264, KTextExplainRecording2 = 2265,
    KTextExplainRecording2NoMike = 2266, KTextExplainRecording3 = 2267, KTextAskIfContinue = 2269,
    KTextAskUseCustomVoice = 2282, KTextVoiceNotFound = 3864, KTextSelectComputerVoice = 4246
};
constexpr int32_t KWordLanguage = 2;
constexpr int32_t KWordStartupState = 4;
constexpr int32_t KFirstLanguage = 2041;
constexpr int32_t KNoVoiceYet = -1;      // nothing was ever chosen
constexpr int32_t KVoiceSwitchedOff = -2;  // the user chose to have none
constexpr int32_t KKindAll = 0;          // the handler's full phrase list
constexpr int32_t KSaveWithinMinutes = 15;

CVoiceRecordingHandler* RecordingHandlerOf(CGameEnvironment* aEnvironment) {
    return aEnvironment ? static_cast<CVoiceRecordingHandler*>(aEnvironment->Services().VoiceRecordingHandler())
                        : nullptr;
}

}  // namespace

// ---- the voice selection task ------------------------------------------------------------------

CTask_SelectVoice::CTask_SelectVoice(CGameEnvironment* aEnvironment) : CProceduralGadget(aEnvironment) {
    iClassName = "CTask_SelectVoice";
}

void CTask_SelectVoice::Start(void* aParameters) {
    BeginRun(aParameters);
    iMode = aParameters ? *static_cast<const int32_t*>(aParameters) : EModeChoose;
    if (iMode == EModeChoose || iMode == EModeLanguageChanged) {
        Step(KStepChooser);
        return;
    }
    if (iMode == EModeComputerVoice) {
        Step(KStepComputerVoice);
        return;
    }
    // Checking the selected voice: only with the sound on, and only when
    // its files are missing.
    CVoiceManager* voices = iEnvironment ? iEnvironment->GetVoiceManager() : nullptr;
    if (voices && SettingsWord(CVoiceManager::KWordSoundOn) != 0) {
        const int32_t selected = voices->GetSelectedVoice();
        if (!voices->IsVoiceAvailable(selected)) {
            if (selected == KNoVoiceYet) {
                Step(KStepChooser);
                return;
            }
            // A voice chosen earlier whose pack has gone; not at the first
            // start, where the wizard chooses.
            if (selected != KVoiceSwitchedOff && SettingsWord(KWordStartupState) != 0) {
                Step(KStepVoiceNotFound);
                return;
            }
        }
    }
    Close();
}

void CTask_SelectVoice::Step(int32_t aCode) {
    switch (aCode) {
        case KStepChooser: {
            iChooser.Reset();
            iChooser.iEmptyMessage = iMode == EModeCheck || iMode == EModeLanguageChanged
                                         ? TParamsVoiceChooser::KTextNoVoicesWithCurrentUI
                                         : TParamsVoiceChooser::KTextNoVoicesWithSelectedUI;
            if (iMode == EModeComputerVoice) iChooser.iComputerVoicesOnly = 1;
            // A voice has to be chosen when the old one is gone or none exists
            // for the new language.
            CVoiceManager* voices = iEnvironment ? iEnvironment->GetVoiceManager() : nullptr;
            if (iMode == EModeCheck || (iMode == EModeLanguageChanged && !(voices && voices->HasAnyVoice())))
                iChooser.iBackButton = 0;
            const int32_t gadget = IsFeatureEnabled(KFeatureVoiceBrowser) ? CBrowseVoice::KGadgetNumber
                                                                          : CImgChoiceVoice::KGadgetNumber;
            OpenStep(gadget, &iChooser, aCode);
            break;
        }
        case KStepComputerVoice:
            iQuestion.Set(0, KTextSelectComputerVoice, KTextPleaseNote, nullptr, nullptr);
            OpenStep(CGenericQueryGadget::KGadgetNumber, &iQuestion, aCode);
            break;
        case KStepVoiceNotFound:
            iQuestion.Set(TParamsQueryGadget::KError | TParamsQueryGadget::KSingleContinue |
                              TParamsQueryGadget::KWarningHeading,
                          KTextVoiceNotFound, -1, nullptr, nullptr);
            iQuestion.iAffirmativeText = KTextContinue;
            OpenStep(CGenericQueryGadget::KGadgetNumber, &iQuestion, aCode);
            break;
        default: break;
    }
}

void CTask_SelectVoice::OfferOwnVoice() {
    CVoiceRecordingHandler* handler = RecordingHandlerOf(iEnvironment);
    if (IsFeatureEnabled(KFeatureVoiceRecording) && handler) {
        handler->RebuildPhraseList();
        if (handler->HasAnyRecording(KKindAll)) {
            iQuestion.Set(0, KTextAskUseCustomVoice, KTextCreateNewVoice, nullptr, nullptr);
            iQuestion.iAffirmativeText = KTextYes;
            iQuestion.iNegativeText = KTextNo;
            OpenStep(CGenericQueryGadget::KGadgetNumber, &iQuestion, KStepOwnVoice);
            return;
        }
    }
    Close();
}

void CTask_SelectVoice::ChildResult(int32_t aCode) {
    switch (aCode) {
        case KStepChooser:
            if (iChooser.iClosedByBack || iChooser.iChosenIndex < 0) Close();
            else OfferOwnVoice();
            break;
        case KStepComputerVoice:
            if (iQuestion.iAnswerAffirmative) Step(KStepChooser);
            else Close();
            break;
        case KStepOwnVoice:
            if (IsFeatureEnabled(KFeatureVoiceRecording)) {
                if (CGameSettings* settings = GetSettings())
                    (*settings)[CVoiceRecordingGadget::KWordOwnRecordings] = iQuestion.iAnswerAffirmative ? 1 : 0;
            }
            Close();
            break;
        case KStepVoiceNotFound:
            // The first voice of the current language stands in for the lost
            // one; the chooser then lets the user pick another.
            if (CVoiceManager* voices = iEnvironment ? iEnvironment->GetVoiceManager() : nullptr)
                voices->SetSelectedVoice(voices->FindVoiceForLanguage(KFirstLanguage + SettingsWord(KWordLanguage)));
            Step(KStepChooser);
            break;
        default: break;
    }
}

// ---- the voice recording task ------------------------------------------------------------------

CTask_VoiceRecording::CTask_VoiceRecording(CGameEnvironment* aEnvironment) : CProceduralGadget(aEnvironment) {
    iClassName = "CTask_VoiceRecording";
}

CVoiceRecordingHandler* CTask_VoiceRecording::Handler() const { return RecordingHandlerOf(iEnvironment); }

int32_t CTask_VoiceRecording::PhraseCount() {
    CVoiceRecordingHandler* handler = Handler();
    return handler ? handler->FilteredCount() : 0;
}

void CTask_VoiceRecording::Start(void* aParameters) {
    BeginRun(aParameters);
    if (CVoiceRecordingHandler* handler = Handler()) handler->RebuildPhraseList();
    Step(KStepExplain);
}

void CTask_VoiceRecording::Ask(int32_t aCode, int32_t aMessage, const char* aText, int32_t aYes, int32_t aNo) {
    iQuestion.Init(0, 0, aText ? -1 : aMessage, KTextCreateNewVoice, aText, nullptr, nullptr);
    iQuestion.iAffirmativeText = aYes;
    iQuestion.iNegativeText = aNo;
    OpenStep(CGenericQueryGadget::KGadgetNumber, &iQuestion, aCode);
}

void CTask_VoiceRecording::OpenRecordingScreen(int32_t aCode) {
    iOwnRecordings = 0;
    OpenStep(CVoiceRecordingGadget::KGadgetNumber, &iOwnRecordings, aCode);
}

void CTask_VoiceRecording::Step(int32_t aCode) {
    const int32_t nothingRecorded = SettingsWord(CVoiceRecordingGadget::KWordNothingRecorded);
    switch (aCode) {
        case KStepExplain:
            if (!nothingRecorded) {
                Step(KStepMicrophone);
                break;
            }
            FillText(Tptr(GetText(KTextExplainRecording)), {TFillValue(PhraseCount())}, iText);
            Ask(aCode, KTextExplainRecording, iText.PtrZ(), KTextContinue, KTextCancel);
            break;
        case KStepMicrophone:
            Ask(aCode,
                CPDDevice::Instance().AudioMgr().HasMicrophone() ? KTextExplainRecording2
                                                                 : KTextExplainRecording2NoMike,
                nullptr, KTextContinue, KTextCancel);
            break;
        case KStepStop:
            if (!nothingRecorded) {
                Step(KStepRecord);
                break;
            }
            Ask(aCode, KTextExplainRecording3, nullptr, KTextContinue, KTextCancel);
            break;
        case KStepRecord: {
            const int32_t next = SettingsWord(CVoiceRecordingGadget::KWordNextPhrase);
            if (next >= 1 && next <= PhraseCount() - 1) Step(KStepAskContinue);
            else OpenRecordingScreen(aCode);
            break;
        }
        case KStepAskContinue: {
            const int32_t next = SettingsWord(CVoiceRecordingGadget::KWordNextPhrase);
            FillText(Tptr(GetText(KTextAskIfContinue)),
                     {TFillValue(next), TFillValue(PhraseCount()), TFillValue(next + 1)}, iText);
            Ask(aCode, KTextAskIfContinue, iText.PtrZ(), KTextYes, KTextNo);
            break;
        }
        case KStepUseRecordings:
            Ask(aCode, KTextAskUseCustomVoice, nullptr, KTextYes, KTextNo);
            break;
        default: break;
    }
}

void CTask_VoiceRecording::ChildResult(int32_t aCode) {
    CGameSettings* settings = GetSettings();
    const int32_t yes = iQuestion.iAnswerAffirmative;
    switch (aCode) {
        case KStepExplain:
            if (yes) Step(KStepMicrophone);
            else Close();
            break;
        case KStepMicrophone:
            if (yes) Step(KStepStop);
            else Close();
            break;
        case KStepStop:
            if (yes) Step(KStepRecord);
            else Close();
            break;
        case KStepAskContinue:
            if (!yes) {
                // From the first phrase again.
                if (settings) (*settings)[CVoiceRecordingGadget::KWordNextPhrase] = 0;
                if (iEnvironment) iEnvironment->ScheduleSettingsSave(KSaveWithinMinutes);
            }
            OpenRecordingScreen(KStepRecord);
            break;
        case KStepRecord:
            // The screen hands back 1 when recordings exist that the
            // guidance does not use yet.
            if (iOwnRecordings) Step(KStepUseRecordings);
            else Close();
            break;
        case KStepUseRecordings:
            if (yes) {
                if (settings) (*settings)[CVoiceRecordingGadget::KWordOwnRecordings] = 1;
                if (iEnvironment) iEnvironment->ScheduleSettingsSave(KSaveWithinMinutes);
            }
            Close();
            break;
        default: break;
    }
}

void CTask_VoiceRecording::Close() {
    if (IsRunning() && iEnvironment) iEnvironment->ScheduleSettingsSave(KSaveWithinMinutes);
    CProceduralGadget::Close();
}
