// The raster context: binding to a target, clip and guard rectangles, pen,
// colours, blending, colour maps and textures.
#include "graphics/raster/RasterContext.h"

#include <algorithm>
#include <cstring>

#include "foundation/active/Memory.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "foundation/geometry/PolygonClipper.h"
#include "graphics/raster/RasterInternals.h"
#include "view/TiltedProjection.h"

namespace {

constexpr int32_t KMaxSide = 32767;  // crossings keep x and rows in 16 bits
constexpr int32_t KClipperPoints = 4096;

// Saturates instead of wrapping: plane coordinates shifted up by the sub-pixel level are worked
// out in 64 bits and may not fit the 32-bit rectangles.
int32_t Clamp32(int64_t aValue) { return int32_t(std::clamp<int64_t>(aValue, INT32_MIN, INT32_MAX)); }

} // namespace

// A failed allocation here is not final, since Bind asks for the span buffers again at every
// binding.
CRasterContext::CRasterContext() {
    GrowSpanBuffers(KInitialSpanRows);
    iClipper = new CPolygonClipper;
    if (iClipper) iClipper->Reserve(KClipperPoints);
}

// End gives back what belongs to a binding. The span buffers and the polygon clipper outlive
// bindings, so they are released only here.
CRasterContext::~CRasterContext() {
    End();
    SysFree(iRowMin);
    SysFree(iRowMax);
    delete iClipper;
}

// The two buffers exist together or not at all. Each new pointer is stored as soon as it is
// obtained, so that the failure path frees the current blocks, and the capacity drops to 0 to make
// the next call start afresh. The buffers never shrink: a request for fewer rows keeps the larger
// capacity.
int32_t CRasterContext::GrowSpanBuffers(int32_t aRows) {
    if (iRowMin && iRowMax && iSpanCapacity >= aRows) return 1;
    const int32_t rows = std::max(aRows, iSpanCapacity);
    int32_t* minimum = static_cast<int32_t*>(SysRealloc(iRowMin, size_t(rows) * sizeof(int32_t)));
    if (minimum) iRowMin = minimum;
    int32_t* maximum = minimum ? static_cast<int32_t*>(SysRealloc(iRowMax, size_t(rows) * sizeof(int32_t))) : nullptr;
    if (maximum) iRowMax = maximum;
    if (!minimum || !maximum) {
        SysFree(iRowMin);
        SysFree(iRowMax);
        iRowMin = iRowMax = nullptr;
        iSpanCapacity = 0;
        return 0;
    }
    iSpanCapacity = rows;
    return 1;
}

// Surfaces bound without a canvas, and canvases without a palette, share one default-constructed
// palette, so callers never have to test for null.
const CPalette& CRasterContext::Palette() const {
    if (iCanvas && iCanvas->Palette()) return *iCanvas->Palette();
    static const CPalette fallback;
    return fallback;
}

// ---- binding

int32_t CRasterContext::Begin(CCanvas* aCanvas, int32_t aWidth, int32_t aHeight) {
    // A failed call also drops the previous binding, so that drawing cannot go on into the old
    // target.
    if (!aCanvas || !aCanvas->Pixels()) {
        End();
        return 0;
    }
    // Only a negative size means the canvas size. A size of 0 passes through here and is refused
    // by Bind.
    const int32_t w = aWidth < 0 ? aCanvas->Width() : std::min(aWidth, aCanvas->Width());
    const int32_t h = aHeight < 0 ? aCanvas->Height() : std::min(aHeight, aCanvas->Height());
    return Bind(aCanvas, aCanvas->Pixels(), w, h, aCanvas->BitsPerPixel(), aCanvas->Stride(), nullptr);
}

