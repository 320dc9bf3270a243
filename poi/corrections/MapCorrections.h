// The map corrections of the open map: the user's own store and the shared
// one, the operations that add to and take from the user's store, and the
// correction index built from both and handed to the map database, which
// applies it to every line it reads (a closed street is then closed for the
// route search, a renamed one carries its new name). The index is rebuilt
// whenever a correction changes, and the user's store is written at once.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "DataCore/Database/records/MapPatchIndex.h"
#include "DataCore/Database/records/RoadId.h"
#include "DataCore/Database/streets/Location.h"
#include "foundation/active/Base.h"
#include "foundation/text/Tdes.h"
#include "poi/PoiSets.h"
#include "poi/corrections/MapPatchStore.h"

class CData;

class CMapCorrections : public CBase, public MPoiDeletedTest {
public:
    // Every type applied (bit 1 << record type).
    static constexpr int32_t KAllTypes = 0xFF;

    CMapCorrections();
    ~CMapCorrections() override;

    // Reads "userpatch.dat" and "mapserverpatch.dat" of aFolder and hands
    // aMap an index of their corrections of the types in aTypeMask. 0; -3
    // when the index cannot be made. A store the format refuses is not
    // applied (Error says which and why) and is not written over.
    int32_t Init(const Tdes& aFolder, CData& aMap, int32_t aTypeMask = KAllTypes);
    // The map goes: the index with it.
    void DetachMap();
    const std::string& Error() const { return iError; }
    CMapPatchStore& UserStore() { return *iUser; }
    CMapPatchStore& ServerStore() { return *iServer; }

    // ---- corrections of lines (aRoads: the lines, each a road reference
    // from its first node); each stores a record in the user's store and
    // returns its index, or a negative error (-2 for a road the map does
    // not have, -20 while the user's store is refused, -23 unwritable).
    // aValue: the direction bits along each road (0 open both ways, 0x08
    // no driving against it, 0x10 no driving along it, 0x18 closed).
    int32_t AddLineCorrection(int32_t aValue, int32_t aShare, int32_t aFlags, int32_t* aOutIds, const TRoadID* aRoads,
                              int32_t aCount);
    int32_t AddSpeedCorrection(int32_t aSpeed, int32_t aShare, int32_t aFlags, int32_t* aOutIds, const TRoadID* aRoads,
                               int32_t aCount);
    int32_t AddStreetNameCorrection(const int32_t* aAreaIds, int32_t aAreaCount, const Tdes& aName, int32_t aLanguage,
                                    int32_t aShare, int32_t aFlags, const TRoadID* aRoads, int32_t aCount);
    // aValue 1: the lines form a roundabout at aCrossing; 0: they do not.
    int32_t AddRoundaboutCorrection(const TNodeRec& aCrossing, int32_t aValue, int32_t aShare, int32_t aFlags,
                                    const TRoadID* aRoads, int32_t aCount);
    // No turn from the first road over the others into the last (a turn at
    // one crossing: two roads); with aAllowed, the turn allowed again where
    // the map forbids it. The route search keeps to it at once.
    int32_t AddTurnRestriction(const TPoint& aShowPoint, const TRoadID* aRoads, int32_t aCount, int32_t aShare,
                               int32_t aFlags, int32_t* aOutIds, int32_t aAllowed = 0);

    // ---- points of interest
    int32_t AddPoi(int32_t aCategory, const TPoint& aPoint, const Tdes& aName, const Tdes& aPhone, int32_t aShare,
                   int32_t aFlags);
    int32_t DeletePoi(const TPoint& aPoint, const Tdes& aName, int32_t aCategory, int32_t aShare, int32_t aFlags);
    // aChanged: 0x10 name, 0x20 phone, 0x40 position, 0x80 category.
    int32_t FixPoi(const TPoint& aOld, const Tdes& aOldName, int32_t aCategory, int32_t aChanged, int32_t aNewCategory,
                   const TPoint& aNewPoint, const Tdes& aName, const Tdes& aPhone, int32_t aShare, int32_t aFlags);
    // MPoiDeletedTest: a point the user deleted (within 20 m, same name).
    bool IsPoiDeleted(int32_t aCategoryId, const TPoint& aPosition, const Tdes& aName) override;

    // ---- error reports: begin, add fields, finish (stored with share state 4)
    int32_t BeginErrorReport(int32_t aType, const TLocation& aLocation);
    // 0 on failure (no report begun, an empty text).
    int32_t AddReportText(uint8_t aField, const Tdes& aText);
    int32_t AddReportValue(uint8_t aField, int32_t aValue);
    int32_t AddReportPosition(uint8_t aField, const TPoint& aPoint);
    int32_t FinishErrorReport(int32_t aVehicleFlags);

    // ---- marked locations
    int32_t AddMarkedLocation(const TLocation& aLocation);
    int32_t MarkedLocationCount() const;
    int32_t LoadMarkedLocation(int32_t aIndex, TLocation& aOut) const;  // 1 or 0
    int32_t RemoveMarkedLocation(int32_t aIndex);
    // Kind 0 a marked location, 1 a correction, 2 an error report: 0 or -1.
    int32_t DeleteRecord(int32_t aKind, int32_t aIndex);
    int32_t DeleteOldestCorrection(int32_t aKind);

    // ---- the store as a whole
    void SetEnabledCorrectionTypes(int32_t aMask);
    int32_t EnabledCorrectionTypes() const { return iTypeMask; }
    // The user's trust in corrections by where they come from (the
    // settings' correction mask): 0x80 the user's own store; any of 0x5F
    // (the maker's, trusted sources, reported by many or by some users)
    // the shared store. A store switched off is kept but not applied.
    static constexpr int32_t KTrustOwn = 0x80, KTrustOthers = 0x5F;
    void ApplyTrustMask(int32_t aMask);
    // The trust levels of the preferences' slider (0 the maker's verified
    // corrections only, 1 also trusted sources, 2 also those reported by
    // many users, 3 also those reported by some), as masks made from the
    // current mask, and the level a mask shows.
    static int32_t TrustMaskOfLevel(int32_t aLevel, int32_t aMask);
    static int32_t TrustLevelOfMask(int32_t aMask);
    int32_t TrustMask() const { return iTrustMask; }
    // The types the server's store holds (bits), 0 when none are known.
    int32_t GetServerCorrectionTypes() const;
    // Share state 1 becomes 2 when allowed, 2 becomes 1 otherwise: 1, or 0
    // when the store cannot be written.
    int32_t SetSharingAllowed(int32_t aAllowed);
    int32_t UnsentCount() const { return iUser->UnsentCount(); }
    int32_t CorrectionCount() const;  // of the user's store, reports and marks left out

private:
    int32_t Resolve(const TRoadID* aRoads, int32_t aCount, std::vector<std::pair<int32_t, int32_t>>& aOut);
    int32_t Store(TPatchRecord aRecord);
    void Rebuild();
    void AddRestrictionCodes(const std::vector<std::pair<int32_t, int32_t>>& aLines, bool aForbidden, int32_t aShared,
                             std::vector<TRestrictionPatch>& aOut) const;
    int32_t NthOfKind(int32_t aKind, int32_t aIndex) const;

    CMapPatchStore* iUser = nullptr;
    CMapPatchStore* iServer = nullptr;
    CData* iMap = nullptr;
    CMapPatchIndex* iIndex = nullptr;  // owned by the map
    int32_t iTypeMask = KAllTypes;
    int32_t iTrustMask = KTrustOwn | KTrustOthers;
    std::string iError;
    TPatchRecord iReport;
    bool iReportOpen = false;
};
