// Polygon fills (exact even-odd and anti-aliased, plain and textured),
// rectangles, frames and the location marker of the raster context.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/active/Memory.h"
#include "foundation/geometry/FixedMath.h"
#include "graphics/canvas/Palette.h"
#include "foundation/geometry/PolygonClipper.h"
#include "graphics/raster/RasterInternals.h"
#include "view/TiltedProjection.h"

namespace {

using R = TRasterInternals;

constexpr int32_t KCrossingGrowth = 128;

bool InsideRect(const TRect& aOuter, const TRect& aInner) {
    return aInner.left >= aOuter.left && aInner.right <= aOuter.right && aInner.top >= aOuter.top &&
           aInner.bottom <= aOuter.bottom;
}

int32_t Sign(int32_t aValue) { return aValue < 0 ? -1 : (aValue > 0 ? 1 : 0); }

} // namespace

// ---- crossings

void CRasterContext::PushCrossing(int32_t aX, int32_t aRow, int32_t aSide) {
    if (iCrossingCount == iCrossingCapacity) {
        const int32_t capacity = iCrossingCapacity + KCrossingGrowth;
        TRasterCrossing* grown = nullptr;
        if (iCrossings == iInlineCrossings) {
            grown = static_cast<TRasterCrossing*>(SysAlloc(size_t(capacity) * sizeof(TRasterCrossing)));
            if (grown) std::memcpy(grown, iInlineCrossings, sizeof(iInlineCrossings));
        } else {
            grown = static_cast<TRasterCrossing*>(SysRealloc(iCrossings, size_t(capacity) * sizeof(TRasterCrossing)));
        }
        if (!grown) {
            iCrossingOverflow = 1;  // the piece is not filled
            return;
        }
        iCrossings = grown;
        iCrossingCapacity = capacity;
    }
    // (x saturates: only its order with the row's other crossings counts)
    iCrossings[iCrossingCount++] = TRasterCrossing{int16_t(std::clamp(aX, -32768, 32767)), int16_t(aRow), int16_t(aSide)};
}

void CRasterContext::RecordCrossing(int32_t aX, int32_t aRow) {
    if (aRow < iFillFirst || aRow > iFillLast) return;
    int32_t& minimum = iRowMin[aRow];
    int32_t& maximum = iRowMax[aRow];
    // The outermost crossings of a row live in the span buffers, the
    // others in the list.
    if (minimum == KEmptyMinimum && maximum == KEmptyMaximum) {
        minimum = aX;
    } else if (maximum == KEmptyMaximum) {
        maximum = std::max(minimum, aX);
        minimum = std::min(minimum, aX);
    } else if (aX < minimum) {
        PushCrossing(minimum, aRow, 0);
        minimum = aX;
    } else if (aX > maximum) {
        PushCrossing(maximum, aRow, 0);
        maximum = aX;
    } else {
        PushCrossing(aX, aRow, 0);
    }
}

void CRasterContext::AddEdgePoint(int32_t aX, int32_t aY) {
    if (aY == iRunRow) {
        iRunOpen = 1;
        iRunMin = std::min(iRunMin, aX);
        iRunMax = std::max(iRunMax, aX);
        return;
    }
    if (iRunOpen) {
        // A run ending on a vertex: one crossing when the outline passes
        // through, both ends when it turns back.
        const int32_t direction = aY > iRunRow ? 1 : -1;
        if (direction == iRunDirection) {
            RecordCrossing(iRunDirection < 0 ? iRunMin : iRunMax, iRunRow);
        } else {
            RecordCrossing(iRunMin, iRunRow);
            RecordCrossing(iRunMax, iRunRow);
            iRunDirection = direction;
        }
        iRunOpen = 0;
    } else {
        RecordCrossing(iRunMin, iRunRow);
    }
    iRunRow = aY;
    iRunMin = iRunMax = aX;
}

// ---- edge walkers