int32_t CRasterContext::BeginPerspective(CCanvas* aCanvas, CPerspective* aPerspective, int32_t aWidth,
                                         int32_t aHeight) {
    if (!aCanvas || !aCanvas->Pixels() || !aPerspective) {
        End();
        return 0;
    }
    const int32_t w = aWidth < 0 ? aCanvas->Width() : std::min(aWidth, aCanvas->Width());
    const int32_t h = aHeight < 0 ? aCanvas->Height() : std::min(aHeight, aCanvas->Height());
    return Bind(aCanvas, aCanvas->Pixels(), w, h, aCanvas->BitsPerPixel(), aCanvas->Stride(), aPerspective);
}

int32_t CRasterContext::BeginSurface(uint8_t* aPixels, int32_t aWidth, int32_t aHeight, int32_t aDepth) {
    const bool depthOk = aDepth == 1 || aDepth == 2 || aDepth == 4 || aDepth == 8 || aDepth == 16;
    // 16-bit pixels are written through uint16_t pointers, so an odd address is refused. The width
    // is bounded before the stride is computed from it; widths below 1 are left for Bind to
    // refuse. With 1 bit per pixel, a width of 10 gives (10 + 7) / 8 = 2 bytes a row.
    if (!aPixels || !depthOk || (aDepth == 16 && (reinterpret_cast<uintptr_t>(aPixels) & 1)) || aWidth > KMaxSide) {
        End();
        return 0;
    }
    // Rows are rounded up to whole bytes, so that the last pixel of a row
    // never lies in the next one.
    return Bind(nullptr, aPixels, aWidth, aHeight, aDepth, int32_t((int64_t(aDepth) * aWidth + 7) / 8), nullptr);
}

namespace {

// Each limit is the half width that SetPenWidth computes for a width of 48: at level 0, 48 / 2 =
// 24; at level 1, 3 * 48 / 4 = 36; at level 4, 6 * 48 = 288. Other levels take the width unscaled,
// hence 48. A change to one scale needs the matching change in the other.
int32_t MaxPenForLevel(int32_t aLevel) {
    switch (aLevel) {
    case 0: return 24;
    case 1: return 36;
    case 2: return 72;
    case 3: return 144;
    case 4: return 288;
    default: return 48;
    }
}

bool Fits(CCanvas* aCoverage, int32_t aWidth, int32_t aHeight) {
    return aCoverage && aCoverage->Pixels() && aCoverage->BitsPerPixel() == 16 && aCoverage->Width() >= aWidth &&
           aCoverage->Height() >= aHeight;
}

} // namespace

// All Begin variants end here. Binding the same pixels, geometry and perspective again keeps the
// perspective reference, colour map and blending, while any difference goes through End first. In
// both cases the clip returns to the whole area and the thick line mode to filled.
int32_t CRasterContext::Bind(CCanvas* aCanvas, uint8_t* aPixels, int32_t aWidth, int32_t aHeight, int32_t aDepth,
                             int32_t aStride, CPerspective* aPerspective) {
    // Sides of at least 1 keep the upper bounds of the clip clamps at 0 or more, and the upper
    // limit keeps the area within 32 bits: 32767 * 32767 = 1,073,676,289.
    if (aWidth < 1 || aHeight < 1 || aWidth > KMaxSide || aHeight > KMaxSide) {
        End();
        return 0;
    }
    if (iBound && (aWidth != iWidth || aHeight != iHeight || aStride != iStride || aDepth != iDepth ||
                   aPixels != iPixels || aPerspective != iPerspective)) {
        End();
    }
    iThickLineMode = 0;
    iPerspectiveMode = aPerspective ? 1 : 0;
    if (!iBound) {
        iWidth = aWidth;
        iHeight = aHeight;
        iStride = aStride;
        iArea = aWidth * aHeight;
        iDepth = aDepth;
        iPixels = aPixels;
        iCanvas = aCanvas;
        iAaTarget = aDepth == 16;
        iMaxPenHalfWidth = 24;
        if (aPerspective) {
            iLevel = aPerspective->SubpixelShift();
            // The reference is taken only once the resize has succeeded. On failure iBound is
            // still 0, so End will not give back a reference that was never added.
            if (iLevel < 0 || !aPerspective->Resize(aWidth, aHeight, iLevel, 1)) {
                iLevel = 0;
                iPerspectiveMode = 0;
                return 0;
            }
            aPerspective->AddReference();
            iPerspective = aPerspective;
            iMaxPenHalfWidth = MaxPenForLevel(iLevel);
        }
        iBound = 1;
    } else if (aPerspective && !aPerspective->Resize(aWidth, aHeight, iLevel, 1)) {
        return 0;
    }
    // Buffers that could not be had before are asked for again.
    GrowSpanBuffers(aHeight);
    // A pen set for another binding stays inside what this one allows.
    iPenHalfWidth = std::min(iPenHalfWidth, iMaxPenHalfWidth);
    // This has to follow the setting of iBound, iLevel and iMaxPenHalfWidth: the clip setters do
    // nothing while unbound, and the guard and inner rectangles are derived from the other two.
    SetClipX(0, aWidth - 1);
    SetClipY(0, aHeight - 1);
    return iRowMin && iRowMax ? 1 : 0;
}

