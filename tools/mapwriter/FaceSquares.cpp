/*
 * Cuts face outlines and their holes into pieces along a square grid, so that each piece can be
 * indexed by its square's corner. CutFacesForIndex tries grids from coarse to fine; for each it
 * calls CutFacesToSquares, which clips the rings with ClipRing and drops pieces whose TwiceArea is
 * zero, and then counts the pieces at each corner. Grid positions are walked in 64 bits and go
 * back to 32 bits for the clipping.
 */
#include "tools/mapwriter/FaceSquares.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <tuple>

namespace mapwriter {

namespace {

using TRing = std::vector<TFacePoint>;

// Rounds down below zero too, where plain division would round towards zero: with a step of 512,
// -1 gives -512 / 512 = -1 and so -512, while 700 gives 512. aStep has to be positive.
int64_t FloorTo(int64_t aValue, int64_t aStep) { return (aValue >= 0 ? aValue / aStep : (aValue - aStep + 1) / aStep) * aStep; }

// One edge of a square: keeps the side where aInside holds.
template <typename TInside, typename TCross>
TRing ClipEdge(const TRing& aRing, TInside aInside, TCross aCross) {
    TRing out;
    // The last edge runs back to the first point, so rings carry no repeated closing point. A
    // crossing is added after p, which keeps the points in ring order. An empty ring skips the
    // loop and stays empty.
    for (size_t i = 0; i < aRing.size(); ++i) {
        const TFacePoint& p = aRing[i];
        const TFacePoint& q = aRing[(i + 1) % aRing.size()];
        const bool pIn = aInside(p), qIn = aInside(q);
        if (pIn) out.push_back(p);
        if (pIn != qIn) out.push_back(aCross(p, q));
    }
    return out;
}

// The point where p-q crosses x = aX (or y = aY), rounded.
TFacePoint AtX(const TFacePoint& p, const TFacePoint& q, int32_t aX) {
    // ClipEdge asks for a crossing only when p and q lie on different sides of the line, so q.x -
    // p.x is not zero here.
    const double t = double(aX - p.x) / double(q.x - p.x);
    return TFacePoint{aX, int32_t(std::lround(p.y + t * (q.y - p.y)))};
}
TFacePoint AtY(const TFacePoint& p, const TFacePoint& q, int32_t aY) {
    const double t = double(aY - p.y) / double(q.y - p.y);
    return TFacePoint{int32_t(std::lround(p.x + t * (q.x - p.x))), aY};
}

// The ring inside [x0, x1] x [y0, y1] (Sutherland-Hodgman), without repeated
// points; empty when less than three points remain.
TRing ClipRing(const TRing& aRing, int32_t aX0, int32_t aY0, int32_t aX1, int32_t aY1) {
    // Each clip works on the result of the one before. A bent ring that leaves the square and
    // comes back stays one ring, its parts joined along the square's border.
    TRing r = ClipEdge(aRing, [&](const TFacePoint& p) { return p.x >= aX0; },
                       [&](const TFacePoint& p, const TFacePoint& q) { return AtX(p, q, aX0); });
    r = ClipEdge(r, [&](const TFacePoint& p) { return p.x <= aX1; },
                 [&](const TFacePoint& p, const TFacePoint& q) { return AtX(p, q, aX1); });
    r = ClipEdge(r, [&](const TFacePoint& p) { return p.y >= aY0; },
                 [&](const TFacePoint& p, const TFacePoint& q) { return AtY(p, q, aY0); });
    r = ClipEdge(r, [&](const TFacePoint& p) { return p.y <= aY1; },
                 [&](const TFacePoint& p, const TFacePoint& q) { return AtY(p, q, aY1); });
    // Rounding can put a crossing on top of its neighbour, and so can a corner that lies on the
    // border.
    TRing out;
    for (const TFacePoint& p : r)
        if (out.empty() || !(out.back() == p)) out.push_back(p);
    while (out.size() > 1 && out.front() == out.back()) out.pop_back();
    if (out.size() < 3) out.clear();
    return out;
}

// The sign follows the ring's direction, so callers compare with zero only: a square of side 10
// gives 200 or -200, points on one line give 0.
int64_t TwiceArea(const TRing& aRing) {
    int64_t sum = 0;
    for (size_t i = 0; i < aRing.size(); ++i) {
        const TFacePoint& p = aRing[i];
        const TFacePoint& q = aRing[(i + 1) % aRing.size()];
        sum += int64_t(p.x) * q.y - int64_t(q.x) * p.y;
    }
    return sum;
}

} // namespace

std::vector<TFaceDesc> CutFacesToSquares(const std::vector<TFaceDesc>& aFaces, int32_t aSquare) {
    std::vector<TFaceDesc> out;
    for (const TFaceDesc& face : aFaces) {
        // A face of two points is a rectangle: its four corners.
        TRing outline = face.iRings.empty() ? TRing() : face.iRings[0];
        if (outline.size() == 2)
            outline = {outline[0], {outline[1].x, outline[0].y}, outline[1], {outline[0].x, outline[1].y}};
        if (outline.size() < 3) continue;
        int64_t box[4] = {INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
        for (const TFacePoint& p : outline) {
            box[0] = std::min<int64_t>(box[0], p.x), box[1] = std::min<int64_t>(box[1], p.y);
            box[2] = std::max<int64_t>(box[2], p.x), box[3] = std::max<int64_t>(box[3], p.y);
        }
        // The 64-bit counters let the last step pass INT32_MAX without overflow, so the loops end.
        for (int64_t y = FloorTo(box[1], aSquare); y <= box[3]; y += aSquare) {
            for (int64_t x = FloorTo(box[0], aSquare); x <= box[2]; x += aSquare) {
                const int32_t x0 = int32_t(x), y0 = int32_t(y);
                // The upper bounds are inclusive: a square of side 512 at 0 covers 0 to 511 and
                // the next starts at 512, so neighbours share no coordinate.
                const int32_t x1 = int32_t(std::min<int64_t>(x + aSquare - 1, INT32_MAX));
                const int32_t y1 = int32_t(std::min<int64_t>(y + aSquare - 1, INT32_MAX));
                // The copy carries over the face's kind and other fields; only the rings and the
                // index fields are replaced.
                TFaceDesc piece = face;
                piece.iRings.clear();
                TRing cut = ClipRing(outline, x0, y0, x1, y1);
                if (cut.empty() || TwiceArea(cut) == 0) continue;
                piece.iRings.push_back(std::move(cut));
                for (size_t h = 1; h < face.iRings.size(); ++h) {
                    TRing hole = ClipRing(face.iRings[h], x0, y0, x1, y1);
                    if (!hole.empty() && TwiceArea(hole) != 0) piece.iRings.push_back(std::move(hole));
                }
                piece.iIndexCorner = true;
                piece.iIndexPoint = TFacePoint{x0, y0};
                piece.iIndexSize = aSquare;
                out.push_back(std::move(piece));
            }
        }
    }
    return out;
}

std::vector<TFaceDesc> CutFacesForIndex(const std::vector<TFaceDesc>& aFaces, int32_t aMaxLeaf) {
    for (int32_t square = KFaceSquare; square >= 32; square /= 2) {
        std::vector<TFaceDesc> pieces = CutFacesToSquares(aFaces, square);
        // Pieces of one corner and level share one index point. With aMaxLeaf at 10, an eleventh
        // piece there rejects the grid and the side is halved.
        std::map<std::tuple<int32_t, int32_t, int32_t>, int32_t> atCorner;
        bool fits = true;
        for (const TFaceDesc& piece : pieces)
            fits = fits && ++atCorner[{piece.iIndexPoint.x, piece.iIndexPoint.y, piece.iIndexLevel}] <= aMaxLeaf;
        if (fits) return pieces;
    }
    return aFaces;
}

} // namespace mapwriter
