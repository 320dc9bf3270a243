// The points of interest of the compiled demo map, checked against the
// OpenStreetMap extract it was compiled from, read here by osmium on its
// own: the named points of the categories below at their places, a sample
// by hand, the nearest of three categories around five points against a
// brute force over the extract, and a search along a planned route.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/visitor.hpp>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "poi/PoiDataSource.h"
#include "routing/route/Route.h"
#include "routing/route/RouteSettings.h"
#include "tests/poi/PoiTestSupport.h"
#include "tools/poifind/PoiFind.h"
#include "tests/support/OsmNodeLocations.h"
#include "tests/support/OsmFileRead.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace monaco_poi_test {

namespace {

#if defined(NAV_DEMO_MAP_DIR) && defined(NAV_DEMO_OSM)
const std::string KMap = NAV_DEMO_MAP_DIR;
const std::string KOsm = NAV_DEMO_OSM;
#else
const std::string KMap, KOsm;
#endif

double Metres(double aLat1, double aLon1, double aLat2, double aLon2) {
    const double k = M_PI / 180.0;
    const double x = (aLon2 - aLon1) * k * std::cos((aLat1 + aLat2) / 2 * k), y = (aLat2 - aLat1) * k;
    return std::hypot(x, y) * 6371008.8;
}

// The categories this test knows, from the tags as the format note lists
// them: petrol stations, restaurants, the two kinds of car park, cafes,
// pharmacies, banks, hotels and museums.
int32_t KnownCategory(const osmium::TagList& aTags) {
    // Most nodes of the extract carry no tags: nothing to look up.
    if (aTags.empty()) return 0;
    const char* amenity = aTags["amenity"];
    const char* tourism = aTags["tourism"];
    const std::string a = amenity ? amenity : "", t = tourism ? tourism : "";
    if (aTags["highway"] && std::string(aTags["highway"]) == "speed_camera") return 0;
    if (a == "fuel") return 7311;
    if (a == "restaurant") return 7315;
    if (a == "parking") {
        const std::string p = aTags["parking"] ? aTags["parking"] : "";
        return p == "multi-storey" || p == "underground" ? 7313 : 7369;
    }
    if (a == "cafe" || a == "pub" || a == "bar" || a == "biergarten" || a == "ice_cream") return 9376;
    if (a == "pharmacy") return 7326;
    if (a == "bank") return 7328;
    if (!a.empty()) return 0;  // another amenity first
    if (t == "hotel" || t == "motel" || t == "hostel" || t == "guest_house" || t == "apartment") return 7314;
    if (t == "museum" || t == "gallery") return 7317;
    return 0;
}

struct TOsmPoi {
    int32_t iCategory;
    std::string iName;
    double iLat, iLon;
    int64_t iId;
};

// Nodes, and closed ways at the mean of their distinct nodes.
std::vector<TOsmPoi> ReadExtract() {
    using TIndex = test::TOsmNodeLocations;
    struct THandler : osmium::handler::Handler {
        std::vector<TOsmPoi> iOut;
        void node(const osmium::Node& aNode) {
            const int32_t c = KnownCategory(aNode.tags());
            if (c && aNode.location().valid())
                iOut.push_back({c, aNode.tags()["name"] ? aNode.tags()["name"] : "", aNode.location().lat(),
                                aNode.location().lon(), aNode.id()});
        }
        void way(const osmium::Way& aWay) {
            const int32_t c = KnownCategory(aWay.tags());
            const auto& nodes = aWay.nodes();
            if (!c || !aWay.is_closed() || nodes.size() < 4) return;
            double lat = 0, lon = 0;
            for (size_t i = 0; i + 1 < nodes.size(); ++i) {
                if (!nodes[i].location().valid()) return;
                lat += nodes[i].location().lat();
                lon += nodes[i].location().lon();
            }
            const double n = double(nodes.size() - 1);
            iOut.push_back({c, aWay.tags()["name"] ? aWay.tags()["name"] : "", lat / n, lon / n, -aWay.id()});
        }
    } handler;
    TIndex index;
    osmium::handler::NodeLocationsForWays<TIndex> locations(index);
    locations.ignore_errors();
    test::ApplyOsmFile(KOsm, osmium::osm_entity_bits::node | osmium::osm_entity_bits::way, locations, handler);
    return handler.iOut;
}

// The extract's places: a place mapped twice (points of one category with
// one name within 50 m of each other: a node and its building, two nodes at
// one spot) once, the first read.
std::vector<TOsmPoi> OncePerPlace(const std::vector<TOsmPoi>& aExtract) {
    std::vector<TOsmPoi> out;
    for (const TOsmPoi& p : aExtract) {
        bool again = false;
        for (const TOsmPoi& q : out)
            again = again || (!p.iName.empty() && q.iCategory == p.iCategory && q.iName == p.iName &&
                              Metres(q.iLat, q.iLon, p.iLat, p.iLon) <= 50);
        if (!again) out.push_back(p);
    }
    return out;
}

class MonacoPoi : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (KMap.empty() || !std::filesystem::exists(KMap + "poi.dat") || !std::filesystem::exists(KOsm)) return;
        iExtract = new std::vector<TOsmPoi>(ReadExtract());
        iPlaces = new std::vector<TOsmPoi>(OncePerPlace(*iExtract));
    }
    static void TearDownTestSuite() {
        delete iExtract;
        iExtract = nullptr;
        delete iPlaces;
        iPlaces = nullptr;
    }
    void SetUp() override {
        if (!iExtract) GTEST_SKIP() << "no demo map or extract";
        iLoaded = std::make_unique<poitest::TLoaded>(KMap, iScratch.Folder("user"));
    }
    static std::vector<TOsmPoi>* iExtract;
    static std::vector<TOsmPoi>* iPlaces;
    poitest::TScratch iScratch;
    std::unique_ptr<poitest::TLoaded> iLoaded;
};
std::vector<TOsmPoi>* MonacoPoi::iExtract = nullptr;
std::vector<TOsmPoi>* MonacoPoi::iPlaces = nullptr;

