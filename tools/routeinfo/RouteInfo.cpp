/*
 * Builds a route from a list of nodes or from two points and prints it as a table. RouteInfo
 * parses the options, opens the map and fills one CRoute: a node list goes straight to the
 * builder, while points go through PlanAndBuild, which snaps them, runs the search and builds from
 * the roads found. A positive answer from PlanAndBuild is taken as the exit code, its message
 * already written; other build errors are put into words by RouteInfo. The route is attached to
 * the open map, so it is reset before the map closes.
 */
#include "tools/routeinfo/RouteInfo.h"

#include <cerrno>
#include <cstdlib>
#include <iomanip>

#include "foundation/active/Errors.h"

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "routing/route/Route.h"
#include "routing/route/RouteBuild.h"
#include "routing/route/RouteSettings.h"
#include "routing/route/SignText.h"
#include "routing/search/RouteFinder.h"
#include "routing/search/SnapPoint.h"
#include "tools/mapdump/MapDump.h"

namespace {

const char KUsage[] =
    "usage: routeinfo MAP --nodes N1,N2,... | routeinfo MAP --from X,Y --to X,Y\n"
    "  X,Y in degrees with a decimal point or in 1/100,000 degree\n";

// 0x7FFF and negative values print as "-"; 0 is a heading like any other and prints as 0.
std::string Heading(int16_t aHeading) { return aHeading == 0x7FFF || aHeading < 0 ? "-" : std::to_string(aHeading); }

// The signpost text readable: "[highlight] kind:name; ...".
std::string SignpostText(const char* aText) {
    if (!aText) return "";
    // Read as unsigned, because where char is signed a byte of 255 would come out as -1 and miss
    // the test for "-" below.
    const int32_t mark = static_cast<unsigned char>(aText[0]);
    std::string out("[");
    out.append(mark == 255 ? std::string("-") : std::to_string(mark));
    out.push_back(']');
    int32_t position = 0, kind = 0;
    std::string entry;
    for (;;) {
        const int32_t before = position;
        const int32_t read = SignText::NextEntry(aText, position, entry, kind, false);
        // An unmoved position is the only way out of the loop, so it is tested before read: an
        // answer of 0 with the position moved on merely skips that piece, and testing it first
        // would loop forever at the end.
        if (position == before) break;
        if (!read) continue;
        out.push_back(' ');
        out.append(std::to_string(kind));
        out.push_back(':');
        out.append(entry);
    }
    return out;
}

constexpr int32_t KSnapRadius = 500;  // metres

// An end of the route: on the snapped line when the road list drives it,
// titled by the road the point was snapped to.
TRoutePlace EndPoint(const TSearchPoint& aSnapped, const std::vector<TRoadID>& aRoads, bool aStart) {
    // Needs at least two roads, which PlanAndBuild checks before calling. The place starts as a
    // plain node and becomes a point on a line only if the test below matches.
    TRoutePlace p;
    p.iKind = TRoutePlace::ENode;
    p.iTitle = aSnapped.iTitle;
    const size_t n = aRoads.size();
    // a is the route's end node and b its neighbour: for nodes 5, 8, 9 the start gives 5 and 8,
    // the destination 9 and 8.
    const int32_t a = int32_t(aRoads[aStart ? 0 : n - 1] & 0x0FFFFFFFu);
    const int32_t b = int32_t(aRoads[aStart ? 1 : n - 2] & 0x0FFFFFFFu);
    p.iNode = a;
    // Either direction matches, since the route may drive the snapped line from its second node to
    // its first. If the route leaves by another line, the place stays at node a and keeps the
    // title.
    if (aSnapped.iKind == TSearchPoint::KOnLine &&
        ((a == aSnapped.iFirst && b == aSnapped.iSecond) || (a == aSnapped.iSecond && b == aSnapped.iFirst))) {
        p.iKind = TRoutePlace::EOnLine;
        p.iEntered = p.iPoint = aSnapped.iPoint;
        p.iNode = aSnapped.iFirst;
        p.iSecondNode = aSnapped.iSecond;
        p.iShapeIndex = 0;
    }
    return p;
}

} // namespace

