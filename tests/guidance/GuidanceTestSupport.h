// Support of the guidance tests: drawn junctions with a route through them,
// the tags that give a road the form of way a case needs (found through the
// map compiler's own tag table, so that the drawings keep their meaning
// when the table changes), and the arms of a junction gathered from the
// route.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DataCore/Database/views/GuidanceMap.h"
#include "guidance/InstructionBuilder.h"
#include "guidance/JunctionArms.h"
#include "routing/route/Route.h"
#include "routing/route/RouteBuild.h"
#include "routing/route/RouteSettings.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tools/mapwriter/OsmTags.h"

namespace test {

// The fixture words of a road of form aForm (and class aClass unless -1),
// one-way along its drawing or both ways: a highway value and a oneway tag,
// to be followed by key=value tags only. Fails the test when the compiler
// gives no road that form.
inline std::string RoadTags(int32_t aForm, int32_t aClass = -1, bool aOneWay = false) {
    static const char* const KHighways[] = {"motorway",  "motorway_link",  "trunk",       "trunk_link",
                                            "primary",   "primary_link",   "secondary",   "secondary_link",
                                            "tertiary",  "tertiary_link",  "unclassified", "residential",
                                            "living_street", "service",    "track",       "road"};
    for (const char* highway : KHighways) {
        std::map<std::string, std::string> tags{{"highway", highway}, {"oneway", aOneWay ? "yes" : "no"}};
        mapwriter::TWayDesc way;
        const auto lookup = [&](const char* aKey) -> const char* {
            auto it = tags.find(aKey);
            return it == tags.end() ? nullptr : it->second.c_str();
        };
        if (!mapwriter::WayFromTags(lookup, "ENG", way)) continue;
        const bool oneWay = way.iOneWay == mapwriter::EOneWay::EForward;
        if (way.iForm == aForm && (aClass < 0 || way.iClass == aClass) && oneWay == aOneWay)
            return std::string(highway) + (aOneWay ? " oneway=yes" : " oneway=no");
    }
    // A form no highway value gives for the class (an ordinary street of
    // motorway form): the highway of the class with the form drawn as such.
    for (const char* highway : KHighways) {
        std::map<std::string, std::string> tags{{"highway", highway}, {"oneway", aOneWay ? "yes" : "no"}};
        mapwriter::TWayDesc way;
        const auto lookup = [&](const char* aKey) -> const char* {
            auto it = tags.find(aKey);
            return it == tags.end() ? nullptr : it->second.c_str();
        };
        if (!mapwriter::WayFromTags(lookup, "ENG", way)) continue;
        const bool oneWay = way.iOneWay == mapwriter::EOneWay::EForward;
        if ((aClass < 0 || way.iClass == aClass) && oneWay == aOneWay)
            return std::string(highway) + (aOneWay ? " oneway=yes" : " oneway=no") + " form=" + std::to_string(aForm);
    }
    ADD_FAILURE() << "no highway value gives form " << aForm << " class " << aClass << (aOneWay ? " one-way" : "");
    return "residential";
}

// A fixture grid with the letters at the given columns and rows.
struct TGridPoint {
    char iLetter;
    int32_t iColumn;
    int32_t iRow;
};
inline std::string Grid(const std::vector<TGridPoint>& aPoints) {
    std::vector<std::string> rows;
    for (const TGridPoint& p : aPoints) {
        if (int32_t(rows.size()) <= p.iRow) rows.resize(size_t(p.iRow) + 1);
        std::string& row = rows[size_t(p.iRow)];
        if (int32_t(row.size()) <= p.iColumn) row.resize(size_t(p.iColumn) + 1, ' ');
        row[size_t(p.iColumn)] = p.iLetter;
    }
    std::string out;
    for (const std::string& row : rows) out += row + "\n";
    return out;
}

// A junction drawn as a fixture map, with a route through letters.
class TDrawnJunction {
public:
    TDrawnJunction(const std::string& aGrid, const std::string& aWays,
                   const mapwriter::TFixtureOptions& aOptions = mapwriter::TFixtureOptions())
        : iMap(aGrid, aWays, aOptions), iSettings(&iMap.Data()), iRoute(&iSettings) {
        iRoute.AttachMap(&iMap.Data());
    }
    bool IsOpen() const { return iMap.IsOpen(); }
    const std::string& Error() const { return iMap.Error(); }
    CData& Map() { return iMap.Data(); }
    TFixtureMapData& Fixture() { return iMap; }
    CRoute& Route() { return iRoute; }
    CRouteSettings& Settings() { return iSettings; }
    int32_t NodeId(char aLetter) const { return iMap.NodeId(aLetter); }

