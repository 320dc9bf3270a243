// Building a route object from a road list: the frame (end points, arrays,
// vias) in one call, then the node records a slice of 32 nodes at a time.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "DataCore/Database/records/LineSpeeds.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/views/RouteMap.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/route/Route.h"
#include "routing/route/RouteSettings.h"

namespace {

constexpr int32_t KShapeCapacity = 300;
// Keep this a multiple of KRouteBlockNodes: BuildStep tests for a pause only where a block closes.
constexpr int32_t KPauseNodes = 32;

// Metres along a shape from the point on piece aPiece to the shape's end.
int32_t AlongToEnd(const TPoint* aShape, int32_t aCount, int32_t aPiece, const TPoint& aPoint) {
    // A piece outside the shape gives 0, as if the point were at the end. With pieces of 40, 60
    // and 50 m and a point 10 m before the end of piece 1, the result is 10 + 50 = 60.
    if (aPiece < 0 || aPiece + 1 >= aCount) return 0;
    int32_t sum = MapDistance(aPoint, aShape[aPiece + 1]);
    for (int32_t k = aPiece + 1; k + 1 < aCount; ++k) sum += MapDistance(aShape[k], aShape[k + 1]);
    return sum;
}

// The piece of the shape nearest to the point.
int32_t NearestPiece(const TPoint* aShape, int32_t aCount, const TPoint& aPoint) {
    int32_t piece = 0;
    DistanceToPolyline(aShape, aCount, aPoint, &piece);
    // Never negative, so a caller whose shape has at least two points can use it as an index.
    return piece < 0 ? 0 : piece;
}

} // namespace

CRouteInfoBuilder::~CRouteInfoBuilder() {
    Reset();
    // The prepared entries are borrowed from the caller, so they are dropped and not freed; the
    // destination name is the builder's own copy.
    iPrepared = nullptr;
    delete[] iDestinationName;
}

void CRouteInfoBuilder::Begin(MRouteMap* aMap) {
    iMap = aMap;
    if (iSettings) iSettings->SetMap(aMap);
    // Points into the map's graph, so the map must outlive the build. Without a map, InitFromRoads
    // later returns -1.
    iSpeedSettings = aMap ? &aMap->Graph().LineSpeedSettings() : nullptr;
    Reset();
    iComplete = 0;
    iPrepared = nullptr;
}

int32_t CRouteInfoBuilder::Discard() {
    Reset();
    iComplete = 0;
    iPrepared = nullptr;
    return 0;
}

// Clears the pointers without freeing the arrays or releasing the road list. Call it only once
// something else has taken them over, or they leak.
void CRouteInfoBuilder::ForgetContent() {
    iRoads = nullptr;
    iNodes = nullptr;
    iLineIndex = nullptr;
    iBlockRects = nullptr;
    iBlockRadii = nullptr;
    iNodeCount = 0;
    iComplete = 0;
}

// Keeps a copy, so the caller's text may go away afterwards. The old copy is freed first, so aName
// must not point to it. Null, or no memory for the copy, leaves the builder without a name and
// reports nothing.
void CRouteInfoBuilder::SetDestinationName(const char* aName) {
    delete[] iDestinationName;
    iDestinationName = nullptr;
    if (!aName) return;
    const size_t n = std::strlen(aName);
    iDestinationName = new (std::nothrow) char[n + 1];
    if (iDestinationName) std::memcpy(iDestinationName, aName, n + 1);
}

// Sets the node count before discarding, so that Reset runs with the count given here, and hands
// the code back so that callers can fail in one return statement.
int32_t CRouteInfoBuilder::Fail(int32_t aCount, int32_t aCode) {
    iNodeCount = aCount;
    Discard();
    return aCode;
}

