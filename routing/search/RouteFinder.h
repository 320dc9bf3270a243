// CRouteFinder: the route search. One finder per open map, reused for every
// run. Begin prepares a run from the route points; Step then does a bounded
// amount of work per call (leg set-up, then slices of 63 expansions) until
// the result is no longer 0; the road list of a found route stays in the
// finder until taken. The search runs edge by edge (a line is closed once a
// label has left over it), ordered by cost plus a weighted distance
// estimate, one leg at a time, and keeps its tree across legs so that the
// turn at a via point is costed in the same search.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "DataCore/Database/blocks/FastFlags.h"
#include "DataCore/Database/records/RoadId.h"
#include "foundation/geometry/Geometry.h"
#include "routing/search/NodeDensity.h"
#include "routing/search/Restrictions.h"
#include "routing/search/RouteSearchSettings.h"
#include "routing/search/SearchData.h"
#include "routing/search/TravelTime.h"
#include "routing/search/TurnCost.h"

class MRoadGraph;
class CMemBlockPool;
class CAvoid;
class CRoute;
class CRouteRoads;

// A route point: a node (a city, street or address point, which may stand
// for several nodes), a point on a line, a list of nodes to rejoin, or a
// bare map position (where a vehicle stands) that the leg starting there
// ties to the roads around it.
struct TSearchPoint {
    static constexpr int32_t KRaw = 0;
    static constexpr int32_t KNode = 1;
    static constexpr int32_t KOnLine = 3;
    // A whole street: iFirst/iSecond name one of its lines, iNodes holds
    // the nodes of its road list; reaching any of them along the street
    // reaches the street.
    static constexpr int32_t KStreet = 4;
    static constexpr int32_t KNodeList = 7;
    int32_t iKind = 0;
    TPoint iPoint;
    int32_t iNode = -1;    // KNode
    // KNode: the place's nodes when it has more than its own (a city's or a
    // street's); KNodeList: the nodes in travel order.
    std::vector<int32_t> iNodes;
    int32_t iFirst = -1;   // KOnLine: the node whose line list holds the line
    int32_t iSecond = -1;  // and the node at its other end
    // Metres from the first node to the point and from the point to the
    // second node.
    int32_t iPart[2] = {0, 0};
    int32_t iDirection = 0;  // -1 towards the first node, +1 towards the second, 0 either
    // KOnLine: the side of the road the point lies on, seen travelling from
    // the first node to the second: 0 not known, 1 right, 2 left.
    int32_t iSide = 0;
    // What the point is called (a road's name with its number, as the map
    // gives it), empty when it has no name.
    std::string iTitle;
    // KNode: the city the point stands for when iNode is the road node the
    // route is to pass in it (-1: none).
    int32_t iCity = -1;
    // A city: how far around its node it counts as reached (metres, the
    // map's city radius; 0 when not known).
    int32_t iCityRadius = 0;
    // A via on a ferry that stays where it is: the rectangle of the whole
    // ferry road, for showing the crossing it stands for (empty otherwise).
    TRect iExtent;
};

// Behaviours fixed for the finder's life (tests and checks change them).
struct TSearchSwitches {
    int32_t iTurnCosts = 1;
    // Charges that depend on the way a label came (the tree behind it): a
    // U-turn made through short links, and the ramp penalty for a turn that
    // undoes the turn onto a link.
    int32_t iUTurnThroughLinks = 1;
    int32_t iRampPenalty = 1;
    int32_t iTurnRestrictions = 1;
    int32_t iFinalRestrictionsOnly = 0;
    int32_t iPruning = 1;
    int32_t iHierarchy = 1;
    int32_t iRelaxation = 1;
    int32_t iPlainCost = 0;  // the key is the cost alone
    // A fixed beginning of a backward search may turn into a closed road
    // when the next point lies just beyond in a precinct.
    int32_t iPrecinctExits = 1;
    // -1: forward when the map's speeds depend on the time of day (the
    // clock then runs from the departure), else backward; 0 backward, 1
    // forward.
    int32_t iForwardSearch = -1;
};

// Run figures for reports and checks.
struct TSearchStats {
    int32_t iLinesRead = 0;
    int32_t iExpansions = 0;
    int32_t iPushes = 0;
    int32_t iSteps = 0;
    int64_t iPeakMemory = 0;
};

class CRouteFinder {
public:
    // Step results.
    static constexpr int32_t KRunning = 0;
    static constexpr int32_t KFound = 1;
    static constexpr int32_t KNoRoute = 2;
    static constexpr int32_t KPointUnusable = 3;
    static constexpr int32_t KRefineFailed = 4;  // city-via refinement or alternative not possible
    static constexpr int32_t KNotApplicable = 5;  // rejoining does not apply
    static constexpr int32_t KCancelled = 6;
    static constexpr int32_t KIdle = 13;