TEST_F(MonacoPoi, EveryNamedPointOfTheExtractIsInTheDatabase) {
    const CPoiDatabase& db = iLoaded->iSets.Database();
    ASSERT_TRUE(db.IsOpen());
    // The database's points by category: name and place.
    std::map<int32_t, std::vector<std::pair<std::string, TPoint>>> stored;
    for (int32_t c = 0; c < db.CategoryCount(); ++c) {
        const TPoiCategoryRecord& cat = db.Category(c);
        for (int32_t b = cat.iFirstBlock; b < cat.iFirstBlock + cat.iBlockCount; ++b)
            for (int32_t i = db.Block(b).iFirst; i < db.Block(b).iFirst + db.Block(b).iCount; ++i) {
                const TPoiPoint p = db.Point(i);
                std::string text = db.Text(p.iText);
                stored[cat.iId].push_back({text.substr(0, text.find('>')), TPoint(p.iX, p.iY)});
            }
    }
    std::map<int32_t, int32_t> named, all;
    int32_t missing = 0;
    for (const TOsmPoi& osm : *iPlaces) {
        ++all[osm.iCategory];
        if (osm.iName.empty()) continue;
        ++named[osm.iCategory];
        const TPoint at(int32_t(std::lround(osm.iLon * 100000)), int32_t(std::lround(osm.iLat * 100000)));
        bool found = false;
        for (const auto& [name, place] : stored[osm.iCategory])
            found = found || (name == osm.iName && std::abs(place.x - at.x) <= 1 && std::abs(place.y - at.y) <= 1);
        if (!found && ++missing < 10) ADD_FAILURE() << osm.iName << " (" << osm.iId << ") not in category " << osm.iCategory;
    }
    EXPECT_EQ(missing, 0);
    // Named or not, each category holds as many points as the extract has
    // places, and a place the extract maps twice is there once.
    for (const auto& [category, count] : all) EXPECT_EQ(int32_t(stored[category].size()), count) << category;
    EXPECT_LT(iPlaces->size(), iExtract->size()) << "the extract maps some places twice";
    EXPECT_GE(named[7315], 40);
    EXPECT_GE(all[7311], 8);
    EXPECT_GE(all[7369] + all[7313], 40);
    std::cout << "Monaco: " << db.PointCount() << " points; of the checked categories ";
    for (const auto& [category, count] : all) std::cout << category << ": " << count << " (" << named[category] << " named) ";
    std::cout << "\n";
}

