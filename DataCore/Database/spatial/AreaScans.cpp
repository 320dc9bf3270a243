// The node and line scans over an area, the cell reader that reads the line
// lists of the consecutive nodes of one index cell, and the level walks of
// map rendering and the render-cache builder.
#include <algorithm>
#include <cstring>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/DataRecords.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "DataCore/Database/spatial/RenderCache.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/geometry/ShapeTests.h"

namespace {

constexpr int32_t KCellWindowSlack = 2048;
constexpr int32_t KMaxCellWindow = 1 << 22;
constexpr uint32_t KReadShapes = 7;
constexpr uint32_t KReadShapesAndAttrs = 8;

bool WantsShapes(uint32_t aReadType) {
    const uint32_t type = aReadType & 0xF;
    return type == KReadShapes || type == KReadShapesAndAttrs;
}

// True when none of the node's lines can touch the scan's area (see
// CAreaResolver::iPassFarNodes).
bool OutOfReach(CData& aData, CAreaResolver& aResolver, const TNodeRec& aNode, int32_t aReadType) {
    // Only a search's own resolver: the renderer's records its passes node
    // by node, and a resolver that keeps nothing has no lengths to go by.
    if (!aResolver.iPassFarNodes || aResolver.iUseRenderCache || !aResolver.KeepsLines()) return false;
    if (!WantsShapes(uint32_t(aReadType)) || !aData.IsOpen()) return false;
    const CRenderCache* cache = aData.RenderCache();
    const int32_t longest = cache ? cache->KeptNodeReach(aNode.iId, uint32_t(aReadType)) : -1;
    // A length at the top of its field may stand for a longer line.
    if (longest < 0 || longest >= 0xFF00) return false;
    TRect area = aResolver.iArea;
    area.Normalize();
    // A line cannot reach farther from its end than its length; the margin
    // covers rounding and the tests' edge rules many times over.
    const int64_t reach = int64_t(longest) + longest / 8 + 10;
    if (DistanceToRect(TPoint(aNode.iX, aNode.iY), area) <= reach) return false;
    ++aResolver.iNodesPassed;
    return true;
}

} // namespace

CRenderCache* CData::RenderCache() { return iRenderCache.Get(); }



int32_t CData::ReadShapedNodeLines(const TNodeRec& aNode, uint32_t aReadType, TLineRec* aOut, int32_t aCapacity,
                                   bool aKept) {
    const bool keepable = aReadType == KReadShapes || aReadType == KReadShapesAndAttrs;
    CRenderCache* cache = aKept && keepable && IsOpen() && iReaders ? RenderCache() : nullptr;
    if (cache) {
        const int32_t n = cache->FetchNodeLines(aNode.iId, *this, aOut, aCapacity, aReadType);
        if (n >= 0) return n;
    }
    const int32_t failures = iReaders ? iReaders->iLines.PoolFailures() : 0;
    const int32_t n = ReadNodeLinesWithShape(aNode, nullptr, nullptr, aReadType, aOut, aCapacity);
    // A decode that went without a shape block for want of memory is not kept
    // (every later read would have the line without its shape).
    if (cache && n >= 0 && iReaders->iLines.PoolFailures() == failures)
        cache->KeepNodeLines(aNode.iId, aOut, n, aReadType);
    return n;
}

int32_t CData::ReadLineToNodeWithShape(TLineRec* aOut, const TNodeRec& aNode, int32_t aOtherNode, int32_t aReadType,
                                       bool aKept) {
    if (!WantsShapes(uint32_t(aReadType))) return ReadLineToNode(aOut, aNode, aOtherNode, uint32_t(aReadType));
    TLineRec lines[KLineSlots];
    const int32_t n = ReadShapedNodeLines(aNode, uint32_t(aReadType), lines, KLineSlots, aKept);
    if (n < 0) return n;
    int32_t index = -1;
    for (int32_t k = 0; k < n; ++k)
        if (lines[k].iTo == aOtherNode) index = k;
    for (int32_t k = 0; k < n; ++k)
        if (k != index || !aOut) ReleaseLineBuffers(lines[k]);
    if (index >= 0 && aOut) *aOut = lines[index];
    return index;
}

