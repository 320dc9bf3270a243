/*
 * Converts between world coordinates, in hundred-thousandths of a degree with north up, and screen
 * pixels, with y down. The state shared by both directions is the world centre, the two scales,
 * the rotation factors, the screen centre and the shifts made from zoom level and sub-pixel shift.
 * Setup and the setters change it; ScaleToFit finds a scale for an area and SetScale puts it in
 * force. The Project methods run whole lines through WorldToScreen in place and thin them out, and
 * ScreenToWorld and its variants go the other way.
 */
#include "view/MapViewport.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry/FixedMath.h"
#include "foundation/stream/MapRecords.h"

namespace {

// Zoom levels 1 to 12 and sub-pixel shifts 0 to 8 keep every shifted world
// difference (below 2^33) inside 64 bits and the minimum scale above 0.
constexpr int32_t KMinZoomLevel = 1;
constexpr int32_t KMaxZoomLevel = 12;
constexpr int32_t KMaxSubpixelShift = 8;
// Screen offsets are held to this before the Q12 products.
constexpr int64_t KOffsetLimit = int64_t(1) << 40;
// Offsets held to this and multiplied by a 32-bit scale stay within 2^62, which leaves room for
// the rounding term.
constexpr int64_t KUnrotatedLimit = int64_t(1) << 31;
// 80 degrees of latitude, and 250 of longitude below.
constexpr int32_t KMaxLatitude = 8000000;
constexpr int32_t KMaxLongitude = 25000000;
// Below this cosine (about 75.5 degrees) the X scale stops growing.
constexpr int32_t KMinXScaleCosine = 1024;

int32_t Sat32(int64_t aValue) {
    return int32_t(std::clamp<int64_t>(aValue, INT32_MIN, INT32_MAX));
}

int64_t Limit(int64_t aValue, int64_t aLimit) { return std::clamp<int64_t>(aValue, -aLimit, aLimit); }

// Truncates toward zero; NaN and values beyond 64 bits saturate.
int64_t TruncateDouble(double aValue) {
    // NaN gives 0, and the limits lie just inside the 64-bit range, because converting a value
    // that does not fit is undefined.
    if (std::isnan(aValue)) return 0;
    if (aValue >= 9.0e18) return INT64_MAX;
    if (aValue <= -9.0e18) return INT64_MIN;
    return int64_t(aValue);
}

// (aDelta << aShift) / aScale, truncating; a zero scale gives 0.
int64_t ShiftDivide(int64_t aDelta, int32_t aShift, int32_t aScale) {
    // Multiplies instead of shifting, since the difference may be negative. The largest shift is
    // 12 + 8 + 8 = 28, so a difference below 2^33 stays below 2^61.
    return aScale == 0 ? 0 : Limit(aDelta * (int64_t(1) << aShift) / aScale, KOffsetLimit);
}

// Rounds up for a positive denominator: 7 / 2 gives 4. For a negative numerator plain truncation
// already rounds up, so -7 / 2 gives -3.
int64_t CeilDivide(int64_t aNumerator, int64_t aDenominator) {
    return aNumerator >= 0 ? (aNumerator + aDenominator - 1) / aDenominator : aNumerator / aDenominator;
}

// The step from aA to aB and the step from aB to aC both run straight
// across, both straight down, or are equal: aB adds nothing to the line.
bool Continues(const TPoint& aA, const TPoint& aB, const TPoint& aC) {
    const int64_t x1 = int64_t(aB.x) - aA.x, y1 = int64_t(aB.y) - aA.y;
    const int64_t x2 = int64_t(aC.x) - aB.x, y2 = int64_t(aC.y) - aB.y;
    // Slanted steps count only when equal: (0,0), (2,1), (4,2) loses its middle point, while
    // (0,0), (2,1), (6,3) keeps it.
    return (x1 == 0 && x2 == 0) || (y1 == 0 && y2 == 0) || (x1 == x2 && y1 == y2);
}

// Widened before the sign changes, so -128 gives 128.
int32_t Magnitude(int8_t aValue) { return aValue < 0 ? -int32_t(aValue) : aValue; }

}  // namespace

