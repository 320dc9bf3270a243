// The record the voice list (gadget 256) and the voice image chooser
// (gadget 11) are opened with. The opener owns it; the list hands its own
// record on to the image chooser, which then shows exactly the list's
// entries.
#pragma once
#include <cstdint>

#include "app/voices/VoiceList.h"

constexpr int32_t KVoiceChooserGadget = 11;  // the image chooser
constexpr int32_t KVoiceListGadget = 256;

struct TParamsVoiceChooser {
    static constexpr int32_t KTextPromptSelectVoice = 607;      // StrPromptSelectVoice
    static constexpr int32_t KTextNoVoicesWithSelectedUI = 3861;  // StrNoVoicesWithSelectedUI
    static constexpr int32_t KTextNoVoicesWithCurrentUI = 3862;   // StrNoVoicesWithCurrentUI

    // Everything back to its start value: no delete button, back button and
    // Back on the list, all voices, the usual title and empty message, no
    // choice, no entries.
    void Reset();

    int32_t iDeleteAllowed = 0;
    // Image chooser: 1 shows Back as its second button. List: 0 lays the
    // list out in its compact mode.
    int32_t iBackButton = 1;
    int32_t iCancelText = 1;  // list: Back (1) or Cancel (0)
    int32_t iComputerVoicesOnly = 0;
    int32_t iSameLanguageOnly = 0;
    int32_t iRecordedVoicesOnly = 0;
    int32_t iTitle = KTextPromptSelectVoice;
    int32_t iEmptyMessage = KTextNoVoicesWithSelectedUI;
    // List: no voices usable as computer voices; image chooser: no voices
    // whose pack is encrypted.
    int32_t iRestricted = 0;
    int32_t iChosenIndex = -1;  // out: the table index chosen
    int32_t iClosedByBack = 0;  // out
    int32_t iEntryCount = 0;
    int32_t iUseList = 0;       // the image chooser shows the entries only
    int32_t iListPosition = -1; // in/out: the entry shown first and the one chosen
    TVoiceListEntry iEntries[KVoiceListCapacity];
};