int32_t CData::DecodeCellNodeLines(CAreaResolver& aResolver, const TNodeRec& aNode, int32_t aReadType) {
    aResolver.iLineCount = 0;
    const bool shapes = WantsShapes(uint32_t(aReadType));
    const int32_t n = shapes ? ReadShapedNodeLines(aNode, uint32_t(aReadType), aResolver.iLineSlots, KLineSlots,
                                                   aResolver.KeepsLines())
                             : ReadNodeLines(aNode, uint32_t(aReadType), aResolver.iLineSlots, KLineSlots);
    if (n < 0) return n;
    for (int32_t k = 0; k < n; ++k) {
        TLineRec& line = aResolver.iLineSlots[k];
        if (!shapes) {
            // Other read types leave values in iData that are no buffers.
            line.iData = nullptr;
            line.iPointAttrs = nullptr;
            continue;
        }
        // Steps are kept for the levels drawn and, with a minimum, only for
        // lines longer than it; attribute bytes for the levels drawn.
        const bool levelShown = line.iLevel <= aResolver.iDetail;
        const bool longEnough = aResolver.iShapeMinLength <= 0 || line.iLength > aResolver.iShapeMinLength;
        if (line.iData && (!levelShown || !longEnough)) {
            if (line.iPointAttrs && levelShown && line.iCount > 0) line.iPointAttrs[1] = line.iPointAttrs[line.iCount + 1];
            ReleaseShapePoints(static_cast<TPoint*>(line.iData));
            line.iData = nullptr;
            line.iCount = 0;
        }
        if (line.iPointAttrs && !levelShown) {
            ReleaseAttributeBuffer(line.iPointAttrs);
            line.iPointAttrs = nullptr;
        }
    }
    aResolver.iLineCount = n;
    return n;
}

void CData::BeginCellLines(const TNodeRec* aFirstNode, CAreaResolver& aResolver, int32_t aNodeCount) {
    aResolver.iCellLineNode = 0;
    aResolver.iCellLinesOk = 0;
    aResolver.iLineWindowBytes = 0;
    if (aResolver.iLineWindow && aResolver.iLineWindow != aResolver.iLineWindowInline) {
        SysFree(aResolver.iLineWindow);
        aResolver.iLineWindow = aResolver.iLineWindowInline;
    }
    if (!aFirstNode || aNodeCount <= 0 || !IsOpen()) return;
    const int64_t start = GetNodeLinesBitOffset(aFirstNode[0]);
    const int64_t last = GetNodeLinesBitOffset(aFirstNode[aNodeCount - 1]);
    if (start < 0 || last < start) return;
    const int64_t startByte = start >> 3;
    if (startByte >= INT32_MAX) return;
    const int32_t window = int32_t(std::min<int64_t>((last >> 3) - startByte + KCellWindowSlack, KMaxCellWindow));
    // Without a window the cell's lines cannot be read: the scan ends with
    // -4 rather than pass over them.
    if (!aResolver.iLineWindowInline) {
        aResolver.iLineWindowInline = static_cast<uint8_t*>(SysAlloc(KLineWindowBytes + 4));
        if (!aResolver.iLineWindowInline) return aResolver.EndWithError(KErrNoMemory);
    }
    uint8_t* buffer = aResolver.iLineWindowInline;
    if (window > KLineWindowBytes) {
        buffer = static_cast<uint8_t*>(SysAlloc(size_t(window) + 4));
        if (!buffer) return aResolver.EndWithError(KErrNoMemory);
    }
    aResolver.iLineWindow = buffer;
    aResolver.iLineWindowSize = window;
    // One read brings the cell's line data into the cache; the node lists
    // are then decoded from there.
    CGameFileCache& cache = LineCache();
    cache.iPosition = int32_t(startByte);
    const int32_t got = cache.Read(window, buffer, window);
    aResolver.iLineWindowStart = startByte * 8;
    aResolver.iLineWindowBytes = std::max(got, 0);
    aResolver.iCellLinesOk = got >= window - KCellWindowSlack ? 1 : 0;
}

