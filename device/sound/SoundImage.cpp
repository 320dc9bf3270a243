/*
 * Recognises a WAV or Ogg Vorbis file held in memory, checks it and turns it into a CSoundData of
 * plain PCM. The query functions and the ones that build a sound go through the same check for
 * each format, WavDataOffset or OpenOgg, so both apply the same limits. The Ogg library reads the
 * image through callbacks on a TMemoryReader that lives on the stack for one call. A sound adds
 * its bytes to the shared counter when allocated and takes them off when destroyed, possibly on
 * another thread, hence the atomic.
 */
#include "device/sound/SoundImage.h"

// The static callback sets the header offers are not used here.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <bit>
#include <cstring>

#include "foundation/active/Memory.h"

namespace {

// Decoded Ogg sounds are refused beyond this size (a crafted stream can
// announce any length).
constexpr int64_t KMaxOggPcmBytes = 32 * 1024 * 1024;

// Put together byte by byte, so neither the alignment of the image nor the machine's byte order
// matters: 0x44 0xAC gives 0xAC44, which is 44100.
uint32_t Le16(const uint8_t* aAt) { return uint32_t(aAt[0]) | uint32_t(aAt[1]) << 8; }
uint32_t Le32(const uint8_t* aAt) { return Le16(aAt) | Le16(aAt + 2) << 16; }

// The position of the samples in a checked WAV image.
int32_t WavDataOffset(const uint8_t* aImage, int32_t aSize, TSoundInfo& aInfo) {
    // At least 44 bytes are present after this, which covers the fixed offsets up to 35 read
    // below.
    if (!aImage || aSize <= 43) return -1;
    if (Le16(aImage + 20) != 1) return -1;  // PCM only
    const int32_t tag = FindWavDataTag(aImage, aSize);
    // The tag may be the last four bytes of the image; its size word must fit too before it is
    // read.
    if (tag < 0 || int64_t(tag) + 8 > aSize) return -1;
    const int64_t dataSize = Le32(aImage + tag + 4);
    // The samples start behind the tag's size word, wherever the tag stands.
    if (dataSize + 44 > aSize || tag + 8 + dataSize > aSize) return -1;
    // The format fields are read at fixed offsets, which suits an image whose format chunk
    // directly follows the RIFF header; only the data tag is searched for.
    const int32_t channels = int32_t(Le16(aImage + 22));
    const int32_t rate = int32_t(Le32(aImage + 24));
    const int32_t bits = int32_t(Le16(aImage + 34));
    if (channels != 1 && channels != 2) return -1;
    if ((bits != 8 && bits != 16) || rate <= 0) return -1;
    aInfo.iChannels = channels;
    aInfo.iSampleRate = rate;
    aInfo.iBitsPerSample = bits;
    // The narrowing is harmless because the size was compared with aSize above.
    aInfo.iPcmBytes = int32_t(dataSize);
    // With the tag at 36 and 1000 bytes of samples in an image of 1044 bytes, both size tests just
    // pass and the samples start at 44.
    return tag + 8;
}

// ---- The Vorbis file decoder over an image in memory. Nothing here may throw.
struct TMemoryReader {
    // Borrowed from the caller; it must stay valid until ov_clear.
    const uint8_t* iImage;
    int64_t iSize;
    // Stays within 0 and iSize: reads stop at the end and seeks outside are refused.
    int64_t iPosition;
};

size_t ReadCallback(void* aPtr, size_t aSize, size_t aCount, void* aSource) {
    auto* r = static_cast<TMemoryReader*>(aSource);
    if (aSize == 0) return 0;
    int64_t bytes = int64_t(aSize * aCount);
    // A read near the end is shortened: at 9000 of 10000 bytes a request for 4096 single bytes
    // yields 1000, and the next one yields 0, the end of the file.
    const int64_t left = r->iSize - r->iPosition;
    if (bytes > left) bytes = left;
    if (bytes <= 0) return 0;
    std::memcpy(aPtr, r->iImage + r->iPosition, size_t(bytes));
    r->iPosition += bytes;
    return size_t(bytes) / aSize;
}

int SeekCallback(void* aSource, ogg_int64_t aOffset, int aOrigin) {
    auto* r = static_cast<TMemoryReader*>(aSource);
    int64_t position;
    switch (aOrigin) {
    case SEEK_SET: position = aOffset; break;
    case SEEK_CUR: position = r->iPosition + aOffset; break;
    case SEEK_END: position = r->iSize; break;  // the offset is not used
    default: return -1;
    }
    // A refused seek leaves the position as it was. The end itself is a valid target.
    if (position < 0 || position > r->iSize) return -1;
    r->iPosition = position;
    return 0;
}

long TellCallback(void* aSource) { return long(static_cast<TMemoryReader*>(aSource)->iPosition); }
// Nothing to release, since the image belongs to the caller.
int CloseCallback(void*) { return 0; }

// The order is that of ov_callbacks: read, seek, close, tell. Seeking must work, as ov_pcm_total
// needs it to give the length.
const ov_callbacks KMemoryCallbacks = {ReadCallback, SeekCallback, CloseCallback, TellCallback};

// Opens the stream and reads its information: 0 or -1 (the file is cleared
// on success only).
int32_t OpenOgg(OggVorbis_File& aFile, TMemoryReader& aReader, TSoundInfo& aInfo) {
    if (ov_open_callbacks(&aReader, &aFile, nullptr, 0, KMemoryCallbacks) != 0) return -1;
    vorbis_info* info = ov_info(&aFile, -1);
    const ogg_int64_t samples = ov_pcm_total(&aFile, -1);
    // ov_pcm_total reports failure as a negative number. The size limit allows about 190 seconds
    // of 44100 Hz stereo and lets the byte count fit 32 bits.
    if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0 || samples < 0 ||
        samples * info->channels * 2 > KMaxOggPcmBytes) {
        ov_clear(&aFile);
        return -1;
    }
    aInfo.iChannels = info->channels;
    aInfo.iSampleRate = int32_t(info->rate);
    aInfo.iBitsPerSample = 16;
    aInfo.iPcmBytes = int32_t(samples * info->channels * 2);
    return 0;
}

} // namespace

