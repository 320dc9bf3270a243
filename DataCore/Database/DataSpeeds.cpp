// The speed of a line as route planning, the tracker and the travel-time
// estimates ask for it, the time-profile speeds it may come from, and travel
// times.
#include <algorithm>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/views/LineAvoidance.h"
#include "foundation/time/DateTime.h"
#include "foundation/time/WallClock.h"

namespace {

constexpr uint32_t KSecondsPerDay = 86400;

uint32_t SecondsOrNow(int32_t aTime) {
    // Only -1 means the present time. Any other negative value is taken as a large unsigned time,
    // so seconds past the signed 32-bit range still work.
    if (aTime != -1) return uint32_t(aTime);
    TDateTime now;
    GetClockDateTimeOrEpoch(now, 1);
    return DateTimeToSeconds(now);
}

// 0 for Sunday to 6 for Saturday; 1 January 1970 was a Thursday.
int32_t Weekday(uint32_t aSeconds) { return int32_t((aSeconds / KSecondsPerDay + 4) % 7); }

} // namespace

// Scales a base speed by the profile value for the weekday and time slot. The bounds of the last
// day asked for are kept in members, so lookups within one day skip the calendar step.
int32_t CData::GetProfileSpeed(uint32_t aSeconds, int32_t aBaseSpeed, const uint16_t aDayProfiles[7]) {
    const TMapInfo& info = iInfo;
    // A map without usable profiles gives the base speed unchanged; this also keeps the slot and
    // profile indexes below from going negative.
    if (!info.iProfileData || info.iProfileCount <= 0 || info.iSlotsPerDay <= 0) return aBaseSpeed;
    if (aSeconds < iProfileDayStart || aSeconds >= iProfileDayEnd) {
        // For 1000000 seconds the day is 11, running from 950400 up to but not including 1036800,
        // and (11 + 4) % 7 gives 1, a Monday. With slots of 300 seconds, the slot is 49600 / 300 =
        // 165.
        const uint32_t day = aSeconds / KSecondsPerDay;
        iProfileDayStart = day * KSecondsPerDay;
        iProfileDayEnd = iProfileDayStart + KSecondsPerDay;
        iProfileWeekday = int32_t((day + 4) % 7);
    }
    // The slots are as long as the map's profiles say (5 minutes in the
    // usual 288 a day).
    const int32_t slot = std::min(int32_t((aSeconds - iProfileDayStart) / uint32_t(info.iSlotSeconds)),
                                  info.iSlotsPerDay - 1);
    const uint16_t profile = aDayProfiles[iProfileWeekday];
    // A profile number beyond the map's count falls back to profile 0, so the index stays inside
    // the data.
    const int32_t number = profile < uint16_t(info.iProfileCount) ? profile : 0;
    const int32_t value = info.iProfileData[number * info.iSlotsPerDay + slot];
    // 255 means no value and keeps the base speed. Other values scale by (value + 1) / 256: 127 on
    // a base of 100 gives 12800 >> 8 = 50, and the highest, 254, gives 99, so a profile never
    // raises a positive base speed.
    return value == 255 ? aBaseSpeed : ((value + 1) * aBaseSpeed) >> 8;
}

