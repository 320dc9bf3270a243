// The records with which the music screens are opened: the music menu's
// (the main menu fills it), the browse request the menu hands the browse
// screen and reads back, and the now-playing request.
#pragma once
#include <cstdint>

#include "device/sound/MusicItem.h"
#include "foundation/text/Tdes.h"
#include "ui/generic/IconMenu.h"

// The music menu's record: the menu fields, three words and its text.
// Word 0: bit 0 go to the song now playing at once, bit 1 close the menu
// when the now-playing screen closes. Word 1: the title's text number (-1:
// the source's name). Word 2: pick mode, in which the chosen song's
// location is written into the text and the menu closes.
struct TParamsMusicMenu {
    static constexpr int32_t KNowPlayingAtOnce = 1;
    static constexpr int32_t KCloseAfterNowPlaying = 2;
    void Reset() {
        iMenu.Reset();
        iWords[0] = 0;
        iWords[1] = -1;
        iWords[2] = 0;
        iText.SetLength(0);
    }
    TParamsMenuGadget iMenu;
    int32_t iWords[3] = {0, -1, 0};
    Tbuf<512> iText;
};

// What the browse screen shows and what it leaves: the list kind with the
// filter values it needs (texts taken from the engine's own items), the
// first row remembered for each kind, and the chosen item (null after Back).
struct TMusicBrowseRequest {
    static constexpr int32_t KKinds = 16;
    void ForgetRows() {
        for (int32_t& row : iRows) row = 0;
    }
    int32_t iPickMode = 0;
    int32_t iCaptionNumber = -1;
    Tbuf<256> iCaption;
    int32_t iKind = 0;
    const char* iAlbum = nullptr;
    const char* iArtist = nullptr;
    const char* iGenre = nullptr;
    const char* iComposer = nullptr;
    const char* iPlaylistFile = nullptr;
    const char* iPlaylistFolder = nullptr;
    int32_t iRows[KKinds] = {};
    int32_t iAllEntries = 0;
    TMusicItem* iChosen = nullptr;
    int32_t iAudioBook = 0;
};

// The now-playing screen's request: mode 0 show what plays, 1 start the
// selected song, 2 start it while a prompt or a call holds the output.
struct TMusicPlayRequest {
    int32_t iMode = 0;
    int32_t iAudioBook = 0;
};