    explicit CRouteFinder(CMemBlockPool* aPool);
    ~CRouteFinder();
    CRouteFinder(const CRouteFinder&) = delete;
    CRouteFinder& operator=(const CRouteFinder&) = delete;

    // 0, or KErrNoMemory.
    int32_t Init(MRoadGraph& aMap, TRouteSearchSettings& aSettings);
    TSearchSwitches& Switches() { return iSwitches; }

    // 0 ready, 3 a point cannot be used, KErrNoMemory, KErrMapRead.
    // aAvoid (may be null): roads and areas the route must not use, unless a
    // point of the leg lies on them.
    int32_t Begin(const TSearchPoint& aDeparture, const TSearchPoint& aDestination, const TSearchPoint* aVias,
                  int32_t aViaCount, CAvoid* aAvoid = nullptr);
    // ---- Entry phases (RouteFinderPhases.cpp). Each prepares what the run
    // keeps of an earlier route and then begins as Begin does.
    // Follows aFollow (shared: the finder takes a reference) over the window
    // [aStart, aEnd): its entries up to aEnd - 3 become the route's fixed
    // beginning and the search starts on the window's last line.
    int32_t BeginWithFollow(CRouteRoads* aFollow, int32_t aStart, const TSearchPoint& aDeparture,
                            const TSearchPoint& aDestination, const TSearchPoint* aVias, int32_t aViaCount,
                            CAvoid* aAvoid, int32_t aEnd, int32_t aStartTime);
    // Back onto the old route (shared) well ahead of aCurrent; KNotApplicable
    // when too close to its end, off it, or already on the rejoin line.
    int32_t BeginRejoin(const TSearchPoint& aDeparture, CRouteRoads* aOld, int32_t aCurrent, int32_t aExtra,
                        int32_t aLowest, int32_t aHighest, CAvoid* aAvoid);
    // A new way to the first via (from aViaIndex on) further than 999 m from
    // aDestination; the old route is kept beyond it.
    int32_t BeginFromVia(const TSearchPoint* aVias, const TSearchPoint& aDeparture, const CRoute& aRoute,
                         const TSearchPoint& aDestination, int32_t aViaCount, CAvoid* aAvoid, int32_t aViaIndex);
    // A route that avoids the main stretch of aRoute between the route
    // indices: the stretch goes on aAvoid (its first entry id in aAvoidId).
    // KRefineFailed when nothing can be avoided, KErrNoMemory when nothing
    // could be added.
    int32_t BeginAlternative(const TSearchPoint& aDestination, const TSearchPoint* aVias,
                             const TSearchPoint& aDeparture, int32_t aViaCount, const CRoute& aRoute,
                             int32_t aFirst, int32_t aLast, CAvoid* aAvoid, int32_t* aAvoidId);
    // 1 when a road off the route can be reached from the route node at
    // aIndex within 3,000 m, 0 when none, KErrNoMemory.
    int32_t HasExitFromRoute(const CRoute& aRoute, int32_t aIndex);
    // Where the found route really begins (the departure moved by a fixed
    // beginning is given back once the path is read out; a bare position
    // becomes the road the route starts on).
    const TSearchPoint& ReachedTarget() const { return iReached; }
    // The roads a bare position at the start of the current leg was tied to
    // when there were several (the leg starts from whichever is best).
    const std::vector<TSearchPoint>& Alternatives() const { return iAlternatives; }
    // The fixed beginning of the route (node references, line index 15).
    const std::vector<TRoadID>& ForcedPrefix() const { return iPrefix; }

    // One bounded step: 0 while running, else the result (1 found, 2 no
    // route, 6 cancelled, negative errors), which later calls repeat.
    int32_t Step(int32_t* aWork, int32_t* aRemaining, int32_t* aPercent);
    // Ends the run with aCode (6 never replaces a stored result).
    void Fail(int32_t aCode);
    // Each call of Step does this many expansions in the leg search (63 in
    // the device; checks vary it to show that the slicing changes nothing).
    void SetSliceExpansions(int32_t aCount) { iSliceExpansions = aCount; }