// ---- set-up -------------------------------------------------------------------

void TMapViewport::SetScreenCentre(const TPoint& aCentre) {
    // Keeps the centre both in pixels and in sub-pixel units. The second copy depends on
    // iSubpixelShift and has to be made again whenever that changes.
    iScreenCentre = aCentre;
    iShiftedScreenCentre = TPoint(Sat32(int64_t(aCentre.x) << iSubpixelShift),
                                  Sat32(int64_t(aCentre.y) << iSubpixelShift));
}

int32_t TMapViewport::Setup(const TRect& aMapBounds, const TRect& aScreen, int32_t aChineseLawRules) {
    iMapBounds = aMapBounds;
    iScreenRect = aScreen;
    // The screen rectangle has to be in place before ScaleToFit below, which measures against it.
    // The zoom level also enters that scale, so it is to be set before this call.
    SetScreenCentre(aScreen.Center());
    TRect fit = aMapBounds;
    if (aChineseLawRules) {
        iFitRect = TRect(aMapBounds.left >> 1, aMapBounds.top >> 1, aMapBounds.right >> 1, aMapBounds.bottom >> 1);
        fit = iFitRect;
    }
    const TPoint centre = fit.Center();
    SetScale(ScaleToFit(fit, 100), &centre);
    iSetUp = 1;
    return iScaleY;
}

void TMapViewport::SetZoomLevel(int32_t aLevel) {
    iZoomLevel = std::clamp(aLevel, KMinZoomLevel, KMaxZoomLevel);
    // The minimum doubles with each level: 1, 2, 4 and so on up to 2048 at level 12. It takes
    // effect at the next SetScale; the current scales stay as they are.
    iMinimumScale = iZoomLevel >= 2 ? 2 << (iZoomLevel - 2) : 1;
    iShiftY = iZoomLevel + iSubpixelShift;
    // The 8 extra bits match the factor 256 that ComputeXScale puts into iScaleX.
    iShiftX = iShiftY + 8;
}

void TMapViewport::SetSubpixelShift(int32_t aShift) {
    iSubpixelShift = std::clamp(aShift, 0, KMaxSubpixelShift);
    iShiftY = iZoomLevel + iSubpixelShift;
    iShiftX = iShiftY + 8;
    // Passing the stored centre again renews its shifted copy.
    SetScreenCentre(iScreenCentre);
}

bool TMapViewport::SetScale(int32_t aScale, const TPoint* aCentre) {
    // A scale of 0, which ScaleToFit returns for a screen without area, is raised to the minimum
    // here, so no zero gets into the divisions.
    const int32_t scale = std::max(aScale, iMinimumScale);
    bool changed = false;
    if ((aCentre && *aCentre != iCentre) || scale != iScaleY) {
        // The centre goes first, because ComputeXScale takes the cosine at the latitude of
        // iCentre. Without aCentre the old one stays.
        if (aCentre) iCentre = *aCentre;
        iScaleY = scale;
        iScaleX = ComputeXScale(scale);
        changed = true;
    }
    // The pan offset is dropped even when nothing changed and the result is false.
    iPanOffset = TPoint();
    return changed;
}

int32_t TMapViewport::SetCentre(const TPoint& aCentre) {
    if (aCentre == iCentre) {
        iPanOffset = TPoint();
        return 0;
    }
    iCentre = aCentre;
    return 1;
}

int32_t TMapViewport::SetRotation(int32_t aAngle) {
    // The shortcut needs both factors to be non-zero. While either is 0 they are worked out again
    // and the result is 1, even for the same angle.
    if (aAngle == iRotation && iMinusSine != 0 && iCosine != 0) return 0;
    // Angles are hundredths of a degree. One turn is added or taken off, so -9000 is stored as
    // 27000.
    int64_t angle = aAngle;
    if (angle >= 36000) {
        angle -= 36000;
    } else if (angle < 0) {
        angle += 36000;
    }
    iRotation = int32_t(angle);
    // A quarter turn ahead: the cosine of that angle is minus the sine.
    const int32_t turn = int32_t(((angle * 65536 / 36000) + 0x4000) & 0xFFFF);
    // The factors are used as Q12, 4096 for 1; the shifts by 12 and divisions by 4096 after each
    // rotation undo that.
    iMinusSine = FixedCos(turn) >> 3;
    iCosine = FixedSin(turn) >> 3;
    return 1;
}

