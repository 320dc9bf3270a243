#include "device/sound/Mp3Manager.h"

#include <mpg123.h>

#include <chrono>

#include "foundation/files/OsPath.h"
#include "platform/Audio.h"

namespace {
// The worker keeps about this much decoded sound ahead of the output.
constexpr int32_t KLeadMs = 500;
constexpr int32_t KChunkBytes = 16384;

mpg123_handle* Handle(void* aDecoder) { return static_cast<mpg123_handle*>(aDecoder); }
} // namespace

CWindowsMp3Manager::CWindowsMp3Manager() { iReserved = -1; }

CWindowsMp3Manager::~CWindowsMp3Manager() {
    Stop();
    delete iOutput;
}

void CWindowsMp3Manager::RunL() {
    After(0);
    if (iObserver) iObserver->OnMp3Event();
}

int32_t CWindowsMp3Manager::SetVolume(int32_t aVolume) {
    iVolume = aVolume;
    std::lock_guard<std::mutex> lock(iLock);
    if (iOutput) iOutput->SetVolume(int32_t(int64_t(aVolume < 0 ? 0 : aVolume > 100 ? 100 : aVolume) * 0xFFFF / 100));
    return 0;
}

int32_t CWindowsMp3Manager::Play(const Tdes& aPath, int32_t aClearPause) {
    if (iPlaying) Stop();
    const TOsPath path(aPath);
    if (path.IsEmpty()) return -1;
    int error = 0;
    mpg123_handle* decoder = mpg123_new(nullptr, &error);
    if (!decoder) return -1;
    long rate = 0;
    int channels = 0, encoding = 0;
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    if (mpg123_open(decoder, path.Get()) != MPG123_OK || mpg123_getformat(decoder, &rate, &channels, &encoding) != MPG123_OK ||
        rate <= 0 || channels < 1 || channels > 2) {
        mpg123_delete(decoder);
        return -1;
    }
    // Always 16-bit signed samples at the stream's own rate.
    mpg123_format_none(decoder);
    mpg123_format(decoder, rate, channels, MPG123_ENC_SIGNED_16);
    mpg123_scan(decoder);
    const off_t samples = mpg123_length(decoder);
    if (!iOutput) iOutput = platform::CreateAudioOutput();
    if (!iOutput || iOutput->Open({channels, int32_t(rate), 16}) != 0) {
        mpg123_delete(decoder);
        return -1;
    }
    std::lock_guard<std::mutex> lock(iLock);
    iDecoder = decoder;
    iBytesPerSecond = int32_t(rate) * channels * 2;
    iLengthMs = samples >= 0 ? int64_t(samples) * 1000 / rate : -1;
    iDecodedBytes = 0;
    iEnded = false;
    iQuit = false;
    iOutput->SetVolume(int32_t(int64_t(iVolume) * 0xFFFF / 100));
    // Decided before the worker starts: it waits untimed while paused.
    if (aClearPause) iPaused = 0;
    iOutput->SetPaused(iPaused != 0);
    try {
        iThread = std::thread([this] { ThreadMain(); });
    } catch (...) {
        CloseStream();
        return -1;
    }
    iPlaying = 1;
    return 0;
}

void CWindowsMp3Manager::ThreadMain() {
    std::unique_lock<std::mutex> lock(iLock);
    uint8_t chunk[KChunkBytes];
    while (!iQuit) {
        if (!iEnded && !iPaused && iOutput->QueuedMs() < KLeadMs) {
            size_t done = 0;
            const int result = mpg123_read(Handle(iDecoder), chunk, sizeof chunk, &done);
            if (done > 0) {
                iOutput->Play(chunk, int32_t(done));
                iDecodedBytes += int64_t(done);
            }
            if (result == MPG123_DONE || (result != MPG123_OK && result != MPG123_NEW_FORMAT)) iEnded = true;
            continue;
        }
        // Ended or paused, only Stop or TogglePause (which wake the worker)
        // can change anything; otherwise the output drains without telling.
        if (iEnded || iPaused) iWake.wait(lock);
        else iWake.wait_for(lock, std::chrono::milliseconds(10));
    }
}

void CWindowsMp3Manager::CloseStream() {
    if (iDecoder) {
        mpg123_close(Handle(iDecoder));
        mpg123_delete(Handle(iDecoder));
    }
    iDecoder = nullptr;
    if (iOutput) {
        iOutput->Reset();
        iOutput->Close();
    }
}

int32_t CWindowsMp3Manager::Stop() {
    {
        std::lock_guard<std::mutex> lock(iLock);
        iQuit = true;
        iWake.notify_all();
    }
    if (iThread.joinable()) iThread.join();
    std::lock_guard<std::mutex> lock(iLock);
    CloseStream();
    iPaused = 0;
    iPlaying = 0;
    return 0;
}

int32_t CWindowsMp3Manager::TogglePause() {
    std::lock_guard<std::mutex> lock(iLock);
    if (!iDecoder) return -1;
    iPaused = iPaused ? 0 : 1;
    iOutput->SetPaused(iPaused != 0);
    iWake.notify_all();
    return 0;
}

int32_t CWindowsMp3Manager::Length() {
    std::lock_guard<std::mutex> lock(iLock);
    return iDecoder && iLengthMs >= 0 ? int32_t(iLengthMs) : -1;
}

int32_t CWindowsMp3Manager::Position() {
    std::lock_guard<std::mutex> lock(iLock);
    if (!iDecoder || iBytesPerSecond <= 0) return -1;
    const int64_t played = iDecodedBytes * 1000 / iBytesPerSecond - iOutput->QueuedMs();
    return int32_t(played < 0 ? 0 : played);
}

int32_t CWindowsMp3Manager::ProgressPercent() {
    if (!iPlaying) return 0;
    const int32_t position = Position();
    const int32_t length = Length();
    if (position < 0 || length <= 0) return -1;
    return int32_t(int64_t(position) * 100 / length);
}
