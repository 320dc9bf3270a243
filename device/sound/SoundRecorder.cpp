/*
 * Records from the audio input into a WAV file on a worker thread. Start, Stop and Shutdown set
 * event flags under iLock and wake the worker, which opens the device and the file, polls the
 * input, writes out full buffers and closes up at the end. Initialise has to succeed first, and
 * the target path must be set before Start, as the worker reads it when it begins. Whether a
 * recording began shows in State, not in the result of Start.
 */
#include "device/sound/SoundRecorder.h"

#include <chrono>

#include "foundation/active/Memory.h"
#include "foundation/files/OsPath.h"

namespace {
// While recording the worker collects what the input has gathered this
// often (real time).
constexpr auto KPollInterval = std::chrono::milliseconds(5);
}

int32_t CSoundRecorder::State() {
    std::lock_guard<std::mutex> lock(iLock);
    return iState;
}

CWindowsSoundRecorder::~CWindowsSoundRecorder() {
    // The worker writes into the buffers, so it has to be joined before they are freed.
    Shutdown();
    FreeBuffers();
}

int32_t CWindowsSoundRecorder::Initialise(void* aEnvironment) {
    iEnvironment = aEnvironment;
    iFormat = {1, 22050, 16};
    iFilled = 0;
    iExpected = 0;
    iTotal = 0;
    // The two buffers are taken here, on the host thread, and kept.
    for (auto& buffer : iBuffers)
        if (!buffer) buffer = static_cast<uint8_t*>(SysAlloc(KBufferBytes));
    if (!iBuffers[0] || !iBuffers[1]) {
        FreeBuffers();
        return KErrNoMemory;
    }
    if (!iInput) iInput = platform::CreateAudioInput();
    if (!iInput) return KErrNoMemory;
    // Cleared before the thread exists: a quit flag left from an earlier Shutdown would end the
    // new worker at once.
    iStartEvent = iStopEvent = iQuitEvent = false;
    try {
        iThread = std::thread([this] { ThreadMain(); });
    } catch (...) {
        return KErrGeneral;
    }
    std::lock_guard<std::mutex> lock(iLock);
    iState = EInitialised;
    return 0;
}

void CWindowsSoundRecorder::Shutdown() {
    {
        std::lock_guard<std::mutex> lock(iLock);
        iQuitEvent = true;
        iWake.notify_all();
    }
    // Joined with iLock released, since the worker needs it to see the quit flag. It ends a
    // running recording on its way out, so the input is deleted after its last use.
    if (iThread.joinable()) iThread.join();
    delete iInput;
    iInput = nullptr;
}

int32_t CWindowsSoundRecorder::Start() {
    std::lock_guard<std::mutex> lock(iLock);
    iStartEvent = true;
    iWake.notify_all();
    return 0;
}

void CWindowsSoundRecorder::Stop() {
    std::lock_guard<std::mutex> lock(iLock);
    if (iState != ERecording) return;
    iStopEvent = true;
    iWake.notify_all();
}

int64_t CWindowsSoundRecorder::TotalBytes() {
    std::lock_guard<std::mutex> lock(iLock);
    return iTotal;
}

void CWindowsSoundRecorder::FreeBuffers() {
    for (auto& buffer : iBuffers) {
        SysFree(buffer);
        buffer = nullptr;
    }
}

void CWindowsSoundRecorder::ThreadMain() {
    // The worker holds iLock except inside the two waits, so the functions it calls must not lock
    // it again.
    std::unique_lock<std::mutex> lock(iLock);
    for (;;) {
        while (!iStartEvent && !iStopEvent && !iQuitEvent) {
            if (iState == ERecording) {
                PumpInput();
                if (iStopEvent) break;
                iWake.wait_for(lock, KPollInterval);
            } else {
                iWake.wait(lock);
            }
        }
        // A stop that came before a start is handled first, so that a new
        // recording never begins inside the old one.
        if (iStopEvent) {
            EndRecording();
            iStopEvent = false;
        } else if (iStartEvent) {
            BeginRecording(lock);
            iStartEvent = false;
        } else {
            EndRecording();
            return;
        }
    }
}

// A failing step closes what the steps before it opened and leaves its own state, which tells a
// caller whether the device, the file or the start failed.
void CWindowsSoundRecorder::BeginRecording(std::unique_lock<std::mutex>&) {
    if (!iInput || iInput->DeviceCount() <= 0) {
        iState = ENoInputDevice;
        return;
    }
    iState = EInitialised;
    if (iInput->Open(iFormat) != 0) {
        iState = EOpenFailed;
        return;
    }
    iInputOpen = true;
    iState = EDeviceOpen;
    const TOsPath path(iTargetPath);
    if (path.IsEmpty() || iFile.Open(path.Get(), iFormat, 18) != 0) {
        iState = ECreateFileFailed;
        iInput->Close();
        iInputOpen = false;
        return;
    }
    iTotal = 0;
    iFilled = 0;
    iExpected = 0;
    iState = EBuffersQueued;
    if (iInput->Start() != 0) {
        iState = EStartFailed;
        iFile.Close();
        iInput->Close();
        iInputOpen = false;
        return;
    }
    iState = ERecording;
}

void CWindowsSoundRecorder::PumpInput() {
    for (;;) {
        // A partly filled buffer carries over to the next poll: after 20,000 bytes this asks for
        // at most 2,528 more.
        const int32_t got = iInput->Read(iBuffers[iExpected] + iFilled, KBufferBytes - iFilled);
        if (got <= 0) return;
        iFilled += got;
        if (iFilled < KBufferBytes) continue;
        BufferFilled(KBufferBytes);
        if (iStopEvent || !iFile.IsOpen()) return;
    }
}

// A buffer came back from the input: it goes to the file.
void CWindowsSoundRecorder::BufferFilled(int32_t aBytes) {
    if (iFile.IsOpen()) {
        if (iFile.Append(iBuffers[iExpected], aBytes) == 0) iTotal += aBytes;
        else iFile.Close();
    }
    // 60 × 22,528 = 1,351,680 is the first total of whole buffers above the limit, so the 60th
    // buffer ends the recording.
    if (iTotal > KRecordingLimit) iStopEvent = true;
    iFilled = 0;
    if (iState != EStopping) iExpected ^= 1;
}

void CWindowsSoundRecorder::EndRecording() {
    if (iState == ERecording) {
        iState = EStopping;
        // What the input gathered up to the stop, as the device's last
        // buffer: read before the input stops, which drops what it holds.
        const int32_t got = iInput->Read(iBuffers[iExpected] + iFilled, KBufferBytes - iFilled);
        if (got > 0) iFilled += got;
        iInput->Stop();
        // After a stop by size the remainder is dropped, which keeps the file at 60 buffers.
        if (iFilled > 0 && iTotal <= KRecordingLimit) BufferFilled(iFilled);
    }
    CloseWavFile();
    if (iState == EStopping) iState = EFinished;  // also when the file failed on the way
    iFilled = 0;
    if (iInputOpen) iInput->Close();
    iInputOpen = false;
}

void CWindowsSoundRecorder::CloseWavFile() {
    // With no open file the state stays as it is, so a failed start keeps its error through a
    // later quit.
    if (!iFile.IsOpen()) return;
    iFile.Close();
    iState = EFinished;
}
