#include <gtest/gtest.h>

#include <vector>

#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/geometry/Geometry.h"
#include "tests/DataCore/Database/RoadNetworkFixture.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace shapes_test {

namespace {

using mapwriter::TLineDesc;
using mapwriter::TNodeDesc;
using mapwriter::TNodeTail;
using test::AddLine;
using test::TNetworkDesc;
using test::TRoadNetwork;
using test::ShapeNetwork;

struct TShape {
    int32_t iResult = 0;  // the reader's: the number of points, or a failure
    TRoadID iRef = KNoRoad;
    std::vector<TPoint> iPoints;
    std::vector<int8_t> iAttrs;
};

TShape Read(TRoadNetwork& aNet, int32_t aA, int32_t aB, bool aAttrs) {
    TShape out;
    TPoint* points = nullptr;
    int32_t count = 0;
    int8_t* attrs = nullptr;
    out.iResult = aNet.iLinesReader.ReadLineShape(&out.iRef, aNet.Node(aA), aNet.Node(aB), &points, &count,
                                                  aAttrs ? &attrs : nullptr);
    if (out.iResult >= 0) EXPECT_EQ(out.iResult, count);
    if (points) out.iPoints.assign(points, points + count);
    if (attrs) out.iAttrs.assign(attrs, attrs + count);
    SysFree(points);
    SysFree(attrs);
    return out;
}

TEST(Shapes, PointsBothWaysAtEachLayout) {
    for (uint32_t features : {0u, 0x1000000u, 0x800u, 0x1000800u}) {
        SCOPED_TRACE(features);
        TRoadNetwork net(ShapeNetwork(features));
        const TPoint p7(1700, 2350), p2(1200, 2100);
        const TShape fwd = Read(net, 7, 2, false);
        EXPECT_EQ(fwd.iRef, MakeRoadID(7, 0));
        const std::vector<TPoint> expected = {p7, TPoint(1703, 2353), TPoint(1706, 2356), TPoint(1709, 2359), p2};
        EXPECT_EQ(fwd.iPoints, expected);
        const TShape back = Read(net, 2, 7, false);
        EXPECT_EQ(back.iRef, fwd.iRef);
        EXPECT_EQ(back.iPoints, std::vector<TPoint>(expected.rbegin(), expected.rend()));

        // No shape: a then b.
        const TShape plain = Read(net, 3, 4, false);
        EXPECT_EQ(plain.iRef, MakeRoadID(4, 0));
        EXPECT_EQ(plain.iPoints, (std::vector<TPoint>{TPoint(1300, 2150), TPoint(1400, 2200)}));

        // A zero step loses its point unless attribute bytes are asked for.
        const TShape zero = Read(net, 8, 5, false);
        EXPECT_EQ(zero.iPoints.size(), 3u);
        const bool attrs = (features & 0x800) != 0;
        const TShape zeroAttrs = Read(net, 8, 5, true);
        EXPECT_EQ(zeroAttrs.iPoints.size(), attrs ? 4u : 3u);

        const TShape withAttrs = Read(net, 2, 7, true);
        if (attrs) {
            EXPECT_EQ(withAttrs.iAttrs, (std::vector<int8_t>{-3, 0, 0, 0, 5}));
        } else {
            EXPECT_TRUE(withAttrs.iAttrs.empty());
        }

        // Not joined.
        const TShape none = Read(net, 2, 3, false);
        EXPECT_EQ(none.iRef, KNoRoad);
        EXPECT_EQ(none.iResult, KErrNotFound);

        int32_t name = 0, name2 = 0;
        EXPECT_EQ(net.iLinesReader.GetNodeNameIds(net.Node(7), &name, &name2), 0);
        EXPECT_EQ(name, 99);
        EXPECT_EQ(name2, 5);
        EXPECT_EQ(net.iLinesReader.GetNodeNameIds(net.Node(4), &name, &name2), 0);
        EXPECT_EQ(name, 12);
        EXPECT_EQ(name2, -1);
        EXPECT_EQ(net.iLinesReader.GetNodeNameIds(net.Node(2), &name, nullptr), 0);
        EXPECT_EQ(name, -1);
    }
}

TEST(Shapes, SecondOrderStepsAreStoredAsDifferences) {
    TNetworkDesc desc = ShapeNetwork(0x1000000);
    TRoadNetwork net(desc);
    // Steps 3, 3, 3 are stored as 3, 0, 0: only the codes 3 and 0 occur.
    mapwriter::TLineCodes codes;
    codes.iFeatures = desc.iFeatures;
    mapwriter::TLineSymbols symbols;
    mapwriter::CollectSymbols(7, desc.iLines[7], codes, symbols, desc.iTails[7]);
    EXPECT_EQ(symbols.iShapeDelta, (std::vector<uint32_t>{3, 3, 0, 0, 0, 0}));
}

TEST(Shapes, CorruptShapesAreRefused) {
    TRoadNetwork net(ShapeNetwork(0x800));
    // The line file cut inside node 7's shape section.
    const uint64_t at = (net.iFiles.iListOffsets[7] + 40) / 8;
    std::vector<uint8_t> cut(net.iFiles.iLineFile.begin(), net.iFiles.iLineFile.begin() + int64_t(at));
    net.Open(net.iFiles.iNodeFile, cut);
    const TShape cutShape = Read(net, 7, 2, true);
    EXPECT_EQ(cutShape.iRef, KNoRoad);
    EXPECT_EQ(cutShape.iResult, KErrMapRead);
    // Cut inside the attribute blocks: the node tail cannot be read either.
    std::vector<uint8_t> early(net.iFiles.iLineFile.begin(),
                               net.iFiles.iLineFile.begin() + int64_t(net.iFiles.iListOffsets[7] / 8 + 1));
    net.Open(net.iFiles.iNodeFile, early);
    int32_t name = 0;
    EXPECT_EQ(net.iLinesReader.GetNodeNameIds(net.Node(7), &name, nullptr), -9000);
    EXPECT_EQ(name, -1);
}

// Memory that runs out for a shape's points or its attribute bytes: no
// reference and nothing handed out, never a line without its points (which
// its users would take for a straight one) or one without its levels.
TEST(Shapes, AShapeThatCannotBeHeldIsNoShape) {
    for (uint32_t features : {0u, 0x800u}) {
        TRoadNetwork net(ShapeNetwork(features));
        for (const bool attrs : {false, true}) {
            SCOPED_TRACE(testing::Message() << "features " << features << (attrs ? ", attribute bytes" : ""));
            const TShape whole = Read(net, 2, 7, attrs);
            ASSERT_EQ(whole.iPoints.size(), 5u);
            int32_t failures = 0;
            const int32_t runs = test::ForEachAllocationFailure([&] {
                const TShape s = Read(net, 2, 7, attrs);
                if (s.iRef != KNoRoad) {
                    EXPECT_EQ(s.iResult, 5);
                    EXPECT_EQ(s.iPoints, whole.iPoints);
                    EXPECT_EQ(s.iAttrs, whole.iAttrs);
                    return false;
                }
                ++failures;
                EXPECT_EQ(s.iResult, KErrNoMemory);
                EXPECT_TRUE(s.iPoints.empty());
                EXPECT_TRUE(s.iAttrs.empty());
                return true;
            });
            // The points, and the attribute bytes where the map has them.
            EXPECT_GE(failures, attrs && features ? 2 : 1);
            EXPECT_EQ(runs, failures + 1);
            EXPECT_EQ(Read(net, 2, 7, attrs).iPoints, whole.iPoints);
        }
    }
}

} // namespace

}  // namespace shapes_test
