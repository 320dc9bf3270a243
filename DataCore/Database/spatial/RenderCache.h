// CRenderCache: a record of the node records and line lists that one drawing
// pass of an area scan decoded, replayed by the next pass over the same
// cells so that the map renderer does not decode them again. One per map;
// only resolvers built to use the render cache (the renderer's) touch it.
//
// A pass records while its cells are new and replays while the recorded
// sequence continues with the cell (nodes) or the node (lines) being read; a
// mismatch cuts the record there and recording resumes. The records live in
// fixed stores; replayed shapes and attribute bytes are copied into fresh
// buffers that belong to the scan.
//
// Beside the record, the lines of single nodes as the renderer reads them
// (shapes and attribute bytes) are kept by node across passes: a view that
// moves a little from one frame to the next reads mostly the nodes of the
// frame before, in another order. What is kept is what the decoder gives for
// the node, so a kept node reads exactly as a decoded one. The searches
// around a point (the nearest road at every fix of a drive) keep the lines
// they read with their shapes alone (read type 7) the same way, apart from
// the renderer's (type 8).
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"
#include "DataCore/Database/records/Faces.h"
#include "foundation/stream/MapRecords.h"

class CAreaResolver;
class CData;

class CRenderCache : public CBase {
public:
    static constexpr int32_t KMaxLines = 4096;
    static constexpr int32_t KMaxNodes = 2048;
    static constexpr int32_t KMaxPoints = 8192;
    static constexpr int32_t KMaxAttrs = 2048;

    CRenderCache();

    void Disable();
    void EndRecording();
    void BeginPass();
    // 1 after copying aCount recorded records of the cell starting at node
    // aCellFirstNode into aOut; 0 when the cell must be read.
    int32_t ReplayNodes(int32_t aCount, int32_t aCellFirstNode, TNodeRec* aOut);
    void RecordNodes(const TNodeRec* aCellNodes, int32_t aCount);
    // 1 after filling the resolver's line slots with the recorded lines of
    // its current node (shape and attribute buffers copied); 0 otherwise.
    int32_t ReplayLines(CAreaResolver& aReader);
    void RecordLines(CAreaResolver& aReader);

    // The lines of node aNode as kept for the read type (7 or 8), with fresh
    // buffers from aData's pools: their count, or -1 when the node is not
    // kept (or aCapacity too small).
    int32_t FetchNodeLines(int32_t aNode, CData& aData, TLineRec* aOut, int32_t aCapacity, uint32_t aReadType = 8);
    // Keeps the aCount lines aLines of node aNode as the decoder gave them.
    void KeepNodeLines(int32_t aNode, const TLineRec* aLines, int32_t aCount, uint32_t aReadType = 8);
    // The longest of the kept lines of node aNode for the read type, in
    // metres (0 for a node of no lines), or -1 when the node is not kept.
    int32_t KeptNodeReach(int32_t aNode, uint32_t aReadType) const;
    int32_t KeptNodes() const { return int32_t(iKept.size()); }
    // The plain lines of one node (no buffers), as the route and ramp
    // drawing ask for them node by node: -1 when the node is not kept.
    int32_t FetchPlainLines(int32_t aNode, TLineRec* aOut, int32_t aCapacity) const;
    void KeepPlainLines(int32_t aNode, const TLineRec* aLines, int32_t aCount);

    // The shape of the line from node aFrom to node aTo as the route and
    // traffic drawing read it (points from aFrom's end to aTo's, and their
    // level bytes when the map has them), kept by the ordered pair: the route
    // is drawn along the same lines at every frame.
    struct TKeptShape {
        std::vector<TPoint> iPoints;
        std::vector<int8_t> iLevels;  // empty: the line has none
    };
    const TKeptShape* FindShape(int32_t aFrom, int32_t aTo) const;
    void KeepShape(int32_t aFrom, int32_t aTo, const TPoint* aPoints, const int8_t* aLevels, int32_t aCount);
    int32_t KeptShapes() const { return int32_t(iKeptShapes.size()); }