// Strict comma list: an empty part is refused wherever it stands. Testing p <= size() gives a
// trailing comma one more round, so "1,2," finds an empty part at position 4 and fails. After a
// refusal aOut still holds the numbers before the bad part. Negative numbers pass here; RouteInfo
// checks them against the map.
bool ParseIntegerList(const std::string& aText, std::vector<int64_t>& aOut) {
    aOut.clear();
    size_t p = 0;
    while (p <= aText.size()) {
        const size_t comma = aText.find(',', p);
        const std::string part = aText.substr(p, comma == std::string::npos ? std::string::npos : comma - p);
        if (part.empty()) return false;
        char* end = nullptr;
        // strtoll sets errno on overflow but does not clear it on success, so an older value would
        // refuse a good number.
        errno = 0;
        const long long v = std::strtoll(part.c_str(), &end, 10);
        if (!end || *end || errno) return false;
        aOut.push_back(v);
        if (comma == std::string::npos) break;
        p = comma + 1;
    }
    return !aOut.empty();
}

// Returns 2 for a failed map read and 1 for no road nearby or no route, both with a message under
// aTool's name. KErrNoMemory and the builder's own result come back without one, for the caller to
// report. aRoute is filled only by the last step.
int32_t PlanAndBuild(CData& aMap, CMemBlockPool& aPool, CRouteSettings& aSettings, const TPoint& aFrom,
                     const TPoint& aTo, CRoute& aRoute, std::ostream& aErr, const char* aTool) {
    TSearchPoint ends[2];
    const TPoint points[2] = {aFrom, aTo};
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t r = SnapToLine(aMap, points[i], KSnapRadius, ends[i]);
        // -1 means no road within the radius; lower values are read failures.
        if (r < -1) {
            aErr << aTool << ": " << MapReadFailure(aMap, r) << "\n";
            return 2;
        }
        if (r != 0) {
            aErr << aTool << ": no road within " << KSnapRadius << " m of the " << (i ? "destination " : "start ")
                 << points[i].x << "," << points[i].y << "\n";
            return 1;
        }
    }
    TRouteSearchSettings search;
    aSettings.FillSearchSettings(search);
    CRouteFinder finder(&aPool);
    int32_t result = finder.Init(aMap, search);
    if (result == 0) result = finder.Begin(ends[0], ends[1], nullptr, 0);
    int32_t work = 0, remaining = 0, percent = 0;
    if (result == 0)
        while ((result = finder.Step(&work, &remaining, &percent)) == CRouteFinder::KRunning) {
        }
    // Tested ahead of the general case, which would report an unreadable map as a missing route
    // and return 1.
    if (result == KErrMapRead) {
        aErr << aTool << ": " << MapReadFailure(aMap, result) << "\n";
        return 2;
    }
    // Fewer than two roads is refused even when found, as EndPoint reads the second and the last
    // but one.
    if (result != CRouteFinder::KFound || finder.Roads().size() < 2) {
        aErr << aTool << ": the route finder found no route (result " << result << ")\n";
        return 1;
    }
    const std::vector<TRoadID>& roads = finder.Roads();
    CRouteRoads* list = CRouteRoads::New(roads.data(), int32_t(roads.size()));
    if (!list) return KErrNoMemory;
    const TRoutePlace departure = EndPoint(ends[0], roads, true), destination = EndPoint(ends[1], roads, false);
    const int32_t built = BuildRouteFromRoads(aMap, aSettings, list, aRoute, nullptr, &departure, &destination);
    // Released whether or not the build succeeded.
    list->Release();
    return built;
}

void PrintRoute(const CRouteBase& aRoute, std::ostream& aOut) {
    aOut << "nodes " << aRoute.NodeCount() << ", length " << aRoute.GetTotalLength() << " m, time "
         << aRoute.BuildTime() << " (1/100 s)\n";
    aOut << "#  node  x  y  length  time  speed  class  flags  in  out  crossing  name | number | signpost\n";
    for (int32_t i = 0; i < aRoute.NodeCount(); ++i) {
        const TRouteNodeInfo& n = aRoute.Node(i);
        // std::setw holds for one field only, but hex and the fill character persist, so both are
        // put back before the headings. A class of 5 prints as 0x05.
        aOut << i << "  " << n.iNodeId << "  " << n.iX << "  " << n.iY << "  " << n.iLength << "  " << n.iTime << "  "
             << int32_t(n.iSpeed) << "  0x" << std::hex << std::setw(2) << std::setfill('0') << int32_t(n.iClass)
             << "  0x" << std::setw(2) << int32_t(n.iFlags) << std::dec << std::setfill(' ') << "  "
             << Heading(n.iHeadingIn) << "  " << Heading(n.iHeadingOut) << "  " << n.iCrossingDelay << "  "
             << (n.iStreetName ? n.iStreetName : "-") << " | " << (n.iRoadNumber ? n.iRoadNumber : "-") << " | "
             << (n.iSignpost ? SignpostText(n.iSignpost) : "-") << "\n";
    }
    // Rectangles and radii are parallel arrays, both indexed by block.
    for (int32_t b = 0; b < aRoute.BlockCount(); ++b) {
        const TRect& r = aRoute.BlockRects()[b];
        aOut << "block " << b << ": " << r.left << " " << r.top << " " << r.right << " " << r.bottom << " radius "
             << aRoute.BlockRadii()[b] << "\n";
    }
}

