// The where-am-I panel on the compiled Monaco map at real positions: the
// sentence names the street and its nearest crossing streets with their
// distances, checked against the OpenStreetMap extract the map was made
// from, read here on its own (the nearest named road to the position, the
// nodes where it, or a roundabout it runs into, meets other named roads).
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <regex>
#include <set>

#include "app/GameEnvironment.h"
#include "screens/panels/WhereAmIPanel.h"
#include "screens/panels/WhereAmIText.h"
#include "tests/guidance/OsmExtract.h"
#include "tests/screens/panels/PanelTestSupport.h"
#include "ui/framework/Gadget.h"

namespace {

using test::TOsmPoint;

const test::TExtract& Extract() {
    static const test::TExtract* extract = [] {
        auto* e = new test::TExtract;
        e->Read(NAV_DEMO_OSM);
        return e;
    }();
    return *extract;
}

// The street nearest a position in the extract, and the crossings of that
// street: every node of a way of its name that a way of another name also
// passes, with the other names.
struct TOsmPlace {
    std::string iStreet;
    double iStreetMetres = 1e9;
    struct TCrossing {
        std::string iName;
        double iMetres;
    };
    std::vector<TCrossing> iCrossings;  // nearest first
};

TOsmPlace OsmPlace(const TOsmPoint& aPosition) {
    const test::TExtract& e = Extract();
    TOsmPlace place;
    for (const test::TOsmWay& way : e.iWays) {
        if (way.iName.empty()) continue;
        for (size_t k = 1; k < way.iNodes.size(); ++k) {
            const double d = test::DistanceToSegment(aPosition, e.iPoints.at(way.iNodes[k - 1]), e.iPoints.at(way.iNodes[k]));
            if (d < place.iStreetMetres) {
                place.iStreetMetres = d;
                place.iStreet = way.iName;
            }
        }
    }
    // The street's nodes, with the roundabouts it runs into: a road leaving
    // a roundabout of the street crosses the street there.
    std::set<int64_t> nodes;
    std::set<size_t> roundabouts;
    for (const test::TOsmWay& way : e.iWays) {
        if (way.iName == place.iStreet) nodes.insert(way.iNodes.begin(), way.iNodes.end());
    }
    for (bool grown = true; grown;) {
        grown = false;
        for (size_t w = 0; w < e.iWays.size(); ++w) {
            if (!e.iWays[w].iRoundabout || roundabouts.count(w)) continue;
            for (int64_t node : e.iWays[w].iNodes) {
                if (!nodes.count(node)) continue;
                roundabouts.insert(w);
                nodes.insert(e.iWays[w].iNodes.begin(), e.iWays[w].iNodes.end());
                grown = true;
                break;
            }
        }
    }
    std::map<std::string, double> nearest;
    for (int64_t node : nodes) {
        for (const auto& [w, k] : e.iAt.at(node)) {
            const std::string& other = e.iWays[w].iName;
            if (other.empty() || other == place.iStreet || e.iWays[w].iRoundabout) continue;
            const double d = test::Metres(aPosition, e.iPoints.at(node));
            auto it = nearest.find(other);
            if (it == nearest.end() || d < it->second) nearest[other] = d;
        }
    }
    for (const auto& [name, metres] : nearest) place.iCrossings.push_back({name, metres});
    std::sort(place.iCrossings.begin(), place.iCrossings.end(),
              [](const TOsmPlace::TCrossing& a, const TOsmPlace::TCrossing& b) { return a.iMetres < b.iMetres; });
    return place;
}

// A position a third of the way along a segment in the middle of the named street.
TOsmPoint PointOnStreet(const std::string& aName, int32_t aSegment) {
    const test::TExtract& e = Extract();
    for (const test::TOsmWay& way : e.iWays) {
        if (way.iName != aName || int32_t(way.iNodes.size()) <= aSegment + 1) continue;
        const TOsmPoint a = e.iPoints.at(way.iNodes[size_t(aSegment)]);
        const TOsmPoint b = e.iPoints.at(way.iNodes[size_t(aSegment) + 1]);
        return {a.iLon + (b.iLon - a.iLon) / 3, a.iLat + (b.iLat - a.iLat) / 3};
    }
    return {};
}

class WhereAmIMonaco : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(iUi.iStarted);
        iUi.SetSettingsWord(812, 1);  // metric units
    }
    paneltest::TPanelUi iUi{320, 240, true};
};

