// CMapMatcher: ties each position of the vehicle to a road of the open map.
//
// It keeps a small graph of candidate roads around and ahead of the vehicle:
// a table of directed lines (TMatchLine) and, for each, its shape segments in
// that direction of travel (TMatchSegment). Every segment carries a score of
// 0..1000; the best one is the match when it reaches the accept threshold.
// An odometer (metres, starting at 10,000) runs along the candidate graph and
// predicts where on each candidate the vehicle should be, so a position that
// fits a road's geometry but not the distance driven loses score.
//
// Two ways of advancing: Update for every GPS position (MatcherScoring.cpp)
// and SensorStep for units whose fixes carry travelled distance and gyro
// heading (MatcherSensor.cpp). The graph is built and grown in
// MatcherGraph.cpp; travel along the match and the route in
// MatcherTravel.cpp. The map is read only through MRoadMatcher.
#pragma once
#include <cstdint>
#include <vector>

#include "DataCore/Database/records/RoadId.h"
#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/stream/MapRecords.h"
#include "positioning/PositioningData.h"

class MRoadMatcher;
class CRouteBase;
class TLocation;

constexpr int32_t KMatchNoHeading = 0x7fff;
// The most a line's history can fall behind the best way (score points).
constexpr int32_t KDeficitLimit = 600;
constexpr int16_t KBearingUnknown = -1;

// Flags of a candidate line or segment for one direction of travel.
constexpr uint32_t KMatchExpanded = 0x01;      // lines: successors read
constexpr uint32_t KMatchOnRoute = 0x02;
constexpr uint32_t KMatchMildOneWay = 0x04;    // forbidden, on a minor road of a ramp-like class
constexpr uint32_t KMatchHardOneWay = 0x08;
constexpr uint32_t KMatchClosed = 0x10;        // closed in both directions
constexpr uint32_t KMatchClass3 = 0x20;        // road class 3
constexpr uint32_t KMatchMinorRoad = 0x40;     // a service road, living street or track (class 7 and above)
constexpr uint32_t KMatchAnchor = 0x80;        // lines: holds (or held) the sensor anchor
constexpr uint32_t KMatchFromLowerNode = 0x100;  // lines: entered from the lower-numbered node
constexpr uint32_t KMatchOnWay = 0x200;        // lines: on the way ahead of the current match (this step)
constexpr uint32_t KMatchAroundFix = 0x400;    // lines: placed where a fix projected onto them, by a search

// One candidate: one shape segment of a line in one direction of travel.
struct TMatchSegment {
    TRoadID iRoad = KNoRoad;
    TPoint iStart;
    TPoint iEnd;
    TPoint iMatched;
    int32_t iStartDistance = 0;  // odometer reading at iStart
    uint32_t iFlags = 0;
    int16_t iPositionScore = 0;
    int16_t iScore = 0;
    int16_t iHeading = KMatchNoHeading;  // degrees 0..359 in the direction of travel
    int16_t iLength = 1;                 // metres, at least 1
    // Index counted from the end with the higher node number. Lines may
    // have 257 segments: a byte cannot hold every index, so both are 16-bit.
    uint16_t iShapeIndex = 0;
    // Index in the direction of travel; the opposite copies on a loop line
    // carry the complement (top bit set).
    uint16_t iOrder = 0;
    int32_t iAlongOffset = 0;
    int32_t iHeadingDeviation = 0;
    int16_t iHeadingScore = 0;
    int16_t iTurnScore = 0;
    // The piece's own direction, worked out when first needed (matcher
    // internal; KBearingUnknown until then).
    int16_t iBearing = KBearingUnknown;
    int32_t iReversed = 0;  // heading matched against the segment while reversing
};

// One directed line of the candidate graph.
struct TMatchLine {
    TRoadID iRoad = KNoRoad;
    uint32_t iToNode = 0;
    int32_t iBestScore = 0;
    int32_t iEndDistance = 0;
    int32_t iLength = 0;
    int32_t iSegmentCount = 0;
    uint32_t iFlags = 0;
    int32_t iAnchorSlot = 0;
    int32_t iCurrentOffset = 0;
    // The line this one was reached from; the line itself for a line the
    // area search found. (0 is a road too: the first line of node 0.)
    TRoadID iParentRoad = KNoRoad;
    // How far the way through this line has fallen behind the best way over
    // the last fixes (score points, decaying), taken over from the line it
    // was reached from.
    int32_t iDeficit = 0;
    int32_t iDeficitIn = 0;  // the least deficit of the ways into the line, this fix
};

