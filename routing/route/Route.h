// The planned route: a sequence of map nodes (TRouteNodeInfo, each also
// describing the line that leaves it) with cumulative lengths and times, the
// bounding rectangles of blocks of 16 segments, a sorted index of its lines
// and the via points. CRouteBase holds it; CRoute is the environment's route
// (a new generation with every route it takes), CRouteInfoBuilder fills one
// from a road list a slice at a time and hands it over.
#pragma once
#include <cstdint>
#include <string>

#include "DataCore/Database/records/RoadId.h"
#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/stream/MapRecords.h"

class MRouteMap;
class CRouteSettings;
class CLineSpeedSettings;
class CAvoid;
class CSlowRoadsData;
class CTravelTimeCalculator;

constexpr int16_t KNoRouteHeading = 0x7FFF;
constexpr int32_t KUnsetTime = 0x7FFFFFFF;
constexpr int32_t KRouteBlockNodes = 16;

// Node flags.
constexpr uint8_t KRouteNodeLink = 0x01;        // a connector line, or shorter than 2 m
constexpr uint8_t KRouteNodeNameChange = 0x02;
constexpr uint8_t KRouteNodeSecondNameChange = 0x04;
constexpr uint8_t KRouteNodeNoName = 0x08;
constexpr uint8_t KRouteNodeAttr100 = 0x10;
constexpr uint8_t KRouteNodeLaneOnRoute = 0x20;
constexpr uint8_t KRouteNodeLaneOffRoute = 0x40;
constexpr uint8_t KRouteNodeSignpost = 0x80;

// A reference-counted list of road ids in travel order.
class CRouteRoads {
public:
    static CRouteRoads* New(const TRoadID* aRoads, int32_t aCount);  // null without memory
    void Retain() { ++iRefs; }
    void Release();
    int32_t Count() const { return iCount; }
    int32_t Capacity() const { return iCount; }
    const TRoadID* Ids() const { return iIds; }
    TRoadID At(int32_t aIndex) const { return iIds[aIndex]; }

private:
    CRouteRoads() = default;
    ~CRouteRoads() { delete[] iIds; }
    TRoadID* iIds = nullptr;
    int32_t iCount = 0;
    int32_t iRefs = 1;
};

// Where a route starts or ends, or a via point.
struct TRoutePlace {
    enum EKind : int32_t { EPosition = 0, ENode = 1, EStreet = 2, EOnLine = 3, EAddressOnLine = 4, EAddressPoint = 8, EEmpty = 15 };
    int32_t iKind = EEmpty;
    TPoint iEntered;
    TPoint iPoint;
    int32_t iNode = -1;
    int32_t iSecondNode = -1;
    int32_t iShapeIndex = -1;
    int32_t iCityRadius = 0;  // metres, of the city a kind-1 point names; 0 unknown
    int32_t iHouseNumber = -1;  // -1 none
    uint8_t iSide = 0x80;       // 1 left, 0 right of iNode -> iSecondNode; top bit: not known
    // What the place is called where the driver sees it (the start and the
    // destination of the instruction list): the title of the location it
    // was made from, or the name of the road a point was put on (UTF-8;
    // empty when it has none). Not part of the place's identity.
    std::string iTitle;
    // The address of the location the place was made from, as the driver
    // chose it (UTF-8, empty when it has none or the place was not made from
    // one): its street, house number and city, and the kind of place it came
    // from (-1 not known). Not part of the place's identity either.
    std::string iStreetName;
    std::string iNumberText;
    std::string iCityName;
    int32_t iOrigin = -1;
    bool IsNodeLike() const { return iKind == ENode || iKind == EStreet || iKind == EAddressPoint; }
};

