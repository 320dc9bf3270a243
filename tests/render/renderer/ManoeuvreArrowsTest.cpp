#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/geometry/MapDistance.h"
#include "render/renderer/ManoeuvreArrows.h"

namespace {

TEST(ManoeuvreArrows, ShaftLengthsByRoadClass) {
    const int32_t lengths[] = {40, 30, 30, 20, 20, 18, 18, 15, 15, 50, 50, 25, 25};
    for (int32_t cls = 0; cls < 13; ++cls) {
        EXPECT_EQ(ManoeuvreShaftLength(cls, 0), lengths[cls]) << cls;
        EXPECT_EQ(ManoeuvreShaftLength(cls, 1), 20) << cls;
    }
    EXPECT_EQ(ManoeuvreShaftLength(-1, 0), 25);
}

TEST(ManoeuvreArrows, DestinationLegPoint) {
    // Monaco: 1 unit of latitude is 10/9 m; a unit of longitude about
    // 0.80 m there.
    const TPoint end(742000, 4373000);
    const struct {
        TPoint iDestination;
        int32_t iMetres;  // from the road's end point to the leg point
    } cases[] = {
        {TPoint(742000, 4373000 + 11), 8},   // 12 m north: two thirds of it
        {TPoint(742000, 4373000 - 54), 13},  // 60 m south: two thirds of 20 m
        {TPoint(742000 + 75, 4373000), 13},  // about 60 m east
        {TPoint(742000 + 10, 4373000 + 9), 8},
        {end, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iDestination.x << "," << c.iDestination.y);
        const TPoint leg = DestinationLegPoint(end, c.iDestination);
        EXPECT_NEAR(MapDistance(end, leg), c.iMetres, 1);
        // The leg point lies between the two.
        EXPECT_LE(MapDistance(leg, c.iDestination), MapDistance(end, c.iDestination));
    }
}

}  // namespace
