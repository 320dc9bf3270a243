// "CurrentMap.dat" written and read back, through the file catalogue too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CurrentMapFile.h"
#include "app/HostPaths.h"
#include "device/files/FileManager.h"
#include "foundation/active/Memory.h"
#include "foundation/files/FileHelpers.h"
#include "tests/foundation/files/FileTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace current_map_and_channel_test {

namespace {

std::string S(const Tdes& aText) { return test::Bytes(aText); }

class CurrentMapTest : public testing::Test {
protected:
    void SetUp() override {
        ResetHostValues();
        iBase = iTmp.Os("data") + "/";
        std::filesystem::create_directories(iTmp.Os("data"));
        SetBasePath(Tptr(iBase.c_str()));
    }
    void TearDown() override {
        CFileManager::ClearMapFolder();
        ResetHostValues();
    }
    std::string Marker() { return test::ReadBytes(iTmp.Os("data/CurrentMap.dat")); }
    std::string Read() {
        char* folder = ReadCurrentMapFile();
        if (!folder) return "(null)";
        std::string text = folder;
        SysFree(folder);
        return text;
    }
    // The text the system reads back: the base path with "\" separators.
    std::string Back(const std::string& aPath) {
        std::string text = aPath;
        for (char& c : text)
            if (c == '/') c = '\\';
        return text;
    }
    static std::string Record(const std::string& aText) {
        const uint32_t n = uint32_t(aText.size()) + 1;
        return std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)} + aText + '\0';
    }
    test::TTempFolder iTmp;
    std::string iBase;
};

TEST_F(CurrentMapTest, MapBelowTheBaseFolder) {
    ASSERT_EQ(WriteCurrentMapFile(Tptr((iBase + "maps\\Europe").c_str())), 0);
    EXPECT_EQ(Marker(), Record("/mnt/sdcard/maps/Europe\\"));
    EXPECT_EQ(Marker()[0], 25);
    EXPECT_EQ(Read(), Back(iBase) + "maps\\Europe\\");

    // Through the file catalogue: the open map's folder is recorded at each load.
    test::WriteBytes(iTmp.Os("data/maps/Monaco/mapinfo.dat"), "");
    ASSERT_EQ(CFileManager::SetMapFolder(Tptr((iBase + "maps/Monaco/").c_str())), 0);
    ASSERT_EQ(CFileManager::WriteCurrentMapPath(), 0);
    EXPECT_EQ(Marker(), Record("/mnt/sdcard/maps/Monaco/"));
    Tbuf<512> folder;
    ASSERT_EQ(CFileManager::ReadCurrentMapPath(folder), 1);
    EXPECT_EQ(S(folder), Back(iBase) + "maps\\Monaco\\");
    // What was read back opens the same map again.
    EXPECT_EQ(CFileManager::SetMapFolder(folder), 0);
}

TEST_F(CurrentMapTest, MapBelowTheSecondFolder) {
    const std::string card = iTmp.Os("card") + "/";
    SetSecondPath(Tptr(card.c_str()));
    ASSERT_EQ(WriteCurrentMapFile(Tptr((card + "maps\\X\\").c_str())), 0);
    EXPECT_EQ(Marker(), Record("/mnt/movinand/maps/X/"));
    EXPECT_EQ(Read(), Back(card) + "maps\\X\\");
    // The base path matches without regard to case and to the separator.
    std::string upper = Back(iBase);
    for (char& c : upper) c = char(std::toupper(c));
    ASSERT_EQ(WriteCurrentMapFile(Tptr((upper + "m").c_str())), 0);
    EXPECT_EQ(Marker(), Record("/mnt/sdcard/m\\"));
}

TEST_F(CurrentMapTest, BadMarkersGiveNull) {
    EXPECT_EQ(Read(), "(null)");  // missing
    const std::string path = iTmp.Os("data/CurrentMap.dat");
    const struct {
        std::string iBytes;
        std::string iRead;
    } rows[] = {
        {Record("/MNT/SDCARD/maps/A/"), "maps\\A\\"},
        {Record("/mnt/movinand/B/"), "B\\"},  // no second path: the base path
        {Record("/mnt/other/B/"), "(null)"},
        {Record("mnt/sdcard/B/"), "(null)"},
        {std::string("\x0a\0\0\0/mnt/sd", 10), "(null)"},  // shorter than its count
        {std::string("\x04\x01\0\0", 4) + std::string(260, 'a'), "(null)"},  // count 260
        {std::string("\x02\0", 2), "(null)"},
        {Record("/mnt/sdcard/" + std::string(250, 'x')), "(null)"},  // too long for the answer
    };
    for (const auto& row : rows) {
        test::WriteBytes(path, row.iBytes);
        const std::string expected = row.iRead == "(null)" ? row.iRead : Back(iBase) + row.iRead;
        EXPECT_EQ(Read(), expected) << row.iBytes.substr(4);
    }
}

TEST_F(CurrentMapTest, UnwritableMarkerIsNotWritten) {
    SetBasePath(Tptr(iTmp.Os("missing/").c_str()));
    EXPECT_EQ(WriteCurrentMapFile(Tptr("/x/")), 0);
    EXPECT_FALSE(test::Exists(iTmp.Os("missing/CurrentMap.dat")));
}

} // namespace

}  // namespace current_map_and_channel_test
