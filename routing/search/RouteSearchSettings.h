// The route settings as the route search reads them, in a plain holder with
// the defaults of a car on a continental map, until the environment's route
// settings object feeds the search.
#pragma once
#include <cstdint>

struct TRouteSearchSettings {
    int32_t iRouteType = 0;
    int32_t iTruckMode = 0;
    int32_t iTruckSpeedFactor = 90;  // percent
    // Avoid flags of the four road kinds: unpaved (line flag 0x04), toll
    // (0x80), car-pool lanes (0x400; 2 and 3 are the lane modes) and ferries.
    int32_t iAvoidUnpaved = 0;
    int32_t iAvoidToll = 0;
    int32_t iCarPool = 0;
    int32_t iAvoidFerry = 0;
    int32_t iAvoidListOn = 1;
    int32_t iSlowRoadsOn = 0;
    int32_t iSlowRoadClosuresOn = 0;
    // Penalties: ferry boarding, turn unit, second (U-turn) unit, U-turn
    // weight, ramp level; the search uses the first three times 100.
    int32_t iPenalty[5] = {600, 3, 5, 24, 12};
    uint8_t iFixedSpeeds[3] = {5, 20, 80};  // route types 3, 4 and 5
    // The speed the map's profile allows the vehicle (km/h); the finder
    // takes it from the map when it is 0.
    int32_t iProfileMaxSpeed = 0;
    uint8_t iTurnWeights[8] = {0, 3, 5, 8, 24, 6, 4, 2};

    int32_t MaxSpeed() const {
        if (iRouteType >= 3 && iRouteType <= 5) return iFixedSpeeds[iRouteType - 3];
        const int32_t v = iProfileMaxSpeed;
        return iTruckMode ? v * iTruckSpeedFactor / 100 : v;
    }
    // Slow vehicles: the bicycle and walking types, route type 2, or a
    // profile whose top speed is below 66 km/h.
    bool IsLowSpeedProfile() const {
        return iRouteType == 2 || iRouteType == 3 || iRouteType == 4 ||
               (iProfileMaxSpeed > 0 && iProfileMaxSpeed < 66);
    }
};
