// The two drawing objects that show the hands-free phone over other screens
// without being screens: the in-call bar over the driving view and the
// phone-status box of the phone menu. The phone screens' library makes them
// (through the factory named here) once the Bluetooth manager exists; the
// environment keeps them for the run and deletes them before the phone
// stack they listen to. The screens that host them lay them out, draw them
// and hand them their pointer events.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

class CAnyGadget;
class CGameEnvironment;

class MPhoneCallOverlay {
public:
    virtual ~MPhoneCallOverlay() = default;
    // The host screen's rectangle, on every layout of the host.
    virtual void Layout(const TRect& aClient) = 0;
    // After the host drew its own content, while the overlay is shown.
    virtual void Draw(CAnyGadget& aScreen) = 0;
    // Pointer down and move: 1 when the point is the overlay's (the host
    // then ends its own handling of the event).
    virtual int32_t HitTest(const TPoint& aPoint) = 0;
    // Pointer up: non-zero when the tap was the overlay's.
    virtual int32_t HandleTap(CAnyGadget& aScreen, const TPoint& aPoint) = 0;
    virtual int32_t IsShown() = 0;
    virtual int32_t IsRingingOrWaiting() = 0;
};

class MPhoneStatusOverlay {
public:
    virtual ~MPhoneStatusOverlay() = default;
    virtual void Layout(const TRect& aRect, int32_t aPosition, int32_t aLightText) = 0;
    virtual void Draw(CAnyGadget& aScreen) = 0;
    virtual int32_t IsDirty() = 0;
};

struct TPhoneOverlays {
    MPhoneCallOverlay* iCall = nullptr;
    MPhoneStatusOverlay* iStatus = nullptr;
};

using TPhoneOverlayFactory = TPhoneOverlays (*)(CGameEnvironment& aEnvironment);
// Named by the library that holds the overlays; none: the unit shows none.
void SetPhoneOverlayFactory(TPhoneOverlayFactory aFactory);
TPhoneOverlayFactory PhoneOverlayFactory();
// The in-call bar of the run (null without one), for the screens that host it.
MPhoneCallOverlay* PhoneCallOverlayOf(CGameEnvironment* aEnvironment);
MPhoneStatusOverlay* PhoneStatusOverlayOf(CGameEnvironment* aEnvironment);

// Something a phone screens' library runs once a frame with the phone
// object's poll (a scripted drive of the phone screens); none by default.
using TPhoneFrameHook = void (*)(CGameEnvironment& aEnvironment);
void SetPhoneFrameHook(TPhoneFrameHook aHook);

// ---- the current phone as the screens' status icon and title strip show it
struct TPhoneStatusInputs {
    bool iLinkUsed = true;          // the phone link is used (not remote call control)
    bool iHandsFreeAudio = false;   // the audio manager offers hands-free audio
    bool iHasHandsFree = false;     // the phone has its hands-free set
    bool iBluetoothUsable = false;  // Bluetooth on, flight mode off
    bool iLinkUp = false;
    bool iFirstOptionTwo = false;   // the device's first phone option is 2
    bool iHandsFreeOn = false;      // hands-free enabled (word 391)
};
// The status icon: image set 498, its frames (21: no phone, Bluetooth usable).
enum : int32_t {
    KPhoneStatusImageSet = 498,
    KPhoneStatusBluetoothOff = 20,
    KPhoneStatusNoPhone = 21,
    KPhoneStatusUsable = 22,
    KPhoneStatusLinked = 23,
};
// The status icon's frame, and whether the phone's calls go through the
// unit so that the icon and the unread messages are worth showing (aAudio).
int32_t PhoneStatusFrame(const TPhoneStatusInputs& aIn, bool& aAudio);

struct TPhoneTitleStatus {
    TPhoneStatusInputs iInputs;
    bool iPhoneKnown = false;  // the settings hold a current phone (paired)
    int32_t iUnread = 0;       // unread messages of the inbox
    char iOperator[40] = {};   // the network the phone reports
};
// The run's phone as the status strip reads it: false when the run has no
// phone object (aStatus is then all "no phone").
bool PhoneTitleStatusOf(CGameEnvironment* aEnvironment, TPhoneTitleStatus& aStatus);
