// What the main menu asks of the parts around it that its items, states and
// commands depend on: the points of interest, the friends, the safety-camera
// information, the car-stereo link, the traffic menu screen, the add-on
// applications, the Focus client, the map corrections and the parts of the
// device and the environment behind the item states. The menu asks through
// one object so that a part still to come has one place to answer; until it
// exists the environment's answer is "none" (no friend, no camera entry, no
// add-on application, no traffic menu, no link).
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

class CGameEnvironment;

// One application an add-on entry of the menu stands for.
struct TMenuAddOnApplication {
    int32_t iEntry = -1;  // the application list's entry
    Tbuf<64> iName;
    Tbuf<256> iMessage;  // the text sent when the entry is chosen; empty none
};

class MMainMenuServices {
public:
    virtual ~MMainMenuServices() = default;

    // ---- position, route and map
    virtual int32_t IsOnRoute() = 0;        // the tracker has matched the position to the route
    virtual int32_t IsPositionOnMap() = 0;  // the current position lies on the open map
    virtual int32_t IsChinaMap() = 0;
    virtual int32_t IsTaiwanMap() = 0;
    virtual int32_t IsMapInChina() = 0;     // the open map's centre lies in China
    virtual int32_t IsNorthAmericanMap() = 0;
    // The home location set and lying in left-hand traffic on the open map.
    virtual int32_t IsHomeInLeftHandTraffic() = 0;
    // Unsent corrections in the open map's correction store.
    virtual int32_t UnsentCorrectionCount() = 0;

    // ---- points of interest, friends and safety cameras
    virtual int32_t PoiCategoryCount() = 0;
    virtual int32_t HasPoiCategory(int32_t aId) = 0;
    virtual int32_t BuddyCount() = 0;
    // The status byte of the friend the friends flow has selected; -1 none.
    virtual int32_t SelectedBuddyStatus() = 0;
    virtual int32_t CameraInformationCount() = 0;

    // ---- device parts
    virtual int32_t HasTouchScreen() = 0;
    virtual int32_t HasDataModem() = 0;  // a Bluetooth part or a GPRS modem
    virtual int32_t HasSensorsPart() = 0;
    virtual int32_t IsSensorAidActive() = 0;  // sensor-aided positioning runs
    virtual int32_t IsGprsAvailable() = 0;
    virtual int32_t CanRecord() = 0;
    virtual int32_t IsAudioModel() = 0;
    virtual int32_t HasUniqueIdentity() = 0;  // the device answers its unique identity
    virtual int32_t IsCarStereoLinkUp() = 0;
    virtual int32_t DockState() = 0;          // 0 not docked; -1 unknown

    // ---- voice and lanes
    virtual int32_t IsVoiceOutputAvailable() = 0;
    virtual int32_t HasVoiceRecordingHandler() = 0;
    virtual int32_t IsComplexJunctionViewAvailable() = 0;
    virtual int32_t IsLanePictureOverlayEnabled() = 0;

    // ---- the traffic menu screen's items (6000002 to 6000012): 1 when the
    // screen exists and knows the command.
    virtual int32_t TrafficItemState(int32_t aCommand, int32_t& aState) = 0;
    // The face: icon, text number, second icon, second text number.
    virtual int32_t TrafficItemFace(int32_t aCommand, int32_t aFace[4]) = 0;

    // ---- add-on applications: 1 when an application is registered for the entry.
    virtual int32_t AddOnApplication(int32_t aCommand, TMenuAddOnApplication& aOut) = 0;
    // Sends the entry's message to the application by the external command interface.
    virtual void SendAddOnMessage(const TMenuAddOnApplication& aApplication) = 0;

    // ---- the Focus client: raises the event of the control placed for the command.
    virtual void RaiseFocusEvent(int32_t aCommand) = 0;
};

// The environment's answers (the parts still to come answer "none").
MMainMenuServices* NewEnvironmentMenuServices(CGameEnvironment& aEnvironment);

// The traffic menu screen's answers about its items, which the main menu's
// traffic items take over: the traffic screens name theirs when their
// classes are added (without them the main menu has no traffic items).
class MTrafficMenuItems {
public:
    virtual ~MTrafficMenuItems() = default;
    // 1 when the traffic menu knows the command, with its state.
    virtual int32_t ItemState(CGameEnvironment& aEnvironment, int32_t aCommand, int32_t& aState) = 0;
    // 1 with icon, text number, second icon, second text number.
    virtual int32_t ItemFace(CGameEnvironment& aEnvironment, int32_t aCommand, int32_t aFace[4]) = 0;
};
void SetTrafficMenuItems(MTrafficMenuItems* aItems);
MTrafficMenuItems* TrafficMenuItems();
