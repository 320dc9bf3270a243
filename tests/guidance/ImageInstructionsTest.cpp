// The pictures of a route's instructions on drawn maps with junction-view
// files of the tests' own writer: one record an instruction between the
// departure and the arrival, the view whose node path the route follows
// (partly or whole), two joined instructions sharing a picture, a picture
// taken over from the next instruction, a map without the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "guidance/ImageInstructions.h"
#include "guidance/JunctionViewFile.h"
#include "tests/guidance/GeneratorTestSupport.h"
#include "tests/guidance/GuidanceTestSupport.h"
#include "tests/guidance/JunctionViewWriter.h"

namespace {

using test::TDrawnJunction;

// A right turn at b, a left turn at c 200 m on.
const char* KTwoTurns = R"(
      f
      |
x-b-c-h
  |
  |
  s
)";
const char* KWays = "sb primary oneway\nbc primary\nxb primary\ncf primary\nch primary\n";

struct TPictureRoute {
    explicit TPictureRoute(const char* aRoute) : iMap(KTwoTurns, KWays) {
        EXPECT_TRUE(iMap.IsOpen()) << iMap.Error();
        EXPECT_EQ(iMap.BuildRoute(aRoute), 0);
        test::BuildInstructions(iMap.Route(), iMap.Map(), iList);
    }
    uint32_t Node(char aLetter) const { return uint32_t(iMap.NodeId(aLetter)); }
    // The files with views listed at the nodes, written into the map folder.
    void WriteViews(const std::vector<test::TJvNode>& aNodes) {
        test::TJvFiles files;
        files.iNodes = aNodes;
        files.iPictures.resize(4);
        for (size_t p = 0; p < 4; ++p) {
            files.iPictures[p].iDay.iBackground.assign(20 + p, uint8_t(p));
            files.iPictures[p].iDay.iArrow = {9};
            files.iPictures[p].iNight.iBackground = {p == 3 ? std::vector<uint8_t>() : std::vector<uint8_t>(5, 1)};
        }
        files.Write(iMap.Fixture().OsPath());
        Tbuf<512> folder;
        folder.CopyZ(iMap.Fixture().OsPath().c_str());
        iFile.reset(CJunctionViewFile::Open(folder));
    }
    // Every record of a stage over the route.
    CImageInfoInstructionBuilder& Build() {
        iBuilder.SetFile(iFile.get());
        EXPECT_EQ(iBuilder.Begin(iList, iMap.Route()), 0);
        int32_t progress = 0, r = 0;
        while ((r = iBuilder.Step(progress)) == 0) EXPECT_GE(progress, 90);
        EXPECT_EQ(r, 1);
        EXPECT_EQ(progress, 100);
        EXPECT_TRUE(iBuilder.IsDone());
        return iBuilder;
    }
    TDrawnJunction iMap;
    CInstructions iList;
    std::unique_ptr<CJunctionViewFile> iFile;
    CImageInfoInstructionBuilder iBuilder;
};

TEST(ImageInstructions, OneRecordForTheOneManoeuvre) {
    TPictureRoute route("sbx");
    ASSERT_EQ(route.iList.Count(), 3) << "departure, the left turn at b, arrival";
    // Format 2: listed at the node before the junction; a short path fits.
    route.WriteViews({{route.Node('s'), {{2, 0, 0, {route.Node('s'), route.Node('b'), route.Node('x')}}}, -1}});
    ASSERT_TRUE(route.iFile->HasJunctionViews());
    CImageInfoInstructionBuilder& builder = route.Build();
    ASSERT_EQ(builder.Count(), 1);
    const TImageInfoInstruction& r = builder.Record(0);
    EXPECT_EQ(r.iHasPicture, 1);
    EXPECT_EQ(r.iPicture, 2);
    EXPECT_EQ(r.iImagesPerSet, 2);
    EXPECT_EQ(r.iHasNightSet, 1);
    EXPECT_EQ(r.iImages[0].iLength, 22u);
    EXPECT_EQ(r.iImages[1].iLength, 1u);
    EXPECT_EQ(r.iShowDistance, route.iList.GetInstruction(1).iNearDistance);
    EXPECT_TRUE(builder.HasNewData());
}

