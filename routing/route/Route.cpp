// The route object: construction, release, copying and the small accessors.
#include "routing/route/Route.h"

#include <algorithm>
#include <climits>
#include <new>
#include <unordered_set>
#include <vector>

#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/views/RouteMap.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/route/DistToRoute.h"
#include "routing/route/RouteSettings.h"

// ---- CRouteRoads

CRouteRoads* CRouteRoads::New(const TRoadID* aRoads, int32_t aCount) {
    // The nothrow allocation turns a lack of memory into a null result instead of an exception.
    // The new list already counts one reference, which belongs to the caller.
    CRouteRoads* list = new (std::nothrow) CRouteRoads;
    if (!list) return nullptr;
    // At least one element is allocated, so an empty list still has an array and a null pointer
    // here means failure alone.
    list->iIds = new (std::nothrow) TRoadID[aCount > 0 ? aCount : 1];
    if (!list->iIds) {
        delete list;
        return nullptr;
    }
    for (int32_t i = 0; i < aCount; ++i) list->iIds[i] = aRoads[i];
    list->iCount = aCount > 0 ? aCount : 0;
    return list;
}

// The creator's reference counts as one, so a list retained once needs two calls before it is
// deleted. The destructor is private: holders give a list up here, not with delete.
void CRouteRoads::Release() {
    if (--iRefs <= 0) delete this;
}

// ---- CRouteBase

CRouteBase::CRouteBase() { iRouteRect = BoundsOfPoints(nullptr, 0); }

CRouteBase::~CRouteBase() {
    Reset();
    ClearVias();
}

// Frees what describes the built route and drops the reference on its roads. Vias, end points and
// totals stay; ClearVias handles the vias separately.
void CRouteBase::Reset() {
    if (iNodes) {
        // Consecutive nodes share their street-name and road-number texts:
        // every distinct text is freed once.
        std::vector<char*> shared;
        for (int32_t i = 0; i < iNodeCount; ++i) {
            if (iNodes[i].iStreetName) shared.push_back(iNodes[i].iStreetName);
            if (iNodes[i].iRoadNumber) shared.push_back(iNodes[i].iRoadNumber);
            // A signpost text belongs to a single node, so it is freed directly and stays out of
            // the shared list.
            delete[] iNodes[i].iSignpost;
        }
        // Sorting the addresses, not the characters, puts equal pointers side by side for unique.
        // Nodes holding A, A, B, A give A, A, A, B and then A, B, so a text that returns later in
        // the route is also freed once.
        std::sort(shared.begin(), shared.end());
        shared.erase(std::unique(shared.begin(), shared.end()), shared.end());
        for (char* text : shared) delete[] text;
        delete[] iNodes;
    }
    delete[] iLineIndex;
    delete[] iBlockRects;
    delete[] iBlockRadii;
    if (iRoads) iRoads->Release();
    // Cleared pointers let Reset run again, as it does in the destructor, without freeing anything
    // twice.
    iRoads = nullptr;
    iNodes = nullptr;
    iNodeCount = 0;
    iLineIndex = nullptr;
    iBlockRects = nullptr;
    iBlockRadii = nullptr;
    iMarkedLine = 0;
    iUndrivenStart = 0;
    iUndrivenEnd = 0;
}

void CRouteBase::ClearVias() {
    delete[] iVias;
    iVias = nullptr;
    iViaCount = 0;
    iViaCapacity = 0;
}

// Packs the line index into the top 4 bits and the node id into the lower 28: index 3 at node
// 0x123 gives 0x30000123. The index is not checked, so the caller must pass an existing node.
TRoadID CRouteBase::GetRoadIdAtNode(int32_t aIndex) const {
    return (uint32_t(iNodes[aIndex].iLineIndex) << 28) | (iNodes[aIndex].iNodeId & 0x0FFFFFFFu);
}

TNodeRec* CRouteBase::ReadNodeRecord(TNodeRec& aOut, int32_t aIndex) const {
    if (!iMap || aIndex < 0 || aIndex >= iNodeCount) return nullptr;
    return iMap->Graph().ReadNode(int32_t(iNodes[aIndex].iNodeId), &aOut);
}

