// Opening and closing the map, and what depends on the open map: the map
// objects, the observers, the country list and the per-map settings of every
// installed map.
#include <cstdio>
#include <cstring>
#include <new>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/MapLister.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "services/backend/ClientParameters.h"
#include "services/online/OnlineServices.h"
#include "app/environment/EnvironmentOnline.h"
#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentTraffic.h"
#include "tracking/GpsTracker.h"

#include "app/voices/VoiceManager.h"
#include "app/HostPaths.h"
#include "app/environment/CacheBuilder.h"
#include "app/environment/PoiServices.h"
#include "app/environment/RoutePlanning.h"
#include "app/environment/TripLogging.h"
#include "app/settings/GameSettings.h"
#include "device/files/FileManager.h"
#include "device/language/StringNames.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "render/overlays/LanePictureOverlay.h"
#include "app/environment/LaneGuidanceHost.h"
#include "guidance/lanes/LaneInfoController.h"
#include "routing/Avoid.h"
#include "app/LocationListFiles.h"
#include "search/NameFinder.h"

namespace {

constexpr int32_t KFeatureChinaMap = 176;
constexpr int32_t KWordDataConnection = 41917;
constexpr int32_t KWordMapLoaded = 932;
constexpr int32_t KWordCountry = 931;
constexpr int32_t KWordStartMapPath = 44947;
constexpr int32_t KWordEuropeanRoadsFirst = 873;
constexpr int32_t KFileSpeechData = 69;
constexpr int32_t KCountryListMinVersion = 650;

constexpr int32_t KFlashDuration = 1500;
constexpr int32_t KFlashImage = 496;
constexpr int32_t KFlashKind = 25;

enum EObserverCall { ELoading, EOpened, EClosing, EClosed };

TMapPatchManagerFactory gPatchManagerFactory = nullptr;

// The installed maps as the small services and the map-coverage check see
// them; owns the lister.
class CMapListerView : public MMapLister {
public:
    explicit CMapListerView(CMapLister* aLister) : iLister(aLister) {}
    ~CMapListerView() override { delete iLister; }
    CMapLister* Lister() { return iLister; }
    int32_t MapCount() override { return iLister->Count(); }
    TRect MapRect(int32_t aIndex) override {
        const int32_t* info = iLister->GetMapInfo(aIndex);
        return info ? TRect(info[1], info[2], info[3], info[4]) : TRect();
    }
    int32_t IsUsable(int32_t) override { return 1; }
    void MapFolder(int32_t aIndex, Tdes& aOut) override { aOut.Copy(iLister->GetMapFolder(aIndex)); }
    void MapDisplayName(int32_t aIndex, Tdes& aOut) override { aOut.Copy(iLister->GetMapName(aIndex)); }

private:
    CMapLister* iLister;
};

// The folder without its trailing separators.
Tptr TrimmedFolder(const Tdes& aFolder) {
    int32_t n = aFolder.ByteLength();
    while (n > 0 && (aFolder.Ptr()[n - 1] == '\\' || aFolder.Ptr()[n - 1] == '/')) --n;
    return Tptr(aFolder.Ptr(), n);
}

bool SameFolderText(const uint8_t* aA, int32_t aLengthA, const uint8_t* aB, int32_t aLengthB) {
    return aLengthA == aLengthB && SameFolderBytes(aA, aB, aLengthA);
}

// aName names the folder: its whole path or its last component, ignoring
// letter case and trailing separators.
bool FolderMatches(const Tdes& aFolder, const Tdes& aName) {
    const Tptr folder = TrimmedFolder(aFolder);
    const Tptr name = TrimmedFolder(aName);
    if (SameFolderText(folder.Ptr(), folder.ByteLength(), name.Ptr(), name.ByteLength())) return true;
    int32_t start = folder.ByteLength();
    while (start > 0 && folder.Ptr()[start - 1] != '\\' && folder.Ptr()[start - 1] != '/') --start;
    return SameFolderText(folder.Ptr() + start, folder.ByteLength() - start, name.Ptr(), name.ByteLength());
}

// A folder that holds "mapinfo.dat"; the open map's folder stays as it was.
bool HoldsMapInformation(const Tdes& aFolder) {
    Tbuf<512> previous;
    previous.Copy(CFileManager::MapFolder());
    const bool holds = CFileManager::SetMapFolder(aFolder) == 0;
    CFileManager::MapFolder().Copy(previous);
    return holds;
}

void DeleteMemoryManager(CMemBlockPool*& aPool) {
    if (!aPool) return;
    aPool->~CMemBlockPool();
    SysFree(aPool);
    aPool = nullptr;
}

} // namespace