TEST(ImageInstructions, TheViewWhosePathTheRouteFollows) {
    TPictureRoute route("sbcf");
    ASSERT_EQ(route.iList.Count(), 4);
    const uint32_t s = route.Node('s'), b = route.Node('b'), c = route.Node('c'), f = route.Node('f'), h = route.Node('h');
    // At b: a view on to h (not the route's way after c), then one on to f;
    // at c nothing.
    route.WriteViews({{s, {{1, 0, 0, {s, b, c, h}}, {3, 0, 0, {s, b, c, f}}}, -1}});
    CImageInfoInstructionBuilder& builder = route.Build();
    ASSERT_EQ(builder.Count(), 2);
    EXPECT_EQ(builder.Record(0).iPicture, 3) << "the whole path agrees with the route";
    EXPECT_EQ(builder.Record(0).iHasNightSet, 0) << "picture 3 has no night background";
    EXPECT_EQ(builder.Record(1).iHasPicture, 0);
    // A path that goes on past the route's end fits as far as it goes.
    TPictureRoute beyond("sbc");
    beyond.WriteViews({{s, {{1, 0, 0, {s, b, c, f, h}}}, -1}});
    EXPECT_EQ(beyond.Build().Record(0).iPicture, 1);
}

TEST(ImageInstructions, JoinedInstructionsShareAPicture) {
    // A whole match at b with b joined to c: both show b's picture.
    TPictureRoute route("sbcf");
    const uint32_t s = route.Node('s'), b = route.Node('b'), c = route.Node('c'), f = route.Node('f');
    route.iList.GetInstruction(1).iFlags |= KInstructionJoined;
    route.WriteViews({{s, {{3, 0, 0, {s, b, c, f}}}, -1}});
    CImageInfoInstructionBuilder& joined = route.Build();
    ASSERT_EQ(joined.Count(), 2);
    EXPECT_EQ(joined.Record(0).iPicture, 3);
    EXPECT_EQ(joined.Record(1).iPicture, 3);
    EXPECT_EQ(joined.Record(1).iHasPicture, 1);

    // A part match at c after a joined b without a picture: b takes it
    // over, shown from at most 150 m.
    TPictureRoute second("sbcf");
    second.iList.GetInstruction(1).iFlags |= KInstructionJoined;
    second.iList.GetInstruction(1).iNearDistance = 400;
    second.WriteViews({{b, {{2, 0, 0, {b, c, f}}}, -1}});
    CImageInfoInstructionBuilder& taken = second.Build();
    ASSERT_EQ(taken.Count(), 2);
    EXPECT_EQ(taken.Record(1).iPicture, 2);
    EXPECT_EQ(taken.Record(0).iPicture, 2);
    EXPECT_EQ(taken.Record(0).iShowDistance, 150);
    // Not joined: b keeps none.
    TPictureRoute apart("sbcf");
    apart.WriteViews({{b, {{2, 0, 0, {b, c, f}}}, -1}});
    EXPECT_EQ(apart.Build().Record(0).iHasPicture, 0);
}

TEST(ImageInstructions, AMapWithoutTheFiles) {
    TPictureRoute route("sbcf");
    Tbuf<512> folder;
    folder.CopyZ(route.iMap.Fixture().OsPath().c_str());
    route.iFile.reset(CJunctionViewFile::Open(folder));
    ASSERT_TRUE(route.iFile);
    EXPECT_FALSE(route.iFile->HasJunctionViews());
    CImageInfoInstructionBuilder& builder = route.Build();
    ASSERT_EQ(builder.Count(), 2);
    for (int32_t k = 0; k < builder.Count(); ++k) EXPECT_EQ(builder.Record(k).iHasPicture, 0);
    // Without any file at all the stage runs just the same.
    route.iFile.reset();
    EXPECT_EQ(route.Build().Count(), 2);
}

} // namespace