// No list of points around a place holds one place twice: every category
// around five points of the town, the hundred nearest of each.
TEST_F(MonacoPoi, NoListHoldsOnePlaceTwice) {
    const TPoint centres[] = {{742000, 4373500}, {741650, 4372900}, {742800, 4374300}, {741000, 4373200}, {743200, 4374900}};
    int32_t lists = 0, twice = 0;
    for (int32_t c = 0; c < iLoaded->iCategories.Count(); ++c) {
        for (const TPoint& centre : centres) {
            std::unique_ptr<CPOIDataSource> source(CreatePOIDataSource(0, c, iLoaded->iCategories, iLoaded->iSets, nullptr));
            source->SetMaxResults(100);
            source->SetCentre(centre.x, centre.y);
            ASSERT_EQ(source->Search(0), 0);
            ++lists;
            for (int32_t i = 0; i < source->ResultCount(); ++i) {
                const CPOIDataSource::TPOIData& a = *source->GetResult(i);
                Tbuf<256> nameA(a.iText);
                const std::string textA = nameA.PtrZ(), shownA = textA.substr(0, textA.find('>'));
                if (shownA.empty()) continue;
                for (int32_t j = i + 1; j < source->ResultCount(); ++j) {
                    const CPOIDataSource::TPOIData& b = *source->GetResult(j);
                    Tbuf<256> nameB(b.iText);
                    const std::string textB = nameB.PtrZ();
                    if (textB.substr(0, textB.find('>')) != shownA || a.iCategory != b.iCategory) continue;
                    if (Metres(a.iY / 1e5, a.iX / 1e5, b.iY / 1e5, b.iX / 1e5) > 50) continue;
                    if (++twice < 10) ADD_FAILURE() << shownA << " listed twice around " << centre.x << "," << centre.y;
                }
            }
        }
    }
    EXPECT_GT(lists, 100);
    EXPECT_EQ(twice, 0);
}

TEST_F(MonacoPoi, ASampleByHand) {
    // Looked up in the extract by hand: the Avia station at the top of
    // Moneghetti, and a restaurant on the harbour.
    std::ostringstream out, err;
    ASSERT_EQ(poifind::Run({KMap, "--near", "7.41901,43.75313", "--category", "petrol station", "--count", "1"}, out, err), 0)
        << err.str();
    EXPECT_EQ(out.str(), "0 m\tPetrol station\tStation Avia\t7.41901,43.75313\n");
}

TEST_F(MonacoPoi, NearestEqualBruteForceOverTheExtract) {
    const TPoint centres[] = {{742000, 4373500}, {741650, 4372900}, {742800, 4374300}, {741000, 4373200}, {743200, 4374900}};
    for (int32_t category : {7311, 7315, 7369}) {
        for (const TPoint& centre : centres) {
            const double lat = centre.y / 100000.0, lon = centre.x / 100000.0;
            std::vector<std::pair<double, const TOsmPoi*>> brute;
            for (const TOsmPoi& osm : *iPlaces)
                if (osm.iCategory == category) brute.push_back({Metres(lat, lon, osm.iLat, osm.iLon), &osm});
            std::stable_sort(brute.begin(), brute.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            while (!brute.empty() && brute.back().first > 5000) brute.pop_back();
            std::unique_ptr<CPOIDataSource> source(CreatePOIDataSource(0, iLoaded->Index(category), iLoaded->iCategories,
                                                                       iLoaded->iSets, nullptr));
            source->SetMaxResults(10);
            source->SetCentre(centre.x, centre.y);
            ASSERT_EQ(source->Search(0), 0);
            ASSERT_EQ(source->ResultCount(), int32_t(std::min<size_t>(10, brute.size())));
            for (int32_t i = 0; i < source->ResultCount(); ++i) {
                const CPOIDataSource::TPOIData& r = *source->GetResult(i);
                // The same distance within 1 % and 2 m, and the same point
                // unless two lie at nearly the same distance.
                EXPECT_NEAR(r.iDistance, brute[size_t(i)].first, std::max(2.0, brute[size_t(i)].first / 100))
                    << category << " around " << centre.x << "," << centre.y << " #" << i;
                const TOsmPoi& osm = *brute[size_t(i)].second;
                const double apart = Metres(r.iY / 100000.0, r.iX / 100000.0, osm.iLat, osm.iLon);
                const bool tie = (i > 0 && brute[size_t(i)].first - brute[size_t(i) - 1].first < 3) ||
                                 (size_t(i) + 1 < brute.size() && brute[size_t(i) + 1].first - brute[size_t(i)].first < 3);
                if (!tie) EXPECT_LT(apart, 2.0) << osm.iName << " #" << i;
            }
        }
    }
}

TEST_F(MonacoPoi, AlongAPlannedRoute) {
    std::ostringstream out, err;
    const std::vector<std::string> args = {KMap, "--near", "7.4165,43.7325", "--category", "restaurant",
                                           "--along-route", "7.4165,43.7325", "7.4280,43.7440", "--radius", "150",
                                           "--count", "100"};
    ASSERT_EQ(poifind::Run(args, out, err), 0) << err.str();
    std::istringstream lines(out.str());
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    int32_t length = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "route %d m", &length), 1) << line;
    EXPECT_GT(length, 1500);
    // Each restaurant listed lies within 150 m of the route ahead, by the
    // distances it gives, in the order of distance along the route.
    int32_t previous = -1, found = 0;
    while (std::getline(lines, line)) {
        int32_t distance = 0, off = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d m", &distance), 1) << line;
        const size_t at = line.rfind('(');
        ASSERT_NE(at, std::string::npos) << line;
        std::sscanf(line.c_str() + at, "(%d m off)", &off);
        EXPECT_GE(distance, previous);
        EXPECT_LE(off, 150);
        EXPECT_LE(distance, length + 150);
        previous = distance;
        ++found;
    }
    EXPECT_GE(found, 5);
    std::cout << "along a " << length << " m route: " << found << " restaurants within 150 m\n";
}