// TRoadID order: node number first, then the index at the node.
inline uint64_t RoadKey(TRoadID aRoad) { return (uint64_t(aRoad & 0x0FFFFFFFu) << 4) | (aRoad >> 28); }
inline int32_t RoadNode(TRoadID aRoad) { return int32_t(aRoad & 0x0FFFFFFFu); }
inline int32_t RoadIndex(TRoadID aRoad) { return int32_t(aRoad >> 28); }
inline TRoadID MatchRoadId(int32_t aNode, int32_t aIndex) {
    return (uint32_t(aIndex) << 28) | (uint32_t(aNode) & 0x0FFFFFFFu);
}

// The hint the matcher leaves for the positioning engine.
struct TMatchHint {
    int32_t iReady = 0;
    double iTime = 0;
    double iHeading = 0;  // radians
    int32_t iLongitude = 0;  // receiver notation
    int32_t iLatitude = 0;
    TMatchHintSegment iSegment;
    int32_t iMargin = 0;
};

class CMapMatcher : public CBase {
public:
    explicit CMapMatcher(MRoadMatcher* aMap);
    ~CMapMatcher() override;

    // ---- life cycle and settings
    int32_t Init(int32_t aLooseThresholds);  // 0 or -4
    int32_t Reset();
    // 1 when the current match lies on the new route.
    int32_t SetRoute(CRouteBase* aRoute);
    void SetFixFlags(int32_t aCoarseFix, int32_t aRouteLock, int32_t aSensorMode, int32_t aMovingForward);
    // The map went away (closed): the graph is emptied and nothing is read
    // until a map is set again.
    void SetMap(MRoadMatcher* aMap);
    MRoadMatcher* Map() const { return iMap; }

    // ---- the position step and its companions (MatcherScoring.cpp)
    // What the tracker knows of the fix beyond its position, given before
    // each Update: the distance driven since the previous fix (centimetres,
    // from the receiver's speed over the time between the fixes; -1 when the
    // fix has no speed) and the spread of the fix's position error on each
    // axis (decimetres, from its dilution of precision; -1 unknown).
    void SetFixMotion(int32_t aStepCm, int32_t aSpreadDm) {
        iStepCm = aStepCm;
        iSpreadDm = aSpreadDm;
    }
    int32_t Update(TPoint& aPosition, int32_t aAccuracy, int32_t aHeading, int32_t aSpeedKmh, int32_t aRelaxed,
                   int32_t aRestart);
    int32_t Resume(const TPoint& aPosition, int32_t aHeading, int32_t aSpeedKmh);
    void GrowAheadAt(const TPoint& aPoint, int32_t aHeading, int32_t aDistance);

    // ---- the sensor step (MatcherSensor.cpp)
    int32_t SensorStep(int32_t aHeading, int32_t aSpeedKmh, int32_t aDistanceCm, int32_t aIntervalMs);
    int32_t AnchorSensorMatch();
    void SetSensorPhase(int32_t aPhase) { iSensorPhase = aPhase; }
    int32_t SensorPhase() const { return iSensorPhase; }
    void SetSensorPoint(const TPoint& aPoint) { iPosition = aPoint; }
    int32_t LastSensorDistanceCm() const { return iLastStepCm; }
    int32_t SensorHeading() const { return iSensorHeading; }
    void ClearSensorHold() { iSensorHold = 0; }
    int32_t SensorHold() const { return iSensorHold; }

