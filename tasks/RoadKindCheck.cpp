/*
 * Tests the places of a plan against one road kind at a time and prepares the settings words that
 * steer avoidance. The kind indexes one table of settings words and warning texts, which Words
 * hands out and ResetFerryAndUnpaved reads. No state is kept between calls: everything read or
 * written belongs to the environment passed in.
 */
#include "tasks/RoadKindCheck.h"

#include "DataCore/Database/Data.h"
#include "DataCore/Database/streets/Location.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/sound/SoundManager.h"

namespace roadkinds {

namespace {

constexpr int32_t KWordSoundOn = 371;
constexpr int32_t KWordCongestionTone = 355;
constexpr int32_t KSoundCongestion = 49;
// A point on a line of this road class or above is off the roads (a ferry).
constexpr int32_t KFirstNonRoadClass = 9;

// Indexed by ERoadKind, so the rows must keep that enum's order, and the three warnings keep the
// order of EPosition.
const TRoadKindWords KWords[EKindCount] = {
    {769, 770, 771, {1292, 1290, 1291}},  // StrWarnToll...: departure, destination, waypoint
    {775, 776, 773, {1305, 1303, 1304}},  // StrWarnHOV...
    {777, 778, 779, {1320, 1318, 1319}},  // StrWarnFerry...
    {781, 782, 783, {1296, 1294, 1295}},  // StrWarnUnpaved...
};

}  // namespace

// An index outside the table, such as -1 or 4, yields the toll row, so the reference is valid for
// any argument.
const TRoadKindWords& Words(int32_t aKind) { return KWords[aKind < 0 || aKind >= EKindCount ? 0 : aKind]; }

int32_t Gate(CGameEnvironment& aEnvironment, int32_t aKind) {
    switch (aKind) {
        case EToll: return aEnvironment.CheckRouteRoadKind1() ? 1 : 0;
        case EHov: return aEnvironment.CheckRouteRoadKind2() ? 1 : 0;
        case EFerry: return aEnvironment.CheckRouteRoadKind3() ? 1 : 0;
        case EUnpaved: return aEnvironment.CheckRouteRoadKind4() ? 1 : 0;
        default: return 0;
    }
}

int32_t IsOnRoadKind(CGameEnvironment& aEnvironment, int32_t aKind, const TLocation& aPlace, int32_t aPosition) {
    if (aPlace.iKind == ELocationEmpty) return 0;
    // A ferry is told by the line class alone, so this comes before the map is fetched and works
    // without one. Only the low four bits count: 0x19 gives 9 and is a ferry, 0x18 gives 8 and is
    // not.
    if (aKind == EFerry) return aPlace.IsOnLine() && (aPlace.iLine.iClass & 0xF) >= KFirstNonRoadClass ? 1 : 0;
    CData* map = aEnvironment.GetMapData();
    if (!map) return 0;
    int32_t hit = 0;
    switch (aKind) {
        case EToll: hit = map->LocationHasLineFlag4(aPlace, 0, aPosition); break;
        case EHov: hit = map->LocationHasLineFlag1024(aPlace, 0, aPosition); break;
        case EUnpaved: hit = map->LocationHasLineFlag128(aPlace, 0, aPosition); break;
        default: break;
    }
    return hit > 0 ? 1 : 0;  // a map that cannot answer finds nothing
}

void ResetFerryAndUnpaved(CGameEnvironment& aEnvironment) {
    for (int32_t kind : {EFerry, EUnpaved}) {
        const TRoadKindWords& w = KWords[kind];
        int32_t value = aEnvironment.SettingsWord(w.iAvoid) ? 1 : 0;
        // Asking wins over avoiding: with both words set the value goes from 1 to 2.
        if (aEnvironment.SettingsWord(w.iAsk)) value = 2;
        if (CGameSettings* settings = aEnvironment.GetSettings()) (*settings)[w.iEffective] = value;
    }
}

int32_t PlayAvoidanceWarning(CGameEnvironment& aEnvironment) {
    if (!aEnvironment.SettingsWord(KWordSoundOn) || !aEnvironment.SettingsWord(KWordCongestionTone)) return 0;
    if (Audio::ISoundPromptPlayer* player = aEnvironment.GetSoundPlayer())
        player->PlayPrompts(KSoundCongestion, 0, 0, 0, 0);
    return 1;
}

}  // namespace roadkinds