void CRasterContext::WalkEdgeExact(int32_t aX0, int32_t aY0, int32_t aX1, int32_t aY1, bool aTextured) {
    if (aY0 == aY1) {
        AddEdgePoint(aX0, aY0);
        if (!iBlendWeight) EdgeSpan(aY0, std::min(aX0, aX1), std::max(aX0, aX1), aTextured);
        return;
    }
    AddEdgePoint(aX0, aY0);
    iRunOpen = 1;
    if (aX0 == aX1) {
        const int32_t sy = aY1 > aY0 ? 1 : -1;
        for (int32_t y = aY0 + sy; y != aY1; y += sy) AddEdgePoint(aX0, y);
        return;
    }
    // From the left end to the right end; the end vertex is added by the
    // next edge. Steep edges give one position per row; shallow ones add
    // the position where the row changes and draw the others at once (not
    // while blending, so that no pixel is blended twice).
    const bool leftToRight = aX0 < aX1;
    const int32_t top = std::min(aY0, aY1), bottom = std::max(aY0, aY1);
    const bool steep = std::abs(aX1 - aX0) < std::abs(aY1 - aY0);
    const bool drawDirect = !iBlendWeight;
    R::Bresenham(leftToRight ? aX0 : aX1, leftToRight ? aY0 : aY1, leftToRight ? aX1 : aX0, leftToRight ? aY1 : aY0,
                 [&](int64_t aX, int64_t aY, bool aStepped) {
                     const int32_t x = int32_t(aX), y = int32_t(aY);
                     if (steep || aStepped) {
                         if (y > top && y < bottom) AddEdgePoint(x, y);
                     } else if (drawDirect && (x != (leftToRight ? aX0 : aX1) || y != (leftToRight ? aY0 : aY1))) {
                         iPlotter(*this, x, y);
                     }
                 });
}

void CRasterContext::WalkEdgeAa(int32_t aX0, int32_t aY0, int32_t aX1, int32_t aY1, bool aTextured) {
    const int32_t adx = std::abs(aX1 - aX0), ady = std::abs(aY1 - aY0);
    if (adx == 0 && ady == 0) return;
    const int32_t sx = aX1 >= aX0 ? 1 : -1, sy = aY1 >= aY0 ? 1 : -1;
    const TPlotter left = &R::RecordLeft, right = &R::RecordRight;
    // Edges going down bound the rows on the right, edges going up on the
    // left (clockwise outlines).
    const TPlotter recorder = ady == 0 ? (aX1 <= aX0 ? right : left) : (aY1 >= aY0 ? right : left);
    if (iLastRecorder && recorder != iLastRecorder) iLastRecorder(*this, aX0, aY0);
    iLastRecorder = recorder;
    iSideFlag = recorder == right ? 1 : 0;
    if (ady == 0) {
        recorder(*this, aX0, aY0);
        iLastRecorder = recorder == right ? left : right;
        return;
    }
    if (adx == 0 || adx == ady) {
        for (int32_t k = 0; k < ady; ++k) recorder(*this, aX0 + (adx ? k * sx : 0), aY0 + k * sy);
        return;
    }
    const TPlotter solid = aTextured ? TPlotter(&R::PlotTexel) : R::PixelPlotter(*this, true, false);
    iTexturedEdges = aTextured ? 1 : 0;
    // The walk's plotter is the anti-aliasing one of the fill (coverage
    // checked against the clip rectangle); into a plain 16-bit picture its
    // coverage pixels are mixed here, the same pixels without the calls.
    const bool mix16 = !aTextured && iDepth == 16 && !iCoverageBuffer;
    const auto plot = [&](int32_t aX, int32_t aY) {
        if (!mix16) {
            iPlotter(*this, aX, aY);
            return;
        }
        R::AaStepWith(
            *this, aX, aY, [this](int32_t aPx, int32_t aPy) { iInnerPlotter(*this, aPx, aPy); },
            [this](int32_t aPx, int32_t aPy, int32_t aAlpha, int32_t) {
                if (!R::InClip(*this, aPx, aPy)) return;
                uint16_t& pixel = reinterpret_cast<uint16_t*>(R::Row(*this, aPy))[aPx];
                pixel = R::Mix565(pixel, iSavedColour, aAlpha);
            });
    };
    uint32_t accumulator = 0;
    int32_t x = aX0, y = aY0;
    if (ady > adx) {
        recorder(*this, x, y);
        const uint32_t step = uint32_t((int64_t(adx) << 16) / ady);
        iYMajor = 1;
        iStepDirection = sx;
        iSecondaryOffset = Sign(sx * sy);
        iInnerPlotter = recorder;
        for (int32_t k = 1; k < ady; ++k) {
            accumulator += step;
            if (accumulator >= 0x10000) {
                accumulator &= 0xFFFF;
                x += sx;
            }
            y += sy;
            iCoverage = int32_t(accumulator >> 8);
            plot(x, y);
        }
    } else {
        const uint32_t step = uint32_t((int64_t(ady) << 16) / adx);
        iYMajor = 0;
        iStepDirection = sy;
        iSecondaryOffset = -Sign(sx * sy);
        // The inside pixel of a pair lies on the next row when the inside is
        // towards sy. Each row from the start up to the end row gets one
        // crossing: the start's, then the inside pixel where the row
        // changes; the end row belongs to the next edge, and inside pixels
        // on a row already bounded are drawn.
        const int32_t insideRow = iSecondaryOffset < 0 ? sy : 0;
        if (insideRow) recorder(*this, x, y);
        iInnerPlotter = y + insideRow != aY1 ? recorder : solid;
        iCoverage = 0;
        plot(x, y);
        for (int32_t k = 1; k < adx; ++k) {
            accumulator += step;
            const bool wrap = accumulator >= 0x10000;
            if (wrap) {
                accumulator &= 0xFFFF;
                y += sy;
            }
            x += sx;
            iInnerPlotter = wrap && y + insideRow != aY1 ? recorder : solid;
            iCoverage = int32_t(accumulator >> 8);
            plot(x, y);
        }
    }
    iCoverage = 256;
    iSecondaryOffset = 0;
    iTexturedEdges = 0;
}

