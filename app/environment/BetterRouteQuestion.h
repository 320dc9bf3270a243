// The better-route question as the environment shows it: an overlay screen
// over whatever the driver looks at (gadget 292, overlay bit 0x100000) that
// the better-route warner opens when a waiting route is to be offered, and
// closes when the driver has not answered in time; the screen hands the
// answer back to the warner itself. The question is spoken with a computer
// voice, else its sound is the traffic alert. The warner's texts are string
// names with their figures ("StrContinuousReplanQuickMessageNewRoute 5"):
// QuestionLines turns them into the user's language.
#pragma once
#include <cstdint>
#include <string>

#include "routing/RouteRePlanner.h"

class CGameEnvironment;

class CBetterRouteQuestion : public MBetterRouteQuestion {
public:
    static constexpr int32_t KGadgetNumber = 292;
    static constexpr int32_t KOverlayBit = 0x100000;
    // The overlays a question must not cover (the warner's mask 0x801).
    static constexpr int32_t KBlockingOverlays = 0x801;

    explicit CBetterRouteQuestion(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}

    int32_t IsBlockingOverlayShown() override;
    void ShowQuestion(const std::string& aText, int32_t aClosure, int32_t aSpeak) override;
    void CloseQuestion() override;
    int32_t QuestionEnded() override;
    int32_t TextToSpeech() override;
    int32_t IsSpeaking() override;
    void Speak(const std::string& aText) override;
    void PlayQuestionSound() override;

    int32_t IsOpen() const { return iOpen; }
    int32_t IsClosure() const { return iClosure; }
    // The shown screen closed (the driver answered).
    void OnScreenClosed() { iOpen = 0; }

    // The warner's lines ("Name figures|Name figures") in the user's
    // language, one a line joined by vertical bars: a line's figures follow
    // its text after a colon.
    static std::string QuestionLines(CGameEnvironment& aEnvironment, const std::string& aText);

private:
    CGameEnvironment& iEnvironment;
    int32_t iOpen = 0;
    int32_t iClosure = 0;
};
