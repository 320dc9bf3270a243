#include "tools/mapwriter/TurnRestrictions.h"

#include <algorithm>
#include <map>

namespace mapwriter {

namespace {

using EOutcome = ERestrictionOutcome;

using TPath = std::vector<int32_t>;  // node numbers; consecutive nodes are joined by a line

// The node after aJoin along a way that ends at aJoin, or -1 when the way
// does not end there (or ends there at both ends: a ring gives no direction).
int32_t NextAfterEnd(const std::vector<int32_t>& aNodes, int32_t aJoin) {
    if (aNodes.size() < 2) return -1;
    const bool atFront = aNodes.front() == aJoin, atBack = aNodes.back() == aJoin;
    if (atFront == atBack) return -1;
    return atFront ? aNodes[1] : aNodes[aNodes.size() - 2];
}

// The index of the line to aTo in aNode's list, -1 when none.
int32_t IndexAt(const CLineLists& aLists, int32_t aNode, int32_t aTo) {
    const std::vector<TLineDesc>& list = aLists[size_t(aNode)];
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].iTo == aTo) return int32_t(i);
    return -1;
}

class TResolver {
public:
    TResolver(const TWayNodes& aWayNodes, std::span<const int32_t> aNodeOfPoint,
              const CLineLists& aLists)
        : iWayNodes(aWayNodes), iNodeOfPoint(aNodeOfPoint), iLists(aLists) {}

    // The nodes up to the last via node and the far nodes of the lines
    // barred there, or why the restriction cannot be stored.
    EOutcome Resolve(const TTurnRestrictionDesc& aR, TPath& aPrefix, std::vector<int32_t>& aBarred) const {
        if (!Prefix(aR, aPrefix)) return EOutcome::ENotJoined;
        const int32_t via = aPrefix.back();
        std::vector<int32_t> exits;
        for (int32_t way : aR.iToWays) {
            const int32_t next = NextAfterEnd(Nodes(way), via);
            if (next < 0) return EOutcome::ENotJoined;
            exits.push_back(next);
        }
        if (exits.empty()) return EOutcome::ENotJoined;
        if (!aR.iOnly) {
            aBarred = exits;
            return EOutcome::EKept;
        }
        // Every other line on which the via node can be left.
        for (const TLineDesc& line : iLists[size_t(via)]) {
            const bool drivable = (line.iClass & 0xF) <= 10 && (line.iFlags & 0x10) == 0;
            if (drivable && std::find(exits.begin(), exits.end(), line.iTo) == exits.end()) aBarred.push_back(line.iTo);
        }
        return EOutcome::EKept;
    }

    // The code of a barred path for a search walking against the traffic
    // (group 0): carried by its last line at that line's far node, naming
    // the lines back towards the start. For a search walking with the
    // traffic (group 1): carried by its first line at its own node, naming
    // the lines on towards the end. Both name the same lines.
    bool Code(const TPath& aPath, int32_t aGroup, std::vector<uint32_t>& aCode) const {
        const size_t m = aPath.size() - 1;  // lines
        if (m < 2 || m - 1 > size_t(KMaxCodeValues)) return false;
        if (aGroup == 0) {
            for (size_t i = m - 1; i >= 1; --i) {
                const int32_t index = IndexAt(iLists, aPath[i], aPath[i - 1]);
                if (index < 0 || index > KMaxCodedLineIndex) return false;
                aCode.push_back(uint32_t(index));
            }
            return IndexAt(iLists, aPath[m], aPath[m - 1]) >= 0;
        }
        for (size_t i = 1; i < m; ++i) {
            const int32_t index = IndexAt(iLists, aPath[i], aPath[i + 1]);
            if (index < 0 || index > KMaxCodedLineIndex) return false;
            aCode.push_back(uint32_t(index));
        }
        return IndexAt(iLists, aPath[0], aPath[1]) >= 0;
    }

private:
    const std::vector<int32_t>& Nodes(int32_t aWay) const {
        static const std::vector<int32_t> KNone;
        const auto it = iWayNodes.find(aWay);
        return it != iWayNodes.end() ? it->second : KNone;
    }

