// The ring of key codes in front of the current screen: the host's key and
// character input, device buttons and test scripts push internal key codes;
// the gadget controller takes one per frame. Code 0 is not a key: a slot
// holding 0 reads as empty.
#pragma once
#include <cstdint>

class TKeyQueue {
public:
    static constexpr int32_t KSize = 128;
    static constexpr int32_t KControlKey = 308;  // the desktop host's control modifier
    static constexpr int32_t KPasteLetter = 118; // 'v' after control pastes the clipboard

    // The clipboard's 8-bit text (NUL-terminated), or null when it holds
    // none; installed by whoever can reach a clipboard.
    using TClipboardReader = const char* (*)();
    static void SetClipboardReader(TClipboardReader aReader);

    void Init();
    // Control then 'v' pushes the clipboard's bytes (control bytes left
    // out) instead of the 'v'. With 127 codes waiting a new one is dropped;
    // code 0 is never queued.
    void Push(int32_t aCode);
    // A character the host's own keyboard typed (its case is the one the
    // driver typed, not one for the screen's shift to decide).
    void PushTyped(int32_t aCode);
    int32_t Pop();  // 0 when empty
    int32_t Count() const { return iCount; }
    // Whether the key popped last came from PushTyped; the screen that
    // handles it asks while it does, and ClearLastTyped ends that.
    bool LastWasTyped() const { return iLastTyped; }
    void ClearLastTyped() { iLastTyped = false; }

private:
    void Store(int32_t aCode, bool aTyped = false);

    int32_t iWrite = 0;
    int32_t iRead = 0;
    int32_t iCodes[KSize] = {};
    bool iTyped[KSize] = {};
    int32_t iCount = 0;
    bool iLastTyped = false;
};
