// One entry of a music list: a song, a playlist or a folder. The music
// engines hand these out, and so does the MP3 player for the items of its
// own list, which is why the record lives beside the player.
//
// Texts are NUL-terminated 8-bit or two-byte texts owned by whoever made the
// item. A song never has a null text: a missing value is the empty text.
#pragma once
#include <cstdint>

struct TMusicItem {
    const char* iTitle;     // song title; playlist or folder: its display name
    const char* iArtist;
    const char* iAlbum;
    const char* iGenre;
    const char* iComposer;
    const char* iFile;      // file name; playlist: its file's name; folder: null
    const char* iFolder;    // the folder the file lies in, or the folder's own path
    int32_t iIndex;         // position in the library
    uint16_t iChapter;      // current chapter of an audio book
    uint16_t iChapterCount; // 0 or 0xFFFF when none is known
    const char* iAudioBook; // non-null marks an audio book
};
