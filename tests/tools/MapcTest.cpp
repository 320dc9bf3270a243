// The map compiler on real data: the Monaco extract compiled and compared
// with the source through the map database's own readers; bad input refused
// without leaving anything behind; mapdump on a small XML file.
#include <gtest/gtest.h>
#include <sched.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include <osmium/handler.hpp>
#include <osmium/visitor.hpp>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/MapLister.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "DataCore/Database/names/Names.h"
#include "DataCore/Database/records/CityTable.h"
#include "DataCore/Database/records/Faces.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/records/RoadId.h"
#include "DataCore/Database/roads/CrossingPaths.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "DataCore/Database/streets/HouseNumberRanges.h"
#include "DataCore/Database/streets/Location.h"
#include "foundation/active/Memory.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tests/DataCore/WholeMapChecks.h"
#include "tests/support/Harness.h"
#include "tests/tools/StreetChecks.h"
#include "tools/mapc/OsmCompiler.h"
#include "tools/mapdump/MapDump.h"
#include "tools/mapwriter/HouseRanges.h"
#include "tests/support/OsmFileRead.h"

namespace {

std::string MonacoPbf() { return std::string(test::SharedDataDir()) + "/osm/monaco.osm.pbf"; }

int32_t Units(int32_t aOsm) { return int32_t(aOsm >= 0 ? (int64_t(aOsm) + 50) / 100 : (int64_t(aOsm) - 50) / 100); }

bool Is(const char* aValue, const char* aWanted) { return aValue && std::strcmp(aValue, aWanted) == 0; }

// A road of the extract as the test reads it, independently of the compiler.
struct TSourceWay {
    int64_t iId = 0;
    std::vector<TPoint> iPoints;
    std::vector<double> iAlong;  // metres to each point (haversine over the points in map units)
    double iSourceLength = 0;    // metres (haversine over the source's own coordinates)
    std::string iName;
    uint32_t iForward = 0;  // direction bits expected at a record read in the way's direction
    uint32_t iMarks = 0;    // the unpaved and access-only bits expected on its lines
};

// An address of the extract: its place (a node, or the area centroid of a
// building's outline, a way or a multipolygon's outer ways), its numbers and its street.
struct TSourceAddress {
    double iX = 0, iY = 0;  // map units
    std::vector<std::string> iNumbers;
    std::string iStreet;
};

class TSourceReader : public osmium::handler::Handler {
public:
    void node(const osmium::Node& aNode) {
        // The extract lists its nodes and ways by number: each goes at the
        // end of its map, found there at once instead of by a descent.
        iLocations.insert_or_assign(iLocations.end(), aNode.id(), aNode.location());
        TSourceAddress address;
        if (Address(aNode.tags(), address)) {
            address.iX = aNode.location().lon() * 100000.0;
            address.iY = aNode.location().lat() * 100000.0;
            iAddresses.push_back(address);
        }
    }
    void way(const osmium::Way& aWay) {
        std::vector<std::pair<double, double>>& ring = iWayPoints.try_emplace(iWayPoints.end(), aWay.id())->second;
        for (const osmium::NodeRef& ref : aWay.nodes()) {
            const osmium::Location l = iLocations.at(ref.ref());
            ring.emplace_back(l.lon() * 100000.0, l.lat() * 100000.0);
        }
        TSourceAddress address;
        if (Address(aWay.tags(), address)) {
            Centre({ring}, address);
            iAddresses.push_back(address);
        }
        WayRoad(aWay);
    }
    // Buildings drawn as multipolygons: their outer ways.
    void relation(const osmium::Relation& aRelation) {
        TSourceAddress address;
        if (!Is(aRelation.tags().get_value_by_key("type"), "multipolygon") || !Address(aRelation.tags(), address)) return;
        std::vector<std::vector<std::pair<double, double>>> rings;
        for (const osmium::RelationMember& member : aRelation.members())
            if (member.type() == osmium::item_type::way && Is(member.role(), "outer") && iWayPoints.count(member.ref()))
                rings.push_back(iWayPoints[member.ref()]);
        Centre(rings, address);
        iAddresses.push_back(address);
    }
    // The area centroid, ring by ring (the mean of the points when they
    // enclose no area).
    static void Centre(std::vector<std::vector<std::pair<double, double>>> aRings, TSourceAddress& aOut) {
        double area = 0, cx = 0, cy = 0, mx = 0, my = 0, n = 0;
        for (auto& ring : aRings) {
            if (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
            for (size_t i = 0; i < ring.size(); ++i) {
                const auto& a = ring[i];
                const auto& b = ring[(i + 1) % ring.size()];
                const double cross = a.first * b.second - b.first * a.second;
                area += cross;
                cx += (a.first + b.first) * cross;
                cy += (a.second + b.second) * cross;
                mx += a.first;
                my += a.second;
                ++n;
            }
        }
        const bool flat = std::abs(area) < 1e-3 * n;
        aOut.iX = flat ? mx / n : cx / (3 * area);
        aOut.iY = flat ? my / n : cy / (3 * area);
    }
    static bool Address(const osmium::TagList& aTags, TSourceAddress& aOut) {
        const char* numbers = aTags.get_value_by_key("addr:housenumber");
        if (!numbers) return false;
        std::string number;
        for (const char* p = numbers;; ++p) {
            if (*p == ';' || *p == ',' || !*p) {
                while (!number.empty() && number.back() == ' ') number.pop_back();
                if (!number.empty()) aOut.iNumbers.push_back(number.substr(number.find_first_not_of(' ')));
                number.clear();
                if (!*p) break;
            } else {
                number.push_back(*p);
            }
        }
        const char* street = aTags.get_value_by_key("addr:street");
        if (!street) street = aTags.get_value_by_key("addr:place");
        if (street) aOut.iStreet = street;
        return true;
    }
    void WayRoad(const osmium::Way& aWay) {
        static const char* const KDrivable[] = {
            "motorway", "motorway_link", "trunk", "trunk_link", "primary", "primary_link", "secondary",
            "secondary_link", "tertiary", "tertiary_link", "unclassified", "residential", "road",
            "living_street", "service", "track"};
        const osmium::TagList& t = aWay.tags();
        const char* highway = t.get_value_by_key("highway");
        bool drivable = false;
        for (const char* h : KDrivable) drivable |= Is(highway, h);
        if (!drivable || Is(t.get_value_by_key("area"), "yes")) return;
        TSourceWay way;
        way.iId = aWay.id();
        const osmium::Location* previous = nullptr;
        for (const osmium::NodeRef& ref : aWay.nodes()) {
            const osmium::Location& l = iLocations.at(ref.ref());
            const TPoint p(Units(l.x()), Units(l.y()));
            if (previous) way.iSourceLength += test::HaversineMetres(previous->lon(), previous->lat(), l.lon(), l.lat());
            previous = &l;
            if (!way.iPoints.empty() && way.iPoints.back() == p) continue;
            if (way.iPoints.empty()) {
                way.iAlong.push_back(0);
            } else {
                const TPoint& q = way.iPoints.back();
                way.iAlong.push_back(way.iAlong.back() + test::HaversineMetres(q, p));
            }
            way.iPoints.push_back(p);
        }
        if (way.iPoints.size() < 2) return;
        if (const char* name = t.get_value_by_key("name")) way.iName = name;
        const char* oneway = t.get_value_by_key("oneway");
        const char* junction = t.get_value_by_key("junction");
        const bool implied = Is(junction, "roundabout") || Is(junction, "circular") || Is(highway, "motorway") ||
                             Is(highway, "motorway_link");
        if (Is(oneway, "yes") || Is(oneway, "1") || Is(oneway, "true") || (implied && !Is(oneway, "no")))
            way.iForward = 0x08;
        if (Is(oneway, "-1") || Is(oneway, "reverse")) way.iForward = 0x10;
        // The last of the access keys (general to particular) that says
        // anything decides, unless an earlier one opened the way outright.
        const char* decisive = nullptr;
        for (const char* key : {"access", "motor_vehicle", "motorcar", "vehicle"}) {
            const char* access = t.get_value_by_key(key);
            if (Is(access, "no") || Is(access, "private")) decisive = access;
            if (Is(access, "yes") || Is(access, "destination") || Is(access, "permissive")) {
                decisive = access;
                break;
            }
        }
        if (Is(decisive, "no")) way.iForward = 0x18;
        if (Is(decisive, "private") || Is(decisive, "destination")) way.iMarks |= KLineAccessOnly;
        const std::string surface = t.get_value_by_key("surface", "");
        const std::string grade = t.get_value_by_key("tracktype", "");
        const bool loose = surface == "unpaved" || surface == "gravel" || surface == "fine_gravel" ||
                           surface == "compacted" || surface == "dirt" || surface == "earth" || surface == "ground" ||
                           surface == "grass" || surface == "sand" || surface == "mud";
        const bool roughTrack = Is(highway, "track") && grade.size() == 6 && grade.compare(0, 5, "grade") == 0 &&
                                grade[5] >= '2' && grade[5] <= '5';
        if (surface.empty() ? roughTrack : loose) way.iMarks |= KLineUnpaved;
        iWays.push_back(way);
    }
    std::map<osmium::object_id_type, osmium::Location> iLocations;
    std::vector<TSourceWay> iWays;
    std::vector<TSourceAddress> iAddresses;
    std::map<osmium::object_id_type, std::vector<std::pair<double, double>>> iWayPoints;
};

class Mapc : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(iPool.Init(), 0); }
    int32_t Open(const std::string& aFolder) { return iData.Open(Tbuf<512>((aFolder + "/").c_str()), 300, 1, 1, Tbuf<8>("")); }

