/*
 * Collects road segments in screen coordinates, sorted into lists by level (tunnel, ground,
 * bridge) and layer, and replays them so that casings lie under fills and lower levels under
 * higher ones. BeginPass has to come first; then SetPens chooses a pair of pens, the adding
 * methods clip lines and pass them to AddSegment, and FlushLayers or FlushGround draws what was
 * stored. Without cached layers the first pen is drawn at once and only the second is stored. The
 * lists are streams of 16-bit values in small sub-blocks chained by index, which Reset gives back
 * together. Running out of memory empties the whole cache and counts a failure.
 */
#include "render/renderer/MapRenderCache.h"

#include <algorithm>
#include <iterator>
#include <climits>
#include <cstring>
#include <iterator>

#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/geometry/FixedMath.h"
#include "DataCore/Database/views/MapDrawSource.h"
#include "graphics/raster/RasterContext.h"
#include "view/MapViewport.h"

namespace {

// A polyline header is one 16-bit value: the low 14 bits count its points, the two top bits tell
// which pens follow it.
constexpr int32_t KFirstPenFlag = 0x4000;
constexpr int32_t KFillStyle = 19;  // the white fill of the class 1-2 lines
constexpr int32_t KSecondPenFlag = 0x8000;
constexpr int32_t KCountMask = 0x3FFF;
constexpr int32_t KPriority = 100;
// Key of a list without a polyline: the first one then counts as a change of pens and writes them.
constexpr int64_t KNoKey = INT64_MIN;
// The most lines a node has.
constexpr int32_t KMaxLinesAtNode = 14;
// Pen style 2 of the route's first pens in list 2.
constexpr int32_t KRouteDashStyle = 2;

// Clockwise on the screen (y downwards), as the anti-aliased fills want.
void Clockwise(TPoint aTriangle[3]) {
    // With y downwards a positive cross product is a clockwise turn: (0,0), (10,0), (0,10) gives
    // 100 and stays. Swapping two corners turns the other case round. The products are 64-bit, so
    // large coordinates do not overflow.
    const int64_t cross = int64_t(aTriangle[1].x - aTriangle[0].x) * (aTriangle[2].y - aTriangle[0].y) -
                          int64_t(aTriangle[1].y - aTriangle[0].y) * (aTriangle[2].x - aTriangle[0].x);
    if (cross < 0) std::swap(aTriangle[1], aTriangle[2]);
}

}  // namespace

CMapRenderCache::CMapRenderCache(CMemBlockPool* aParent) : CMemBlockProvider(aParent, KPriority, KPriority) {
    std::fill(std::begin(iNext), std::end(iNext), int16_t(-1));
    for (auto& group : iLists)
        for (TList& list : group) list.iKey = KNoKey;
}

CMapRenderCache::~CMapRenderCache() {
    // Reset returns the blocks of the lists but leaves the work and shape buffers, which are kept
    // from pass to pass and go only here.
    Reset();
    FreeArrows();
    SysFree(iWorkPoints);
    SysFree(iWorkLevels);
    for (TPoint*& shape : iShape) {
        SysFree(shape);
        shape = nullptr;
    }
    SysFree(iColourMapTable);
    iColourMapTable = nullptr;
}

// Empties the lists and gives back the blocks in one go. The current pens, the setup and the
// failure count stay, so segments may be added again straight afterwards.
void CMapRenderCache::Reset() {
    for (auto& group : iLists) {
        for (TList& list : group) {
            list = TList();
            list.iKey = KNoKey;
            // A point that no clipped segment can have, so nothing is taken for the continuation
            // of an empty list.
            list.iLastPoint = TPoint(INT_MAX, INT_MAX);
        }
    }
    std::fill(std::begin(iUsedGroups), std::end(iUsedGroups), uint8_t(0));
    // Lowest above highest is the empty range; the replay loops then do not run at all.
    iLowestGroup = KGroups;
    iHighestGroup = -1;
    for (int32_t i = 0; i < iBlockCount; ++i) FreeBlock(iBlocks[i]);
    std::fill(std::begin(iBlocks), std::end(iBlocks), nullptr);
    iBlockCount = 0;
    std::fill(std::begin(iSub), std::end(iSub), nullptr);
    std::fill(std::begin(iNext), std::end(iNext), int16_t(-1));
    iSubUsed = 0;
    iError = 0;
    iMarkers.Reset();
}

void CMapRenderCache::FreeArrows() {
    SysFree(iArrows);
    iArrows = nullptr;
    iArrowCount = iArrowCapacity = 0;
}

