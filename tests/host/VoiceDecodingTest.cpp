// A voice sample of the demo voice decoded in a process laid out like the
// desktop host's: SDL2 linked into the host brings the sound server's
// client, which brings libsndfile and with it libvorbis into the global
// symbol scope; the sound manager sits in a module loaded with dlopen
// (RTLD_LOCAL), as the navigator library does. Every name the decoder looks
// up is found in the global scope first, so a decoder that shares
// libvorbis's names without its structures reads libvorbis's state as its
// own and crashes; the decoding runs in a child process so that a crash
// fails the test instead of ending the run.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using TSpeakSample = int32_t (*)(const uint8_t*, int32_t, const char*, int32_t*, int32_t*);

std::vector<uint8_t> ReadAll(const std::string& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first whole Ogg stream in a file: its pages from the one that begins
// a stream (flag 0x02) to the one that ends it (flag 0x04), found by the
// page headers alone.
std::vector<uint8_t> FirstOggStream(const std::vector<uint8_t>& aBytes) {
    const std::string magic = "OggS";
    for (size_t at = 0; at + 27 <= aBytes.size(); ++at) {
        if (std::string(aBytes.begin() + long(at), aBytes.begin() + long(at) + 4) != magic || !(aBytes[at + 5] & 0x02))
            continue;
        size_t page = at;
        while (page + 27 <= aBytes.size() && std::equal(magic.begin(), magic.end(), aBytes.begin() + long(page))) {
            const size_t segments = aBytes[page + 26];
            if (page + 27 + segments > aBytes.size()) break;
            size_t body = 0;
            for (size_t s = 0; s < segments; ++s) body += aBytes[page + 27 + s];
            const size_t end = page + 27 + segments + body;
            if (end > aBytes.size()) break;
            if (aBytes[page + 5] & 0x04) return std::vector<uint8_t>(aBytes.begin() + long(at), aBytes.begin() + long(end));
            page = end;
        }
        break;
    }
    return {};
}

// Loads what the desktop host has loaded before the navigator: SDL2 and,
// through its sound server client, libvorbis (loaded on its own where
// SDL2 does not bring it).
bool LoadHostLibraries(std::string& aWhy) {
    if (!dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_GLOBAL)) {
        aWhy = dlerror();
        return false;
    }
    if (!dlopen("libvorbis.so.0", RTLD_NOW | RTLD_NOLOAD) && !dlopen("libvorbis.so.0", RTLD_NOW | RTLD_GLOBAL)) {
        aWhy = dlerror();
        return false;
    }
    return true;
}

// In the child: the libraries, the module, the sample; exits 0 when the
// whole sample was measured, decoded and played, else with a code that
// names the step.
[[noreturn]] void SpeakInChild(const std::vector<uint8_t>& aSample, const std::string& aCapture) {
    std::string why;
    if (!LoadHostLibraries(why)) {
        std::fprintf(stderr, "host libraries: %s\n", why.c_str());
        _exit(2);
    }
    void* module = dlopen(NAV_VOICE_MODULE, RTLD_NOW | RTLD_LOCAL);
    auto speak = module ? reinterpret_cast<TSpeakSample>(dlsym(module, "NavTestSpeakSample")) : nullptr;
    if (!speak) {
        std::fprintf(stderr, "module: %s\n", dlerror());
        _exit(3);
    }
    int32_t duration = -1, bytes = -1;
    const int32_t captured = speak(aSample.data(), int32_t(aSample.size()), aCapture.c_str(), &duration, &bytes);
    std::fprintf(stderr, "duration %d ms, %d bytes decoded, %d bytes played\n", duration, bytes, captured);
    _exit(duration > 0 && bytes > 0 && captured == bytes ? 0 : 4);
}

TEST(HostVoiceDecoding, DemoVoiceSampleDecodesBesideTheSoundServersLibvorbis) {
    const std::vector<uint8_t> sample = FirstOggStream(ReadAll(NAV_DEMO_VOICE));
    ASSERT_GT(sample.size(), 1000u) << "no Ogg stream in " << NAV_DEMO_VOICE;
    char folder[] = "/tmp/navhost-voice-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string capture = std::string(folder) + "/capture.wav";
    EXPECT_EXIT(SpeakInChild(sample, capture), testing::ExitedWithCode(0), "bytes played");
    std::remove(capture.c_str());
    rmdir(folder);
}

}  // namespace
