// Route points beside curved streets of the compiled Monaco map, snapped the
// way the route search takes its points, against the streets' shapes read
// here straight from the OpenStreetMap extract. A point a few metres off a
// bend must land on the bend, not on the straight chord between the line's
// nodes, which on Monaco's hairpins and crescents runs tens of metres away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/visitor.hpp>

#include "DataCore/Database/records/Lines.h"
#include "routing/search/RouteFinder.h"
#include "routing/search/SnapPoint.h"
#include "tests/routing/route/RouteTestSupport.h"
#include "tests/support/Harness.h"
#include "tests/support/OsmFileRead.h"
#include "tests/support/OsmNodeLocations.h"

namespace {

constexpr double KMetresPerDegree = 6371008.8 * 3.14159265358979323846 / 180.0;

struct TLatLon {
    double iLat = 0, iLon = 0;
};

// Every road of the extract as OpenStreetMap draws it.
struct TOsmWay {
    int64_t iId = 0;
    std::string iName;
    std::string iHighway;
    bool iStreet = false;  // a named street open to cars, not an area
    std::vector<int64_t> iNodes;
    std::vector<TLatLon> iShape;
};

// Metres on a plane laid on the earth at aOrigin: ample for the few hundred
// metres a test point looks around.
struct TPlane {
    TLatLon iOrigin;
    double iCos;
    explicit TPlane(const TLatLon& aOrigin)
        : iOrigin(aOrigin), iCos(std::cos(aOrigin.iLat * 3.14159265358979323846 / 180.0)) {}
    double X(const TLatLon& a) const { return (a.iLon - iOrigin.iLon) * KMetresPerDegree * iCos; }
    double Y(const TLatLon& a) const { return (a.iLat - iOrigin.iLat) * KMetresPerDegree; }
    TLatLon At(double aX, double aY) const {
        return {iOrigin.iLat + aY / KMetresPerDegree, iOrigin.iLon + aX / (KMetresPerDegree * iCos)};
    }
};

double SegmentMetres(const TLatLon& aPoint, const TLatLon& aA, const TLatLon& aB) {
    const TPlane plane(aPoint);
    const double ax = plane.X(aA), ay = plane.Y(aA), bx = plane.X(aB), by = plane.Y(aB);
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(-(ax * dx + ay * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(ax + t * dx, ay + t * dy);
}

double ShapeMetres(const TLatLon& aPoint, const std::vector<TLatLon>& aShape) {
    double best = 1e18;
    for (size_t i = 0; i + 1 < aShape.size(); ++i) best = std::min(best, SegmentMetres(aPoint, aShape[i], aShape[i + 1]));
    return best;
}

bool IsStreetHighway(const char* aHighway) {
    static const char* const KStreets[] = {"primary",      "secondary",   "tertiary", "unclassified",
                                           "residential", "living_street", "trunk",    "service"};
    return aHighway && std::any_of(std::begin(KStreets), std::end(KStreets),
                                   [&](const char* aKind) { return std::strcmp(aHighway, aKind) == 0; });
}

class TWayReader : public osmium::handler::Handler {
public:
    explicit TWayReader(std::vector<TOsmWay>& aOut) : iOut(aOut) {}
    void way(const osmium::Way& aWay) {
        const osmium::TagList& tags = aWay.tags();
        const char* highway = tags["highway"];
        const char* route = tags["route"];
        if (!highway && !(route && std::strcmp(route, "ferry") == 0)) return;
        TOsmWay way;
        way.iId = aWay.id();
        way.iName = tags["name"] ? tags["name"] : "";
        way.iHighway = highway ? highway : "ferry";
        const char* access = tags["access"];
        const char* area = tags["area"];
        way.iStreet = !way.iName.empty() && IsStreetHighway(highway) && !(area && std::strcmp(area, "yes") == 0) &&
                      !(access && (std::strcmp(access, "no") == 0 || std::strcmp(access, "private") == 0));
        for (const osmium::NodeRef& ref : aWay.nodes()) {
            if (!ref.location().valid()) continue;
            way.iNodes.push_back(ref.ref());
            way.iShape.push_back({ref.location().lat(), ref.location().lon()});
        }
        if (way.iShape.size() >= 2) iOut.push_back(std::move(way));
    }

private:
    std::vector<TOsmWay>& iOut;
};

// A point a few metres off a bend of a street.
struct TCurvePoint {
    size_t iWay;          // index of the street's way
    TLatLon iPoint;       // the test point
    double iOffset;       // metres from the street's shape
    double iChordMetres;  // metres from the bend to the chord between the piece's ends
};

class SnapToShape : public testing::Test {
protected:
    static void SetUpTestSuite() {
        iWays = new std::vector<TOsmWay>();
        iMonaco = new test::TMonacoMap();
        try {
            using TIndex = test::TOsmNodeLocations;
            TIndex index;
            osmium::handler::NodeLocationsForWays<TIndex> locations(index);
            locations.ignore_errors();
            TWayReader reader(*iWays);
            test::ApplyOsmFile(std::string(test::SharedDataDir()) + "/osm/monaco.osm.pbf",
                               osmium::osm_entity_bits::node | osmium::osm_entity_bits::way, locations, reader);
        } catch (const std::exception& e) {
            std::printf("the extract does not read: %s\n", e.what());
            iWays->clear();
        }
    }
    static void TearDownTestSuite() {
        delete iMonaco;
        delete iWays;
    }
    void SetUp() override {
        ASSERT_TRUE(iMonaco->IsOpen()) << iMonaco->Error();
        ASSERT_FALSE(iWays->empty());
    }

    // The bends: each street way is cut where another road meets it (as the
    // map's lines are), and of every piece whose shape strays at least
    // KBend metres from the chord between its ends, the middle of the
    // piece's segment furthest from the chord, moved KOffset metres off the
    // street, left and right in turn. A point is kept only where no other
    // road of the extract comes within KClear metres, so that the street is
    // the one road it can belong to.
    static std::vector<TCurvePoint> CurvePoints() {
        constexpr double KBend = 25, KOffset = 4, KClear = 15, KMinSegment = 6;
        std::unordered_map<int64_t, int32_t> uses;
        for (const TOsmWay& way : *iWays)
            for (size_t i = 0; i < way.iNodes.size(); ++i)
                uses[way.iNodes[i]] += (i == 0 || i + 1 == way.iNodes.size()) ? 2 : 1;
        std::vector<TCurvePoint> points;
        for (size_t w = 0; w < iWays->size(); ++w) {
            const TOsmWay& way = (*iWays)[w];
            if (!way.iStreet) continue;
            size_t start = 0;
            for (size_t end = 1; end < way.iNodes.size(); ++end) {
                if (uses[way.iNodes[end]] < 2 && end + 1 < way.iNodes.size()) continue;
                const TLatLon a = way.iShape[start], b = way.iShape[end];
                double furthest = 0;
                size_t at = 0;
                for (size_t k = start; k < end; ++k) {
                    const TLatLon p = way.iShape[k], q = way.iShape[k + 1];
                    const TPlane plane(p);
                    if (std::hypot(plane.X(q), plane.Y(q)) < KMinSegment) continue;
                    const TLatLon mid{(p.iLat + q.iLat) / 2, (p.iLon + q.iLon) / 2};
                    const double d = SegmentMetres(mid, a, b);
                    if (d > furthest) furthest = d, at = k;
                }
                start = end;
                if (furthest < KBend) continue;
                const TLatLon p = way.iShape[at], q = way.iShape[at + 1];
                const TLatLon mid{(p.iLat + q.iLat) / 2, (p.iLon + q.iLon) / 2};
                const TPlane plane(mid);
                const double dx = plane.X(q) - plane.X(p), dy = plane.Y(q) - plane.Y(p), len = std::hypot(dx, dy);
                const double side = points.size() % 2 ? 1 : -1;
                const TLatLon point = plane.At(-dy / len * KOffset * side, dx / len * KOffset * side);
                const bool clear = std::none_of(iWays->begin(), iWays->end(), [&](const TOsmWay& aOther) {
                    return &aOther != &way && ShapeMetres(point, aOther.iShape) < KClear;
                });
                if (clear) points.push_back({w, point, ShapeMetres(point, way.iShape), furthest});
            }
        }
        return points;
    }

    // The shapes of every way of a name.
    static std::vector<const TOsmWay*> WaysNamed(const std::string& aName) {
        std::vector<const TOsmWay*> out;
        for (const TOsmWay& way : *iWays)
            if (way.iName == aName) out.push_back(&way);
        return out;
    }

    static std::vector<TOsmWay>* iWays;
    static test::TMonacoMap* iMonaco;
};
std::vector<TOsmWay>* SnapToShape::iWays = nullptr;
test::TMonacoMap* SnapToShape::iMonaco = nullptr;

// The map writes street names with each word capitalised ("Route De
// Laghet" for the extract's "Route de Laghet").
std::string Folded(std::string aName) {
    for (char& c : aName)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return aName;
}

TLatLon LatLonOf(const TPoint& aPoint) { return {aPoint.y / 100000.0, aPoint.x / 100000.0}; }
TPoint MapPointOf(const TLatLon& aPoint) {
    return TPoint(int32_t(std::lround(aPoint.iLon * 100000.0)), int32_t(std::lround(aPoint.iLat * 100000.0)));
}

// Every bend point, as a route point (the nearest line within 500 m, as
// routefind and the route tools snap) and as a standing vehicle's start (the
// search's own departure candidates): it lands on the street's shape as the
// extract draws it, within the map's rounding of positions, about as far
// from the test point as the point was put off the street, on a line that
// bears the street's name and whose nodes lie on the street.
TEST_F(SnapToShape, PointsBesideCurvedStreetsLandOnTheirShapes) {
    constexpr double KOnShape = 3;  // metres: the map keeps positions to 1/100,000 degree
    const std::vector<TCurvePoint> points = CurvePoints();
    std::set<std::string> streets;
    double sharpest = 0;
    for (const TCurvePoint& c : points) {
        streets.insert((*iWays)[c.iWay].iName);
        sharpest = std::max(sharpest, c.iChordMetres);
    }
    std::printf("%zu points beside bends of %zu streets, bends up to %.0f m off their chords\n", points.size(),
                streets.size(), sharpest);
    // The extract has many such bends; a selection that finds few has lost them.
    EXPECT_GE(points.size(), 40u);
    EXPECT_GE(streets.size(), 20u);

    CData& data = iMonaco->Data();
    int32_t good = 0;
    for (const TCurvePoint& c : points) {
        const TOsmWay& way = (*iWays)[c.iWay];
        char where[200];
        std::snprintf(where, sizeof where, "%s (way %lld), point %.6f,%.6f, bend %.0f m off the chord",
                      way.iName.c_str(), static_cast<long long>(way.iId), c.iPoint.iLon, c.iPoint.iLat,
                      c.iChordMetres);
        SCOPED_TRACE(where);
        const TPoint at = MapPointOf(c.iPoint);
        TSearchPoint snapped;
        ASSERT_EQ(SnapToLine(data, at, 500, snapped), 0);
        TSearchPoint departures[4];
        ASSERT_GE(DepartureCandidates(data, at, nullptr, false, departures), 1);
        bool fine = true;
        for (const TSearchPoint* p : {&snapped, &departures[0]}) {
            const TLatLon on = LatLonOf(p->iPoint);
            const double offShape = ShapeMetres(on, way.iShape);
            const TPlane plane(c.iPoint);
            const double moved = std::hypot(plane.X(on), plane.Y(on));
            EXPECT_LE(offShape, KOnShape);
            EXPECT_LE(moved, c.iOffset + KOnShape);
            // The line: its name and its ends on the street (a line may run
            // on over the next way of the same name).
            TNodeRec first, second;
            ASSERT_TRUE(data.ReadNode(p->iFirst, &first));
            ASSERT_TRUE(data.ReadNode(p->iSecond, &second));
            TLineRec line;
            ASSERT_GE(data.ReadLineTo(line, first, p->iSecond, ELineReadPlain), 0);
            std::string name;
            ASSERT_GE(data.LineName(line, name), 0);
            data.ReleaseLine(line);
            EXPECT_EQ(Folded(name), Folded(way.iName));
            const std::vector<const TOsmWay*> named = WaysNamed(way.iName);
            for (const TNodeRec* end : {&first, &second}) {
                double nearest = 1e18;
                for (const TOsmWay* w : named)
                    nearest = std::min(nearest, ShapeMetres(LatLonOf(TPoint(end->iX, end->iY)), w->iShape));
                EXPECT_LE(nearest, KOnShape);
            }
            fine = fine && offShape <= KOnShape && moved <= c.iOffset + KOnShape && Folded(name) == Folded(way.iName);
        }
        good += fine;
    }
    std::printf("%d of %zu on their streets' shapes\n", good, points.size());
}

}  // namespace
