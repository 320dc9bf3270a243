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
//   Drive=number      the number handed to the phone as a place's Call
//                     button hands it (no screen types it): Number=...
//   Drive=a,b:N,...   the drives one after the other, each once the call of
//                     the one before has ended; ":N" gives that drive's
//                     number in place of Number
//   Tones="#5"        during a dialled call, before the hang-up, the keypad
//                     in its tone mode (as the phone menu opens it) and
//                     these keys touched on it, then Finished
//   Remote=true       every drive waits until the phone's calls go to the
//                     call-control service (another program's telephone)
//   Shots="FOLDER"    the screen as a BMP file at each step: contacts.bmp,
//                     keypad.bmp, in-call.bmp, ended.bmp, incoming.bmp,
//                     callers.bmp, dialling.bmp, tones.bmp, refused.bmp
//                     (a drive of a list: its place and name before them,
//                     "2-keypad.bmp")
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

enum TDrive { ENone, EDial, EKeypad, EIncoming, ENumber };
constexpr int64_t KSettleMs = 1500;  // a screen's opening transition is over

struct TDriver {
    TDrive iDrive = ENone;
    Tbuf<256> iShots;
    Tbuf<128> iNumber;       // the drive's number
    Tbuf<128> iListNumber;   // Number=, for the drives of the list without their own
    Tbuf<512> iList;         // Drive=, the drives still to come after this one
    Tbuf<16> iTones;
    int32_t iRemote = 0;
    int32_t iOrdinal = 0;    // the drive's place in a list of more than one, else 0
    int32_t iStep = 0;
    int32_t iWait = 0;
    int32_t iTyped = 0;
    int32_t iTonesSent = 0;
    int32_t iDiallingSeen = 0;
    int64_t iNextReport = 0;
    int64_t iUntil = 0;  // and until this time (a screen transition runs out)
    TParamsBrowseContacts iContacts;
    TParamsPhoneControl iKeypad;
    TParamsPhoneControl iTonePad;
};
TDriver gDriver;

void Say(const char* aText) { std::fprintf(stderr, "phone screens: %s\n", aText); }

