// The map builder's folders opened by the map database.
#include <gtest/gtest.h>

#include <filesystem>

#include "DataCore/Database/Data.h"
#include "foundation/active/Memory.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tools/mapwriter/MapBuilder.h"

namespace {

class MapBuilderTest : public testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no map is opened on a pool that
    // failed to initialise.
    void SetUp() override { ASSERT_EQ(iPool.Init(), 0); }
    int32_t Open(const std::string& aName) {
        return iData.Open(Tbuf<512>((iRoot.Sys(aName) + "\\").c_str()), 300, 1, 1, Tbuf<8>(""));
    }
    test::ScopedFreeMemory iFree{64 << 20};
    test::TTempFolder iRoot;
    CMemBlockPool iPool;
    // Takes the pool's address, so it stays declared after iPool: members are destroyed in reverse
    // order, and the database goes before its pool.
    CData iData{nullptr, &iPool, nullptr, 0};
};

TEST_F(MapBuilderTest, SmallNetworkOpens) {
    mapwriter::CMapBuilder b;
    const int32_t p0 = b.AddPoint(741000, 4373000), p1 = b.AddPoint(741100, 4373000), p2 = b.AddPoint(741200, 4373050),
                  p3 = b.AddPoint(741100, 4373100);
    mapwriter::TWayDesc w;
    w.iPoints = {p0, p1, p2};
    w.iNames = {{"High Street", "ENG"}};
    w.iOneWay = mapwriter::EOneWay::EForward;
    b.AddWay(w);
    mapwriter::TWayDesc w2;
    // Starts at p1, the middle point of the first way, so the two ways share it.
    w2.iPoints = {p1, p3};
    w2.iRoadNumber = "A8";
    b.AddWay(w2);
    std::string error;
    ASSERT_TRUE(b.Write(iRoot.Os("map"), "Test", error)) << error;
    ASSERT_EQ(Open("map"), 0);
    // p0 to p3 give four nodes; p1, used by both ways, counts once.
    EXPECT_EQ(iData.NodeCount(), 4u);
}

} // namespace
