/*
 * Opens one map folder, sizes its block caches to the device's memory and takes everything down
 * again on closing. Open runs in a fixed order: the map information comes first, then the files
 * with their caches, then the record readers, and last the figures that need working node and name
 * reads. A required step that fails runs CloseMap before the error is returned, so CloseMap has to
 * cope with a half-opened map. The region queries at the end derive their answers from the loaded
 * map information and the city table.
 */
#include "DataCore/Database/Data.h"

#include "DataCore/Database/spatial/MapCaches.h"
#include "DataCore/Database/streets/Streets.h"

#include <algorithm>

#include "DataCore/Database/blocks/FreeMemory.h"
#include "DataCore/Database/DataRecords.h"
#include "DataCore/Database/records/FaceLayers.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "DataCore/Database/spatial/RenderCache.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/MapDistance.h"
#include "DataCore/Database/names/StreetNames.h"
#include "DataCore/Database/records/MapPatchIndex.h"
#include "foundation/active/Memory.h"

namespace {

// Open allocates 2048 x 64 = 131072 bytes (128 KiB) from these two figures.
constexpr int32_t KLineBufferEntries = 2048;
constexpr int32_t KLineBufferEntryBytes = 64;
// 2 MiB, passed with each name or city cache resize, and also the room GrowNameCaches must find
// before it enlarges anything.
constexpr int32_t KNameCacheReserve = 0x200000;
constexpr int32_t KSmallMapDistance = 75000;  // metres, centre to corner
constexpr int32_t KSmallMapNodes = 100000;

} // namespace

// The map database's text resource: created without texts, so that every
// request gives the default until the application supplies them.
class CDataCoreRsc : public CBase {
public:
    ~CDataCoreRsc() override {
        for (Tdes* text : iTexts) DeleteHeapDes(text);
    }
    void GetText(int32_t aIndex, Tdes& aOut) const {
        if (aIndex >= 0 && aIndex < iCount && iTexts[aIndex]) aOut.Copy(*iTexts[aIndex]);
        else aOut.Copy(Tptr("undefined"));
    }
    // Heap copies owned by this object, null where no text was set. The 12 slots must match the
    // index limit in SetCoreText.
    Tdes* iTexts[12] = {};
    // One past the highest index set so far, not the number of texts: setting only index 5 makes
    // it 6, and slots 0 to 4 still give the default.
    int32_t iCount = 0;
};

// ---- the map database's texts for names (StreetNames.cpp)
void CData::GetCoreText(int32_t aIndex, Tdes& aOut) const {
    if (iRsc) iRsc->GetText(aIndex, aOut);
    else aOut.Copy(Tptr("undefined"));
}

// Stores a private copy of the text. The copy is made before the old text is deleted, so running
// out of memory leaves the previous text in place.
int32_t CData::SetCoreText(int32_t aIndex, const Tdes& aText) {
    if (!iRsc || aIndex < 0 || aIndex >= 12) return KErrArgument;
    Tdes* copy = NewHeapDes(aText.ByteLength() + 2);
    if (!copy) return KErrNoMemory;
    copy->Copy(aText);
    DeleteHeapDes(iRsc->iTexts[aIndex]);
    iRsc->iTexts[aIndex] = copy;
    if (iRsc->iCount <= aIndex) iRsc->iCount = aIndex + 1;
    return 0;
}

CData::CData(MMapAvoidList* aAvoidList, CMemBlockPool* aPool, CFileManager* aFiles, int32_t aHostValue,
             IRoutingFeatures* aFeatures)
    : iNodeCache(20, 1000, aPool),
      iLineCache(10, 1000, aPool),
      iNodeIndexCache(203, 14000, aPool),
      iCityTable(aPool),
      iNameRecordCache(201, 10000, aPool),
      iNameIndexCache(200, 10000, aPool),
      iSearchCache{{212, 11000, aPool}, {211, 11000, aPool}, {215, 10000, aPool}, {214, 10000, aPool}},
      iMapInfoCache(30, 9000, aPool),

      iAvoidList(aAvoidList),
      iPool(aPool),
      iLineSpeeds(aFeatures),
      iHostValue(aHostValue),
      iFiles(aFiles) {
    iRsc = new CDataCoreRsc;
    // City names reach the languages of their centre node through the name
    // search unless the application sets another place lookup.
    iPlaceFinder = DefaultPlaceFinder();
    iFaces = new CMapFaces(aPool);
    // The faces object also serves as the cell index for face scans, so it has to exist before
    // this call.
    SetFaceCellIndex(iFaces);
}