    int32_t Result() const { return iResult; }
    // The step state (0..13; 9-11 the city-via pass over the route found,
    // whose road list Roads() then holds).
    int32_t StepState() const { return iState; }
    // The route points as the run placed them (merged, vias moved off
    // ferries), in travel order.
    const std::vector<TSearchPoint>& RoutePoints() const { return iPoints; }
    // The request position of the point at which the last run failed.
    int32_t FailedPointIndex() const { return iFailedPoint; }
    // The road list of the found route in travel order (line index 15); after
    // result 2, the route to the closest point reached when that was near
    // enough.
    const std::vector<TRoadID>& Roads() const { return iRoads; }
    // The cost of the found route (hundredths of a second, or metres in the
    // shortest mode).
    uint32_t RouteCost() const { return iRouteCost; }
    // In a run whose speeds depend on the time of day: the clock on arrival
    // at the route's last node (hundredths of a second after the profile's
    // departure time); 0 otherwise.
    int32_t RouteTime() const { return iRouteTime; }
    const TSearchStats& Stats() const { return iStats; }
    int64_t MemoryInUse() const;
    // The tree entries and settled labels of the last leg searched.
    int32_t SettledLabels() const { return iSettled; }
    int32_t Forward() const { return iMode.iForward; }
    // The leg's level radii (metres; 0xFFFFFFFF unlimited) around its start
    // (aStartSide) or its end, and the pruning slack, as the set-up left them.
    uint32_t LegRadius(bool aStartSide, int32_t aLevel) const {
        return ((aStartSide == (iMode.iForward != 0)) ? iOriginRadii : iTargetRadii).iRadius[aLevel];
    }
    uint32_t Slack() const { return iSlack; }
    const THeuristic& Heuristic() const { return iHeuristic; }

    // ---- The costs, shared with every check of the search's results
    CTravelTimeCalculator& Calculator() { return *iCalc; }
    // Describes the lines at a node arrived at from aPrevious (-1: none).
    // aFlags receives the search's flag words of the lines.
    void DescribeJunction(TJunctionInfo& aOut, const TLineRec* aLines, uint32_t* aFlags, int32_t aCount,
                          int32_t aPrevious) const;
    // The charge for turning at the junction into line aOut (0 without an
    // incoming line); aTime receives its clock share.
    int32_t TurnCharge(const TJunctionInfo& aJunction, int32_t aOut, int32_t aLeftHand, int32_t aTransition,
                       int32_t* aTime, TTurnCost* aResult = nullptr, int32_t aUTurn = -1);
    // The speed a label keeps of the line it arrived over (km/h, at most 126).
    int32_t SpeedRecord(const TLineRec& aLine, int32_t aTime);
    // 1 when the line may be travelled in the search direction.
    bool IsLineUsable(const TLineRec& aLine, uint32_t aFlags) const;
    // Whether access-only lines are kept for the zone around the target (the
    // run's route type decides).
    bool AccessOnlyRule() const { return iAccessOnlyRule != 0; }
    // A turn back by 3 to 5 sectors onto a line of another kind, where the
    // line on the given side of the junction in travel order (before it
    // when aBefore, else after it) is a footway or a minor way.
    bool IsSharpTurnOffMinor(const TJunctionInfo& aJunction, int32_t aOut, bool aBefore) const;
    // The line read for travel from aA towards aB: its node's line list as the
    // search reads it. The lines' number, or a negative code.
    int32_t ReadLines(int32_t aNode, TNodeRec& aRec, TLineRec* aLines);
    // A node's record: from the run's line cache when its lines were read.
    bool ReadNodeRecord(int32_t aNode, TNodeRec* aOut);
    // Whether traffic keeps left at a node whose lines were just read (the
    // answer kept with them in the run's cache).
    int32_t LeftHandAt(const TNodeRec& aRec);
    uint32_t LineReadMode() const;
    TRestrictionContext RestrictionContext() const;
    // Metres driven on ramps (form 4) from the line to the nearest node with
    // a road that carries traffic through: the detour of leaving the road
    // network there. -1 when none is found (or no map).
    int32_t RampDistanceToThroughRoad(const TLineRec& aLine);

private:
    // The window rules of the city-via pass are checked on drawn road lists.
    friend class CRouteFinderWindowProbe;
    // So is the escape pass, call by call.
    friend class CRouteFinderEscapeProbe;
    // The labels kept at a via are looked at between the legs.
    friend class CRouteFinderLegProbe;
    struct TLevelRadii {
        uint32_t iRadius[6];
    };

