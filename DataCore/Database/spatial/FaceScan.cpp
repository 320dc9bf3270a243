// Face scans: the faces of the face cells that an area resolver selects,
// decoded cell by cell, and the walk over the face index's leaves with their
// kinds.
//
// A face scan keeps its place in the resolver's fields that only node scans
// use otherwise: the cell's records are read into the line-data window
// (iLineWindow, iLineWindowBytes), iCellNodeNext counts the faces of the cell
// read so far and iLineWindowStart holds the bit position of the next one.
// The walk over the leaves keeps its level in iMaxLevel and whether a level
// is open in iFaceCount.
#include <cstring>
#include <optional>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/FaceLayers.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "DataCore/Database/spatial/RenderCache.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/active/UncheckedCopy.h"

namespace {

constexpr int32_t KMaxDetailLevel = 5;

void ReleaseCellWindow(CAreaResolver& aResolver) {
    if (aResolver.iLineWindow && aResolver.iLineWindow != aResolver.iLineWindowInline) SysFree(aResolver.iLineWindow);
    aResolver.iLineWindow = aResolver.iLineWindowInline;
    aResolver.iLineWindowBytes = 0;
    aResolver.iLineWindowStart = 0;
    aResolver.iCellNodeNext = aResolver.iFaceCount;  // nothing left to read
}

// Reads aLength bytes at aPosition of the layer's data file into the
// resolver's window: false when memory runs out or the read falls short.
bool LoadCellWindow(CAreaResolver& aResolver, TFaceLayer& aLayer, int64_t aPosition, int32_t aLength) {
    CGameFileCache& cache = aLayer.iDataCache;
    if (aPosition < 0 || aLength < 0 || aPosition + aLength > cache.iFileSize) return false;
    if (!aResolver.iLineWindowInline) {
        aResolver.iLineWindowInline = static_cast<uint8_t*>(SysAlloc(KLineWindowBytes + 4));
        if (!aResolver.iLineWindowInline) return false;
    }
    uint8_t* buffer = aResolver.iLineWindowInline;
    if (aLength > KLineWindowBytes) {
        buffer = static_cast<uint8_t*>(SysAlloc(size_t(aLength) + 4));
        if (!buffer) return false;
    }
    aResolver.iLineWindow = buffer;
    aResolver.iLineWindowSize = aLength > KLineWindowBytes ? aLength : KLineWindowBytes;
    cache.iPosition = int32_t(aPosition);
    if (aLength > 0 && cache.Read(aLength, buffer, 0) != aLength) return false;
    aResolver.iLineWindowBytes = aLength;
    aResolver.iLineWindowStart = 0;
    aResolver.iCellNodeNext = 0;
    return true;
}

} // namespace

void CData::ReleaseFace(TFaceRec& aFace) {
    if (!aFace.iLent) FreeBuffer(aFace.iPoints);
    aFace.iPoints = nullptr;
    aFace.iLent = false;
}

void CData::BeginFaceScan(const TRect& aArea, int32_t aMinLevel, int32_t aDetail, int32_t aScale,
                          CAreaResolver& aResolver) {
    ReleaseCellWindow(aResolver);
    aResolver.SetFaceArea(aArea, aMinLevel, aDetail, aScale);
    aResolver.Begin(1, EAreaFaceCells);
    NextFaceCell(aResolver);
}

int32_t CData::ReadFaceCellHeader(CAreaResolver& aResolver) {
    TFaceLayer* layer = iFaces ? iFaces->iCurrent : nullptr;
    int32_t level, offset, length;
    if (!layer || !layer->CellHeader(aResolver.iFaceFirst, level, offset, length)) return KErrMapRead;
    aResolver.iFaceCellLevel = level;
    aResolver.iFaceCellA = offset;
    aResolver.iFaceCellB = length;
    return 0;
}