// CloseMap goes first because it still uses iFaces and iMajorPlaces. The patch index is not
// touched by CloseMap, so it survives closing and reopening a map and ends here.
CData::~CData() {
    CloseMap();
    delete iRsc;
    delete iFaces;
    delete iPatchIndex;
    delete iMajorPlaces;
}

int32_t CData::OpenFileCount() const {
    int32_t count = (iMetaFile && iMetaFile->IsOpen()) ? 1 : 0;
    for (const RGameFile* file : {&iMapInfoFile, &iTablesFile, &iLineFile, &iNodeFile, &iNameFile, &iProfilesFile})
        if (file->IsOpen()) ++count;
    if (iFaces) count += iFaces->OpenFileCount();
    return count;
}

int32_t CData::HasSpeedData() const {
    return (iInfo.iFeatures & KFeatureLineSpeeds) && iLineSpeeds.iFeatureSwitch0;
}

// Time-dependent speeds need profiles in the map and both feature switches, while HasSpeedData
// asks for the first switch only.
int32_t CData::HasTimeSpeeds() const {
    return iInfo.iHasTimeProfiles && iLineSpeeds.iFeatureSwitch0 && iLineSpeeds.iFeatureSwitch1;
}

int32_t CData::GetProfileSpeed(int32_t aProfile, int32_t aSlot) const {
    if (!iInfo.iProfileData || aProfile < 0 || aProfile >= iInfo.iProfileCount || aSlot < 0 ||
        aSlot >= iInfo.iSlotsPerDay)
        return 0;
    // The profiles lie one after another, one entry per slot: with 96 slots a day, slot 10 of
    // profile 2 is entry 2 * 96 + 10 = 202.
    return iInfo.iProfileData[aProfile * iInfo.iSlotsPerDay + aSlot];
}

