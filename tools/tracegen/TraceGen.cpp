#include "tools/tracegen/TraceGen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "foundation/geometry/FixedMath.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/route/RouteSettings.h"
#include "routing/search/LineFlags.h"
#include "routing/search/RouteFinder.h"
#include "routing/search/SnapPoint.h"
#include "routing/search/TravelTime.h"
#include "tools/mapdump/MapDump.h"

namespace tracegen {

namespace {

constexpr int32_t KStartSecondOfDay = 10 * 3600;  // the drives start at 10:00:00 UTC
constexpr size_t KMaxTruthFixes = 1000000;

bool ParseNumber(const std::string& aText, double aMin, double aMax, double& aOut) {
    char* end = nullptr;
    const double v = std::strtod(aText.c_str(), &end);
    if (aText.empty() || !end || *end || !(v >= aMin && v <= aMax)) return false;
    aOut = v;
    return true;
}

bool ParseSpan(const std::string& aText, char aSeparator, TDriveOptions::TSpan& aOut) {
    const size_t sep = aText.find(aSeparator);
    if (sep == std::string::npos) return false;
    return ParseNumber(aText.substr(0, sep), 0, 1e7, aOut.iFrom) && ParseNumber(aText.substr(sep + 1), 0, 1e7, aOut.iTo);
}

std::string Checksummed(const std::string& aBody) {
    uint8_t sum = 0;
    for (char c : aBody) sum = uint8_t(sum ^ uint8_t(c));
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + aBody + tail;
}

// ddmm.mmmm / dddmm.mmmm of 1/100,000 degree.
std::string NmeaAngle(int32_t aValue, bool aLongitude) {
    const int32_t v = std::abs(aValue);
    const int32_t degrees = v / 100000;
    const double minutes = (v % 100000) * 60.0 / 100000.0;
    char text[32];
    std::snprintf(text, sizeof text, aLongitude ? "%03d%07.4f" : "%02d%07.4f", degrees, minutes);
    return text;
}

// The drive's path: its points, the line each point begins, the distance
// from the start at each point.
struct TPath {
    std::vector<TPoint> iPoints;
    std::vector<int32_t> iFrom;
    std::vector<int32_t> iTo;
    std::vector<double> iAlong;
    std::vector<uint8_t> iUnderground;  // the line each point begins runs under ground
    std::vector<int32_t> iLine;         // that line's place in the node list (its first node)
};

// Whether the line between two nodes runs under ground (its levels are read
// from the end with the higher node number).
bool LineUnderground(CData& aData, int32_t aA, int32_t aB) {
    TNodeRec node;
    if (!aData.ReadNode(std::max(aA, aB), &node)) return false;
    TLineRec line;
    if (aData.ReadLineToNode(&line, node, std::min(aA, aB), 0) < 0) return false;
    return aData.IsLineUnderground(line) == 1;
}

int32_t BuildPath(CData& aData, const std::vector<int32_t>& aNodes, TPath& aOut, std::string& aError) {
    for (size_t i = 0; i + 1 < aNodes.size(); ++i) {
        TNodeRec a, b;
        if (!aData.ReadNode(aNodes[i], &a) || !aData.ReadNode(aNodes[i + 1], &b)) {
            aError = "a node of the list is not on the map";
            return 1;
        }
        TPoint pts[300];
        const int32_t n = aData.ReadShape(a, b, pts, 300);
        if (n < 2) {
            aError = "nodes " + std::to_string(aNodes[i]) + " and " + std::to_string(aNodes[i + 1]) + " are not joined";
            return 1;
        }
        const uint8_t under = LineUnderground(aData, aNodes[i], aNodes[i + 1]) ? 1 : 0;
        for (int32_t k = 0; k + 1 < n; ++k) {
            if (!aOut.iPoints.empty() && aOut.iPoints.back() == pts[k] && k == 0) {
                aOut.iFrom.back() = aNodes[i];
                aOut.iTo.back() = aNodes[i + 1];
                aOut.iUnderground.back() = under;
                aOut.iLine.back() = int32_t(i);
                continue;
            }
            aOut.iPoints.push_back(pts[k]);
            aOut.iFrom.push_back(aNodes[i]);
            aOut.iTo.push_back(aNodes[i + 1]);
            aOut.iUnderground.push_back(under);
            aOut.iLine.push_back(int32_t(i));
        }
        if (i + 2 == aNodes.size()) {
            aOut.iPoints.push_back(pts[n - 1]);
            aOut.iFrom.push_back(aNodes[i]);
            aOut.iTo.push_back(aNodes[i + 1]);
            aOut.iUnderground.push_back(under);
            aOut.iLine.push_back(int32_t(i));
        }
    }
    if (aOut.iPoints.size() < 2) {
        aError = "the route has fewer than two nodes";
        return 1;
    }
    aOut.iAlong.assign(aOut.iPoints.size(), 0);
    for (size_t k = 1; k < aOut.iPoints.size(); ++k)
        // Without rounding: whole metres a piece (MapDistance truncates)
        // would make the car run ahead of its speed by half a metre a
        // piece, a few per cent on a town's streets.
        aOut.iAlong[k] = aOut.iAlong[k - 1] + MapDistanceF(aOut.iPoints[k - 1], aOut.iPoints[k]);
    return 0;
}

// The exact direction from one map point to another, degrees 0..360: the
// direction the car moves along a piece of the road. (The system's own
// bearing works in whole map units and whole degrees; a receiver measures
// the true direction.)
double ExactBearing(const TPoint& aA, const TPoint& aB) {
    const double latitude = (aA.y + aB.y) / 2.0 / 100000.0 * 3.14159265358979 / 180.0;
    const double east = (double(aB.x) - aA.x) * std::cos(latitude), north = double(aB.y) - aA.y;
    if (east == 0 && north == 0) return 0;
    return std::fmod(std::atan2(east, north) * 180.0 / 3.14159265358979 + 360.0, 360.0);
}

// The point, the segment and its direction at a distance along the path.
void PointAt(const TPath& aPath, double aDistance, TPoint& aPoint, size_t& aSegment, double& aHeading) {
    const size_t n = aPath.iPoints.size();
    size_t k = 0;
    while (k + 2 < n && aPath.iAlong[k + 1] <= aDistance) ++k;
    aSegment = k;
    const double len = aPath.iAlong[k + 1] - aPath.iAlong[k];
    const double f = len > 0 ? std::clamp((aDistance - aPath.iAlong[k]) / len, 0.0, 1.0) : 0.0;
    const TPoint& a = aPath.iPoints[k];
    const TPoint& b = aPath.iPoints[k + 1];
    aPoint = TPoint(int32_t(std::lround(a.x + (b.x - a.x) * f)), int32_t(std::lround(a.y + (b.y - a.y) * f)));
    aHeading = ExactBearing(a, b);
}

// Drives the path (of the node list aNodes) with the options' noise,
// outages, stand-stills and U-turn: 0, or 1 with a message.
int32_t Drive(CData& aData, CMemBlockPool& aPool, const std::vector<int32_t>& aNodes, const TPath& aDrivePath,
              const TDriveOptions& aOptions, TDrive& aOut, std::string& aError);

// The part of aPath from aOffset metres on, reached from aPoint by a
// straight piece (the crossing to another carriageway; none when aPoint
// is on the path there), its distances from 0.
TPath PathFrom(const TPoint& aPoint, const TPath& aPath, double aOffset) {
    TPath out;
    TPoint start;
    size_t segment = 0;
    double heading = 0;
    PointAt(aPath, aOffset, start, segment, heading);
    auto add = [&](const TPoint& aAt, size_t aLabel) {
        out.iPoints.push_back(aAt);
        out.iFrom.push_back(aPath.iFrom[aLabel]);
        out.iTo.push_back(aPath.iTo[aLabel]);
        out.iUnderground.push_back(aPath.iUnderground[aLabel]);
        out.iLine.push_back(aPath.iLine[aLabel]);
    };
    if (aPoint != start) add(aPoint, segment);
    add(start, segment);
    for (size_t k = segment + 1; k < aPath.iPoints.size(); ++k)
        if (aPath.iPoints[k] != out.iPoints.back()) add(aPath.iPoints[k], k);
    if (out.iPoints.size() < 2) add(start, segment);
    out.iAlong.assign(out.iPoints.size(), 0);
    for (size_t k = 1; k < out.iPoints.size(); ++k)
        out.iAlong[k] = out.iAlong[k - 1] + MapDistanceF(out.iPoints[k - 1], out.iPoints[k]);
    return out;
}

// Whether a car may drive the line from node aFrom to node aTo, as the
// route search reads it (one way, closed, the map's corrections applied).
bool MayDrive(CData& aData, int32_t aFrom, int32_t aTo) {
    TNodeRec node;
    if (!aData.ReadNode(aFrom, &node)) return false;
    TLineRec line;
    if (aData.ReadLineToNode(&line, node, aTo, 0) < 0) return false;
    return (SearchLineFlags(aData, line) & KSearchLineNoForward) == 0;
}

// The route the device would plan between two search points (its route
// settings price the map's roads and give the search its penalties): the
// nodes driven, empty when there is none.
std::vector<int32_t> FindRoute(CData& aData, CMemBlockPool& aPool, const TSearchPoint& aFrom,
                               const TSearchPoint& aTo) {
    CRouteSettings routeSettings(&aData);
    TRouteSearchSettings settings;
    routeSettings.FillSearchSettings(settings);
    CRouteFinder finder(&aPool);
    int32_t result = finder.Init(aData, settings);
    if (result == 0) result = finder.Begin(aFrom, aTo, nullptr, 0);
    int32_t work = 0, remaining = 0, percent = 0;
    if (result == 0)
        while ((result = finder.Step(&work, &remaining, &percent)) == CRouteFinder::KRunning) {
        }
    std::vector<int32_t> nodes;
    if (result != CRouteFinder::KFound || finder.Roads().size() < 2) return nodes;
    for (TRoadID r : finder.Roads()) nodes.push_back(int32_t(r & 0x0FFFFFFFu));
    return nodes;
}

// The route from a point on the line aBehind-aAhead, setting off towards
// aAhead, to node aGoal: its nodes from aBehind on, empty when there is
// none or it sets off the other way.
std::vector<int32_t> RouteOnFrom(CData& aData, CMemBlockPool& aPool, TSearchPoint aDeparture, int32_t aBehind,
                                 int32_t aAhead, int32_t aGoal) {
    TSearchPoint goal;
    goal.iKind = TSearchPoint::KNode;
    goal.iNode = aGoal;
    TNodeRec rec;
    if (!aData.ReadNode(aGoal, &rec)) return {};
    goal.iPoint = TPoint(rec.iX, rec.iY);
    // Set off with the heading given first; the search does not always find
    // a route so (near a node it may find none), and then free to set off
    // either way, its route taken when it sets off the way asked.
    for (const int32_t direction : {aDeparture.iFirst == aBehind ? 1 : -1, 0}) {
        aDeparture.iDirection = direction;
        std::vector<int32_t> nodes = FindRoute(aData, aPool, aDeparture, goal);
        if (nodes.size() >= 2 && nodes[0] == aBehind && nodes[1] == aAhead) return nodes;
        if (!nodes.empty() && nodes[0] == aAhead && (nodes.size() < 2 || nodes[1] != aBehind)) {
            nodes.insert(nodes.begin(), aBehind);
            return nodes;
        }
    }
    return {};
}

// The way back of a U-turn made aAt metres along the drive (on its piece
// aSegment, at aPoint, heading aHeading): the nodes driven back and the
// metres along their first line where the car is once turned.
// On a line the car may drive back it turns where it is and goes back the
// way it came for as long as that may be driven backwards, then takes the
// device's route to the drive's first node. A one-way line it may not turn
// on: it crosses to a carriageway beside it (within 40 m) that runs back
// and takes the route from there. 0, or 1 with a message when no U-turn
// may be driven there.
int32_t PlanWayBack(CData& aData, CMemBlockPool& aPool, const std::vector<int32_t>& aNodes, const TPath& aPath,
                    double aAt, size_t aSegment, double aHeading, const TPoint& aPoint, std::vector<int32_t>& aBack,
                    double& aOffset, std::string& aError) {
    const size_t line = size_t(aPath.iLine[aSegment]);
    const int32_t a = aNodes[line], b = aNodes[line + 1];
    aBack.clear();
    if (MayDrive(aData, b, a)) {
        // Back over the line the car is on to its first node, and on back
        // along the drive while that is allowed.
        aBack = {b, a};
        size_t m = line;
        while (m > 0 && MayDrive(aData, aNodes[m], aNodes[m - 1])) aBack.push_back(aNodes[--m]);
        size_t end = aSegment + 1;
        while (end + 1 < aPath.iPoints.size() && aPath.iLine[end] == int32_t(line)) ++end;
        aOffset = std::max(0.0, aPath.iAlong[end] - aAt);
        if (m == 0) return 0;
        // Where the way it came is one way against it: the route from there.
        TSearchPoint departure;
        TPoint nearest;
        int32_t piece = 0, fromA = 0, toB = 0;
        TNodeRec rec;
        if (!aData.ReadNode(aNodes[m], &rec)) {
            aError = "node " + std::to_string(aNodes[m]) + " cannot be read";
            return 1;
        }
        departure.iKind = TSearchPoint::KOnLine;
        departure.iFirst = aNodes[m + 1];
        departure.iSecond = aNodes[m];
        if (aData.ProjectOnLine(TPoint(rec.iX, rec.iY), departure.iFirst, departure.iSecond, &nearest, &piece, &fromA,
                                &toB) >= 0) {
            departure.iPoint = nearest;
            departure.iPart[0] = fromA;
            departure.iPart[1] = toB;
            const std::vector<int32_t> on =
                RouteOnFrom(aData, aPool, departure, aNodes[m + 1], aNodes[m], aNodes.front());
            if (!on.empty()) {
                aBack.insert(aBack.end(), on.begin() + 2, on.end());
                return 0;
            }
        }
        aError = "no route back to the start from node " + std::to_string(aNodes[m]) +
                 " after the U-turn (the way the car came is one way from there)";
        aBack.clear();
        return 1;
    }
    // The carriageways beside: a line allowed in a direction within 45
    // degrees of the way back.
    TLineChoice choice;
    choice.iSkipClosed = true;
    TSearchPoint near[4];
    const int32_t count = NearestLines(aData, aPoint, 40, choice, near, 4);
    const double back = std::fmod(aHeading + 180.0, 360.0);
    for (int32_t c = 0; c < count; ++c) {
        const TSearchPoint& p = near[c];
        if ((p.iFirst == a && p.iSecond == b) || (p.iFirst == b && p.iSecond == a)) continue;
        for (const bool towardsSecond : {true, false}) {
            const int32_t from = towardsSecond ? p.iFirst : p.iSecond, to = towardsSecond ? p.iSecond : p.iFirst;
            if (!MayDrive(aData, from, to)) continue;
            TNodeRec fromRec, toRec;
            TPoint pts[300];
            if (!aData.ReadNode(from, &fromRec) || !aData.ReadNode(to, &toRec)) continue;
            const int32_t n = aData.ReadShape(fromRec, toRec, pts, 300);
            // The direction of the piece of the line nearest the point.
            double best = 1e18, bearing = 0;
            for (int32_t k = 0; k + 1 < n; ++k) {
                const double d = MapDistanceF(pts[k], p.iPoint) + MapDistanceF(p.iPoint, pts[k + 1]) -
                                 MapDistanceF(pts[k], pts[k + 1]);
                if (d < best) best = d, bearing = ExactBearing(pts[k], pts[k + 1]);
            }
            const double off = std::fabs(std::fmod(bearing - back + 540.0, 360.0) - 180.0);
            if (n < 2 || off > 45.0) continue;
            aBack = RouteOnFrom(aData, aPool, p, from, to, aNodes.front());
            if (aBack.empty()) continue;
            aOffset = towardsSecond ? p.iPart[0] : p.iPart[1];
            return 0;
        }
    }
    aError = "the line " + std::to_string(a) + "-" + std::to_string(b) +
             " is one way and no carriageway within 40 m runs back";
    return 1;
}

}  // namespace

void WriteTruth(std::ostream& aOut, const std::vector<TTruthFix>& aFixes) {
    aOut << "tracegen-truth 1 " << KStartSecondOfDay << "\n";
    char line[128];
    for (const TTruthFix& f : aFixes) {
        std::snprintf(line, sizeof line, "%.3f %d %d %d %d %d\n", f.iTime, int(f.iFrom), int(f.iTo), int(f.iPoint.x),
                      int(f.iPoint.y), int(f.iValid));
        aOut << line;
    }
}

int32_t ReadTruth(const std::string& aText, std::vector<TTruthFix>& aOut, std::string& aError) {
    aOut.clear();
    std::istringstream in(aText);
    std::string line;
    if (!std::getline(in, line) || line.rfind("tracegen-truth 1", 0) != 0) {
        aError = "not a tracegen truth file (no \"tracegen-truth 1\" first line)";
        return -1;
    }
    int32_t number = 1;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) continue;
        if (aOut.size() >= KMaxTruthFixes) {
            aError = "more than 1000000 fixes";
            return -1;
        }
        TTruthFix f;
        double t = 0;
        long from = 0, to = 0, x = 0, y = 0, valid = 0;
        char rest = 0;
        const int n = std::sscanf(line.c_str(), "%lf %ld %ld %ld %ld %ld %c", &t, &from, &to, &x, &y, &valid, &rest);
        if (n != 6 || !(t >= 0 && t < 1e7) || from < -1 || to < -1 || from > 0x0FFFFFFF || to > 0x0FFFFFFF ||
            std::labs(x) > 18000000 || std::labs(y) > 9000000 || (valid != 0 && valid != 1)) {
            aError = "line " + std::to_string(number) + " is not \"T FROM TO X Y V\"";
            return -1;
        }
        f.iTime = t;
        f.iFrom = int32_t(from);
        f.iTo = int32_t(to);
        f.iPoint = TPoint(int32_t(x), int32_t(y));
        f.iValid = int32_t(valid);
        aOut.push_back(f);
    }
    return 0;
}

