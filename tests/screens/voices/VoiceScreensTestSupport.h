// The voice and sound screens on the started navigator: a fresh folder with
// the demo data's main pack, a voices folder the test fills before the
// start (or the demo data's generated packs), debug settings in the
// working folder (features, marker files) so that the start sees them, and
// helpers that open screens, press keys, tap and step the virtual clock.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/voices/VoiceManager.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/framework/GadgetController.h"

namespace voicetest {

struct TOptions {
    int32_t iWidth = 480;
    int32_t iHeight = 272;
    // "[Features]" lines of the debug settings (name=value).
    std::vector<std::string> iFeatures;
    // Fills the data folder before the start (the voices folder and more).
    std::function<void(const std::string& aFolder)> iFiles;
    // The folder's voices: the demo data's generated packs copied.
    bool iGeneratedVoices = false;
    // Settings words after the start.
    std::vector<std::pair<int32_t, int32_t>> iWords;
    // A WAV file the recorder records from (empty: a file that does not
    // exist, so that a recording never starts).
    std::string iRecorderInput;
};

class TVoiceUi {
public:
    explicit TVoiceUi(const TOptions& aOptions = TOptions());
    ~TVoiceUi();
    bool Started() const { return iStarted; }
    CGameEnvironment& Environment() { return iUi.Environment(); }
    CGadgetController& Controller() { return iUi.Controller(); }
    CVoiceManager& Voices() { return *Environment().GetVoiceManager(); }
    std::string Folder() { return iUi.iBridge.iFolder.Os(); }
    // The working folder (marker files, debug settings).
    std::string WorkFolder() { return iWork.Os(); }

    void Frames(int32_t aCount) { iUi.Frames(aCount); }
    // Frames while real time passes for the recorder's worker thread.
    void FramesWithWorker(int32_t aCount);
    void Key(int32_t aVirtualKey);
    void Tap(const TPoint& aPoint);
    TPoint HotspotCentre(int32_t aIndex);
    int32_t Current() { return Controller().CurrentGadgetId(); }
    template <class T> T* Screen(int32_t aNumber) { return dynamic_cast<T*>(Controller().GetGadget(aNumber)); }
    // Opens a screen over the root test screen with a record.
    void Open(int32_t aNumber, TGadgetRecord aRecord, int32_t aCode);
    // Answers the question on top (gadget 24): its first button (yes) or
    // its second.
    void Answer(bool aYes);
    std::string Picture(const std::string& aName);
    std::string FlashText();
    // The test-script description of the current screen.
    std::string Description();
    int64_t Now() { return iUi.Now(); }

private:
    test::TTempFolder iWork;
    std::string iSavedFolder;
    uitest::TUiBridge iUi;
    bool iStarted = false;
};

// A voice pack of aSamples raw items (one per group), written to aPath.
void WriteVoicePack(const std::string& aPath, int32_t aSamples, bool aScrambled = false);
// A 16-bit mono WAV of aSeconds of a tone at 22,050 Hz.
void WriteToneWav(const std::string& aPath, double aSeconds);
std::string ReadText(const std::string& aPath);
// A 24-bit BMP of aWidth x aHeight: the upper half in aTop, the lower in aBottom.
void WriteBmp(const std::string& aPath, int32_t aWidth, int32_t aHeight, uint32_t aTop, uint32_t aBottom);

}  // namespace voicetest
