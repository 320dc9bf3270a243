/*
 * Streams a route record in both directions. Serialize picks WriteRoute or ReadRoute by the
 * stream's direction, and the two must handle the same fields in the same order, since only the
 * two tags and the end mark show where a reader stands. SerializePlace serves both, as the stream
 * calls take references that are either written out or filled. ReadRoute gathers nodes, places and
 * planning values in locals and moves them into the members after its checks, so a refused record
 * leaves no nodes behind. TakeRoadList then turns the stored ids into a road list.
 */
#include "routing/RouteStream.h"

#include <algorithm>
#include <climits>
#include <new>
#include <vector>

#include "DataCore/Database/views/RouteMap.h"
#include "foundation/stream/SerialStream.h"

namespace {

// More vias than a route can have: a count beyond it is damage.
constexpr int32_t KMaxStreamVias = 1024;

}  // namespace

CRouteStream::~CRouteStream() { Clear(); }

// Nulls the pointers after freeing, so it can run repeatedly and on a half-built record. Route
// type, plan kind, clock values and iRefused survive it: ReadRoute relies on the old planning
// values as defaults and resets iRefused itself.
void CRouteStream::Clear() {
    delete[] iNodeIds;
    iNodeIds = nullptr;
    iNodeCount = 0;
    delete[] iVias;
    iVias = nullptr;
    iViaCount = 0;
    iDeparture = TRoutePlace();
    iDestination = TRoutePlace();
}

CRouteRoads* CRouteStream::TakeRoadList(int32_t aKeep) {
    if (iNodeCount < 1) return nullptr;
    std::vector<TRoadID> roads(static_cast<size_t>(iNodeCount));
    // The low 28 bits hold the node and the top four the line index, here 15: node 5 becomes
    // 0xF0000005.
    for (int32_t i = 0; i < iNodeCount; ++i) roads[size_t(i)] = iNodeIds[i] | 0xF0000000u;
    CRouteRoads* list = CRouteRoads::New(roads.data(), iNodeCount);
    if (!aKeep) Clear();
    return list;
}

// When reading, all fields are consumed before any check, so a place that does not fit still
// leaves the stream at the next field. Writing returns 1 before the map is used, which is why
// WriteRoute can pass null.
int32_t CRouteStream::SerializePlace(CSerialStream& aStream, TRoutePlace& aPlace, MRouteMap* aMap, int32_t aMapId,
                                     int32_t& aChanged) {
    const bool reading = !aStream.IsWriting();
    // Copied out first, because the reset below would wipe it. The reset gives fields that an
    // empty place does not carry their defaults.
    int32_t kind = aPlace.iKind;
    aStream.Int(kind);
    if (reading) aPlace = TRoutePlace();
    if (kind == TRoutePlace::EEmpty) {
        if (reading) aPlace.iKind = TRoutePlace::EEmpty;
        return 1;
    }
    // Starts as the open map's id, so writing stores that id; reading replaces it with the stored
    // one, to be compared below.
    int32_t mapId = aMapId;
    int32_t side = aPlace.iSide;
    aStream.Int(mapId);
    aStream.Int(aPlace.iEntered.x);
    aStream.Int(aPlace.iEntered.y);
    aStream.Int(aPlace.iPoint.x);
    aStream.Int(aPlace.iPoint.y);
    aStream.Int(aPlace.iNode);
    aStream.Int(aPlace.iSecondNode);
    aStream.Int(aPlace.iShapeIndex);
    aStream.Int(aPlace.iCityRadius);
    aStream.Int(aPlace.iHouseNumber);
    aStream.Int(side);
    if (!reading) return 1;
    aPlace.iKind = kind;
    aPlace.iSide = uint8_t(side);
    // Set but not reset here, so one flag gathers the answer over both ends and the vias.
    if (mapId != aMapId) aChanged = 1;
    if (kind < 0 || kind > 14) return 0;
    if (!aMap) return 0;
    MRoadGraph& graph = aMap->Graph();
    const int64_t nodes = graph.NodeCount();
    auto nodeOk = [&](int32_t aNode) { return aNode >= 0 && aNode < nodes; };
    switch (kind) {
    case TRoutePlace::EPosition: return 1;
    case TRoutePlace::EOnLine:
    case TRoutePlace::EAddressOnLine:
        // The range checks come first, so the line lookup sees just nodes that are on the map. Two
        // valid nodes are not enough: a line must join them.
        return nodeOk(aPlace.iNode) && nodeOk(aPlace.iSecondNode) &&
               graph.FindLineIndexAtNode(aPlace.iNode, aPlace.iSecondNode) >= 0;
    default: return nodeOk(aPlace.iNode) ? 1 : 0;
    }
}

