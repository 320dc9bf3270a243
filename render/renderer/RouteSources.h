// What the renderer reads of the planned route, its guidance instructions
// and the traffic incidents. The route planner, the instruction builder and
// the traffic manager each hand the renderer one of these views; the
// renderer never reaches into them otherwise.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/active/Errors.h"
#include "foundation/geometry/Geometry.h"

// One node of the route.
struct TRouteNodeView {
    int32_t iMapNode = -1;    // the map's node id
    int32_t iDistance = 0;    // metres from the route's start
    int32_t iNextNode = -1;   // the map node the route goes on to
    uint8_t iLineClass = 0;   // road class of the line leaving the node
    uint8_t iDirection = 0;   // bits 3 and 4: the two one-way directions
};

class MMapRouteSource {
public:
    // No line follows the node: the general code, as the route's other
    // reads fail.
    static constexpr int32_t KNoLine = KErrGeneral;

    virtual ~MMapRouteSource() = default;
    virtual int32_t IsValid() const = 0;
    virtual int32_t NodeCount() const = 0;
    virtual int32_t Generation() const = 0;
    virtual TRouteNodeView Node(int32_t aIndex) const = 0;
    // The map line from route node aIndex to the next, or KNoLine.
    virtual int32_t LineToNext(int32_t aIndex) const = 0;
    // The route's start and end on the road, with the index of the shape
    // piece of the first (last) line they lie on and their offsets (metres
    // from that line's start).
    virtual TPoint StartPoint() const = 0;
    virtual int32_t StartShapePosition() const = 0;
    virtual int32_t StartOffset() const = 0;
    virtual TPoint EndPoint() const = 0;
    virtual int32_t EndShapePosition() const = 0;
    virtual int32_t EndOffset() const = 0;
    // The destination's own position (off the road), and the departure's
    // (the point that was entered; the route starts on the road near it).
    virtual TPoint Destination() const = 0;
    virtual TPoint Departure() const = 0;
    // The route position of the line aFrom -> aTo (map nodes), or negative
    // when the route does not use it.
    virtual int32_t RoutePositionOfLine(int32_t aFromNode, int32_t aToNode) const = 0;
};

// The route's node views as one drawing pass reads them: the window's walks
// and the segment loop ask for the same nodes again and again, and each view
// reads the map's lines at its node. Forget() at the start of every pass; a
// route of another generation or length is read afresh.
class TRouteNodeMemo {
public:
    void Forget() { iRoute = nullptr; }
    // For the life of a TTrusted the route cannot change (one slice of the
    // route pass, drawing and nothing else): the memo is checked against the
    // route once instead of at every node read.
    class TTrusted {
    public:
        TTrusted(TRouteNodeMemo& aMemo, const MMapRouteSource& aRoute) : iMemo(aMemo) {
            iMemo.Check(aRoute);
            iMemo.iTrusted = &aRoute;
        }
        ~TTrusted() { iMemo.iTrusted = nullptr; }
        TTrusted(const TTrusted&) = delete;
        TTrusted& operator=(const TTrusted&) = delete;

    private:
        TRouteNodeMemo& iMemo;
    };
    TRouteNodeView Node(const MMapRouteSource& aRoute, int32_t aIndex) {
        if (iTrusted != &aRoute || iRoute != &aRoute) Check(aRoute);
        const int32_t count = int32_t(iViews.size());
        if (aIndex < 0 || aIndex >= count) return aRoute.Node(aIndex);
        if (!iKnown[size_t(aIndex)]) {
            iViews[size_t(aIndex)] = aRoute.Node(aIndex);
            iKnown[size_t(aIndex)] = 1;
        }
        return iViews[size_t(aIndex)];
    }

private:
    // Starts afresh for another route, a new generation or node count.
    void Check(const MMapRouteSource& aRoute) {
        const int32_t count = aRoute.NodeCount();
        const int32_t generation = aRoute.Generation();
        if (iRoute != &aRoute || iGeneration != generation || int32_t(iViews.size()) != count) {
            iRoute = &aRoute;
            iGeneration = generation;
            iViews.assign(size_t(count), TRouteNodeView());
            iKnown.assign(size_t(count), 0);
        }
    }

    const MMapRouteSource* iRoute = nullptr;
    const MMapRouteSource* iTrusted = nullptr;
    int32_t iGeneration = -1;
    std::vector<TRouteNodeView> iViews;
    std::vector<uint8_t> iKnown;
};

