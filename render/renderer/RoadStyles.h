// How wide and in which style every road is drawn at every zoom, and the
// small line shapes the road, route and overlay drawing share: the pen
// widths of a pass, the derived style table (64 style indexes with their
// raised and tunnel copies and the border style of each), the road style of
// a line, the fixed-area correction, one-way arrows and direction triangles.
//
// Style indexes name colours of the derived table: in the renderer's 8-bit
// class buffer the raster context writes style indexes, not colours;
// index | 0x40 is the same style on a raised level, index | 0x80 its tunnel
// variant.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

struct TMapColourScheme;
class CPalette;

constexpr int32_t KStyleCount = 64;
constexpr int32_t KStyleRaised = 0x40;
constexpr int32_t KStyleTunnel = 0x80;

// The seven pen widths of a pass, in pixels.
struct TPenWidths {
    int32_t iBase = 0;            // the route's
    int32_t iMotorway = 0;        // class 0 of forms of way 0, 1 and 3
    int32_t iMotorwayOther = 0;   // class 0 of the other forms of way
    int32_t iClass12 = 0;
    int32_t iClass34 = 0;
    int32_t iClass56 = 0;
    int32_t iClass78 = 0;
};

// The widths for a viewport's Y scale and zoom level on a target of the
// given size; aEffectiveScale is the viewport's ScaleByDetailLevel.
TPenWidths ComputePenWidths(int32_t aScaleY, int32_t aZoomLevel, int32_t aTargetWidth, int32_t aTargetHeight,
                            int32_t aPerspective, int32_t aEffectiveScale);

// The derived style table: 256 entries (0-63 the styles, 64-127 their raised
// copies, 128-255 the tunnel copies of 0-127) as palette indexes and RGB565
// values, and the fallback (border) style of each entry, 0 for none.
struct TStyleTable {
    uint8_t iIndex[256] = {};
    uint16_t iRgb[256] = {};
    uint8_t iFallback[256] = {};

    // From the scheme's line colours (BuildStyleTable), after every change of
    // the colour scheme; the RGB565 values from the palette as well.
    void Build(const TMapColourScheme& aScheme, const CPalette& aPalette);
    // The RGB565 value of every entry from the palette of a pass's target.
    void RefreshRgb(const CPalette& aPalette);
};

// A line's road style: the casing (first pen) and the fill (second pen).
struct TRoadStyle {
    int32_t iCasingWidth = 0;
    int32_t iCasingStyle = 0;
    int32_t iFillWidth = 0;
    int32_t iFillStyle = 0;
};
// What the road style of a pass depends on.
struct TRoadStyleView {
    TPenWidths iPens;
    int32_t iPerspective = 0;
    int32_t iEffectiveScale = 0;
    int32_t iNextRoadDetail = 0;  // the road detail of the effective scale + 1
};
// The draw group (render cache list 4 to 11), -1 for a line that is no road;
// the widths and styles in aOut.
int32_t GetRoadStyle(int32_t aClassByte, uint32_t aFlags, const TRoadStyleView& aView, TRoadStyle& aOut);

// Clears flag 0x04 of a line whose reference point lies in one of the three
// fixed areas; 1 when it did.
int32_t FixedAreaLineCorrection(uint32_t& aFlags, const TPoint& aReference);

// The value w - (w / 2 rounded down to even): the narrow inner pen of many
// styles.
inline int32_t HalfEvenRest(int32_t aWidth) { return aWidth - ((aWidth / 2) & ~1); }
// w - (2w / 3 rounded down to even).
inline int32_t TwoThirdsEvenRest(int32_t aWidth) { return aWidth - ((2 * aWidth / 3) & ~1); }

// One-way arrows: the arrow size in 1/16 pixel for an effective scale.
int32_t OneWayArrowSize(int32_t aEffectiveScale);

// A direction triangle in screen units (first base corner, apex, second
// base corner): from aFrom towards aTo, apex aLength beyond aBase, corners
// aHalfWidth either side of it. Lengths in the units of the points; the
// corners rounded from 1/16 of a unit.
void MakeTriangleFlat(TPoint aOut[3], const TPoint& aFrom, const TPoint& aTo, const TPoint& aBase, int32_t aLength,
                      int32_t aHalfWidth);
// The same in world units: the x difference scaled by the cosine of the
// latitude (4096 = 1.0) and back.
void MakeTriangleWorld(TPoint aOut[3], const TPoint& aFrom, const TPoint& aTo, const TPoint& aBase, int32_t aLength,
                       int32_t aHalfWidth);
// Two points 100 units either side of aPoint along the heading h of the
// polyline there (taken over at least 30 m); with aRotation (hundredths of a
// degree) the view's rotation is taken off.
void ArrowEndsAt(TPoint& aA, TPoint& aB, int32_t aIndex, const TPoint& aPoint, const TPoint* aShape, int32_t aCount);
void ArrowEndsAtRotated(TPoint& aA, TPoint& aB, int32_t aIndex, const TPoint& aPoint, const TPoint* aShape,
                        int32_t aCount, int32_t aRotation);