void CRouteStream::Serialize(CSerialStream& aStream, MRouteMap* aMap, int32_t aMapId, int32_t aRouteType,
                             int32_t aPlanKind, int32_t aClockTime, int32_t aClockOffsetFlag) {
    if (aStream.IsWriting()) WriteRoute(aStream, aMapId, aRouteType, aPlanKind, aClockTime, aClockOffsetFlag);
    else ReadRoute(aStream, aMap, aMapId);
}

void CRouteStream::WriteRoute(CSerialStream& aStream, int32_t aMapId, int32_t aRouteType, int32_t aPlanKind,
                              int32_t aClockTime, int32_t aClockOffsetFlag) {
    // What is written: the route, or without one the record read back while
    // it is still to become the route (with its own type, kind and clock).
    const CRoute* route = iRoute;
    const bool record = !route && iKeepRecord && iNodeCount > 0;
    int32_t n = route ? route->NodeCount() : record ? iNodeCount : 0;
    // Chosen before the size check below, so a route dropped for its size may carry the delta
    // format with a count of 0. The reader accepts that, as it stops at a zero count in either
    // format.
    int32_t format = n > 1 ? KFormatDelta : KFormatSingle;
    aStream.IntInRange(format, KFormatSingle, KFormatDelta);
    uint32_t* ids = n <= 0 ? nullptr : route ? route->CopyNodeIds(0, n) : new (std::nothrow) uint32_t[size_t(n)];
    if (ids && record) std::copy(iNodeIds, iNodeIds + n, ids);
    // A route that would push the stream past its limit is not kept.
    if (!ids || int64_t(aStream.Position()) + int64_t(4) * n > KStreamLimit) n = 0;
    // The size check counts four bytes per id: from position 20000, 3999 nodes end at 35996 and
    // are kept, while 4000 end at 36000 and are dropped.
    aStream.IntInRange(n, 0, INT_MAX);
    if (n == 0) {
        delete[] ids;
        return;
    }
    if (format == KFormatDelta) {
        int32_t first = int32_t(ids[0]);
        aStream.Int(first);
        for (int32_t i = 1; i < n; ++i) {
            // Ids 100, 103, 90 are written as 100, 67, 51. A step back of more than 64 gives a
            // negative number, which the reader's sum also restores.
            int32_t delta = int32_t(ids[i]) - int32_t(ids[i - 1]) + 64;
            aStream.Int(delta);
        }
    } else {
        // Reached with exactly one id, since larger counts take the delta form and zero has
        // returned.
        aStream.IntArray(ids, n, 4);
    }
    delete[] ids;
    int32_t changed = 0;
    // Copies, because SerializePlace takes a reference it could change, while the route is
    // borrowed.
    TRoutePlace departure = route ? route->Departure() : iDeparture;
    TRoutePlace destination = route ? route->Destination() : iDestination;
    SerializePlace(aStream, departure, nullptr, aMapId, changed);
    SerializePlace(aStream, destination, nullptr, aMapId, changed);
    if (aStream.Version() >= KViaVersion) {
        int32_t vias = route ? route->ViaCount() : iViaCount;
        aStream.Int(vias);
        for (int32_t i = 0; i < vias; ++i) {
            TRoutePlace via = route ? route->Via(i).iPoint : iVias[i];
            SerializePlace(aStream, via, nullptr, aMapId, changed);
        }
    }
    int32_t type = record ? iRouteType : aRouteType;
    aStream.IntInRange(type, 0, 6);
    aStream.Marker(KClockTag);
    int32_t clock = record ? iClockTime : aClockTime, flagA = 1;
    int32_t flagB = (record ? iClockFlagB : aClockOffsetFlag) ? 1 : 0;
    aStream.Int(clock);
    aStream.Bool(flagA);
    aStream.Bool(flagB);
    aStream.Marker(KKindTag);
    int32_t kind = record ? iPlanKind : aPlanKind;
    aStream.IntInRange(kind, 0, 13);
    int32_t end = KFormatSingle;
    aStream.IntInRange(end, KFormatSingle, KFormatSingle);
}

