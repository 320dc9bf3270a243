/*
 * Builds the table of point-of-interest categories from the loaded point sets, answers questions
 * about its entries and reads their points. LoadForArea links the sets and so must run before
 * ReadStep or PointsNear can deliver a point; Unload undoes this. Indexes are positions in the
 * table and may shift with the next load, while ids survive it, which is how the user's settings
 * are carried over. The entries own their fuel-price stores through plain pointers, so the table
 * is emptied through FreeEntries.
 */
#include "poi/PoiCategories.h"

#include <algorithm>
#include <new>

#include "foundation/active/Errors.h"
#include "foundation/geometry/MapDistance.h"
#include "poi/FuelPrices.h"
#include "poi/PoiSets.h"

namespace {

constexpr int32_t KYardsPer10000Metres = 10936;  // 10,000 / 0.9144

// Visitor of PointsNear: keeps the nearest points within the radius.
class TNearVisitor : public CPOICallback {
public:
    TNearVisitor(const TPoint& aCentre, int32_t aRadius, int32_t aMax, CPoiSets& aSets)
        : iCentre(aCentre), iRadius(aRadius), iMax(aMax), iSets(aSets) {
        // The box lets SkipArea pass over parts of the file; OnPoi still measures the distance,
        // because the corners of the box lie outside the circle.
        BoundingBoxAround(iBox, aCentre, aRadius);
    }
    int32_t OnPoi(int32_t aCategory, int32_t aX, int32_t aY, const Tdes& aName, int32_t aValue,
                  int32_t aSecondValue) override {
        const int32_t distance = MapDistance(iCentre.x, iCentre.y, aX, aY);
        // Returning 1 drops this point and goes on with the scan; 0 would end it and lose nearer
        // points still to come.
        if (distance > iRadius) return 1;
        TPoiWarningPoint p;
        p.iPosition = TPoint(aX, aY);
        p.iCategoryIndex = aCategory;
        p.iDistance = distance;
        p.iClass = aSecondValue & 0xFF;
        if (uint32_t(aSecondValue) & KPoiInfoFuelPrice) p.iClass = 0;
        p.iPlace = uint32_t(aValue);
        p.iName.Copy(aName);
        // The cut must come before the deletion check, which is given the bare name in front of
        // '>'.
        CutName(p.iName);
        if (iSets.IsDeleted(iId, p.iPosition, p.iName)) return 1;
        iFound.push_back(p);
        return 1;
    }
    bool SkipArea(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom) override {
        return aLeft > iBox.right || aRight < iBox.left || aTop > iBox.bottom || aBottom < iBox.top;
    }
    int32_t CentreX() const override { return iCentre.x; }
    int32_t CentreY() const override { return iCentre.y; }
    static void CutName(Tdes& aName) {
        const int32_t at = aName.Locate('>');
        if (at >= 0) aName.SetLength(at);
    }
    // Points are gathered without limit during the scan and cut to iMax here, since the nearest
    // may be read last. The sort is stable, so points at equal distance stay in reading order.
    // aOut must have room for iMax entries.
    int32_t Take(TPoiWarningPoint* aOut) {
        std::stable_sort(iFound.begin(), iFound.end(),
                         [](const TPoiWarningPoint& a, const TPoiWarningPoint& b) { return a.iDistance < b.iDistance; });
        const int32_t n = std::min<int32_t>(iMax, int32_t(iFound.size()));
        for (int32_t i = 0; i < n; ++i) aOut[i] = iFound[size_t(i)];
        return n;
    }
    int32_t iId = 0;

private:
    TPoint iCentre;
    int32_t iRadius, iMax;
    CPoiSets& iSets;
    TRect iBox;
    std::vector<TPoiWarningPoint> iFound;
};

} // namespace

int32_t PoiWarningDistance(const TPoiCategory& aCategory, int32_t aYards) {
    int32_t metres = aCategory.iWarnDistance;
    if (metres <= 0) metres = (aCategory.iFlags & KPoiCategorySharedWarning) ? KPoiSharedDefaultWarning : KPoiDefaultWarning;
    if (!aYards) return metres;
    // Rounded to the nearest yard: 2500 m gives (2500 * 10936 + 5000) / 10000 = 2734. The product
    // is formed in 64 bits because 32 would overflow from about 196 km.
    return int32_t((int64_t(metres) * KYardsPer10000Metres + 5000) / 10000);
}