struct TRouteNodeInfo {
    int32_t iX = 0, iY = 0;
    uint32_t iNodeId = 0;
    int32_t iLength = 0;        // metres from the departure point
    int32_t iTime = 0;          // 1/100 s
    int32_t iSlowDelay = 0;     // 1/100 s
    int32_t iProfileDelay = 0;  // 1/100 s
    uint16_t iSlowStart = 0xFFFF, iSlowEnd = 0xFFFF;
    uint8_t iSpeed = 0;
    uint8_t iSlowSpeed = 255;
    int16_t iSlowLength = 0;    // 100 m units
    uint8_t iProfileId = 0;
    uint16_t iCrossingDelay = 0;
    char* iStreetName = nullptr;
    char* iRoadNumber = nullptr;
    char* iSignpost = nullptr;
    int16_t iHeadingIn = KNoRouteHeading, iHeadingOut = KNoRouteHeading;
    uint8_t iLineIndex = 0;
    uint8_t iClass = 0;
    uint8_t iFlags = 0;
    uint8_t iSignSpan = 0;
    uint32_t iLineFlags = 0;
    int32_t iReserved = 0;
    uint8_t iSpeedBytes[2] = {};
    uint8_t iTimeSpeedBase = 0;
    uint16_t iDayProfiles[7] = {};
    // The slow-road section (the incident number in bits 0 to 15) and, in
    // bits 28 to 31, the road condition of the node's cell: each writer
    // keeps the other's bits.
    uint32_t iSlowInfo = 0;
    static constexpr uint32_t KConditionBits = 0xF0000000u;
    uint32_t SlowSection() const { return iSlowInfo & ~KConditionBits; }
    void SetSlowSection(uint32_t aValue) { iSlowInfo = (iSlowInfo & KConditionBits) | (aValue & ~KConditionBits); }

    void CopyFrom(const TRouteNodeInfo& aOther) { *this = aOther; }
};

struct TRouteLineIndexEntry {
    TRoadID iRoad = KNoRoad;
    uint16_t iMark = 0;   // (cumulative length at the line's end + 50) / 100
    uint16_t iNode = 0;
};

struct TDriveBy {
    TRoutePlace iPoint;
    int32_t iNodeIndex = -1;
    int32_t iReachedFrom = -1;
};

class IRoute {
public:
    virtual ~IRoute() = default;
    virtual int32_t IsValid() const = 0;
    virtual int32_t GetTotalLength() const = 0;
    virtual int32_t NodeCount() const = 0;
    virtual const TRouteNodeInfo* Nodes() const = 0;
    virtual const TRouteNodeInfo& Node(int32_t aIndex) const = 0;
    virtual int32_t FindNearestNode(const TPoint& aPos, TPoint* aPoint, int32_t* aShapeIndex, int32_t aMaxDistance,
                                    int32_t aFirst, int32_t aLast) = 0;
    virtual int32_t GetGeneration() const = 0;
    virtual int32_t ProjectPosition(const TPoint& aPos, int32_t* aRemaining, int32_t aMaxDistance, int32_t aFirst,
                                    int32_t aLast, TPoint* aPoint, int32_t* aNode, int32_t* aShapeIndex) = 0;
    virtual int32_t CoarseDistance(const TRect& aRect, int32_t aFirst, int32_t aLast) const = 0;
    // Metres driven from aPos to the route near reference point aRef (route
    // node aNode) within aMax metres of road: 0 on a route line, -1 none;
    // the route node reached and the route's remaining metres from there.
    virtual int32_t DistanceToRoute(const TPoint& aPos, const TPoint& aRef, int32_t aNode, int32_t aMax,
                                    int32_t* aRouteNode, int32_t* aRemaining) = 0;
};

class CRouteBase : public CBase, public IRoute {
public:
    CRouteBase();
    ~CRouteBase() override;
    CRouteBase(const CRouteBase&) = delete;
    CRouteBase& operator=(const CRouteBase&) = delete;

    // ---- IRoute
    int32_t IsValid() const override { return iNodeCount > 1; }
    int32_t GetTotalLength() const override { return iBuildLength; }
    int32_t NodeCount() const override { return iNodeCount; }
    const TRouteNodeInfo* Nodes() const override { return iNodes; }
    const TRouteNodeInfo& Node(int32_t aIndex) const override { return iNodes[aIndex]; }
    int32_t FindNearestNode(const TPoint& aPos, TPoint* aPoint, int32_t* aShapeIndex, int32_t aMaxDistance,
                            int32_t aFirst, int32_t aLast) override;
    int32_t GetGeneration() const override { return -1; }
    int32_t ProjectPosition(const TPoint&, int32_t*, int32_t, int32_t, int32_t, TPoint*, int32_t*, int32_t*) override {
        return -1;
    }
    int32_t CoarseDistance(const TRect&, int32_t, int32_t) const override { return -1; }
    int32_t DistanceToRoute(const TPoint&, const TPoint&, int32_t, int32_t, int32_t*, int32_t*) override { return -1; }