uint8_t CData::GetLineSpeed(TLineRec& aLine, const MRouteSpeedSettings* aSettings, int32_t aCap, int32_t aTime) {
    const CLineSpeedSettings& s = iLineSpeeds;
    aLine.iSpeedFromProfile = 0;
    // This comes before the speed fields are used, because it may apply a correction that changes
    // the record.
    const uint32_t flags = GetLineFlags(aLine);
    const int32_t roadClass = aLine.iClass & 0xF;
    // The floor of 5 is applied before the vehicle's maximum, so a maximum below 5 still wins.
    auto capped = [&](int32_t aSpeed) {
        aSpeed = std::max(aSpeed, 5);
        if (aCap) aSpeed = std::min(aSpeed, int32_t(s.iVehicleMaximum));
        return uint8_t(aSpeed);
    };
    // Both bits together give the fixed speed 5 for classes below 9. This and the unpaved case
    // return before the cap, so aCap has no influence on them.
    if ((flags & 0x18) == 0x18 && roadClass < 9) return 5;
    if ((flags & KLineUnpaved) && roadClass < 9) return s.iSlowLineSpeed;
    if (aSettings && aSettings->MarksSlowRoadNode(aLine.iFrom)) {
        // The avoid list is asked only if it offers the line interface. An answer of 255, zero or
        // less means it has no speed for this line, and the search goes on with the profiles
        // below.
        if (auto* avoid = dynamic_cast<MLineAvoidance*>(iAvoidList)) {
            const int32_t slow = avoid->GetLineSpeed(aLine.iFrom, aSettings, aLine.iTo);
            if (slow != 255 && slow > 0) return uint8_t(aCap ? std::min(slow, int32_t(s.iVehicleMaximum)) : slow);
        }
    }
    if (aLine.iTimeSpeedBase != 0 && UsesTimeProfiles()) {
        const int32_t profiled = GetProfileSpeed(SecondsOrNow(aTime), aLine.iTimeSpeedBase, aLine.iDayProfiles);
        aLine.iSpeedFromProfile = 1;
        // The user's percentage is applied after the profile and rounds down: 80 at 90 percent
        // gives 72.
        return capped(profiled * s.iProfilePercentage / 100);
    }
    const int32_t own = OwnLineSpeed(aLine);
    if (own != 0) {
        aLine.iSpeedFromProfile = 1;
        return capped(own);
    }
    return ClassOrProfileSpeed(aLine, flags, aCap);
}

bool CData::UsesTimeProfiles() const {
    const CLineSpeedSettings& s = iLineSpeeds;
    return s.iFeatureSwitch0 && !(s.iProfileSwitch && s.iFeatureSwitch2) && HasTimeSpeeds();
}

// Returns 0 when the line has no speed of its own, the feature is off or the map lacks such
// speeds; callers then go on to the class speed. Rounding down can also turn a very small result
// into 0, with the same effect.
int32_t CData::OwnLineSpeed(const TLineRec& aLine) const {
    const CLineSpeedSettings& s = iLineSpeeds;
    const uint8_t own = aLine.iSpeed[s.iWeekend ? 1 : 0];
    if (!s.iFeatureSwitch0 || !(iInfo.iFeatures & KFeatureLineSpeeds) || own == 0) return 0;
    const uint8_t chosen = s.ProfilesEnabled() ? aLine.iSpeed[0] : own;
    return chosen * s.iProfilePercentage / 100;
}

// Unlike the device's own speed of a line, a route search prices unpaved and
// closed lines itself, and without a departure time it never looks at the
// clock: the same request gives the same route at any hour.
uint8_t CData::GetLineBaseSpeed(TLineRec& aLine, int32_t aTime) {
    aLine.iSpeedFromProfile = 0;
    const uint32_t flags = GetLineFlags(aLine);
    if (aTime != -1 && aLine.iTimeSpeedBase != 0 && UsesTimeProfiles()) {
        aLine.iSpeedFromProfile = 1;
        const int32_t profiled = GetProfileSpeed(uint32_t(aTime), aLine.iTimeSpeedBase, aLine.iDayProfiles);
        // The result must fit a byte: 240 at 110 percent is 264 and is held at 255. The vehicle's
        // maximum plays no part here.
        return uint8_t(std::clamp(profiled * iLineSpeeds.iProfilePercentage / 100, 5, 255));
    }
    const int32_t own = OwnLineSpeed(aLine);
    if (own != 0) {
        aLine.iSpeedFromProfile = 1;
        return uint8_t(std::clamp(own, 5, 255));
    }
    return ClassOrProfileSpeed(aLine, flags, 0);
}

