/*
 * Spares the renderer repeated decoding with two separate memories. The pass record is sequential:
 * BeginPass rewinds its cursors, a Replay method returning 0 means the data must be decoded, the
 * matching Record method appends the result, and EndRecording closes the record. One valid flag
 * for nodes and one for lines decides whether replaying or recording is active. The kept stores
 * are looked up by key instead, and their line and face copies have null buffer pointers, with the
 * contents stored separately. A full kept store is emptied and refilled, while a full pass record
 * stops growing.
 */
#include "DataCore/Database/spatial/RenderCache.h"

#include <algorithm>
#include <cstring>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "foundation/active/Memory.h"
#include "foundation/active/UncheckedCopy.h"

// The records, shapes and attribute bytes move between the record and the
// scan's slots at every frame, most of them small: they are copied with
// CopyForward, outside the address sanitizer's checks with the ends of both
// ranges touched in checked code, instead of through checked memcpy calls.

CRenderCache::CRenderCache() = default;

// Takes effect at once but lasts only until the next BeginPass, which empties the record and flips
// iEnabled back. The early return keeps repeated calls from mattering.
void CRenderCache::Disable() {
    if (!iEnabled) return;
    iEnabled = false;
    iResetRequested = true;
}

// Puts the cursors at the end of the record, so for the rest of the pass nothing replays and, with
// both valid flags set, nothing is recorded or cut either.
void CRenderCache::EndRecording() {
    if (!iEnabled) return;
    iLinesValid = iNodesValid = true;
    iReplayLine = iLineCount;
    iReplayNode = iNodeCount;
    iReplayPoint = iPointCount;
    iReplayAttr = iAttrCount;
}

// Without a pending reset the counts stay, which is what lets this pass replay the previous one
// from the start.
void CRenderCache::BeginPass() {
    iReplayLine = iReplayNode = iReplayPoint = iReplayAttr = 0;
    iRecordCell = -1;
    if (!iResetRequested) return;
    iResetRequested = false;
    iLineCount = iNodeCount = iPointCount = iAttrCount = 0;
    iSavedLines = iSavedPoints = iSavedAttrs = 0;
    iLinesValid = iNodesValid = false;
    // A reset is requested only by Disable, which has just cleared iEnabled, so the flip turns the
    // cache on again.
    iEnabled = !iEnabled;
}

// Cells are matched by their first node number alone, and aCount records must remain. At the exact
// end of a valid record it returns 0 without cutting, so RecordNodes ignores that cell.
int32_t CRenderCache::ReplayNodes(int32_t aCount, int32_t aCellFirstNode, TNodeRec* aOut) {
    if (!iEnabled || !iNodesValid) return 0;
    if (iReplayNode < iNodeCount && iNodes[iReplayNode].iId == aCellFirstNode && aCount >= 0 &&
        iReplayNode + aCount <= iNodeCount) {
        CopyForward(aOut, iNodes + iReplayNode, aCount);
        iReplayNode += aCount;
        // Counts cells, not single nodes.
        ++iNodesReplayed;
        return 1;
    }
    // With 10 nodes recorded and the cursor at 4, a mismatch keeps nodes 0 to 3 and the next
    // RecordNodes writes from place 4.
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
    // A cell that would fill the store exactly is refused too: with 2000 nodes held, 47 more go in
    // but 48 do not. Setting the valid flag then ends node recording for this pass.
    if (iNodeCount + aCount >= KMaxNodes) {
        iNodesValid = true;
        iReplayNode = iNodeCount;
        return;
    }
    CopyForward(iNodes + iNodeCount, aCellNodes, aCount);
    iNodeCount += aCount;
}

