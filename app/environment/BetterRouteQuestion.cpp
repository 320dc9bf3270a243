/*
 * Puts the better-route question on screen, speaks it or sounds the alert, and tells the warner
 * whether it is still being heard. The warner's text passes through QuestionLines before it is
 * logged or spoken. The managers are fetched from the environment on each call and may be null,
 * which counts as nothing shown, spoken or playing. iOpen links ShowQuestion to CloseQuestion: it
 * records that the overlay went up.
 */
#include "app/environment/BetterRouteQuestion.h"

#include <cstdio>

#include "app/GameEnvironment.h"
#include "app/environment/Services.h"
#include "app/voices/VoiceManager.h"
#include "device/language/LanguageHandler.h"
#include "device/language/StringNames.h"
#include "device/sound/SoundManager.h"

namespace {

// The question's sound without a computer voice: the traffic alert.
constexpr int32_t KQuestionSound = 13;

// One warner word: a string name in the user's language, anything else as
// it stands.
std::string Word(CGameEnvironment& aEnvironment, const std::string& aWord) {
    // A negative number means the word is no string name. Such a word, like a name without text or
    // without a language handler, comes back unchanged.
    const int32_t number = StringNumberOfName(aWord.c_str());
    TLanguageHandler* language = aEnvironment.GetLanguageHandler();
    const char* text = number >= 0 && language ? language->String(number) : nullptr;
    return text && *text ? std::string(text) : aWord;
}

}  // namespace

std::string CBetterRouteQuestion::QuestionLines(CGameEnvironment& aEnvironment, const std::string& aText) {
    std::string out;
    size_t start = 0;
    // The end of the text closes the last line, and start then moves past the size, which ends the
    // loop. For "NameA 5|NameB" the passes give "<text A>: 5" and "<text B>", joined by a bar.
    while (start <= aText.size()) {
        size_t end = aText.find('|', start);
        if (end == std::string::npos) end = aText.size();
        const std::string line = aText.substr(start, end - start);
        const size_t space = line.find(' ');
        std::string shown = Word(aEnvironment, line.substr(0, space));
        if (space != std::string::npos) shown += ": " + line.substr(space + 1);
        if (!out.empty()) out += '|';
        out += shown;
        start = end + 1;
    }
    return out;
}

// KOverlayBit is not in the mask, so the question's own overlay does not count as blocking.
int32_t CBetterRouteQuestion::IsBlockingOverlayShown() {
    CGadgetControllerInterface* controller = iEnvironment.GetGadgetController();
    return controller && (controller->OverlayMask() & KBlockingOverlays) ? 1 : 0;
}

void CBetterRouteQuestion::ShowQuestion(const std::string& aText, int32_t aClosure, int32_t aSpeak) {
    iClosure = aClosure;
    CGadgetControllerInterface* controller = iEnvironment.GetGadgetController();
    std::fprintf(stderr, "CBetterRouteQuestion: asked \"%s\"%s\n", QuestionLines(iEnvironment, aText).c_str(),
                 aClosure ? " (closure)" : "");
    if (controller && controller->ShowOverlay(KOverlayBit, KGadgetNumber, 0) >= 0) iOpen = 1;
    if (aSpeak) Speak(aText);
}

void CBetterRouteQuestion::CloseQuestion() {
    CGadgetControllerInterface* controller = iEnvironment.GetGadgetController();
    // The mask is checked as well as iOpen because the overlay may have gone without
    // CloseQuestion.
    if (iOpen && controller && (controller->OverlayMask() & KOverlayBit)) controller->EndOverlay(KOverlayBit);
    iOpen = 0;
}

int32_t CBetterRouteQuestion::QuestionEnded() {
    // The question has ended once its speech or its sound has.
    if (IsSpeaking()) return 0;
    CSoundManager* sounds = iEnvironment.GetSoundManager();
    return sounds && sounds->IsPlaying() ? 0 : 1;
}

int32_t CBetterRouteQuestion::TextToSpeech() {
    CVoiceManager* voices = iEnvironment.GetVoiceManager();
    return voices && voices->IsComputerVoiceSelected() ? 1 : 0;
}

int32_t CBetterRouteQuestion::IsSpeaking() {
    CVoiceManager* voices = iEnvironment.GetVoiceManager();
    return voices && voices->IsComputerVoiceSelected() && voices->IsSpeaking() ? 1 : 0;
}

void CBetterRouteQuestion::Speak(const std::string& aText) {
    CVoiceManager* voices = iEnvironment.GetVoiceManager();
    // Without a computer voice nothing is said; PlayQuestionSound is the audible form then.
    if (!voices || !voices->IsComputerVoiceSelected()) return;
    // The spoken form: the lines as sentences.
    std::string spoken = QuestionLines(iEnvironment, aText);
    for (char& c : spoken)
        if (c == '|') c = ' ';
    Tbuf<512> text;
    text.CopyZ(spoken.c_str());
    voices->SpeakText(0, text, 1);
}

void CBetterRouteQuestion::PlayQuestionSound() {
    if (CSoundManager* sounds = iEnvironment.GetSoundManager()) sounds->PlayPrompts(KQuestionSound, 0, 0, 0);
}
