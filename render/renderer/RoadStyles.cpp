/*
 * Turns a view's scale into pen widths, the colour scheme into a 256-entry style table and a
 * road's class byte into casing and fill pens, and builds the small triangles and arrow ends drawn
 * along lines. The widths have to be computed first, because GetRoadStyle receives them through
 * TRoadStyleView and answers with style indexes. Those indexes become colours only through a
 * TStyleTable that Build has filled; RefreshRgb redoes just its RGB565 values. Outside that table
 * nothing here keeps state between calls.
 */
#include "render/renderer/RoadStyles.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/geometry/FixedMath.h"
#include "foundation/geometry/Headings.h"
#include "graphics/canvas/Palette.h"
#include "render/renderer/MapColourScheme.h"

namespace {

// Style index: line colour slot.
struct TStyleSlot {
    uint8_t iStyle;
    // A line colour slot in KStyleSlots, but a second style index in KFallbacks.
    uint8_t iSlot;
};
// Styles missing here are set directly in Build (0, 16, 19 and 57 to 61) or stay at palette index
// 0.
constexpr TStyleSlot KStyleSlots[] = {
    {1, 7},   {2, 10},  {3, 14},  {4, 15},  {5, 18},  {6, 23},  {7, 28},  {8, 29},  {9, 33},  {17, 9},
    {18, 10}, {20, 12}, {21, 13}, {22, 14}, {24, 15}, {26, 17}, {27, 22}, {28, 19}, {29, 24}, {30, 18},
    {32, 23}, {34, 20}, {35, 25}, {36, 27}, {37, 30}, {38, 28}, {40, 31}, {41, 29}, {43, 31}, {44, 33},
    {46, 31}, {47, 35}, {48, 36}, {49, 38}, {50, 39}, {51, 46}, {52, 47}, {53, 42}, {54, 1},  {55, 2},
    {56, 48}, {62, 45}, {63, 44},
};
// Style index: the style drawn around it.
constexpr TStyleSlot KFallbacks[] = {
    {18, 17}, {19, 16}, {22, 21}, {24, 21}, {26, 28}, {30, 28}, {34, 28}, {27, 29}, {32, 29},
    {35, 29}, {40, 37}, {43, 37}, {46, 37}, {52, 51}, {62, 61}, {63, 61},
};
// Styles 57 to 60: the colours of traffic classes 3, 2, 5 and 1.
constexpr uint32_t KTrafficStyles[4] = {0xE90000, 0xFF8A00, 0x8A8A8A, 0xF8E300};

// Fixed areas whose lines lose flag 0x04 (right and bottom exclusive).
constexpr TRect KFixedAreas[] = {
    TRect(-22830, 5148000, -7078, 5153254),
    TRect(1797544, 5929379, 1830075, 5938068),
    TRect(916491, 4545203, 920673, 4548096),
};

// Halves round upwards for negative values too: 24 gives 2, -24 gives -1.
int32_t RoundSixteenth(int64_t aValue) { return int32_t((aValue + 8) >> 4); }

// The triangle of MakeTriangleFlat in a space whose x is scaled by
// aXNum / aXDen against the given points.
void MakeTriangle(TPoint aOut[3], const TPoint& aFrom, const TPoint& aTo, const TPoint& aBase, int32_t aLength,
                  int32_t aHalfWidth, int64_t aXNum, int64_t aXDen) {
    int64_t dx = (int64_t(aTo.x) - aFrom.x) * aXNum / aXDen, dy = int64_t(aTo.y) - aFrom.y;
    // Points that nearly coincide give no usable direction, so both differences are pushed one
    // unit away from zero; identical points end up pointing along (1, 1).
    if (std::abs(dx) < 2 && std::abs(dy) < 2) {
        dx += dx >= 0 ? 1 : -1;
        dy += dy >= 0 ? 1 : -1;
    }
    const int64_t length = std::max<int64_t>(ISqrt64(dx * dx + dy * dy), 1);
    // The unit direction and its normal in 1/16.
    const int64_t ux = dx * 16 / length, uy = dy * 16 / length;
    const int64_t bx = int64_t(aBase.x) * 16, by = int64_t(aBase.y) * 16;
    // Takes an x offset out of the scaled space again. It divides by aXNum, which must therefore
    // not be 0.
    auto back = [&](int64_t aOffset) { return aOffset * aXDen / aXNum; };
    // From (0, 0) to (10, 0) with the base at (10, 0), length 6 and half width 4, the unit
    // direction is (16, 0): the apex is (16, 0), the corners (10, 4) and (10, -4).
    aOut[1] = TPoint(RoundSixteenth(bx + back(ux * aLength)), RoundSixteenth(by + uy * aLength));
    aOut[0] = TPoint(RoundSixteenth(bx - back(uy * aHalfWidth)), RoundSixteenth(by + ux * aHalfWidth));
    aOut[2] = TPoint(RoundSixteenth(bx + back(uy * aHalfWidth)), RoundSixteenth(by - ux * aHalfWidth));
}

void ArrowEnds(TPoint& aA, TPoint& aB, const TPoint& aPoint, int32_t aDegrees) {
    // Any degree value, negative ones included, is first brought into 0 to 359. The added 16384 is
    // a quarter turn of the 65536 units in a circle.
    const int32_t angle = ((aDegrees % 360 + 360) % 360) * 65536 / 360 + 16384;
    const int32_t dx = FixedCos(angle) * 100 / 32768, dy = FixedSin(angle) * 100 / 32768;
    aA = TPoint(aPoint.x - dx, aPoint.y - dy);
    aB = TPoint(aPoint.x + dx, aPoint.y + dy);
}

}  // namespace

