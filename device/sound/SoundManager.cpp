/*
 * Queues prompts from sound packs and sounds from files, decodes them in short slices and hands
 * them to the PCM player. The play calls only measure a sound, append an entry and schedule RunL;
 * RunL decodes from the head of the queue while time and memory allow, and reschedules itself for
 * the rest. The play calls thus return a duration before the sound is heard. iSoundMemory counts
 * the decoded bytes still alive, including those the player holds, and is what limits decoding
 * ahead. Recording stops playback and holds the queue back until it ends.
 */
#include "device/sound/SoundManager.h"

#include <cstdlib>

#include "device/sound/PcmSoundPlayer.h"
#include "device/sound/SoundImage.h"
#include "device/sound/SoundRecorder.h"
#include "foundation/active/Memory.h"
#include "foundation/files/GameFile.h"

namespace {
constexpr int32_t KFlagReported = 0x01;   // reported by IsPlayingFlagged
constexpr int32_t KFlagOwnsImage = 0x02;  // the entry owns a sound image
constexpr int32_t KFlagToPlayer = 0x04;   // handed to the player with the sound

// PlaySample uses this range to let PlayImage replace a near-empty phrase; PlayPrompts tests the
// same range for items the voice pack lacks.
bool IsFallbackSample(int32_t aSample) { return aSample >= 59 && aSample <= 61; }
} // namespace

// One waiting sound: either a pack item named by iSample, with a null image, or an image of its
// own.
struct CSoundManager::TEntry {
    int32_t iSample;
    int32_t iFlags;
    uint8_t* iImage;  // SysAlloc block, owned with KFlagOwnsImage
    int32_t iSize;
    // Measured when the sound was queued, so RunL can weigh it against the memory limit before
    // decoding.
    int32_t iPcmBytes;
    TEntry* iNext;
};

// On success the caller owns the block and frees it with SysFree. On any failure, an empty file or
// a short read included, the outputs are null and 0.
int32_t ReadWholeFile(const Tdes& aPath, uint8_t*& aImage, int32_t& aSize) {
    aImage = nullptr;
    aSize = 0;
    RGameFile file;
    if (file.Open(aPath) != 0) return -1;
    const int32_t size = file.Size();
    if (size <= 0) return -1;
    auto* image = static_cast<uint8_t*>(SysAlloc(size_t(size)));
    if (!image) return -1;
    if (file.Read(image, size) != size) {
        SysFree(image);
        return -1;
    }
    file.Close();
    aImage = image;
    aSize = size;
    return 0;
}

CSoundManager* CSoundManager::New(MSoundEnvironment* aEnvironment, int32_t aSoundEnabled) {
    auto* manager = new CSoundManager;
    if (!manager) return nullptr;
    // A failed Construct may leave some members unset; the destructor tests player and recorder
    // before using them.
    if (manager->Construct(aEnvironment, aSoundEnabled) != KErrNone) {
        delete manager;
        return nullptr;
    }
    return manager;
}

int32_t CSoundManager::Construct(MSoundEnvironment* aEnvironment, int32_t aSoundEnabled) {
    iEnvironment = aEnvironment;
    iSoundEnabled = aSoundEnabled;
    // -1 means that no volume is waiting.
    iPendingVolume = -1;
    iMaximumVolume = 100;
    iSoundMemory = new (std::nothrow) std::atomic<int32_t>(0);
    if (!iSoundMemory) return KErrNoMemory;
    // Without a player every sound fails to play; the manager still answers.
    iPlayer = new CWindowsPCMSoundPlayer;
    if (iPlayer) iPlayer->Open(aEnvironment);
    if (aEnvironment && aEnvironment->IsFeatureEnabled(KFeatureVoiceRecording)) {
        iRecorder = new CWindowsSoundRecorder;
        if (!iRecorder) return KErrNoMemory;
        iRecorder->Initialise(aEnvironment);
    }
    return KErrNone;
}

CSoundManager::~CSoundManager() {
    // The player goes before the counter, since destroying a sound still subtracts from
    // iSoundMemory.
    if (iPlayer) {
        iPlayer->Close();
        delete iPlayer;
        iPlayer = nullptr;
    }
    if (iRecorder) {
        iRecorder->Shutdown();
        delete iRecorder;
        iRecorder = nullptr;
    }
    ClearQueue();
    // The player has deleted every sound, so the counter is back at 0.
    delete iSoundMemory;
    iSoundMemory = nullptr;
    iEnvironment = nullptr;
}

