// The records with which a caller opens the stored-place lists and reads
// their choice back: the favourites (gadget 25), the recent destinations
// (33) and the friends (87). The caller owns the record; the list keeps a
// reference while it is open and writes its result fields before it closes.
#pragma once
#include <cstdint>

#include "DataCore/Database/streets/Location.h"
#include "foundation/text/Tdes.h"

class TParamsBrowseFavs {
public:
    static constexpr int32_t KMaxShown = 48;

    TParamsBrowseFavs() { Reset(); }
    // The values in brackets below; the location emptied.
    void Reset();

    int32_t iTitle = -1;             // [-1] text id of the caption
    int32_t iBrowseMode = 8;         // [8] the first bottom button's text id (8 StrCancel, 10 StrBack)
    int32_t iChosenIndex = -1;       // out: index in the favourites, -1 when left with Back
    TLocation iLocation;             // out: the favourite chosen
    int32_t iFirstShown = 0;         // [0] in and out: the list reopens on the same page
    int32_t iSelectorWord = 0;       // [0] set by the location selector, not read by the list
    int32_t iCloseAfterChild = 0;    // [0] close once any screen it opened closes
    int32_t iOpenStepper = 0;        // [0] a choice opens the favourite stepper (feature 211)
    int32_t iFlags = 0;              // [0] bit 0: the browser's second flag word gains 2
    int32_t iChosenRow = -1;         // [-1] out
    int32_t iShownCount = -1;        // [-1] out: rows shown when the choice was made
    const int32_t* iShown = nullptr; // [null] out: the list's shown-entry table (row -> favourite)
    int32_t iHideFrequent = 0;       // [0] leave out favourites that are frequent destinations
};

class TParamsBrowseRecents {
public:
    TParamsBrowseRecents() { Reset(); }
    void Reset();

    int32_t iTitle = -1;         // [-1]
    int32_t iBrowseMode = 8;     // [8]
    int32_t iChosenIndex = -1;   // out: -1 when left with Back
    TLocation iLocation;         // out
    int32_t iSpare = 0;          // [0] not read by the list
};

class TParamsBrowseBuddies {
public:
    TParamsBrowseBuddies() { Reset(); }
    void Reset();

    int32_t iTitle = -1;          // [StrBuddies] set by Reset
    int32_t iBrowseMode = 10;     // [10]
    int32_t iNeedPosition = 0;    // [0] a known position is required
    int32_t iNameOnly = 0;        // [0] only a name is picked
    int32_t iUpdateButton = 0;    // [0] the update button is offered
    int32_t iChosenIndex = -1;    // out: -1 when left with Back
    int32_t iReserved = 0;
    TLocation iLocation;          // scratch: the chosen friend's place on return
    int32_t iFirstShown = 0;      // [0] in and out
    Tdes* iNameOut = nullptr;     // [null] receives the chosen friend's name
};
