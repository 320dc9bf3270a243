/*
 * Answers the main menu's questions about map, route, device, voice, traffic and add-on
 * applications by asking the environment and the device at the moment of the call. Nothing is
 * cached, so an answer follows a part that appears or goes away. A part that may be missing is
 * tested first and then counts as "no", 0 or -1. The traffic items come from a separate object
 * registered through SetTrafficMenuItems, and the add-on entries from the environment's icon list.
 * An add-on message can be sent only with the entry number that AddOnApplication filled in before.
 */
#include "screens/mainmenu/MainMenuServices.h"

#include "DataCore/Database/spatial/Regions.h"
#include "DataCore/Database/streets/Location.h"
#include "DataCore/Database/views/ScreenMap.h"
#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentHeadUnit.h"
#include "app/environment/EnvironmentOnline.h"
#include "app/environment/EnvironmentServices.h"
#include "app/settings/GameSettings.h"
#include "app/voices/VoiceManager.h"
#include "device/HardwareMonitor.h"
#include "device/HardwareParts.h"
#include "device/PDDevice.h"
#include "poi/PoiCategories.h"
#include "poi/corrections/MapCorrections.h"
#include "render/overlays/LanePictureOverlay.h"
#include "services/cameras/CameraManager.h"
#include "services/online/OnlineServices.h"
#include "tracking/GpsTracker.h"

namespace {

// Command 23365 is menu position 0, so 23367 asks for position 2.
constexpr int32_t KFirstAddOnCommand = 23365;

constexpr int32_t KWordHomeSet = 933;
constexpr int32_t KWordHome = 934;

// One pointer for the whole program, null until a traffic screen registers. It is not deleted
// here, so whoever registers the object has to keep it alive.
MTrafficMenuItems* gTrafficMenuItems = nullptr;

// Holds only a reference to the environment, which must therefore outlive this object.
class TEnvironmentMenuServices final : public MMainMenuServices {
public:
    explicit TEnvironmentMenuServices(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}

    int32_t IsOnRoute() override {
        CGpsTracker* tracker = iEnvironment.GetGpsTracker();
        return tracker && tracker->IsOnRoute() ? 1 : 0;
    }
    int32_t IsPositionOnMap() override {
        // Without a map there is nothing to lie on, and without a tracker or a known position the
        // answer is 0 as well. The one position then serves as both arguments of the test.
        if (!iEnvironment.HasMap()) return 0;
        CGpsTracker* tracker = iEnvironment.GetGpsTracker();
        TPoint position;
        if (!tracker || !tracker->GetPosition(position)) return 0;
        return iEnvironment.Services().IsLocationInLoadedMap(position, position);
    }
    int32_t IsChinaMap() override { return Map() && Map()->IsChinaMap() ? 1 : 0; }
    int32_t IsTaiwanMap() override { return Map() && Map()->IsTaiwanMap() ? 1 : 0; }
    int32_t IsMapInChina() override {
        MScreenMap* map = Map();
        // Goes by the region at the centre of the map, whereas IsChinaMap asks the map about
        // itself; the two can differ.
        return map && map->GetRegionOfPoint(map->MapCentre()) == ERegionChina ? 1 : 0;
    }
    int32_t IsNorthAmericanMap() override { return Map() && Map()->IsNorthAmericanMap() ? 1 : 0; }
    int32_t IsHomeInLeftHandTraffic() override {
        CGameSettings* settings = iEnvironment.GetSettings();
        // The home flag is tested before the location is read, and an open map is required because
        // the bounds below come from its record.
        if (!settings || !(*settings)[KWordHomeSet] || !Map()) return 0;
        const TLocation* home = settings->Location(KWordHome);
        if (!home) return 0;
        TMapRegionContext context;
        const int32_t* info = iEnvironment.CurrentMapInfoRecord();
        // The bounds are elements 1 to 4 of the map's record; element 0 is not part of them.
        context.iBounds = TRect(info[1], info[2], info[3], info[4]);
        return IsLeftHandTraffic(home->iPoint, context);
    }
    int32_t UnsentCorrectionCount() override {
        CMapCorrections* corrections = iEnvironment.MapCorrections();
        return corrections ? corrections->UnsentCount() : 0;
    }

    // The open map's categories (none without a map).
    int32_t PoiCategoryCount() override {
        CPoiCategories* categories = iEnvironment.GetPoiCategories();
        return categories ? categories->Count() : 0;
    }
    int32_t HasPoiCategory(int32_t aId) override {
        CPoiCategories* categories = iEnvironment.GetPoiCategories();
        return categories && categories->Contains(aId) ? 1 : 0;
    }
    // The friends come with their subsystem.
    int32_t BuddyCount() override { return 0; }
    int32_t SelectedBuddyStatus() override { return -1; }
    // The cameras the online services' camera manager keeps.
    int32_t CameraInformationCount() override {
        // Each link from the online part to its services and on to the cameras may be null, and a
        // gap anywhere gives a count of 0.
        CEnvironmentOnline* online = iEnvironment.Online();
        COnlineServices* services = online ? online->Services() : nullptr;
        CCameraManager* cameras = services ? services->Cameras() : nullptr;
        if (!cameras) return 0;
        return cameras->Information().FixedCount() + cameras->Information().SpecialCount();
    }