int32_t CRasterContext::BeginWithCoverage(CCanvas* aCanvas, CCanvas* aCoverage, int32_t aWidth, int32_t aHeight) {
    if (!Begin(aCanvas, aWidth, aHeight)) return 0;
    if (iDepth != 8) return 1;  // 16-bit targets are anti-aliased without one
    // A buffer that does not fit gives 0 but leaves the target bound, so the caller still has to
    // call End or bind again.
    if (!Fits(aCoverage, iWidth, iHeight)) return 0;
    iCoverageBuffer = aCoverage;
    // The pixel address is kept without owning the canvas or taking a reference, so the coverage
    // canvas must stay alive and keep its pixels in place while bound.
    iCoveragePixels = aCoverage->Pixels();
    iCoverageStride = aCoverage->Stride();
    iAaTarget = 1;
    return 1;
}

int32_t CRasterContext::BeginPerspectiveWithCoverage(CCanvas* aCanvas, CPerspective* aPerspective, CCanvas* aCoverage,
                                                     int32_t aWidth, int32_t aHeight) {
    if (!BeginPerspective(aCanvas, aPerspective, aWidth, aHeight)) return 0;
    if (iDepth != 8) return 1;
    if (!Fits(aCoverage, iWidth, iHeight)) return 0;
    iCoverageBuffer = aCoverage;
    iCoveragePixels = aCoverage->Pixels();
    iCoverageStride = aCoverage->Stride();
    iAaTarget = 1;
    return 1;
}

// May be called with nothing bound, as the destructor and failed bindings do. Size, depth, pixel
// pointer, pen and texture keep their old values; iBound is what tells the drawing calls not to
// use them. The colour map is only forgotten, because its memory belongs to the caller.
void CRasterContext::End() {
    if (iBound) {
        if (iPerspective) iPerspective->RemoveReference();
        iBound = 0;
    }
    delete iWindowClipper;
    iWindowClipper = nullptr;
    FreeCrossings();
    FreeBlendTable();
    iColourMap = nullptr;
    iBlendWeight = 0;
    iPixelWeight = 128;
    iPerspective = nullptr;
    iPerspectiveMode = 0;
    iPlotter = nullptr;
    iLevel = 0;
    iCoverageBuffer = nullptr;
    iCoveragePixels = nullptr;
    iCoverageStride = 0;
    iAaTarget = 0;
}

// The crossings start in the inline array, which is part of the object and must never reach
// SysFree. Afterwards the list is empty and inline again, with its capacity reset to match.
void CRasterContext::FreeCrossings() {
    if (iCrossings != iInlineCrossings) SysFree(iCrossings);
    iCrossings = iInlineCrossings;
    iCrossingCount = 0;
    iCrossingCapacity = KInlineCrossings;
}

// ---- clip

