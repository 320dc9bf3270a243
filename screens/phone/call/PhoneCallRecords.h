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
    int32_t iCallButtonImage = 4;  // frame of image set 455 on the call key in dial mode
    int32_t iTitleTextId = -1;     // language text of the title; "StrPhoneChangeHome": a number to store
    int32_t iTones = 0;            // 1 during a call: the keys send tones
    Tbuf<KMaxNumber + 1> iNumber;
    int32_t iCancelled = 0;        // the opener's own (the keypad empties the number on back)
};

struct TParamsBrowseContacts {
    static constexpr int32_t KGadgetNumber = 91;
    enum : int32_t { KContacts = 0, KRecentCallers = 1, KRecentlyDialled = 2 };
    int32_t iListKind = KContacts;
    int32_t iTitleTextId = -1;
    int32_t iFlag = 0;
    int32_t iChosenIndex = -1;
    char iName[40] = {};
    char iNumber[20] = {};
    int32_t iNumberType = 1;
    int32_t iChosenListKind = 0;
    int32_t iVoiceSelection = 0;
};

struct TParamsBrowsePhones {
    static constexpr int32_t KGadgetNumber = 97;
    bluetooth_interface::IDeviceDiscovery* iDiscovery = nullptr;  // not owned
    int32_t iChosenIndex = -1;
};

constexpr int32_t KGadgetIncomingCall = 100;
constexpr int32_t KGadgetMicrophonePreference = 107;
