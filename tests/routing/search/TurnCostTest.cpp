#include <gtest/gtest.h>

#include <vector>

#include "routing/search/TurnCost.h"

namespace {

// A crossing of four two-way roads; the search arrives over line 0, which
// leaves the node to the south (sector 4), so it travels north (sector 0).
// Line 1 goes on north, line 2 leaves at sector 2 and line 3 at sector 6.
struct TCrossing {
    TLineRec iLines[4];
    uint32_t iFlags[4] = {};
    TJunctionInfo iJunction;

    TCrossing(int32_t aFormIn, int32_t aFormOut, int32_t aClassOut, int32_t aOut) {
        const uint8_t sectors[4] = {4, 0, 2, 6};
        for (int32_t k = 0; k < 4; ++k) {
            iLines[k].iSector = sectors[k];
            const int32_t form = k == 0 ? aFormIn : (k == aOut ? aFormOut : 2);
            const int32_t cls = k == aOut ? aClassOut : 3;
            iLines[k].iClass = static_cast<uint8_t>(cls | (form << 4));
        }
        iJunction.iLines = iLines;
        iJunction.iFlags = iFlags;
        iJunction.iCount = 4;
        iJunction.iIncoming = 0;
        iJunction.iIncomingSector = (iLines[0].iSector - 4) & 7;
        iJunction.iOpenCount = 4;
        iJunction.iOpenInDirection = 4;
        iJunction.iFormBelow4 = 0;
        for (const TLineRec& l : iLines) iJunction.iFormBelow4 += (l.iClass >> 4) < 4;
        iJunction.iOpenAgainst = 4;
    }
};

TEST(TurnCost, SectorsMirroringAndFixedCharges) {
    struct TCase {
        const char* iWhat;
        int32_t iForward, iLeftHand, iOut, iFormIn, iFormOut, iClassOut, iTurnData, iKind3;
        int32_t iCost;
        int32_t iOpenAgainst = 4;
    };
    // Turn unit 300, second unit 500, weights 0 3 5 8 24 6 4 2.
    const std::vector<TCase> cases = {
        {"straight on: weight 1 at a busy crossing", 1, 0, 1, 2, 2, 3, 1, 0, 300},
        {"right", 1, 0, 2, 2, 2, 3, 1, 0, 1200},
        {"left", 1, 0, 3, 2, 2, 3, 1, 0, 1500},
        {"U-turn: second unit", 1, 0, 0, 2, 2, 3, 1, 0, 12000},
        {"left-hand traffic: right is across", 1, 1, 2, 2, 2, 3, 1, 0, 1500},
        {"left-hand traffic: left", 1, 1, 3, 2, 2, 3, 1, 0, 1200},
        {"backward search mirrors", 0, 0, 2, 2, 2, 3, 1, 0, 1500},
        {"backward search, left-hand", 0, 1, 2, 2, 2, 3, 1, 0, 1200},
        {"off a form-3 road: halved", 1, 0, 3, 3, 2, 3, 1, 0, 750},
        {"onto a form-3 road: not halved", 1, 0, 3, 2, 3, 3, 1, 0, 1500},
        {"leaving a motorway", 1, 0, 1, 0, 2, 3, 1, 0, 300 + 2000},
        {"motorway onto a ramp", 1, 0, 3, 0, 5, 3, 1, 0, 1500 + 2000},
        {"motorway on, one line open against: floor only", 1, 0, 1, 0, 0, 3, 1, 0, 150, 1},
        {"boarding a ferry: no turn", 1, 0, 1, 2, 2, 9, 1, 0, 60000},
        {"no turn data: fixed charges only", 1, 0, 3, 0, 2, 3, 0, 0, 2000},
        {"kind-3 map, small classes", 1, 0, 3, 2, 2, 3, 1, 1, 0},
    };
    for (const TCase& c : cases) {
        TCrossing x(c.iFormIn, c.iFormOut, c.iClassOut, c.iOut);
        x.iJunction.iOpenAgainst = c.iOpenAgainst;
        TTurnCostParams p;
        p.iForward = c.iForward;
        p.iHasTurnData = c.iTurnData;
        p.iMapKind3 = c.iKind3;
        TTurnPair t;
        t.iOutgoing = c.iOut;
        const TLineRec& in = x.iLines[0];
        const TLineRec& out = x.iLines[c.iOut];
        const TLineRec& before = c.iForward ? in : out;
        const TLineRec& after = c.iForward ? out : in;
        t.iClassBefore = before.iClass & 0xF;
        t.iFormBefore = before.iClass >> 4;
        t.iClassAfter = after.iClass & 0xF;
        t.iFormAfter = after.iClass >> 4;
        TTurnCost r;
        EvaluateTurn(r, p, x.iJunction, t, c.iLeftHand, 0, -1);
        EXPECT_EQ(r.iCost, c.iCost) << c.iWhat;
        EXPECT_EQ(r.iTime, 0) << c.iWhat;  // speeds are not time-dependent
    }
}

// Split carriageway: the two one-way halves of a divided road meeting a
// one-way side road; bearing off at sector 1 weighs nothing there (only the
// junction's minimum of half a turn unit is due), while the same pair with a
// two-way side road weighs a fixed 2, whatever the settings' weights.
TEST(TurnCost, OneWayPairsAndSplitCarriageways) {
    TLineRec lines[3];
    uint32_t flags[3] = {0x10, 0x08, 0x08};  // in: arriving one-way; out: leaving one-way
    lines[0].iSector = 4;
    lines[1].iSector = 7;  // bearing off: sector (0 - 7) & 7 = 1
    lines[2].iSector = 2;
    for (TLineRec& l : lines) l.iClass = 0x23;
    TJunctionInfo j;
    j.iLines = lines;
    j.iFlags = flags;
    j.iCount = 3;
    j.iIncoming = 0;
    j.iIncomingSector = 0;
    j.iOpenCount = 3;
    j.iFormBelow4 = 3;
    j.iOpenAgainst = 2;
    TTurnCostParams p;
    p.iForward = 1;
    TTurnPair t{1, 3, 2, 3, 2, flags[0], flags[1], -1};
    TTurnCost r;
    EvaluateTurn(r, p, j, t, 0, 0, -1);
    EXPECT_EQ(r.iSector, 1);
    EXPECT_EQ(r.iCost, 150);
    flags[2] = 0;  // the side road is two-way: only a one-way pair
    EvaluateTurn(r, p, j, t, 0, 0, -1);
    EXPECT_EQ(r.iCost, 300 * 2);
    p.iWeights[2] = 9;
    EvaluateTurn(r, p, j, t, 0, 0, -1);
    EXPECT_EQ(r.iCost, 300 * 2);
}

}  // namespace