// The last node has no line leaving it and gives KErrMapRead, as does a missing map. Any negative
// result of the map becomes that same code, so callers have one failure to test for.
int32_t CRouteBase::GetLineToNext(TLineRec& aOut, int32_t aIndex, uint32_t aReadType) const {
    TNodeRec node;
    if (aIndex + 1 >= iNodeCount || !ReadNodeRecord(node, aIndex)) return KErrMapRead;
    const int32_t r = iMap->ReadLineTo(aOut, node, int32_t(iNodes[aIndex + 1].iNodeId), aReadType);
    return r < 0 ? KErrMapRead : r;
}

// aTime is in 1/100 s and the departure in seconds: departure 36000 and aTime 12345 give 36123,
// the fraction dropped. Without a departure time the result is -1.
int32_t CRouteBase::ArrivalTimeAt(int32_t aTime) const {
    return iDepartureTime == KUnsetTime ? -1 : iDepartureTime + aTime / 100;
}

// Values outside 1 to 3599 give 30, including the initial 0.
int32_t CRouteBase::GetReplanLookAhead() const { return iLookAhead >= 1 && iLookAhead <= 3599 ? iLookAhead : 30; }

uint32_t* CRouteBase::CopyNodeIds(int32_t aFirst, int32_t aCount) const {
    uint32_t* ids = new (std::nothrow) uint32_t[aCount > 0 ? aCount : 1];
    if (!ids) return nullptr;
    for (int32_t i = 0; i < aCount; ++i) ids[i] = iNodes[aFirst + i].iNodeId;
    return ids;
}

// An estimate from fixed weights per road, block and node, not from real object sizes. Three
// consecutive nodes sharing the text "Main" add 4 + 8 bytes once, at the third of them.
int32_t CRouteBase::EstimateMemory() const {
    int32_t bytes = (iRoads ? iRoads->Capacity() * 4 : 0) + iBlockCount * 20 + iNodeCount * 100 - 8;
    for (int32_t i = 0; i < iNodeCount; ++i) {
        const TRouteNodeInfo& n = iNodes[i];
        const bool last = i + 1 == iNodeCount;
        // A shared text counts once, at the last node of its run.
        if (n.iStreetName && (last || iNodes[i + 1].iStreetName != n.iStreetName))
            bytes += int32_t(std::char_traits<char>::length(n.iStreetName)) + 8;
        // Tested apart from the street name, because the two runs can end at different nodes.
        if (n.iRoadNumber && (last || iNodes[i + 1].iRoadNumber != n.iRoadNumber))
            bytes += int32_t(std::char_traits<char>::length(n.iRoadNumber)) + 8;
        if (n.iSignpost) bytes += int32_t(std::char_traits<char>::length(n.iSignpost)) + 8;
    }
    return bytes;
}

// Without block rectangles the whole route's rectangle decides, which is coarser: a diagonal route
// may then report a hit for an area that none of its blocks touches.
int32_t CRouteBase::IntersectsRect(const CRouteBase& aRoute, const TRect& aRect) {
    if (!aRoute.iBlockRects) return aRoute.iRouteRect.Intersects(aRect);
    for (int32_t b = 0; b < aRoute.iBlockCount; ++b)
        if (RectDistance(aRoute.iBlockRects[b], aRect) <= 0) return 1;
    return 0;
}

// Rebuilds a line record from what the node stores, without reading the map. The last node has no
// next one and gives target -1 and length 0.
void CRouteBase::LineFromNode(TLineRec& aOut, int32_t aIndex) const {
    const TRouteNodeInfo& n = iNodes[aIndex];
    aOut = TLineRec();
    aOut.iFrom = int32_t(n.iNodeId);
    aOut.iTo = aIndex + 1 < iNodeCount ? int32_t(iNodes[aIndex + 1].iNodeId) : -1;
    aOut.iClass = n.iClass;
    aOut.iFlags = n.iLineFlags;
    // Node lengths are cumulative, so the difference is this line's part: 1250 and 1400 give 150
    // m.
    aOut.iLength = uint16_t(aIndex + 1 < iNodeCount ? iNodes[aIndex + 1].iLength - n.iLength : 0);
    aOut.iSpeed[0] = n.iSpeedBytes[0];
    aOut.iSpeed[1] = n.iSpeedBytes[1];
    aOut.iProfileSpeed = n.iProfileId;
    aOut.iTimeSpeedBase = n.iTimeSpeedBase;
    for (int32_t d = 0; d < 7; ++d) aOut.iDayProfiles[d] = n.iDayProfiles[d];
}

