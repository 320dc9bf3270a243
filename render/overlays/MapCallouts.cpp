/*
 * Turns the places read through MCalloutPlaces into boxes at the screen's margin, moves them apart
 * and draws them. UpdateAll hands a place to UpdateTarget, which decides whether it lies off the
 * screen and where its box wants to stand (iDesired), and then to Draw. StepAll brings iRect
 * nearer to iDesired; a box that cannot go on marks the one in its way as pushed, and Nudge and
 * Resolve work that push off over later steps. A box that fails Active neither steps nor blocks
 * others. Setup comes first, because the rest depends on its screen rectangle and viewport.
 */
#include "render/overlays/MapCallouts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/geometry/MapDistance.h"
#include "foundation/text/Tdes.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "view/MapViewport.h"

// Metres already count as thousandths of a kilometre, so both units share the rounding below. 5000
// m in miles: 5000000 / 1609 = 3107, plus 50 gives 3157, which prints as "3.1".
bool FormatDistance(char* aText, int32_t aMetres, bool aImperial) {
    aText[0] = 0;
    int32_t value = aMetres;
    if (aImperial) {
        // Thousandths of a mile; far distances divide first so that the
        // product stays within 32 bits.
        value = aMetres < 2147484 ? aMetres * 1000 / 1609 : aMetres / 1609 * 1000;
    }
    // Tested before rounding: 999000 still passes and prints as "999", the longest number this
    // function writes.
    if (value > 999000) return false;
    // Zero and negative distances are lifted to 0.1 as well, so the remainder below is taken of a
    // positive value.
    if (value < 100) value = 100;
    // 9949 + 50 = 9999 is the last value that prints as "9.9". 9950 would become "10.0" in the
    // decimal branch, so it goes to the whole-number branch and prints as "10".
    if (value > 9949) {
        std::snprintf(aText, 16, "%d", (value + 500) / 1000);
    } else {
        const int32_t rounded = value + 50;
        std::snprintf(aText, 16, "%d%c%d", rounded / 1000, '.', rounded % 1000 / 100);
    }
    return true;
}

// Works on a unit vector lengthened to 1.4, so the factors below are pixels before that scaling.
// For the direction (1, 0) the tip lies 12 pixels right of the anchor, the barbs 19 behind the tip
// and 7 to either side, and the notch 14 behind the tip.
bool CalloutPointer(const TPoint& aAnchor, double aDx, double aDy, TPoint (&aPolygon)[5]) {
    const double length = std::sqrt(aDx * aDx + aDy * aDy);
    // A zero direction cannot be divided by its length. aPolygon stays unwritten then, so callers
    // have to look at the result before they use it.
    if (length == 0) return false;
    const double ux = 1.4 * aDx / length, uy = 1.4 * aDy / length;
    const double px = -uy, py = ux;  // a quarter turn
    const TPoint tip(aAnchor.x + static_cast<int32_t>(ux * 8.75), aAnchor.y + static_cast<int32_t>(uy * 8.75));
    // The casts cut toward zero, so the offsets shrink alike on both sides of the tip.
    const auto at = [&](double aX, double aY) {
        return TPoint(tip.x + static_cast<int32_t>(aX), tip.y + static_cast<int32_t>(aY));
    };
    aPolygon[0] = tip;
    aPolygon[1] = at(-14 * ux + 5.6 * px, -14 * uy + 5.6 * py);
    aPolygon[2] = at(-10.5 * ux, -10.5 * uy);
    aPolygon[3] = at(-14 * ux - 5.6 * px, -14 * uy - 5.6 * py);
    // The tip is repeated so that an outline drawn from each point to the next closes by itself.
    aPolygon[4] = tip;
    return true;
}

// ---- the callouts