// One guidance instruction as the renderer reads it: the stretch of route
// nodes its manoeuvre spans.
struct TMapInstruction {
    static constexpr uint8_t KMergedWithPrevious = 0x10;
    int32_t iFirstNode = 0;  // route node indexes
    int32_t iLastNode = 0;
    uint8_t iFlags = 0;
    uint8_t iKind = 0;
    uint8_t iSecondKind = 0;
    int32_t iHeading = 0;    // degrees, the way the route comes into the manoeuvre
    TRect iBox;              // world
};

class MMapInstructionSource {
public:
    virtual ~MMapInstructionSource() = default;
    virtual int32_t InstructionCount() const = 0;
    // Index -1 is the departure. false for an index out of range.
    virtual bool Instruction(int32_t aIndex, TMapInstruction& aOut) const = 0;
};

// One traffic incident as the map draws it: a run of map nodes.
struct TTrafficIncident {
    int32_t iClass = 0;        // 1 to 5
    TRect iBox;                // world
    const int32_t* iNodes = nullptr;
    int32_t iNodeCount = 0;
    int32_t iStartPosition = 0;  // metres into the first and last line
    int32_t iEndPosition = 0;
    int32_t iIcon = -1;
};

class MMapTrafficSource {
public:
    virtual ~MMapTrafficSource() = default;
    virtual int32_t IncidentCount() const = 0;
    virtual bool Incident(int32_t aIndex, TTrafficIncident& aOut) const = 0;
};

// One line leaving a node, as the route and location drawing read it.
struct TMapLineEnd {
    int32_t iTo = -1;       // the node at the other end
    uint8_t iClass = 0;     // low 4 bits road class, high 4 bits form of way
    uint32_t iFlags = 0;    // bits 3 and 4: the one-way directions
    int32_t iLength = 0;    // metres
};

// The map as the route, location and junction drawing read it: node
// positions, the lines at a node and the shape of the line joining two
// nodes. The open map implements it beside its draw source.
class MMapShapeReader {
public:
    virtual ~MMapShapeReader() = default;
    // false when the node cannot be read.
    virtual bool NodePosition(int32_t aNode, TPoint& aOut) = 0;
    // The shape from node aFrom to node aTo as absolute world points, both
    // ends included (at least 2), with each point's map level when aLevels
    // is given (0 when the map has none); false when the nodes are not
    // joined or the shape cannot be read.
    virtual bool LineShape(int32_t aFrom, int32_t aTo, std::vector<TPoint>& aOut,
                           std::vector<int8_t>* aLevels = nullptr) = 0;
    // The node's lines in line-index order (a road reference's index), or
    // a negative code.
    virtual int32_t NodeLines(int32_t aNode, std::vector<TMapLineEnd>& aOut) = 0;
    // The road class (low 4 bits) and form of way of a line; -1 when none.
    int32_t LineClass(int32_t aFrom, int32_t aTo) {
        std::vector<TMapLineEnd> lines;
        NodeLines(aFrom, lines);
        for (const TMapLineEnd& line : lines)
            if (line.iTo == aTo) return line.iClass;
        return -1;
    }
    // 1 where traffic keeps to the left.
    virtual int32_t IsLeftHandTraffic(const TPoint& aPoint) = 0;
    // 1 when the line aFrom -> aTo is a connector (a short link the map
    // marks or recognises as joining roads); 0 when not or unknown.
    virtual int32_t IsConnectorLine(int32_t /*aFrom*/, int32_t /*aTo*/) { return 0; }
    // 1 on maps whose junction view follows only the straightest road away
    // from the junction.
    virtual int32_t JunctionViewKeepsStraightOn() { return 0; }
};

// What the renderer reads of the position tracker: whether it has a fix,
// where the vehicle is shown and the map line it is matched to.
class MMapVehicleSource {
public:
    virtual ~MMapVehicleSource() = default;
    virtual int32_t HasValidFix() const = 0;
    // 1 and the display position with a valid fix; else 0 and the last
    // known position (possibly 0, 0).
    virtual int32_t GetDisplayPosition(TPoint& aOut) const = 0;
    // 1 and the line the vehicle drives, from map node aFrom towards map
    // node aTo; 0 when it is matched to no line.
    virtual int32_t GetCurrentLine(int32_t& aFrom, int32_t& aTo) const = 0;
};
