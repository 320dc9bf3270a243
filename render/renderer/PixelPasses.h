// The pixel passes that run over finished or half-finished map pictures:
// the conversion of the 8-bit class buffer (one style index per pixel, 0 =
// nothing drawn) into target pixels with one-pixel road borders, its
// anti-aliased variant that reads the raster context's edge buffer, the
// thinning of overview pictures and the seams of the perspective view.
//
// Edge buffer values (16 bits per pixel): high byte the style on the other
// side of an edge, low byte the coverage of the pixel's own style whose bits
// 0-1 give the side the edge faces (0 left, 1 up, 2 right, 3 down) and bit 2
// that it also faces the next side; 255 in the low byte: no edge.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

class CCanvas;
struct TStyleTable;

// Which style indexes get a one-pixel border in their fallback style.
struct TSoftEdges {
    uint8_t iSoft[256] = {};
    // aAreaDetailParameter: the options' word; aNextRoadDetail: the road
    // detail of the effective scale + 1; aNewer: the map's newer-format test.
    void Set(int32_t aAreaDetailParameter, int32_t aNextRoadDetail, int32_t aNewer);
};

// Class buffer to target pixels (8-bit targets get palette indexes, 16-bit
// ones RGB565) over aRect (pixels, right and bottom exclusive), with the
// borders of the soft styles. The class buffer is changed on the way.
void ResolveClassBuffer(CCanvas& aClass, CCanvas& aTarget, const TRect& aRect, const TStyleTable& aStyles,
                        const TSoftEdges& aSoft);
// The same for a 16-bit target from the class buffer and the edge buffer;
// nothing below 5 x 5 pixels. The edge buffer marks finished pixels.
void SmoothAreaEdges(CCanvas& aClass, CCanvas& aEdges, CCanvas& aTarget, const TRect& aRect, const TStyleTable& aStyles,
                     const TSoftEdges& aSoft);
// Thins blocks of one colour in aRect (at least 4 x 4 pixels after
// clipping): pixels become aBackground (palette index or RGB565).
void ThinPass(CCanvas& aTarget, const TRect& aRect, uint32_t aBackground);

// The seams of the perspective view on a 16-bit target: a dark line along
// the lower edges of the chosen land areas and the upper edges of water.
struct TSmoothingSetup {
    uint16_t iWater = 0;               // area colour of kind 1
    uint16_t iLowerEdges[2] = {};      // the land colours whose lower edges darken
    int32_t iLowerEdgeCount = 0;
    int32_t iTopRow = 0;               // the perspective picture's top row
    int32_t iBands = 0;                // with the near, middle and far bands
    int32_t iRow200 = 0, iRow500 = 0;  // screen rows 200 and 500 world units ahead
};
void PerspectiveSmoothPass(CCanvas& aTarget, const TSmoothingSetup& aSetup);

// RGB565 per channel: aFrom + (aTo - aFrom) x aAlpha / 256.
uint16_t Blend565(uint16_t aFrom, uint16_t aTo, int32_t aAlpha);
