// The instruction generator: the pass of a route build that walks the
// route's nodes, analyses every junction where something happens and adds
// the instructions that say what to do there. Its parts, one file each:
//   InstructionGenerator.cpp  the walk and the node step;
//   InstructionAdders.cpp     the adders and the announcement distances;
//   Placement.cpp             fitting an instruction to the one before it;
//   TurnClassification.cpp    ordinary junctions;
//   ArmChecks.cpp             the questions the classification asks of arms;
//   Forks.cpp                 forks, motorway junctions, divided roads;
//   Roundabouts.cpp           roundabouts.
//
// TInstructionGenerator is a short-lived view over a CInstructionBuilder:
// everything that lasts from one slice to the next is the builder's.
//
// Angles are whole degrees; a turn angle runs -179 .. 180, right turns
// positive. "Node n" is route node n; the road of node n is the route's
// line from node n to node n + 1, its start heading the heading with which
// it leaves node n and its end heading the one with which it reaches n + 1.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "guidance/InstructionBuilder.h"
#include "guidance/JunctionArms.h"

class CRouteBase;
class MGuidanceMap;
struct TRouteNodeInfo;

// The junction the node step analyses and hands to the classifiers.
struct TJunction {
    int32_t iI = 0;          // the road of node i arrives (at node i + 1)
    int32_t iJ = 0;          // the road of node j leaves
    int32_t iAngle = 0;      // the route's turn at j
    TJunctionArm* iArms = nullptr;
    int32_t iCount = 0;      // w: the arms gathered
    TRect iArea;
    int32_t iInternal = 0;   // internal lines of the junction
    int32_t iBranching = 0;  // junction nodes of more than two lines
    int32_t iPedestrian = 0;
    int32_t iFork = 0;       // F: the map marks the road as forking here
    int32_t iUnfollowed = 0; // U: a path attribute starts here that the route does not follow
    int32_t iLeftHand = 0;   // lht: traffic keeps left at node i
    int32_t iNodeState = 0;  // 0 ordinary, 1 roundabout lines, 2 a corrected node
};

// Fork kinds.
enum TForkKind : int32_t { EForkNone = 0, EForkRight = 1, EForkMiddle = 2, EForkLeft = 3, EForkExit = 4 };
constexpr int32_t KForkInstruction = 254;  // MapForkToCode: use the fork instruction

class TInstructionGenerator {
public:
    explicit TInstructionGenerator(CInstructionBuilder& aBuilder);

    // ---- The walk (InstructionGenerator.cpp)
    int32_t GenerateStep();
    int32_t NodeStep(int32_t aI, int32_t& aJ, int32_t aEnd, int32_t& aBudget);
    // The route exit's relative angle; every arm's relative angle set
    // against the end heading of node aI (the arrival arm 180).
    int32_t ComputeRelativeAngles(int32_t aI, int32_t aCount, TJunctionArm* aArms);
    // A third road off a motorway whose form the map does not give as a
    // ramp, taken as one.
    void ApplyRampCorrection(TJunctionArm* aArms, int32_t aCount);

    // ---- Adders and announcement distances (InstructionAdders.cpp)
    int32_t AddTurnInstruction(int32_t aCode, int32_t aEnd, int32_t aAngle, int32_t aStart, const TRect& aArea,
                               int32_t aPedestrian, int32_t aRoadEnd);
    int32_t AddForkInstruction(int32_t aEnd, int32_t aStart, int32_t aKind, const TRect* aArea);
    int32_t AddExitInstruction(const TJunctionArm* aArms, int32_t aCount, int32_t aStart, int32_t aEnd,
                               const TRect& aArea, int32_t aLeftHand);
    int32_t AddFerryInstruction(int32_t aEnd, int32_t aStart, int32_t aPedestrian);
    // Places and appends a finished instruction: 0, -4 or -9000.
    int32_t PlaceAndAppend(TInstruction& aInstruction);
    int32_t SetFinalDistance(TInstruction& aInstruction);
    int32_t ShortenFinalDistance(TInstruction& aInstruction);
    int32_t CheckBendBeforeTurn(TInstruction& aInstruction);
    int32_t ExtendAreaAlongRamps(TInstruction& aInstruction);

