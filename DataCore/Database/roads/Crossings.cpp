// Crossings spread over several nodes: the nodes joined by short connector
// lines (link roads, the inner lines of a complex junction) count as one
// crossing, and the length of a connector chain decides what is short.
#include <algorithm>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/FastFlags.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/roads/RoadQueries.h"
#include "DataCore/Database/streets/Location.h"
#include "foundation/active/Errors.h"

namespace {

constexpr int32_t KMaxChainNodes = 64;  // nodes visited by one chain walk, both directions together

bool IsDrivable(const TLineRec& aLine) { return IsDrivableLine(aLine); }

bool Holds(const CRoadNodes& aList, TRoadID aRef) {
    for (int32_t i = 0; i < aList.Count(); ++i)
        if (aList[i] == aRef) return true;
    return false;
}

} // namespace

// Starts from the line's own length and walks outwards from each of its ends, adding connector
// lines as long as exactly one drivable line goes on. A line of 20 with a connector of 15 beyond
// one end and a fork at the other gives 35. A failed read returns KErrMapRead instead of a partial
// sum.
int32_t CData::GetConnectorChainLength(const TLineRec& aLine) {
    int32_t total = aLine.iLength;
    // Both directions share this list. On a ring the first walk reaches the other end of the line,
    // so the second finds its first node seen and does not start.
    int32_t visited[KMaxChainNodes];
    int32_t visitedCount = 0;
    auto seen = [&](int32_t aNode) { return std::find(visited, visited + visitedCount, aNode) != visited + visitedCount; };
    const int32_t ends[2][2] = {{aLine.iFrom, aLine.iTo}, {aLine.iTo, aLine.iFrom}};
    for (const auto& end : ends) {
        int32_t node = end[0], previous = end[1];
        while (!seen(node) && visitedCount < KMaxChainNodes) {
            visited[visitedCount++] = node;
            TNodeRec rec;
            if (!ReadNode(node, &rec)) return KErrMapRead;
            TLineRec lines[KMaxNodeLines];
            const int32_t n = ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
            if (n < 0) return KErrMapRead;
            int32_t onward = -1, others = 0;
            for (int32_t i = 0; i < n; ++i) {
                if (!IsDrivable(lines[i]) || lines[i].iTo == previous) continue;
                ++others;
                onward = i;
            }
            // None left is a dead end and two or more is a fork. Either ends this direction only;
            // the other end is still walked.
            if (others != 1) break;
            const int32_t connector = IsConnectorLine(lines[onward], 1);
            if (connector < 0) return KErrMapRead;
            if (!connector) break;
            total += lines[onward].iLength;
            previous = node;
            node = lines[onward].iTo;
        }
    }
    return total;
}

// Breadth-first search from the start node. Short connectors are followed to their far node, other
// drivable lines are recorded but not followed, so aLines receives the inner lines as well as the
// approaches. After an error aLines may be partly filled.
int32_t CData::CollectCrossingLines(int32_t aStartNode, TRect& aBounds, CRoadNodes& aLines) {
    aLines.Reset();
    TNodeRec start;
    if (!ReadNode(aStartNode, &start)) return KErrMapRead;
    aBounds = TRect(start.iX, start.iY, start.iX, start.iY);
    CFastFlags marked;
    if (marked.Init(std::max<uint32_t>(NodeCount(), 1), BlockPool(), nullptr, 1) != 0) return KErrNoMemory;
    if (!marked.Set(uint32_t(aStartNode))) return KErrNoMemory;
    CSimpleArray<int32_t> queue(16);
    if (queue.Append(aStartNode) != 0) return KErrNoMemory;
    // The queue grows while it is scanned. Nodes are marked when they are queued, not when they
    // are read, so none enters twice.
    for (int32_t next = 0; next < queue.Count(); ++next) {
        const int32_t node = queue[next];
        TNodeRec rec;
        if (!ReadNode(node, &rec)) return KErrMapRead;
        ExtendRect(aBounds, rec.iX, rec.iY);
        TLineRec lines[KMaxNodeLines];
        const int32_t n = ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
        if (n < 0) return KErrMapRead;
        for (int32_t i = 0; i < n; ++i) {
            const TLineRec& line = lines[i];
            if (!IsDrivable(line)) continue;
            const int32_t shortConnector = IsShortConnector(*this, line);
            if (shortConnector < 0) return KErrMapRead;
            const bool isShort = shortConnector != 0;
            const TRoadID ref = MakeRoadID(node, i);
            if (isShort && line.iTo >= 0 && marked.IsSet(uint32_t(line.iTo))) {
                // A line has a different reference at each end, so both are looked up. In a
                // triangle A, B, C, node A records A-B and A-C, B skips B-A but adds B-C, and C
                // adds nothing.
                const int32_t back = FindLineIndexAtNode(line.iTo, node);
                if (Holds(aLines, ref) || (back >= 0 && Holds(aLines, MakeRoadID(line.iTo, back)))) continue;
            } else if (isShort && line.iTo >= 0) {
                if (!marked.Set(uint32_t(line.iTo)) || queue.Append(line.iTo) != 0) return KErrNoMemory;
            }
            if (aLines.Append(ref) != 0) return KErrNoMemory;
        }
    }
    WidenEmptyRect(aBounds);
    return 0;
}