    int32_t ResetForLeg(bool aKeep);
    void ReleaseOpenLists(bool aKeep);
    void ClearClosed(bool aKeep);
    void ReleaseAll();
    // Grows the map's caches with what is left of aFree bytes beyond what
    // the run keeps free.
    void SizeMapCaches(int64_t aFree);
    void ComputeMaxSpeed();
    void UpdateHeuristic();
    void RelaxHeuristic();
    int32_t SetUpLeg();  // 0, KErrNoMemory or KErrMapRead
    // Ties a bare position at the leg's start to the roads near it: 0,
    // KNoRoute when none is near, or a negative map code.
    int32_t ResolveRawStart();
    // How far from aPoint each road level's detail is used (aLimit >= 0:
    // levels above it, from 2 on, not at all); aOther is the leg's other
    // end. 0 when the map cannot be scanned.
    int32_t ComputeLevelRadii(TLevelRadii& aOut, const TPoint& aPoint, int32_t aLimit, const TPoint& aOther);
    // The level limit of one end of the leg, -1 none.
    int32_t PointLevelLimit(const TSearchPoint& aPoint, const TSearchPoint& aOther);
    // The labels waiting for the next leg take the level of the line they
    // came by: the smallest of those levels, -1 when none wait.
    int32_t RelevelContinuation();
    bool IsNewerMapFormat() const;
    int32_t CountNodesAround(int32_t aRadius, const TPoint& aPoint, int32_t aLevel);
    int32_t SetUpTarget();
    // ---- Zones around the target, the target-road set (RouteFinderZones.cpp)
    // Zone kinds, in the order of the zone flags.
    enum TZone { EZoneRestricted = 0, EZoneAccessOnly = 1, EZoneUnpaved = 2, EZoneSlowMotorway = 3 };
    // Clears each of the four zone flags that one of the lines contradicts
    // (aDirection +1: lines usable from their own node, -1: towards it, 0 any).
    void SurveyEndpointLines(const TLineRec* aLines, const uint32_t* aFlags, int32_t aCount, int32_t aDirection,
                             int32_t* aZoneFlags) const;
    // Surveys the lines of a node; false on a read failure.
    bool SurveyNode(int32_t aNode, int32_t aDirection, int32_t* aZoneFlags);
    // The target's zones: the nodes near it that can only be reached over
    // lines of the zone's kind.
    void FillZones(const std::vector<std::pair<int32_t, uint32_t>>& aStarts);
    // Whether leaving over line aIndex is allowed after arriving with the
    // restriction words given (0: a restriction of the map forbids it).
    bool IsTurnAllowed(const int32_t* aWords, int32_t aCount, int32_t aIndex) const;
    int32_t ArrivalWords(int32_t aFrom, int32_t aNode, bool aFillForward, int32_t* aWords);
    int32_t SetUpStreetTarget(const TSearchPoint& aTarget, std::vector<std::pair<int32_t, uint32_t>>& aStarts);
    int32_t SeedStreet(const TSearchPoint& aOrigin, int32_t aRoot, int32_t aTime);
    void FillZone(int32_t aZone, const std::vector<std::pair<int32_t, uint32_t>>& aStarts);
    bool IsLineUsableIn(const TLineRec& aLine, uint32_t aFlags, bool aForward) const;
    // Route types 3 and 4: neither a motorway nor a road of form 0 or 5.
    bool IsWalkable(const TLineRec& aLine) const;
    bool IsOriginLineNode(int32_t aNode) const {
        return aNode >= 0 && (aNode == iOriginLine[0] || aNode == iOriginLine[1]);
    }
    bool IsZoneLine(int32_t aZone, const TLineRec& aLine, uint32_t aFlags, bool aFillForward) const;
    // Steps 9 and 11 of an expansion: the label in hand leaves the zones it
    // stands in when a line at its node leads out.
    void LeaveZones(const TLineRec* aLines, const uint32_t* aFlags, int32_t aCount);
    // Whether the line may be taken from the label in hand: 0 no, 1 as usual,
    // 2 as a way into the target's zones (hierarchy level 0).
    int32_t AdmitLine(const TLineRec& aLine, uint32_t aFlags) const;
    // The zone bits of a seeded or kept label at a node.
    uint32_t ZoneBitsAt(int32_t aNode, const TLineRec* aLines, const uint32_t* aFlags, int32_t aCount,
                        bool aSurvey) const;
    bool IsTargetRoadNode(int32_t aNode) const;
    // 1 when the old route to rejoin runs from aFrom straight on to aTo.
    bool IsRejoinStep(int32_t aFrom, int32_t aTo) const;
    // A label that came within the near-goal radius of a city via: the label
    // walked back along its path to where the path entered the radius (or
    // left a roundabout) waits for the next leg. 1, or 0 without memory.
    int32_t OnGoalNear(const TRouteLabel& aLabel, const TLineRec& aLine, uint32_t aLineFlags);
    // The end of an intermediate leg: aLabel reached the via over aLine
    // from aNode (tree entry aEntry), aAdjust what IsGoal gives back. Out of
    // a precinct the way it came in, on along a ferry to its landing, and
    // also turned at the line's far end; the labels wait for the next leg
    // and the best arrival bounds this one; aWords are the restriction
    // words pending on aLine. 1, or 0 without memory.
    int32_t OnGoalNear(TRouteLabel& aLabel, TLineRec& aLine, int32_t aNode, uint32_t aEntry, int32_t aAdjust,
                       const int32_t* aWords, int32_t aWordCount);
    // Moves a label on from its node to aTo over aLine (read at its node),
    // recording the node it leaves as a new tree entry. false without memory.
    bool WalkLabel(TRouteLabel& aLabel, TLineRec& aLine, int32_t aTo);
    // Whether leaving aNode over aLine reaches the target; aAdjust receives
    // what to take off the label's cost (negative: what to add).
    bool IsGoal(TLineRec& aLine, int32_t aNode, int32_t* aAdjust);
    // 1 when the line is a roundabout or one meets it at its far node.
    int32_t HasRoundaboutNear(const TLineRec& aLine);
    // ---- Leg set-up (LegSetup.cpp)
    // A start on a minor or one-way line: the start side's radii reach to
    // the nearest through road.
    void WidenForMinorStart();
    // Metres from the line to the nearest node with a through road (mode 0:
    // the farthest straight distance from the leg start met on the way; 1:
    // metres driven on lines of form 4); aLevel receives the through road's
    // level. -1 when none is found.
    int32_t DistanceToThroughRoad(const TLineRec& aLine, uint32_t aFlags, int32_t* aLevel, int32_t aMode);
    // Closes the lines of closure records of the route slow roads, except
    // those the leg's points stand on.
    void CloseSlowRoads();
    int32_t MarkAvoidedAreas();
    int32_t MarkAvoidedRoads();
    bool IsPointInAvoidedArea(int32_t aArea, const TSearchPoint& aPoint);
    bool IsPointOnAvoidedEntry(int32_t aEntry, const TSearchPoint& aPoint);
    void CloseAvoidedRoads(const TRoadID* aRoads, int32_t aCount);
    int32_t SeedOrigin();
    // Labels at the ends of the origin's line reached from the point on it.
    int32_t SeedOnLine(const TSearchPoint& aOrigin, int32_t aRoot, int32_t aStart);
    // A label at aNode reached over the line from aBehind (a tree entry under
    // aRoot) at aCost, plus the cost of aPart metres of that line when
    // aPart is not negative; the label's clock starts at aStart (with the
    // part's travel time in a time-dependent search).
    int32_t SeedOverLine(int32_t aBehind, int32_t aNode, int32_t aRoot, uint32_t aCost, int32_t aPart, int32_t aLevel,
                         int32_t aStart);
    int32_t SeedNodeList(const TSearchPoint& aOrigin, int32_t aRoot, int32_t aStart);
    // The search outward from the target against the search direction that
    // widens the target side's level radii until a road of the level the
    // leg is allowed to end on is met: 1 more work, 0 done, or an error.
    int32_t PrepareEscape();
    void EndEscape();
    // A target node at an end of the origin's line, reached by the seeded
    // labels themselves: the leg needs no expansion. 1 when found.
    int32_t DirectGoal();
    // The goal reached by driving the shared line from the start's point to
    // the destination's (both on one line, the destination on the way to a
    // seeded label's node): 1 when taken, 0, or a negative map code.
    int32_t DirectGoalOnLine(const TSearchPoint& aOrigin, const TSearchPoint& aTarget);
    int32_t SeedLabel(uint32_t aTreeIndex, const TNodeRec& aNode, uint32_t aCost, int32_t aTime, int32_t aLevel,
                      const int32_t* aWords, int32_t aWordCount);
    // The clock of the run's first labels (hundredths of a second after the
    // profile's departure): a followed route sets off later.
    int32_t SeedStartTime() const;
    // Where a route point is left (aLeaving) or reached: a line location
    // with a heading by the node at that end, any other point by its own
    // map point. False on a read failure.
    bool DirectedPoint(const TSearchPoint& aPoint, bool aLeaving, TPoint& aOut);
    // The search's tree entry of aNode hanging off the root (created when
    // missing); negative without memory.
    int32_t FindTreeEntry(int32_t aNode, uint32_t aRoot);
    // The route points' first node as a node location named after the road
    // to the next entry; false on a read failure.
    bool ReachedAtNode(const std::vector<TRoadID>& aRoads);
    int32_t ReseedFromGoalSide();
    int32_t ExpandSlice();
    int32_t PopLabel();
    void OnLabelSettled();
    TRouteLabel* PushLabel(TRouteLabel& aLabel);
    int32_t PruneOpenList();
    // Keeps a label for the next leg. aLine (null when not known) is the
    // line the label arrived by: it gives the label's road level and its
    // unpaved bit. The pending restriction words go with the label.
    int32_t KeepGoalLabel(TRouteLabel& aLabel, const TLineRec* aLine = nullptr, uint32_t aLineFlags = 0,
                          const int32_t* aWords = nullptr, int32_t aWordCount = 0);
    // 1 when the tree above aEntry already steps from aFrom to aTo twice
    // within its last 24 entries.
    bool StepRepeated(uint32_t aEntry, int32_t aFrom, int32_t aTo) const;
    void EndLeg();
    int32_t ExtractPath();
    // ---- The city-via pass (RouteFinderCityVia.cpp)
    int32_t CityViaStep();
    void GiveUpCityVia();
    void EndSubSearch();
    // The road-list index from aStart in direction aStep at which the route
    // is at least aRadius from aCentre and has used a major road.
    int32_t FindWindowEnd(int32_t aStart, int32_t aLow, int32_t aHigh, int32_t aStep, const TPoint& aCentre,
                          int32_t aRadius);
    // Widens [aStart, aEnd] until its first line keeps aThreshold from its
    // last; 0 on a read failure.
    int32_t AdjustWindow(int32_t& aStart, int32_t& aEnd, int32_t aThreshold);
    // 1 when the route passes the same street twice near the window end
    // aEnd (widened), 0 no, KErrMapRead.
    int32_t CheckCityPass(int32_t& aEnd, int32_t aOther, int32_t aThreshold, int32_t aOffset);
    // The line between road-list entries aIndex and aIndex + 1 as a point on
    // it (at the second entry for the start, at the first otherwise).
    int32_t LocationAtRoadIndex(bool aStart, TSearchPoint& aOut, int32_t aIndex);
    int32_t LocationOnList(const TRoadID* aRoads, int32_t aCount, bool aStart, TSearchPoint& aOut, int32_t aIndex);
    // The sub-search's path, in travel order; empty on failure.
    bool SubRouteRoads(std::vector<TRoadID>& aOut);
    // The tree path from aNode up the tree from aLink, in travel order.
    bool TreePath(std::vector<TRoadID>& aOut, int32_t aNode, int32_t aLink);
    int32_t RoadIndexOfPoint(const TSearchPoint& aPoint, int32_t aFrom) const;
    // ---- Fixed beginnings and splicing (RouteFinderPhases.cpp)
    void TakeFollowPrefix();
    void ForcedDeparturePrefix();
    // Whether the next point lies in a precinct near the departure, so that
    // the fixed beginning stops where a closed road leads towards it.
    bool IsNextPointInPrecinct(const TSearchPoint& aDeparture, const TSearchPoint& aNext);
    // The line's one-way at the run's departure time: 0x08 or 0x10 as the
    // search reads it, 0x18 closed both ways, 0 two-way.
    uint32_t OneWayAtDeparture(TLineRec& aLine);
    void DropKeptRoutes();
    // Appends the old route beyond the new path's end; false when the path
    // does not meet it inside the splice window.
    bool SpliceOldRoute(std::vector<TRoadID>& aRoads);
    int32_t LineBetween(int32_t aA, int32_t aB, TLineRec& aOut, TNodeRec* aNode = nullptr);
    // A run without a goal may still deliver the route to the closest point
    // reached when that lies within 1,500 m and 20 percent of the way.
    bool IsCloseEnough() const;
    // The look-back along the tree behind the label in hand.
    struct TLookBack {
        int32_t iNear;
        uint32_t iEntry;
        TLineRec iInHand;
        TLineRec iBefore;
        int32_t iTurn;  // at the node stepped to, -3..4
        uint32_t iBeforeFlags, iToNearFlags;
    };
    bool StepBack(TLookBack& aWalk, int32_t aLeftHand);
    int32_t UTurnThroughLinks(const TLineRec& aIncoming, int32_t aSector);
    int32_t MatchPreviousSector(const TLineRec& aIncoming, int32_t aLeftHand, int32_t* aStopSector);
    uint32_t PartCost(TLineRec& aLine, int32_t aPart, int32_t aTime);
    // The clock time of driving aPart metres of the line, leaving at aTime
    // (time-dependent runs).
    int32_t PartTime(TLineRec& aLine, int32_t aPart, int32_t aTime);
    bool IsLastLeg() const;
    int32_t LegStartIndex() const { return iLeg; }
    const TSearchPoint& OriginPoint() const;
    const TSearchPoint& TargetPoint() const;
    TPoint PointPosition(const TSearchPoint& aPoint) const { return aPoint.iPoint; }
    bool IsPointReachable(const TSearchPoint& aPoint);
    // 1 when the point lies on a line with the search flag aFlag (a node:
    // any of its lines).
    bool PointTouches(const TSearchPoint& aPoint, uint32_t aFlag);
    bool IsSizedCity(const TSearchPoint& aPoint);
    // Moves a via on a ferry to a landing when the crossing is long and the
    // landings lie on opposite sides; 0 or KErrMapRead.
    int32_t FixFerryVia(const TPoint& aNext, TSearchPoint& aVia, const TPoint& aPrevious);
    // -1 the later point adds nothing, 1 it became the node ahead on the
    // earlier point's line, 0 both stay.
    int32_t CompareConsecutivePoints(TSearchPoint& aLater, const TSearchPoint& aEarlier, bool aMoreThanTwo);
    // A whole street and a point on a line of it (a node in common, the same
    // street name).
    bool StreetHoldsPoint(const TSearchPoint& aStreet, const TSearchPoint& aPoint);
    // The node a point on a line stands on (within the metre the map's
    // positions are given to), or -1; a point with a heading keeps its line.
    static int32_t NodeOfPoint(const TSearchPoint& aPoint);
    // Two consecutive points at one place: one point of one line, or one
    // node.
    static bool IsSamePlace(const TSearchPoint& aA, const TSearchPoint& aB);
    // A point on a node becomes that node, free of the line it was put on.
    bool PlaceOnNode(TSearchPoint& aPoint);
    bool NodeHasUsableLine(int32_t aNode);
    static void DropLabel(TRouteLabel& aLabel, void* aContext);