void CRasterContext::SetClipX(int32_t aLeft, int32_t aRight) {
    // Unbound, the width may still be 0, and std::clamp must not be given the range 0 to -1.
    if (!iBound) return;
    // Each edge is clamped by itself. On an area 400 wide, a clip from 500 to 600 becomes 399 to
    // 399, one column and not an empty clip; a left edge beyond the right one stays that way.
    iClipLeft = std::clamp(aLeft, 0, iWidth - 1);
    iClipRight = std::clamp(aRight, 0, iWidth - 1);
    UpdateDerivedRects();
}

void CRasterContext::SetClipY(int32_t aTop, int32_t aBottom) {
    if (!iBound) return;
    int32_t top = std::clamp(aTop, 0, iHeight - 1), bottom = std::clamp(aBottom, 0, iHeight - 1);
    if (iPerspectiveMode && iPerspective) {
        const int32_t horizon = iPerspective->TopRow(), last = iPerspective->BottomRow();
        // Through a perspective, rows outside its top and bottom rows are cut off as well. Taking
        // the maximum keeps the range valid for std::clamp even if the bottom row lies above the
        // top one.
        top = std::clamp(top, horizon, std::max(horizon, last));
        bottom = std::clamp(bottom, horizon, std::max(horizon, last));
    }
    iClipTop = top;
    iClipBottom = bottom;
    UpdateDerivedRects();
}

void CRasterContext::SetClipRect(const TRect& aRect) {
    if (!iBound) return;
    iClipLeft = std::clamp(aRect.left, 0, iWidth - 1);
    iClipRight = std::clamp(aRect.right, 0, iWidth - 1);
    iClipTop = std::clamp(aRect.top, 0, iHeight - 1);
    iClipBottom = std::clamp(aRect.bottom, 0, iHeight - 1);
    UpdateDerivedRects();
}

// Written with min and max because the clip edges may be in reverse order, which std::clamp does
// not allow. The left and top edges win then: with a clip from 10 to 5, every x becomes 10.
void CRasterContext::ClampPointToClip(int32_t& aX, int32_t& aY) const {
    aX = std::max(iClipLeft, std::min(aX, iClipRight));
    aY = std::max(iClipTop, std::min(aY, iClipBottom));
}

// Has to run after every change of the clip edges, since the guard, inner and plane rectangles are
// all derived state. Flat ones are in pixels around the clip; perspective ones are in sub-pixel
// units and follow the visible part of the plane instead.
void CRasterContext::UpdateDerivedRects() {
    iClipRect = TRect(iClipLeft, iClipTop, iClipRight, iClipBottom);
    if (!iPerspectiveMode || !iPerspective) {
        // Thick lines are walked within 100 pixels of the clip; 50 pixels
        // inside it no pixel of a pen can leave it.
        iGuard = TRect(iClipLeft - 99, iClipTop - 99, iClipRight + 100, iClipBottom + 100);
        // For a clip narrower than 101 pixels this comes out reversed and contains no point: 0 to
        // 79 gives 50 to 29.
        iInner = TRect(iClipLeft + 50, iClipTop + 50, iClipRight - 50, iClipBottom - 50);
        iPlaneWindow = iClipRect;
        return;
    }
    const CPerspective& p = *iPerspective;
    const int32_t level = iLevel, unit = 1 << level, margin = iMaxPenHalfWidth;
    // The visible plane area may widen towards either end, so the outermost of the top and bottom
    // corners is taken on each side.
    const int64_t left = std::min(p.TopLeftX(), p.BottomLeftX()), right = std::max(p.TopRightX(), p.BottomRightX());
    const int64_t top = p.FirstPlaneRow(), bottom = p.LastPlaneRow();
    iGuard = TRect(Clamp32((left << level) - 1), Clamp32((top << level) - 1), Clamp32((right << level) + 1),
                   Clamp32((bottom << level) + margin / 4 + 1));
    // Two plane pixels, the largest pen and one more pixel are kept free on each side. At level 2,
    // where the pen margin is 72, a left edge of 10 gives (12 << 2) + 72 + 4 + 1 = 125.
    iInner = TRect(Clamp32(((left + 2) << level) + margin + unit + 1), Clamp32(((top + 2) << level) + margin + unit + 1),
                   Clamp32(((right - 2) << level) - margin - unit - 1),
                   Clamp32(((bottom - 2) << level) - margin - unit - 1));
    iPlaneWindow = p.PlaneWindow();
}

