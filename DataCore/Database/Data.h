// CData: the open map. One object per loaded map, created by the application
// core with the block pool, the avoid list and the file manager, opened once
// with Open and released by CloseMap (also run by the destructor). It owns the
// files of the map folder, a block cache per file, the map information and
// its decoding tables, the city table and the line speed settings.
#pragma once
#include <cstdint>

#include "DataCore/Database/GameFileCache.h"
#include "DataCore/Database/LineSpeeds.h"
#include "DataCore/Database/MapInfo.h"
#include "DataCore/Database/MapTables.h"
#include "DataCore/Database/Regions.h"
#include "foundation/text/Tdes.h"
#include "search/CityTable.h"

class CFileManager;
class CData;

// The route planner's avoid list as the map sets it up when it opens.
class MMapAvoidList {
public:
    virtual ~MMapAvoidList() = default;
    virtual int32_t Init(CData* aMap) = 0;  // 0, or -4
};
// Record readers and per-map state of the node, line, shape and name
// records, the auxiliary files and the record arrays join here as members.
class CDataCoreRsc;
struct TInfoStream;
struct TInfoStreams;

class CData : public CBase {
public:
    CData(MMapAvoidList* aAvoidList, CMemBlockPool* aPool, CFileManager* aFiles, int32_t aHostValue,
          IRoutingFeatures* aFeatures = nullptr);
    ~CData() override;
    virtual int32_t IsMapCompatible() { return 1; }

    int32_t Open(const Tdes& aMapFolder, int32_t aParam1, int32_t aParam2, int32_t aOpenMode, const Tdes& aDataPath);
    void CloseMap();
    void ReleaseCaches();
    void ShrinkCaches();
    void GrowNameCaches(int32_t aFreeBytes);

    // The map information steps (MapInfo.cpp).
    int32_t ReadMapInfo(const Tdes& aMapFolder, int32_t aOpenMode);

    const TMapInfo& Info() const { return iInfo; }
    const TMapTables& Tables() const { return iTables; }
    CCityTable& CityTable() { return iCityTable; }
    CLineSpeedSettings& LineSpeedSettings() { return iLineSpeeds; }
    MMapAvoidList* AvoidList() const { return iAvoidList; }
    bool IsOpen() const { return iOpenFlag; }
    int32_t MapVersion() const { return iInfo.iMapVersion; }
    int32_t MapKind() const { return iInfo.iMapKind; }
    int32_t NameCount() const { return iNameCount; }
    int32_t PlainNameCount() const { return iInfo.iPlainNameCount; }
    int32_t NodeBitsPerNode() const { return iNodeBitsPerNode; }
    int32_t MaxNodeLevel() const { return iMaxNodeLevel; }
    int32_t MinCityClass() const { return iMinCityClass; }
    int32_t OpenParam1() const { return iOpenParam1; }
    int32_t OpenParam2() const { return iOpenParam2; }
    const Tdes& MapFolder() const { return iMapFolder; }
    const Tdes& ParentFolder() const { return iParentFolder; }
    bool HasSmartIndex() const { return iInfo.iHasSmartIndex; }
    int32_t GetSpeedProfileLevel() const { return iInfo.iSpeedValueCount; }
    int32_t HasSpeedData() const;
    int32_t HasTimeSpeeds() const;
    // One byte of a time-slot profile; 0 outside the profiles.
    int32_t GetProfileSpeed(int32_t aProfile, int32_t aSlot) const;

    // Regions and driving side of the open map (Regions.cpp).
    TMapRegionContext RegionContext() const;
    int32_t GetRegionOfPoint(const TPoint& aPoint) const;
    int32_t IsLeftHandTraffic(const TPoint& aPoint) const;
    int32_t IsInChina(const TPoint& aPoint) const;
    int32_t IsInTaiwan(const TPoint& aPoint) const;
    int32_t IsAustraliaMap() const;
    int32_t IsTaiwanMap() const;
    int32_t IsChinaMap() const;
    int32_t IsNorthAmericanMap() const;
    int32_t IsSouthAmericaMap() const;
    int32_t IsEuropeMap() const;
    int32_t IsEuropeOrTaiwanMap() const;
    int32_t IsSidedMapInTaiwanOrSouthEastAsia() const;
    int32_t InitPrefixFirstFlag();
    int32_t PrefixFirst() const { return iPrefixFirst; }
    int32_t GetRoadWidth(int32_t aRoadClass, int32_t aFormOfWay, int32_t aFlagBit, int32_t aWide) const;

