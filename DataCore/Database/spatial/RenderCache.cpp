#include "DataCore/Database/spatial/RenderCache.h"

#include <cstring>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "foundation/active/Memory.h"

CRenderCache::CRenderCache() = default;

void CRenderCache::Disable() {
    if (!iEnabled) return;
    iEnabled = false;
    iResetRequested = true;
}

void CRenderCache::EndRecording() {
    if (!iEnabled) return;
    iLinesValid = iNodesValid = true;
    iReplayLine = iLineCount;
    iReplayNode = iNodeCount;
    iReplayPoint = iPointCount;
    iReplayAttr = iAttrCount;
}

void CRenderCache::BeginPass() {
    iReplayLine = iReplayNode = iReplayPoint = iReplayAttr = 0;
    iRecordCell = -1;
    if (!iResetRequested) return;
    iResetRequested = false;
    iLineCount = iNodeCount = iPointCount = iAttrCount = 0;
    iSavedLines = iSavedPoints = iSavedAttrs = 0;
    iLinesValid = iNodesValid = false;
    iEnabled = !iEnabled;
}

int32_t CRenderCache::ReplayNodes(int32_t aCount, int32_t aCellFirstNode, TNodeRec* aOut) {
    if (!iEnabled || !iNodesValid) return 0;
    if (iReplayNode < iNodeCount && iNodes[iReplayNode].iId == aCellFirstNode && aCount >= 0 &&
        iReplayNode + aCount <= iNodeCount) {
        std::memcpy(aOut, iNodes + iReplayNode, sizeof(TNodeRec) * size_t(aCount));
        iReplayNode += aCount;
        ++iNodesReplayed;
        return 1;
    }
    if (iReplayNode != iNodeCount) {
        // The pass has left the recorded sequence: record from here.
        iNodeCount = iReplayNode;
        iReplayNode = 0;
        iNodesValid = false;
    }
    return 0;
}

void CRenderCache::RecordNodes(const TNodeRec* aCellNodes, int32_t aCount) {
    if (!iEnabled || iNodesValid || aCount < 0) return;
    if (iNodeCount + aCount >= KMaxNodes) {
        iNodesValid = true;
        iReplayNode = iNodeCount;
        return;
    }
    std::memcpy(iNodes + iNodeCount, aCellNodes, sizeof(TNodeRec) * size_t(aCount));
    iNodeCount += aCount;
}

void CRenderCache::CutLines() {
    iLineCount = iReplayLine;
    iPointCount = iReplayPoint;
    iAttrCount = iReplayAttr;
    iLinesValid = false;
}

int32_t CRenderCache::ReplayLines(CAreaResolver& aReader) {
    if (!iEnabled || !iLinesValid || iReplayLine >= iLineCount) return 0;
    if (aReader.iCellLineNode >= aReader.iCellNodeCount) return 0;
    const int32_t node = aReader.iCellNodes[aReader.iCellLineNode].iId;
    const int32_t from = iLines[iReplayLine].iFrom;
    if (from != node) {
        // Nodes without lines leave nothing in the record: a later node of
        // the same cell next in the record means this one has none.
        if (from > node && from >= aReader.iCellFirst && from < aReader.iCellEnd) {
            aReader.iLineCount = 0;
            return 1;
        }
        CutLines();
        iRecordCell = aReader.iCellFirst;
        iSavedLines = iLineCount;
        iSavedPoints = iPointCount;
        iSavedAttrs = iAttrCount;
        return 0;
    }
    int32_t n = 0;
    while (iReplayLine < iLineCount && iLines[iReplayLine].iFrom == node && n < KLineSlots) {
        TLineRec& slot = aReader.iLineSlots[n++];
        slot = iLines[iReplayLine];
        slot.iData = nullptr;
        slot.iPointAttrs = nullptr;
        const uint8_t parts = iLineParts[iReplayLine];
        if (parts & 1) {
            TPoint* points = aReader.iData ? aReader.iData->AllocShapeBuffer(slot.iCount) : nullptr;
            if (points) std::memcpy(points, iPoints + iReplayPoint, sizeof(TPoint) * size_t(slot.iCount));
            iReplayPoint += slot.iCount;
            slot.iData = points;
            if (!points) slot.iCount = 0;
        }
        if (parts & 2) {
            const int32_t bytes = iLines[iReplayLine].iCount + 2;
            auto* attrs = static_cast<int8_t*>(SysAlloc(size_t(bytes)));
            if (attrs) std::memcpy(attrs, iAttrs + iReplayAttr, size_t(bytes));
            iReplayAttr += bytes;
            slot.iPointAttrs = attrs;
        }
        ++iReplayLine;
    }
    aReader.iLineCount = n;
    ++iLinesReplayed;
    return 1;
}

void CRenderCache::RecordLines(CAreaResolver& aReader) {
    if (!iEnabled || iLinesValid) return;
    if (aReader.iCellFirst != iRecordCell) {
        iRecordCell = aReader.iCellFirst;
        iSavedLines = iLineCount;
        iSavedPoints = iPointCount;
        iSavedAttrs = iAttrCount;
    }
    // Every line of the node is kept, so that a replayed node gives the same
    // slots (and so the same line references) as a decoded one.
    const int32_t n = aReader.iLineCount;
    int32_t points = 0, attrs = 0;
    for (int32_t k = 0; k < n; ++k) {
        const TLineRec& line = aReader.iLineSlots[k];
        if (line.iData) points += line.iCount;
        if (line.iPointAttrs) attrs += line.iCount + 2;
    }
    if (iLineCount + n > KMaxLines || iPointCount + points > KMaxPoints || iAttrCount + attrs > KMaxAttrs) {
        iLineCount = iSavedLines;
        iPointCount = iSavedPoints;
        iAttrCount = iSavedAttrs;
        iLinesValid = true;
        iReplayLine = iLineCount;
        iReplayPoint = iPointCount;
        iReplayAttr = iAttrCount;
        return;
    }
    for (int32_t k = 0; k < n; ++k) {
        const TLineRec& line = aReader.iLineSlots[k];
        TLineRec& record = iLines[iLineCount];
        record = line;
        record.iData = nullptr;
        record.iPointAttrs = nullptr;
        uint8_t parts = 0;
        if (line.iData && line.iCount > 0) {
            std::memcpy(iPoints + iPointCount, line.iData, sizeof(TPoint) * line.iCount);
            iPointCount += line.iCount;
            parts |= 1;
        }
        if (line.iPointAttrs) {
            std::memcpy(iAttrs + iAttrCount, line.iPointAttrs, size_t(line.iCount + 2));
            iAttrCount += line.iCount + 2;
            parts |= 2;
        }
        iLineParts[iLineCount++] = parts;
    }
}

TRenderCacheHolder::~TRenderCacheHolder() { delete iCache; }

CRenderCache* TRenderCacheHolder::Get() {
    if (!iCache) iCache = new CRenderCache();
    return iCache;
}