void SetMapPatchManagerFactory(TMapPatchManagerFactory aFactory) { gPatchManagerFactory = aFactory; }

MMapLister* TEnvironmentServicesHost::CreateMapLister(const Tdes& aFolder) {
    CMapLister* lister = nullptr;
    if (Trap([&] { lister = new CMapLister(0, aFolder); }) != KErrNone || !lister) return nullptr;
    auto* view = new (std::nothrow) CMapListerView(lister);
    if (!view) delete lister;
    return view;
}

CMapLister* CGameEnvironment::GetMapLister() {
    MMapLister* view = iServices.GetMapLister();
    return view ? static_cast<CMapListerView*>(view)->Lister() : nullptr;
}

void CGameEnvironment::ReleaseMapLister() { iServices.DeleteMapLister(); }

// ---- observers --------------------------------------------------------------------------

void CGameEnvironment::AddDatabaseObserver(IDatabaseObserver* aObserver) {
    if (aObserver) iDatabaseObservers.Append(aObserver);
}

void CGameEnvironment::RemoveDatabaseObserver(IDatabaseObserver* aObserver) {
    for (int32_t i = iDatabaseObservers.Count() - 1; i >= 0; --i)
        if (iDatabaseObservers[i] == aObserver) iDatabaseObservers.DeleteRange(i, 1);
}

void CGameEnvironment::AddPoiTypeListObserver(IPOITypeListObserver* aObserver) {
    if (aObserver) iPoiTypeObservers.Append(aObserver);
}

void CGameEnvironment::RemovePoiTypeListObserver(IPOITypeListObserver* aObserver) {
    for (int32_t i = iPoiTypeObservers.Count() - 1; i >= 0; --i)
        if (iPoiTypeObservers[i] == aObserver) iPoiTypeObservers.DeleteRange(i, 1);
}

void CGameEnvironment::TellDatabaseObservers(int32_t aWhat) {
    // By index, so that an observer that removes itself does not skip the next.
    for (int32_t i = 0; i < iDatabaseObservers.Count(); ++i) {
        IDatabaseObserver* observer = iDatabaseObservers[i];
        if (!observer) continue;
        switch (aWhat) {
        case ELoading: observer->OnMapLoading(); break;
        case EOpened: observer->OnMapOpened(iMapGeneration); break;
        case EClosing: observer->OnMapClosing(iMapGeneration); break;
        default: observer->OnMapClosed(iMapGeneration); break;
        }
    }
}

// ---- loading ----------------------------------------------------------------------------

