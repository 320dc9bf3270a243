/*
 * Lets the location lists check their entries through the environment, and saves and reads them as
 * separate files. One process-wide checks object forwards to the attached environment, which must
 * be detached before its map objects go. Saving and reading walk the same three lists in the same
 * order, with the itinerary handled apart because its path comes from the file manager and not
 * from aFolder.
 */
#include "app/LocationListFiles.h"

#include <cstdio>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/files/FileManager.h"
#include "foundation/active/Errors.h"
#include "foundation/files/FileHelpers.h"
#include "search/Itinerary.h"
#include "search/LocationLists.h"

namespace {

constexpr int32_t KItineraryFile = 14;  // "temporary.iti"

class CEnvironmentLocationChecks final : public MLocationChecks {
public:
    // With no environment attached the answer is false and the entries are left untouched.
    bool HasValidLocation(TLocation* aLocations, int32_t& aCount) override {
        return iEnvironment && iEnvironment->HasValidLocation(aLocations, aCount);
    }
    int32_t DropInvalidLocations(TLocation* aLocations, int32_t& aCount) override {
        return iEnvironment ? iEnvironment->DropInvalidLocations(aLocations, aCount) : 0;
    }
    CGameEnvironment* iEnvironment = nullptr;
};

CEnvironmentLocationChecks& Checks() {
    static CEnvironmentLocationChecks checks;
    return checks;
}

CLocationList* const* Lists(CGameSettings& aSettings) {
    // The array is shared and refilled on each call, so an earlier result points at the lists of
    // the settings passed last.
    static CLocationList* lists[3];
    lists[0] = &aSettings.iFavourites;
    lists[1] = &aSettings.iRecentDestinations;
    lists[2] = &aSettings.iRecentAddresses;
    return lists;
}

void ListPath(const Tdes& aFolder, const CLocationList& aList, Tdes& aOut) {
    // The file name is appended directly, so aFolder must already end in a separator.
    aOut.Copy(aFolder);
    aOut.Append(Tptr(CLocationList::FileName(aList.Kind())));
}

}  // namespace

void AttachLocationChecks(CGameEnvironment& aEnvironment) {
    Checks().iEnvironment = &aEnvironment;
    SetLocationChecks(&Checks());
}

void DetachLocationChecks(CGameEnvironment& aEnvironment) {
    // Only the attached environment can detach, so a late call from another one does not cut off
    // its successor.
    if (Checks().iEnvironment != &aEnvironment) return;
    Checks().iEnvironment = nullptr;
    SetLocationChecks(nullptr);
}

void SaveLocationListFiles(CGameSettings& aSettings, const Tdes& aFolder, bool aItinerary) {
    // An empty folder also skips the itinerary here, whereas reading still loads it.
    if (aFolder.Length() == 0) return;
    CLocationList* const* lists = Lists(aSettings);
    for (int32_t i = 0; i < 3; ++i) {
        Tbuf<600> path;
        ListPath(aFolder, *lists[i], path);
        if (const int32_t error = lists[i]->Save(path); error != 0)
            std::fprintf(stderr, "The list file %s cannot be written (%d).\n", CLocationList::FileName(lists[i]->Kind()),
                         error);
    }
    if (aItinerary) {
        const Tbuf<600> path(CFileManager::GetFilePath(KItineraryFile));
        if (path.Length() > 0 && aSettings.iItinerary.Save(path) != 0)
            std::fprintf(stderr, "The itinerary file cannot be written.\n");
    }
}

void ReadLocationListFiles(CGameSettings& aSettings, const Tdes& aFolder, bool aLists, bool aItinerary,
                           CGameEnvironment& aEnvironment) {
    CLocationList* const* lists = Lists(aSettings);
    for (int32_t i = 0; aLists && aFolder.Length() > 0 && i < 3; ++i) {
        Tbuf<600> path;
        ListPath(aFolder, *lists[i], path);
        // A damaged file is refused and kept aside; the list keeps what the
        // per-map settings gave it.
        if (lists[i]->Read(path) == KErrGeneral) {
            // Only KErrGeneral counts as damage; any other result passes without a message and
            // leaves the file in place.
            std::fprintf(stderr, "The list file %s is damaged and was not read.\n",
                         CLocationList::FileName(lists[i]->Kind()));
            Tbuf<610> kept(path);
            kept.Append(Tptr(".damaged"));
            // An older kept copy is removed first to free the name, so just the latest damaged
            // file remains.
            FileDelete(kept);
            FileMove(path, kept);
        }
    }
    if (aItinerary) {
        const Tbuf<600> path(CFileManager::GetFilePath(KItineraryFile));
        // The stops are marked only after a successful load and with a map open, as the marking
        // needs the map's data.
        if (path.Length() > 0 && aSettings.iItinerary.Load(path) == 0 && aEnvironment.GetMapData())
            aSettings.iItinerary.MarkUnplaceableStops(*aEnvironment.GetMapData());
    }
}
