// CRouteSettings: the route-planning parameters of the environment (route
// type, the avoid flags of four road kinds, the fixed speeds of the walking,
// cycling and fixed-speed modes, the search's penalties and turn table) and
// the two cost profiles, car and truck, that write per-class speed
// percentages into the map's speed profile. One object lives in the
// environment and is re-attached to each loaded map.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "routing/search/RouteSearchSettings.h"

class MRouteMap;
class CLineSpeedSettings;
class CRouteSettings;

// The route-profile record the status screen shares (20 bytes).
struct TRouteProfile {
    int32_t iKind = 0;  // 0..9
    int32_t iFlag = 0;
    int32_t iValue = 0;
    uint16_t iValues[4] = {};  // iValues[0]: the truck's top speed (km/h), 0 none

    void Clear() { *this = TRouteProfile(); }
    TRouteProfile& Cleared() {
        Clear();
        return *this;
    }
    void SetKind(int32_t aKind) {
        iKind = aKind;
        if (iFlag == 0 && aKind >= 0) iFlag = 1;
    }
    bool IsKind1Or7() const { return iKind == 1 || iKind == 7; }
    bool IsKind2Or3OrAbove6() const { return iKind == 2 || iKind == 3 || iKind > 6; }
    bool IsKind2Or8() const { return iKind == 2 || iKind == 8; }
    bool IsKind3OrAbove7() const { return iKind == 3 || iKind > 7; }
    bool IsKind3Or9() const { return iKind == 3 || iKind == 9; }
};

// The status screen's progress record.
struct TStatusProgress {
    int32_t iPercent = 0;
    int32_t iValueA = 0;
    int32_t iValueB = 0;
    void Set(int32_t aPercent, int32_t aA, int32_t aB) {
        iPercent = aPercent < 0 ? 0 : (aPercent > 100 ? 100 : aPercent);
        iValueA = aA;
        iValueB = aB;
    }
};

class CRouteSettingsMode {
public:
    explicit CRouteSettingsMode(CRouteSettings& aOwner) : iOwner(aOwner) {}
    virtual ~CRouteSettingsMode() = default;
    void SetMap(MRouteMap* aMap) { iMap = aMap; }
    // Writes the car's tables for the map's region into the settings and the map.
    void Apply(int32_t aRegion);

protected:
    CRouteSettings& iOwner;
    MRouteMap* iMap = nullptr;
};

class CRouteSettingsTruck : public CRouteSettingsMode {
public:
    explicit CRouteSettingsTruck(CRouteSettings& aOwner) : CRouteSettingsMode(aOwner) {}
    // The truck's penalties and turn table; with aTables also the class
    // percentages (the car's scaled by the class factor) and the second table.
    void Apply(int32_t aRegion, bool aTables);

    uint8_t iBase = 20;
    uint8_t iSpeedFactor = 90;  // percent
    uint8_t iClassFactor = 90;  // percent
};

class CRouteSettings : public CBase {
public:
    static constexpr int32_t KRoadKinds = 4;

    explicit CRouteSettings(MRouteMap* aMap = nullptr);
    ~CRouteSettings() override = default;

    void SetMap(MRouteMap* aMap);
    void SetProfile(const TRouteProfile& aProfile);
    void SetRouteType(int32_t aType);
    // Fixed speed of travel mode 5 from its settings word (5..255, else 80).
    void SetFixedModeSpeed(int32_t aWord) { iFixedSpeeds[2] = uint8_t(aWord >= 5 && aWord <= 255 ? aWord : 80); }
    // The avoid flags from the four settings words (each 1 = avoid).
    void SetAvoidWords(int32_t aWord771, int32_t aWord783, int32_t aWord773, int32_t aWord779);
    // The truck profile: truck mode set, its penalties, turns and class tables.
    void UseTruckProfile();

    int32_t IsLowSpeedProfile() const;
    int32_t MaxSpeed() const;
    // The holder the route search reads, filled from these settings.
    void FillSearchSettings(TRouteSearchSettings& aOut) const;

    MRouteMap* Map() const { return iMap; }
    int32_t RouteType() const { return iRouteType; }
    int32_t TruckMode() const { return iTruckMode; }
    int32_t Penalty(int32_t aIndex) const { return iPenalty[aIndex]; }  // P1..P5 at 0..4
    const uint8_t* TurnTable() const { return iTurnTable; }
    const uint8_t* ClassPercentages() const { return iClassPercent; }   // road classes 0..8
    const uint8_t* SecondPercentages() const { return iSecondPercent; } // road classes 0..6
    int32_t OverallPercentage() const { return iOverallPercent; }
    uint8_t FixedSpeed(int32_t aMode) const { return iFixedSpeeds[aMode - 3]; }
    // Road kinds 1..4 (unpaved, car-pool lanes, toll roads, ferries); the
    // flags are kept in the order of their settings words 771, 783, 773, 779.
    int32_t AvoidFlag(int32_t aKind) const {
        static const int32_t KSlot[4] = {0, 2, 1, 3};
        return iAvoid[KSlot[aKind - 1]];
    }
    int32_t SlowRoadUse() const { return iSlowRoadUse; }
    void SetSlowRoadUse(int32_t aOn) { iSlowRoadUse = aOn; }
    const TRouteProfile& Profile() const { return iProfile; }
    CRouteSettingsTruck& Truck() { return iTruckProfile; }

    int32_t iLastPlanKind = 0;
    int32_t iMinimiseDelaysMark = 0;
    int32_t iWords[4] = {1, 0, 1, 0};

private:
    friend class CRouteSettingsMode;
    friend class CRouteSettingsTruck;
    void SetUp();
    int32_t Region() const;
    void WriteMaxSpeed();
    int32_t ProfileSpeed() const;
    void WriteMapTables();

    MRouteMap* iMap = nullptr;
    int32_t iTruckMode = 0;
    int32_t iRouteType = 0;
    TRouteProfile iProfile;
    CRouteSettingsMode iCarProfile{*this};
    CRouteSettingsTruck iTruckProfile{*this};
    int32_t iAvoid[KRoadKinds] = {};
    int32_t iPenalty[5] = {600, 3, 5, 24, 12};
    uint8_t iFixedSpeeds[3] = {5, 20, 80};
    uint8_t iTurnTable[8] = {0, 3, 5, 8, 24, 6, 4, 2};
    uint8_t iClassPercent[9] = {100, 95, 90, 80, 85, 80, 85, 60, 50};
    uint8_t iSecondPercent[7] = {95, 93, 90, 80, 85, 80, 85};
    int32_t iOverallPercent = 100;
    int32_t iSlowRoadUse = 1;
};