TPenWidths ComputePenWidths(int32_t aScaleY, int32_t aZoomLevel, int32_t aTargetWidth, int32_t aTargetHeight,
                            int32_t aPerspective, int32_t aEffectiveScale) {
    int64_t s = int64_t(aScaleY) * 100;
    if (aZoomLevel >= 3) s >>= aZoomLevel - 2;
    if (aTargetWidth >= 480 && aTargetHeight >= 480) s = aPerspective ? s * 3 / 2 : s * 2 / 3;
    // The lower bound keeps the divisors below from reaching zero: s of at least 150 means t of at
    // least 100 and q of at least 75.
    s = std::clamp<int64_t>(s, 150, INT32_MAX / 4);
    const int64_t t = s * 2 / 3, q = t * 3 / 4;
    const int32_t c = int32_t(std::clamp<int64_t>(150000 / s, 2, 6));
    TPenWidths w;
    // With aScaleY 12, a zoom level below 3 and a small target, s is 1200, t 800, q 600 and c 6.
    // That gives widths 6, 6, 6, 4, 4, 4 and 3 in the order of the fields.
    w.iBase = int32_t(2400 / s + 4);
    w.iMotorway = std::max(int32_t(3840 / t + 1), c);
    w.iMotorwayOther = std::max(int32_t(2400 / t + 1), c);
    w.iClass12 = std::max(int32_t(2880 / t + 1), c - 2);
    // c - 4 may be negative, but the other operand is at least 1, so the width never drops to 0.
    w.iClass34 = std::max(int32_t(2880 / t + 1), c - 4);
    w.iClass56 = int32_t(1920 / q + 1);
    w.iClass78 = int32_t(1440 / q + 1);
    if (!aPerspective) {
        if (aEffectiveScale <= 24) w.iClass34 = std::max(w.iClass34, 4);
        if (aEffectiveScale <= 16) {
            w.iClass56 = std::max(w.iClass56, 4);
            w.iClass78 = std::max(w.iClass78, 4);
        }
    }
    return w;
}

