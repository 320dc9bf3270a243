/*
 * Turns a pointer drag into a list of eight-way motions and matches it against the registered
 * patterns. PointerDown clears the state and sets a square zone around the press; PointerMove adds
 * a motion when the pointer leaves that zone in a new direction, then searches; PointerUp turns
 * the search into the result. iSearchStart links them: below the pattern count it is the current
 * match, equal to it there is none.
 */
#include "ui/framework/MouseGestures.h"

#include <initializer_list>

CMouseGestures::~CMouseGestures() {
    for (TMotions* pattern : iPatterns) delete pattern;
}

int32_t CMouseGestures::AddGesture(Motion aFirst, Motion aSecond, Motion aThird) {
    TMotions* pattern = new TMotions(3);
    if (!pattern) return KNoMemory;
    for (Motion motion : {aFirst, aSecond, aThird}) {
        if (motion != ENone && pattern->Append(motion) != 0) {
            delete pattern;
            return KNoMemory;
        }
    }
    // The pattern is owned by iPatterns only once this append succeeds, so a failure has to delete
    // it here.
    if (iPatterns.Append(pattern) != 0) {
        delete pattern;
        return KNoMemory;
    }
    return iPatterns.Count();
}

void CMouseGestures::SetDeadZone(const TPoint& aPoint) {
    iDeadZone = TRect(aPoint.x - iDeadZoneHalf, aPoint.y - iDeadZoneHalf, aPoint.x + iDeadZoneHalf,
                      aPoint.y + iDeadZoneHalf);
}

void CMouseGestures::PointerDown(const TPoint& aPoint) {
    if (iPatterns.Count() == 0) return;
    iMotions.Reset();
    iLastMotion = ENone;
    iSearchStart = 0;
    iRecognised = -1;
    if (!iCapture.Contains(aPoint)) return;
    iTracking = 1;
    SetDeadZone(aPoint);
}

// The zone's sides are cut in thirds: a point that leaves past a corner
// third moves diagonally.
CMouseGestures::Motion CMouseGestures::DirectionLeaving(const TPoint& aPoint) const {
    // Zone 90 to 110 both ways gives a third of 6: leaving to (112, 95) is EUpRight as 95 < 96,
    // leaving to (112, 100) is ERight.
    const int32_t third = (iDeadZone.right - iDeadZone.left) / 3;
    if (aPoint.x < iDeadZone.left || aPoint.x >= iDeadZone.right) {
        const bool left = aPoint.x < iDeadZone.left;
        if (aPoint.y < iDeadZone.top + third) return left ? EUpLeft : EUpRight;
        if (aPoint.y >= iDeadZone.bottom - third) return left ? EDownLeft : EDownRight;
        return left ? ELeft : ERight;
    }
    const bool up = aPoint.y < iDeadZone.top;
    if (aPoint.x < iDeadZone.left + third) return up ? EUpLeft : EDownLeft;
    if (aPoint.x >= iDeadZone.right - third) return up ? EUpRight : EDownRight;
    return up ? EUp : EDown;
}

void CMouseGestures::PointerMove(const TPoint& aPoint) {
    if (iPatterns.Count() == 0 || !iCapture.Contains(aPoint) || !iTracking || iDeadZone.Contains(aPoint)) return;
    const Motion motion = DirectionLeaving(aPoint);
    SetDeadZone(aPoint);
    // The zone has already moved along, so a long straight drag adds one motion, not one per step.
    if (motion == iLastMotion) return;
    iLastMotion = motion;
    // Setting the index to the pattern count makes the release report -1.
    if (iMotions.Append(motion) != 0) {
        iTracking = 0;
        iSearchStart = iPatterns.Count();
        return;
    }
    const int32_t count = iPatterns.Count();
    for (int32_t i = iSearchStart < count ? iSearchStart : 0; i < count; ++i) {
        const TMotions& pattern = *iPatterns[i];
        if (pattern.Count() != iMotions.Count()) continue;
        bool same = true;
        for (int32_t m = 0; m < pattern.Count() && same; ++m) same = pattern[m] == iMotions[m];
        if (same) {
            iSearchStart = i;
            return;
        }
    }
    iSearchStart = count;
    iTracking = 0;
}

void CMouseGestures::PointerUp(const TPoint& aPoint) {
    iTracking = 0;
    // A release outside keeps the -1 set by PointerDown.
    if (!iCapture.Contains(aPoint)) return;
    // A press without a motion (a tap) matched nothing: it is no gesture.
    iRecognised = iMotions.Count() > 0 && iSearchStart < iPatterns.Count() ? iSearchStart : -1;
}
