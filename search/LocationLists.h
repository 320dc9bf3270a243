// The user's stored places: favourites (48), recent destinations (24) and
// recent addresses (32), each a fixed list held inside the settings (a
// loaded flag, the count and the locations), with the duplicate rules that
// the screens rely on. A list is checked against the open map when it is
// first used after a load ("loaded"); the checks are the environment's,
// reached through MLocationChecks.
//
// Each list is also kept in a file of its own (docs/formats/location-lists.md)
// beside the per-map settings, so that a damaged file loses only its own
// list.
#pragma once
#include <cstdint>

#include "DataCore/Database/streets/Location.h"
#include "foundation/text/Tdes.h"

enum ELocationListKind : int32_t {
    ELocationListFavourites = 1,
    ELocationListRecentDestinations = 2,
    ELocationListRecentAddresses = 3,
};

// What the lists ask of the application: the map checks of stored
// locations, and the refresh of a list screen that shows one.
class MLocationChecks {
public:
    virtual ~MLocationChecks() = default;
    // True when a location of the list is valid on the open map; entries
    // found invalid on the way are dropped.
    virtual bool HasValidLocation(TLocation* aLocations, int32_t& aCount) = 0;
    // Drops every entry that is not valid on the open map: 1 when checked,
    // 0 when there is no map to check against.
    virtual int32_t DropInvalidLocations(TLocation* aLocations, int32_t& aCount) = 0;
    virtual void LocationListChanged(ELocationListKind /*aList*/) {}
};

// The application's checks, process-wide (null: none, the lists are used
// as they are).
void SetLocationChecks(MLocationChecks* aChecks);
MLocationChecks* LocationChecks();

class CLocationList {
public:
    static constexpr int32_t KMaxCapacity = 48;

    CLocationList(ELocationListKind aKind, int32_t aCapacity);
    virtual ~CLocationList() = default;
    CLocationList(const CLocationList&) = delete;
    CLocationList& operator=(const CLocationList&) = delete;

    // Every entry empty (kind 15), count 0, not loaded.
    void Reset();
    // Drops the cached map check of every entry (checked again on next use).
    void ForgetChecks();
    // Entries, after the list's check against the map when it is not loaded.
    int32_t Count();
    // The entry, null out of range.
    TLocation* Get(int32_t aIndex);
    // Removes one entry; the later ones move up. 0, -1 out of range.
    int32_t Remove(int32_t aIndex);
    // Every entry emptied.
    void Clear();
    // The check against the map that Count runs: 1 done, 0 no map.
    int32_t Load();

    // The list's own file: 0, or a negative code. Writing replaces the file
    // only once the new one is complete.
    int32_t Save(const Tdes& aPath);
    // 0 with the list read (not loaded yet: it is checked on first use), -1
    // when there is no file, -9000 when the file is damaged or holds another
    // list (the list then stays as it was).
    int32_t Read(const Tdes& aPath);
    // The file name of each list ("favourites.dat" ...).
    static const char* FileName(ELocationListKind aKind);

    ELocationListKind Kind() const { return iKind; }

    int32_t iLoaded = 0;
    int32_t iCount = 0;
    int32_t iCapacity;
    TLocation iItems[KMaxCapacity];

protected:
    // Puts aLocation first, the others moving down; the last one drops when
    // the list is full.
    void InsertFirst(const TLocation& aLocation);
    void Changed();

private:
    ELocationListKind iKind;
};

class CFavourites : public CLocationList {
public:
    static constexpr int32_t KCapacity = 48;
    CFavourites() : CLocationList(ELocationListFavourites, KCapacity) {}
    // The favourite with the same title (ignoring case and accents), -1.
    int32_t Find(const TLocation& aLocation);
    // Appends the location: its index, or -1 when the list is full, the
    // location is empty, or a favourite of that title exists and aReplace
    // is not set (with aReplace that one is removed first).
    int32_t Add(const TLocation& aLocation, int32_t aReplace);
};

class CRecentDestinations : public CLocationList {
public:
    static constexpr int32_t KCapacity = 24;
    CRecentDestinations() : CLocationList(ELocationListRecentDestinations, KCapacity) {}
    // Puts the location first: entries of its title that are of origin 3 or
    // were entered at the same point go; when the new one is of origin 4, the
    // entries of origin 4 become origin 5; at 24 entries the oldest drops.
    void RemoveMatching(const TLocation& aLocation);
    void Add(const TLocation& aLocation) { RemoveMatching(aLocation); }
    // The entry equal to the location (same place and title): removed, or
    // renamed. 1 when found, 0 not.
    int32_t RemoveLocation(const TLocation& aLocation);
    int32_t RenameLocation(const TLocation& aLocation, const Tdes& aName);
    // Exchanges the first two entries when there are at least two.
    void SwapFirstTwo();
    // The last destination is stored (the first entry is not empty).
    bool HasLastDestination();

private:
    int32_t FindEqual(const TLocation& aLocation);
};

class CRecentAddresses : public CLocationList {
public:
    static constexpr int32_t KCapacity = 32;
    CRecentAddresses() : CLocationList(ELocationListRecentAddresses, KCapacity) {}
    // Puts a city or an address first, replacing an entry of the same city
    // and nodes; at 32 entries the oldest drops. 0, -1 for an empty location.
    int32_t Add(const TLocation& aLocation);
    // Removes the entry of the same city and nodes: 1, or 0 when none.
    int32_t Remove(const TLocation& aLocation);
    using CLocationList::Remove;
    // The number of different city numbers among the entries.
    int32_t CountCities();

private:
    int32_t FindSame(const TLocation& aLocation);
};