TEST_F(WhereAmIMonaco, NamesTheStreetAndItsNearestCrossings) {
    struct TCase {
        const char* iStreet;
        int32_t iSegment;
    };
    for (const TCase& c : {TCase{"Boulevard Albert 1er", 1}, TCase{"Avenue Princesse Grace", 3},
                           TCase{"Boulevard des Moulins", 2}, TCase{"Rue Grimaldi", 1}}) {
        const TOsmPoint p = PointOnStreet(c.iStreet, c.iSegment);
        ASSERT_NE(p.iLon, 0) << c.iStreet;
        const TPoint position(int32_t(std::lround(p.iLon * 100000)), int32_t(std::lround(p.iLat * 100000)));
        CWhereAmIDescription description;
        ASSERT_EQ(description.Update(iUi.Environment(), position, 0, 0), 1) << c.iStreet;
        Tbuf<512> text;
        description.BuildDescription(iUi.Screen(), text);
        std::string sentence(size_t(text.Length()) * 3 + 1, '\0');
        text.ToUtf8(sentence.data(), int32_t(sentence.size()));
        sentence.resize(std::strlen(sentence.c_str()));
        // Names as the extract writes them ("Avenue du Port").
        const TOsmPlace osm = OsmPlace(p);
        std::string crossings;
        for (const auto& x : osm.iCrossings) crossings += x.iName + " " + std::to_string(int(x.iMetres)) + "; ";
        SCOPED_TRACE(sentence + " | extract: " + osm.iStreet + " | " + crossings);
        std::printf("where am I: %s\n  extract: %s | %s\n", sentence.c_str(), osm.iStreet.c_str(), crossings.c_str());
        EXPECT_EQ(osm.iStreet, c.iStreet);
        EXPECT_NE(sentence.find(c.iStreet), std::string::npos);
        ASSERT_FALSE(osm.iCrossings.empty());
        // The nearest crossing of the extract is named, at its distance.
        const TOsmPlace::TCrossing& nearest = osm.iCrossings.front();
        EXPECT_NE(sentence.find(nearest.iName), std::string::npos);
        const std::regex distance(std::regex_replace(nearest.iName, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                                  R"( \((\d+) m\))");
        std::smatch match;
        if (std::regex_search(sentence, match, distance)) {
            const int32_t said = std::stoi(match[1]);
            const int32_t expected = CWhereAmIDescription::RoundDistance(int32_t(std::lround(nearest.iMetres)));
            EXPECT_LE(std::abs(said - expected), 10) << said << " vs " << expected;
        }
    }
}

// The panel as the where-am-I screen shows it, its texts from a position
// on Boulevard Albert 1er.
TEST_F(WhereAmIMonaco, PanelOnTheMap) {
    const TOsmPoint p = PointOnStreet("Boulevard Albert 1er", 1);
    const TPoint position(int32_t(std::lround(p.iLon * 100000)), int32_t(std::lround(p.iLat * 100000)));
    CWhereAmIDescription description;
    ASSERT_EQ(description.Update(iUi.Environment(), position, 0, 0), 1);
    CWhereAmIPanelSettings settings;
    settings.iId = KPanelWhereAmI;
    settings.iStyle = 2;
    settings.iPlacement = EPanelTopRight;
    settings.iWidth = TPanelStyle::Of(2).PanelWidth();
    settings.iHeight = TPanelStyle::Of(2).GetPanelHeight(240);
    settings.iTitle.CopyZ(iUi.Screen().GetText(3681));
    settings.iTitleIcon = {425, 0};
    CWhereAmIPanelValues values;
    description.Fill(iUi.Screen(), iUi.Environment(), values);
    CWhereAmIPanel panel(&iUi.Environment());
    panel.SetSettings(&settings);
    panel.LayoutNow();
    panel.SetValues(&values);
    iUi.ClearScreen();
    panel.Draw(nullptr);
    std::string path;
    EXPECT_EQ(iUi.CompareWithGolden("where-am-i-monaco", path), 0) << path;
    const std::string text = paneltest::PanelText(panel, KPanelWhereAmI);
    EXPECT_TRUE(paneltest::MatchesGoldenText("where-am-i-monaco", text)) << text;
    EXPECT_NE(text.find("where_am_i_text=S=I am on Boulevard Albert 1er between Tunnel Rocher Palais (20 m) and "
                        "Avenue du Port (20 m).\n"),
              std::string::npos) << text;
    EXPECT_NE(text.find("where_am_i_latitude=S=N"), std::string::npos) << text;
}

}  // namespace
