// Depth for perspective map views: map pixels fade towards a fog colour row
// by row (the view's fog level of the row, 0 to 31), and above the horizon
// the sky colour becomes a vertical gradient.
//
// Tables, built for day or night: 32 fog levels x 256 palette indexes of
// display pixels (level k moves a colour k/48 of the way to the fog colour;
// black moves k/40 of the way) and a sky gradient of 100 entries (entry 0 the
// sky colour, darker and bluer upwards). Display pixels are RGB565 with the
// lowest green bit cleared (the 16-bit display format); the sky gradient
// keeps all six green bits.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

class CCanvas;
class CPalette;

class CHorizonShader {
public:
    static constexpr int32_t KFogLevels = 32;
    static constexpr int32_t KSkySteps = 100;

    // Builds the pixel table; no fog table, gradient or fog levels yet.
    explicit CHorizonShader(const CPalette& aPalette);
    ~CHorizonShader() { Free(); }
    CHorizonShader(const CHorizonShader&) = delete;
    CHorizonShader& operator=(const CHorizonShader&) = delete;

    void Free();  // the fog table and the gradient
    // Rebuilds the fog table, the pixel table, the fog and sky colours and
    // the gradient for day or night. When memory runs out a table stays
    // missing and the shading does nothing.
    void BuildFogTable(const CPalette& aPalette, int32_t aNight);
    void BuildSkyGradient(int32_t aSkyIndex, const CPalette& aPalette);
    // The view: where the image goes on the target, the horizon row, the
    // number of rows and one fog level per row (not owned; levels above 31
    // count as 31).
    void SetView(const TPoint& aPosition, int32_t aHorizonRow, int32_t aRowCount, const uint8_t* aFogLevels);
    // Copies the 8-bit or 16-bit map image of aSource into the 16-bit
    // aTarget at the position, shading each row; cut to the target's
    // drawable area and the source's size. Nothing before the tables and
    // the fog levels exist.
    void Apply8(CCanvas& aSource, CCanvas& aTarget) const;
    void Apply16(CCanvas& aSource, CCanvas& aTarget) const;

    uint32_t Pixel(int32_t aIndex) const { return iPixels[aIndex & 0xFF]; }
    // Null while there is no table.
    const uint32_t* FogLevel(int32_t aLevel) const { return iFog ? iFog + 256 * (aLevel & 31) : nullptr; }
    const uint32_t* SkyGradient() const { return iSky; }
    int32_t SkyIndex() const { return iSkyIndex; }
    int32_t FogIndex() const { return iFogIndex; }

    // Kept here for the driving view's own layout.
    TRect iViewRects[3] = {{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN},
                           {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN},
                           {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}};
    int32_t iViewFlag = 0;

private:
    uint16_t SkyPixel(int32_t aRow) const;

    uint32_t iPixels[256] = {};
    uint32_t* iFog = nullptr;  // KFogLevels x 256
    uint32_t* iSky = nullptr;  // KSkySteps
    uint8_t iSkyIndex = 0;
    uint8_t iFogIndex = 0;
    TPoint iPosition;
    int32_t iHorizonRow = 0;
    int32_t iRowCount = 0;
    const uint8_t* iFogLevels = nullptr;
};

// The 16-bit display format of a colour: RGB565 with the lowest green bit
// cleared.
inline uint32_t DisplayPixel(int32_t aR, int32_t aG, int32_t aB) {
    return uint32_t(((aR >> 3) << 11) | (((aG >> 2) & 0x3E) << 5) | (aB >> 3));
}
