/*
 * Turns the map's region and the chosen car or truck profile into penalty, turn and speed tables,
 * then hands them on in two directions. An Apply call fills the tables inside CRouteSettings, and
 * WriteMapTables then copies the speed part into the map graph's line speed settings, so Apply has
 * to come first. FillSearchSettings copies the penalties, turns, avoid flags and speeds into the
 * record for the search. Without a map the region counts as 0 and nothing is written outward.
 */
#include "routing/route/RouteSettings.h"

#include <cstring>

#include "DataCore/Database/records/LineSpeeds.h"
#include "DataCore/Database/views/RouteMap.h"

namespace {

// Class-speed percentages (road classes 0..8) of the car by region.
const uint8_t* CarClassTable(int32_t aRegion) {
    static const uint8_t KNorthAmerica[9] = {100, 90, 85, 80, 85, 80, 85, 100, 100};
    static const uint8_t KSouthAmerica[9] = {100, 95, 90, 80, 85, 80, 85, 60, 40};
    static const uint8_t KAustralia[9] = {100, 95, 90, 80, 85, 80, 85, 70, 60};
    static const uint8_t KNewZealand[9] = {100, 98, 95, 80, 85, 80, 90, 70, 50};
    static const uint8_t KSouthEastAsia[9] = {100, 95, 90, 80, 85, 80, 85, 80, 50};
    static const uint8_t KOthers[9] = {100, 95, 90, 80, 85, 80, 85, 60, 50};
    switch (aRegion) {
    case 2: case 3: case 4: return KNorthAmerica;
    case 5: return KSouthAmerica;
    case 6: return KAustralia;
    case 7: return KNewZealand;
    case 8: return KSouthEastAsia;
    // Regions without a case of their own land here, including 0, which Region returns when no map
    // is attached.
    default: return KOthers;
    }
}

const uint8_t KSecondTable[7] = {95, 93, 90, 80, 85, 80, 85};

} // namespace

void CRouteSettingsMode::Apply(int32_t aRegion) {
    CRouteSettings& s = iOwner;
    std::memcpy(s.iSecondPercent, KSecondTable, 7);
    int32_t* p = s.iPenalty;
    p[0] = 600, p[1] = 3, p[2] = 5, p[3] = 36, p[4] = 60;
    // Regions 0, 1, 9 and 11 end with 24 and 12, region 2 with 36 and 12, and the others keep 36
    // and 60.
    if (aRegion == 0 || aRegion == 1 || aRegion == 9 || aRegion == 11) p[3] = 24, p[4] = 12;
    else if (aRegion == 2) p[3] = 36, p[4] = 12;
    std::memcpy(s.iClassPercent, CarClassTable(aRegion), 9);
    s.iOverallPercent = 100;
    // Entry 4 repeats p[3], so the region's choice must be made before this table is built.
    const uint8_t turns[8] = {0, 3, 5, 8, uint8_t(p[3]), 6, 4, 2};
    std::memcpy(s.iTurnTable, turns, 8);
}

void CRouteSettingsTruck::Apply(int32_t aRegion, bool aTables) {
    CRouteSettings& s = iOwner;
    if (aTables) std::memcpy(s.iSecondPercent, KSecondTable, 7);
    // The factors are set before they are used: iClassFactor in the loop below, iSpeedFactor later
    // in MaxSpeed when the map tables are written.
    iBase = 20, iSpeedFactor = 75, iClassFactor = 75;
    int32_t* p = s.iPenalty;
    p[0] = 600, p[1] = 3, p[2] = 25;
    if (aRegion == 0 || aRegion == 1) p[3] = 120, p[4] = 60;
    else p[3] = 180, p[4] = 300;
    if (aTables) {
        const uint8_t* car = CarClassTable(aRegion);
        s.iClassPercent[0] = car[0];
        // Class 0 keeps the car's value and the others are scaled, rounding down: 95 becomes 95 *
        // 75 / 100 = 71.
        for (int32_t c = 1; c < 9; ++c) s.iClassPercent[c] = uint8_t(car[c] * iClassFactor / 100);
        s.iOverallPercent = iSpeedFactor;
    }
    const uint8_t turns[8] = {0, 3, 5, 40, uint8_t(p[3]), 30, 6, 2};
    std::memcpy(s.iTurnTable, turns, 8);
}

CRouteSettings::CRouteSettings(MRouteMap* aMap) : iMap(aMap) {
    iCarProfile.SetMap(aMap);
    iTruckProfile.SetMap(aMap);
    SetUp();
}

void CRouteSettings::SetUp() {
    iFixedSpeeds[0] = 5, iFixedSpeeds[1] = 20, iFixedSpeeds[2] = 80;
    iRouteType = 0;
    iMinimiseDelaysMark = 0;
    for (int32_t& a : iAvoid) a = 0;
    iWords[0] = 1, iWords[2] = 1, iWords[3] = 0;
    // The truck mode is 0 after construction: the car's tables for the map's region.
    if (iMap) iCarProfile.Apply(Region());
    WriteMapTables();
}