// Expects a closed map, since the line buffer and the readers are assigned here without looking at
// earlier ones.
int32_t CData::Open(const Tdes& aMapFolder, int32_t aParam1, int32_t aParam2, int32_t aOpenMode,
                    const Tdes& aDataPath) {
    iLineBuffer = SysAllocZ(size_t(KLineBufferEntries) * KLineBufferEntryBytes);
    if (!iLineBuffer) {
        CloseMap();
        return KErrNoMemory;
    }
    // Set before anything is read, so IsOpen already answers true while the opening runs; CloseMap
    // clears it again on failure.
    iOpenFlag = true;
    iMapFolder.Copy(aMapFolder);
    iDataPath.Copy(aDataPath);
    iOpenParam1 = aParam1;
    iOpenParam2 = aParam2;
    iOpenMode = aOpenMode;

    // Whatever ReadMapInfo reports, the caller sees KErrMapRead.
    if (ReadMapInfo(iMapFolder, aOpenMode) != 0) {
        CloseMap();
        return KErrMapRead;
    }
    // Chosen once the map information has been read. The same file then feeds the outline tables
    // and the node index cache.
    RGameFile& tables = iHasSeparateInfoFiles ? iTablesFile : iMapInfoFile;
    if (int32_t err = OpenOutlineFiles(tables)) {
        CloseMap();
        return err;
    }

    if (int32_t err = OpenMapFile(iNodeFile, "cnode.dat", aOpenMode)) {
        CloseMap();
        return err;
    }
    if (!iNodeCache.Attach(iNodeFile, 10, 512, true, false)) {
        CloseMap();
        return KErrNoMemory;
    }
    if (int32_t err = OpenMapFile(iLineFile, "cline.dat", aOpenMode)) {
        CloseMap();
        return err;
    }
    if (!iLineCache.Attach(iLineFile, 10, 512, true, false) || !iNodeIndexCache.Attach(tables, 10, 256, true, false)) {
        CloseMap();
        return KErrNoMemory;
    }
    // A map without faces still opens: the face queries find nothing.
    OpenFaceFiles();
    if (int32_t err = OpenMapFile(iNameFile, "cname.dat", aOpenMode)) {
        CloseMap();
        return err;
    }
    const int32_t searchUnits[4] = {256, 256, 128, 128};
    for (int32_t i = 0; i < 4; ++i)
        if (!iSearchCache[i].Attach(iNameFile, 10, searchUnits[i], false, false)) {
            CloseMap();
            return KErrNoMemory;
        }
    // The name index fills the file up to the road number index, so its size in bits over the bits
    // per entry gives the count: 3000 bytes at 24 bits make 1000 names. The 64-bit product matters
    // because an offset of 268435456 bytes or more times 8 no longer fits 32 bits.
    iNameCount = int32_t(int64_t(iInfo.RoadNumberIndexStart()) * 8 / iInfo.NameIndexBits());
    if (iInfo.iPlainNameCount <= 0) iInfo.iPlainNameCount = iNameCount;
    if (!iNameIndexCache.Attach(iNameFile, 10, 256, true, false) ||
        !iNameRecordCache.Attach(iNameFile, 10, 256, false, false)) {
        CloseMap();
        return KErrNoMemory;
    }
    // Reset for each map, because SizeNameCaches may return early and GrowNameCaches would
    // otherwise aim at the sizes of the map opened before.
    iNameIndexWanted = iNameRecordWanted = 256;

    iNodeBitsPerNode = iInfo.NodeCorrectionBits() + iInfo.NodeXBits() + iInfo.NodeYBits() + 4;
    // Maps before version 710 get their node count from the file size: at 33 bits a node, 3300
    // bytes hold 26400 / 33 = 800 nodes. A remainder too short for a node is dropped.
    if (iInfo.iMapVersion < 710) iInfo.iNodeCount = int32_t(int64_t(iNodeFile.Size()) * 8 / iNodeBitsPerNode);
    iReaders = new CMapRecordReaders(iPool);
    if (!iReaders) {
        CloseMap();
        return KErrNoMemory;
    }
    if (int32_t err = InitRecordReaders()) {
        CloseMap();
        return err;
    }
    // Spoken names are optional: a missing or unreadable phoneme file leaves
    // the map without them.
    OpenPhonemes(iMapFolder, aOpenMode);
    // Unlike faces and phonemes, house numbers are required from version 790 on: a failure here
    // ends the opening.
    if (iInfo.iMapVersion >= 790 && OpenHouseNumbers() != 0) {
        CloseMap();
        return KErrNoMemory;
    }
    SizeNameCaches();

    // The highest level with a depth wins, even above a gap: depths at levels 0, 1 and 3 give 3.
    // It stays -1 when no level has one.
    iMaxNodeLevel = -1;
    // Words 7 to 12 of the node index header hold the depths of levels 0 to 5.
    for (int32_t level = 0; level <= 5; ++level)
        if (iInfo.iNodeIndexHeader[7 + level] != -1) iMaxNodeLevel = level;
    InitPrefixFirstFlag();
    SetHighestFaceKinds();
    SetParentFolder();

    if (iAvoidList && iAvoidList->Init(this) != 0) {
        CloseMap();
        return KErrNoMemory;
    }
    // Has to follow the record readers and the city table, since it looks up a name and scans
    // nodes.
    ComputeMapStatistics();

    iLineSpeeds.SetRegionDefaults(GetRegionOfPoint(iInfo.MapCentre()));
    iLineSpeeds.RefreshFeatures();
    return 0;
}