void TMapViewport::ShowArea(const TRect& aScreen, const TRect& aVisible, const TPoint& aScreenCentre) {
    TRect area;
    // Has to come first: it reads the old centre, scales and screen centre. aVisible may also be
    // iScreenRect itself, as in SetScreenRect, and the next line overwrites that.
    ScreenRectToMapRect(area, aVisible);
    iScreenRect = aScreen;
    SetScreenCentre(aScreenCentre);
    const TPoint centre = area.Center();
    SetScale(ScaleToFit(area, 100), &centre);
}

int32_t TMapViewport::SetScreenRect(const TRect& aScreen) {
    if (aScreen == iScreenRect) return 0;
    ShowArea(aScreen, iScreenRect, aScreen.Center());
    return 1;
}

int32_t TMapViewport::MoveScreenRect(const TRect& aScreen, const TRect& aOldVisible) {
    if (aScreen == iScreenRect && aOldVisible.Center() == iShiftedScreenCentre) return 0;
    // Unlike SetScreenRect, the middle of the old visible area becomes the screen centre, not the
    // middle of aScreen.
    ShowArea(aScreen, aOldVisible, aOldVisible.Center());
    return 1;
}

// ---- scales -------------------------------------------------------------------

int32_t TMapViewport::ComputeXScale(int32_t aScale, const int32_t* aLatitude) const {
    // The cosine is Q12, so at the equator a scale of 16 gives 16 x 2^20 / 4096 = 4096, which is
    // 16 x 256. At 60 degrees the cosine is 2048 and the result doubles: a pixel spans twice the
    // longitude where a degree is half as long.
    const int32_t cosine = std::max(CosLatitude(aLatitude ? *aLatitude : iCentre.y), KMinXScaleCosine);
    return Sat32((int64_t(aScale) << 20) / cosine);
}

// Finds the smallest scale, at the current zoom level, at which aRect fits the target in both
// directions. The result is not held to iMinimumScale; SetScale does that.
int32_t TMapViewport::ScaleToFit(const TRect& aRect, int32_t aMarginPercent, const TRect* aScreen) const {
    int64_t left = aRect.left, right = aRect.right, top = aRect.top, bottom = aRect.bottom;
    if (aMarginPercent != 100) {
        // The growth is shared between two sides: 150 percent adds a quarter of the width at each.
        const int64_t growX = (int64_t(aMarginPercent) - 100) * (right - left) / 200;
        const int64_t growY = (int64_t(aMarginPercent) - 100) * (bottom - top) / 200;
        left -= growX;
        right += growX;
        top -= growY;
        bottom += growY;
    }
    const TRect& target = aScreen ? *aScreen : iScreenRect;
    const int64_t targetWidth = std::abs(int64_t(target.right) - target.left);
    const int64_t targetHeight = std::abs(int64_t(target.bottom) - target.top);
    if (targetWidth == 0 || targetHeight == 0) return 0;
    // Of the two edges, the one nearer the equator has the larger cosine and therefore asks for
    // the larger scale.
    const int64_t nearEquator = std::min(std::abs(top), std::abs(bottom));
    const int64_t cosine = CosLatitude(Sat32(nearEquator));
    const int64_t width = Limit(std::abs(right - left), KUnrotatedLimit * 4);
    const int64_t height = Limit(std::abs(bottom - top), KUnrotatedLimit * 4);
    // One shift removes the Q12 of the cosine and applies the zoom level, which is why the level
    // must not exceed 12. At the equator and level 4, a width of 100000 on 400 pixels gives
    // 1600000 / 400 = 4000.
    const int64_t needX = CeilDivide((width * cosine) >> (12 - iZoomLevel), targetWidth);
    const int64_t needY = CeilDivide(height << iZoomLevel, targetHeight);
    return Sat32(std::max(needX, needY));
}