    MRoadGraph* iMap = nullptr;
    // The map's road nodes by place and level, for the level radii; built
    // when the first leg of the map needs them.
    CNodeDensity iDensity;
    // The nodes and lines this run has read, by node id modulo the cache's
    // size: a node is settled again from each way it is reached by, and its
    // record read from each neighbour. Nodes of more lines than a slot holds,
    // and lines that carry data beside the record (restriction words), are
    // read from the map each time. A slot of an earlier run counts as empty.
    struct TLineSlot {
        static constexpr int32_t KLines = 4;
        uint32_t iRun = 0;
        uint32_t iReadType = 0;
        int32_t iCount = 0;
        int32_t iLeftHand = -1;  // not asked yet
        TNodeRec iRec;
        TLineRec iLines[KLines];
    };
    std::vector<TLineSlot> iLineCache;
    // The lines of the node being expanded: one buffer for every expansion
    // instead of a fresh, constructed array each time (the reader sets
    // every line it hands out).
    std::vector<TLineRec> iExpandLines;
    // The records of nodes met as neighbours (far more than are settled), in
    // a larger cache of the same kind.
    struct TNodeSlot {
        uint32_t iRun = 0;
        TNodeRec iRec;
    };
    std::vector<TNodeSlot> iNodeCache;
    uint32_t iLineCacheRun = 1;
    CMemBlockPool* iPool;
    TRouteSearchSettings* iSettings = nullptr;
    CTravelTimeCalculator* iCalc = nullptr;
    TTurnCostParams iTurnParams;
    TTurnCost iTurnScratch;  // a turn evaluated for its charge alone
    TSearchSwitches iSwitches;
    TSearchMode iMode;
    THeuristic iHeuristic;
    int32_t iMaxSpeed = 100;
    int32_t iAccessOnlyRule = 1;
    CAvoid* iAvoid = nullptr;
    int32_t iAvoidCursor = 0;
    int32_t iSliceExpansions = 63;