int32_t CGameEnvironment::LoadMap(const Tdes& aName, int32_t aIndex) {
    if (aName.ByteLength() == 0) {
        ShowFlashMessage(Tptr("LoadMap: no name!"), KFlashDuration, KFlashImage, KFlashKind, 0);
        return -1;
    }
    // A folder that is no map is refused before the open map is closed, so
    // that choosing it does not leave the unit without its map.
    if (!HoldsMapInformation(aName)) {
        ShowFlashMessage(Tptr("MAPINFO missing!"), KFlashDuration, KFlashImage, KFlashKind, 0);
        return KErrBadInput;
    }
    Tbuf<512> previous;
    if (iMapData) previous.Copy(CFileManager::MapFolder());
    const int32_t previousIndex = iMapIndex;
    CloseMap();
    if (CFileManager::SetMapFolder(aName) != 0) {
        // The folder went away between the test and now.
        iCurrentMapName.SetLength(0);
        ShowFlashMessage(Tptr("MAPINFO missing!"), KFlashDuration, KFlashImage, KFlashKind, 0);
        return KErrBadInput;
    }

    Tbuf<128> build;
    CMapLister* lister = GetMapLister();
    // A folder named by its path is still one of the installed maps: its
    // number and build come from its entry, as when it is chosen from the
    // list, so that places stored under that number stay this map's.
    if (aIndex < 0 && lister) {
        for (int32_t i = 0; i < lister->Count(); ++i) {
            if (FolderMatches(lister->GetMapFolder(i), aName)) {
                aIndex = i;
                break;
            }
        }
    }
    iMapIndex = aIndex;
    if (aIndex < 0) lister = nullptr;
    if (lister && aIndex < lister->Count()) {
        const CListedMap& map = lister->Descriptor(aIndex);
        iMapId = map.iLineThree;
        iMapValue = map.iBuild;
        if (map.iItdc) build.Copy(*map.iItdc);
        if (map.iName) iCurrentMapName.Copy(*map.iName);
        else iCurrentMapName.SetLength(0);
        if (map.iInfo) std::memcpy(iMapInfoRecord, map.iInfo, sizeof iMapInfoRecord);
    } else {
        iCurrentMapName.SetLength(0);
        iMapId = 0;
        iMapValue = 0;
    }
    // The online services' map steps run here once those services exist.
    Tbuf<512> folder;
    CFileManager::GetDirectoryPath(1, &folder);
    // A map whose objects cannot be made leaves nothing of itself: the
    // folder is cleared, the map open before comes back, and the leave
    // goes on to the caller's trap. Only a map that opened is recorded as
    // the one the next start opens.
    if (const int32_t error = Trap([&] { OpenMapObjects(folder, iMapId, iMapValue, build); }); error != KErrNone) {
        CFileManager::ClearMapFolder();
        iCurrentMapName.SetLength(0);
        if (previous.ByteLength() > 0) Trap([&] { LoadMap(previous, previousIndex); });
        Leave(error);
    }
    CFileManager::WriteCurrentMapPath();
    LoadPoiServices(folder);

    if (iFeatures.IsEnabled(KFeatureChinaMap) || SettingsWord(KWordDataConnection) == 0) StopLocationTracking();
    CreateGpsTracker();
    CreatePlanningHandler();
    if (iMapLoadListener) iMapLoadListener->OnMapLoaded();
    ApplyLanguageToMapServices();
    if (iVoiceManager) iVoiceManager->SelectVoice(iVoiceManager->GetSelectedVoice(), 1);
    CreateMapRenderer();
    if (iLanePictures) {
        TJunctionViewArgs junctionViews;
        junctionViews.iFolder.Copy(folder);
        junctionViews.iMapId = iMapId;
        junctionViews.iMapValue = iMapValue;
        iLanePictures->Open(junctionViews);
        if (iJunctionImages) {
            auto* reader = static_cast<TJunctionViewReader*>(iLanePictures->Builder().Reader());
            iJunctionImages->Builder().SetFile(reader ? reader->File() : nullptr);
        }
    }
    // A new map: what lane guidance showed of the old one goes.
    if (iLaneInfoController && (iFeatures.Value(KFeatureSimpleLaneInfo) || iFeatures.Value(KFeatureComplexJunctionView)))
        iLaneInfoController->ResetJunctionView();
    if (iSettingsService) iSettingsService->LoadSettings();
    SetSettingsWord(KWordMapLoaded, 1);
    LoadMapSettings(1);
    if (iSettingsService) iSettingsService->LoadSettings();
    if (CGameSettings* settings = GetSettings()) {
        settings->ClearMapLoadValues();
        settings->FillDefaultQuickMenu();
    }
    if (!IsSingleDevice() || IsMapCompatible()) {
        // The built-in manager unless one was installed.
        iPatchManager = gPatchManagerFactory ? gPatchManagerFactory(*this) : new CEnvironmentMapCorrections;
        if (iPatchManager && iPatchManager->Init(*this, *iMapData) != 0) {
            // A map whose corrections cannot be set up is not used half-made:
            // this load stops and the map that was open before comes back.
            std::fprintf(stderr, "CGameEnvironment::LoadMap: the map corrections cannot be set up; the load stops.\n");
            CloseMap();
            if (previous.ByteLength() > 0) Trap([&] { LoadMap(previous, previousIndex); });
            return KErrCorrections;
        }
    }
    if (iPoi) iPoi->Sets().SetDeletedTest(MapCorrections());
    // The fuel-price category: the id of the first category whose prices
    // are loaded.
    iFuelPriceCategory = -1;
    if (CPoiCategories* categories = GetPoiCategories()) {
        for (int32_t i = 0; i < categories->Count() && iFuelPriceCategory < 0; ++i)
            if (categories->HasFuelPrices(i) && categories->GetFuelPrices(i)) iFuelPriceCategory = categories->GetId(i);
    }
    iMapData->SetEuropeanRoadNumbersFirst(SettingsWord(KWordEuropeanRoadsFirst) != 0);
    iServices.ValidatePoiHotList();
    if (SettingsWord(KWordDataConnection) != 0) StartTripServices();
    iColourSchemes.ForgetApplied();
    if (iLocationTracker) iLocationTracker->OnMapLoaded();
    BuildCountryList();
    SelectCountry();
    iFeatures.Reload();
    // The back end keeps which map the client has: its two map parameters go
    // again (after the settings, which bring back the parameters' kept flags).
    if (iOnline && iOnline->Services() && iFeatures.IsEnabled(CClientParameterManager::KFeatureBackEnd)) {
        if (CClientParameterManager* parameters = iOnline->Services()->ClientParameters()) {
            parameters->MarkChanged(CClientParameterManager::KParameterMapFirst);
            parameters->MarkChanged(CClientParameterManager::KParameterMapSecond);
        }
    }
    return 0;
}

