// The voice recorder: 16-bit mono sound at 22,050 Hz into a WAV file, on a
// worker thread, in two alternating buffers of 22,528 bytes; a recording
// stops by itself once more than 1,351,679 bytes (60 buffers) are written.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "foundation/active/Base.h"
#include "foundation/text/Tdes.h"
#include "platform/Audio.h"

class CSoundRecorder : public CBase {
public:
    // States (iState).
    enum {
        ENoInputDevice = 1, EInitialised = 2, ECreateFileFailed = 3, EDeviceOpen = 4, EOpenFailed = 5,
        EBuffersQueued = 6, EPrepareFailed = 7, ERecording = 8, EStartFailed = 9, EStopping = 10, EFinished = 11
    };
    ~CSoundRecorder() override = default;
    virtual int32_t Initialise(void* aEnvironment) = 0;
    virtual void Shutdown() = 0;
    virtual int32_t Reserved3() { return 0; }
    virtual int32_t Start() = 0;
    virtual void Stop() = 0;
    virtual void Release() {}

    int32_t State();
    Tbuf<512>& TargetPath() { return iTargetPath; }

protected:
    std::mutex iLock;  // guards the state, the file and the events
    int32_t iState = 0;
    Tbuf<512> iTargetPath;
};

class CWindowsSoundRecorder : public CSoundRecorder {
public:
    static constexpr int32_t KBufferBytes = 22528;
    static constexpr int32_t KRecordingLimit = 1351679;  // stops once the total exceeds this

    CWindowsSoundRecorder() = default;
    ~CWindowsSoundRecorder() override;

    int32_t Initialise(void* aEnvironment) override;
    void Shutdown() override;
    int32_t Start() override;
    void Stop() override;

    int64_t TotalBytes();

private:
    void ThreadMain();
    void BeginRecording(std::unique_lock<std::mutex>& aLock);
    void EndRecording();
    void PumpInput();
    void BufferFilled(int32_t aBytes);
    void CloseWavFile();
    void FreeBuffers();

    void* iEnvironment = nullptr;
    platform::IAudioInput* iInput = nullptr;
    platform::TAudioFormat iFormat{1, 22050, 16};
    uint8_t* iBuffers[2] = {};
    int32_t iFilled = 0;  // bytes in the expected buffer
    int32_t iExpected = 0;
    bool iInputOpen = false;
    platform::TWavFileWriter iFile;
    int64_t iTotal = 0;
    bool iStartEvent = false, iStopEvent = false, iQuitEvent = false;
    std::condition_variable iWake;
    std::thread iThread;
};
