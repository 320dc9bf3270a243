/*
 * Prices one turn at a junction. The angle between the two lines gives one of eight sectors, the
 * sector gives a weight, and weight times unit gives a charge that the forms of both lines then
 * halve, double, replace or lift to a floor. EvaluateTurn leads through these steps, and
 * SpeedChangeCost adds its share in truck-energy mode. Nothing is kept between calls. The fixed
 * charges for motorway and ferry come last and apply even when the sector part is skipped.
 */
#include "routing/search/TurnCost.h"

#include <algorithm>

#include "routing/search/RouteFinderCommon.h"

namespace {

constexpr uint32_t KDirection = 0x18;
constexpr uint32_t KNoBackward = 0x08;
constexpr uint32_t KNoForward = 0x10;
constexpr int32_t KLeaveMotorwayCost = 2000;

bool OpenAgainst(const TTurnCostParams& aParams, uint32_t aFlags) {
    return (aFlags & (aParams.iForward ? KNoBackward : KNoForward)) == 0;
}

// Each word must hold exactly one direction bit, and the two must be opposite: searching forward,
// 0x08 out and 0x10 in. A word with both bits or neither fails.
bool IsOneWayPair(const TTurnCostParams& aParams, const TTurnPair& aTurn) {
    const uint32_t out = aTurn.iFlagsOut & KDirection;
    const uint32_t in = aTurn.iFlagsIn & KDirection;
    return aParams.iForward ? (out == KNoBackward && in == KNoForward) : (out == KNoForward && in == KNoBackward);
}

// A one-way pair at a junction of three lines whose third line is one-way
// too: the two halves of a divided road meeting a side road.
bool IsSplitCarriageway(const TJunctionInfo& aJunction, const TTurnPair& aTurn, bool aOneWayPair) {
    if (!aOneWayPair || aJunction.iCount != 3 || aTurn.iFormBefore == 3 || aTurn.iFormAfter == 3) return false;
    for (int32_t k = 0; k < 3; ++k) {
        if (k == aJunction.iIncoming || k == aTurn.iOutgoing) continue;
        return (aJunction.iFlags[k] & KDirection) != 0;
    }
    return false;
}

int32_t SectorWeight(const TTurnCostParams& aParams, const TJunctionInfo& aJunction, const TTurnPair& aTurn,
                     int32_t aSector, bool aOneWayPair, bool aSplit) {
    switch (aSector) {
        case 0:
            if (aParams.iShortest) return aParams.iWeights[0];
            // Outside shortest mode the weight for going straight on counts only between two lines
            // of form 0. Other forms pay one unit when more than three lines are open, otherwise
            // nothing.
            if (aTurn.iFormBefore != 0 || aTurn.iFormAfter != 0) return aJunction.iOpenCount > 3 ? 1 : 0;
            return aParams.iWeights[0];
        case 1:
            if (aSplit) return 0;
            return aOneWayPair ? 2 : aParams.iWeights[1];
        case 7:
            return aSplit ? 0 : aParams.iWeights[7];
        default:
            return aParams.iWeights[aSector];
    }
}

}  // namespace

int32_t SpeedChangeCost(const TTurnCostParams& aParams, const TJunctionInfo& aJunction, const TTurnPair& aTurn,
                        int32_t aSector) {
    const int32_t c = aTurn.iSpeedRecord;
    const int32_t d = aJunction.iSpeedRecord;
    if (c < 0) return 0;
    static const int32_t KTurnFactor[5] = {89, 114, 127, 120, 101};
    static const int32_t KStraightFactor[9] = {120, 114, 101, 89, 63, 38, 26, 13, 7};
    int32_t b = 0;
    if (aSector >= 2 && aSector <= 6) {
        b = KTurnFactor[aSector - 2];
    } else {
        int32_t others = 0;
        int32_t smallest = 128;
        for (int32_t k = 0; k < aJunction.iCount; ++k) {
            if (k == aJunction.iIncoming || k == aTurn.iOutgoing) continue;
            if (!OpenAgainst(aParams, aJunction.iFlags[k])) continue;
            ++others;
            smallest = std::min(smallest, aJunction.iLines[k].iClass & 0xF);
        }
        const bool plain = aTurn.iClassBefore == 0 || aTurn.iClassAfter == 0 || aTurn.iFormBefore == 0 ||
                           aTurn.iFormAfter == 0;
        if (others > 1 && !plain) {
            // With two or more others, smallest is at most 15 here. A lower crossing class raises
            // the factor: 3 against a class before of 5 gives m = 2 and factor 101, while 7
            // against 5 gives m = 6 and 26.
            const int32_t m = smallest + 4 - aTurn.iClassBefore;
            b = m < 0 ? 120 : KStraightFactor[std::min(m, 8)];
        }
    }
    // Speeding up pays the difference of the squares plus the part lost in the turn, in 128ths.
    // From 50 to 80 in sector 4: 30 * 130 = 3900 plus 2500 * 127 / 128 = 2480 makes 6380, which
    // scale 128 halves to 3190.
    const int32_t raw = d < c ? (c - d) * (c + d) + ((d * d * b) >> 7) : (c * c * b) >> 7;
    return (aParams.iSpeedChangeScale * raw) >> 8;
}

