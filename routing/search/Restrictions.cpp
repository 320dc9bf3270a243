/*
 * Matches the pending restriction words of a label against one line at the node. Words naming
 * another line are ignored; a matching one is carried on, adds a penalty, or prohibits the turn.
 * The caller gets the sum of all matching words in one outcome.
 */
#include "routing/search/Restrictions.h"

namespace {
constexpr int32_t KLightPenalty = 2000;
constexpr int32_t KHeavyPenalty = 5000;
constexpr int32_t KShortestPenalty = 500;
constexpr int32_t KProhibitedCharge = 3000;  // walkers may take a prohibited turn
}  // namespace

bool IsFinallyProhibited(const int32_t* aPending, int32_t aCount, int32_t aIndex) {
    for (int32_t i = 0; i < aCount; ++i) {
        const uint32_t word = static_cast<uint32_t>(aPending[i]);
        // Word 0x03 prohibits index 2: low nibble 3 is the index + 1, and the next nibble is 0.
        // The route type plays no part here.
        if ((word & 0xF) == static_cast<uint32_t>(aIndex + 1) && ((word >> 4) & 0xF) == 0) return true;
    }
    return false;
}

void ApplyPendingRestrictions(const int32_t* aPending, int32_t aCount, int32_t aIndex,
                              const TRestrictionContext& aContext, TRestrictionOutcome& aOut) {
    aOut.iSkip = false;
    aOut.iUntracked = false;
    aOut.iCost = 0;
    aOut.iTime = 0;
    aOut.iAttached = 0;
    bool penalised = false;
    for (int32_t i = 0; i < aCount; ++i) {
        const uint32_t word = static_cast<uint32_t>(aPending[i]);
        if ((word & 0xF) != static_cast<uint32_t>(aIndex + 1)) continue;
        const uint32_t next = (word >> 4) & 0xF;
        if (next != 0 && next < 0xE) {
            // Dropping the low nibble makes the following line the one to match at the next node:
            // 0x52 matches index 1 and leaves 0x5, which names index 4.
            if (aOut.iAttached < TRestrictionOutcome::KMaxWords)
                aOut.iAttach[aOut.iAttached++] = static_cast<int32_t>(word >> 4);
        } else if (next != 0) {
            int32_t penalty = next == 0xE ? KLightPenalty : KHeavyPenalty;
            if (aContext.iShortest) penalty = KShortestPenalty;
            // On a Europe map the cost stays as it is, yet the label still counts as penalised.
            if (!aContext.iEuropeMap) aOut.iCost += penalty;
            if (aContext.iTimeDependent) aOut.iTime += penalty;
            penalised = true;
        } else if (aContext.iRouteType == 4) {
            aOut.iCost += KProhibitedCharge;
            if (aContext.iTimeDependent) aOut.iTime += KProhibitedCharge;
            penalised = true;
        } else {
            // The loop goes on, so cost and attached words may be filled in even when iSkip is
            // set.
            aOut.iSkip = true;
        }
    }
    aOut.iUntracked = aOut.iAttached > 0 || penalised;
}
