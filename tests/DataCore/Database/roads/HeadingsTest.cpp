// Headings of lines over their shapes and over the lines that follow them,
// and the side-by-side tests, on a written map.
#include <gtest/gtest.h>

#include "DataCore/Database/records/Lines.h"
#include "tests/DataCore/Database/LineGeometryNetwork.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace headings_test {

namespace {

using test::TGeometryMap;
using test::TGeometryNetwork;

class LineHeadings : public testing::Test {
protected:
    TGeometryMap iMap;
    CData& iData = iMap.Data();

    // The reference of the line a-b at its higher-numbered end.
    TRoadID StoredRef(const std::string& aA, const std::string& aB) {
        const int32_t a = iMap.Id(aA), b = iMap.Id(aB);
        const int32_t high = std::max(a, b), low = std::min(a, b);
        return MakeRoadID(high, iData.FindLineIndexAtNode(high, low));
    }
};

TEST_F(LineHeadings, EndAnglesSkipShortFirstPieces) {
    const struct {
        const char* iA;
        const char* iB;
        int32_t iStart;
        int32_t iEnd;
    } rows[] = {
        {"P0", "P1", 90, 0},
        {"P1", "P0", 180, 270},
        // 4 m first piece: to the first point more than 5 m away.
        {"E1a", "E1b", MapBearing(iMap.Pos("E1a"), TGeometryNetwork::At(404, 307)), 0},
        // 7 m with three points or more: to point 2; 12 m: to point 1.
        {"E2a", "E2b", MapBearing(iMap.Pos("E2a"), TGeometryNetwork::At(507, 320)), 0},
        {"E3a", "E3b", 90, 0},
        {"Z0", "Z1", KNoHeading, KNoHeading},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.iA) + "->" + row.iB);
        int16_t start = 1, end = 1;
        EXPECT_EQ(iData.GetLineEndAngles(iMap.Node(row.iA), iMap.Node(row.iB), &start, &end),
                  StoredRef(row.iA, row.iB));
        EXPECT_EQ(start, row.iStart);
        EXPECT_EQ(end, row.iEnd);
    }
    int16_t untouched = 5;
    EXPECT_EQ(iData.GetLineEndAngles(iMap.Node("P0"), iMap.Node("E1a"), &untouched, nullptr), KNoRoad);
    EXPECT_EQ(untouched, 5);
}

TEST_F(LineHeadings, HeadingAtDistanceAlongTheShapeAndOnwards) {
    const struct {
        const char* iA;
        const char* iB;
        int32_t iDistance;
        int32_t iHeading;
        const char* iRefFrom;  // the reference: the continuation from here, else the line's own
        const char* iRefTo;
    } rows[] = {
        {"P0", "P1", 50, 90, nullptr, nullptr},
        {"P0", "P1", 150, 0, nullptr, nullptr},
        {"P1", "P0", 50, 180, nullptr, nullptr},
        {"P0", "P1", 500, 0, nullptr, nullptr},  // no line goes on: the line's end
        // 20 m asked at 50 m: one continuation gives its start heading and reference.
        {"C0", "C1", 50, 0, "C1", "C2"},
        {"C0", "C1", 30, 90, nullptr, nullptr},  // not shorter than half the distance
        // Two continuations: the line's own end heading.
        {"D0", "D1", 50, 90, nullptr, nullptr},
        {"Z0", "Z1", 10, KNoHeading, nullptr, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.iA) + "->" + row.iB + " at " + std::to_string(row.iDistance));
        int16_t heading = 0;
        const TRoadID ref = iData.GetHeadingAtDistance(iMap.Node(row.iA), iMap.Node(row.iB), &heading, row.iDistance);
        EXPECT_EQ(heading, row.iHeading);
        if (row.iRefFrom) {
            const int32_t from = iMap.Id(row.iRefFrom);
            EXPECT_EQ(ref, MakeRoadID(from, iData.FindLineIndexAtNode(from, iMap.Id(row.iRefTo))));
        } else {
            EXPECT_EQ(ref, StoredRef(row.iA, row.iB));
        }
    }
}

TEST_F(LineHeadings, DominantHeadingAndBounds) {
    const struct {
        const char* iA;
        const char* iB;
        int32_t iHeading;
    } rows[] = {
        {"E3a", "E3b", 0},  // the longest piece
        {"Ba", "Bb", MapBearing(TGeometryNetwork::At(830, 340), iMap.Pos("Bb"))},
        {"Ga", "Gb", 0},  // pieces 168 degrees apart: the bearing from a to b
        {"Z0", "Z1", KNoHeading},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.iA) + "->" + row.iB);
        int16_t heading = 0;
        TRect bounds;
        EXPECT_EQ(iData.GetLineHeadingAndBounds(iMap.Node(row.iA), iMap.Node(row.iB), &heading, &bounds),
                  StoredRef(row.iA, row.iB));
        EXPECT_EQ(heading, row.iHeading);
    }
    // The bounds hold the shape, not only the end nodes (read either way).
    for (bool reverse : {false, true}) {
        TRect bounds;
        iData.GetLineHeadingAndBounds(iMap.Node(reverse ? "Bb" : "Ba"), iMap.Node(reverse ? "Ba" : "Bb"), nullptr,
                                      &bounds);
        EXPECT_EQ(bounds, TRect(iMap.Pos("Ba").x, iMap.Pos("Ba").y, iMap.Pos("Bb").x, TGeometryNetwork::At(830, 340).y));
    }
}