void EvaluateTurn(TTurnCost& aResult, const TTurnCostParams& aParams, const TJunctionInfo& aJunction,
                  const TTurnPair& aTurn, int32_t aLeftHand, int32_t aTransition, int32_t aUTurn) {
    ResetRecord(aResult);
    const bool incomingClosed = (aTurn.iFlagsIn & KDirection) == KDirection;
    if (aParams.iHasTurnData && !incomingClosed && aJunction.iIncomingSector >= 0 && aParams.iTurnUnit != 0 &&
        !(aParams.iMapKind3 && (aTurn.iClassBefore < 5 || aTurn.iClassAfter < 5)) && aTurn.iClassBefore < 9 &&
        aTurn.iClassAfter < 9) {
        const int32_t fb = aTurn.iFormBefore;
        const int32_t fa = aTurn.iFormAfter;
        aResult.iEvaluated = 1;
        // The incoming sector is already reversed, so equal sectors mean straight on, and the mask
        // wraps negatives: 1 - 7 = -6 becomes 2.
        int32_t sector = (aJunction.iIncomingSector - aJunction.iLines[aTurn.iOutgoing].iSector) & 7;
        aResult.iLeftHand = (sector != 0 && aLeftHand) ? 1 : 0;
        const bool pair = IsOneWayPair(aParams, aTurn);
        const bool split = IsSplitCarriageway(aJunction, aTurn, pair);
        // Forward in left-hand traffic, or backward in right-hand traffic, the sides swap and 2
        // becomes 6. The comparison needs iForward to be exactly 0 or 1.
        if (aParams.iForward == aResult.iLeftHand) sector = (-sector) & 7;
        aResult.iSector = sector;
        const int32_t w = SectorWeight(aParams, aJunction, aTurn, sector, pair, split);
        const int32_t u = sector == 4 ? aParams.iSecondUnit : aParams.iTurnUnit;
        int32_t f = 0;
        if (!(fb == 0 && fa == 0 && aJunction.iOpenAgainst == 1)) {
            f = u * w;
            if (fb == 3 && fa != 3) {
                f >>= 1;
            } else if (f != 0 && (fb > 3 || fa > 3) && fb != fa) {
                if (pair) {
                    aResult.iRamp = 1;
                    // The first evaluation replaces the weighted charge in sectors 1, 2, 6 and 7;
                    // the second keeps it and adds the U-turn charge.
                    if (aUTurn < 0) {
                        if (sector == 1 || sector == 7)
                            f = (fb < 4 || fa < 4) ? aParams.iTurnUnit / 2 : 0;
                        else if (sector == 2 || sector == 6)
                            f = aParams.iTurnUnit;
                    } else {
                        f += aUTurn;
                    }
                } else if (sector == 0 || sector == 7) {
                    f /= 4;
                } else if (sector == 6) {
                    f /= 2;
                } else if ((sector == 1 || sector == 2) && fb > 2 && fa < 3) {
                    f /= 2;
                } else if ((sector == 3 || sector == 4) && aTransition == 0 && fa > 2 && fb < 3) {
                    f *= 2;
                }
            }
        }
        // The junction's floor holds even where the weight came to nothing.
        if ((fb < 4) == (fa < 4)) {
            if (aJunction.iFormBelow4 <= 2) {
                if (sector == 1 || sector == 7) f /= 2;
            } else if (aTurn.iClassBefore != 0 || aTurn.iClassAfter != 0) {
                f = std::max(f, aParams.iTurnUnit / 2);
            }
        } else {
            // With units of 300 and 500 the floor is 150, or 250 in sector 4.
            f = std::max(f, (sector == 4 ? aParams.iSecondUnit : aParams.iTurnUnit) / 2);
        }
        if (aParams.iTruckEnergy) f += SpeedChangeCost(aParams, aJunction, aTurn, sector);
        aResult.iCost += f;
        if (aParams.iTimeDependent) aResult.iTime += f;
    }
    // This goes into the cost alone, so the label's clock does not advance.
    if (aTurn.iFormBefore == 0 && aTurn.iFormAfter != 0) aResult.iCost += KLeaveMotorwayCost;
    // Charged on boarding only: going from one ferry line to the next adds nothing.
    if (aTurn.iClassAfter >= 9 && aTurn.iClassBefore <= 8) {
        aResult.iCost += aParams.iFerryBoarding;
        if (aParams.iTimeDependent) aResult.iTime += aParams.iFerryBoarding;
    }
}
