/*
 * Exercises the environment services through a fake host that supplies settings, speed, screen and
 * map version and records what is asked of it. The tests set host fields, call a service and then
 * read the recorded calls or the settings words it wrote. Several services keep state between
 * calls, so order matters: a position must be noted before it can be stored, and the USB overlay
 * must be shown before ending it has an effect. The skin test also writes real files and has to
 * clear the shared existence cache around them.
 */
#include "app/environment/EnvironmentServices.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "device/files/FileManager.h"
#include "device/language/LanguageHandler.h"
#include "device/services/AutoMapSwitchCheck.h"
#include "foundation/geometry/MapDistance.h"
#include "tests/device/DeviceTestSupport.h"
#include "tests/device/services/ServicesTestSupport.h"

namespace {

using namespace test;

class TCategoryList : public MPoiCategoryList {
public:
    int32_t Count() override { return int32_t(iIds.size()); }
    int32_t Contains(int32_t aId) override {
        for (int32_t id : iIds)
            if (id == aId) return 1;
        return 0;
    }
    // The index is unchecked, so callers must keep it below Count.
    int32_t GetId(int32_t aIndex) override { return iIds[size_t(aIndex)]; }
    std::vector<int32_t> iIds;
};

// Counts its live instances through a pointer to the host's counter, so a test can tell that a
// lister was really destroyed and not just forgotten. The host must outlive it.
class TLister : public MMapLister {
public:
    explicit TLister(int32_t* aLive) : iLive(aLive) { ++*iLive; }
    ~TLister() override { --*iLive; }
    int32_t MapCount() override { return 0; }
    TRect MapRect(int32_t) override { return TRect(); }
    int32_t IsUsable(int32_t) override { return 0; }
    void MapFolder(int32_t, Tdes& aOut) override { aOut.SetLength(0); }
    void MapDisplayName(int32_t, Tdes& aOut) override { aOut.SetLength(0); }
    int32_t* iLive;
};

class THost : public MEnvironmentServicesHost {
public:
    MSettingsAccess* Settings() override { return &iSettings; }
    TPoint ScreenSize() override { return TPoint(480, 272); }
    // The height plays no part in the name: night at 480 wide gives night480.skn, the file the
    // skin test creates later.
    void DefaultSkinFileName(int32_t aNight, int32_t aWidth, int32_t aHeight, Tdes& aOut) override {
        aOut.CopyZ((std::string(aNight ? "night" : "day") + std::to_string(aWidth) + ".skn").c_str());
    }
    void UnloadSkin() override { ++iUnloads; }
    void LoadSkins(int32_t aNight, const Tdes* aDayPath, const Tdes* aNightPath) override {
        iSkinNight = aNight;
        // A null path is noted as "none", which keeps "no skin" apart from an empty path.
        iDaySkin = aDayPath ? Str(*aDayPath) : "none";
        iNightSkin = aNightPath ? Str(*aNightPath) : "none";
    }
    MMapLister* CreateMapLister(const Tdes&) override { return iFailLister ? nullptr : new TLister(&iListers); }
    int32_t SettingsAllowTip(int32_t) override { return iAllowTips; }
    int32_t IsFeatureEnabled(int32_t aFeature) override { return aFeature == 35 ? iAsr : 0; }
    int32_t IsSoundRecording() override { return iRecording; }
    int32_t HasTracker() override { return 1; }
    int32_t TrackerSpeed() override { return iSpeed; }
    int32_t HasRouteWithInstructions() override { return iRoute; }
    int32_t IsScriptBlockingTips() override { return iScript; }
    void ConfigurePoiWarner(int32_t aWhich) override { iWarnerCalls.push_back(aWhich); }
    MPoiCategoryList* PoiCategories() override { return &iCategories; }
    int32_t CurrentScreenId() override { return iScreen; }
    int32_t ScreenCount() override { return 300; }
    void InvalidateScreen(int32_t aScreenId) override { iInvalidated.push_back(aScreenId); }
    int32_t OverlayMask() override { return iMask; }
    // Show, end and push all go into one list of texts, so a comparison checks their order along
    // with their arguments.
    void ShowOverlay(int32_t aGadget, int32_t aMaskBit, int32_t aParameter) override {
        iCalls.push_back("show " + std::to_string(aGadget) + " " + std::to_string(aMaskBit) + " " + std::to_string(aParameter));
    }
    void EndOverlay(int32_t aMaskBit) override { iCalls.push_back("end " + std::to_string(aMaskBit)); }
    void PushGadget(int32_t aGadget, int32_t aResultCode, int32_t aReplaceable) override {
        iCalls.push_back("push " + std::to_string(aGadget) + " " + std::to_string(aResultCode) + " " +
                         std::to_string(aReplaceable));
    }
    int32_t MapMajorVersion() override { return iMapVersion; }
    CBase* CreateVoiceRecordingHandler() override { return nullptr; }
    void InvalidateMapViews() override { ++iMapViewInvalidations; }
    void ServicesIdentityText(Tdes& aOut) override { aOut.CopyZ("identity"); }

