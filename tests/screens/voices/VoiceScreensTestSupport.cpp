/*
 * Starts the navigator in a prepared folder, drives its screens frame by frame, and writes small
 * pack, WAV and BMP files for tests to feed it. The constructor fills the data folder, then
 * changes state shared by the whole process (working folder, debug settings, file-exists cache,
 * audio input) and only after that starts the navigator. The destructor releases the bridge first
 * and then undoes those changes. The input helpers run frames after an event, so its effect can be
 * checked on return.
 */
#include "tests/screens/voices/VoiceScreensTestSupport.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "foundation/files/DebugSettings.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "foundation/files/FileHelpers.h"
#include "graphics/canvas/Canvas.h"
#include "platform/Audio.h"
#include "screens/voices/VoiceScreens.h"
#include "tools/packwriter/PackWriter.h"
#include "tools/pngwriter/PngWriter.h"
#include "ui/generic/QueryDialog.h"

namespace voicetest {

TVoiceUi::TVoiceUi(const TOptions& aOptions) : iUi(aOptions.iWidth, aOptions.iHeight) {
    AddVoiceScreenClasses();
    const std::string folder = iUi.iBridge.iFolder.Os();
    std::filesystem::create_directories(folder + "/voices");
    if (aOptions.iGeneratedVoices) {
        for (const auto& entry : std::filesystem::directory_iterator(std::string(NAV_DEMO_DATA_DIR) + "voices"))
            std::filesystem::copy_file(entry.path(), folder + "/voices/" + entry.path().filename().string(),
                                       std::filesystem::copy_options::overwrite_existing);
    }
    // Runs after the demo packs are copied, so the test's callback can replace or remove one of
    // them.
    if (aOptions.iFiles) aOptions.iFiles(folder);
    // The debug settings and the marker files are read in the working folder.
    std::string settings = "[Features]\n";
    for (const std::string& feature : aOptions.iFeatures) settings += feature + "\n";
    // Dated after every earlier start's, so that two starts within one
    // second do not share (or lose) their features.
    test::WriteDebugSettingsFile(iWork.Os("DebugSettings.ini"), settings);
    iSavedFolder = std::filesystem::current_path().string();
    std::filesystem::current_path(iWork.Os());
    // Answers remembered from the previous working folder would mislead the start, so both are
    // emptied after the folder change and before iUi.Start().
    CDebugSettings::Unload();
    CFileExistsCache::Instance().Clear();
    const std::string input = aOptions.iRecorderInput.empty() ? iWork.Os("no-microphone.wav") : aOptions.iRecorderInput;
    platform::SetAudioInputFile(input.c_str());
    // A failed start leaves iStarted false and the settings words unapplied; tests look at
    // Started() first.
    if (!iUi.Start()) return;
    if (CGameSettings* settings = Environment().GetSettings())
        for (const auto& w : aOptions.iWords) (*settings)[w.first] = w.second;
    iStarted = true;
}

TVoiceUi::~TVoiceUi() {
    // Released while the test's working folder is still current. The pointer is cleared because
    // iUi is destroyed after this body and must not find a released bridge.
    if (iUi.iBridge.iBridge) {
        iUi.iBridge->Release();
        iUi.iBridge.iBridge = nullptr;
    }
    platform::SetAudioInputFile(nullptr);
    std::filesystem::current_path(iSavedFolder);
    CDebugSettings::Unload();
    CFileExistsCache::Instance().Clear();
}

// The virtual clock does not wait for other threads, so each frame also sleeps 2 ms of real time:
// 100 frames give a worker at least 200 ms.
void TVoiceUi::FramesWithWorker(int32_t aCount) {
    for (int32_t i = 0; i < aCount; ++i) {
        iUi.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void TVoiceUi::Key(int32_t aVirtualKey) {
    iUi.Key(aVirtualKey);
    Frames(1);
}

// The frame between press and release lets the screen see the pointer down; a tap takes five
// frames in all.
void TVoiceUi::Tap(const TPoint& aPoint) {
    iUi->PointerDown(aPoint.x, aPoint.y);
    Frames(1);
    iUi->PointerUp(aPoint.x, aPoint.y);
    // The release is handed on once the touch screen's bounce time is over.
    Frames(4);
}

// Gives a default point when the current gadget is no CAnyGadget, so a Tap on the result then goes
// there instead of failing.
TPoint TVoiceUi::HotspotCentre(int32_t aIndex) {
    auto* screen = dynamic_cast<CAnyGadget*>(Controller().CurrentGadget());
    return screen ? screen->GetHotspot(aIndex).Centre() : TPoint();
}

void TVoiceUi::Open(int32_t aNumber, TGadgetRecord aRecord, int32_t aCode) {
    Controller().PushGadget(aNumber, aRecord, aCode, 0);
    Frames(1);
}

// Command 13 is the yes and 27 the no. With another screen on top nothing is sent and no frame
// runs, so a test notices only by what it checks next.
void TVoiceUi::Answer(bool aYes) {
    auto* query = dynamic_cast<CGenericQueryGadget*>(Controller().CurrentGadget());
    if (!query) return;
    query->HandleCommand(aYes ? 13 : 27);
    Frames(1);
}

std::string TVoiceUi::Picture(const std::string& aName) {
    const std::string folder = std::string(NAV_SCREEN_PICTURES);
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + aName + ".png";
    Frames(1);
    CCanvas* screen = Environment().Screen();
    // The stride is halved because it counts bytes and a pixel has two: 960 bytes are 480 pixels.
    WriteRgb565Png(path, reinterpret_cast<const uint16_t*>(screen->Pixels()), screen->Stride() / 2, screen->Width(),
                   screen->Height(), 1);
    return path;
}

std::string TVoiceUi::FlashText() {
    Tbuf<256> text(Environment().FlashMessage().iText);
    // Four bytes for each of the 256 characters.
    char utf8[1024] = {};
    text.ToUtf8(utf8, sizeof utf8);
    return utf8;
}

std::string TVoiceUi::Description() {
    uitest::TScriptText text;
    if (auto* screen = dynamic_cast<CAnyGadget*>(Controller().CurrentGadget())) screen->DescribeStateForScript(text);
    return text.iText;
}

// The items are plain text, "sample 0", "sample 1" and so on, so a test can tell by content which
// one it got.
void WriteVoicePack(const std::string& aPath, int32_t aSamples, bool aScrambled) {
    packwriter::TPackBuilder builder;
    for (int32_t i = 0; i < aSamples; ++i) {
        builder.AddGroup();
        const std::string sample = "sample " + std::to_string(i);
        builder.AddRaw(sample.data(), sample.size());
    }
    builder.WriteFile(aPath);
    if (aScrambled) {
        // The scrambled-index bit: the pack's first byte with its top bit set.
        std::fstream file(aPath, std::ios::in | std::ios::out | std::ios::binary);
        char first = 0;
        file.read(&first, 1);
        first = char(uint8_t(first) | 0x80);
        // Back to byte 0 after the read; a file stream also needs a seek between reading and
        // writing.
        file.seekp(0);
        file.write(&first, 1);
    }
    // The path may have been looked up, and remembered as missing, before the pack was written.
    CFileExistsCache::Instance().Clear();
}

void WriteToneWav(const std::string& aPath, double aSeconds) {
    const int32_t rate = 22050;
    // Part samples are dropped: 0.5 s gives 11025 samples, 22050 bytes of data.
    const int32_t count = int32_t(aSeconds * rate);
    std::string data;
    for (int32_t i = 0; i < count; ++i) {
        const int16_t v = int16_t(8000 * std::sin(2 * M_PI * 440.0 * i / rate));
        data.push_back(char(v & 0xFF));
        data.push_back(char((v >> 8) & 0xFF));
    }
    auto le = [](uint32_t aValue, int32_t aBytes) {
        std::string out;
        for (int32_t i = 0; i < aBytes; ++i) out.push_back(char((aValue >> (8 * i)) & 0xFF));
        return out;
    };
    // The RIFF size leaves out its own first 8 bytes, hence 36 plus the data for a 44-byte header.
    // The blank in "fmt " belongs to the chunk name.
    std::string wav = "RIFF" + le(uint32_t(36 + data.size()), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) +
                      le(rate, 4) + le(rate * 2, 4) + le(2, 2) + le(16, 2) + "data" + le(uint32_t(data.size()), 4) + data;
    std::ofstream(aPath, std::ios::binary) << wav;
}

void WriteBmp(const std::string& aPath, int32_t aWidth, int32_t aHeight, uint32_t aTop, uint32_t aBottom) {
    // BMP rows are padded to a multiple of 4 bytes: a width of 10 needs 30 bytes and takes 32.
    const int32_t row = (aWidth * 3 + 3) / 4 * 4;
    auto le = [](uint32_t aValue, int32_t aBytes) {
        std::string out;
        for (int32_t i = 0; i < aBytes; ++i) out.push_back(char((aValue >> (8 * i)) & 0xFF));
        return out;
    };
    std::string pixels;
    for (int32_t y = aHeight - 1; y >= 0; --y) {  // bottom row first
        // y counts from the top although rows are written upwards. With an odd height the lower
        // part gets the extra row: of 5 rows, 2 are aTop and 3 aBottom.
        const uint32_t rgb = y < aHeight / 2 ? aTop : aBottom;
        std::string line;
        for (int32_t x = 0; x < aWidth; ++x) {
            // Colours are 0xRRGGBB; the file wants blue first.
            line.push_back(char(rgb & 0xFF));
            line.push_back(char((rgb >> 8) & 0xFF));
            line.push_back(char((rgb >> 16) & 0xFF));
        }
        line.resize(size_t(row), 0);
        pixels += line;
    }
    // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
    // pixels.
    const std::string header = "BM" + le(uint32_t(54 + pixels.size()), 4) + le(0, 4) + le(54, 4) + le(40, 4) +
                               le(uint32_t(aWidth), 4) + le(uint32_t(aHeight), 4) + le(1, 2) + le(24, 2) + le(0, 4) +
                               le(uint32_t(pixels.size()), 4) + le(2835, 4) + le(2835, 4) + le(0, 4) + le(0, 4);
    std::ofstream(aPath, std::ios::binary) << header << pixels;
}

// A file that cannot be opened reads as an empty string, just like an empty file. Binary mode
// keeps line ends as they are.
std::string ReadText(const std::string& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace voicetest
