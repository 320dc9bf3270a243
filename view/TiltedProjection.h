// CPerspective: the tilted 3D view of a map. The flat picture of a view is
// a virtual plane as wide as the screen and 240 rows high; a pinhole camera
// above and behind a pivot row of that plane looks at it, and every plane
// row maps to one screen row with one horizontal scale factor.
//
// Units: plane points are in 1/2^s pixel (s = the sub-pixel shift, 3 in
// every use); plane y counts rows from the top of the plane, the camera's
// rows (pivot row, the model's rho) count from the bottom. The row and
// factor tables cover 40 plane rows above and 40 below the plane; a table
// index is plane y + margin. Factors are Q16 magnifications.
//
// The raster context draws through one perspective: while it is bound the
// reference count is one higher, and it reads the sub-pixel shift (its
// "level"), the top and bottom rows, the visible trapezoid and the plane
// window.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"

struct TPerspectiveCamera {
    int32_t iPitch = 750;       // line of sight from the vertical, tenths of a degree
    int32_t iPivotRow = 111;    // plane row under the line of sight, from the bottom
    int32_t iDistance = 200;
    int32_t iRowOffset = -41;   // vertical shift of the picture, virtual rows
};

class CPerspective : public CBase {
public:
    static constexpr int32_t KPlaneRows = 240;
    static constexpr int32_t KMarginRows = 40;
    static constexpr int32_t KFitCacheSize = 128;

    CPerspective();
    ~CPerspective() override;

    // Resize(320, 200, aShift, no build).
    int32_t Init(int32_t aShift);
    // 0 when a table cannot be allocated (or the size or shift is unusable:
    // sides from 1 to 8192, shifts 0 to 8), else 1.
    int32_t Resize(int32_t aWidth, int32_t aHeight, int32_t aShift, int32_t aBuild);
    // The camera for the viewport's scale Y at its zoom level.
    void SetScaleParams(int32_t aScale, int32_t aLevel, int32_t aBuild);
    // The junction view's fixed camera.
    void SetFixedCamera(int32_t aLevel, int32_t aRaised);
    // Nothing while the tables are valid or missing.
    void BuildTables();
    // aScale in 1/16 world unit per pixel.
    static TPerspectiveCamera SelectCamera(int32_t aScale);

    // Plane point (sub-pixel units) to screen pixels.
    void Project(TPoint& aOut, const TPoint& aPlane) const;
    void ProjectRow(int32_t& aRow, int32_t& aFactor, int32_t aPlaneY) const;
    // The screen x of a plane x on a row of the given factor: width/2 +
    // (x / 2^s - width/2) x factor / 65536. Plane x within 33 bits and
    // factors below 2^30 keep the product inside 64 bits.
    int32_t ScreenX(int64_t aPlaneX, int32_t aFactor) const {
        const int64_t limit = int64_t(1) << 33;
        int64_t offset = aPlaneX - iHalfShiftedWidth;
        offset = offset < -limit ? -limit : offset > limit ? limit : offset;
        const int64_t factor = aFactor < 0 ? 0 : aFactor > (1 << 30) ? (1 << 30) : aFactor;
        const int64_t x = (((offset * factor) >> iFactorShift) + iWidth) >> 1;
        return int32_t(x < INT32_MIN ? INT32_MIN : x > INT32_MAX ? INT32_MAX : x);
    }
    // The camera model for one table index (any index, also outside the
    // table), with the stored camera unless one is given.
    void EvaluateRow(int32_t& aRow, int32_t& aFactor, int64_t aIndex, const TPerspectiveCamera* aCamera = nullptr) const;
    // Screen point to plane point in whole pixels; x = -1 off the plane
    // (and y = -1 on a screen row without a plane row).
    void ScreenToPlane(TPoint& aOut, const TPoint& aScreen) const;
    void ScreenToPlaneShifted(TPoint& aOut, const TPoint& aScreen) const;
    int32_t PlaneRowOfScreenRow(int32_t aRow) const;  // -1 none
    // The plane region that reaches the screen, one pixel larger on every
    // side: far left, far right, near right, near left.
    void GetVisibleTrapezoid(TPoint aOut[4]) const;
    void GetAnchorPoint(TPoint& aOut, int32_t aRaised) const;
    // Distance-shade levels 0..31 per screen row.
    void BuildShadeTable();
    // The smallest scale (at the caller's zoom level) at which a map point
    // aDx, aDy world units from aAnchor stays well inside the picture.
    int32_t FindFittingScale(int32_t aDx, int32_t aDy, const TPoint& aAnchor, int32_t aLow, int32_t aHigh);

