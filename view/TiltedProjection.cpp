/*
 * Projects a flat map plane, seen by a tilted camera, onto the screen and back. Model turns one
 * plane row into a screen row and a horizontal factor; BuildTables runs it over the plane and its
 * margins and derives the inverse row table, the visible trapezoid and the window. Resize must
 * succeed first because it allocates the tables, and a new size or camera only clears the valid
 * flags. Lookups do not test those flags, so BuildTables has to run before points are projected
 * and before the shade table is built. The fitting search calls the model directly and leaves the
 * current camera alone.
 */
#include "view/TiltedProjection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <numbers>

#include "foundation/active/Memory.h"

namespace {

constexpr int32_t KMaxSide = 8192;
// With a shift of 8 a plane table has 320 * 256 = 81920 entries and the widest shifted picture is
// 2^21, so both stay well inside 32 bits.
constexpr int32_t KMaxShift = 8;
// Model values are kept inside these bounds so that points near or behind
// the eye give large but finite rows and factors.
constexpr int64_t KRowLimitQ12 = int64_t(1) << 40;
// A factor of 2^30 still fits the 32-bit table, and 2^40 in Q12 is 2^28 screen rows. Differences
// of such values times a sub-row number below 256 stay inside 64 bits when BuildTables
// interpolates.
constexpr int64_t KFactorLimit = int64_t(1) << 30;

// The camera tuning by scale (1/16 world unit per pixel). The near table
// has one row per scale from 8 to 99; between the tuned scales below its
// values are interpolated linearly (truncating).
struct TCameraAnchor {
    int32_t iScale;
    TPerspectiveCamera iCamera;
};
constexpr TCameraAnchor KNearAnchors[] = {
    {8, {750, 104, 145, -52}},  {16, {770, 118, 145, -78}}, {28, {800, 132, 146, -80}},
    {41, {831, 159, 159, -86}}, {48, {840, 177, 172, -89}}, {64, {840, 201, 204, -90}},
    {80, {840, 225, 236, -90}}, {96, {840, 248, 268, -90}},
};
constexpr TPerspectiveCamera KFarCameras[4] = {
    {840, 255, 280, -86}, {840, 262, 292, -82}, {840, 269, 304, -76}, {840, 279, 316, -78}};
constexpr int32_t KNearRows = 92;

struct TNearTable {
    TPerspectiveCamera iRows[KNearRows];
    TNearTable() {
        for (int32_t row = 0; row < KNearRows; ++row) {
            const int32_t a = row + 8;
            int32_t k = 0;
            while (k + 2 < int32_t(std::size(KNearAnchors)) && KNearAnchors[k + 1].iScale <= a) ++k;
            const TCameraAnchor& lo = KNearAnchors[k];
            const TCameraAnchor& hi = KNearAnchors[k + 1];
            // Scales 97 to 99 lie past the last anchor, so the minimum holds them at its values.
            // For scale 20, between 16 and 28, t is 4 and span 12: the pitch becomes 770 + 30 * 4
            // / 12 = 780, while the row offset stays -78 because -2 * 4 / 12 truncates to 0.
            const int32_t t = std::min(a, hi.iScale) - lo.iScale, span = hi.iScale - lo.iScale;
            auto mix = [&](int32_t aLo, int32_t aHi) { return aLo + (aHi - aLo) * t / span; };
            iRows[row] = {mix(lo.iCamera.iPitch, hi.iCamera.iPitch), mix(lo.iCamera.iPivotRow, hi.iCamera.iPivotRow),
                          mix(lo.iCamera.iDistance, hi.iCamera.iDistance),
                          mix(lo.iCamera.iRowOffset, hi.iCamera.iRowOffset)};
        }
    }
};

// Saturates to the 32-bit range when shifting left, whereas a right shift rounds toward minus
// infinity. Counts beyond 31 are cut to 31, since a shift by the full width of the type is
// undefined.
int32_t Shifted(int32_t aValue, int32_t aLeft) {
    // aValue << aLeft for a positive count, >> for a negative one.
    if (aLeft >= 0) return int32_t(std::clamp<int64_t>(int64_t(aValue) << std::min(aLeft, 31), INT32_MIN, INT32_MAX));
    return aValue >> std::min(-aLeft, 31);
}

int32_t ClampToInt(int64_t aValue) { return int32_t(std::clamp<int64_t>(aValue, INT32_MIN, INT32_MAX)); }

} // namespace

