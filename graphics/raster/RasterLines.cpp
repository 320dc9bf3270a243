// Lines, thick lines with round ends, dashes and circles of the raster
// context, flat and through the perspective.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/geometry/FixedMath.h"
#include "graphics/raster/RasterInternals.h"
#include "view/TiltedProjection.h"

namespace {

using R = TRasterInternals;

// Circles larger than this (pixels, or plane units) are not drawn: no
// picture needs them and their walk would take seconds.
constexpr int32_t KMaxCircleRadius = 1 << 16;
constexpr int32_t KMaxQuadrantRadius = 1 << 15;

// A quadrant's rows (see CRasterContext::iQuadrantRows) recorded into the
// rows' least and greatest x, as R::Record records each point of the row.
// Every round pen end of a road records four quadrants, and under the
// address sanitizer each read of a row and of its record was checked: this
// loop is left out of those checks. Its caller touches the first and last
// of the shape's rows and the records of the first and last row in checked
// code; a row is recorded only from aFirst to aLast.
__attribute__((no_sanitize("address"))) void RecordQuadrantRows(const int32_t* aRows, int32_t aRy, int32_t aCx,
                                                                 int32_t aCy, int32_t aSx, int32_t aSy, int32_t aFirst,
                                                                 int32_t aLast, int32_t* aRowMin, int32_t* aRowMax) {
    for (int32_t dy = 0; dy <= aRy; ++dy) {
        const int32_t least = aRows[2 * dy], greatest = aRows[2 * dy + 1];
        if (least > greatest) continue;
        const int32_t py = aCy - aSy * dy;
        if (py < aFirst || py > aLast) continue;
        const int32_t a = aCx + aSx * least, b = aCx + aSx * greatest;
        const int32_t low = std::min(a, b), high = std::max(a, b);
        if (low < aRowMin[py]) aRowMin[py] = low;
        if (high > aRowMax[py]) aRowMax[py] = high;
    }
}

int32_t Sign(int64_t aValue) { return aValue < 0 ? -1 : (aValue > 0 ? 1 : 0); }

bool Inside(const TRect& aRect, const TPoint& aPoint) {
    return aPoint.x >= aRect.left && aPoint.x <= aRect.right && aPoint.y >= aRect.top && aPoint.y <= aRect.bottom;
}

// Whether a segment (inside the clip) keeps a pixel away from every clip
// edge, so that the neighbours of anti-aliased pixels stay inside too.
bool WellInside(const TRect& aClip, const TPoint& aA, const TPoint& aB) {
    const TRect shrunk(aClip.left + 1, aClip.top + 1, aClip.right - 1, aClip.bottom - 1);
    return Inside(shrunk, aA) && Inside(shrunk, aB);
}

int32_t RoundedAlong(int64_t aFrom, int64_t aTo, int64_t aAcrossFrom, int64_t aAcrossTo, int64_t aAt) {
    int64_t den = aAcrossTo - aAcrossFrom;
    int64_t num = (aTo - aFrom) * (aAt - aAcrossFrom);
    if (den < 0) {
        den = -den;
        num = -num;
    }
    const int64_t q = num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
    return int32_t(std::clamp<int64_t>(aFrom + q, INT32_MIN, INT32_MAX));
}

// The coverage of each step of the pen circles up to this radius, worked
// out once: the flat map's roads draw thousands of pen ends a frame.
constexpr int32_t KCoverageRadii = 32;

int32_t PenCircleCoverage(int32_t aRadius, int32_t aI) {
    struct TTable {
        uint8_t iCoverage[KCoverageRadii][KCoverageRadii];
    };
    static const TTable table = [] {
        TTable t{};
        for (int32_t r = 0; r < KCoverageRadii; ++r) {
            for (int32_t i = 0; i < KCoverageRadii; ++i) t.iCoverage[r][i] = uint8_t(CRasterContext::CircleCoverage(r, i));
        }
        return t;
    }();
    if (aRadius >= 0 && aRadius < KCoverageRadii && aI >= 0 && aI < KCoverageRadii) return table.iCoverage[aRadius][aI];
    return CRasterContext::CircleCoverage(aRadius, aI);
}

} // namespace

void CRasterContext::Project(TPoint& aPoint) const { iPerspective->Project(aPoint, aPoint); }

// ---- walking

void CRasterContext::WalkLine(int32_t aX0, int32_t aY0, int32_t aX1, int32_t aY1) {
    if (AntiAliased()) WalkLineAa(aX0, aY0, aX1, aY1);
    else WalkLineExact(aX0, aY0, aX1, aY1, iPlotter);
}

void CRasterContext::WalkLineExact(int32_t aX0, int32_t aY0, int32_t aX1, int32_t aY1, TPlotter aPlotter) {
    R::Bresenham(aX0, aY0, aX1, aY1, [&](int64_t aX, int64_t aY, bool) { aPlotter(*this, int32_t(aX), int32_t(aY)); });
}

void CRasterContext::WalkLineAa(int32_t aX0, int32_t aY0, int32_t aX1, int32_t aY1) {
    WalkLineAaWith(aX0, aY0, aX1, aY1, [this](int32_t aX, int32_t aY) { iPlotter(*this, aX, aY); });
}

template <class TPlot>
void CRasterContext::WalkLineAaWith(int32_t aX0, int32_t aY0, int32_t aX1, int32_t aY1, TPlot&& aPlot) {
    const int32_t adx = std::abs(aX1 - aX0), ady = std::abs(aY1 - aY0);
    const int32_t sx = aX1 >= aX0 ? 1 : -1, sy = aY1 >= aY0 ? 1 : -1;
    iYMajor = ady >= adx;
    iStepDirection = iYMajor ? sx : sy;
    iCoverage = 256;
    if (adx == 0 || ady == 0 || adx == ady) {
        const int32_t n = std::max(adx, ady);
        for (int32_t k = 0; k <= n; ++k) aPlot(aX0 + (adx ? k * sx : 0), aY0 + (ady ? k * sy : 0));
        return;
    }
    aPlot(aX0, aY0);
    const int32_t major = iYMajor ? ady : adx, minor = iYMajor ? adx : ady;
    const uint32_t step = uint32_t((int64_t(minor) << 16) / major) & 0xFFFF;
    uint32_t accumulator = 0;
    int32_t x = aX0, y = aY0;
    for (int32_t k = 1; k < major; ++k) {
        accumulator += step;
        if (accumulator >= 0x10000 || step == 0) {
            accumulator &= 0xFFFF;
            if (iYMajor) x += sx;
            else y += sy;
        }
        iCoverage = int32_t(accumulator >> 8);
        if (iYMajor) y += sy;
        else x += sx;
        aPlot(x, y);
    }
    iCoverage = 256;
    aPlot(aX1, aY1);
}

