/*
 * Checks how face kinds are ranked and hidden, how one face record is decoded, and how whole face
 * layers written by the mapwriter read back through CData. The map tests describe faces in a
 * TFaceLayerDesc, write the layer's files into the folder of a test::TFaceMap, open the map and
 * compare its scans with what ExpectedFace derives from the same descriptions. The files have to
 * be in the folder before the map opens. Face lists are compared in sorted order, so the order in
 * which cells are read does not matter. Later tests damage files, make allocations fail and open
 * two maps in one CData, to see what a refused or repeated read leaves behind.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <set>

#include "DataCore/Database/blocks/Huffman.h"
#include "DataCore/Database/records/Faces.h"
#include "foundation/active/Errors.h"
#include "tests/DataCore/Database/FaceFixture.h"
#include "tests/support/Harness.h"
#include "tools/mapwriter/OutlineWriter.h"

namespace {

using mapwriter::TFaceDesc;
using mapwriter::TFaceLayerDesc;
using test::ExpectedFace;
using test::Ring;
using test::TFaceValue;

// The far edges lie one past 744000 and 4376000, so a point on either of those coordinates still
// falls inside if the rectangle leaves out its right and bottom edges.
const TRect KWholeMap(740000, 4372000, 744001, 4376001);

// ---- face kinds -------------------------------------------------------------------

TEST(FaceKinds, LevelsAndFixedTables) {
    TFaceKinds other;  // map kind 1
    TFaceKinds kind4;
    kind4.iMapKind = 4;
    TFaceKinds kind7;
    kind7.iMapKind = 7;
    // iLevel is the lowest detail level that shows the kind. The loop tries that level and the one
    // below it, so for kinds of level 0 it asks about level -1, which must hide them.
    struct TCase {
        int32_t iKind, iLevel;
    } levels[] = {{0, 0}, {30, 0}, {71, 1}, {210, 2}, {60, 3}, {201, 4}, {207, 4}, {211, 4}, {5, 5}, {6, 5},
                  {7, 6}, {153, 6}, {212, 6}};
    for (const TCase& c : levels) {
        EXPECT_EQ(FaceKindMinLevel(other, c.iKind), c.iLevel) << c.iKind;
        EXPECT_EQ(IsFaceKindVisible(other, c.iKind, c.iLevel), true) << c.iKind;
        EXPECT_EQ(IsFaceKindVisible(other, c.iKind, c.iLevel - 1), false) << c.iKind;
    }
    EXPECT_TRUE(IsFaceKindVisible(other, 7, 6));
    EXPECT_TRUE(IsFaceKindVisible(other, 255, 9));

    // An index of 255 means that the kind has no place in the fixed table. Kind 7 on map kind 1 is
    // such a case, though it has a level above: being shown and having an index are separate
    // matters.
    struct TIndexCase {
        const TFaceKinds* iKinds;
        int32_t iKind, iIndex;
    } indexes[] = {{&other, 12, 0}, {&other, 6, 18}, {&other, 0, 7}, {&kind4, 30, 0}, {&kind4, 71, 12},
                   {&kind7, 1, 0},  {&kind7, 6, 18}, {&other, 7, 255}, {&other, 200, 255}, {&kind4, 153, 255}};
    for (const TIndexCase& c : indexes) {
        EXPECT_EQ(FaceKindIndex(*c.iKinds, c.iKind), c.iIndex) << c.iKind;
        // The way back from index to kind is checked just for real indexes, as 255 stands for
        // several kinds at once.
        if (c.iIndex != 255) {
            EXPECT_EQ(FaceIndexKind(*c.iKinds, c.iIndex), c.iKind) << c.iIndex;
        }
    }
    // Kind 6 sits at index 18 on map kind 1, and 19 is the first index past the end. Indexes out
    // of range on either side give 255 rather than a read outside the table.
    EXPECT_EQ(FaceIndexKind(other, 19), 255);
    EXPECT_EQ(FaceIndexKind(other, -1), 255);
}

TEST(FaceKinds, OwnTableListsWhatIsShown) {
    // The two arrays are inverses: list goes from index to kind, map from kind to index. Kind 5 is
    // list[2], so map[5] is 2; kind 20 is list[0], so map[20] is 0. A kind that is not listed
    // holds -1.
    const int32_t list[] = {20, 1, 5};
    const int32_t map[] = {-1, 1, -1, -1, -1, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0};
    TFaceKinds own;
    own.iOwnTable = true;
    own.iCount = 3;
    own.iKinds = list;
    // The highest kind is also the last valid subscript of map, which therefore needs 20 + 1 = 21
    // entries.
    own.iHighest = 20;
    own.iIndexOfKind = map;
    EXPECT_EQ(FaceKindIndex(own, 20), 0);
    EXPECT_EQ(FaceKindIndex(own, 5), 2);
    EXPECT_EQ(FaceKindIndex(own, 0), 255);   // entry -1
    EXPECT_EQ(FaceKindIndex(own, 30), 255);  // beyond the table
    EXPECT_EQ(FaceIndexKind(own, 1), 1);
    EXPECT_EQ(FaceIndexKind(own, 3), 255);
    // A listed kind keeps the level it has in the fixed tables; the table of its own decides only
    // whether it is shown at all.
    EXPECT_EQ(FaceKindMinLevel(own, 5), 5);
    // Kind 0 has level 0 in the fixed tables, but here it is not listed. INT32_MAX as its level
    // keeps it hidden at whatever detail is asked for, such as 9 below.
    EXPECT_EQ(FaceKindMinLevel(own, 0), INT32_MAX);
    EXPECT_FALSE(IsFaceKindVisible(own, 0, 9));
    EXPECT_TRUE(IsFaceKindVisible(own, 1, 0));
}

// ---- face records -------------------------------------------------------------------

// A hand-made face record stream: kind 1, count n, hole bit, first point
// (8-bit offsets), then steps of (+1, 0) with a ring marker before every
// step listed in aMarkers.
struct THandFace {
    // A code has words just for the values counted here, so Bytes can take a point count of 2, 50
    // or 60000 and no other. The delta value 1024 is the ring marker.
    mapwriter::THuffmanCode iKind = mapwriter::THuffmanCode::FromCounts({{1, 1}, {2, 1}});
    mapwriter::THuffmanCode iCount = mapwriter::THuffmanCode::FromCounts({{2, 1}, {50, 1}, {60000, 1}});
    mapwriter::THuffmanCode iDelta = mapwriter::THuffmanCode::FromCounts({{0, 4}, {1, 4}, {1023, 1}, {1024, 1}});
    // The tables are compiled from the codes above. Members are initialised in the order they are
    // declared, so the three codes must stay in front of the three tables.
    test::TTable iKindTable{test::CompileWritten(iKind)};
    test::TTable iCountTable{test::CompileWritten(iCount)};
    test::TTable iDeltaTable{test::CompileWritten(iDelta)};

    TFaceCoding Coding(int32_t aVersion) const {
        TFaceCoding c;
        c.iVersion = aVersion;
        c.iFeatures = KFeatureFaceHoles;
        c.iKindTable = iKindTable.iTable;
        c.iPointCountTable = iCountTable.iTable;
        c.iDeltaTable = iDeltaTable.iTable;
        c.iEscapeBits = 12;
        // The first point is stored as an offset from this base: the 5 and 7 that Bytes writes
        // come out as (1005, 2007).
        c.iBaseX = 1000;
        c.iBaseY = 2000;
        c.iXBits = c.iYBits = 8;
        return c;
    }
    // aCount goes into the head as given and is not checked against aSteps, so a caller can claim
    // more points than the stream holds. A sound record of n points has n - 1 steps, because the
    // first point is written on its own.
    std::vector<uint8_t> Bytes(uint32_t aCount, int32_t aSteps, const std::set<int32_t>& aMarkers) const {
        mapwriter::TBitBuffer b;
        iKind.Encode(1, b);
        iCount.Encode(aCount, b);
        // The hole bit is set whether or not there are markers, which is why a two-point record
        // from here reads back with a ring count of 4.
        b.WriteBit(true);
        b.Write(5, 8);
        b.Write(7, 8);
        for (int32_t i = 1; i <= aSteps; ++i) {
            // The marker comes before the step it belongs to, so a marker at step i makes point i
            // the first of a new ring.
            if (aMarkers.count(i)) iDelta.Encode(1024, b);
            iDelta.Encode(1, b);
            b.WriteBit(false);
            iDelta.Encode(0, b);
            b.WriteBit(false);
        }
        b.PadToWord();
        return b.Bytes();
    }
};

// Too many rings must not spoil the rest of the face: ring starts past the limit are left out
// while the points go on being decoded. The 45 markers and the outer ring make 46 rings, of which
// KMaxFaceRings are kept.
TEST(FaceRecords, RingStartsBeyondFortyAreDropped) {
    THandFace hand;
    std::set<int32_t> markers;
    for (int32_t i = 1; i <= 45; ++i) markers.insert(i);  // 45 holes of one point each
    const std::vector<uint8_t> bytes = hand.Bytes(50, 49, markers);
    TBitReader reader(bytes.data(), uint32_t(bytes.size()));
    const TFaceCoding coding = hand.Coding(780);
    TFaceRec face;
    ASSERT_EQ(ReadFaceHead(reader, coding, face), 0);
    ASSERT_EQ(face.iPointCount, 50);
    std::vector<TPoint> points(50);
    // The body is read from where ReadFaceHead left the reader, so the two calls must come in this
    // order. The buffer needs room for iPointCount points, which the head supplies.
    ASSERT_EQ(ReadFaceBody(reader, coding, face, points.data()), 0);
    ASSERT_EQ(face.iRingCount, KMaxFaceRings);
    // Ring 0 starts at point 0 and the marker at step r starts ring r at point r, so start and
    // ring number agree.
    for (int32_t r = 0; r < KMaxFaceRings; ++r) EXPECT_EQ(face.iRingStarts[r], r);
    EXPECT_EQ(points[0], TPoint(1005, 2007));
    // 49 steps of +1 from x 1005 end at 1054, which shows that the points after the last kept ring
    // start were still decoded.
    EXPECT_EQ(points[49], TPoint(1054, 2007));
}

TEST(FaceRecords, CountsPastTheDataAreRefused) {
    THandFace hand;
    const TFaceCoding coding = hand.Coding(780);
    // A count of 60000 points with only two steps of data, and a stream cut short.
    const std::vector<uint8_t> many = hand.Bytes(60000, 2, {});
    std::vector<uint8_t> cut = hand.Bytes(50, 49, {});
    // Six bytes are enough for the head but not for the body. A step takes at least four bits, two
    // delta codes and two single bits, so 49 steps need 196 bits or more against the 48 left here.
    cut.resize(6);
    for (const std::vector<uint8_t>& bytes : {many, cut}) {
        TBitReader reader(bytes.data(), uint32_t(bytes.size()));
        TFaceRec face;
        ASSERT_EQ(ReadFaceHead(reader, coding, face), 0);
        // The head reads well in both cases, so the count it gives cannot be relied on until
        // FaceBodyFits has compared it with the data that is left. ReadFaceBody refuses such a
        // count by itself too, even when it has no points to store.
        EXPECT_FALSE(FaceBodyFits(reader, coding, face.iPointCount)) << face.iPointCount;
        EXPECT_EQ(ReadFaceBody(reader, coding, face, nullptr), -9000);
    }
    // The body of a face read past without points leaves the reader after it.
    const std::vector<uint8_t> two = hand.Bytes(2, 1, {});
    TBitReader reader(two.data(), uint32_t(two.size()));
    TFaceRec face;
    ASSERT_EQ(ReadFaceHead(reader, coding, face), 0);
    EXPECT_EQ(ReadFaceBody(reader, coding, face, nullptr), 0);
    EXPECT_EQ(face.iRingCount, 4);  // a two-point face with the hole bit
}

// ---- written and read back -------------------------------------------------------------

struct TRoundTrip {
    // 760 is the dividing line in these tests: below it the delta table is shared with the map
    // info, and the outline tables are written there as well.
    int32_t iVersion;
    uint32_t iFeatures;
};

class FaceRoundTrip : public testing::TestWithParam<TRoundTrip> {};

// A lake with an island, a park, a rectangle and a face with a long step.
std::vector<TFaceDesc> LakeAndPark(uint32_t aFeatures) {
    // The island is a second ring, which is described only when the format has KFeatureFaceHoles.
    // Without it the lake is a single ring, and the number of faces stays at four.
    const bool holes = (aFeatures & KFeatureFaceHoles) != 0;
    TFaceDesc lake;
    lake.iKind = 1;
    lake.iExtra = 77;
    lake.iRings.push_back(Ring(741500, 4373500, 400, 12));
    if (holes) lake.iRings.push_back(Ring(741450, 4373550, 60, 4));
    TFaceDesc park;
    park.iKind = 20;
    park.iRings.push_back({{742600, 4374600}, {742900, 4374620}, {742950, 4374900}, {742700, 4375000}, {742610, 4374800}});
    TFaceDesc rectangle;
    rectangle.iKind = 30;
    // The two points are opposite corners of the rectangle. With KFeatureFaceHoles, the hole bit
    // on a two-point face gives it a ring count of 4 when read.
    rectangle.iHoleBit = true;
    rectangle.iRings.push_back({{740100, 4372100}, {743900, 4375900}});
    TFaceDesc shore;
    shore.iKind = 1;
    // The long step runs from x 740200 to 743800, which is 3600 units, and a later one runs back
    // by the same amount.
    shore.iRings.push_back({{740200, 4375000}, {743800, 4375010}, {743800, 4375500}, {740200, 4375400}});
    return {lake, park, rectangle, shore};
}

TEST_P(FaceRoundTrip, LakeWithIslandAndParkPointForPoint) {
    const TRoundTrip p = GetParam();
    test::TFaceMap map;
    mapwriter::TMapInfoDesc info = map.InfoDesc(p.iVersion, p.iFeatures);
    TFaceLayerDesc layer = test::TFaceMap::LayerDesc(info);
    layer.iFaces = LakeAndPark(info.iFeatures);
    // Sharing the delta table takes both descriptions, so it has to happen before PutFaces writes
    // the layer and before Open is given info. Versions 700 and 759 go this way.
    if (p.iVersion < 760) map.ShareDeltaTable(info, layer);
    map.PutFaces(layer);
    ASSERT_EQ(map.Open(info), 0);
    ASSERT_TRUE(map.Data().HasFaces());

    std::vector<TFaceValue> expected;
    // ExpectedFace is given the features as well as the face, since what is read back depends on
    // what the format can store.
    for (const TFaceDesc& face : layer.iFaces) expected.push_back(ExpectedFace(face, info.iFeatures));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(map.Scan(KWholeMap, 6), expected);
    // At detail 0 the park (kind 20, from detail 1) is not decoded.
    std::vector<TFaceValue> coarse = expected;
    coarse.erase(std::remove_if(coarse.begin(), coarse.end(), [](const TFaceValue& f) { return f.iKind == 20; }),
                 coarse.end());
    EXPECT_EQ(map.Scan(KWholeMap, 0), coarse);
    // With a lower bound of 1 only kinds shown from level 1 on are decoded.
    std::vector<TFaceValue> upper;
    for (const TFaceValue& f : expected)
        if (f.iKind == 20) upper.push_back(f);
    EXPECT_EQ(map.Scan(KWholeMap, 6, 1), upper);
}

INSTANTIATE_TEST_SUITE_P(Versions, FaceRoundTrip,
                         testing::Values(TRoundTrip{780, 0}, TRoundTrip{780, 0x8000000 | 0x1000000 | 0x200000},
                                         TRoundTrip{810, 0x8000000 | 0x1000000},
                                         TRoundTrip{700, 0x8000000 | 0x200000}, TRoundTrip{759, 0}),
                         [](const testing::TestParamInfo<TRoundTrip>& aInfo) {
                             // The name has to be unique for each parameter set and may hold only
                             // letters, digits and underscores. The flags in use lie at bit 20 or
                             // above, so the shift loses none of them: 0x9200000 becomes 146 and
                             // 0x9000000 becomes 144.
                             return "v" + std::to_string(aInfo.param.iVersion) + "_features" +
                                    std::to_string(aInfo.param.iFeatures >> 20);
                         });

// No layer is written here, so this covers a map whose face files are absent. That is no error:
// the map opens, scans come back empty and the cell walk ends at once with -1.
TEST(FaceMaps, MapWithoutFacesOpensAndFindsNothing) {
    test::TFaceMap map;
    ASSERT_EQ(map.Open(map.InfoDesc(780, 0)), 0);
    EXPECT_FALSE(map.Data().HasFaces());
    EXPECT_TRUE(map.Scan(KWholeMap, 6).empty());
    TRect rect;
    std::unique_ptr<CAreaResolver> resolver(new CAreaResolver(&map.Data(), 0));
    map.Data().BeginFaceCells(KWholeMap, *resolver);
    EXPECT_EQ(map.Data().NextFaceCellRect(*resolver, rect, 6), -1);
    EXPECT_EQ(map.Data().HighestFaceKind(0), 30);  // the fixed tables still apply
}

TEST(FaceMaps, OwnKindTableSkipsUnlistedKinds) {
    test::TFaceMap map;
    const mapwriter::TMapInfoDesc info = map.InfoDesc(780, KFeatureFaceKindTable);
    TFaceLayerDesc layer = test::TFaceMap::LayerDesc(info);
    // The order of this list sets the indexes: 20 becomes 0, 1 becomes 1 and 30 becomes 2.
    layer.iKindList = {20, 1, 30};
    layer.iFaces = LakeAndPark(info.iFeatures);
    TFaceDesc odd;  // kind 2 is not in the list, next to the lake
    odd.iKind = 2;
    odd.iRings.push_back(Ring(741510, 4373510, 30, 6));
    layer.iFaces.push_back(odd);
    map.PutFaces(layer);
    ASSERT_EQ(map.Open(info), 0);
    EXPECT_EQ(map.Data().FaceKindIndex(30), 2);
    EXPECT_EQ(map.Data().FaceIndexKind(0), 20);
    EXPECT_FALSE(map.Data().IsFaceKindVisible(2, 9));
    EXPECT_EQ(map.Data().HighestFaceKind(0), 30);
    std::vector<TFaceValue> expected;
    // The bound stops one short of the end to leave out the last face, the odd one. It is in the
    // written layer, yet the scan must pass over it.
    for (size_t i = 0; i + 1 < layer.iFaces.size(); ++i) expected.push_back(ExpectedFace(layer.iFaces[i], info.iFeatures));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(map.Scan(KWholeMap, 9), expected);
}

// Random small faces; scans over random rectangles return exactly the
// visible faces of the written cells that meet the rectangle, each once and
// point for point, and every face whose first point lies inside.
TEST(FaceMaps, ScansAgreeWithBruteForce) {
    test::TFaceMap map;
    const mapwriter::TMapInfoDesc info = map.InfoDesc(810, KFeatureFaceHoles | KFeatureSecondOrderDeltas);
    TFaceLayerDesc layer = test::TFaceMap::LayerDesc(info);
    layer.iMaxLeaf = 6;
    // The fixed seed makes a run repeatable with the same build, so a failing query number can be
    // looked at again.
    std::mt19937 rng(7);
    const int32_t kinds[] = {1, 20, 30, 12, 3, 100, 4};
    for (int32_t i = 0; i < 300; ++i) {
        TFaceDesc face;
        face.iKind = kinds[rng() % 7];
        face.iIndexLevel = int32_t(rng() % 3 == 0);
        // Ring puts its first point one radius to the right of the centre. The largest x is then
        // 740000 + 3899 + 40 + 49 = 743988, so that point stays inside the map.
        const int32_t x = 740000 + int32_t(rng() % 3900), y = 4372000 + int32_t(rng() % 3900);
        face.iRings.push_back(Ring(x + 40, y + 40, 10 + int32_t(rng() % 40), 3 + int32_t(rng() % 10)));
        if (rng() % 5 == 0) face.iRings.push_back(Ring(x + 40, y + 40, 5, 3));
        layer.iFaces.push_back(face);
    }
    // The writer's own account of its cells is kept, because the expected results below are built
    // from it and not from the reader.
    const mapwriter::TFaceLayerFiles files = map.PutFaces(layer);
    ASSERT_EQ(map.Open(info), 0);
    CData& data = map.Data();

    size_t total = 0;
    for (int32_t q = 0; q < 60; ++q) {
        const int32_t x = 740000 + int32_t(rng() % 4000), y = 4372000 + int32_t(rng() % 4000);
        // The added 1 keeps the rectangle from being empty when the random size is 0. It may reach
        // past the edge of the map, which a scan has to cope with.
        const TRect area(x, y, x + 1 + int32_t(rng() % 1500), y + 1 + int32_t(rng() % 1500));
        const int32_t detail = q % 3 == 0 ? 2 : 6;
        std::vector<TFaceValue> expected;
        for (const mapwriter::TFaceCellInfo& cell : files.iCells) {
            const TRect rect(cell.iRect[0], cell.iRect[1], cell.iRect[2], cell.iRect[3]);
            // The unit of choice is the cell: once its rectangle meets the area, its visible faces
            // are expected, including those that lie outside the area themselves.
            if (!rect.Intersects(area)) continue;
            // Cells above the level threshold are passed over up to detail 5. At detail 6 the
            // threshold does not count.
            if (detail <= 5 && cell.iLevel > data.FaceLevelThreshold(detail)) continue;
            for (int32_t k = cell.iFirst; k < cell.iFirst + cell.iCount; ++k) {
                // A cell owns the run of places from iFirst up to iFirst + iCount. iOrder turns a
                // place in the file into a subscript of layer.iFaces, since the writer may store
                // faces in another order than they were described in.
                const TFaceDesc& face = layer.iFaces[size_t(files.iOrder[size_t(k)])];
                if (data.IsFaceKindVisible(face.iKind, detail)) expected.push_back(ExpectedFace(face, info.iFeatures));
            }
        }
        std::sort(expected.begin(), expected.end());
        const std::vector<TFaceValue> found = map.Scan(area, detail);
        ASSERT_EQ(found, expected) << "query " << q;
        total += found.size();
        // This check does not use the writer's cells: a visible face whose first point is in the
        // area has to be found. It would catch cells whose rectangles fail to cover their faces,
        // which the comparison above could not notice.
        for (const TFaceDesc& face : layer.iFaces) {
            const TPoint first(face.iRings[0][0].x, face.iRings[0][0].y);
            if (area.Contains(first) && data.IsFaceKindVisible(face.iKind, detail)) {
                // The binary search needs found to be sorted, which holds because it has just been
                // compared equal to the sorted expected list.
                EXPECT_TRUE(std::binary_search(found.begin(), found.end(), ExpectedFace(face, info.iFeatures)));
            }
        }
    }

    // Without a lower limit the loop would also pass if the queries happened to meet no faces.
    EXPECT_GT(total, 300u);

    // The leaves with their kinds (not kind 100), as the raster cache walks them.
    std::unique_ptr<CAreaResolver> resolver(new CAreaResolver(&data, 0));
    for (int32_t detail : {2, 6}) {
        std::vector<std::pair<int32_t, int32_t>> leaves, written;
        // One resolver serves both details. BeginFaceCells starts the walk afresh, so nothing of
        // the first pass carries over.
        data.BeginFaceCells(KWholeMap, *resolver);
        TRect rect;
        for (int32_t kind; (kind = data.NextFaceCellRect(*resolver, rect, detail)) >= 0;)
            leaves.push_back({rect.left, kind});
        for (const mapwriter::TFaceCellInfo& cell : files.iCells) {
            // iClass is an index into the kind table, not a kind, and has to be translated before
            // its visibility can be asked. The level of the cell is not looked at here, unlike in
            // the queries above.
            const int32_t kind = data.FaceIndexKind(cell.iClass);
            if (kind != 100 && data.IsFaceKindVisible(kind, detail)) written.push_back({cell.iRect[0], kind});
        }
        std::sort(leaves.begin(), leaves.end());
        std::sort(written.begin(), written.end());
        EXPECT_EQ(leaves, written) << detail;
        EXPECT_FALSE(leaves.empty());
    }
}

// A cell is skipped when its level is greater than the threshold set for the detail. With 0 for
// detail 3 the park's cell of level 1 drops out and four faces become three.
TEST(FaceMaps, LevelThresholdsSkipCells) {
    test::TFaceMap map;
    const mapwriter::TMapInfoDesc info = map.InfoDesc(780, 0);
    TFaceLayerDesc layer = test::TFaceMap::LayerDesc(info);
    layer.iFaces = LakeAndPark(0);
    map.PutFaces(layer);
    ASSERT_EQ(map.Open(info), 0);
    EXPECT_EQ(map.Scan(KWholeMap, 3).size(), 4u);
    map.Data().SetFaceLevelThreshold(3, 0);  // cells of level 1 (the park's) are no longer read
    EXPECT_EQ(map.Scan(KWholeMap, 3).size(), 3u);
    EXPECT_EQ(map.Scan(KWholeMap, 6).size(), 4u);  // above 5 every cell is read
}

// ---- layers ------------------------------------------------------------------------------

// A map with outline layers: "borders.dat" and the three layers, one face each.
TFaceLayerDesc LayerWithFace(const mapwriter::TMapInfoDesc& aInfo, const std::string& aName, int32_t aKind, int32_t aX) {
    // A layer is told apart by the x of its one face. Ring starts one radius of 100 right of the
    // centre, so a centre at 740500 gives a first point at 740600.
    TFaceLayerDesc layer = test::TFaceMap::LayerDesc(aInfo);
    layer.iName = aName;
    TFaceDesc face;
    face.iKind = aKind;
    face.iRings.push_back(Ring(aX, 4374000, 100, 6));
    layer.iFaces = {face};
    return layer;
}

// Puts the files of three layers and "borders.dat" in the folder and leaves the map closed. The
// caller opens it with the returned info, and may first change or remove files.
mapwriter::TMapInfoDesc PutLayers(test::TFaceMap& aMap) {
    const mapwriter::TMapInfoDesc info = aMap.InfoDesc(780, 0, true);
    mapwriter::TOutlineTablesDesc borders, overview;
    // One outline of kind 2 with four bytes at level 1. The overview gets one at level 0 instead,
    // so that a mix-up between the two sets would show.
    borders.iLevels[1].push_back({{}, 2, {1, 2, 3, 4}});
    overview.iLevels[0].push_back({{}, 5, {9, 8, 7}});  // the sets keep records of kind 3 and above
    aMap.Folder().Put("borders.dat", mapwriter::WriteOutlineTables(borders));
    TFaceLayerDesc over = LayerWithFace(info, "OVERVIEW", 1, 740500);
    over.iOutlineTables = mapwriter::WriteOutlineTables(overview);
    aMap.PutFaces(over, "OVERVIEW");
    aMap.PutFaces(LayerWithFace(info, "CITYMAP", 20, 741500), "CITYMAP");
    aMap.PutFaces(LayerWithFace(info, "FACES", 30, 742500), "FACES");
    return info;
}

// Gives -1 unless the scan finds exactly one face, so a scan that mixes layers or finds nothing
// cannot pass for a right answer.
int32_t FirstX(test::TFaceMap& aMap) {
    const std::vector<TFaceValue> faces = aMap.Scan(KWholeMap, 6);
    return faces.size() == 1 ? faces[0].iPoints[0].x : -1;
}

TEST(FaceLayers, SelectedLayerAnswersTheScans) {
    test::TFaceMap map;
    ASSERT_EQ(map.Open(PutLayers(map)), 0);
    CData& data = map.Data();
    // Five files are open for a map without faces, as CorruptFaceFilesAreRefused also checks.
    EXPECT_EQ(data.OpenFileCount(), 5 + 4);  // three layers and "borders.dat"
    EXPECT_EQ(FirstX(map), 742600);          // the faces layer is current
    // Layers are numbered overview 0, city map 1 and faces 2. The choice stays in force for later
    // scans until another is made.
    data.SelectFaceLayer(0);
    EXPECT_EQ(FirstX(map), 740600);
    data.SelectFaceLayer(1);
    EXPECT_EQ(FirstX(map), 741600);
    data.ReleaseCaches();  // emptied and trimmed caches read again
    EXPECT_EQ(FirstX(map), 741600);
    EXPECT_TRUE(data.Faces()->iLayers[1].iDataCache.IsAttached());
    EXPECT_EQ(data.Faces()->iLayers[1].iName.ByteLength(), 7);

    // Outline set 0 from "borders.dat", set 1 from the overview data.
    uint8_t bytes[4] = {};
    ASSERT_NE(data.OutlineSet(0), nullptr);
    EXPECT_EQ(data.OutlineSet(0)->iLevel[1].iCount, 1);
    // The arguments are level, outline set, offset, buffer and byte count. Three bytes from offset
    // 1 of {1, 2, 3, 4} are 2, 3 and 4.
    EXPECT_EQ(data.ReadMetSection(1, 0, 1, bytes, 3), 0);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 3), (std::vector<uint8_t>{2, 3, 4}));
    ASSERT_NE(data.OutlineSet(1), nullptr);
    EXPECT_EQ(data.OutlineSet(1)->iLevel[0].iCount, 1);
    EXPECT_EQ(OutlineKind(data.OutlineSet(1)->LengthKindWord(0, 0)), 5);
    EXPECT_EQ(data.ReadMetSection(0, 1, 0, bytes, 3), 0);
    EXPECT_EQ(bytes[0], 9);
    // The outline has three bytes, and three more from offset 2 would run to five. The read is
    // refused instead of being cut short.
    EXPECT_EQ(data.ReadMetSection(0, 1, 2, bytes, 3), -9000);  // past the end of the file

    data.CloseMap();
    EXPECT_EQ(data.OpenFileCount(), 0);
}

// The layers do not weigh the same. A foreign city map costs just that layer, a missing overview
// or faces file costs the faces but not the map, and a missing "borders.dat" stops the map from
// opening.
TEST(FaceLayers, LayersOpenInOrder) {
    struct TCase {
        const char* iWhat;
        int32_t iOpen;   // result of the map's open
        bool iHasFaces;  // overview and faces opened
        bool iCityMap;   // the city map opened
    } cases[] = {{"CITYMAP.MET of map kind 4", 0, true, false},
                 {"OVERVIEW.DAT missing", 0, false, false},
                 {"FACES.MET missing", 0, false, false},
                 {"borders.dat missing", -1, false, false}};
    for (const TCase& c : cases) {
        test::TFaceMap map;
        const mapwriter::TMapInfoDesc info = PutLayers(map);
        const std::string what = c.iWhat;
        const bool foreign = what == "CITYMAP.MET of map kind 4";
        if (foreign) {
            TFaceLayerDesc city = LayerWithFace(info, "CITYMAP", 20, 741500);
            city.iMapKind = 4;
            // Writes the city map a second time under the same name, so the files from PutLayers
            // are replaced by ones of another map kind.
            map.PutFaces(city, "CITYMAP");
        } else {
            // The file to remove is the part of the case's text before its first space, so these
            // texts have to begin with the file name.
            map.Folder().Remove(what.substr(0, what.find(' ')));
        }
        ASSERT_EQ(map.Open(info), c.iOpen) << c.iWhat;
        if (c.iOpen != 0) continue;
        CData& data = map.Data();
        EXPECT_EQ(data.HasFaces(), c.iHasFaces) << c.iWhat;
        EXPECT_EQ(data.Faces()->iLayers[1].HasFaces(), c.iCityMap) << c.iWhat;
        // Opening the city map directly shows the reason the map's open kept to itself. It works
        // in the cases with a missing file, because the city map's own files are still there.
        EXPECT_EQ(data.OpenFaceLayer(map.Folder().Path(), 1, 0), foreign ? -5 : 0) << c.iWhat;
    }
}

// ---- outline tables ---------------------------------------------------------------

TEST(Outlines, MapOutlineTablesCutAtKindThree) {
    mapwriter::TOutlineTablesDesc outlines;
    // The cut falls at the first outline of kind 3, not at that outline alone: of the kinds 1, 2,
    // 3, 1 the first two stay, and the last one goes although its kind is low.
    for (uint8_t kind : {1, 2, 3, 1}) outlines.iLevels[0].push_back({{}, kind, {kind, kind}});
    outlines.iLevels[1].push_back({{}, 3, {3}});  // other levels are kept whole
    outlines.iLevels[2].push_back({{}, 0, {10, 11, 12, 13}});
    mapwriter::TOutlineTablesDesc firstIsThree;
    // With kind 3 in front nothing is left of level 0. The tables themselves must still be there
    // with a count of 0.
    firstIsThree.iLevels[0].push_back({{}, 3, {1}});
    firstIsThree.iLevels[0].push_back({{}, 1, {1}});

    for (int32_t version : {780, 700}) {
        for (const mapwriter::TOutlineTablesDesc* desc : {&outlines, &firstIsThree}) {
            test::TFaceMap map;
            mapwriter::TMapInfoDesc info = map.InfoDesc(version, 0);
            // The same outlines are stored in the map info before version 760 and in the face
            // layer from then on. Both places have to give the same answers below.
            if (version < 760) {
                info.iOutlineTables = mapwriter::WriteOutlineTables(*desc);
            } else {
                TFaceLayerDesc layer = test::TFaceMap::LayerDesc(info);
                layer.iOutlineTables = mapwriter::WriteOutlineTables(*desc);
                map.PutFaces(layer);
            }
            ASSERT_EQ(map.Open(info), 0) << version;
            const TOutlineTables* tables = map.Data().OutlineTables();
            ASSERT_NE(tables, nullptr) << version;
            if (desc == &firstIsThree) {
                EXPECT_EQ(tables->iLevel[0].iCount, 0) << version;
                continue;
            }
            EXPECT_EQ(tables->iLevel[0].iCount, 2) << version;
            EXPECT_EQ(tables->iLevel[1].iCount, 1) << version;
            EXPECT_EQ(OutlineLength(tables->LengthKindWord(0, 1)), 2);
            EXPECT_EQ(OutlineKind(tables->LengthKindWord(0, 1)), 2);
            uint8_t bytes[4] = {};
            EXPECT_EQ(map.Data().ReadOverviewSection(2, 1, bytes, 3), 0) << version;
            EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 3), (std::vector<uint8_t>{11, 12, 13}));
            EXPECT_EQ(map.Data().ReadOverviewSection(0, 2, bytes, 2), 0);  // the second outline of level 0
            EXPECT_EQ(bytes[0], 2);
            EXPECT_EQ(map.Data().ReadOverviewSection(2, 2, bytes, 3), -9000);
            // The data of level 0 begins at iDataStart, so this offset leads to a position before
            // the start of the file. That negative position itself comes back as the result, not
            // -9000.
            EXPECT_EQ(map.Data().ReadOverviewSection(0, -1000000, bytes, 3), tables->iDataStart - 1000000);
        }
    }
}

// ---- corrupt face files -------------------------------------------------------------------

uint32_t Le32At(const std::vector<uint8_t>& aBytes, size_t aAt) {
    // The lowest byte comes first. The bytes are widened to uint32_t before the shift, as a high
    // byte moved up 24 places would not fit a signed int. The caller must see to it that four
    // bytes exist at aAt.
    return uint32_t(aBytes[aAt]) | uint32_t(aBytes[aAt + 1]) << 8 | uint32_t(aBytes[aAt + 2]) << 16 |
           uint32_t(aBytes[aAt + 3]) << 24;
}
// Overwrites four bytes in place and does not extend the vector, so positions further on stay
// valid.
void PutLe32At(std::vector<uint8_t>& aBytes, size_t aAt, uint32_t aValue) {
    for (int i = 0; i < 4; ++i) aBytes[aAt + size_t(i)] = uint8_t(aValue >> (8 * i));
}

TEST(FaceMaps, CorruptFaceFilesAreRefused) {
    // iCode is what OpenFaces returns: -1 for a missing file, -5 for a version or map kind that
    // does not fit, and -9000 for contents that do not hold together.
    struct TCase {
        const char* iWhat;
        int32_t iCode;
    } cases[] = {{"met version 811", -5},      {"met kind", -5},           {"met cut", -9000},
                 {"dat missing", -1},           {"met missing", -1},        {"cell data past the end", -9000},
                 {"groups past the end", -9000}, {"level width 40", -9000}, {"x width 33", -9000},
                 {"split width 40", -9000},     {"kind list past the end", -9000}, {"group shift 32", -9000}};
    for (const TCase& c : cases) {
        test::TFaceMap map;
        const std::string what = c.iWhat;
        const uint32_t features = what == "kind list past the end" ? uint32_t(KFeatureFaceKindTable) : 0u;
        mapwriter::TMapInfoDesc info = map.InfoDesc(780, features);
        TFaceLayerDesc layer = test::TFaceMap::LayerDesc(info);
        layer.iKindList = {1, 20, 30};
        layer.iFaces = LakeAndPark(0);
        // The layer is built in memory rather than with PutFaces, so that its bytes can be changed
        // before they reach the folder.
        mapwriter::TFaceLayerFiles files = mapwriter::WriteFaceLayer(layer);
        std::vector<uint8_t>& met = files.iMet;
        std::vector<uint8_t>& dat = files.iData;
        // With the feature the data starts with a count and the kinds, 4 bytes each: 4 + 4 * 3 =
        // 16. In the other cases it is 0 and the positions below count from the start of the data.
        const size_t kindList = features ? 4 + 4 * layer.iKindList.size() : 0;
        if (what == "met version 811") PutLe32At(met, 0, 811);
        if (what == "met kind") met[4] = 4;
        if (what == "met cut") met.resize(met.size() / 2);
        if (what == "cell data past the end") PutLe32At(dat, kindList, uint32_t(dat.size()));
        // This position depends on the first word of the data, so it is read from there. The word
        // is still as written, since a case changes just one thing.
        if (what == "groups past the end") PutLe32At(dat, kindList + 116 + Le32At(dat, kindList), 0x10000000);
        if (what == "level width 40") PutLe32At(met, met.size() - 32, 40);
        if (what == "x width 33") PutLe32At(met, met.size() - 12, 33);
        if (what == "group shift 32") PutLe32At(met, met.size() - 4, 32);
        if (what == "split width 40") PutLe32At(dat, kindList + 80, 40);
        if (what == "kind list past the end") PutLe32At(dat, 0, 0x00FFFFFF);
        if (what != "met missing") map.Folder().Put("faces.met", met);
        if (what != "dat missing") map.Folder().Put("faces.dat", dat);
        ASSERT_EQ(map.Open(info), 0) << c.iWhat;  // a map opens without its faces
        CData& data = map.Data();
        EXPECT_FALSE(data.HasFaces()) << c.iWhat;
        EXPECT_EQ(data.OpenFileCount(), 5) << c.iWhat;
        // The map's open does not report why the faces were refused, so they are opened again by
        // themselves to get the code.
        EXPECT_EQ(data.OpenFaces(map.Folder().Path(), 0), c.iCode) << c.iWhat;
        EXPECT_TRUE(map.Scan(KWholeMap, 6).empty()) << c.iWhat;
    }
}

// Damaged face records end their cell; nothing is read outside the data.
TEST(FaceMaps, DamagedRecordsEndTheirCell) {
    test::TFaceMap map;
    const mapwriter::TMapInfoDesc info = map.InfoDesc(780, KFeatureFaceHoles);
    TFaceLayerDesc layer = test::TFaceMap::LayerDesc(info);
    layer.iFaces = LakeAndPark(info.iFeatures);
    mapwriter::TFaceLayerFiles files = mapwriter::WriteFaceLayer(layer);
    // The face records lie from FaceDataStart (the first layer value, after
    // the 19 header bytes of "faces.met") to the slack and outline tables.
    const size_t recordsAt = Le32At(files.iMet, 19);
    // The 8 and 24 bytes at the end are taken off so that the damage falls on face records and
    // spares the tables behind them.
    const size_t records = files.iData.size() - 8 - 24 - recordsAt;
    std::mt19937 rng(3);
    for (int32_t round = 0; round < 40; ++round) {
        // A fresh copy for each round keeps the damage from adding up. Six single bits are
        // flipped, and two flips may fall on the same bit and cancel out.
        std::vector<uint8_t> dat = files.iData;
        for (int32_t k = 0; k < 6; ++k) dat[recordsAt + rng() % records] ^= uint8_t(1u << (rng() % 8));
        test::TFaceMap damaged;
        damaged.Folder().Put("faces.met", files.iMet);
        damaged.Folder().Put("faces.dat", dat);
        ASSERT_EQ(damaged.Open(info), 0);
        // Which faces survive depends on the bits hit, so only the upper limit is certain: damage
        // may cost or alter faces, but it must not bring out more than the four written.
        EXPECT_LE(damaged.Scan(KWholeMap, 6).size(), 4u);
    }
}

// Counts the allocations of one good open, then repeats the open and makes the first fail, then
// the second and so on. A failed open has to leave the map usable, without faces and with none of
// the face files open.
TEST(FaceMaps, OpeningSurvivesEveryAllocationFailure) {
    test::TFaceMap map;
    const mapwriter::TMapInfoDesc info = map.InfoDesc(780, KFeatureFaceHoles | KFeatureFaceKindTable);
    TFaceLayerDesc layer = test::TFaceMap::LayerDesc(info);
    layer.iKindList = {1, 20, 30};
    layer.iFaces = LakeAndPark(info.iFeatures);
    map.PutFaces(layer);
    ASSERT_EQ(map.Open(info), 0);
    CData& data = map.Data();
    const int64_t before = AllocationCount();
    // Counted on a map whose faces are already open, the same state in which the opens in the loop
    // begin after a success.
    ASSERT_EQ(data.OpenFaces(map.Folder().Path(), 0), 0);
    const int64_t allocations = AllocationCount() - before;
    int32_t failures = 0;
    for (int64_t n = 1; n <= allocations; ++n) {
        int32_t result;
        {
            // The inner block ends the forced failure right after the call, so the checks that
            // follow can allocate as usual.
            test::ScopedAllocFailure fail{int32_t(n)};
            result = data.OpenFaces(map.Folder().Path(), 0);
        }
        // Success is allowed too, since an open may get by without the one allocation that failed.
        EXPECT_TRUE(result == 0 || result == KErrNoMemory || result == KErrMapRead) << ErrorName(result);
        if (result != 0) {
            ++failures;
            EXPECT_FALSE(data.HasFaces());
            EXPECT_EQ(data.OpenFileCount(), 5);
        }
    }
    // Shows that the forced failures do reach the open; if the loop met none, its checks would
    // have tested nothing.
    EXPECT_GT(failures, 5) << allocations;
    ASSERT_EQ(data.OpenFaces(map.Folder().Path(), 0), 0);
    EXPECT_EQ(map.Scan(KWholeMap, 6).size(), 4u);
}

} // namespace

namespace {

// The renderer's scans keep the faces they decode by layer and cell: a scan
// again gives the faces decoded, and after another map is opened in place of
// the first the same scan (the same resolver, the same cell of a layer of
// the same shape) gives the new map's faces, never the ones kept before.
TEST(FaceMaps, KeptFacesAreThoseOfTheMapOpenNow) {
    test::TFaceMap first, second;
    const mapwriter::TMapInfoDesc info = first.InfoDesc(810, KFeatureFaceHoles | KFeatureSecondOrderDeltas);
    for (test::TFaceMap* map : {&first, &second}) {
        TFaceLayerDesc layer = test::TFaceMap::LayerDesc(info);
        TFaceDesc face;
        face.iKind = 20;
        // Both layers have one face of the same kind around the same centre, and just the radius
        // differs. Faces wrongly kept from the first map would therefore show as points at 60
        // instead of 90 units.
        face.iRings.push_back(Ring(741000, 4373000, map == &first ? 60 : 90, 8));
        layer.iFaces.push_back(face);
        map->PutFaces(layer);
        ASSERT_EQ(map->Open(info), 0);
    }
    const TRect area(740800, 4372800, 741200, 4373200);
    const std::vector<TFaceValue> firstFaces = first.Scan(area, 6), secondFaces = second.Scan(area, 6);
    ASSERT_EQ(firstFaces.size(), 1u);
    ASSERT_EQ(secondFaces.size(), 1u);
    // If both maps gave the same faces, the test could not tell old ones from new.
    ASSERT_NE(firstFaces, secondFaces);

    CMemBlockPool pool;
    ASSERT_EQ(pool.Init(), 0);
    // The map is opened by hand in this one CData, not through the fixtures, so that the second
    // map takes the place of the first. It uses the pool and is declared after it, so it is
    // destroyed first.
    CData data(nullptr, &pool, nullptr, 0);
    std::unique_ptr<CAreaResolver> resolver(new CAreaResolver(&data, 1));
    const auto scan = [&] {
        std::vector<TFaceValue> out;
        data.BeginFaceScan(area, 0, 6, 0, *resolver);
        TFaceRec face;
        while (data.NextFaceInArea(*resolver, face) >= 0) {
            // The values are taken out before ReleaseFace, because the face's points belong to the
            // scan and are not to be used afterwards.
            out.push_back(test::ValueOf(face));
            data.ReleaseFace(face);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    ASSERT_EQ(data.Open(first.Folder().Path(), 300, 1, 0, Tbuf<8>("")), 0);
    // The first pass decodes the faces; the later ones may be served from what was kept and must
    // not differ.
    for (int32_t pass = 0; pass < 3; ++pass) EXPECT_EQ(scan(), firstFaces) << "pass " << pass;
    data.CloseMap();
    // The resolver is deliberately the same as before, so whatever it or the data still holds of
    // the first map is put to the test.
    ASSERT_EQ(data.Open(second.Folder().Path(), 300, 1, 0, Tbuf<8>("")), 0);
    for (int32_t pass = 0; pass < 3; ++pass) EXPECT_EQ(scan(), secondFaces) << "pass " << pass;
    data.CloseMap();
}

// The renderer's scans hand out the faces of cells read before from what is
// kept, lent rather than copied. Over views that move and change their detail
// (faces passed over at one detail kept without their points, drawn at the
// next), each scan gives what a scan that decodes everything gives, face for
// face, and repeated views are served from what is kept.
TEST(FaceMaps, KeptFacesGiveWhatDecodingGives) {
    test::TFaceMap map;
    const mapwriter::TMapInfoDesc info = map.InfoDesc(810, KFeatureFaceHoles | KFeatureSecondOrderDeltas);
    TFaceLayerDesc layer = test::TFaceMap::LayerDesc(info);
    layer.iMaxLeaf = 6;
    std::mt19937 rng(11);
    const int32_t kinds[] = {1, 20, 30, 12, 3, 4};
    for (int32_t i = 0; i < 200; ++i) {
        TFaceDesc face;
        face.iKind = kinds[rng() % 6];
        const int32_t x = 740000 + int32_t(rng() % 3900), y = 4372000 + int32_t(rng() % 3900);
        face.iRings.push_back(Ring(x + 40, y + 40, 10 + int32_t(rng() % 40), 3 + int32_t(rng() % 10)));
        if (rng() % 4 == 0) face.iRings.push_back(Ring(x + 40, y + 40, 5, 3));
        layer.iFaces.push_back(face);
    }
    map.PutFaces(layer);
    ASSERT_EQ(map.Open(info), 0);
    CData& data = map.Data();
    std::unique_ptr<CAreaResolver> resolver(new CAreaResolver(&data, 1));
    int32_t lent = 0;
    size_t total = 0;
    for (int32_t view = 0; view < 24; ++view) {
        // The position repeats after 12 views. As 12 is a multiple of 3 the detail repeats with
        // it, so views 12 to 23 are the same as views 0 to 11.
        const int32_t x = 740500 + 60 * (view % 12), y = 4372500 + 40 * (view % 12);
        const TRect area(x, y, x + 2000, y + 1800);
        // The detail changes between neighbouring views that overlap widely, so a face passed over
        // at detail 2 can be wanted at detail 6 in the next view.
        const int32_t detail = view % 3 == 0 ? 2 : 6;
        std::vector<TFaceValue> got;
        data.BeginFaceScan(area, 0, detail, 0, *resolver);
        TFaceRec face;
        while (data.NextFaceInArea(*resolver, face) >= 0) {
            got.push_back(test::ValueOf(face));
            // Lent faces are given back through ReleaseFace like the others, and the flag is read
            // before that.
            lent += face.iLent ? 1 : 0;
            data.ReleaseFace(face);
        }
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, map.Scan(area, detail)) << "view " << view;
        total += got.size();
    }
    EXPECT_GT(total, 500u);
    // The repeated views make up exactly half of the total, so to get above half, views that
    // merely overlap earlier ones have to be served from kept faces too.
    EXPECT_GT(lent, int32_t(total / 2)) << "faces of cells read before come from what is kept";
}

} // namespace
