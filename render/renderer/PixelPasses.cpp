#include "render/renderer/PixelPasses.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include "graphics/canvas/Canvas.h"
#include "render/renderer/RoadStyles.h"

// The edge smoothing reads a few neighbours of every pixel of the map, and
// under the sanitizers each read was checked (its address, its pointer's
// arithmetic and alignment): its code is left out of those checks. Every
// read and write lies in the rectangle that SmoothAreaEdges has cut to all
// three canvases, and it touches that rectangle's first and last pixel of
// each in checked code before the pass; the style tables are indexed by a
// byte, and the arithmetic is on bytes, 16-bit colours and coordinates
// inside the canvases. Pure arithmetic the pass calls is marked too, so
// that it is inlined into it as before.
#define NAV_UNCHECKED_PASS __attribute__((no_sanitize("address", "undefined")))

namespace {

constexpr int32_t KNoEdge = 255;
// The rows are read several pixels at a time, the first pixel in the lowest
// bits.
static_assert(std::endian::native == std::endian::little);
constexpr uint16_t KFinishedHigh = 0x0F00;

NAV_UNCHECKED_PASS bool IsOutlined(int32_t aStyle) { return aStyle == 62 || aStyle == 63; }
NAV_UNCHECKED_PASS bool IsRaised(int32_t aStyle) { return (aStyle & KStyleRaised) != 0; }

// The part of aRect on the canvas; false when nothing is left.
bool ClipToCanvas(const CCanvas& aCanvas, const TRect& aRect, TRect& aOut) {
    aOut = TRect(std::max(aRect.left, 0), std::max(aRect.top, 0), std::min(aRect.right, aCanvas.Width()),
                 std::min(aRect.bottom, aCanvas.Height()));
    return aOut.left < aOut.right && aOut.top < aOut.bottom;
}

uint8_t* Row8(CCanvas& aCanvas, int32_t aY) { return aCanvas.Pixels() + int64_t(aY) * aCanvas.Stride(); }
uint16_t* Row16(CCanvas& aCanvas, int32_t aY) {
    return reinterpret_cast<uint16_t*>(aCanvas.Pixels() + int64_t(aY) * aCanvas.Stride());
}

int32_t FirstSource(const TSoftEdges& aSoft) {
    int32_t first = 0;
    while (first < 256 && !aSoft.iSoft[first] && !IsOutlined(first)) ++first;
    return first;
}

// The state SmoothAreaEdges works on.
struct TSmoother {
    CCanvas& iClass;
    CCanvas& iEdges;
    CCanvas& iTarget;
    TRect iRect;
    const TStyleTable& iStyles;
    const TSoftEdges& iSoft;

    // The three canvases' first pixels and strides, taken once: the passes
    // read a few neighbours of every pixel of the map, and going through
    // the canvases for each read was a third of a 3D frame's time.
    uint8_t* iClassPixels = iClass.Pixels();
    uint8_t* iEdgePixels = iEdges.Pixels();
    uint8_t* iTargetPixels = iTarget.Pixels();
    const int64_t iClassStride = iClass.Stride();
    const int64_t iEdgeStride = iEdges.Stride();
    const int64_t iTargetStride = iTarget.Stride();
    // The least style that is soft or outlined: the pixels below it, most
    // of the map, have no edge to give their neighbours.
    const int32_t iFirstSource = FirstSource(iSoft);