// Asks the map, because the nodes' cumulative lengths start at the departure point and need not
// cover the whole first line.
int32_t CRouteBase::FullLineLength(int32_t aIndex) const {
    TLineRec line;
    if (GetLineToNext(line, aIndex, ELineReadPlain) < 0) return KErrMapRead;
    return line.iLength;
}

// Finds the route node for a via, then the node from which it counts as reached, and appends both
// with an adjusted copy of the place. An exact match on the route sets r to 0; otherwise r is the
// distance to the nearest node. An empty route gives KErrMapRead.
int32_t CRouteBase::AddVia(const TRoutePlace& aVia) {
    TRoutePlace c = aVia;
    // The search starts at the previous via's node, so on a route that passes a place twice the
    // new via cannot land before the earlier one.
    const int32_t s = iViaCount > 0 ? iVias[iViaCount - 1].iNodeIndex : 0;
    // Where the via lies on the route from s on, else the nearest route node.
    int32_t e = -1, r = INT32_MAX;
    for (int32_t i = std::max(s, 0); i < iNodeCount && e < 0; ++i) {
        if (c.IsNodeLike()) {
            if (int32_t(iNodes[i].iNodeId) == c.iNode) e = i, r = 0;
        } else if (i + 1 < iNodeCount) {
            const int32_t a = int32_t(iNodes[i].iNodeId), b = int32_t(iNodes[i + 1].iNodeId);
            // The line matches in either direction of travel, and e becomes the node where the
            // route enters it.
            if ((a == c.iNode && b == c.iSecondNode) || (b == c.iNode && a == c.iSecondNode)) e = i, r = 0;
        }
    }
    // The map's nodes: the route may not be built yet.
    TNodeRec node;
    if (e < 0) {
        for (int32_t i = std::max(s, 0); i < iNodeCount; ++i) {
            if (!ReadNodeRecord(node, i)) return KErrMapRead;
            const int32_t d = MapDistance(TPoint(node.iX, node.iY), c.iPoint);
            if (d < r) r = d, e = i;
        }
    }
    // Besides checking e, this loads its record into node, which the steps below rely on; the
    // search above may have left another node there.
    if (e < 0 || !ReadNodeRecord(node, e)) return KErrMapRead;
    // A street via snaps to the node found. Setting r to 0 makes it count as an exact match, so it
    // gets the 30 m approach below.
    if (c.iKind == TRoutePlace::EStreet) {
        c.iNode = node.iId;
        c.iPoint = TPoint(node.iX, node.iY);
        r = 0;
    }
    int32_t reached = e;
    if ((c.IsNodeLike() && r == 0) || c.iKind == TRoutePlace::EOnLine) {
        // The via counts as reached 30 m before it.
        int32_t sum = 0;
        if (c.iKind == TRoutePlace::EOnLine) sum = MapDistance(c.iPoint, TPoint(node.iX, node.iY));
        // Goes back by whole lines: a point 12 m past node e and a 25 m line before it make 37 m,
        // so the via is reached from e - 1. The walk ends at node 0 at the latest.
        while (sum < 30 && reached > 0) {
            const int32_t length = FullLineLength(reached - 1);
            if (length < 0) return KErrMapRead;
            sum += length;
            --reached;
        }
    }
    // The call can change both the place and e. If the route does not take the street, e keeps the
    // node found above.
    if (c.iKind == TRoutePlace::EAddressOnLine) {
        const int32_t placed = PlaceOnStreetStretch(c, s, e);
        if (placed < 0) return placed;
        reached = e;
    } else if (c.iKind == TRoutePlace::ENode && r > 0) {
        // A city: reached once the route comes within its radius, bounded by
        // twice the nearest node's distance and never below 2.5 km.
        const int32_t radius = std::max(std::min(c.iCityRadius, r > INT32_MAX / 2 ? INT32_MAX : 2 * r), 2500);
        // A city radius of 6000 m with the nearest node 2000 m away gives 4000 m; a node 800 m
        // away gives the minimum of 2500 m. With a radius of 3000 m and a node 5000 m away the
        // route never enters the circle, and the via is reached at e itself.
        if (radius >= r && e > 0) {
            for (int32_t i = 0; i < e; ++i) {
                if (!ReadNodeRecord(node, i)) return KErrMapRead;
                if (MapDistance(TPoint(node.iX, node.iY), c.iPoint) <= radius) {
                    // The node before the first one inside the circle, hence -1 when node 0 is
                    // already inside.
                    reached = i - 1;
                    break;
                }
            }
        }
    }
    TDriveBy via;
    via.iPoint = c;
    via.iNodeIndex = e;
    via.iReachedFrom = reached;
    return AppendVia(via);
}