void Shot(CGameEnvironment& aEnvironment, const char* aName) {
    if (gDriver.iShots.ByteLength() == 0) return;
    CCanvas* canvas = aEnvironment.Screen();
    if (!canvas) return;
    char name[64];
    if (gDriver.iOrdinal > 0) std::snprintf(name, sizeof name, "%d-%s", int(gDriver.iOrdinal), aName);
    else std::snprintf(name, sizeof name, "%s", aName);
    aName = name;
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

// The keypad's key for a character: "+" (dial mode) and "*" (tone mode)
// share one.
int32_t KeyOf(char aCharacter) {
    if (aCharacter == '0') return CPhoneControl::KKey0;
    if (aCharacter >= '1' && aCharacter <= '9') return CPhoneControl::KKey1 + (aCharacter - '1');
    if (aCharacter == '+' || aCharacter == '*') return CPhoneControl::KStar;
    if (aCharacter == '#') return CPhoneControl::KHash;
    return -1;
}

// The next drive of the list, or none: "name" or "name:number".
void NextDrive() {
    TDriver& d = gDriver;
    d.iDrive = ENone;
    d.iStep = d.iWait = d.iTyped = d.iTonesSent = d.iDiallingSeen = 0;
    d.iUntil = 0;
    const char* list = d.iList.PtrZ();
    if (!*list) return;
    const char* end = std::strchr(list, ',');
    const size_t length = end ? size_t(end - list) : std::strlen(list);
    char item[160];
    std::snprintf(item, sizeof item, "%.*s", int(length < sizeof item ? length : sizeof item - 1), list);
    Tbuf<512> rest;
    rest.CopyZ(end ? end + 1 : "");
    d.iList.Copy(rest);
    char* colon = std::strchr(item, ':');
    if (colon) {
        *colon = 0;
        d.iNumber.CopyZ(colon + 1);
    } else {
        d.iNumber.Copy(d.iListNumber);
    }
    d.iDrive = !std::strcmp(item, "dial")       ? EDial
               : !std::strcmp(item, "keypad")   ? EKeypad
               : !std::strcmp(item, "incoming") ? EIncoming
               : !std::strcmp(item, "number")   ? ENumber
                                                : ENone;
    if (d.iOrdinal > 0 || d.iList.ByteLength() > 0) ++d.iOrdinal;
    if (d.iDrive == ENone) {
        char line[200];
        std::snprintf(line, sizeof line, "no such drive \"%s\"", item);
        Say(line);
        d.iList.SetLength(0);
    }
}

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
        {
            auto* call = dynamic_cast<CPhoneCallDisplay*>(PhoneCallOverlayOf(&aEnvironment));
            // The call of the drive before has ended, on the bar too.
            const bool ready = current == 0 && phone->IsLinkUp() && !phone->IsSettingUp() && !phone->IsPhoneBookBusy() &&
                               (!d.iRemote || phone->Mode() == bluetooth_interface::IBtPhone::KModeRemoteCallControl) &&
                               phone->CallCount() == 0 &&
                               (!call || call->State() == CPhoneCallDisplay::KIdle ||
                                call->State() == CPhoneCallDisplay::KNotAttached);
            if (!ready) {
                // Every ten seconds, what the drive waits for.
                if (TickCountMs() >= d.iNextReport) {
                    d.iNextReport = TickCountMs() + 10000;
                    std::snprintf(line, sizeof line,
                                  "waiting: screen %d, link up %d, setting up %d, phone book busy %d, mode %d, calls %d",
                                  int(current), int(phone->IsLinkUp()), int(phone->IsSettingUp()),
                                  int(phone->IsPhoneBookBusy()), int(phone->Mode()), int(phone->CallCount()));
                    Say(line);
                }
                return;
            }
        }
            if (d.iDrive == ENumber) {
                std::snprintf(line, sizeof line, "dialling as a place's Call button: %d characters",
                              int(d.iNumber.ByteLength()));
                Say(line);
                const int32_t result = phone->Dial(d.iNumber, Tptr(""));
                std::snprintf(line, sizeof line, "dial answered %d", int(result));
                Say(line);
                d.iStep = result == KErrNone ? 3 : 30;
                d.iUntil = TickCountMs() + (result == KErrNone ? KSettleMs : 300);
                return;
            }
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
                    const int32_t hotspot = KeyOf(p[d.iTyped++]);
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
            const int32_t kept = d.iKeypad.iNumber.ByteLength();
            if (kept < d.iTyped) {
                // The keypad refused keys: what it kept is not the number
                // asked for, so nothing is dialled.
                std::snprintf(line, sizeof line, "keypad kept %d of %d characters: \"%s\"", int(kept), int(d.iTyped),
                              d.iKeypad.iNumber.PtrZ());
                Say(line);
                Touch(*controller, screen->GetHotspot(CPhoneControl::KBack).Centre());
                d.iStep = 8;
                return;
            }
            Touch(*controller, screen->GetHotspot(CPhoneControl::KCall).Centre());
            d.iStep = 2;
            return;
        }
        case 8:
            if (current == CPhoneControl::KGadgetNumber) return;
            Say("keypad left, nothing dialled");
            NextDrive();
            return;
        case 2: {
            if (current == CBrowseContacts::KGadgetNumber || current == CPhoneControl::KGadgetNumber) return;
            Tbuf<64> name, number;
            if (d.iDrive == EDial) {
                if (d.iContacts.iChosenIndex < 0) {
                    Say("no contact chosen");
                    NextDrive();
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
            d.iUntil = TickCountMs() + KSettleMs;
            return;
        }
        case 3: {
            MPhoneCallOverlay* overlay = PhoneCallOverlayOf(&aEnvironment);
            auto* call = dynamic_cast<CPhoneCallDisplay*>(overlay);
            if (!call) return;
            if (call->State() == CPhoneCallDisplay::KDialling && !d.iDiallingSeen) {
                // The bar while the other end has not answered yet.
                d.iDiallingSeen = 1;
                Tbuf<64> caption;
                call->Caption(caption);
                std::snprintf(line, sizeof line, "in-call bar \"%s\" dialling, shown %d", caption.PtrZ(),
                              int(call->IsShown()));
                Say(line);
                Shot(aEnvironment, "dialling.bmp");
                return;
            }
            if (call->State() != CPhoneCallDisplay::KActive || current != 0) return;
            d.iStep = 4;
            d.iUntil = TickCountMs() + KSettleMs;
            return;
        }
        case 4: {
            auto* call = dynamic_cast<CPhoneCallDisplay*>(PhoneCallOverlayOf(&aEnvironment));
            if (!call) return;
            if (d.iTones.ByteLength() > 0 && !d.iTonesSent) {
                // As the phone menu opens the keypad during a call.
                d.iTonePad = TParamsPhoneControl();
                d.iTonePad.iTitleTextId = StringNumberOfName("StrDTMF");
                d.iTonePad.iTones = 1;
                controller->PushGadget(CPhoneControl::KGadgetNumber, &d.iTonePad, 1, 0);
                Say("tone keypad");
                d.iStep = 20;
                d.iTyped = 0;
                d.iUntil = TickCountMs() + KSettleMs;
                return;
            }
            Tbuf<64> caption;
            call->Caption(caption);
            std::snprintf(line, sizeof line, "in-call bar \"%s\" shown %d", caption.PtrZ(), int(call->IsShown()));
            Say(line);
            Shot(aEnvironment, "in-call.bmp");
            Touch(*controller, call->LeftButton().Center());
            d.iStep = 5;
            return;
        }
        case 20: {
            CAnyGadget* screen = Current(*controller);
            if (current != CPhoneControl::KGadgetNumber || !screen) return;
            const char* p = d.iTones.PtrZ();
            if (p[d.iTyped]) {
                const int32_t hotspot = KeyOf(p[d.iTyped++]);
                if (hotspot >= 0) Touch(*controller, screen->GetHotspot(hotspot).Centre());
                d.iWait = 2;
                return;
            }
            std::snprintf(line, sizeof line, "tones touched \"%s\", the field shows \"%s\"", p, d.iTonePad.iNumber.PtrZ());
            Say(line);
            Shot(aEnvironment, "tones.bmp");
            Touch(*controller, screen->GetHotspot(CPhoneControl::KCall).Centre());
            d.iStep = 21;
            return;
        }
        case 21:
            if (current == CPhoneControl::KGadgetNumber) return;
            d.iTonesSent = 1;
            d.iStep = 4;
            d.iUntil = TickCountMs() + KSettleMs;
            return;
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
            NextDrive();
            return;
        case 30:
            Shot(aEnvironment, "refused.bmp");
            NextDrive();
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
            NextDrive();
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
    if (!CDebugSettings::GetString("PhoneScreens", "Drive", d.iList)) return;
    (void)CDebugSettings::GetString("PhoneScreens", "Shots", d.iShots);
    (void)CDebugSettings::GetString("PhoneScreens", "Number", d.iListNumber);
    (void)CDebugSettings::GetString("PhoneScreens", "Tones", d.iTones);
    Tbuf<16> remote;
    if (CDebugSettings::GetString("PhoneScreens", "Remote", remote)) d.iRemote = !std::strcmp(remote.PtrZ(), "true");
    NextDrive();
}

}  // namespace

void InstallPhoneScreensDriver() {
    SetPhoneFrameHook(&Drive);
    (void)AddStartAction(&ReadDrive);
}