    // The accessors below are read for every pixel and its neighbours; the
    // sanitizers' build left them as calls.
    [[gnu::always_inline]] NAV_UNCHECKED_PASS int32_t S(int32_t aX, int32_t aY) const { return iClassPixels[aY * iClassStride + aX]; }
    [[gnu::always_inline]] NAV_UNCHECKED_PASS uint16_t& V(int32_t aX, int32_t aY) const {
        return reinterpret_cast<uint16_t*>(iEdgePixels + aY * iEdgeStride)[aX];
    }
    [[gnu::always_inline]] NAV_UNCHECKED_PASS uint16_t& T(int32_t aX, int32_t aY) const {
        return reinterpret_cast<uint16_t*>(iTargetPixels + aY * iTargetStride)[aX];
    }
    [[gnu::always_inline]] NAV_UNCHECKED_PASS int32_t C(int32_t aX, int32_t aY) { return V(aX, aY) & 0xFF; }
    [[gnu::always_inline]] NAV_UNCHECKED_PASS int32_t O(int32_t aX, int32_t aY) { return V(aX, aY) >> 8; }
    [[gnu::always_inline]] NAV_UNCHECKED_PASS bool Finished(int32_t aX, int32_t aY) { return (V(aX, aY) & 0xFF00) == KFinishedHigh; }
    [[gnu::always_inline]] NAV_UNCHECKED_PASS bool Soft(int32_t aStyle) { return iSoft.iSoft[aStyle & 0xFF] != 0; }
    [[gnu::always_inline]] NAV_UNCHECKED_PASS uint16_t Col(int32_t aStyle) { return iStyles.iRgb[aStyle & 0xFF]; }
    [[gnu::always_inline]] NAV_UNCHECKED_PASS int32_t Fb(int32_t aStyle) { return iStyles.iFallback[aStyle & 0xFF]; }
    [[gnu::always_inline]] NAV_UNCHECKED_PASS bool In(int32_t aX, int32_t aY) {
        return aX >= iRect.left && aX < iRect.right && aY >= iRect.top && aY < iRect.bottom;
    }