int32_t MakeDrive(const std::string& aMapFolder, const TDriveOptions& aOptions, TDrive& aOut, std::string& aError) {
    CMemBlockPool pool;
    if (pool.Init() != 0) {
        aError = "out of memory";
        return 2;
    }
    CData data(nullptr, &pool, nullptr, 0);
    const std::string path = aMapFolder + (aMapFolder.empty() || aMapFolder.back() == '/' ? "" : "/");
    if (data.Open(Tbuf<512>(path.c_str()), 300, 1, 1, Tbuf<8>("")) != 0) {
        aError = "cannot open the map in " + aMapFolder;
        return 2;
    }
    std::vector<int32_t> nodes = aOptions.iNodes;
    if (aOptions.iUseFinder) {
        TSearchPoint from, to;
        int32_t snapped = SnapToLine(data, aOptions.iFrom, 500, from);
        if (snapped == 0) snapped = SnapToLine(data, aOptions.iTo, 500, to);
        if (snapped != 0) {
            aError = snapped < -1 ? MapReadFailure(data, snapped) : "no road within 500 m of a route point";
            data.CloseMap();
            return snapped < -1 ? 2 : 1;
        }
        nodes = FindRoute(data, pool, from, to);
        if (nodes.empty()) {
            aError = "no route between the points";
            data.CloseMap();
            return 1;
        }
    }
    TPath drivePath;
    if (const int32_t built = BuildPath(data, nodes, drivePath, aError); built != 0) {
        data.CloseMap();
        return built;
    }
    // The map stays open for the way back of a U-turn.
    const int32_t made = Drive(data, pool, nodes, drivePath, aOptions, aOut, aError);
    data.CloseMap();
    return made;
}

