// Sound images (a WAV or Ogg Vorbis file held in memory) and the decoded PCM
// sound that the player plays.
//
// Images come from resource packs, voice packs and user files: every size
// and offset is checked before it is used, sizes are computed in 64 bits,
// and formats that would divide by zero are refused.
#pragma once
#include <atomic>
#include <cstdint>

#include "foundation/active/Base.h"

enum ESoundImageKind : int32_t { ESoundImageUnknown = 0, ESoundImageWav = 1, ESoundImageOgg = 2 };

// "RIFF" with "WAVE" at offset 8 (at least 12 bytes), or "OggS" (at least 4).
int32_t SoundImageKind(const uint8_t* aImage, int32_t aSize);

// Decoded 16-bit (or 8-bit WAV) PCM. The bytes are counted in the owner's
// memory counter from allocation to destruction; the destructor may run on
// the player's thread.
class CSoundData : public CBase {
public:
    explicit CSoundData(std::atomic<int32_t>* aCounter) : iCounter(aCounter) {}
    ~CSoundData() override;
    // aBytes + aExtra zero-filled bytes: 0 or -4.
    int32_t Allocate(int32_t aBytes, int32_t aExtra);

    int32_t iBitsPerSample = 0;
    int32_t iChannels = 0;
    uint8_t* iData = nullptr;
    int32_t iBytes = 0;
    int32_t iExtra = 0;
    int32_t iSampleRate = 0;
    std::atomic<int32_t>* iCounter;
};

// What a sound's header says.
struct TSoundInfo {
    int32_t iChannels = 0;
    int32_t iBitsPerSample = 0;
    int32_t iSampleRate = 0;
    int32_t iPcmBytes = 0;
};

// PCM bytes x 1000 / (channels x bits / 8 x rate); -1 for a zero divisor.
int32_t SoundDurationMs(int64_t aPcmBytes, int32_t aChannels, int32_t aBits, int32_t aRate);

// The first offset (0 .. aSize - 4) of "data", or -1.
int32_t FindWavDataTag(const uint8_t* aImage, int32_t aSize);
// Checks a WAV image: PCM format, 1 or 2 channels, 8 or 16 bits, a rate
// above 0, and a "data" chunk whose samples lie inside the image. 0 or -1.
int32_t GetWavImageInfo(const uint8_t* aImage, int32_t aSize, TSoundInfo& aInfo);
// A new sound holding the WAV's samples, or null (bad image, no memory).
CSoundData* ParseWavImage(std::atomic<int32_t>* aCounter, const uint8_t* aImage, int32_t aSize);

// Through the Ogg Vorbis decoder: 0 or -1.
int32_t GetOggImageInfo(const uint8_t* aImage, int32_t aSize, TSoundInfo& aInfo);
// A new sound with the whole stream decoded to 16-bit PCM and aExtra zero
// bytes behind it, or null.
CSoundData* DecodeOggImage(std::atomic<int32_t>* aCounter, const uint8_t* aImage, int32_t aSize, int32_t aExtra);

// Either kind; -1 for anything else. The duration in milliseconds, with
// *aPcmBytes the decoded size.
int32_t GetImageInfo(const uint8_t* aImage, int32_t aSize, int32_t* aPcmBytes);
