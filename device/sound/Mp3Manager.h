// The MP3 engine behind the music player: one file at a time, decoded by
// libmpg123 on a worker thread into the platform's audio output.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "foundation/active/Active.h"
#include "foundation/text/Tdes.h"

namespace platform {
class IAudioOutput;
}

class MMp3ManagerObserver {
public:
    virtual ~MMp3ManagerObserver() = default;
    virtual void OnMp3Event() = 0;
};

class CMp3Manager : public COSALActive {
public:
    Tptr Name() const override { return Tptr("CMp3Manager"); }
    void DoCancel() override {}
    void RunL() override {}
    virtual int32_t SetVolume(int32_t) { return 0; }
    virtual int32_t Play(const Tdes&, int32_t) { return -1; }
    virtual int32_t Stop() { return 0; }
    virtual int32_t TogglePause() { return 0; }
    virtual int32_t Length() { return -1; }
    virtual int32_t Position() { return -1; }
    virtual int32_t ProgressPercent() { return 0; }
};

class CWindowsMp3Manager : public CMp3Manager {
public:
    CWindowsMp3Manager();
    ~CWindowsMp3Manager() override;

    // Re-arms itself for the next pass and tells the observer.
    void RunL() override;
    int32_t SetVolume(int32_t aVolume) override;  // percent; 0
    // Stops a playing file, then opens and plays aPath: 0, or -1.
    int32_t Play(const Tdes& aPath, int32_t aClearPause) override;
    int32_t Stop() override;         // 0
    int32_t TogglePause() override;  // 0, or -1 when nothing is open
    int32_t Length() override;       // milliseconds, or -1
    int32_t Position() override;     // milliseconds played, or -1
    int32_t ProgressPercent() override;

    void SetObserver(MMp3ManagerObserver* aObserver) { iObserver = aObserver; }
    int32_t IsPaused() const { return iPaused; }
    int32_t IsPlaying() const { return iPlaying; }

private:
    void ThreadMain();
    void CloseStream();

    int32_t iPaused = 0;
    int32_t iPlaying = 0;
    int32_t iVolume = 100;
    MMp3ManagerObserver* iObserver = nullptr;
    int32_t iReserved = -1;

    void* iDecoder = nullptr;  // the mpg123 handle
    platform::IAudioOutput* iOutput = nullptr;
    int32_t iBytesPerSecond = 0;
    int64_t iLengthMs = -1;
    int64_t iDecodedBytes = 0;
    bool iEnded = false;
    bool iQuit = false;
    std::mutex iLock;  // the decoder, the output and the counters
    std::condition_variable iWake;
    std::thread iThread;
};