CPerspective::CPerspective() {
    for (int32_t& entry : iFitCache) entry = -1;
}

CPerspective::~CPerspective() {
    FreePlaneTables();
    FreeScreenTables();
}

// The pointers must become null, because Resize allocates only the tables whose pointer is null.
void CPerspective::FreePlaneTables() {
    SysFree(iFactors);
    SysFree(iRows);
    iFactors = nullptr;
    iRows = nullptr;
}

void CPerspective::FreeScreenTables() {
    SysFree(iInverse);
    SysFree(iShade);
    iInverse = nullptr;
    iShade = nullptr;
    iShadeValid = 0;
}

// Clears only the flags: the tables keep their old contents, which lookups go on returning until
// BuildTables runs again.
void CPerspective::Invalidate() {
    iTablesValid = 0;
    iShadeValid = 0;
}

int32_t CPerspective::Init(int32_t aShift) { return Resize(320, 200, aShift, 0); }

// Returns 0 for a size or shift out of range, with the old state untouched, and 0 when an
// allocation fails. In the second case the new size is already stored, but the null pointer makes
// a repeated call with the same arguments try again.
int32_t CPerspective::Resize(int32_t aWidth, int32_t aHeight, int32_t aShift, int32_t aBuild) {
    if (aWidth < 1 || aWidth > KMaxSide || aHeight < 1 || aHeight > KMaxSide || aShift < 0 || aShift > KMaxShift) {
        return 0;
    }
    // The plane tables have one entry per sub-row, so their length depends on the shift alone; the
    // screen tables have one entry per screen row and depend on the height alone.
    if (aShift != iShift) FreePlaneTables();
    if (aHeight != iHeight) {
        FreeScreenTables();
        for (int32_t& entry : iFitCache) entry = -1;
    }
    if (aWidth != iWidth || aHeight != iHeight || aShift != iShift || !iFactors || !iRows || !iInverse) {
        iWidth = aWidth;
        iHeight = aHeight;
        iShift = aShift;
        iUnit = double(1 << aShift);
        iFactorShift = aShift + 15;
        iMargin = KMarginRows << aShift;
        iPlaneRowsShifted = KPlaneRows << aShift;
        iTableLength = iPlaneRowsShifted + 2 * iMargin;
        iShiftedWidth = aWidth << aShift;
        iHalfShiftedWidth = iShiftedWidth / 2;
        iRightX = aWidth - 1;
        const size_t tableBytes = size_t(iTableLength) * sizeof(int32_t);
        if (!iFactors) iFactors = static_cast<int32_t*>(SysAlloc(tableBytes));
        if (!iRows) iRows = static_cast<int32_t*>(SysAlloc(tableBytes));
        if (!iInverse) iInverse = static_cast<int32_t*>(SysAlloc(size_t(aHeight) * sizeof(int32_t)));
        iTablesValid = 0;
        if (!iFactors || !iRows || !iInverse) return 0;
        std::memset(iFactors, 0, tableBytes);
        std::memset(iRows, 0, tableBytes);
        // -1 marks a screen row that shows no part of the plane, such as the sky.
        std::fill_n(iInverse, aHeight, -1);
        iTopRow = TPoint();
        iBottomRow = iFirstPlaneRow = iLastPlaneRow = 0;
        iTopLeftX = iTopRightX = iBottomLeftX = iBottomRightX = 0;
        iWindow = TPoint();
        iWindowRight = iWindowBottom = 0;
        Invalidate();
    }
    if (aBuild) BuildTables();
    return 1;
}

