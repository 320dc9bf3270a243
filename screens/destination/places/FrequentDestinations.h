// TFrequentDestinations: the nine frequent-destination slots the settings
// keep (a name and an id each, -1 a free slot), as the favourite screens
// keep them in step with the favourites: a favourite is a frequent
// destination when its title fills a slot, so a deleted favourite leaves
// its slot and a renamed one carries its slot to the new name.
#pragma once
#include <cstdint>

class CGameSettings;
class Tdes;

class TFrequentDestinations {
public:
    static constexpr int32_t KSlots = 9;

    explicit TFrequentDestinations(CGameSettings& aSettings) : iSettings(aSettings) {}

    // The first slot whose name equals aName ignoring case, -1 none (also
    // for an empty name).
    int32_t Find(const Tdes& aName) const;
    const Tdes& Name(int32_t aSlot) const;
    int32_t Id(int32_t aSlot) const;
    // 1 with the slot's name (cut to what a slot holds) and id stored; 0
    // for a slot outside 0 to 8 or a name (not empty) that fills another
    // slot already.
    int32_t SetEntry(int32_t aSlot, const Tdes& aName, int32_t aId);
    // The slot of aOld takes aNew, its id kept: 1, or 0 when aOld has no
    // slot or aNew fills another one.
    int32_t Rename(const Tdes& aOld, const Tdes& aNew);
    // The slot of aName is freed and the later ones move up, slot 8 freed:
    // 1, or 0 when aName has no slot.
    int32_t Remove(const Tdes& aName);

private:
    CGameSettings& iSettings;
};
