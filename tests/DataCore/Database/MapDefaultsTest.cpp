// Questions about a map as a whole: where it starts, which maps a device
// model may use, the speed-profile slot of a moment, the speeds by day, and
// the region of a route.
#include <gtest/gtest.h>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/MapDefaults.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "DataCore/Database/names/MapLanguages.h"
#include "DataCore/Database/spatial/MapCaches.h"
#include "DataCore/Database/streets/Location.h"
#include "tests/DataCore/Database/MapInfoFixture.h"
#include "tests/DataCore/Database/NetworkMapFixture.h"
#include "tests/DataCore/FixtureMapSupport.h"

namespace {

TEST(MapDefaults, TheVersionRuleByMapKind) {
    struct TCase {
        int32_t iVersion, iKind, iBuild, iMapNumber, iResult;
    };
    const TCase cases[] = {
        {650, 1, 0, 0, 0},  {649, 1, 0, 0, 2},         {600, 1, 5, 0, 0}, {600, 1, 4, 106235060, 0},
        {600, 1, 4, 7, 2},  {601, 1, 5, 0, 2},         {650, 2, 0, 0, 0}, {640, 2, 0, 0, 2},
        {700, 7, 0, 0, 0},  {699, 10, 0, 0, 2},        {9999, 3, 0, 0, 1}, {9999, 0, 0, 0, 1},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(MapVersionRule(c.iVersion, c.iKind, c.iBuild, c.iMapNumber), c.iResult)
            << c.iVersion << " kind " << c.iKind << " build " << c.iBuild;

    // Device models: the rule applies below 71 (but 9, 16, 17, 20), on 2000-2999 and 5000.
    const int32_t info[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    struct TModel {
        int32_t iModel, iVersion, iKind, iResult;
    };
    const TModel models[] = {
        {9, 800, 1, 0},    {16, 800, 1, 0},  {20, 800, 1, 0}, {29, 800, 1, 1}, {70, 650, 2, 1}, {71, 800, 1, 0},
        {2500, 640, 2, 0}, {2500, 650, 2, 1}, {1999, 800, 1, 0}, {5000, 700, 7, 1}, {29, 800, 3, 0},
    };
    for (const TModel& m : models)
        EXPECT_EQ(IsMapCompatibleOnModel(m.iModel, m.iVersion, m.iKind, info), m.iResult) << "model " << m.iModel;
}

// A map information with placeholder records, read through a CData.
class MapWide : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(iPool.Init(), 0); }
    int32_t Open(mapwriter::TMapInfoDesc aDesc, const std::string& aName) {
        test::TMapFolder folder(iRoot, aName);
        folder.Write(aDesc);
        return iData.Open(folder.Path(), 300, 0, 0, Tbuf<8>(""));
    }
    mapwriter::TMapInfoDesc Around(int32_t aX, int32_t aY) {
        mapwriter::TMapInfoDesc desc = test::SmallMapDesc(780);
        const int32_t rect[4] = {aX - 2000, aY - 2000, aX + 2000, aY + 2000};
        for (int32_t i = 0; i < 4; ++i) {
            desc.iTables.iMapRect[i] = rect[i];
            desc.iTables.iIndexHeader[14 + i] = rect[i];
        }
        return desc;
    }

    test::ScopedFreeMemory iFree{64 << 20};
    test::TTempFolder iRoot;
    CMemBlockPool iPool;
    CData iData{nullptr, &iPool, nullptr, 0};
};

TEST_F(MapWide, CompatibilityOfTheOpenMap) {
    // The desktop device plays model 29, where the rule applies.
    const int32_t info[8] = {4, 0, 0, 0, 0, 106235060, 0, 0};
    mapwriter::TMapInfoDesc desc = test::SmallMapDesc(780);
    desc.iFeatures = (desc.iFeatures & ~0xFFu) | 2;
    ASSERT_EQ(Open(desc, "kind2"), 0);
    EXPECT_EQ(iData.CheckMapVersion(info), 0);
    EXPECT_EQ(iData.IsMapCompatible(info), 1);
    iData.CloseMap();
    desc.iFeatures = (desc.iFeatures & ~0xFFu) | 3;
    ASSERT_EQ(Open(desc, "kind3"), 0);
    EXPECT_EQ(iData.CheckMapVersion(info), 1);
    EXPECT_EQ(iData.IsMapCompatible(info), 0);
    iData.CloseMap();
}

TEST_F(MapWide, WhereAMapStarts) {
    struct TCase {
        const char* iWhat;
        TPoint iCentre;
        int32_t iLanguageId;  // of the display language, -1 none
        TPoint iStart;
    };
    const TCase cases[] = {
        {"a map around the first fixed point", TPoint(-7398090, 4075346), -1, TPoint(-7398695, 4075605)},
        {"around the second", TPoint(-7938262, 4365298), -1, TPoint(-7938262, 4365298)},
        {"around the third", TPoint(15120704, -3387297), 2044, TPoint(15120697, -3387305)},
        {"by the display language", TPoint(235099, 4885667), 2044, TPoint(235099, 4885667)},
        {"the language's point off the map: the centre", TPoint(1341140, 5252341), 2044, TPoint(1341140, 5252341)},
        {"the common point, without a language", TPoint(489093, 5237380), -1, TPoint(489093, 5237380)},
        {"the common point, for a language of no point", TPoint(489093, 5237380), 2047, TPoint(489093, 5237380)},
    };
    int32_t n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iWhat);
        ASSERT_EQ(Open(Around(c.iCentre.x, c.iCentre.y), "start" + std::to_string(n++)), 0);
        iData.SetPreferredLanguage(c.iLanguageId < 0 ? -1 : LocaleIndexOfLanguageId(c.iLanguageId));
        TPoint start;
        iData.GetDefaultPosition(&start);
        EXPECT_EQ(start, c.iStart);
        iData.CloseMap();
    }
}