int32_t CGameEnvironment::LoadMapByName(const char* aName, int32_t aLoad) {
    if (!aName) return -1;
    CMapLister* lister = GetMapLister();
    if (!lister || lister->Count() == 0) return -1;
    int32_t index = -1;
    for (int32_t i = 0; i < lister->Count(); ++i) {
        if (FolderMatches(lister->GetMapFolder(i), Tptr(aName))) {
            index = i;
            break;
        }
    }
    if (index < 0) return -1;
    if (!aLoad) return 0;
    TellDatabaseObservers(ELoading);
    Tbuf<512> folder;
    folder.Copy(lister->GetMapFolder(index));
    int32_t result = -1;
    // A map whose objects cannot be made ends this load, not the caller's
    // work: the observers hear which map is open, and start-up goes on.
    const int32_t error = Trap([&] { result = LoadMap(folder, index); });
    if (error != KErrNone) result = error;
    if (result == 0) {
        TellDatabaseObservers(EOpened);
        return 0;
    }
    // The map open before may have come back.
    TellDatabaseObservers(iMapData ? EOpened : EClosed);
    return -1;
}

int32_t CGameEnvironment::OpenMapObjects(const Tdes& aFolder, int32_t aMapId, int32_t aMapValue, const Tdes& aBuild) {
    auto fail = [this](int32_t aCode) {
        FreeMapObjects();
        Leave(aCode);
    };
    void* memory = SysAllocZ(sizeof(CMemBlockPool));
    if (!memory) fail(KErrNoMemory);
    iMapMemory = new (memory) CMemBlockPool;
    if (int32_t error = iMapMemory->Init(); error < 0) fail(error);
    iAvoid = new CAvoid;
    if (!iAvoid) fail(KErrNoMemory);
    // The map finds places by name through the name search, and the map
    // display and the screens read road numbers through its parser.
    InstallNameSearchPlaces();
    InstallRoadNumberParser();
    iMapData = new CData(iAvoid, iMapMemory, nullptr, 0);
    if (!iMapData) fail(KErrNoMemory);
    if (int32_t error = iMapData->Open(aFolder, aMapId, aMapValue, 0, aBuild); error < 0) fail(error);
    // The route settings price the new map's roads from now on.
    iRouteSettings.SetMap(iMapData);
    iRouteSettings.SetProfile(iRouteProfile);
    iCacheBuilder = new CCacheBuilder;
    if (!iCacheBuilder) fail(KErrNoMemory);
    if (COSALActiveScheduler* scheduler = ActiveScheduler()) scheduler->Add(iCacheBuilder);
    iCacheBuilder->Start(iMapData, this, IsBusyForSuspend() ? 1 : 0);
    iNameFinder = new CNameFinder(iMapData);
    if (!iNameFinder) fail(KErrNoMemory);
    AttachLocationChecks(*this);
    // The route, its instructions, the route search, the route builder, the
    // re-planner and the saved-route record; the coordinator starts once the
    // tracker is there (CreatePlanningHandler).
    iPlanning = new CEnvironmentPlanning(*this);
    if (!iPlanning) fail(KErrNoMemory);
    if (int32_t error = iPlanning->Open(*iMapData, *iMapMemory, *iAvoid, iRouteSettings); error < 0) fail(error);
    ++iMapGeneration;
    // Traffic loads the map's TMC tables and starts on the link in use.
    if (iTraffic) iTraffic->MapOpened();
    TellDatabaseObservers(EOpened);
    return 0;
}