int32_t SoundImageKind(const uint8_t* aImage, int32_t aSize) {
    if (!aImage) return ESoundImageUnknown;
    if (aSize >= 12 && !std::memcmp(aImage, "RIFF", 4) && !std::memcmp(aImage + 8, "WAVE", 4)) return ESoundImageWav;
    if (aSize >= 4 && !std::memcmp(aImage, "OggS", 4)) return ESoundImageOgg;
    return ESoundImageUnknown;
}

CSoundData::~CSoundData() {
    // Without data nothing was added to the counter, so a sound whose Allocate failed takes
    // nothing off.
    if (iData) {
        SysFree(iData);
        if (iCounter) iCounter->fetch_sub(iBytes + iExtra);
    }
}

int32_t CSoundData::Allocate(int32_t aBytes, int32_t aExtra) {
    // The sum is formed in 64 bits, so two large sizes cannot wrap to a small block.
    if (aBytes < 0 || aExtra < 0 || int64_t(aBytes) + aExtra > INT32_MAX) return KErrNoMemory;
    iData = static_cast<uint8_t*>(SysAllocZ(size_t(aBytes) + size_t(aExtra)));
    if (!iData) return KErrNoMemory;
    iBytes = aBytes;
    iExtra = aExtra;
    if (iCounter) iCounter->fetch_add(aBytes + aExtra);
    return KErrNone;
}

int32_t SoundDurationMs(int64_t aPcmBytes, int32_t aChannels, int32_t aBits, int32_t aRate) {
    // For 16-bit mono at 22050 Hz the divisor is 44100, so 88200 bytes last 2000 ms. Fewer than 8
    // bits make it zero and give -1.
    const int64_t divisor = int64_t(aChannels) * (aBits / 8) * aRate;
    if (divisor <= 0 || aPcmBytes < 0) return -1;
    const int64_t ms = aPcmBytes * 1000 / divisor;
    return ms > INT32_MAX ? -1 : int32_t(ms);
}

int32_t FindWavDataTag(const uint8_t* aImage, int32_t aSize) {
    for (int32_t i = 0; i + 4 <= aSize; ++i)
        if (!std::memcmp(aImage + i, "data", 4)) return i;
    return -1;
}