int32_t TMapViewport::GetFitScale() const {
    return ScaleToFit(iFitRect.IsEmpty() ? iMapBounds : iFitRect, 150);
}

int32_t TMapViewport::PixelsToMetres(int32_t aPixels) const {
    // iShiftX includes the sub-pixel shift, so aPixels counts sub-pixel units.
    const int64_t world = (int64_t(aPixels) * iScaleX) >> iShiftX;
    // A world unit is 10/9 metre along a meridian, 10000 km for 90 degrees; the cosine shortens it
    // for east-west distances. At the equator 9000 units make 10000 metres.
    return Sat32((world * 10 / 9 * CosLatitude(iCentre.y)) >> 12);
}

int32_t TMapViewport::MetresToPixels(int32_t aMetres) const {
    if (iScaleX == 0) return 0;
    const int64_t cosine = std::max(CosLatitude(iCentre.y), 1);
    // With the cosine held to at least 1 the division is defined, and with the limit of 2^34 the
    // shift by up to 28 below stays within 2^62.
    const int64_t world = Limit((int64_t(aMetres) << 12) / cosine * 9 / 10, int64_t(1) << 34);
    return Sat32((world << iShiftX) / iScaleX);
}

// ---- world to screen -------------------------------------------------------------

void TMapViewport::WorldToScreen(const TPoint& aWorld, TPoint& aScreen) const {
    // Works in sub-pixel units. The y difference is taken the other way round, because latitude
    // grows northwards and screen y downwards.
    int64_t x = ShiftDivide(int64_t(aWorld.x) - iCentre.x, iShiftX, iScaleX);
    int64_t y = ShiftDivide(int64_t(iCentre.y) - aWorld.y, iShiftY, iScaleY);
    if (IsRotated()) {
        // Both results are worked out before x and y are replaced, since each needs the two old
        // values.
        const int64_t rx = (iCosine * x - iMinusSine * y) >> 12;
        const int64_t ry = (iCosine * y + iMinusSine * x) >> 12;
        x = rx;
        y = ry;
    }
    // The pan offset is added after the rotation, so it moves the picture along the screen axes.
    // aWorld is no longer read here, so both arguments may be the same point, as in ProjectPoints.
    aScreen.x = Sat32(x + iShiftedScreenCentre.x + iPanOffset.x);
    aScreen.y = Sat32(y + iShiftedScreenCentre.y + iPanOffset.y);
}

void TMapViewport::DegreesToScreen(double aLongitude, double aLatitude, TPoint& aScreen) const {
    // The same steps as WorldToScreen in floating point, so a position finer than a world unit
    // keeps its fraction until the final truncation.
    double x = iScaleX == 0 ? 0.0 : (aLongitude * 100000.0 - iCentre.x) * std::ldexp(1.0, iShiftX) / iScaleX;
    double y = iScaleY == 0 ? 0.0 : (iCentre.y - aLatitude * 100000.0) * std::ldexp(1.0, iShiftY) / iScaleY;
    if (IsRotated()) {
        const double rx = (iCosine * x - iMinusSine * y) / 4096.0;
        const double ry = (iCosine * y + iMinusSine * x) / 4096.0;
        x = rx;
        y = ry;
    }
    aScreen.x = Sat32(Limit(TruncateDouble(x), KOffsetLimit) + iShiftedScreenCentre.x + iPanOffset.x);
    aScreen.y = Sat32(Limit(TruncateDouble(y), KOffsetLimit) + iShiftedScreenCentre.y + iPanOffset.y);
}