// Replaces whatever the builder held and prepares it for BuildStep, which may follow only after a
// return of 0. aPrepared is not copied: it must stay valid until the build ends, and its entry k
// stands for node aPreparedStart + k.
int32_t CRouteInfoBuilder::InitFromRoads(const TRoutePlace& aDeparture, const TRoutePlace* aVias, int32_t aViaCount,
                                         const TRoutePlace& aDestination, CRouteRoads* aRoads, int32_t aLookAhead,
                                         int32_t aReplanFlag, const TRouteNodeInfo* aPrepared,
                                         int32_t aPreparedStart) {
    Reset();
    iComplete = 0;
    iPrepared = aPrepared;
    iPreparedStart = aPreparedStart;
    if (aRoads) {
        // The builder takes its own reference, so the caller may release the list as soon as this
        // returns.
        aRoads->Retain();
        iRoads = aRoads;
    }
    iNodeCount = aRoads ? aRoads->Count() : 0;
    // One block for each 16 lines begun, not nodes: 17 nodes have 16 lines and give 31 / 16 = 1
    // block, 18 nodes give 2.
    iBlockCount = (iNodeCount + 14) / KRouteBlockNodes;
    if (iSpeedSettings) {
        iDepartureTime = iBuildDepartureTime = iSpeedSettings->iDepartureTime;
        const bool first = iSpeedSettings->iFeatureSwitch0 != 0, second = iSpeedSettings->iProfileSwitch != 0;
        iProfileFlagA = first && second;
        iProfileFlagB = first && iSpeedSettings->iFeatureSwitch1 && iSpeedSettings->iFeatureSwitch2;
        iProfilesPresent = first;
    }
    iSlowRoadUse = iSettings ? iSettings->SlowRoadUse() : 1;
    iLookAhead = aLookAhead;
    iReplanFlag = aReplanFlag;
    // Leaves before anything is allocated. A single node has no line to drive, and every later
    // step reads the map.
    if (iNodeCount <= 1 || !iMap) {
        iNodeCount = 0;
        iBlockCount = 0;
        iBuildPosition = 0;
        return -1;
    }
    iNodes = new (std::nothrow) TRouteNodeInfo[iNodeCount];
    if (!iNodes) return Fail(0, KErrNoMemory);
    // Keeps the node id alone, so 0x20000005 becomes 5. BuildStep finds the line index again from
    // the two nodes.
    for (int32_t i = 0; i < iNodeCount; ++i) iNodes[i].iNodeId = aRoads->At(i) & 0x0FFFFFFFu;
    iBlockRects = new (std::nothrow) TRect[iBlockCount];
    iBlockRadii = new (std::nothrow) int32_t[iBlockCount]();
    // One entry per line, hence one fewer than the nodes.
    iLineIndex = new (std::nothrow) TRouteLineIndexEntry[iNodeCount - 1];
    if (!iBlockRects || !iBlockRadii || !iLineIndex) return Fail(0, KErrNoMemory);
    for (int32_t b = 0; b < iBlockCount; ++b) iBlockRects[b] = BoundsOfPoints(nullptr, 0);

    const int32_t last = iNodeCount - 1;
    TNodeRec node;
    iDeparture = aDeparture;
    // A departure of these kinds is tied to the first road node: its point and node id are taken
    // from the map record, whatever the caller filled in. Other kinds lie on the first line and
    // keep their own point and shape index. The destination is treated the same way with the last
    // node.
    if (aDeparture.IsNodeLike() || aDeparture.iKind == TRoutePlace::EEmpty || aDeparture.iKind == TRoutePlace::EPosition) {
        if (!ReadNodeRecord(node, 0)) return Fail(0, KErrMapRead);
        iDeparturePoint = TPoint(node.iX, node.iY);
        iDeparture.iNode = node.iId;
        iDeparture.iPoint = iDeparturePoint;
        if (aDeparture.iKind != TRoutePlace::ENode && !aDeparture.IsNodeLike()) {
            iDeparture.iKind = TRoutePlace::ENode;
            iDeparture.iEntered = iDeparturePoint;
        }
        iDepartureOffset = 0;
    } else {
        iDeparturePoint = aDeparture.iPoint;
        iDepartureOffset = aDeparture.iShapeIndex;
    }
    iDestination = aDestination;
    if (aDestination.IsNodeLike() || aDestination.iKind == TRoutePlace::EEmpty ||
        aDestination.iKind == TRoutePlace::EPosition) {
        if (!ReadNodeRecord(node, last)) return Fail(0, KErrMapRead);
        iDestinationPoint = TPoint(node.iX, node.iY);
        iDestination.iNode = node.iId;
        iDestination.iPoint = iDestinationPoint;
        if (!aDestination.IsNodeLike()) {
            iDestination.iKind = TRoutePlace::ENode;
            iDestination.iEntered = iDestinationPoint;
        }
        iDestinationSide = -1;
        iDestinationOffset = 0;
    } else {
        iDestinationPoint = aDestination.iPoint;
        iDestinationOffset = aDestination.iShapeIndex;
    }
    // Every pair of consecutive nodes must be joined by a line of the map.
    for (int32_t i = 0; i < last; ++i) {
        TLineRec line;
        if (GetLineToNext(line, i, ELineReadPlain) < 0) return Fail(0, KErrMapRead);
    }
    // An address found on a line stands for a point well inside that line:
    // half way along a short one, else 100 m from the end the route meets.
    for (const bool destination : {false, true}) {
        const TRoutePlace& end = destination ? iDestination : iDeparture;
        if (end.iKind != TRoutePlace::EAddressOnLine) continue;
        const int32_t from = destination ? last - 1 : 0;
        TNodeRec a, b;
        TPoint shape[KShapeCapacity];
        const int32_t length = FullLineLength(from);
        if (length < 0 || !ReadNodeRecord(a, from) || !ReadNodeRecord(b, from + 1)) return Fail(0, KErrMapRead);
        const int32_t count = iMap->ReadShape(a, b, shape, KShapeCapacity);
        if (count < 2) return Fail(0, KErrMapRead);
        // Measured from the line's start in route direction. A 150 m line gives 75 at either end.
        // A 500 m line gives 100 for a destination and 400 for a departure, which is 100 m before
        // the next node. At 200 m both rules meet at 100.
        const int32_t along = length < 201 ? length / 2 : destination ? 100 : length - 100;
        // Only the working point and offset move. The place itself keeps its kind, which BuildStep
        // still tests to count no length on this line.
        TPoint& point = destination ? iDestinationPoint : iDeparturePoint;
        (destination ? iDestinationOffset : iDepartureOffset) =
            PointAlongPolyline(point, shape, count, along, -1, nullptr, nullptr);
    }
    // Has to follow the loop above, because it takes the final destination point as the default
    // approach point. It also needs the node ids filled in.
    SetDestinationSide();
    ClearVias();
    for (int32_t v = 0; v < aViaCount; ++v) {
        // Any failing via gives up the whole build, and the vias added before it are cleared too.
        // The caller sees KErrMapRead whatever AddVia returned.
        if (AddVia(aVias[v]) != 0) {
            Fail(0, KErrMapRead);
            ClearVias();
            return KErrMapRead;
        }
    }
    iBuildPosition = 0;
    iLength = iBuildLength = iTime = iBuildTime = 0;
    iTotalSlowDelay = iTotalProfileDelay = 0;
    iTotalSlowLength = 0;
    // These sums run on from slice to slice, so they are zeroed here once and not in BuildStep.
    iRunLength = iRunTime = iRunSlowDelay = iRunSlowLength = iRunProfileDelay = 0;
    return 0;
}