namespace {

int32_t Drive(CData& aData, CMemBlockPool& aPool, const std::vector<int32_t>& aNodes, const TPath& aDrivePath,
              const TDriveOptions& aOptions, TDrive& aOut, std::string& aError) {
    std::mt19937 random(aOptions.iSeed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    const double speed = aOptions.iSpeedKmh / 3.6;
    const double rate = aOptions.iRateHz > 0 ? aOptions.iRateHz : 1.0;
    const double step = 1.0 / rate;
    // The path driven: the drive's, after a U-turn the way back. s is the
    // distance along it, driven the metres before it.
    const TPath* path = &aDrivePath;
    TPath backPath;
    double total = aDrivePath.iAlong.back();
    double driven = 0;
    aOut.iTruth.clear();
    aOut.iNmea.clear();
    double s = 0, previousT = 0;
    bool reversed = false;
    double lastHeading = 0;
    double lastCourse = 0;
    // The HDOP that goes with the noise: times a range error of about 5.7 m
    // it gives the horizontal spread (the noise on each axis times root 2).
    // Written with one decimal, as receivers do.
    const double hdop = std::round(std::max(0.8, aOptions.iNoiseMetres / 4.0) * 10.0) / 10.0;
    // A receiver's position error drifts rather than jumps: its sources
    // (the atmosphere, the orbits, reflections along a street) change over
    // tens of seconds, and the receiver's own filter smooths what is left.
    // So the error on each axis is a first-order Gauss-Markov process with
    // the given spread at every fix and the given correlation time (0: a
    // fresh error at every fix).
    const double sigma = aOptions.iNoiseMetres;
    const double keep = aOptions.iNoiseSeconds > 0 ? std::exp(-step / aOptions.iNoiseSeconds) : 0.0;
    const double fresh = std::sqrt(1.0 - keep * keep);
    double errorEast = gauss(random) * sigma, errorNorth = gauss(random) * sigma;
    // Speed and course come from the carrier's Doppler shift, measured
    // anew at each fix: the true velocity with its own small error on each
    // axis, larger where reflections spoil the position too.
    const double velocitySigma = std::max(0.1, 0.05 * sigma);
    for (int64_t k = 0; k < 200000; ++k) {
        const double t = k * step;
        // Advance along the path for the time since the last fix.
        double moving = t - previousT;
        for (const TDriveOptions::TSpan& stand : aOptions.iStands) {
            const double a = std::max(previousT, stand.iFrom), b = std::min(t, stand.iFrom + stand.iTo);
            if (b > a) moving -= b - a;
        }
        if (aOptions.iUTurnAt >= 0 && !reversed && t >= aOptions.iUTurnAt) {
            // The car turns where it was at the last fix.
            TPoint here;
            size_t at = 0;
            double heading = 0, offset = 0;
            PointAt(aDrivePath, s, here, at, heading);
            std::vector<int32_t> back;
            TPath nodesBack;
            if (PlanWayBack(aData, aPool, aNodes, aDrivePath, s, at, heading, here, back, offset, aError) != 0 ||
                BuildPath(aData, back, nodesBack, aError) != 0) {
                char when[32];
                std::snprintf(when, sizeof when, "%g", aOptions.iUTurnAt);
                aError = "no U-turn at " + std::string(when) + " s: " + aError;
                return 1;
            }
            // Driven at the same speed: over to the carriageway back, if
            // that is where the way back begins, and on along it.
            backPath = PathFrom(here, nodesBack, std::min(offset, nodesBack.iAlong.back()));
            reversed = true;
            driven = s;
            path = &backPath;
            total = backPath.iAlong.back();
            s = 0;
        }
        s += std::max(moving, 0.0) * speed;
        previousT = t;
        if (s >= total) {
            if (k > 0) break;
            s = total;
        }
        bool standing = moving <= 1e-9 && k > 0;
        TPoint truePoint;
        size_t segment = 0;
        double heading = 0;
        PointAt(*path, s, truePoint, segment, heading);
        if (standing) heading = lastHeading;
        lastHeading = heading;
        bool valid = true;
        for (const TDriveOptions::TSpan& outage : aOptions.iOutages)
            if (t >= outage.iFrom && t < outage.iTo) valid = false;
        // Under ground the receiver sees no satellite.
        if (aOptions.iTunnelOutages && path->iUnderground[segment]) valid = false;
        TTruthFix truth;
        truth.iTime = t;
        truth.iFrom = path->iFrom[segment];
        truth.iTo = path->iTo[segment];
        truth.iPoint = truePoint;
        truth.iValid = valid ? 1 : 0;
        aOut.iTruth.push_back(truth);

        // The receiver's view of the point and of the velocity.
        if (k > 0) {
            errorEast = keep * errorEast + fresh * sigma * gauss(random);
            errorNorth = keep * errorNorth + fresh * sigma * gauss(random);
        }
        const double velocityEast = gauss(random) * velocitySigma, velocityNorth = gauss(random) * velocitySigma;
        const int32_t cosLat = std::max(CosLatitude(truePoint.y), 1);
        const TPoint noisy(truePoint.x + int32_t(std::lround(errorEast * 0.9 * 4096.0 / cosLat)),
                           truePoint.y + int32_t(std::lround(errorNorth * 0.9)));
        double groundSpeed = 0, course = lastCourse;
        if (!standing) {
            // A receiver holds course and speed at zero while standing still;
            // moving, both come from the measured velocity.
            const double radians = heading * 3.14159265358979 / 180.0;
            const double east = speed * std::sin(radians) + velocityEast;
            const double north = speed * std::cos(radians) + velocityNorth;
            groundSpeed = std::sqrt(east * east + north * north);
            course = std::fmod(std::atan2(east, north) * 180.0 / 3.14159265358979 + 360.0, 360.0);
            lastCourse = course;
        }
        const int32_t secondOfDay = KStartSecondOfDay + int32_t(std::floor(t));
        const int32_t centis = int32_t(std::lround((t - std::floor(t)) * 100)) % 100;
        char time[32];
        std::snprintf(time, sizeof time, "%02d%02d%02d.%02d", secondOfDay / 3600, secondOfDay / 60 % 60,
                      secondOfDay % 60, centis);
        const std::string date = "010126";
        if (valid) {
            const double knots = groundSpeed * 3600.0 / 1852.0;
            char body[160];
            std::snprintf(body, sizeof body, "GPRMC,%s,A,%s,%c,%s,%c,%.1f,%.1f,%s,,,A", time,
                          NmeaAngle(noisy.y, false).c_str(), noisy.y >= 0 ? 'N' : 'S',
                          NmeaAngle(noisy.x, true).c_str(), noisy.x >= 0 ? 'E' : 'W', knots, course, date.c_str());
            aOut.iNmea += Checksummed(body);
            std::snprintf(body, sizeof body, "GPGGA,%s,%s,%c,%s,%c,1,08,%.1f,50.0,M,47.0,M,,", time,
                          NmeaAngle(noisy.y, false).c_str(), noisy.y >= 0 ? 'N' : 'S',
                          NmeaAngle(noisy.x, true).c_str(), noisy.x >= 0 ? 'E' : 'W', hdop);
            aOut.iNmea += Checksummed(body);
            std::snprintf(body, sizeof body, "GPGSA,A,3,01,03,06,09,12,17,22,28,,,,,%.1f,%.1f,%.1f", hdop * 1.6, hdop,
                          hdop * 1.2);
            aOut.iNmea += Checksummed(body);
        } else {
            char body[160];
            std::snprintf(body, sizeof body, "GPRMC,%s,V,,,,,,,%s,,,N", time, date.c_str());
            aOut.iNmea += Checksummed(body);
            std::snprintf(body, sizeof body, "GPGGA,%s,,,,,0,00,99.9,,M,,M,,", time);
            aOut.iNmea += Checksummed(body);
            aOut.iNmea += Checksummed("GPGSA,A,1,,,,,,,,,,,,,99.9,99.9,99.9");
        }
    }
    if (aOptions.iUTurnAt >= 0 && !reversed) {
        char text[96];
        std::snprintf(text, sizeof text, "no U-turn at %g s: the drive is over after %g s", aOptions.iUTurnAt,
                      aOut.iTruth.empty() ? 0.0 : aOut.iTruth.back().iTime);
        aError = text;
        return 1;
    }
    aOut.iLengthMetres = int32_t(driven + std::min(s, total));
    return 0;
}

}  // namespace

int RunTracegen(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr) {
    static const char* const KUsage =
        "usage: tracegen MAP (--nodes N1,N2,... | --from X,Y --to X,Y) [--speed KMH] [--noise M]\n"
        "                [--noise-model drift|white] [--noise-time S] [--outage FROM-TO]... [--tunnels]\n"
        "                [--stand AT+SECONDS]... [--uturn AT] [--rate HZ] [--seed N] [--out FILE]\n"
        "  writes FILE (NMEA, default trace.nmea) and FILE.truth (the line driven at each fix)\n"
        "  the noise drifts (correlation time S, 20 s) or is white (a fresh error at every fix);\n"
        "  --tunnels: no fix while the car is under ground; --uturn: at AT seconds the car turns and\n"
        "  drives back to the start on roads it may drive (on a one-way road over to the other carriageway)\n";
    if (aArgs.empty()) {
        aErr << KUsage;
        return 2;
    }
    TDriveOptions options;
    std::string map, out = "trace.nmea";
    bool haveFrom = false, haveTo = false, white = false, noiseTimeGiven = false;
    for (size_t i = 0; i < aArgs.size(); ++i) {
        const std::string& a = aArgs[i];
        const bool more = i + 1 < aArgs.size();
        double number = 0;
        if (a == "--nodes" && more) {
            std::stringstream list(aArgs[++i]);
            std::string item;
            while (std::getline(list, item, ',')) {
                if (!ParseNumber(item, 0, 0x0FFFFFFF, number)) {
                    aErr << "tracegen: bad node \"" << item << "\"\n";
                    return 2;
                }
                options.iNodes.push_back(int32_t(number));
            }
        } else if (a == "--from" && more && ParsePoint(aArgs[i + 1], options.iFrom)) {
            haveFrom = true;
            ++i;
        } else if (a == "--to" && more && ParsePoint(aArgs[i + 1], options.iTo)) {
            haveTo = true;
            ++i;
        } else if (a == "--speed" && more && ParseNumber(aArgs[i + 1], 1, 250, number)) {
            options.iSpeedKmh = int32_t(number);
            ++i;
        } else if (a == "--noise" && more && ParseNumber(aArgs[i + 1], 0, 200, number)) {
            options.iNoiseMetres = number;
            ++i;
        } else if (a == "--noise-time" && more && ParseNumber(aArgs[i + 1], 0, 3600, number)) {
            options.iNoiseSeconds = number;
            noiseTimeGiven = true;
            ++i;
        } else if (a == "--noise-model" && more && (aArgs[i + 1] == "drift" || aArgs[i + 1] == "white")) {
            white = aArgs[++i] == "white";
        } else if (a == "--tunnels") {
            options.iTunnelOutages = true;
        } else if (a == "--rate" && more && ParseNumber(aArgs[i + 1], 0.1, 20, number)) {
            options.iRateHz = number;
            ++i;
        } else if (a == "--seed" && more && ParseNumber(aArgs[i + 1], 0, 4294967295.0, number)) {
            options.iSeed = uint32_t(number);
            ++i;
        } else if (a == "--uturn" && more && ParseNumber(aArgs[i + 1], 0, 1e7, number)) {
            options.iUTurnAt = number;
            ++i;
        } else if (a == "--outage" && more) {
            TDriveOptions::TSpan span;
            if (!ParseSpan(aArgs[++i], '-', span) || span.iTo <= span.iFrom) {
                aErr << "tracegen: bad outage \"" << aArgs[i] << "\" (FROM-TO in seconds)\n";
                return 2;
            }
            options.iOutages.push_back(span);
        } else if (a == "--stand" && more) {
            TDriveOptions::TSpan span;
            if (!ParseSpan(aArgs[++i], '+', span)) {
                aErr << "tracegen: bad stand-still \"" << aArgs[i] << "\" (AT+SECONDS)\n";
                return 2;
            }
            options.iStands.push_back(span);
        } else if (a == "--out" && more) {
            out = aArgs[++i];
        } else if (!a.empty() && a[0] != '-' && map.empty()) {
            map = a;
        } else {
            aErr << "tracegen: "
                 << RefusedArgument(aArgs, i, {"--nodes", "--from", "--to", "--speed", "--noise", "--noise-time",
                                               "--noise-model", "--rate", "--seed", "--uturn", "--outage", "--stand", "--out"})
                 << "\n" << KUsage;
            return 2;
        }
    }
    if (white && noiseTimeGiven && options.iNoiseSeconds > 0) {
        aErr << "tracegen: white noise has no correlation time (--noise-time)\n";
        return 2;
    }
    if (white) options.iNoiseSeconds = 0;
    options.iUseFinder = haveFrom && haveTo;
    if (map.empty() || (options.iNodes.empty() == !options.iUseFinder)) {
        aErr << KUsage;
        return 2;
    }
    TDrive drive;
    std::string error;
    const int32_t made = MakeDrive(map, options, drive, error);
    if (made != 0) {
        aErr << "tracegen: " << error << "\n";
        return made;
    }
    std::ofstream nmea(out, std::ios::binary);
    std::ofstream truth(out + ".truth", std::ios::binary);
    if (!nmea || !truth) {
        aErr << "tracegen: cannot write " << out << "\n";
        return 2;
    }
    nmea << drive.iNmea;
    WriteTruth(truth, drive.iTruth);
    aOut << "tracegen: " << drive.iTruth.size() << " fixes over " << drive.iLengthMetres << " m in " << out << "\n";
    return 0;
}

}  // namespace tracegen