void CPerspective::SetCamera(const TPerspectiveCamera& aCamera) {
    if (aCamera.iPitch == iCamera.iPitch && aCamera.iRowOffset == iCamera.iRowOffset &&
        aCamera.iPivotRow == iCamera.iPivotRow && aCamera.iDistance == iCamera.iDistance) {
        return;
    }
    iCamera = aCamera;
    Invalidate();
}

void CPerspective::SetScaleParams(int32_t aScale, int32_t aLevel, int32_t aBuild) {
    if (aScale != iLastScale || aLevel != iScaleLevel) {
        iLastScale = aScale;
        iScaleLevel = aLevel;
        // Brings the scale down to two fraction bits, quarter world units per pixel, for the
        // shading. At level 6 a scale of 1600 (25 units per pixel) becomes 100; levels up to 2 are
        // taken as they are.
        iEffectiveScale = aLevel > 2 ? Shifted(aScale, -(aLevel - 2)) : aScale;
        // SelectCamera expects four fraction bits: 100 at level 2 is shifted left by 2 and gives
        // 400, which is 25 units per pixel in sixteenths.
        SetCamera(SelectCamera(Shifted(aScale, 4 - aLevel)));
    }
    if (aBuild) BuildTables();
}

void CPerspective::SetFixedCamera(int32_t aLevel, int32_t aRaised) {
    iScaleLevel = aLevel;
    iNearTerm = 50;
    iFocalDivisor = 25;
    iCamera = aRaised ? TPerspectiveCamera{730, 152, 200, -83} : TPerspectiveCamera{700, 139, 200, -72};
    // Invalidates without comparing, since the near term and the focal divisor also shape the
    // tables and SetCamera's test does not cover them.
    Invalidate();
}

TPerspectiveCamera CPerspective::SelectCamera(int32_t aScale) {
    static const TNearTable near;
    int32_t b = aScale / 4;
    if (b > 24) {
        // Counts how often b can be cut to two thirds before it reaches 0. From 25 it takes 7
        // steps (16, 10, 6, 4, 2, 1, 0), so the counter ends at 24 and the last near row is used;
        // from 27 it takes 8 and the first far camera is chosen. Far scales thus change camera in
        // roughly geometric steps, and the fourth camera serves everything beyond.
        int32_t counter = 17;
        while (b > 0) {
            b = int32_t(int64_t(b) * 2 / 3);
            ++counter;
        }
        if (counter > 24) return KFarCameras[std::min(counter - 24, 4) - 1];
    }
    return near.iRows[std::clamp(aScale - 8, 0, KNearRows - 1)];
}

// ---- the camera model

void CPerspective::Model(const TPerspectiveCamera& aCamera, double aRho, int64_t& aRowQ12, int64_t& aFactor) const {
    // The pitch is in tenths of a degree. aRho counts plane rows up from the bottom edge, so it
    // grows with distance and may be negative in the lower margin.
    const double theta = aCamera.iPitch * std::numbers::pi / 1800.0;
    const double s = std::sin(theta), c = std::cos(theta);
    const double length = double(aCamera.iDistance) + iNearTerm;
    const double pivot = aCamera.iPivotRow;
    // Eye at (pivot - s L) rows from the bottom, c L above the plane.
    const double vx = aRho - (pivot - s * length), vy = -c * length;
    const double b = vx * vx + vy * vy;
    // At the pivot row this equals the full length and the component across is 0, so the pivot
    // always lands on the row set by the row offset, whatever the pitch.
    const double along = vx * s - vy * c;  // component along the line of sight
    const double across = std::sqrt(std::max(b - along * along, 0.0));
    const double focal = iFocalDivisor > 0 ? double(iFocalDivisor) : 1.0;
    // Points at or behind the eye get the largest offset.
    const double offset = along > 1e-9 ? std::min(across * iNearTerm / along * 240.0 / focal, 1e9) : 1e9;
    // The model works on a picture 240 rows high and is scaled to the real height. A pivot with
    // row offset -52 lands on 120 - 52 = 68, which is row 136 of a picture 480 high.
    const double e = 240.0 / iHeight;
    double row = 120.0 + aCamera.iRowOffset;
    // The square root has lost the sign of the offset, so the side of the pivot decides: farther
    // rows go up the screen, nearer rows go down.
    if (aRho > pivot) row -= offset;
    else if (aRho < pivot) row += offset;
    row /= e;
    // The factor falls with the distance from the eye to the plane row. 65536 means one screen
    // pixel per plane column.
    const double factor = b > 0 ? iNearTerm * 240.0 / (std::sqrt(b) * focal) * 65536.0 / std::sqrt(e) : 1e12;
    aRowQ12 = int64_t(std::clamp(row * 4096.0, -double(KRowLimitQ12), double(KRowLimitQ12)));
    aFactor = int64_t(std::clamp(factor, 0.0, double(KFactorLimit)));
}