// The three counts must drop together, since points and attribute bytes are found only by walking
// the lines in order.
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
    // The test below relies on node numbers rising within a cell: if node 12 is asked for and the
    // record continues with 14 of the same cell, 12 had no lines and the cursor stays put for 14.
    if (from != node) {
        // Nodes without lines leave nothing in the record: a later node of
        // the same cell next in the record means this one has none.
        if (from > node && from >= aReader.iCellFirst && from < aReader.iCellEnd) {
            aReader.iLineCount = 0;
            return 1;
        }
        CutLines();
        // Marking the cell here stops RecordLines from moving the saved marks, so an overflow
        // later in this cell rolls back to the cut.
        iRecordCell = aReader.iCellFirst;
        iSavedLines = iLineCount;
        iSavedPoints = iPointCount;
        iSavedAttrs = iAttrCount;
        return 0;
    }
    int32_t n = 0;
    while (iReplayLine < iLineCount && iLines[iReplayLine].iFrom == node && n < KLineSlots) {
        TLineRec& slot = aReader.iLineSlots[n++];
        CopyForward(&slot, iLines + iReplayLine, 1);
        slot.iData = nullptr;
        slot.iPointAttrs = nullptr;
        const uint8_t parts = iLineParts[iReplayLine];
        if (parts & 1) {
            TPoint* points = aReader.iData ? aReader.iData->AllocShapeBuffer(slot.iCount) : nullptr;
            if (points) CopyForward(points, iPoints + iReplayPoint, slot.iCount);
            // Advances by the recorded count before a failed allocation sets slot.iCount to 0;
            // otherwise the following shapes would be read from the wrong place.
            iReplayPoint += slot.iCount;
            slot.iData = points;
            if (!points) slot.iCount = 0;
        }
        if (parts & 2) {
            // Sized from the record, because slot.iCount may just have been zeroed. A line of 5
            // points takes 7 bytes.
            const int32_t bytes = iLines[iReplayLine].iCount + 2;
            auto* attrs = static_cast<int8_t*>(SysAlloc(size_t(bytes)));
            if (attrs) CopyForward(attrs, iAttrs + iReplayAttr, bytes);
            iReplayAttr += bytes;
            slot.iPointAttrs = attrs;
        }
        ++iReplayLine;
    }
    aReader.iLineCount = n;
    // Counts nodes, not lines; a node answered above as having none is not counted.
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
    // Sizes are summed before anything is written, so a node is recorded whole or not at all.
    int32_t points = 0, attrs = 0;
    for (int32_t k = 0; k < n; ++k) {
        const TLineRec& line = aReader.iLineSlots[k];
        if (line.iData) points += line.iCount;
        if (line.iPointAttrs) attrs += line.iCount + 2;
    }
    // On overflow the record falls back to the saved marks, dropping what this cell has added
    // since, and is closed for the rest of the pass.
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
        CopyForward(&record, &line, 1);
        // The buffers belong to the scan, so only their contents are recorded; iLineParts tells
        // replay which ones to rebuild.
        record.iData = nullptr;
        record.iPointAttrs = nullptr;
        uint8_t parts = 0;
        if (line.iData && line.iCount > 0) {
            CopyForward(iPoints + iPointCount, static_cast<const TPoint*>(line.iData), int32_t(line.iCount));
            iPointCount += line.iCount;
            parts |= 1;
        }
        if (line.iPointAttrs) {
            CopyForward(iAttrs + iAttrCount, line.iPointAttrs, int32_t(line.iCount + 2));
            iAttrCount += line.iCount + 2;
            parts |= 2;
        }
        iLineParts[iLineCount++] = parts;
    }
}

namespace {
// Node numbers take 28 bits: the lines of read type 7 are kept beside those
// of type 8 under the number with bit 30 set.
int32_t KeptKey(int32_t aNode, uint32_t aReadType) { return aReadType == 7 ? aNode | (1 << 30) : aNode; }
} // namespace

// A result of 0 is a hit, a node known to have no lines; only -1 calls for decoding.
int32_t CRenderCache::FetchNodeLines(int32_t aNode, CData& aData, TLineRec* aOut, int32_t aCapacity,
                                     uint32_t aReadType) {
    if (aNode < 0) return -1;
    const auto found = iKept.find(KeptKey(aNode, aReadType));
    if (found == iKept.end() || found->second.iLineCount > aCapacity) return -1;
    const TKeptNode& kept = found->second;
    // Only the node's first offsets are stored, so each line moves them on. From point 100, lines
    // of 3 points, no shape and 4 points read at 100, nowhere and 103.
    int32_t point = kept.iFirstPoint, attr = kept.iFirstAttr;
    for (int32_t k = 0; k < kept.iLineCount; ++k) {
        const int32_t index = kept.iFirstLine + k;
        TLineRec& line = aOut[k];
        CopyForward(&line, iKeptLines.data() + index, 1);
        const uint8_t parts = iKeptParts[size_t(index)];
        if (parts & 1) {
            auto* points = aData.AllocShapeBuffer(line.iCount);
            if (points) CopyForward(points, iKeptPoints.data() + point, int32_t(line.iCount));
            point += line.iCount;
            line.iData = points;
            if (!points) line.iCount = 0;
        }
        if (parts & 2) {
            // Taken from the kept record, since line.iCount is 0 after a failed shape allocation.
            const int32_t bytes = iKeptLines[size_t(index)].iCount + 2;
            auto* attrs = aData.AllocAttributeBuffer(bytes);
            if (attrs) CopyForward(attrs, iKeptAttrs.data() + attr, bytes);
            attr += bytes;
            line.iPointAttrs = attrs;
        }
    }
    return kept.iLineCount;
}