// ---- scan conversion

void CRasterContext::FillRowPart(int32_t aRow, int32_t aX0, int32_t aX1, bool aTextured) {
    const int32_t x0 = std::max(aX0, iClippedFill ? iClipLeft : 0), x1 = std::min(aX1, iClippedFill ? iClipRight : iWidth - 1);
    if (x0 > x1) return;
    if (aTextured) R::TexturedSpan(*this, aRow, x0, x1);
    else R::Span(*this, aRow, x0, x1);
}

void CRasterContext::EdgeSpan(int32_t aRow, int32_t aX0, int32_t aX1, bool aTextured) {
    if (iClippedFill) {
        if (aRow < iClipTop || aRow > iClipBottom) return;
        FillRowPart(aRow, aX0, aX1, aTextured);
        return;
    }
    if (aTextured) R::TexturedSpan(*this, aRow, aX0, aX1);
    else R::Span(*this, aRow, aX0, aX1);
}

void CRasterContext::FillScanRows(bool aTextured, bool aAntiAliased) {
    if (iCrossingCount == 0) {
        for (int32_t r = iFillFirst; r <= iFillLast; ++r) {
            if (iRowMax[r] >= iRowMin[r]) FillRowPart(r, iRowMin[r], iRowMax[r], aTextured);
        }
        return;
    }
    std::sort(iCrossings, iCrossings + iCrossingCount, [](const TRasterCrossing& aA, const TRasterCrossing& aB) {
        if (aA.iRow != aB.iRow) return aA.iRow < aB.iRow;
        if (aA.iSide != aB.iSide) return aA.iSide > aB.iSide;
        return aA.x < aB.x;
    });
    int32_t next = 0;
    for (int32_t r = iFillFirst; r <= iFillLast; ++r) {
        while (next < iCrossingCount && iCrossings[next].iRow < r) ++next;
        int32_t end = next;
        while (end < iCrossingCount && iCrossings[end].iRow == r) ++end;
        int32_t from = iRowMin[r];
        if (!aAntiAliased) {
            // Even-odd: the inner crossings of the row in pairs bound its gaps.
            for (int32_t k = next; k + 1 < end; k += 2) {
                if (iCrossings[k].x == iCrossings[k + 1].x) continue;
                if (iCrossings[k].x >= from) FillRowPart(r, from, iCrossings[k].x, aTextured);
                from = iCrossings[k + 1].x;
            }
        } else {
            // Right-side crossings come first; each is paired with the
            // left-side crossing of the same rank.
            int32_t rights = next;
            while (rights < end && iCrossings[rights].iSide > 0) ++rights;
            const int32_t pairs = std::min(rights - next, end - rights);
            for (int32_t k = 0; k < pairs; ++k) {
                const TRasterCrossing& rightSide = iCrossings[next + k];
                const TRasterCrossing& leftSide = iCrossings[rights + k];
                if (rightSide.x == leftSide.x) continue;
                if (rightSide.x >= from) FillRowPart(r, from, rightSide.x, aTextured);
                from = leftSide.x;
            }
        }
        if (iRowMax[r] >= from) FillRowPart(r, from, iRowMax[r], aTextured);
        next = end;
    }
}

