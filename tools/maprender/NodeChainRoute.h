// A route as a chain of map nodes on the open map, with its instructions at
// the turns: what maprender's --route option and the renderer's tests draw
// until the route planner hands over its own routes. The chain is found by
// a plain shortest-path search over the map's lines.
#pragma once
#include <cstdint>
#include <vector>

#include "render/renderer/MapSourceViews.h"
#include "render/renderer/RouteSources.h"

class CData;

class CNodeChainRoute : public MMapRouteSource, public MMapInstructionSource {
public:
    CNodeChainRoute(CData& aData, MMapShapeReader& aShapes) : iData(aData), iShapes(aShapes) {}

    // The shortest chain between the nodes nearest to two points (world);
    // false when none joins them. The points are the departure and the
    // destination.
    bool PlanBetween(const TPoint& aFrom, const TPoint& aTo);
    // A given chain (consecutive nodes must be joined); false otherwise. The
    // route ends half-way along its last line, or with aEndAtLastNode at the
    // chain's last node.
    bool SetChain(const std::vector<int32_t>& aNodes, const TPoint& aDeparture, const TPoint& aDestination,
                  bool aEndAtLastNode = false);
    const std::vector<int32_t>& Chain() const { return iChain; }
    int32_t NearestNode(const TPoint& aPoint) const;
    void SetGeneration(int32_t aGeneration) { iGeneration = aGeneration; }

    // ---- the route
    int32_t IsValid() const override { return iChain.size() >= 2; }
    int32_t NodeCount() const override { return int32_t(iNodes.size()); }
    int32_t Generation() const override { return iGeneration; }
    TRouteNodeView Node(int32_t aIndex) const override;
    int32_t LineToNext(int32_t aIndex) const override;
    TPoint StartPoint() const override { return iStart; }
    int32_t StartShapePosition() const override { return 0; }
    int32_t StartOffset() const override { return 0; }
    TPoint EndPoint() const override { return iEnd; }
    int32_t EndShapePosition() const override { return iEndShapePosition; }
    int32_t EndOffset() const override { return iEndOffset; }
    TPoint Destination() const override { return iDestination; }
    TPoint Departure() const override { return iDeparture; }
    int32_t RoutePositionOfLine(int32_t aFromNode, int32_t aToNode) const override;

    // ---- the instructions: the departure, every turn of more than 35
    // degrees, the arrival.
    int32_t InstructionCount() const override { return int32_t(iInstructions.size()); }
    bool Instruction(int32_t aIndex, TMapInstruction& aOut) const override;

private:
    void BuildInstructions();

    CData& iData;
    MMapShapeReader& iShapes;
    std::vector<int32_t> iChain;
    std::vector<TRouteNodeView> iNodes;
    std::vector<TMapInstruction> iInstructions;
    TPoint iStart, iEnd, iDeparture, iDestination;
    int32_t iEndShapePosition = 0, iEndOffset = 0;
    int32_t iGeneration = 1;
};

// Incidents given as node chains.
class CFixedTrafficSource : public MMapTrafficSource {
public:
    // aNodes must outlive the source.
    void Add(int32_t aClass, const std::vector<int32_t>& aNodes, MMapShapeReader& aShapes);
    int32_t IncidentCount() const override { return int32_t(iIncidents.size()); }
    bool Incident(int32_t aIndex, TTrafficIncident& aOut) const override;

private:
    std::vector<std::vector<int32_t>> iNodes;
    std::vector<TTrafficIncident> iIncidents;
};
