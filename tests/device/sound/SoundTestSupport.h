// Sound images made in the test, a pack and an environment for the sound
// manager, and waits for the player's and recorder's worker threads.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "device/sound/SoundManager.h"
#include "platform/Audio.h"
#include "tests/foundation/files/FileTestSupport.h"

namespace test {

inline void PutLe(std::vector<uint8_t>& aOut, size_t aAt, uint32_t aValue, int aBytes) {
    for (int i = 0; i < aBytes; ++i) aOut[aAt + size_t(i)] = uint8_t(aValue >> (8 * i));
}

// A canonical 44-byte-header WAV with aDataBytes of samples, each byte aFill
// (or a ramp when aFill is negative).
inline std::vector<uint8_t> WavImage(int aChannels, int aRate, int aBits, uint32_t aDataBytes, int aFill = -1) {
    std::vector<uint8_t> image(44 + aDataBytes);
    std::memcpy(&image[0], "RIFF", 4);
    PutLe(image, 4, 36 + aDataBytes, 4);
    std::memcpy(&image[8], "WAVEfmt ", 8);
    PutLe(image, 16, 16, 4);
    PutLe(image, 20, 1, 2);
    PutLe(image, 22, uint32_t(aChannels), 2);
    PutLe(image, 24, uint32_t(aRate), 4);
    PutLe(image, 28, uint32_t(aChannels * aBits / 8 * aRate), 4);
    PutLe(image, 32, uint32_t(aChannels * aBits / 8), 2);
    PutLe(image, 34, uint32_t(aBits), 2);
    std::memcpy(&image[36], "data", 4);
    PutLe(image, 40, aDataBytes, 4);
    for (uint32_t i = 0; i < aDataBytes; ++i) image[44 + i] = uint8_t(aFill < 0 ? (i * 7) & 0xFF : aFill);
    return image;
}

inline std::vector<uint8_t> ReadAll(const std::string& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& aPath, const std::vector<uint8_t>& aBytes) {
    std::ofstream out(aPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(aBytes.data()), std::streamsize(aBytes.size()));
}

inline uint32_t Le32At(const std::vector<uint8_t>& aBytes, size_t aAt) {
    return uint32_t(aBytes[aAt]) | uint32_t(aBytes[aAt + 1]) << 8 | uint32_t(aBytes[aAt + 2]) << 16 |
           uint32_t(aBytes[aAt + 3]) << 24;
}

// Runs a shell command of the fixture tools (sox, oggenc, lame): true on success.
inline bool RunTool(const std::string& aCommand) { return std::system((aCommand + " >/dev/null 2>&1").c_str()) == 0; }

// Encodes a WAV image to Ogg Vorbis with oggenc.
inline std::vector<uint8_t> OggFromWav(const TTempFolder& aFolder, const std::vector<uint8_t>& aWav,
                                       const std::string& aName) {
    const std::string wav = aFolder.Os(aName + ".wav"), ogg = aFolder.Os(aName + ".ogg");
    WriteAll(wav, aWav);
    EXPECT_TRUE(RunTool("oggenc -Q -q 3 -o '" + ogg + "' '" + wav + "'")) << "oggenc (vorbis-tools) is needed";
    return ReadAll(ogg);
}

// Polls aDone in real time for up to aLimitMs of the clock. The sound
// output's thread is the operating system's to schedule: on a machine
// loaded with the whole suite it can be kept waiting for seconds, so the
// limit is far above what an idle machine needs (a few milliseconds); only a
// failing wait takes that long.
template <class F> bool WaitFor(F&& aDone, int aLimitMs = 20000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(aLimitMs);
    while (std::chrono::steady_clock::now() < until) {
        if (aDone()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return aDone();
}

class TFakePack : public MSoundPack {
public:
    int32_t ItemCount() override { return iCount; }
    const uint8_t* ItemImage(int32_t aItem, int32_t& aSize) override {
        ++iImageReads;
        auto it = iItems.find(aItem);
        if (it == iItems.end() || aItem >= iCount) return nullptr;
        aSize = int32_t(it->second.size());
        return it->second.data();
    }
    bool CachedInfo(int32_t aItem, int32_t& aDuration, int32_t& aBytes) override {
        auto it = iCache.find(aItem);
        if (it == iCache.end()) return false;
        aDuration = it->second.first;
        aBytes = it->second.second;
        return true;
    }
    void StoreInfo(int32_t aItem, int32_t aDuration, int32_t aBytes) override { iCache[aItem] = {aDuration, aBytes}; }
    void Set(int32_t aItem, std::vector<uint8_t> aImage) {
        iItems[aItem] = std::move(aImage);
        if (aItem >= iCount) iCount = aItem + 1;
    }

    int32_t iCount = 0;
    int32_t iImageReads = 0;
    std::map<int32_t, std::vector<uint8_t>> iItems;
    std::map<int32_t, std::pair<int32_t, int32_t>> iCache;
};

class TFakeSoundEnvironment : public MSoundEnvironment {
public:
    MSoundPack* MainSoundPack() override { return &iMain; }
    MSoundPack* VoiceSoundPack() override { return iHasVoice ? &iVoice : nullptr; }
    int32_t IsFeatureEnabled(int32_t aFeature) override { return aFeature == 34 ? iRecording : 0; }
    TFakePack iMain, iVoice;
    bool iHasVoice = true;
    int32_t iRecording = 0;
};

// One step of the manager as the scheduler makes it: disarm, then RunL.
inline void Step(CSoundManager& aManager) {
    ASSERT_TRUE(aManager.IsActive());
    aManager.iDueTime = KActiveIdle;
    aManager.RunL();
}

// The sink as output, capturing into aPath, for the lifetime of the object.
class TScopedSink {
public:
    explicit TScopedSink(const std::string& aCapture) {
        platform::SetAudioOutputBackend(platform::EAudioBackend::ESink, aCapture.c_str());
    }
    ~TScopedSink() { platform::SetAudioOutputBackend(platform::EAudioBackend::ESink, nullptr); }
};

// 16-bit samples from their first one that is not silent on: the sink's
// capture holds the silence before the first sound too.
inline std::vector<uint8_t> FromFirstSound(const std::vector<uint8_t>& aPcm, size_t aFrom = 0) {
    size_t at = aFrom;
    while (at + 1 < aPcm.size() && aPcm[at] == 0 && aPcm[at + 1] == 0) at += 2;
    return std::vector<uint8_t>(aPcm.begin() + long(std::min(at, aPcm.size())), aPcm.end());
}

// The data bytes of a WAV file written by the capture (0 when none yet).
inline uint32_t CapturedDataBytes(const std::string& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    std::vector<uint8_t> header(44);
    in.read(reinterpret_cast<char*>(header.data()), 44);
    return in.gcount() == 44 ? Le32At(header, 40) : 0;
}

} // namespace test