TEST_F(LineHeadings, ShapesContinueOverFollowingLines) {
    // At a node of three lines a turn of 44 degrees is followed, 45 is not.
    TNodeRec a = iMap.Node("J0"), b = iMap.Node("J1");
    TPoint* points = nullptr;
    int32_t total = 0;
    EXPECT_EQ(iData.GetShapeAlongLines(a, iMap.Line("J0", "J1"), b, &points, 30, &total), 3);
    EXPECT_EQ(points[2], iMap.Pos("J2"));
    EXPECT_EQ(b.iId, iMap.Id("J2"));
    EXPECT_EQ(a.iId, iMap.Id("J1"));
    EXPECT_EQ(total, iMap.Line("J0", "J1").iLength + iMap.Line("J1", "J2").iLength);
    iData.ReleaseShapeBuffer(points);

    a = iMap.Node("K0"), b = iMap.Node("K1");
    EXPECT_EQ(iData.GetShapeAlongLines(a, iMap.Line("K0", "K1"), b, &points, 30, &total), 2);
    EXPECT_EQ(b.iId, iMap.Id("K1"));
    EXPECT_EQ(total, iMap.Line("K0", "K1").iLength);
    iData.ReleaseShapeBuffer(points);

    // At a node of two lines the other one is taken as it is; the start
    // heading over 40 m then points past the corner.
    EXPECT_EQ(iData.GetLineStartAngle(iMap.Line("C0", "C1"), 40), MapBearing(iMap.Pos("C0"), iMap.Pos("C2")));
    EXPECT_EQ(iData.GetLineStartAngle(iMap.Line("C0", "C1"), 10), 90);
    EXPECT_EQ(iData.GetLineStartAngle(iMap.Line("Z0", "Z1"), 10), KNoHeading);

    TLineRec missing = iMap.Line("C0", "C1");
    missing.iTo = 100000;
    EXPECT_EQ(iData.GetLineStartAngle(missing, 10), KNoHeading);
    a = iMap.Node("C0"), b = iMap.Node("E1a");
    EXPECT_EQ(iData.GetShapeAlongLines(a, iMap.Line("C0", "C1"), b, &points, 30, &total), -9000);
    EXPECT_EQ(points, nullptr);
}

TEST_F(LineHeadings, LinesSideBySide) {
    const TLineRec v = iMap.Line("Va", "Vb"), w = iMap.Line("Wa", "Wb"), x = iMap.Line("Xa", "Xb");
    // 15 degrees apart over 20 m: side by side when the gap where the shorter
    // walk ends is at most the limit, the limit itself included.
    const bool fromW = w.iLength < v.iLength;
    const TPoint end = iMap.Pos(fromW ? "Wb" : "Vb");
    const TPoint other[2] = {iMap.Pos(fromW ? "Va" : "Wa"), iMap.Pos(fromW ? "Vb" : "Wb")};
    TPoint nearest;
    NearestPointOnPolyline(other, nearest, 2, end, nullptr);
    const int32_t gap = MapDistance(end, nearest);
    int32_t heading = 0;
    EXPECT_EQ(iData.AreLinesParallel(v, w, gap, &heading), 1);
    EXPECT_EQ(heading, MeanAngle(90, 105));
    EXPECT_EQ(iData.AreLinesParallel(v, w, gap - 1, &heading), 0);
    // 16 degrees: never.
    EXPECT_EQ(iData.AreLinesParallel(v, x, 1000, &heading), 0);
    TLineRec broken = v;
    broken.iFrom = 100000;
    EXPECT_EQ(iData.AreLinesParallel(broken, w, 1000, &heading), -9000);

    // A line closing in from the left runs alongside; one drawing away does not.
    EXPECT_EQ(iData.RunsAlongside(iMap.Line("Ya", "Yb"), iMap.Line("Ia", "Ib")), 1);
    EXPECT_EQ(iData.RunsAlongside(iMap.Line("Ya", "Yb"), iMap.Line("Oa", "Ob")), 0);
    EXPECT_EQ(iData.RunsAlongside(broken, iMap.Line("Ia", "Ib")), -9000);
}

} // namespace

}  // namespace headings_test
