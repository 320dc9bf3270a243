// Ferries and countries in compiled maps: ferry lines between road networks
// (drawn and from OpenStreetMap data, with the crossings closed to cars left
// out), and places divided into the country sections of the city table, read
// back through the map database and the name search.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "DataCore/Database/records/CityTable.h"
#include "DataCore/Database/records/Lines.h"
#include "search/NameFinder.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tests/support/Harness.h"
#include "tools/mapc/OsmCompiler.h"
#include "tools/mapwriter/CityTableWriter.h"
#include "tools/mapwriter/OsmTags.h"

namespace {

// The lines of a node, by the node at their other end.
std::map<int32_t, TLineRec> LinesAt(CData& aData, int32_t aNode) {
    std::map<int32_t, TLineRec> out;
    TNodeRec node;
    if (!aData.ReadNode(aNode, &node)) return out;
    TLineRec lines[KMaxNodeLines];
    const int32_t count = aData.ReadNodeLines(node, ELineReadPlain, lines, KMaxNodeLines);
    for (int32_t i = 0; i < count; ++i) out[lines[i].iTo] = lines[i];
    return out;
}

std::string NameOf(CData& aData, int32_t aId) {
    if (aId < 0) return std::string();
    Tbuf<256> text;
    int32_t language = -1;
    if (aData.ReadNameText(aData.IsNameGroup(aId) ? aData.ResolveNameGroup(aId, -1) : aId, text, &language) != 0)
        return "(unreadable)";
    return test::Utf8(text);
}

// The speed a travel time gives over a length, as the builder rounds it.
int32_t SpeedOf(int64_t aMetres, int32_t aSeconds) { return int32_t((aMetres * 36 + aSeconds * 5) / (aSeconds * 10)); }

TEST(Ferries, DrawnFerryJoinsTwoRoadNetworks) {
    // Two networks: a-b on the west shore, c-d and c-e on the east shore; the
    // ferry crosses from b to c over a shape point x; a car train runs d-f.
    test::TFixtureMapData map(R"(
        a---b           c---d-------f
             .         .|
              ....x....  e
    )",
                              "ab residential name=Quay Road\n"
                              "bxc ferry name=Harbour Ferry ref=F1 duration=0:25\n"
                              "cd residential\n"
                              "ce residential\n"
                              "df route=shuttle_train name=Car Train\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CData& data = map.Data();
    EXPECT_EQ(map.NodeId('x'), -1);  // a shape point of the crossing

    // Both ends of the ferry are the road nodes: its terminals join the roads.
    const auto atB = LinesAt(data, map.NodeId('b')), atC = LinesAt(data, map.NodeId('c'));
    EXPECT_EQ(atB.size(), 2u);
    EXPECT_EQ(atC.size(), 3u);
    ASSERT_TRUE(atB.count(map.NodeId('c')));
    ASSERT_TRUE(atC.count(map.NodeId('b')));
    for (const TLineRec* ferry : {&atB.at(map.NodeId('c')), &atC.at(map.NodeId('b'))}) {
        EXPECT_EQ(ferry->iClass, 0x29);  // class 9, form 2: no motorway exit to pay when leaving it
        EXPECT_EQ(ferry->iLevel, 1);  // with the secondary roads
        EXPECT_EQ(ferry->iSector, 0);
        EXPECT_TRUE(CData::IsLineTwoWay(ferry->iFlags));
    }
    const auto& pts = map.Map().iPoints;
    auto distance = [&](char aFrom, char aTo) {
        return test::HaversineMetres(TPoint(pts.at(aFrom).first, pts.at(aFrom).second),
                                     TPoint(pts.at(aTo).first, pts.at(aTo).second));
    };
    TLineRec ferry = map.Line('c', 'b');
    const double length = distance('b', 'x') + distance('x', 'c');
    EXPECT_NEAR(ferry.iLength, length, 1);
    EXPECT_EQ(ferry.iSpeed[0], SpeedOf(ferry.iLength, 25 * 60));  // length / duration
    EXPECT_EQ(map.LineName(map.Line('b', 'c')), "Harbour Ferry");
    EXPECT_EQ(map.LineName(map.Line('c', 'b')), "Harbour Ferry");
    EXPECT_EQ(map.LineName(map.Line('a', 'b')), "Quay Road");

    // The car train: class 10 at the system's default speed of the class.
    const TLineRec train = map.Line('d', 'f');
    ASSERT_GE(train.iFrom, 0);
    EXPECT_EQ(train.iClass & 0xF, 10);
    EXPECT_EQ(train.iSpeed[0], 80);
    EXPECT_EQ(map.Line('c', 'd').iClass & 0xF, 6);
}

TEST(Ferries, DrawnFerryTagsAndRefusals) {
    struct TCase {
        const char* iWays;
        int32_t iClass;  // of the line a-b; -1: the drawing is refused
        int32_t iSpeed;
    };
    const TCase cases[] = {
        {"ab route=ferry", 9, 30},                    // no duration: the class's speed
        {"ab ferry duration=bad", 9, 30},
        {"ab ferry motorcar=yes access=no", 9, 30},   // the most specific key decides
        {"ab ferry oneway", 9, 30},
        {"ab ferry motor_vehicle=no", -1, 0},         // passengers only: no road for cars
        {"ab ferry motorcar=private", -1, 0},
        {"ab ferry foot=yes access=no", -1, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iWays);
        test::TFixtureMapData map("a   b", c.iWays);
        if (c.iClass < 0) {
            EXPECT_FALSE(map.IsOpen());
            EXPECT_NE(map.Error().find("not a road"), std::string::npos) << map.Error();
            continue;
        }
        ASSERT_TRUE(map.IsOpen()) << map.Error();
        const TLineRec line = map.Line('a', 'b');
        EXPECT_EQ(line.iClass & 0xF, c.iClass);
        EXPECT_EQ(line.iSpeed[0], c.iSpeed);
        EXPECT_EQ(CData::IsLineTwoWay(line.iFlags), std::string(c.iWays).find("oneway") == std::string::npos);
    }
}

TEST(Ferries, DurationTexts) {
    const std::pair<const char*, int32_t> cases[] = {
        {"45", 2700},      {"1:30", 5400},       {"01:30:15", 5415}, {"PT1H30M", 5400}, {"PT45S", 45},
        {"P1DT1H", 90000}, {" 0:05", 300},       {"0:00", 0},        {"1:75", 0},       {"1:30:99", 0},
        {"PT", 0},         {"P1H", 0},           {"ca. 30", 0},      {"30 min", 0},     {"", 0},
        {"1:2:3:4", 0},    {"99999999999", 0},   {"PT45", 0},        {"PT1H30", 0},
    };
    for (const auto& [text, seconds] : cases) EXPECT_EQ(mapwriter::ParseDuration(text), seconds) << text;
    EXPECT_EQ(mapwriter::ParseDuration(nullptr), 0);
}

// OpenStreetMap data written as XML; nodes at map-unit positions.
class TOsmXml {
public:
    TOsmXml() { iOut << "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n"; }
    // The extract's box (before any node).
    void Bounds(int32_t aX1, int32_t aY1, int32_t aX2, int32_t aY2) {
        iOut << " <bounds minlat='" << aY1 / 100000.0 << "' minlon='" << aX1 / 100000.0 << "' maxlat='"
             << aY2 / 100000.0 << "' maxlon='" << aX2 / 100000.0 << "'/>\n";
    }
    void Node(int64_t aId, int32_t aX, int32_t aY, const std::string& aTags = "") {
        iOut << " <node id='" << aId << "' lat='" << aY / 100000.0 << "' lon='" << aX / 100000.0 << "'>" << Tags(aTags)
             << "</node>\n";
    }
    void Way(int64_t aId, const std::vector<int64_t>& aNodes, const std::string& aTags = "") {
        iOut << " <way id='" << aId << "'>";
        for (int64_t n : aNodes) iOut << "<nd ref='" << n << "'/>";
        iOut << Tags(aTags) << "</way>\n";
    }
    void Relation(int64_t aId, const std::vector<std::pair<int64_t, const char*>>& aWays, const std::string& aTags,
                  const std::vector<std::pair<int64_t, const char*>>& aNodes = {}) {
        iOut << " <relation id='" << aId << "'>";
        for (const auto& [way, role] : aWays) iOut << "<member type='way' ref='" << way << "' role='" << role << "'/>";
        for (const auto& [node, role] : aNodes)
            iOut << "<member type='node' ref='" << node << "' role='" << role << "'/>";
        iOut << Tags(aTags) << "</relation>\n";
    }
    std::string Text() const { return iOut.str() + "</osm>\n"; }

private:
    // "k=v;k=v" as tag elements.
    static std::string Tags(const std::string& aTags) {
        std::string out;
        std::istringstream in(aTags);
        for (std::string pair; std::getline(in, pair, ';');) {
            const size_t eq = pair.find('=');
            out += "<tag k='" + pair.substr(0, eq) + "' v='" + pair.substr(eq + 1) + "'/>";
        }
        return out;
    }
    std::ostringstream iOut;
};

class CompiledOsm : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(iPool.Init(), 0); }
    void TearDown() override { iData.CloseMap(); }
    // Compiles the XML and opens the map.
    void Compile(const TOsmXml& aXml, const std::string& aCountry = "XXX") {
        test::WriteBytes(iRoot.Os("in.osm"), aXml.Text());
        mapc::TCompileOptions options;
        options.iInput = iRoot.Os("in.osm");
        options.iOutput = iRoot.Os("map");
        options.iCountry = aCountry;
        options.iLanguage = "FRE";
        std::string error;
        ASSERT_TRUE(mapc::CompileOsm(options, iReport, error)) << error;
        ASSERT_EQ(iData.Open(Tbuf<512>((options.iOutput + "/").c_str()), 300, 1, 1, Tbuf<8>("")), 0);
        for (int32_t n = 0; n < int32_t(iData.NodeCount()); ++n) {
            TNodeRec node;
            ASSERT_NE(iData.ReadNode(n, &node), nullptr);
            iNodeAt[{node.iX, node.iY}] = n;
        }
    }
    int32_t NodeAt(int32_t aX, int32_t aY) {
        auto it = iNodeAt.find({aX, aY});
        return it == iNodeAt.end() ? -1 : it->second;
    }

    test::ScopedFreeMemory iFree{64 << 20};
    test::TTempFolder iRoot;
    CMemBlockPool iPool;
    CData iData{nullptr, &iPool, nullptr, 0};
    mapc::TCompileReport iReport;
    std::map<std::pair<int32_t, int32_t>, int32_t> iNodeAt;
};

