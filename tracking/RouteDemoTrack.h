// The route demonstration's compact track: up to 4096 points along which
// the demonstration drives, each stored as small differences from the one
// before (x, y and the step, signed 8 bits, clamped to -126..126) with its
// heading whole. A jump larger than 126 units is caught up over the points
// that follow. Positions are map coordinates; the step is the metres the
// demonstration advances per step at that point.
#pragma once
#include <cstdint>

class CRouteDemoTrack {
public:
    static constexpr int32_t KCapacity = 4096;
    static constexpr int32_t KMaxDifference = 126;

    struct TPointValues {
        int32_t iX = 0;
        int32_t iY = 0;
        int32_t iStep = 0;
        int32_t iHeading = 0;  // 0.01 degree
    };

    CRouteDemoTrack() = default;

    void Reset() {
        iCount = 0;
        iReadIndex = -1;
    }
    void Rewind() { iReadIndex = -1; }
    void RestartReading() {
        iRunning = iBase;
        iReadIndex = 0;
    }
    // Adds a point; ignored once the track is full.
    void Append(int32_t aX, int32_t aY, int32_t aStep, int32_t aHeading);
    // The point reached and its index: 0 while points remain, -1 at the end
    // (the outputs then hold the last point reached).
    int32_t Next(int32_t& aX, int32_t& aY, int32_t& aStep, int32_t& aHeading, int32_t& aIndex);

    // Point aIndex as appended (after the clamping), without touching the
    // reading; 0 when there is no such point.
    int32_t PointAt(int32_t aIndex, TPointValues& aOut) const;

    int32_t Count() const { return iCount; }
    int32_t ReadIndex() const { return iReadIndex; }
    const TPointValues& Running() const { return iRunning; }

private:
    struct TRecord {
        int8_t iDx;
        int8_t iDy;
        int8_t iDStep;
        int32_t iHeading;
    };

    TRecord iRecords[KCapacity] = {};
    int32_t iCount = 0;
    int32_t iReadIndex = -1;
    TPointValues iRunning;
    TPointValues iBase;
};
