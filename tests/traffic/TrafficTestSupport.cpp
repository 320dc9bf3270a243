#include "tests/traffic/TrafficTestSupport.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <queue>

#include "DataCore/Database/records/Lines.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/route/RouteSettings.h"
#include "tests/support/Harness.h"

namespace test {

TTrafficMonaco::TTrafficMonaco() {
    // The build's demo map is Monaco compiled by mapc with the same name,
    // language, country and TMC table; a copy of it serves each program
    // (compiling it again took three seconds a process under the
    // sanitizers, for every test run on its own).
    iFolder = iRoot.Os("monaco") + "/";
    std::error_code failed;
    std::filesystem::copy(NAV_DEMO_MAP_DIR, iFolder, std::filesystem::copy_options::recursive, failed);
    if (failed) {
        iError = "the demo map does not copy: " + failed.message();
        iFolder.clear();
        return;
    }
    if (iPool.Init() != 0) return;
    const int32_t opened = iData.Open(Tbuf<512>(iFolder.c_str()), 300, 1, 1, Tbuf<8>(""));
    if (opened != 0) iError = "the map does not open: " + std::to_string(opened);
    if (opened == 0) CRouteSettings attached(&iData);
}

TTrafficMonaco::~TTrafficMonaco() { iData.CloseMap(); }

namespace {

std::string& SharedCopyFolder() {
    static std::string* folder = new std::string;
    return *folder;
}

void RemoveSharedCopy() {
    std::error_code ignored;
    if (!SharedCopyFolder().empty()) std::filesystem::remove_all(SharedCopyFolder(), ignored);
}

}  // namespace

TTrafficMonaco& TTrafficMonaco::Shared() {
    // Kept open to the end of the program (other statics may still read it
    // while they are destroyed), but its copy of the map goes with the
    // program: a temporary folder left for every test program run filled
    // the temporary file system over a day of runs.
    static TTrafficMonaco* map = [] {
        auto* made = new TTrafficMonaco;
        SharedCopyFolder() = made->iRoot.Os();
        std::atexit(RemoveSharedCopy);
        return made;
    }();
    return *map;
}

namespace {

int32_t ReadLines(CData& aMap, int32_t aNode, TLineRec* aOut) {
    TNodeRec node;
    if (!aMap.ReadNode(aNode, &node)) return 0;
    return std::max(aMap.ReadNodeLines(node, ELineReadPlain, aOut, KMaxNodeLines), 0);
}

}  // namespace

void ShortestTree(CData& aMap, int32_t aFrom, std::vector<int32_t>& aParent, int32_t aMaxClass, int32_t aStop) {
    const size_t n = aMap.NodeCount();
    std::vector<int64_t> best(n, INT64_MAX);
    aParent.assign(n, -2);
    if (aFrom < 0 || size_t(aFrom) >= n) return;
    best[size_t(aFrom)] = 0;
    aParent[size_t(aFrom)] = -1;
    using TItem = std::pair<int64_t, int32_t>;
    std::priority_queue<TItem, std::vector<TItem>, std::greater<TItem>> open;
    open.push({0, aFrom});
    // One buffer for every node: the reader sets each line it hands out.
    TLineRec lines[KMaxNodeLines];
    while (!open.empty()) {
        const auto [cost, node] = open.top();
        open.pop();
        if (cost > best[size_t(node)]) continue;
        if (node == aStop) break;
        const int32_t count = ReadLines(aMap, node, lines);
        for (int32_t k = 0; k < count; ++k) {
            if ((aMap.GetLineFlags(lines[k]) & KLineNoAwayFrom) || (lines[k].iClass & 0xF) > aMaxClass) continue;
            const int64_t next = cost + lines[k].iLength;
            const size_t to = size_t(lines[k].iTo);
            if (to >= n || best[to] <= next) continue;
            best[to] = next;
            aParent[to] = node;
            open.push({next, lines[k].iTo});
        }
    }
}

namespace {

std::vector<int32_t> PathTo(const std::vector<int32_t>& aParent, int32_t aTo) {
    if (aTo < 0 || size_t(aTo) >= aParent.size() || aParent[size_t(aTo)] == -2) return {};
    std::vector<int32_t> path;
    for (int32_t n = aTo; n >= 0; n = aParent[size_t(n)]) path.push_back(n);
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace

std::vector<int32_t> ShortestPath(CData& aMap, int32_t aFrom, int32_t aTo, int32_t aMaxClass) {
    std::vector<int32_t> parent;
    ShortestTree(aMap, aFrom, parent, aMaxClass, aTo);
    return PathTo(parent, aTo);
}

bool LineBetween(CData& aMap, int32_t aA, int32_t aB, TLineRec& aOut) {
    TLineRec lines[KMaxNodeLines];
    const int32_t count = ReadLines(aMap, aA, lines);
    for (int32_t k = 0; k < count; ++k) {
        if (lines[k].iTo != aB) continue;
        aOut = lines[k];
        aOut.iData = nullptr;
        aOut.iPointAttrs = nullptr;
        return true;
    }
    return false;
}

int32_t PathLength(CData& aMap, const std::vector<int32_t>& aPath) {
    int32_t length = 0;
    TLineRec line;
    for (size_t k = 0; k + 1 < aPath.size(); ++k)
        if (LineBetween(aMap, aPath[k], aPath[k + 1], line)) length += line.iLength;
    return length;
}

namespace {

// The form of way that rates a map line's form best.
int32_t FowForForm(int32_t aForm) {
    static const int32_t KFow[7] = {1, 2, 3, 4, 6, 0, 6};
    return aForm >= 0 && aForm < 7 ? KFow[aForm] : 0;
}

// The bearing of the line from aNode towards aOther, 20 m along its shape.
int32_t LineBearing(CData& aMap, int32_t aNode, int32_t aOther, int32_t aLength) {
    TNodeRec a, b;
    aMap.ReadNode(aNode, &a);
    aMap.ReadNode(aOther, &b);
    std::vector<TPoint> shape(2048);
    const int32_t n = aMap.ReadShape(a, b, shape.data(), int32_t(shape.size()));
    TPoint ahead(b.iX, b.iY);
    if (n >= 2) PointAlongPolyline(ahead, shape.data(), n, std::min(20, aLength), -1, nullptr, nullptr);
    return MapBearing(TPoint(a.iX, a.iY), ahead);
}

TEncodedPoint PointAt(CData& aMap, int32_t aNode, const TLineRec& aLine, int32_t aOther) {
    TNodeRec node;
    aMap.ReadNode(aNode, &node);
    TEncodedPoint p;
    p.iX = node.iX;
    p.iY = node.iY;
    p.iFrc = std::min(aLine.iClass & 0xF, 7);
    p.iFow = FowForForm(aLine.iClass >> 4);
    p.iBearing = LineBearing(aMap, aNode, aOther, aLine.iLength);
    return p;
}

}  // namespace

std::vector<TEncodedPoint> PxlrPointsForPath(CData& aMap, const std::vector<int32_t>& aPath) {
    const int32_t n = int32_t(aPath.size());
    if (n < 2) return {};
    // The LR-points: path indices such that the shortest path between two
    // consecutive ones is the path between them.
    std::vector<int32_t> at{0};
    std::vector<int32_t> parent;
    while (at.back() < n - 1) {
        const int32_t from = at.back();
        // The route between two points begins with the first point's line.
        ShortestTree(aMap, aPath[size_t(from + 1)], parent, 9, -1);
        int32_t reach = from + 1;
        for (int32_t j = from + 2; j < n; ++j) {
            if (parent[size_t(aPath[size_t(j)])] != aPath[size_t(j - 1)]) break;
            reach = j;
        }
        at.push_back(reach);
    }
    if (at.size() > 30) return {};
    std::vector<TEncodedPoint> points;
    for (size_t k = 0; k < at.size(); ++k) {
        const int32_t i = at[k];
        TLineRec line;
        if (k + 1 < at.size()) {
            if (!LineBetween(aMap, aPath[size_t(i)], aPath[size_t(i + 1)], line)) return {};
            TEncodedPoint p = PointAt(aMap, aPath[size_t(i)], line, aPath[size_t(i + 1)]);
            const std::vector<int32_t> part(aPath.begin() + i, aPath.begin() + at[k + 1] + 1);
            p.iDnp = PathLength(aMap, part);
            int32_t lowest = 0;
            for (size_t m = 0; m + 1 < part.size(); ++m)
                if (LineBetween(aMap, part[m], part[m + 1], line)) lowest = std::max(lowest, line.iClass & 0xF);
            p.iLfrcnp = std::min(lowest, 7);
            points.push_back(p);
        } else {
            // The last point: its line arrives at the node, its bearing looks back.
            if (!LineBetween(aMap, aPath[size_t(i)], aPath[size_t(i - 1)], line)) return {};
            points.push_back(PointAt(aMap, aPath[size_t(i)], line, aPath[size_t(i - 1)]));
        }
    }
    return points;
}

namespace {

int32_t DecodedCoordinate(int32_t aCode) {
    const double scale = 36000000.0 / double(1 << 24);
    const double shifted = aCode >= 0 ? aCode - 0.5 : aCode + 0.5;
    return int32_t(std::trunc(shifted * scale));
}

}  // namespace

int32_t PxlrCoordinateCode(int32_t aValue) {
    // Not every value has a code (a code is about 2.1 units): the nearest.
    const double scale = 36000000.0 / double(1 << 24);
    const int32_t guess = int32_t(std::lround(aValue / scale + (aValue >= 0 ? 0.5 : -0.5)));
    int32_t best = guess;
    for (int32_t c = guess - 2; c <= guess + 2; ++c)
        if (std::abs(DecodedCoordinate(c) - aValue) < std::abs(DecodedCoordinate(best) - aValue)) best = c;
    return best;
}

namespace {

class TBitWriter {
public:
    void Put(uint32_t aValue, int32_t aBits) {
        for (int32_t b = aBits - 1; b >= 0; --b) {
            if (iBits % 8 == 0) iBytes.push_back(0);
            if ((aValue >> b) & 1) iBytes.back() |= uint8_t(0x80 >> (iBits % 8));
            ++iBits;
        }
    }
    std::vector<uint8_t> iBytes;
    int32_t iBits = 0;
};

int32_t BearingCode(int32_t aDegrees) { return ((aDegrees % 360 + 360) % 360) * 100 / 1125; }
int32_t DnpCode(int32_t aMetres) {
    return std::clamp(int32_t(std::lround(aMetres * 1000.0 / 58600.0)) - 1, 0, 255);
}

}  // namespace

std::vector<uint8_t> PxlrBytes(const std::vector<TEncodedPoint>& aPoints) {
    TBitWriter out;
    out.Put(0, 3);
    out.Put(0, 1);  // no area
    out.Put(1, 1);  // attributes
    out.Put(1, 3);  // version
    // The decoder converts the first point back from the 24-bit values and
    // adds the differences to what it got.
    int32_t x = 0, y = 0;
    for (size_t k = 0; k < aPoints.size(); ++k) {
        const TEncodedPoint& p = aPoints[k];
        const bool last = k + 1 == aPoints.size();
        if (k == 0) {
            const int32_t cx = PxlrCoordinateCode(p.iX), cy = PxlrCoordinateCode(p.iY);
            out.Put(uint32_t(cx) & 0xFFFFFF, 24);
            out.Put(uint32_t(cy) & 0xFFFFFF, 24);
            x = DecodedCoordinate(cx);
            y = DecodedCoordinate(cy);
        } else {
            out.Put(uint32_t(p.iX - x) & 0xFFFF, 16);
            out.Put(uint32_t(p.iY - y) & 0xFFFF, 16);
            x = p.iX;
            y = p.iY;
        }
        out.Put(0, 2);
        out.Put(uint32_t(p.iFrc), 3);
        out.Put(uint32_t(p.iFow), 3);
        if (last) {
            out.Put(0, 3);
            out.Put(uint32_t(BearingCode(p.iBearing)), 5);
        } else {
            out.Put(uint32_t(p.iLfrcnp), 3);
            out.Put(uint32_t(BearingCode(p.iBearing)), 5);
            out.Put(uint32_t(DnpCode(p.iDnp)), 8);
        }
    }
    return out.iBytes;
}

}  // namespace test