void TMapViewport::WorldRectToScreen(TRect& aScreen, const TRect& aWorld) const {
    // All four corners are needed: under rotation any of them can be outermost. Even without it,
    // the world's top edge is its southern one and comes out lower on the screen.
    const TPoint corners[4] = {TPoint(aWorld.left, aWorld.top), TPoint(aWorld.right, aWorld.top),
                               TPoint(aWorld.right, aWorld.bottom), TPoint(aWorld.left, aWorld.bottom)};
    TPoint p;
    WorldToScreen(corners[0], p);
    aScreen = TRect(p.x, p.y, p.x, p.y);
    for (int32_t i = 1; i < 4; ++i) {
        WorldToScreen(corners[i], p);
        aScreen.left = std::min(aScreen.left, p.x);
        aScreen.right = std::max(aScreen.right, p.x);
        aScreen.top = std::min(aScreen.top, p.y);
        aScreen.bottom = std::max(aScreen.bottom, p.y);
    }
}

void TMapViewport::ProjectPoints(TPoint* aPoints, int32_t aCount) const {
    for (int32_t i = 0; i < aCount; ++i) WorldToScreen(aPoints[i], aPoints[i]);
}

void TMapViewport::ProjectPolyline(TPoint* aPoints, int32_t& aCount) const {
    if (!aPoints || aCount <= 0) return;
    int32_t kept = 0;  // never ahead of the point read, so the work is in place
    for (int32_t i = 0; i < aCount; ++i) {
        TPoint p;
        WorldToScreen(aPoints[i], p);
        if (kept > 0 && p == aPoints[kept - 1]) continue;
        // A point that only prolongs the last step replaces its end: (0,0), (5,0), (9,0), (9,4)
        // becomes (0,0), (9,0), (9,4).
        if (kept >= 2 && Continues(aPoints[kept - 2], aPoints[kept - 1], p)) {
            aPoints[kept - 1] = p;
            continue;
        }
        aPoints[kept++] = p;
    }
    // A line that shrinks to a single pixel keeps two equal points, so it still has a start and an
    // end.
    if (kept == 1 && aCount >= 2) aPoints[kept++] = aPoints[0];
    aCount = kept;
}

void TMapViewport::ProjectShape(TPoint& aStart, TPoint& aEnd, int32_t& aCount, TPoint* aSteps,
                                TPoint* aWorld) const {
    const int32_t count = aSteps ? std::max(aCount, 0) : 0;
    // On entry aSteps holds differences, each from the point before; on return it holds screen
    // points. Summing in world units keeps rounding errors from adding up, and since kept never
    // passes i, no step is overwritten before it is read.
    TPoint world = aStart;
    // aWorld receives the world positions of the start, the kept points and the end, so it needs
    // room for aCount + 2 points.
    if (aWorld) aWorld[0] = world;
    WorldToScreen(aStart, aStart);
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        world += aSteps[i];
        TPoint p;
        WorldToScreen(world, p);
        const TPoint& previous = kept > 0 ? aSteps[kept - 1] : aStart;
        if (p == previous) continue;
        if (kept >= 1 && Continues(kept >= 2 ? aSteps[kept - 2] : aStart, aSteps[kept - 1], p)) {
            aSteps[kept - 1] = p;
            if (aWorld) aWorld[kept] = world;
            continue;
        }
        aSteps[kept] = p;
        if (aWorld) aWorld[kept + 1] = world;
        ++kept;
    }
    const TPoint endWorld = aEnd;
    WorldToScreen(aEnd, aEnd);
    if (kept >= 1) {
        const TPoint& last = aSteps[kept - 1];
        // The last kept point goes as well when it falls on the end or lies on a straight run to
        // it. This comes before the end is stored in aWorld, so that the end directly follows the
        // points that remain.
        if (last == aEnd || Continues(kept >= 2 ? aSteps[kept - 2] : aStart, last, aEnd)) --kept;
    }
    if (aWorld) aWorld[kept + 1] = endWorld;
    aCount = kept;
}