// The lowest city class the renderer draws on this map. A small map (under
// 75 km from its centre to a corner, or under 100,000 nodes) has few big
// cities, so the class is raised to that of its main place and to the
// largest class that any of its nodes has.
void CData::ComputeMapStatistics() {
    iMinCityClass = IsChinaMap() ? 4 : 6;
    const TRect& rect = iInfo.iMapRect;
    // Half the diagonal is the distance from centre to corner: a diagonal of 140 km gives 70 km,
    // which counts as small. Either test is enough.
    const bool small = MapDistance(rect.left, rect.top, rect.right, rect.bottom) / 2 < KSmallMapDistance ||
                       NodeCount() < uint32_t(KSmallMapNodes);
    if (!small) return;

    int32_t city[ECityWords];
    // A main place is looked for only when the map has a single country section; its first city
    // record is taken. If any step of the lookup fails, the class simply stays as it was.
    if (iCityTable.SectionCount() == 1 && iCityTable.ReadCity(0, city) == 0) {
        Tbuf<512> name;
        int32_t language = -1;
        // The main place through the name search, whatever lookup the
        // application has set for names.
        MPlaceFinder* places = DefaultPlaceFinder();
        int32_t node = -1;
        TNodeRec record;
        if (places && GetStreetName(city[ECityName], name, ENameStylePlace, &language) == 0 &&
            places->FindPlace(*this, name, language, -1, 0, &node) == 1 && ReadNode(node, &record))
            iMinCityClass = std::max(iMinCityClass, record.iClass);
    }

    CAreaResolver* resolver = new CAreaResolver(this, 0);
    if (!resolver) return;
    int32_t perClass[16] = {};
    // Counts the nodes of the whole map rectangle by class. If the scan cannot start, the counts
    // stay zero and the class ends up at 12 or above.
    if (BeginNodeScan(rect, 0, 0, *resolver) == 0)
        while (TNodeRec* node = NextNodeInArea(*resolver))
            if (node->iClass >= 0 && node->iClass < 16) ++perClass[node->iClass];
    delete resolver;
    int32_t first = 12;
    // Finds the lowest class number from 4 to 11 that occurs. With nodes of classes 8 and 10 only,
    // a starting class of 6 becomes 8; with none in the range, 12 is used.
    for (int32_t k = 4; k <= 11; ++k)
        if (perClass[k] > 0) {
            first = k;
            break;
        }
    iMinCityClass = std::max(iMinCityClass, first);
}

// Decides how many 1 KiB units the two name caches should have, the index cache first and the
// record cache from what remains. With too little memory both stay at 256.
void CData::SizeNameCaches() {
    const int32_t h = iInfo.iMapVersion < 790 ? 1 : 0;
    const int64_t c = iCityTable.Cache().Capacity();
    // The city cache is charged 64 KiB for each 64 units begun, so 100 units cost 128 KiB. Maps
    // before version 790 get one such block back.
    int64_t free = DeviceFreeMemory() + (h - (c + 63) / 64) * 65536 - 0x8C0000;
    if (free <= 0) return;
    // 8192 bits fill one unit, and 2 more cover partly used ones: 100000 names of 24 bits need 292
    // + 2 = 294 units.
    int64_t count = int64_t(iInfo.NameIndexBits()) * iNameCount / 8192 + 2;
    // The 256 units the cache was attached with are added to the free memory, as they need not be
    // found again.
    count = std::min({count, free / 1024 + 256, int64_t(4096)});
    iNameIndexWanted = int32_t(count);
    iNameIndexCache.Resize(KNameCacheReserve, iNameIndexWanted);
    // The record cache wants the bytes between the first and the last name.
    free += (256 - count) * 1024;
    if (free > 0) {
        const int64_t first = GetNameBitOffset(0);
        const int64_t last = iNameCount > 0 ? GetNameBitOffset(iNameCount - 1) : first;
        // Falls back to 256 units when an offset is negative or the two are out of order.
        const int64_t span = first >= 0 && last >= first ? (last - first) / 8 / 1024 + 2 : 256;
        iNameRecordWanted = int32_t(std::min<int64_t>({span, free / 1024 + 256, 4096}));
        iNameRecordCache.Resize(KNameCacheReserve, iNameRecordWanted);
    }
}

