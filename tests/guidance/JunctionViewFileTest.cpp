// The junction-view files of a map, written by the tests' own writer and
// read back: the versions and the images per picture that make a map have
// none, the views listed at a node in both formats, picture records and
// their bytes, the road signs ahead; and damaged files, cut at every length
// or with offsets past their end, refused without reading past them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "guidance/JunctionViewFile.h"
#include "tests/guidance/JunctionViewWriter.h"

namespace {

namespace fs = std::filesystem;
using test::TJvFiles;

struct TFolder {
    TFolder() {
        iPath = (fs::temp_directory_path() / ("jvfiles-" + std::to_string(::getpid()) + "-" + std::to_string(iCount++))).string();
        fs::create_directories(iPath);
    }
    ~TFolder() { fs::remove_all(iPath); }
    std::string Dat() const { return iPath + "/JV.DAT"; }
    std::string Img() const { return iPath + "/JV.IMG"; }
    std::string iPath;
    static inline int32_t iCount = 0;
};

void WriteBytes(const std::string& aPath, const std::vector<uint8_t>& aBytes) {
    std::ofstream out(aPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(aBytes.data()), std::streamsize(aBytes.size()));
}

// Junction 20 with views from node 10 before it: picture 1 towards 30, and
// picture 0 towards 31 and on to 40; a sign entry at node 20.
TJvFiles Files(uint32_t aVersion) {
    TJvFiles f;
    f.iVersion = aVersion;
    test::TJvNode junction;
    const bool format2 = aVersion >= 0x20000;
    junction.iNode = format2 ? 10 : 20;
    junction.iViews = {{1, 2, 100, {10, 20, 30}}, {0, 0, 101, {10, 20, 31, 40}}};
    junction.iSignEntry = 0;
    test::TJvNode other;
    other.iNode = 5;
    other.iViews = {{2, 0, 0, {5, 6, 7}}};
    f.iNodes = {junction, other};
    f.iLanguages = {"ENG", "FRE"};
    f.iSignEntries = {{120, 0, false}};
    f.iPictures.resize(3);
    for (size_t p = 0; p < 3; ++p) {
        test::TJvPicture& picture = f.iPictures[p];
        picture.iKind = uint8_t(p + 5);
        picture.iDay = {uint8_t(10 + p), 20, 30, 40, std::vector<uint8_t>(8 + p, uint8_t(0xA0 + p)), {1, 2, 3}};
        picture.iNight = {11, 21, 31, 41, std::vector<uint8_t>(4, 0xB0), {4, 5}};
    }
    return f;
}

TEST(JunctionViewFile, VersionsAndImagesPerPicture) {
    struct TCase {
        uint32_t iVersion;
        uint16_t iImages;
        bool iViews;
    } cases[] = {
        {0x10002, 2, false}, {0x10003, 2, true}, {0x1FFFF, 2, true}, {0x20000, 2, true},
        {0x20001, 2, false}, {0x20000, 1, true}, {0x20000, 3, false}, {0x10003, 3, false},
    };
    for (const TCase& c : cases) {
        TFolder folder;
        TJvFiles f = Files(c.iVersion);
        f.iImagesPerPicture = c.iImages;
        f.Write(folder.iPath);
        CJunctionViewFile file;
        EXPECT_EQ(file.Load(folder.Dat(), folder.Img()), c.iViews) << std::hex << c.iVersion << " H=" << c.iImages;
        EXPECT_EQ(file.HasJunctionViews() != 0, c.iViews) << std::hex << c.iVersion;
        EXPECT_EQ(file.HasRoadSigns() != 0, c.iViews) << "with H 3 the map has no signs either";
    }
    // Neither file, or only "JV.DAT": none.
    TFolder empty;
    CJunctionViewFile none;
    EXPECT_FALSE(none.Load(empty.Dat(), empty.Img()));
    Files(0x20000).Write(empty.iPath);
    fs::remove(empty.Img());
    EXPECT_FALSE(none.Load(empty.Dat(), empty.Img()));
    EXPECT_FALSE(none.HasJunctionViews());
    // The map folder's files through Open.
    TFolder folder;
    Files(0x20000).Write(folder.iPath);
    Tbuf<512> path;
    path.CopyZ(folder.iPath.c_str());
    CJunctionViewFile* opened = CJunctionViewFile::Open(path);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->HasJunctionViews());
    delete opened;
}