    // Builds the route through the letters' nodes: 0, or the build's code.
    int32_t BuildRoute(const std::string& aLetters, int32_t aRouteType = 0) {
        iSettings.SetRouteType(aRouteType);
        std::vector<int32_t> nodes;
        for (char c : aLetters) nodes.push_back(NodeId(c));
        return BuildRouteFromNodes(iMap.Data(), iSettings, nodes.data(), int32_t(nodes.size()), iRoute);
    }

    struct TArms {
        int32_t iResult = 0;
        int32_t iEnd = 0;
        int32_t iInternal = 0;
        int32_t iBranching = 0;
        int32_t iFilled = 0;  // arm slots written, counted or not
        TRect iArea;
        std::vector<TJunctionArm> iArms;  // the counted arms
    };
    TArms Collect(int32_t aStart, int32_t aEnd, int32_t aPedestrian = 0) {
        TArms out;
        TJunctionWorkspace workspace;
        workspace.Bind(&iMap.Data(), &iRoute);
        TJunctionArm arms[KMaxJunctionArms];
        for (TJunctionArm& a : arms) a.iLine.iFrom = -2;
        out.iEnd = aEnd;
        out.iResult = CollectJunctionArms(workspace, arms, aStart, &out.iEnd, &out.iArea, &out.iInternal,
                                          &out.iBranching, aPedestrian);
        EXPECT_EQ(workspace.HeldGroups(), 0) << "the search keeps no buffers it allocated";
        for (int32_t k = 0; k < out.iResult; ++k) out.iArms.push_back(arms[k]);
        while (out.iFilled < KMaxJunctionArms && arms[out.iFilled].iLine.iFrom != -2) ++out.iFilled;
        return out;
    }
    // The arm whose line runs from one letter's node to another's, or null.
    const TJunctionArm* Arm(const TArms& aArms, char aFirst, char aFar) const {
        for (const TJunctionArm& a : aArms.iArms)
            if (a.iLine.iFrom == NodeId(aFirst) && a.iLine.iTo == NodeId(aFar)) return &a;
        return nullptr;
    }
    // The arms as "first>far" letters in the order found.
    std::string ArmLetters(const TArms& aArms) const {
        std::string out;
        for (const TJunctionArm& a : aArms.iArms) {
            if (!out.empty()) out += ' ';
            out += Letter(a.iLine.iFrom);
            out += '>';
            out += Letter(a.iLine.iTo);
        }
        return out;
    }
    char Letter(int32_t aNode) const {
        for (const auto& [letter, node] : iMap.Map().iNodes)
            if (node == aNode) return letter;
        return '?';
    }

private:
    TFixtureMapData iMap;
    CRouteSettings iSettings;
    CRoute iRoute;
};

// A map as guidance reads it, passed through to another one except that it
// says whether it carries signpost data (drawn maps carry none), and that
// its shapes continued along the road may be made unreadable.
class TGuidanceMapView : public MGuidanceMap {
public:
    explicit TGuidanceMapView(MGuidanceMap& aMap, int32_t aHasSignposts = 0)
        : iMap(aMap), iHasSignposts(aHasSignposts) {}
    int32_t HasSignposts() const override { return iHasSignposts; }
    bool iShapesAlongFail = false;