int32_t CRenderCache::KeptNodeReach(int32_t aNode, uint32_t aReadType) const {
    if (aNode < 0) return -1;
    const auto found = iKept.find(KeptKey(aNode, aReadType));
    return found == iKept.end() ? -1 : found->second.iLongest;
}

bool CRenderCache::FetchNode(int32_t aId, TNodeRec& aOut) const {
    if (aId < 0 || iKeptNodes.empty()) return false;
    // The mask works as a modulo because the slot count is a power of two. Nodes 3616 and 20000
    // share slot 3616, hence the number check that follows.
    const TNodeRec& slot = iKeptNodes[size_t(aId) & (KKeptNodeSlots - 1)];
    if (slot.iId != aId) return false;
    aOut = slot;
    return true;
}

void CRenderCache::KeepNode(const TNodeRec& aNode) {
    if (aNode.iId < 0) return;
    if (iKeptNodes.empty()) {
        // The table is allocated on the first keep, and -1 makes unused slots match no node.
        TNodeRec empty;
        empty.iId = -1;
        iKeptNodes.assign(KKeptNodeSlots, empty);
    }
    iKeptNodes[size_t(aNode.iId) & (KKeptNodeSlots - 1)] = aNode;
}

CRenderCache::TKeptCell* CRenderCache::FaceCell(const void* aLayer, int32_t aCell, bool aCreate) {
    if (!aCreate) {
        const auto layer = iKeptFaces.find(aLayer);
        if (layer == iKeptFaces.end()) return nullptr;
        const auto found = layer->second.find(aCell);
        return found == layer->second.end() ? nullptr : &found->second;
    }
    // Map elements keep their address when the map grows, so the returned pointer holds until
    // ForgetKept clears the map.
    return &iKeptFaces[aLayer][aCell];
}

void CRenderCache::KeepFace(TKeptCell& aCell, int32_t aIndex, const TFaceRec& aFace, uint32_t aBits) {
    const int32_t points = aFace.iPoints ? aFace.iPointCount : 0;
    if (aIndex < 0 || points > KMaxKeptFacePoints) return;
    if (iKeptFacePoints + points > KMaxKeptFacePoints) {
        // Everything else kept goes; the cell being read stays (its
        // vector is the caller's), emptied.
        for (auto& layer : iKeptFaces)
            for (auto& cell : layer.second)
                if (&cell.second != &aCell) cell.second.clear();
        aCell.clear();
        iKeptFacePoints = 0;
    }
    // Places skipped over stay with iKnown false, which FaceAt reports as absent. Growing may move
    // the faces, so earlier FaceAt pointers into this cell do not survive it.
    if (size_t(aIndex) >= aCell.size()) aCell.resize(size_t(aIndex) + 1);
    TKeptFace& kept = aCell[size_t(aIndex)];
    // A face may be kept again, for example once its points are decoded, so the old points leave
    // the total before the new ones enter.
    iKeptFacePoints -= int32_t(kept.iPoints.size());
    kept.iFace = aFace;
    kept.iFace.iPoints = nullptr;
    kept.iBits = aBits;
    kept.iKnown = true;
    kept.iPoints.assign(aFace.iPoints, aFace.iPoints + points);
    iKeptFacePoints += points;
}

int32_t CRenderCache::FetchPlainLines(int32_t aNode, TLineRec* aOut, int32_t aCapacity) const {
    const auto found = iKeptPlain.find(aNode);
    if (found == iKeptPlain.end() || found->second.iLineCount > aCapacity) return -1;
    const TLineRec* first = iKeptPlainLines.data() + found->second.iFirstLine;
    CopyForward(aOut, first, found->second.iLineCount);
    return found->second.iLineCount;
}

void CRenderCache::KeepPlainLines(int32_t aNode, const TLineRec* aLines, int32_t aCount) {
    if (aCount < 0 || aCount > KMaxKeptLines) return;
    for (int32_t k = 0; k < aCount; ++k)
        if (aLines[k].iData || aLines[k].iPointAttrs) return;  // only records without buffers
    // Empties the plain store alone; iEpoch does not change.
    if (int32_t(iKeptPlainLines.size()) + aCount > KMaxKeptLines) {
        iKeptPlain.clear();
        iKeptPlainLines.clear();
    }
    // The first lines kept for a node stay. Testing before the insert avoids appending lines that
    // no entry refers to.
    if (!iKeptPlain.emplace(aNode, TKeptNode{int32_t(iKeptPlainLines.size()), aCount, 0, 0}).second) return;
    iKeptPlainLines.insert(iKeptPlainLines.end(), aLines, aLines + aCount);
}

