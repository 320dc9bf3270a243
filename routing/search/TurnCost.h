// The cost of turning from one line into the next at a junction: eight
// direction sectors weighted by the route settings, with rules for ramps,
// one-way pairs and split carriageways, mirrored for left-hand traffic, and
// the fixed charges for leaving a motorway and boarding a ferry.
#pragma once
#include <cstdint>

#include "foundation/stream/MapRecords.h"

struct TTurnCostParams {
    int32_t iForward = 0;
    int32_t iShortest = 0;
    int32_t iTruckEnergy = 0;
    int32_t iSpeedChangeScale = 128;
    int32_t iTimeDependent = 0;
    int32_t iHasTurnData = 1;  // 0: no turn is ever charged
    int32_t iMapKind3 = 0;     // no charge when either class is below 5
    int32_t iTurnUnit = 300;
    int32_t iSecondUnit = 500;
    int32_t iFerryBoarding = 60000;
    uint8_t iWeights[8] = {0, 3, 5, 8, 24, 6, 4, 2};
};

struct TTurnCost {
    int32_t iCost = 0;
    int32_t iTime = 0;  // the share that advances the label's clock
    int32_t iSector = 0;
    int32_t iLeftHand = 0;
    int32_t iEvaluated = 0;
    int32_t iRamp = 0;
};

// The lines at the node being expanded, as read from it.
struct TJunctionInfo {
    const TLineRec* iLines = nullptr;
    const uint32_t* iFlags = nullptr;  // flag words, corrections applied
    int32_t iCount = 0;
    int32_t iIncoming = -1;         // index of the line back to the node arrived from
    int32_t iIncomingSector = -1;   // its reverse sector, -1 when not found
    int32_t iOpenCount = 0;         // lines not closed both ways
    int32_t iOpenInDirection = 0;   // of those, open in the search direction
    int32_t iFormBelow4 = 0;        // of those, with form below 4
    int32_t iOpenAgainst = 0;       // lines open against the search direction
    int32_t iSpeedRecord = 0;       // of the label being expanded
};

// One candidate turn; "before" and "after" are in travel order.
struct TTurnPair {
    int32_t iOutgoing = -1;  // index at the junction
    int32_t iClassBefore = 0;
    int32_t iFormBefore = 0;
    int32_t iClassAfter = 0;
    int32_t iFormAfter = 0;
    uint32_t iFlagsIn = 0;
    uint32_t iFlagsOut = 0;
    int32_t iSpeedRecord = -1;  // of the outgoing line
};

// Evaluates a turn. aLeftHand: the node lies in a left-hand-traffic area.
// aTransition: the cost charged for the turn so far (restrictions).
// aUTurn: -1 on the first evaluation, the charge of a U-turn through short
// links on the second.
void EvaluateTurn(TTurnCost& aResult, const TTurnCostParams& aParams, const TJunctionInfo& aJunction,
                  const TTurnPair& aTurn, int32_t aLeftHand, int32_t aTransition, int32_t aUTurn);

// The truck-energy charge for changing speed through the turn.
int32_t SpeedChangeCost(const TTurnCostParams& aParams, const TJunctionInfo& aJunction, const TTurnPair& aTurn,
                        int32_t aSector);