// Computes one entry from the model instead of the tables, for indexes outside them or for a
// camera that is not the current one. Index 0 is the farthest margin sub-row, and the size check
// keeps Model from dividing by a zero height.
void CPerspective::EvaluateRow(int32_t& aRow, int32_t& aFactor, int64_t aIndex, const TPerspectiveCamera* aCamera) const {
    if (iShift < 0 || iHeight < 1) {
        aRow = aFactor = 0;
        return;
    }
    const double rho = double(int64_t(iPlaneRowsShifted) + iMargin - aIndex - 1) / iUnit;
    int64_t rowQ12 = 0, factor = 0;
    Model(aCamera ? *aCamera : iCamera, rho, rowQ12, factor);
    aRow = ClampToInt(rowQ12 / 4096);  // truncated
    aFactor = int32_t(factor);
}

void CPerspective::BuildTables() {
    if (iTablesValid || !iFactors || !iRows || !iInverse) return;
    const int32_t unit = 1 << iShift;
    std::fill_n(iInverse, iHeight, -1);
    auto store = [&](int32_t aIndex, int64_t aRowQ12, int64_t aFactor) {
        // The shift rounds down, so a point half a row above the picture (-2048) becomes row -1
        // and does not claim screen row 0 in the inverse table.
        const int32_t row = ClampToInt(aRowQ12 >> 12);
        iRows[aIndex] = row;
        iFactors[aIndex] = int32_t(aFactor);
        // Going from the nearest row up, a screen row shows the nearest
        // plane row that falls on it.
        if (row >= 0 && row < iHeight && iInverse[row] == -1) iInverse[row] = (aIndex - iMargin) >> iShift;
    };
    // Evaluated entries lie at indexes k * unit - 1 (rho = 280 - k); k = 0
    // is the value beyond the first entry.
    const int32_t rowsEvaluated = iTableLength / unit;  // 320
    int64_t hiRow = 0, hiFactor = 0;
    Model(iCamera, 280.0 - rowsEvaluated, hiRow, hiFactor);
    store(iTableLength - 1, hiRow, hiFactor);
    for (int32_t k = rowsEvaluated - 1; k >= 0; --k) {
        int64_t loRow = 0, loFactor = 0;
        Model(iCamera, 280.0 - k, loRow, loFactor);
        // With unit 4 and k = 1, hi is 7: the inner loop fills 6, 5 and 4 from the two evaluated
        // ends and the store below writes 3. For k = 0 it fills 2, 1 and 0 and nothing is stored
        // at index -1.
        const int32_t hi = (k + 1) * unit - 1;
        for (int32_t j = 1; j < unit; ++j) {
            store(hi - j, hiRow + (((loRow - hiRow) * j) >> iShift), hiFactor + (((loFactor - hiFactor) * j) >> iShift));
        }
        if (k > 0) store(hi - unit, loRow, loFactor);
        hiRow = loRow;
        hiFactor = loFactor;
    }

    iTopRow = TPoint(0, std::max(iRows[iMargin], 0));
    iBottomRow = std::clamp(iRows[iMargin + iPlaneRowsShifted - 1], 0, iHeight - 1);
    // The margins also wrote to the inverse table, so screen rows outside the plane's own top and
    // bottom go back to -1. Inside, near plane rows can lie more than one screen row apart; a row
    // that was skipped takes over the plane row found above it.
    for (int32_t r = 0; r < iHeight; ++r) {
        if (r < iTopRow.y || r > iBottomRow) iInverse[r] = -1;
        else if (iInverse[r] == -1 && r > 0) iInverse[r] = iInverse[r - 1];
    }
    int32_t first = -1, last = -1;
    for (int32_t r = 0; r < iHeight; ++r) {
        if (iInverse[r] == -1) continue;
        if (first < 0) first = iInverse[r];
        last = iInverse[r];
    }
    iFirstPlaneRow = first < 0 ? 0 : first;
    // One past the last mapped plane row. With nothing mapped, the range falls back to 0 and the
    // last screen row.
    iLastPlaneRow = last < 0 ? iHeight - 1 : last + 1;

    const int64_t q = int64_t(iWidth) << iFactorShift;
    auto extents = [&](int32_t aPlaneRow, int32_t& aLeft, int32_t& aRight) {
        const int64_t index = std::clamp<int64_t>((int64_t(aPlaneRow) << iShift) + iMargin, 0, iTableLength - 1);
        // Half the visible width at this plane row, in sub-pixel units: a factor of 65536 gives
        // exactly half the shifted picture width, a smaller one gives more. The left edge is then
        // rounded down and the right edge up, so that no visible column is lost.
        const int64_t reach = q / std::max(iFactors[index], 1);
        aLeft = ClampToInt((iHalfShiftedWidth - reach) >> iShift);
        aRight = ClampToInt((reach + unit + iHalfShiftedWidth - 1) >> iShift);
    };
    extents(iFirstPlaneRow, iTopLeftX, iTopRightX);
    extents(iLastPlaneRow, iBottomLeftX, iBottomRightX);

    // The visible window: the rows inside the mapped screen rows, the
    // columns whose projection reaches the screen on the window's top row.
    int32_t row = 0, factor = 0;
    int32_t y = iFirstPlaneRow << iShift;
    const int32_t yLimit = (iLastPlaneRow + 1) << iShift;
    // Project and ProjectRow already read the new tables here although iTablesValid is still 0.
    // That works because they check only the pointers and the index, but the window must be
    // computed after the tables are filled.
    for (ProjectRow(row, factor, y); row < iTopRow.y && y < yLimit; ProjectRow(row, factor, y)) ++y;
    int32_t bottom = iLastPlaneRow << iShift;
    for (ProjectRow(row, factor, bottom); row > iBottomRow && bottom > y; ProjectRow(row, factor, bottom)) --bottom;
    const int32_t xLimit = 1 << (iShift + 15);  // no loop runs longer than this
    TPoint screen;
    int32_t x = iTopLeftX << iShift;
    // The trapezoid edge was rounded outward to a whole column; stepping by sub-pixels finds the
    // first one that lands on the screen.
    for (int32_t n = 0; n < xLimit; ++n, ++x) {
        Project(screen, TPoint(x, y));
        if (screen.x >= 0) break;
    }
    int32_t right = iTopRightX << iShift;
    for (int32_t n = 0; n < xLimit && right > x; ++n, --right) {
        Project(screen, TPoint(right, y));
        if (screen.x < iWidth) break;
    }
    iWindow = TPoint(x, y);
    iWindowRight = right;
    iWindowBottom = bottom;
    iTablesValid = 1;
}

