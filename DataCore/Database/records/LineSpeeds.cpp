/*
 * Derives a line's speed from its class byte, using regional default tables, percentages and caps.
 * SetRegionDefaults fills the class tables and the region's caps, RefreshFeatures and
 * SetTimeFromClock copy in the switches and the departure time, and the const speed methods only
 * read these fields. LimitSpeed adapts a given speed to the line; BlendProfileSpeed and
 * LimitedProfileSpeed combine it with ClassSpeed or ScaledClassSpeed. The region defaults and the
 * percentages must be set before a speed is asked for, as zeroed fields pull results down to the
 * floor of 5.
 */
#include "DataCore/Database/records/LineSpeeds.h"

#include <algorithm>
#include <cstring>

#include "device/Features.h"
#include "foundation/time/DateTime.h"
#include "foundation/time/WallClock.h"

namespace {

// Table A serves lines with form of way 0, table B those with another form. Both are indexed by
// road class, and classes above 11 use entry 11.
struct TRegionSpeeds {
    uint8_t iA[12];
    uint8_t iB[12];
    uint8_t iMaximum;
    uint8_t iForm46Cap;
};

constexpr TRegionSpeeds KNorthAmerica = {{97, 80, 80, 72, 64, 64, 56, 32, 16, 30, 80, 5},
                                         {97, 77, 77, 64, 56, 52, 48, 32, 16, 30, 80, 5}, 120, 90};
constexpr TRegionSpeeds KSouthAmerica = {{115, 108, 97, 85, 75, 65, 47, 35, 20, 30, 80, 5},
                                         {115, 108, 97, 85, 75, 65, 47, 35, 20, 30, 80, 5}, 120, 100};
constexpr TRegionSpeeds KAustralia = {{105, 100, 95, 80, 70, 60, 50, 35, 20, 30, 80, 5},
                                      {105, 100, 95, 80, 70, 60, 50, 35, 20, 30, 80, 5}, 130, 100};
constexpr TRegionSpeeds KNewZealand = {{97, 97, 90, 85, 80, 75, 70, 60, 20, 30, 80, 5},
                                       {97, 97, 90, 85, 80, 75, 70, 60, 20, 30, 80, 5}, 130, 100};
constexpr TRegionSpeeds KSouthEastAsia = {{75, 70, 70, 65, 60, 50, 35, 25, 20, 30, 80, 5},
                                          {55, 50, 50, 45, 45, 40, 35, 25, 20, 30, 80, 5}, 130, 100};
constexpr TRegionSpeeds KTaiwan = {{108, 97, 82, 75, 60, 55, 47, 35, 20, 30, 80, 5},
                                   {108, 97, 82, 75, 60, 55, 47, 35, 20, 30, 80, 5}, 90, 100};
constexpr TRegionSpeeds KChina = {{120, 90, 85, 85, 80, 70, 50, 40, 5, 30, 80, 5},
                                  {120, 90, 85, 85, 80, 70, 50, 40, 5, 30, 80, 5}, 90, 100};
constexpr TRegionSpeeds KOther = {{108, 97, 82, 75, 65, 55, 47, 35, 20, 30, 80, 5},
                                  {108, 97, 82, 75, 65, 55, 47, 35, 20, 30, 80, 5}, 130, 100};

// Forms of way above 6 do not occur in map data; they share the last entry.
int32_t FormIndex(int32_t aForm) { return std::min(aForm, 6); }

} // namespace

// Regions without a case get KOther. The vehicle fields and the percentages stay as they are.
void CLineSpeedSettings::SetRegionDefaults(int32_t aRegion) {
    const TRegionSpeeds* speeds = &KOther;
    switch (aRegion) {
    case 2: case 3: case 4: speeds = &KNorthAmerica; break;
    case 5: speeds = &KSouthAmerica; break;
    case 6: speeds = &KAustralia; break;
    case 7: speeds = &KNewZealand; break;
    case 8: speeds = &KSouthEastAsia; break;
    case 9: speeds = &KTaiwan; break;
    case 11: speeds = &KChina; break;
    default: break;
    }
    iSlowLineSpeed = 10;
    std::memcpy(iClassSpeedsA, speeds->iA, 12);
    std::memcpy(iClassSpeedsB, speeds->iB, 12);
    iRegionMaximum = speeds->iMaximum;
    iForm46Cap = speeds->iForm46Cap;
}

// The switches are copies, so a change in the features shows only after another call. Without a
// features object they are zero, which makes ProfilesEnabled false.
void CLineSpeedSettings::RefreshFeatures() {
    if (!iFeatures) {
        iFeatureSwitch0 = iFeatureSwitch1 = iFeatureSwitch2 = 0;
        return;
    }
    iFeatureSwitch0 = iFeatures->IsZephRoutingOn();
    iFeatureSwitch1 = iFeatures->IsNolvexOn();
    iFeatureSwitch2 = iFeatures->IsZephRoutingOn2();
}

void CLineSpeedSettings::SetTimeFromClock() {
    TDateTime now;
    if (GetClockDateTime(now, 1) == 2) now.Set(1970, 0, 0, 0, 0, 0);
    iDepartureTime = int32_t(DateTimeToSeconds(now));
    const int32_t day = now.DayOfWeek();
    iWeekend = (day == 0 || day == 6) ? 1 : 0;
}