// Without a shared warning the distance alone decides; sound, kind, value and text are not looked
// at. With one, the fields are compared as stored, so a distance of 0 returns 1.
int32_t PoiCategoryWarningDiffers(const TPoiCategory& aCategory, int32_t aDefaultSound) {
    if (!(aCategory.iFlags & KPoiCategorySharedWarning)) return aCategory.iWarnDistance != 0 ? 1 : 0;
    const bool isDefault = aCategory.iWarnKind == 2 && aCategory.iWarnSound == aDefaultSound &&
                           aCategory.iWarnDistance == KPoiSharedDefaultWarning &&
                           aCategory.iWarnValue == KPoiDefaultWarningValue && aCategory.iWarnText.Length() == 0 &&
                           aCategory.iWarnFlag == 1;
    return isDefault ? 0 : 1;
}

CPoiCategories::CPoiCategories(TChangeCallback aCallback, void* aContext) : iCallback(aCallback), iContext(aContext) {}

CPoiCategories::~CPoiCategories() { FreeEntries(); }

// TPoiCategory has no destructor that frees iFuel, so clearing the vector alone would leak the
// stores. Pointers handed out by GetFuelPrices or FuelPriceStore end here.
void CPoiCategories::FreeEntries() {
    for (TPoiCategory& entry : iEntries) {
        delete entry.iFuel;
        entry.iFuel = nullptr;
    }
    iEntries.clear();
}

void CPoiCategories::Changed() {
    if (iCallback) iCallback(iContext);
}

// Works in passes: new entries are made and take over the settings of the old entry with the same
// id, the old fuel stores are freed, then the parent links are resolved. When memory runs out the
// table is left empty and the change callback is not called.
int32_t CPoiCategories::LoadForArea(CPoiSets& aSets, const Tdes& aFolder) {
    try {
        std::vector<TPoiCategory> old;
        old.swap(iEntries);
        iSets = &aSets;
        // Both loops test the limit, so loading stops at 338 entries and the categories of later
        // sets are left out.
        for (int32_t s = 0; s < aSets.SetCount() && int32_t(iEntries.size()) < KMaxCategories; ++s) {
            for (int32_t c = 0; c < aSets.SetCategoryCount(s) && int32_t(iEntries.size()) < KMaxCategories; ++c) {
                const TPoiCategoryRecord record = aSets.SetCategory(s, c);
                TPoiCategory entry;
                entry.iId = record.iId;
                entry.iParent = record.iParent;
                entry.iLinked = record.iParent >= 0 ? 1 : 0;
                entry.iFlags = record.iFlags;
                entry.iNameText = aSets.IsUserSet(s) ? KPoiOwnName : record.iNameText;
                entry.iDisplayLevel = record.iDisplayLevel;
                entry.iSet = s;
                entry.iSetCategory = c;
                const std::string name = aSets.SetCategoryName(s, c);
                Tptr view;
                entry.iName.CopyFromUtf8(view, name.c_str(), int32_t(name.size()));
                if (entry.iFlags & KPoiCategoryFuelPrices) {
                    Tbuf<512> path;
                    path.Copy(aFolder);
                    Tbuf<32> file;
                    file.Format("fuel%d.fpf", entry.iId);
                    path.Append(file);
                    entry.iFuel = new CFuelPriceStore(path);
                    // The result of Load is not needed here: GetFuelPrices and FindByFuelKey test
                    // whether the prices are open.
                    if (entry.iFuel) entry.iFuel->Load();
                }
                // What the user set stays with a category that stays.
                for (TPoiCategory& before : old) {
                    // Matched by id, since the position may have changed. An id new to the table
                    // keeps the defaults of TPoiCategory.
                    if (before.iId != entry.iId) continue;
                    entry.iEnabled = before.iEnabled;
                    entry.iExcluded = before.iExcluded;
                    entry.iColour = before.iColour;
                    entry.iWarnOn = before.iWarnOn;
                    entry.iWarnDistance = before.iWarnDistance;
                    entry.iWarnValue = before.iWarnValue;
                    entry.iWarnSound = before.iWarnSound;
                    entry.iWarnKind = before.iWarnKind;
                    entry.iWarnText.Copy(before.iWarnText);
                    entry.iWarnFlag = before.iWarnFlag;
                    entry.iSoundObject = before.iSoundObject;
                    entry.iRouteMode = before.iRouteMode;
                    entry.iNoFollowUp = before.iNoFollowUp;
                    entry.iWatched = before.iWatched;
                    break;
                }
                iEntries.push_back(std::move(entry));
            }
        }
        // iFuel is not among the fields taken over above, so no new entry points to a store freed
        // here.
        for (TPoiCategory& before : old) delete before.iFuel;
        // Links are resolved once the table is complete, because a child may be read before its
        // parent. A parent that is not in the table, for instance cut off by the limit, makes the
        // child a category of its own.
        for (TPoiCategory& entry : iEntries) {
            if (entry.iParent < 0) continue;
            const int32_t parent = FindById(entry.iParent);
            if (parent >= 0) iEntries[size_t(parent)].iHasChildren = 1;
            else entry.iParent = -1, entry.iLinked = 0;
        }
    } catch (const std::bad_alloc&) {
        FreeEntries();
        return KErrNoMemory;
    }
    Changed();
    return KErrNone;
}