void TStyleTable::Build(const TMapColourScheme& aScheme, const CPalette& aPalette) {
    uint8_t styles[KStyleCount] = {};
    styles[0] = uint8_t(aScheme.iBackground);
    styles[16] = uint8_t(aScheme.iNamed[EColourBlack]);
    styles[19] = uint8_t(aScheme.iNamed[EColourWhite]);
    for (const TStyleSlot& s : KStyleSlots) styles[s.iStyle] = uint8_t(aScheme.iLineColours[s.iSlot]);
    for (int32_t i = 0; i < 4; ++i) styles[57 + i] = uint8_t(aPalette.NearestColourRgb(KTrafficStyles[i]));
    int32_t r = 0, g = 0, b = 0;
    // Style 61 is slot 44, the colour of style 63, at half brightness. DrawManoeuvreArrows derives
    // its on-screen outline in the same way.
    aPalette.GetRgb(aScheme.iLineColours[44], r, g, b);
    styles[61] = uint8_t(aPalette.NearestColour(r / 2, g / 2, b / 2));
    uint8_t fallback[KStyleCount] = {};
    for (const TStyleSlot& f : KFallbacks) fallback[f.iStyle] = f.iSlot;
    for (int32_t i = 0; i < 256; ++i) {
        // The mask folds the raised and tunnel copies onto their base style: entry 0x40 | 18 gets
        // the values of style 18.
        iIndex[i] = styles[i & (KStyleCount - 1)];
        iFallback[i] = fallback[i & (KStyleCount - 1)];
    }
    // Has to come last, since the RGB values are looked up through iIndex.
    RefreshRgb(aPalette);
}

void TStyleTable::RefreshRgb(const CPalette& aPalette) {
    for (int32_t i = 0; i < 256; ++i) iRgb[i] = aPalette.Colour565(iIndex[i]);
}

int32_t GetRoadStyle(int32_t aClassByte, uint32_t aFlags, const TRoadStyleView& aView, TRoadStyle& aOut) {
    const int32_t cls = aClassByte & 15, form = (aClassByte >> 4) & 15;
    // Both bits are needed; a line with only one of them is not treated as closed.
    const bool closed = (aFlags & 0x18) == 0x18;
    const bool p = aView.iPerspective != 0;
    if (cls >= 1 && (form == 4 || form == 6)) aFlags &= ~0x04u;
    aOut = TRoadStyle();
    int32_t group = -1;
    switch (cls) {
        case 0: {
            const int32_t w = std::max(form <= 1 || form == 3 ? aView.iPens.iMotorway : aView.iPens.iMotorwayOther, 4);
            aOut.iCasingWidth = closed ? 0 : w;
            aOut.iCasingStyle = 17;
            // Flat views take the rest, not the two thirds: w = 6 gives 2, while a tilted view
            // gives 4.
            aOut.iFillWidth = p ? 2 * w / 3 : TwoThirdsEvenRest(w);
            aOut.iFillStyle = closed ? 2 : 18;
            group = 4;
            break;
        }
        case 1:
        case 2: {
            const int32_t w = aView.iPens.iClass12;
            aOut.iCasingWidth = closed ? 0 : w;
            aOut.iCasingStyle = w > 2 ? 21 : 20;
            aOut.iFillWidth = w <= 2 ? 0 : p ? 2 * w / 3 : w <= 4 ? w - 2 : w - 4;
            aOut.iFillStyle = cls == 1 ? (closed ? 3 : 22) : (closed ? 4 : 24);
            group = cls == 1 ? 5 : 6;
            break;
        }
        case 3:
        case 4: {
            int32_t w = aView.iPens.iClass34;
            bool wide;
            if (p && aView.iEffectiveScale <= 24) {
                w = std::max(w + 2, 4);
                wide = true;
            } else {
                wide = p ? w > 4 : w > 2;
            }
            const bool lower = cls == 3;
            aOut.iCasingWidth = wide ? 0 : w;
            aOut.iFillWidth = wide ? std::max(w - 2, 2) : 0;
            aOut.iCasingStyle = w <= 1 ? (lower ? 26 : 27) : closed ? (lower ? 5 : 6) : wide ? (lower ? 28 : 29)
                                                                                            : (lower ? 30 : 32);
            aOut.iFillStyle = lower ? 34 : 35;
            group = lower ? 7 : 8;
            if (closed) {
                aOut.iFillStyle = 1;
                // The closed fill is narrower than the road: w = 6 gives 4, w = 4 gives 2, and
                // from 3 down it is at least 2.
                aOut.iFillWidth = w > 3 ? HalfEvenRest(w) : std::max(w, 2);
                group = 11;
            }
            break;
        }
        case 5:
        case 6:
        case 7:
        case 8: {
            const bool minor = cls >= 7;
            const int32_t w = minor ? aView.iPens.iClass78 : aView.iPens.iClass56;
            if (minor) {
                aOut.iCasingStyle = closed ? 9 : 37;
                aOut.iFillStyle = 46;
                group = 10;
            } else {
                aOut.iCasingStyle = w <= 1 ? 36 : closed ? (cls == 5 ? 7 : 8) : 37;
                aOut.iFillStyle = cls == 5 ? 40 : 43;
                group = cls == 5 || aView.iNextRoadDetail >= 4 ? 9 : 10;
            }
            if (closed) {
                aOut.iCasingWidth = w;
                aOut.iFillStyle = 1;
                aOut.iFillWidth = p && w > 1 ? w / 2 : w > 3 ? HalfEvenRest(w) : w;
                group = 11;
            } else if (p || w > 3) {
                aOut.iFillWidth = p ? w : w - 2;
            } else {
                // A thin open line is drawn by the casing pen alone, which therefore takes the
                // fill's style.
                aOut.iCasingWidth = w;
                aOut.iCasingStyle = aOut.iFillStyle;
            }
            break;
        }
        case 9:
        case 10:
        case 11:
            return -1;
        default:
            // Classes 12 to 15 get a group but zero widths, as aOut has just been cleared.
            return 10;
    }
    // Replaces the styles only; widths and group stay as the class chose them.
    if (aFlags & 0x04) {
        aOut.iCasingStyle = 51;
        aOut.iFillStyle = 52;
    }
    return group;
}