void CRasterContext::ScanConvert(const TPoint* aPoints, int32_t aCount, const TRect& aBox, bool aTextured) {
    // A fill cut to the clip records and fills only the clip's rows: the
    // walk outside them still decides the crossings on them.
    iFillFirst = iClippedFill ? std::max(aBox.top, iClipTop) : aBox.top;
    iFillLast = iClippedFill ? std::min(aBox.bottom, iClipBottom) : aBox.bottom;
    for (int32_t r = iFillFirst; r <= iFillLast; ++r) {
        iRowMin[r] = KEmptyMinimum;
        iRowMax[r] = KEmptyMaximum;
    }
    int32_t start = 0;
    for (int32_t i = 1; i < aCount; ++i) {
        if (aPoints[i].x < aPoints[start].x) start = i;
    }
    const TPoint origin = aPoints[start];
    iRunMin = iRunMax = origin.x;
    iRunRow = origin.y;
    iFirstDirection = -1;
    for (int32_t k = 1; k < aCount; ++k) {
        const TPoint& p = aPoints[(start + k) % aCount];
        if (p.y != origin.y) {
            iFirstDirection = p.y > origin.y ? 1 : -1;
            break;
        }
    }
    iRunDirection = iFirstDirection;
    iCrossingCount = 0;
    iRunOpen = 0;
    iCrossingOverflow = 0;
    const bool aa = AntiAliased();
    TPlotter initialSide = nullptr;
    if (aa) {
        R::BeginAa(*this, &R::RecordRight, 1);
        iSavedColour = iColourValue;
        for (int32_t k = 1; k < aCount; ++k) {
            const TPoint& p = aPoints[(start + k) % aCount];
            if (p != origin) {
                initialSide = origin.y < p.y ? TPlotter(&R::RecordRight) : TPlotter(&R::RecordLeft);
                break;
            }
        }
        iLastRecorder = nullptr;
    }
    for (int32_t k = 0; k < aCount && !iCrossingOverflow; ++k) {
        const TPoint& a = aPoints[(start + k) % aCount];
        const TPoint& b = aPoints[(start + k + 1) % aCount];
        if (aa) WalkEdgeAa(a.x, a.y, b.x, b.y, aTextured);
        else WalkEdgeExact(a.x, a.y, b.x, b.y, aTextured);
    }
    if (aa) {
        if (iLastRecorder && iLastRecorder != initialSide) iLastRecorder(*this, origin.x, origin.y);
    } else {
        AddEdgePoint(origin.x, origin.y);
        if (iRunDirection != iFirstDirection) RecordCrossing(iRunDirection < 0 ? iRunMin : iRunMax, iRunRow);
    }
    if (!iCrossingOverflow) FillScanRows(aTextured, aa);
    iCrossingCount = 0;
}

// ---- polygon fills