    // ---- Accessors
    // The headings of node aIndex's road: where it leaves the node and where
    // it reaches the next one. Guidance writes the shared heading of two
    // paired carriageways here.
    void SetNodeHeadings(int32_t aIndex, int16_t aStart, int16_t aEnd) {
        iNodes[aIndex].iHeadingIn = aStart;
        iNodes[aIndex].iHeadingOut = aEnd;
    }
    TRoadID GetRoadIdAtNode(int32_t aIndex) const;
    TNodeRec* ReadNodeRecord(TNodeRec& aOut, int32_t aIndex) const;
    int32_t GetLineToNext(TLineRec& aOut, int32_t aIndex, uint32_t aReadType) const;
    int32_t ArrivalTimeAt(int32_t aTime) const;
    int32_t GetReplanLookAhead() const;
    uint32_t* CopyNodeIds(int32_t aFirst, int32_t aCount) const;  // delete[] by the caller
    int32_t EstimateMemory() const;
    static int32_t IntersectsRect(const CRouteBase& aRoute, const TRect& aRect);
    void Reset();
    void ClearVias();
    int32_t AddVia(const TRoutePlace& aVia);
    int32_t AppendVia(const TDriveBy& aVia);  // 0, or -4 (the array unchanged)
    // A via on a line of a street: the first route stretch along that street
    // from aStart on gives aIndex and the via moves to the stretch's middle.
    // 0 (aIndex untouched when the route does not take the street), -4, -9000.
    int32_t PlaceOnStreetStretch(TRoutePlace& aVia, int32_t aStart, int32_t& aIndex);
    // Side (1 left, 0 right of the way driven) and approach point of the
    // destination, from its own side or from where it was entered.
    void SetDestinationSide();
    int32_t DestinationSide() const { return iDestinationSide; }
    const TPoint& ApproachPoint() const { return iApproachPoint; }
    const TPoint& DeparturePointOnRoad() const { return iDeparturePoint; }
    const TPoint& DestinationPointOnRoad() const { return iDestinationPoint; }
    int32_t HasMarkedLine() const { return iMarkedLine; }
    int32_t BlockCount() const { return iBlockCount; }
    const TRect* BlockRects() const { return iBlockRects; }
    const int32_t* BlockRadii() const { return iBlockRadii; }
    const TRouteLineIndexEntry* LineIndex() const { return iLineIndex; }
    const TRect& RouteRect() const { return iRouteRect; }
    const CRouteRoads* Roads() const { return iRoads; }
    int32_t ViaCount() const { return iViaCount; }
    const TDriveBy& Via(int32_t aIndex) const { return iVias[aIndex]; }
    const TRoutePlace& Departure() const { return iDeparture; }
    const TRoutePlace& Destination() const { return iDestination; }
    int32_t CurrentLength() const { return iLength; }
    int32_t CurrentTime() const { return iTime; }
    int32_t BuildTime() const { return iBuildTime; }
    int32_t TotalSlowDelay() const { return iTotalSlowDelay; }
    int32_t TotalProfileDelay() const { return iTotalProfileDelay; }
    int32_t TotalSlowLength() const { return iTotalSlowLength; }
    int32_t DepartureTime() const { return iDepartureTime; }
    void SetDepartureTime(int32_t aSeconds) { iDepartureTime = aSeconds; }
    int32_t UndrivenStart() const { return iUndrivenStart; }
    int32_t UndrivenEnd() const { return iUndrivenEnd; }
    MRouteMap* Map() const { return iMap; }
    CRouteSettings* Settings() const { return iSettings; }