    // Route points.
    std::vector<TSearchPoint> iPoints;
    std::vector<int32_t> iRequestPosition;
    int32_t iLeg = 0;
    int32_t iFailedPoint = -1;

    // Leg geometry.
    // The ends of the line the origin lies on (in a backward search those of
    // the target's line), -1 none: a walker turns back only there, and a
    // route that sets off against its heading begins at the far end.
    int32_t iOriginLine[2] = {-1, -1};
    // The point the search runs towards and the one it runs from (a start
    // with a heading by the node ahead, a destination with a heading, searched
    // from the start, by the node it is entered from).
    TPoint iTargetPoint;
    TPoint iOriginPoint;
    uint32_t iLegDistance = 1;
    uint32_t iLegKm = 1;
    uint32_t iSummedDistance = 0;
    uint32_t iLegsStarted = 0;
    int32_t iFinishedPercent = 0;
    int32_t iProgress = 0;

    // Target.
    int32_t iTargetA = -1;
    // Maps of Taiwan count classes 0..2 as motorways for walkers.
    bool iTaiwanMap = false;
    int32_t iTargetB = -1;
    int32_t iTargetPart[2] = {-1, -1};  // towards A, towards B
    TLineRec iTargetLine;
    bool iTargetIsLine = false;
    int32_t iTargetDirection = 0;  // a line target's way along its line (0 either)
    // A whole street as the target: its line, and whether it is a ferry
    // crossing (then any line of the ferry's class reaches it).
    bool iTargetIsStreet = false;
    bool iTargetStreetFerry = false;
    // The old route's nodes to rejoin as the target (a forward search).
    bool iTargetIsNodeList = false;
    // Added to the cost of reaching an intermediate target: a whole street
    // may be met anywhere along it, so where the route meets it is unsure.
    int32_t iViaCorrection = 0;

