#include "device/sound/PcmSoundPlayer.h"

#include <chrono>

#include "foundation/active/Memory.h"
#include "platform/Clock.h"

namespace {
// While a sound plays the worker looks at the output this often (real
// time): the output has no callback that says a buffer is done.
constexpr auto KPollInterval = std::chrono::milliseconds(2);
constexpr platform::TAudioFormat KDefaultFormat{1, 22050, 16};
int64_t Now() { return platform::Clock().NowMs(); }
} // namespace

// ---- CPCMSoundPlayer

void CPCMSoundPlayer::Open(void* aEnvironment) {
    Initialise(aEnvironment);
    if (IsInitialised() && SupportsVolume()) ApplyVolume(iVolumePercent);
    iOpen = 1;
}

void CPCMSoundPlayer::Close() {
    CloseDevice();
    iOpen = 0;
}

void CPCMSoundPlayer::Play(CSoundData* aSound, int32_t aParameter, int32_t aFlag) {
    if (IsInitialised()) Queue(aSound, aParameter, aFlag);
    else delete aSound;
}

int32_t CPCMSoundPlayer::SetVolume(int32_t aPercent) {
    iVolumePercent = aPercent;
    if (IsInitialised() && SupportsVolume()) return ApplyVolume(aPercent);
    return 0;
}

void CPCMSoundPlayer::StopAll() {
    if (IsInitialised()) StopAllSounds();
}

// ---- CWindowsPCMSoundPlayer

CWindowsPCMSoundPlayer::~CWindowsPCMSoundPlayer() {
    CloseDevice();
    delete iOutput;
}

int32_t CWindowsPCMSoundPlayer::Initialise(void*) {
    if (iInitialised) return 0;
    iOutput = platform::CreateAudioOutput();
    if (!iOutput) return -1;
    iFormat = KDefaultFormat;
    iDeviceOpen = iOutput->Open(iFormat) == 0;
    if (iOutput->SupportsVolume()) iSavedVolume = iOutput->Volume();
    iQuit = iStop = false;
    iData = true;
    try {
        iThread = std::thread([this] { ThreadMain(); });
    } catch (...) {
        iOutput->Close();
        iDeviceOpen = false;
        return -1;
    }
    iInitialised = 1;
    return 0;
}

void CWindowsPCMSoundPlayer::CloseDevice() {
    StopThread();
    if (iInitialised && iOutput && iOutput->SupportsVolume()) iOutput->SetVolume(iSavedVolume);
    iInitialised = 0;
}

int32_t CWindowsPCMSoundPlayer::IsPlaying() {
    std::lock_guard<std::mutex> lock(iLock);
    // A sound handed over but not yet started counts as playing, so that
    // nobody sees a gap between Queue and the worker's start.
    return iPlaying || iPending ? 1 : 0;
}

int32_t CWindowsPCMSoundPlayer::SupportsVolume() { return iOutput && iOutput->SupportsVolume() ? 1 : 0; }

int32_t CWindowsPCMSoundPlayer::TimeoutMs() {
    std::lock_guard<std::mutex> lock(iLock);
    return iTimeout;
}

void CWindowsPCMSoundPlayer::Queue(CSoundData* aSound, int32_t, int32_t) {
    if (!aSound) return;
    auto* node = static_cast<TPending*>(SysAlloc(sizeof(TPending)));
    if (!node) {
        delete aSound;
        return;
    }
    node->iSound = aSound;
    node->iNext = nullptr;
    node->iAskedMs = Now();
    std::lock_guard<std::mutex> lock(iLock);
    TPending** tail = &iPending;
    while (*tail) tail = &(*tail)->iNext;
    *tail = node;
    iData = true;
    iWake.notify_all();
}

int32_t CWindowsPCMSoundPlayer::ApplyVolume(int32_t aPercent) {
    std::lock_guard<std::mutex> lock(iLock);
    if (!iOutput) return 0;
    iOutput->SetVolume(int32_t(int64_t(aPercent) * iSavedVolume / 100));
    return 0;
}

void CWindowsPCMSoundPlayer::StopAllSounds() {
    std::lock_guard<std::mutex> lock(iLock);
    DeletePending();
    iStop = true;
    iWake.notify_all();
}

void CWindowsPCMSoundPlayer::DeletePending() {
    while (iPending) {
        TPending* node = iPending;
        iPending = node->iNext;
        delete node->iSound;
        SysFree(node);
    }
}

void CWindowsPCMSoundPlayer::StopThread() {
    {
        std::lock_guard<std::mutex> lock(iLock);
        iQuit = true;
        iWake.notify_all();
    }
    // The worker ends promptly once told (it never blocks elsewhere).
    if (iThread.joinable()) iThread.join();
    std::lock_guard<std::mutex> lock(iLock);
    DeletePending();
}