    // ---- Queries (RouteQueries.cpp)
    int32_t FindLineBetween(uint32_t aNodeA, uint32_t aNodeB) const;
    int32_t FindLineNear(uint32_t aNodeA, uint32_t aNodeB, int32_t aSkipPartial) const;
    int32_t FindLine(TRoadID aRoad) const;
    int32_t FindRoutePosition(TRoadID aRoad, int32_t& aMark, int32_t aUpdate) const;
    int32_t RemainingTimeFrom(int32_t aNode) const;
    int32_t PointBeforeEnd(TPoint& aOut, int32_t aMetres) const;
    // Moves the departure to the position's projection on the first line
    // (the vehicle drives along it): 1 when moved, 0 when the departure
    // stays (aOut then the departure's point).
    int32_t NearestPointOnRoute(const TPoint& aPos, TPoint& aOut, int32_t& aShapeIndex);
    // 1 when a line near the position is the route's first line; else 0,
    // with aNode the last route line (before the first via) that is one of
    // the nearby lines and aOut on it (aNode -1 when none is).
    int32_t FindRejoinNode(const TPoint& aPos, TRoutePlace& aOut, int32_t& aNode);
    // Decision nodes (DecisionNodes.cpp): route nodes where another road
    // can be taken. 1 with aOut the first at or after aFrom and before
    // aLimit (the last below aLimit and above aLow), 0 none, KErrMapRead.
    int32_t FindNextDecisionNode(int32_t aFrom, int32_t aLimit, int32_t& aOut, int32_t aMode, CAvoid* aAvoid) const;
    int32_t FindPreviousDecisionNode(CAvoid* aAvoid, int32_t aLimit, int32_t aLow, int32_t& aOut) const;
    int32_t IsDecisionNode(int32_t aIndex, bool aForward, CAvoid* aAvoid) const;
    // Avoiding parts of the route (AvoidRoute.cpp): an avoid entry id, or
    // 0xFFFF when nothing could be avoided; aPassesVia is set when the part
    // holds the next via.
    uint16_t AvoidAhead(int32_t aLength, int32_t aFrom, int32_t aLast, int32_t aOnRoute, CAvoid* aAvoid,
                        int32_t& aPassesVia) const;
    uint16_t AvoidRouteRange(int32_t aLowest, int32_t aHighest, int32_t aFrom, int32_t aLast, int32_t aForward,
                             int32_t aBack, CAvoid* aAvoid, int32_t& aPassesVia) const;
    // An octagon around aPoint (shrinking from aRadius metres until it
    // keeps clear of the vehicle's way onto the route, the destination and
    // the pending vias): 1 when added, with its rectangle; else 0.
    int32_t AvoidRoadStretch(const TPoint& aPoint, int32_t aRadius, int32_t aStart, TRect& aOut, CAvoid* aAvoid) const;
    int32_t FindDecisionStretch(int32_t aFrom, int32_t aLimit, int32_t& aFirst, int32_t& aLast, int32_t aMode,
                                CAvoid* aAvoid) const;
    // The via passed count of the route (the environment's route keeps it).
    virtual int32_t PassedViaCount() const { return 0; }
    int32_t FindNextFlag4Line(int32_t aFirst, int32_t aLast, int32_t aSkipFirst) const;
    int32_t FindNextClass9Or10Line(int32_t aFirst, int32_t aLast, int32_t aSkipFirst) const;
    int32_t FindNextFlag400Line(int32_t aFirst, int32_t aLast, int32_t aSkipFirst) const;
    int32_t FindNextFlag80Line(int32_t aFirst, int32_t aLast, int32_t aSkipFirst) const;
    static int32_t CheckRoadsMatchLocations(const TRoutePlace& aDeparture, const TRoutePlace& aDestination,
                                            MRouteMap& aMap, const TRoadID* aRoads, int32_t aCount);

    // ---- Building helpers (RouteInfoBuilder.cpp)
    void InsertLineIndexEntry(TRoadID aRoad, int32_t aMark, int32_t aNode, int32_t aEntries);
    void ComputeUndrivenEnds();
    void ClearSlowFields();