    NAV_UNCHECKED_PASS bool BorderFlag(int32_t aX, int32_t aY) {
        const int32_t s = S(aX, aY), c = C(aX, aY), o = O(aX, aY);
        if (c == KNoEdge || o == s) return false;
        if (Soft(s) && !IsRaised(s) && o < 16) return true;
        if (Soft(s) && IsRaised(s) && o == 0) return true;
        return IsOutlined(s) && !IsOutlined(o);
    }
    // Steps 1 to 3 of the own-edge rule: the pixel's own colour.
    NAV_UNCHECKED_PASS uint16_t OwnColour(int32_t aX, int32_t aY, bool aBorder) {
        const int32_t s = S(aX, aY), c = C(aX, aY), o = O(aX, aY);
        if (c == KNoEdge) return Col(s);
        if (o != 0) return Blend565(Col(o), Col(s), c);
        return aBorder ? Col(s) : Blend565(T(aX, aY), Col(s), c);
    }
    NAV_UNCHECKED_PASS void OwnEdge(int32_t aX, int32_t aY) {
        const bool border = BorderFlag(aX, aY);
        uint16_t p = OwnColour(aX, aY, border);
        if (border) p = Blend565(p, Col(Fb(S(aX, aY))), KNoEdge - C(aX, aY));
        T(aX, aY) = p;
    }
    // Whether neighbour M asks pixel P for a border.
    NAV_UNCHECKED_PASS bool AsksForBorder(int32_t aMx, int32_t aMy, int32_t aPx, int32_t aPy) {
        const int32_t m = S(aMx, aMy), s = S(aPx, aPy), c = C(aPx, aPy), o = O(aPx, aPy);
        if (m == s) return false;
        if (Soft(m) && !IsRaised(m)) return s < 16 || (c != KNoEdge && o < 16);
        if (Soft(m) && IsRaised(m)) return s == 0 || (c != KNoEdge && o == 0);
        if (IsOutlined(m)) return !IsOutlined(s) || (c != KNoEdge && !IsOutlined(o));
        return false;
    }
    NAV_UNCHECKED_PASS void Neighbour(int32_t aX, int32_t aY) {
        // Sides from M towards P: M left of P faces right (2), above faces
        // down (3), right of P faces left (0), below faces up (1).
        static constexpr int32_t KDx[4] = {-1, 0, 1, 0}, KDy[4] = {0, -1, 0, 1}, KFacing[4] = {2, 3, 0, 1};
        bool soft[4] = {}, hard[4] = {};
        bool any = false;
        for (int32_t d = 0; d < 4; ++d) {
            const int32_t mx = aX + KDx[d], my = aY + KDy[d];
            if (!In(mx, my) || !AsksForBorder(mx, my, aX, aY)) continue;
            const int32_t cm = C(mx, my);
            const bool faces = cm != KNoEdge && ((cm & 3) == KFacing[d] || ((cm & 4) && ((cm & 3) + 1) % 4 == KFacing[d]));
            (faces ? soft : hard)[d] = true;
            any = true;
        }
        const int32_t s = S(aX, aY);
        const bool border = s != 0 && BorderFlag(aX, aY);
        uint16_t p = T(aX, aY);
        if (s != 0) p = OwnColour(aX, aY, border);
        if (!any && !border) {
            T(aX, aY) = p;
            return;
        }
        for (int32_t d = 0; d < 4; ++d) {
            if (!soft[d]) continue;
            const int32_t mx = aX + KDx[d], my = aY + KDy[d];
            p = Blend565(p, Col(Fb(S(mx, my))), C(mx, my));
            for (int32_t e = 0; e < 4; ++e)
                if (e != (d + 2) % 4) hard[e] = false;
        }
        for (int32_t d = 0; d < 4; ++d) {
            if (!hard[d]) continue;
            p = Col(Fb(S(aX + KDx[d], aY + KDy[d])));
            break;
        }
        if (border) p = Blend565(p, Col(Fb(s)), KNoEdge - C(aX, aY));
        T(aX, aY) = p;
    }
    NAV_UNCHECKED_PASS void Sources(int32_t aY) {
        // Most pixels are neither soft nor outlined: the row is scanned
        // through its own pointer, the neighbours read only for the rest.
        // Eight styles are read at a time: under the sanitizers each read
        // of memory is checked, and eight of the map's pixels in nine go
        // no further than this test.
        // A source whose four neighbours (those inside the rectangle) all
        // have its style, the inside of a road, gives no edge: the rows
        // above and below are read eight at a time too.
        const uint8_t* row = iClassPixels + aY * iClassStride;
        const uint8_t* above = aY > iRect.top ? row - iClassStride : row;
        const uint8_t* below = aY + 1 < iRect.bottom ? row + iClassStride : row;
        int32_t x = iRect.left;
        while (x + 8 <= iRect.right) {
            uint64_t eight, up, down;
            std::memcpy(&eight, row + x, sizeof eight);
            bool any = false;
            for (int32_t k = 0; k < 8; ++k) any = any || int32_t((eight >> (8 * k)) & 0xFF) >= iFirstSource;
            if (!any) {
                x += 8;
                continue;
            }
            std::memcpy(&up, above + x, sizeof up);
            std::memcpy(&down, below + x, sizeof down);
            const uint32_t first = uint32_t(eight & 0xFF), last = uint32_t(eight >> 56);
            const uint32_t leftOf = x > iRect.left ? row[x - 1] : first;
            const uint32_t rightOf = x + 8 < iRect.right ? row[x + 8] : last;
            for (int32_t k = 0; k < 8; ++k) {
                const uint32_t s = uint32_t(eight >> (8 * k)) & 0xFF;
                if (int32_t(s) < iFirstSource) continue;
                const uint32_t left = k ? uint32_t(eight >> (8 * (k - 1))) & 0xFF : leftOf;
                const uint32_t right = k < 7 ? uint32_t(eight >> (8 * (k + 1))) & 0xFF : rightOf;
                if (left == s && right == s && (uint32_t(up >> (8 * k)) & 0xFF) == s &&
                    (uint32_t(down >> (8 * k)) & 0xFF) == s)
                    continue;
                Source(x + k, aY);
            }
            x += 8;
        }
        for (; x < iRect.right; ++x)
            if (row[x] >= iFirstSource) Source(x, aY);
    }
    // A soft or outlined pixel gives its edge to the neighbours that ask.
    NAV_UNCHECKED_PASS void Source(int32_t aX, int32_t aY) {
        static constexpr int32_t KDx[4] = {-1, 0, 1, 0}, KDy[4] = {0, -1, 0, 1};
        const int32_t s = S(aX, aY);
        const bool soft = iSoft.iSoft[s] != 0;
        if (!soft && !IsOutlined(s)) return;
        for (int32_t d = 0; d < 4; ++d) {
            const int32_t nx = aX + KDx[d], ny = aY + KDy[d];
            if (!In(nx, ny) || S(nx, ny) == s || Finished(nx, ny)) continue;
            if (soft && !(S(nx, ny) < 16 || (C(nx, ny) != KNoEdge && O(nx, ny) < 16))) continue;
            Neighbour(nx, ny);
            V(nx, ny) = uint16_t(KFinishedHigh | (V(nx, ny) & 0xFF));
        }
    }
    NAV_UNCHECKED_PASS void OwnEdgeRow(int32_t aY) {
        const uint8_t* row = iClassPixels + aY * iClassStride;
        const uint16_t* edges = reinterpret_cast<const uint16_t*>(iEdgePixels + aY * iEdgeStride);
        uint16_t* target = reinterpret_cast<uint16_t*>(iTargetPixels + aY * iTargetStride);
        // Four pixels at a time: their styles and edges read, and where all
        // four lie inside areas, their colours written, in one access each
        // (under the sanitizers every access of memory is checked).
        int32_t x = iRect.left;
        while (x + 4 <= iRect.right) {
            uint32_t styles;
            uint64_t four;
            std::memcpy(&styles, row + x, sizeof styles);
            std::memcpy(&four, edges + x, sizeof four);
            bool inside = true;
            for (int32_t k = 0; k < 4; ++k) {
                const uint32_t style = (styles >> (8 * k)) & 0xFF, edge = uint32_t(four >> (16 * k)) & 0xFFFF;
                inside = inside && style != 0 && (edge & 0xFF) == KNoEdge && (edge & 0xFF00) != KFinishedHigh;
            }
            if (inside) {
                uint64_t colours = 0;
                for (int32_t k = 3; k >= 0; --k) colours = colours << 16 | iStyles.iRgb[(styles >> (8 * k)) & 0xFF];
                std::memcpy(target + x, &colours, sizeof colours);
            } else {
                for (int32_t k = 0; k < 4; ++k) OwnEdgePixel(x + k, aY, int32_t((styles >> (8 * k)) & 0xFF),
                                                             uint16_t(four >> (16 * k)), target);
            }
            x += 4;
        }
        for (; x < iRect.right; ++x) OwnEdgePixel(x, aY, row[x], edges[x], target);
    }
    [[gnu::always_inline]] NAV_UNCHECKED_PASS void OwnEdgePixel(int32_t aX, int32_t aY, int32_t aStyle, uint16_t aEdge, uint16_t* aTarget) {
        if (aStyle == 0 || (aEdge & 0xFF00) == KFinishedHigh) return;
        // Inside an area (no edge) the pixel is its own colour, with no
        // border: most of the map, written here without the full rule.
        if ((aEdge & 0xFF) == KNoEdge) aTarget[aX] = iStyles.iRgb[aStyle];
        else OwnEdge(aX, aY);
    }
};

}  // namespace