void CGameEnvironment::FreeMapObjects() {
    InvalidateState(0x400);
    DeleteHeapDes(iPendingStartMap);
    iPendingStartMap = nullptr;
    // The tracker's match lets go of the route before it goes.
    if (iGpsTracker && iGpsTracker->Matcher()) iGpsTracker->Matcher()->SetRoute(nullptr);
    // Traffic lets go of the map's TMC tables and of the route.
    if (iTraffic) iTraffic->MapClosing();
    delete iPlanning;
    iPlanning = nullptr;
    if (iCacheBuilder) {
        if (COSALActiveScheduler* scheduler = ActiveScheduler()) scheduler->Remove(iCacheBuilder);
        delete iCacheBuilder;
        iCacheBuilder = nullptr;
    }
    delete iNameFinder;
    iNameFinder = nullptr;
    DetachLocationChecks(*this);
    // The tracker lets go of the map before it goes.
    if (iGpsTracker) iGpsTracker->DetachMap();
    iRouteSettings.SetMap(nullptr);
    FreePoiServices();
    delete iMapData;
    iMapData = nullptr;
    delete iPatchManager;
    iPatchManager = nullptr;
    delete iAvoid;
    iAvoid = nullptr;
    // The point-of-interest tables and their icon cache go with their subsystem.
    DeleteMemoryManager(iMapMemory);
}

void CGameEnvironment::CloseMap() {
    TellDatabaseObservers(EClosing);
    iTrackReplay.Stop();
    if (iMapData) {
        iMapData->ReleaseCaches();
        SaveMapSettings(1);
        if (iSettingsService) {
            iSettingsService->SaveSettings(1);
            iSettingsService->WriteDeviceInfo();
        }
        DestroyMapRenderer();
        // The spoken instructions go with the instruction list they read.
        if (iVoiceManager) iVoiceManager->DropInstructionVoice();
        FreeMapObjects();
    }
    ResetMapUserData();
    CFileManager::ClearMapFolder();
    TellDatabaseObservers(EClosed);
}

// ---- points of interest and corrections ------------------------------------------------

void CGameEnvironment::LoadPoiServices(const Tdes& aMapFolder) {
    FreePoiServices();
    Tbuf<512> user;
    user.Copy(GetUserDataPath());
    if (user.ByteLength() == 0) user.Copy(GetBasePath());
    EnsureTrailingSeparator(user);
    user.AppendZ(Tptr("poi\\"));
    iPoi = new CEnvironmentPoi(aMapFolder, user, *this);
    if (iPoi && iPoi->Load() != KErrNone) {
        delete iPoi;
        iPoi = nullptr;
    }
    if (iPoi) SetPoiScanCategories(iPoi);
}

void CGameEnvironment::FreePoiServices() {
    SetPoiScanCategories(nullptr);
    delete iPoi;
    iPoi = nullptr;
}

CPoiCategories* CGameEnvironment::GetPoiCategories() { return iPoi ? &iPoi->Categories() : nullptr; }
CPoiSets* CGameEnvironment::GetPoiSets() { return iPoi ? &iPoi->Sets() : nullptr; }
MPoiCategoryList* CGameEnvironment::PoiCategoryList() { return iPoi; }
MPoiWarningSource* CGameEnvironment::PoiWarnings() { return iPoi ? &iPoi->Categories() : nullptr; }

CMapCorrections* CGameEnvironment::MapCorrections() {
    auto* manager = dynamic_cast<CEnvironmentMapCorrections*>(iPatchManager);
    return manager ? &manager->Corrections() : nullptr;
}

CMapPatchStore* CGameEnvironment::GetMapCorrections() {
    CMapCorrections* corrections = MapCorrections();
    return corrections ? &corrections->UserStore() : nullptr;
}

void CGameEnvironment::TellPoiTypeListObservers() {
    for (int32_t i = 0; i < iPoiTypeObservers.Count(); ++i)
        if (iPoiTypeObservers[i]) iPoiTypeObservers[i]->OnPoiTypeListChanged();
}

bool CGameEnvironment::IsMapCompatible() { return iMapData && iMapData->IsMapCompatible(iMapInfoRecord); }