// ---- projection

void CPerspective::RowAndFactorAt(int64_t aIndex, int32_t& aRow, int32_t& aFactor) const {
    // Points beyond the margins are still projected, only more slowly, through the model.
    if (iRows && iFactors && aIndex >= 0 && aIndex < iTableLength) {
        aRow = iRows[aIndex];
        aFactor = iFactors[aIndex];
        return;
    }
    EvaluateRow(aRow, aFactor, aIndex);
}

void CPerspective::Project(TPoint& aOut, const TPoint& aPlane) const {
    int32_t row = 0, factor = 0;
    RowAndFactorAt(int64_t(aPlane.y) + iMargin, row, factor);
    aOut = TPoint(ScreenX(aPlane.x, factor), row);
}

void CPerspective::ProjectRow(int32_t& aRow, int32_t& aFactor, int32_t aPlaneY) const {
    RowAndFactorAt(int64_t(aPlaneY) + iMargin, aRow, aFactor);
}

int32_t CPerspective::PlaneRowOfScreenRow(int32_t aRow) const {
    if (!iInverse || aRow < 0 || aRow >= iHeight) return -1;
    return iInverse[aRow];
}

// Gives the plane point in sub-pixel units and returns 1. For a row outside the picture only x is
// set to -1 and y keeps its old value; for an unmapped row both become -1. Only the return value
// tells success from failure, as a valid x can be negative too.
int32_t CPerspective::PlanePointShifted(TPoint& aOut, const TPoint& aScreen) const {
    if (!iInverse || aScreen.y < 0 || aScreen.y >= iHeight) {
        aOut.x = -1;
        return 0;
    }
    const int32_t v = iInverse[aScreen.y];
    if (v == -1) {
        aOut = TPoint(-1, -1);
        return 0;
    }
    const int64_t index = std::clamp<int64_t>((int64_t(v) << iShift) + iMargin, 0, iTableLength - 1);
    const int64_t factor = std::max(iFactors[index], 1);
    // Inverts the horizontal scaling about the picture centre. Doubling the column before
    // subtracting the width keeps the half pixel when the width is odd, and iFactorShift is one
    // bit short of the factor's 16 to make up for it.
    const int64_t x = ((int64_t(2) * aScreen.x - iWidth) << iFactorShift) / factor + iHalfShiftedWidth;
    aOut = TPoint(ClampToInt(x), v << iShift);
    return 1;
}