int32_t CData::NextFaceCell(CAreaResolver& aResolver) {
    ReleaseCellWindow(aResolver);
    TFaceLayer* layer = iFaces ? iFaces->iCurrent : nullptr;
    const int32_t detail = aResolver.iDetail;
    while (aResolver.NextFaceCell()) {
        if (!layer || !layer->HasFaces()) continue;
        if (ReadFaceCellHeader(aResolver) != 0) continue;
        if (detail <= KMaxDetailLevel && FaceLevelThreshold(detail) < aResolver.iFaceCellLevel) continue;
        const int64_t position = layer->CellDataPosition(aResolver.iFaceFirst, aResolver.iFaceCellA);
        // A cell that cannot be read whole gives no faces.
        if (!LoadCellWindow(aResolver, *layer, position, aResolver.iFaceCellB)) {
            ReleaseCellWindow(aResolver);
            continue;
        }
        return 1;
    }
    aResolver.iCellNodeNext = aResolver.iFaceCount = 0;
    return 0;
}

int32_t CData::NextFace(CAreaResolver& aResolver, TFaceRec& aOut) {
    aOut.iPoints = nullptr;
    TFaceLayer* layer = iFaces ? iFaces->iCurrent : nullptr;
    if (!layer || !layer->HasFaces() || !aResolver.iLineWindow) {
        aResolver.iCellNodeNext = aResolver.iFaceCount;
        return -1;
    }
    TFaceCoding coding = layer->Coding();
    if (iInfo.iMapVersion >= 810 && aResolver.iCursor >= 0 && aResolver.iCursor < aResolver.CellTotal())
        FaceCellCoding(coding, aResolver.Cell(aResolver.iCursor).iRect);
    const TFaceKinds kinds = layer->Kinds();
    const int32_t detail = aResolver.iDetail;
    const int32_t lowest = aResolver.iMinLevel;
    TBitReader reader(aResolver.iLineWindow, uint32_t(aResolver.iLineWindowBytes), uint32_t(aResolver.iLineWindowStart));
    // The renderer's scans keep what they decode: a face of a cell read
    // before is taken from there, its bits skipped.
    CRenderCache* cache = aResolver.iUseRenderCache && IsOpen() ? RenderCache() : nullptr;
    CRenderCache::TKeptCell* keptCell = nullptr;
    if (cache) {
        if (aResolver.iKeptFaceCache != cache || aResolver.iKeptFaceEpoch != cache->Epoch() ||
            aResolver.iKeptFaceLayer != layer || aResolver.iKeptFaceCellId != aResolver.iFaceFirst ||
            !aResolver.iKeptFaceCell) {
            aResolver.iKeptFaceCell = cache->FaceCell(layer, aResolver.iFaceFirst, true);
            aResolver.iKeptFaceCache = cache;
            aResolver.iKeptFaceEpoch = cache->Epoch();
            aResolver.iKeptFaceLayer = layer;
            aResolver.iKeptFaceCellId = aResolver.iFaceFirst;
        }
        keptCell = static_cast<CRenderCache::TKeptCell*>(aResolver.iKeptFaceCell);
    }
    // One record for the faces decoded here (ReadFaceHead resets it), made
    // only when the first is: in a cell kept before, most calls never need
    // it. A kept face is read in place and copied once, when it is handed
    // out, by CopyForward: under the address sanitizer every copy or reset
    // of the record is a checked call, and most faces of a cell are passed
    // over.
    std::optional<TFaceRec> decoded;
    auto record = [&decoded]() -> TFaceRec& {
        if (!decoded) decoded.emplace();
        return *decoded;
    };
    while (aResolver.iCellNodeNext < aResolver.iFaceCount) {
        const uint32_t at = reader.iBitPos;
        const int32_t index = aResolver.iCellNodeNext;
        const CRenderCache::TKeptFace* kept = CRenderCache::FaceAt(keptCell, index);
        if (!kept && ReadFaceHead(reader, coding, record()) != 0) break;
        const int32_t faceKind = kept ? kept->iFace.iKind : decoded->iKind;
        // Faces follow in ascending kind index: past the highest wanted, the
        // rest of the cell is not wanted either.
        if (::FaceKindIndex(kinds, faceKind) > aResolver.iTopLayer) break;
        const int32_t minLevel = ::FaceKindMinLevel(kinds, faceKind);
        const bool wanted = ::IsFaceKindVisible(kinds, faceKind, detail) &&
                            (lowest <= 0 || lowest > 6 || minLevel >= lowest);
        ++aResolver.iCellNodeNext;
        if (kept && (!wanted || !kept->iPoints.empty())) {
            reader.iBitPos = at + kept->iBits;
            if (!wanted) continue;
            // The renderer only reads a face's points, and lets go of the
            // face before it asks for the next: the kept points are lent
            // rather than copied into a fresh buffer at every frame.
            CopyForward(&aOut, &kept->iFace, 1);
            aOut.iPoints = const_cast<TPoint*>(kept->iPoints.data());
            aOut.iLent = true;
            aResolver.iLineWindowStart = reader.iBitPos;
            return faceKind;
        }
        if (kept) {
            // Kept without its points: decoded again from its head.
            reader.iBitPos = at;
            if (ReadFaceHead(reader, coding, record()) != 0) break;
        }
        TFaceRec& face = *decoded;
        if (!wanted) {
            if (ReadFaceBody(reader, coding, face, nullptr) != 0) break;
            if (keptCell) cache->KeepFace(*keptCell, index, face, reader.iBitPos - at);
            continue;
        }
        if (!FaceBodyFits(reader, coding, face.iPointCount)) break;
        face.iPoints = AllocShapeBuffer(face.iPointCount);
        if (!face.iPoints || ReadFaceBody(reader, coding, face, face.iPoints) != 0) {
            ReleaseFace(face);
            break;
        }
        if (keptCell) cache->KeepFace(*keptCell, index, face, reader.iBitPos - at);
        aResolver.iLineWindowStart = reader.iBitPos;
        CopyForward(&aOut, &face, 1);
        return face.iKind;
    }
    ReleaseCellWindow(aResolver);
    return -1;
}

