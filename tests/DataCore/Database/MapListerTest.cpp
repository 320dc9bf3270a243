/*
 * Builds map folders under a temporary root and checks which of them CMapLister offers and what it
 * reads about them, and also tests the parser of the companion text file. The lister finds its
 * search folder through the global host values, so the fixture installs its THost before a test
 * creates a lister and removes it afterwards. The scan runs in the constructor, so the folders
 * have to be complete by then.
 */
#include <gtest/gtest.h>

#include <string>

#include "DataCore/Database/MapLister.h"
#include "device/HostValues.h"
#include "tests/DataCore/Database/MapInfoFixture.h"

namespace {

// The base path and the user data path name the same folder, yet the tests expect a map there to
// be counted once.
class THost : public MHostValues {
public:
    const Tdes& BasePath() override { return iBase; }
    const Tdes& SecondPath() override { return iEmpty; }
    const Tdes& UserDataPath() override { return iBase; }
    int32_t DeviceModelNumber() override { return -1; }
    int32_t DeviceTypeString(char* aOut, int32_t) override {
        aOut[0] = 0;
        return 0;
    }
    void ScreenSize(int32_t& aWidth, int32_t& aHeight) override {
        aWidth = 480;
        aHeight = 272;
    }
    char* ReadCurrentMapFile() override { return nullptr; }
    int32_t WriteCurrentMapFile(const Tdes&) override { return 0; }
    Tbuf<512> iBase;
    Tbuf<8> iEmpty;
};

std::string Str(const Tdes& aText) { return std::string(reinterpret_cast<const char*>(aText.Ptr()), size_t(aText.ByteLength())); }

class MapLister : public testing::Test {
protected:
    void SetUp() override {
        iHost.iBase.CopyZ((iRoot.Sys() + "\\").c_str());
        SetHostValues(&iHost);
    }
    // The global pointer refers to a member of this fixture, so it has to be cleared before the
    // fixture is destroyed.
    void TearDown() override { SetHostValues(nullptr); }

    // Searches by the listed map name, not by the folder. The result points into the lister, so it
    // must not outlive it, and is null when nothing matches.
    const CListedMap* Find(const CMapLister& aLister, const std::string& aName) {
        for (int32_t i = 0; i < aLister.Count(); ++i)
            if (Str(aLister.GetMapName(i)) == aName) return &aLister.Descriptor(i);
        return nullptr;
    }

