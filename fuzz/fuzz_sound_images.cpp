// Sound images (voice packs, system sounds and user files are outside
// input): the kind test, WAV header checks and sample copy, and the Ogg
// Vorbis decoder over damaged streams.
// fuzz-runs: 3000
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "device/sound/SoundImage.h"
#include "fuzz/FuzzFiles.h"

namespace {

void Put(std::vector<uint8_t>& aOut, size_t aAt, uint32_t aValue, int aBytes) {
    for (int i = 0; i < aBytes; ++i) aOut[aAt + size_t(i)] = uint8_t(aValue >> (8 * i));
}

// A short valid Ogg Vorbis stream made once with oggenc (empty when the tool
// is missing); the fuzz input damages copies of it.
const std::vector<uint8_t>& BaseOgg() {
    static const std::vector<uint8_t> ogg = [] {
        const std::filesystem::path folder = fuzz::ScratchFolder();
        std::vector<uint8_t> wav(44 + 2000);
        std::memcpy(&wav[0], "RIFF", 4);
        Put(wav, 4, 36 + 2000, 4);
        std::memcpy(&wav[8], "WAVEfmt ", 8);
        Put(wav, 16, 16, 4);
        Put(wav, 20, 1, 2);
        Put(wav, 22, 1, 2);
        Put(wav, 24, 8000, 4);
        Put(wav, 28, 16000, 4);
        Put(wav, 32, 2, 2);
        Put(wav, 34, 16, 2);
        std::memcpy(&wav[36], "data", 4);
        Put(wav, 40, 2000, 4);
        for (size_t i = 44; i < wav.size(); ++i) wav[i] = uint8_t(i * 37);
        {
            std::ofstream out(folder / "a.wav", std::ios::binary);
            out.write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
        }
        const std::string command = "oggenc -Q -o '" + (folder / "a.ogg").string() + "' '" +
                                    (folder / "a.wav").string() + "' >/dev/null 2>&1";
        std::vector<uint8_t> bytes;
        if (std::system(command.c_str()) == 0) {
            std::ifstream in(folder / "a.ogg", std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return bytes;
    }();
    return ogg;
}

void Exercise(const std::vector<uint8_t>& aImage) {
    std::atomic<int32_t> counter{0};
    const int32_t size = int32_t(aImage.size());
    int32_t bytes = 0;
    GetImageInfo(aImage.data(), size, &bytes);
    switch (SoundImageKind(aImage.data(), size)) {
    case ESoundImageWav:
        delete ParseWavImage(&counter, aImage.data(), size);
        break;
    case ESoundImageOgg:
        delete DecodeOggImage(&counter, aImage.data(), size, 8);
        break;
    default:
        break;
    }
    if (counter.load() != 0) std::abort();  // every byte counted is given back
}

// The undamaged stream (oggenc is one of the build's tools) decodes.
void CheckBase() {
    const std::vector<uint8_t>& ogg = BaseOgg();
    fuzz::ExpectBase(!ogg.empty(), "no Ogg Vorbis stream from oggenc");
    std::atomic<int32_t> counter{0};
    fuzz::ExpectBase(SoundImageKind(ogg.data(), int32_t(ogg.size())) == ESoundImageOgg, "Ogg Vorbis kind");
    CSoundData* sound = DecodeOggImage(&counter, ogg.data(), int32_t(ogg.size()), 8);
    fuzz::ExpectBase(sound != nullptr, "Ogg Vorbis stream");
    delete sound;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const bool based = (CheckBase(), true);
    (void)based;
    if (aSize == 0) return 0;
    std::vector<uint8_t> image;
    switch (aData[0] % 3) {
    case 0:  // a WAV header whose fields come from the input, then the rest
        image.assign(44, 0);
        std::memcpy(&image[0], "RIFF", 4);
        std::memcpy(&image[8], "WAVEfmt ", 8);
        for (size_t i = 1; i < aSize && i < 44 - 16 + 1; ++i) image[16 + i - 1] = aData[i];
        if (aSize > 29) image.insert(image.end(), aData + 29, aData + aSize);
        if (aData[0] & 8) std::memcpy(&image[36], "data", 4);
        break;
    case 1: {  // a damaged Ogg Vorbis stream
        image = BaseOgg();
        if (image.empty()) return 0;
        for (size_t i = 1; i + 2 < aSize; i += 3) {
            const size_t at = (size_t(aData[i]) << 8 | aData[i + 1]) % image.size();
            image[at] = aData[i + 2];
        }
        if (aData[0] & 8) image.resize(image.size() * (aData[aSize - 1] + 1) / 257);
        break;
    }
    default:
        image.assign(aData + 1, aData + aSize);
        break;
    }
    Exercise(image);
    return 0;
}