// ---- pen

void CRasterContext::SetPenWidth(int32_t aWidth) {
    // Uses the scale and limit of the current binding, so the width is set after Begin; a later
    // Bind only lowers it and does not rescale it. A width of 10 gives 5 when flat and 3 * 10 = 30
    // at level 3. The 64-bit type keeps the factor of 6 from overflowing, and negative widths
    // become 0.
    int64_t half = aWidth;
    if (iPerspectiveMode) {
        switch (iLevel) {
        case 0: half = half / 2; break;
        case 1: half = 3 * half / 4; break;
        case 2: half = 3 * half / 2; break;
        case 3: half = 3 * half; break;
        case 4: half = 6 * half; break;
        default: break;
        }
    } else {
        half /= 2;
    }
    iPenHalfWidth = int32_t(std::clamp<int64_t>(half, 0, iMaxPenHalfWidth));
}

// ---- colours

void CRasterContext::FreeBlendTable() {
    // Every colour set comes here, mostly with no table: the sanitizers'
    // free records a stack even for a null pointer.
    if (!iBlendTable) return;
    SysFree(iBlendTable);
    iBlendTable = nullptr;
}

void CRasterContext::SetColour(int32_t aIndex) {
    iColourIndex = uint8_t(aIndex & 0xFF);
    // The value is stored in the target's own pixel format, so a colour has to be set again after
    // binding to a target of another depth.
    iColourValue = iDepth == 16 ? Palette().Colour565(aIndex) : uint32_t(aIndex & 0xFF);
    FreeBlendTable();
    // A blend weight of 0 and a pixel weight of 128 mean no blending. Plain colour, blending and
    // colour map replace one another, so the last one set applies.
    iBlendWeight = 0;
    iPixelWeight = 128;
    iColourMap = nullptr;
}

void CRasterContext::SetColour16(uint32_t aRgb565) {
    // The 5- and 6-bit fields are moved to the top of a byte with their low bits left 0, so 0xFFFF
    // is looked up as (248, 252, 248), not as full white.
    const int32_t index = Palette().NearestColour(int32_t(aRgb565 >> 8) & 0xF8, int32_t(aRgb565 >> 3) & 0xFC,
                                                  int32_t(aRgb565 << 3) & 0xFF);
    iColourIndex = uint8_t(index);
    iColourValue = iDepth == 16 ? (aRgb565 & 0xFFFF) : uint32_t(index);
    FreeBlendTable();
    iBlendWeight = 0;
    iPixelWeight = 128;
    iColourMap = nullptr;
}

void CRasterContext::SetColourMap(const void* aTable) {
    FreeBlendTable();
    iBlendWeight = 0;
    iPixelWeight = 128;
    iColourMap = aTable;
}