    test::TTempFolder iRoot;
    THost iHost;
};

// Ten folders are written and three are listed. The other seven differ from the usable map in one
// respect: a file removed, a changed version, kind or extra flag, or just the folder name.
TEST_F(MapLister, ListsUsableMapsOnly) {
    test::TMapFolder good(iRoot, "monaco");
    good.Write(test::SmallMapDesc(780), "Monaco");
    // A header of exactly 34 bytes ends with the extra word: it is enough.
    test::TMapFolder exact(iRoot, "exact");
    exact.Write(test::SmallMapDesc(780), "Exact");
    std::vector<uint8_t> header = mapwriter::WriteMapInfo(test::SmallMapDesc(780)).iMapInfo;
    header.resize(34);
    exact.Put("mapinfo.dat", header);
    test::TMapFolder older(iRoot, "older");
    // Below version 700 the fixture writes no .meta file and no tables.dat, and the map is listed
    // without them.
    older.Write(test::SmallMapDesc(650), "Older");
    test::TMapFolder noName(iRoot, "noname");
    noName.Write(test::SmallMapDesc(780), "NoName");
    // Remove also makes the file-exists cache forget the path, so an earlier answer cannot hide
    // the removal.
    noName.Remove("cname.dat");
    test::TMapFolder noMeta(iRoot, "nometa");
    noMeta.Write(test::SmallMapDesc(780), "NoMeta");
    noMeta.Remove("NoMeta.meta");
    test::TMapFolder future(iRoot, "future");
    mapwriter::TMapInfoDesc v811 = test::SmallMapDesc(780);
    v811.iVersion = 811;
    future.Write(v811, "Future");
    test::TMapFolder kind8(iRoot, "kind8");
    mapwriter::TMapInfoDesc k8 = test::SmallMapDesc(780);
    // The low byte of the features is the map kind, here 8.
    k8.iFeatures = 0x80000008u;
    kind8.Write(k8, "Kind8");
    test::TMapFolder badExtra(iRoot, "badextra");
    mapwriter::TMapInfoDesc extra = test::SmallMapDesc(780);
    extra.iExtraFlags = 0x10;
    badExtra.Write(extra, "BadExtra");
    test::TMapFolder testData(iRoot, "TEST_maps");
    testData.Write(test::SmallMapDesc(780), "TestData");
    test::TMapFolder voices(iRoot, "voices");
    voices.Write(test::SmallMapDesc(780), "Voices");

    testing::internal::CaptureStdout();
    CMapLister lister(0, Tbuf<8>(""));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Skipping directory TEST_maps with test data during scan for maps.\n"), std::string::npos);
    EXPECT_EQ(lister.Count(), 3);
    EXPECT_NE(Find(lister, "Exact"), nullptr);
    const CListedMap* monaco = Find(lister, "Monaco");
    ASSERT_NE(monaco, nullptr);
    EXPECT_EQ(Str(*monaco->iFolder), good.Sys());
    EXPECT_EQ(Str(*monaco->iProductName), "Monaco");
    EXPECT_EQ(monaco->iLineThree, 300);
    EXPECT_EQ(monaco->iBuild, 1234);
    // The build number comes first, then the map rectangle in entries 1 to 4, then the 7 that the
    // fixture writes as the companion file's second line.
    const int32_t* info = monaco->iInfo;
    EXPECT_EQ(info[0], 1234);
    EXPECT_EQ(info[1], 740000);
    EXPECT_EQ(info[4], 4376000);
    EXPECT_EQ(info[5], 7);
    EXPECT_EQ(info[6], 0);
    EXPECT_NE(Find(lister, "Older"), nullptr);

    // The current map is listed even when it would fail the checks.
    CMapLister withCurrent(0, noName.Path());
    EXPECT_EQ(withCurrent.Count(), 4);
    EXPECT_NE(Find(withCurrent, "NoName"), nullptr);
}

TEST_F(MapLister, CompanionFileTexts) {
    test::TMapFolder folder(iRoot, "texts");
    // The .pna ending is cut from the ID, the case of its key does not matter, unknown lines are
    // skipped and the first ITDC line wins. Without an ID= line the name comes from the file name,
    // map. A missing third line gives 300 when there is a second line, but 0 when the file ends at
    // its first.
    const struct {
        const char* iText;
        const char* iName;
        int32_t iLineThree, iBuild;
        const char* iItdc;
    } cases[] = {
        {"ID=My Map.pna\n5\n", "My Map", 300, 0, ""},
        {"id=Other\n5\n 250 \nbuild= 77\nfoo\nITDC=abc def\nITDC=second\n", "Other", 250, 77, "abc def"},
        {"Plain\n5\n120\n", "map", 120, 0, ""},
        {"ID", "map", 0, 0, ""},
    };
    for (const auto& c : cases) {
        folder.PutText("map.pna", c.iText);
        Tbuf<256> name, itdc;
        // Starting at -1 shows that the parser sets both values even when their lines are missing.
        int32_t lineThree = -1, build = -1;
        EXPECT_EQ(ParseMapInfoText(name, Tbuf<512>((folder.Sys() + "map.pna").c_str()), &lineThree, &build, 0, &itdc), 1);
        EXPECT_EQ(Str(name), c.iName) << c.iText;
        EXPECT_EQ(lineThree, c.iLineThree) << c.iText;
        EXPECT_EQ(build, c.iBuild) << c.iText;
        EXPECT_EQ(Str(itdc), c.iItdc) << c.iText;
    }
    Tbuf<256> name;
    // An absent file still returns 1 and the name is taken from the path; the optional outputs may
    // be null.
    EXPECT_EQ(ParseMapInfoText(name, Tbuf<512>((folder.Sys() + "absent.pna").c_str()), nullptr, nullptr, 0, nullptr), 1);
    EXPECT_EQ(Str(name), "absent");
}

TEST_F(MapLister, ProductNameFromTheMetaFile) {
    test::TMapFolder folder(iRoot, "product");
    folder.Write(test::SmallMapDesc(780), "Europe_2026");
    // Replaces the companion file, so the ID differs from the .meta file's name: the map name
    // follows the ID, the product name the .meta file.
    folder.PutText("Europe_2026.pna", "ID=Europe\n3\n");
    CMapLister lister(0, Tbuf<8>(""));
    ASSERT_EQ(lister.Count(), 1);
    EXPECT_EQ(Str(lister.GetMapName(0)), "Europe");
    EXPECT_EQ(Str(*lister.Descriptor(0).iProductName), "Europe_2026");
    EXPECT_EQ(lister.GetMapInfo(0)[0], 0);  // no build line
    EXPECT_EQ(lister.Descriptor(0).iLineThree, 300);
}

} // namespace
