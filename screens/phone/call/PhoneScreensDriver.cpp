// A scripted drive of the call screens for the desktop host, chosen in the
// debug settings of the working folder, standing in for the phone menu's
// call commands where those are not on the unit:
//
//   [PhoneScreens]
//   Drive=dial        a contact of the downloaded phone book is chosen on the
//                     contact list (its first row touched) and dialled; once
//                     the call is up, the in-call bar's left button is
//                     touched (hang up)
//   Drive=keypad      the same with a number typed on the keypad: Number=...
//   Drive=incoming    the incoming-call screen's answer button is touched,
//                     then the recent callers' list is opened
//   Shots="FOLDER"    the screen as a BMP file at each step: contacts.bmp,
//                     keypad.bmp, in-call.bmp, ended.bmp, incoming.bmp,
//                     callers.bmp
//
// Each step waits for its condition frame by frame and says on the
// diagnostic stream what it did ("phone screens: ...").
#include <cstdio>
#include <cstring>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentPhone.h"
#include "device/language/StringNames.h"
#include "foundation/active/Active.h"
#include "foundation/files/DebugSettings.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/images/ImageFiles.h"
#include "screens/phone/call/CallDisplay.h"
#include "screens/phone/call/ContactLists.h"
#include "screens/phone/call/IncomingCall.h"
#include "screens/phone/call/PhoneKeypad.h"
#include "ui/framework/Gadget.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/framework/GadgetController.h"