TLineRec* CData::ReadNextCellNodeLines(int32_t* aLineTotal, CAreaResolver& aResolver, int32_t aReadType) {
    if (aLineTotal) *aLineTotal = 0;
    if (!aResolver.iCellLinesOk || aResolver.iCellLineNode >= aResolver.iCellNodeCount) return nullptr;
    for (int32_t k = 0; k < aResolver.iLineCount && k < KLineSlots; ++k)
        ReleaseLineBuffers(aResolver.iLineSlots[k]);
    aResolver.iLineCount = 0;
    const TNodeRec& node = aResolver.iCellNodes[aResolver.iCellLineNode];
    CRenderCache* cache = aResolver.iUseRenderCache ? RenderCache() : nullptr;
    if (!cache || !cache->ReplayLines(aResolver)) {
        if (node.iId < 0 || OutOfReach(*this, aResolver, node, aReadType) ||
            DecodeCellNodeLines(aResolver, node, aReadType) < 0)
            aResolver.iLineCount = 0;
        if (cache) cache->RecordLines(aResolver);
    }
    ++aResolver.iCellLineNode;
    aResolver.iLastLineRef = MakeRoadID(node.iId, 0);
    aResolver.iLineNext = aResolver.iLineCount > 0 ? 1 : 0;
    if (aLineTotal) *aLineTotal = aResolver.iLineCount;
    return &aResolver.iLineSlots[0];
}

void CAreaResolver::FillNextBlock(int32_t aWithLines) {
    for (int32_t k = 0; k < iLineCount && k < KLineSlots; ++k) iData->ReleaseLineBuffers(iLineSlots[k]);
    iLineCount = iLineNext = 0;
    iCellLineNode = 0;
    iCellLinesOk = 0;
    int32_t first = 0, count = 0;
    if (!NextNodeCell(&first, &count, nullptr, nullptr, nullptr)) return;
    CRenderCache* cache = iUseRenderCache ? iData->RenderCache() : nullptr;
    if (!cache || !cache->ReplayNodes(count, first, iCellNodes)) {
        for (int32_t i = 0; i < count; ++i) iCellNodes[i].iId = -1;  // a node that cannot be read is skipped
        iData->ReadNodeRange(count, first, iCellNodes, KeepsLines());
        if (cache && iCursor >= 0) cache->RecordNodes(iCellNodes, count);
    }
    iNodeNext = iCellNodes;
    iNodeEnd = iCellNodes + count;
    iCellNodeNext = 0;
    if (aWithLines) iData->BeginCellLines(iCellNodes, *this, count);
}

int32_t CData::ReadNodeRange(int32_t aCount, int32_t aFirst, TNodeRec* aOut, bool aKept) {
    for (int32_t i = 0; i < aCount; ++i) {
        TNodeRec node;
        if (ReadNodeKept(aFirst + i, &node, aKept)) aOut[i] = node;
    }
    return 0;
}

TNodeRec* CData::ReadNodeKept(int32_t aId, TNodeRec* aOut, bool aKept) {
    CRenderCache* cache = aKept && IsOpen() ? RenderCache() : nullptr;
    if (cache && cache->FetchNode(aId, *aOut)) return aOut;
    TNodeRec* node = ReadNode(aId, aOut);
    if (cache && node) cache->KeepNode(*node);
    return node;
}