void CRasterContext::WalkLineStepped(int32_t aX0, int32_t aY0, int32_t aX1, int32_t aY1, int32_t aStep,
                                     TPlotter aPlotter) {
    // The line on the grid of aStep, each grid position handed on at its
    // full coordinates.
    const int64_t step = std::max(aStep, 1);
    R::Bresenham(aX0 / step, aY0 / step, aX1 / step, aY1 / step, [&](int64_t aX, int64_t aY, bool) {
        aPlotter(*this, int32_t(aX * step), int32_t(aY * step));
    });
}

void CRasterContext::PlotOctants(int32_t aX, int32_t aY, int32_t aA, int32_t aB) {
    iPlotter(*this, aX + aA, aY + aB);
    iPlotter(*this, aX - aA, aY + aB);
    iPlotter(*this, aX + aA, aY - aB);
    iPlotter(*this, aX - aA, aY - aB);
    iPlotter(*this, aX + aB, aY + aA);
    iPlotter(*this, aX - aB, aY + aA);
    iPlotter(*this, aX + aB, aY - aA);
    iPlotter(*this, aX - aB, aY - aA);
}

// ---- span rows

void CRasterContext::EmptyRows(int32_t aFirst, int32_t aLast) {
    iFillFirst = std::max(aFirst, iClipTop);
    iFillLast = std::min(aLast, iClipBottom);
    for (int32_t r = iFillFirst; r <= iFillLast; ++r) {
        iRowMin[r] = KEmptyMinimum;
        iRowMax[r] = -1;
    }
}

void CRasterContext::FillRecordedRows() {
    for (int32_t r = iFillFirst; r <= iFillLast; ++r) {
        const int32_t x0 = std::max(iRowMin[r], iClipLeft), x1 = std::min(iRowMax[r], iClipRight);
        if (x0 <= x1) R::Span(*this, r, x0, x1);
    }
    iFillLast = iFillFirst - 1;
}

// ---- thick lines

void CRasterContext::TryThickOffset(int32_t aFirst, int32_t aSecond, int32_t aDx, int32_t aDy) {
    const int32_t forms[4][2] = {{aFirst, aSecond}, {aFirst, -aSecond}, {aSecond, aFirst}, {aSecond, -aFirst}};
    for (const auto& form : forms) {
        // The circle point farthest from the line through the centre.
        const int64_t distance = std::abs(int64_t(aDx) * form[1] - int64_t(aDy) * form[0]);
        if (distance > iThickExtreme) {
            iThickExtreme = distance;
            iThickOffsetX = form[0];
            iThickOffsetY = form[1];
        }
    }
}

void CRasterContext::DrawPenCircle(int32_t aX, int32_t aY, int32_t aRadius, bool aPlot, int32_t aDx, int32_t aDy) {
    const bool track = aDx || aDy;
    R::MidpointCircle(aRadius, [&](int32_t aA, int32_t aB) {
        if (aPlot) PlotOctants(aX, aY, aA, aB);
        if (track) TryThickOffset(aA, aB, aDx, aDy);
    });
}

void CRasterContext::DrawPenCircleAa(int32_t aX, int32_t aY, int32_t aRadius, bool aPlot, int32_t aDx, int32_t aDy) {
    DrawPenCircleAaWith(
        aX, aY, aRadius, aPlot, aDx, aDy, [this](int32_t aPx, int32_t aPy) { iInnerPlotter(*this, aPx, aPy); },
        [this](int32_t aPx, int32_t aPy, int32_t aAlpha) { R::CoverageIn(*this, aPx, aPy, aAlpha, 0, iAaClip); });
}

template <class TInner, class TCover>
void CRasterContext::DrawPenCircleAaWith(int32_t aX, int32_t aY, int32_t aRadius, bool aPlot, int32_t aDx,
                                         int32_t aDy, TInner&& aInner, TCover&& aCover) {
    const bool track = aDx || aDy;
    const int32_t c = aRadius;
    if (aPlot) {
        aInner(aX + c, aY);
        aInner(aX - c, aY);
        aInner(aX, aY + c);
        aInner(aX, aY - c);
    }
    int32_t r = c, previous = 0;
    for (int32_t i = 1; i < r; ++i) {
        const int32_t coverage = PenCircleCoverage(c, i);
        if (coverage < previous) --r;
        previous = coverage;
        if (track) TryThickOffset(i, r, aDx, aDy);
        if (!aPlot) continue;
        // The pixel on the circle gets the part of it inside; its
        // neighbour towards the centre is inside.
        const int32_t pairs[8][4] = {{i, r, i, r - 1},   {-i, r, -i, r - 1}, {i, -r, i, -r + 1}, {-i, -r, -i, -r + 1},
                                     {r, i, r - 1, i},   {-r, i, -r + 1, i}, {r, -i, r - 1, -i}, {-r, -i, -r + 1, -i}};
        for (const auto& p : pairs) {
            aCover(aX + p[0], aY + p[1], 255 - coverage);
            aInner(aX + p[2], aY + p[3]);
        }
    }
}