// Prepares a pass and derives the lengths of the level ramps and the outline margin from the pen
// widths and the scale. The former pass is dropped first, including arrows that were not drawn.
void CMapRenderCache::BeginPass(const TPassSetup& aSetup) {
    Reset();
    FreeArrows();
    iArrowGrowthFailed = false;
    iFailures = 0;
    SysFree(iColourMapTable);
    iColourMapTable = nullptr;
    iSetup = aSetup;
    iFirstPen = iSecondPen = KNoPen;
    iPreviousClosedEnd = TPoint(INT_MAX, INT_MAX);
    const int32_t a = std::max(aSetup.iRoutePenWidth, aSetup.iMotorwayPenWidth);
    const int32_t b = std::max(aSetup.iClass12PenWidth - aSetup.iRoutePenWidth, 0);
    const int32_t s = aSetup.iEffectiveScale;
    int32_t start = a, half = a / 2, end = a, margin = 8;
    // The limits only ever lower a value, so the steps can be applied one after another and the
    // strictest that matches holds.
    auto limit = [](int32_t& aValue, int32_t aMost) { aValue = std::min(aValue, aMost); };
    if (aSetup.iPerspective) {
        // In perspective the ramps are six times as long. With a pen of 10 at scale 20 the start
        // of 60, half of 30 and end of 60 are limited to 30, 24 and 30, and the total is 24 + 30 +
        // 30 + 12 = 96.
        start *= 6;
        half *= 6;
        end *= 6;
        if (s > 2) limit(margin, 6);
        if (s > 3) limit(margin, 5);
        if (s > 5) limit(margin, 4);
        if (s > 9) limit(margin, 3);
        if (s > 13) limit(half, 30);
        if (s > 17) {
            limit(margin, 2);
            limit(start, 30);
            limit(half, 24);
            limit(end, 30);
        }
        if (s > 24) {
            limit(margin, 1);
            limit(start, 24);
            limit(half, 18);
            limit(end, 24);
        }
        iTransitionTotal = half + end + start + 12;
    } else {
        struct TStep {
            int32_t iAbove, iMargin, iStart, iHalf, iEnd;
        };
        // Rows are ordered by rising scale and tightening limits. Scale 20 passes the rows for 13,
        // 17 and 19, which leaves at most 3 for the start, 4 for the half and 5 for the end.
        constexpr TStep KSteps[] = {{13, 3, 6, 5, 8}, {17, 2, 4, 4, 6}, {19, 2, 3, 4, 5}, {23, 2, 2, 3, 4}, {27, 2, 2, 2, 3}};
        if (s > 3) margin = 6;
        if (s > 7) limit(margin, 4);
        for (const TStep& step : KSteps) {
            if (s <= step.iAbove) continue;
            limit(margin, step.iMargin);
            limit(start, step.iStart);
            limit(half, step.iHalf);
            limit(end, step.iEnd);
        }
        // The limits may push the half below the margin of the outline; it is lifted back to at
        // least that.
        half = std::max(half, margin);
        iTransitionTotal = half + end + start + (b > 0 ? (b + 1) / 2 : 0);
    }
    iTransitionStart = start;
    iTransitionHalf = half;
    iTransitionEnd = end;
    iOutlineMargin = margin;
    // Arrows are collected only at close scales. If the allocation fails the capacity is 0 and
    // DeferArrow turns every arrow down.
    if (aSetup.iEffectiveScale <= 8 && aSetup.iOneWayArrows) {
        iArrows = static_cast<TPoint*>(SysAlloc(sizeof(TPoint) * 3 * KArrowCapacity));
        iArrowCapacity = iArrows ? KArrowCapacity : 0;
    }
    // Whether this table exists decides later if the colour map passes run: the methods that load
    // maps do nothing without it, and FlushLayers leaves those passes out.
    if (aSetup.iCachedLayers && aSetup.iClassMode) {
        iColourMapTable = static_cast<uint8_t*>(SysAllocZ(256));
        BuildColourMaps();
    }
}

// Bits 0x40 and 0x80 of a colour serve as marks. iMapR sets 0x40 on the colours 16 to 63 and iMapU
// takes it off. iMapT sets 0x80 on the colours below 64, and the other two bring one such colour
// back each: 16 becomes 144 and iMapS1 returns 16, 19 becomes 147 and iMapS2 returns 19.
void CMapRenderCache::BuildColourMaps() {
    std::memset(iMapR, 0, sizeof(iMapR));
    std::memset(iMapU, 0, sizeof(iMapU));
    std::memset(iMapT, 0, sizeof(iMapT));
    std::memset(iMapS1, 0, sizeof(iMapS1));
    std::memset(iMapS2, 0, sizeof(iMapS2));
    for (int32_t i = 16; i < 64; ++i) {
        iMapR[i] = uint8_t(i | 0x40);
        iMapU[i | 0x40] = uint8_t(i);
    }
    for (int32_t i = 0; i < 64; ++i) iMapT[i] = uint8_t(i | 0x80);
    for (int32_t i = 64; i < 128; ++i) {
        iMapT[i] = 118;
        iMapS1[i] = 80;
        iMapS2[i] = 83;
    }
    // Has to follow the loops, which have just given these two entries the values 182 and 118.
    iMapT[54] = iMapT[118] = 0;
    iMapS1[118] = 80;
    iMapS1[144] = 16;
    iMapS2[118] = 83;
    iMapS2[147] = 19;
}

// ---- storing

void CMapRenderCache::SetPens(int32_t aFirstWidth, int32_t aFirstColour, int32_t aSecondWidth, int32_t aSecondColour) {
    // A pen is packed with its width in the high byte and its colour in the low one: width 5 and
    // colour 19 give 0x0513. KNoPen means that there is no such pen, whereas a width of 0 is a pen
    // that is stored but draws nothing.
    iFirstPen = aFirstWidth == KNoPen ? KNoPen : ((std::clamp(aFirstWidth, 0, 255) << 8) | (aFirstColour & 0xFF));
    iSecondPen = aSecondWidth == KNoPen ? KNoPen : ((std::clamp(aSecondWidth, 0, 255) << 8) | (aSecondColour & 0xFF));
    // The raster is set too, because without cached layers the first pen draws immediately.
    if (iFirstPen != KNoPen && iSetup.iRaster) {
        iSetup.iRaster->SetPenStyle(0);
        iSetup.iRaster->SetPenWidth(iFirstPen >> 8);
        iSetup.iRaster->SetColour(iFirstPen & 0xFF);
    }
}