    // Search data.
    CEstimateArray* iOpen = nullptr;
    CEstimateArray* iGoalSide = nullptr;
    CRouteNodeArray* iTree = nullptr;
    CFastFlags iClosed[6];
    // Zone sets around the target (restricted, access-only, unpaved) and the
    // target-road set; they take their pages from the first closed set.
    CFastFlags iZone[3];
    CFastFlags iTargetRoads;
    bool iZonesPresent = false;
    bool iHasTargetRoads = false;
    int32_t iZoneFlags[4] = {0, 0, 0, 0};
    uint32_t iLabelZones = 0;  // the zone bits of the label in hand
    uint32_t iNearGoalRadius = 0;  // around a city the leg ends at, 0 none
    CRestrictionPool iRestrictions;
    int32_t iPending[TRestrictionOutcome::KMaxWords];
    int32_t iPendingCount = 0;
    int32_t iAttach[TRestrictionOutcome::KMaxWords];
    int32_t iAttachCount = 0;

    // Labels.
    TRouteLabel iLabel{};
    TRouteLabel iPopped{};
    TRouteLabel iBestGoal{};
    uint32_t iBestGoalCost = 0xFFFFFFFFu;
    int32_t iGoalNode = -1;
    int32_t iGoalLink = -1;
    int32_t iClosestEntry = -1;
    int32_t iClosestNode = -1;
    uint32_t iClosestCost = 0;
    int32_t iPredecessor = -1;
    int32_t iCurrentLevel = 0;
    int32_t iLevelCount = 0;
    int32_t iMinLevel = 0;