    std::string LineName(TLineRec aLine) {
        const int32_t id = iData.GetLineNameId(aLine);
        if (id < 0) return std::string();
        TNameID members[8];
        const int32_t first = iData.IsNameGroup(id) && iData.ListNameGroup(id, members, 8) > 0 ? members[0].iName : id;
        return NameText(first);
    }
    std::string NameText(int32_t aId) {
        Tbuf<256> text;
        int32_t language = -1;
        if (iData.ReadNameText(aId, text, &language) != 0) return "(unreadable)";
        char utf8[800];
        return text.ToUtf8(utf8, int32_t(sizeof utf8)) ? std::string(utf8) : std::string("(too long)");
    }

    // The points of the line from aNode to node aTo (empty when unreadable).
    std::vector<TPoint> Shape(const TNodeRec& aNode, int32_t aTo) {
        TNodeRec other;
        if (!iData.ReadNode(aTo, &other)) return {};
        uint32_t ref = KNoRoad;
        TPoint* pts = nullptr;
        int32_t count = 0;
        iData.ReadLineShape(&ref, aNode, other, &pts, &count, nullptr);
        std::vector<TPoint> out(pts, pts + count);
        SysFree(pts);
        return out;
    }

    // Every name of the line (all members of a name group).
    std::vector<std::string> LineNames(TLineRec aLine) {
        const int32_t id = iData.GetLineNameId(aLine);
        if (id < 0) return {};
        TNameID members[8];
        const int32_t count = iData.IsNameGroup(id) ? iData.ListNameGroup(id, members, 8) : 0;
        if (count <= 0) return {NameText(id)};
        std::vector<std::string> names;
        for (int32_t i = 0; i < count; ++i) names.push_back(NameText(members[i].iName));
        return names;
    }

    // The addresses of the extract found on the map's lines: each house
    // within reach of a line of its street must be a number of a range on
    // the side it lies on, of the nearest such line.
    // aHeld gets the numbers found, each with the line that holds it.
    void CheckHouseNumbers(const std::vector<TSourceAddress>& aAddresses, const mapc::TCompileReport& aReport,
                           std::vector<test::THouse>& aHeld);

    test::ScopedFreeMemory iFree{64 << 20};
    test::TTempFolder iRoot;
    CMemBlockPool iPool;
    CData iData{nullptr, &iPool, nullptr, 0};
};

// A line as its stored record sees it: from its start (the higher node).
struct TMapLine {
    int32_t iNode = 0, iIndex = 0;
    std::vector<TPoint> iPoints;
};

// Distance (metres) of a point from a line, and its side: 1 left of the
// line's direction, 0 right; aOnLine when it lies within a metre of it.
double LineDistance(const TMapLine& aLine, double aX, double aY, int32_t& aSide, bool& aOnLine) {
    const double sx = 10.0 / 9.0 * std::cos(aY / 100000.0 * M_PI / 180.0), sy = 10.0 / 9.0;
    double best = 1e300;
    for (size_t i = 1; i < aLine.iPoints.size(); ++i) {
        const TPoint& a = aLine.iPoints[i - 1];
        const TPoint& b = aLine.iPoints[i];
        const double dx = (b.x - a.x) * sx, dy = (b.y - a.y) * sy, px = (aX - a.x) * sx, py = (aY - a.y) * sy;
        const double l2 = dx * dx + dy * dy;
        const double t = l2 > 0 ? std::clamp((px * dx + py * dy) / l2, 0.0, 1.0) : 0.0;
        const double d = std::hypot(px - t * dx, py - t * dy);
        if (d < best) {
            best = d;
            const double cross = dx * py - dy * px;
            aSide = cross > 0 ? 1 : 0;
            aOnLine = l2 > 0 && std::abs(cross) / std::sqrt(l2) < 1.0;
        }
    }
    return best;
}

