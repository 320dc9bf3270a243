#include "platform/Audio.h"

#include <SDL.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/FileSystem.h"

namespace platform {

namespace {

std::mutex gConfigLock;
bool gConfigured = false;
EAudioBackend gBackend = EAudioBackend::EAuto;
std::string gCapturePath;
bool gInputConfigured = false;
std::string gInputFile;

void LoadDefaults() {
    if (gConfigured) return;
    gConfigured = true;
    if (const char* kind = std::getenv("NAV_AUDIO")) {
        if (!std::strcmp(kind, "sdl")) gBackend = EAudioBackend::ESdl;
        else if (!std::strcmp(kind, "sink")) gBackend = EAudioBackend::ESink;
    }
    if (const char* path = std::getenv("NAV_AUDIO_CAPTURE")) gCapturePath = path;
}

std::string OsPath(const char* aPath) {
    std::string path(aPath ? aPath : "");
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

void PutLe(uint8_t* aAt, uint32_t aValue, int32_t aBytes) {
    for (int32_t i = 0; i < aBytes; ++i) aAt[i] = uint8_t(aValue >> (8 * i));
}

// Scales 16-bit samples by aVolume / 0xFFFF (8-bit samples around 128).
void ScaleSamples(uint8_t* aData, int32_t aBytes, int32_t aBits, int32_t aVolume) {
    if (aVolume >= 0xFFFF) return;
    if (aBits == 16) {
        for (int32_t i = 0; i + 1 < aBytes; i += 2) {
            int32_t s = int16_t(uint16_t(aData[i] | (aData[i + 1] << 8)));
            s = int32_t(int64_t(s) * aVolume / 0xFFFF);
            aData[i] = uint8_t(s);
            aData[i + 1] = uint8_t(uint32_t(s) >> 8);
        }
    } else {
        for (int32_t i = 0; i < aBytes; ++i) aData[i] = uint8_t(128 + (int32_t(aData[i]) - 128) * aVolume / 0xFFFF);
    }
}

bool PathExists(const std::string& aPath) {
    struct stat info;
    return !aPath.empty() && stat(aPath.c_str(), &info) == 0;
}

// Whether SDL can find a sound device here at all: a sound server's socket
// or the kernel's sound devices. Starting SDL's audio without either costs
// the start and the release of the program a detection thread that polls in
// 100 ms sleeps and is joined when the audio stops; the sink serves then.
bool SoundDeviceLikely() {
    if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return true;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        const std::string folder(runtime);
        if (PathExists(folder + "/pulse/native") || PathExists(folder + "/pipewire-0")) return true;
    }
    DIR* devices = opendir("/dev/snd");
    if (!devices) return false;
    bool found = false;
    while (const dirent* entry = readdir(devices)) {
        if (!std::strncmp(entry->d_name, "pcm", 3)) found = true;
    }
    closedir(devices);
    return found;
}

// SDL's audio subsystem, started once per user and stopped with the last.
class TSdlAudio {
public:
    static bool Acquire() {
        std::lock_guard<std::mutex> lock(Lock());
        if (Users() == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        ++Users();
        return true;
    }
    static void Release() {
        std::lock_guard<std::mutex> lock(Lock());
        if (Users() > 0 && --Users() == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
    static int32_t& Users() {
        static int32_t users = 0;
        return users;
    }
};

SDL_AudioFormat SdlFormat(int32_t aBits) { return aBits == 8 ? AUDIO_U8 : AUDIO_S16LSB; }

bool ValidFormat(const TAudioFormat& aFormat) {
    return aFormat.iChannels >= 1 && aFormat.iChannels <= 2 && aFormat.iRate > 0 &&
           (aFormat.iBits == 8 || aFormat.iBits == 16);
}

// Opens the default output (aCapture 0) or capture device (1) in exactly
// aFormat (SDL converts); 0 when the format is not one we use or no device opens.
SDL_AudioDeviceID OpenSdlDevice(const TAudioFormat& aFormat, int aCapture) {
    if (!ValidFormat(aFormat)) return 0;
    SDL_AudioSpec want{}, have{};
    want.freq = aFormat.iRate;
    want.format = SdlFormat(aFormat.iBits);
    want.channels = uint8_t(aFormat.iChannels);
    want.samples = 1024;
    return SDL_OpenAudioDevice(nullptr, aCapture, &want, &have, 0);
}

// ---- output through SDL's queue
class TSdlOutput : public IAudioOutput {
public:
    ~TSdlOutput() override {
        Close();
        if (iSdl) TSdlAudio::Release();
    }
    bool Start() { return iSdl = TSdlAudio::Acquire(); }

    int32_t Open(const TAudioFormat& aFormat) override {
        Close();
        if (!iSdl) return -1;
        iDevice = OpenSdlDevice(aFormat, 0);
        if (!iDevice) return -1;
        iFormat = aFormat;
        SDL_PauseAudioDevice(iDevice, 0);
        return 0;
    }
    void Close() override {
        if (iDevice) SDL_CloseAudioDevice(iDevice);
        iDevice = 0;
    }
    bool IsOpen() const override { return iDevice != 0; }
    TAudioFormat Format() const override { return iFormat; }
    int32_t Play(const uint8_t* aData, int32_t aBytes) override {
        if (!iDevice || aBytes < 0) return -1;
        iScratch.assign(aData, aData + aBytes);
        ScaleSamples(iScratch.data(), aBytes, iFormat.iBits, iVolume);
        return SDL_QueueAudio(iDevice, iScratch.data(), uint32_t(aBytes)) == 0 ? 0 : -1;
    }
    bool IsPlaying() override { return iDevice && SDL_GetQueuedAudioSize(iDevice) > 0; }
    int32_t QueuedMs() override {
        return iDevice ? int32_t(int64_t(SDL_GetQueuedAudioSize(iDevice)) * 1000 / iFormat.BytesPerSecond()) : 0;
    }
    void Reset() override {
        if (iDevice) SDL_ClearQueuedAudio(iDevice);
    }
    void SetPaused(bool aPaused) override {
        if (iDevice) SDL_PauseAudioDevice(iDevice, aPaused ? 1 : 0);
    }
    bool SupportsVolume() const override { return true; }
    int32_t Volume() const override { return iVolume; }
    void SetVolume(int32_t aVolume) override { iVolume = aVolume < 0 ? 0 : aVolume > 0xFFFF ? 0xFFFF : aVolume; }

private:
    bool iSdl = false;
    SDL_AudioDeviceID iDevice = 0;
    TAudioFormat iFormat{1, 22050, 16};
    int32_t iVolume = 0xFFFF;
    std::vector<uint8_t> iScratch;
};

// ---- the real-time sink
// The capture is the sink's speaker on the platform clock, a second of
// capture for each second from the sink's start: what plays, from the
// moment it starts playing, and silence where nothing does (before the
// first sound, between sounds, while paused). A moment of less than half a
// second between two sounds is the player's hand-over from one to the next
// (on the virtual clock its thread runs behind frames that move the clock
// on): the second sound follows the first directly, and the next longer
// silence catches up with the clock. A sound is written when it is queued,
// and cut back to the moment it stops when it is stopped or paused before
// its end; the silence after the last sound is written at the end.
class TSinkOutput : public IAudioOutput {
public:
    explicit TSinkOutput(std::string aCapturePath) : iCapturePath(std::move(aCapturePath)), iStart(Clock().NowMs()) {}
    ~TSinkOutput() override {
        Close();
        if (iCapture.IsOpen()) SilenceUpTo(Clock().NowMs());
        iCapture.Close();
    }

    int32_t Open(const TAudioFormat& aFormat) override {
        if (!ValidFormat(aFormat)) return -1;
        // A capture holds one format: a new format starts the file anew,
        // from this moment (the first one from the sink's start).
        if (!iCapturePath.empty() && (!iCapture.IsOpen() || !(aFormat == iFormat))) {
            const bool first = !iCapture.IsOpen() && iCaptureStart < 0;
            iCapture.Close();
            iHeld.clear();
            if (iCapture.Open(iCapturePath.c_str(), aFormat, 16) == 0) iCaptureStart = first ? iStart : Clock().NowMs();
        }
        iFormat = aFormat;
        iOpen = true;
        return 0;
    }
    void Close() override {
        if (iCapture.IsOpen()) {
            CutAt(Clock().NowMs());
            iHeld.clear();
            iCapture.UpdateSizes();
        }
        iOpen = false;
        iEnd = 0;
    }
    bool IsOpen() const override { return iOpen; }
    TAudioFormat Format() const override { return iFormat; }
    int32_t Play(const uint8_t* aData, int32_t aBytes) override { return PlayFrom(aData, aBytes, Clock().NowMs()); }
    int32_t PlayAskedAt(const uint8_t* aData, int32_t aBytes, int64_t aAskedMs) override {
        const int64_t now = Clock().NowMs();
        return PlayFrom(aData, aBytes, aAskedMs >= 0 && aAskedMs < now ? aAskedMs : now);
    }
    // Plays from aNow on the clock, or after what is still playing then.
    int32_t PlayFrom(const uint8_t* aData, int32_t aBytes, int64_t aNow) {
        if (!iOpen || aBytes < 0) return -1;
        const int64_t rate = iFormat.BytesPerSecond();
        const int64_t now = aNow;
        if (iPausedLeft >= 0) iPausedLeft += (int64_t(aBytes) * 1000 + rate - 1) / rate;
        else iEnd = (iEnd > now ? iEnd : now) + (int64_t(aBytes) * 1000 + rate - 1) / rate;
        if (iCapture.IsOpen()) {
            iScratch.assign(aData, aData + aBytes);
            ScaleSamples(iScratch.data(), aBytes, iFormat.iBits, iVolume);
            if (iPausedLeft >= 0) {
                // Heard once the sink plays again.
                iHeld.insert(iHeld.end(), iScratch.begin(), iScratch.end());
            } else {
                // A sound handed over within KHandOverMs of the end of the
                // one before (or of the sink's start) follows it directly; a
                // longer silence is written up to the clock's moment.
                if (BytesAt(now) - iCapture.DataBytes() >= iFormat.iRate * KHandOverMs / 1000 * FrameBytes())
                    SilenceUpTo(now);
                iCapture.Append(iScratch.data(), aBytes);
            }
            iCapture.UpdateSizes();
        }
        return 0;
    }
    bool IsPlaying() override { return iPausedLeft > 0 || (iEnd != 0 && Clock().NowMs() < iEnd); }
    int32_t QueuedMs() override {
        if (iPausedLeft >= 0) return int32_t(iPausedLeft);
        const int64_t left = iEnd - Clock().NowMs();
        return left > 0 ? int32_t(left) : 0;
    }
    void Reset() override {
        if (iCapture.IsOpen()) {
            CutAt(Clock().NowMs());
            iHeld.clear();
            iCapture.UpdateSizes();
        }
        iEnd = 0;
        if (iPausedLeft > 0) iPausedLeft = 0;
    }
    // A paused sink keeps what is left and consumes nothing.
    void SetPaused(bool aPaused) override {
        const int64_t now = Clock().NowMs();
        if (aPaused && iPausedLeft < 0) {
            iPausedLeft = QueuedMs();
            // What has not played yet waits for the end of the pause.
            if (iCapture.IsOpen()) {
                std::vector<uint8_t> rest = CutAt(now);
                iHeld.insert(iHeld.begin(), rest.begin(), rest.end());
                iCapture.UpdateSizes();
            }
        } else if (!aPaused && iPausedLeft >= 0) {
            iEnd = now + iPausedLeft;
            iPausedLeft = -1;
            if (iCapture.IsOpen()) {
                SilenceUpTo(now);
                if (!iHeld.empty()) iCapture.Append(iHeld.data(), int32_t(iHeld.size()));
                iHeld.clear();
                iCapture.UpdateSizes();
            }
        }
    }
    bool SupportsVolume() const override { return true; }
    int32_t Volume() const override { return iVolume; }
    void SetVolume(int32_t aVolume) override { iVolume = aVolume < 0 ? 0 : aVolume > 0xFFFF ? 0xFFFF : aVolume; }

private:
    static constexpr int64_t KHandOverMs = 500;

    int64_t FrameBytes() const { return iFormat.iChannels * iFormat.iBits / 8; }
    // The capture's bytes up to aMs on the clock, in whole frames.
    int64_t BytesAt(int64_t aMs) const {
        const int64_t ms = aMs > iCaptureStart ? aMs - iCaptureStart : 0;
        return ms * iFormat.iRate / 1000 * FrameBytes();
    }
    // Silence from the end of what was written up to aMs.
    void SilenceUpTo(int64_t aMs) {
        int64_t missing = BytesAt(aMs) - iCapture.DataBytes();
        if (missing <= 0) return;
        // 8-bit samples are silent at 128, 16-bit ones at 0.
        const uint8_t quiet = iFormat.iBits == 8 ? 128 : 0;
        if (iSilence.empty() || iSilence[0] != quiet) iSilence.assign(size_t(8192 * FrameBytes()), quiet);
        while (missing > 0) {
            const int64_t piece = std::min<int64_t>(missing, int64_t(iSilence.size()));
            if (iCapture.Append(iSilence.data(), int32_t(piece)) != 0) return;
            missing -= piece;
        }
    }
    // Cuts what was written beyond aMs (what had not played by then) and
    // returns it.
    std::vector<uint8_t> CutAt(int64_t aMs) {
        const int64_t keep = BytesAt(aMs);
        if (iCapture.DataBytes() <= keep) return {};
        return iCapture.Truncate(keep);
    }

    std::string iCapturePath;
    TWavFileWriter iCapture;
    TAudioFormat iFormat{1, 22050, 16};
    bool iOpen = false;
    int64_t iEnd = 0;
    int64_t iPausedLeft = -1;  // -1 while not paused
    int32_t iVolume = 0xFFFF;
    std::vector<uint8_t> iScratch;
    // The clock time of the sink's start and of the capture's first frame
    // (-1 before the first capture), and the samples a pause holds back.
    int64_t iStart;
    int64_t iCaptureStart = -1;
    std::vector<uint8_t> iHeld;
    std::vector<uint8_t> iSilence;
};

// ---- input through SDL capture
class TSdlInput : public IAudioInput {
public:
    ~TSdlInput() override {
        Close();
        if (iSdl) TSdlAudio::Release();
    }
    bool Start0() { return iSdl = TSdlAudio::Acquire(); }
    int32_t DeviceCount() override { return iSdl ? SDL_GetNumAudioDevices(1) : 0; }
    int32_t Open(const TAudioFormat& aFormat) override {
        Close();
        if (!iSdl) return -1;
        iDevice = OpenSdlDevice(aFormat, 1);
        return iDevice ? 0 : -1;
    }
    int32_t Start() override {
        if (!iDevice) return -1;
        SDL_PauseAudioDevice(iDevice, 0);
        return 0;
    }
    int32_t Read(uint8_t* aBuffer, int32_t aMax) override {
        return iDevice && aMax > 0 ? int32_t(SDL_DequeueAudio(iDevice, aBuffer, uint32_t(aMax))) : 0;
    }
    void Stop() override {
        if (iDevice) SDL_PauseAudioDevice(iDevice, 1);
    }
    void Close() override {
        if (iDevice) SDL_CloseAudioDevice(iDevice);
        iDevice = 0;
    }

private:
    bool iSdl = false;
    SDL_AudioDeviceID iDevice = 0;
};

// ---- input from a WAV file at real-time rate
class TFileInput : public IAudioInput {
public:
    explicit TFileInput(std::string aPath) : iPath(std::move(aPath)) {}
    int32_t DeviceCount() override { return 1; }
    int32_t Open(const TAudioFormat& aFormat) override {
        if (!ValidFormat(aFormat)) return -1;
        std::FILE* f = std::fopen(OsPath(iPath.c_str()).c_str(), "rb");
        if (!f) return -1;
        std::vector<uint8_t> bytes;
        uint8_t chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
        // The samples behind the "data" chunk header (a file without one is
        // taken as raw samples).
        size_t start = 0, size = bytes.size();
        for (size_t i = 12; i + 8 <= bytes.size(); ++i) {
            if (!std::memcmp(&bytes[i], "data", 4)) {
                start = i + 8;
                size = bytes.size() - start;
                break;
            }
        }
        iSamples.assign(bytes.begin() + long(start), bytes.begin() + long(start + size));
        if (iSamples.empty()) return -1;
        iFormat = aFormat;
        return 0;
    }
    int32_t Start() override {
        iStart = Clock().NowMs();
        iDelivered = 0;
        iRunning = true;
        return 0;
    }
    int32_t Read(uint8_t* aBuffer, int32_t aMax) override {
        if (!iRunning || aMax <= 0) return 0;
        const int64_t due = (Clock().NowMs() - iStart) * iFormat.BytesPerSecond() / 1000;
        int64_t count = due - iDelivered;
        if (count > aMax) count = aMax;
        for (int64_t i = 0; i < count; ++i) aBuffer[i] = iSamples[size_t((iDelivered + i) % int64_t(iSamples.size()))];
        iDelivered += count > 0 ? count : 0;
        return count > 0 ? int32_t(count) : 0;
    }
    void Stop() override { iRunning = false; }
    void Close() override { iRunning = false; }

private:
    std::string iPath;
    std::vector<uint8_t> iSamples;
    TAudioFormat iFormat{1, 22050, 16};
    int64_t iStart = 0;
    int64_t iDelivered = 0;
    bool iRunning = false;
};

} // namespace

void SetAudioOutputBackend(EAudioBackend aBackend, const char* aCapturePath) {
    std::lock_guard<std::mutex> lock(gConfigLock);
    gConfigured = true;
    gBackend = aBackend;
    gCapturePath = aCapturePath ? aCapturePath : "";
}

void SetAudioInputFile(const char* aPath) {
    std::lock_guard<std::mutex> lock(gConfigLock);
    gInputConfigured = true;
    gInputFile = aPath ? aPath : "";
}

IAudioOutput* CreateAudioOutput() { return CreateAudioOutput(nullptr); }

IAudioOutput* CreateAudioOutput(const char* aCapturePath) {
    EAudioBackend backend;
    std::string capture;
    {
        std::lock_guard<std::mutex> lock(gConfigLock);
        LoadDefaults();
        backend = gBackend;
        capture = aCapturePath && *aCapturePath ? aCapturePath : gCapturePath;
    }
    if (backend == EAudioBackend::ESdl || (backend == EAudioBackend::EAuto && SoundDeviceLikely())) {
        auto* sdl = new (std::nothrow) TSdlOutput;
        if (sdl && sdl->Start()) {
            // In automatic mode an SDL that cannot open a device gives way to the sink.
            if (backend == EAudioBackend::ESdl || sdl->Open({1, 22050, 16}) == 0) return sdl;
        }
        delete sdl;
        if (backend == EAudioBackend::ESdl) return nullptr;
    }
    return new (std::nothrow) TSinkOutput(capture);
}

IAudioInput* CreateAudioInput() {
    std::string file;
    {
        std::lock_guard<std::mutex> lock(gConfigLock);
        if (!gInputConfigured) {
            gInputConfigured = true;
            if (const char* path = std::getenv("NAV_AUDIO_INPUT_FILE")) gInputFile = path;
        }
        file = gInputFile;
    }
    if (!file.empty()) return new (std::nothrow) TFileInput(file);
    auto* sdl = new (std::nothrow) TSdlInput;
    // Without a sound device the input has none to offer and SDL stays off.
    if (sdl && SoundDeviceLikely()) sdl->Start0();
    return sdl;
}

// ---- TWavFileWriter

int32_t TWavFileWriter::Open(const char* aPath, const TAudioFormat& aFormat, int32_t aFmtChunkSize) {
    Close();
    if (aFmtChunkSize != 16 && aFmtChunkSize != 18) return -1;
    // Read back too: what a pause holds back is taken from the capture again.
    iFile = OpenFileStream(OsPath(aPath).c_str(), "w+b");
    if (!iFile) return -1;
    uint8_t header[46] = {};
    int32_t n = 0;
    std::memcpy(header, "RIFF", 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutLe(header + 16, uint32_t(aFmtChunkSize), 4);
    PutLe(header + 20, 1, 2);  // PCM
    PutLe(header + 22, uint32_t(aFormat.iChannels), 2);
    PutLe(header + 24, uint32_t(aFormat.iRate), 4);
    PutLe(header + 28, uint32_t(aFormat.BytesPerSecond()), 4);
    PutLe(header + 32, uint32_t(aFormat.iChannels * aFormat.iBits / 8), 2);
    PutLe(header + 34, uint32_t(aFormat.iBits), 2);
    n = 20 + aFmtChunkSize;  // an 18-byte chunk ends with a zero extra size
    std::memcpy(header + n, "data", 4);
    n += 8;
    iDataStart = n;
    iDataBytes = 0;
    if (std::fwrite(header, 1, size_t(n), iFile) != size_t(n)) {
        std::fclose(iFile);
        iFile = nullptr;
        return -1;
    }
    UpdateSizes();
    return 0;
}

int32_t TWavFileWriter::Append(const void* aData, int32_t aBytes) {
    if (!iFile || aBytes < 0) return -1;
    if (std::fwrite(aData, 1, size_t(aBytes), iFile) != size_t(aBytes)) return -1;
    iDataBytes += aBytes;
    return 0;
}

void TWavFileWriter::UpdateSizes() {
    if (!iFile) return;
    uint8_t size[4];
    const long end = std::ftell(iFile);
    PutLe(size, uint32_t(iDataStart + iDataBytes - 8), 4);
    std::fseek(iFile, 4, SEEK_SET);
    std::fwrite(size, 1, 4, iFile);
    PutLe(size, uint32_t(iDataBytes), 4);
    std::fseek(iFile, long(iDataStart - 4), SEEK_SET);
    std::fwrite(size, 1, 4, iFile);
    std::fseek(iFile, end, SEEK_SET);
    std::fflush(iFile);
}

std::vector<uint8_t> TWavFileWriter::Truncate(int64_t aDataBytes) {
    std::vector<uint8_t> tail;
    if (!iFile || aDataBytes < 0 || aDataBytes >= iDataBytes) return tail;
    std::fflush(iFile);
    tail.resize(size_t(iDataBytes - aDataBytes));
    if (std::fseek(iFile, long(iDataStart + aDataBytes), SEEK_SET) != 0 ||
        std::fread(tail.data(), 1, tail.size(), iFile) != tail.size())
        tail.clear();
    std::fflush(iFile);
    if (ftruncate(fileno(iFile), off_t(iDataStart + aDataBytes)) != 0) {
        std::fseek(iFile, 0, SEEK_END);
        return {};
    }
    iDataBytes = aDataBytes;
    std::fseek(iFile, long(iDataStart + iDataBytes), SEEK_SET);
    UpdateSizes();
    return tail;
}

int32_t TWavFileWriter::Close() {
    if (!iFile) return 0;
    UpdateSizes();
    const int32_t result = std::fclose(iFile) == 0 ? 0 : -1;
    iFile = nullptr;
    return result;
}

} // namespace platform
