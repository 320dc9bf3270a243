// A module that speaks one voice sample through the sound manager, loaded
// by the host tests with dlopen the way the desktop host loads the
// navigator: its decoder and the libraries it needs resolve their symbols
// in a process where other libraries are loaded already.
//
//   NavTestSpeakSample(image, size, capture, &duration, &pcmBytes) -> the
//   bytes the sound sink wrote into the WAV file capture, or -1 when the
//   sample could not be measured or queued.
#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

#include "device/sound/SoundManager.h"
#include "foundation/active/Active.h"
#include "platform/Audio.h"

namespace {

// The voice pack: one sample, item 1.
class TOneSamplePack : public MSoundPack {
public:
    TOneSamplePack(const uint8_t* aImage, int32_t aSize) : iImage(aImage, aImage + aSize) {}
    int32_t ItemCount() override { return 2; }
    const uint8_t* ItemImage(int32_t aItem, int32_t& aSize) override {
        if (aItem != 1) return nullptr;
        aSize = int32_t(iImage.size());
        return iImage.data();
    }
    bool CachedInfo(int32_t aItem, int32_t& aDuration, int32_t& aBytes) override {
        const auto it = iCache.find(aItem);
        if (it == iCache.end()) return false;
        aDuration = it->second.first;
        aBytes = it->second.second;
        return true;
    }
    void StoreInfo(int32_t aItem, int32_t aDuration, int32_t aBytes) override { iCache[aItem] = {aDuration, aBytes}; }

private:
    std::vector<uint8_t> iImage;
    std::map<int32_t, std::pair<int32_t, int32_t>> iCache;
};

class TVoiceEnvironment : public MSoundEnvironment {
public:
    explicit TVoiceEnvironment(TOneSamplePack& aPack) : iPack(aPack) {}
    MSoundPack* MainSoundPack() override { return nullptr; }
    MSoundPack* VoiceSoundPack() override { return &iPack; }
    int32_t IsFeatureEnabled(int32_t) override { return 0; }
    TOneSamplePack& iPack;
};

// The data bytes of the WAV file the sink writes (0 before its header).
uint32_t CapturedBytes(const char* aPath) {
    std::ifstream in(aPath, std::ios::binary);
    uint8_t header[44] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return 0;
    return uint32_t(header[40]) | uint32_t(header[41]) << 8 | uint32_t(header[42]) << 16 |
           uint32_t(header[43]) << 24;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t NavTestSpeakSample(const uint8_t* aImage, int32_t aSize,
                                                                             const char* aCapture,
                                                                             int32_t* aDurationMs,
                                                                             int32_t* aPcmBytes) {
    platform::SetAudioOutputBackend(platform::EAudioBackend::ESink, aCapture);
    TOneSamplePack pack(aImage, aSize);
    TVoiceEnvironment environment(pack);
    CSoundManager* manager = CSoundManager::New(&environment, 1);
    if (!manager) return -1;
    // Measuring the sample opens the Ogg stream and reads its headers;
    // playing it decodes every packet.
    *aDurationMs = manager->GetSampleInfo(1, aPcmBytes);
    int32_t captured = -1;
    if (*aDurationMs > 0 && manager->PlayPrompts(1, 0, 1, 0) == *aDurationMs) {
        manager->iDueTime = KActiveIdle;
        manager->RunL();
        for (int32_t waited = 0; waited < 5000 && CapturedBytes(aCapture) < uint32_t(*aPcmBytes); waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        captured = int32_t(CapturedBytes(aCapture));
    }
    manager->Stop();
    delete manager;
    platform::SetAudioOutputBackend(platform::EAudioBackend::ESink, nullptr);
    return captured;
}
