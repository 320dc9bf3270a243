// Drawn junctions shared by the road-graph tests (crossing paths, picking,
// selections, road lists, roundabout candidates), and helpers that name the
// lines of a result by the letters of the drawing.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/streets/Location.h"
#include "tests/DataCore/FixtureMapSupport.h"

namespace test {

inline mapwriter::TFixtureOptions GridOf(int32_t aMetres) {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = aMetres;
    return options;
}

// A plain crossing of four streets and a T-junction, 100 m a grid step.
constexpr const char* KFourWayGrid = R"(
    n
    |
w---c---e
    |
    s

t---j---u
    |
    v
)";
constexpr const char* KFourWayWays =
    "nc residential name=North Street\n"
    "wc residential name=West Street\n"
    "ce residential name=East Street\n"
    "cs residential name=South Street\n"
    "tj residential name=Tee Street\n"
    "ju residential name=Tee Street\n"
    "jv residential name=Stem Street\n";

// One-way streets at a crossing: o leads out of it only, i into it only.
constexpr const char* KOneWayGrid = R"(
    o
    |
w---c---i
)";
constexpr const char* KOneWayWays =
    "wc residential name=West Street\n"
    "co residential oneway name=Out Street\n"
    "ic residential oneway name=In Street\n";

// A dual carriageway (Main Street, one-way each way, 30 m apart) crossed by
// Cross Road; the 30 m of Cross Road between the carriageways is the link of
// the complex crossing at a and b. 10 m a grid step.
constexpr const char* KComplexGrid = R"(
          n
          |
          |
          |
          |
w---------a---------e
          |
          |
x---------b---------y
          |
          |
          |
          |
          s
)";
constexpr const char* KComplexWays =
    "ea primary oneway name=Main Street\n"
    "aw primary oneway name=Main Street\n"
    "xb primary oneway name=Main Street\n"
    "by primary oneway name=Main Street\n"
    "na residential name=Cross Road\n"
    "ab residential name=Cross Road\n"
    "bs residential name=Cross Road\n";

// The letters of the drawing by node number.
inline std::map<int32_t, char> LettersOf(const TFixtureMapData& aMap) {
    std::map<int32_t, char> out;
    for (const auto& [letter, node] : aMap.Map().iNodes)
        if (node >= 0) out[node] = letter;
    return out;
}

// A line reference as the letters of its two ends, in its direction ("ab").
inline std::string RefLetters(TFixtureMapData& aMap, TRoadID aRef) {
    if (aRef == KNoRoad) return "-";
    const std::map<int32_t, char> letters = LettersOf(aMap);
    const int32_t node = int32_t(aRef & 0x0FFFFFFFu);
    std::string out(1, letters.count(node) ? letters.at(node) : '?');
    if ((aRef >> 28) == 15) return out;
    const int32_t far = aMap.Data().GetRoadEndNode(&aRef);
    out += far >= 0 && letters.count(far) ? letters.at(far) : '?';
    return out;
}

// The reference of the line from one letter's node to another's.
inline TRoadID RefOf(TFixtureMapData& aMap, char aFrom, char aTo) {
    return aMap.Data().MakeLineRef(aMap.NodeId(aFrom), aMap.NodeId(aTo));
}

// A location at the crossing aAt, approached from aFrom: what the crossing
// pickers hand to the crossing paths.
inline TLocation CrossingApproach(TFixtureMapData& aMap, char aFrom, char aAt) {
    TLocation location;
    location.iKind = ELocationOnLine;
    location.iNode = aMap.Node(aAt);
    location.iSecondNode = aMap.Node(aFrom);
    location.iPoint = TPoint(location.iNode.iX, location.iNode.iY);
    location.iLine = aMap.Line(aAt, aFrom);
    return location;
}

} // namespace test