// Hands out the next sub-block by index, or -1 at the limit or when no block can be had.
// Sub-blocks are not returned singly; Reset takes them back together.
int32_t CMapRenderCache::NewSubBlock() {
    if (iSubUsed >= iSubBlockLimit) return -1;
    // Every sub-block of the blocks held so far is in use, so another block is fetched and cut
    // into equal pieces of KSubBlockValues values.
    if (iSubUsed == iBlockCount * KSubBlocksPerBlock) {
        uint8_t* block = AllocateBlock();
        if (!block) return -1;
        iBlocks[iBlockCount] = block;
        for (int32_t k = 0; k < KSubBlocksPerBlock; ++k)
            iSub[iBlockCount * KSubBlocksPerBlock + k] = reinterpret_cast<uint16_t*>(block) + k * KSubBlockValues;
        ++iBlockCount;
    }
    iNext[iSubUsed] = -1;
    return iSubUsed++;
}

// Adds one value at the end of a list. On failure the list loses its content and iError is set;
// AddSegment, the caller, then resets the cache.
bool CMapRenderCache::Append(TList& aList, uint16_t aValue) {
    const int32_t fill = aList.iCount % KSubBlockValues;
    // A new sub-block is needed for the very first value and whenever the last one is exactly
    // full. A fill of 0 with a count of 0 means that a sub-block is there but still unused.
    if (aList.iFirst < 0 || (fill == 0 && aList.iCount > 0)) {
        const int32_t sub = aList.iSubBlocks < KMaxSubBlocksPerList ? NewSubBlock() : -1;
        if (sub < 0) {
            aList.iCount = 0;
            iError = KErrNoMemory;
            return false;
        }
        if (aList.iFirst < 0) aList.iFirst = int16_t(sub);
        else iNext[aList.iLast] = int16_t(sub);
        aList.iLast = int16_t(sub);
        ++aList.iSubBlocks;
    }
    iSub[aList.iLast][aList.iCount % KSubBlockValues] = aValue;
    ++aList.iCount;
    return true;
}

// Sub-blocks are linked in one direction only, so a position is reached by stepping from the
// first. The result is null if the chain ends before it.
uint16_t* CMapRenderCache::ValueAt(const TList& aList, int32_t aPosition) const {
    int32_t sub = aList.iFirst;
    for (int32_t k = aPosition / KSubBlockValues; k > 0 && sub >= 0; --k) sub = iNext[sub];
    return sub >= 0 ? iSub[sub] + aPosition % KSubBlockValues : nullptr;
}

void CMapRenderCache::DrawSegment(const TPoint& aFrom, const TPoint& aTo) {
    CRasterContext* raster = iSetup.iRaster;
    if (!raster) return;
    raster->SetPenStyle(0);
    raster->SetPenWidth(iFirstPen >> 8);
    raster->SetColour(iFirstPen & 0xFF);
    raster->DrawStyledLine(aFrom, aTo);
}

// Stores one segment as the start of a polyline or as one more point of the last one. A polyline
// is a header, the pens if they changed, and then x and y of each point. Coordinates are cut to 16
// bits, so the segment must have been clipped before. Groups or lists out of range are ignored.
void CMapRenderCache::AddSegment(int32_t aList, int32_t aGroup, const TPoint& aFrom, const TPoint& aTo,
                                 int32_t aRunStart) {
    if (aList < 0 || aList >= KLists || aGroup < 0 || aGroup >= KGroups) return;
    // Without cached layers the first pen goes straight to the raster. Only the second pen has to
    // wait, as it must lie over the first pens of roads still to come.
    if (!iSetup.iCachedLayers && iFirstPen != KNoPen) {
        if ((iFirstPen >> 8) > 0) DrawSegment(aFrom, aTo);
        if (iSecondPen == KNoPen) return;
    }
    if (iFirstPen == KNoPen && iSecondPen == KNoPen) return;
    iUsedGroups[aGroup] = 1;
    iLowestGroup = std::min(iLowestGroup, aGroup);
    iHighestGroup = std::max(iHighestGroup, aGroup);
    TList& list = List(aGroup, aList);
    const int64_t key = Key();
    // A run that starts where the list ended, with the same pens, simply continues the polyline.
    // With aRunStart 0 neither pens nor position are compared, so the pens must not change in the
    // middle of a run.
    const bool begin = list.iCount == 0 || list.iHeader < 0 ||
                       (aRunStart && (key != list.iKey || aFrom != list.iLastPoint));
    bool ok = true;
    if (!begin) {
        if (aTo != list.iLastPoint) {
            ok = Append(list, uint16_t(int16_t(aTo.x))) && Append(list, uint16_t(int16_t(aTo.y)));
            if (ok) {
                // The count is raised in the stored header itself. Closing the polyline at the
                // full 14-bit count keeps the increment from running into the pen bits.
                uint16_t& header = iSub[list.iHeaderSub][list.iHeader];
                ++header;
                list.iLastPoint = aTo;
                // A full header starts a new polyline next time.
                if ((header & KCountMask) == KCountMask) list.iHeader = -1;
            }
        }
    } else {
        // Pens are written only when they differ from those of the list's last polyline. The value
        // 1 stands for the first pen, 2 for the second, 3 for both; in the uncached case the first
        // is already on the raster, so only the second is kept.
        int32_t flags = 0;
        if (key != list.iKey) {
            if (iSecondPen == KNoPen) flags = 1;
            else if (iSetup.iCachedLayers && iFirstPen != KNoPen) flags = 3;
            else flags = 2;
        }
        // The header starts with two points: with both pens it is 0xC002 and the polyline takes 7
        // values, and each further point adds 2.
        ok = Append(list, uint16_t((flags << 14) | 2));
        // The place of the header is noted before the pens follow, since they may already go into
        // the next sub-block.
        const int32_t headerSub = list.iLast, header = (list.iCount - 1) % KSubBlockValues;
        if (ok && (flags & 1)) ok = Append(list, uint16_t(iFirstPen));
        if (ok && (flags & 2)) ok = Append(list, uint16_t(iSecondPen));
        ok = ok && Append(list, uint16_t(int16_t(aFrom.x))) && Append(list, uint16_t(int16_t(aFrom.y))) &&
             Append(list, uint16_t(int16_t(aTo.x))) && Append(list, uint16_t(int16_t(aTo.y)));
        if (ok) {
            list.iHeader = header;
            list.iHeaderSub = headerSub;
            list.iKey = key;
            list.iLastPoint = aTo;
        }
    }
    // A half-written polyline would make the rest of the stream unreadable, so everything stored
    // so far is dropped. The failure count survives Reset and tells that the picture is
    // incomplete.
    if (!ok || iError) {
        ++iFailures;
        Reset();
    }
}