    // Line-direction tests on a line's flag word.
    static int32_t IsLineClosed(uint32_t aFlags) { return (aFlags & 0x18) == 0x18; }
    static int32_t IsLineClosedBothWays(uint32_t aFlags) { return (aFlags & 0x18) == 0x18; }
    static int32_t IsLineOneWay08(uint32_t aFlags) { return (aFlags & 0x18) == 0x08; }
    static int32_t IsLineOneWay10(uint32_t aFlags) { return (aFlags & 0x18) == 0x10; }
    static int32_t IsLineTwoWay(uint32_t aFlags) { return (aFlags & 0x18) == 0; }
    static int32_t IsLineNotBlocked10(uint32_t aFlags) { return (aFlags & 0x10) == 0; }

    // The caches (for trimming, the pool and tests).
    CGameFileCache& NodeCache() { return iNodeCache; }
    CGameFileCache& LineCache() { return iLineCache; }
    CGameFileCache& NameIndexCache() { return iNameIndexCache; }
    CGameFileCache& NameRecordCache() { return iNameRecordCache; }
    CGameFileCache& NodeIndexCache() { return iNodeIndexCache; }
    CGameFileCache& MapInfoCache() { return iMapInfoCache; }
    int32_t OpenFileCount() const;  // map files currently open

private:
    int32_t ReadMapInfoBody(TInfoStreams& aStreams);
    int32_t ReadRegionTable(TInfoStream& aStream);
    int32_t ReadNodeBlockTable(TInfoStream& aStream);
    int32_t ReadSpeedBaseTable(TInfoStream& aStream, int32_t aLayers, TSpeedBaseTable& aOut);
    int32_t ReadProfiles(int32_t aOpenMode);
    int32_t ReadMapTexts(TInfoStream& aStream);
    int32_t LoadMapHuffmanTables(TInfoStream& aStream);
    int32_t OpenMapFile(RGameFile& aFile, const char* aName, int32_t aOpenMode);
    void SizeNameCaches();
    void SetParentFolder();

    bool iOpenFlag = false;
    int32_t iMaxNodeLevel = -1;
    bool iHasSeparateInfoFiles = false;
    RGameFile iMapInfoFile;
    RGameFile* iMetaFile = nullptr;
    RGameFile iTablesFile;
    RGameFile iLineFile;
    RGameFile iNodeFile;
    RGameFile iNameFile;
    RGameFile iProfilesFile;
    CGameFileCache iNodeCache;
    CGameFileCache iLineCache;
    CGameFileCache iNodeIndexCache;
    CCityTable iCityTable;
    CGameFileCache iNameRecordCache;
    CGameFileCache iNameIndexCache;
    CGameFileCache iSearchCache[4];
    int32_t iNameRecordWanted = 256;
    int32_t iNameIndexWanted = 256;
    int32_t iNameCount = 0;
    int32_t iNodeBitsPerNode = 0;
    int32_t iMinCityClass = 6;
    int32_t iPrefixFirst = 1;
    int32_t iOpenParam1 = 0;
    int32_t iOpenParam2 = 0;
    int32_t iOpenMode = 0;
    TMapInfo iInfo;
    TMapTables iTables;
    CGameFileCache iMapInfoCache;
    CData* iSelf = this;
    MMapAvoidList* iAvoidList;
    CMemBlockPool* iPool;
    int32_t iHighestFaceKind[6] = {};
    Tbuf<MaxPathLength> iMapFolder;
    Tbuf<MaxPathLength> iDataPath;
    Tbuf<MaxPathLength> iParentFolder;
    CDataCoreRsc* iRsc = nullptr;
    CLineSpeedSettings iLineSpeeds;
    int32_t iHostValue;
    CFileManager* iFiles;
    void* iLineBuffer = nullptr;  // the 2048-entry line buffer of the area scans
    int64_t iPreset[16] = {628, 726, 1232, 714, 0, 0, 752, 825, 139, 514, 773, 512, 0, 447, 715, 469};
};