    // ---- Placement (Placement.cpp)
    int32_t PlaceInstruction(TInstruction& aNew, int32_t aAllowMerge);
    int32_t CountSideRoadsBefore(TInstruction& aNew, TInstruction* aPrevious, int32_t aStrict);
    int32_t CheckExitSides(TInstruction& aPrevious, TInstruction& aNew, int32_t aLeftHand);
    int32_t CheckParallelRoadExit(TInstruction& aPrevious, int32_t aReach);
    int32_t HasNoJunctionBetween(const TInstruction& aNew, const TInstruction& aPrevious);
    int32_t HasForkFlagInManoeuvre(const TInstruction& aInstruction) const;
    int32_t FindNamedRoadNode(TInstruction& aInstruction, int32_t aLast) const;
    int32_t AdjustRoadNode(TInstruction& aInstruction);
    // 1 the line leaves node aNode to the right of the route, 3 to the
    // left, 2 along it; -9000.
    int32_t SideOfLine(const TLineRec& aLine, int32_t aNode);

    // ---- Ordinary junctions (TurnClassification.cpp)
    int32_t ClassifyJunction(TJunction& aJunction);
    // The route's turn from node i's road to node j's, measured through the
    // junction's inside when its nodes lie apart.
    int32_t MeasureTurnAngle(int32_t aI, int32_t aJ);
    // The turn from heading aIn to heading aOut through the points a then b.
    static int32_t CompoundTurnAngle(const TPoint& aB, const TPoint& aA, int32_t aOut, int32_t aIn);
    // The direction against which the route's turn is judged (the main
    // road's continuation, or the arrival heading); every arm's relative
    // angle measured again against it, and the route's angle with them: 0,
    // -4 or -9000.
    int32_t FindReferenceDirection(int32_t& aNamed, TJunctionArm* aArms, int32_t aCount, int32_t aI, int32_t& aAngle,
                                   int32_t aUnfollowed);

    // ---- Arm checks (ArmChecks.cpp)
    int32_t FindSameClassContinuation(const TJunctionArm* aArms, int32_t aCount);
    int32_t NoStraighterNamedArm(TJunctionArm* aArms, int32_t aCount, int32_t aI);
    int32_t IsClearContinuation(TJunctionArm* aArms, int32_t aA, int32_t aCount, int32_t aSameClass, int32_t aNamed);
    int32_t IsDistinctTurn(TJunctionArm* aArms, int32_t aCount, int32_t aFlags, int32_t aJ, int32_t aPedestrian);
    int32_t DropDuplicateArms(TJunctionArm* aArms, int32_t aCount);
    int32_t IsClearSideTurn(TJunctionArm* aArms, int32_t aCount, int32_t aAngle, int32_t aNamed, int32_t aI);
    int32_t JunctionInternalBearing(int32_t aJ, int32_t aI, int32_t* aBearing);
    static int32_t AngleToTurnCode(int32_t aAngle);
    int32_t ClassifyBetweenArms(TJunctionArm* aArms, int32_t aCount, int32_t aI, int32_t aNamed, int32_t& aCode);
    int32_t CameOffMotorwayRamp(int32_t aNode) const;
    int32_t LeftMotorwayByRamp(int32_t aNode) const;
    int32_t EntersRampToMotorway(int32_t aNode) const;
    int32_t AddStraightOrKeep(int32_t aCount, TJunctionArm* aArms, int32_t aStart, int32_t aEnd, const TRect& aArea,
                              int32_t aSameClass, int32_t aNamed, int32_t aPedestrian);
    int32_t OnlyLinkArmsBesides(TJunctionArm* aArms, int32_t aCount);
    static int32_t IsRoadEnd(const TJunctionArm* aArms, int32_t aCount);

    // ---- Forks, motorway junctions, divided roads (Forks.cpp)
    int32_t ClassifyMotorwayFork(TJunctionArm* aArms, int32_t aCount, int32_t aJ, int32_t aFork, int32_t aLeftHand);
    int32_t ClassifyRoadFork(int32_t aJ, int32_t aNamed, int32_t aFork, int32_t aLeftHand);
    int32_t ClassifyParallelFork(TJunctionArm* aArms, int32_t aCount, int32_t aI, int32_t aJ, int32_t aReference,
                                 int32_t aFork, int32_t aLeftHand);
    int32_t ClassifyNearFork(TJunctionArm* aArms, int32_t aCount, int32_t aJ, int32_t aNamed, int32_t aLeftHand);
    int32_t MapForkToCode(TJunctionArm* aArms, int32_t aCount, int32_t aI, int32_t aNamed, int32_t aKind,
                          int32_t aFork, int32_t aLeftHand);
    int32_t MeasureDividedRoadCrossing(int32_t aI, int32_t aJ);