namespace {
constexpr int32_t KShapeCapacity = 300;
// A street larger than this is not followed further.
constexpr size_t KStreetNodeLimit = 4096;

// The street-name id of the line between two nodes, -1 none or unjoined.
int32_t StreetOfLine(MRouteMap& aMap, const TNodeRec& aA, int32_t aB, int32_t& aLength) {
    TLineRec line;
    const int32_t index = aMap.ReadLineTo(line, aA, aB, ELineReadPlain);
    // Length and name are copied out before the record is released.
    aLength = line.iLength;
    const int32_t name = index >= 0 ? line.iNameId : -1;
    aMap.ReleaseLine(line);
    return index == KErrMapRead ? KErrMapRead : name;
}
} // namespace

// Works in two passes: it spreads from the via's line over the joined lines with the same street
// name, then walks the route for its first unbroken stretch on those nodes. A via whose node
// cannot be read or whose line has no name is left as it is, with result 0.
int32_t CRouteBase::PlaceOnStreetStretch(TRoutePlace& aVia, int32_t aStart, int32_t& aIndex) {
    MRoadGraph& graph = iMap->Graph();
    TNodeRec node, other;
    int32_t length = 0;
    if (!graph.ReadNode(aVia.iNode, &node)) return 0;
    const int32_t street = StreetOfLine(*iMap, node, aVia.iSecondNode, length);
    if (street == KErrMapRead) return KErrMapRead;
    if (street < 0) return 0;
    // Every node of the street's lines joined to the via's line.
    std::unordered_set<int32_t> marked;
    std::vector<int32_t> open;
    try {
        marked.insert(aVia.iNode);
        marked.insert(aVia.iSecondNode);
        open = {aVia.iNode, aVia.iSecondNode};
        TLineRec lines[KMaxNodeLines];
        // Reaching the node limit is not an error: the nodes marked so far are used, so a very
        // large street may be known only in part.
        while (!open.empty() && marked.size() < KStreetNodeLimit) {
            const int32_t at = open.back();
            open.pop_back();
            if (!graph.ReadNode(at, &node)) return KErrMapRead;
            const int32_t count = graph.ReadNodeLines(node, ELineReadPlain, lines, KMaxNodeLines);
            if (count < 0) return KErrMapRead;
            for (int32_t k = 0; k < count; ++k) {
                const int32_t to = lines[k].iTo;
                // Skipping marked nodes ends the spread on streets that form a loop and saves
                // reading their lines again.
                if (to < 0 || marked.count(to)) continue;
                const int32_t name = StreetOfLine(*iMap, node, to, length);
                if (name == KErrMapRead) return KErrMapRead;
                if (name != street) continue;
                marked.insert(to);
                open.push_back(to);
            }
        }
    } catch (const std::bad_alloc&) {
        return KErrNoMemory;
    }
    // The first route segment on the street, then as far as the street goes.
    const auto onStreet = [&](int32_t aI, int32_t& aLength) -> int32_t {
        // Both ends being marked is a cheap test that needs no map read. The name is still
        // compared, because a line of another road can join two nodes of the street. The lambda
        // overwrites the outer node record.
        if (!marked.count(int32_t(iNodes[aI].iNodeId)) || !marked.count(int32_t(iNodes[aI + 1].iNodeId))) return 0;
        if (!ReadNodeRecord(node, aI)) return KErrMapRead;
        const int32_t name = StreetOfLine(*iMap, node, int32_t(iNodes[aI + 1].iNodeId), aLength);
        return name == KErrMapRead ? KErrMapRead : name == street;
    };
    int32_t first = -1, stretch = 0;
    std::vector<int32_t> lengths;
    for (int32_t i = std::max(aStart, 0); i + 1 < iNodeCount; ++i) {
        const int32_t on = onStreet(i, length);
        if (on < 0) return on;
        if (on) {
            if (first < 0) first = i;
            lengths.push_back(length);
            stretch += length;
        } else if (first >= 0) {
            // Only the first stretch counts; a later return to the same street is ignored.
            break;
        }
    }
    if (first < 0) return 0;
    // The caller gets the start of the stretch, while the via itself moves to a line further on.
    aIndex = first;
    // The via moves to the middle of the stretch.
    int32_t passed = 0, k = 0;
    while (k + 1 < int32_t(lengths.size()) && 2 * (passed + lengths[k]) <= stretch) passed += lengths[k++];
    // Lines of 100, 60 and 140 m make 300 m. The first is passed, since twice 100 is within 300;
    // the second is not, since twice 160 exceeds it. The via lies on the second line, 150 - 100 =
    // 50 m along.
    const int32_t at = first + k;
    if (!ReadNodeRecord(node, at) || !ReadNodeRecord(other, at + 1)) return KErrMapRead;
    TPoint shape[KShapeCapacity];
    const int32_t count = iMap->ReadShape(node, other, shape, KShapeCapacity);
    if (count < 2) return KErrMapRead;
    aVia.iNode = node.iId;
    aVia.iSecondNode = other.iId;
    aVia.iShapeIndex = PointAlongPolyline(aVia.iPoint, shape, count, stretch / 2 - passed, -1, nullptr, nullptr);
    return 0;
}