void CRasterContext::DrawThickEnds(const TPoint& aFrom, const TPoint& aTo, bool aDrawEnds) {
    if (AntiAliased()) {
        DrawThickEndsAa(
            aFrom, aTo, aDrawEnds, [this](int32_t aX, int32_t aY) { iPlotter(*this, aX, aY); },
            [this](int32_t aX, int32_t aY) { iInnerPlotter(*this, aX, aY); },
            [this](int32_t aX, int32_t aY, int32_t aAlpha) { R::CoverageIn(*this, aX, aY, aAlpha, 0, iAaClip); });
        return;
    }
    const int32_t c = iPenHalfWidth;
    const int32_t dx = aTo.x - aFrom.x, dy = aTo.y - aFrom.y;
    iThickExtreme = -1;
    if (dx == 0 && dy == 0) {
        if (aDrawEnds) DrawPenCircle(aFrom.x, aFrom.y, c, true, 0, 0);
        return;
    }
    DrawPenCircle(aFrom.x, aFrom.y, c, aDrawEnds, dx, dy);
    if (aDrawEnds) DrawPenCircle(aTo.x, aTo.y, c, true, 0, 0);
    const int32_t ox = iThickOffsetX, oy = iThickOffsetY;
    WalkLineExact(aFrom.x + ox, aFrom.y + oy, aTo.x + ox, aTo.y + oy, iPlotter);
    WalkLineExact(aFrom.x - ox, aFrom.y - oy, aTo.x - ox, aTo.y - oy, iPlotter);
}

template <class TPlot, class TInner, class TCover>
void CRasterContext::DrawThickEndsAa(const TPoint& aFrom, const TPoint& aTo, bool aDrawEnds, TPlot&& aPlot,
                                     TInner&& aInner, TCover&& aCover) {
    const int32_t c = iPenHalfWidth;
    const int32_t dx = aTo.x - aFrom.x, dy = aTo.y - aFrom.y;
    iThickExtreme = -1;
    if (dx == 0 && dy == 0) {
        if (aDrawEnds) DrawPenCircleAaWith(aFrom.x, aFrom.y, c, true, 0, 0, aInner, aCover);
        return;
    }
    TryThickOffset(c, 0, dx, dy);
    TryThickOffset(0, c, dx, dy);
    TryThickOffset(0, -c, dx, dy);
    DrawPenCircleAaWith(aFrom.x, aFrom.y, c, aDrawEnds, dx, dy, aInner, aCover);
    if (aDrawEnds) DrawPenCircleAaWith(aTo.x, aTo.y, c, true, 0, 0, aInner, aCover);
    const int32_t ox = iThickOffsetX, oy = iThickOffsetY;
    // The sign tells the walk which pixel of each pair lies inside the line.
    int32_t v = dx;
    if (dx == 0 || dy == 0) v = 1;
    else if (std::abs(dy) < std::abs(dx)) v = c == 1 ? dy : -dx;
    iSecondaryOffset = Sign(v);
    WalkLineAaWith(aFrom.x + ox, aFrom.y + oy, aTo.x + ox, aTo.y + oy, aPlot);
    iSecondaryOffset = -Sign(v);
    WalkLineAaWith(aFrom.x - ox, aFrom.y - oy, aTo.x - ox, aTo.y - oy, aPlot);
    iSecondaryOffset = 0;
}

template <int Clip> void CRasterContext::DrawThickAa16(const TPoint& aFrom, const TPoint& aTo, bool aDrawEnds) {
    // The plotters the general path reaches through pointers: the span
    // recorder inside, the 16-bit coverage mix at the edges.
    const auto inner = [this](int32_t aX, int32_t aY) {
        if (aY < iFillFirst || aY > iFillLast) return;
        if (aX < iRowMin[aY]) iRowMin[aY] = aX;
        if (aX > iRowMax[aY]) iRowMax[aY] = aX;
    };
    const auto cover = [this](int32_t aX, int32_t aY, int32_t aAlpha) {
        if (Clip == 1 && !R::InClip(*this, aX, aY)) return;
        if (Clip == 2 && (aX < iClipLeft || aX > iClipRight)) return;
        uint16_t& pixel = reinterpret_cast<uint16_t*>(R::Row(*this, aY))[aX];
        pixel = R::Mix565(pixel, iSavedColour, aAlpha);
    };
    const auto plot = [this, &inner, &cover](int32_t aX, int32_t aY) {
        R::AaStepWith(*this, aX, aY, inner, [&cover](int32_t aPx, int32_t aPy, int32_t aAlpha, int32_t) {
            cover(aPx, aPy, aAlpha);
        });
    };
    DrawThickEndsAa(aFrom, aTo, aDrawEnds, plot, inner, cover);
    const uint16_t value = uint16_t(iColourValue);
    for (int32_t r = iFillFirst; r <= iFillLast; ++r) {
        const int32_t x0 = std::max(iRowMin[r], iClipLeft), x1 = std::min(iRowMax[r], iClipRight);
        if (x0 <= x1) std::fill_n(reinterpret_cast<uint16_t*>(R::Row(*this, r)) + x0, x1 - x0 + 1, value);
    }
    iFillLast = iFillFirst - 1;
}

int32_t CRasterContext::DrawLine(const TPoint& aFrom, const TPoint& aTo) {
    if (!iBound || !iRowMin || !iRowMax) return 0;
    return iPerspectiveMode && iPerspective ? DrawLinePerspective(aFrom, aTo) : DrawLineFlat(aFrom, aTo);
}

int32_t CRasterContext::DrawLineFlat(TPoint aFrom, TPoint aTo) {
    int32_t movedA = 0, movedB = 0;
    const bool aa = AntiAliased();
    if (iPenHalfWidth == 0) {
        if (!ClipLineToRect(iClipRect, aFrom, aTo, movedA, movedB)) return 0;
        if (aa) {
            R::BeginAa(*this, R::PixelPlotter(*this, false), WellInside(iClipRect, aFrom, aTo) ? 0 : 1);
            WalkLineAa(aFrom.x, aFrom.y, aTo.x, aTo.y);
        } else {
            iPlotter = R::PixelPlotter(*this, false);
            WalkLineExact(aFrom.x, aFrom.y, aTo.x, aTo.y, iPlotter);
        }
        return 1;
    }
    const int32_t c = iPenHalfWidth;
    if (!ClipLineToRect(iGuard, aFrom, aTo, movedA, movedB)) return 0;
    const bool clip = !Inside(iInner, aFrom) || !Inside(iInner, aTo);
    if (iThickLineMode == 0) {
        EmptyRows(std::min(aFrom.y, aTo.y) - c, std::max(aFrom.y, aTo.y) + c);
        if (aa) R::BeginAa(*this, &R::Record, clip ? 1 : 2);
        else iPlotter = &R::Record;
        // The map's roads: a plain 16-bit picture without coverage buffer
        // or textured edges takes the same pixels through inlined plotters.
        if (aa && iDepth == 16 && !iCoverageBuffer && !iTexturedEdges && R::Mode(*this, true) == R::EPlain) {
            if (clip) DrawThickAa16<1>(aFrom, aTo, true);
            else DrawThickAa16<2>(aFrom, aTo, true);
            return 1;
        }
    } else {
        const TPlotter pixel = R::PixelPlotter(*this, clip);
        if (aa) R::BeginAa(*this, pixel, clip ? 1 : 0);
        else iPlotter = pixel;
    }
    DrawThickEnds(aFrom, aTo, iThickLineMode != 2);
    if (iThickLineMode == 0) FillRecordedRows();
    return 1;
}