namespace {

// Setting words of the game settings.
constexpr int32_t KSettingDestination = 71, KSettingHome = 68, KSettingPosition = 70, KSettingMarker = 69,
                  KSettingMarkerTaps = 330, KSettingSecondObstacle = 673;

struct TCalloutLook {
    int32_t iIcon;
    uint32_t iDark;
    int32_t iTransparency;
};
// One row for each TCallout value, in the order of that enum, because Setup picks the row by the
// callout's index.
const TCalloutLook KLooks[CMapCallouts::ECalloutCount] = {
    {10, 0x660000, 20}, {5, 0x9D4600, 20}, {2, 0x272053, 25}, {13, 0x666666, 20}, {7, 0x336600, 25},
};

// Strict comparisons: rectangles that only share an edge do not overlap. A box can therefore rest
// flush against a control, which is the state IsAtEdge looks for.
bool Overlap(const TRect& aA, const TRect& aB) {
    return aA.left < aB.right && aB.left < aA.right && aA.top < aB.bottom && aB.top < aA.bottom;
}

int32_t Sign(int32_t aValue) { return aValue > 0 ? 1 : aValue < 0 ? -1 : 0; }

TPoint Centre(const TRect& aRect) { return TPoint((aRect.left + aRect.right) / 2, (aRect.top + aRect.bottom) / 2); }

}  // namespace

// The looks are filled in only once, so a later call keeps the targets and flags of the callouts
// and just places them anew. The members are stored before the loop because PlaceAt ends in Relax,
// which reads iScreen.
void CMapCallouts::Setup(CCanvas* aCanvas, MCalloutPlaces* aPlaces, const TMapViewport* aViewport,
                         const TRect& aScreen) {
    iCanvas = aCanvas;
    iPlaces = aPlaces;
    iViewport = aViewport;
    iScreen = aScreen;
    const int32_t x = (aScreen.left + aScreen.right) / 2, y = (aScreen.top + aScreen.bottom) / 2;
    for (int32_t i = 0; i < ECalloutCount; ++i) {
        TMapCallout& callout = iCallouts[i];
        if (!iMade) {
            callout = TMapCallout();
            callout.iIcon = KLooks[i].iIcon;
            callout.iDark = KLooks[i].iDark;
            callout.iTransparency = KLooks[i].iTransparency;
        }
        PlaceAt(callout, x, y, 77, 28);
    }
    iMade = true;
}

void CMapCallouts::SetObstacles(const TRect& aFirst, const TRect& aSecond, const TRect& aThird) {
    iObstacles[0] = TRect(aFirst.left, aFirst.top, aFirst.right + 5, aFirst.bottom + 5);
    // Without an environment the second control counts as present.
    const bool second = !iPlaces || iPlaces->Setting(KSettingSecondObstacle);
    iObstacles[1] = second ? TRect(aSecond.left, aSecond.top - 3, aSecond.right + 4, aSecond.bottom) : TRect();
    iObstacles[2] = TRect(aThird.left, aThird.top, aThird.right, aThird.bottom + 5);
    // Boxes are moved here whether or not they are shown. For a hidden one Relax finds a free
    // place but takes no steps.
    for (TMapCallout& callout : iCallouts)
        if (Overlap(callout.iRect, iObstacles[1]) || Overlap(callout.iRect, iObstacles[2])) Relax(callout);
}

TRect CMapCallouts::Inner() const {
    return TRect(iScreen.left + KMargin, iScreen.top + KMargin, iScreen.right - KMargin, iScreen.bottom - KMargin);
}

// A control with no width is skipped, so an unset or switched-off one blocks nothing, wherever its
// corner lies.
bool CMapCallouts::OverlapsObstacle(const TRect& aRect) const {
    for (const TRect& obstacle : iObstacles)
        if (obstacle.right > obstacle.left && Overlap(aRect, obstacle)) return true;
    return false;
}

// Only active boxes count. The callout itself is told apart by its address, so it has to be an
// element of iCallouts and not a copy.
bool CMapCallouts::OverlapsCallout(const TMapCallout& aCallout, const TRect& aRect) const {
    for (const TMapCallout& other : iCallouts)
        if (&other != &aCallout && Active(other) && Overlap(aRect, other.iRect)) return true;
    return false;
}

void CMapCallouts::UpdateSide(TMapCallout& aCallout) {
    // A 40-pixel band around the middle keeps the pointer from flipping.
    const int32_t middle = (iScreen.left + iScreen.right) / 2;
    if (aCallout.iRect.left < middle - 40) aCallout.iSide = true;
    else if (aCallout.iRect.left > middle + 40) aCallout.iSide = false;
}