// Grows by iViaStep places when full. The new array is allocated before the old one is freed, so a
// failure loses nothing. aVia must not refer to an element of iVias, as growing frees that array
// before aVia is stored.
int32_t CRouteBase::AppendVia(const TDriveBy& aVia) {
    if (iViaCount == iViaCapacity) {
        const int32_t capacity = iViaCapacity + iViaStep;
        TDriveBy* grown = new (std::nothrow) TDriveBy[capacity];
        if (!grown) return KErrNoMemory;
        for (int32_t i = 0; i < iViaCount; ++i) grown[i] = iVias[i];
        delete[] iVias;
        iVias = grown;
        iViaCapacity = capacity;
    }
    iVias[iViaCount++] = aVia;
    return 0;
}

// ---- CRoute

void CRoute::AttachMap(MRouteMap* aMap) {
    iMap = aMap;
    // The settings follow the route's map. An existing distance finder keeps the one it had until
    // the next Assign.
    if (iSettings) iSettings->SetMap(aMap);
}

// Takes over the arrays and the road list's reference without retaining it, so afterwards both
// objects point to the same memory and the source has to forget it. Map and settings are not
// copied; this route keeps its own.
void CRoute::CopyFrom(CRouteBase& aBuilt) {
    Reset();
    ++iGeneration;
    CRouteBase& s = aBuilt;
    iSpeedSettings = s.iSpeedSettings;
    iDeparture = s.iDeparture;
    iDestination = s.iDestination;
    iDeparturePoint = s.iDeparturePoint;
    iDestinationPoint = s.iDestinationPoint;
    iDepartureOffset = s.iDepartureOffset;
    iDestinationOffset = s.iDestinationOffset;
    iNodeCount = s.iNodeCount;
    iBlockCount = s.iBlockCount;
    iRouteRect = s.iRouteRect;
    iLength = s.iLength;
    iTime = s.iTime;
    iBuildLength = s.iBuildLength;
    iBuildTime = s.iBuildTime;
    iTotalSlowDelay = s.iTotalSlowDelay;
    iTotalProfileDelay = s.iTotalProfileDelay;
    iTotalSlowLength = s.iTotalSlowLength;
    iProfileFlagA = s.iProfileFlagA;
    iProfileFlagB = s.iProfileFlagB;
    iProfilesPresent = s.iProfilesPresent;
    iSlowRoadUse = s.iSlowRoadUse;
    iLookAhead = s.iLookAhead;
    iReplanFlag = s.iReplanFlag;
    iDestinationSide = s.iDestinationSide;
    iApproachPoint = s.iApproachPoint;
    iMarkedLine = s.iMarkedLine;
    iUndrivenStart = s.iUndrivenStart;
    iUndrivenEnd = s.iUndrivenEnd;
    iDepartureTime = s.iDepartureTime;
    // Keeps the departure time the route arrived with; SetDepartureTime later changes only
    // iDepartureTime.
    iBuildDepartureTime = s.iDepartureTime;
    // The arrays are taken over; the builder forgets them without freeing.
    iRoads = s.iRoads;
    iNodes = s.iNodes;
    iLineIndex = s.iLineIndex;
    iBlockRects = s.iBlockRects;
    iBlockRadii = s.iBlockRadii;
    // Vias are copied, not taken over, so a route given itself must skip this: ClearVias would
    // empty the source.
    if (&s != this) {
        ClearVias();
        iViaStep = s.iViaStep;
        for (int32_t i = 0; i < s.iViaCount && AppendVia(s.iVias[i]) == 0; ++i) {
        }
    }
    iPassedVias = 0;
}

