// The guidance tool on a drawn crossing: the instruction list with its
// slices, the arms of the crossing, and the answers to bad arguments, a
// missing map and nodes the map does not join; the texts of each
// instruction on drawn named roads.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/guidance/GuidanceTestSupport.h"
#include "tools/guidance/GuidanceTool.h"

namespace {

struct TRun {
    int iExit = 0;
    std::string iOut, iErr;
};

TRun RunTool(const std::vector<std::string>& aArgs) {
    std::ostringstream out, err;
    TRun r;
    r.iExit = guidancetool::Run(aArgs, out, err);
    r.iOut = out.str();
    r.iErr = err.str();
    return r;
}

class GuidanceTool : public testing::Test {
protected:
    GuidanceTool()
        : iMap(R"(
            n
            |
        w---c---e
            |
            s
    )",
               "wc residential\nce residential\nnc residential\ncs residential\nwcn restriction=no_left_turn\n") {}
    void SetUp() override { ASSERT_TRUE(iMap.IsOpen()) << iMap.Error(); }
    std::string Nodes(const std::string& aLetters) {
        std::string list;
        for (char c : aLetters) list += (list.empty() ? "" : ",") + std::to_string(iMap.NodeId(c));
        return list;
    }
    test::TFixtureMapData iMap;
};

TEST_F(GuidanceTool, PrintsTheListWithItsSlices) {
    const TRun r = RunTool({iMap.OsPath(), "--nodes", Nodes("wce"), "--mode", "2"});
    ASSERT_EQ(r.iExit, 0) << r.iErr;
    EXPECT_NE(r.iOut.find("route: nodes 3, length 796 m"), std::string::npos) << r.iOut;
    EXPECT_NE(r.iOut.find("build: unit mode 2, slices 1, progress 100, result 1"), std::string::npos) << r.iOut;
    EXPECT_NE(r.iOut.find("instructions 2, road information records 0"), std::string::npos) << r.iOut;
    EXPECT_NE(r.iOut.find("instruction 0: type 0 near_phrase 255 far_phrase 255"), std::string::npos) << r.iOut;
    // The arrival: no side recorded, the near step of 200 m up in feet and miles.
    EXPECT_NE(r.iOut.find("instruction 1: type 1 near_phrase 1 far_phrase 255 then_phrase 255 sector 0 flags 0x00 "
                          "node 2 end_node 2 road_node 1 far 0 near 201 final 30"),
              std::string::npos)
        << r.iOut;
    EXPECT_NE(r.iOut.find("distance 796 "), std::string::npos) << r.iOut;  // 800 m drawn, as the map measures it
}

TEST_F(GuidanceTool, PrintsTheArmsOfAJunction) {
    const TRun r = RunTool({iMap.OsPath(), "--nodes", Nodes("wce"), "--arms", "1"});
    ASSERT_EQ(r.iExit, 0) << r.iErr;
    EXPECT_NE(r.iOut.find("arms 4, end 1, internal 0, branching 1"), std::string::npos) << r.iOut;
    const std::string north = "line " + std::to_string(iMap.NodeId('c')) + ">" + std::to_string(iMap.NodeId('n'));
    const size_t at = r.iOut.find(north);
    ASSERT_NE(at, std::string::npos) << r.iOut;
    EXPECT_NE(r.iOut.find("angle 0 flags 0x08", at), std::string::npos) << r.iOut;  // the forbidden left turn
    EXPECT_NE(r.iOut.find("after pairing the carriageways:"), std::string::npos);
    // A walker may turn there.
    const TRun walker = RunTool({iMap.OsPath(), "--nodes", Nodes("wce"), "--arms", "1", "--pedestrian"});
    ASSERT_EQ(walker.iExit, 0) << walker.iErr;
    EXPECT_NE(walker.iOut.find("travel mode 3"), std::string::npos);
    EXPECT_EQ(walker.iOut.find("flags 0x08"), std::string::npos) << walker.iOut;
}

// Planned between two points: on the drawn crossing, and across Monaco,
// where the route is long enough for the build to take several slices.
TEST_F(GuidanceTool, PlansARouteBetweenTwoPoints) {
    const auto at = [&](char aLetter) {
        const auto& p = iMap.Map().iPoints.at(aLetter);
        return std::to_string(p.first) + "," + std::to_string(p.second);
    };
    const TRun r = RunTool({iMap.OsPath(), "--from", at('w'), "--to", at('e')});
    ASSERT_EQ(r.iExit, 0) << r.iErr;
    EXPECT_NE(r.iOut.find("build: unit mode 0, slices 1, progress 100, result 1"), std::string::npos) << r.iOut;
    EXPECT_NE(r.iOut.find("instruction 1: type 1 "), std::string::npos) << r.iOut;

    // Fontvieille to Larvotto.
    const TRun monaco = RunTool({NAV_DEMO_MAP_DIR, "--from", "741700,4372900", "--to", "743500,4374550"});
    ASSERT_EQ(monaco.iExit, 0) << monaco.iErr;
    std::istringstream lines(monaco.iOut);
    std::string line;
    int32_t nodes = 0, slices = 0;
    std::string progress;
    while (std::getline(lines, line)) {
        if (line.rfind("route: nodes ", 0) == 0) nodes = std::stoi(line.substr(13));
        const size_t s = line.find("slices ");
        if (line.rfind("build: ", 0) == 0 && s != std::string::npos) {
            slices = std::stoi(line.substr(s + 7));
            progress = line.substr(line.find("progress ") + 9);
        }
    }
    ASSERT_GT(nodes, 34) << monaco.iOut;
    // The instruction pass stops once a slice has spent its work (32 plain
    // nodes, or 2 analysed junctions), the road-information pass at every
    // 32nd node of a stretch; the progress grows to 100 in the last call.
    EXPECT_GE(slices, 2) << monaco.iOut;
    EXPECT_NE(progress.find("100, result 1"), std::string::npos) << progress;
    std::istringstream steps(progress);
    int32_t previous = -1, value = 0;
    while (steps >> value) {
        EXPECT_GT(value, previous) << progress;
        previous = value;
        if (steps.peek() == ',') break;
    }
    // The start, the manoeuvres between, and the arrival.
    EXPECT_EQ(monaco.iOut.find("instructions 2, "), std::string::npos) << monaco.iOut;
    EXPECT_NE(monaco.iOut.find("instruction 0: type 0 "), std::string::npos) << monaco.iOut;
}