// A car ferry joins two roads; crossings closed to cars, on the way or on
// its route relation, are left out; a relation's tags name a bare member way.
TEST_F(CompiledOsm, FerriesAndPassengerCrossings) {
    TOsmXml xml;
    xml.Node(1, 742000, 4373000);
    xml.Node(2, 742500, 4373000);
    xml.Node(3, 744000, 4373000);
    xml.Node(4, 744500, 4373000);
    xml.Node(5, 743250, 4372800);
    for (int64_t n = 6; n <= 9; ++n) xml.Node(n, 743000 + int32_t(n) * 100, 4374000);
    xml.Way(20, {1, 2}, "highway=residential");
    xml.Way(21, {3, 4}, "highway=tertiary");
    xml.Way(30, {2, 5, 3}, "route=ferry;name=Bac du Port;duration=PT20M;foot=yes;bicycle=yes");
    xml.Way(31, {1, 6}, "route=ferry;motor_vehicle=no;foot=yes");   // passengers only
    xml.Way(32, {4, 7}, "route=ferry;name=Bateau Bus");              // closed to cars by its relation
    xml.Way(33, {4, 8}, "route=ferry;foot=yes;motorcar=no");
    xml.Way(34, {1, 3});                                              // tagged on its relation only
    xml.Way(35, {2, 9}, "railway=rail");                             // a railway carries no cars
    xml.Relation(40, {{32, ""}}, "type=route;route=ferry;motor_vehicle=no;name=Bateau Bus");
    xml.Relation(41, {{34, ""}}, "type=route;route=ferry;name=Traversee;duration=1:00");
    Compile(xml);
    EXPECT_EQ(iReport.iRoadWays, 2);
    EXPECT_EQ(iReport.iFerryWays, 2);
    EXPECT_EQ(iData.NodeCount(), 4u);  // the four road ends; no terminal of a left-out crossing

    const int32_t n1 = NodeAt(742000, 4373000), n2 = NodeAt(742500, 4373000), n3 = NodeAt(744000, 4373000);
    ASSERT_GE(n1, 0);
    ASSERT_GE(n2, 0);
    ASSERT_GE(n3, 0);
    const auto at2 = LinesAt(iData, n2), at3 = LinesAt(iData, n3), at1 = LinesAt(iData, n1);
    ASSERT_TRUE(at2.count(n3));
    ASSERT_TRUE(at1.count(n3));
    TLineRec ferry = at2.at(n3);
    EXPECT_EQ(ferry.iClass & 0xF, 9);
    const double length = test::HaversineMetres(TPoint(742500, 4373000), TPoint(743250, 4372800)) +
                          test::HaversineMetres(TPoint(743250, 4372800), TPoint(744000, 4373000));
    EXPECT_NEAR(ferry.iLength, length, 1);
    EXPECT_EQ(ferry.iSpeed[0], SpeedOf(ferry.iLength, 20 * 60));
    TLineRec other = at1.at(n3);
    EXPECT_EQ(other.iClass & 0xF, 9);
    EXPECT_EQ(other.iSpeed[0], SpeedOf(other.iLength, 3600));
    // Names are stored at the higher-numbered node.
    auto name = [&](int32_t aA, int32_t aB) {
        TLineRec line = LinesAt(iData, std::max(aA, aB)).at(std::min(aA, aB));
        return NameOf(iData, iData.GetLineNameId(line));
    };
    EXPECT_EQ(name(n2, n3), "Bac du Port");
    EXPECT_EQ(name(n1, n3), "Traversee");
    EXPECT_EQ(at3.size(), 3u);  // the road, both ferries
}

