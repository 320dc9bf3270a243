// CRouteStream: the planned route inside the per-map settings stream, so
// that the driver finds the last route after a restart. The route is kept
// as its map nodes (the first id, then each next one as its difference +
// 64), its ends, vias and a few planning values; reading checks every id and
// place against the open map and that the node list begins and ends at the
// route's ends. A record that does not fit the open map comes back empty
// and the settings after it are read on; a record whose framing is damaged
// (an unknown format, a count beyond the data, a field out of its range, a
// wrong end mark) also puts the stream into error 5 (its out-of-range code).
// Either way the current route is not touched. The builder rebuilds a
// restored record without a search.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "routing/route/Route.h"

class CSerialStream;
class MRouteMap;

class CRouteStream : public CBase {
public:
    static constexpr int32_t KFormatSingle = 897681;  // one node, or the plain id list; also the end mark
    static constexpr int32_t KFormatDelta = 897682;
    static constexpr uint32_t KClockTag = 0x8DE18CFD;
    static constexpr uint32_t KKindTag = 0x8DE18CFE;
    static constexpr int32_t KStreamLimit = 35999;  // bytes from the start of the stream buffer
    static constexpr int32_t KViaVersion = 4060;
    // Why a record read back was dropped although the stream read on: it
    // does not fit the open map.
    static constexpr int32_t KErrBadRoute = KErrCorrupt;

    CRouteStream() = default;
    ~CRouteStream() override;

    // Writing takes the route (iRoute), the route type and last plan kind
    // and the speed clock from the arguments; reading fills the record and
    // checks it against aMap (ids, places, ends). aMapId names the map a
    // place was stored for.
    void Serialize(CSerialStream& aStream, MRouteMap* aMap, int32_t aMapId, int32_t aRouteType, int32_t aPlanKind,
                   int32_t aClockTime, int32_t aClockOffsetFlag);
    void Clear();
    // The nodes as a road list (line index 15 each); the record is cleared
    // unless aKeep. Null without nodes or memory.
    CRouteRoads* TakeRoadList(int32_t aKeep);

    int32_t NodeCount() const { return iNodeCount; }
    const uint32_t* NodeIds() const { return iNodeIds; }
    int32_t RouteType() const { return iRouteType; }
    int32_t PlanKind() const { return iPlanKind; }
    const TRoutePlace& Departure() const { return iDeparture; }
    const TRoutePlace& Destination() const { return iDestination; }
    int32_t ViaCount() const { return iViaCount; }
    const TRoutePlace& Via(int32_t aIndex) const { return iVias[aIndex]; }
    int32_t ClockTime() const { return iClockTime; }
    int32_t ClockFlagA() const { return iClockFlagA; }
    int32_t ClockFlagB() const { return iClockFlagB; }
    // Why the last read was refused: 0 none, KErrBadRoute (the record does
    // not fit the map), or the stream's error code.
    int32_t RefusedWith() const { return iRefused; }

    CRoute* iRoute = nullptr;  // the environment's route, borrowed
    // Set while the record read back has not been replaced by a route (its
    // rebuild, or a new plan, still runs): written without a route, the
    // record is kept as it was read, so that a switch-off in the first
    // frames of a start loses no route.
    int32_t iKeepRecord = 0;

private:
    // A place's stream form: 1 when it fits the map (reading), else 0.
    int32_t SerializePlace(CSerialStream& aStream, TRoutePlace& aPlace, MRouteMap* aMap, int32_t aMapId,
                           int32_t& aChanged);
    void WriteRoute(CSerialStream& aStream, int32_t aMapId, int32_t aRouteType, int32_t aPlanKind,
                    int32_t aClockTime, int32_t aClockOffsetFlag);
    void ReadRoute(CSerialStream& aStream, MRouteMap* aMap, int32_t aMapId);

    int32_t iNodeCount = 0;
    uint32_t* iNodeIds = nullptr;
    int32_t iRouteType = 0;
    int32_t iPlanKind = 0;
    TRoutePlace iDeparture;
    TRoutePlace iDestination;
    TRoutePlace* iVias = nullptr;
    int32_t iViaCount = 0;
    int32_t iClockTime = 0;
    int32_t iClockFlagA = 0;
    int32_t iClockFlagB = 0;
    int32_t iRefused = 0;
};