void TMapViewport::ProjectLineShape(TPoint& aStart, TPoint& aEnd, TLineRec& aLine, TPoint* aWorld) const {
    TPoint* steps = static_cast<TPoint*>(aLine.iData);
    int32_t count = steps ? aLine.iCount : 0;
    int8_t* attrs = aLine.iPointAttrs;
    if (!attrs) {
        ProjectShape(aStart, aEnd, count, steps, aWorld);
        aLine.iCount = uint8_t(count);
        return;
    }
    // Attribute bytes: start, every intermediate point, end. A point may only
    // go when it repeats the one before; its attribute survives when larger.
    TPoint world = aStart;
    if (aWorld) aWorld[0] = world;
    WorldToScreen(aStart, aStart);
    const int8_t endAttr = attrs[count + 1];
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        world += steps[i];
        TPoint p;
        WorldToScreen(world, p);
        const int8_t attr = attrs[i + 1];
        const TPoint& previous = kept > 0 ? steps[kept - 1] : aStart;
        // The first intermediate point stays, even on the same pixel as the start, when its
        // attribute differs, so a change right at the start is not lost.
        if (p == previous && !(i == 0 && attr != attrs[0])) {
            // attrs[kept] belongs to the last point kept, or to the start while kept is 0. Size is
            // compared without the sign, so -3 replaces 2.
            if (Magnitude(attr) > Magnitude(attrs[kept])) attrs[kept] = attr;
            continue;
        }
        steps[kept] = p;
        attrs[kept + 1] = attr;
        if (aWorld) aWorld[kept + 1] = world;
        ++kept;
    }
    const TPoint endWorld = aEnd;
    WorldToScreen(aEnd, aEnd);
    // A last point on the same pixel as the end is dropped only when the attributes agree too.
    if (kept >= 1 && steps[kept - 1] == aEnd && attrs[kept] == endAttr) --kept;
    // The end's attribute moves down behind the last kept point: with 5 points of which 2 stay,
    // from index 6 to index 3.
    attrs[kept + 1] = endAttr;
    if (aWorld) aWorld[kept + 1] = endWorld;
    aLine.iCount = uint8_t(kept);
}

// ---- screen to world --------------------------------------------------------------

void TMapViewport::Unrotate(int64_t aDx, int64_t aDy, int64_t& aA, int64_t& aB) const {
    if (IsRotated()) {
        // The rotation of WorldToScreen with the sign of the sine terms reversed, which turns the
        // offset back.
        aA = (iCosine * aDx + iMinusSine * aDy) >> 12;
        aB = (iCosine * aDy - iMinusSine * aDx) >> 12;
    } else {
        aA = aDx;
        aB = aDy;
    }
    aA = Limit(aA, KUnrotatedLimit);
    aB = Limit(aB, KUnrotatedLimit);
}

TPoint TMapViewport::ClampWorld(int64_t aX, int64_t aY) const {
    return TPoint(int32_t(std::clamp<int64_t>(aX, -KMaxLongitude, KMaxLongitude)),
                  int32_t(std::clamp<int64_t>(aY, -KMaxLatitude, KMaxLatitude)));
}

void TMapViewport::ScreenToWorld(TPoint& aWorld, const TPoint& aScreen) const {
    int64_t a, b;
    // Takes whole pixels, so it uses the plain screen centre, and the shifts below leave out the
    // sub-pixel part.
    Unrotate(int64_t(aScreen.x) - iScreenCentre.x, int64_t(aScreen.y) - iScreenCentre.y, a, b);
    aWorld = ClampWorld(iCentre.x + ((int64_t(iScaleX) * a) >> (iZoomLevel + 8)),
                        iCentre.y - ((int64_t(iScaleY) * b) >> iZoomLevel));
}

void TMapViewport::ScreenToWorldPrecise(TPoint& aWorld, const TPoint& aScreen) const {
    int64_t a, b;
    Unrotate(int64_t(aScreen.x) - iShiftedScreenCentre.x, int64_t(aScreen.y) - iShiftedScreenCentre.y, a, b);
    // Adding half a unit before the shift rounds to the nearest instead of down. iShiftY is at
    // least 1 with a zoom level of 1 or more, so the shift count here is not negative.
    const int64_t halfX = int64_t(1) << (iShiftX - 1);
    const int64_t halfY = int64_t(1) << (iShiftY - 1);
    aWorld = ClampWorld(iCentre.x + ((int64_t(iScaleX) * a + halfX) >> iShiftX),
                        iCentre.y - ((int64_t(iScaleY) * b + halfY) >> iShiftY));
}