void Mapc::CheckHouseNumbers(const std::vector<TSourceAddress>& aAddresses, const mapc::TCompileReport& aReport,
                             std::vector<test::THouse>& aHeld) {
    // The lines of each street name, read at their stored end.
    std::map<std::string, std::vector<TMapLine>> linesOf;
    for (int32_t n = 0; n < int32_t(iData.NodeCount()); ++n) {
        TNodeRec node;
        ASSERT_NE(iData.ReadNode(n, &node), nullptr);
        TLineRec lines[KMaxNodeLines];
        const int32_t count = iData.ReadNodeLines(node, ELineReadPlain, lines, KMaxNodeLines);
        for (int32_t i = 0; i < count; ++i) {
            if (lines[i].iTo > n) continue;
            const TMapLine line{n, i, Shape(node, lines[i].iTo)};
            for (const std::string& name : LineNames(lines[i])) linesOf[mapwriter::MapNameKey(name)].push_back(line);
        }
    }
    int64_t houses = 0, checked = 0, found = 0, noStreet = 0, far = 0;
    for (const TSourceAddress& address : aAddresses) {
        houses += int64_t(address.iNumbers.size());
        // Compared in lower case, as the map builder puts houses on lines.
        auto street = linesOf.find(mapwriter::MapNameKey(address.iStreet));
        if (address.iStreet.empty() || street == linesOf.end()) {
            noStreet += int64_t(address.iNumbers.size());
            continue;
        }
        double best = 1e300;
        for (const TMapLine& line : street->second) {
            int32_t side = 0;
            bool on = false;
            best = std::min(best, LineDistance(line, address.iX, address.iY, side, on));
        }
        if (best > mapwriter::KHouseMaxDistance - 1) {
            far += int64_t(address.iNumbers.size());
            continue;
        }
        for (const std::string& number : address.iNumbers) {
            SCOPED_TRACE(address.iStreet + " " + number);
            THouseNumber house;
            house.iText.CopyZ(number.c_str());
            const int32_t value = house.ParseNumber();
            if (value < 0) continue;
            ++checked;
            bool isThere = false;
            for (const TMapLine& line : street->second) {
                int32_t side = 0;
                bool on = false;
                if (LineDistance(line, address.iX, address.iY, side, on) > best + 1) continue;
                TNodeRec node;
                ASSERT_NE(iData.ReadNode(line.iNode, &node), nullptr);
                TLineHouseNumbers ranges;
                ASSERT_GE(iData.ReadLineHouseNumbers(node, line.iIndex, ranges), 0);
                for (int32_t r = 0; r < ranges.RangeCount(); ++r) {
                    const THouseNumberRange& range = ranges.Range(r);
                    int32_t index = -1;
                    if ((range.iSide == side || on) && range.Match(value, house.iText, &index) == 3 && !isThere) {
                        isThere = true;
                        aHeld.push_back(test::THouse{address.iX, address.iY, number, MakeRoadID(line.iNode, line.iIndex)});
                    }
                }
            }
            EXPECT_TRUE(isThere);
            found += isThere;
        }
    }
    std::cout << "[ Monaco   ] house numbers: " << houses << " in the extract, " << noStreet
              << " without a street of the map, " << far << " further than " << mapwriter::KHouseMaxDistance
              << " m from it, " << checked << " checked, " << found << " found on a range of the right side\n";
    EXPECT_EQ(houses, aReport.iHouseNumbers);
    EXPECT_EQ(found, int64_t(aReport.iMap.iHousesPlaced));
    EXPECT_GT(found, 40);
}

// Point p of a line matches the way at point k when it is the next point of
// the way, or a point the compiler put in the middle of the segment.
// Where a node put inside a segment of a way lies on it: the fraction of the
// segment before it, or -1 when the point is more than a unit off the segment.
double OnSegment(const TPoint& aP, const TPoint& aA, const TPoint& aB) {
    const double dx = double(aB.x) - aA.x, dy = double(aB.y) - aA.y, length2 = dx * dx + dy * dy;
    if (length2 <= 0) return -1;
    const double t = ((double(aP.x) - aA.x) * dx + (double(aP.y) - aA.y) * dy) / length2;
    const double ex = aA.x + t * dx - aP.x, ey = aA.y + t * dy - aP.y;
    return t > 0 && t < 1 && ex * ex + ey * ey <= 1.0 ? t : -1;
}

// The options that compile the Monaco extract into the test's folder.
mapc::TCompileOptions MonacoOptions(const test::TTempFolder& aRoot) {
    mapc::TCompileOptions options;
    options.iInput = MonacoPbf();
    options.iOutput = aRoot.Os("monaco");
    options.iName = "Monaco";
    options.iLanguage = "FRE";
    options.iCountry = "MCO";
    return options;
}

