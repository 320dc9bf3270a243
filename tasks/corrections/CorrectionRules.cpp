#include "tasks/corrections/CorrectionRules.h"

namespace corrections {

void CleanStreetName(const Tdes& aTyped, Tdes& aOut) {
    aOut.SetLength(0);
    const int32_t n = aTyped.Length();
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t c = aTyped.CharAt(i);
        if (c == ' ' && i + 2 < n && aTyped.CharAt(i + 1) == '-' && aTyped.CharAt(i + 2) == ' ') {
            aOut.AppendChar('-');
            i += 2;
            continue;
        }
        if (c == ',' || c == '(' || c == ')') continue;
        aOut.AppendChar(c);
    }
}

int32_t OfferedSpeed(int32_t aUserUnits) { return aUserUnits <= 0 ? 0 : (aUserUnits + 2) / 5 * 5; }

int32_t KilometresToUserUnits(int32_t aKmh, int32_t aImperial) {
    if (!aImperial) return aKmh;
    // Rounded up: a limit shown never reads below the one stored.
    return int32_t((int64_t(aKmh) * 1000 + 1608) / 1609);
}

int32_t StoredSpeed(int32_t aTyped, int32_t aImperial) {
    int32_t kmh = aTyped;
    if (aImperial) kmh = int32_t((int64_t(aTyped) * 1609 + 500) / 1000);
    return (kmh + 2) / 5 * 5;
}

int32_t StoreFlags(int32_t aTemporary, int32_t aVehicleAnswer) {
    int32_t flags = aTemporary ? KFlagTemporary : 0;
    if (aVehicleAnswer == KVehicleCar) flags |= KFlagCars;
    else if (aVehicleAnswer == KVehicleTruck) flags |= KFlagTrucks;
    return flags;
}

int32_t VehicleAnswer(int32_t aVehicleClass) {
    if (aVehicleClass == 1 || aVehicleClass == 2) return KVehicleCar;
    if (aVehicleClass == 3) return KVehicleTruck;
    return KVehicleNone;
}

}  // namespace corrections
