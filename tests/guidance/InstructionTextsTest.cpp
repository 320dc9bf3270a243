// The texts the instruction list shows: the road name of each instruction
// (the start's and the destination's titles at the two ends, the road the
// instruction leads onto between, unnamed roads and ferries by the
// language's texts), the exit texts of major roads and numbered motorway
// exits and the texts of motorway exits, each for the text kinds that
// have them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "guidance/InstructionList.h"
#include "search/NameFinder.h"
#include "tests/guidance/ChainMap.h"
#include "tests/guidance/GuidanceTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace instruction_texts_test {

namespace {

using test::Manoeuvre;
using test::StraightNodes;
using test::TNodeChain;

const TPoint KMonaco(742000, 4373500);
const TPoint KKansas(-9800000, 3900000);

// A text of a route node, freed by the route.
char* NodeText(const char* aText) {
    if (!aText) return nullptr;
    char* text = new char[std::strlen(aText) + 1];
    std::strcpy(text, aText);
    return text;
}

struct TNamedNode {
    uint8_t iClass;
    const char* iNumber;
    const char* iName;
};

class InstructionTexts : public testing::Test {
protected:
    InstructionTexts() : iMap("\n a b\n", "ab residential\n") {}
    void SetUp() override {
        ASSERT_TRUE(iMap.IsOpen()) << iMap.Error();
        InstallRoadNumberParser();
    }
    // A straight route through the nodes (the road of node n leaves it),
    // with the titles of its two ends and the instructions between.
    void Build(const TPoint& aWhere, const std::vector<TNamedNode>& aNodes, const std::vector<TInstruction>& aMiddle,
               const std::string& aDeparture, const std::string& aDestination) {
        std::vector<TRouteNodeInfo> nodes = StraightNodes(int32_t(aNodes.size()), aWhere, 100);
        for (size_t k = 0; k < aNodes.size(); ++k) {
            nodes[k].iClass = aNodes[k].iClass;
            nodes[k].iRoadNumber = NodeText(aNodes[k].iNumber);
            nodes[k].iStreetName = NodeText(aNodes[k].iName);
        }
        iRoute.SetNodes(nodes);
        iRoute.SetPlaceTitles(aDeparture, aDestination);
        iChainMap = std::make_unique<test::TChainMap>(iMap.Data(), iRoute);
        test::BuildList(iList, iRoute, *iChainMap, aMiddle);
    }
    struct TSpecialCase {
        int32_t iIndex;
        int32_t iResult;
        const char* iNumber;
        const char* iText;
    };
    void ExpectSpecialTexts(const std::vector<TSpecialCase>& aCases) {
        for (const TSpecialCase& c : aCases) {
            std::string number = "x", text = "x";
            EXPECT_EQ(iList.GetSpecialText(c.iIndex, text, number), c.iResult) << "instruction " << c.iIndex;
            EXPECT_EQ(number, c.iNumber) << "instruction " << c.iIndex;
            EXPECT_EQ(text, c.iText) << "instruction " << c.iIndex;
        }
    }
    test::TFixtureMapData iMap;
    TNodeChain iRoute;
    std::unique_ptr<test::TChainMap> iChainMap;
    CInstructions iList;
};

// Nodes 0 to 9 of the Monaco route and what leads onto them.
const std::vector<TNamedNode> KMonacoNodes = {
    {0x00, "A8", "La Provençale"},      // 0: motorway (the departure instruction's road)
    {0x26, nullptr, "Rue Grimaldi"},    // 1: plain road
    {0x23, "D6007", "Moyenne Corniche"},  // 2: class 3 single carriageway, numbered
    {0x23, nullptr, nullptr},           // 3: unnamed major road
    {0x29, nullptr, nullptr},           // 4: unnamed ferry
    {0x46, nullptr, "12 Monaco"},       // 5: motorway exit ramp
    {0x46, "A500", "Bretelle de Monaco"},  // 6: numbered exit ramp
    {0x46, nullptr, nullptr},           // 7: unnamed exit ramp
    {0x26, nullptr, "Boulevard du Larvotto"},  // 8
    {0x26, nullptr, "Boulevard du Larvotto"},  // 9: the destination's node
};

const std::vector<TInstruction> KMonacoManoeuvres = {
    Manoeuvre(5, 1, 1), Manoeuvre(9, 2, 2), Manoeuvre(5, 3, 3), Manoeuvre(27, 4, 4),
    Manoeuvre(14, 5, 5), Manoeuvre(17, 6, 6), Manoeuvre(15, 7, 7), Manoeuvre(4, 8, 8),
};

TEST_F(InstructionTexts, RoadNamesFromTheEndsTitlesAndTheRoadsBetween) {
    Build(KMonaco, KMonacoNodes, KMonacoManoeuvres, "Stade Louis II", "M6007 Moyenne Corniche");
    ASSERT_EQ(iList.Count(), 10);
    iList.BuildDepartureInstruction(TPoint(KMonaco.x, KMonaco.y - 100), KMonaco);
    const struct {
        int32_t iIndex;
        const char* iWithTexts;     // with the language's unnamed texts
        const char* iWithoutTexts;  // before a language gave them
    } KCases[] = {
        {-1, "A 8 La Provençale", "A 8 La Provençale"},  // the departure: the route's first road
        {0, "Stade Louis II", "Stade Louis II"},         // the start: the departure's title
        {1, "Rue Grimaldi", "Rue Grimaldi"},
        {2, "D 6007 Moyenne Corniche", "D 6007 Moyenne Corniche"},  // numbers first, as the region writes them
        {3, "Unnamed road", "undefined"},
        {4, "Ferry", "undefined"},
        {5, "12 Monaco", "12 Monaco"},
        {6, "A 500 Bretelle de Monaco", "A 500 Bretelle de Monaco"},
        {8, "Boulevard du Larvotto", "Boulevard du Larvotto"},
        {9, "M6007 Moyenne Corniche", "M6007 Moyenne Corniche"},  // the arrival: the destination's title as given
        {10, "", ""},                                              // beyond the list
        {-2, "", ""},
    };
    for (const bool texts : {false, true}) {
        if (texts) iList.SetUnnamedTexts("Unnamed road", "Ferry");
        for (const auto& c : KCases) {
            std::string name = "not emptied";
            EXPECT_EQ(iList.GetRoadName(c.iIndex, name), 0);
            EXPECT_EQ(name, texts ? c.iWithTexts : c.iWithoutTexts) << "instruction " << c.iIndex;
        }
    }
    // A route whose ends have no titles: empty names there, the roads still named.
    iRoute.SetPlaceTitles("", "");
    std::string name;
    iList.GetRoadName(0, name);
    EXPECT_EQ(name, "");
    iList.GetRoadName(9, name);
    EXPECT_EQ(name, "");
    iList.GetRoadName(1, name);
    EXPECT_EQ(name, "Rue Grimaldi");
    // Texts withdrawn read "undefined" again; a list without a route names nothing.
    iList.SetUnnamedTexts(nullptr, nullptr);
    iList.GetRoadName(3, name);
    EXPECT_EQ(name, "undefined");
    CInstructions empty;
    name = "x";
    EXPECT_EQ(empty.GetRoadName(0, name), 0);
    EXPECT_EQ(name, "");
}

TEST_F(InstructionTexts, ExitTextsOnlyForMajorRoadsAndNumberedExits) {
    Build(KMonaco, KMonacoNodes, KMonacoManoeuvres, "Stade Louis II", "M6007 Moyenne Corniche");
    iList.SetUnnamedTexts("Unnamed road", "Ferry");
    iList.BuildDepartureInstruction(TPoint(KMonaco.x, KMonaco.y - 100), KMonaco);
    const struct {
        int32_t iIndex;
        int32_t iKind, iResult;
        const char* iNumber;
        const char* iName;  // "keep": the outputs are left as they were
    } KCases[] = {
        {2, ETextMajorRoad, 1, "D 6007", "Moyenne Corniche"},
        {3, ETextMajorRoad, 0, "", "Unnamed road"},           // an unnamed road by its text
        {6, ETextMotorwayExitNumber, 1, "A 500", "Bretelle de Monaco"},
        {-1, ETextMajorRoad, 1, "M 6007", "M6007 Moyenne Corniche"},  // the destination's title
        {1, ETextRoad, 0, "keep", "keep"},
        {5, ETextMotorwayExit, 0, "keep", "keep"},
        {0, ETextDeparture, 0, "keep", "keep"},
        {9, ETextArrival, 0, "keep", "keep"},
        {10, ETextRoad, 0, "keep", "keep"},
    };
    for (const auto& c : KCases) {
        EXPECT_EQ(iList.GetTextKind(c.iIndex), c.iKind) << "instruction " << c.iIndex;
        std::string number = "keep", name = "keep";
        EXPECT_EQ(iList.GetExitText(c.iIndex, number, &name), c.iResult) << "instruction " << c.iIndex;
        EXPECT_EQ(number, c.iNumber) << "instruction " << c.iIndex;
        EXPECT_EQ(name, c.iName) << "instruction " << c.iIndex;
        // Without a name output only the number is given.
        number = "keep";
        EXPECT_EQ(iList.GetExitText(c.iIndex, number, nullptr), c.iResult);
        EXPECT_EQ(number, c.iNumber) << "instruction " << c.iIndex;
    }
}

TEST_F(InstructionTexts, SpecialTextsOfMotorwayExits) {
    Build(KMonaco, KMonacoNodes, KMonacoManoeuvres, "Stade Louis II", "M6007 Moyenne Corniche");
    iList.SetUnnamedTexts("Unnamed road", "Ferry");
    ExpectSpecialTexts({
        {5, 1, "12", "Monaco"},          // the exit number leads the name
        {7, 0, "", "Unnamed road"},      // an unnamed exit ramp
        {6, 0, "", ""},                  // a numbered exit (kind 5) has exit texts instead
        {2, 0, "", ""},                  // a major road
        {0, 0, "", ""},
        {9, 0, "", ""},
    });
}

TEST_F(InstructionTexts, SpecialTextsInTheUsaSplitByTheRegionsRoadNumbers) {
    Build(KKansas,
          {{0x00, "I70", nullptr}, {0x46, nullptr, "I 70 Topeka"}, {0x46, nullptr, "A"}, {0x06, nullptr, "Main"},
           {0x06, nullptr, "Main"}},
          {Manoeuvre(14, 1, 1), Manoeuvre(16, 2, 2)}, "", "");
    EXPECT_EQ(iList.GetRoadRegion(1), 2);
    ExpectSpecialTexts({
        {1, 1, "I-70", "Topeka"},
        {2, 0, "", "A"},  // a one-character name stays the text
    });
}

}  // namespace

}  // namespace instruction_texts_test