// Sets the state that Active reads and, for a place off the screen, the rectangle the box strives
// for. The box itself moves only when it has just appeared; otherwise Step carries it there.
void CMapCallouts::UpdateTarget(TMapCallout& aCallout, const TPoint& aTarget) {
    // Read before the fields below change, since Active depends on all of them.
    const bool wasShown = Active(aCallout);
    aCallout.iTarget = aTarget;
    aCallout.iEnabled = !(aTarget == TPoint());
    if (!aCallout.iEnabled || !iViewport) return;
    iViewport->WorldToScreen(aTarget, aCallout.iScreen);
    aCallout.iScreen += iOffset;
    // The third control's bottom edge may extend the area that counts as visible. The ten extra
    // pixels let a place go slightly past the edge before its box appears.
    TRect shown(iScreen.left, iScreen.top, iScreen.right, std::max(iScreen.bottom, iObstacles[2].bottom));
    shown.Grow(10, 10);
    aCallout.iTargetVisible = shown.Contains(aCallout.iScreen) != 0;
    if (aCallout.iTargetVisible) return;
    UpdateSide(aCallout);
    const int32_t h = aCallout.iHeight, w = aCallout.iWidth;
    // The pointer sits half a box height in from its end: at (14, 14) or (63, 14) for a box of 77
    // by 28.
    const TPoint anchor = aCallout.iSide ? TPoint(h / 2, h / 2) : TPoint(w - h / 2, h / 2);
    TRect desired(aCallout.iScreen.x - anchor.x, aCallout.iScreen.y - anchor.y, aCallout.iScreen.x - anchor.x + w,
                  aCallout.iScreen.y - anchor.y + h);
    const TRect inner = Inner();
    // Shifts the box into the margins without changing its size. With a right limit of 315, a
    // place at x = 400 and the pointer at the right end, the box first spans 337 to 414 and then
    // moves 99 left to 238 to 315.
    desired.Move(std::max(inner.left - desired.left, 0) - std::max(desired.right - inner.right, 0),
                 std::max(inner.top - desired.top, 0) - std::max(desired.bottom - inner.bottom, 0));
    aCallout.iDesired = desired;
    if (!wasShown) {
        // The target has just left the screen: the box jumps to its place.
        // A box that lands on another one relaxes like one on a control,
        // else two boxes whose places coincide would stay on top of each
        // other.
        aCallout.iRect = desired;
        UpdateSide(aCallout);
        if (Overlaps(aCallout)) Relax(aCallout);
    }
}

// Tests for exact contact, which works because blocked boxes creep up one pixel at a time and stop
// flush. The first control counts on all four sides, the second on its left, right and top, the
// third only from below.
bool CMapCallouts::IsAtEdge(const TMapCallout& aCallout) const {
    const TRect& r = aCallout.iRect;
    const TRect inner = Inner();
    if (r.left == inner.left || r.right == inner.right || r.top == inner.top || r.bottom == inner.bottom) return true;
    for (int32_t i = 0; i < 3; ++i) {
        const TRect& o = iObstacles[i];
        if (o.right <= o.left) continue;
        const bool across = r.left < o.right && o.left < r.right, along = r.top < o.bottom && o.top < r.bottom;
        if ((i == 0 || i == 2) && across && r.top == o.bottom) return true;
        if (i < 2 && ((along && (r.right == o.left || r.left == o.right)) || (across && r.bottom == o.top)))
            return true;
    }
    return false;
}

// Looks ahead without moving anything: the shift is applied to a copy, and null means that no
// active box would be met.
TMapCallout* CMapCallouts::Blocker(const TMapCallout& aCallout, int32_t aDx, int32_t aDy) {
    // Moved by the step, the callout meets the others; the deepest one along
    // the step's axis blocks it (later ones only when deeper than the index).
    TRect moved = aCallout.iRect;
    moved.Move(aDx, aDy);
    int32_t depth[ECalloutCount] = {};
    TMapCallout* candidates[ECalloutCount] = {};
    int32_t n = 0;
    for (TMapCallout& other : iCallouts) {
        // Skipped boxes take no slot, so the slots hold just the other active boxes, four at the
        // most. Slot numbers are therefore not TCallout values.
        if (&other == &aCallout || !Active(other) || n >= 4) continue;
        candidates[n] = &other;
        if (Overlap(moved, other.iRect)) {
            depth[n] = aDx ? std::min(moved.right, other.iRect.right) - std::max(moved.left, other.iRect.left)
                           : std::min(moved.bottom, other.iRect.bottom) - std::max(moved.top, other.iRect.top);
        }
        ++n;
    }
    int32_t chosen = depth[1] > 0 ? 1 : 0;
    if (depth[2] > chosen) chosen = 2;
    if (depth[3] > chosen) chosen = 3;
    return chosen < n && depth[chosen] > 0 ? candidates[chosen] : nullptr;
}

