// Turn restrictions as the search meets them. A restriction word is read a
// nibble at a time: the low nibble names a line at the node (its index + 1);
// the next nibble says what follows: another line at the next node (1 to
// 0xD: the rest of the word waits on the new label), a penalty (0xE, 0xF) or
// the end of a prohibited sequence (0).
#pragma once
#include <cstdint>

struct TRestrictionOutcome {
    static constexpr int32_t KMaxWords = 32;
    bool iSkip = false;        // the turn is prohibited for this route type
    bool iUntracked = false;   // the new label must not be closed-tested
    int32_t iCost = 0;
    int32_t iTime = 0;
    int32_t iAttached = 0;
    // Only the first iAttached words are set: the outcome is made for every
    // line of every node the search expands, and zeroing the whole array
    // each time (a call under the address sanitizer) was most of its cost.
    int32_t iAttach[KMaxWords];
};

struct TRestrictionContext {
    int32_t iRouteType = 0;
    int32_t iShortest = 0;
    int32_t iEuropeMap = 1;
    int32_t iTimeDependent = 0;
};

// Applies the label's pending words to leaving over line aIndex.
void ApplyPendingRestrictions(const int32_t* aPending, int32_t aCount, int32_t aIndex,
                              const TRestrictionContext& aContext, TRestrictionOutcome& aOut);

// Whether a pending word prohibits leaving over line aIndex outright.
bool IsFinallyProhibited(const int32_t* aPending, int32_t aCount, int32_t aIndex);
