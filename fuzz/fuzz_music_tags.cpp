// The music library's tag reader: each input read as the start of a song
// file (and as damage over a valid ID3v2.3 tag), from memory and from a
// file, then the title completed from a file name taken from the input.
// fuzz-runs: 5000
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/files/GameFile.h"
#include "fuzz/FuzzFiles.h"
#include "music/mp3/TagReader.h"

namespace {

class TTexts : public MTagTexts {
public:
    int32_t ConvertCodePage(Tdes&, const uint8_t*, int32_t) override { return 0; }
    const char* GenreName(int32_t aNumber) override { return aNumber == 17 ? "Rock" : "Genre"; }
};

void Frame(std::vector<uint8_t>& aTag, const char* aId, const std::string& aText) {
    const uint32_t size = uint32_t(aText.size() + 1);
    aTag.insert(aTag.end(), aId, aId + 4);
    for (int shift = 24; shift >= 0; shift -= 8) aTag.push_back(uint8_t(size >> shift));
    aTag.insert(aTag.end(), {0, 0, 0});
    aTag.insert(aTag.end(), aText.begin(), aText.end());
}

std::vector<uint8_t> BaseFile() {
    std::vector<uint8_t> frames;
    Frame(frames, "TIT2", "Base Title");
    Frame(frames, "TPE1", "Base Artist");
    Frame(frames, "TCON", "(17)Rock");
    Frame(frames, "TRCK", "3/9");
    std::vector<uint8_t> file = {'I', 'D', '3', 3, 0, 0};
    const uint32_t size = uint32_t(frames.size() + 16);
    for (int shift = 21; shift >= 0; shift -= 7) file.push_back(uint8_t((size >> shift) & 0x7F));
    file.insert(file.end(), frames.begin(), frames.end());
    file.resize(file.size() + 16 + 2048, 0);
    return file;
}

void Read(const std::vector<uint8_t>& aBytes, const Tdes& aName) {
    TTexts texts;
    TSongTags tags;
    if (ReadSongTagsFromMemory(aBytes.data(), int32_t(aBytes.size()), texts, tags)) CompleteSongTags(tags, aName);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const std::vector<uint8_t> base = [] {
        std::vector<uint8_t> file = BaseFile();
        TTexts texts;
        TSongTags tags;
        fuzz::ExpectBase(ReadSongTagsFromMemory(file.data(), int32_t(file.size()), texts, tags) == 1 &&
                             tags.iTrack == 3 && tags.iTitle.Length() == 10,
                         "the base tag read");
        return file;
    }();
    // A file name from the input's last bytes, so that the title rules run on it.
    const size_t nameBytes = aSize < 40 ? aSize : 40;
    Tbuf<64> name;
    name.CopyBytes(aData + aSize - nameBytes, int32_t(nameBytes));
    name.Append(Tptr(".mp3"));

    Read(std::vector<uint8_t>(aData, aData + aSize), name);
    Read(fuzz::Damaged(base, aData, aSize), name);

    static const std::string path = fuzz::ScratchPath("song.mp3");
    if (fuzz::WriteFile(path, aData, aSize)) {
        RGameFile file;
        if (file.Open(Tbuf<512>(path.c_str())) == 0) {
            TTexts texts;
            TSongTags tags;
            std::vector<uint8_t> work(KTagWorkBytes);
            if (ReadSongTags(file, texts, tags, work.data())) CompleteSongTags(tags, name);
            file.Close();
        }
    }
    return 0;
}