namespace {
uint64_t ShapeKey(int32_t aFrom, int32_t aTo) { return uint64_t(uint32_t(aFrom)) << 32 | uint32_t(aTo); }
} // namespace

// The pointer refers into the map and is valid until KeepShape overflows or ForgetKept runs.
const CRenderCache::TKeptShape* CRenderCache::FindShape(int32_t aFrom, int32_t aTo) const {
    const auto found = iKeptShapes.find(ShapeKey(aFrom, aTo));
    return found == iKeptShapes.end() ? nullptr : &found->second;
}

void CRenderCache::KeepShape(int32_t aFrom, int32_t aTo, const TPoint* aPoints, const int8_t* aLevels,
                             int32_t aCount) {
    if (!aPoints || aCount < 2 || aCount > KMaxKeptShapePoints) return;
    if (iKeptShapePoints + aCount > KMaxKeptShapePoints) {
        iKeptShapes.clear();
        iKeptShapePoints = 0;
    }
    const auto [slot, added] = iKeptShapes.try_emplace(ShapeKey(aFrom, aTo));
    if (!added) return;
    TKeptShape& kept = slot->second;
    kept.iPoints.assign(aPoints, aPoints + aCount);
    if (aLevels) kept.iLevels.assign(aLevels, aLevels + aCount);
    iKeptShapePoints += aCount;
}

// Also runs when KeepNodeLines overflows, so pointers from FindShape and FaceCell can end in
// mid-use; a changed Epoch reveals it. The pass record is left alone.
void CRenderCache::ForgetKept() {
    ++iEpoch;
    iKeptShapes.clear();
    iKeptShapePoints = 0;
    iKeptPlain.clear();
    iKeptPlainLines.clear();
    iKeptFaces.clear();
    iKeptFacePoints = 0;
    iKeptNodes.clear();
    iKept.clear();
    iKeptLines.clear();
    iKeptParts.clear();
    iKeptPoints.clear();
    iKeptAttrs.clear();
}

void CRenderCache::KeepNodeLines(int32_t aNode, const TLineRec* aLines, int32_t aCount, uint32_t aReadType) {
    const int32_t key = KeptKey(aNode, aReadType);
    if (aCount < 0 || aNode < 0 || iKept.count(key)) return;
    int32_t points = 0, attrs = 0;
    for (int32_t k = 0; k < aCount; ++k) {
        if (aLines[k].iData) points += aLines[k].iCount;
        if (aLines[k].iPointAttrs) attrs += aLines[k].iCount + 2;
    }
    // A node too big for even an empty store is turned away first, so that it does not cost
    // everything else kept.
    if (aCount > KMaxKeptLines || points > KMaxKeptPoints || attrs > KMaxKeptAttrs) return;
    if (int32_t(iKeptLines.size()) + aCount > KMaxKeptLines || int32_t(iKeptPoints.size()) + points > KMaxKeptPoints ||
        int32_t(iKeptAttrs.size()) + attrs > KMaxKeptAttrs) {
        ForgetKept();
    }
    // The entry is made only after the possible ForgetKept, which would otherwise erase it and
    // leave this reference dangling.
    TKeptNode& kept = iKept[key];
    kept.iFirstLine = int32_t(iKeptLines.size());
    kept.iLineCount = aCount;
    kept.iFirstPoint = int32_t(iKeptPoints.size());
    kept.iFirstAttr = int32_t(iKeptAttrs.size());
    kept.iLongest = 0;
    for (int32_t k = 0; k < aCount; ++k) {
        const TLineRec& line = aLines[k];
        kept.iLongest = std::max<int32_t>(kept.iLongest, line.iLength);
        TLineRec record = line;
        record.iData = nullptr;
        record.iPointAttrs = nullptr;
        uint8_t parts = 0;
        if (line.iData) {
            const auto* shape = static_cast<const TPoint*>(line.iData);
            iKeptPoints.insert(iKeptPoints.end(), shape, shape + line.iCount);
            parts |= 1;
        }
        if (line.iPointAttrs) {
            iKeptAttrs.insert(iKeptAttrs.end(), line.iPointAttrs, line.iPointAttrs + line.iCount + 2);
            parts |= 2;
        }
        iKeptLines.push_back(record);
        iKeptParts.push_back(parts);
    }
}

// Deleting null does nothing, so a holder whose Get was not called needs no special case.
TRenderCacheHolder::~TRenderCacheHolder() { delete iCache; }

CRenderCache* TRenderCacheHolder::Get() {
    if (!iCache) iCache = new CRenderCache();
    return iCache;
}