// Clips a polyline segment by segment and adds the visible parts, backwards if aDirection is
// negative. aRunCounter is 0 when the next segment has to start a new run; the caller sets it to 0
// before a new line.
void CMapRenderCache::AddPolylineToList(const TPoint* aPoints, int32_t aCount, int32_t aList, int32_t aGroup,
                                        int32_t& aRunCounter, int32_t aDirection) {
    if (!aPoints || aCount < 2) return;
    const int32_t step = aDirection < 0 ? -1 : 1;
    int32_t i = aDirection < 0 ? aCount - 1 : 0;
    TPoint previous = aPoints[i];
    for (int32_t k = 1; k < aCount; ++k) {
        i += step;
        const TPoint next = aPoints[i];
        if (next == previous) continue;
        // Clipping moves copies of the ends, so the next segment still starts at the true point of
        // the line.
        TPoint a = previous, b = next;
        int32_t movedA = 0, movedB = 0;
        previous = next;
        if (!ClipLineToRect(iSetup.iClip, a, b, movedA, movedB)) {
            aRunCounter = 0;
            continue;
        }
        // An end moved by clipping lies on the clip's edge. If the start was moved the line has
        // just come in and a run begins; if the end was moved it goes out, and the counter returns
        // to 0 so that the next visible part is not joined across the gap.
        AddSegment(aList, aGroup, a, b, aRunCounter == 0 || movedA ? 1 : 0);
        aRunCounter = movedB ? 0 : aRunCounter + 1;
    }
}

// ---- lines with their pens and levels

void CMapRenderCache::AddOutline(const TPoint* aPoints, int32_t aCount, int32_t aGroup, int32_t aOnRoute) {
    // Puts a wider line in the default colour into list 0. A first pen of 7 with a margin of 4
    // gives 11; on a route with a pen of 12 it gives 16. With a second pen only, its width plus 2
    // is the base.
    const int32_t first = iFirstPen, second = iSecondPen;
    int32_t width = first != KNoPen ? first >> 8 : second != KNoPen ? (second >> 8) + 2 : 0;
    if (aOnRoute && width < iSetup.iRoutePenWidth) width = iSetup.iRoutePenWidth;
    width += iOutlineMargin;
    SetPens(width, iSetup.iDefaultLineColour, KNoPen, 0);
    int32_t run = 0;
    AddPolylineToList(aPoints, aCount, 0, std::clamp(aGroup, 0, KGroups - 1), run);
    // The caller goes on with its own pens, so both the members and the raster are put back.
    iFirstPen = first;
    iSecondPen = second;
    if (first != KNoPen && iSetup.iRaster) {
        iSetup.iRaster->SetPenWidth(first >> 8);
        iSetup.iRaster->SetColour(first & 0xFF);
    }
}

// Makes room for aCount points and levels, at least doubling so that repeated growth stays rare:
// from 100 a request for 120 gives 200.
bool CMapRenderCache::GrowWork(int32_t aCount) {
    if (aCount <= iWorkCapacity) return true;
    const int32_t capacity = std::max(aCount, 2 * iWorkCapacity);
    auto* points = static_cast<TPoint*>(SysRealloc(iWorkPoints, sizeof(TPoint) * size_t(capacity)));
    // Each new pointer is kept as soon as its call succeeds, because the old one is then no longer
    // valid. The capacity rises only when both arrays have grown, so it holds for the smaller one.
    if (points) iWorkPoints = points;
    auto* levels = static_cast<int8_t*>(SysRealloc(iWorkLevels, size_t(capacity)));
    if (levels) iWorkLevels = levels;
    if (!points || !levels) return false;
    iWorkCapacity = capacity;
    return true;
}

// Copies a line from its first point until aLength is used up and returns the number of points, at
// most aCount. A step of -1 walks backwards through the array. (0,0), (10,0), (10,10) with length
// 15 gives (0,0), (10,0), (10,5). aLeft gets what remains when the line is shorter than the
// length.
int32_t CMapRenderCache::WalkRun(const TPoint* aPoints, int32_t aCount, int32_t aStep, int32_t aLength, TPoint* aOut,
                                 int32_t* aLeft) {
    // From aPoints[0] on, aStep apart in the array, until aLength is used up.
    int32_t n = 0;
    if (aLeft) *aLeft = 0;
    if (aCount < 1) return 0;
    aOut[n++] = aPoints[0];
    int64_t left = aLength;
    for (int32_t k = 1; k < aCount && left > 0; ++k) {
        const TPoint& a = aPoints[(k - 1) * aStep];
        const TPoint& b = aPoints[k * aStep];
        const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
        const int64_t length = ISqrt64(dx * dx + dy * dy);
        if (length <= left) {
            aOut[n++] = b;
            left -= length;
            continue;
        }
        // The segment is longer than what is left, and left is above 0, so the divisor cannot be 0
        // and the cut lies within the segment.
        aOut[n++] = TPoint(int32_t(a.x + dx * left / length), int32_t(a.y + dy * left / length));
        return n;
    }
    if (aLeft) *aLeft = int32_t(left);
    return n;
}

// ---- ramps

