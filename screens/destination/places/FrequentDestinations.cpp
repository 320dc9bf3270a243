/*
 * Keeps the frequent-destination names and their ids in step, two parallel arrays in the settings
 * that share the slot number. Rename and Remove both start from Find, and Rename stores through
 * SetEntry so that the check for duplicates applies to it too.
 */
#include "screens/destination/places/FrequentDestinations.h"

#include "app/settings/GameSettings.h"
#include "foundation/text/Collation.h"
#include "screens/destination/selector/LocationSelectorRecord.h"

namespace {
constexpr int32_t KFirstIdWord = 39602;
}  // namespace

int32_t TFrequentDestinations::Find(const Tdes& aName) const {
    // An empty name would find a free slot.
    return aName.Length() > 0 ? FindFrequentDestination(iSettings, aName) : -1;
}

const Tdes& TFrequentDestinations::Name(int32_t aSlot) const { return FrequentDestinationAt(iSettings, aSlot); }

int32_t TFrequentDestinations::Id(int32_t aSlot) const { return iSettings.GetFrequentDestinationId(aSlot); }

int32_t TFrequentDestinations::SetEntry(int32_t aSlot, const Tdes& aName, int32_t aId) {
    if (aSlot < 0 || aSlot >= KSlots) return 0;
    Tdes& name = iSettings.iFrequentNames[aSlot];
    Tbuf<256> cut(aName);
    // The name is cut before the check for duplicates, so two long names that differ only beyond
    // the cut count as the same.
    if (cut.Length() > name.MaxLength()) cut.SetLength(name.MaxLength());
    if (cut.Length() > 0) {
        // The slot itself is skipped, which lets a rename change only the case. An empty name
        // skips the check, as several slots may be free.
        for (int32_t i = 0; i < KSlots; ++i)
            if (i != aSlot && CompareCaseless(iSettings.iFrequentNames[i], cut) == 0) return 0;
    }
    name.Copy(cut);
    iSettings[KFirstIdWord + aSlot] = aId;
    return 1;
}

int32_t TFrequentDestinations::Rename(const Tdes& aOld, const Tdes& aNew) {
    const int32_t slot = Find(aOld);
    if (slot < 0) return 0;
    return SetEntry(slot, aNew, Id(slot));
}

int32_t TFrequentDestinations::Remove(const Tdes& aName) {
    const int32_t slot = Find(aName);
    if (slot < 0) return 0;
    // Name and id move together. Removing slot 6 copies 7 to 6 and 8 to 7, then frees 8.
    for (int32_t i = slot; i + 1 < KSlots; ++i) {
        iSettings.iFrequentNames[i].Copy(iSettings.iFrequentNames[i + 1]);
        iSettings[KFirstIdWord + i] = iSettings[KFirstIdWord + i + 1];
    }
    iSettings.iFrequentNames[KSlots - 1].SetLength(0);
    iSettings[KFirstIdWord + KSlots - 1] = -1;
    return 1;
}