int32_t FixedAreaLineCorrection(uint32_t& aFlags, const TPoint& aReference) {
    for (const TRect& area : KFixedAreas) {
        if (aReference.x >= area.left && aReference.x < area.right && aReference.y >= area.top &&
            aReference.y < area.bottom) {
            aFlags &= ~0x04u;
            // Returned for any point inside an area, even if the flag was already clear.
            return 1;
        }
    }
    return 0;
}

int32_t OneWayArrowSize(int32_t aEffectiveScale) { return std::max(128 - 8 * aEffectiveScale, 48); }

void MakeTriangleFlat(TPoint aOut[3], const TPoint& aFrom, const TPoint& aTo, const TPoint& aBase, int32_t aLength,
                      int32_t aHalfWidth) {
    MakeTriangle(aOut, aFrom, aTo, aBase, aLength, aHalfWidth, 1, 1);
}

void MakeTriangleWorld(TPoint aOut[3], const TPoint& aFrom, const TPoint& aTo, const TPoint& aBase, int32_t aLength,
                       int32_t aHalfWidth) {
    // Near the poles the cosine may reach 0, and MakeTriangle divides by it. At 60 degrees it is
    // 2048, so an x difference of 100 counts as 50.
    const int32_t cosine = std::max(CosLatitude(aBase.y), 1);
    MakeTriangle(aOut, aFrom, aTo, aBase, aLength, aHalfWidth, cosine, 4096);
}

void ArrowEndsAt(TPoint& aA, TPoint& aB, int32_t aIndex, const TPoint& aPoint, const TPoint* aShape, int32_t aCount) {
    const int32_t h = PolylineHeadingAt(aIndex, nullptr, aShape, aCount, 30);
    ArrowEnds(aA, aB, aPoint, 360 - (h == KNoHeading ? 0 : h));
}

void ArrowEndsAtRotated(TPoint& aA, TPoint& aB, int32_t aIndex, const TPoint& aPoint, const TPoint* aShape,
                        int32_t aCount, int32_t aRotation) {
    const int32_t h = PolylineHeadingAt(aIndex, nullptr, aShape, aCount, 30);
    // The 540 is a full turn, which keeps the sum positive, plus a half turn, which merely swaps
    // the two ends: heading 90 with rotation 4500 gives 225.
    ArrowEnds(aA, aB, aPoint, ((h == KNoHeading ? 0 : h) - aRotation / 100 + 540) % 360);
}
