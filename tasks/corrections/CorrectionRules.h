// The small rules the map-correction flows share, kept apart from the
// screens so that they can be checked on their own: how a typed street name
// is tidied before it is stored, which speed the entry offers, the flags
// word handed to the correction store, and whether a map point takes
// imperial units.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

namespace corrections {

// The bits of the flags word a correction is stored with.
constexpr int32_t KFlagTemporary = 0x1000;
constexpr int32_t KFlagCars = 0x1;
constexpr int32_t KFlagTrucks = 0x2;
// The vehicle answers of the flows.
constexpr int32_t KVehicleNone = 0, KVehicleCar = 1, KVehicleTruck = 3;

// Every " - " becomes "-", and every ",", "(" and ")" is dropped:
// "A - B (x), C" becomes "A-B x C".
void CleanStreetName(const Tdes& aTyped, Tdes& aOut);

// The speed the entry offers for a speed in km/h already converted to the
// user's units: rounded to a multiple of 5 ((v + 2) / 5 * 5); 0 when none.
int32_t OfferedSpeed(int32_t aUserUnits);
// A typed speed back in km/h: the typed value (in miles an hour when
// aImperial) converted, rounded, and put on a multiple of 5.
int32_t StoredSpeed(int32_t aTyped, int32_t aImperial);
// km/h in the user's units, rounded up.
int32_t KilometresToUserUnits(int32_t aKmh, int32_t aImperial);

// The flags word the store gets: the temporary bit kept, plus 1 for cars
// and vans, 2 for trucks.
int32_t StoreFlags(int32_t aTemporary, int32_t aVehicleAnswer);
// The vehicle answer of a vehicle class (1 car, 2 van, 3 truck, 0 none).
int32_t VehicleAnswer(int32_t aVehicleClass);

}  // namespace corrections
