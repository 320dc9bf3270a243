// The menu lists' questions answered by the running environment and the
// device object.
#include "app/GameEnvironment.h"
#include "DataCore/Database/views/ScreenMap.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "graphics/canvas/Canvas.h"
#include "music/MusicServer.h"
#include "music/mp3/MP3Engine.h"
#include "screens/mainmenu/MenuList.h"

namespace {

constexpr int32_t KFeatureHandsFree = 66;

// Turns each question of the menu lists into a call on the environment or the device object at the
// moment it is asked; nothing is cached, so an answer can change between two calls. The object
// holds only a reference, so the environment must outlive it.
class TEnvironmentMenuLists : public MMenuListEnvironment {
public:
    explicit TEnvironmentMenuLists(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}

    int32_t IsFeatureOn(int32_t aFeature) override { return iEnvironment.Features().IsEnabled(aFeature); }
    int32_t SettingsWord(int32_t aWord) override { return iEnvironment.SettingsWord(aWord); }
    int32_t ModelId() override { return CPDDevice::Instance().ModelId(); }
    int32_t SupportsHandsFree() override { return iEnvironment.Features().IsEnabled(KFeatureHandsFree) ? 1 : 0; }
    int32_t HasBluetooth() override { return CPDDevice::Instance().BluetoothMgr().IsAvailable() ? 1 : 0; }
    // No inter-process call-control service or phone object exists in this
    // build: no call control, no usable phone.
    int32_t HasCallControl() override { return 0; }
    int32_t HasDataModem() override { return CPDDevice::Instance().HasWirelessData(); }
    int32_t HasUsablePhone() override { return 0; }
    // The device's own songs once more than three are counted; on a unit
    // with the iPod player alone, the iPod's.
    int32_t IsMusicUsable() override {
        // With the MP3 feature on, the song count alone decides and the iPod is not looked at: 3
        // songs give 0, 4 give 1. A missing server or engine also gives 0.
        CMusicServer* music = iEnvironment.MusicServer();
        if (iEnvironment.Features().IsEnabled(CMusicServer::KFeatureMp3)) {
            TMP3Engine* mp3 = music ? music->Mp3Engine() : nullptr;
            return mp3 && mp3->QuickSongCount() > 3 ? 1 : 0;
        }
        return iEnvironment.Features().IsEnabled(CMusicServer::KFeatureIpod) && IsIpodTheMusicSource(iEnvironment) ? 1 : 0;
    }
    int32_t IsRouteReady() override { return iEnvironment.HasRouteWithInstructions() ? 1 : 0; }
    int32_t IsScriptRunning() override { return iEnvironment.IsScriptRunning(); }
    // The leading :: picks the free function; without it the name would find this member and call
    // itself without end.
    int32_t WellKnownFileExists(int32_t aNumber) override { return ::WellKnownFileExists(aNumber); }
    int32_t ScreenWidth() override { return iEnvironment.Screen() ? iEnvironment.Screen()->Width() : 0; }
    int32_t ScreenHeight() override { return iEnvironment.Screen() ? iEnvironment.Screen()->Height() : 0; }
    // The add-on applications' main-menu commands; -1 when none is
    // registered, so that a list without them is laid out as before.
    int32_t ExternalMenuEntryCount() override {
        CAddOnIcons& icons = iEnvironment.AddOnIcons();
        if (!icons.GetAddOnApplications()) return -1;
        // Indexing comes before the count is read. Applications that add no menu command give -1
        // as well, so a caller gets either -1 or a positive count, not 0.
        icons.IndexAddOnApplications();
        return icons.MenuCount() > 0 ? icons.MenuCount() : -1;
    }
    int32_t IsMapInNorthAmerica() override {
        MScreenMap* map = iEnvironment.ScreenMap();
        // 0 also means that there is no map yet, so it doesn't prove that the map lies elsewhere.
        return map ? map->IsNorthAmericanMap() : 0;
    }
    int32_t IsMapInChina() override {
        MScreenMap* map = iEnvironment.ScreenMap();
        return map ? map->IsChinaMap() : 0;
    }
    int32_t IsHardwareVariant() override { return CPDDevice::Instance().IsAdvancedVariant(); }

private:
    CGameEnvironment& iEnvironment;
};

} // namespace

bool IsIpodTheMusicSource(CGameEnvironment& aEnvironment) {
    CMusicServer* music = aEnvironment.MusicServer();
    if (!music) return false;
    const int32_t source = music->SelectSource();
    // A selected iPod counts without a look at its connection.
    if (source == CMusicServer::KSourceIpod) return true;
    CMusicEngine* ipod = music->GetEngine(CMusicServer::KSourceIpod);
    // With no source selected, a connected iPod still counts. When another source is selected the
    // answer is false, even with an iPod connected.
    return source == CMusicServer::KSourceNone && ipod && ipod->IsConnected();
}

MMenuListEnvironment* NewMenuListEnvironment(CGameEnvironment& aEnvironment) {
    return new TEnvironmentMenuLists(aEnvironment);
}

CMenuFactory* GetMenuFactory(CGameEnvironment& aEnvironment) {
    // The cast is unchecked, so whatever is stored through SetMenuFactory has to be a
    // CMenuFactory.
    if (auto* factory = static_cast<CMenuFactory*>(aEnvironment.MenuFactory())) return factory;
    MMenuListEnvironment* lists = NewMenuListEnvironment(aEnvironment);
    if (!lists) return nullptr;
    auto* factory = new CMenuFactory(lists);
    if (!factory) {
        delete lists;
        return nullptr;
    }
    // Stored in the environment so that later calls return this same factory instead of building a
    // second one.
    aEnvironment.SetMenuFactory(factory);
    return factory;
}
