// Route points and road lists on a drawn map, by letter.
#pragma once
#include <string>
#include <vector>

#include "DataCore/Database/records/Lines.h"
#include "routing/search/RouteFinder.h"
#include "tests/DataCore/FixtureMapSupport.h"

namespace test {

inline TSearchPoint AtNode(TFixtureMapData& aMap, char aLetter) {
    TSearchPoint p;
    p.iKind = TSearchPoint::KNode;
    p.iNode = aMap.NodeId(aLetter);
    const TNodeRec rec = aMap.Node(aLetter);
    p.iPoint = TPoint(rec.iX, rec.iY);
    return p;
}

// The middle of the line from one letter to the next, heading as given.
inline TSearchPoint OnLine(TFixtureMapData& aMap, char aFirst, char aSecond, int32_t aDirection) {
    TSearchPoint p;
    p.iKind = TSearchPoint::KOnLine;
    p.iFirst = aMap.NodeId(aFirst);
    p.iSecond = aMap.NodeId(aSecond);
    const TLineRec line = aMap.Line(aFirst, aSecond);
    p.iPart[0] = line.iLength / 2;
    p.iPart[1] = line.iLength - p.iPart[0];
    const TNodeRec a = aMap.Node(aFirst), b = aMap.Node(aSecond);
    p.iPoint = TPoint((a.iX + b.iX) / 2, (a.iY + b.iY) / 2);
    p.iDirection = aDirection;
    return p;
}

inline std::string Letters(TFixtureMapData& aMap, const TRoadID* aRoads, size_t aCount) {
    std::string out;
    for (size_t i = 0; i < aCount; ++i) {
        const int32_t node = int32_t(aRoads[i] & 0x0FFFFFFF);
        char letter = '?';
        for (const auto& [c, n] : aMap.Map().iNodes)
            if (n == node) letter = c;
        out += letter;
    }
    return out;
}

inline std::string Letters(TFixtureMapData& aMap, const std::vector<TRoadID>& aRoads) {
    return Letters(aMap, aRoads.data(), aRoads.size());
}

// The road list of the letters, in order.
inline std::vector<TRoadID> RoadsOf(TFixtureMapData& aMap, const std::string& aLetters) {
    std::vector<TRoadID> out;
    for (char c : aLetters) out.push_back(MakeRoadID(aMap.NodeId(c), 15));
    return out;
}

}  // namespace test