CWindowsPCMSoundPlayer::EWake CWindowsPCMSoundPlayer::WaitForEvent(std::unique_lock<std::mutex>& aLock,
                                                                   int64_t aStart) {
    for (;;) {
        // A stop comes first: it is meant for what was handed over before it,
        // never for a sound queued after it.
        if (iStop) return EStop;
        if (iPlaying && !iOutput->IsPlaying()) return EDone;
        if (iData) return EData;
        if (iQuit) return EQuit;
        if (iTimeout >= 0 && Now() - aStart >= iTimeout) return ETimeout;
        if (iPlaying || iTimeout >= 0) iWake.wait_for(aLock, KPollInterval);
        else iWake.wait(aLock);
    }
}

void CWindowsPCMSoundPlayer::ThreadMain() {
    std::unique_lock<std::mutex> lock(iLock);
    for (;;) {
        const int64_t start = Now();
        switch (WaitForEvent(lock, start)) {
        case EDone:
            FinishCurrent();
            StartNext();
            break;
        case EData:
            if (iTimeout >= 0) {
                iTimeout -= int32_t(Now() - start);
                if (iTimeout < 0) iTimeout = 0;
            }
            StartNext();
            break;
        case EStop:
            if (iPlaying) iOutput->Reset();
            iStop = false;
            break;
        case ETimeout:
            // The sound has played longer than it can: drop everything.
            if (iPlaying) iOutput->Reset();
            iStop = false;
            DeletePending();
            FinishCurrent();
            StartNext();
            break;
        case EQuit:
            if (iPlaying) iOutput->Reset();
            iStop = false;
            FinishCurrent();
            RestoreVolumeAndClose();
            return;
        }
    }
}

void CWindowsPCMSoundPlayer::FinishCurrent() {
    if (iPlaying && iOutput->IsPlaying()) iOutput->Reset();
    delete iCurrent;
    iCurrent = nullptr;
    // The sounds queued behind it have played (or were dropped) with it.
    while (TPending* node = iChained) {
        iChained = node->iNext;
        delete node->iSound;
        SysFree(node);
    }
    iPlaying = false;
}

void CWindowsPCMSoundPlayer::RestoreVolumeAndClose() {
    if (!iDeviceOpen) return;
    if (iOutput->SupportsVolume()) iOutput->SetVolume(iSavedVolume);
    iOutput->Close();
    iDeviceOpen = false;
}

void CWindowsPCMSoundPlayer::StartNext() {
    if (iPending && !iPlaying) {
        TPending* node = iPending;
        iPending = node->iNext;
        CSoundData* sound = node->iSound;
        const int64_t asked = node->iAskedMs;
        SysFree(node);
        const platform::TAudioFormat format{sound->iChannels, sound->iSampleRate, sound->iBitsPerSample};
        if (!iDeviceOpen || !(format == iFormat)) {
            const int32_t volume = iOutput->Volume();
            RestoreVolumeAndClose();
            iDeviceOpen = iOutput->Open(format) == 0;
            iOutput->SetVolume(volume);
            if (iDeviceOpen) iFormat = format;
        }
        if (!iDeviceOpen) {
            delete sound;  // the next pending sound is tried on the next wake
        } else {
            iCurrent = sound;
            iPlaying = true;
            const int64_t perSecond = int64_t(format.iChannels) * format.iBits * format.iRate;
            iTimeout = int32_t(int64_t(sound->iBytes) * 8000 / perSecond + 100);
            iOutput->PlayAskedAt(sound->iData, sound->iBytes, asked);
        }
    }
    // Sounds of the format that plays are queued behind it at once, so that
    // one follows the other without a gap (and the worker's wake-up, late on
    // a virtual clock that frames move on, adds none): those handed over with
    // the first as well as those handed over while it plays, so that what
    // plays does not depend on whether the worker woke between two of them.
    while (iPending && iPlaying && iDeviceOpen && iTimeout >= 0) {
        CSoundData* sound = iPending->iSound;
        const platform::TAudioFormat format{sound->iChannels, sound->iSampleRate, sound->iBitsPerSample};
        if (!(format == iFormat)) break;
        TPending* node = iPending;
        iPending = node->iNext;
        node->iNext = iChained;
        iChained = node;
        const int64_t perSecond = int64_t(format.iChannels) * format.iBits * format.iRate;
        iTimeout += int32_t(int64_t(sound->iBytes) * 8000 / perSecond);
        iOutput->PlayAskedAt(sound->iData, sound->iBytes, node->iAskedMs);
    }
    if (!iPending && !iPlaying) iTimeout = -1;
    iData = false;
}