// The sign selects the pack: -7 is item 7 of the main pack, 7 is item 7 of the voice pack.
MSoundPack* CSoundManager::PackForSample(int32_t aSample) {
    if (!iEnvironment) return nullptr;
    return aSample < 0 ? iEnvironment->MainSoundPack() : iEnvironment->VoiceSoundPack();
}

int32_t CSoundManager::QueueFlags(int32_t aFlag0, int32_t aFlag2) const {
    return (aFlag0 ? KFlagReported : 0) | (aFlag2 ? KFlagToPlayer : 0);
}

int32_t CSoundManager::QueueLength() const {
    int32_t n = 0;
    for (TEntry* e = iQueue; e; e = e->iNext) ++n;
    return n;
}

// Adds at the tail, so sounds play in the order asked for. When it fails the image still belongs
// to the caller.
int32_t CSoundManager::Append(int32_t aSample, int32_t aFlags, uint8_t* aImage, int32_t aSize, int32_t aPcmBytes) {
    auto* entry = static_cast<TEntry*>(SysAlloc(sizeof(TEntry)));
    if (!entry) return KErrNoMemory;
    *entry = {aSample, aFlags, aImage, aSize, aPcmBytes, nullptr};
    TEntry** tail = &iQueue;
    while (*tail) tail = &(*tail)->iNext;
    *tail = entry;
    return KErrNone;
}

// Unlinks each entry before freeing it. iImage is null for pack samples, whose image stays with
// the pack.
void CSoundManager::ClearQueue() {
    while (iQueue) {
        TEntry* e = iQueue;
        iQueue = e->iNext;
        SysFree(e->iImage);
        SysFree(e);
    }
}

void CSoundManager::DropQueueOrCancel() {
    if (!IsActive()) ClearQueue();
    else Cancel();
}

// Run at the start of each play call, so a volume stored by SetVolumePercent takes effect with the
// next sound. If the level already matches, the request is simply dropped.
void CSoundManager::ApplyPendingVolume() {
    if (iPendingVolume == -1) return;
    if (iPendingVolume == VolumeLevel()) iPendingVolume = -1;
    else SetVolumeLevel(iPendingVolume);
}

int32_t CSoundManager::PlayPrompts(int32_t aSample, int32_t aFlag0, int32_t aForce, int32_t aFlag2, int32_t) {
    ApplyPendingVolume();
    if (aSample >= 59 && aSample <= 61) {
        // A voice pack with 60 items holds 59 but not 60 or 61; those two become the fallback
        // sample here.
        MSoundPack* voice = iEnvironment ? iEnvironment->VoiceSoundPack() : nullptr;
        if (!voice || voice->ItemCount() <= aSample) aSample = KFallbackSample;
    }
    // Without aForce a sound is refused while anything is queued, scheduled or playing. With it,
    // the sound waits behind the others.
    if (!aForce && (iQueue || IsActive() || IsPlaying())) return -1;
    int32_t bytes = 0;
    const int32_t duration = GetSampleInfo(aSample, &bytes);
    if (duration < 0 || bytes < 0) return -1;
    // Running out of memory here also drops the sounds already waiting.
    if (Append(aSample, QueueFlags(aFlag0, aFlag2), nullptr, 0, bytes) != KErrNone) {
        DropQueueOrCancel();
        return -1;
    }
    // If a run is already scheduled, it will find the new entry by itself.
    if (!IsActive()) {
        iState = 1;
        After(0);
    }
    if (iObserver) iObserver->OnSoundPrompt(-1);
    return duration;
}

int32_t CSoundManager::PlayFile(const Tdes& aPath, int32_t aFlag0, int32_t aForce, int32_t aFlag2, int32_t) {
    uint8_t* image = nullptr;
    int32_t size = 0;
    if (ReadWholeFile(aPath, image, size) != 0) return -1;
    return PlayData(image, size, aFlag0, aForce, aFlag2);
}