void CPerspective::ScreenToPlaneShifted(TPoint& aOut, const TPoint& aScreen) const { PlanePointShifted(aOut, aScreen); }

void CPerspective::ScreenToPlane(TPoint& aOut, const TPoint& aScreen) const {
    if (PlanePointShifted(aOut, aScreen)) aOut = TPoint(aOut.x >> iShift, aOut.y >> iShift);
}

// Corners run clockwise from the top left, in whole plane units, each pushed out by one so that
// the area covers the edges.
void CPerspective::GetVisibleTrapezoid(TPoint aOut[4]) const {
    aOut[0] = TPoint(iTopLeftX - 1, iFirstPlaneRow - 1);
    aOut[1] = TPoint(iTopRightX + 1, iFirstPlaneRow - 1);
    aOut[2] = TPoint(iBottomRightX + 1, iLastPlaneRow + 1);
    aOut[3] = TPoint(iBottomLeftX - 1, iLastPlaneRow + 1);
}

void CPerspective::GetAnchorPoint(TPoint& aOut, int32_t aRaised) const {
    aOut = TPoint(iShiftedWidth / 2, (aRaised ? 210 : 220) << std::max(iShift, 0));
}

// ---- distance shading

void CPerspective::BuildShadeTable() {
    if (iShadeValid || !iInverse || iHeight < 1) return;
    // Allocated on first use; Resize frees it when the height changes, so an existing table always
    // has iHeight entries.
    if (!iShade) iShade = static_cast<uint8_t*>(SysAlloc(size_t(iHeight)));
    if (!iShade) return;
    const int64_t k = std::max(iEffectiveScale, 0);
    // The level grows with the plane distance from the nearest mapped row. At k = 20, 100 rows
    // give 100 * 20 / 4 / 60 = 8; at k = 100 they give 2500 / 212 = 11. For large k the growth
    // levels off near one level per 8 rows, and the two divisors almost meet at 25.
    const int64_t divisor = k < 25 ? 60 : 2 * k + 12;
    int32_t lastMapped = iHeight - 1;
    while (lastMapped >= 0 && iInverse[lastMapped] == -1) --lastMapped;
    std::memset(iShade, 0, size_t(iHeight));
    if (lastMapped >= 0) {
        const int64_t bottomPlaneRow = iInverse[lastMapped];
        uint8_t level = 0;
        for (int32_t r = lastMapped; r >= 0; --r) {
            if (iInverse[r] == -1) {
                std::memset(iShade, level, size_t(r) + 1);  // the sky keeps the farthest level
                break;
            }
            level = uint8_t(std::clamp<int64_t>((bottomPlaneRow - iInverse[r]) * k / 4 / divisor, 0, 31));
            iShade[r] = level;
        }
    }
    iShadeTopRow = iTopRow.y;
    iShadeValid = 1;
}