// Places go to the country whose boundary holds them; a boundary cut by the
// extract's border and left open inside it, and places outside every
// boundary, fall to --country; a
// boundary without a three-letter code takes --country's code and shares its
// section.
TEST_F(CompiledOsm, PlacesInCountrySections) {
    TOsmXml xml;
    // Two countries side by side sharing the border way 101: A (west) of
    // two ways, B (east) of one more.
    xml.Node(1, 743000, 4373000);
    xml.Node(2, 743000, 4374000);
    xml.Node(3, 742000, 4374000);
    xml.Node(4, 742000, 4373000);
    xml.Node(5, 744000, 4374000);
    xml.Node(6, 744000, 4373000);
    xml.Way(101, {1, 2});
    xml.Way(102, {2, 3, 4, 1});
    xml.Way(103, {2, 5, 6, 1});
    // C: a country cut by the extract (way 199 is missing). D: a square
    // that only gives a two-letter code.
    xml.Node(7, 745000, 4373000);
    xml.Node(8, 746000, 4373000);
    xml.Node(9, 746000, 4374000);
    xml.Way(104, {7, 8, 9});
    xml.Node(14, 749000, 4380000);  // stretches the box: C's end at 9 lies far inside it
    xml.Node(10, 747000, 4373000);
    xml.Node(11, 748000, 4373000);
    xml.Node(12, 748000, 4374000);
    xml.Node(13, 747000, 4374000);
    xml.Way(105, {10, 11, 12, 13, 10});
    const std::string country = "type=boundary;boundary=administrative;admin_level=2;";
    xml.Relation(201, {{101, "outer"}, {102, "outer"}}, country + "ISO3166-1:alpha3=FRA;name=France;name:it=Francia");
    xml.Relation(202, {{101, "outer"}, {103, "outer"}}, country + "ISO3166-1:alpha3=ITA;name:fr=Italie");
    xml.Relation(203, {{104, "outer"}, {199, "outer"}}, country + "ISO3166-1:alpha3=CHE;name=Suisse");
    xml.Relation(204, {{105, "outer"}}, country + "ISO3166-1=MC;name=Monaco");
    xml.Relation(205, {{105, "outer"}}, "type=boundary;boundary=administrative;admin_level=4;name=Region");
    // The places, in input order. The district lies nearer to Borgo (in B)
    // than to Aville, but belongs to Aville, its own country's town.
    xml.Node(50, 742200, 4373500, "place=town;name=Aville");
    xml.Node(51, 743300, 4373500, "place=town;name=Borgo");
    xml.Node(52, 742900, 4373500, "place=suburb;name=Quartier");
    xml.Node(53, 745800, 4373500, "place=village;name=Cut");
    xml.Node(54, 747500, 4373500, "place=village;name=Mc");
    xml.Node(55, 749000, 4373500, "place=village;name=Outside");
    xml.Node(56, 742100, 4373100, "place=village;name=Bvillage");  // in A despite the name
    xml.Node(57, 743900, 4373900, "place=hamlet;name=Corner");
    xml.Way(300, {50, 51}, "highway=primary");
    Compile(xml, "MCO");
    EXPECT_EQ(iReport.iCountries, 3);  // A, B and D; C does not assemble
    EXPECT_EQ(iReport.iCutCountries, 0);
    EXPECT_EQ(iReport.iOpenCountries, 1);  // C

    CCityTable& table = iData.CityTable();
    ASSERT_EQ(table.CityCount(), 8);
    ASSERT_EQ(table.SectionCount(), 3);
    // Sections: the default first, then the countries; they cover the
    // cities in order.
    std::map<std::string, int32_t> sectionOf;
    int32_t next = 0;
    for (int32_t s = 0; s < table.SectionCount(); ++s) {
        const TCountrySection* section = table.Section(s);
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(section->iFirstCity, next);
        next += section->iCityCount;
        sectionOf[section->iCode] = s;
        EXPECT_EQ(section->iLanguage, 18) << section->iCode;  // --language FRE
    }
    EXPECT_EQ(next, 8);
    ASSERT_EQ(sectionOf.size(), 3u);
    EXPECT_EQ(sectionOf.at("MCO"), 0);
    EXPECT_EQ(NameOf(iData, table.Section(sectionOf.at("FRA"))->iName), "France");
    EXPECT_EQ(NameOf(iData, table.Section(sectionOf.at("ITA"))->iName), "Italie");
    EXPECT_EQ(NameOf(iData, table.Section(0)->iName), "Monaco");  // from the boundary that shares the code

    const std::map<std::string, std::string> expected = {
        {"Aville", "FRA"}, {"Quartier", "FRA"}, {"Bvillage", "FRA"}, {"Borgo", "ITA"},
        {"Corner", "ITA"},  {"Cut", "MCO"},     {"Mc", "MCO"},       {"Outside", "MCO"}};
    std::map<std::string, int32_t> cityOf;
    for (int32_t c = 0; c < table.CityCount(); ++c) {
        int32_t record[ECityWords];
        ASSERT_EQ(table.ReadCity(c, record), 0);
        const std::string name = NameOf(iData, record[ECityName]);
        cityOf[name] = c;
        ASSERT_TRUE(expected.count(name)) << name;
        EXPECT_EQ(record[ECitySection], sectionOf.at(expected.at(name))) << name;
        EXPECT_EQ(table.FindSectionOfId(c), record[ECitySection]) << name;
        EXPECT_GE(table.ReadCityNode(c), 0) << name;
    }
    ASSERT_EQ(cityOf.size(), 8u);
    // Input order within a section; the district's parent in its own country.
    EXPECT_LT(cityOf["Aville"], cityOf["Quartier"]);
    EXPECT_LT(cityOf["Quartier"], cityOf["Bvillage"]);
    int32_t record[ECityWords];
    ASSERT_EQ(table.ReadCity(cityOf["Quartier"], record), 0);
    EXPECT_EQ(record[ECityParent], cityOf["Aville"]);
    EXPECT_EQ(record[ECityFlags], 0);

    // The name search finds the cities of every country, and only within
    // their own section when asked for one.
    for (const char* place : {"Aville", "Borgo", "Outside", "Corner"}) {
        SCOPED_TRACE(place);
        CNameFinder finder(&iData);
        TPoint point;
        int32_t node = -1;
        ASSERT_EQ(finder.FindPlace(Tbuf<32>(place), 0, -1, 0, 0, &point, &node), 1);
        EXPECT_EQ(finder.FoundCity(), cityOf[place]);
        EXPECT_EQ(node, table.ReadCityNode(cityOf[place]));
        TNodeRec centre;
        ASSERT_NE(iData.ReadNode(node, &centre), nullptr);
        EXPECT_EQ(TPoint(centre.iX, centre.iY), point);
    }
    CNameFinder finder(&iData);
    EXPECT_EQ(finder.FindPlace(Tbuf<32>("Borgo"), 0, -1, 0, 0, nullptr, nullptr, sectionOf.at("ITA")), 1);
    EXPECT_EQ(finder.FindPlace(Tbuf<32>("Borgo"), 0, -1, 0, 0, nullptr, nullptr, sectionOf.at("FRA")), 0);
}

