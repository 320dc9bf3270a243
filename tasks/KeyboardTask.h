// CTask_Keyboard (gadget 281): leads through the keyboard preferences one
// option screen after another: handedness (where the device asks for it in
// the keyboard preferences), keyboard mode, keyboard size, keyboard type
// and, for the languages that use it, the spelling aid. Each screen stores
// its own setting; the task only chains them, however each was left. A
// list screen with a keyboard opens the task with result code 444444, so
// that its keyboard is shown again when the task ends.
#pragma once
#include <cstdint>

#include "screens/preferences/OptionScreen.h"
#include "tasks/ProceduralGadget.h"

class CTask_Keyboard : public CProceduralGadget {
public:
    static constexpr int32_t KGadgetNumber = 281;
    // The steps, each also the result code of the screen it opens.
    enum : int32_t {
        KStepMode = 88010, KStepType = 88011, KStepSize = 88012, KStepSpellingAid = 88013, KStepHandedness = 88014
    };
    enum : int32_t { KHandedness = 52, KMode = 282, KSize = 56, KType = 57, KSpellingAid = 58 };
    static constexpr int32_t KFeatureHandedness = 175;
    static constexpr int32_t KWordKeyboardTypes = 876;

    explicit CTask_Keyboard(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    // The keyboard-mode word it hands on to the mode screen (gadget 282).
    const std::type_info& RecordType() const override { return typeid(int32_t); }
    void Step(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;

    // Whether the spelling aid is asked for the language of index aLanguage
    // (German, Danish, Swedish, Norwegian).
    static int32_t HasSpellingAid(int32_t aLanguage);
    const TParamsLeftRight& Handedness() const { return iHandedness; }

private:
    TParamsLeftRight iHandedness;
};