TEST(JunctionViewFile, ViewsOfANodeInBothFormats) {
    for (const uint32_t version : {0x10003u, 0x20000u}) {
        TFolder folder;
        Files(version).Write(folder.iPath);
        CJunctionViewFile file;
        ASSERT_TRUE(file.Load(folder.Dat(), folder.Img()));
        EXPECT_EQ(file.Format(), version >= 0x20000 ? 2 : 1);
        std::vector<TJunctionView> views;
        const uint32_t node = version >= 0x20000 ? 10 : 20;
        ASSERT_EQ(file.ReadJunctionViews(node, views), 2);
        EXPECT_EQ(views[0].iPicture, 1);
        EXPECT_EQ(views[0].iPath, (std::vector<uint32_t>{10, 20, 30})) << "the looked-up node takes its place";
        EXPECT_EQ(views[1].iPath, (std::vector<uint32_t>{10, 20, 31, 40}));
        if (version >= 0x20000) {
            EXPECT_EQ(views[0].iDistance, 1000) << "code 100";
            EXPECT_EQ(views[1].iDistance, 1025) << "code 101";
            EXPECT_EQ(views[0].iKind, 2);
        } else {
            EXPECT_EQ(views[0].iDistance, 0);
        }
        EXPECT_EQ(file.ReadJunctionViews(7, views), CJunctionViewFile::KNoViews) << "not in the index";
        EXPECT_EQ(file.ReadJunctionViews(5, views), 1);
        fs::remove(folder.Dat());
        EXPECT_EQ(file.ReadJunctionViews(node, views), CJunctionViewFile::KNoFile);
    }
    // A node above the largest id of the header is not searched.
    TFolder folder;
    TJvFiles f = Files(0x20000);
    f.iLargestNode = 9;
    f.Write(folder.iPath);
    CJunctionViewFile file;
    ASSERT_TRUE(file.Load(folder.Dat(), folder.Img()));
    std::vector<TJunctionView> views;
    EXPECT_EQ(file.ReadJunctionViews(10, views), CJunctionViewFile::KNoViews);
    EXPECT_EQ(file.ReadJunctionViews(5, views), 1);
}

TEST(JunctionViewFile, PictureRecordsAndTheirBytes) {
    for (const uint32_t version : {0x10003u, 0x20000u}) {
        for (const uint16_t h : {uint16_t(1), uint16_t(2)}) {
            TFolder folder;
            TJvFiles f = Files(version);
            f.iImagesPerPicture = h;
            f.Write(folder.iPath);
            CJunctionViewFile file;
            ASSERT_TRUE(file.Load(folder.Dat(), folder.Img()));
            TJunctionViewImage images[4];
            ASSERT_TRUE(file.ReadPictureRecord(2, images));
            const bool format2 = version >= 0x20000;
            const int32_t night = format2 ? h : 2;
            EXPECT_EQ(images[0].iLength, 10u);
            if (night == 2) {
                // A background and an arrow a set: the arrow at (x, y).
                EXPECT_EQ(images[1].iX, 12);
                EXPECT_EQ(images[1].iY, 20);
                EXPECT_EQ(images[1].iP, 30);
                EXPECT_EQ(images[1].iQ, 40);
                EXPECT_EQ(images[1].iOffset, images[0].iOffset + images[0].iLength) << "the arrow follows its background";
                EXPECT_EQ(images[1].iLength, 3u);
            }
            EXPECT_EQ(images[night].iLength, 4u) << "the night set's background";
            EXPECT_EQ(images[night].iOffset, images[0].iOffset + 13) << "after the day set's bytes";
            if (format2) EXPECT_EQ(images[0].iKind, 7);
            const uint8_t* bytes = nullptr;
            ASSERT_TRUE(file.ReadImageBytes(images[0].iOffset, images[0].iLength, bytes));
            EXPECT_EQ(bytes[0], 0xA2);
            EXPECT_EQ(bytes[9], 0xA2);
            EXPECT_EQ(bytes[10], 0) << "a terminating 0";
            const uint8_t* again = nullptr;
            ASSERT_TRUE(file.ReadImageBytes(images[0].iOffset, images[0].iLength, again));
            EXPECT_EQ(again, bytes) << "the last bytes are held";
            EXPECT_FALSE(file.ReadImageBytes(images[0].iOffset, 1u << 20, bytes)) << "past the file's end";
            EXPECT_FALSE(file.ReadPictureRecord(50, images)) << "a record past the end";
        }
    }
}