int32_t GetWavImageInfo(const uint8_t* aImage, int32_t aSize, TSoundInfo& aInfo) {
    // On failure aInfo is left untouched, because it is filled after the last check.
    return WavDataOffset(aImage, aSize, aInfo) < 0 ? -1 : 0;
}

CSoundData* ParseWavImage(std::atomic<int32_t>* aCounter, const uint8_t* aImage, int32_t aSize) {
    TSoundInfo info;
    const int32_t offset = WavDataOffset(aImage, aSize, info);
    if (offset < 0) return nullptr;
    auto* sound = new CSoundData(aCounter);
    if (!sound) return nullptr;
    if (sound->Allocate(info.iPcmBytes, 0) != KErrNone) {
        delete sound;
        return nullptr;
    }
    sound->iChannels = info.iChannels;
    sound->iBitsPerSample = info.iBitsPerSample;
    sound->iSampleRate = info.iSampleRate;
    std::memcpy(sound->iData, aImage + offset, size_t(info.iPcmBytes));
    return sound;
}

int32_t GetOggImageInfo(const uint8_t* aImage, int32_t aSize, TSoundInfo& aInfo) {
    if (!aImage || aSize < 4) return -1;
    // The decoder keeps a pointer to this reader, so ov_clear has to run before the function
    // returns.
    TMemoryReader reader{aImage, aSize, 0};
    OggVorbis_File file;
    if (OpenOgg(file, reader, aInfo) != 0) return -1;
    ov_clear(&file);
    return 0;
}

CSoundData* DecodeOggImage(std::atomic<int32_t>* aCounter, const uint8_t* aImage, int32_t aSize, int32_t aExtra) {
    if (!aImage || aSize < 4) return nullptr;
    TMemoryReader reader{aImage, aSize, 0};
    OggVorbis_File file;
    TSoundInfo info;
    if (OpenOgg(file, reader, info) != 0) return nullptr;
    auto* sound = new CSoundData(aCounter);
    // From here the stream is open, and each way out must clear it.
    if (!sound || sound->Allocate(info.iPcmBytes, aExtra) != KErrNone) {
        delete sound;
        ov_clear(&file);
        return nullptr;
    }
    sound->iChannels = info.iChannels;
    sound->iBitsPerSample = 16;
    sound->iSampleRate = info.iSampleRate;
    // Piece by piece until the decoder reports the end; a stream that holds
    // more than its header said is cut at the allocated size.
    int32_t filled = 0;
    int section = 0;
    for (;;) {
        const int32_t room = info.iPcmBytes - filled;
        if (room <= 0) break;
        // 16-bit signed samples in the machine's own byte order.
        constexpr int KBigEndian = std::endian::native == std::endian::big ? 1 : 0;
        // The request never exceeds the room left, so the extra bytes behind the samples stay
        // zero.
        const long got = ov_read(&file, reinterpret_cast<char*>(sound->iData + filled), room > 4096 ? 4096 : room,
                                 KBigEndian, 2, 1, &section);
        // A gap in the stream is not its end; decoding goes on with the data behind it.
        if (got == OV_HOLE) continue;
        // Ends on 0 or on another error. iBytes keeps the announced size, and the part not filled
        // remains zero, which is silence in 16-bit PCM.
        if (got <= 0) break;
        filled += int32_t(got);
    }
    ov_clear(&file);
    return sound;
}

int32_t GetImageInfo(const uint8_t* aImage, int32_t aSize, int32_t* aPcmBytes) {
    TSoundInfo info;
    switch (SoundImageKind(aImage, aSize)) {
    case ESoundImageWav:
        if (GetWavImageInfo(aImage, aSize, info) != 0) return -1;
        break;
    case ESoundImageOgg:
        if (GetOggImageInfo(aImage, aSize, info) != 0) return -1;
        break;
    default:
        return -1;
    }
    // Written before the duration is computed, so it can be set although the result is -1.
    if (aPcmBytes) *aPcmBytes = info.iPcmBytes;
    return SoundDurationMs(info.iPcmBytes, info.iChannels, info.iBitsPerSample, info.iSampleRate);
}