    // The nodes from the from-way's line into the junction up to the last via node.
    bool Prefix(const TTurnRestrictionDesc& aR, TPath& aOut) const {
        const std::vector<int32_t>& from = Nodes(aR.iFromWay);
        if (from.size() < 2) return false;
        int32_t join;
        if (aR.iViaWays.empty()) {
            if (aR.iViaPoint < 0 || size_t(aR.iViaPoint) >= iNodeOfPoint.size()) return false;
            join = iNodeOfPoint[size_t(aR.iViaPoint)];
        } else {
            // The end of the from-way that the first via way shares.
            const std::vector<int32_t>& first = Nodes(aR.iViaWays[0]);
            if (first.size() < 2) return false;
            auto isEndOfFirst = [&](int32_t aNode) { return aNode == first.front() || aNode == first.back(); };
            const bool front = isEndOfFirst(from.front()), back = isEndOfFirst(from.back());
            if (front == back) return false;
            join = front ? from.front() : from.back();
        }
        const int32_t before = NextAfterEnd(from, join);
        if (join < 0 || before < 0) return false;
        aOut = {before, join};
        for (int32_t way : aR.iViaWays) {
            const std::vector<int32_t>& nodes = Nodes(way);
            if (NextAfterEnd(nodes, aOut.back()) < 0) return false;
            if (nodes.front() == aOut.back()) aOut.insert(aOut.end(), nodes.begin() + 1, nodes.end());
            else aOut.insert(aOut.end(), nodes.rbegin() + 1, nodes.rend());
        }
        return true;
    }

    const TWayNodes& iWayNodes;
    std::span<const int32_t> iNodeOfPoint;
    const CLineLists& iLists;
};

} // namespace

void AddTurnRestrictions(const std::vector<TTurnRestrictionDesc>& aRestrictions, const TWayNodes& aWayNodes,
                         std::span<const int32_t> aNodeOfPoint, CLineLists& aLists,
                         TMapBuildStats& aStats, std::vector<TRestrictionResult>& aResults) {
    const TResolver resolver(aWayNodes, aNodeOfPoint, aLists);
    aResults.clear();
    // Codes per node and group: a reader keeps fewer than 32 of a group.
    std::vector<int32_t> codesAt[2] = {std::vector<int32_t>(aLists.size(), 0), std::vector<int32_t>(aLists.size(), 0)};
    for (const TTurnRestrictionDesc& r : aRestrictions) {
        ++aStats.iRestrictions;
        TPath prefix;
        std::vector<int32_t> exits;
        EOutcome outcome = resolver.Resolve(r, prefix, exits);
        // Codes by group and carrying record (node, index); a code met twice
        // is stored once.
        std::map<std::pair<int32_t, int32_t>, std::vector<std::vector<uint32_t>>> adds[2];
        for (int32_t exit : exits) {
            if (outcome != EOutcome::EKept) break;
            TPath path = prefix;
            path.push_back(exit);
            for (int32_t group = 0; group < 2 && outcome == EOutcome::EKept; ++group) {
                std::vector<uint32_t> code;
                if (!resolver.Code(path, group, code)) {
                    outcome = EOutcome::ETooLong;
                    break;
                }
                const int32_t node = group == 0 ? path.back() : path.front();
                const int32_t index = IndexAt(aLists, node, group == 0 ? path[path.size() - 2] : path[1]);
                const TLineDesc& rec = aLists[size_t(node)][size_t(index)];
                auto& pending = adds[group][{node, index}];
                const bool known = (size_t(group) < rec.iTurnGroups.size() &&
                                    std::find(rec.iTurnGroups[size_t(group)].begin(), rec.iTurnGroups[size_t(group)].end(),
                                              code) != rec.iTurnGroups[size_t(group)].end()) ||
                                   std::find(pending.begin(), pending.end(), code) != pending.end();
                if (!known) pending.push_back(code);
            }
        }
        if (outcome == EOutcome::EKept) {
            for (int32_t group = 0; group < 2; ++group) {
                std::map<int32_t, int32_t> perNode;
                for (const auto& [at, codes] : adds[group]) perNode[at.first] += int32_t(codes.size());
                for (const auto& [node, count] : perNode)
                    if (codesAt[group][size_t(node)] + count > KMaxCodesAtNode) outcome = EOutcome::ENodeFull;
            }
        }
        aResults.emplace_back();
        aResults.back().iOutcome = outcome;
        switch (outcome) {
        case EOutcome::ENotJoined: ++aStats.iRestrictionsNotJoined; continue;
        case EOutcome::ETooLong: ++aStats.iRestrictionsTooLong; continue;
        case EOutcome::ENodeFull: ++aStats.iRestrictionsNodeFull; continue;
        case EOutcome::EKept: break;
        }
        ++aStats.iRestrictionsKept;
        aResults.back().iPath = prefix;
        aResults.back().iBarred = exits;
        for (int32_t group = 0; group < 2; ++group) {
            for (auto& [at, codes] : adds[group]) {
                TLineDesc& rec = aLists[size_t(at.first)][size_t(at.second)];
                if (rec.iTurnGroups.size() < 2) rec.iTurnGroups.resize(2);
                for (auto& code : codes) rec.iTurnGroups[size_t(group)].push_back(std::move(code));
                rec.iFlags |= 0x20;
                codesAt[group][size_t(at.first)] += int32_t(codes.size());
            }
        }
    }
}

} // namespace mapwriter
