// The records with which other screens open the Bluetooth screens: the
// phone use preference's, the file receive and send questions (the main
// menu keeps one of each), and the question preparation of the receive
// screen.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "ui/generic/QueryDialog.h"

namespace bluetooth_interface {
class CDeviceInfo;
}

// The phone use preference (gadget 104): the device the choice is about
// (may be null), whether it is opened during pairing, and whether the user
// left it with Back (then nothing is stored).
struct TParamsPhoneClass {
    bluetooth_interface::CDeviceInfo* iDevice = nullptr;
    int32_t iPairingMode = 0;
    int32_t iLeftWithBack = 0;
};

// The send and receive records: a question with colours 10 and 20.
struct TParamsBTSendFile : public TParamsQueryGadget {
    using TRecordBase = TParamsQueryGadget;
    TParamsBTSendFile();
    Tbuf<512> iPath;
    Tbuf<64> iTitle;        // the title of the question that follows the send
    int32_t iFileKind = 0;  // what the file is to the receiver (0x40000001 a file, ...)
    int32_t iFailed = 0;    // set by the send screen when the file did not go
    int32_t iCancelled = 0; // set by the send screen when the user stopped it
    // The device the first opening chose (the second opening sends to it):
    // its channel (-1 none), its address, whether one was chosen (the
    // screen also sets the answer word then: the device-ready word).
    int32_t iChannel = -1;
    Tbuf<64> iTarget;
    int32_t iDeviceChosen = 0;
    int32_t iResultText = -1;  // StrSendSucceeded or StrSendFailed
    // A fresh record for the next file to the same device.
    void KeepDeviceOnly();
};

// The receive screen (gadget 222) runs on the opener's question: its
// message while waiting (empty: the screen's own), its title, and two
// words the screen sets: the user declined the offered file, the
// reception failed.
struct TParamsBTReceiveFile : public TParamsQueryGadget {
    using TRecordBase = TParamsQueryGadget;
    TParamsBTReceiveFile();
    Tbuf<256> iWaitingText;
    Tbuf<256> iTitle;
    int32_t iDeclined = 0;
    int32_t iReceiveFailed = 0;
};

// The receive question: the abort button (flags 8), no message, the title
// StrReceiveFile.
void PrepareReceiveFileQuestion(TParamsBTReceiveFile& aRecord);