// Takes ownership of aImage: it is freed on every refusal below, and otherwise by the queue once
// the sound is decoded or dropped. Callers must not touch it afterwards.
int32_t CSoundManager::PlayData(uint8_t* aImage, int32_t aSize, int32_t aFlag0, int32_t aForce, int32_t aFlag2) {
    ApplyPendingVolume();
    if (!aForce && (iQueue || IsActive() || IsPlaying())) {
        SysFree(aImage);
        return -1;
    }
    int32_t bytes = 0;
    const int32_t duration = GetImageInfo(aImage, aSize, &bytes);
    if (duration < 0 || bytes < 0) {
        SysFree(aImage);
        return -1;
    }
    // The sample number 0 is a filler; KFlagOwnsImage makes RunL play the image instead.
    if (Append(0, QueueFlags(aFlag0, aFlag2) | KFlagOwnsImage, aImage, aSize, bytes) != KErrNone) {
        SysFree(aImage);
        DropQueueOrCancel();
        return -1;
    }
    if (!IsActive()) {
        iState = 1;
        After(0);
    }
    if (iObserver) iObserver->OnSoundPrompt(-1);
    return duration;
}

int32_t CSoundManager::GetSampleInfo(int32_t aSample, int32_t* aBytes) {
    MSoundPack* pack = PackForSample(aSample);
    if (!pack) return -1;
    const int32_t item = aSample < 0 ? -aSample : aSample;
    int32_t duration = -1, bytes = -1;
    // A cached negative duration does not count as an answer, so the image is measured again.
    if (pack->CachedInfo(item, duration, bytes) && duration >= 0) {
        if (aBytes) *aBytes = bytes;
        return duration;
    }
    int32_t size = 0;
    const uint8_t* image = pack->ItemImage(item, size);
    if (!image) return -1;
    duration = GetImageInfo(image, size, &bytes);
    pack->StoreInfo(item, duration, bytes);
    if (aBytes) *aBytes = bytes;
    return duration;
}

void CSoundManager::RunL() {
    // State 0 is the cancelled state: there is nothing to decode, and only the flags are reset.
    if (iState == 0) {
        iCurrentFlags = 0;
        return;
    }
    if (iState != 1) return;
    // Prompts queued during a recording are kept and looked at again on the next run.
    if (IsRecording()) {
        After(0);
        return;
    }
    const int64_t t0 = TickCountMs();
    while (iQueue) {
        TEntry* entry = iQueue;
        const int32_t held = iSoundMemory->load();
        // A sound larger than the limit is still let through when nothing is held; otherwise it
        // would block the queue for good. When the limit is reached, the rest waits until the
        // player has deleted some sounds.
        if (held != 0 && int64_t(held) + entry->iPcmBytes > KMaxDecodedBytes) break;
        // Checked between sounds, so one long decode can overrun the slice.
        if (TickCountMs() >= t0 + KDecodeSliceMs) break;
        if ((entry->iFlags & KFlagOwnsImage) && entry->iImage && entry->iSize > 0)
            PlayImage(entry->iImage, entry->iSize, entry->iFlags, false);
        else
            PlaySample(entry->iSample, entry->iFlags);
        // The decoded sound has its own copy of the samples, so the image can go now. An entry
        // that failed to play is removed as well, which keeps the queue moving.
        iQueue = entry->iNext;
        SysFree(entry->iImage);
        SysFree(entry);
    }
    if (iQueue) After(0);
}

int32_t CSoundManager::PlaySample(int32_t aSample, int32_t aFlags) {
    MSoundPack* pack = PackForSample(aSample);
    if (!pack) return -1;
    int32_t size = 0;
    const uint8_t* image = pack->ItemImage(aSample < 0 ? -aSample : aSample, size);
    if (!image) return -1;
    return PlayImage(image, size, aFlags, IsFallbackSample(aSample));
}