int32_t CData::ReadRawNodeRecords(int32_t aFirst, int32_t aCount, CAreaResolver& aResolver) {
    if (!iReaders || aFirst < 0 || aCount <= 0) return KErrMapRead;
    CNodeReader& nodes = iReaders->iNodes;
    const int32_t shift = nodes.Info().iBlockShift;
    const int32_t block = aFirst >> shift;
    const int32_t bits = nodes.Info().iVersion < 710 ? nodes.Info().iBitsPerNode : nodes.NodeBitsPerNode(block);
    const int64_t blockStart = nodes.NodeBlockBitOffset(block);
    if (bits <= 0 || blockStart < 0) return KErrMapRead;
    const int64_t p = blockStart + int64_t(aFirst & ((1 << shift) - 1)) * bits;
    const int64_t need = (int64_t(aCount) * bits + (p & 7) + 7) >> 3;
    CGameFileCache& cache = NodeCache();
    if ((p >> 3) >= cache.iFileSize || need > (1 << 20)) return KErrMapRead;
    if (need + 4 > aResolver.iRawSize) {
        auto* grown = static_cast<uint8_t*>(SysRealloc(aResolver.iRawBuffer, size_t(need + 4)));
        if (!grown) return KErrNoMemory;
        aResolver.iRawBuffer = grown;
        aResolver.iRawSize = int32_t(need + 4);
    }
    cache.iPosition = int32_t(p >> 3);
    const int32_t got = cache.Read(int32_t(need), aResolver.iRawBuffer, aResolver.iRawSize);
    return got < need ? KErrMapRead : 0;
}

int32_t CData::StartScan(const TRect& aArea, int32_t aMinLevel, int32_t aMaxLevel, int32_t aScale, int32_t aShapes,
                         int32_t aMode, int32_t aKind, CAreaResolver& aResolver, bool aLines) {
    aResolver.SetArea(aArea, aMinLevel, aMaxLevel, aScale, aShapes);
    aResolver.iLineReach = aLines ? 1 : 0;
    const int32_t err = aResolver.Begin(aMode, aKind);
    aResolver.FillNextBlock(aLines);
    return err;
}

int32_t CData::BeginAreaScan(const TRect& aArea, int32_t aMinLevel, int32_t aMaxLevel, CAreaResolver& aResolver) {
    return StartScan(aArea, aMinLevel, aMaxLevel, 0, 0, KAreaModeReset, EAreaNodeCells, aResolver, true);
}

int32_t CData::BeginNodeScan(const TRect& aArea, int32_t aMinLevel, int32_t aMaxLevel, CAreaResolver& aResolver) {
    return StartScan(aArea, aMinLevel, aMaxLevel, 0, 0, 1, EAreaNodeCells, aResolver, false);
}

int32_t CData::BeginDetailScan(const TRect& aArea, int32_t aMinLevel, int32_t aMaxLevel, int32_t aScale,
                               CAreaResolver& aResolver) {
    aResolver.SetArea(aArea, aMinLevel, aMaxLevel, aScale, 1);
    aResolver.iDetail = aMaxLevel;
    aResolver.iClearAtEnd = aMaxLevel == 0 ? 1 : 0;
    const int32_t err = aResolver.Begin(KAreaModeReset, EAreaTopLevelCells);
    aResolver.FillNextBlock(1);
    return err;
}

int32_t CData::NextDetailLevel(CAreaResolver& aResolver) {
    if (aResolver.iMaxLevel <= 0) return 0;
    aResolver.iMaxLevel = aResolver.iMinLevel = aResolver.iMaxLevel - 1;
    aResolver.iClearAtEnd = aResolver.iMaxLevel == 0 ? 1 : 0;
    aResolver.Begin(1, EAreaNodeCells);
    aResolver.FillNextBlock(1);
    return 1;
}

int32_t CData::BeginCacheScan(const TRect& aArea, CAreaResolver& aResolver, const TRect* aRects, int32_t aRectCount) {
    const int32_t top = std::max(MaxNodeLevel(), 0);
    aResolver.SetArea(aArea, 0, top, 2, 0);
    aResolver.iDetail = top;
    aResolver.iMinLevel = aResolver.iMaxLevel = top;
    aResolver.iClearAtEnd = top == 0 ? 1 : 0;
    return aResolver.Begin(1, EAreaNodeCells, aRects, aRectCount);
}

int32_t CData::NextCacheLevel(CAreaResolver& aResolver) {
    if (aResolver.iMaxLevel <= 0) return 0;
    aResolver.iMaxLevel = aResolver.iMinLevel = aResolver.iMaxLevel - 1;
    aResolver.Begin(1, EAreaNodeCells);
    return 1;
}

