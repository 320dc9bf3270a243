// A map made of one road: the nodes of a route given node by node
// (TNodeChain), each joined to the one before and after by a straight line
// of the route node's class byte, and nothing else. The generator walks such
// a route reading real answers (every node a plain bend-free node of two
// lines), so that the building driver's slices and results can be told on
// routes of any length. What the whole map answers (regions, driving side,
// the kind of map) comes from a real map beside it.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/views/GuidanceMap.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/route/Route.h"

namespace test {

// Answers the generator's map questions from a route alone, treating each node's neighbours in the
// chain as the only roads there. Index turns a node id into a chain position, Line builds the
// record between two neighbouring positions, and the node, line, angle and shape readers rest on
// these two. Both the whole map and the route are held by reference, so they must outlive this
// object, and a later change to the route shows in the next answer. Nothing is cached, so calls
// may come in any order.
class TChainMap : public MGuidanceMap {
public:
    TChainMap(CData& aWhole, const CRouteBase& aChain) : iWhole(aWhole), iChain(aChain) {}

    // An id that is not on the route gives null and leaves aOut untouched. Otherwise the record is
    // reset first, so fields other than the id and position hold their defaults, not values from
    // an earlier read.
    TNodeRec* ReadNode(int32_t aId, TNodeRec* aOut) override {
        const int32_t k = Index(aId);
        if (k < 0) return nullptr;
        *aOut = TNodeRec();
        aOut->iId = aId;
        aOut->iX = iChain.Node(k).iX;
        aOut->iY = iChain.Node(k).iY;
        return aOut;
    }
    // The line back comes before the line ahead. An inner node thus has index 0 for back and 1 for
    // ahead, while the first node has its line ahead at index 0. With room for one line, an inner
    // node gives only the line back.
    int32_t ReadLinesAtNode(const TNodeRec& aNode, TLineRec* aOut, int32_t aCapacity) override {
        const int32_t k = Index(aNode.iId);
        if (k < 0) return KErrMapRead;
        int32_t n = 0;
        if (k > 0 && n < aCapacity) aOut[n++] = Line(k, k - 1);
        if (k + 1 < iChain.NodeCount() && n < aCapacity) aOut[n++] = Line(k, k + 1);
        return n;
    }
    // The index returned matches the order of ReadLinesAtNode, and two places are enough for it. 0
    // is a valid answer; -1 means aOther is not a neighbour, and a failed read passes its own
    // error on.
    int32_t FindLineIndexToNode(TLineRec* aOut, const TNodeRec& aNode, int32_t aOther) override {
        TLineRec lines[2];
        const int32_t n = ReadLinesAtNode(aNode, lines, 2);
        if (n < 0) return n;
        for (int32_t l = 0; l < n; ++l)
            if (lines[l].iTo == aOther) {
                if (aOut) *aOut = lines[l];
                return l;
            }
        return -1;
    }
    int32_t ReadRestrictionEntries(const TNodeRec&, int32_t, uint32_t*, int32_t) override { return 0; }
    int32_t ApplyLinePatch(TLineRec&) override { return 0; }
    uint32_t GetLineFlags(TLineRec& aLine) override { return aLine.iFlags; }
    int32_t GetLineNameId(TLineRec&) override { return -1; }
    int32_t IsConnectorLine(const TLineRec&) override { return 0; }
    int32_t IsShortLinkRoad(const TLineRec&) override { return 0; }
    int32_t RoadClassLimit(int32_t aClass) const override { return iWhole.RoadClassLimit(aClass); }
    // A straight line has one bearing, from A to B, at both ends. The road id is the low 28 bits
    // of A's id, so it depends on the direction: nodes 5 to 6 give 5, and 6 to 5 give 6.
    TRoadID GetLineEndAngles(const TNodeRec& aA, const TNodeRec& aB, int16_t* aAtA, int16_t* aAtB) override {
        const int32_t h = MapBearing(TPoint(aA.iX, aA.iY), TPoint(aB.iX, aB.iY));
        if (aAtA) *aAtA = int16_t(h);
        if (aAtB) *aAtB = int16_t(h);
        return TRoadID(uint32_t(aA.iId) & 0x0FFFFFFFu);
    }
    TRoadID GetLineHeadingAhead(const TNodeRec& aA, const TNodeRec& aB, int16_t* aHeading, int32_t) override {
        return GetLineEndAngles(aA, aB, aHeading, nullptr);
    }
    // Both ends are looked up again by id, so a line with an end off the route has no heading.
    int16_t GetLineStartAngle(const TLineRec& aLine, int32_t) override {
        TNodeRec a, b;
        if (!ReadNode(aLine.iFrom, &a) || !ReadNode(aLine.iTo, &b)) return KGuidanceNoHeading;
        return int16_t(MapBearing(TPoint(a.iX, a.iY), TPoint(b.iX, b.iY)));
    }
    // The caller owns the array and must hand it back to ReleaseShape, which matches this new[]
    // with delete[].
    int32_t ReadLineShape(const TNodeRec& aA, const TNodeRec& aB, TPoint** aOut) override {
        *aOut = new TPoint[2]{TPoint(aA.iX, aA.iY), TPoint(aB.iX, aB.iY)};
        return 2;
    }
    // On a failed read aOut is not set, so the result must be checked before the points are used
    // or released.
    int32_t GetShapeAlongLines(const TLineRec& aLine, int32_t, TPoint** aOut) override {
        TNodeRec a, b;
        if (!ReadNode(aLine.iFrom, &a) || !ReadNode(aLine.iTo, &b)) return KErrMapRead;
        return ReadLineShape(a, b, aOut);
    }
    void ReleaseShape(TPoint* aPoints) override { delete[] aPoints; }
    int32_t CompareLineShapes(const TLineRec&, const TPoint*, int32_t, const TLineRec&, const TPoint*, int32_t, int32_t,
                              int32_t*) override {
        return 0;
    }
    int32_t GetAngleBetweenLines(const TLineRec&, const TLineRec&, int32_t, int32_t*) override { return 0; }
    // The line's start node stands for the nearest point, so the distance grows towards the far
    // end even for a point lying on the line.
    int32_t NearestShapePoint(const TLineRec& aLine, const TPoint& aPoint, TPoint* aOut) override {
        TNodeRec a;
        if (!ReadNode(aLine.iFrom, &a)) return KErrMapRead;
        if (aOut) *aOut = TPoint(a.iX, a.iY);
        return MapDistance(aPoint, TPoint(a.iX, a.iY));
    }
    int32_t ProjectOnLineByIds(const TPoint& aPoint, int32_t aNodeA, int32_t, TPoint* aOut, int32_t* aSegment) override {
        TNodeRec a;
        if (!ReadNode(aNodeA, &a)) return KErrMapRead;
        if (aOut) *aOut = TPoint(a.iX, a.iY);
        if (aSegment) *aSegment = 0;
        return MapDistance(aPoint, TPoint(a.iX, a.iY));
    }
    int32_t GetRegionOfPoint(const TPoint& aPoint) const override { return iWhole.GetRegionOfPoint(aPoint); }
    int32_t IsNorthAmericanMap() const override { return iWhole.IsNorthAmericanMap(); }
    int32_t IsEuropeMap() const override { return iWhole.IsEuropeMap(); }
    TPoint MapCentre() const override { return iWhole.MapCentre(); }
    int32_t IsInTaiwan(const TPoint& aPoint) const override { return iWhole.IsInTaiwan(aPoint); }
    int32_t HasSignposts() const override { return 0; }
    int32_t IsLeftHandTraffic(const TPoint& aPoint) const override { return iWhole.IsLeftHandTraffic(aPoint); }
    int32_t IsInChina(const TPoint& aPoint) const override { return iWhole.IsInChina(aPoint); }
    int32_t IsPointInUsa(const TPoint& aPoint) const override { return iWhole.IsPointInUsa(aPoint); }
    int32_t IsPointInCanada(const TPoint& aPoint) const override { return iWhole.IsPointInCanada(aPoint); }
    int32_t IsChinaMap() const override { return iWhole.IsChinaMap(); }
    int32_t IsAustraliaMap() const override { return iWhole.IsAustraliaMap(); }
    int32_t MapKind() const override { return iWhole.MapKind(); }
    int32_t HasMapFeature(uint32_t) const override { return 0; }
    int32_t IsPatchedNode(int32_t) override { return 0; }
    // A road's name is kept at the earlier of its two nodes, so both directions read the same one.
    // An unknown node or a null name gives an empty string.
    int32_t GetLineStreetName(TLineRec& aLine, std::string& aOut) override {
        const int32_t k = Index(aLine.iFrom), m = Index(aLine.iTo);
        const char* name = k < 0 || m < 0 ? nullptr : iChain.Node(std::min(k, m)).iStreetName;
        aOut = name ? name : "";
        return 0;
    }
    int32_t RoadTextsMatch(const char* aA, const char* aB, int32_t aRegion, int32_t aMode) override {
        return iWhole.RoadTextsMatch(aA, aB, aRegion, aMode);
    }
    int32_t LinesSideBySide(const TLineRec&, const TLineRec&) override { return 0; }
    // Only the far end is added, so following joined lines lists each shared node once. At 256
    // points no more are stored, but the length is still returned.
    int32_t CollectShapePoints(const TLineRec& aLine, int32_t, TPoint* aPoints, int32_t* aCount) override {
        TNodeRec a, b;
        if (!ReadNode(aLine.iFrom, &a) || !ReadNode(aLine.iTo, &b)) return KErrMapRead;
        if (*aCount < 256) aPoints[(*aCount)++] = TPoint(b.iX, b.iY);
        return MapDistance(TPoint(a.iX, a.iY), TPoint(b.iX, b.iY));
    }
    // 0 would be a real heading, so the answer is the no-heading value.
    int32_t FollowPathAttribute(const TNodeRec&, int32_t) override { return KGuidanceNoHeading; }
    int32_t FindNearestCity(const TPoint&, const TRect*, TNodeRec*, int32_t) override { return 0; }
    int32_t GetRoadDisplayName(const TNodeRec&, std::string& aOut) override {
        aOut.clear();
        return 0;
    }
    int32_t ReadLaneInfo(const TNodeRec&, int32_t, TLineRec&, TLaneInfo*) override { return 0; }
    int32_t FindCitiesAhead(const TPoint&, int32_t, int32_t, int32_t, CSimpleArray<TAreaCityInfo>&) override {
        return 0;
    }
    int32_t GetAreaFaceShares(const TRect&, CSimpleArray<TAreaFaceInfo>&) override { return 0; }

private:
    // The first match wins: a node the route passes twice is answered with the neighbours of its
    // first pass.
    int32_t Index(int32_t aId) const {
        for (int32_t k = 0; k < iChain.NodeCount(); ++k)
            if (int32_t(iChain.Node(k).iNodeId) == aId) return k;
        return -1;
    }
    // The line from chain node aFrom to its neighbour aTo, of the class byte
    // of the route's road between them.
    TLineRec Line(int32_t aFrom, int32_t aTo) const {
        TLineRec line;
        line.iFrom = int32_t(iChain.Node(aFrom).iNodeId);
        line.iTo = int32_t(iChain.Node(aTo).iNodeId);
        line.iClass = iChain.Node(std::min(aFrom, aTo)).iClass;
        // Node lengths are running values, so the line's own is their difference: 1200 and 1500
        // give 300 from either end. It must fit in 16 bits.
        line.iLength = uint16_t(std::abs(iChain.Node(aTo).iLength - iChain.Node(aFrom).iLength));
        const int32_t h = MapBearing(TPoint(iChain.Node(aFrom).iX, iChain.Node(aFrom).iY),
                                     TPoint(iChain.Node(aTo).iX, iChain.Node(aTo).iY));
        // Rounds to the nearest of eight 45-degree sectors: 22 gives 0, 23 gives 1, and 350 gives
        // 372 / 45 = 8, which wraps to 0.
        line.iSector = uint8_t(((h + 22) / 45) % 8);
        // The direction field as seen from the line's own node.
        uint32_t direction = iChain.Node(std::min(aFrom, aTo)).iLineFlags & KLineDirectionBits;
        // Seen from the later node, a one-way value swaps: 0x08 ^ 0x18 is 0x10, and the reverse. 0
        // and 0x18 read the same from both ends, and the exclusive or would turn one into the
        // other.
        if (aFrom > aTo && direction != KLineDirectionBits && direction != 0) direction ^= KLineDirectionBits;
        line.iFlags = direction;
        return line;
    }
    static constexpr uint32_t KLineDirectionBits = 0x18;
    CData& iWhole;
    const CRouteBase& iChain;
};

}  // namespace test