    // ---- reading the match (MatcherTravel.cpp)
    int32_t GetMatchedLine(TLineRec* aOut);
    int32_t GetMatchedLocation(TLocation& aOut);
    int32_t GetMatchedSegment(TMatchSegment& aOut, int32_t* aRouteIndex, int32_t aLimit, int32_t aCheckHeading);
    int32_t RouteStep(int32_t* aSegment, int32_t* aRouteIndex, int32_t aLimit, int32_t aCheckHeading,
                      int32_t aDirection);
    int32_t ExtendAlongRoute(int32_t aRouteIndex);
    int32_t TravelAlong(TMatchSegment& aOut, int32_t aDistanceCm, int32_t* aRouteIndex, int32_t aLimit,
                        double* aOutLongitude, double* aOutLatitude, int32_t aCheckHeading, int32_t* aOutHeading);
    int32_t HeadingAround(TMatchSegment& aSegment, int32_t aIndex, int32_t aRouteIndex, int32_t aLimit,
                          int32_t aCheckHeading, int32_t* aOutHeading);
    void MoveAlongAnchor(int32_t aExtraCm);
    int32_t AdvanceSensorPosition(TMatchSegment& aOut, int32_t aDistanceCm);
    int32_t CatchUpDisplay(TMatchSegment& aDisplay, const TMatchSegment& aMatched, int32_t aStepCm);
    int32_t DistanceToJunction(const TMatchSegment& aSegment, int32_t aLimit);
    void StartCursor();
    int32_t AdvanceCursor(int32_t aDeltaMetres, TPoint* aOut, int16_t* aOutHeading);

    // ---- fields the tracker and the GPS idle object read
    int32_t IsMatched() const { return iMatched; }
    int32_t IsOnRoute() const { return iOnRoute; }
    int32_t Odometer() const { return iOdometer; }
    int32_t Heading() const { return iHeading; }  // the course the matcher holds, degrees
    const TPoint& Position() const { return iPosition; }
    int32_t IsRelaxed() const { return iRelaxed; }
    int32_t IsFreeMode() const { return iFreeMode; }
    int32_t ReverseAttribute() const { return iReverseAttribute; }
    int32_t IsStanding() const { return iStanding; }
    // The current segment (null when none); the saved match in free mode.
    const TMatchSegment* Current() const;
    int32_t CurrentHeading() const;
    int32_t HasRoad() const;  // a current segment with a road
    int32_t RouteIndex() const { return iRouteIndex; }
    void SetHintWanted(int32_t aOn) { iHintWanted = aOn; }
    const TMatchHint& Hint() const { return iHint; }
    void ClearHint() { iHint.iReady = 0; }

    // ---- thresholds (read by tests and tools)
    int32_t SearchRadius() const { return iSearchRadius; }
    int32_t AcceptThreshold() const { return iAcceptThreshold; }
    int32_t KeepThreshold() const { return iKeepThreshold; }
    int32_t LineCount() const { return int32_t(iLines.size()); }
    int32_t SegmentCount() const { return int32_t(iSegments.size()); }
    const std::vector<TMatchLine>& Lines() const { return iLines; }
    const std::vector<TMatchSegment>& Segments() const { return iSegments; }

    // ---- table operations (MatcherGraph.cpp), public for the tests
    int32_t FindLine(TRoadID aRoad) const;             // index, -1 none
    int32_t FindLineFromNode(int32_t aNode) const;     // first line leaving the node, -1 none
    int32_t FindLineBetween(int32_t aFrom, int32_t aTo) const;
    int32_t FirstSegment(TRoadID aRoad) const;         // index, -1 none
    int32_t FindSegmentByOrder(TRoadID aRoad, int32_t aOrder) const;
    int32_t FindSegmentByShape(TRoadID aRoad, int32_t aShapeIndex) const;
    int32_t CountContinuations(int32_t aLine) const;
    int32_t CountSiblings(int32_t aLine) const;

private:
    friend class CMapMatcherTestAccess;
    struct TScanLine;