int32_t CRasterContext::FillPolygonSplit(const TPoint* aPoints, int32_t aCount, bool aTextured) {
    if (aCount < 2) return 0;
    // Pixels drawn at once by the edge walker (and textured fills' edges)
    // use the plain family of the mode.
    iPlotter = R::PixelPlotter(*this, false, !aTextured);
    const TRect box = BoundsOfPoints(aPoints, aCount);
    if (box.right < iClipLeft || box.left > iClipRight || box.bottom < iClipTop || box.top > iClipBottom) return 0;
    if (!InsideRect(iClipRect, box)) return FillPolygonClipped(aPoints, aCount, box, aTextured);
    if (box.top == box.bottom) FillRowPart(box.top, box.left, box.right, aTextured);
    else ScanConvert(aPoints, aCount, box, aTextured);
    return 1;
}

int32_t CRasterContext::FillPolygonClipped(const TPoint* aPoints, int32_t aCount, const TRect& aBox, bool aTextured) {
    // The polygon is walked whole, as on a target large enough to hold it:
    // the rows above and below the clip still decide which crossings its
    // rows get, so that a tangled outline keeps its even-odd (or winding)
    // inside the clip. Only the clip's rows are recorded and only its
    // pixels drawn. Points far outside are first cut to a window around the
    // clip (which keeps the winding of every point inside it); a margin of
    // this size keeps the walk short and the crossings inside 16 bits.
    constexpr int32_t KMargin = 2048;
    const TPoint* points = aPoints;
    int32_t count = aCount;
    TRect box = aBox;
    const TRect window(iClipLeft - KMargin, iClipTop - KMargin, iClipRight + KMargin, iClipBottom + KMargin);
    if (!InsideRect(window, box)) {
        if (!iWindowClipper) iWindowClipper = new CPolygonClipper;
        TPoint* buffer = iWindowClipper ? iWindowClipper->Reserve(aCount) : nullptr;
        if (!buffer) return 0;
        count = iWindowClipper->Clip(aPoints, aCount, buffer, TPoint(window.left, window.top),
                                     TPoint(window.right, window.bottom));
        if (count < 2) return 0;
        points = buffer;
        box = BoundsOfPoints(points, count);
        if (box.right < iClipLeft || box.left > iClipRight || box.bottom < iClipTop || box.top > iClipBottom) return 0;
    }
    iClippedFill = 1;
    iPlotter = R::PixelPlotter(*this, true, !aTextured);
    if (box.top == box.bottom) FillRowPart(box.top, box.left, box.right, aTextured);
    else ScanConvert(points, count, box, aTextured);
    iClippedFill = 0;
    iPlotter = R::PixelPlotter(*this, false, !aTextured);
    return 1;
}

int32_t CRasterContext::FillPolygonDirect(const TPoint* aPoints, int32_t aCount, bool aTextured) {
    const TRect box = BoundsOfPoints(aPoints, aCount);
    if (!InsideRect(TRect(0, 0, iWidth - 1, iHeight - 1), box)) return 0;
    iPlotter = R::PixelPlotter(*this, false, !aTextured);
    if (box.top == box.bottom) FillRowPart(box.top, box.left, box.right, aTextured);
    else ScanConvert(aPoints, aCount, box, aTextured);
    return 1;
}

int32_t CRasterContext::FillPlanePolygon(const TPoint* aPoints, int32_t aCount, bool aTextured) {
    if (iPreClip && !aTextured) {
        TPoint* buffer = iClipper ? iClipper->Reserve(aCount) : nullptr;
        if (!buffer) return 0;
        const TRect& w = iPlaneWindow;
        int32_t n = iClipper->Clip(aPoints, aCount, buffer, TPoint(w.left, w.top), TPoint(w.right, w.bottom));
        for (int32_t i = 0; i < n; ++i) Project(buffer[i]);
        if (n >= 3) {
            n = iClipper->Clip(buffer, n, buffer, TPoint(iClipLeft, iClipTop), TPoint(iClipRight, iClipBottom));
        }
        return n >= 3 ? FillPolygonDirect(buffer, n, false) : 0;
    }
    // The plane polygon cut to the plane window (the cut keeps the winding
    // of every point inside), projected, then filled as a screen polygon.
    TPoint* buffer = iClipper ? iClipper->Reserve(aCount) : nullptr;
    if (!buffer) return 0;
    const TRect& w = iPlaneWindow;
    const int32_t n = iClipper->Clip(aPoints, aCount, buffer, TPoint(w.left, w.top), TPoint(w.right, w.bottom));
    const int32_t scale = iPerspective->EffectiveScale();
    const bool dropRepeats = scale >= 9 && scale <= 18;
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        TPoint p = buffer[i];
        Project(p);
        if (dropRepeats && kept > 0 && p == buffer[kept - 1]) continue;
        buffer[kept++] = p;
    }
    FillPolygonSplit(buffer, kept, aTextured);
    return 1;
}