bool CMapRenderCache::GrowShape(int32_t aDepth, int32_t aCount) {
    // Each depth has its own buffer, so reading a joining line does not overwrite the shape that
    // an outer call is still using. On failure the old buffer and its capacity remain valid.
    if (aCount <= iShapeCapacity[aDepth]) return true;
    const int32_t capacity = std::max(aCount, 2 * iShapeCapacity[aDepth]);
    auto* grown = static_cast<TPoint*>(SysRealloc(iShape[aDepth], sizeof(TPoint) * size_t(capacity)));
    if (!grown) return false;
    iShape[aDepth] = grown;
    iShapeCapacity[aDepth] = capacity;
    return true;
}

// Reads a line from aFrom to aTo as screen points without neighbouring repeats. Returns their
// number, at least 2, or 0 if the line cannot be used. The points stay in the buffer of aDepth and
// hold until that depth is read again.
int32_t CMapRenderCache::ReadShapeForward(TShapeWalk& aWalk, int32_t aDepth, int32_t aFrom, int32_t aTo) {
    aWalk = TShapeWalk();
    if (aDepth < 0 || aDepth >= KRampDepth || !iSetup.iMap || !iSetup.iViewport) return 0;
    TPoint* world = nullptr;
    int8_t* levels = nullptr;
    const int32_t count = iSetup.iMap->LineShape(aFrom, aTo, world, levels);
    // Room for the points and, behind them, for the piece a ramp takes.
    if (count < 2 || !GrowShape(aDepth, 2 * count)) {
        // The map lends the shape and its levels, so they are released on this way out as well as
        // after the loop.
        iSetup.iMap->ReleaseLineShape(world, levels);
        return 0;
    }
    TPoint* out = iShape[aDepth];
    int32_t m = 0;
    for (int32_t i = 0; i < count; ++i) {
        TPoint p;
        iSetup.iViewport->WorldToScreen(world[i], p);
        if (m > 0 && p == out[m - 1]) continue;
        out[m++] = p;
    }
    iSetup.iMap->ReleaseLineShape(world, levels);
    if (m == 1) out[m++] = out[0];  // no extent on the screen: its one point twice
    aWalk.iFromNode = aFrom;
    aWalk.iToNode = aTo;
    aWalk.iInnerCount = m - 2;
    aWalk.iPoints = out;
    return m;
}

void CMapRenderCache::AddTransition(const TLinePens& aPens, const TPoint* aPoints, int32_t aCount) {
    if (aCount < 2) return;
    TTransition piece;
    piece.iPens = aPens;
    // A piece refers to its points by index rather than by pointer, as the shared array may move
    // when it grows.
    piece.iFirst = iTransitionPoints.Count();
    piece.iCount = aCount;
    for (int32_t i = 0; i < aCount; ++i)
        if (iTransitionPoints.Append(aPoints[i]) != 0) return;  // out of memory: the ramp is shorter
    iTransitions.Append(piece);
}

// Past its own line a ramp goes on into every road joining the node that a
// car may use in at least one direction and that is drawn in a layer
// (classes up to 8), each with its own pens, for what is left of the ramp's
// length, at most KRampDepth lines deep.
void CMapRenderCache::WalkIntoJoiningLines(int32_t aNode, int32_t aPrevious, int32_t aLength, int32_t aDepth) {
    // aDepth counts from 1 and the shape buffers from 0, which is why aDepth - 1 is used below.
    if (aDepth > KRampDepth || aNode < 0 || aLength <= 0 || !iSetup.iMap || !iSetup.iLinePens) return;
    TLineRec lines[KMaxLinesAtNode];
    const int32_t n = iSetup.iMap->LinesAtNode(aNode, lines, KMaxLinesAtNode);
    for (int32_t k = 0; k < n; ++k) {
        TLineRec& line = lines[k];
        // The line back to the node the ramp came from is left out, otherwise the ramp would run
        // back over itself.
        if (line.iTo < 0 || line.iTo == aPrevious || (line.iClass & 0xF) > 8) continue;
        const uint32_t flags = iSetup.iMap->LineFlags(line);
        if ((flags & 0x18) == 0x18) continue;
        TLinePens pens;
        if (!iSetup.iLinePens->RoadLinePens(line, flags, pens)) continue;
        TShapeWalk walk;
        const int32_t count = ReadShapeForward(walk, aDepth - 1, aNode, line.iTo);
        if (count < 2) continue;
        // ReadShapeForward has made room for twice the points, so the cut piece fits behind the
        // shape: it has at most as many points as the line.
        TPoint* piece = iShape[aDepth - 1] + count;
        int32_t left = 0;
        const int32_t m = WalkRun(walk.iPoints, count, 1, aLength, piece, &left);
        AddTransition(pens, piece, m);
        // The line was shorter than the ramp, which goes on from its far end with the rest: 30
        // units on a line of 20 leave 10 for the lines beyond. The next depth has its own shape
        // buffer.
        if (left > 0) WalkIntoJoiningLines(line.iTo, aNode, left, aDepth + 1);
    }
}

// A ramp belongs to both levels it joins: its casing stays with the level
// nearer the ground, where the roads it joins have theirs, and its fill is
// drawn on the other level, so that the bridge's (or tunnel's) road runs on
// over the ramp without a casing across it. A road drawn with one pen alone
// has no casing: that pen goes to the other level.
void CMapRenderCache::FlushTransitions(int32_t aNearGroup, int32_t aFarGroup) {
    // The casings of every piece are added before the first fill, so that where pieces meet at a
    // node a casing does not cut through a fill already there.
    for (const bool far : {false, true}) {
        for (const TTransition& piece : iTransitions) {
            const TLinePens& p = piece.iPens;
            const bool onePen = p.iInnerWidth <= 0;
            if (!far && (onePen || p.iOuterWidth <= 0)) continue;
            // A width of 0 switches off the pen that does not belong to this round: the pair is
            // stored, but replay draws nothing for it. The pens are left changed, so the caller
            // has to set its own again.
            if (onePen) SetPens(p.iOuterWidth, p.iOuterColour, 0, p.iInnerColour);
            else if (far) SetPens(0, p.iOuterColour, p.iInnerWidth, p.iInnerColour);
            else SetPens(p.iOuterWidth, p.iOuterColour, 0, p.iInnerColour);
            int32_t counter = 0;
            AddPolylineToList(iTransitionPoints.Items() + piece.iFirst, piece.iCount, p.iLayer,
                              far ? aFarGroup : aNearGroup, counter);
        }
    }
    iTransitions.Reset();
    iTransitionPoints.Reset();
}