    // Pruning.
    uint32_t iBestDistance = 0xFFFFFFFFu;
    uint32_t iCutoff = 0xFFFFFFFFu;
    uint32_t iSlack = 50000;
    uint32_t iCap = 1000000;

    // Work accounting.
    int32_t iBudget = 0;
    int32_t iBudgetStep = 3000;
    int32_t iExpansionCounter = 0;
    uint32_t iPushCounter = 0;
    int32_t iSettled = 0;

    // The escape pass, kept across steps.
    struct TEscapeLabel {
        uint32_t iKey, iCost;
        int32_t iNode, iPredecessor;
        bool iRestricted, iAccessOnly;
    };
    std::vector<TEscapeLabel> iEscape;
    bool iEscapeActive = false;
    int32_t iEscapeCount = 0;
    int32_t iEscapeLevel = 5;
    int32_t iEscapeGoalLevel = 0;

    TLevelRadii iOriginRadii{};
    TLevelRadii iTargetRadii{};

    std::vector<TRoadID> iRoads;
    uint32_t iRouteCost = 0;
    int32_t iRouteTime = 0;

    // The city-via pass.
    int32_t iSavedResult = 0;
    int32_t iCityVia = 0;
    int32_t iWindowStart = 0, iWindowEnd = 0;
    int32_t iPassCounter = 0;
    int32_t iCityRadius = 0;
    TPoint iCityCentre;
    bool iSubSearch = false;
    std::vector<TSearchPoint> iSavedPoints;
    std::vector<int32_t> iSavedPositions;
    std::vector<TRoadID> iSubRoads;

    // A bare starting position tied to several roads: the leg's
    // alternatives (targets of a backward search, origins of a forward
    // one), the one the goal just tested reached and the one the best goal
    // reached; iStartChoices keeps a forward search's for the path's read-out.
    std::vector<TSearchPoint> iAlternatives;
    std::vector<TSearchPoint> iStartChoices;
    int32_t iMatchedAlternative = -1;
    int32_t iGoalAlternative = -1;

    // Routes kept by the entry phases, and the fixed beginning.
    CRouteRoads* iFollow = nullptr;
    int32_t iFollowStart = 0, iFollowEnd = 0, iFollowTime = 0;
    CRouteRoads* iOld = nullptr;
    int32_t iSpliceStart = 0, iSpliceEnd = 0;
    bool iInPhase = false;
    std::vector<TRoadID> iPrefix;
    TSearchPoint iSavedDeparture;
    TSearchPoint iReached;
    int32_t iState = KIdle;
    int32_t iResult = KNoRoute;
    TSearchStats iStats;
};
