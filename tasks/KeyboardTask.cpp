#include "tasks/KeyboardTask.h"

namespace {
constexpr int32_t KWordLanguage = 2;
constexpr int32_t KTextNext = 11;               // StrNext
constexpr int32_t KTextHandednessTitle = 325;  // StrHandednessSelectionTitle
}  // namespace

CTask_Keyboard::CTask_Keyboard(CGameEnvironment* aEnvironment) : CProceduralGadget(aEnvironment) {
    iClassName = "CTask_Keyboard";
}

int32_t CTask_Keyboard::HasSpellingAid(int32_t aLanguage) {
    return aLanguage == 1 || aLanguage == 8 || aLanguage == 9 || aLanguage == 12 ? 1 : 0;
}

void CTask_Keyboard::Start(void* aParameters) {
    BeginRun(aParameters);
    // The handedness screen leads on to the keyboard screens under their title.
    iHandedness = TParamsLeftRight();
    iHandedness.iButton = KTextNext;
    iHandedness.iPrompt = KTextHandednessTitle;
    Step(IsFeatureEnabled(KFeatureHandedness) ? KStepHandedness : KStepMode);
}

void CTask_Keyboard::Step(int32_t aCode) {
    switch (aCode) {
        case KStepHandedness: OpenStep(KHandedness, &iHandedness, aCode); break;
        case KStepMode: OpenStep(KMode, static_cast<int32_t*>(Parameters()), aCode); break;
        case KStepSize: OpenStep(KSize, nullptr, aCode); break;
        case KStepType: OpenStep(KType, nullptr, aCode); break;
        case KStepSpellingAid: OpenStep(KSpellingAid, nullptr, aCode); break;
        default: break;
    }
}

void CTask_Keyboard::ChildResult(int32_t aCode) {
    switch (aCode) {
        case KStepHandedness: Step(KStepMode); break;
        case KStepMode: Step(KStepSize); break;
        case KStepSize:
            if (SettingsWord(KWordKeyboardTypes) & 1) {
                Step(KStepType);
                break;
            }
            [[fallthrough]];
        case KStepType:
            if (HasSpellingAid(SettingsWord(KWordLanguage))) Step(KStepSpellingAid);
            else Close();
            break;
        case KStepSpellingAid: Close(); break;
        default: break;  // a code the flow does not know
    }
}
