// Sound output and input of the desktop build.
//
// Output plays one PCM buffer at a time through SDL2 audio, or, when there
// is no audio device (or a test asks for it), through a sink that consumes
// the buffer at real-time rate on the platform clock (virtual in tests) and
// may capture its speaker into a WAV file: what plays when it plays and
// silence between, a second of capture for each second of the clock. Input records through
// SDL capture, or from a file source that delivers a WAV file's samples at
// real-time rate on the platform clock (looping at its end).
//
// An output or input object belongs to one thread at a time (the player's
// or recorder's worker); the configuration calls are for start-up.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

namespace platform {

enum class EAudioBackend { EAuto, ESdl, ESink };

// Output: EAuto tries SDL where a sound server or the kernel's sound devices
// are present (or SDL_AUDIODRIVER names a driver) and falls back to the
// sink; ESdl always tries SDL. aCapturePath (may be null) is the WAV file
// the sink writes. Capture likewise starts SDL only where a device may be. The environment variables
// NAV_AUDIO ("sdl", "sink") and NAV_AUDIO_CAPTURE give the defaults.
void SetAudioOutputBackend(EAudioBackend aBackend, const char* aCapturePath = nullptr);
// Input: a WAV file to record from in place of a capture device (null: SDL
// capture; NAV_AUDIO_INPUT_FILE gives the default).
void SetAudioInputFile(const char* aPath);

struct TAudioFormat {
    int32_t iChannels;
    int32_t iRate;
    int32_t iBits;  // 8 or 16
    bool operator==(const TAudioFormat&) const = default;
    int32_t BytesPerSecond() const { return iChannels * iBits / 8 * iRate; }
};

class IAudioOutput {
public:
    virtual ~IAudioOutput() = default;
    virtual int32_t Open(const TAudioFormat& aFormat) = 0;  // 0 or -1
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual TAudioFormat Format() const = 0;
    // Queues a buffer (copied) behind what is still playing: 0 or -1.
    virtual int32_t Play(const uint8_t* aData, int32_t aBytes) = 0;
    // The same for a buffer the system asked for at aAskedMs on the
    // platform clock, earlier than its hand-over: a device plays it at
    // once, the sink from that moment, as the sound of a unit whose player
    // takes no time to hand it over would be heard (on the virtual clock
    // the player's thread hands it over late, by as much as the machine is
    // loaded).
    virtual int32_t PlayAskedAt(const uint8_t* aData, int32_t aBytes, int64_t aAskedMs) {
        (void)aAskedMs;
        return Play(aData, aBytes);
    }
    virtual bool IsPlaying() = 0;    // something queued is still being played
    virtual int32_t QueuedMs() = 0;  // how much of it is left
    virtual void Reset() = 0;        // stops at once and drops what is queued
    virtual void SetPaused(bool aPaused) = 0;
    virtual bool SupportsVolume() const = 0;
    virtual int32_t Volume() const = 0;  // 0..0xFFFF
    virtual void SetVolume(int32_t aVolume) = 0;
};

// A new output of the configured kind (never null unless memory runs out).
IAudioOutput* CreateAudioOutput();
// The same with a capture of its own: on the sink, aCapturePath (when not
// empty) in place of NAV_AUDIO_CAPTURE's file, so that one output's sound
// can be told from the others' (the music player's, NAV_AUDIO_MUSIC_CAPTURE).
IAudioOutput* CreateAudioOutput(const char* aCapturePath);

class IAudioInput {
public:
    virtual ~IAudioInput() = default;
    virtual int32_t DeviceCount() = 0;
    virtual int32_t Open(const TAudioFormat& aFormat) = 0;  // 0 or -1
    virtual int32_t Start() = 0;                            // 0 or -1
    // Up to aMax recorded bytes that have arrived, without waiting.
    virtual int32_t Read(uint8_t* aBuffer, int32_t aMax) = 0;
    virtual void Stop() = 0;
    virtual void Close() = 0;
};

IAudioInput* CreateAudioInput();

// A WAV file written in pieces: the RIFF header, a "fmt " chunk of 16 or 18
// bytes, then a "data" chunk whose size (and the RIFF size) is filled in on
// Close.
class TWavFileWriter {
public:
    TWavFileWriter() = default;
    ~TWavFileWriter() { Close(); }
    TWavFileWriter(const TWavFileWriter&) = delete;
    TWavFileWriter& operator=(const TWavFileWriter&) = delete;
    // aPath is UTF-8 ("\" taken as "/"). 0 or -1.
    int32_t Open(const char* aPath, const TAudioFormat& aFormat, int32_t aFmtChunkSize);
    int32_t Append(const void* aData, int32_t aBytes);  // 0 or -1
    // Cuts the data to its first aDataBytes and returns what was cut (empty
    // when nothing was, or the file would not give it back).
    std::vector<uint8_t> Truncate(int64_t aDataBytes);
    void UpdateSizes();
    int32_t Close();  // 0, or -1 when the sizes could not be written
    bool IsOpen() const { return iFile != nullptr; }
    int64_t DataBytes() const { return iDataBytes; }

private:
    std::FILE* iFile = nullptr;
    int64_t iDataStart = 0;
    int64_t iDataBytes = 0;
};

} // namespace platform