// Sorts one road line into a layer, split by level if aLevels is given. That array must then hold
// aCount + 2 entries, one for each end as well. iStartNode and iEndNode must belong to this line,
// as ramps that run over its ends continue from them.
void CMapRenderCache::AddLineToLayer(int32_t aLayer, const TPoint& aStart, const TPoint& aEnd, const TPoint* aInner,
                                     int32_t aCount, const int8_t* aLevels, int32_t aOuterWidth, int32_t aInnerWidth,
                                     int32_t aOuterColour, int32_t aInnerColour) {
    if (aOuterWidth <= 0 && aInnerWidth <= 0) return;
    const int32_t count = std::max(aInner ? aCount : 0, 0);
    const int32_t n = count + 2;
    // The line and, for its ramps, room for as many points again.
    if (!GrowWork(2 * n)) return;
    SetPens(aOuterWidth, aOuterColour, aInnerWidth, aInnerColour);
    TPoint* points = iWorkPoints;
    int8_t* levels = aLevels ? iWorkLevels : nullptr;
    points[0] = aStart;
    for (int32_t i = 0; i < count; ++i) points[i + 1] = aInner[i];
    points[n - 1] = aEnd;
    if (levels) std::memcpy(levels, aLevels, size_t(n));
    int32_t startNode = iStartNode, endNode = iEndNode;
    // Lines of layer 11 are turned so that they follow one another. A line leaving the clip is
    // reversed to enter it; otherwise it is made to start where the last one ended. Crossing the
    // bottom edge outranks both, and such a line runs downwards: with the edge at 200, one from y
    // 250 to 150 is turned round.
    if (aLayer == 11) {
        const TRect& clip = iSetup.iClip;
        auto inside = [&](const TPoint& p) {
            return p.x >= clip.left && p.x <= clip.right && p.y >= clip.top && p.y <= clip.bottom;
        };
        bool reverse = false;
        if (inside(aStart) && !inside(aEnd)) reverse = true;
        else if (aStart == iPreviousClosedEnd) reverse = false;
        else if (aEnd == iPreviousClosedEnd) reverse = true;
        const int32_t b = clip.bottom;
        if (aStart.y > b && b > aEnd.y) reverse = true;
        if (aStart.y < b && b < aEnd.y) reverse = false;
        if (reverse) {
            std::reverse(points, points + n);
            // Levels and nodes turn with the points; otherwise ramps would start at the wrong
            // place or run into the roads of the wrong end.
            if (levels) std::reverse(levels, levels + n);
            std::swap(startNode, endNode);
        }
        iPreviousClosedEnd = points[n - 1];
    }
    if (!levels) {
        int32_t run = 0;
        AddPolylineToList(points, n, aLayer, KGroundGroup, run);
        return;
    }
    // Level -1 goes to group 0, level 0 to group 1; values beyond the range share the outermost
    // group.
    auto group = [&](int32_t aIndex) { return std::clamp(int32_t(levels[aIndex]) + 1, 0, KGroups - 1); };
    TPoint* ramp = points + n;
    const TLinePens own = {aLayer, aOuterWidth, aInnerWidth, aOuterColour, aInnerColour};
    int32_t runStart = 0, runLevel = group(0);
    for (int32_t i = 1; i < n; ++i) {
        const int32_t next = group(i);
        if (next == runLevel) continue;
        // The segment across the change belongs to the side nearer the
        // ground, which gets the ramp, drawn on the level farther from it
        // as well: from the change point away from the change, over the
        // line's end into the roads joining it. So the picture is the same
        // whichever end the line is stored from.
        const bool oldNearer = std::abs(runLevel - KGroundGroup) < std::abs(next - KGroundGroup);
        const int32_t nearGroup = oldNearer ? runLevel : next, farGroup = oldNearer ? next : runLevel;
        // With the groups 1, 1, 2, 2 the change is seen at i = 2. The old side is nearer the
        // ground, so points 0 to 2 stay in group 1, the ramp runs from point 2 back towards point
        // 0 in group 2, and the next run starts at point 2. In the opposite case the change point
        // is i - 1.
        const int32_t change = oldNearer ? i : i - 1;
        int32_t counter = 0;
        if (change > runStart) AddPolylineToList(points + runStart, change - runStart + 1, aLayer, runLevel, counter);
        const int32_t length = farGroup == 0 ? 2 * iTransitionHalf : iTransitionStart;
        int32_t left = 0;
        // Going back there are change + 1 points up to the line's start, going forward n - change
        // up to its end. Either way the result fits into the second half of the work buffer.
        const int32_t rampPoints = oldNearer ? WalkRun(points + change, change + 1, -1, length, ramp, &left)
                                             : WalkRun(points + change, n - change, 1, length, ramp, &left);
        iTransitions.Reset();
        iTransitionPoints.Reset();
        AddTransition(own, ramp, rampPoints);
        if (left > 0) {
            // The ramp ran over the end it was walking towards, so it continues at that node; the
            // other node is passed as the one not to return to.
            const int32_t node = oldNearer ? startNode : endNode;
            WalkIntoJoiningLines(node, oldNearer ? endNode : startNode, left, 1);
        }
        FlushTransitions(nearGroup, farGroup);
        SetPens(aOuterWidth, aOuterColour, aInnerWidth, aInnerColour);
        runStart = change;
        runLevel = next;
    }
    // If the last change fell on the final point, only that point is left and there is no segment
    // to add.
    if (n - runStart > 1) {
        int32_t counter = 0;
        AddPolylineToList(points + runStart, n - runStart, aLayer, runLevel, counter);
    }
}

