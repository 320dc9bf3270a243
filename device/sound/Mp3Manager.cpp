/*
 * Decodes one MP3 file at a time on a worker thread and keeps the audio output supplied a little
 * ahead of what is heard. Play opens the decoder and the output before it starts the worker; Stop
 * tells the worker to quit, joins it and only then closes both. The worker never calls the
 * observer: it raises iBrokeOff, and RunL turns that into a stop, an error and a callback on the
 * host's thread. A normal end is noticed only when ProgressPercent is asked, which then sets
 * iEndMarker.
 */
#include "device/sound/Mp3Manager.h"

#include <cstdlib>

#include <mpg123.h>

#include <chrono>
#include <new>

#include "foundation/active/Errors.h"
#include "foundation/files/OsPath.h"
#include "platform/Audio.h"

namespace {
// The worker keeps about this much decoded sound ahead of the output.
constexpr int32_t KLeadMs = 500;
// At 44,100 Hz stereo with 16 bits this is about 93 ms of sound, so six reads fill an empty lead.
constexpr int32_t KChunkBytes = 16384;

mpg123_handle* Handle(void* aDecoder) { return static_cast<mpg123_handle*>(aDecoder); }

CMp3Manager* NewDesktopPlayer() { return new CWindowsMp3Manager; }
TMp3ManagerFactory gFactory = nullptr;
} // namespace

CMp3Manager* NewMp3Manager() { return gFactory ? gFactory() : NewDesktopPlayer(); }
void SetMp3ManagerFactory(TMp3ManagerFactory aFactory) { gFactory = aFactory; }

CWindowsMp3Manager::CWindowsMp3Manager() { iReserved = -1; }

CWindowsMp3Manager::~CWindowsMp3Manager() {
    // Joins the worker, which uses iOutput, before the output is deleted.
    Stop(0);
    delete iOutput;
}

void CWindowsMp3Manager::RunL() {
    After(0);
    // A song that broke off is closed here, on the host's thread, so that
    // the flags the engine reads change only between its calls.
    if (iBrokeOff.exchange(false) && iPlaying) {
        // Stop leaves iError alone; the error is set before the callback so that the observer can
        // already read it there.
        Stop(0);
        iError = KErrPlayerFailed;
        if (iObserver) iObserver->OnPlayerStopped();
    }
    if (iObserver) iObserver->OnPlayerTick();
}

int32_t CWindowsMp3Manager::SetVolume(int32_t aVolume) {
    // Kept even without an output, because Play applies it when it opens one.
    iVolume = aVolume;
    std::lock_guard<std::mutex> lock(iLock);
    if (iOutput) iOutput->SetVolume(int32_t(int64_t(aVolume < 0 ? 0 : aVolume > 100 ? 100 : aVolume) * 0xFFFF / 100));
    return 0;
}

int32_t CWindowsMp3Manager::Play(const Tdes& aPath, int32_t aStart, const char*, int32_t aResumeMs) {
    // Once the old worker is joined, nothing else uses the output, so it can be opened below
    // without the lock.
    if (iPlaying) Stop(0);
    iResumeMs = 0;
    const TOsPath path(aPath);
    if (path.IsEmpty()) return -1;
    int error = 0;
    mpg123_handle* decoder = mpg123_new(nullptr, &error);
    if (!decoder) return -1;
    long rate = 0;
    int channels = 0, encoding = 0;
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Until it is handed to iDecoder the handle belongs to this call, so each failure path has to
    // delete it.
    if (mpg123_open(decoder, path.Get()) != MPG123_OK || mpg123_getformat(decoder, &rate, &channels, &encoding) != MPG123_OK ||
        rate <= 0 || channels < 1 || channels > 2) {
        mpg123_delete(decoder);
        return -1;
    }
    // Always 16-bit signed samples at the stream's own rate.
    mpg123_format_none(decoder);
    // The output is opened with this same format, and iBytesPerSecond counts two bytes per sample,
    // so the three have to agree. The channel count 1 or 2 is also mpg123's flag for mono or
    // stereo.
    mpg123_format(decoder, rate, channels, MPG123_ENC_SIGNED_16);
    // Goes through the whole file so that the length is counted rather than estimated, which
    // matters for variable bit rates.
    mpg123_scan(decoder);
    const off_t samples = mpg123_length(decoder);
    int64_t startMs = 0;
    // The seek counts samples: 10,000 ms at 44,100 Hz is sample 441,000. If it fails, startMs
    // stays 0 and the reported position still matches what is heard.
    if (aResumeMs > 0 && mpg123_seek(decoder, off_t(int64_t(aResumeMs) * rate / 1000), SEEK_SET) >= 0)
        startMs = aResumeMs;
    if (!iOutput) iOutput = platform::CreateAudioOutput(std::getenv("NAV_AUDIO_MUSIC_CAPTURE"));
    if (!iOutput || iOutput->Open({channels, int32_t(rate), 16}) != 0) {
        mpg123_delete(decoder);
        return -1;
    }
    std::lock_guard<std::mutex> lock(iLock);
    iDecoder = decoder;
    iBytesPerSecond = int32_t(rate) * channels * 2;
    iLengthMs = samples >= 0 ? int64_t(samples) * 1000 / rate : -1;
    iStartMs = startMs;
    iDecodedBytes = 0;
    iEnded = false;
    iQuit = false;
    iBrokeOff = false;
    iEndMarker = 0;
    iOutput->SetVolume(int32_t(int64_t(iVolume) * 0xFFFF / 100));
    // Decided before the worker starts: it waits untimed while paused.
    if (aStart) iPaused = 0;
    iOutput->SetPaused(iPaused != 0);
    try {
        // The lock is still held, so the worker cannot begin its loop before iPlaying is set and
        // Play returns.
        iThread = std::thread([this] { ThreadMain(); });
    } catch (...) {
        CloseStream();
        return -1;
    }
    iPlaying = 1;
    return 0;
}

