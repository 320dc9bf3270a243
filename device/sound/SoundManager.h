// The sound manager: plays guidance voice prompts and the system's sounds.
//
// A request names a sample (a negative number n is sound item -n of the main
// resource pack, a number from 0 up item n of the loaded voice pack) or
// brings a sound image; the manager measures it, queues it and returns its
// duration in milliseconds at once. Its active object later decodes the
// queue, at most 100 ms and 393,216 bytes of decoded sound at a time, and
// hands the sounds to the PCM player. It also fronts the voice recorder and
// keeps the volume.
#pragma once
#include <atomic>
#include <cstdint>

#include "foundation/active/Active.h"
#include "foundation/text/Tdes.h"

class CPCMSoundPlayer;
class CSoundRecorder;
class CSoundData;

// A pack of sound items with the two per-item caches of measured durations
// and decoded sizes.
class MSoundPack {
public:
    virtual ~MSoundPack() = default;
    virtual int32_t ItemCount() = 0;
    // The image of item aItem and its size; null when there is none.
    virtual const uint8_t* ItemImage(int32_t aItem, int32_t& aSize) = 0;
    // true and the cached values (aBytes -1 when the pack keeps no byte
    // cache) when the item was measured.
    virtual bool CachedInfo(int32_t aItem, int32_t& aDuration, int32_t& aBytes) = 0;
    virtual void StoreInfo(int32_t aItem, int32_t aDuration, int32_t aBytes) = 0;
};

// What the manager needs of its environment.
class MSoundEnvironment {
public:
    virtual ~MSoundEnvironment() = default;
    virtual MSoundPack* MainSoundPack() = 0;   // null when none
    virtual MSoundPack* VoiceSoundPack() = 0;  // the loaded voice pack; null when none
    virtual int32_t IsFeatureEnabled(int32_t aFeature) = 0;
};

class MSoundManagerObserver {
public:
    virtual ~MSoundManagerObserver() = default;
    virtual void OnSoundPrompt(int32_t aCode) = 0;  // -1: a prompt was queued
};

namespace Audio {

class ISoundPromptPlayer {
public:
    virtual int32_t PlayFile(const Tdes& aPath, int32_t aFlag0, int32_t aForce, int32_t aFlag2, int32_t aUnused) = 0;
    virtual int32_t PlayPrompts(int32_t aSample, int32_t aFlag0, int32_t aForce, int32_t aFlag2, int32_t aUnused) = 0;
    virtual void Stop() = 0;
    virtual int32_t IsPlaying() = 0;
    virtual int32_t IsBusy() = 0;
    virtual int32_t IsPlayingFlagged() = 0;
    virtual ~ISoundPromptPlayer() = default;
};

class ISoundPromptRecorder {
public:
    virtual int32_t StartRecording(const Tdes& aPath) = 0;
    virtual void StopRecording() = 0;
    virtual int32_t IsRecording() = 0;
    virtual int32_t RecorderReserved3() { return 0; }
    virtual int32_t IsRecordingFinished() = 0;
    virtual void ReleaseRecording() = 0;
    virtual ~ISoundPromptRecorder() = default;
};

class IAudioPreferences {
public:
    virtual int32_t VolumeLevel() = 0;
    virtual int32_t SetVolumeLevel(int32_t aPercent) = 0;
    virtual void SetPlayParameter(int32_t aValue) = 0;
    virtual void SetSoundEnabled(int32_t aFlag) = 0;
    virtual int32_t IsSoundEnabled() = 0;
    virtual int32_t SetVolumePercent(int32_t aPercent) = 0;
    virtual ~IAudioPreferences() = default;
};

} // namespace Audio