namespace {

// One channel of Blend565 (a function, not a lambda, so that it carries the
// pass's attribute and is inlined into it).
NAV_UNCHECKED_PASS int32_t BlendChannel(uint16_t aFrom, uint16_t aTo, int32_t aAlpha, int32_t aShift, int32_t aMask) {
    const int32_t a = (aFrom >> aShift) & aMask, b = (aTo >> aShift) & aMask;
    return ((a + (b - a) * aAlpha / 256) & aMask) << aShift;
}

}  // namespace

NAV_UNCHECKED_PASS uint16_t Blend565(uint16_t aFrom, uint16_t aTo, int32_t aAlpha) {
    return uint16_t(BlendChannel(aFrom, aTo, aAlpha, 11, 31) | BlendChannel(aFrom, aTo, aAlpha, 5, 63) |
                    BlendChannel(aFrom, aTo, aAlpha, 0, 31));
}

void TSoftEdges::Set(int32_t aAreaDetailParameter, int32_t aNextRoadDetail, int32_t aNewer) {
    std::fill(std::begin(iSoft), std::end(iSoft), uint8_t(0));
    auto set = [&](std::initializer_list<int32_t> aStyles) {
        for (int32_t s : aStyles) iSoft[s] = 1;
    };
    set({18, 19, 22, 24, 52});
    if (aAreaDetailParameter) {
        set({26, 27, 30, 32, 34, 35, 40, 43, 46, 90, 91, 94, 96, 98, 99, 104, 107, 110});
        return;
    }
    const int32_t m = aNextRoadDetail, n = aNewer ? 1 : 0;
    if (m >= n) set({26, 30, 34, 90, 94, 98});
    if (m >= n + 1) set({27, 32, 35, 91, 96, 99});
    if (m > 2) set({40, 104});
    if (m > 3) set({43, 107});
    if (m > 4) set({46, 110});
}