int32_t CRoute::Assign(CRouteBase& aBuilt, MRouteMap* aMap) {
    if (aMap) iMap = aMap;
    CopyFrom(aBuilt);
    // Must follow CopyFrom: the builder still points to the arrays this route now owns and would
    // free them in its own Reset.
    if (CRouteInfoBuilder* builder = dynamic_cast<CRouteInfoBuilder*>(&aBuilt)) builder->ForgetContent();
    // A new distance finder for the new route.
    delete iDistanceFinder;
    iDistanceFinder = new CDistToRouteFinder;
    if (iDistanceFinder && iMap && iDistanceFinder->SetMap(iMap) == 0 && iDistanceFinder->SetRoute(this) == 1)
        return 1;
    // A failure costs only the finder: the route stays taken, and DistanceToRoute answers -1.
    delete iDistanceFinder;
    iDistanceFinder = nullptr;
    return 0;
}

// The finder was given this route, so it goes first, while the nodes still exist; the base
// destructor frees them afterwards.
CRoute::~CRoute() { delete iDistanceFinder; }

int32_t CRoute::DistanceToRoute(const TPoint& aPos, const TPoint& aRef, int32_t aNode, int32_t aMax,
                                int32_t* aRouteNode, int32_t* aRemaining) {
    if (!iDistanceFinder) return -1;
    return iDistanceFinder->FindDistance(aPos, aRef, aNode, aMax, aRouteNode, aRemaining);
}

// Turns a node range into blocks of 16: nodes 20 to 40 give blocks 1 and 2, with to = 56 / 16 = 3
// as the exclusive end. A negative aLast means up to the last block, and a range without blocks
// gives INT32_MAX.
int32_t CRoute::CoarseDistance(const TRect& aRect, int32_t aFirst, int32_t aLast) const {
    const int32_t from = std::max(aFirst, 0) / KRouteBlockNodes;
    const int32_t to = aLast < 0 ? iBlockCount : std::min((aLast + KRouteBlockNodes) / KRouteBlockNodes, iBlockCount);
    int32_t best = INT32_MAX;
    // The loop ends at distance 0, since no later block can be nearer.
    for (int32_t b = from; b < to && best > 0; ++b) best = std::min(best, RectDistance(iBlockRects[b], aRect));
    return best;
}