int32_t CData::NextCacheCell(CAreaResolver& aResolver, int32_t aDecoded) {
    int32_t first = 0, count = 0;
    if (!aResolver.NextNodeCell(&first, &count, nullptr, nullptr, nullptr)) {
        aResolver.Reset();
        return 0;
    }
    if (!aDecoded) {
        ReadRawNodeRecords(first, count, aResolver);
        return 1;
    }
    for (int32_t i = 0; i < count; ++i) aResolver.iCellNodes[i].iId = -1;
    ReadNodeRange(count, first, aResolver.iCellNodes);
    aResolver.iCellNodeNext = 0;
    BeginCellLines(aResolver.iCellNodes, aResolver, count);
    return 1;
}

TNodeRec* CData::NextNodeInArea(CAreaResolver& aResolver) {
    while (aResolver.iCursor >= 0) {
        if (aResolver.iCellNodeNext < aResolver.iCellNodeCount) {
            TNodeRec& node = aResolver.iCellNodes[aResolver.iCellNodeNext++];
            if (node.iId >= 0 && aResolver.iArea.Contains(TPoint(node.iX, node.iY))) return &node;
            continue;
        }
        aResolver.FillNextBlock(0);
    }
    aResolver.Reset();
    return nullptr;
}

TLineRec* CData::NextLineOfCell(int32_t aReadType, CAreaResolver& aResolver) {
    while (aResolver.iCursor >= 0) {
        if (aResolver.iLineNext < aResolver.iLineCount) {
            const int32_t index = aResolver.iLineNext++;
            const TNodeRec* node = aResolver.CurrentLineNode();
            aResolver.iLastLineRef = MakeRoadID(node ? node->iId : 0, index);
            return &aResolver.iLineSlots[index];
        }
        int32_t total = 0;
        TLineRec* first = ReadNextCellNodeLines(&total, aResolver, aReadType);
        if (first) {
            if (total > 0) return first;
            continue;
        }
        aResolver.FillNextBlock(1);
    }
    aResolver.Reset();
    return nullptr;
}

namespace {

bool ShapeTouches(const TLineRec& aLine, const TPoint& aStart, const TPoint& aEnd, const TRect& aArea) {
    if (SegmentCrossesRect(aStart, aEnd, aArea)) return true;
    if (!aLine.iData || aLine.iCount == 0) return false;
    // Most pieces of a line lie wholly to one side of the area: those are
    // passed over here, with a unit to spare for the test's own edge rules,
    // and only the others are tested.
    TRect area = aArea;
    area.Normalize();
    const int64_t left = int64_t(area.left) - 2, right = int64_t(area.right) + 2;
    const int64_t top = int64_t(area.top) - 2, bottom = int64_t(area.bottom) + 2;
    const auto aside = [&](const TPoint& aA, const TPoint& aB) {
        return (aA.x < left && aB.x < left) || (aA.x > right && aB.x > right) || (aA.y < top && aB.y < top) ||
               (aA.y > bottom && aB.y > bottom);
    };
    const auto* steps = static_cast<const TPoint*>(aLine.iData);
    TPoint p = aStart;
    for (int32_t i = 0; i < aLine.iCount; ++i) {
        const TPoint q = p + steps[i];
        if (!aside(p, q) && SegmentCrossesRect(p, q, aArea)) return true;
        p = q;
    }
    return !aside(p, aEnd) && SegmentCrossesRect(p, aEnd, aArea) != 0;
}

// A line read without its steps (a read type that brings none) whose
// straight piece from node to node misses the area: its shape decides.
// 1 or 0, or -4 / -9000 when the shape cannot be read (the line may well
// pass the area: no answer).
int32_t ShapeTouchesWithoutSteps(CData& aData, const TLineRec& aLine, const TNodeRec& aFrom, const TNodeRec& aTo,
                                 const TRect& aArea, int32_t aReadType) {
    if (WantsShapes(uint32_t(aReadType)) || !(aLine.iFlags & KLineHasShape) || aLine.iData) return 0;
    // A line cannot reach farther from its end than its length (a metre
    // or two of rounding aside).
    const int64_t reach = int64_t(aLine.iLength) + 2 + aLine.iLength / 50;
    if (DistanceToRect(TPoint(aFrom.iX, aFrom.iY), aArea) > reach) return 0;
    uint32_t ref = KNoRoad;
    TPoint* points = nullptr;
    int32_t count = 0;
    const int32_t read = aData.ReadLineShape(&ref, aFrom, aTo, &points, &count, nullptr);
    // The scan met the line at these nodes: "not joined" is unreadable data.
    if (read < 0) return read == KErrNoMemory ? KErrNoMemory : KErrMapRead;
    bool touches = false;
    for (int32_t i = 1; points && i < count && !touches; ++i)
        touches = SegmentCrossesRect(points[i - 1], points[i], aArea) != 0;
    aData.ReleaseShapeBuffer(points);
    return touches ? 1 : 0;
}

} // namespace

