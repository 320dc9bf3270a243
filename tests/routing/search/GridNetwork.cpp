/*
 * Builds a jittered street grid from a seed and writes it in two forms, a compiled map and OSM
 * XML, so that different routers can be run on the same network. Make fills the lists of points,
 * ways and restrictions; both writers only read them. Points and ways are known by their list
 * index, in the restrictions as well as in both outputs, so the lists must keep their order once
 * made. Class, speed and ferry duration are translated separately in each writer and have to be
 * changed together.
 */
#include "tests/routing/search/GridNetwork.h"

#include <algorithm>
#include <ostream>
#include <random>

#include "tools/mapwriter/MapBuilder.h"

namespace test {

namespace {
// Coordinates are hundred-thousandths of a degree, x for longitude and y for latitude: the origin
// is 7.0 east, 43.5 north.
constexpr int32_t KOriginX = 700000;
constexpr int32_t KOriginY = 4350000;
constexpr int32_t KStepX = 190;  // about 150 m at this latitude
// Also about 150 m, since a degree of latitude is longer than one of longitude here. The jitter of
// at most 15 units each way is far below half a step, so neighbouring points keep their order.
constexpr int32_t KStepY = 135;

int32_t ClassOfLine(int32_t aIndex) {
    if (aIndex % 10 == 0) return 2;  // level 0
    if (aIndex % 5 == 0) return 4;   // level 1
    return 6;                         // level 2
}
}  // namespace

// Jitter, ferries and restrictions draw from one generator in turn, so an extra draw in an early
// step changes everything after it.
TGridNetwork TGridNetwork::Make(int32_t aSide, int32_t aFerries, int32_t aRestrictions, uint32_t aSeed) {
    TGridNetwork net;
    net.iSide = aSide;
    std::mt19937 random(aSeed);
    for (int32_t r = 0; r < aSide; ++r)
        for (int32_t c = 0; c < aSide; ++c)
            net.iPoints.emplace_back(KOriginX + c * KStepX + int32_t(random() % 31) - 15,
                                     KOriginY + r * KStepY + int32_t(random() % 31) - 15);
    // One way per block side, so that restrictions can name them; minor
    // streets of every third row and column are one-way, alternating.
    std::vector<int32_t> east(aSide * aSide, -1), north(aSide * aSide, -1);
    for (int32_t r = 0; r < aSide; ++r) {
        for (int32_t c = 0; c < aSide; ++c) {
            if (c + 1 < aSide) {
                TWay w;
                w.iPoints = {net.Point(c, r), net.Point(c + 1, r)};
                w.iClass = ClassOfLine(r);
                // Row 1 runs along its point order (1), row 4 against it (2), row 7 along it
                // again. Row 10 also leaves remainder 1 but is a main road, so it stays two-way.
                if (w.iClass == 6 && r % 3 == 1) w.iOneWay = (r / 3) % 2 ? 2 : 1;
                // Taken before the push, so the size is the index this way is about to get. Points
                // in the last column have no way to the east and keep -1.
                east[net.Point(c, r)] = int32_t(net.iWays.size());
                net.iWays.push_back(w);
            }
            if (r + 1 < aSide) {
                TWay w;
                w.iPoints = {net.Point(c, r), net.Point(c, r + 1)};
                w.iClass = ClassOfLine(c);
                if (w.iClass == 6 && c % 3 == 1) w.iOneWay = (c / 3) % 2 ? 2 : 1;
                north[net.Point(c, r)] = int32_t(net.iWays.size());
                net.iWays.push_back(w);
            }
        }
    }
    for (int32_t f = 0; f < aFerries; ++f) {
        TWay w;
        // Ferries need aSide above 12, or the modulus is zero or negative. The start is at most
        // aSide - 13 and the span at most 11, so the far end stays inside the grid.
        const int32_t c = int32_t(random() % (aSide - 12)), r = int32_t(random() % (aSide - 12));
        const int32_t span = 6 + int32_t(random() % 6);
        w.iPoints = {net.Point(c, r), net.Point(c + span, r + span)};
        w.iClass = 9;
        w.iFerry = true;
        net.iWays.push_back(w);
    }
    // No left turn from the street coming from the west into the street
    // going north.
    for (int32_t k = 0; k < aRestrictions; ++k) {
        // Needs aSide of at least 3. Keeping off the border guarantees a way from the west and one
        // to the north, so neither index is -1.
        const int32_t c = 1 + int32_t(random() % (aSide - 2)), r = 1 + int32_t(random() % (aSide - 2));
        const int32_t from = east[net.Point(c - 1, r)], to = north[net.Point(c, r)];
        net.iRestrictions.push_back({from, net.Point(c, r), to});
    }
    return net;
}

// On failure it returns false with the node list and the kept count untouched. The count pointer
// may be null.
bool TGridNetwork::WriteMap(const std::string& aFolder, std::string& aError,
                            std::vector<int32_t>& aNodeOfPoint,
                            int32_t* aRestrictionsKept) const {
    mapwriter::CMapBuilder builder;
    for (const auto& p : iPoints) builder.AddPoint(p.first, p.second);
    for (const TWay& way : iWays) {
        mapwriter::TWayDesc w;
        w.iPoints = way.iPoints;
        w.iClass = way.iClass;
        w.iOneWay = way.iOneWay == 1   ? mapwriter::EOneWay::EForward
                    : way.iOneWay == 2 ? mapwriter::EOneWay::EBackward
                                       : mapwriter::EOneWay::EBoth;
        // Road levels as a country map spreads them over its six: the main
        // roads on the coarsest, the streets on the most detailed, so that
        // the search's level reaches (kilometres for the middle levels,
        // about one for streets) shape the search as they would there.
        if (!way.iFerry) w.iLevel = way.iClass == 2 ? 0 : way.iClass == 4 ? 3 : 5;
        if (way.iFerry) w.iDuration = 120;
        // Ordinary single carriageways, with the speed limits the OSM form
        // of the grid gives other routers as their profile speeds.
        w.iForm = 2;
        w.iSpeed = way.iFerry ? 0 : way.iClass == 2 ? 80 : way.iClass == 4 ? 60 : 40;
        w.iProfileSpeed = w.iSpeed;
        // No way is skipped, ferries included, because the restrictions below name ways by their
        // position in this order.
        builder.AddWay(w);
    }
    for (const TRestriction& r : iRestrictions) {
        mapwriter::TTurnRestrictionDesc d;
        d.iFromWay = r.iFromWay;
        d.iViaPoint = r.iViaPoint;
        d.iToWays = {r.iToWay};
        builder.AddTurnRestriction(d);
    }
    if (!builder.Write(aFolder, "Grid", aError)) return false;
    if (aRestrictionsKept) *aRestrictionsKept = builder.Stats().iRestrictionsKept;
    aNodeOfPoint.resize(iPoints.size());
    // The builder numbers nodes itself, so callers need this table to get from a grid point to its
    // map node.
    for (size_t i = 0; i < iPoints.size(); ++i) aNodeOfPoint[i] = builder.NodeOfPoint(int32_t(i));
    return true;
}

void TGridNetwork::WriteOsmXml(std::ostream& aOut) const {
    aOut << "<?xml version='1.0' encoding='UTF-8'?>\n<osm version=\"0.6\" generator=\"grid\">\n";
    // Ids are the list index plus one; the way and restriction references below add the same one.
    for (size_t i = 0; i < iPoints.size(); ++i)
        aOut << " <node id=\"" << i + 1 << "\" version=\"1\" lat=\"" << iPoints[i].second / 100000.0
             << "\" lon=\"" << iPoints[i].first / 100000.0 << "\"/>\n";
    // Indexed by class: 2 gives primary, 4 secondary, 6 residential. Ferries, class 9, take the
    // other branch.
    static const char* const KHighway[] = {"motorway", "trunk", "primary", "primary", "secondary", "secondary",
                                           "residential"};
    for (size_t w = 0; w < iWays.size(); ++w) {
        const TWay& way = iWays[w];
        aOut << " <way id=\"" << w + 1 << "\" version=\"1\">";
        for (int32_t p : way.iPoints) aOut << "<nd ref=\"" << p + 1 << "\"/>";
        if (way.iFerry)
            aOut << "<tag k=\"route\" v=\"ferry\"/><tag k=\"motorcar\" v=\"yes\"/><tag k=\"duration\" v=\"00:02\"/>";
        else
            aOut << "<tag k=\"highway\" v=\"" << KHighway[std::min(way.iClass, 6)] << "\"/><tag k=\"maxspeed\" v=\""
                 << (way.iClass == 2 ? 80 : way.iClass == 4 ? 60 : 40) << "\"/>";
        // A value of -1 means one-way against the node order, matching EBackward in the compiled
        // map.
        if (way.iOneWay) aOut << "<tag k=\"oneway\" v=\"" << (way.iOneWay == 1 ? "yes" : "-1") << "\"/>";
        aOut << "</way>\n";
    }
    for (size_t r = 0; r < iRestrictions.size(); ++r) {
        const TRestriction& x = iRestrictions[r];
        aOut << " <relation id=\"" << r + 1 << "\" version=\"1\"><member type=\"way\" ref=\"" << x.iFromWay + 1
             << "\" role=\"from\"/><member type=\"node\" ref=\"" << x.iViaPoint + 1
             << "\" role=\"via\"/><member type=\"way\" ref=\"" << x.iToWay + 1
             << "\" role=\"to\"/><tag k=\"type\" v=\"restriction\"/><tag k=\"restriction\" "
                "v=\"no_left_turn\"/></relation>\n";
    }
    aOut << "</osm>\n";
}

}  // namespace test