void CRouteBase::SetDestinationSide() {
    const TRoutePlace& d = iDestination;
    // -1 stands for an unknown side. It remains, with the destination point as approach point, on
    // each early return below that finds no side.
    iDestinationSide = -1;
    iApproachPoint = iDestinationPoint;
    if (d.iEntered != d.iPoint || iNodeCount < 2) return;
    const int32_t last = iNodeCount - 1;
    if (d.iHouseNumber >= 0 && !(d.iSide & 0x80)) {
        // The side the address lies on, turned when its line runs against the route.
        const bool against = d.iNode == int32_t(iNodes[last].iNodeId) && d.iSecondNode == int32_t(iNodes[last - 1].iNodeId);
        // With the route ending in nodes 7, 9 and an address stored on the line from 9 to 7, side
        // 1 becomes 0. Stored from 7 to 9 it stays 1.
        iDestinationSide = against ? 1 - (d.iSide & 1) : (d.iSide & 1);
        iApproachPoint = d.iEntered;
        return;
    }
    // Else the side of the last line the entered point lies on, when it is
    // far enough off the line to tell.
    TNodeRec a, b;
    TPoint shape[KShapeCapacity];
    if (!ReadNodeRecord(a, last - 1) || !ReadNodeRecord(b, last)) return;
    const int32_t count = iMap->ReadShape(a, b, shape, KShapeCapacity);
    if (count < 2) return;
    TPoint nearest;
    int32_t piece = 0;
    const int32_t off = NearestPointOnPolylineWithOffsets(d.iEntered, shape, count, &nearest, &piece, nullptr, nullptr);
    if (off <= 3) return;
    // Compares the bearing of the nearest piece with the bearing from the line out to the entered
    // point: a positive difference is side 1, zero or less is side 0.
    iDestinationSide =
        SignedAngleDifference(MapBearing(shape[piece], shape[piece + 1]), MapBearing(nearest, d.iEntered)) > 0 ? 1 : 0;
    iApproachPoint = d.iEntered;
}

