// CLineSpeedSettings: the numbers from which road speeds are derived (default
// speeds by road class, percentages by form of way, caps, the departure time
// of the time profiles and the device's routing switches), and the small
// operations that turn lengths and speeds into travel times. A class byte
// holds the road class in its low 4 bits and the form of way in its high 4.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"

class IRoutingFeatures;

class CLineSpeedSettings : public CBase {
public:
    explicit CLineSpeedSettings(IRoutingFeatures* aFeatures = nullptr) : iFeatures(aFeatures) {}

    void SetRegionDefaults(int32_t aRegion);
    void RefreshFeatures();
    void SetTimeFromClock();
    void SetProfileSwitch(int32_t aValue) { iProfileSwitch = aValue; }
    int32_t ProfilesEnabled() const { return iProfileSwitch && iFeatureSwitch0 && iFeatureSwitch2; }

    uint8_t ClassSpeed(uint8_t aClassByte, int32_t aCap) const;
    uint8_t ScaledClassSpeed(uint8_t aClassByte, int32_t aCap) const;
    uint8_t LimitSpeed(uint8_t aClassByte, int32_t aSpeed) const;
    uint8_t BlendProfileSpeed(int32_t aCap, uint8_t aClassByte, int32_t aProfileSpeed) const;
    uint8_t LimitedProfileSpeed(int32_t aProfileSpeed, uint8_t aClassByte, int32_t aCap) const;
    static uint16_t CoveredLength(uint16_t aLength, uint16_t aStart1, uint16_t aEnd1, uint16_t aStart2,
                                  uint16_t aEnd2);

    // Fields in their order; route planning writes the vehicle fields.
    uint8_t iSlowLineSpeed = 10;
    uint8_t iClassSpeedsA[12] = {};
    uint8_t iVehicleMaximum = 0;
    uint8_t iRegionMaximum = 0;
    uint8_t iClassPercentages[7] = {};
    uint8_t iScaledSpeedPercentage = 0;
    uint8_t iScaledSpeedCap = 0;
    uint8_t iLimitPercentages[7] = {};
    uint8_t iClassSpeedsB[12] = {};
    uint8_t iForm46Cap = 0;
    uint8_t iProfilePercentage = 100;
    int32_t iDepartureTime = 2147483647;
    int32_t iProfileSwitch = 1;
    int32_t iFeatureSwitch1 = 0;
    int32_t iFeatureSwitch2 = 0;
    int32_t iFeatureSwitch0 = 0;
    int32_t iPlanningSwitch = 0;
    uint8_t iWeekend = 0;
    IRoutingFeatures* iFeatures;
};

// Hundredths of a second for aDistance metres at aSpeed km/h (a speed of 0 or
// less counts as 1).
int32_t TravelTime(int32_t aDistance, int32_t aSpeed);