    // graph
    int32_t AreaSearch(const TPoint& aPosition, int32_t aHeading, int32_t aSpeedCms, int32_t aSensor);
    void Grow(int32_t aSensor, int32_t aHorizon);
    int32_t AddSuccessor(int32_t aParent, const TLineRec& aLine, TRoadID aRoad, int32_t aRouteFlag, int32_t aSensor);
    void AddOppositeAtLowSpeed();
    void ReanchorPass();
    void Compact();
    uint32_t DirectionFlags(TLineRec& aLine, int32_t aForward, TRoadID aRoad);
    int32_t SegmentHeading(int32_t aIndex, const int32_t* aLengths, const TPoint* aPoints, int32_t aCount,
                           int32_t aForm);
    int32_t ReadLineGeometry(const TNodeRec& aFrom, const TNodeRec& aTo, int32_t aStoredLength, int32_t aForm);
    int32_t InsertSegment(const TMatchSegment& aSegment);  // index, -4
    int32_t InsertLine(const TMatchLine& aLine);           // index, -4
    void EraseSegments(int32_t aFirst, int32_t aCount);
    void EraseLine(int32_t aLine);  // with its segments
    void RemoveRoadSegments(TRoadID aRoad);
    int32_t LineOfSegment(int32_t aSegment) const;
    void EmptyTables();

    // scoring
    int32_t ScoreSegment(TMatchSegment& aSegment);
    int32_t HeadingPart(TMatchSegment& aSegment, int32_t aHalf);
    void FillHint(const TPoint& aPoint, const TMatchSegment* aSegment, int32_t aMargin);
    int32_t Margin();
    void ComputeReverseAttribute();
    void PropagateHistory();
    // The line may not be driven this way (against a one-way road, the
    // rules not relaxed): the vehicle cannot have come along it.
    bool Forbidden(const TMatchLine& aLine) const {
        return (aLine.iFlags & KMatchHardOneWay) && !iRelaxed && !(iClosedHold && (aLine.iFlags & KMatchClosed));
    }
    void AdvanceOdometer(int32_t aJ);
    void LoseAlong();
    void EstimateAlong(int32_t aLine);
    void FollowOdometer(int32_t aLine);
    int32_t CourseDifference(TMatchSegment& aSegment) const;
    int32_t RunnerUpScore() const;
    void SaveCurrentKey(TRoadID& aRoad, int32_t& aOrder) const;
    void RestoreCurrentKey(TRoadID aRoad, int32_t aOrder);

    // travel
    int32_t ContinuationForward(const TMatchSegment& aFrom, int32_t* aCount);
    int32_t ContinuationBackward(const TMatchSegment& aFrom);
    int32_t Allowed(const TMatchSegment& aSegment) const;
    int32_t RouteLineRoad(int32_t aIndex, TRoadID& aRoad, int32_t& aTo) const;

    // sensor
    void FeedTurnDetector(int32_t aHeading, int32_t aDistance);
    void EndTurn(int32_t aByStanding);
    int32_t SensorHorizon() const;
    int32_t ContinuationRule();
    int32_t ExpectedTurnRule();
    int32_t ChooseAfterTurn();
    int32_t PredecessorOf(int32_t aSegment) const;
    void DropContinuedTurnScores(int32_t aThreshold);
    void DropFartherTurnScores(int32_t aThreshold);
    void SensorScore(TMatchSegment& aSegment, const TMatchSegment& aAnchor);
    void MakeAnchor(int32_t aSegment);
    void ResyncCurrent();
    void EnterFreeMode();
    int32_t SuccessorsOf(int32_t aLine, int32_t* aOut, int32_t aCapacity) const;
    int32_t FirstBendAlong(int32_t aLine, int32_t aReferenceHeading, int32_t aLimitMetres);

    MRoadMatcher* iMap;
    CRouteBase* iRoute = nullptr;
    std::vector<TMatchLine> iLines;
    std::vector<TMatchSegment> iSegments;
    std::vector<TMatchSegment> iTrialSegments;  // a line's segments rescored
    std::vector<TLineRec> iLineBuffer;  // one node's lines
    std::vector<TPoint> iShape;
    std::vector<int32_t> iRawLengths;
    std::vector<int32_t> iScaledLengths;
    int32_t iShapeCount = 0;
    int32_t iShapeSegments = 0;

    int32_t iCurrent = -1;
    int32_t iMatched = 0;
    int32_t iOnRoute = 0;
    int32_t iOdometer = 0;
    TPoint iPreviousPosition;
    TPoint iPosition;

