#include "app/environment/KeyQueue.h"

namespace {
TKeyQueue::TClipboardReader gClipboard = nullptr;
int32_t gLastWasControl = 0;  // one flag for the whole program
}

void TKeyQueue::SetClipboardReader(TClipboardReader aReader) { gClipboard = aReader; }

void TKeyQueue::Init() {
    iWrite = iRead = iCount = 0;
    for (int32_t& code : iCodes) code = 0;
    for (bool& typed : iTyped) typed = false;
    iLastTyped = false;
}

void TKeyQueue::PushTyped(int32_t aCode) { Store(aCode, true); }

void TKeyQueue::Push(int32_t aCode) {
    if (gLastWasControl && aCode == KPasteLetter) {
        const char* text = gClipboard ? gClipboard() : nullptr;
        if (!text) return;  // nothing pasted; the control flag stays
        // Control bytes are no typing: pasted, they would select or go back.
        for (const char* p = text; *p; ++p) {
            if (uint8_t(*p) >= 32 && uint8_t(*p) != 127) Store(uint8_t(*p));
        }
        return;
    }
    Store(aCode);
}

void TKeyQueue::Store(int32_t aCode, bool aTyped) {
    gLastWasControl = aCode == KControlKey;
    // A stored 0 would read as an empty slot: Pop would stop at it for good
    // and every later key would wait behind it.
    if (aCode == 0 || iCount >= KSize - 1) return;
    iCodes[iWrite] = aCode;
    iTyped[iWrite] = aTyped;
    iWrite = (iWrite + 1) % KSize;
    ++iCount;
}

int32_t TKeyQueue::Pop() {
    if (iCount > 0) --iCount;
    const int32_t code = iCodes[iRead];
    iLastTyped = code != 0 && iTyped[iRead];
    if (code != 0) {
        iCodes[iRead] = 0;
        iTyped[iRead] = false;
        iRead = (iRead + 1) % KSize;
    }
    return code;
}