// Returns 0 with the route printed, 1 when no route was found or built, and 2 for bad arguments, a
// node number outside the map, or a map that does not open or read.
int32_t RouteInfo(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr) {
    if (aArgs.empty()) {
        aErr << KUsage;
        return 2;
    }
    const std::string& folder = aArgs[0];
    std::vector<int64_t> nodes;
    TPoint from, to;
    bool byNodes = false, byPoints = false, hasFrom = false, hasTo = false;
    // The map comes first: an option in its place is refused as any other.
    for (size_t k = folder.rfind('-', 0) == 0 ? 0 : 1; k < aArgs.size(); ++k) {
        const std::string& key = aArgs[k];
        // Arguments go in pairs of key and value, so a known key at the very end is refused as
        // well.
        if ((key != "--nodes" && key != "--from" && key != "--to") || k + 1 >= aArgs.size()) {
            aErr << "routeinfo: " << RefusedArgument(aArgs, k, {"--nodes", "--from", "--to"}) << "\n" << KUsage;
            return 2;
        }
        const std::string& value = aArgs[++k];
        if (key == "--nodes") {
            if (!ParseIntegerList(value, nodes)) {
                aErr << "routeinfo: bad node list \"" << value << "\"\n";
                return 2;
            }
            byNodes = true;
        } else {
            if (!ParsePoint(value, key == "--from" ? from : to)) {
                aErr << "routeinfo: bad point \"" << value
                     << "\" (X,Y in degrees with a decimal point, else in 1/100,000 degree)\n";
                return 2;
            }
            (key == "--from" ? hasFrom : hasTo) = true;
            byPoints = true;
        }
    }
    // The equality refuses both cases at once: neither form given, or the two mixed. Points also
    // need both ends.
    if (byNodes == byPoints || (byPoints && (!hasFrom || !hasTo))) {
        aErr << KUsage;
        return 2;
    }
    CMemBlockPool pool;
    if (pool.Init() != 0) {
        aErr << "routeinfo: out of memory\n";
        return 2;
    }
    CData data(nullptr, &pool, nullptr, 0);
    // An empty folder name stays empty instead of becoming "/", and back() is not called on it.
    const std::string path = folder + (folder.empty() || folder.back() == '/' ? "" : "/");
    const int32_t opened = data.Open(Tbuf<512>(path.c_str()), 300, 1, 1, Tbuf<8>(""));
    if (opened != 0) {
        aErr << "routeinfo: cannot open the map in " << folder << " (error " << opened << ")\n";
        return 2;
    }
    CRouteSettings settings(&data);
    CRoute route(&settings);
    route.AttachMap(&data);
    int32_t built = 0;
    if (byPoints) {
        built = PlanAndBuild(data, pool, settings, from, to, route, aErr, "routeinfo");
        // The message is already out and the value is the exit code. Zero and negative values go
        // on to the shared handling below.
        if (built > 0) {
            data.CloseMap();
            return built;
        }
    } else {
        std::vector<int32_t> ids;
        for (int64_t n : nodes) {
            // Compared in 64 bits before the cast: 4294967297 would otherwise narrow to 1 and pass
            // for a node of the map.
            if (n < 0 || n >= int64_t(data.NodeCount())) {
                aErr << "routeinfo: no node " << n << " in the map\n";
                data.CloseMap();
                return 2;
            }
            ids.push_back(int32_t(n));
        }
        built = BuildRouteFromNodes(data, settings, ids.data(), int32_t(ids.size()), route);
    }
    int32_t result = 0;
    // A build's read failure is also its answer for nodes with no line
    // between them: only a file that does not read is a damaged map.
    if (built == KErrMapRead && !DamagedMapFile(data).empty()) {
        aErr << "routeinfo: " << MapReadFailure(data, built) << "\n";
        result = 2;
    } else if (built != 0) {
        aErr << "routeinfo: " << RouteBuildError(built) << " (error " << built << ")\n";
        result = 1;
    } else {
        PrintRoute(route, aOut);
    }
    // Reached on success and on build errors alike; the route lets go before the map it is
    // attached to is closed.
    route.Reset();
    data.CloseMap();
    return result;
}