// Two neighbours whose boundaries the extract's box cuts: each becomes the
// part of the box on its side of their shared border, the side its capital
// lies on; a third boundary that stops inside the box is left open.
TEST_F(CompiledOsm, CountriesCutByTheBorder) {
    TOsmXml xml;
    xml.Bounds(742000, 4372000, 746000, 4376000);
    // The shared border runs north to south with a bend to the east at 3;
    // nodes 91 and 92 lie beyond the box and are missing, and so are the
    // ways 102 and 103 that close each country outside it.
    xml.Node(2, 744000, 4375500);  // 500 below the top edge
    xml.Node(3, 744300, 4374000);
    xml.Node(4, 744000, 4372500);
    xml.Way(101, {91, 2, 3, 4, 92});
    // C: cut at the top, ends in the middle of the box.
    xml.Node(5, 745500, 4375600);
    xml.Node(6, 745200, 4374600);
    xml.Way(104, {93, 5, 6});
    xml.Node(50, 743000, 4374200, "place=city;name=Westville");
    xml.Node(51, 745000, 4374200, "place=town;name=Eastburg");
    xml.Node(52, 744200, 4374100, "place=village;name=Bend");         // east of the line 2-4, west of the bend
    xml.Node(53, 744100, 4375900, "place=village;name=Northend");     // east of the border carried to the edge
    xml.Node(54, 743900, 4372100, "place=hamlet;name=Southwest");
    xml.Node(55, 745700, 4375000, "place=hamlet;name=Openside");      // beside C's open boundary
    xml.Way(300, {50, 51}, "highway=primary");
    const std::string country = "type=boundary;boundary=administrative;admin_level=2;";
    // The east's boundary lists the border way first: each side is told by
    // its capital, not by the order or direction of the ways.
    xml.Relation(201, {{102, "outer"}, {101, "outer"}}, country + "ISO3166-1:alpha3=FRA;name=France",
                 {{50, "admin_centre"}});
    xml.Relation(202, {{101, "outer"}, {103, "outer"}}, country + "ISO3166-1:alpha3=ITA;name=Italia",
                 {{51, "label"}});
    xml.Relation(203, {{104, "outer"}}, country + "ISO3166-1:alpha3=CHE;name=Suisse");
    Compile(xml, "MCO");
    EXPECT_EQ(iReport.iCountries, 2);
    EXPECT_EQ(iReport.iCutCountries, 2);
    EXPECT_EQ(iReport.iOpenCountries, 1);
    EXPECT_EQ(iReport.iMap.iFaces, 0);  // a country's area is no face

    // No place is left to the default country: its section is left out.
    CCityTable& table = iData.CityTable();
    ASSERT_EQ(table.SectionCount(), 2);
    ASSERT_EQ(table.CityCount(), 6);
    std::map<std::string, int32_t> sectionOf;
    for (int32_t s = 0; s < table.SectionCount(); ++s) sectionOf[table.Section(s)->iCode] = s;
    ASSERT_EQ(sectionOf.size(), 2u);
    ASSERT_TRUE(sectionOf.count("FRA") && sectionOf.count("ITA"));
    EXPECT_EQ(NameOf(iData, table.Section(sectionOf.at("FRA"))->iName), "France");
    EXPECT_EQ(NameOf(iData, table.Section(sectionOf.at("ITA"))->iName), "Italia");
    const std::map<std::string, std::string> expected = {{"Westville", "FRA"}, {"Bend", "FRA"},
                                                         {"Southwest", "FRA"}, {"Eastburg", "ITA"},
                                                         {"Northend", "ITA"},  {"Openside", "ITA"}};
    std::map<std::string, int32_t> cityOf;
    for (int32_t c = 0; c < table.CityCount(); ++c) {
        int32_t record[ECityWords];
        ASSERT_EQ(table.ReadCity(c, record), 0);
        const std::string name = NameOf(iData, record[ECityName]);
        cityOf[name] = c;
        ASSERT_TRUE(expected.count(name)) << name;
        EXPECT_EQ(record[ECitySection], sectionOf.at(expected.at(name))) << name;
    }
    ASSERT_EQ(cityOf.size(), 6u);
    for (const auto& [place, code] : std::map<std::string, std::string>{{"Westville", "FRA"}, {"Eastburg", "ITA"}}) {
        SCOPED_TRACE(place);
        CNameFinder finder(&iData);
        ASSERT_EQ(finder.FindPlace(Tbuf<32>(place.c_str()), 0, -1, 0, 0, nullptr, nullptr), 1);
        EXPECT_EQ(finder.FoundCity(), cityOf[place]);
        EXPECT_EQ(finder.FindPlace(Tbuf<32>(place.c_str()), 0, -1, 0, 0, nullptr, nullptr, sectionOf.at(code)), 1);
    }
}

