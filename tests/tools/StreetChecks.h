// What every compiled map must show of its streets: each named street is
// walked end to end (its lines carry its name and hang together), a point
// taken anywhere along its roads resolves back to it, and each house number
// the map holds is found on its street near the house it came from.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/names/Names.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/streets/HouseNumberRanges.h"
#include "DataCore/Database/streets/Location.h"
#include "DataCore/Database/streets/RoadFinder.h"
#include "foundation/geometry/MapDistance.h"
#include "tests/DataCore/MapTestSupport.h"

namespace test {

// A line of the map, keyed by its two nodes (higher first).
using TStreetLineKey = std::pair<int32_t, int32_t>;

struct TStreetLine {
    int32_t iNode = 0, iIndex = 0;  // where it is stored: its higher node
    int32_t iOther = 0;
    int32_t iNameId = -1;
    uint8_t iClass = 0;
    uint16_t iLength = 0;
};

inline std::map<TStreetLineKey, TStreetLine> StreetLines(CData& aData) {
    std::map<TStreetLineKey, TStreetLine> lines;
    for (int32_t n = 0; n < int32_t(aData.NodeCount()); ++n) {
        TNodeRec node;
        if (!aData.ReadNode(n, &node)) continue;
        TLineRec records[KMaxNodeLines];
        const int32_t count = aData.ReadNodeLines(node, ELineReadPlain, records, KMaxNodeLines);
        for (int32_t i = 0; i < count; ++i) {
            if (records[i].iFrom < records[i].iTo) continue;
            TStreetLine line;
            line.iNode = n;
            line.iIndex = i;
            line.iOther = records[i].iTo;
            line.iNameId = aData.GetLineNameId(records[i]);
            line.iClass = records[i].iClass;
            line.iLength = records[i].iLength;
            lines[{n, records[i].iTo}] = line;
        }
    }
    return lines;
}

inline TLineRec ReadStreetLine(CData& aData, const TStreetLine& aLine) {
    TNodeRec node;
    TLineRec record;
    EXPECT_NE(aData.ReadNode(aLine.iNode, &node), nullptr);
    EXPECT_GE(aData.ReadNodeLineAt(node, aLine.iIndex, &record, ELineReadPlain), 0);
    return record;
}

// Whether two name ids have a name in common (members of name groups).
inline bool ShareAName(CData& aData, int32_t aA, int32_t aB) {
    auto names = [&](int32_t aId) {
        std::set<int32_t> out{aId};
        if (aId >= 0 && aData.IsNameGroup(aId)) {
            CSimpleArray<TNameID> members;
            aData.ListNameGroup(aId, members);
            for (const TNameID& m : members) out.insert(m.iName);
        }
        return out;
    };
    const std::set<int32_t> a = names(aA), b = names(aB);
    for (int32_t id : a)
        if (id >= 0 && b.count(id)) return true;
    return false;
}

// Each named street walked from one of its lines: the collected lines must
// be every line of that name reachable over lines of that name, carry the
// name (or be a roundabout's or a ferry's connection), and hang together.
// Returns the streets as their lines, for the checks below.
inline std::vector<std::vector<TStreetLineKey>> CheckStreetsWalked(CData& aData) {
    const std::map<TStreetLineKey, TStreetLine> lines = StreetLines(aData);
    std::map<int32_t, std::vector<TStreetLineKey>> atNode;
    for (const auto& [key, line] : lines) {
        atNode[key.first].push_back(key);
        atNode[key.second].push_back(key);
    }
    std::set<TStreetLineKey> walked;
    std::vector<std::vector<TStreetLineKey>> streets;
    int32_t extraLines = 0;
    for (const auto& [key, line] : lines) {
        if (line.iNameId < 0 || walked.count(key)) continue;
        SCOPED_TRACE("street of the line " + std::to_string(key.first) + "-" + std::to_string(key.second));
        TLineRec record = ReadStreetLine(aData, line);
        CRoadNodes roads;
        TRect bounds;
        EXPECT_EQ(aData.CollectStreet(record, nullptr, &roads, &bounds, KWalkConnectors | KWalkLineMode), 0);
        std::set<TStreetLineKey> collected;
        for (int32_t i = 0; i < roads.Count(); ++i) {
            const int32_t node = int32_t(roads[i] & 0x0FFFFFFF), index = int32_t(roads[i] >> 28);
            if (index == 15) continue;
            TNodeRec rec;
            TLineRec l;
            EXPECT_NE(aData.ReadNode(node, &rec), nullptr);
            EXPECT_GE(aData.ReadNodeLineAt(rec, index, &l, ELineReadPlain), 0);
            EXPECT_GE(l.iFrom, l.iTo) << "a line listed from its lower end";
            EXPECT_TRUE(collected.insert({l.iFrom, l.iTo}).second) << "a line listed twice";
            EXPECT_TRUE(bounds.left <= rec.iX && rec.iX <= bounds.right && bounds.top <= rec.iY && rec.iY <= bounds.bottom);
        }
        // Independently: every line of the name reachable over lines of the name.
        std::set<TStreetLineKey> sameName{key};
        std::vector<int32_t> queue{key.first, key.second};
        std::set<int32_t> seenNodes{key.first, key.second};
        while (!queue.empty()) {
            const int32_t node = queue.back();
            queue.pop_back();
            for (const TStreetLineKey& k : atNode[node]) {
                if (lines.at(k).iNameId != line.iNameId || !sameName.insert(k).second) continue;
                for (int32_t end : {k.first, k.second})
                    if (seenNodes.insert(end).second) queue.push_back(end);
            }
        }
        for (const TStreetLineKey& k : sameName)
            EXPECT_TRUE(collected.count(k)) << "line " << k.first << "-" << k.second << " of the name not collected";
        // The others join the street's lines as roundabouts, ferries and
        // other minor lines, or share a name of its name group.
        for (const TStreetLineKey& k : collected) {
            const TStreetLine& other = lines.at(k);
            if (other.iNameId == line.iNameId) continue;
            ++extraLines;
            const bool connector = (other.iClass >> 4) == 3;
            const bool minor = (other.iClass & 0xF) > 8;
            EXPECT_TRUE(connector || minor || ShareAName(aData, other.iNameId, line.iNameId))
                << "line " << k.first << "-" << k.second << " of class byte " << int(other.iClass);
        }
        // One piece: every line reaches the start over collected lines.
        std::set<int32_t> reached{key.first, key.second};
        for (bool grew = true; grew;) {
            grew = false;
            for (const TStreetLineKey& k : collected)
                if ((reached.count(k.first) != 0) != (reached.count(k.second) != 0)) {
                    reached.insert(k.first);
                    reached.insert(k.second);
                    grew = true;
                }
        }
        for (const TStreetLineKey& k : collected) EXPECT_TRUE(reached.count(k.first)) << "a line apart from the street";
        walked.insert(sameName.begin(), sameName.end());
        streets.emplace_back(collected.begin(), collected.end());
    }
    std::cout << "[ streets  ] " << streets.size() << " named streets walked, " << walked.size()
              << " named lines, " << extraLines << " roundabout or other lines joined to them\n";
    EXPECT_GT(streets.size(), 10u);
    return streets;
}

// Points at random places along the lines of each street (on them and up to
// 2 m beside them, away from the ends) snap back to a line of that street.
inline void CheckSnapsBackToTheirStreet(CData& aData, const std::vector<std::vector<TStreetLineKey>>& aStreets) {
    std::mt19937 random(28);
    int32_t tried = 0, back = 0;
    for (const std::vector<TStreetLineKey>& street : aStreets) {
        TNodeRec high, low;
        const TStreetLineKey& key = street[random() % street.size()];
        if (!aData.ReadNode(key.first, &high) || !aData.ReadNode(key.second, &low)) continue;
        TLineRec line;
        ASSERT_GE(aData.ReadLineToNode(&line, high, low.iId, ELineReadPlain), 0);
        const int32_t name = aData.GetLineNameId(line);
        if (name < 0 || line.iLength < 20) continue;
        const int32_t along = 8 + int32_t(random() % uint32_t(line.iLength - 15));
        TPoint p;
        ASSERT_GE(aData.PointAlongLine(&p, high, low, along, nullptr, nullptr, -1), 0);
        p.y += int32_t(random() % 3) - 1;
        TLocation location;
        ASSERT_EQ(aData.SnapLocationToRoad(location, p, 7, nullptr, 0, 0), 1);
        ++tried;
        SCOPED_TRACE("a point " + std::to_string(along) + " m along the line " + std::to_string(key.first) + "-" +
                     std::to_string(key.second));
        // Where another road runs through the same point, either may be taken:
        // the location then lies on that road at the point.
        bool onStreet = false;
        if (location.IsOnLine()) {
            TLineRec at = location.iLine;
            onStreet = aData.GetLineNameId(at) == name;
            EXPECT_LE(MapDistance(p, location.iPoint), 3);
        } else if (location.iKind == ELocationNode) {
            TLineRec records[KMaxNodeLines];
            const int32_t n = aData.ReadNodeLines(location.iNode, ELineReadPlain, records, KMaxNodeLines);
            for (int32_t i = 0; i < n; ++i) onStreet |= aData.GetLineNameId(records[i]) == name;
        }
        EXPECT_EQ(aData.IsLocationOnMap(location), 1);
        if (!onStreet) {
            // Only where another line passes as near as this one.
            TLineRec nearest;
            ASSERT_EQ(aData.FindNearestLineAt(p, &nearest, nullptr, nullptr, 0, 0), 1);
            EXPECT_LE(aData.DistanceToLine(p, nearest), aData.DistanceToLine(p, line))
                << "the point went to another road";
        }
        back += onStreet;
    }
    std::cout << "[ streets  ] " << tried << " points along streets snapped, " << back << " back to their street\n";
    EXPECT_GE(back, tried * 95 / 100);
}

// A house number of the source data: its place (map units) and street.
struct THouse {
    double iX = 0, iY = 0;
    std::string iNumber;
    TRoadID iLine = KNoRoad;  // the line of its street nearest to it, where the map holds its number
};

// Each house number the map holds is found exactly on its street, on the
// line that holds it, within aMetres of the house. A number is placed 10 m
// beside its line, and a house further than aMetres from every line of its
// street may lie beyond that: its number must lie within aMetres of the
// street's point nearest to the house.
inline void CheckHouseNumbersOnStreets(CData& aData, const std::vector<THouse>& aHouses, int32_t aMetres) {
    int32_t found = 0, near = 0, farthest = 0, offStreet = 0;
    for (const THouse& house : aHouses) {
        SCOPED_TRACE("house " + house.iNumber);
        const TPoint at(int32_t(house.iX), int32_t(house.iY));
        TLocation location;
        ASSERT_EQ(aData.SetLocationOnRoad(location, at, 1, &house.iLine, 0), 0);
        ASSERT_EQ(location.iKind, ELocationOnLine);
        const TPoint foot = location.iPoint;  // where the house meets its street
        location.iHouseNumber.iText.CopyZ(house.iNumber.c_str());
        THouseNumber below, above;
        const int32_t result = aData.FindHouseNumberOnStreet(location, below, above, 0);
        EXPECT_EQ(result, 2);
        if (result != 2) continue;
        ++found;
        EXPECT_EQ(Utf8(below.iText), house.iNumber);
        EXPECT_EQ(below.iLine, house.iLine) << "found on another line of the street";
        const int32_t d = MapDistance(below.iPosition, at);
        farthest = std::max(farthest, d);
        near += d <= aMetres;
        if (MapDistance(foot, at) <= aMetres) {
            EXPECT_LE(d, aMetres) << "the number lies away from its house";
        } else {
            ++offStreet;
            EXPECT_LE(MapDistance(below.iPosition, foot), aMetres) << "the number lies away from its house's street point";
        }
    }
    std::cout << "[ houses   ] " << aHouses.size() << " house numbers of the map looked up on their streets, "
              << found << " found on their lines, " << near << " placed within " << aMetres
              << " m of the house (farthest " << farthest << " m); " << offStreet << " houses lie more than "
              << aMetres << " m from their street\n";
    EXPECT_EQ(found, int32_t(aHouses.size()));
}

} // namespace test