TEST(JunctionViewFile, RoadSignsAhead) {
    // A road with signs by its position (10 m units): kind 2 at 900 m and
    // 1,400 m and 250 m ahead of a vehicle at 1,000 m going towards
    // increasing positions, one of kind 0 valid the other way only.
    TFolder folder;
    TJvFiles f = Files(0x20000);
    f.iSignEntries = {{100, 1, false}};
    f.iSignLists.resize(2);
    f.iSignLists[1] = {
        {50, 2, 3, {u"behind", u"derriere"}},        // 500 m: behind
        {125, 2, 3, {u"too near", u"trop pres"}},    // 1,250 m: 250 ahead
        {190, 2, 3, {u"Nice", u"Nice"}},             // 1,900 m: 900 ahead
        {240, 2, 3, {u"Menton", u"Menton"}},         // 2,400 m: 1,400 ahead
        {260, 0, 2, {u"other way", u"autre"}},       // valid towards decreasing positions only
        {300, 3, 1, {u"Italia", u"Italie"}},         // 3,000 m: 2,000 ahead, kind 3
    };
    f.Write(folder.iPath);
    CJunctionViewFile file;
    ASSERT_TRUE(file.Load(folder.Dat(), folder.Img()));
    ASSERT_TRUE(file.HasRoadSigns());
    TRoadSignEntry entry;
    ASSERT_TRUE(file.LookupRoadSign(10, entry));
    EXPECT_EQ(entry.iKey, 100u);
    EXPECT_EQ(entry.iValue, 1u);
    EXPECT_EQ(entry.iForward, 0);
    EXPECT_FALSE(file.LookupRoadSign(5, entry)) << "the node has no sign entry";
    EXPECT_EQ(file.UpdateSigns(100, 1, 0, 1000), 2 | 4);
    EXPECT_EQ(file.Sign(2).iDistance, 900) << "the nearest of kind 2 at least 300 m ahead";
    EXPECT_TRUE(file.Sign(2).iText == u"Nice");
    EXPECT_EQ(file.Sign(3).iDistance, 2000);
    EXPECT_EQ(file.Sign(1).iDistance, 0) << "the kind-0 sign is for the other way";
    // Driving on 100 m: only the distances shrink.
    EXPECT_EQ(file.UpdateSigns(100, 1, 0, 1100), 2 | 4);
    EXPECT_EQ(file.Sign(2).iDistance, 800);
    EXPECT_EQ(file.SelectLanguage("FRE"), 1);
    EXPECT_EQ(file.UpdateSigns(100, 1, 0, 1700), 2 | 4);
    EXPECT_EQ(file.Sign(2).iDistance, 200) << "the nearest was farther than 300 m: only shortened";
    EXPECT_EQ(file.UpdateSigns(100, 1, 0, 1710), 2 | 4);
    EXPECT_EQ(file.Sign(2).iDistance, 690) << "Nice now within 300 m: read again, Menton";
    EXPECT_TRUE(file.Sign(2).iText == u"Menton");
    EXPECT_TRUE(file.Sign(3).iText == u"Italie") << "in the language chosen";
    EXPECT_EQ(file.SelectLanguage("GER"), 0) << "no such language: the first";

    // The other way (the node's direction flag): signs at lower positions
    // lie ahead, the last one before the vehicle's place counts.
    CJunctionViewFile back;
    ASSERT_TRUE(back.Load(folder.Dat(), folder.Img()));
    EXPECT_EQ(back.UpdateSigns(100, 1, 1, 3000), 1 | 2);
    EXPECT_EQ(back.Sign(1).iDistance, 400) << "the kind-0 sign valid this way";
    EXPECT_EQ(back.Sign(2).iDistance, 600);
    EXPECT_EQ(back.UpdateSigns(100, 0, 1, 3000), -1) << "list 0 has no offset";
    EXPECT_EQ(back.UpdateSigns(100, 0xFFFF, 1, 3000), -1) << "a list number past the file";
}