// Streets and districts belong to a place of the municipality they lie in:
// a large city's radius reaches over the border into the next commune, but
// the street and the district there go with the village. A municipality the
// extract cuts and leaves open inside it gives nothing (its places keep the
// nearest-place rule).
TEST_F(CompiledOsm, StreetsAndDistrictsBelongToTheirMunicipality) {
    TOsmXml xml;
    // West and East share the border way 101 at x = 743000.
    xml.Node(1, 743000, 4373000);
    xml.Node(2, 743000, 4376000);
    xml.Node(3, 740000, 4376000);
    xml.Node(4, 740000, 4373000);
    xml.Node(5, 746000, 4376000);
    xml.Node(6, 746000, 4373000);
    xml.Way(101, {1, 2});
    xml.Way(102, {2, 3, 4, 1});
    xml.Way(103, {2, 5, 6, 1});
    // A third commune whose way 199 is missing: left open.
    xml.Node(7, 746000, 4377000);
    xml.Node(8, 748000, 4377000);
    xml.Way(104, {6, 7, 8});
    xml.Node(14, 752000, 4382000);  // stretches the box: the cut end at 8 lies far inside it
    const std::string commune = "type=boundary;boundary=administrative;admin_level=8;name=";
    xml.Relation(201, {{101, "outer"}, {102, "outer"}}, commune + "Grandeville");
    xml.Relation(202, {{101, "outer"}, {103, "outer"}}, commune + "Petitbourg");
    xml.Relation(203, {{104, "outer"}, {199, "outer"}}, commune + "Coupee");
    xml.Node(50, 741000, 4374500, "place=city;capital=yes;name=Grandeville");
    xml.Node(51, 745500, 4374500, "place=village;name=Petitbourg");
    // Nearer to Grandeville in the places' own sizes, but in Petitbourg.
    xml.Node(52, 743300, 4374500, "place=suburb;name=Lisiere");
    xml.Node(10, 743200, 4374000);
    xml.Node(11, 743400, 4374000);
    xml.Node(12, 741500, 4374000);
    xml.Node(13, 741700, 4374000);
    xml.Way(301, {10, 11}, "highway=residential;name=Rue de la Frontiere");
    xml.Way(302, {12, 13}, "highway=residential;name=Avenue du Couchant");
    xml.Way(303, {11, 13}, "highway=primary");
    Compile(xml);
    EXPECT_EQ(iReport.iMunicipalities, 2);
    EXPECT_EQ(iReport.iOpenMunicipalities, 1);

    CCityTable& table = iData.CityTable();
    std::map<std::string, int32_t> cityOf;
    for (int32_t c = 0; c < table.CityCount(); ++c) {
        int32_t record[ECityWords];
        ASSERT_EQ(table.ReadCity(c, record), 0);
        cityOf[NameOf(iData, record[ECityName])] = c;
    }
    ASSERT_EQ(cityOf.size(), 3u);
    int32_t record[ECityWords];
    ASSERT_EQ(table.ReadCity(cityOf.at("Lisiere"), record), 0);
    EXPECT_EQ(record[ECityParent], cityOf.at("Petitbourg"));

    // Each street is found in its own town only (the district's streets
    // with its town's).
    auto found = [&](const char* aStreet, const char* aCity) {
        CNameFinder finder(&iData);
        EXPECT_EQ(finder.StartStreetSearch(Tbuf<64>(aStreet), cityOf.at(aCity)), 0);
        finder.Finish();
        return finder.ResultCount() > 0;
    };
    EXPECT_TRUE(found("Frontiere", "Petitbourg"));
    EXPECT_FALSE(found("Frontiere", "Grandeville"));
    EXPECT_TRUE(found("Couchant", "Grandeville"));
    EXPECT_FALSE(found("Couchant", "Petitbourg"));
}