// ---- perspective lines

void CRasterContext::NearestCirclePoint(int32_t& aX, int32_t& aY, int32_t aRadius) const {
    int64_t best = 10000000;
    int32_t bx = aX, by = aY;
    R::MidpointCircle(aRadius, [&](int32_t a, int32_t b) {
        const int32_t points[8][2] = {{a, b}, {-a, b}, {a, -b}, {-a, -b}, {b, a}, {-b, a}, {b, -a}, {-b, -a}};
        for (const auto& p : points) {
            const int64_t ddx = int64_t(p[0]) - aX, ddy = int64_t(p[1]) - aY;
            const int64_t d = ddx * ddx + ddy * ddy;
            if (d < best) {
                best = d;
                bx = p[0];
                by = p[1];
            }
        }
    });
    aX = bx;
    aY = by;
}

void CRasterContext::MarkRows(int32_t aY0, int32_t aY1, bool aLeft) {
    const int32_t first = std::max(std::min(aY0, aY1), iFillFirst), last = std::min(std::max(aY0, aY1), iFillLast);
    for (int32_t r = first; r <= last; ++r) {
        if (aLeft) iRowMin[r] = -1;  // the row reaches the left edge
        else iRowMax[r] = KEmptyMinimum;
    }
}

void CRasterContext::SetEdgeInside(int32_t aDx, int32_t aDy, int32_t aInsideX, int32_t aInsideY) {
    if (aDx == 0 || aDy == 0) {
        iSecondaryOffset = 1;
        return;
    }
    const bool yMajor = std::abs(aDy) >= std::abs(aDx);
    const int32_t d = yMajor ? (aDx >= 0 ? 1 : -1) : (aDy >= 0 ? 1 : -1);
    const int64_t towards = yMajor ? int64_t(aInsideX) * d : int64_t(aInsideY) * d;
    // Negative: the neighbour on the minor axis is the inside pixel.
    iSecondaryOffset = towards > 0 ? -1 : 1;
}

void CRasterContext::WalkProjectedEdge(TPoint aA, TPoint aB, int32_t aInsideX, int32_t aInsideY) {
    const int32_t left = iClipLeft, right = iClipRight;
    const TPoint p = aA, q = aB;
    auto yAt = [&](int32_t aX) { return RoundedAlong(p.y, q.y, p.x, q.x, aX); };
    if (p.x < left && q.x < left) {
        MarkRows(p.y, q.y, true);
        return;
    }
    if (p.x > right && q.x > right) {
        MarkRows(p.y, q.y, false);
        return;
    }
    for (TPoint* end : {&aA, &aB}) {
        if (end->x < left) {
            const int32_t y = yAt(left);
            MarkRows(end->y, y, true);
            *end = TPoint(left, y);
        } else if (end->x > right) {
            const int32_t y = yAt(right);
            MarkRows(end->y, y, false);
            *end = TPoint(right, y);
        }
    }
    // Rows far outside the fill rows are not walked at all.
    int32_t movedA = 0, movedB = 0;
    if (!ClipLineToRect(TRect(left, iClipTop - 1, right, iClipBottom + 1), aA, aB, movedA, movedB)) return;
    if (AntiAliased()) {
        SetEdgeInside(aB.x - aA.x, aB.y - aA.y, aInsideX, aInsideY);
        if (iInnerPlotter == &R::Record && iPlotter == R::AaPlotter(1)) {
            // A filled road's edge: the span recorder inside and the coverage
            // pixels tested against the clip, as the plotters the general
            // walk reaches through pointers, inlined.
            const auto record = [this](int32_t aX, int32_t aY) {
                if (aY < iFillFirst || aY > iFillLast) return;
                if (aX < iRowMin[aY]) iRowMin[aY] = aX;
                if (aX > iRowMax[aY]) iRowMax[aY] = aX;
            };
            const auto cover = [this](int32_t aX, int32_t aY, int32_t aAlpha, int32_t aFlags) {
                R::CoverageIn(*this, aX, aY, aAlpha, aFlags, 1);
            };
            WalkLineAaWith(aA.x, aA.y, aB.x, aB.y,
                           [this, &record, &cover](int32_t aX, int32_t aY) { R::AaStepWith(*this, aX, aY, record, cover); });
        } else {
            WalkLineAa(aA.x, aA.y, aB.x, aB.y);
        }
        iSecondaryOffset = 0;
    } else {
        WalkLineExact(aA.x, aA.y, aB.x, aB.y, iPlotter);
    }
}