// Cuts the last part off the map folder and keeps the separator before it: "maps/Europe/" loses
// its final slash, then becomes "maps/". Without any separator the name stays whole.
void CData::SetParentFolder() {
    iParentFolder.Copy(iMapFolder);
    for (;;) {
        const uint8_t* p = iParentFolder.Ptr();
        int32_t n = iParentFolder.ByteLength();
        int32_t at = -1;
        // The separators are tried by rank, not by position: an underscore counts only when there
        // is no slash of either kind, so "Europe_West" gives "Europe_".
        for (char separator : {'/', '\\', '_'}) {
            for (int32_t i = n - 1; i >= 0; --i)
                if (p[i] == uint8_t(separator)) {
                    at = i;
                    break;
                }
            if (at >= 0) break;
        }
        if (at < 0) return;
        if (at == n - 1) {
            iParentFolder.SetLength(n - 1);
            continue;
        }
        iParentFolder.SetLength(at + 1);
        return;
    }
}

// Empties the caches while the map stays open. The pool is compacted after the clearing, and the
// caches are fitted to their configured sizes last.
void CData::ReleaseCaches() {
    for (CGameFileCache* cache : {&iNodeCache, &iLineCache, &iNodeIndexCache, &iNameRecordCache, &iNameIndexCache,
                                  &iMapInfoCache, &iSearchCache[0], &iSearchCache[1], &iSearchCache[2], &iSearchCache[3]})
        cache->Clear();
    iCityTable.Cache().Clear();
    CGameFileCache* faceCaches[9];
    for (int32_t i = 0, n = FaceCaches(faceCaches); i < n; ++i) faceCaches[i]->Clear();
    if (iPool) iPool->Compact();
    ShrinkCaches();
}

void CData::ShrinkCaches() {
    auto fit = [](CGameFileCache& aCache, bool aTrim) { aCache.FitToConfigured(aTrim); };
    fit(iLineCache, true);
    fit(iNodeCache, true);
    for (CGameFileCache& cache : iSearchCache) fit(cache, true);
    CGameFileCache* faceCaches[9];
    for (int32_t i = 0, n = FaceCaches(faceCaches); i < n; ++i) fit(*faceCaches[i], true);
    fit(iNodeIndexCache, true);
    // The city and name caches, the ones GrowNameCaches enlarges, are fitted without the trim
    // flag.
    fit(iCityTable.Cache(), false);
    fit(iNameRecordCache, false);
    fit(iNameIndexCache, false);
}

void CData::GrowNameCaches(int32_t aFreeBytes) {
    const int32_t cityWanted = iCityTable.WantedUnits();
    const int32_t indexCapacity = iNameIndexCache.Capacity();
    const int32_t recordCapacity = iNameRecordCache.Capacity();
    if (indexCapacity >= iNameIndexWanted && recordCapacity >= iNameRecordWanted &&
        iCityTable.Cache().Capacity() >= cityWanted)
        return;
    // Sets aside 20 bytes for each unit still missing from the two name caches: 300 missing units
    // take 6000 bytes off the free memory.
    const int64_t room = int64_t(aFreeBytes) +
                         20 * (int64_t(indexCapacity) + recordCapacity - iNameIndexWanted - iNameRecordWanted);
    if (room <= KNameCacheReserve) return;
    if (indexCapacity < iNameIndexWanted) iNameIndexCache.Resize(KNameCacheReserve, iNameIndexWanted);
    if (recordCapacity < iNameRecordWanted) iNameRecordCache.Resize(KNameCacheReserve, iNameRecordWanted);
    if (iCityTable.Cache().Capacity() < cityWanted) iCityTable.Cache().Resize(KNameCacheReserve, cityWanted);
}