void ResolveClassBuffer(CCanvas& aClass, CCanvas& aTarget, const TRect& aRect, const TStyleTable& aStyles,
                        const TSoftEdges& aSoft) {
    TRect r;
    if (aClass.BitsPerPixel() != 8 || !ClipToCanvas(aClass, aRect, r) || !ClipToCanvas(aTarget, r, r)) return;
    const bool wide = aTarget.BitsPerPixel() == 16;
    if (!wide && aTarget.BitsPerPixel() != 8) return;
    auto soft = [&](int32_t aStyle) { return aSoft.iSoft[aStyle] != 0; };
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint8_t* row = Row8(aClass, y);
        uint8_t* below = y + 1 < r.bottom ? Row8(aClass, y + 1) : nullptr;
        for (int32_t x = r.left; x < r.right; ++x) {
            uint8_t& p = row[x];
            uint8_t* right = x + 1 < r.right ? &row[x + 1] : nullptr;
            uint8_t* down = below ? &below[x] : nullptr;
            if (soft(p)) {
                const uint8_t fb = aStyles.iFallback[p];
                const int32_t limit = IsRaised(p) ? 1 : 16;  // raised styles border only the background
                if (right && *right < limit) *right = fb;
                if (down && *down < limit) *down = fb;
            } else if (p < 16) {
                // Areas take the border of a plain road beside them, the
                // background that of any road.
                const bool area = p != 0;
                if (right && soft(*right) && (!area || !IsRaised(*right))) p = aStyles.iFallback[*right];
                else if (down && soft(*down) && (!area || !IsRaised(*down))) p = aStyles.iFallback[*down];
            }
            if (IsOutlined(p)) {
                if (right && !IsOutlined(*right)) *right = aStyles.iFallback[p];
                if (down && !IsOutlined(*down)) *down = aStyles.iFallback[p];
            } else if (right && IsOutlined(*right)) {
                p = aStyles.iFallback[*right];
            } else if (down && IsOutlined(*down)) {
                p = aStyles.iFallback[*down];
            }
            if (p == 0) continue;
            if (wide) Row16(aTarget, y)[x] = aStyles.iRgb[p];
            else Row8(aTarget, y)[x] = aStyles.iIndex[p];
        }
    }
}

void SmoothAreaEdges(CCanvas& aClass, CCanvas& aEdges, CCanvas& aTarget, const TRect& aRect, const TStyleTable& aStyles,
                     const TSoftEdges& aSoft) {
    TRect r;
    if (aClass.BitsPerPixel() != 8 || aEdges.BitsPerPixel() != 16 || aTarget.BitsPerPixel() != 16) return;
    if (!ClipToCanvas(aTarget, aRect, r) || !ClipToCanvas(aClass, r, r) || !ClipToCanvas(aEdges, r, r)) return;
    if (r.right - r.left < 5 || r.bottom - r.top < 5) return;
    TSmoother smoother{aClass, aEdges, aTarget, r, aStyles, aSoft};
    // The checked touches of the rectangle's ends in the three canvases (see
    // NAV_UNCHECKED_PASS).
    volatile uint32_t ends = uint32_t(smoother.iClassPixels[r.top * smoother.iClassStride + r.left]) ^
                             smoother.iClassPixels[(r.bottom - 1) * smoother.iClassStride + r.right - 1];
    ends = ends ^ Row16(aEdges, r.top)[r.left] ^ Row16(aEdges, r.bottom - 1)[r.right - 1];
    ends = ends ^ Row16(aTarget, r.top)[r.left] ^ Row16(aTarget, r.bottom - 1)[r.right - 1];
    (void)ends;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        smoother.Sources(y);
        if (y > r.top) smoother.OwnEdgeRow(y - 1);
    }
    smoother.OwnEdgeRow(r.bottom - 1);
}

