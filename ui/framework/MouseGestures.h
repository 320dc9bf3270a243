// CMouseGestures: every gadget's pointer gesture recogniser. A drag becomes
// a sequence of motions in eight directions, compared with the patterns the
// screen registered; a screen that registers none leaves it inert.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/containers/Array.h"
#include "foundation/geometry/Geometry.h"

class CMouseGestures : public CBase {
public:
    enum Motion : int32_t {
        ENone = 0,
        EUp = 1,
        EDown = 2,
        ELeft = 3,
        ERight = 4,
        EUpLeft = 5,
        EUpRight = 6,
        EDownLeft = 7,
        EDownRight = 8,
    };
    static constexpr int32_t KDeadZone = 10;  // half size of the zone around the last point
    static constexpr int32_t KNoMemory = 0xFFFF;

    CMouseGestures() = default;
    ~CMouseGestures() override;

    // A pattern of the non-zero motions among the three, in order: the
    // table's new size, or 0xFFFF when memory runs out.
    int32_t AddGesture(Motion aFirst, Motion aSecond = ENone, Motion aThird = ENone);
    // Only points inside it take part; empty after construction.
    void SetCaptureRect(const TRect& aRect) { iCapture = aRect; }

    void PointerDown(const TPoint& aPoint);
    void PointerMove(const TPoint& aPoint);
    void PointerUp(const TPoint& aPoint);

    // The pattern recognised by the last release, -1 none.
    int32_t Recognised() const { return iRecognised; }
    int32_t PatternCount() const { return iPatterns.Count(); }
    int32_t MotionCount() const { return iMotions.Count(); }
    Motion MotionAt(int32_t aIndex) const { return iMotions[aIndex]; }
    int32_t IsTracking() const { return iTracking; }

private:
    using TMotions = CSimpleArray<Motion>;
    Motion DirectionLeaving(const TPoint& aPoint) const;
    void SetDeadZone(const TPoint& aPoint);

    CSimpleArray<TMotions*> iPatterns{16};  // owned
    TMotions iMotions{3};
    int32_t iRecognised = -1;
    int32_t iTracking = 0;
    Motion iLastMotion = ENone;
    int32_t iDeadZoneHalf = KDeadZone;
    TRect iDeadZone;
    TRect iCapture;
    int32_t iSearchStart = 0;
};