namespace {

enum TDrive { ENone, EDial, EKeypad, EIncoming };
constexpr int64_t KSettleMs = 1500;  // a screen's opening transition is over

struct TDriver {
    TDrive iDrive = ENone;
    Tbuf<256> iShots;
    Tbuf<32> iNumber;
    int32_t iStep = 0;
    int32_t iWait = 0;
    int32_t iTyped = 0;
    int64_t iUntil = 0;  // and until this time (a screen transition runs out)
    TParamsBrowseContacts iContacts;
    TParamsPhoneControl iKeypad;
};
TDriver gDriver;

void Say(const char* aText) { std::fprintf(stderr, "phone screens: %s\n", aText); }

void Shot(CGameEnvironment& aEnvironment, const char* aName) {
    if (gDriver.iShots.ByteLength() == 0) return;
    CCanvas* canvas = aEnvironment.Screen();
    if (!canvas) return;
    Tbuf<300> path;
    path.Copy(gDriver.iShots);
    path.AppendZ(Tptr("/"));
    path.AppendZ(Tptr(aName));
    const int32_t error = SaveBmpFile(path, canvas->Pixels(), canvas->Width(), canvas->Height(), canvas->BitsPerPixel());
    char line[400];
    std::snprintf(line, sizeof line, "picture %s%s", aName, error ? " not written" : "");
    Say(line);
}

// A touch through the controller, as the host's pointer would give it.
void Touch(CGadgetController& aController, const TPoint& aPoint) {
    aController.PointerDown(aPoint, 1);
    aController.PointerUp(aPoint, 1);
}

CAnyGadget* Current(CGadgetController& aController) { return dynamic_cast<CAnyGadget*>(aController.CurrentGadget()); }

void Drive(CGameEnvironment& aEnvironment) {
    TDriver& d = gDriver;
    if (d.iDrive == ENone) return;
    auto* controller = dynamic_cast<CGadgetController*>(aEnvironment.GetGadgetController());
    CEnvironmentPhone* phoneSide = aEnvironment.Phone();
    bluetooth_interface::CPhoneHandler* phone = phoneSide ? phoneSide->Phone() : nullptr;
    if (!controller || !phone) return;
    const int32_t current = controller->CurrentGadgetId();
    if (d.iWait > 0) {
        --d.iWait;
        return;
    }
    if (TickCountMs() < d.iUntil) return;
    // A touch's release is handed on once the touch screen's bounce time is
    // over; the next touch waits for it.
    if (controller->ReleasePending()) return;
    char line[200];
    switch (d.iStep) {
        case 0:
            if (d.iDrive == EIncoming) {
                if (current != CPhoneIncomingCallGadget::KGadgetNumber) return;
                d.iStep = 10;
                return;
            }
            if (current != 0 || !phone->IsLinkUp() || phone->IsSettingUp() || phone->IsPhoneBookBusy()) return;
            if (d.iDrive == EDial) {
                if (phoneSide->Link().PhoneBook(0).Count() == 0) return;
                d.iContacts = TParamsBrowseContacts();
                d.iContacts.iTitleTextId = StringNumberOfName("StrContacts");
                controller->PushGadget(CBrowseContacts::KGadgetNumber, &d.iContacts, 1, 0);
                std::snprintf(line, sizeof line, "contact list with %d entries", int(phoneSide->Link().PhoneBook(0).Count()));
            } else {
                d.iKeypad = TParamsPhoneControl();
                d.iKeypad.iTitleTextId = StringNumberOfName("StrPhonePickNumber");
                controller->PushGadget(CPhoneControl::KGadgetNumber, &d.iKeypad, 1, 0);
                std::snprintf(line, sizeof line, "keypad");
            }
            Say(line);
            d.iStep = 1;
            d.iUntil = TickCountMs() + KSettleMs;
            return;
        case 1: {
            CAnyGadget* screen = Current(*controller);
            if (d.iDrive == EDial) {
                if (current != CBrowseContacts::KGadgetNumber || !screen) return;
                Shot(aEnvironment, "contacts.bmp");
                Touch(*controller, screen->GetHotspot(CGenericBrowserGadget::KFirstRow).Centre());
            } else {
                if (current != CPhoneControl::KGadgetNumber || !screen) return;
                // The digits as their keys' touches, one a few frames
                // after the other (a touch's release is handed on a frame
                // later), then the call key.
                const char* p = d.iNumber.PtrZ();
                if (p[d.iTyped]) {
                    const char c = p[d.iTyped++];
                    const int32_t hotspot = c == '0'               ? CPhoneControl::KKey0
                                            : c >= '1' && c <= '9' ? CPhoneControl::KKey1 + (c - '1')
                                            : c == '+'             ? CPhoneControl::KStar
                                                                   : -1;
                    if (hotspot >= 0) Touch(*controller, screen->GetHotspot(hotspot).Centre());
                    d.iWait = 2;
                    return;
                }
                d.iStep = 7;
                d.iWait = 3;
                return;
            }
            d.iStep = 2;
            return;
        }
        case 7: {
            CAnyGadget* screen = Current(*controller);
            if (current != CPhoneControl::KGadgetNumber || !screen) return;
            Shot(aEnvironment, "keypad.bmp");
            Touch(*controller, screen->GetHotspot(CPhoneControl::KCall).Centre());
            d.iStep = 2;
            return;
        }
        case 2: {
            if (current == CBrowseContacts::KGadgetNumber || current == CPhoneControl::KGadgetNumber) return;
            Tbuf<64> name, number;
            if (d.iDrive == EDial) {
                if (d.iContacts.iChosenIndex < 0) {
                    Say("no contact chosen");
                    d.iDrive = ENone;
                    return;
                }
                name.CopyZ(d.iContacts.iName);
                number.CopyZ(d.iContacts.iNumber);
            } else {
                number.Copy(d.iKeypad.iNumber);
            }
            std::snprintf(line, sizeof line, "dialling \"%s\" %s", name.PtrZ(), number.PtrZ());
            Say(line);
            (void)phone->Dial(number, name);
            d.iStep = 3;
            return;
        }
        case 3: {
            MPhoneCallOverlay* overlay = PhoneCallOverlayOf(&aEnvironment);
            auto* call = dynamic_cast<CPhoneCallDisplay*>(overlay);
            if (!call || call->State() != CPhoneCallDisplay::KActive || current != 0) return;
            d.iStep = 4;
            d.iUntil = TickCountMs() + KSettleMs;
            return;
        }
        case 4: {
            auto* call = dynamic_cast<CPhoneCallDisplay*>(PhoneCallOverlayOf(&aEnvironment));
            if (!call) return;
            Tbuf<64> caption;
            call->Caption(caption);
            std::snprintf(line, sizeof line, "in-call bar \"%s\" shown %d", caption.PtrZ(), int(call->IsShown()));
            Say(line);
            Shot(aEnvironment, "in-call.bmp");
            Touch(*controller, call->LeftButton().Center());
            d.iStep = 5;
            return;
        }
        case 5: {
            auto* call = dynamic_cast<CPhoneCallDisplay*>(PhoneCallOverlayOf(&aEnvironment));
            if (!call || call->State() != CPhoneCallDisplay::KIdle || phone->CallCount() != 0) return;
            std::snprintf(line, sizeof line, "call ended, bar shown %d", int(call->IsShown()));
            Say(line);
            d.iStep = 6;
            d.iUntil = TickCountMs() + KSettleMs;
            return;
        }
        case 6:
            Shot(aEnvironment, "ended.bmp");
            d.iDrive = ENone;
            return;
        case 10: {
            auto* screen = dynamic_cast<CPhoneIncomingCallGadget*>(controller->CurrentGadget());
            if (current != CPhoneIncomingCallGadget::KGadgetNumber || !screen) return;
            // Touches in the screen's first second are not taken.
            if (!screen->IsArmed()) return;
            Shot(aEnvironment, "incoming.bmp");
            Touch(*controller, screen->GetHotspot(CPhoneIncomingCallGadget::KAnswer).Centre());
            Say("answer touched");
            d.iStep = 11;
            return;
        }
        case 11:
            if (current == CPhoneIncomingCallGadget::KGadgetNumber || phone->CallCount() == 0) return;
            d.iContacts = TParamsBrowseContacts();
            d.iContacts.iListKind = TParamsBrowseContacts::KRecentCallers;
            d.iContacts.iTitleTextId = StringNumberOfName("StrPhoneIncomingCallFrom");
            controller->PushGadget(CBrowseContacts::KGadgetNumber, &d.iContacts, 1, 0);
            std::snprintf(line, sizeof line, "callers' list with %d entries", int(phoneSide->Link().PhoneBook(1).Count()));
            Say(line);
            d.iStep = 12;
            d.iUntil = TickCountMs() + KSettleMs;
            return;
        case 12:
            if (current != CBrowseContacts::KGadgetNumber) return;
            Shot(aEnvironment, "callers.bmp");
            d.iDrive = ENone;
            return;
        default:
            return;
    }
}

// The settings are read when the start-up screens are shown (the debug
// settings are let go of later in the start).
void ReadDrive(CGameGadgetController&, CGameEnvironment&) {
    TDriver& d = gDriver;
    d = TDriver();
    Tbuf<32> drive;
    if (!CDebugSettings::GetString("PhoneScreens", "Drive", drive)) return;
    const char* name = drive.PtrZ();
    d.iDrive = !std::strcmp(name, "dial") ? EDial : !std::strcmp(name, "keypad") ? EKeypad
               : !std::strcmp(name, "incoming")                                ? EIncoming
                                                                               : ENone;
    (void)CDebugSettings::GetString("PhoneScreens", "Shots", d.iShots);
    (void)CDebugSettings::GetString("PhoneScreens", "Number", d.iNumber);
    if (d.iDrive == ENone) Say("no such drive");
}

}  // namespace

void InstallPhoneScreensDriver() {
    SetPhoneFrameHook(&Drive);
    (void)AddStartAction(&ReadDrive);
}