// ---- fitting a point into the picture

int32_t CPerspective::FindFittingScale(int32_t aDx, int32_t aDy, const TPoint& aAnchor, int32_t aLow, int32_t aHigh) {
    if (iShift < 0 || !iInverse) return aLow;
    // Scales offsets in world units so that dividing by a scale in sixteenths gives sub-pixel
    // plane units, reduced by a tenth. With shift 0, 1000 units become 14400, and at scale 400
    // that is 36 columns instead of 40.
    const int64_t dx = int64_t(aDx) * (int64_t(1) << (iShift + 4)) * 9 / 10;
    const int64_t dy = int64_t(aDy) * (int64_t(1) << (iShift + 4)) * 9 / 10;
    const int32_t marginX = iWidth / 10, topMargin = iHeight / 5, bottomMargin = iHeight / 20;
    int64_t lo = int64_t(aLow) * 4, hi = int64_t(aHigh) * 4;
    // Halving relies on a point that fits at one scale also fitting at larger ones, where it moves
    // closer to the anchor. A scale of 0 is rejected before it can divide.
    while (lo < hi) {
        const int64_t mid = (lo + hi) / 2;
        bool accepted = false;
        if (mid > 0) {
            const int64_t tx = aAnchor.x + dx / mid, ty = aAnchor.y - dy / mid;
            if (tx >= 0 && tx < iShiftedWidth && ty >= 0 && ty < iPlaneRowsShifted) {
                // Each candidate scale is tested with the camera it would select, because tilt and
                // top row change along with the scale.
                const TPerspectiveCamera camera = SelectCamera(int32_t(std::min<int64_t>(mid, INT32_MAX)));
                int32_t top = 0, factor = 0, row = 0;
                EvaluateRow(top, factor, iMargin, &camera);
                top = std::max(top, 0);
                // The limit of 128 keeps the index at 31 or below. The top row depends on the
                // picture height, which is why Resize resets these entries to -1 when that
                // changes.
                if (mid < 128) iFitCache[mid / 4] = top;
                EvaluateRow(row, factor, ty + iMargin, &camera);
                const int32_t x = ScreenX(tx, factor);
                // In a 320 by 200 picture the point must lie more than 40 rows below the plane's
                // top edge, above row 190, and between columns 32 and 288, limits excluded.
                accepted = row > top + topMargin && row < iHeight - bottomMargin && x > marginX && x < iWidth - marginX;
            }
        }
        if (accepted) hi = mid;
        else lo = mid + 1;
    }
    // The search ends on the smallest accepted scale (or the upper bound).
    return Shifted(ClampToInt(lo), iScaleLevel - 4);
}
