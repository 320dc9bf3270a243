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
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/stream/MapRecords.h"

class CAreaResolver;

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

    bool Enabled() const { return iEnabled; }
    bool NodesValid() const { return iNodesValid; }
    bool LinesValid() const { return iLinesValid; }
    int32_t RecordedNodes() const { return iNodeCount; }
    int32_t RecordedLines() const { return iLineCount; }
    int32_t NodesReplayed() const { return iNodesReplayed; }  // for tests: since construction
    int32_t LinesReplayed() const { return iLinesReplayed; }

private:
    void CutLines();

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