int32_t CRouteSettings::Region() const { return iMap ? iMap->RegionOf(iMap->MapCentre()) : 0; }

void CRouteSettings::UseTruckProfile() {
    // The mode must be set before WriteMapTables, because MaxSpeed applies the truck factor and
    // cap only in truck mode.
    iTruckMode = 1;
    iTruckProfile.Apply(Region(), iMap != nullptr);
    WriteMapTables();
}

// Only the pointers change here. The new map receives its tables at the next SetProfile,
// UseTruckProfile or SetRouteType, and only the first two choose them again for its region.
void CRouteSettings::SetMap(MRouteMap* aMap) {
    iMap = aMap;
    iCarProfile.SetMap(aMap);
    iTruckProfile.SetMap(aMap);
}

// Falls back to car mode, so a truck needs UseTruckProfile after this call. Without a map the
// profile is kept and the tables stay as they were.
void CRouteSettings::SetProfile(const TRouteProfile& aProfile) {
    iProfile = aProfile;
    iTruckMode = 0;
    if (!iMap) return;
    iCarProfile.Apply(Region());
    WriteMapTables();
}

void CRouteSettings::SetRouteType(int32_t aType) {
    iRouteType = aType;
    WriteMapTables();
}

void CRouteSettings::SetAvoidWords(int32_t aWord771, int32_t aWord783, int32_t aWord773, int32_t aWord779) {
    iAvoid[0] = aWord771 == 1;
    iAvoid[1] = aWord783 == 1;
    iAvoid[2] = aWord773 == 1;
    iAvoid[3] = aWord779 == 1;
}

// The top speed the map's profile allows a car.
int32_t CRouteSettings::ProfileSpeed() const {
    if (!iMap) return 130;
    const CLineSpeedSettings& s = iMap->Graph().LineSpeedSettings();
    return s.iRegionMaximum ? s.iRegionMaximum : 130;
}

int32_t CRouteSettings::MaxSpeed() const {
    if (iRouteType >= 3 && iRouteType <= 5) return iFixedSpeeds[iRouteType - 3];
    int32_t v = ProfileSpeed();
    if (iTruckMode) {
        // With a profile speed of 130 the truck gets 130 * 75 / 100 = 97, and a cap of 80 in the
        // profile lowers that to 80. ProfileSpeed reads iRegionMaximum, not the iVehicleMaximum
        // written from this result, so repeated calls do not reduce the speed again.
        v = v * iTruckProfile.iSpeedFactor / 100;
        if (iProfile.iValues[0] != 0 && v > iProfile.iValues[0]) v = iProfile.iValues[0];
    }
    return v;
}

int32_t CRouteSettings::IsLowSpeedProfile() const {
    if (iRouteType == 2 || iRouteType == 3 || iRouteType == 4) return 1;
    if (!iMap) return 0;
    // Route type 5 is judged here by the maximum last written to the map: a fixed speed of 50
    // counts as low, 80 does not.
    return iMap->Graph().LineSpeedSettings().iVehicleMaximum < 66 ? 1 : 0;
}

void CRouteSettings::WriteMapTables() {
    if (!iMap) return;
    CLineSpeedSettings& s = iMap->Graph().LineSpeedSettings();
    const int32_t top = MaxSpeed();
    s.iVehicleMaximum = uint8_t(top > 255 ? 255 : top);
    // The map keeps its form-of-way table beside the class speeds; the second
    // table fills it, the overall percentage scales the scaled speeds.
    std::memcpy(s.iClassPercentages, iSecondPercent, 7);
    s.iScaledSpeedPercentage = uint8_t(iOverallPercent);
    // Only entries that are still 0 become 100; percentages already present in the map are kept.
    for (int32_t i = 0; i < 7; ++i)
        if (s.iLimitPercentages[i] == 0) s.iLimitPercentages[i] = 100;
}

void CRouteSettings::FillSearchSettings(TRouteSearchSettings& aOut) const {
    aOut.iRouteType = iRouteType;
    aOut.iTruckMode = iTruckMode;
    aOut.iTruckSpeedFactor = iTruckProfile.iSpeedFactor;
    aOut.iAvoidUnpaved = iAvoid[0];
    aOut.iAvoidToll = iAvoid[1];
    aOut.iCarPool = iAvoid[2];
    aOut.iAvoidFerry = iAvoid[3];
    for (int32_t i = 0; i < 5; ++i) aOut.iPenalty[i] = iPenalty[i];
    for (int32_t i = 0; i < 3; ++i) aOut.iFixedSpeeds[i] = iFixedSpeeds[i];
    for (int32_t i = 0; i < 8; ++i) aOut.iTurnWeights[i] = iTurnTable[i];
    // This is the speed before the truck factor, which travels separately in iTruckSpeedFactor.
    aOut.iProfileMaxSpeed = ProfileSpeed();
}