int32_t CRasterContext::FillPolygon(const TPoint* aPoints, int32_t aCount) {
    if (!iBound || !aPoints || aCount < 2 || !iRowMin || !iRowMax) return 0;
    if (iPerspectiveMode && iPerspective) return FillPlanePolygon(aPoints, aCount, false);
    if (iPreClip) {
        TPoint* buffer = iClipper ? iClipper->Reserve(aCount) : nullptr;
        if (!buffer) return 0;
        const int32_t n = iClipper->Clip(aPoints, aCount, buffer, TPoint(0, 0), TPoint(iWidth - 1, iHeight - 1));
        return n >= 3 ? FillPolygonDirect(buffer, n, false) : 0;
    }
    return FillPolygonSplit(aPoints, aCount, false);
}

void CRasterContext::FillTexturedPolygon(const TPoint* aPoints, int32_t aCount) {
    if (!iBound || !aPoints || aCount < 2 || !iRowMin || !iRowMax) return;
    if (iPerspectiveMode && iPerspective) FillPlanePolygon(aPoints, aCount, true);
    else FillPolygonSplit(aPoints, aCount, true);
}

// ---- rectangles

void CRasterContext::FillRectFlat(const TRect& aRect, bool aTextured) {
    TRect r = aRect;
    r.Normalize();
    // Nothing of a rectangle outside the clip (clamping it would draw a
    // sliver on the clip's edge).
    if (r.right < iClipLeft || r.left > iClipRight || r.bottom < iClipTop || r.top > iClipBottom) return;
    ClampPointToClip(r.left, r.top);
    ClampPointToClip(r.right, r.bottom);
    for (int32_t y = r.top; y <= r.bottom; ++y) {
        if (aTextured) R::TexturedSpan(*this, y, r.left, r.right);
        else R::Span(*this, y, r.left, r.right);
    }
}

void CRasterContext::FillRect(const TRect& aRect) { FillRectIn(aRect, false); }

void CRasterContext::FillTexturedRect(const TRect& aRect) { FillRectIn(aRect, true); }

void CRasterContext::FillRectIn(const TRect& aRect, bool aTextured) {
    if (!iBound) return;
    if (!iPerspectiveMode) {
        FillRectFlat(aRect, aTextured);
        return;
    }
    // In the plane: the closed outline of the rectangle.
    const TPoint corners[5] = {TPoint(aRect.left, aRect.top), TPoint(aRect.right, aRect.top),
                               TPoint(aRect.right, aRect.bottom), TPoint(aRect.left, aRect.bottom),
                               TPoint(aRect.left, aRect.top)};
    if (aTextured) FillTexturedPolygon(corners, 5);
    else FillPolygon(corners, 5);
}