// The other shown boxes that aRect meets, one bit each.
uint32_t CMapCallouts::Touching(const TMapCallout& aCallout, const TRect& aRect) const {
    uint32_t bits = 0;
    for (int32_t i = 0; i < ECalloutCount; ++i)
        if (&iCallouts[i] != &aCallout && Active(iCallouts[i]) && Overlap(aRect, iCallouts[i].iRect)) bits |= 1u << i;
    return bits;
}

// Moves by whole steps of (aDx, aDy) and takes back the first one that fails, so the box ends at
// the last good place. True means that at least one step held.
bool CMapCallouts::Slide(TMapCallout& aCallout, int32_t aDx, int32_t aDy, int32_t aCount) {
    const TRect inner = Inner();
    bool moved = false;
    for (int32_t i = 0; i < aCount; ++i) {
        const TRect saved = aCallout.iRect;
        // Comparing the bits before and after a step finds new contacts only. From bit 1 alone to
        // bits 1 and 2, bit 2 remains and the step is undone; keeping bit 1 alone is allowed.
        const uint32_t before = Touching(aCallout, saved);
        aCallout.iRect.Move(aDx, aDy);
        const TRect& r = aCallout.iRect;
        // A slide may leave a box it lies on, never run onto another one.
        if (OverlapsObstacle(r) || r.left < inner.left || r.top < inner.top || r.right > inner.right ||
            r.bottom > inner.bottom || (Touching(aCallout, r) & ~before)) {
            aCallout.iRect = saved;
            break;
        }
        moved = true;
    }
    return moved;
}

// Tries half the remaining way first, then a single pixel on each axis, and last marks the box in
// the way as pushed. A distance of 40 shrinks to 20, 10, 5 and 3 and is then finished by single
// pixels.
bool CMapCallouts::MoveToward(TMapCallout& aCallout) {
    const TRect saved = aCallout.iRect;
    const int32_t dx = (aCallout.iDesired.left - saved.left) / 2, dy = (aCallout.iDesired.top - saved.top) / 2;
    // Half of a distance of 3 or less is at most 1, which is left to the single-pixel steps.
    if (std::abs(dx) > 1 || std::abs(dy) > 1) {
        aCallout.iRect.Move(dx, dy);
        UpdateSide(aCallout);
        if (!Overlaps(aCallout)) {
            aCallout.iPushed = false;
            return true;
        }
        aCallout.iRect = saved;
    }
    bool moved = false;
    const int32_t sx = Sign(aCallout.iDesired.left - aCallout.iRect.left);
    const int32_t sy = Sign(aCallout.iDesired.top - aCallout.iRect.top);
    // The axes are tried separately, so a box blocked on one can still glide along the other. A
    // push along one axis shuts off the single steps on the other.
    if (sx && !aCallout.iSlideY) {
        aCallout.iRect.Move(sx, 0);
        if (Overlaps(aCallout)) aCallout.iRect.Move(-sx, 0);
        else moved = true;
    }
    if (sy && !aCallout.iSlideX) {
        aCallout.iRect.Move(0, sy);
        if (Overlaps(aCallout)) aCallout.iRect.Move(0, -sy);
        else moved = true;
    }
    // A box resting at a margin or control is not treated as blocked by a neighbour. Otherwise the
    // axis with more way left decides: 30 to the right and 10 down pushes the blocker to the
    // right.
    if (!moved && (sx || sy) && !IsAtEdge(aCallout)) {
        // Blocked by another callout: that one is pushed out of the way.
        const bool across = std::abs(aCallout.iDesired.left - aCallout.iRect.left) >=
                            std::abs(aCallout.iDesired.top - aCallout.iRect.top);
        const int32_t bx = across ? sx : 0, by = across ? 0 : sy;
        if (TMapCallout* blocker = Blocker(aCallout, bx, by)) {
            aCallout.iPartner = blocker;
            blocker->iPushed = true;
            blocker->iSlideX = bx;
            blocker->iSlideY = by;
        }
    }
    return moved;
}