    int32_t HasTouchScreen() override { return CPDDevice::Instance().TouchScreen().IsAvailable(); }
    int32_t HasDataModem() override { return CPDDevice::Instance().HasWirelessData(); }
    int32_t HasSensorsPart() override { return CPDDevice::Instance().SensorsMgr().IsAvailable(); }
    // Sensor-aided positioning needs the environment's sensor object, which
    // the positioning of a sensors part brings; none runs here.
    int32_t IsSensorAidActive() override { return 0; }
    int32_t IsGprsAvailable() override {
        CHardwareMonitor* monitor = iEnvironment.GetHardwareMonitor();
        return monitor ? monitor->IsGprsAvailable() : 0;
    }
    int32_t CanRecord() override { return CPDDevice::Instance().AudioMgr().CanRecord(); }
    int32_t IsAudioModel() override { return CPDDevice::Instance().AudioMgr().SupportsHandsfree(); }
    int32_t HasUniqueIdentity() override {
        uint8_t buffer[32];
        // The length goes in as the buffer's size, 32, and is tested after the call. A call that
        // succeeds with length 0 still counts as no identity.
        int32_t length = sizeof buffer;
        return CPDDevice::Instance().GetSerialNumber(buffer, &length) && length > 0 ? 1 : 0;
    }
    int32_t IsCarStereoLinkUp() override { return iEnvironment.HeadUnit() ? iEnvironment.HeadUnit()->IsUnitLinkUp() : 0; }
    int32_t DockState() override {
        MDock& dock = CPDDevice::Instance().Dock();
        // -1 stands for a device without a dock, so callers test for 0 or more, as the choice of
        // the safety explanation does.
        return dock.HasDock() ? dock.Type() : -1;
    }

    int32_t IsVoiceOutputAvailable() override {
        CVoiceManager* voices = iEnvironment.GetVoiceManager();
        return voices && voices->IsVoiceOutputAvailable() ? 1 : 0;
    }
    int32_t HasVoiceRecordingHandler() override { return iEnvironment.Services().VoiceRecordingHandler() ? 1 : 0; }
    // The complex junction view comes with the lane guidance.
    int32_t IsComplexJunctionViewAvailable() override { return 0; }
    int32_t IsLanePictureOverlayEnabled() override {
        CLanePictureOverlay* pictures = iEnvironment.LanePictures();
        return pictures && pictures->IsEnabled() ? 1 : 0;
    }

    // The traffic menu screen answers for its items.
    int32_t TrafficItemState(int32_t aCommand, int32_t& aState) override {
        MTrafficMenuItems* items = TrafficMenuItems();
        // With no traffic object registered the command counts as unknown and aState is left
        // untouched.
        return items ? items->ItemState(iEnvironment, aCommand, aState) : 0;
    }
    int32_t TrafficItemFace(int32_t aCommand, int32_t aFace[4]) override {
        MTrafficMenuItems* items = TrafficMenuItems();
        return items ? items->ItemFace(iEnvironment, aCommand, aFace) : 0;
    }
    // The add-on applications' main-menu entries, numbered from 23365 in
    // the order of their list.
    int32_t AddOnApplication(int32_t aCommand, TMenuAddOnApplication& aOut) override {
        CAddOnIcons& icons = iEnvironment.AddOnIcons();
        // The menu position is turned into an entry of the application list, and the two numbers
        // need not be equal. A negative result means that no application belongs to the command.
        const int32_t entry = icons.MenuApplication(aCommand - KFirstAddOnCommand);
        MAddOnApplicationList* list = icons.GetAddOnApplications();
        if (entry < 0 || !list) return 0;
        // aOut is written only once an entry is certain, so after a 0 the caller's record is as it
        // was. The entry number is what SendAddOnMessage uses later.
        aOut.iEntry = entry;
        list->Entry(entry, aOut.iName, aOut.iMessage);
        return 1;
    }
    void SendAddOnMessage(const TMenuAddOnApplication& aApplication) override {
        // The list is fetched again and not remembered from AddOnApplication; if it has gone in
        // the meantime, nothing is sent.
        if (MAddOnApplicationList* list = iEnvironment.AddOnIcons().GetAddOnApplications())
            list->Send(aApplication.iEntry, nullptr);
    }
    // No Focus client is linked: no control is placed in the menu.
    void RaiseFocusEvent(int32_t) override {}

private:
    // Null when no map is open, so each caller tests the result before using it.
    MScreenMap* Map() { return iEnvironment.ScreenMap(); }

    CGameEnvironment& iEnvironment;
};

} // namespace

// Replaces the earlier object without deleting it; passing null takes the traffic items out of the
// menu again.
void SetTrafficMenuItems(MTrafficMenuItems* aItems) { gTrafficMenuItems = aItems; }
MTrafficMenuItems* TrafficMenuItems() { return gTrafficMenuItems; }

// The object is created with new and handed to the caller, who has to delete it.
MMainMenuServices* NewEnvironmentMenuServices(CGameEnvironment& aEnvironment) {
    return new TEnvironmentMenuServices(aEnvironment);
}
