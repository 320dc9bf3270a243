// The image list's cache files ("thumbs.dat") as the image browser reads
// them: the input itself, and a sound cache of four pictures written by the
// browser's own writer, damaged by the input, each read back into a block
// with room for the folder's pictures and every record kept then walked
// (its name, its sprite). A refused file is an answer; a read past the
// block or a record taken with a name that runs past its field is a fault.
// fuzz-runs: 4000
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/Tdes.h"
#include "fuzz/FuzzFiles.h"
#include "graphics/canvas/Sprite.h"
#include "screens/html/images/ThumbnailCache.h"

namespace {

constexpr int32_t KPictures = 4;
const char* const KNames[KPictures] = {"alpha.jpg", "beta.bmp", "gamma.gif", "delta.jpeg"};

const thumbs::TRecordLayout& Layout() {
    static const thumbs::TRecordLayout layout(thumbs::NameFieldWidth(10), thumbs::ThumbnailSize(TPoint(14, 12)));
    return layout;
}

std::string Folder() { return fuzz::ScratchFolder() + "/"; }

std::vector<uint8_t> BaseCache() {
    const thumbs::TRecordLayout& layout = Layout();
    std::vector<uint8_t> records(size_t(KPictures) * size_t(layout.Size()));
    for (int32_t i = 0; i < KPictures; ++i) {
        uint8_t* record = records.data() + size_t(i) * size_t(layout.Size());
        layout.Init(record, Tptr(KNames[i]));
        layout.SetDone(record, 1);
    }
    const Tbuf<600> folder(Folder().c_str());
    if (thumbs::WriteCacheFile(folder, layout, records.data(), KPictures, nullptr) != 0) fuzz::BaseRefused("the cache writer");
    Tbuf<700> path;
    thumbs::CachePath(folder, path);
    FILE* file = std::fopen(Tbuf<700>(path).CStr(), "rb");
    std::vector<uint8_t> bytes;
    if (file) {
        for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(uint8_t(c));
        std::fclose(file);
    }
    return bytes;
}

int32_t Exists(const Tdes&) { return 1; }

void Read(const std::vector<uint8_t>& aBytes, bool aExpectAccepted) {
    const thumbs::TRecordLayout& layout = Layout();
    const Tbuf<600> folder(Folder().c_str());
    Tbuf<700> path;
    thumbs::CachePath(folder, path);
    fuzz::WriteFile(Tbuf<700>(path).CStr(), aBytes);
    // Room for the folder's pictures and one more, as the browser has.
    std::vector<uint8_t> block(size_t(KPictures + 1) * size_t(layout.Size()));
    int32_t count = -1, time = 0, changed = 0;
    const int32_t result = thumbs::ReadCacheFile(folder, layout, KPictures, block.data(), count, time, changed, &Exists);
    if (aExpectAccepted) fuzz::ExpectBase(result == 0 && count == KPictures && !changed, "the written cache");
    if (result != 0) return;
    if (count < 0 || count > KPictures) std::abort();
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* record = block.data() + size_t(i) * size_t(layout.Size());
        if (!layout.IsWellFormed(record) || !layout.IsDone(record)) std::abort();
        if (std::strlen(layout.Name(record)) >= size_t(layout.NameField())) std::abort();
        const CSprite* sprite = layout.Sprite(record);
        if (sprite && (sprite->Width() != layout.Thumbnail().x || sprite->Height() != layout.Thumbnail().y)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const std::vector<uint8_t> base = BaseCache();
    static bool checked = false;
    if (!checked) {
        checked = true;
        Read(base, true);
    }
    Read(std::vector<uint8_t>(aData, aData + aSize), false);
    Read(fuzz::Damaged(base, aData, aSize), false);
    return 0;
}