void CPoiCategories::Unload() {
    FreeEntries();
    // Without sets, ReadStep reports the end at once and PointsNear finds nothing.
    iSets = nullptr;
    Changed();
}

int32_t CPoiCategories::FindById(int32_t aId) const {
    for (size_t i = 0; i < iEntries.size(); ++i)
        if (iEntries[i].iId == aId) return int32_t(i);
    return -1;
}

int32_t CPoiCategories::FindByName(const Tdes& aName) const {
    for (size_t i = 0; i < iEntries.size(); ++i) {
        const Tdes& name = iEntries[i].iName;
        if (name.Length() != aName.Length()) continue;
        bool same = true;
        for (int32_t k = 0; same && k < name.Length(); ++k) {
            uint32_t a = name.CharAt(k), b = aName.CharAt(k);
            // Folds a to z only, so accented letters must match exactly.
            if (a >= 'a' && a <= 'z') a -= 32;
            if (b >= 'a' && b <= 'z') b -= 32;
            same = a == b;
        }
        if (same) return int32_t(i);
    }
    return -1;
}

int32_t CPoiCategories::FindByFuelKey(int32_t aKey) const {
    for (size_t i = 0; i < iEntries.size(); ++i) {
        const CFuelPriceStore* fuel = iEntries[i].iFuel;
        if (fuel && fuel->Prices().IsOpen() && fuel->Prices().Product() == aKey) return int32_t(i);
    }
    return -1;
}

const Tdes& CPoiCategories::GetName(int32_t aIndex) const {
    static const Tbuf<4> KNone;
    return Valid(aIndex) ? static_cast<const Tdes&>(Entry(aIndex).iName) : static_cast<const Tdes&>(KNone);
}

void CPoiCategories::SetEnabled(int32_t aIndex, int32_t aOn) {
    if (!Valid(aIndex)) return;
    // The category, then every category whose chain of parents reaches it.
    std::vector<int32_t> pending{aIndex};
    // Guards against links that run in a circle: with 5 linked to 7 and 7 to 5, the walk would
    // otherwise never end.
    std::vector<bool> seen(iEntries.size(), false);
    while (!pending.empty()) {
        const int32_t at = pending.back();
        pending.pop_back();
        if (seen[size_t(at)]) continue;
        seen[size_t(at)] = true;
        // Children take the new state whatever they had before, so switching a parent off and on
        // again turns on children that were off.
        iEntries[size_t(at)].iEnabled = aOn ? 1 : 0;
        const int32_t id = iEntries[size_t(at)].iId;
        for (size_t i = 0; i < iEntries.size(); ++i)
            if (iEntries[i].iParent == id) pending.push_back(int32_t(i));
    }
    Changed();
}

int32_t CPoiCategories::GetDisplayFlag(int32_t aIndex) const {
    return Valid(aIndex) && (Entry(aIndex).iFlags & KPoiCategorySafetyCamera) ? 1 : 0;
}

int32_t CPoiCategories::HasFuelPrices(int32_t aIndex) const {
    // Tests the category's flag and not the data: GetFuelPrices may still return null where this
    // returns 1.
    return Valid(aIndex) && (Entry(aIndex).iFlags & KPoiCategoryFuelPrices) ? 1 : 0;
}