    TFakeSettings iSettings;
    int32_t iUnloads = 0;
    int32_t iSkinNight = -1;
    std::string iDaySkin;
    std::string iNightSkin;
    int32_t iFailLister = 0;
    int32_t iListers = 0;
    int32_t iAllowTips = 1;
    int32_t iAsr = 0;
    int32_t iRecording = 0;
    int32_t iSpeed = 0;
    int32_t iRoute = 0;
    int32_t iScript = 0;
    std::vector<int32_t> iWarnerCalls;
    TCategoryList iCategories;
    int32_t iScreen = 0;
    std::vector<int32_t> iInvalidated;
    int32_t iMask = 0;
    std::vector<std::string> iCalls;
    int32_t iMapVersion = 800;
    int32_t iMapViewInvalidations = 0;
};

// The system's "\\" paths as the operating system takes them.
std::string OsPath(const Tdes& aPath) {
    std::string path = Str(aPath);
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

class EnvironmentServicesTest : public DeviceTest {
protected:
    THost iHost;
    // Declared after iHost and therefore destroyed before it, so a lister still held can lower the
    // host's counter while that exists.
    CEnvironmentServices iServices{&iHost};
};

TEST_F(EnvironmentServicesTest, SkinsThatExistAreLoaded) {
    iHost.iSettings.iTexts[45087] = "mine.skn";
    iHost.iSettings.iWords[386] = 1;
    Tbuf<512> dayPath;
    // The file has to be created where the service will look, so the test resolves the name
    // through the same file manager, with folder kind 34.
    CFileManager::ResolveFile(34, Tptr("mine.skn"), &dayPath);
    WriteBytes(OsPath(dayPath), "skin");
    // The cache may already hold the answer that this file is absent; without forgetting it, the
    // new file could go unseen.
    CFileExistsCache::Instance().Forget(dayPath);
    iServices.LoadSkins();
    EXPECT_EQ(iHost.iUnloads, 1);
    EXPECT_EQ(iHost.iSkinNight, 1);
    EXPECT_EQ(iHost.iDaySkin, Str(dayPath));
    EXPECT_EQ(iHost.iNightSkin, "none");  // no name, and no default night skin

    Tbuf<512> nightPath;
    // No night skin is named in the settings, so the default name from the host is used, in the
    // folder that belongs to file kind 3.
    CFileManager::ResolveFile(CFileManager::DirectoryKindOfFile(3), Tptr("night480.skn"), &nightPath);
    WriteBytes(OsPath(nightPath), "skin");
    CFileExistsCache::Instance().Forget(nightPath);
    iServices.LoadSkins();
    EXPECT_EQ(iHost.iNightSkin, Str(nightPath));
    // The cache is shared by the whole process, so this test's answers are dropped before other
    // tests run.
    CFileExistsCache::Instance().Forget(dayPath);
    CFileExistsCache::Instance().Forget(nightPath);
}

TEST_F(EnvironmentServicesTest, MapListerIsMadeOnceAndScannedAgainAfterDelete) {
    MMapLister* lister = iServices.GetMapLister();
    ASSERT_NE(lister, nullptr);
    EXPECT_EQ(iServices.GetMapLister(), lister);
    EXPECT_EQ(iHost.iListers, 1);
    iServices.DeleteMapLister();
    EXPECT_EQ(iHost.iListers, 0);
    // Deleting with no lister held is allowed and changes nothing.
    iServices.DeleteMapLister();
    // A failed creation returns null but is not remembered, so the next request tries again and
    // succeeds.
    iHost.iFailLister = 1;
    EXPECT_EQ(iServices.GetMapLister(), nullptr);
    iHost.iFailLister = 0;
    EXPECT_NE(iServices.GetMapLister(), nullptr);
}

TEST_F(EnvironmentServicesTest, TipGate) {
    struct Case { int32_t kind; int32_t evenWithRoute; int32_t speed; int32_t route; int32_t allow; int32_t expected; };
    // The evenWithRoute flag lifts the route rule alone: the third row sets it and is still
    // refused at speed 50.
    const Case cases[] = {
        {25, 0, 50, 1, 1, 1},  // kind 25 while driving with a route
        {25, 0, 50, 1, 0, 0},  // unless the settings refuse it
        {3, 1, 50, 0, 1, 0},   // any other kind while moving
        {3, 0, 0, 1, 1, 0},    // a route with instructions
        {3, 1, 0, 1, 1, 1},    // ... unless asked even with a route
        {3, 0, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        iHost.iSpeed = c.speed;
        iHost.iRoute = c.route;
        iHost.iAllowTips = c.allow;
        EXPECT_EQ(iServices.CanShowTip(c.kind, c.evenWithRoute), c.expected) << c.kind << " " << c.speed;
    }
    // The loop leaves the host standing still, without a route and with tips allowed, so the
    // refusals below come from the recording and then from the script. Both stop even kind 25,
    // which passes while driving.
    iHost.iAsr = 1;
    iHost.iRecording = 1;
    EXPECT_EQ(iServices.CanShowTip(25, 0), 0);
    iHost.iRecording = 0;
    iHost.iScript = 1;
    EXPECT_EQ(iServices.CanShowTip(25, 0), 0);
}

TEST_F(EnvironmentServicesTest, HotListTakesTheMapsCategoriesInTurn) {
    const int32_t hotList[5] = {7311, 9999, 7315, 8888, 0};
    // The five slots are words 919 to 923.
    for (int32_t i = 0; i < 5; ++i) iHost.iSettings.iWords[919 + i] = hotList[i];
    iHost.iCategories.iIds = {7311, 7314, 7315};
    iServices.ValidatePoiHotList();
    // Slots with a known category keep it. The others take the map's categories in turn: slot 1
    // gets 7311, slot 3 gets 7314 and slot 4 gets 7315. The turn does not skip categories already
    // in the list, so 7311 and 7315 appear twice.
    const int32_t expected[5] = {7311, 7311, 7315, 7314, 7315};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(iHost.iSettings.Word(919 + i), expected[i]) << i;
    EXPECT_EQ(iHost.iSettings.Word(929), 1);
    EXPECT_EQ(iHost.iWarnerCalls, std::vector<int32_t>{-1});
    // Word 929 now marks the list as validated, so the unknown 4444 stays. The warner is
    // configured again all the same, which makes the second call.
    iHost.iSettings.iWords[920] = 4444;
    iServices.ValidatePoiHotList();  // validated already for this map
    EXPECT_EQ(iHost.iSettings.Word(920), 4444);
    EXPECT_EQ(iHost.iWarnerCalls.size(), 2u);
}

TEST_F(EnvironmentServicesTest, LastPositionIsStoredAfterAKilometre) {
    // Points exactly 1,000 and 1,001 m north-east of the first.
    const TPoint first(500000, 5000000);
    TPoint at1000, at1001;
    bool found1000 = false, found1001 = false;
    // Map units are not metres, so the points are searched for with MapDistance itself. That gives
    // exact distances on both sides of the limit without working out the projection here.
    for (int32_t dy = 850; dy < 950 && !(found1000 && found1001); ++dy) {
        for (int32_t dx = 0; dx < 300; ++dx) {
            const TPoint p(first.x + dx, first.y + dy);
            const int32_t d = MapDistance(first, p);
            if (d == 1000 && !found1000) { at1000 = p; found1000 = true; }
            if (d == 1001 && !found1001) { at1001 = p; found1001 = true; }
        }
    }
    // Without both points the checks below would mean nothing, so the test stops here.
    ASSERT_TRUE(found1000 && found1001);

    iServices.StoreLastPosition();  // no position yet
    EXPECT_EQ(iHost.iSettings.Word(361), 0);
    iServices.NotePosition(first, 100);
    // Nothing has been stored yet, so 10 m is enough for the first store. It takes the latest
    // position and its time, not the first one noted.
    iServices.NotePosition(TPoint(first.x, first.y + 9), 101);  // 10 m away
    iServices.StoreLastPosition();
    EXPECT_EQ(iHost.iSettings.Word(361), first.x);
    EXPECT_EQ(iHost.iSettings.Word(362), first.y + 9);
    EXPECT_EQ(iHost.iSettings.Word(363), 101);
    // Exactly 1,000 m is not enough, so the stored words stay as they were; 1,001 m is. Both are
    // measured from the first position: the point stored last lies a little further north, and
    // from there even the second point is less than 1,000 m away.
    iServices.NotePosition(at1000, 102);
    iServices.StoreLastPosition();
    EXPECT_EQ(iHost.iSettings.Word(362), first.y + 9);
    iServices.NotePosition(at1001, 103);
    iServices.StoreLastPosition();
    EXPECT_EQ(iHost.iSettings.Word(361), at1001.x);
    EXPECT_EQ(iHost.iSettings.Word(362), at1001.y);
    EXPECT_EQ(iHost.iSettings.Word(363), 103);
    EXPECT_EQ(iServices.FirstPosition(), first);
}

TEST_F(EnvironmentServicesTest, UsbOverlayEnd) {
    // Ending an overlay that was never shown must not reach the host.
    iServices.EndUsbOverlay();
    EXPECT_TRUE(iHost.iCalls.empty());
    iServices.ShowUsbOverlay();
    iHost.iMapVersion = 700;
    iServices.EndUsbOverlay();
    // The old overlay has to end before the next is shown. At map version 700 another overlay
    // follows; at 715, with screen 3, a gadget is pushed instead.
    EXPECT_EQ(iHost.iCalls, (std::vector<std::string>{"end 16384", "show 245 131072 0"}));
    EXPECT_EQ(iServices.IsUsbOverlayShown(), 0);
    iHost.iCalls.clear();
    iServices.ShowUsbOverlay();
    iHost.iMapVersion = 715;
    iHost.iScreen = 3;
    iServices.EndUsbOverlay();
    EXPECT_EQ(iHost.iCalls, (std::vector<std::string>{"end 16384", "push 0 -916273 0"}));
}

TEST_F(EnvironmentServicesTest, SmallQueries) {
    iServices.SetLoadedMapRect(TRect(0, 0, 100, 100));
    // The first point lies outside the map in both calls, so the answer rests on the second. The
    // right edge is exclusive: x = 50 is inside and x = 100 is not.
    EXPECT_EQ(iServices.IsLocationInLoadedMap(TPoint(200, 200), TPoint(50, 50)), 1);
    EXPECT_EQ(iServices.IsLocationInLoadedMap(TPoint(200, 200), TPoint(100, 50)), 0);
    iHost.iMask = 0x800000;
    EXPECT_EQ(iServices.IsTutorialOverlayShown(), 1);
    // With 300 screens the valid ids are 0 to 299, so -1 and 300 are ignored and only screen 9 is
    // invalidated.
    iHost.iScreen = -1;
    iServices.InvalidateCurrentScreen();
    iHost.iScreen = 300;
    iServices.InvalidateCurrentScreen();
    iHost.iScreen = 9;
    iServices.InvalidateCurrentScreen();
    EXPECT_EQ(iHost.iInvalidated, std::vector<int32_t>{9});
    InvalidateMapViewsCallback(&iHost);
    EXPECT_EQ(iHost.iMapViewInvalidations, 1);
    Tbuf<81> identity;
    ServicesIdentityCallback(&iHost, identity);
    EXPECT_EQ(Str(identity), "identity");

    TLanguageHandler language;
    static const uint8_t image[] = {2, 0, 0, 2, 'a', 0, 'h', 'e', 'l', 'l', 'o', 0};
    language.Load(nullptr, image, sizeof image);
    Tptr view;
    GetLanguageTextView(view, 1, language);
    EXPECT_EQ(Str(view), "hello");
}

} // namespace
