// The point-of-interest categories of the open map (at most 338): those of
// the map's database and the user's own (ids of 20,000 and above, one per
// user point file), each with its on/off switch, its links (a parent
// switches its children), its warning and, for petrol stations, its fuel
// prices. Reading a category's points goes through the point sets
// (PoiSets.h), to which the table is linked once they are loaded.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/active/Base.h"
#include "foundation/text/Tdes.h"
#include "poi/PoiWarnings.h"

class CPoiSets;
class CPoiFuelPrices;
class CFuelPriceStore;
class TPoiScanState;

constexpr int32_t KPoiFirstUserCategory = 20000;
constexpr int32_t KPoiOwnName = 540;          // name text id: the category's own name
constexpr int32_t KPoiDefaultWarning = 2500;  // metres
constexpr int32_t KPoiSharedDefaultWarning = 5000;
constexpr int32_t KPoiDefaultWarningValue = 15;

// One category: what the screens, the settings and the warner read.
struct TPoiCategory {
    int32_t iId = 0;
    Tbuf<128> iName;                 // UTF-8 converted to the system's text
    int32_t iNameText = KPoiOwnName;  // language string number; 540 = iName
    int32_t iParent = -1;            // the linked parent's id, -1 none
    int32_t iHasChildren = 0;        // link flag: categories are linked to it
    int32_t iLinked = 0;             // link flag: it is linked to a parent
    uint32_t iFlags = 0;             // KPoiCategory* of PoiDatabase.h
    int32_t iEnabled = 1;
    int32_t iExcluded = 0;           // left out of the category lists
    int32_t iColour = -1;            // the user's colour, -1 none
    int32_t iResourceIcon = -1;      // icon of the main pack, -1: from its file
    int32_t iDisplayLevel = 0;
    int32_t iSet = -1;               // the set that holds its points
    int32_t iSetCategory = -1;       // its category in that set
    // Its warning.
    int32_t iWarnOn = 0;
    int32_t iWarnDistance = 0;       // metres, 0 the default
    int32_t iWarnValue = KPoiDefaultWarningValue;
    int32_t iWarnSound = 0;
    int32_t iWarnKind = 2;
    Tbuf<132> iWarnText;
    int32_t iWarnFlag = 1;           // the flag word stored with the warning
    int32_t iSoundObject = 0;        // what a kind-2 warning hands the category's sound
    int32_t iRouteMode = 0;
    int32_t iNoFollowUp = 0;
    int32_t iRoadBoundValue = 0;
    CFuelPriceStore* iFuel = nullptr;  // owned; null without fuel prices
    int32_t iWatched = 0;            // the warner's flag: the entry's last word
};

// A category's warning distance in metres (in yards with aYards): its own,
// else 5,000 m for a category with a shared warning, else 2,500 m.
int32_t PoiWarningDistance(const TPoiCategory& aCategory, int32_t aYards);
// 1 when the category's warning differs from the default, and so is worth
// storing: without a shared warning, when a distance is set; with one,
// unless it has kind 2, sound aDefaultSound, 5,000 m, value 15, no text
// and warning flag 1.
int32_t PoiCategoryWarningDiffers(const TPoiCategory& aCategory, int32_t aDefaultSound);

class CPoiCategories : public CBase, public MPoiWarningSource {
public:
    static constexpr int32_t KMaxCategories = 338;
    using TChangeCallback = void (*)(void* aContext);

    CPoiCategories(TChangeCallback aCallback = nullptr, void* aContext = nullptr);
    ~CPoiCategories() override;

    // The categories of the sets (the map's in file order, then the user's);
    // switches, warnings and watched flags of categories that stay are kept.
    // aFolder: the map folder, where the fuel-price files lie. Tells the
    // change callback. 0, or -4.
    int32_t LoadForArea(CPoiSets& aSets, const Tdes& aFolder);
    void ReleaseCaches() {}
    void Unload();  // no category; the sets are no longer linked
    CPoiSets* Sets() { return iSets; }