    // ---- Roundabouts (Roundabouts.cpp)
    int32_t AddRoundaboutInstruction(const TRect& aArea, int32_t aStart, int32_t aEnd, TJunctionArm* aArms,
                                     int32_t aCount, int32_t aPedestrian, int32_t aLeftHand);
    int32_t AddPatchedRoundaboutInstruction(int32_t aStart, int32_t aEnd, TJunctionArm* aArms, int32_t aCount,
                                            const TRect& aArea, int32_t aPedestrian, int32_t aLeftHand);
    int32_t MeasureRoundabout(int32_t& aPairing, int32_t& aCircumference, int32_t aStart, int32_t aEnd,
                              const TJunctionArm* aArms);
    int32_t SmoothedLineHeading(const TLineRec& aLine, const TRect& aArea);
    int32_t SetRoundaboutDistances(TInstruction& aInstruction, int32_t aPedestrian);

    // ---- Route and map data the parts share
    const TRouteNodeInfo& Node(int32_t aIndex) const;
    int32_t NodeCount() const { return iNodeCount; }
    int32_t Form(int32_t aNode) const;
    int32_t Class(int32_t aNode) const;
    uint8_t ClassByte(int32_t aNode) const;
    uint8_t Flags(int32_t aNode) const;
    uint32_t LineFlags(int32_t aNode) const;
    int32_t StartHeading(int32_t aNode) const;
    int32_t EndHeading(int32_t aNode) const;
    int32_t Distance(int32_t aNode) const;
    TPoint Position(int32_t aNode) const;
    bool IsClosed(int32_t aNode) const;
    // The road text of node n (its road number and street name), "" none.
    std::string RoadText(int32_t aNode) const;
    bool HasRoadName(int32_t aNode) const;
    int32_t Region(int32_t aNode) const;
    // Names match / numbers match of two road texts (1, 0, -4).
    int32_t NamesMatch(const std::string& aA, const std::string& aB, int32_t aRegion);
    int32_t NumbersMatch(const std::string& aA, const std::string& aB, int32_t aRegion);
    int32_t NamesOrNumbersMatch(const std::string& aA, const std::string& aB, int32_t aRegion);
    // The street text of an arm's line; "" on a read failure.
    std::string ArmName(TJunctionArm& aArm);
    int32_t ArmNameId(TJunctionArm& aArm);
    uint32_t ArmLineFlags(TJunctionArm& aArm);
    // Whether the map's centre lies in Taiwan or China.
    bool IsTaiwanOrChinaMap() const;
    int32_t TravelMode() const { return iTravelMode; }
    CInstructionBuilder& Builder() { return iBuilder; }
    MGuidanceMap& Map() { return iMap; }
    CRouteBase& Route() { return iRoute; }
    TJunctionWorkspace& Workspace() { return iBuilder.Workspace(); }
    // The shape of the route's line from node aNode to aNode + 1, in route
    // order: 0, or -9000.
    int32_t RouteLineShape(int32_t aNode, std::vector<TPoint>& aOut);
    // The heading of a line at the node it was read at; KGuidanceNoHeading
    // when it cannot be measured.
    int32_t LineStartHeading(const TLineRec& aLine);
    // The lines at route node aNode (road class aMaxClass or below) that
    // lead to neither neighbouring route node, when the node has more than
    // two such lines in all: their number (0 at a node of two), or -9000.
    int32_t SideLines(int32_t aNode, TLineRec* aOut, int32_t aMaxClass = 10);
    // Whether the arrival road or the route's exit carries the line flag
    // that lets lines with it take part in the fork tests (0x400).
    bool CarriesForkTestFlag(TJunctionArm* aArms);
    // Reads the lines at a node, dropping those of road class above aMaxClass:
    // their number (at most aCapacity), or -9000.
    int32_t ReadLines(int32_t aNodeId, TLineRec* aOut, int32_t aCapacity, int32_t aMaxClass = 10);

private:
    CInstructionBuilder& iBuilder;
    CRouteBase& iRoute;
    MGuidanceMap& iMap;
    int32_t iNodeCount;
    int32_t iTravelMode;
};

// The part of a roundabout's circumference the route covers, in eighths
// (1 .. 8), as the exit's sector (0 straight on, 2 right, 4 back, 6 left)
// and back; the tables swap for a route against the roundabout's direction
// and between the driving sides. -1 outside the tables.
int32_t EighthsToSector(int32_t aEighths, int32_t aAgainst, int32_t aLeftHand);
int32_t SectorToEighths(int32_t aSector, int32_t aAgainst, int32_t aLeftHand);

// The far (ahead) form of a manoeuvre code, 255 when it has none.
uint8_t AheadPhrase(uint8_t aCode);
bool IsArrivalCode(uint8_t aCode);