TEST(MapStart, TheNearestLargePlaceOnceTheListIsComplete) {
    // Monaco's rectangle holds none of the fixed points; its language point
    // lies elsewhere: the places decide, the nearest of the largest class.
    test::TFixtureMapData map(R"(
        a-------b
        x       y       z
    )", "ab residential\n"
        "x place=town name=Westtown\n"
        "y place=town name=Midtown\n"
        "z place=village name=Smallville\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CData& data = map.Data();
    const TRect rect = data.Info().iMapRect;
    const TPoint centre((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    TPoint start;
    data.GetDefaultPosition(&start);
    EXPECT_EQ(start, centre);  // no list of places yet

    CMajorPlaces& places = data.MajorPlaces();
    ASSERT_EQ(places.Begin(&data), 0);
    ASSERT_EQ(places.Step(10000), 1);  // nodes read; their sections not yet
    ASSERT_FALSE(places.Complete());
    const auto& x = map.Map().iPoints.at('x');
    const auto& y = map.Map().iPoints.at('y');
    const TPoint nearer = std::abs(x.first - centre.x) < std::abs(y.first - centre.x) ? TPoint(x.first, x.second)
                                                                                        : TPoint(y.first, y.second);
    data.GetDefaultPosition(&start);
    EXPECT_EQ(start, nearer);
    while (places.Step(10000) == 1) {
    }
    ASSERT_TRUE(places.Complete());
    data.GetDefaultPosition(&start);
    EXPECT_EQ(start, nearer);
    places.Release();  // kept: the list is no longer asked
    data.GetDefaultPosition(&start);
    EXPECT_EQ(start, nearer);
}

TEST_F(MapWide, ProfileSlotsAtTheEndOfTheDayAndSpeedsByDay) {
    const mapwriter::TMapInfoDesc desc = test::TimeProfileMapDesc();
    test::TMapFolder folder(iRoot, "profiles");
    folder.Write(desc);
    std::vector<std::vector<uint8_t>> slots(2, std::vector<uint8_t>(288, 127));  // 5-minute slots
    slots[1][287] = 63;
    slots[0][0] = 191;
    folder.Put("profiles.dat", mapwriter::WriteProfiles(slots, 300));
    ASSERT_EQ(iData.Open(folder.Path(), 300, 0, 0, Tbuf<8>("")), 0);
    const uint16_t days[7] = {0, 0, 0, 0, 1, 0, 0};  // Thursday profile 1
    // 1 January 1970 was a Thursday: 23:59:59 is its slot 287; a second
    // later Friday's profile 0 from slot 0.
    EXPECT_EQ(iData.GetProfileSpeed(uint32_t(86399), 100, days), (64 * 100) >> 8);
    EXPECT_EQ(iData.GetProfileSpeed(uint32_t(86400), 100, days), (192 * 100) >> 8);
    EXPECT_EQ(iData.GetProfileSpeed(uint32_t(86399 - 300), 100, days), (128 * 100) >> 8);  // slot 286
    EXPECT_EQ(iData.GetProfileSpeed(uint32_t(7 * 86400 + 86399), 100, days), (64 * 100) >> 8);  // a week on

    // By day: the larger value at the weekend, the mean on weekdays.
    CLineSpeedSettings& s = iData.LineSpeedSettings();
    s.iFeatureSwitch0 = 1;
    TLineRec line;
    line.iFrom = 1;
    line.iTo = 2;
    line.iClass = 3;
    line.iSpeed[0] = 80;
    line.iSpeed[1] = 100;
    EXPECT_EQ(iData.GetLineSpeedByDay(2 * 86400, line, 0), 100);  // Saturday
    EXPECT_EQ(iData.GetLineSpeedByDay(4 * 86400, line, 0), 90);   // Monday
    line.iFlags = 0x18;                                            // closed
    EXPECT_EQ(iData.GetLineSpeedByDay(2 * 86400, line, 0), 5);
    EXPECT_EQ(iData.GetLineSpeed(line, nullptr, 0, -1), 5);
    line.iClass = 9;  // a ferry is not slowed by being closed
    EXPECT_NE(iData.GetLineSpeed(line, nullptr, 0, -1), 5);

    // Regional speed profiles: both ends in the United States on a map of two speed values.
    TLocation a, b, europe;
    a.iEntered = TPoint(-7400000, 4070000);
    b.iEntered = TPoint(-8760000, 4180000);
    europe.iEntered = TPoint(742000, 4374000);
    EXPECT_EQ(iData.UsesRegionalProfiles(a, b), 1);
    EXPECT_EQ(iData.UsesRegionalProfiles(a, europe), 0);
    s.iFeatureSwitch0 = 0;
    EXPECT_EQ(iData.UsesRegionalProfiles(a, b), 0);
    iData.CloseMap();
}

TEST(MapRegions, ARouteInsideOneRegionSelectsIt) {
    // Nodes 0-3 in region 3 (its block's), 5-7 in region 11 (a marked node).
    test::TNetworkDesc desc;
    desc.iFeatures = 0x100 | KFeatureRegions;
    desc.iLayout.iHasRegions = true;
    desc.iLayout.iRegionCount = 12;
    desc.iLayout.iBlockRegions = {3, -1, -1};
    for (int32_t n = 0; n < 12; ++n) {
        mapwriter::TNodeDesc node;
        node.iX = 741000 + 100 * n;
        node.iY = 4373000;
        node.iRegionMark = n == 5 ? 1 : 0;
        desc.iNodes.push_back(node);
    }
    mapwriter::TLineDesc road;
    road.iClass = 5;
    road.iLength = 80;
    for (int32_t n = 0; n + 1 < 12; ++n) test::AddLine(desc, n, n + 1, road);
    desc.iTails.resize(12);
    for (mapwriter::TNodeTail& t : desc.iTails) t.iWrite = true;
    desc.iTails[5].iRegion = 11;
    std::vector<mapwriter::TRegionDesc> regions;
    for (int32_t r = 0; r < 12; ++r)
        regions.push_back({"R" + std::to_string(10 + r), r == 3 ? "NY" : r == 11 ? "NJ" : "XX", "Region"});
    test::TOpenNetworkMap map(desc, regions);
    CData& data = *map.iData;
    struct TStep {
        int32_t iA, iB, iResult;
        const char* iText;
    };
    const TStep steps[] = {
        {0, 3, 1, "NY"},  // a new region
        {1, 2, 0, "NY"},  // the current one
        {0, 6, 0, "NY"},  // two regions
        {5, 7, 1, "NJ"},
        {4, 7, 0, "NJ"},  // a node without a region
    };
    for (const TStep& s : steps) {
        EXPECT_EQ(data.SelectRouteRegion(s.iA, s.iB), s.iResult) << s.iA << "-" << s.iB;
        EXPECT_EQ(std::string(data.RouteRegionText(), 2), s.iText);
        EXPECT_EQ(data.RouteRegionText()[3], 0);
    }
}

} // namespace