    // Node records by number, kept the same way in a table of fixed size (a
    // node takes the place of another that falls on its slot).
    bool FetchNode(int32_t aId, TNodeRec& aOut) const;
    void KeepNode(const TNodeRec& aNode);
    // The faces of the face cells, kept by layer and cell, by place in the
    // cell, with the bits each takes; the points only of faces that were drawn.
    struct TKeptFace {
        TFaceRec iFace;  // iPoints null
        uint32_t iBits = 0;
        bool iKnown = false;
        std::vector<TPoint> iPoints;  // empty: not decoded
    };
    using TKeptCell = std::vector<TKeptFace>;
    // The cell's faces as far as kept, created empty when asked to (null when
    // there is none and it was not to be made).
    TKeptCell* FaceCell(const void* aLayer, int32_t aCell, bool aCreate);
    static const TKeptFace* FaceAt(const TKeptCell* aCell, int32_t aIndex) {
        return aCell && aIndex >= 0 && size_t(aIndex) < aCell->size() && (*aCell)[size_t(aIndex)].iKnown
                   ? &(*aCell)[size_t(aIndex)]
                   : nullptr;
    }
    void KeepFace(TKeptCell& aCell, int32_t aIndex, const TFaceRec& aFace, uint32_t aBits);
    void ForgetKept();  // when the map closes
    // Changes whenever ForgetKept lets go of what was kept.
    uint32_t Epoch() const { return iEpoch; }

    bool Enabled() const { return iEnabled; }
    bool NodesValid() const { return iNodesValid; }
    bool LinesValid() const { return iLinesValid; }
    int32_t RecordedNodes() const { return iNodeCount; }
    int32_t RecordedLines() const { return iLineCount; }
    int32_t NodesReplayed() const { return iNodesReplayed; }  // for tests: since construction
    int32_t LinesReplayed() const { return iLinesReplayed; }

    // The store's bounds: when a node does not fit, everything kept is
    // dropped and keeping starts again.
    static constexpr int32_t KMaxKeptLines = 1 << 15;
    static constexpr int32_t KMaxKeptPoints = 1 << 18;
    static constexpr int32_t KMaxKeptAttrs = 1 << 18;
    static constexpr int32_t KKeptNodeSlots = 1 << 14;
    static constexpr int32_t KMaxKeptFacePoints = 1 << 18;
    static constexpr int32_t KMaxKeptShapePoints = 1 << 16;

private:
    void CutLines();

    struct TKeptNode {
        int32_t iFirstLine = 0;
        int32_t iLineCount = 0;
        int32_t iFirstPoint = 0;
        int32_t iFirstAttr = 0;
        int32_t iLongest = 0;  // the longest line's length
    };
    // Per kept line: 1 a shape buffer (of iCount points), 2 attribute bytes
    // (iCount + 2).
    std::unordered_map<int32_t, TKeptNode> iKept;
    std::vector<TLineRec> iKeptLines;
    std::vector<uint8_t> iKeptParts;
    std::vector<TPoint> iKeptPoints;
    std::vector<int8_t> iKeptAttrs;
    std::unordered_map<int32_t, TKeptNode> iKeptPlain;  // iFirstLine, iLineCount into iKeptPlainLines
    std::vector<TLineRec> iKeptPlainLines;
    std::vector<TNodeRec> iKeptNodes;  // by number modulo the slots; iId -1 empty
    std::unordered_map<const void*, std::unordered_map<int32_t, TKeptCell>> iKeptFaces;
    std::unordered_map<uint64_t, TKeptShape> iKeptShapes;  // by aFrom in the high word, aTo in the low
    int32_t iKeptShapePoints = 0;
    uint32_t iEpoch = 1;
    int32_t iKeptFacePoints = 0;

    int32_t iReplayLine = 0, iReplayNode = 0, iReplayPoint = 0, iReplayAttr = 0;
    int32_t iLineCount = 0, iNodeCount = 0, iPointCount = 0, iAttrCount = 0;
    int32_t iRecordCell = -1;
    int32_t iSavedLines = 0, iSavedPoints = 0, iSavedAttrs = 0;
    bool iEnabled = true;
    bool iResetRequested = false;
    bool iLinesValid = false;
    bool iNodesValid = false;
    int32_t iNodesReplayed = 0, iLinesReplayed = 0;
    TLineRec iLines[KMaxLines];
    uint8_t iLineParts[KMaxLines];  // 1: points recorded, 2: attribute bytes recorded
    TNodeRec iNodes[KMaxNodes];
    TPoint iPoints[KMaxPoints];
    int8_t iAttrs[KMaxAttrs];
};

// The map's render cache, created on first use and deleted with the map.
class TRenderCacheHolder {
public:
    TRenderCacheHolder() = default;
    ~TRenderCacheHolder();
    TRenderCacheHolder(const TRenderCacheHolder&) = delete;
    TRenderCacheHolder& operator=(const TRenderCacheHolder&) = delete;
    CRenderCache* Get();  // null when it cannot be had
    CRenderCache* Peek() const { return iCache; }

private:
    CRenderCache* iCache = nullptr;
};