// The same search through the source, checked against the extract's
// restaurants measured against the route's line by the test itself.
TEST_F(MonacoPoi, AlongARouteAgainstTheExtract) {
    CMemBlockPool pool;
    ASSERT_EQ(pool.Init(), 0);
    CData data(nullptr, &pool, nullptr, 0);
    ASSERT_EQ(data.Open(Tbuf<512>(KMap.c_str()), 300, 1, 1, Tbuf<8>("")), 0);
    CRouteSettings settings(&data);
    CRoute route(&settings);
    route.AttachMap(&data);
    ASSERT_EQ(poifind::PlanRoute(data, pool, TPoint(741650, 4373250), TPoint(742800, 4374400), route), 0);
    std::unique_ptr<CPOIDataSource> source(
        CreatePOIDataSource(0, iLoaded->Index(7315), iLoaded->iCategories, iLoaded->iSets, nullptr));
    source->SetMaxResults(100);
    source->SetRadius(150, 0);
    source->SetCentre(route.Node(0).iX, route.Node(0).iY);
    source->SetContext(&route, &data, 0, 0, CPOIDataSource::EAlongRoute);
    ASSERT_EQ(source->Search(0), 0);
    // Metres from a point to the route's line, on a plane through the point.
    auto offRoute = [&](double aLat, double aLon) {
        double best = 1e9;
        const double k = M_PI / 180 * 6371008.8, c = std::cos(aLat * M_PI / 180);
        for (int32_t i = 0; i + 1 < route.NodeCount(); ++i) {
            const double ax = (route.Node(i).iX / 1e5 - aLon) * k * c, ay = (route.Node(i).iY / 1e5 - aLat) * k;
            const double bx = (route.Node(i + 1).iX / 1e5 - aLon) * k * c, by = (route.Node(i + 1).iY / 1e5 - aLat) * k;
            const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
            const double t = l2 > 0 ? std::clamp(-(ax * dx + ay * dy) / l2, 0.0, 1.0) : 0;
            best = std::min(best, std::hypot(ax + t * dx, ay + t * dy));
        }
        return best;
    };
    int32_t inside = 0, edge = 0;
    for (const TOsmPoi& osm : *iPlaces) {
        if (osm.iCategory != 7315) continue;
        const double off = offRoute(osm.iLat, osm.iLon);
        bool listed = false;
        for (int32_t i = 0; i < source->ResultCount(); ++i) {
            const CPOIDataSource::TPOIData& r = *source->GetResult(i);
            listed = listed || (std::abs(r.iX - int32_t(std::lround(osm.iLon * 1e5))) <= 1 &&
                                std::abs(r.iY - int32_t(std::lround(osm.iLat * 1e5))) <= 1);
        }
        if (std::fabs(off - 150) < 3) {
            ++edge;  // on the corridor's edge either answer is right
            continue;
        }
        EXPECT_EQ(listed, off < 150) << osm.iName << " " << off << " m off the route";
        inside += off < 150 ? 1 : 0;
    }
    EXPECT_GE(inside, 5);
    for (int32_t i = 1; i < source->ResultCount(); ++i)
        EXPECT_GE(source->GetResult(i)->iDistance, source->GetResult(i - 1)->iDistance);
    std::cout << "along a " << route.GetTotalLength() << " m route: " << source->ResultCount() << " restaurants listed, "
              << inside << " within 150 m by the extract (" << edge << " on the edge)\n";
    data.CloseMap();
}

}  // namespace

}  // namespace monaco_poi_test