    int32_t Count() const { return int32_t(iEntries.size()); }
    TPoiCategory& Entry(int32_t aIndex) { return iEntries[size_t(aIndex)]; }
    const TPoiCategory& Entry(int32_t aIndex) const { return iEntries[size_t(aIndex)]; }
    bool Valid(int32_t aIndex) const { return aIndex >= 0 && aIndex < Count(); }

    int32_t GetId(int32_t aIndex) const { return Valid(aIndex) ? Entry(aIndex).iId : -1; }
    int32_t FindById(int32_t aId) const;
    bool Contains(int32_t aId) const { return FindById(aId) >= 0; }
    // The first category of that name (ignoring case), -1 none.
    int32_t FindByName(const Tdes& aName) const;
    // The category whose fuel prices are of fuel type aKey, -1 none.
    int32_t FindByFuelKey(int32_t aKey) const;
    const Tdes& GetName(int32_t aIndex) const;
    int32_t GetNameTextId(int32_t aIndex) const { return Valid(aIndex) ? Entry(aIndex).iNameText : KPoiOwnName; }
    bool IsUserCategory(int32_t aIndex) const { return GetId(aIndex) >= KPoiFirstUserCategory; }
    int32_t IsEnabled(int32_t aIndex) const { return Valid(aIndex) && Entry(aIndex).iEnabled ? 1 : 0; }
    // Switches the category and every category linked to it (children,
    // their children) on or off; tells the change callback.
    void SetEnabled(int32_t aIndex, int32_t aOn);
    int32_t GetDisplayFlag(int32_t aIndex) const;  // 1 for a safety-camera category
    int32_t HasFuelPrices(int32_t aIndex) const;
    CPoiFuelPrices* GetFuelPrices(int32_t aIndex);
    CFuelPriceStore* FuelPriceStore(int32_t aIndex) { return Valid(aIndex) ? Entry(aIndex).iFuel : nullptr; }
    int32_t IsFuelPriceCategoryId(int32_t aId) const { return HasFuelPrices(FindById(aId)); }
    // The linked parent's id, -1 none; the display group: the parent's id
    // or the category's own.
    int32_t GetGroupId(int32_t aIndex) const { return Valid(aIndex) ? Entry(aIndex).iParent : -1; }
    int32_t GetDisplayGroup(int32_t aIndex) const;
    int32_t SharesWarning(int32_t aIndex) const;

    // The warning: on, distance (in yards with aYards: stored as
    // (distance + 5) x 9144 / 10000 metres), value, sound, warning flag,
    // kind and text. A negative index does nothing.
    void SetWarning(int32_t aIndex, int32_t aOn, int32_t aDistance, int32_t aYards, int32_t aValue, int32_t aSound,
                    int32_t aFlag, int32_t aKind, const Tdes& aText);
    void SwitchWarningOff(int32_t aIndex);

    // One step of reading category aIndex's points to aState's visitor:
    // above 0 while more follows, 0 at the end (or when the visitor
    // stopped), negative when a record cannot be read (the state is cleared).
    int32_t ReadStep(TPoiScanState& aState, int32_t aIndex, int32_t aStep = 1, int32_t aFlags = 0);

    // MPoiWarningSource
    int32_t WarningCategoryCount() override { return Count(); }
    bool GetWarning(int32_t aIndex, TPoiWarning& aOut) override;
    void SetWatched(int32_t aIndex, int32_t aFlag) override;
    int32_t WarningsSuspended() override { return iSuspended; }
    int32_t PointsNear(int32_t aIndex, const TPoint& aCentre, int32_t aRadius, TPoiWarningPoint* aOut,
                       int32_t aMax) override;
    void SetWarningsSuspended(int32_t aOn) { iSuspended = aOn; }

private:
    void Changed();
    void FreeEntries();
    std::vector<TPoiCategory> iEntries;
    CPoiSets* iSets = nullptr;
    TChangeCallback iCallback;
    void* iContext;
    int32_t iSuspended = 0;
};