// ---- replay

bool CMapRenderCache::LoadFillColourMap(int32_t aStyle) {
    // Builds a map in which only the fill colour and its twin with bit 0x40 get a value, every
    // other entry being 0. Returns false, with nothing loaded, when the pass has no colour map
    // table.
    if (!iColourMapTable || !iSetup.iRaster) return false;
    uint8_t map[256] = {};
    map[KFillStyle] = uint8_t(aStyle);
    map[KFillStyle | 0x40] = uint8_t(aStyle | 0x40);
    LoadColourMap(map);
    return true;
}

void CMapRenderCache::LoadColourMap(const uint8_t* aMap) {
    if (!iColourMapTable || !iSetup.iRaster) return;
    // There is a single table, handed to the raster after each copy, so loading a map replaces the
    // one before it.
    std::memcpy(iColourMapTable, aMap, 256);
    iSetup.iRaster->SetColourMap(iColourMapTable);
}

// Reads a list's stream and draws one of its two pens: the casing pass takes the first, the fill
// pass the second. Unless aRetain is set the list is emptied afterwards, so a list needed for
// another pass must be replayed with it.
void CMapRenderCache::ReplayList(int32_t aGroup, int32_t aList, TPass aPass, bool aRetain, int32_t aSubPassMask,
                                 bool aSetColour, int32_t aStyleForFirst, int32_t aStyleForSecond,
                                 int32_t aColourFilter) {
    TList& list = List(aGroup, aList);
    CRasterContext* raster = iSetup.iRaster;
    if (list.iCount == 0 || !raster) return;
    const bool tunnel = aGroup == 0 && iSetup.iClassMode;
    // Width and colour live outside the loop because a header without pens means those of the
    // polyline before it.
    int32_t width = -1, colour = 0;
    int32_t pos = 0;
    int32_t sub = list.iFirst, offset = 0;
    auto next = [&]() -> int32_t {
        if (offset == KSubBlockValues) {
            sub = iNext[sub];
            offset = 0;
        }
        ++pos;
        return sub >= 0 ? iSub[sub][offset++] : 0;
    };
    while (pos < list.iCount && sub >= 0) {
        const int32_t header = next();
        const int32_t n = header & KCountMask;
        const int32_t first = (header & KFirstPenFlag) ? next() : -1;
        const int32_t second = (header & KSecondPenFlag) ? next() : -1;
        // List 3: the first pen's high byte is the sub-pass, the second pen
        // gives width and colour.
        int32_t pen = aPass == ECasing ? first : second;
        if (aSubPassMask) {
            pen = second;
            // The mask has one bit per sub-pass: a first pen of 0x0200 is sub-pass 2 and is drawn
            // with a mask of 6, but not with 8.
            if (first >= 0 && !((1 << (first >> 8)) & aSubPassMask)) pen = -2;
        }
        if (pen >= 0) {
            width = pen >> 8;
            colour = pen & 0xFF;
            if (aList == 3) colour |= 0x40;
            if (tunnel) colour |= 0x40;
            if (aStyleForFirst >= 0) raster->SetPenStyle(first >= 0 ? aStyleForFirst : aStyleForSecond);
            if (aSetColour && width > 0) {
                if (aList == 0 && aPass == EFill && (pen & 0xFF) == 255) LoadColourMap(iMapR);
                else raster->SetColour(colour);
            }
            raster->SetPenWidth(width);
        }
        // A skipped polyline is still read point by point below, as the next header starts only
        // behind its last point.
        const bool skip = pen == -2 || width <= 0 || (aColourFilter >= 0 && colour != 54 && colour != 118);
        TPoint from;
        for (int32_t k = 0; k < n; ++k) {
            // The cast to 16 bits brings negative coordinates back. x is read in a statement of
            // its own because the order in which two arguments are evaluated is not fixed, and
            // both calls move the position.
            const int16_t x = int16_t(next());
            const TPoint p(x, int16_t(next()));
            if (!skip && k > 0) raster->DrawStyledLine(from, p);
            from = p;
        }
    }
    if (!aRetain) list.iCount = 0;
}

void CMapRenderCache::FlushGround(int32_t aRetain) {
    if (!iSetup.iRaster) return;
    // The fills of tunnels, ramps and bridges too, each level over the one
    // below it: without them a bridge would show its casing alone.
    for (int32_t g = std::max(iLowestGroup, 0); g <= iHighestGroup && g < KGroups; ++g) {
        if (!iUsedGroups[g]) continue;
        // Layers go from 11 down to 4, so the fill of a lower layer number ends on top.
        for (int32_t l = 11; l >= 4; --l) ReplayList(g, l, EFill, aRetain != 0);
    }
}