class CSoundManager : public Audio::ISoundPromptPlayer,
                      public Audio::ISoundPromptRecorder,
                      public Audio::IAudioPreferences,
                      public COSALActive {
public:
    static constexpr int32_t KFeatureVoiceRecording = 34;
    static constexpr int32_t KMaxDecodedBytes = 0x60000;  // 393,216
    static constexpr int32_t KDecodeSliceMs = 100;
    static constexpr int32_t KFallbackSample = 12;

    // The manager with its desktop player opened and, with feature 34, its
    // recorder; the creator adds it to the scheduler. Null when memory runs out.
    static CSoundManager* New(MSoundEnvironment* aEnvironment, int32_t aSoundEnabled);
    ~CSoundManager() override;

    // Audio::ISoundPromptPlayer
    int32_t PlayFile(const Tdes& aPath, int32_t aFlag0, int32_t aForce, int32_t aFlag2, int32_t aUnused = 0) override;
    int32_t PlayPrompts(int32_t aSample, int32_t aFlag0, int32_t aForce, int32_t aFlag2, int32_t aUnused = 0) override;
    void Stop() override;
    int32_t IsPlaying() override;
    int32_t IsBusy() override;
    int32_t IsPlayingFlagged() override;
    // Takes the image (a SysAlloc block) whatever the result.
    int32_t PlayData(uint8_t* aImage, int32_t aSize, int32_t aFlag0, int32_t aForce, int32_t aFlag2);

    // Audio::ISoundPromptRecorder
    int32_t StartRecording(const Tdes& aPath) override;
    void StopRecording() override;
    int32_t IsRecording() override;
    int32_t IsRecordingFinished() override;
    void ReleaseRecording() override;

    // Audio::IAudioPreferences
    int32_t VolumeLevel() override;
    int32_t SetVolumeLevel(int32_t aPercent) override;
    void SetPlayParameter(int32_t aValue) override { iPlayParameter = aValue; }
    void SetSoundEnabled(int32_t aFlag) override;
    int32_t IsSoundEnabled() override { return iSoundEnabled; }
    int32_t SetVolumePercent(int32_t aPercent) override;

    void ApplyPendingVolume();
    void SetObserver(MSoundManagerObserver* aObserver) { iObserver = aObserver; }
    void SetMaximumVolume(int32_t aPercent) { iMaximumVolume = aPercent; }

    // The duration of a sample and its decoded size (cached in its pack).
    int32_t GetSampleInfo(int32_t aSample, int32_t* aBytes);

    // COSALActive
    Tptr Name() const override { return Tptr("CSoundManager"); }
    void DoCancel() override;
    void RunL() override;

    CPCMSoundPlayer* Player() const { return iPlayer; }
    CSoundRecorder* Recorder() const { return iRecorder; }
    int32_t MemoryInUse() const { return iSoundMemory ? iSoundMemory->load() : 0; }
    int32_t QueueLength() const;
    int32_t CurrentFlags() const { return iCurrentFlags; }

private:
    struct TEntry;
    CSoundManager() = default;
    int32_t Construct(MSoundEnvironment* aEnvironment, int32_t aSoundEnabled);
    MSoundPack* PackForSample(int32_t aSample);
    int32_t Append(int32_t aSample, int32_t aFlags, uint8_t* aImage, int32_t aSize, int32_t aPcmBytes);
    void ClearQueue();
    void DropQueueOrCancel();
    int32_t QueueFlags(int32_t aFlag0, int32_t aFlag2) const;
    int32_t PlaySample(int32_t aSample, int32_t aFlags);
    int32_t PlayImage(const uint8_t* aImage, int32_t aSize, int32_t aFlags, bool aRetry);

    int32_t iPlayParameter = 0;
    int32_t iCurrentFlags = 0;
    MSoundEnvironment* iEnvironment = nullptr;
    int32_t iSoundEnabled = 0;
    int32_t iPendingVolume = -1;
    int32_t iMaximumVolume = 100;
    CPCMSoundPlayer* iPlayer = nullptr;
    std::atomic<int32_t>* iSoundMemory = nullptr;
    CSoundRecorder* iRecorder = nullptr;
    int32_t iState = 0;
    TEntry* iQueue = nullptr;
    MSoundManagerObserver* iObserver = nullptr;
};

// Reads a whole file into a SysAlloc block: 0 and the block, or -1.
int32_t ReadWholeFile(const Tdes& aPath, uint8_t*& aImage, int32_t& aSize);