CPoiFuelPrices* CPoiCategories::GetFuelPrices(int32_t aIndex) {
    if (!Valid(aIndex) || !Entry(aIndex).iFuel || !Entry(aIndex).iFuel->Prices().IsOpen()) return nullptr;
    return &Entry(aIndex).iFuel->Prices();
}

int32_t CPoiCategories::GetDisplayGroup(int32_t aIndex) const {
    if (!Valid(aIndex)) return -1;
    return Entry(aIndex).iParent >= 0 ? Entry(aIndex).iParent : Entry(aIndex).iId;
}

int32_t CPoiCategories::SharesWarning(int32_t aIndex) const {
    return Valid(aIndex) && (Entry(aIndex).iFlags & KPoiCategorySharedWarning) ? 1 : 0;
}

void CPoiCategories::SetWarning(int32_t aIndex, int32_t aOn, int32_t aDistance, int32_t aYards, int32_t aValue,
                                int32_t aSound, int32_t aFlag, int32_t aKind, const Tdes& aText) {
    if (!Valid(aIndex)) return;
    TPoiCategory& entry = Entry(aIndex);
    entry.iWarnSound = aSound;
    entry.iWarnFlag = aFlag;
    entry.iWarnDistance = aYards ? int32_t((int64_t(aDistance) + 5) * 9144 / 10000) : aDistance;
    entry.iWarnValue = aValue;
    entry.iWarnKind = aKind;
    entry.iWarnText.Copy(aText);
    if (entry.iWarnText.Length() > 128) entry.iWarnText.SetLength(128);
    entry.iWarnOn = aOn ? 1 : 0;
    // The sound object is kept without its sign, -7 becoming 7; for other kinds the earlier one
    // stays.
    if (aKind == 2) entry.iSoundObject = aSound < 0 ? -aSound : aSound;
}

void CPoiCategories::SwitchWarningOff(int32_t aIndex) {
    if (Valid(aIndex)) Entry(aIndex).iWarnOn = 0;
}

int32_t CPoiCategories::ReadStep(TPoiScanState& aState, int32_t aIndex, int32_t /*aStep*/, int32_t /*aFlags*/) {
    if (!iSets) {
        aState.Clear();
        return 0;
    }
    return iSets->ReadStep(aState, *this, aIndex);
}

bool CPoiCategories::GetWarning(int32_t aIndex, TPoiWarning& aOut) {
    if (!Valid(aIndex)) return false;
    const TPoiCategory& e = Entry(aIndex);
    aOut.iCategoryId = e.iId;
    aOut.iOn = e.iWarnOn;
    aOut.iDistance = e.iWarnDistance;
    // iDistance above is the stored value, where 0 means the default; this one has the default
    // filled in.
    aOut.iEffectiveDistance = PoiWarningDistance(e, 0);
    aOut.iValue = e.iWarnValue;
    aOut.iSound = e.iWarnSound;
    aOut.iFlag = e.iWarnFlag;
    aOut.iKind = e.iWarnKind;
    aOut.iText.Copy(e.iWarnText);
    aOut.iRoadBound = (e.iFlags & KPoiCategorySharedWarning) ? 1 : 0;
    aOut.iSafetyCamera = (e.iFlags & KPoiCategorySafetyCamera) ? 1 : 0;
    aOut.iRouteMode = e.iRouteMode;
    aOut.iNoFollowUp = e.iNoFollowUp;
    aOut.iRoadBoundValue = e.iRoadBoundValue;
    aOut.iWatched = e.iWatched;
    return true;
}

void CPoiCategories::SetWatched(int32_t aIndex, int32_t aFlag) {
    if (Valid(aIndex)) Entry(aIndex).iWatched = aFlag;
}

int32_t CPoiCategories::PointsNear(int32_t aIndex, const TPoint& aCentre, int32_t aRadius, TPoiWarningPoint* aOut,
                                   int32_t aMax) {
    if (!Valid(aIndex) || !iSets || !aOut || aMax <= 0 || aRadius < 0) return 0;
    TNearVisitor visitor(aCentre, aRadius, aMax, *iSets);
    visitor.iId = Entry(aIndex).iId;
    TPoiScanState state(visitor);
    // The visitor does the work during the steps. A negative step ends the loop as 0 does, and
    // what was found up to then is returned.
    while (ReadStep(state, aIndex) > 0) {
    }
    return visitor.Take(aOut);
}