int32_t CRasterContext::DrawLinePerspective(TPoint aFrom, TPoint aTo) {
    int32_t movedA = 0, movedB = 0;
    if (!ClipLineToRect(iGuard, aFrom, aTo, movedA, movedB)) return 0;
    const bool aa = AntiAliased();
    const int32_t c = iPenHalfWidth;
    if (c == 0) {
        TPoint a = aFrom, b = aTo;
        Project(a);
        Project(b);
        if (!ClipLineToRect(iClipRect, a, b, movedA, movedB)) return 0;
        const bool clip = movedA || movedB;
        if (iThickLineMode != 0) {
            WalkLineExact(a.x, a.y, b.x, b.y, &R::PlotCross);
        } else if (aa) {
            R::BeginAa(*this, R::PixelPlotter(*this, clip), clip || !WellInside(iClipRect, a, b) ? 1 : 0);
            WalkLineAa(a.x, a.y, b.x, b.y);
        } else {
            iPlotter = R::PixelPlotter(*this, clip);
            WalkLineExact(a.x, a.y, b.x, b.y, iPlotter);
        }
        return 1;
    }
    int32_t firstRow = 0, lastRow = 0, factor = 0;
    iPerspective->ProjectRow(firstRow, factor, int32_t(std::max<int64_t>(int64_t(std::min(aFrom.y, aTo.y)) - c, INT32_MIN)));
    iPerspective->ProjectRow(lastRow, factor, int32_t(std::min<int64_t>(int64_t(std::max(aFrom.y, aTo.y)) + c, INT32_MAX)));
    EmptyRows(firstRow, lastRow);
    // Outlines draw their pixels, tested against the clip; filled lines
    // record their outline and fill it.
    const TPlotter inner = iThickLineMode == 0 ? TPlotter(&R::Record) : R::PixelPlotter(*this, true);
    if (aa) R::BeginAa(*this, inner, 1);
    else iPlotter = inner;
    const bool ends = iThickLineMode != 2;
    const int64_t dx = int64_t(aTo.x) - aFrom.x, dy = int64_t(aTo.y) - aFrom.y;
    int32_t ox = 0, oy = 0;
    if (dx || dy) {
        if (aa) {
            TPoint unit;
            unit.SetUnitVector(int32_t(dx), int32_t(dy));
            ox = int32_t((int64_t(unit.y) * c) / 0x8000);
            oy = int32_t(-(int64_t(unit.x) * c) / 0x8000);
        } else {
            // c (dy, -dx) / |d| in fixed point, then the nearest point of
            // the pen's circle.
            const int64_t q = dx * dx + dy * dy;
            int64_t scale = 16, squareScale = 256;
            if (q <= 0xFFFFF) {
                scale = 64;
                squareScale = 4096;
            } else if (q > 0xFFFFFF) {
                scale = 4;
                squareScale = 16;
            }
            const int64_t root = std::max<int64_t>(ISqrt64(q * squareScale), 1);
            ox = int32_t(c * dy * scale / root);
            oy = int32_t(-c * dx * scale / root);
            NearestCirclePoint(ox, oy, c);
        }
    }
    if (ends) {
        // Ends are drawn into the span buffers (or as outlines) without
        // coverage.
        const TPlotter saved = iPlotter;
        if (aa) iPlotter = iInnerPlotter;
        DrawProjectedCircle(aFrom.x, aFrom.y, c, aa, false);
        if (dx || dy) DrawProjectedCircle(aTo.x, aTo.y, c, aa, false);
        iPlotter = saved;
    }
    if (dx || dy) {
        TPoint a1(aFrom.x + ox, aFrom.y + oy), b1(aTo.x + ox, aTo.y + oy);
        TPoint a2(aTo.x - ox, aTo.y - oy), b2(aFrom.x - ox, aFrom.y - oy);
        Project(a1);
        Project(b1);
        Project(a2);
        Project(b2);
        WalkProjectedEdge(a1, b1, -ox, -oy);
        WalkProjectedEdge(a2, b2, ox, oy);
    }
    if (iThickLineMode == 0) FillRecordedRows();
    return 1;
}

// ---- projected circles

// The points of a quadrant drawn without coverage, in drawing order:
// region 1 steps x up to where the slope is 1, region 2 steps y down to the
// centre row, each at the nearest pixel of the curve.
static void QuadrantPoints(int32_t aRx, int32_t aRy, std::vector<TPoint>& aOut) {
    const int32_t rx = aRx, ry = aRy;
    const int32_t xSwitch = int32_t(int64_t(rx) * rx / std::max<uint32_t>(ISqrt64(int64_t(rx) * rx + int64_t(ry) * ry), 1));
    int32_t lastY = ry;
    for (int32_t x = 0; x <= xSwitch; ++x) {
        const double yt = ry * std::sqrt(std::max(0.0, 1.0 - (double(x) * x) / (double(rx) * rx)));
        lastY = int32_t(std::lround(yt));
        aOut.push_back(TPoint(x, lastY));
    }
    for (int32_t y = lastY - 1; y >= 0; --y) {
        const double xt = rx * std::sqrt(std::max(0.0, 1.0 - (double(y) * y) / (double(ry) * ry)));
        aOut.push_back(TPoint(int32_t(std::lround(xt)), y));
    }
}

// The least and greatest x of each row 0 to aRy of a quadrant's points.
static void QuadrantRows(const TPoint* aPoints, int32_t aCount, int32_t aRy, std::vector<int32_t>& aOut) {
    const size_t first = aOut.size();
    aOut.resize(first + 2 * size_t(aRy + 1));
    for (int32_t dy = 0; dy <= aRy; ++dy) {
        aOut[first + 2 * size_t(dy)] = INT32_MAX;
        aOut[first + 2 * size_t(dy) + 1] = INT32_MIN;
    }
    for (int32_t k = 0; k < aCount; ++k) {
        const TPoint p = aPoints[k];
        if (p.y < 0 || p.y > aRy) continue;
        int32_t* row = &aOut[first + 2 * size_t(p.y)];
        row[0] = std::min(row[0], p.x);
        row[1] = std::max(row[1], p.x);
    }
}

size_t CRasterContext::QuadrantShape(int32_t aRx, int32_t aRy) {
    if (iQuadrantIndex.empty()) iQuadrantIndex.assign(size_t(3 * KQuadrantShapeSide * KQuadrantShapeSide), -1);
    const size_t at = size_t(3 * (aRx * KQuadrantShapeSide + aRy));
    if (iQuadrantIndex[at + 1] < 0) {
        const int32_t first = int32_t(iQuadrantPoints.size());
        QuadrantPoints(aRx, aRy, iQuadrantPoints);
        const int32_t count = int32_t(iQuadrantPoints.size()) - first;
        iQuadrantIndex[at] = first;
        iQuadrantIndex[at + 1] = count;
        iQuadrantIndex[at + 2] = int32_t(iQuadrantRows.size());
        QuadrantRows(iQuadrantPoints.data() + first, count, aRy, iQuadrantRows);
    }
    return at;
}