void CRasterContext::SetBlend(int32_t aIndex, int32_t aPercent) {
    FreeBlendTable();
    iColourMap = nullptr;
    iBlendIndex = aIndex & 0xFF;
    // Weights are in 1/128 so that mixing ends in a shift by 7. The division rounds down: 50
    // percent gives 64 and 99 gives 126, so only 100 percent reaches 128 and takes the plain
    // colour path.
    const int32_t w = std::clamp(aPercent, 0, 100) * 128 / 100;
    // Targets of 1 and 2 bits ignore the percentage and draw the colour solid.
    if (w == 128 || iDepth < 4) {
        SetColour(aIndex);
        return;
    }
    iBlendWeight = 0;
    iPixelWeight = 128;
    if (w == 0) return;
    const CPalette& palette = Palette();
    if (iDepth == 16) {
        const uint32_t c = palette.Colour565(aIndex);
        // The fields are weighted in place, without being shifted down first. Even red, 0xF800 *
        // 127 = 8,062,976, stays well within 32 bits.
        iBlendRed = (c & 0xF800) * uint32_t(w);
        iBlendGreen = (c & 0x07E0) * uint32_t(w);
        iBlendBlue = (c & 0x001F) * uint32_t(w);
    } else {
        const int32_t entries = 1 << iDepth;
        iBlendTable = static_cast<uint8_t*>(SysAlloc(size_t(entries)));
        if (!iBlendTable) return;  // blending stays off
        int32_t r, g, b;
        palette.GetRgb(aIndex, r, g, b);
        // One entry for each value a pixel can have, holding the palette colour nearest to the
        // mix. With w = 64, a red of 200 over 100 gives (64 * 200 + 64 * 100) >> 7 = 150. The
        // table reflects the palette as it is now; a later palette change needs a new SetBlend.
        for (int32_t k = 0; k < entries; ++k) {
            int32_t kr, kg, kb;
            palette.GetRgb(k, kr, kg, kb);
            iBlendTable[k] = uint8_t(palette.NearestColour((w * r + (128 - w) * kr) >> 7, (w * g + (128 - w) * kg) >> 7,
                                                           (w * b + (128 - w) * kb) >> 7));
        }
    }
    // Set last, so that the early returns above leave blending off. The two weights always add up
    // to 128.
    iBlendWeight = w;
    iPixelWeight = 128 - w;
}

// While blending, this gives a palette index on 4- and 8-bit targets and a 565 colour on 16-bit
// ones. Without blending the index comes back unchanged at every depth.
uint32_t CRasterContext::GetBlendedColour(int32_t aIndex) const {
    if (iBlendTable && (iDepth == 4 || iDepth == 8)) return iBlendTable[aIndex & ((1 << iDepth) - 1)];
    if (iBlendWeight && iDepth == 16) return TRasterInternals::Blend16(*this, Palette().Colour565(aIndex));
    return uint32_t(aIndex);
}

// The percentage is the share of the second colour, and the state left by SetBlend plays no part.
// Targets of 1 and 2 bits get the first index whatever the percentage.
uint32_t CRasterContext::BlendColours(int32_t aIndex1, int32_t aIndex2, int32_t aPercent) const {
    const int32_t w = std::clamp(aPercent, 0, 100) * 128 / 100;
    const CPalette& palette = Palette();
    if (iDepth == 4 || iDepth == 8) {
        int32_t r1, g1, b1, r2, g2, b2;
        palette.GetRgb(aIndex1, r1, g1, b1);
        palette.GetRgb(aIndex2, r2, g2, b2);
        return uint32_t(palette.NearestColour((w * r2 + (128 - w) * r1) >> 7, (w * g2 + (128 - w) * g1) >> 7,
                                              (w * b2 + (128 - w) * b1) >> 7));
    }
    if (iDepth == 16) return TRasterInternals::Mix565(palette.Colour565(aIndex1), palette.Colour565(aIndex2), 2 * w);
    return uint32_t(aIndex1);
}

void CRasterContext::SetTexture(const CSprite* aTexture) {
    // An unsuitable sprite clears the texture. Requiring positive sides also lets SetTextureOrigin
    // divide by them. Only the pointer is kept, so the sprite must outlive its use here.
    const bool usable = aTexture && !aTexture->IsRunLength() && aTexture->Is16Bit() && aTexture->Width() > 0 &&
                        aTexture->Height() > 0;
    iTexture = usable ? aTexture : nullptr;
}

void CRasterContext::SetTextureOrigin(const TPoint& aOrigin) {
    iTextureOriginX = aOrigin.x;
    iTextureOriginY = aOrigin.y;
    // The texture is set before its origin: without one there is no size to wrap by, and a
    // negative origin stays as given.
    if (!iTexture) return;
    const int32_t w = iTexture->Width(), h = iTexture->Height();
    // The remainder of a negative number is 0 or negative in C++, so the result lies between 1 and
    // w: with w = 64, -70 gives 64 - 6 = 58 and -64 gives 64. Origins of 0 or more are not
    // reduced.
    if (iTextureOriginX < 0) iTextureOriginX = w + iTextureOriginX % w;
    if (iTextureOriginY < 0) iTextureOriginY = h + iTextureOriginY % h;
}

