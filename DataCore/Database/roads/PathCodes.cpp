// Path codes: a run of lines through one or more crossings as a 32-bit word
// of 4-bit values, lowest first. Starting at a node, a value v of 1 to 13
// takes the line with index v - 1 there and moves on to its far node; 0, 14
// and 15 end the code.
#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/streets/Location.h"
#include "foundation/active/Errors.h"

namespace {

constexpr int32_t KCodeValues = 8;

// The line index a value selects, -1 when the value ends the code.
int32_t IndexOfValue(uint32_t aValue) { return aValue >= 1 && aValue <= 13 ? int32_t(aValue) - 1 : -1; }

bool EndsCode(uint32_t aRest) { return aRest == 0 || aRest == 14 || aRest == 15; }

} // namespace

// The node at the far end of the line aIndex of aNode: -9000 when the node
// or the line cannot be read (an index beyond the node's lines included).
static int32_t FarNodeOfIndex(CData& aData, int32_t aNode, int32_t aIndex) {
    const TRoadID ref = MakeRoadID(aNode, aIndex);
    const int32_t far = aData.GetRoadEndNode(&ref);
    return far < 0 ? KErrMapRead : far;
}

int32_t CData::ExpandPathCode(uint32_t aCode, TRoadID aFirst, CRoadNodes& aOut) {
    int32_t node = GetRoadEndNode(&aFirst);
    if (node < 0) return KErrMapRead;
    for (int32_t k = 0; k < KCodeValues; ++k, aCode >>= 4) {
        const int32_t index = IndexOfValue(aCode & 0xF);
        if (index < 0) break;
        const int32_t far = FarNodeOfIndex(*this, node, index);
        if (far < 0) return far;
        if (aOut.Append(MakeRoadID(node, index)) != 0) return KErrNoMemory;
        node = far;
    }
    return 0;
}

int32_t CData::ReversePathCode(uint32_t& aReversed, uint32_t aCode, TRoadID aFirst, TRoadID& aLast) {
    aReversed = 0;
    int32_t from = int32_t(aFirst & 0x0FFFFFFFu);
    int32_t node = GetRoadEndNode(&aFirst);
    if (node < 0) return KErrMapRead;
    for (int32_t k = 0; k < KCodeValues; ++k, aCode >>= 4) {
        const int32_t index = IndexOfValue(aCode & 0xF);
        if (index < 0) break;
        // The line just left, counted from its far end (this node).
        const int32_t back = FindLineIndexAtNode(node, from);
        if (back < 0) return KErrMapRead;
        aReversed = aReversed << 4 | uint32_t(back + 1);
        const int32_t far = FarNodeOfIndex(*this, node, index);
        if (far < 0) return far;
        from = node;
        node = far;
    }
    const int32_t last = FindLineIndexAtNode(node, from);
    if (last < 0) return KErrMapRead;
    aLast = MakeRoadID(node, last);
    return 0;
}

int32_t CData::GetPathCodeNodes(const int32_t aStartPair[2], uint32_t aCode, CSimpleArray<int32_t>& aOut) {
    aOut.Reset();
    aOut.Append(aStartPair[0]);
    aOut.Append(aStartPair[1]);
    int32_t node = aStartPair[1];
    for (int32_t k = 0; k < KCodeValues; ++k, aCode >>= 4) {
        const int32_t index = IndexOfValue(aCode & 0xF);
        if (index < 0) break;
        const int32_t far = FarNodeOfIndex(*this, node, index);
        if (far < 0) return far;
        aOut.Append(far);  // a failed append drops the node
        node = far;
    }
    return 0;
}

int32_t CData::RouteFollowsPathCode(int32_t aPosition, uint32_t aCode, const CRoadNodes& aRoute) {
    if (aPosition < 0 || aPosition >= aRoute.Count()) return 0;
    for (int32_t p = aPosition; p > 0; --p, aCode >>= 4) {
        const int32_t index = IndexOfValue(aCode & 0xF);
        if (index < 0) return 0;
        const int32_t node = int32_t(aRoute[p] & 0x0FFFFFFFu);
        const int32_t previous = int32_t(aRoute[p - 1] & 0x0FFFFFFFu);
        if (FarNodeOfIndex(*this, node, index) != previous) return 0;
        if (EndsCode(aCode >> 4)) return 1;
    }
    return 0;
}