void CRasterContext::RecordQuadrant(const int32_t* aRows, int32_t aRy, int32_t aCx, int32_t aCy, int32_t aSx,
                                    int32_t aSy) {
    if (iFillFirst > iFillLast) return;
    // The checked touches around RecordQuadrantRows, kept by an empty
    // assembly statement rather than a volatile local (one more checked
    // stack frame).
    const int32_t ends = aRows[0] ^ aRows[2 * aRy + 1] ^ iRowMin[iFillFirst] ^ iRowMin[iFillLast] ^
                         iRowMax[iFillFirst] ^ iRowMax[iFillLast];
    __asm__ volatile("" : : "r"(ends));
    RecordQuadrantRows(aRows, aRy, aCx, aCy, aSx, aSy, iFillFirst, iFillLast, iRowMin, iRowMax);
}

void CRasterContext::DrawLargeQuadrant(int32_t aCx, int32_t aCy, int32_t aSx, int32_t aSy, int32_t aRx, int32_t aRy) {
    std::vector<TPoint> points;
    QuadrantPoints(aRx, aRy, points);
    if (iPlotter == TPlotter(&R::Record)) {
        std::vector<int32_t> rows;
        QuadrantRows(points.data(), int32_t(points.size()), aRy, rows);
        RecordQuadrant(rows.data(), aRy, aCx, aCy, aSx, aSy);
        return;
    }
    for (size_t k = 0; k < points.size(); ++k) iPlotter(*this, aCx + aSx * points[k].x, aCy - aSy * points[k].y);
}

void CRasterContext::DrawEllipseQuadrant(int32_t aCx, int32_t aCy, int32_t aSx, int32_t aSy, int32_t aRx, int32_t aRy,
                                         bool aCoverage) {
    const int32_t rx = std::abs(aRx), ry = std::abs(aRy);
    if (rx > KMaxQuadrantRadius || ry > KMaxQuadrantRadius) return;
    iCoverage = 256;
    if (ry == 0) {
        iPlotter(*this, aCx + aSx * rx, aCy);
        return;
    }
    if (rx == 0) {
        for (int32_t y = ry; y >= 0; --y) iPlotter(*this, aCx, aCy - aSy * y);
        return;
    }
    iSecondaryOffset = 0;
    if (!aCoverage) {
        if (rx >= KQuadrantShapeSide || ry >= KQuadrantShapeSide) {
            DrawLargeQuadrant(aCx, aCy, aSx, aSy, rx, ry);
        } else {
            // No lambda, no local whose address is taken: under the address
            // sanitizer each would give every call of this (four a pen end)
            // a checked stack frame of its own.
            const size_t entry = QuadrantShape(rx, ry);
            const int32_t first = iQuadrantIndex[entry], count = iQuadrantIndex[entry + 1];
            if (iPlotter == TPlotter(&R::Record)) {
                RecordQuadrant(iQuadrantRows.data() + iQuadrantIndex[entry + 2], ry, aCx, aCy, aSx, aSy);
            } else {
                // Read by index: a plotter may draw another quadrant meanwhile.
                for (int32_t k = 0; k < count; ++k) {
                    const TPoint p = iQuadrantPoints[size_t(first + k)];
                    iPlotter(*this, aCx + aSx * p.x, aCy - aSy * p.y);
                }
            }
        }
        iCoverage = 256;
        iSecondaryOffset = 0;
        return;
    }
    // Region 1 steps x up to where the slope is 1, region 2 steps y down to
    // the centre row. Anti-aliased positions are the inner pixel of a pair
    // whose outer neighbour gets the fraction of the curve beyond it.
    const int32_t xSwitch = int32_t(int64_t(rx) * rx / std::max<uint32_t>(ISqrt64(int64_t(rx) * rx + int64_t(ry) * ry), 1));
    int32_t lastY = ry;
    for (int32_t x = 0; x <= xSwitch; ++x) {
        const double yt = ry * std::sqrt(std::max(0.0, 1.0 - (double(x) * x) / (double(rx) * rx)));
        const double floorY = std::floor(yt);
        lastY = int32_t(floorY);
        iYMajor = 0;
        iStepDirection = -aSy;
        iCoverage = std::min(int32_t((yt - floorY) * 256.0), 255);
        iPlotter(*this, aCx + aSx * x, aCy - aSy * lastY);
    }
    for (int32_t y = lastY - 1; y >= 0; --y) {
        const double xt = rx * std::sqrt(std::max(0.0, 1.0 - (double(y) * y) / (double(ry) * ry)));
        const double floorX = std::floor(xt);
        const int32_t x = int32_t(floorX);
        iYMajor = 1;
        iStepDirection = aSx;
        iCoverage = std::min(int32_t((xt - floorX) * 256.0), 255);
        iPlotter(*this, aCx + aSx * x, aCy - aSy * y);
    }
    iCoverage = 256;
    iSecondaryOffset = 0;
}

void CRasterContext::DrawProjectedQuadrants(int32_t aX, int32_t aY, int32_t aRadius, bool aCoverage) {
    // Four quadrants of the ellipse through the projected extreme points:
    // top, bottom, left and right. A function of its own, with one array
    // for the points: every round pen end of a road comes here, and under
    // the address sanitizer the circle walk's locals below made each call a
    // larger checked stack frame.
    auto clamped = [](int64_t aValue) { return int32_t(std::clamp<int64_t>(aValue, INT32_MIN, INT32_MAX)); };
    TPoint extremes[4] = {TPoint(aX, clamped(int64_t(aY) - aRadius)), TPoint(aX, clamped(int64_t(aY) + aRadius)),
                          TPoint(clamped(int64_t(aX) - aRadius), aY), TPoint(clamped(int64_t(aX) + aRadius), aY)};
    for (TPoint& p : extremes) Project(p);
    for (int32_t v = 0; v < 2; ++v) {
        for (int32_t s = 2; s < 4; ++s) {
            const TPoint vertical = extremes[v], side = extremes[s];
            const int32_t sx = side.x >= vertical.x ? 1 : -1, sy = side.y >= vertical.y ? 1 : -1;
            DrawEllipseQuadrant(vertical.x, side.y, sx, sy, side.x - vertical.x, side.y - vertical.y, aCoverage);
        }
    }
}

