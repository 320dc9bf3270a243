// The points of interest and the map corrections of the open map as the
// environment holds them: the point sets (the map's database and the
// user's files in "poi" of the user folder), the category table linked to
// them, the cache builder's scan over them, and the correction manager the
// map loading sets up.
#pragma once
#include <cstdint>

#include "app/GameEnvironment.h"
#include "app/environment/CacheBuilder.h"
#include "app/environment/EnvironmentServices.h"
#include "poi/PoiCategories.h"
#include "poi/PoiSets.h"
#include "poi/corrections/MapCorrections.h"

class CEnvironmentPoi : public CBase, public MPoiScanCategories, public MPoiCategoryList {
public:
    // aMapFolder: the open map's; aUserFolder: where the user's point files lie.
    CEnvironmentPoi(const Tdes& aMapFolder, const Tdes& aUserFolder, CGameEnvironment& aEnvironment);
    ~CEnvironmentPoi() override;
    int32_t Load();  // 0 or -4
    CPoiSets& Sets() { return iSets; }
    CPoiCategories& Categories() { return iCategories; }

    // MPoiScanCategories
    int32_t Count() override { return iCategories.Count(); }
    int32_t IsEnabled(int32_t aIndex) override { return iCategories.IsEnabled(aIndex); }
    int32_t WarningFlag(int32_t aIndex) override;
    int32_t WarningDistance(int32_t aIndex) override;
    int32_t ReadStep(CPoiScanCallBack& aVisitor, int32_t aIndex) override;
    // MPoiCategoryList (Count as above)
    int32_t Contains(int32_t aId) override { return iCategories.Contains(aId) ? 1 : 0; }
    int32_t GetId(int32_t aIndex) override { return iCategories.GetId(aIndex); }

private:
    static void Changed(void* aContext);
    class TScanBridge;
    CGameEnvironment& iEnvironment;
    CPoiSets iSets;
    CPoiCategories iCategories;
    Tbuf<512> iMapFolder;
    TScanBridge* iBridge = nullptr;
    TPoiScanState* iState = nullptr;
};

// The correction manager of the open map: the user's and the shared stores
// of the map folder, their index handed to the map.
class CEnvironmentMapCorrections : public CMapPatchManager {
public:
    int32_t Init(CGameEnvironment& aEnvironment, CData& aMap) override;
    CMapCorrections& Corrections() { return iCorrections; }

private:
    CMapCorrections iCorrections;
};