// Carries a pushed box up to twelve steps along the push, then lets it strive for its own place
// again. The push lasts over several calls until one of the tests below ends it.
bool CMapCallouts::Nudge(TMapCallout& aCallout) {
    const int32_t px = aCallout.iSlideX, py = aCallout.iSlideY;
    const TRect before = aCallout.iRect;
    Slide(aCallout, px, py, 12);
    MoveToward(aCallout);
    // Compared by position and not by the results of the two moves, because MoveToward can undo
    // what Slide has gained.
    const bool moved = !(aCallout.iRect == before);
    // Held at the margin or by a control across the push: the push ends.
    auto blocked = [&](int32_t aDx, int32_t aDy) {
        TRect probe = aCallout.iRect;
        probe.Move(aDx, aDy);
        const TRect inner = Inner();
        return OverlapsObstacle(probe) || probe.left < inner.left || probe.top < inner.top ||
               probe.right > inner.right || probe.bottom > inner.bottom;
    };
    // Swapping the components turns the push a quarter: a push of (1, 0) probes one pixel down and
    // one pixel up.
    if (blocked(py, px) || blocked(-py, -px)) {
        aCallout.iPushed = false;
        aCallout.iSlideX = aCallout.iSlideY = 0;
        return moved;
    }
    if (moved) return true;
    // The push stays set here, so the box that pushed finds its partner at an edge in Step and
    // turns to Resolve.
    if (IsAtEdge(aCallout)) return false;
    TRect ahead = aCallout.iRect, behind = aCallout.iRect;
    ahead.Move(px, py);
    behind.Move(-px, -py);
    if (OverlapsCallout(aCallout, ahead) || OverlapsCallout(aCallout, behind)) {
        aCallout.iPushed = false;
        aCallout.iSlideX = aCallout.iSlideY = 0;
    }
    return false;
}

// Called when the box it waits for is stuck: this one gives way instead, sideways or vertically,
// and takes along the boxes it would run into. iPartner must not be null; Step sees to that.
bool CMapCallouts::Resolve(TMapCallout& aCallout) {
    static const int32_t KDirections[8] = {8, 5, 7, 6, 1, 4, 2, 3};
    TMapCallout& partner = *aCallout.iPartner;
    const TPoint c = Centre(aCallout.iRect), p = Centre(partner.iRect);
    // A centre distance of exactly 77, the usual box width, means side by side. Then the box moves
    // vertically, up if the partner is lower and down otherwise. In the other cases it moves
    // horizontally, away from the partner.
    const int32_t index = (p.x < c.x ? 4 : 0) + (std::abs(c.x - p.x) == 77 ? 2 : 0) + (c.y < p.y ? 1 : 0);
    int32_t dx = 0, dy = 0;
    switch (KDirections[index]) {
        case 1: case 4: dx = 6; break;
        case 2: case 7: dy = 6; break;
        case 3: case 6: dy = -6; break;
        default: dx = -6; break;
    }
    const int32_t ux = Sign(dx), uy = Sign(dy);
    bool moved = false;
    TMapCallout* first = Blocker(aCallout, dx, dy);
    if (!first) {
        if (TMapCallout* other = Blocker(aCallout, -dx, -dy)) {
            first = other;
            dx = -dx;
            dy = -dy;
        }
    }
    if (first) {
        // The farthest of the chain slides first, each nearer one only when
        // the one ahead of it moved.
        TMapCallout* second = Blocker(*first, dx, dy);
        bool ahead = true;
        // The chain can lead back to this box when it overlaps the first one; it must not be slid
        // as its own obstacle.
        if (second && second != &aCallout) ahead = Slide(*second, Sign(dx), Sign(dy), 6);
        if (ahead) ahead = Slide(*first, Sign(dx), Sign(dy), 6);
        moved = ahead;
        if (ahead) moved |= Slide(aCallout, Sign(dx), Sign(dy), 6);
    } else {
        moved = Slide(aCallout, ux, uy, 6);
    }
    // The partner is pushed the opposite way at once, so the two part from both sides. A push it
    // already has is left alone.
    if (!partner.iPushed) {
        partner.iPushed = true;
        partner.iSlideX = -Sign(dx);
        partner.iSlideY = -Sign(dy);
        moved |= Nudge(partner);
    }
    aCallout.iPartner = nullptr;
    return moved;
}