// Draws the cached pass group by group from the lowest level up, then the markers, and leaves the
// cache empty. Without a raster the stored lines are only dropped.
void CMapRenderCache::FlushLayers() {
    CRasterContext* raster = iSetup.iRaster;
    if (!raster) {
        Reset();
        return;
    }
    const bool maps = iColourMapTable != nullptr;
    raster->SetPenStyle(0);
    for (int32_t g = std::max(iLowestGroup, 0); g <= iHighestGroup && g < KGroups; ++g) {
        if (!iUsedGroups[g]) continue;
        if (maps && List(g, 0).iCount > 0) {
            LoadColourMap(iMapR);
            ReplayList(g, 0, ECasing, true, 0, false);
        }
        // Layer 11 is finished, casing and fill, before the other layers begin, so those lie over
        // it entirely. The casing pass keeps the list because the fill pass still needs it.
        ReplayList(g, 11, ECasing, true);
        ReplayList(g, 11, EFill, false);
        ReplayList(g, 3, EFill, true, (1 << 1) | (1 << 2));
        // The casings of the layers 10 to 4 come before the first of their fills. Where two roads
        // meet, the fill of one then covers the casing of the other and the junction stays open.
        for (int32_t l = 10; l >= 4; --l) ReplayList(g, l, ECasing, true);
        if (maps && List(g, 3).iCount > 0) {
            LoadColourMap(iMapU);
            ReplayList(g, 3, EFill, true, 1 << 3, false);
        }
        for (int32_t l = 10; l >= 4; --l) ReplayList(g, l, EFill, false);
        ReplayList(g, 0, EFill, false);
        // Arrows come right after the ground's roads, so bridges in higher groups are drawn over
        // them.
        if (g == KGroundGroup) DrawDeferredArrows();
        // Lists 1 and 2 of the tunnel group are held back: they are drawn through colour maps
        // after the loop, when every level is in place.
        if (g >= KGroundGroup) {
            ReplayList(g, 2, ECasing, true, 0, true, KRouteDashStyle, 0);
            ReplayList(g, 2, EFill, true, 0, true, KRouteDashStyle, 0);
            raster->SetPenStyle(0);
            ReplayList(g, 1, ECasing, true);
            ReplayList(g, 1, EFill, true);
        }
    }
    if (maps) {
        // Only group 0 can qualify here, and only if something was stored in it; otherwise the
        // lowest group is above 0 and the loop does not run.
        for (int32_t g = std::max(iLowestGroup, 0); g <= 0; ++g) {
            if (!iUsedGroups[g]) continue;
            LoadColourMap(iMapT);
            ReplayList(g, 2, ECasing, true, 0, false, 1, 0, 1);
            ReplayList(g, 2, EFill, true, 0, false, 1, 0, 1);
            LoadColourMap(iMapS1);
            ReplayList(g, 1, ECasing, true, 0, false);
            LoadColourMap(iMapS2);
            ReplayList(g, 1, EFill, true, 0, false);
        }
        raster->SetColour(iSetup.iDefaultLineColour);
    }
    raster->SetPenStyle(0);
    // Markers lie over every level. Reset clears them too, so it has to come after this call.
    DrawMarkers();
    Reset();
}

// ---- deferred arrows

bool CMapRenderCache::DeferArrow(const TPoint aTriangle[3]) {
    if (!iArrows || iArrowGrowthFailed) return false;
    if (iArrowCount == iArrowCapacity) {
        const int32_t capacity = iArrowCapacity + KArrowGrowth;
        auto* grown = static_cast<TPoint*>(SysRealloc(iArrows, sizeof(TPoint) * 3 * size_t(capacity)));
        if (!grown) {
            iArrowGrowthFailed = true;
            return false;
        }
        iArrows = grown;
        iArrowCapacity = capacity;
    }
    // Three points per arrow in one array: arrow 2 takes the elements 6, 7 and 8.
    std::memcpy(iArrows + 3 * iArrowCount, aTriangle, sizeof(TPoint) * 3);
    ++iArrowCount;
    return true;
}

// Draws the stored arrows and returns how many there were, also when there is no raster to draw
// on. The array is freed as well, so DeferArrow returns false until the next BeginPass.
int32_t CMapRenderCache::DrawDeferredArrows() {
    const int32_t count = iArrowCount;
    CRasterContext* raster = iSetup.iRaster;
    if (raster && count > 0) {
        raster->SetColour(iSetup.iClassMode ? 53 : iSetup.iArrowColour);
        for (int32_t i = 0; i < count; ++i) {
            // The corners are copied before they are put in clockwise order, leaving the stored
            // triangle as it was.
            TPoint triangle[3] = {iArrows[3 * i], iArrows[3 * i + 1], iArrows[3 * i + 2]};
            Clockwise(triangle);
            raster->FillPolygon(triangle, 3);
        }
        raster->SetColour(iSetup.iDefaultLineColour);
    }
    FreeArrows();
    return count;
}

// Forgets the arrows but keeps their array, so more can be stored in the same pass.
void CMapRenderCache::DropDeferredArrows() { iArrowCount = 0; }

// ---- inspection

int32_t CMapRenderCache::ListValues(int32_t aGroup, int32_t aList) const {
    if (aGroup < 0 || aGroup >= KGroups || aList < 0 || aList >= KLists) return 0;
    return iLists[aGroup][aList].iCount;
}

int32_t CMapRenderCache::StoredValues() const {
    int32_t total = 0;
    for (const auto& group : iLists)
        for (const TList& list : group) total += list.iCount;
    return total;
}

// Copies at most aCapacity values and returns how many were copied. Every value is looked up from
// the start of the chain, so the cost grows faster than the length of the list; the replay, which
// steps through the chain once, does not use this way.
int32_t CMapRenderCache::ReadList(int32_t aGroup, int32_t aList, uint16_t* aOut, int32_t aCapacity) const {
    const int32_t count = ListValues(aGroup, aList);
    const TList& list = iLists[aGroup < 0 ? 0 : aGroup][aList < 0 ? 0 : aList];
    int32_t n = 0;
    for (; n < count && n < aCapacity; ++n) {
        const uint16_t* value = ValueAt(list, n);
        if (!value) break;
        aOut[n] = *value;
    }
    return n;
}