TEST_F(Mapc, MonacoMatchesTheSourceData) {
    const mapc::TCompileOptions options = MonacoOptions(iRoot);
    mapc::TCompileReport report;
    std::string error;
    ASSERT_TRUE(mapc::CompileOsm(options, report, error)) << error;
    ASSERT_EQ(Open(options.iOutput), 0);
    EXPECT_EQ(int64_t(iData.NodeCount()), report.iMap.iNodes);

    TSourceReader source;
    test::ApplyOsmFile(MonacoPbf(), osmium::osm_entity_bits::nwr, source);
    ASSERT_GT(source.iWays.size(), 1000u);
    EXPECT_EQ(int64_t(source.iWays.size()), report.iRoadWays);
    // The extract's one ferry, the port's passenger boat, is closed to cars
    // by its route relation. The country boundaries of Monaco and France
    // are cut by the extract's border and do not assemble; the extract
    // dropped their nodes beyond the box from the ways, so their shared
    // chain ends far inside it with no sign of the cut: both are left open,
    // and all places stay in the one section of --country.
    EXPECT_EQ(report.iFerryWays, 0);
    EXPECT_EQ(report.iCountries, 0);
    EXPECT_EQ(report.iCutCountries, 0);
    EXPECT_EQ(report.iOpenCountries, 2);
    ASSERT_EQ(iData.CityTable().SectionCount(), 1);
    EXPECT_STREQ(iData.CityTable().Section(0)->iCode, "MCO");
    EXPECT_EQ(iData.CityTable().Section(0)->iCityCount, report.iMap.iPlaces);

    // Every node lies in the map rectangle; nodes by position.
    const TRect rect = iData.Info().iMapRect;
    std::multimap<std::pair<int32_t, int32_t>, int32_t> nodeAt;
    for (int32_t n = 0; n < int32_t(iData.NodeCount()); ++n) {
        TNodeRec node;
        ASSERT_NE(iData.ReadNode(n, &node), nullptr);
        EXPECT_TRUE(rect.Contains(TPoint(node.iX, node.iY))) << "node " << n;
        nodeAt.emplace(std::make_pair(node.iX, node.iY), n);
    }

    // A node scan over the whole map finds every node once, on all levels.
    EXPECT_GE(iData.MaxNodeLevel(), 1);
    auto* resolver = new CAreaResolver(&iData, 0);
    ASSERT_EQ(iData.BeginNodeScan(rect, 0, iData.MaxNodeLevel(), *resolver), 0);
    std::set<int32_t> scanned;
    while (TNodeRec* node = iData.NextNodeInArea(*resolver)) EXPECT_TRUE(scanned.insert(node->iId).second);
    EXPECT_EQ(scanned.size(), size_t(iData.NodeCount()));
    delete resolver;
    // Every street is seen by the line scans and found by the nearest-line search.
    test::ExpectScansSeeEveryLine(iData, 7);
    // A line scan of any rectangle returns every line whose shape passes it,
    // also 1 m beside a long line whose nodes lie far away: the node index
    // carries how far each cell's lines reach.
    EXPECT_GT(report.iMap.iLargestReach, 500);
    EXPECT_GT(test::ExpectAreaScansMatchAllLines(iData, 11, 300), 2500);

    // The areas are faces of the map, cut into pieces along the grid.
    EXPECT_GT(report.iAreas, 10);
    EXPECT_EQ(report.iMap.iFaces, report.iAreas);
    EXPECT_GT(report.iMap.iFacePieces, report.iAreas);
    std::ostringstream dump, err;
    ASSERT_EQ(MapDump({options.iOutput}, dump, err), 0) << err.str();
    EXPECT_NE(dump.str().find("faces " + std::to_string(report.iMap.iFacePieces) + " ("), std::string::npos)
        << dump.str();

    // Every name of the map, as a reader sees it.
    std::set<std::string> names;
    for (int32_t id = 0; id < iData.PlainNameCount(); ++id) names.insert(NameText(id));

    // Where ways meet or end there is a node.
    std::map<std::pair<int32_t, int32_t>, int32_t> uses;
    for (const TSourceWay& way : source.iWays) {
        for (const TPoint& p : way.iPoints) ++uses[{p.x, p.y}];
        ++uses[{way.iPoints.front().x, way.iPoints.front().y}];
    }
    for (const auto& [xy, count] : uses)
        if (count > 1) {
            EXPECT_TRUE(nodeAt.count(xy)) << "no node at the junction " << xy.first << "," << xy.second;
        }

    int32_t checked = 0;
    double mapLength = 0, sourceLength = 0;
    std::map<uint32_t, int32_t> marked;  // lines by their expected marks
    for (const TSourceWay& way : source.iWays) {
        SCOPED_TRACE("way " + std::to_string(way.iId));
        const std::string expectedName = mapwriter::MapNameUtf8(way.iName);
        if (!way.iName.empty()) {
            EXPECT_TRUE(names.count(expectedName)) << way.iName;
        }
        for (const TPoint& p : way.iPoints) EXPECT_TRUE(rect.Contains(p));

        // Walk the way through the map from the node at its first point, line
        // by line, each line's shape following the way's points.
        auto start = nodeAt.find({way.iPoints[0].x, way.iPoints[0].y});
        ASSERT_NE(start, nodeAt.end()) << "no node at the way's start";
        int32_t at = start->second, cameFrom = -1;
        size_t k = 0;
        double from = 0;  // where the line starts along the source
        while (k + 1 < way.iPoints.size()) {
            TNodeRec node;
            ASSERT_NE(iData.ReadNode(at, &node), nullptr);
            TLineRec lines[KMaxNodeLines];
            const int32_t count = iData.ReadNodeLines(node, ELineReadPlain, lines, KMaxNodeLines);
            // The lines whose shapes follow the way from here; where two ways
            // share their geometry, the one with the way's own direction and
            // name is taken.
            int32_t best = -1, bestScore = -1;
            size_t bestJ = k;
            bool bestAtPoint = true;  // ends at the way's point bestJ, else in the middle of the segment after it
            for (int32_t i = 0; i < count; ++i) {
                const std::vector<TPoint> pts = Shape(node, lines[i].iTo);
                const int32_t n = int32_t(pts.size());
                size_t j = k;
                bool follows = n >= 2 && lines[i].iTo != cameFrom;
                for (int32_t p = 1; p < n && follows; ++p) {
                    if (j + 1 < way.iPoints.size() && pts[p] == way.iPoints[j + 1]) {
                        ++j;
                    } else if (!(j + 1 < way.iPoints.size() && OnSegment(pts[p], way.iPoints[j], way.iPoints[j + 1]) >= 0)) {
                        follows = false;
                    }
                }
                if (!follows) continue;
                const int32_t score = ((lines[i].iFlags & 0x18) == way.iForward) + (LineName(lines[i]) == expectedName);
                if (score > bestScore || (score == bestScore && j > bestJ)) {
                    best = i;
                    bestScore = score;
                    bestJ = j;
                    bestAtPoint = pts.back() == way.iPoints[j];
                }
            }
            const bool found = best >= 0;
            if (found) {
                TLineRec& line = lines[best];
                EXPECT_EQ(line.iFlags & 0x18, way.iForward) << "direction of the line " << at << "-" << line.iTo;
                EXPECT_EQ(line.iFlags & (KLineUnpaved | KLineAccessOnly), way.iMarks)
                    << "unpaved and access-only marks of the line " << at << "-" << line.iTo;
                ++marked[way.iMarks];
                EXPECT_EQ(LineName(line), expectedName);
                // The length against the line's geometry, measured without the compiler.
                const double to =
                    bestAtPoint ? way.iAlong[bestJ]
                                : way.iAlong[bestJ] + (way.iAlong[bestJ + 1] - way.iAlong[bestJ]) *
                                                          OnSegment(Shape(node, line.iTo).back(), way.iPoints[bestJ],
                                                                    way.iPoints[bestJ + 1]);
                EXPECT_LE(std::abs(line.iLength - (to - from)), std::max(2.0, (to - from) * 0.005))
                    << "line " << at << "-" << line.iTo << ": " << line.iLength << " m, source " << to - from << " m";
                mapLength += line.iLength;
                from = to;
                cameFrom = bestJ == k ? at : -1;  // stopped at a node put in the middle of a segment
                at = line.iTo;
                k = bestJ;
            }
            ASSERT_TRUE(found) << "no line follows the way after its point " << k;
        }
        sourceLength += way.iSourceLength;
        ++checked;
    }
    EXPECT_EQ(checked, int32_t(source.iWays.size()));
    // The extract has private and unpaved roads, so the marks were looked at.
    EXPECT_GT(marked[KLineAccessOnly], 0);
    EXPECT_GT(marked[KLineUnpaved] + marked[KLineUnpaved | KLineAccessOnly], 0);
    // All roads together against the source's own coordinates.
    EXPECT_NEAR(mapLength, sourceLength, sourceLength * 0.001);

    std::vector<test::THouse> houses;
    CheckHouseNumbers(source.iAddresses, report, houses);

    // Streets: walked end to end, points along them snapped back, and every
    // house number found on its street near its house.
    const auto streets = test::CheckStreetsWalked(iData);
    test::CheckSnapsBackToTheirStreet(iData, streets);
    test::CheckHouseNumbersOnStreets(iData, houses, 30);

    // The attribution travels with the map.
    std::ifstream attribution(options.iOutput + "/attribution.txt");
    std::string line;
    ASSERT_TRUE(std::getline(attribution, line));
    EXPECT_NE(line.find("OpenStreetMap contributors"), std::string::npos);
}