// Returns the duration in milliseconds or -1. The image is only read, and remains with the caller
// or the pack.
int32_t CSoundManager::PlayImage(const uint8_t* aImage, int32_t aSize, int32_t aFlags, bool aRetry) {
    iCurrentFlags = 0;
    CSoundData* sound = nullptr;
    const int32_t kind = SoundImageKind(aImage, aSize);
    if (kind == ESoundImageWav) sound = ParseWavImage(iSoundMemory, aImage, aSize);
    else if (kind == ESoundImageOgg)
        sound = DecodeOggImage(iSoundMemory, aImage, aSize, iPlayer ? iPlayer->ExtraDecodeBytes() : 0);
    if (!sound) {
        iCurrentFlags = aFlags;
        return -1;
    }
    // 1024 bytes of 16-bit mono at 22050 Hz are about 23 ms.
    if (aRetry && kind == ESoundImageOgg && sound->iBytes < 1024) {
        // A near-empty stand-in for a missing phrase: the fallback is played.
        delete sound;
        MSoundPack* voice = iEnvironment ? iEnvironment->VoiceSoundPack() : nullptr;
        if (!voice) return -1;
        int32_t size = 0;
        const uint8_t* image = voice->ItemImage(KFallbackSample, size);
        if (!image) return -1;
        // Passing false ends the recursion after one replacement, even if the fallback is short
        // too.
        return PlayImage(image, size, aFlags, false);
    }
    // Computed before Play, which takes the sound and may have it deleted on the player's thread.
    const int32_t duration = SoundDurationMs(sound->iBytes, sound->iChannels, sound->iBitsPerSample, sound->iSampleRate);
    if (!iPlayer) {
        delete sound;
        iCurrentFlags = aFlags;
        return -1;
    }
    iPlayer->Play(sound, iPlayParameter, (aFlags & KFlagToPlayer) ? 1 : 0);
    iCurrentFlags = aFlags;
    return duration;
}

void CSoundManager::Stop() {
    if (iPlayer) iPlayer->StopAll();
    iCurrentFlags = 0;
    DropQueueOrCancel();
}

// Also forgets the flags of the last sound once nothing plays any more.
int32_t CSoundManager::IsPlaying() {
    if (iPlayer && iPlayer->IsInitialised() && iPlayer->IsPlaying()) return 1;
    iCurrentFlags = 0;
    return 0;
}

int32_t CSoundManager::IsBusy() { return iQueue || IsActive() ? 1 : 0; }

int32_t CSoundManager::IsPlayingFlagged() {
    // The flags are those of the sound handed over last, which may still be waiting in the player
    // behind another.
    if (iPlayer && iPlayer->IsInitialised() && iPlayer->IsPlaying()) return iCurrentFlags & KFlagReported;
    iCurrentFlags = 0;
    return 0;
}

void CSoundManager::DoCancel() {
    iState = 0;
    ClearQueue();
}

int32_t CSoundManager::StartRecording(const Tdes& aPath) {
    // Playback and queue are cleared first, even when there is no recorder and the result is 0.
    Stop();
    if (!iRecorder) return 0;
    // A recording still running is stopped before its target path is replaced.
    iRecorder->Stop();
    iRecorder->TargetPath().Copy(aPath);
    return iRecorder->Start();
}

void CSoundManager::StopRecording() {
    if (iRecorder) iRecorder->Stop();
}

int32_t CSoundManager::IsRecording() {
    return iRecorder && iRecorder->State() == CSoundRecorder::ERecording ? 1 : 0;
}

int32_t CSoundManager::IsRecordingFinished() {
    return iRecorder && iRecorder->State() == CSoundRecorder::EFinished ? 1 : 0;
}

void CSoundManager::ReleaseRecording() {
    if (iRecorder) iRecorder->Release();
}

int32_t CSoundManager::VolumeLevel() { return iPlayer ? iPlayer->VolumePercent() : 100; }

int32_t CSoundManager::SetVolumeLevel(int32_t aPercent) {
    // A level set directly overrides one still waiting, which would otherwise replace it at the
    // next sound.
    iPendingVolume = -1;
    const int32_t percent = aPercent < iMaximumVolume ? aPercent : iMaximumVolume;
    if (!iPlayer) return iMaximumVolume;
    return iPlayer->SetVolume(percent);
}

void CSoundManager::SetSoundEnabled(int32_t aFlag) {
    iSoundEnabled = aFlag;
    if (!aFlag) Stop();
}

int32_t CSoundManager::SetVolumePercent(int32_t aPercent) {
    // Stored, not applied: 130 becomes 100, and -5 becomes -1, which withdraws a waiting request.
    iPendingVolume = aPercent < -1 ? -1 : aPercent > 100 ? 100 : aPercent;
    return 100;
}