void CRouteStream::ReadRoute(CSerialStream& aStream, MRouteMap* aMap, int32_t aMapId) {
    Clear();
    iRefused = 0;
    // A record whose framing cannot be read: the stream goes into error,
    // since what follows the route can no longer be found.
    auto broken = [&]() {
        // Keeps an error the stream already has; iRefused gets the range code in either case.
        Clear();
        iRefused = CSerialStream::KErrRange;
        if (!aStream.Error()) aStream.SetError(CSerialStream::KErrRange);
    };
    int32_t format = 0;
    aStream.Int(format);
    if (aStream.Error()) return;
    if (format != KFormatSingle && format != KFormatDelta) return broken();
    int32_t n = 0;
    aStream.IntInRange(n, 0, INT_MAX);
    if (aStream.Error()) return;
    // No stored route is not a refusal: the record stays empty and iRefused stays 0.
    if (n == 0) return;
    // Every id takes at least a byte: more than the bytes left is no record.
    if (n > aStream.BytesLeft()) return broken();
    // A record that does not fit the open map (more nodes than it has, an id
    // or a place not on it) is read to its end and then dropped: the
    // settings after it are read on.
    const int64_t mapNodes = aMap ? int64_t(aMap->Graph().NodeCount()) : 0;
    // Without a map the node count is 0, so the record is marked bad yet still read through.
    bool bad = n > mapNodes;
    std::vector<uint32_t> ids(size_t(n), 0);
    if (format == KFormatDelta) {
        int32_t value = 0;
        aStream.Int(value);
        ids[0] = uint32_t(value);
        for (int32_t i = 1; i < n && !aStream.Error(); ++i) {
            aStream.Int(value);
            // Unsigned, so damaged differences wrap instead of overflowing a signed sum. After
            // 100, a stored 67 gives 100 + 67 - 64 = 103.
            ids[size_t(i)] = ids[size_t(i - 1)] + uint32_t(value) - 64u;
        }
    } else {
        aStream.IntArray(ids.data(), n, 4);
    }
    // Widened to 64 bits so that an id with its top bit set compares as large, not as negative.
    for (uint32_t id : ids)
        if (int64_t(id) >= mapNodes) bad = true;
    int32_t changed = 0;
    TRoutePlace departure, destination;
    if (!SerializePlace(aStream, departure, aMap, aMapId, changed)) bad = true;
    if (!SerializePlace(aStream, destination, aMap, aMapId, changed)) bad = true;
    std::vector<TRoutePlace> vias;
    if (aStream.Version() >= KViaVersion) {
        int32_t count = 0;
        aStream.Int(count);
        if (aStream.Error()) return;
        // The count must be bounded before the resize, or damaged data could ask for a huge
        // allocation.
        if (count < 0 || count > KMaxStreamVias || count > aStream.BytesLeft()) return broken();
        vias.resize(size_t(count));
        for (int32_t i = 0; i < count && !aStream.Error(); ++i)
            if (!SerializePlace(aStream, vias[size_t(i)], aMap, aMapId, changed)) bad = true;
    }
    int32_t type = iRouteType;
    aStream.IntInRange(type, 0, 6);
    // The present values are the defaults: a record without the clock tag leaves them as they
    // were, and the plan kind below works alike.
    int32_t clock = iClockTime, flagA = iClockFlagA, flagB = iClockFlagB;
    if (aStream.Marker(KClockTag)) {
        aStream.Int(clock);
        aStream.Bool(flagA);
        aStream.Bool(flagB);
    }
    int32_t kind = iPlanKind;
    if (aStream.Marker(KKindTag)) aStream.IntInRange(kind, 0, 13);
    int32_t end = 0;
    aStream.Int(end);
    if (aStream.Error()) {  // a clamped field or a short stream: no route
        Clear();
        iRefused = aStream.Error();
        return;
    }
    if (end != KFormatSingle) return broken();
    // Tested after the end mark, when the stream is known to stand behind the record; no stream
    // error is set, so reading can go on.
    if (bad) {
        iRefused = KErrBadRoute;
        return;
    }
    iRouteType = type;
    iPlanKind = kind;
    iClockTime = clock;
    iClockFlagA = flagA;
    iClockFlagB = flagB;
    // A place stored under another map id drops the nodes but keeps the planning values just
    // taken, without a refusal.
    if (changed) return;
    // The node list must begin and end at the route's ends.
    std::vector<TRoadID> roads(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) roads[i] = ids[i] | 0xF0000000u;
    if (!aMap || CRouteBase::CheckRoadsMatchLocations(departure, destination, *aMap, roads.data(), n) != 0) {
        iRefused = KErrBadRoute;
        return;
    }
    iNodeIds = new (std::nothrow) uint32_t[size_t(n)];
    iVias = vias.empty() ? nullptr : new (std::nothrow) TRoutePlace[vias.size()];
    // Either allocation may have failed alone; Clear frees the one that succeeded. The counts are
    // set after the arrays are filled.
    if (!iNodeIds || (!vias.empty() && !iVias)) {
        Clear();
        return;
    }
    for (int32_t i = 0; i < n; ++i) iNodeIds[i] = ids[size_t(i)];
    iNodeCount = n;
    for (size_t i = 0; i < vias.size(); ++i) iVias[i] = vias[i];
    iViaCount = int32_t(vias.size());
    iDeparture = departure;
    iDestination = destination;
}