// ---- pixels and spans

void CRasterContext::Clear(int32_t aIndex) {
    if (!iBound) return;
    if (iDepth == 16 && iHeight > 0 && iStride % 2 == 0) {
        // The first row pixel by pixel, the others copied from it in blocks
        // that double: a frame's clear, which the sanitizers checked pixel by
        // pixel and then at every row's copy.
        std::fill_n(reinterpret_cast<uint16_t*>(iPixels), iStride / 2, Palette().Colour565(aIndex));
        for (int64_t done = 1; done < iHeight;) {
            // Never more rows than are already filled, so source and destination do not overlap,
            // as memcpy requires. A height of 5 takes copies of 1, 2 and 1 rows.
            const int64_t rows = std::min<int64_t>(done, iHeight - done);
            std::memcpy(iPixels + done * iStride, iPixels, size_t(rows * iStride));
            done += rows;
        }
        return;
    }
    if (iDepth != 16 && iHeight > 0 && iStride > 0) {
        // Every row's bytes set whole, so the rows are one run of bytes.
        const int32_t value = iDepth == 8 ? aIndex : iDepth == 4 ? aIndex * 17 : iDepth == 2 ? aIndex * 85 : 0 - aIndex;
        std::memset(iPixels, value & 0xFF, size_t(iStride) * size_t(iHeight));
        return;
    }
    for (int32_t y = 0; y < iHeight; ++y) {
        uint8_t* row = iPixels + int64_t(y) * iStride;
        switch (iDepth) {
        case 16:
            // With an odd stride every second row starts at an odd address, so only the first is
            // written as 16-bit values and the others are copied as bytes.
            if (y == 0) std::fill_n(reinterpret_cast<uint16_t*>(row), iStride / 2, Palette().Colour565(aIndex));
            else std::memcpy(row, iPixels, size_t(iStride / 2) * 2);
            break;
        case 8: std::memset(row, aIndex & 0xFF, size_t(iStride)); break;
        case 4: std::memset(row, (aIndex * 17) & 0xFF, size_t(iStride)); break;
        case 2: std::memset(row, (aIndex * 85) & 0xFF, size_t(iStride)); break;
        default: std::memset(row, (0 - aIndex) & 0xFF, size_t(iStride)); break;
        }
    }
}

// Cuts to the drawing area and not to the clip rectangle; a caller that wants the clip has to
// apply it first.
void CRasterContext::FillSpan(int32_t aRow, int32_t aX0, int32_t aX1) {
    if (!iBound || aRow < 0 || aRow >= iHeight) return;
    TRasterInternals::Span(*this, aRow, std::max(aX0, 0), std::min(aX1, iWidth - 1));
}

void CRasterContext::FillTexturedSpan(int32_t aRow, int32_t aX0, int32_t aX1) {
    if (!iBound || aRow < 0 || aRow >= iHeight) return;
    TRasterInternals::TexturedSpan(*this, aRow, std::max(aX0, 0), std::min(aX1, iWidth - 1));
}

void CRasterContext::PlotCoverage(int32_t aX, int32_t aY, int32_t aAlpha, uint32_t aColour, int32_t aFlags) {
    if (!iBound || !TRasterInternals::InArea(*this, aX, aY)) return;
    TRasterInternals::CoverageAt(*this, aX, aY, aAlpha, aColour, aFlags);
}

// Differs from PlotCoverage only in testing the point against the clip instead of the whole area.
void CRasterContext::PlotCoverageClipped(int32_t aX, int32_t aY, int32_t aAlpha, uint32_t aColour, int32_t aFlags) {
    if (!iBound || !TRasterInternals::InClip(*this, aX, aY)) return;
    TRasterInternals::CoverageAt(*this, aX, aY, aAlpha, aColour, aFlags);
}
