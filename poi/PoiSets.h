// The point sets of the open map: the map's database ("poi.dat") and the
// user's point files (one user category each), read through a visitor
// (CPOICallback) a slice at a time. Also the user categories' files: made,
// deleted, and points added, moved and deleted in them; the description of
// a point; the scan that hands the map drawing its points; and the map
// corrections' test of a deleted point.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"
#include "poi/PoiCallback.h"
#include "poi/PoiDatabase.h"
#include "poi/UserPoiFile.h"

class CPoiCategories;
class TLocation;

// A point as the sets read it.
struct TPoiSetPoint {
    TPoint iPosition;
    const char* iText = "";  // UTF-8, "name>phone"; valid while the sets are unchanged
    int32_t iTextBytes = 0;
    uint32_t iInfo = KPoiInfoNoRecord << 8;
};

// A place of a point: its set in the top 8 bits, its index in the set below.
inline uint32_t PoiPlace(int32_t aSet, int32_t aIndex) { return uint32_t(aSet) << 24 | (uint32_t(aIndex) & 0xFFFFFF); }
inline int32_t PoiPlaceSet(uint32_t aPlace) { return int32_t(aPlace >> 24); }
inline int32_t PoiPlaceIndex(uint32_t aPlace) { return int32_t(aPlace & 0xFFFFFF); }

// What a category reading remembers between its steps.
class TPoiScanState {
public:
    explicit TPoiScanState(CPOICallback& aVisitor) : iVisitor(&aVisitor) {}
    CPOICallback& Visitor() { return *iVisitor; }
    void Clear() {
        iCategory = -1;
        iBlock = 0;
    }
    int32_t iCategory = -1;  // the category being read, -1 none
    int32_t iBlock = 0;      // the next block of it
    int32_t iRead = 0;       // points handed to the visitor in all
private:
    CPOICallback* iVisitor;
};

// The map corrections' test of a point the user deleted.
class MPoiDeletedTest {
public:
    virtual ~MPoiDeletedTest() = default;
    virtual bool IsPoiDeleted(int32_t aCategoryId, const TPoint& aPosition, const Tdes& aName) = 0;
};

class CPoiSets : public CBase {
public:
    static constexpr int32_t KMaxSets = 251;

    // aMapFolder holds "poi.dat"; aUserFolder the user's "<name>.csv" files
    // (with a trailing separator; made when a user category is created).
    CPoiSets(const Tdes& aMapFolder, const Tdes& aUserFolder);
    ~CPoiSets() override;

    // Reads the map's database and the user's files. 0, also when the map
    // has no database or a file is refused (Report says what); -4.
    int32_t Load();
    // What the last Load found: a line per refused file or line.
    const std::string& Report() const { return iReport; }
    int32_t MapDatabaseError() const { return iDatabaseError; }
    const CPoiDatabase& Database() const { return iDatabase; }
    const TRect& MapArea() const { return iMapArea; }
    void SetMapArea(const TRect& aArea) { iMapArea = aArea; }
    const Tdes& UserFolder() const { return iUserFolder; }

    // The sets: 0 the map's database (when it opened), then one per user file.
    int32_t SetCount() const { return int32_t(iSets.size()); }
    bool IsUserSet(int32_t aSet) const { return aSet >= 0 && aSet < SetCount() && iSets[size_t(aSet)].iUser; }
    int32_t SetCategoryCount(int32_t aSet) const;
    // The category record of a set's category (a user set's: id, name).
    TPoiCategoryRecord SetCategory(int32_t aSet, int32_t aCategory) const;
    std::string SetCategoryName(int32_t aSet, int32_t aCategory) const;
    // The user set of a category id, -1 none.
    int32_t UserSetOfId(int32_t aId) const;
    // The file of a user set.
    void UserSetPath(int32_t aSet, Tdes& aOut) const;

    // The blocks of a set's category and their points.
    int32_t BlockCount(int32_t aSet, int32_t aCategory) const;
    TRect BlockArea(int32_t aSet, int32_t aCategory, int32_t aBlock) const;
    // The points of a block: their first index in the set and count.
    void BlockPoints(int32_t aSet, int32_t aCategory, int32_t aBlock, int32_t& aFirst, int32_t& aCount) const;
    bool Point(int32_t aSet, int32_t aIndex, TPoiSetPoint& aOut) const;
    bool PointAtPlace(uint32_t aPlace, TPoiSetPoint& aOut) const {
        return Point(PoiPlaceSet(aPlace), PoiPlaceIndex(aPlace), aOut);
    }