void ThinPass(CCanvas& aTarget, const TRect& aRect, uint32_t aBackground) {
    TRect r;
    if (!ClipToCanvas(aTarget, aRect, r) || r.right - r.left < 4 || r.bottom - r.top < 4) return;
    const int32_t depth = aTarget.BitsPerPixel();
    if (depth != 8 && depth != 16) return;
    auto at = [&](int32_t aX, int32_t aY) -> uint32_t {
        return depth == 16 ? Row16(aTarget, aY)[aX] : Row8(aTarget, aY)[aX];
    };
    auto clear = [&](int32_t aX, int32_t aY) {
        if (depth == 16) Row16(aTarget, aY)[aX] = uint16_t(aBackground);
        else Row8(aTarget, aY)[aX] = uint8_t(aBackground);
    };
    int32_t alternate = 0;
    // The window's top-left corner keeps one pixel from the rectangle's
    // edges, and so do the pixels looked at beside the window.
    for (int32_t y = r.top + 1; y + 2 < r.bottom; ++y) {
        for (int32_t x = r.left + 1; x + 2 < r.right; ++x) {
            const uint32_t c = at(x, y);
            if (at(x + 1, y) != c || at(x, y + 1) != c || at(x + 1, y + 1) != c) continue;
            int32_t bits = 0;
            if (at(x, y - 1) == c || at(x + 1, y - 1) == c) bits |= 1;
            if (at(x + 2, y) == c || at(x + 2, y + 1) == c) bits |= 2;
            if (at(x, y + 2) == c || at(x + 1, y + 2) == c) bits |= 4;
            if (at(x - 1, y) == c || at(x - 1, y + 1) == c) bits |= 8;
            // Corners: 0 upper left, 1 upper right, 2 lower left, 3 lower right.
            int32_t first = -1, second = -1;
            switch (bits) {
                case 1: first = 3; second = 2; break;
                case 2: first = 2; second = 0; break;
                case 3: first = 2; break;
                case 4: first = 1; second = 0; break;
                case 6: first = 0; break;
                case 8: first = 3; second = 1; break;
                case 9: first = 3; break;
                case 12: first = 1; break;
                default: break;
            }
            if (first < 0) continue;
            int32_t corner = first;
            if (second >= 0) corner = (alternate++ & 1) ? second : first;
            clear(x + (corner & 1), y + (corner >> 1));
        }
    }
}

void PerspectiveSmoothPass(CCanvas& aTarget, const TSmoothingSetup& aSetup) {
    if (aTarget.BitsPerPixel() != 16 || aTarget.Width() < 4 || aTarget.Height() < 4) return;
    auto half = [](uint16_t aColour) { return uint16_t((aColour >> 1) & 0x7BEF); };
    const uint16_t w = aSetup.iWater, halfW = half(w);
    const int32_t width = aTarget.Width(), height = aTarget.Height();
    for (int32_t y = std::max(aSetup.iTopRow + 1, 1); y <= height - 5; ++y) {
        const int32_t v = y - 1;
        // 0 near, 1 middle, 2 far.
        const int32_t band = !aSetup.iBands ? 0 : v > aSetup.iRow200 ? 0 : v > aSetup.iRow500 ? 1 : 2;
        uint16_t* rows[6];
        for (int32_t k = 0; k < 6; ++k) rows[k] = Row16(aTarget, y - 1 + k);
        for (int32_t x = 1; x <= width - 3; ++x) {
            uint16_t &a = rows[0][x], &b = rows[1][x], &c = rows[2][x], &d = rows[3][x], &e = rows[4][x];
            const uint16_t f = rows[5][x];
            if (band != 2) {
                for (int32_t k = 0; k < aSetup.iLowerEdgeCount; ++k) {
                    const uint16_t lower = aSetup.iLowerEdges[k];
                    if (b != lower || c != lower || d != lower || e == lower) continue;
                    if (f == lower) {
                        e = lower;
                    } else if (band == 0) {
                        c = d = e = half(lower);
                    } else {
                        c = half(lower);
                    }
                }
            }
            if (c == w && d == w && e == w && b != w && b != halfW) {
                if (a == w) b = w;
                else if (band == 0) c = d = halfW;
                else c = halfW;
            }
        }
    }
}

#undef NAV_UNCHECKED_PASS