    int32_t iSearchRadius = 250;
    int32_t iAlongLimit = 500;
    int32_t iAcceptThreshold = 600;
    int32_t iKeepThreshold = 400;
    int32_t iSavedAccept = 600;
    int32_t iHeading = KMatchNoHeading;
    int32_t iHeadingWeight = 0;
    int32_t iPositionWeight = 75;
    int32_t iAccuracy = 15;

    int32_t iRelaxed = 0;
    int32_t iRouteBonus = 1;
    int32_t iClosedHold = 0;
    int32_t iMovingForward = 1;
    int32_t iRouteLock = 0;
    int32_t iCoarseFix = 0;

    int32_t iStanding = 0;
    TPoint iStandAnchor;

    int32_t iBestScore = 0;
    TRoadID iBestRoad = KNoRoad;
    int32_t iSecondScore = 0;
    TRoadID iSecondRoad = KNoRoad;
    int32_t iAmbiguityStart = -1000000;
    int32_t iAmbiguityRunning = 0;

    TMatchHint iHint;
    int32_t iHintWanted = 0;
    int32_t iReverseAttribute = 0;
    int32_t iRouteIndex = 0;

    // display cursor
    TRoadID iCursorRoad = KNoRoad;
    int32_t iCursorHeading = KMatchNoHeading;
    int32_t iCursorOffset = 0;

    // The vehicle's place along the graph, finer than the odometer: the
    // odometer reading in metres with its variance (square metres), moved by
    // the distance driven and weighed against each fix (EstimateAlong).
    double iAlong = 10000;
    double iAlongVariance = 100;
    // Set when the along estimate was given up (a new graph, re-anchoring):
    // the next choice puts it where the fix projects onto the chosen road.
    int32_t iAlongFresh = 1;
    // Set by Resume: the lines on the way ahead of the match before the gap
    // (sorted), for the first step after it.
    std::vector<TRoadID> iWayBeforeGap;
    int32_t iFixesSinceStart = 0;  // position steps since the graph was new (counted up to a few)
    int32_t iStepCm = -1;
    int32_t iSpreadDm = -1;
    int32_t iSpeedCms = 0;

    // sensor step
    TMatchSegment iAnchors[32];
    TMatchSegment iSavedMatch;
    TMatchSegment iDisplayCopy;
    int32_t iHasDisplayCopy = 0;
    int32_t iSensorMode = 0;
    int32_t iSensorPhase = 0;
    int32_t iSensorHeading = 0;
    int32_t iSensorHold = 0;
    int32_t iFreeMode = 0;
    int32_t iOdometerCm = 0;
    int32_t iSinceAnchorCm = 0;
    int32_t iSinceAnchor = 0;
    int32_t iLastStepCm = 0;
    int32_t iDistanceBudgetCm = 0;
    int32_t iAnchorStart = 0;
    int32_t iLineStart = 0;
    int32_t iTurnHeadings[20] = {};
    int32_t iTurnWrite = 0;
    int32_t iTurnPrimed = 0;
    int32_t iSum3 = 0;
    int32_t iTurning = 1;
    int32_t iChanging = 0;
    int32_t iStable = 0;
    int32_t iStandingSamples = 0;
    int32_t iHeadingBefore = 0;
    int32_t iTurnAngle = 0;
    int32_t iTurnDistance = 0;
    int32_t iMeasuredTurnDistance = 0;
    int32_t iTurnStartOdometer = 0;
    TMatchSegment iTurnStartSegment;
    int32_t iDistanceSinceTurn = 0;
    int32_t iTurnDetected = 0;
    int32_t iIgnoreFirstTurn = 1;
    int32_t iIgnoreNextTurn = 0;
    int32_t iEndedByStanding = 0;
    int32_t iResyncWanted = 0;
    int32_t iStraightWatch = 1;
    int32_t iTurnExpected = 0;
    int32_t iExpectedPhase = 0;
    int32_t iWatchDistance = 0;
    int32_t iLargestDeviation = 0;
    int32_t iLargestDeviationAt = 0;
    int32_t iExpectedPassed = 0;
    int32_t iTurnBeforeLineEnd = 0;
    int32_t iLastMoveByRule = 0;  // 1 the expected-turn rule, 2 an empty-table step
    int32_t iSensorWeights[2] = {5, 12};
    int32_t iAlongTolerance[2] = {500, 500};
};