    // One step of reading a category (aIndex in aCategories) to aState's
    // visitor: one block. Above 0 while more follows, 0 at the end or when
    // the visitor stopped.
    int32_t ReadStep(TPoiScanState& aState, CPoiCategories& aCategories, int32_t aIndex);

    // ---- the user's categories
    // 1 and the category id of the user file named aName (without ".csv",
    // ignoring case), else 0.
    int32_t FindUserCategoryForFile(const Tdes& aName, int32_t& aId) const;
    bool UserSetExists(const Tdes& aName) const;
    // The icon beside the set's file ("<name>.bmp").
    void IconPath(const Tdes& aName, Tdes& aOut) const;
    // Makes an empty file and its category; refreshes aCategories. 0, -11
    // when the file exists, -2 for a name that cannot be a file name, -5
    // when no more sets fit, -23 when the file cannot be written.
    int32_t CreateUserCategory(const Tdes& aName, CPoiCategories& aCategories, int32_t aFlag);
    // Deletes the file, its icon and companion files and the category. 0, -1.
    int32_t DeleteUserCategory(int32_t aId, CPoiCategories& aCategories, int32_t aFlag);
    // Appends a point named aName (with aPhone, may be empty): 0, -1 no such
    // category, -2 no name, -23 the file cannot be written.
    int32_t AddUserPoi(int32_t aId, const TPoint& aPosition, const Tdes& aName, const Tdes& aPhone);
    // The point named by the location's title at its point.
    int32_t AddUserPoi(int32_t aId, const TLocation& aLocation);
    // Removes the point at aPlace (PoiPlace) from its file: 0, -1 none.
    int32_t DeleteUserPoi(int32_t aId, uint32_t aPlace);
    // Deletes it and adds it at aPosition named by the location.
    int32_t MoveUserPoi(int32_t aId, uint32_t aPlace, const TLocation& aLocation);
    // The point's description as rich text: its name, its phone and its
    // position, separated by "<BR>"; 0, -1 for no such point.
    int32_t GetDescriptionHtml(uint32_t aPlace, Tdes& aOut, int32_t aCategoryIndex, int32_t aExtra) const;

    // ---- the map drawing's scan
    void SetReloading(bool aOn) { iReloading = aOn; }
    bool Reloading() const { return iReloading; }
    // Starts handing every point of the switched-on categories whose
    // display level is not below aScale to aCallback.
    void StartRenderScan(CPOICallback& aCallback, int32_t aScale, CPoiCategories& aCategories);
    // Works for at most aBudgetMs: 1 more, 0 done, negative error; 1 at once
    // while the sets are reloaded.
    int32_t ContinueRenderScan(int32_t aBudgetMs, int32_t aFlag);

    void SetDeletedTest(MPoiDeletedTest* aTest) { iDeleted = aTest; }
    bool IsDeleted(int32_t aCategoryId, const TPoint& aPosition, const Tdes& aName) const {
        return iDeleted && iDeleted->IsPoiDeleted(aCategoryId, aPosition, aName);
    }

private:
    struct TUserBlock {
        TRect iArea;
        int32_t iFirst = 0, iCount = 0;
    };
    struct TSet {
        bool iUser = false;
        int32_t iId = 0;                 // a user set's category id
        std::string iName;               // a user set's category name (UTF-8)
        std::vector<TUserPoi> iPoints;   // a user set's points
        std::vector<TUserBlock> iBlocks;
    };
    int32_t LoadUserSet(const std::string& aFile, const std::string& aName);
    void BuildBlocks(TSet& aSet);
    int32_t NewUserId(const std::string& aName) const;
    int32_t RewriteWithout(int32_t aSet, int32_t aLine);

    Tbuf<512> iMapFolder;
    Tbuf<512> iUserFolder;
    CPoiDatabase iDatabase;
    int32_t iDatabaseError = 0;
    TRect iMapArea{1, 1, 0, 0};  // none yet
    std::vector<TSet> iSets;
    std::string iReport;
    bool iReloading = false;
    MPoiDeletedTest* iDeleted = nullptr;
    // The render scan.
    CPOICallback* iRenderCallback = nullptr;
    CPoiCategories* iRenderCategories = nullptr;
    int32_t iRenderScale = 0;
    int32_t iRenderCategory = 0;
    TPoiScanState* iRenderState = nullptr;
};