    // ---- state
    int32_t Width() const { return iWidth; }
    int32_t Height() const { return iHeight; }
    int32_t SubpixelShift() const { return iShift; }
    int32_t ScaleLevel() const { return iScaleLevel; }
    int32_t EffectiveScale() const { return iEffectiveScale; }
    const TPerspectiveCamera& Camera() const { return iCamera; }
    int32_t NearTerm() const { return iNearTerm; }
    int32_t FocalDivisor() const { return iFocalDivisor; }
    int32_t TablesValid() const { return iTablesValid; }
    int32_t TopRow() const { return iTopRow.y; }
    int32_t BottomRow() const { return iBottomRow; }
    int32_t FirstPlaneRow() const { return iFirstPlaneRow; }
    int32_t LastPlaneRow() const { return iLastPlaneRow; }
    int32_t TopLeftX() const { return iTopLeftX; }
    int32_t TopRightX() const { return iTopRightX; }
    int32_t BottomLeftX() const { return iBottomLeftX; }
    int32_t BottomRightX() const { return iBottomRightX; }
    // The visible plane region in sub-pixel units (all edges inclusive).
    TRect PlaneWindow() const { return TRect(iWindow.x, iWindow.y, iWindowRight, iWindowBottom); }
    const uint8_t* ShadeTable() const { return iShadeValid ? iShade : nullptr; }
    int32_t ShadeTopRow() const { return iShadeTopRow; }
    int32_t FitCache(int32_t aIndex) const { return iFitCache[aIndex & (KFitCacheSize - 1)]; }

    // Raised while a raster context is bound to this perspective.
    void AddReference() { ++iReferences; }
    void RemoveReference() { if (iReferences > 0) --iReferences; }
    int32_t References() const { return iReferences; }

private:
    void FreePlaneTables();
    void FreeScreenTables();
    // Row (Q12) and factor (Q16) of the model at rho (plane rows from the bottom).
    void Model(const TPerspectiveCamera& aCamera, double aRho, int64_t& aRowQ12, int64_t& aFactor) const;
    void RowAndFactorAt(int64_t aIndex, int32_t& aRow, int32_t& aFactor) const;
    // 1 with the plane point in sub-pixel units, else 0 with the markers set.
    int32_t PlanePointShifted(TPoint& aOut, const TPoint& aScreen) const;
    void SetCamera(const TPerspectiveCamera& aCamera);
    void Invalidate();

    int32_t iWidth = -1, iHeight = -1;
    int32_t iShift = -1;
    int32_t iScaleLevel = 0;
    double iUnit = 0;
    int32_t iFactorShift = 0;
    int32_t iShiftedWidth = 0;
    int32_t iPlaneRowsShifted = 0;
    int32_t iHalfShiftedWidth = 0;
    int32_t iMargin = 0;
    int32_t iTableLength = 0;
    TPoint iTopRow;
    int32_t iRightX = 0;
    int32_t iBottomRow = 0;
    int32_t iFirstPlaneRow = 0, iLastPlaneRow = 0;
    int32_t iTopLeftX = 0, iTopRightX = 0, iBottomLeftX = 0, iBottomRightX = 0;
    TPoint iWindow;
    int32_t iWindowRight = 0, iWindowBottom = 0;
    int32_t iLastScale = 0;
    int32_t iEffectiveScale = 0;
    TPerspectiveCamera iCamera;
    int32_t iNearTerm = 50;
    int32_t iFocalDivisor = 20;
    int32_t iTablesValid = 0;
    int32_t* iFactors = nullptr;   // table length
    int32_t* iRows = nullptr;      // table length
    int32_t* iInverse = nullptr;   // height
    int32_t iFitCache[KFitCacheSize];
    uint8_t* iShade = nullptr;     // height
    int32_t iShadeValid = 0;
    int32_t iShadeTopRow = 0;
    int32_t iReferences = 0;
};