void CRouteBase::InsertLineIndexEntry(TRoadID aRoad, int32_t aMark, int32_t aNode, int32_t aEntries) {
    // Descending (node id, line index); equal road ids keep route order.
    const auto key = [](TRoadID r) { return (uint64_t(r & 0x0FFFFFFFu) << 4) | (r >> 28); };
    int32_t lo = 0, hi = aEntries;
    while (lo < hi) {
        const int32_t mid = (lo + hi) / 2;
        // Stepping past equal keys puts a new entry behind those already there, which keeps them
        // in route order.
        if (key(iLineIndex[mid].iRoad) >= key(aRoad)) lo = mid + 1;
        else hi = mid;
    }
    // aEntries is the number of entries already in the table. The array must have room for one
    // more, since the tail moves up a place.
    for (int32_t k = aEntries; k > lo; --k) iLineIndex[k] = iLineIndex[k - 1];
    iLineIndex[lo].iRoad = aRoad;
    iLineIndex[lo].iMark = uint16_t(aMark);
    iLineIndex[lo].iNode = uint16_t(aNode);
}

// Finds how much of the first and last lines the route leaves out. It needs the finished running
// lengths, so it comes after the last node is filled. A length or shape that cannot be read leaves
// 0.
void CRouteBase::ComputeUndrivenEnds() {
    iUndrivenStart = iUndrivenEnd = 0;
    const int32_t n = iNodeCount;
    if (n > 2) {
        const int32_t first = FullLineLength(0), lastLine = FullLineLength(n - 2);
        // Node lengths are running totals, so their difference is the part driven. A first line of
        // 400 m with 150 m driven leaves 250.
        const int32_t s = first - (iNodes[1].iLength - iNodes[0].iLength);
        const int32_t e = lastLine - (iNodes[n - 1].iLength - iNodes[n - 2].iLength);
        if (first >= 0 && s >= 0) iUndrivenStart = int16_t(s);
        if (lastLine >= 0 && e >= 0) iUndrivenEnd = int16_t(e);
    } else if (n == 2) {
        TNodeRec a, b;
        TPoint shape[KShapeCapacity];
        if (!ReadNodeRecord(a, 0) || !ReadNodeRecord(b, 1)) return;
        const int32_t count = iMap->ReadShape(a, b, shape, KShapeCapacity);
        if (count < 2) return;
        // With two nodes both ends lie on the same line, and one driven length cannot tell them
        // apart, so each is measured along the shape. On a 500 m line, with 400 m left after the
        // departure and 120 m after the destination, the ends are 100 and 120.
        const int32_t total = AlongToEnd(shape, count, 0, shape[0]);
        const int32_t afterDeparture = AlongToEnd(shape, count, NearestPiece(shape, count, iDeparturePoint), iDeparturePoint);
        const int32_t afterDestination =
            AlongToEnd(shape, count, NearestPiece(shape, count, iDestinationPoint), iDestinationPoint);
        iUndrivenStart = int16_t(std::max(total - afterDeparture, 0));
        iUndrivenEnd = int16_t(std::max(afterDestination, 0));
    }
}