    // ---- Crossing delays (CrossingDelay.cpp)
    int32_t EstimateCrossingDelay(CTravelTimeCalculator* aCalculator, const CRouteRoads& aRoads, int32_t aIndex,
                                  int32_t* aSector);
    int32_t RampMergeDelay(const TLineRec& aRamp, int32_t aNext, int32_t aSector, const CRouteRoads& aRoads);

    // ---- Node texts and signposts (NodeTexts.cpp)
    int32_t IsSignPathOnRoute(int32_t aNode, const TLineRec& aLine, int32_t aGroup) const;
    int32_t CountSignEntries(int32_t aNode) const;
    // Selection: 0x01 all, 0x02 the highlighted entry, 0x04 kind 2, 0x08 kind
    // 1, 0x10 kind 3, 0x20 kind 4, 0x40 the road-number part.
    int32_t CollectSignEntries(int32_t aNode, uint32_t aSelection, std::string& aOut) const;
    int32_t SignEndNode(int32_t aNode) const;
    int32_t GetNodeRoadTexts(std::string& aExit, std::string& aNumber, std::string& aDestination,
                             std::string* aDestinationNumber, int32_t aNode) const;
    void MarkDestinationSigns(const char* aDestinationName);

    // ---- Slow roads and time re-estimation (RouteTimes.cpp)
    void ApplySlowRoads(CAvoid* aAvoid, const CSlowRoadsData& aSlowRoads, int32_t aVehicleNode, int32_t aOffset);
    void SetProgressMark(int32_t aVehicleNode, int32_t aRemaining, int32_t aForce, int32_t aReset, int32_t aRestart);
    void RecomputeTimesFrom(int32_t aTime, int32_t aSlowDelay, int32_t aNode, int32_t aProfileDelay,
                            int32_t aSlowLength);
    int32_t EvaluateNodeSpeeds(int32_t aNode, int32_t aNext, int32_t* aSpeed, int32_t* aReference);
    int32_t UsesProfileDelays() const;
    // The clock the re-estimation reads (seconds since 1970, 0 unset); tests set it.
    static void SetClockForTests(int32_t (*aClock)());

protected:
    friend class CRoute;
    void LineFromNode(TLineRec& aOut, int32_t aIndex) const;
    int32_t FullLineLength(int32_t aIndex) const;  // the map's length of line aIndex, -9000
    int32_t SignpostOf(int32_t aIndex, const TLineRec& aLine);  // NodeTexts.cpp
    int32_t NodeNames(int32_t aIndex, TLineRec& aLine, char*& aName, char*& aNumber);  // NodeTexts.cpp
    void NameRampByTarget(const TLineRec& aRamp, int32_t aIndex, std::string& aName, std::string& aNumber);
    int32_t FindCarriagewayName(const TLineRec& aLine, int32_t aIndex);  // a street-name id, or -1
    int32_t FindRampTargetName(const TLineRec& aLine, int32_t aDepth);    // a street-name id, or -1

    TRoutePlace iDeparture;
    TRoutePlace iDestination;
    int32_t iDestinationSide = -1;
    TPoint iApproachPoint;
    TPoint iDeparturePoint;    // on the road
    TPoint iDestinationPoint;  // on the road
    int32_t iDepartureOffset = -1;
    int32_t iDestinationOffset = -1;
    CRouteRoads* iRoads = nullptr;
    TRouteNodeInfo* iNodes = nullptr;
    int32_t iNodeCount = 0;
    TRouteLineIndexEntry* iLineIndex = nullptr;
    TRect* iBlockRects = nullptr;
    int32_t* iBlockRadii = nullptr;
    int32_t iBlockCount = 0;
    TRect iRouteRect;
    MRouteMap* iMap = nullptr;
    CLineSpeedSettings* iSpeedSettings = nullptr;
    CRouteSettings* iSettings = nullptr;
    int32_t iLength = 0;
    int32_t iTime = 0;
    int32_t iBuildLength = 0;
    int32_t iBuildTime = 0;
    int32_t iTotalSlowDelay = 0;
    int32_t iTotalProfileDelay = 0;
    int16_t iTotalSlowLength = 0;
    int32_t iBuildDepartureTime = KUnsetTime;
    int32_t iProfileFlagA = 0;
    int32_t iProfileFlagB = 0;
    int32_t iDepartureTime = KUnsetTime;
    int32_t iProfilesPresent = 0;
    int32_t iSlowRoadUse = 1;
    int32_t iLookAhead = 0;
    int32_t iReplanFlag = 0;
    TDriveBy* iVias = nullptr;
    int32_t iViaCount = 0;
    int32_t iViaCapacity = 0;
    int32_t iViaStep = 4;
    int32_t iMarkedLine = 0;
    int16_t iUndrivenStart = 0;
    int16_t iUndrivenEnd = 0;
};