// The order matters: a push comes before the box's own wishes, and a stuck partner before another
// try at the direct way.
bool CMapCallouts::Step(TMapCallout& aCallout) {
    if (!Active(aCallout)) return false;
    if (aCallout.iPushed) return Nudge(aCallout);
    if (aCallout.iPartner &&
        (IsAtEdge(*aCallout.iPartner) || OverlapsObstacle(aCallout.iPartner->iRect)))
        return Resolve(aCallout);
    return MoveToward(aCallout);
}

// Later boxes see the new places of earlier ones, so one that is pushed by an earlier box reacts
// in the same round.
bool CMapCallouts::StepAll() {
    bool moved = false;
    for (TMapCallout& callout : iCallouts) moved |= Step(callout);
    return moved;
}

// Starts again from a place low in the middle of the screen, keeping only the size of iRect, and
// then runs the steps at once instead of one per call.
void CMapCallouts::Relax(TMapCallout& aCallout) {
    const int32_t w = aCallout.iRect.right - aCallout.iRect.left, h = aCallout.iRect.bottom - aCallout.iRect.top;
    const TPoint middle = Centre(iScreen);
    // Adding the full width to the left edge keeps odd sizes: 77 becomes 38 to the left and 39 to
    // the right.
    aCallout.iRect = TRect(middle.x - w / 2, middle.y - h / 2, middle.x - w / 2 + w, middle.y - h / 2 + h);
    // On a screen 240 high, a box 28 high starts at 106 + 80 = 186 and climbs by 20 while it
    // overlaps, to 46 at the highest.
    aCallout.iRect.Move(0, (iScreen.bottom - iScreen.top) / 3);
    while (Overlaps(aCallout) && aCallout.iRect.top - 20 > iScreen.top + 30) aCallout.iRect.Move(0, -20);
    aCallout.iPushed = false;
    aCallout.iPartner = nullptr;
    // Ends at the first step without movement. The limit of 100 stops boxes that would move back
    // and forth for ever.
    for (int32_t i = 0; i < 100 && Step(aCallout); ++i) {
    }
}

void CMapCallouts::PlaceAt(TMapCallout& aCallout, int32_t aX, int32_t aY, int32_t aWidth, int32_t aHeight) {
    aCallout.iWidth = aWidth;
    aCallout.iHeight = aHeight;
    aCallout.iRect = TRect(aX, aY, aX + aWidth, aY + aHeight);
    Relax(aCallout);
}

void CMapCallouts::UpdateAll() {
    if (!iPlaces) return;
    TPoint target;
    // Every getter writes into the shared target before this body runs, and the body clears it for
    // the next one. A callout without a place loses its target too, because HitTest looks at the
    // target and not at iEnabled.
    auto update = [&](int32_t aIndex, int32_t aSetting, bool aHas) {
        TMapCallout& callout = iCallouts[aIndex];
        if (iPlaces->Setting(aSetting) && aHas && !(target == TPoint())) {
            UpdateTarget(callout, target);
            Draw(callout);
        } else {
            callout.iTarget = TPoint();
            callout.iEnabled = false;
        }
        target = TPoint();
    };
    update(EDestination, KSettingDestination, iPlaces->Destination(target));
    update(EHome, KSettingHome, iPlaces->Home(target));
    // The position with a fix, the last known one without.
    const bool fix = iPlaces->HasFix();
    // Both position callouts hang on the same setting, and the fix lets only one of them have a
    // place.
    update(EPosition, KSettingPosition, fix && iPlaces->Position(target));
    update(ELastPosition, KSettingPosition, !fix && iPlaces->LastPosition(target));
    TPoint home, destination;
    const bool hasHome = iPlaces->Home(home), hasDestination = iPlaces->Destination(destination);
    // A marked place equal to home or destination gets no box of its own, even when the callout
    // for that place is switched off.
    const bool marked = iPlaces->MarkedPosition(target) && !(hasHome && target == home) &&
                        !(hasDestination && target == destination);
    update(EMarker, KSettingMarker, marked);
}