TEST_F(Mapc, BadInputLeavesNothingBehind) {
    const std::string pbf = test::ReadBytes(MonacoPbf());
    ASSERT_GT(pbf.size(), 100000u);
    struct TCase {
        const char* iName;
        std::string iContents;
        const char* iMessage;
    };
    // A way that misses a node, then a long tail that breaks off: both the
    // compile (at the way) and the reading (at the end) fail, on two
    // threads; the break is told, as the relations' reading of the whole
    // file finds it before any way is compiled.
    std::string lateBreak =
        "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n"
        " <node id='1' lat='43.73' lon='7.42'/>\n"
        " <way id='7'><nd ref='1'/><nd ref='2'/><tag k='highway' v='residential'/></way>\n";
    for (int32_t i = 0; i < 200000; ++i)
        lateBreak += " <node id='" + std::to_string(10 + i) + "' lat='43.7" + std::to_string(i % 10) + "' lon='7.4'/>\n";
    lateBreak += " <node id='3' lat='43.73'";
    // The file's first blob header without its type, or with another kind
    // of field numbered as the type: the reader would take either blob for
    // whatever type it expects.
    const auto retyped = [&pbf](const std::string& aType) {
        const std::string type("\x0a\x09OSMHeader", 11);
        std::string file = pbf;
        if (file.compare(4, type.size(), type) != 0) return std::string();
        file.replace(4, type.size(), aType);
        const uint32_t length = (uint32_t(uint8_t(file[2])) << 8 | uint8_t(file[3])) - uint32_t(type.size() - aType.size());
        file[2] = char(length >> 8);
        file[3] = char(length);
        return file;
    };
    ASSERT_FALSE(retyped("").empty()) << "the extract's first blob header starts with its type";
    const TCase cases[] = {
        {"cut.osm.pbf", pbf.substr(0, pbf.size() / 2), ""},
        {"late-break.osm", lateBreak, "XML parsing error"},
        {"empty.osm.pbf", "", "empty"},
        {"untyped.osm.pbf", retyped(""), "the blob at byte 0 has no type"},
        {"varint-type.osm.pbf", retyped(std::string("\x08\x01", 2)), "the blob at byte 0 has no type"},
        {"garbage.osm.pbf", std::string(4096, 'x'), ""},
        {"missing.osm",
         "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n"
         " <node id='1' lat='43.73' lon='7.42'/>\n"
         " <way id='7'><nd ref='1'/><nd ref='2'/><tag k='highway' v='residential'/></way>\n</osm>\n",
         "way 7 refers to node 2"},
        {"broken.osm", "<?xml version='1.0'?>\n<osm version='0.6'>\n <node id='1' lat='43.73'", ""},
        {"noroads.osm", "<?xml version='1.0'?>\n<osm version='0.6'>\n <node id='1' lat='43.73' lon='7.42'/>\n</osm>\n",
         "no roads"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        test::TTempFolder inputs, outputs;
        test::WriteBytes(inputs.Os(c.iName), c.iContents);
        mapc::TCompileOptions options;
        options.iInput = inputs.Os(c.iName);
        options.iOutput = outputs.Os("map");
        mapc::TCompileReport report;
        std::string error;
        EXPECT_FALSE(mapc::CompileOsm(options, report, error));
        EXPECT_FALSE(error.empty());
        EXPECT_NE(error.find(c.iMessage), std::string::npos) << error;
        EXPECT_TRUE(std::filesystem::is_empty(outputs.Os())) << error;
    }
    mapc::TCompileOptions options;
    options.iInput = iRoot.Os("absent.osm.pbf");
    options.iOutput = iRoot.Os("map");
    mapc::TCompileReport report;
    std::string error;
    EXPECT_FALSE(mapc::CompileOsm(options, report, error));
    EXPECT_NE(error.find("no such file"), std::string::npos) << error;
}

// Multipolygon relations become faces with their holes: a lake with an island
// comes back as one face of two rings; a park with more holes than a face
// holds keeps the first ones and counts the others.
TEST_F(Mapc, MultipolygonsAreFacesWithHoles) {
    std::ostringstream xml;
    xml << "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n";
    int64_t nextNode = 1, nextWay = 1;
    // A closed square way of side aSide (map units) at (aX, aY); returns its id.
    auto square = [&](int32_t aX, int32_t aY, int32_t aSide) {
        const int32_t xs[4] = {aX, aX + aSide, aX + aSide, aX}, ys[4] = {aY, aY, aY + aSide, aY + aSide};
        const int64_t first = nextNode;
        for (int32_t i = 0; i < 4; ++i)
            xml << " <node id='" << nextNode++ << "' lat='" << ys[i] / 100000.0 << "' lon='" << xs[i] / 100000.0 << "'/>\n";
        xml << " <way id='" << nextWay << "'>";
        for (int32_t i = 0; i < 5; ++i) xml << "<nd ref='" << first + i % 4 << "'/>";
        xml << "</way>\n";
        return nextWay++;
    };
    auto relation = [&](int64_t aId, int64_t aOuter, const std::vector<int64_t>& aInner, const char* aTag) {
        xml << " <relation id='" << aId << "'><member type='way' ref='" << aOuter << "' role='outer'/>";
        for (int64_t w : aInner) xml << "<member type='way' ref='" << w << "' role='inner'/>";
        xml << "<tag k='type' v='multipolygon'/>" << aTag << "</relation>\n";
    };
    // The lake: 1000 x 1000 units with a 200 x 200 island.
    const int64_t lake = square(742000, 4373000, 1000), island = square(742400, 4373400, 200);
    // The park: 45 small holes in a 7 x 7 grid.
    const int64_t park = square(744000, 4373000, 1000);
    std::vector<int64_t> holes;
    for (int32_t i = 0; i < 45; ++i) holes.push_back(square(744100 + i % 7 * 100, 4373100 + i / 7 * 100, 20));
    // A road, so that the map has a network.
    xml << " <node id='" << nextNode << "' lat='43.72' lon='7.42'/><node id='" << nextNode + 1
        << "' lat='43.72' lon='7.43'/>\n <way id='" << nextWay << "'><nd ref='" << nextNode << "'/><nd ref='"
        << nextNode + 1 << "'/><tag k='highway' v='residential'/></way>\n";
    relation(1, lake, {island}, "<tag k='natural' v='water'/>");
    relation(2, park, holes, "<tag k='leisure' v='park'/>");
    xml << "</osm>\n";
    test::WriteBytes(iRoot.Os("areas.osm"), xml.str());

    mapc::TCompileOptions options;
    options.iInput = iRoot.Os("areas.osm");
    options.iOutput = iRoot.Os("areas");
    options.iBuild.iFaceSquares = false;  // the faces as the relations draw them
    mapc::TCompileReport report;
    std::string error;
    ASSERT_TRUE(mapc::CompileOsm(options, report, error)) << error;
    EXPECT_EQ(report.iAreas, 2);
    EXPECT_EQ(report.iMap.iFaces, 2);
    EXPECT_EQ(report.iMap.iDroppedHoles, 45 - (KMaxFaceRings - 1));

    ASSERT_EQ(Open(options.iOutput), 0);
    std::unique_ptr<CAreaResolver> resolver(new CAreaResolver(&iData, 0));
    iData.BeginFaceScan(iData.Info().iMapRect, 0, 8, 0, *resolver);
    std::map<int32_t, std::vector<std::set<std::pair<int32_t, int32_t>>>> faces;  // kind -> rings
    TFaceRec face;
    while (iData.NextFaceInArea(*resolver, face) >= 0) {
        ASSERT_NE(face.iPoints, nullptr);
        std::vector<std::set<std::pair<int32_t, int32_t>>> rings(face.iRingCount ? face.iRingCount : 1);
        for (int32_t i = 0, r = 0; i < face.iPointCount; ++i) {
            while (r + 1 < face.iRingCount && i >= face.iRingStarts[r + 1]) ++r;
            rings[size_t(r)].insert({face.iPoints[i].x, face.iPoints[i].y});
        }
        faces[face.iKind] = rings;
        iData.ReleaseFace(face);
    }
    iData.CloseMap();
    ASSERT_EQ(faces.size(), 2u);
    const auto& water = faces[1];
    ASSERT_EQ(water.size(), 2u);
    EXPECT_EQ(water[0], (std::set<std::pair<int32_t, int32_t>>{
                            {742000, 4373000}, {743000, 4373000}, {743000, 4374000}, {742000, 4374000}}));
    EXPECT_EQ(water[1], (std::set<std::pair<int32_t, int32_t>>{
                            {742400, 4373400}, {742600, 4373400}, {742600, 4373600}, {742400, 4373600}}));
    const auto& parkRings = faces[12];
    ASSERT_EQ(parkRings.size(), size_t(KMaxFaceRings));
    for (size_t r = 1; r < parkRings.size(); ++r) EXPECT_EQ(parkRings[r].size(), 4u) << r;
}

// Addresses as nodes, building ways and multipolygon buildings, each placed
// at its centre; "1,3" is two houses; addr:place stands in for the street.
TEST_F(Mapc, AddressesOfNodesWaysAndMultipolygons) {
    std::ostringstream xml;
    xml << "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n";
    int64_t nextNode = 1;
    // A closed way around (x0, y0)-(x1, y1), map units; returns its id.
    auto square = [&](int64_t aWay, int32_t aX0, int32_t aY0, int32_t aX1, int32_t aY1, const char* aTags) {
        const int32_t xs[4] = {aX0, aX1, aX1, aX0}, ys[4] = {aY0, aY0, aY1, aY1};
        const int64_t first = nextNode;
        for (int32_t i = 0; i < 4; ++i)
            xml << " <node id='" << nextNode++ << "' lat='" << ys[i] / 100000.0 << "' lon='" << xs[i] / 100000.0 << "'/>\n";
        xml << " <way id='" << aWay << "'>";
        for (int32_t i = 0; i < 5; ++i) xml << "<nd ref='" << first + i % 4 << "'/>";
        xml << "<tag k='building' v='yes'/>" << aTags << "</way>\n";
    };
    // The street runs east along y = 4373000; the buildings lie south of it.
    // Their first corners are in the opposite order to their centres.
    square(1, 742060, 4372970, 742120, 4372990, "<tag k='addr:housenumber' v='2'/><tag k='addr:street' v='Place du Marché'/>");
    square(2, 742040, 4372960, 742200, 4372990, "");
    xml << " <node id='100' lat='43.73' lon='7.42'/><node id='101' lat='43.73' lon='7.4225'/>\n"
        << " <node id='102' lat='43.7302' lon='7.4205'><tag k='addr:housenumber' v='1,3'/>"
        << "<tag k='addr:place' v='Place du Marché'/></node>\n"
        << " <way id='3'><nd ref='100'/><nd ref='101'/><tag k='highway' v='residential'/>"
        << "<tag k='name' v='Place du Marché'/></way>\n"
        << " <relation id='1'><member type='way' ref='2' role='outer'/><tag k='type' v='multipolygon'/>"
        << "<tag k='building' v='yes'/><tag k='addr:housenumber' v='4'/><tag k='addr:street' v='Place du Marché'/></relation>\n"
        << "</osm>\n";
    test::WriteBytes(iRoot.Os("addresses.osm"), xml.str());

    mapc::TCompileOptions options;
    options.iInput = iRoot.Os("addresses.osm");
    options.iOutput = iRoot.Os("addresses");
    options.iBuild.iHouseAnchors = false;  // the ranges of one uncut street
    mapc::TCompileReport report;
    std::string error;
    ASSERT_TRUE(mapc::CompileOsm(options, report, error)) << error;
    EXPECT_EQ(report.iHouseNumbers, 4);
    EXPECT_EQ(report.iMap.iHousesPlaced, 4);
    EXPECT_EQ(report.iMap.iHouseRanges, 2);

    ASSERT_EQ(Open(options.iOutput), 0);
    ASSERT_EQ(iData.NodeCount(), 2u);
    TNodeRec start;
    ASSERT_NE(iData.ReadNode(1, &start), nullptr);
    const bool fromWest = start.iX == 742000;
    TLineHouseNumbers ranges;
    ASSERT_EQ(iData.ReadLineHouseNumbers(start, 0, ranges), 2);
    // North is the left of a line that runs east.
    for (int32_t r = 0; r < 2; ++r) {
        const THouseNumberRange& range = ranges.Range(r);
        const bool north = range.iSide == (fromWest ? 1 : 0);
        SCOPED_TRACE(north ? "north" : "south");
        EXPECT_EQ(range.iParity, north ? 1 : 0);
        EXPECT_EQ(std::min(range.iFirst, range.iLast), north ? 1 : 2);
        EXPECT_EQ(std::max(range.iFirst, range.iLast), north ? 3 : 4);
        // South, the way's centre lies west of the multipolygon's.
        if (!north) {
            EXPECT_EQ(range.iFirst, fromWest ? 2 : 4);
        }
    }
    iData.CloseMap();
}

TEST_F(Mapc, XmlInputThroughMapdump) {
    const char* xml =
        "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n"
        " <node id='1' lat='43.7300' lon='7.4200'/>\n"
        " <node id='2' lat='43.7300' lon='7.4210'/>\n"
        " <node id='3' lat='43.7310' lon='7.4215'/>\n"
        " <node id='9' lat='43.7320' lon='7.4200'><tag k='place' v='town'/><tag k='name' v='Bourg'/></node>\n"
        " <way id='5'><nd ref='1'/><nd ref='2'/><nd ref='3'/>"
        "<tag k='highway' v='primary'/><tag k='oneway' v='yes'/><tag k='name' v='Rue Grimaldi'/><tag k='ref' v='D6'/></way>\n"
        "</osm>\n";
    test::WriteBytes(iRoot.Os("small.osm"), xml);
    mapc::TCompileOptions options;
    options.iInput = iRoot.Os("small.osm");
    options.iOutput = iRoot.Os("small");
    options.iLanguage = "FRE";
    options.iName = "Small";
    options.iBuild.iMapNumber = 7;
    options.iBuild.iBuild = 42;
    mapc::TCompileReport report;
    std::string error;
    ASSERT_TRUE(mapc::CompileOsm(options, report, error)) << error;
    EXPECT_EQ(report.iMap.iNodes, 3);  // two road ends and the town

    // The map lister takes the folder, with the companion file's numbers.
    int32_t listed[8] = {};
    ASSERT_EQ(ScanMapFolder(Tbuf<512>((options.iOutput + "/").c_str()),
                            Tbuf<512>((options.iOutput + "/Small.pna").c_str()), listed, 0), 1);
    EXPECT_EQ(listed[0], 42);
    EXPECT_EQ(listed[5], 7);
    EXPECT_EQ(listed[1], 742000);
    EXPECT_EQ(listed[4], 4373200);

    std::ostringstream out, err;
    ASSERT_EQ(MapDump({options.iOutput}, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("map version 800"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("nodes 3"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("lines 1 (1 named, 1 with shape points)"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("cities 1"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("OpenStreetMap contributors"), std::string::npos) << out.str();

    // The road's end at node 1 (its position decides its number).
    ASSERT_EQ(Open(options.iOutput), 0);
    int32_t first = -1;
    for (int32_t n = 0; n < 3; ++n) {
        TNodeRec node;
        ASSERT_NE(iData.ReadNode(n, &node), nullptr);
        if (node.iX == 742000 && node.iY == 4373000) first = n;
    }
    iData.CloseMap();
    ASSERT_GE(first, 0);
    std::ostringstream node;
    ASSERT_EQ(MapDump({options.iOutput, "node", std::to_string(first)}, node, err), 0) << err.str();
    const std::string text = node.str();
    // A one-way street with no carriageway beside it: a single carriageway.
    EXPECT_NE(text.find("class 2, form 2"), std::string::npos) << text;
    EXPECT_NE(text.find("one way, leaving this node"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Rue Grimaldi\" FRE"), std::string::npos) << text;
    EXPECT_NE(text.find("road number \"D6\""), std::string::npos) << text;
    EXPECT_NE(text.find("shape 742000,4373000 742100,4373000 742150,4373100"), std::string::npos) << text;

    // Bad requests: 1 for a node the map lacks, 2 for a wrong command line
    // or a map that does not open.
    const std::pair<std::vector<std::string>, int32_t> requests[] = {
        {{options.iOutput, "node", "99"}, 1},  {{options.iOutput, "node"}, 2},      {{options.iOutput, "node", "x"}, 2},
        {{options.iOutput, "fly", "1"}, 2},    {{options.iOutput, "--fly"}, 2},     {{options.iOutput, "info", "1"}, 2},
        {{iRoot.Os("nowhere")}, 2},            {{}, 2}};
    for (const auto& [args, code] : requests) {
        std::ostringstream o, e;
        EXPECT_EQ(MapDump(args, o, e), code) << args.size() << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_FALSE(e.str().empty());
        EXPECT_TRUE(o.str().empty()) << o.str();
    }
}

} // namespace

namespace {

// The turn restrictions of the source as the test reads them: each
// relation's via node, and the positions of all nodes.
struct TSourceRestrictions : public osmium::handler::Handler {
    int64_t iRelations = 0;
    std::map<int64_t, int64_t> iViaNode;  // relation -> via node
    std::map<int64_t, TPoint> iNodes;
    void node(const osmium::Node& aNode) {
        // In the extract's order of numbers: at the map's end.
        if (aNode.location().valid())
            iNodes.insert_or_assign(iNodes.end(), aNode.id(),
                                    TPoint(Units(aNode.location().x()), Units(aNode.location().y())));
    }
    void relation(const osmium::Relation& aRelation) {
        if (!Is(aRelation.tags()["type"], "restriction")) return;
        ++iRelations;
        for (const osmium::RelationMember& m : aRelation.members())
            if (m.type() == osmium::item_type::node && Is(m.role(), "via")) iViaNode[aRelation.id()] = m.ref();
    }
};

} // namespace

// The writer shares the line lists, the address index and the other files
// among threads by the processors it may use: compiled on one processor and
// on all of them, every file of the map is the same byte for byte (the
// smart index and the house numbers included).
TEST_F(Mapc, MonacoSameOnOneProcessorAndOnMany) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    if (CPU_COUNT(&all) < 2) GTEST_SKIP() << "one processor only";
    int one = 0;
    while (!CPU_ISSET(one, &all)) ++one;
    const auto compile = [&](const std::string& aFolder, bool aOneProcessor) {
        mapc::TCompileOptions options = MonacoOptions(iRoot);
        options.iOutput = iRoot.Os(aFolder);
        options.iBuild.iSmartIndex = true;
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(one, &set);
        // The writer's threads start from this one and take its processors.
        if (aOneProcessor) ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
        mapc::TCompileReport report;
        std::string error;
        const bool done = mapc::CompileOsm(options, report, error);
        ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
        ASSERT_TRUE(done) << error;
    };
    compile("one", true);
    compile("many", false);
    const auto read = [](const std::filesystem::path& aPath) {
        std::ifstream in(aPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const auto list = [&](const std::string& aFolder) {
        std::set<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(iRoot.Os(aFolder)))
            out.insert(entry.path().filename().string());
        return out;
    };
    const std::set<std::string> names = list("one");
    EXPECT_EQ(names, list("many"));
    EXPECT_TRUE(names.count("cline.dat") && names.count("addrindex.dat") && names.count("smart_address.dat") &&
                names.count("housenrs.dat"));
    for (const std::string& name : names)
        EXPECT_TRUE(read(std::filesystem::path(iRoot.Os("one")) / name) == read(std::filesystem::path(iRoot.Os("many")) / name)) << name;
}

// Every turn restriction the compiler kept bars its turns at its node when
// the map database lists the crossing's paths; the summary gives the counts
// kept and left out.
TEST_F(Mapc, MonacoTurnRestrictions) {
    const mapc::TCompileOptions options = MonacoOptions(iRoot);
    mapc::TCompileReport report;
    std::string error;
    ASSERT_TRUE(mapc::CompileOsm(options, report, error)) << error;
    ASSERT_EQ(Open(options.iOutput), 0);

    TSourceRestrictions source;
    test::ApplyOsmFile(MonacoPbf(), osmium::osm_entity_bits::node | osmium::osm_entity_bits::relation, source);

    const mapwriter::TMapBuildStats& m = report.iMap;
    EXPECT_EQ(report.iRestrictionRelations, source.iRelations);
    ASSERT_GT(m.iRestrictionsKept, 0);
    EXPECT_EQ(m.iRestrictions, m.iRestrictionsKept + m.iRestrictionsNotJoined + m.iRestrictionsTooLong + m.iRestrictionsNodeFull);
    ASSERT_EQ(report.iRestrictionResults.size(), size_t(m.iRestrictions));
    ASSERT_EQ(report.iRestrictionIds.size(), size_t(m.iRestrictions));
    const int64_t leftOut = report.iRestrictionsMissing + m.iRestrictions - m.iRestrictionsKept;
    const std::string summary = mapc::RestrictionSummary(report);
    EXPECT_NE(summary.find(std::to_string(m.iRestrictionsKept) + " kept, " + std::to_string(leftOut) + " left out"),
              std::string::npos)
        << summary;
    std::cout << "[ Monaco   ] " << summary << "\n";

    int32_t turns = 0, listed = 0, flagged = 0;
    for (size_t r = 0; r < report.iRestrictionResults.size(); ++r) {
        const mapwriter::TRestrictionResult& result = report.iRestrictionResults[r];
        if (result.iOutcome != mapwriter::ERestrictionOutcome::EKept) continue;
        const int64_t relation = report.iRestrictionIds[r];
        SCOPED_TRACE("relation " + std::to_string(relation));
        const std::vector<int32_t>& nodes = result.iPath;
        ASSERT_GE(nodes.size(), 2u);
        TNodeRec via;
        ASSERT_TRUE(iData.ReadNode(nodes.back(), &via));
        // Its node is the source's via node.
        if (source.iViaNode.count(relation)) {
            const TPoint at = source.iNodes.at(source.iViaNode.at(relation));
            EXPECT_EQ(TPoint(via.iX, via.iY), at);
        }
        for (const int32_t barred : result.iBarred) {
            ++turns;
            // The barred path as lines, classified against the map's codes.
            std::vector<int32_t> path = nodes;
            path.push_back(barred);
            TCrossingPath crossing;
            crossing.iLineCount = int32_t(path.size()) - 1;
            ASSERT_LE(crossing.iLineCount, KMaxPathLines);
            for (int32_t k = 0; k < crossing.iLineCount; ++k) {
                crossing.iForward[k] = iData.MakeLineRef(path[size_t(k)], path[size_t(k) + 1]);
                crossing.iBackward[k] = iData.MakeLineRef(path[size_t(k) + 1], path[size_t(k)]);
                ASSERT_NE(crossing.iForward[k], KNoRoad);
            }
            ASSERT_EQ(iData.ClassifyPathRestrictions(crossing), 0);
            EXPECT_TRUE(crossing.iFlags & KPathRestricted);
            // A turn at one node: among the paths the crossing lists from the
            // approach line, the one onto the barred line carries it.
            if (nodes.size() != 2 || barred == nodes[0]) continue;
            TLocation approach;
            approach.iKind = ELocationOnLine;
            approach.iNode = via;
            ASSERT_TRUE(iData.ReadNode(nodes[0], &approach.iSecondNode));
            approach.iPoint = TPoint(via.iX, via.iY);
            ASSERT_GE(iData.ReadLineToNode(&approach.iLine, via, nodes[0], ELineReadPlain), 0);
            CSimpleArray<TCrossingPath> paths(16);
            CRoadNodes lines;
            ASSERT_EQ(iData.ListCrossingPaths(approach, lines, paths), 0);
            const TRoadID exit = iData.MakeLineRef(nodes.back(), barred);
            bool found = false, barredHere = false;
            for (const TCrossingPath& p : paths) {
                // The barred line, or the paths on through it when it is a
                // link inside the crossing.
                if (p.iLineCount < 2 || p.iForward[1] != exit) continue;
                found = true;
                bool covered = false;
                for (int32_t e = 0; e < p.iRestrictionCount; ++e)
                    covered |= p.iRestrictions[e].iState == 0x01 && p.iRestrictions[e].iPosition == 1;
                EXPECT_TRUE(covered);
                // Barred, unless another way through the crossing's links
                // leads to the same exit.
                barredHere |= (p.iFlags & KPathRestricted) != 0;
            }
            EXPECT_TRUE(found);
            ++listed;
            if (barredHere) ++flagged;
        }
    }
    std::cout << "[ Monaco   ] " << turns << " barred turns of kept restrictions, " << listed
              << " of them at one node listed among the crossing's paths, " << flagged << " of those barred\n";
    // Every relation of the extract kept: its 27 relations bar 35 turns (an
    // "only" relation bars each other way out).
    EXPECT_EQ(source.iRelations, 27);
    EXPECT_EQ(m.iRestrictionsKept, 27);
    EXPECT_EQ(turns, 35);
}