void CRasterContext::DrawProjectedCircle(int32_t aX, int32_t aY, int32_t aRadius, bool aQuadrants, bool aCoverage) {
    if (aRadius < 0 || aRadius > KMaxCircleRadius) return;
    if (aQuadrants) {
        DrawProjectedQuadrants(aX, aY, aRadius, aCoverage);
        return;
    }
    // The plane circle's octants, each joined to its position one step before.
    // Recorded outlines keep their rows with x held at the clip's sides, so
    // that rows reaching beyond them are filled to the side; drawn ones are
    // cut to the clip.
    const bool recording = iPlotter == TPlotter(&R::Record);
    const TRect bounds(iClipLeft - 1, iClipTop - 1, iClipRight + 1, iClipBottom + 1);
    TPoint previous[8];
    bool first = true;
    auto clamped = [](int64_t aValue) { return int32_t(std::clamp<int64_t>(aValue, INT32_MIN, INT32_MAX)); };
    R::MidpointCircle(aRadius, [&](int32_t a, int32_t b) {
        // The four plane rows of this step, each looked up once.
        int32_t rows[4], factors[4];
        iPerspective->ProjectRow(rows[0], factors[0], clamped(int64_t(aY) + b));
        iPerspective->ProjectRow(rows[1], factors[1], clamped(int64_t(aY) - b));
        iPerspective->ProjectRow(rows[2], factors[2], clamped(int64_t(aY) + a));
        iPerspective->ProjectRow(rows[3], factors[3], clamped(int64_t(aY) - a));
        const int32_t offsets[8][2] = {{a, 0}, {-a, 0}, {a, 1}, {-a, 1}, {b, 2}, {-b, 2}, {b, 3}, {-b, 3}};
        for (int32_t k = 0; k < 8; ++k) {
            const int32_t row = offsets[k][1];
            const TPoint p(iPerspective->ScreenX(int64_t(aX) + offsets[k][0], factors[row]), rows[row]);
            const TPoint from = first ? p : previous[k];
            if (!first && from == p) continue;  // nothing new on the screen
            previous[k] = p;
            TPoint s = from, t = p;
            if (recording) {
                s.x = std::clamp(s.x, bounds.left, bounds.right);
                t.x = std::clamp(t.x, bounds.left, bounds.right);
            }
            int32_t movedA = 0, movedB = 0;
            const bool inside = Inside(bounds, s) && Inside(bounds, t);
            if (inside || ClipLineToRect(bounds, s, t, movedA, movedB)) WalkLineExact(s.x, s.y, t.x, t.y, iPlotter);
        }
        first = false;
    });
}

// ---- circles

int32_t CRasterContext::CircleCoverage(int32_t aRadius, int32_t aI) {
    const int64_t square = int64_t(aRadius) * aRadius - int64_t(aI) * aI;
    if (square <= 0) return 0;
    if (aRadius < 256) return int32_t(-int64_t(ISqrt32(uint32_t(square * 65536))) & 0xFF);
    const double x = std::sqrt(double(square));
    return int32_t((std::ceil(x) - x) * 255.0 + 0.5);
}

void CRasterContext::DrawCircleWu(int32_t aCx, int32_t aCy, int32_t aRadius) {
    const uint32_t colour = iColourValue;
    auto plot = [&](int64_t aX, int64_t aY, int32_t aAlpha) {
        if (aX < iClipLeft || aX > iClipRight || aY < iClipTop || aY > iClipBottom) return;
        R::CoverageAt(*this, int32_t(aX), int32_t(aY), aAlpha, colour, 0);
    };
    const int64_t x = aCx, y = aCy;
    const int32_t r0 = aRadius;
    plot(x + r0, y, 256);
    plot(x - r0, y, 256);
    plot(x, y + r0, 256);
    plot(x, y - r0, 256);
    int32_t r = r0, previous = 0;
    for (int32_t i = 1; i < r; ++i) {
        const int32_t coverage = CircleCoverage(r0, i);
        if (coverage < previous) --r;
        previous = coverage;
        const int32_t octants[8][2] = {{i, r}, {-i, r}, {i, -r}, {-i, -r}, {r, i}, {-r, i}, {r, -i}, {-r, -i}};
        for (int32_t k = 0; k < 8; ++k) {
            const int32_t ox = octants[k][0], oy = octants[k][1];
            // The inner pixel lies one step towards the centre on the axis of r.
            const int32_t ix = k < 4 ? ox : ox - (ox > 0 ? 1 : -1), iy = k < 4 ? oy - (oy > 0 ? 1 : -1) : oy;
            plot(x + ox, y + oy, 255 - coverage);
            plot(x + ix, y + iy, coverage);
        }
    }
}