void TMapViewport::ScreenToWorldFromDegrees(TPoint& aWorld, const TPoint& aScreen, double aLongitude,
                                            double aLatitude) const {
    // Like ScreenToWorldPrecise, but around a centre passed in degrees instead of iCentre, so its
    // fraction is not lost.
    double a = double(aScreen.x) - iShiftedScreenCentre.x;
    double b = double(aScreen.y) - iShiftedScreenCentre.y;
    if (IsRotated()) {
        const double ra = (iCosine * a + iMinusSine * b) / 4096.0;
        const double rb = (iCosine * b - iMinusSine * a) / 4096.0;
        a = ra;
        b = rb;
    }
    const double x = a * iScaleX / std::ldexp(1.0, iShiftX) + aLongitude * 100000.0;
    const double y = aLatitude * 100000.0 - b * iScaleY / std::ldexp(1.0, iShiftY);
    aWorld = ClampWorld(TruncateDouble(x + 0.5), TruncateDouble(y + 0.5));
}

void TMapViewport::ScreenRectToWorld(TRect& aWorld, const TRect& aScreen) const {
    if (!IsRotated()) {
        // Without rotation two opposite corners are enough. The screen's bottom left gives the
        // smallest world x and y, so top holds the southern edge.
        TPoint southWest, northEast;
        ScreenToWorld(southWest, TPoint(aScreen.left, aScreen.bottom));
        ScreenToWorld(northEast, TPoint(aScreen.right, aScreen.top));
        aWorld = TRect(southWest.x, southWest.y, northEast.x, northEast.y);
        return;
    }
    const TPoint corners[4] = {TPoint(aScreen.left, aScreen.top), TPoint(aScreen.right, aScreen.top),
                               TPoint(aScreen.right, aScreen.bottom), TPoint(aScreen.left, aScreen.bottom)};
    // The result is the upright rectangle around the turned screen, so it covers more than what is
    // visible.
    ScreenPointsToWorldRect(aWorld, corners, 4, 0);
}

void TMapViewport::ScreenRectToMapRect(TRect& aWorld, const TRect& aScreen) const {
    ScreenRectToWorld(aWorld, aScreen);
    ClampToMapBounds(aWorld);
}

void TMapViewport::ScreenPointsToWorldRect(TRect& aWorld, const TPoint* aPoints, int32_t aCount,
                                           int32_t aClamp) const {
    // Starts inside out, so the first point sets all four sides. With no points it is returned
    // that way, and the clamp below is skipped.
    aWorld = TRect(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
    for (int32_t i = 0; i < aCount; ++i) {
        TPoint p;
        ScreenToWorld(p, aPoints[i]);
        aWorld.left = std::min(aWorld.left, p.x);
        aWorld.right = std::max(aWorld.right, p.x);
        aWorld.top = std::min(aWorld.top, p.y);
        aWorld.bottom = std::max(aWorld.bottom, p.y);
    }
    if (aClamp && aCount > 0) ClampToMapBounds(aWorld);
}

bool TMapViewport::ClampToMapBounds(TRect& aRect) const {
    const TRect before = aRect;
    const TRect& b = iMapBounds;
    // std::clamp needs its lower bound not above the upper one; the max ensures that for reversed
    // map bounds. A rectangle wholly outside shrinks to the nearest edge.
    aRect.left = std::clamp(aRect.left, b.left, std::max(b.left, b.right));
    aRect.right = std::clamp(aRect.right, b.left, std::max(b.left, b.right));
    aRect.top = std::clamp(aRect.top, b.top, std::max(b.top, b.bottom));
    aRect.bottom = std::clamp(aRect.bottom, b.top, std::max(b.top, b.bottom));
    return aRect != before;
}