TEST(JunctionViewFile, DamagedFilesAreRefusedWithoutReadingPastThem) {
    for (const uint32_t version : {0x10003u, 0x20000u}) {
        TFolder folder;
        TJvFiles f = Files(version);
        f.iSignLists.resize(2);
        f.iSignLists[1] = {{190, 2, 3, {u"Nice", u"Nice"}}};
        f.iSignEntries = {{100, 1, false}};
        const std::vector<uint8_t> dat = f.Dat(), img = f.Img();
        // Cut at every length: whatever loads answers without a fault.
        for (size_t cut = 0; cut < dat.size(); ++cut) {
            WriteBytes(folder.Dat(), std::vector<uint8_t>(dat.begin(), dat.begin() + std::ptrdiff_t(cut)));
            WriteBytes(folder.Img(), img);
            CJunctionViewFile file;
            file.Load(folder.Dat(), folder.Img());
            std::vector<TJunctionView> views;
            file.ReadJunctionViews(version >= 0x20000 ? 10 : 20, views);
            TRoadSignEntry entry;
            if (file.LookupRoadSign(10, entry)) file.UpdateSigns(entry.iKey, entry.iValue, entry.iForward, 1000);
        }
        for (size_t cut = 0; cut < img.size(); ++cut) {
            WriteBytes(folder.Dat(), dat);
            WriteBytes(folder.Img(), std::vector<uint8_t>(img.begin(), img.begin() + std::ptrdiff_t(cut)));
            CJunctionViewFile file;
            file.Load(folder.Dat(), folder.Img());
            TJunctionViewImage images[4];
            if (file.ReadPictureRecord(1, images)) {
                const uint8_t* bytes = nullptr;
                file.ReadImageBytes(images[0].iOffset, images[0].iLength, bytes);
            }
        }
        // An index that claims more entries than the file holds: refused.
        std::vector<uint8_t> bad = dat;
        TJvFiles::SetLe(bad, 25, 0x7FFFFFFF, 4);
        WriteBytes(folder.Dat(), bad);
        WriteBytes(folder.Img(), img);
        CJunctionViewFile file;
        EXPECT_FALSE(file.Load(folder.Dat(), folder.Img()));
        // A view list and a sign list whose offsets lie past the end.
        bad = dat;
        const uint32_t section = uint32_t(bad[9] | bad[10] << 8 | bad[11] << 16 | bad[12] << 24);
        TJvFiles::SetLe(bad, section + 4, 0xFFFFFF, 3);
        const uint32_t lists = uint32_t(bad[17] | bad[18] << 8 | bad[19] << 16 | bad[20] << 24);
        TJvFiles::SetLe(bad, lists + 3 + 2, 0xFFFF, 2);
        WriteBytes(folder.Dat(), bad);
        CJunctionViewFile offsets;
        ASSERT_TRUE(offsets.Load(folder.Dat(), folder.Img()));
        std::vector<TJunctionView> views;
        EXPECT_EQ(offsets.ReadJunctionViews(5, views), CJunctionViewFile::KNoViews);
        EXPECT_EQ(offsets.UpdateSigns(100, 1, 0, 1000), -1);
    }
}

} // namespace