void CRasterContext::DrawRectFrame(const TRect& aRect, int32_t aThickness) {
    if (!iBound || aThickness <= 0) return;
    TRect r = aRect;
    r.Normalize();
    if (r.right < 0 || r.left >= iWidth || r.bottom < 0 || r.top >= iHeight) return;
    int32_t l = r.left, t = r.top, rr = r.right, b = r.bottom;
    ClampPointToClip(l, t);
    ClampPointToClip(rr, b);
    if (rr - l < 2 || b - t < 2) return;
    const int64_t thickness = aThickness;
    // The bands, on the rows of the clip.
    auto band = [&](int64_t aFirst, int64_t aLast) {
        const int64_t first = std::max<int64_t>(aFirst, iClipTop), last = std::min<int64_t>(aLast, iClipBottom);
        for (int64_t y = first; y <= last; ++y) R::Span(*this, int32_t(y), l, rr - 1);
    };
    band(r.top, r.top + thickness - 1);
    band(r.bottom - thickness, int64_t(r.bottom) - 1);
    const TPlotter plot = R::PixelPlotter(*this, false);
    const int64_t firstRow = std::max<int64_t>(t, r.top + thickness);
    const int64_t lastRow = std::min<int64_t>(b, r.bottom - thickness) - 1;
    const bool leftBand = int64_t(l) - r.left < thickness, rightBand = int64_t(r.right) - rr < thickness;
    for (int64_t y = std::max<int64_t>(firstRow, iClipTop); y <= std::min<int64_t>(lastRow, iClipBottom); ++y) {
        for (int64_t k = 0; k < thickness; ++k) {
            const int64_t xl = int64_t(r.left) + k, xr = int64_t(r.right) - thickness + k;
            if (leftBand && xl >= iClipLeft && xl <= iClipRight) plot(*this, int32_t(xl), int32_t(y));
            if (rightBand && xr >= iClipLeft && xr <= iClipRight) plot(*this, int32_t(xr), int32_t(y));
        }
    }
}

// ---- the location marker

void CRasterContext::GetArrowPoints(TPoint aOut[4], int32_t aHeading, int32_t aSize, int32_t aRadius) const {
    int32_t h = aHeading;
    if (h < 0) h += 36000;
    h %= 36000;
    if (h < 0) h += 36000;
    const int32_t g = int32_t(int64_t(h) * 65535 / 36000);
    const int64_t s = FixedSin(g) >> 3, c = FixedCos(g) >> 3;
    int64_t f = 0, d = 0, e = 0;
    if (iPerspectiveMode) {
        const int64_t unit = int64_t(1) << iLevel, b = int64_t(std::max(aSize, 1)) * 100;
        f = (4 * unit) * 400 / b + 6 * unit;
        d = (3 * unit) * 400 / b + 5 * unit;
        e = 2 * unit + (3 * unit) * 400 / b;
    } else {
        f = int64_t(aRadius) * 3 / 2;
        d = int64_t(aRadius) * 4 / 3;
        e = int64_t(aRadius) * 2 / 3;
    }
    auto q = [](int64_t aValue) { return int32_t(std::clamp<int64_t>(aValue / 4096, INT32_MIN, INT32_MAX)); };
    aOut[0] = TPoint(q(f * s), q(-(f * c)));
    aOut[1] = TPoint(q(e * c - d * s), q(e * s + d * c));
    aOut[2] = TPoint(q(-(e * s)), q(e * c));
    aOut[3] = TPoint(q(-(d * s) - e * c), q(d * c - e * s));
}

void CRasterContext::DrawLocationMarker(const TPoint& aCentre, int32_t aHeading, int32_t aSize, int32_t aArrow,
                                        int32_t aRadius, uint32_t aFillColour, uint32_t aSecondColour) {
    if (!iBound) return;
    const CPalette& palette = Palette();
    const int32_t black = palette.NearestColour(0, 0, 0);
    if (!iPerspectiveMode && aCentre != TPoint(-1, -1)) {
        SetColour(palette.NearestColour(255, 255, 255));
        SetPenWidth(2);
        DrawCircle(aCentre, aRadius);
        SetColour(black);
        SetPenWidth(0);
        DrawCircle(aCentre, aRadius);
    }
    if (!aArrow || aHeading < 0) return;
    TPoint p[4];
    GetArrowPoints(p, aHeading, aSize, aRadius);
    for (TPoint& point : p) point += aCentre;
    SetColour(palette.NearestColourRgb(aFillColour));
    FillPolygon(p, 4);
    SetColour(palette.NearestColourRgb(aSecondColour));
    FillPolygon(p, 3);
    SetColour(black);
    SetPenWidth(0);
    for (int32_t i = 0; i < 4; ++i) DrawStyledLine(p[i], p[(i + 1) & 3]);
    SetPenWidth(0);
    SetColour(black);
}
