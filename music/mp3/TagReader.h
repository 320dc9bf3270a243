// The tags of one music file: ID3v2.2, v2.3 and v2.4 text frames at the
// start of the file, or the ID3v1 (and v1.1) record in its last 128 bytes;
// then the title made from the file name where the tag gives none, and the
// title's clean-up (track numbers and artist names written into titles).
//
// Texts come out cleaned, in the system's text form (two-byte text where a
// character lies beyond 8 bits).
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

class RGameFile;

// The text services a tag needs: the selected code page and the genre names.
class MTagTexts {
public:
    virtual ~MTagTexts() = default;
    // 1 and aOut when the selected code page converted the bytes; 0 when
    // none needs to (the bytes are then decoded by their encoding byte).
    virtual int32_t ConvertCodePage(Tdes& aOut, const uint8_t* aBytes, int32_t aLength) = 0;
    // The name of genre 0 to 125 ("" when there is no text for it).
    virtual const char* GenreName(int32_t aNumber) = 0;
};

struct TSongTags {
    Tbuf<512> iTitle;
    Tbuf<512> iArtist;
    Tbuf<512> iAlbum;
    Tbuf<512> iGenre;
    Tbuf<512> iComposer;
    int32_t iTrack = 0;  // 0 none, 1 to 255
    void Clear();
};

constexpr int32_t KTagWorkBytes = 8192;
// The largest tag read whole; the frames of a larger one are read from its
// first KTagReadLimit bytes.
constexpr int32_t KTagReadLimit = 1 << 20;

// Reads the tag of an open file into aTags (cleared first), with aWork a
// buffer of KTagWorkBytes: 1 when the song is to be stored, 0 when the file
// is to be skipped (it has no ID3v2 header and its last 128 bytes cannot be
// read).
int32_t ReadSongTags(RGameFile& aFile, MTagTexts& aTexts, TSongTags& aTags, uint8_t* aWork);
// Tags from bytes held in memory (aSize bytes of the file's start, or the
// whole file): what ReadSongTags makes of a file holding them.
int32_t ReadSongTagsFromMemory(const uint8_t* aBytes, int32_t aSize, MTagTexts& aTexts, TSongTags& aTags);
// The title from the file name when the tag gave none, then the title's
// clean-up (which may also give the track number and the artist).
void CompleteSongTags(TSongTags& aTags, const Tdes& aFileName);

// The 8-bit hash of a file name that playlists look songs up by: letter
// case does not change it.
uint8_t FileNameHash(const Tdes& aName);
// Leading spaces and control characters dropped, tabs made spaces, other
// control characters dropped, trailing spaces removed; unless aKeepUnderscores,
// also "_" made a space, runs of spaces made one and " / " or " /_" made " - ".
void CleanTagText(Tdes& aText, bool aKeepUnderscores);
// The genre text of a tag: "(17)" and "(17)Rock" give genre 17's name
// (with a different rest after it), other texts are kept.
void GenreText(const Tdes& aRaw, MTagTexts& aTexts, Tdes& aOut);