// ---- the country list -------------------------------------------------------------------

void CGameEnvironment::BuildCountryList() {
    if (!iMapData || iMapData->MapVersion() < KCountryListMinVersion) {
        iCountryCount = 0;
        return;
    }
    CCityTable& table = iMapData->CityTable();
    const int32_t count = table.SectionCount();
    if (count > iCountryCapacity) {
        delete[] iCountries;
        iCountries = new (std::nothrow) TMapCountry[size_t(count)];
        if (!iCountries) {
            iCountryCount = iCountryCapacity = 0;
            return;
        }
        iCountryCapacity = count;
    }
    iCountryCount = count;
    for (int32_t i = 0; i < count; ++i) {
        TMapCountry& entry = iCountries[i];
        entry.iRegionIndex = i;
        entry.iName.SetLength(0);
        const TCountrySection* section = table.Section(i);
        std::memset(entry.iCode, 0, sizeof entry.iCode);
        if (section) std::memcpy(entry.iCode, section->iCode, 3);
        Tbuf<8> code(entry.iCode);
        entry.iSpeechData = FileExistsCached(CFileManager::GetSpeechFilePath(KFileSpeechData, code)) ? 1 : 0;
        if (section && section->iName >= 0) {
            int32_t language = 0;
            iMapData->ReadNameText(section->iName, entry.iName, &language);
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        TMapCountry& entry = iCountries[i];
        const char* stringName = nullptr;
        if (LookUpCountryName(entry.iCode, &stringName, &entry.iImage)) {
            const int32_t id = StringNumberOfName(stringName);
            const char* text = id >= 0 ? iLanguage.String(id) : nullptr;
            if (text) entry.iName.CopyZ(text);
        }
        if (entry.iName.ByteLength() == 0) entry.iName.CopyZ(entry.iCode);
    }
    SortCountries(iCountries, iCountryCount);
}

void CGameEnvironment::SelectCountry() {
    if (!iMapData || iCountryCount == 0) return;
    if (SettingsWord(KWordCountry) < 0) SetSettingsWord(KWordCountry, iCountries[0].iRegionIndex);
    // The map's country records carry no list of country numbers here, so
    // the first entry stays the choice; the word goes to the map's city table.
    iMapData->CityTable().SetCurrentSection(SettingsWord(KWordCountry));
}

// ---- start map and all maps -------------------------------------------------------------

void CGameEnvironment::LoadStartMap() {
    DeleteHeapDes(iPendingStartMap);
    iPendingStartMap = nullptr;
    if (CGameSettings* settings = GetSettings()) {
        const Tdes* name = settings->Text(KWordStartMapPath);
        if (name && name->ByteLength() > 0) {
            Tbuf<520> nameZ;
            nameZ.Copy(*name);
            if (LoadMapByName(nameZ.PtrZ(), 1) == 0) return;
        }
    }
    Tbuf<520> recorded;
    if (!CFileManager::ReadCurrentMapPath(recorded) || recorded.ByteLength() == 0) return;
    iPendingStartMap = NewHeapDes(recorded.ByteLength() + 4);
    if (iPendingStartMap) iPendingStartMap->Copy(recorded);
    LoadMapByName(recorded.PtrZ(), 1);
    DeleteHeapDes(iPendingStartMap);
    iPendingStartMap = nullptr;
}

void CGameEnvironment::ResetMapSettingsForAllMaps() {
    CMapLister* lister = GetMapLister();
    if (!lister || !iSettingsService) return;
    Tbuf<512> current;
    current.Copy(CFileManager::MapFolder());
    CGameSettings* settings = GetSettings();
    for (int32_t i = 0; i < lister->Count(); ++i) {
        if (CFileManager::SetMapFolder(lister->GetMapFolder(i)) != 0) continue;
        iSettingsService->LoadMapSettings(0);
        if (settings) {
            // The per-map values: home, favourites, recent destinations and addresses.
            settings->iHome.Reset();
            settings->iFavourites.Reset();
            settings->iRecentDestinations.Reset();
            settings->iRecentAddresses.Reset();
        }
        iSettingsService->SaveMapSettings(1);
    }
    CFileManager::MapFolder().Copy(current);
    if (current.ByteLength() > 0) iSettingsService->LoadMapSettings(0);
    // The point-of-interest sets are reloaded by their subsystem once it exists.
}