TEST(Countries, DrawnCountriesWithoutDefaultPlaces) {
    // Two countries drawn as outlines; every place lies in one of them, so
    // the default country gets no section.
    test::TFixtureMapData map(R"(
        A     B     C
         x   y z
        D     E     F
        p           q
    )",
                              "ABEDA country ISO3166-1:alpha3=AUT name=Osterreich\n"
                              "BCFEB country ISO3166-1:alpha3=CHE\n"
                              "pq residential\n"
                              "x place=town name=Linz\n"
                              "y place=suburb name=Rand\n"   // nearer to Zug than to Linz
                              "z place=town name=Zug\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CCityTable& table = map.Data().CityTable();
    ASSERT_EQ(table.SectionCount(), 2);
    EXPECT_STREQ(table.Section(0)->iCode, "AUT");
    EXPECT_STREQ(table.Section(1)->iCode, "CHE");
    EXPECT_EQ(table.Section(0)->iCityCount, 2);
    EXPECT_EQ(table.Section(1)->iCityCount, 1);
    EXPECT_EQ(table.Section(1)->iName, -1);
    int32_t record[ECityWords];
    ASSERT_EQ(table.ReadCity(1, record), 0);
    EXPECT_EQ(NameOf(map.Data(), record[ECityName]), "Rand");
    EXPECT_EQ(record[ECityParent], 0);
    for (const char* place : {"Linz", "Zug"}) {
        CNameFinder finder(&map.Data());
        int32_t node = -1;
        EXPECT_EQ(finder.FindPlace(Tbuf<32>(place), 0, -1, 0, 0, nullptr, &node), 1) << place;
        EXPECT_EQ(node, map.NodeId(place[0] == 'L' ? 'x' : 'z')) << place;
    }
}

TEST(Countries, AreaHolds) {
    // A square with a square hole; points inside, in the hole, outside and
    // on the far side of a concave corner.
    const std::vector<std::vector<std::pair<int32_t, int32_t>>> area = {
        {{0, 0}, {100, 0}, {100, 100}, {50, 50}, {0, 100}},
        {{20, 10}, {40, 10}, {40, 30}, {20, 30}}};
    const struct {
        int32_t iX, iY;
        bool iInside;
    } cases[] = {{10, 5, true}, {30, 20, false}, {60, 20, true}, {50, 80, false}, {95, 90, true},
                 {-1, 50, false}, {101, 50, false}, {50, -5, false}};
    for (const auto& c : cases) EXPECT_EQ(mapwriter::AreaHolds(area, c.iX, c.iY), c.iInside) << c.iX << "," << c.iY;
    EXPECT_FALSE(mapwriter::AreaHolds({}, 0, 0));
}

} // namespace
