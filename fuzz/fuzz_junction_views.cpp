// The junction-view files of a map ("JV.DAT" and "JV.IMG") read from
// damaged copies of files the tests' writer wrote in both formats: the
// headers, the index, the views listed at every node, the picture records
// and their bytes, the sign table and the signs ahead.
// fuzz-runs: 2000
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "guidance/JunctionViewFile.h"
#include "tests/guidance/JunctionViewWriter.h"

namespace {

test::TJvFiles Files(uint32_t aVersion) {
    test::TJvFiles f;
    f.iVersion = aVersion;
    // The two written versions differ here in the first node's number only: 0x10004 gives it 20,
    // 0x20000 gives it 10. ReadAll asks for both, so an undamaged file of either version also
    // meets a node number it does not hold.
    const bool format2 = aVersion >= 0x20000;
    f.iNodes = {{format2 ? 10u : 20u, {{1, 2, 100, {10, 20, 30}}, {0, 0, 101, {10, 20, 31, 40, 41}}}, 0},
                {5, {{2, 0, 0, {5, 6, 7}}}, 1},
                {900, {}, 0}};
    f.iLanguages = {"ENG", "FRE"};
    f.iSignEntries = {{100, 1, false}, {40, 2, true}};
    f.iSignLists.resize(3);
    f.iSignLists[1] = {{50, 2, 3, {u"Nice", u"Nice"}}, {190, 1, 1, {u"Menton", u"Menton"}}, {240, 3, 2, {u"A8", u"A8"}}};
    f.iSignLists[2] = {{10, 0, 3, {u"Monaco", u"Monaco"}}};
    f.iPictures.resize(3);
    for (size_t p = 0; p < 3; ++p) {
        // The day bytes carry the picture's index, so the three pictures differ.
        f.iPictures[p].iDay = {1, 2, 3, 4, std::vector<uint8_t>(12, uint8_t(p)), {7, 8}};
        f.iPictures[p].iNight = {5, 6, 7, 8, std::vector<uint8_t>(6, 9), {}};
    }
    return f;
}

// Reads everything: the number of things read whole.
int32_t ReadAll(const std::string& aDat, const std::string& aImg) {
    CJunctionViewFile file;
    file.Load(aDat, aImg);
    int32_t read = 0;
    for (const uint32_t node : {5u, 10u, 20u, 900u, 0xFFFFFFu}) {
        std::vector<TJunctionView> views;
        const int32_t n = file.ReadJunctionViews(node, views);
        // Results from KNoFile upwards are not counts of views and must not be added.
        if (n > 0 && n < CJunctionViewFile::KNoFile) read += n;
        TRoadSignEntry entry;
        if (file.LookupRoadSign(node, entry)) {
            ++read;
            file.SelectLanguage("FRE");
            for (const int32_t at : {0, 400, 1000, 2500, 5000})
                if (file.UpdateSigns(entry.iKey, entry.iValue, entry.iForward, at) >= 0) ++read;
        }
    }
    // One number more than the three pictures written, so a refused record is met even in
    // undamaged files.
    for (int32_t picture = 0; picture < 4; ++picture) {
        TJunctionViewImage images[4];
        if (!file.ReadPictureRecord(picture, images)) continue;
        ++read;
        for (const TJunctionViewImage& image : images) {
            const uint8_t* bytes = nullptr;
            // This reads the byte just after the image, so the buffer handed out must hold at
            // least iLength + 1 bytes. The image counts only if that byte is zero.
            if (image.iLength && file.ReadImageBytes(image.iOffset, image.iLength, bytes)) read += bytes[image.iLength] == 0;
        }
    }
    return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const std::string dat = fuzz::ScratchPath("JV.DAT"), img = fuzz::ScratchPath("JV.IMG");
    static const test::TJvFiles formats[2] = {Files(0x10004), Files(0x20000)};
    // Runs once, after the paths and formats it uses are set up, and needs at least 8 things read
    // from each undamaged version.
    static const bool based = [] {
        for (const test::TJvFiles& f : formats) {
            fuzz::WriteFile(dat, f.Dat());
            fuzz::WriteFile(img, f.Img());
            fuzz::ExpectBase(ReadAll(dat, img) >= 8, "junction-view files");
        }
        return true;
    }();
    (void)based;
    // Bit 0 picks the version, bit 1 the file to damage: 3 is 0x20000 with JV.IMG damaged, while 0
    // or an empty input is 0x10004 with JV.DAT damaged.
    const uint8_t choice = aSize > 0 ? aData[0] : 0;
    const test::TJvFiles& f = formats[choice & 1];
    const bool damageImg = (choice & 2) != 0;
    const uint8_t* rest = aSize > 0 ? aData + 1 : aData;
    const size_t restSize = aSize > 0 ? aSize - 1 : 0;
    // Both files are written again each time, since the input before may have left either one
    // damaged.
    fuzz::WriteFile(dat, damageImg ? f.Dat() : fuzz::Damaged(f.Dat(), rest, restSize));
    fuzz::WriteFile(img, damageImg ? fuzz::Damaged(f.Img(), rest, restSize) : f.Img());
    ReadAll(dat, img);
    return 0;
}