int32_t CData::NextFaceInArea(CAreaResolver& aResolver, TFaceRec& aOut) {
    for (;;) {
        const int32_t kind = NextFace(aResolver, aOut);
        if (kind >= 0) return kind;
        if (!NextFaceCell(aResolver)) {
            aResolver.Reset();
            return -1;
        }
    }
}

void CData::BeginFaceCells(const TRect& aArea, CAreaResolver& aResolver) {
    aResolver.iTree.FreeStack();
    aResolver.iArea = aArea;
    aResolver.iMaxLevel = KIndexLevels;  // the level walked next is one below
    aResolver.iFaceCount = 0;            // no level open
}

int32_t CData::NextFaceCellRect(CAreaResolver& aResolver, TRect& aOut, int32_t aDetail) {
    const int32_t* header = iFaces ? iFaces->FaceIndexHeader() : nullptr;
    if (!header) return -1;
    for (;;) {
        if (!aResolver.iFaceCount) {
            if (--aResolver.iMaxLevel < 0) {
                aResolver.iMaxLevel = 0;
                aResolver.iTree.FreeStack();
                return -1;
            }
            if (header[7 + aResolver.iMaxLevel] == -1 ||
                aResolver.iTree.Open(header, iFaces->FaceClassWidth(), aResolver.iMaxLevel, iFaces->FaceIndexCache(),
                                     iFaces->FaceIndexCellBase()) != 0)
                continue;
            aResolver.iTree.SetQuery(aResolver.iArea);
            aResolver.iTree.PushRoot();
            aResolver.iFaceCount = 1;
        }
        TIndexCell cell;
        if (!aResolver.iTree.NextLeaf(cell, 1)) {
            aResolver.iFaceCount = 0;
            continue;
        }
        if (cell.iCount <= 0) continue;
        const int32_t kind = iFaces->FaceIndexKind(cell.iSplitOrClass);
        if (kind == KFaceKindNone || kind == 100 || !iFaces->IsFaceKindVisible(kind, aDetail)) continue;
        aOut = cell.iRect;
        return kind;
    }
}
