#include "screens/voices/VoiceScreens.h"

#include "screens/voices/ColourSchemeChoosers.h"
#include "screens/voices/SoundBrowser.h"
#include "screens/voices/SoundChooser.h"
#include "screens/voices/VoiceChooser.h"
#include "screens/voices/VoiceList.h"
#include "screens/voices/VoiceRecordingScreen.h"
#include "ui/factory/GadgetFactory.h"

namespace {

template <class T> CGadget* New(CGameEnvironment& aEnvironment) { return new T(&aEnvironment); }

}  // namespace

void AddVoiceScreenClasses() {
    AddScreenClass(CBrowseVoice::KGadgetNumber, &New<CBrowseVoice>);
    AddScreenClass(CImgChoiceVoice::KGadgetNumber, &New<CImgChoiceVoice>);
    AddScreenClass(CImgChoiceDayColours::KGadgetNumber, &New<CImgChoiceDayColours>);
    AddScreenClass(CImgChoiceNightColours::KGadgetNumber, &New<CImgChoiceNightColours>);
    AddScreenClass(CBrowseSounds::KGadgetNumber, &New<CBrowseSounds>);
    AddScreenClass(CVoiceRecordingGadget::KGadgetNumber, &New<CVoiceRecordingGadget>);
    AddScreenClass(CSndBrowser::KGadgetNumber, &New<CSndBrowser>);
    AddScreenClass(CSndRecordingGadget::KGadgetNumber, &New<CSndRecordingGadget>);
}
