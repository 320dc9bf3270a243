// The MP3 player behind the music engine: an active object that plays one
// file at a time and tells its observer on every run. The desktop player
// decodes with libmpg123 on a worker thread into the platform's audio
// output; it has no list of its own and none of the audio-book operations.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "device/sound/MusicItem.h"
#include "foundation/active/Active.h"
#include "foundation/text/Tdes.h"

namespace platform {
class IAudioOutput;
}

// What the player tells the music engine, operations in order.
class MMp3ManagerObserver {
public:
    virtual ~MMp3ManagerObserver() = default;
    virtual void OnPlayerTick() = 0;                   // 0: every run of the player
    virtual void OnPlayerReserved() {}                 // 1
    virtual void OnPlayerStopped() = 0;                // 2: it stopped by itself
    virtual void OnResumeRequest(int32_t aFlag) = 0;   // 3: 1 music may resume soon, 0 not
    virtual void CurrentSongPath(Tdes& aOut) = 0;      // 4
    virtual void OnPlayerBusy(int32_t aFlag) = 0;      // 5: busy (1) or ready (0)
};

class CMp3Manager : public COSALActive {
public:
    Tptr Name() const override { return Tptr("CMp3Manager"); }
    void DoCancel() override {}
    void RunL() override {}

    virtual int32_t SetVolume(int32_t) { return 0; }
    // Opens aPath and plays it from aResumeMs; with aStart 0 a paused state
    // is kept. 0, or non-zero when the file cannot be played.
    virtual int32_t Play(const Tdes& aPath, int32_t aStart, const char* aAudioBook, int32_t aResumeMs) { return -1; }
    // Stops and closes the song; with aKeepPosition the position where it
    // stopped becomes the resume position.
    virtual int32_t Stop(int32_t aKeepPosition) { return 0; }
    virtual int32_t TogglePause() { return 0; }  // 0 on success
    virtual int32_t Length() { return -1; }      // ms
    virtual int32_t Position() { return -1; }    // ms
    virtual int32_t ProgressPercent() { return 0; }

    // Audio books and the player's own list.
    virtual int32_t RestartChapter(int32_t) { return 0; }
    virtual int32_t NextChapter() { return 0; }
    virtual int32_t PreviousChapter() { return 0; }
    virtual int32_t FastForward() { return 0; }
    virtual int32_t FastBackward() { return 0; }
    virtual int32_t StopSeek() { return 0; }
    virtual uint16_t CurrentChapter() { return 0; }
    virtual int32_t ResumePosition() { return 0; }  // ms
    virtual int32_t OwnItemCount() { return 0; }
    virtual TMusicItem* OwnItem(int32_t) { return nullptr; }
    virtual void LoadOwnList() {}
    virtual int32_t SkipsOwnList() { return 1; }
    virtual int32_t IsOwnListBusy() { return 0; }
    virtual int32_t ChapterMarks(int32_t aItem, int32_t* aCount, const int32_t** aMarks, int32_t* aLength) { return 0; }
    virtual int32_t BlocksSourceSelection() { return 0; }

    void SetObserver(MMp3ManagerObserver* aObserver) { iObserver = aObserver; }
    MMp3ManagerObserver* Observer() const { return iObserver; }

    // Read and cleared by the music engine.
    int32_t iPaused = 0;
    int32_t iPlaying = 0;
    int32_t iError = 0;      // KErrPlayerFailed, KErrPlayerBadChapter, KErrPlayerUnplayable
    int32_t iEndMarker = 0;  // set when a song has played to its end

protected:
    MMp3ManagerObserver* iObserver = nullptr;
};

// The player of the platform (the desktop player unless a test installed
// another factory); null when memory runs out.
using TMp3ManagerFactory = CMp3Manager* (*)();
CMp3Manager* NewMp3Manager();
void SetMp3ManagerFactory(TMp3ManagerFactory aFactory);  // null: the desktop player

class CWindowsMp3Manager : public CMp3Manager {
public:
    CWindowsMp3Manager();
    ~CWindowsMp3Manager() override;

    // Re-arms itself for the next pass and tells the observer; a song that
    // broke off in the middle is reported as stopped by itself first.
    void RunL() override;
    int32_t SetVolume(int32_t aVolume) override;  // percent; 0
    int32_t Play(const Tdes& aPath, int32_t aStart, const char* aAudioBook, int32_t aResumeMs) override;
    int32_t Play(const Tdes& aPath, int32_t aStart) { return Play(aPath, aStart, nullptr, 0); }
    int32_t Stop(int32_t aKeepPosition) override;  // 0
    int32_t Stop() { return Stop(0); }
    int32_t TogglePause() override;  // 0, or -1 when nothing is open
    int32_t Length() override;       // milliseconds, or -1
    int32_t Position() override;     // milliseconds played, or -1
    // 100 once the song has played out, whatever the length's rounding.
    int32_t ProgressPercent() override;
    int32_t ResumePosition() override { return iResumeMs; }

    int32_t IsPaused() const { return iPaused; }
    int32_t IsPlaying() const { return iPlaying; }

private:
    void ThreadMain();
    void CloseStream();
    int32_t PositionLocked();

    int32_t iVolume = 100;
    int32_t iReserved = -1;
    int32_t iResumeMs = 0;

    void* iDecoder = nullptr;  // the mpg123 handle
    platform::IAudioOutput* iOutput = nullptr;
    int32_t iBytesPerSecond = 0;
    int64_t iLengthMs = -1;
    int64_t iStartMs = 0;       // where the decoding started (a resume position)
    int64_t iDecodedBytes = 0;
    bool iEnded = false;
    bool iQuit = false;
    std::atomic<bool> iBrokeOff{false};  // the decoder failed before the end
    std::mutex iLock;  // the decoder, the output and the counters
    std::condition_variable iWake;
    std::thread iThread;
};