class CDistToRouteFinder;

class CRoute : public CRouteBase {
public:
    explicit CRoute(CRouteSettings* aSettings) { iSettings = aSettings; }
    ~CRoute() override;
    int32_t DistanceToRoute(const TPoint& aPos, const TPoint& aRef, int32_t aNode, int32_t aMax, int32_t* aRouteNode,
                            int32_t* aRemaining) override;
    int32_t PassedViaCount() const override { return iPassedVias; }
    int32_t GetGeneration() const override { return iNodeCount < 2 ? -1 : iGeneration; }
    // How many routes were copied in, also while none is held now.
    int32_t AssignedCount() const { return iGeneration; }
    int32_t ProjectPosition(const TPoint& aPos, int32_t* aRemaining, int32_t aMaxDistance, int32_t aFirst,
                            int32_t aLast, TPoint* aPoint, int32_t* aNode, int32_t* aShapeIndex) override;
    int32_t CoarseDistance(const TRect& aRect, int32_t aFirst, int32_t aLast) const override;

    void AttachMap(MRouteMap* aMap);
    void CopyFrom(CRouteBase& aBuilt);
    // Takes the built route; 1 when the distance finder is ready, else 0.
    int32_t Assign(CRouteBase& aBuilt, MRouteMap* aMap);
    void ClearViasAndProgress() {
        ClearVias();
        iPassedVias = 0;
    }
    int32_t HasPendingVias() const { return iViaCount > 0 && iPassedVias < iViaCount; }
    int32_t PassedVias() const { return iPassedVias; }
    void SetPassedVias(int32_t aCount) { iPassedVias = aCount; }

private:
    int32_t iGeneration = 0;
    int32_t iPassedVias = 0;
    CDistToRouteFinder* iDistanceFinder = nullptr;
};

class CRouteInfoBuilder : public CRouteBase {
public:
    CRouteInfoBuilder(CRouteSettings* aSettings) { iSettings = aSettings; }
    ~CRouteInfoBuilder() override;

    void Begin(MRouteMap* aMap);
    int32_t Discard();
    // 0 ready, -1 fewer than 2 roads, -4 out of memory, -9000 map read failure.
    int32_t InitFromRoads(const TRoutePlace& aDeparture, const TRoutePlace* aVias, int32_t aViaCount,
                          const TRoutePlace& aDestination, CRouteRoads* aRoads, int32_t aLookAhead,
                          int32_t aReplanFlag, const TRouteNodeInfo* aPrepared, int32_t aPreparedStart);
    // 0 paused, 1 complete, -4, -9000 (the route is reset).
    int32_t BuildStep(int32_t& aProgress, CTravelTimeCalculator* aCalculator);
    // Hands the node arrays over to a route that copied them.
    void ForgetContent();
    int32_t IsComplete() const { return iComplete; }
    void SetDestinationName(const char* aName);

private:
    int32_t Fail(int32_t aCount, int32_t aCode);
    int32_t iComplete = 0;
    int32_t iBuildPosition = 0;
    int32_t iPrevNameId = int32_t(0xFEFEFEFE);
    int32_t iPrevSecondNameId = int32_t(0xFEFEFEFE);
    const TRouteNodeInfo* iPrepared = nullptr;
    int32_t iPreparedStart = 0;
    int32_t iBlockStartedAt = 0;
    TRect iBlock;
    int32_t iRunLength = 0, iRunTime = 0, iRunSlowDelay = 0, iRunSlowLength = 0, iRunProfileDelay = 0;
    char* iDestinationName = nullptr;
};