MRoadGraph::TSpeedFigures CData::SpeedFigures() const {
    TSpeedFigures figures;
    // Without line speeds in the map, the figures keep the defaults of their type.
    if (iInfo.iFeatures & KFeatureLineSpeeds) {
        figures.iMaxRoad = iInfo.iMaxSpeedFast;
        figures.iMaxClass0 = iInfo.iMaxSpeed;
        figures.iAverage = iInfo.iAverageSpeed;
    }
    return figures;
}

uint8_t CData::ClassOrProfileSpeed(TLineRec& aLine, uint32_t aFlags, int32_t aCap) {
    const CLineSpeedSettings& s = iLineSpeeds;
    // A profile speed of 0 means the line has none, and the class speed is used instead. In both
    // cases flag bit 0x01 chooses between the two formulas.
    const uint8_t profileSpeed = (iInfo.iFeatures & KFeatureSpeedProfileByte) ? GetLineProfileSpeed(aLine) : 0;
    if (profileSpeed != 0)
        return (aFlags & 0x01) ? s.LimitedProfileSpeed(profileSpeed, aLine.iClass, aCap)
                               : s.BlendProfileSpeed(aCap, aLine.iClass, profileSpeed);
    return (aFlags & 0x01) ? s.ScaledClassSpeed(aLine.iClass, aCap) : s.ClassSpeed(aLine.iClass, aCap);
}

uint8_t CData::GetLineSpeedByDay(int32_t aTime, TLineRec& aLine, int32_t aCap) {
    const CLineSpeedSettings& s = iLineSpeeds;
    const uint32_t flags = GetLineFlags(aLine);
    const int32_t roadClass = aLine.iClass & 0xF;
    if ((flags & 0x18) == 0x18 && roadClass < 9) return 5;
    if ((flags & KLineUnpaved) && roadClass < 9) return s.iSlowLineSpeed;
    if (s.iFeatureSwitch0 && (iInfo.iFeatures & KFeatureLineSpeeds) && aLine.iSpeed[s.iWeekend ? 1 : 0] != 0) {
        const int32_t weekday = Weekday(SecondsOrNow(aTime));
        const int32_t first = aLine.iSpeed[0], second = aLine.iSpeed[1];
        const bool weekend = weekday == 0 || weekday == 6;
        // Starts from the mean and lets the value for the day replace it only if that is higher.
        // With 50 and 70, a weekend gives 70 and a weekday 60; with 70 and 50, a weekday gives 70
        // and a weekend 60.
        int32_t speed = (first + second) / 2;
        if (weekend && second > first) speed = second;
        if (!weekend && first > second) speed = first;
        speed = std::max(speed, 5);
        if (aCap) speed = std::min(speed, int32_t(s.iVehicleMaximum));
        return uint8_t(speed);
    }
    return ClassOrProfileSpeed(aLine, flags, aCap);
}

uint8_t CData::GetLineSpeedForDisplay(TLineRec& aLine) {
    // The base speed is shown as it stands, without the time of day and whatever the user's
    // switches say. Other lines use the full rules at the present time, without route settings or
    // cap.
    if (aLine.iTimeSpeedBase != 0 && HasTimeSpeeds()) return aLine.iTimeSpeedBase;
    return GetLineSpeed(aLine, nullptr, 0, -1);
}

int32_t CData::GetLineTravelTime(int32_t aTime, const MRouteSpeedSettings* aSource, TLineRec& aLine) {
    // Travel times are always computed with the vehicle's maximum applied, hence the 1 for the
    // cap.
    return TravelTime(aLine.iLength, GetLineSpeed(aLine, aSource, 1, aTime));
}

// True only if bit 0x08 is set and 0x10 is clear. Lines with both bits, which GetLineSpeed treats
// apart, do not match.
int32_t IsLineDirection08(TLineRec& aLine, CData& aMap) { return (aMap.GetLineFlags(aLine) & 0x18) == 0x08; }