bool CMapCallouts::HitTest(const TPoint& aPoint, TPoint& aWorld) const {
    static const int32_t KOrder[] = {EHome, EMarker, EDestination, EPosition, ELastPosition};
    for (int32_t index : KOrder) {
        if (index == EMarker && iPlaces && !iPlaces->Setting(KSettingMarkerTaps)) continue;
        const TMapCallout& callout = iCallouts[index];
        // Hidden boxes keep their last rectangle, so visibility and target have to be tested
        // before the point.
        if (callout.iTargetVisible || callout.iTarget == TPoint() || !callout.iRect.Contains(aPoint)) continue;
        aWorld = callout.iTarget;
        return true;
    }
    return false;
}

void CMapCallouts::Draw(TMapCallout& aCallout) {
    if (!Active(aCallout) || !iViewport) return;
    const int32_t h = aCallout.iHeight, w = aCallout.iWidth;
    // The same point as the anchor in UpdateTarget. The distance shown is measured from the map
    // position beneath it, not from the user's position.
    const TPoint anchor(aCallout.iRect.left + (aCallout.iSide ? h / 2 : w - h / 2), aCallout.iRect.top + h / 2);
    TPoint anchorWorld;
    iViewport->ScreenToWorld(anchorWorld, anchor - iOffset);
    char text[16];
    // Too far to show: marking the target as visible makes Active false, so the box also stops
    // blocking others and taking taps until UpdateTarget decides anew.
    if (!FormatDistance(text, MapDistance(anchorWorld, aCallout.iTarget), iPlaces && iPlaces->Imperial())) {
        aCallout.iTargetVisible = true;
        return;
    }
    if (!iCanvas) return;
    // The screen's y runs down, the world's up.
    TPoint pointer[5];
    const bool aimed = CalloutPointer(anchor, double(aCallout.iTarget.x - anchorWorld.x),
                                      -double(aCallout.iTarget.y - anchorWorld.y), pointer);
    if (const CSprite* box = iPlaces ? iPlaces->Sprite(KGroup, aCallout.iIcon + (aCallout.iSide ? 0 : 1)) : nullptr)
        iCanvas->DrawSpriteTranslucent(TPoint(aCallout.iRect.left, aCallout.iRect.top), box, aCallout.iTransparency);
    if (aimed) {
        // The pointer: white at 78 % over the map, outlined in the dark colour.
        TRect bounds(pointer[0].x, pointer[0].y, pointer[0].x, pointer[0].y);
        for (const TPoint& p : pointer) bounds.Include(p);
        for (int32_t y = bounds.top; y <= bounds.bottom; ++y)
            for (int32_t x = bounds.left; x <= bounds.right; ++x) {
                bool inside = false;
                // Even-odd test over the first four points; the notch stays open because the shape
                // is concave there.
                for (int32_t i = 0, j = 3; i < 4; j = i++) {
                    const TPoint& a = pointer[i];
                    const TPoint& b = pointer[j];
                    // The half-open comparison counts a shared corner once and leaves out level
                    // edges, whose height of zero could not be divided by.
                    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / double(b.y - a.y) + a.x)
                        inside = !inside;
                }
                if (inside) iCanvas->BlendPixel(x, y, 255, 255, 255, 200);
            }
        const int32_t dark = NearestColourIndex(int32_t(aCallout.iDark >> 16), int32_t(aCallout.iDark >> 8 & 0xFF),
                                                int32_t(aCallout.iDark & 0xFF));
        for (int32_t i = 0; i < 4; ++i) iCanvas->DrawLine(pointer[i], pointer[i + 1], dark, 1);
    }
    if (const CSpriteFont* font = iPlaces ? iPlaces->Font(4) : nullptr) {
        TRect box = aCallout.iRect;
        box.Move(0, 2);
        uint8_t colours[256];
        for (int32_t i = 0; i < 256; ++i) colours[i] = uint8_t(i);
        // Only black is exchanged, so the glyphs' black pixels come out white. The map is cleared
        // afterwards to keep the exchange to this text.
        colours[KIndexBlack] = uint8_t(KIndexWhite);
        iCanvas->SetColourMap(colours);
        TTextExtent extent;
        iCanvas->DrawTextInRect(extent, KTextCentre | KTextMiddle, Tptr(text), box, font);
        iCanvas->ClearColourMap();
    }
}