    TNodeRec* ReadNode(int32_t aId, TNodeRec* aOut) override { return iMap.ReadNode(aId, aOut); }
    int32_t ReadLinesAtNode(const TNodeRec& aNode, TLineRec* aOut, int32_t aCapacity) override {
        return iMap.ReadLinesAtNode(aNode, aOut, aCapacity);
    }
    int32_t FindLineIndexToNode(TLineRec* aOut, const TNodeRec& aNode, int32_t aOther) override {
        return iMap.FindLineIndexToNode(aOut, aNode, aOther);
    }
    int32_t ReadRestrictionEntries(const TNodeRec& aNode, int32_t aOther, uint32_t* aOut, int32_t aCapacity) override {
        return iMap.ReadRestrictionEntries(aNode, aOther, aOut, aCapacity);
    }
    int32_t ApplyLinePatch(TLineRec& aLine) override { return iMap.ApplyLinePatch(aLine); }
    uint32_t GetLineFlags(TLineRec& aLine) override { return iMap.GetLineFlags(aLine); }
    int32_t GetLineNameId(TLineRec& aLine) override { return iMap.GetLineNameId(aLine); }
    int32_t IsConnectorLine(const TLineRec& aLine) override { return iMap.IsConnectorLine(aLine); }
    int32_t IsShortLinkRoad(const TLineRec& aLine) override { return iMap.IsShortLinkRoad(aLine); }
    int32_t RoadClassLimit(int32_t aRoadClass) const override { return iMap.RoadClassLimit(aRoadClass); }
    TRoadID GetLineEndAngles(const TNodeRec& aA, const TNodeRec& aB, int16_t* aAtA, int16_t* aAtB) override {
        return iMap.GetLineEndAngles(aA, aB, aAtA, aAtB);
    }
    TRoadID GetLineHeadingAhead(const TNodeRec& aA, const TNodeRec& aB, int16_t* aHeading, int32_t aLength) override {
        return iMap.GetLineHeadingAhead(aA, aB, aHeading, aLength);
    }
    int16_t GetLineStartAngle(const TLineRec& aLine, int32_t aLength) override {
        return iMap.GetLineStartAngle(aLine, aLength);
    }
    int32_t ReadLineShape(const TNodeRec& aA, const TNodeRec& aB, TPoint** aOut) override {
        return iMap.ReadLineShape(aA, aB, aOut);
    }
    int32_t GetShapeAlongLines(const TLineRec& aLine, int32_t aMinLength, TPoint** aOut) override {
        if (iShapesAlongFail) {
            *aOut = nullptr;
            return -9000;
        }
        return iMap.GetShapeAlongLines(aLine, aMinLength, aOut);
    }
    void ReleaseShape(TPoint* aPoints) override { iMap.ReleaseShape(aPoints); }
    int32_t CompareLineShapes(const TLineRec& aA, const TPoint* aShapeA, int32_t aCountA, const TLineRec& aB,
                              const TPoint* aShapeB, int32_t aCountB, int32_t aLimit, int32_t* aHeading) override {
        return iMap.CompareLineShapes(aA, aShapeA, aCountA, aB, aShapeB, aCountB, aLimit, aHeading);
    }
    int32_t GetAngleBetweenLines(const TLineRec& aA, const TLineRec& aB, int32_t aLimit, int32_t* aHeading) override {
        return iMap.GetAngleBetweenLines(aA, aB, aLimit, aHeading);
    }
    int32_t NearestShapePoint(const TLineRec& aLine, const TPoint& aPoint, TPoint* aOut) override {
        return iMap.NearestShapePoint(aLine, aPoint, aOut);
    }
    int32_t ProjectOnLineByIds(const TPoint& aPoint, int32_t aNodeA, int32_t aNodeB, TPoint* aOut,
                               int32_t* aSegment) override {
        return iMap.ProjectOnLineByIds(aPoint, aNodeA, aNodeB, aOut, aSegment);
    }
    int32_t GetRegionOfPoint(const TPoint& aPoint) const override { return iMap.GetRegionOfPoint(aPoint); }
    int32_t IsNorthAmericanMap() const override { return iMap.IsNorthAmericanMap(); }
    int32_t IsEuropeMap() const override { return iMap.IsEuropeMap(); }
    TPoint MapCentre() const override { return iMap.MapCentre(); }
    int32_t IsInTaiwan(const TPoint& aPoint) const override { return iMap.IsInTaiwan(aPoint); }
    int32_t IsLeftHandTraffic(const TPoint& aPoint) const override { return iMap.IsLeftHandTraffic(aPoint); }
    int32_t IsInChina(const TPoint& aPoint) const override { return iMap.IsInChina(aPoint); }
    int32_t IsPointInUsa(const TPoint& aPoint) const override { return iMap.IsPointInUsa(aPoint); }
    int32_t IsPointInCanada(const TPoint& aPoint) const override { return iMap.IsPointInCanada(aPoint); }
    int32_t IsChinaMap() const override { return iMap.IsChinaMap(); }
    int32_t IsAustraliaMap() const override { return iMap.IsAustraliaMap(); }
    int32_t MapKind() const override { return iMap.MapKind(); }
    int32_t HasMapFeature(uint32_t aBit) const override { return iMap.HasMapFeature(aBit); }
    int32_t IsPatchedNode(int32_t aNodeId) override { return iMap.IsPatchedNode(aNodeId); }
    int32_t GetLineStreetName(TLineRec& aLine, std::string& aOut) override { return iMap.GetLineStreetName(aLine, aOut); }
    int32_t RoadTextsMatch(const char* aA, const char* aB, int32_t aRegion, int32_t aMode) override {
        return iMap.RoadTextsMatch(aA, aB, aRegion, aMode);
    }
    int32_t LinesSideBySide(const TLineRec& aA, const TLineRec& aB) override { return iMap.LinesSideBySide(aA, aB); }
    int32_t CollectShapePoints(const TLineRec& aLine, int32_t aLimit, TPoint* aPoints, int32_t* aCount) override {
        return iMap.CollectShapePoints(aLine, aLimit, aPoints, aCount);
    }
    int32_t FollowPathAttribute(const TNodeRec& aNode, int32_t aOther) override {
        return iMap.FollowPathAttribute(aNode, aOther);
    }
    int32_t FindNearestCity(const TPoint& aPoint, const TRect* aBounds, TNodeRec* aOut, int32_t aBySize) override {
        return iMap.FindNearestCity(aPoint, aBounds, aOut, aBySize);
    }
    int32_t GetRoadDisplayName(const TNodeRec& aNode, std::string& aOut) override {
        return iMap.GetRoadDisplayName(aNode, aOut);
    }
    int32_t ReadLaneInfo(const TNodeRec& aNode, int32_t aOther, TLineRec& aOut, TLaneInfo* aTable) override {
        return iMap.ReadLaneInfo(aNode, aOther, aOut, aTable);
    }
    int32_t FindCitiesAhead(const TPoint& aPoint, int32_t aHeading, int32_t aRadius, int32_t aHalfAngle,
                            CSimpleArray<TAreaCityInfo>& aOut) override {
        return iMap.FindCitiesAhead(aPoint, aHeading, aRadius, aHalfAngle, aOut);
    }
    int32_t GetAreaFaceShares(const TRect& aBox, CSimpleArray<TAreaFaceInfo>& aOut) override {
        return iMap.GetAreaFaceShares(aBox, aOut);
    }

private:
    MGuidanceMap& iMap;
    int32_t iHasSignposts;
};

// A route given node by node, for the parts of guidance that read nothing
// but the route's nodes: cumulative lengths and times, class bytes, flags
// and headings as a case needs them.
class TNodeChain : public CRouteBase {
public:
    void SetNodes(const std::vector<TRouteNodeInfo>& aNodes) {
        Reset();
        iNodes = new TRouteNodeInfo[aNodes.size()];
        for (size_t k = 0; k < aNodes.size(); ++k) iNodes[k] = aNodes[k];
        iNodeCount = int32_t(aNodes.size());
        if (!aNodes.empty()) {
            iDeparturePoint = TPoint(aNodes.front().iX, aNodes.front().iY);
            iDestinationPoint = TPoint(aNodes.back().iX, aNodes.back().iY);
        }
    }
    TRouteNodeInfo& At(int32_t aIndex) { return iNodes[aIndex]; }
    void SetDestinationSideForTests(int32_t aSide) { iDestinationSide = aSide; }
    // What the start and the destination are called.
    void SetPlaceTitles(const std::string& aDeparture, const std::string& aDestination) {
        iDeparture.iTitle = aDeparture;
        iDestination.iTitle = aDestination;
    }
    void SetSettings(CRouteSettings* aSettings) { iSettings = aSettings; }
};

// n nodes eastwards from aStart, aStep metres (and map units) apart, driven
// at 10 m/s, all of class byte aClass, heading east.
inline std::vector<TRouteNodeInfo> StraightNodes(int32_t aCount, const TPoint& aStart, int32_t aStep,
                                                 uint8_t aClass = 0x06) {
    std::vector<TRouteNodeInfo> nodes(static_cast<size_t>(aCount));
    for (int32_t k = 0; k < aCount; ++k) {
        TRouteNodeInfo& n = nodes[size_t(k)];
        n.iX = aStart.x + k * aStep;
        n.iY = aStart.y;
        n.iNodeId = uint32_t(k);
        n.iLength = k * aStep;
        n.iTime = k * aStep * 10;  // 1/100 s at 10 m/s
        n.iClass = aClass;
        n.iHeadingIn = n.iHeadingOut = 90;
    }
    return nodes;
}

// Fills aList with exactly the start, aMiddle in order and the arrival, as
// the builder makes its start and its arrival, without the walk over the
// route's junctions (for the list's own answers on a given list).
inline void BuildList(CInstructions& aList, CRouteBase& aRoute, MGuidanceMap& aMap,
                      const std::vector<TInstruction>& aMiddle, int32_t aMode = 0) {
    CInstructionBuilder builder;
    builder.Bind(aRoute, aMap);
    ASSERT_EQ(builder.BeginBuild(nullptr, nullptr, aMode), 0);
    for (const TInstruction& x : aMiddle) ASSERT_EQ(builder.Instructions().Append(x), 0);
    builder.UpdateWalkingState(aRoute.NodeCount() - 2);
    ASSERT_EQ(builder.AddArrivalInstruction(builder.TravelMode() == 3 || builder.WalkingState() != 0), 0);
    aList.TakeFrom(builder, aRoute);
}

// An instruction of a code at route nodes (start, end = road node).
inline TInstruction Manoeuvre(uint8_t aCode, int32_t aNode, int32_t aEnd = -1, int32_t aNear = 200,
                              int32_t aFinal = 50, int32_t aFar = 0, uint8_t aFlags = 0) {
    TInstruction x;
    x.iType = x.iNearPhrase = aCode;
    x.iNodeIndex = aNode;
    x.iEndNodeIndex = x.iRoadNodeIndex = aEnd < 0 ? aNode : aEnd;
    x.iNearDistance = aNear;
    x.iFinalDistance = aFinal;
    x.iFarDistance = aFar;
    x.iFarPhrase = aFar > 0 ? 29 : KPhraseNone;
    x.iFlags = aFlags;
    return x;
}

} // namespace test