TLineRec* CData::NextLineInArea(int32_t* aSegment, CAreaResolver& aResolver, int32_t aReadType) {
    // The near node is read where the cell keeps it, the far one too when it
    // lies in the cell: under the address sanitizer each copy or fresh
    // record is a checked call, for every line of the scan. Only a far node
    // outside the cell is read into the record made here, once a call.
    TNodeRec farRead;
    for (;;) {
        TLineRec* line = NextLineOfCell(aReadType, aResolver);
        if (!line) return nullptr;
        if (line->iClass == 12) continue;
        if (line->iLevel > aResolver.iDetail) {
            ReleaseLineBuffers(*line);
            continue;
        }
        const TNodeRec& from = *aResolver.CurrentLineNode();
        const int32_t to = line->iTo;
        const TNodeRec* farNode = &farRead;
        TPoint a(from.iX, from.iY), b;
        if (uint32_t(to - aResolver.iCellFirst) < uint32_t(aResolver.iCellEnd - aResolver.iCellFirst)) {
            if (from.iId < to) continue;  // returned from its higher-numbered end
            farNode = &aResolver.iCellNodes[to - aResolver.iCellFirst];
            b = TPoint(farNode->iX, farNode->iY);
        } else if (aResolver.iVisited.IsSet(uint32_t(to))) {
            if (from.iId < to) continue;
            if (!ReadNodeKept(to, &farRead, aResolver.KeepsLines())) {
                ReleaseLineBuffers(*line);
                continue;
            }
            b = TPoint(farRead.iX, farRead.iY);
        } else {
            const bool accept = aResolver.iArea.Contains(a) ||
                                (line->iLength >= aResolver.iEdgeMargin &&
                                 int64_t(line->iLength) >= int64_t(DistanceToRect(a, aResolver.iArea)) + aResolver.iEdgeMargin);
            if (!accept || !ReadNodeKept(to, &farRead, aResolver.KeepsLines())) {
                ReleaseLineBuffers(*line);
                continue;
            }
            b = TPoint(farRead.iX, farRead.iY);
            if (from.iId < to && (line->iFlags & KLineHasShape) && line->iLength > aResolver.iShapeMinLength &&
                (aReadType & 0xF) != 0) {
                // The shape is stored at the far end: read the line there.
                TLineRec again;
                const int32_t index = ReadLineToNodeWithShape(&again, farRead, from.iId, aReadType,
                                                                    aResolver.KeepsLines());
                ReleaseLineBuffers(*line);
                if (index < 0) continue;
                *line = again;
                aResolver.iLastLineRef = MakeRoadID(to, index);
                std::swap(a, b);
            }
        }
        int32_t touches = ShapeTouches(*line, a, b, aResolver.iArea) ? 1 : 0;
        if (!touches) touches = ShapeTouchesWithoutSteps(*this, *line, from, *farNode, aResolver.iArea, aReadType);
        if (touches < 0) {
            ReleaseLineBuffers(*line);
            aResolver.EndWithError(touches);
            return nullptr;
        }
        if (touches) {
            if (aSegment) {
                aSegment[0] = a.x;
                aSegment[1] = a.y;
                aSegment[2] = b.x;
                aSegment[3] = b.y;
            }
            return line;
        }
        ReleaseLineBuffers(*line);
    }
}
