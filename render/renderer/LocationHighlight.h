// What the renderer draws for a location shown or edited on the map: the
// avoided roads, the highlight with its title, and the speed-limit sign.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

#include "foundation/text/Tdes.h"

struct TLineRec;

// The number on the speed-limit sign for a line's limit aKmh: in km/h, or
// in mph rounded to fives (aMiles); "?" when the limit is below 1.
void SpeedSignText(int32_t aKmh, int32_t aMiles, Tdes& aOut);

// What the speed-limit sign reads of the location's line and place. The
// environment hands one over when the device shows speed-limit signs.
class MSpeedSignFacts {
public:
    virtual ~MSpeedSignFacts() = default;
    // The line's speed limit in km/h (0: none known).
    virtual int32_t SpeedLimit(const TLineRec& aLine) = 0;
    // Miles in the place (the United States, the British Isles).
    virtual int32_t UsesMiles(const TPoint& aPoint) = 0;
    // Rectangular signs (the United States, Canada); round ones elsewhere.
    virtual int32_t RectangularSigns(const TPoint& aPoint) = 0;
    virtual int32_t LeftHandTraffic(const TPoint& aPoint) = 0;
};

// One house-number range of a line: its side (0 left, 1 right of the line's
// direction) and the texts of its first and last number.
struct THouseNumberRangeText {
    int32_t iSide = 0;
    Tbuf<32> iFirst;
    Tbuf<32> iLast;
};

// What the location's house-number texts read of the map. The environment
// hands one over with the open map.
class MLocationHouseNumbers {
public:
    virtual ~MLocationHouseNumbers() = default;
    // The line's ranges, at most aMax: their count (0 none, negative when
    // the line cannot be read).
    virtual int32_t LineRanges(const TLineRec& aLine, THouseNumberRangeText* aOut, int32_t aMax) = 0;
    // 1 when the map lays house numbers along its lines (the texts then sit
    // at the line's two ends).
    virtual int32_t LaysNumbersAlongLines() = 0;
};

// The two sides' texts of a line's ranges: each range's first and last
// number, every number an entry of its side's text joined by "|" (the two
// columns of a house-number text). The text flags get 0x1000, and 0x2000
// where a side joins more than one range.
void JoinHouseNumberTexts(const THouseNumberRangeText* aRanges, int32_t aCount, Tdes& aLeft, Tdes& aRight,
                          uint32_t& aLeftFlags, uint32_t& aRightFlags);