void CWindowsMp3Manager::ThreadMain() {
    // The worker gives up the lock only while it waits, so a host call can block until the lead is
    // filled. The flags are tested again after each wake.
    std::unique_lock<std::mutex> lock(iLock);
    uint8_t chunk[KChunkBytes];
    while (!iQuit) {
        if (!iEnded && !iPaused && iOutput->QueuedMs() < KLeadMs) {
            size_t done = 0;
            const int result = mpg123_read(Handle(iDecoder), chunk, sizeof chunk, &done);
            // The last read can deliver bytes together with an end or error result, so they are
            // played before the result is looked at.
            if (done > 0) {
                iOutput->Play(chunk, int32_t(done));
                iDecodedBytes += int64_t(done);
            }
            if (result == MPG123_DONE) {
                // Only the decoding has ended; the output may still hold queued sound.
                iEnded = true;
            } else if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
                iEnded = true;
                // Nothing decoded at all, or the stream broke off well
                // before its length: the song failed, it did not end.
                const int64_t playedMs = iStartMs + (iBytesPerSecond > 0 ? iDecodedBytes * 1000 / iBytesPerSecond : 0);
                // With a length of 200,000 ms, a failure at 150,000 counts as broken off, while
                // one at 199,500 lies within the last second and counts as a normal end.
                if (iDecodedBytes == 0 || (iLengthMs > 0 && playedMs + 1000 < iLengthMs)) iBrokeOff = true;
            }
            continue;
        }
        // Ended or paused, only Stop or TogglePause (which wake the worker)
        // can change anything; otherwise the output drains without telling.
        if (iEnded || iPaused) iWake.wait(lock);
        else iWake.wait_for(lock, std::chrono::milliseconds(10));
    }
}

// Called with iLock held and no worker running. The output object itself is kept for the next
// Play.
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

int32_t CWindowsMp3Manager::Stop(int32_t aKeepPosition) {
    {
        std::lock_guard<std::mutex> lock(iLock);
        if (aKeepPosition && iDecoder) {
            // Read before CloseStream, since the position needs the open decoder and the output's
            // queue. With nothing open, an earlier resume position is kept.
            const int32_t at = PositionLocked();
            iResumeMs = at > 0 ? at : 0;
        } else if (!aKeepPosition) {
            iResumeMs = 0;
        }
        iQuit = true;
        iWake.notify_all();
    }
    // The lock has to be free here: the worker needs it to leave its wait and see iQuit, and
    // joining while holding it would deadlock.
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
    // A paused worker waits without a time limit and would not resume decoding without this.
    iWake.notify_all();
    return 0;
}

int32_t CWindowsMp3Manager::Length() {
    std::lock_guard<std::mutex> lock(iLock);
    // iLengthMs outlives the song, so the decoder is what tells whether one is open.
    return iDecoder && iLengthMs >= 0 ? int32_t(iLengthMs) : -1;
}

int32_t CWindowsMp3Manager::PositionLocked() {
    if (!iDecoder || iBytesPerSecond <= 0) return -1;
    // Sound decoded but still queued has not been heard: a start at 10,000 ms plus 352,800 bytes
    // at 176,400 per second, less 500 ms queued, gives 11,500. The caller holds iLock.
    const int64_t played = iStartMs + iDecodedBytes * 1000 / iBytesPerSecond - iOutput->QueuedMs();
    return int32_t(played < 0 ? 0 : played);
}

int32_t CWindowsMp3Manager::Position() {
    std::lock_guard<std::mutex> lock(iLock);
    return PositionLocked();
}

int32_t CWindowsMp3Manager::ProgressPercent() {
    if (!iPlaying) return 0;
    {
        std::lock_guard<std::mutex> lock(iLock);
        // The lock is released after this test because Position and Length take it themselves and
        // it is not recursive.
        if (iEnded && !iBrokeOff && iOutput && iOutput->QueuedMs() == 0) {
            iEndMarker = 1;
            return 100;
        }
    }
    const int32_t position = Position();
    const int32_t length = Length();
    // Without a known length there is no percentage, yet the end is still reported by the test
    // above.
    if (position < 0 || length <= 0) return -1;
    const int32_t percent = int32_t(int64_t(position) * 100 / length);
    return percent > 100 ? 100 : percent;
}