// The last node is left out because no line leaves it. BuildStep calls this after filling the
// nodes, so the slow and profile delays it wrote to the others end as 0.
void CRouteBase::ClearSlowFields() {
    for (int32_t i = 0; i + 1 < iNodeCount; ++i) {
        TRouteNodeInfo& n = iNodes[i];
        n.SetSlowSection(0);
        n.iSlowSpeed = 255;
        n.iSlowLength = 0;
        n.iSlowDelay = 0;
        n.iProfileDelay = 0;
        n.iSlowStart = n.iSlowEnd = 0xFFFF;
    }
}

// Works on from iBuildPosition: 0 means call again, 1 means the route is complete, and other
// values are errors, after which the content has been discarded. Stop calling at the first result
// that is not 0. Nodes must be built in order, since each one's length, time, headings and shared
// texts depend on those before it.
int32_t CRouteInfoBuilder::BuildStep(int32_t& aProgress, CTravelTimeCalculator* aCalculator) {
    const int32_t n = iNodeCount;
    if (!iNodes || iBuildPosition >= n) {
        aProgress = 100;
        return iNodes ? 1 : KErrMapRead;
    }
    MRoadGraph& graph = iMap->Graph();
    const int32_t start = iBuildPosition;
    TNodeRec node, next;
    // The local records do not survive between slices, so the current node is read again.
    if (!ReadNodeRecord(node, start)) return Fail(start, KErrMapRead);
    if (start > 0) {
        TNodeRec before;
        if (!ReadNodeRecord(before, start - 1)) return Fail(start, KErrMapRead);
        iBlock = TRect(before.iX, before.iY, before.iX, before.iY);
    } else {
        iBlock = TRect(iDeparturePoint.x, iDeparturePoint.y, iDeparturePoint.x, iDeparturePoint.y);
        iRouteRect = iBlock;
        iRouteRect.Include(iDeparture.iEntered);
        iPrevNameId = iPrevSecondNameId = int32_t(0xFEFEFEFE);
        iMarkedLine = 0;
        iUndrivenStart = iUndrivenEnd = 0;
    }
    const int32_t routeType = iSettings ? iSettings->RouteType() : 0;
    TPoint shape[KShapeCapacity];
    for (int32_t i = start; i + 1 < n; ++i) {
        if (!ReadNodeRecord(next, i + 1)) return Fail(i, KErrMapRead);
        // Block b holds nodes 16b..16b+16; it is closed when its last segment starts.
        if (i % KRouteBlockNodes == 0 && i > start) {
            // At node 16 block 0 is closed, at node 32 block 1, after which the slice pauses.
            const int32_t b = i / KRouteBlockNodes - 1;
            iBlockRects[b] = iBlock;
            // Half the diagonal of the block's rectangle.
            iBlockRadii[b] = MapDistance(TPoint(iBlock.left, iBlock.top), TPoint(iBlock.right, iBlock.bottom)) / 2;
            if (i % KPauseNodes == 0) {
                // Pauses before node i is touched, so the next call begins with it. The i > start
                // test above then keeps that call from closing the same block again and pausing
                // for ever.
                iBuildPosition = i;
                aProgress = i * 100 / n;
                return 0;
            }
            iBlock = TRect(node.iX, node.iY, node.iX, node.iY);
        }
        // The last line counts only as far as the destination point, which need not be the node.
        const TPoint far = i + 2 == n ? iDestinationPoint : TPoint(next.iX, next.iY);
        iBlock.Include(far);
        iRouteRect.Include(far);
        if (i + 2 == n) iRouteRect.Include(iDestination.iEntered);
        TRouteNodeInfo& info = iNodes[i];
        char* name = nullptr;
        char* number = nullptr;
        int32_t lineIndex = 0;
        // The node at iPreparedStart itself is still built from the map; copying begins with the
        // one after it.
        if (iPrepared && i > iPreparedStart) {
            // A prepared entry from the previous route: copied, its times re-run.
            const TRouteNodeInfo& p = iPrepared[i - iPreparedStart];
            const uint32_t id = info.iNodeId;
            info = p;
            info.iNodeId = id;
            // The struct copy also brought the other route's text pointers. They are cleared or
            // replaced by copies, so that no text has two owners.
            info.iStreetName = info.iRoadNumber = nullptr;
            info.iLength = iRunLength, info.iTime = iRunTime, info.iSlowDelay = iRunSlowDelay;
            info.iSlowLength = int16_t(iRunSlowLength), info.iProfileDelay = iRunProfileDelay;
            TLineRec line;
            LineFromNode(line, i);
            line.iLength = uint16_t(p.iLength);
            // A prepared iLength is taken as the length of this one line, whereas the iLength of a
            // built node is the running total up to it. The profile delay below is added in the
            // same way.
            iRunLength += p.iLength;
            int32_t speed = graph.GetLineSpeed(line, nullptr, 1, iDepartureTime == KUnsetTime ? -1 : iDepartureTime + iRunTime / 100);
            iRunTime += p.iLength * 360 / std::max(speed, 1);
            iRunProfileDelay += p.iProfileDelay;
            if (p.iSignpost) {
                const size_t len = std::strlen(p.iSignpost);
                info.iSignpost = new (std::nothrow) char[len + 1];
                if (info.iSignpost) std::memcpy(info.iSignpost, p.iSignpost, len + 1);
            }
            lineIndex = info.iLineIndex;
            name = p.iStreetName;
            number = p.iRoadNumber;
            // The texts are copied below like freshly read ones.
            std::string n1 = name ? name : "", n2 = number ? number : "";
            // The code after this branch stores or deletes name and number, so they must be fresh
            // allocations and not the prepared entry's own texts. A name that cannot be copied
            // fails the build; a number is just left out.
            name = number = nullptr;
            if (!n1.empty()) {
                name = new (std::nothrow) char[n1.size() + 1];
                if (!name) return Fail(i, KErrNoMemory);
                std::memcpy(name, n1.c_str(), n1.size() + 1);
            }
            if (!n2.empty()) {
                number = new (std::nothrow) char[n2.size() + 1];
                if (number) std::memcpy(number, n2.c_str(), n2.size() + 1);
            }
        } else {
            info.iX = node.iX, info.iY = node.iY;
            int16_t in = KNoRouteHeading, out = KNoRouteHeading;
            const TRoadID road = iMap->LineEndHeadings(node, next, &in, &out);
            if (road == KNoRoad) return Fail(i, KErrMapRead);
            // A missing heading is borrowed from its nearest neighbour: first the previous node's
            // way out, then this line's other end.
            if (in == KNoRouteHeading && i > 0) in = iNodes[i - 1].iHeadingOut;
            if (in == KNoRouteHeading) in = out;
            if (out == KNoRouteHeading) out = in;
            // Earlier nodes that found no heading to borrow get the first one known. If nodes 0
            // and 1 have none and node 2 comes in at 90, the loop walks back and gives both 90.
            if (i > 0 && iNodes[i - 1].iHeadingOut == KNoRouteHeading && in != KNoRouteHeading)
                for (int32_t k = i - 1; k >= 0 && iNodes[k].iHeadingOut == KNoRouteHeading; --k) {
                    iNodes[k].iHeadingOut = in;
                    if (iNodes[k].iHeadingIn == KNoRouteHeading) iNodes[k].iHeadingIn = in;
                }
            info.iHeadingIn = in, info.iHeadingOut = out;
            TLineRec line;
            lineIndex = iMap->ReadLineTo(line, node, next.iId, ELineReadPlain);
            if (lineIndex < 0) return Fail(i, KErrMapRead);
            // Node 0 with a departure on the line: its heading and point from there.
            int32_t count = 0;
            if (i == 0 && iDepartureOffset >= 0 && !iDeparture.IsNodeLike()) {
                count = iMap->ReadShape(node, next, shape, KShapeCapacity);
                if (count < 2) return Fail(i, KErrMapRead);
                const int32_t piece = NearestPiece(shape, count, iDeparturePoint);
                // Shape points within 10 m of the departure are skipped, as a bearing to so near a
                // point says little about the way the line runs. If none lies farther off, the
                // line's outgoing heading is used.
                int32_t k = piece + 1;
                while (k < count && MapDistance(iDeparturePoint, shape[k]) <= 10) ++k;
                info.iHeadingIn = int16_t(k < count ? MapBearing(iDeparturePoint, shape[k]) : out);
                info.iX = iDeparturePoint.x, info.iY = iDeparturePoint.y;
            }
            const uint32_t flags = graph.GetLineFlags(line);
            const int32_t link = iMap->IsLinkLine(line);
            if (link < 0) return Fail(i, KErrMapRead);
            // Lines of 0 or 1 m are marked as links whatever the map says of them.
            info.iFlags = (link || line.iLength < 2) ? KRouteNodeLink : 0;
            const int32_t sign = SignpostOf(i, line);
            if (sign < 0) return Fail(i, sign);
            info.iClass = line.iClass;
            // Sums up to this node, taken before its own line is added: node 0 gets 0 and the last
            // node the totals.
            info.iLength = iRunLength, info.iTime = iRunTime, info.iSlowDelay = iRunSlowDelay;
            info.iSlowLength = int16_t(iRunSlowLength), info.iProfileDelay = iRunProfileDelay;
            // The length the route drives of this line.
            int32_t length = line.iLength;
            if (i == 0 && !iDeparture.IsNodeLike()) {
                if (iDeparture.iKind == TRoutePlace::EAddressOnLine) length = 0;
                else if (count >= 2)
                    length = AlongToEnd(shape, count, NearestPiece(shape, count, iDeparturePoint), iDeparturePoint);
            }
            if (i == n - 2 && !iDestination.IsNodeLike()) {
                if (iDestination.iKind == TRoutePlace::EAddressOnLine) length = 0;
                else {
                    const int32_t c = iMap->ReadShape(node, next, shape, KShapeCapacity);
                    if (c < 2) return Fail(i, KErrMapRead);
                    const int32_t rest =
                        AlongToEnd(shape, c, NearestPiece(shape, c, iDestinationPoint), iDestinationPoint);
                    // On a route of two nodes both cuts apply to one line: 400 m left after the
                    // departure, less 120 m beyond the destination, gives 280. A destination
                    // behind the departure gives 0 and not a negative length.
                    length = std::max(std::min(length, int32_t(line.iLength)) - rest, 0);
                }
            }
            iRunLength += length;
            // The speed is asked for the moment the route reaches this line. The running time is
            // in hundredths of a second, the departure time in seconds, and -1 stands for no time.
            const int32_t at = iDepartureTime == KUnsetTime ? -1 : iDepartureTime + iRunTime / 100;
            const int32_t speed = std::max<int32_t>(graph.GetLineSpeed(line, nullptr, 1, at), 1);
            info.iSpeed = uint8_t(std::min(speed, 255));
            // Metres at km/h into hundredths of a second: 500 m at 50 gives 500 * 360 / 50 = 3600,
            // or 36 s. The speed is at least 1, so the division is sound.
            iRunTime += length * 360 / speed;
            info.iReserved = 0;
            int32_t crossing = 0;
            // No crossing is estimated at the departure, for route types 3 and 4, or before a last
            // line that is not driven because the destination is an address on it.
            if (iMap->CrossingDelaysOn() && aCalculator && iSettings && i >= 1 && routeType != 3 && routeType != 4 &&
                !(i >= n - 2 && iDestination.iKind == TRoutePlace::EAddressOnLine)) {
                int32_t sector = 0;
                crossing = EstimateCrossingDelay(aCalculator, *iRoads, i, &sector);
            }
            info.iCrossingDelay = uint16_t(std::clamp(crossing, 0, 0xFFFF));
            info.iProfileId = line.iProfileSpeed;
            info.iSpeedBytes[0] = line.iSpeed[0], info.iSpeedBytes[1] = line.iSpeed[1];
            info.iTimeSpeedBase = line.iTimeSpeedBase;
            for (int32_t d = 0; d < 7; ++d) info.iDayProfiles[d] = line.iDayProfiles[d];
            // Added after this node's iTime was stored, so the delay first shows in the time of
            // the next node.
            iRunTime += info.iCrossingDelay;
            info.iLineFlags = flags & ~(0x20u | 0x40u | 0x80000000u);
            const int32_t texts = NodeNames(i, line, name, number);
            if (texts < 0) return Fail(i, texts);
        }
        info.iLineIndex = uint8_t(lineIndex);
        // The mark is the distance at the end of this line in rounded hundreds of metres: 1249
        // gives 12, 1250 gives 13. Each earlier node added one entry, so i is also the count so
        // far.
        InsertLineIndexEntry((uint32_t(lineIndex) << 28) | info.iNodeId, (iRunLength + 50) / 100, i, i);
        // Texts: shared with the previous node when equal.
        if (name && *name) {
            // Neighbouring nodes with equal texts point to one allocation. Whoever frees the nodes
            // must free such a run once, and changing the text of one node in place changes the
            // others.
            if (i > 0 && iNodes[i - 1].iStreetName && std::strcmp(iNodes[i - 1].iStreetName, name) == 0) {
                delete[] name;
                info.iStreetName = iNodes[i - 1].iStreetName;
            } else {
                info.iStreetName = name;
            }
            if (number && *number && i > 0 && iNodes[i - 1].iRoadNumber &&
                std::strcmp(iNodes[i - 1].iRoadNumber, number) == 0) {
                delete[] number;
                info.iRoadNumber = iNodes[i - 1].iRoadNumber;
            } else if (number && *number) {
                info.iRoadNumber = number;
            } else {
                delete[] number;
            }
        } else {
            // A number is kept only beside a name. Either pointer may be null here, which delete[]
            // accepts.
            delete[] name;
            delete[] number;
            info.iFlags |= KRouteNodeNoName;
        }
        // Passes the record on, so each node is read once within a slice.
        node = next;
    }
    // The last node.
    TRouteNodeInfo& lastNode = iNodes[n - 1];
    lastNode.iX = iDestinationPoint.x, lastNode.iY = iDestinationPoint.y;
    lastNode.iLineIndex = 255;
    lastNode.iHeadingIn = lastNode.iHeadingOut = -1;
    lastNode.iFlags = 0;
    // No line leaves the last node, so it takes class and flags from the line that reaches it.
    lastNode.iClass = iNodes[n - 2].iClass;
    lastNode.iLineFlags = iNodes[n - 2].iLineFlags;
    lastNode.iLength = iRunLength, lastNode.iTime = iRunTime, lastNode.iSlowDelay = iRunSlowDelay;
    lastNode.iSlowLength = int16_t(iRunSlowLength), lastNode.iProfileDelay = iRunProfileDelay;
    // The loop closes a block only when a further line begins, so the last one is still open here.
    // Line n - 2 is the final one: 17 nodes give block 15 / 16 = 0, 18 nodes give block 1.
    const int32_t b = (n - 2) / KRouteBlockNodes;
    if (b < iBlockCount) {
        iBlockRects[b] = iBlock;
        iBlockRadii[b] = MapDistance(TPoint(iBlock.left, iBlock.top), TPoint(iBlock.right, iBlock.bottom)) / 2;
    }
    iBuildPosition = n - 1;
    aProgress = 100;
    iComplete = 1;
    iLength = iBuildLength = iRunLength;
    iTime = iBuildTime = iRunTime;
    iPrepared = nullptr;
    ClearSlowFields();
    ComputeUndrivenEnds();
    MarkDestinationSigns(iDestinationName);
    return 1;
}
