// The PCM player of the sound manager: plays decoded sounds one after the
// other, those of one format without a gap between them. The desktop player does so on its own worker thread through the
// platform's audio output; it owns every sound handed to it and deletes it
// (on its thread) once played or dropped.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "device/sound/SoundImage.h"
#include "platform/Audio.h"

class CPCMSoundPlayer : public CBase {
public:
    ~CPCMSoundPlayer() override = default;
    virtual int32_t ExtraDecodeBytes() { return 0; }
    virtual void CloseDevice() = 0;
    virtual int32_t Initialise(void* aEnvironment) = 0;
    virtual int32_t IsPlaying() = 0;
    virtual int32_t IsInitialised() = 0;
    virtual int32_t SupportsVolume() = 0;
    virtual void Queue(CSoundData* aSound, int32_t aParameter, int32_t aFlag) = 0;
    virtual int32_t ApplyVolume(int32_t aPercent) = 0;
    virtual void StopAllSounds() = 0;

    void Open(void* aEnvironment);
    void Close();
    // Takes the sound; deletes it when the player is not initialised.
    void Play(CSoundData* aSound, int32_t aParameter, int32_t aFlag);
    int32_t SetVolume(int32_t aPercent);
    void StopAll();
    int32_t VolumePercent() const { return iVolumePercent; }
    int32_t IsOpen() const { return iOpen; }

protected:
    int32_t iOpen = 0;
    int32_t iVolumePercent = 100;
};

class CWindowsPCMSoundPlayer : public CPCMSoundPlayer {
public:
    CWindowsPCMSoundPlayer() = default;
    ~CWindowsPCMSoundPlayer() override;

    void CloseDevice() override;
    int32_t Initialise(void* aEnvironment) override;  // 0, or -1 without an output
    int32_t IsPlaying() override;
    int32_t IsInitialised() override { return iInitialised; }
    int32_t SupportsVolume() override;
    void Queue(CSoundData* aSound, int32_t aParameter, int32_t aFlag) override;
    int32_t ApplyVolume(int32_t aPercent) override;
    void StopAllSounds() override;

    // The worker's time-out in milliseconds (-1 infinite); for tests.
    int32_t TimeoutMs();

private:
    enum EWake { EDone, EData, EStop, EQuit, ETimeout };
    struct TPending {
        CSoundData* iSound;
        TPending* iNext;
        int64_t iAskedMs;  // the clock's moment the sound was asked for
    };

    void ThreadMain();
    EWake WaitForEvent(std::unique_lock<std::mutex>& aLock, int64_t aStart);
    void StartNext();
    void FinishCurrent();
    void DeletePending();
    void StopThread();
    void RestoreVolumeAndClose();

    int32_t iTimeout = -1;
    platform::IAudioOutput* iOutput = nullptr;
    platform::TAudioFormat iFormat{1, 22050, 16};
    CSoundData* iCurrent = nullptr;
    bool iPlaying = false;
    bool iDeviceOpen = false;
    int32_t iInitialised = 0;
    std::mutex iLock;
    std::condition_variable iWake;
    TPending* iPending = nullptr;
    TPending* iChained = nullptr;  // queued to the output behind iCurrent
    bool iQuit = false, iData = false, iStop = false;
    std::thread iThread;
    int32_t iSavedVolume = 0xFFFF;
};
