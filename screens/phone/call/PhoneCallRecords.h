// The records with which the phone screens of this group are opened and
// answer their opener: the keypad's (gadget 94), the contact list's (91)
// and the found-device list's (97). The incoming-call screen (100) and the
// microphone preference (107) take none.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "ui/generic/IconMenu.h"

namespace bluetooth_interface {
class IDeviceDiscovery;
}

struct TParamsPhoneControl {
    static constexpr int32_t KGadgetNumber = 94;
    static constexpr int32_t KMaxNumber = 19;
    int32_t iCallImage = 0;      // frame of image set 455 on the call key in dial mode
    int32_t iTitleText = -1;     // language text of the title; "StrPhoneChangeHome": a number to store
    int32_t iDtmfMode = 0;       // 1 during a call: the keys send tones
    Tbuf<KMaxNumber + 1> iNumber;
};

struct TParamsBrowseContacts {
    static constexpr int32_t KGadgetNumber = 91;
    enum : int32_t { KContacts = 0, KRecentCallers = 1, KRecentlyDialled = 2 };
    int32_t iListKind = KContacts;
    int32_t iCaption = -1;
    int32_t iNameHighlight = 0;
    int32_t iChosen = -1;
    char iName[40] = {};
    char iNumber[20] = {};
    int32_t iNumberType = 0;
    int32_t iEntryKind = 0;
    int32_t iVoiceParameter = 0;
};

struct TParamsBrowsePhones {
    static constexpr int32_t KGadgetNumber = 97;
    bluetooth_interface::IDeviceDiscovery* iDiscovery = nullptr;  // not owned
    int32_t iChosen = -1;
};

constexpr int32_t KGadgetIncomingCall = 100;
constexpr int32_t KGadgetMicrophonePreference = 107;