void CRasterContext::DrawCircle(const TPoint& aCentre, int32_t aRadius) {
    if (!iBound || aRadius < 0 || aRadius > KMaxCircleRadius) return;
    if (iPerspectiveMode && iPerspective) {
        // The projected extent: the projected corners of the circle's square.
        TRect extent(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
        for (int32_t k = 0; k < 4; ++k) {
            TPoint p(int32_t(std::clamp<int64_t>(int64_t(aCentre.x) + ((k & 1) ? aRadius : -aRadius), INT32_MIN, INT32_MAX)),
                     int32_t(std::clamp<int64_t>(int64_t(aCentre.y) + ((k & 2) ? aRadius : -aRadius), INT32_MIN, INT32_MAX)));
            Project(p);
            extent.Include(p);
        }
        if (extent.right < iClipLeft || extent.left > iClipRight || extent.bottom < iClipTop || extent.top > iClipBottom) {
            return;
        }
        const TRect shrunk(iClipLeft + 1, iClipTop + 1, iClipRight - 1, iClipBottom - 1);
        const bool clip = !(Inside(shrunk, TPoint(extent.left, extent.top)) && Inside(shrunk, TPoint(extent.right, extent.bottom)));
        const TPlotter pixel = R::PixelPlotter(*this, clip);
        if (AntiAliased()) R::BeginAa(*this, pixel, clip ? 1 : 0);
        else iPlotter = pixel;
        DrawProjectedCircle(aCentre.x, aCentre.y, aRadius, AntiAliased(), AntiAliased());
        return;
    }
    // Nothing of a circle whose square misses the clip.
    const int64_t cx = aCentre.x, cy = aCentre.y;
    if (cx + aRadius < iClipLeft || cx - aRadius > iClipRight || cy + aRadius < iClipTop || cy - aRadius > iClipBottom) {
        return;
    }
    if (iAaTarget && iAaSwitch) {
        if (!iCoverageBuffer && iDepth == 16) DrawCircleWu(aCentre.x, aCentre.y, aRadius);
        return;
    }
    iPenHalfWidth = 0;
    const TPlotter plot = R::PixelPlotter(*this, true);
    auto octants = [&](int64_t aA, int64_t aB) {
        const int64_t points[8][2] = {{aA, aB}, {-aA, aB}, {aA, -aB}, {-aA, -aB}, {aB, aA}, {-aB, aA}, {aB, -aA}, {-aB, -aA}};
        for (const auto& p : points) {
            const int64_t x = cx + p[0], y = cy + p[1];
            if (x >= iClipLeft && x <= iClipRight && y >= iClipTop && y <= iClipBottom) plot(*this, int32_t(x), int32_t(y));
        }
    };
    R::MidpointCircle(aRadius, octants);
}

// ---- pen styles and dashes

void CRasterContext::ResetDash() {
    iDashPhase = 0;
    iDashOpen = 0;
    iDashStart = TPoint();
    iDashEnd = TPoint();
    iDashCount = -1;
}

int32_t CRasterContext::DrawEvenDashedLine(const TPoint& aFrom, const TPoint& aTo, int32_t aLength) {
    const int32_t lengths[2] = {aLength, aLength};
    return DrawDashedLine(aFrom, aTo, lengths, 2);
}

int32_t CRasterContext::DrawStyledLine(const TPoint& aFrom, const TPoint& aTo) {
    const int32_t w = iPenHalfWidth;
    const int32_t s = 4 * w + 4, l = 6 * w + 6;
    switch (iPenStyle) {
    case 0:
    case 5: return DrawLine(aFrom, aTo);
    case 1: {
        const int32_t lengths[2] = {iThickLineMode == 2 ? 4 : l, iThickLineMode == 2 ? 4 : l};
        return DrawDashedLine(aFrom, aTo, lengths, 2);
    }
    case 2: {
        const int32_t m = iThickLineMode == 2 ? 2 : 3 * w + 3;
        const int32_t lengths[2] = {m, m};
        return DrawDashedLine(aFrom, aTo, lengths, 2);
    }
    case 3: {
        const int32_t lengths[4] = {s, s, l, l};
        return DrawDashedLine(aFrom, aTo, lengths, 4);
    }
    case 4: {
        const int32_t lengths[6] = {s, s, s, s, l, l};
        return DrawDashedLine(aFrom, aTo, lengths, 6);
    }
    default: return 0;
    }
}

int32_t CRasterContext::DrawDashedLine(const TPoint& aFrom, const TPoint& aTo, const int32_t* aLengths, int32_t aCount) {
    if (!iBound || !aLengths || aCount < 1 || aCount > KMaxDashes) return 0;
    if (aCount != iDashCount) {
        iDashCount = aCount;
        iDashIndex = 0;
    }
    int64_t total = 0;
    for (int32_t k = 0; k < aCount; ++k) {
        total = std::min<int64_t>(total + std::max(aLengths[k], 1), INT32_MAX / 2);  // every part at least 1
        iDashBounds[k] = int32_t(total);
    }
    const int32_t period = iDashBounds[aCount - 1];
    TPoint a = aFrom, b = aTo;
    int32_t movedA = 0, movedB = 0;
    if (!ClipLineToRect(iGuard, a, b, movedA, movedB)) return 0;
    const bool stepped = iPerspectiveMode && iLevel > 2;
    int64_t phase = iDashPhase;
    if (movedA) {
        // The hidden part counts as walked.
        int64_t skipped = std::max(std::abs(int64_t(a.x) - aFrom.x), std::abs(int64_t(a.y) - aFrom.y));
        if (stepped) skipped >>= iLevel - 2;
        phase += skipped % period;
    }
    if (phase >= period) phase %= period;
    iDashPhase = int32_t(phase);
    iDashIndex = 0;
    while (iDashIndex < aCount - 1 && iDashPhase >= iDashBounds[iDashIndex]) ++iDashIndex;
    iDashOpen = iDashIndex & 1;
    iDashStart = a;
    if (stepped) {
        const int64_t m = int64_t(1) << (iLevel - 2);
        auto round = [&](int32_t aValue) { return int32_t((int64_t(aValue) + m / 2) & ~(m - 1)); };
        a = TPoint(round(a.x), round(a.y));
        b = TPoint(round(b.x), round(b.y));
        iDashStart = a;
        iDashEnd = b;
        WalkLineStepped(a.x, a.y, b.x, b.y, int32_t(m), &R::CountDash);
    } else {
        iDashEnd = b;
        WalkLineExact(a.x, a.y, b.x, b.y, &R::CountDash);
    }
    return 1;
}

void CRasterContext::DashCount(int32_t aX, int32_t aY) {
    // Each dash is a whole line with the current pen, so thick dashes get
    // round ends; a dash open at the end of the line is drawn up to it and
    // stays open for the next line.
    const TPoint p(aX, aY);
    ++iDashPhase;
    const bool boundary = iDashPhase >= iDashBounds[iDashIndex];
    if (p == iDashEnd && iDashOpen && !boundary) DrawLine(iDashStart, p);
    if (!boundary) return;
    if (!iDashOpen) {
        iDashStart = p;
        iDashOpen = 1;
    } else {
        DrawLine(iDashStart, p);
        iDashOpen = 0;
    }
    if (++iDashIndex >= iDashCount) {
        iDashIndex = 0;
        iDashPhase = 0;
    }
}

void CRasterContext::DrawPolygonOutline(const TPoint* aPoints, int32_t aCount) {
    if (!aPoints || aCount < 2) return;
    for (int32_t i = 0; i < aCount; ++i) DrawStyledLine(aPoints[i], aPoints[i + 1 == aCount ? 0 : i + 1]);
}

void CRasterContext::DrawRectOutline(const TRect& aRect) {
    const TPoint corners[4] = {TPoint(aRect.left, aRect.top), TPoint(aRect.left, aRect.bottom),
                               TPoint(aRect.right, aRect.bottom), TPoint(aRect.right, aRect.top)};
    for (int32_t i = 0; i < 4; ++i) DrawStyledLine(corners[i], corners[(i + 1) & 3]);
}
