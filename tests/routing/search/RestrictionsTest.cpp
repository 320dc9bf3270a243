/*
 * Runs a table of pending restriction words through ApplyPendingRestrictions, one line and route
 * setting at a time, and holds IsFinallyProhibited to the same rows.
 */
#include <gtest/gtest.h>

#include <vector>

#include "routing/search/Restrictions.h"

namespace {

// Pending words at a node, and what leaving over a line makes of them.
TEST(Restrictions, PendingWordsByLineAndRouteType) {
    // iIndex counts lines from 0, while the lowest hex digit of a word counts them from 1: 0x03
    // bars index 2.
    struct TCase {
        const char* iWhat;
        std::vector<int32_t> iPending;
        int32_t iIndex, iRouteType, iShortest, iEurope, iTimeDependent;
        bool iSkip, iUntracked;
        int32_t iCost, iTime;
        std::vector<int32_t> iAttach;
    };
    // A word whose lowest digit matches is shifted down one digit: at index 2, 0x253 leaves 0x25
    // to attach, while 0x11 names index 0 and is dropped. A remaining E or F is a charge, not a
    // further line.
    const std::vector<TCase> cases = {
        {"prohibited for cars", {0x03}, 2, 0, 0, 1, 0, true, false, 0, 0, {}},
        {"prohibited, walking charges", {0x03}, 2, 4, 0, 1, 0, false, true, 3000, 0, {}},
        {"another line is free", {0x03}, 1, 0, 0, 1, 0, false, false, 0, 0, {}},
        {"sequence goes on", {0x253}, 2, 0, 0, 1, 0, false, true, 0, 0, {0x25}},
        {"two words wait", {0x253, 0x0413, 0x11}, 2, 0, 0, 1, 0, false, true, 0, 0, {0x25, 0x41}},
        {"penalty, Europe map: no cost", {0xE3}, 2, 0, 0, 1, 0, false, true, 0, 0, {}},
        {"penalty, Europe map, by clock", {0xF3}, 2, 0, 0, 1, 1, false, true, 0, 5000, {}},
        {"penalty elsewhere", {0xE3}, 2, 0, 0, 0, 0, false, true, 2000, 0, {}},
        {"heavy penalty elsewhere", {0xF3}, 2, 0, 0, 0, 0, false, true, 5000, 0, {}},
        {"penalty in metres", {0xF3}, 2, 1, 1, 0, 0, false, true, 500, 0, {}},
    };
    for (const TCase& c : cases) {
        TRestrictionContext ctx;
        ctx.iRouteType = c.iRouteType;
        ctx.iShortest = c.iShortest;
        ctx.iEuropeMap = c.iEurope;
        ctx.iTimeDependent = c.iTimeDependent;
        TRestrictionOutcome out;
        ApplyPendingRestrictions(c.iPending.data(), static_cast<int32_t>(c.iPending.size()), c.iIndex, ctx, out);
        EXPECT_EQ(out.iSkip, c.iSkip) << c.iWhat;
        EXPECT_EQ(out.iUntracked, c.iUntracked) << c.iWhat;
        EXPECT_EQ(out.iCost, c.iCost) << c.iWhat;
        EXPECT_EQ(out.iTime, c.iTime) << c.iWhat;
        // Compared in order, so the attached words must keep the sequence of the pending ones.
        EXPECT_EQ(std::vector<int32_t>(out.iAttach, out.iAttach + out.iAttached), c.iAttach) << c.iWhat;
        // This call gets no route type, so it still reports the ban in the walking row, where the
        // outcome charges 3000 instead of skipping.
        EXPECT_EQ(IsFinallyProhibited(c.iPending.data(), static_cast<int32_t>(c.iPending.size()), c.iIndex),
                  c.iSkip || c.iRouteType == 4)
            << c.iWhat;
    }
}

}  // namespace