// Between two points: the start and the arrival called by the roads the
// points were put on (as the map shows them, the number as drawn), the roads
// turned onto by their names (a numbered major road with its exit texts,
// the number as the region writes it), an unnamed road by the English text.
TEST(GuidanceToolTexts, PrintsEachInstructionsTexts) {
    test::TFixtureMapData map(R"(
    a-------b-------c
            |
            |
    f-------d-------e
)",
                              "abc primary name=Moyenne Corniche ref=D6007\n"
                              "bd residential name=Rue Grimaldi\n"
                              "fde residential\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const auto point = [&](char aA, char aB) {
        const TNodeRec a = map.Node(aA), b = map.Node(aB);
        return std::to_string((a.iX + b.iX) / 2) + "," + std::to_string((a.iY + b.iY) / 2);
    };
    const TRun there = RunTool({map.OsPath(), "--from", point('a', 'b'), "--to", point('d', 'e')});
    ASSERT_EQ(there.iExit, 0) << there.iErr;
    const TRun back = RunTool({map.OsPath(), "--from", point('d', 'e'), "--to", point('a', 'b')});
    ASSERT_EQ(back.iExit, 0) << back.iErr;
    const struct {
        const TRun& iRun;
        const char* iLine;
    } KCases[] = {
        {there, "texts 0: road_name \"Moyenne Corniche D6007\" exit_text - special_text -\n"},
        {there, "texts 1: road_name \"Rue Grimaldi\" exit_text - special_text -\n"},
        {there, "texts 2: road_name \"Unnamed road\" exit_text - special_text -\n"},
        {there, "texts 3: road_name \"Unnamed road\" exit_text - special_text -\n"},
        {back, "texts 0: road_name \"Unnamed road\" exit_text - special_text -\n"},
        {back, "texts 2: road_name \"D 6007 Moyenne Corniche\" exit_text 1 \"D 6007\" \"Moyenne Corniche\" special_text -\n"},
        {back, "texts 3: road_name \"Moyenne Corniche D6007\" exit_text - special_text -\n"},
    };
    for (const auto& c : KCases) EXPECT_NE(c.iRun.iOut.find(c.iLine), std::string::npos) << c.iLine << c.iRun.iOut;
}

TEST_F(GuidanceTool, RefusesBadInputClearly) {
    const struct {
        std::vector<std::string> iArgs;
        int iExit;
        const char* iMessage;
    } KCases[] = {
        {{}, 2, "usage"},
        {{iMap.OsPath()}, 2, "usage"},
        {{iMap.OsPath(), "--nodes", "1,x"}, 2, "bad value"},
        {{iMap.OsPath(), "--nodes", "1,2", "--from", "1,2", "--to", "3,4"}, 2, "usage"},
        {{iMap.OsPath(), "--from", "1,2"}, 2, "usage"},
        {{iMap.OsPath(), "--nodes", "1,2", "--mode", "6"}, 2, "bad value"},
        {{iMap.OsPath(), "--nodes", "1,2", "--colour", "3"}, 2, "unknown option --colour"},
        {{iMap.OsPath(), "--nodes", "1,2", "--bogus"}, 2, "unknown option --bogus"},  // not "needs a value"
        {{iMap.OsPath(), "--nodes", "1,2", "--mode"}, 2, "--mode needs a value"},
        {{iMap.OsPath() + "/nothing", "--nodes", "1,2"}, 2, "cannot open the map"},
        {{iMap.OsPath(), "--nodes", "0,99999"}, 2, "no node 99999"},
        {{iMap.OsPath(), "--nodes", Nodes("wn")}, 1, "guidance:"},  // not joined by a line
        {{iMap.OsPath(), "--nodes", Nodes("wce"), "--arms", "2"}, 2, "--arms takes a route node from 1 to 1"},
        {{iMap.OsPath(), "--nodes", Nodes("w")}, 1, "guidance:"},
    };
    for (const auto& c : KCases) {
        const TRun r = RunTool(c.iArgs);
        EXPECT_EQ(r.iExit, c.iExit) << c.iMessage << "\n" << r.iErr;
        EXPECT_NE(r.iErr.find(c.iMessage), std::string::npos) << r.iErr;
    }
}

}  // namespace