// Also runs after a failed Open and from the destructor, so it must work from any stage of
// opening. Readers and caches are released before the files they read from are closed.
void CData::CloseMap() {
    ClosePhonemes();
    CloseHouseNumbers();
    ReleaseRecordReaders();
    if (iFaces) iFaces->CloseAll();
    for (CGameFileCache* cache : {&iNodeIndexCache, &iSearchCache[0], &iSearchCache[1], &iSearchCache[2],
                                  &iSearchCache[3], &iNameRecordCache, &iNameIndexCache, &iNodeCache, &iLineCache,
                                  &iMapInfoCache})
        cache->Release();
    iProfilesFile.Close();
    iCityTable.Release();
    iMapInfoFile.Close();
    if (iMetaFile) {
        iMetaFile->Close();
        delete iMetaFile;
        iMetaFile = nullptr;
    }
    iTablesFile.Close();
    iLineFile.Close();
    iNodeFile.Close();
    iNameFile.Close();
    iInfo.Reset();
    iTables.FreeAll();
    SysFree(iLineBuffer);
    iLineBuffer = nullptr;
    iHasSeparateInfoFiles = false;
    // What was worked out about this map goes with it.
    ReleaseStreetCache();
    // The render cache and the major places object outlive the map; only what they hold about it
    // is dropped, or the next map would be served old data.
    if (CRenderCache* cache = iRenderCache.Peek()) cache->ForgetKept();
    if (iMajorPlaces) iMajorPlaces->Release();
    iDefaultPosition = TPoint();
    iRouteRegionCode = 0;
    iRouteRegionText[0] = iRouteRegionText[1] = iRouteRegionText[2] = iRouteRegionText[3] = 0;
    iOpenFlag = false;
}

// ---- regions of the open map ---------------------------------------------------

TMapRegionContext CData::RegionContext() const {
    TMapRegionContext context;
    const TCountrySection* section = iCityTable.SectionCount() > 0 ? iCityTable.CurrentSection() : nullptr;
    if (section && section->iCode[0]) context.iCountryCode = section->iCode;
    context.iBounds = iInfo.NodeIndexBounds();
    context.iFeatures = iInfo.iFeatures;
    return context;
}

// The leading :: is needed in these wrappers, because the member of the same name hides the free
// function.
int32_t CData::GetRegionOfPoint(const TPoint& aPoint) const { return ::GetRegionOfPoint(aPoint, RegionContext()); }
int32_t CData::IsLeftHandTraffic(const TPoint& aPoint) const { return ::IsLeftHandTraffic(aPoint, RegionContext()); }
int32_t CData::IsInChina(const TPoint& aPoint) const { return ::IsInChina(aPoint, RegionContext()); }
int32_t CData::IsInTaiwan(const TPoint& aPoint) const { return ::IsInTaiwan(aPoint, RegionContext()); }
// The tests for a single country or continent judge the map by its centre point alone, so a map
// across a border belongs to the side its centre lies on.
int32_t CData::IsAustraliaMap() const { return IsInAustralia(iInfo.MapCentre()); }
int32_t CData::IsTaiwanMap() const { return IsInTaiwan(iInfo.MapCentre()); }
int32_t CData::IsChinaMap() const { return IsInChina(iInfo.MapCentre()); }
int32_t CData::IsNorthAmericanMap() const { return IsInNorthAmerica(iInfo.MapCentre()); }
int32_t CData::IsSouthAmericaMap() const { return IsInSouthAmerica(iInfo.MapCentre()); }
int32_t CData::IsEuropeMap() const { return ::IsEuropeMap(RegionContext()); }
int32_t CData::IsEuropeOrTaiwanMap() const { return ::IsEuropeOrTaiwanMap(RegionContext()); }

int32_t CData::IsSidedMapInTaiwanOrSouthEastAsia() const {
    const TMapRegionContext context = RegionContext();
    const TPoint centre = iInfo.MapCentre();
    return (iInfo.iFeatures & KFeatureHouseNumberSide) &&
           (::IsInTaiwan(centre, context) || IsInSouthEastAsia(centre, context));
}

// Gives 0 for maps centred in North America or Australia and 1 elsewhere. Open calls it after the
// map information is read, as the centre comes from there.
int32_t CData::InitPrefixFirstFlag() {
    const TPoint centre = iInfo.MapCentre();
    iPrefixFirst = (IsInNorthAmerica(centre) || IsInAustralia(centre)) ? 0 : 1;
    return iPrefixFirst;
}

int32_t CData::GetRoadWidth(int32_t aRoadClass, int32_t aFormOfWay, int32_t aFlagBit, int32_t aWide) const {
    return ::GetRoadWidth(aRoadClass, aFormOfWay, aFlagBit, aWide, RegionContext());
}