// Above form 0 the order is cap, percentage, floor. With an iForm46Cap of 90, a form 4 line is
// held to 90 * 19 / 20 = 85 before its form's percentage is taken.
uint8_t CLineSpeedSettings::ClassSpeed(uint8_t aClassByte, int32_t aCap) const {
    const int32_t c = aClassByte & 0x0F;
    const int32_t f = aClassByte >> 4;
    int32_t s;
    if (f == 0) {
        s = iClassSpeedsA[c < 12 ? c : 11];
    } else {
        s = iClassSpeedsB[c < 12 ? c : 11];
        if (f == 4 || f == 6) s = std::min(s, iForm46Cap * 19 / 20);
        if (c < 9) {
            s = s * iClassPercentages[FormIndex(f)] / 100;
            s = std::max(s, 5);
            if (c == 0 && f == 3) s = std::min(s, 25);
        }
    }
    // The vehicle maximum comes last and so wins even over the floor of 5.
    if (aCap && c < 9) s = std::min(s, int32_t(iVehicleMaximum));
    return uint8_t(s);
}

uint8_t CLineSpeedSettings::ScaledClassSpeed(uint8_t aClassByte, int32_t aCap) const {
    const int32_t c = aClassByte & 0x0F;
    const int32_t f = aClassByte >> 4;
    const int32_t cls = c < 12 ? c : 11;
    int32_t s;
    if (f > 0) {
        s = iClassSpeedsB[cls];
        // Each division truncates: 77 at a class percentage of 80 gives 61, and a scaled
        // percentage of 90 then gives 54.
        if (c < 9) s = iClassPercentages[FormIndex(f)] * s / 100 * iScaledSpeedPercentage / 100;
        if (c >= 1 && c <= 8) s = std::min(s, int32_t(iScaledSpeedCap));
        s = std::max(s, 5);
        if (c == 0 && f == 3) s = std::min(s, 25);
    } else {
        const int32_t p = iScaledSpeedPercentage;
        // From 60 up the factor is p / 2 + 50 percent: 60 gives 80 and 100 gives 100. Below 60 it
        // stays at 80, so there is no jump.
        s = p >= 60 ? iClassSpeedsA[cls] * (p / 2 + 50) / 100 : iClassSpeedsA[cls] * 80 / 100;
    }
    if (aCap && c < 9) s = std::min(s, int32_t(iVehicleMaximum));
    return uint8_t(s);
}

uint8_t CLineSpeedSettings::LimitSpeed(uint8_t aClassByte, int32_t aSpeed) const {
    const int32_t c = aClassByte & 0x0F;
    const int32_t f = aClassByte >> 4;
    int32_t speed = aSpeed;
    if (f == 4 || f == 6) speed = std::min(speed, int32_t(iForm46Cap));
    // The larger maximum counts, so a vehicle slower than the region's maximum does not lower the
    // result here.
    speed = std::min(speed, int32_t(std::max(iVehicleMaximum, iRegionMaximum)));
    if (c < 9) speed = speed * iLimitPercentages[FormIndex(f)] / 100;
    if (c == 0 && f == 3 && speed >= 26) return 25;
    return uint8_t(std::max(speed, 5));
}

uint8_t CLineSpeedSettings::BlendProfileSpeed(int32_t aCap, uint8_t aClassByte, int32_t aProfileSpeed) const {
    const int32_t c = aClassByte & 0x0F;
    const int32_t f = aClassByte >> 4;
    const int32_t d = LimitSpeed(aClassByte, aProfileSpeed);
    int32_t e = d;
    if (f > 0 && c > 0) {
        // With a class speed of 50, a limit of 80 and table B entries of 64 for the class and 97
        // for class 0, the result is 50 + 30 * 64 / 97 = 69.
        const int32_t k = ClassSpeed(aClassByte, aCap);
        // A class-0 base speed of 0 gives no blending rather than a division by zero.
        if (k < d && iClassSpeedsB[0] > 0) e = k + (d - k) * iClassSpeedsB[c < 12 ? c : 11] / iClassSpeedsB[0];
    }
    if (aCap && c < 9) e = std::min(e, int32_t(iVehicleMaximum));
    return uint8_t(std::max(e, 5));
}

uint8_t CLineSpeedSettings::LimitedProfileSpeed(int32_t aProfileSpeed, uint8_t aClassByte, int32_t aCap) const {
    const int32_t s = std::min<int32_t>(LimitSpeed(aClassByte, aProfileSpeed), ScaledClassSpeed(aClassByte, aCap));
    return uint8_t(std::max(s, 5));
}

// Starts are cut from the front, ends from the back, and 0xFFFF means not given. Length 100 with
// starts 10 and 0xFFFF and ends 20 and 5 leaves 80 - 10 = 70. Cuts that meet or overlap give 0.
uint16_t CLineSpeedSettings::CoveredLength(uint16_t aLength, uint16_t aStart1, uint16_t aEnd1, uint16_t aStart2,
                                           uint16_t aEnd2) {
    if (aLength == 0) return 0;
    auto larger = [](uint16_t a, uint16_t b) -> int32_t {
        if (a == 0xFFFF) return b == 0xFFFF ? 0 : b;
        if (b == 0xFFFF) return a;
        return std::max(a, b);
    };
    const int32_t length = aLength;
    int32_t s = larger(aStart1, aStart2);
    const int32_t e = larger(aEnd1, aEnd2);
    s = std::min(s, length);
    const int32_t r = length - std::min(length, e);
    if (s >= r) return 0;
    return uint16_t(std::min(length, r - s));
}

int32_t TravelTime(int32_t aDistance, int32_t aSpeed) {
    if (aSpeed <= 0) aSpeed = 1;
    // One metre at 1 km/h takes 3.6 seconds, hence 360. The product is 64-bit because it passes
    // the 32-bit range beyond about 5965 km.
    return int32_t(int64_t(aDistance) * 360 / aSpeed);
}
