// Integer points and rectangles for screen pixels and map coordinates
// (x = longitude, y = latitude, 1/100,000 degree).
//
// Rectangle edges: Contains, IsEmpty, Intersects and Size treat right and
// bottom as exclusive; segment clipping, the map distances to rectangles and
// the polygon splitter treat all four edges as inclusive. Arithmetic is 32-bit
// and wraps; nothing here allocates or fails.
#pragma once
#include <cstdint>

struct TPoint {
    int32_t x = 0;
    int32_t y = 0;

    constexpr TPoint() = default;
    constexpr TPoint(int32_t aX, int32_t aY) : x(aX), y(aY) {}
    void SetXY(int32_t aX, int32_t aY) { x = aX; y = aY; }

    bool operator==(const TPoint& aOther) const { return x == aOther.x && y == aOther.y; }
    bool operator!=(const TPoint& aOther) const { return !(*this == aOther); }
    TPoint& operator+=(const TPoint& aOther);
    TPoint& operator-=(const TPoint& aOther);
    TPoint operator+(const TPoint& aOther) const;
    TPoint operator-(const TPoint& aOther) const;
    TPoint Negated() const;
    TPoint Copy() const { return *this; }
    // x and y multiplied by aFactor, truncated toward zero.
    TPoint& Scale(double aFactor);
    int32_t DistanceSquared(const TPoint& aOther) const;  // 32 bits, wraps
    float Distance(const TPoint& aOther) const;
    // Makes this a direction vector of length 32768 pointing along (dx, dy);
    // returns the length of (dx, dy). (0, 0) gives (32768, 0) and 0.
    int32_t SetUnitVector(int32_t aDx, int32_t aDy);
    // aOrigin moved aDistance along this unit vector (from SetUnitVector).
    TPoint PointAlong(const TPoint& aOrigin, int32_t aDistance) const;
};

struct TRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr TRect() = default;
    constexpr TRect(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom)
        : left(aLeft), top(aTop), right(aRight), bottom(aBottom) {}

    TRect& Set(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom);
    void SetLTRB(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom);
    void SetCorners(const TPoint& aTopLeft, const TPoint& aBottomRight);
    void SetPointSize(const TPoint& aTopLeft, const TPoint& aSize);
    void SetOriginSize(const TPoint& aTopLeft, const TPoint& aSize);
    static TRect FromSize(const TPoint& aSize);
    TRect Copy() const { return *this; }
    bool operator==(const TRect& aOther) const;
    bool operator!=(const TRect& aOther) const { return !(*this == aOther); }

    void MoveBy(const TPoint& aOffset);
    void Move(int32_t aDx, int32_t aDy);
    void Grow(int32_t aDx, int32_t aDy);
    void GrowBy(const TPoint& aDelta);
    void Shrink(int32_t aDx, int32_t aDy);
    void ShrinkBy(const TPoint& aDelta);
    void Union(const TRect& aOther);
    void Include(const TPoint& aPoint);  // the point ends on the edge
    void Intersect(const TRect& aOther);
    void Normalize();
    void Halve();
    void Double();

    int32_t IsEmpty() const;
    int32_t IsValid() const;
    int32_t Intersects(const TRect& aOther) const;
    int32_t Contains(const TPoint& aPoint) const;
    int32_t ContainsRect(const TRect& aOther) const;
    int32_t IntersectsSquare(const TPoint& aCentre, int32_t aMargin) const;

    TPoint Size() const { return TPoint(right - left, bottom - top); }
    TPoint Center() const;
    void SetSize(const TPoint& aSize);

    // Alignment flags: 4 left, 1 right, else centred; 0x20 top, 8 bottom, else centred.
    TPoint AlignPosition(const TPoint& aSize, uint32_t aFlags) const;
    TRect AlignedRect(const TPoint& aSize, uint32_t aFlags) const;
    void AlignRight(TRect& aRect, int32_t aMargin) const;
    void CentreHorizontally(TRect& aRect) const;
    void CentreVertically(TRect& aRect) const;
    void CentreRect(TRect& aRect) const;
    // Scales this rectangle down, keeping its proportions, until it fits in a
    // box of aSize (never up); the top-left corner stays.
    void FitInside(const TPoint& aSize);
    void FitInsideRect(const TRect& aRect);
    // Cuts a strip off side 0 top, 1 bottom, 2 left or 3 right and returns
    // it; aAmount > 0 pixels, 0 half, < 0 a percentage. This keeps the rest.
    TRect SubRect(int32_t aSide, int32_t aAmount);
};

// 1 when the map point lies in one of the twelve left-hand-traffic boxes.
int32_t IsInLeftHandTrafficBox(const TPoint& aPoint);

// Clips a-b to aRect (all edges inclusive). 1 when some part lies inside:
// a and b then hold the clipped ends and the flags tell which end moved.
// 0 on a miss, with a and b unchanged.
int32_t ClipLineToRect(const TRect& aRect, TPoint& aA, TPoint& aB, int32_t& aClippedA, int32_t& aClippedB);

// Inclusive bounding box; no points give the inverted box
// (2147483647, 2147483647, -2147483648, -2147483648).
TRect BoundsOfPoints(const TPoint* aPoints, int32_t aCount);
void ExtendBounds(TRect& aRect, int32_t aCount, const TPoint* aPoints);
