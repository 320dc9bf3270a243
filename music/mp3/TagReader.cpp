/*
 * Fills a song's title, artist, album, genre, composer and track number from the ID3v2 tag at the
 * start of an MP3 or, without one, from the 128-byte ID3v1 tag at its end. Both public readers
 * wrap their input in a TTagSource and run ReadTags, which clears the old values before decoding
 * new ones. CompleteSongTags is a second step on those values: it takes a missing title from the
 * file name, then moves a track number or artist out of the title. Texts are edited as vectors of
 * character codes, since a Tdes may hold one-byte or two-byte characters.
 */
#include "music/mp3/TagReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/active/Memory.h"
#include "foundation/files/GameFile.h"

namespace {

// Also the least a source must deliver: ReadTags looks for no tag in anything shorter.
constexpr int32_t KHeadBytes = 1024;
constexpr int32_t KTailBytes = 128;
// Limits on the bytes taken from a frame after its encoding byte. A UTF-16 byte order mark counts
// too, so 63 bytes leave 61, or 30 whole units.
constexpr int32_t KTextLimit = 63;
constexpr int32_t KComposerLimit = 47;
constexpr int32_t KGenreLimit = 255;
// The highest number passed to GenreName, whether it comes from the v1 genre byte or from "(n)" in
// a v2 genre text.
constexpr int32_t KLastGenre = 125;
// Counted in characters, for a genre name with further text behind it; KPlainGenreLimit counts
// bytes, for a genre text without a leading "(".
constexpr int32_t KGenreTextLimit = 21;
constexpr int32_t KPlainGenreLimit = 23;

// Where the tag's bytes come from: a file, or bytes in memory.
class TTagSource {
public:
    virtual ~TTagSource() = default;
    virtual int32_t Size() = 0;
    // Bytes read from aOffset (fewer at the end); -1 when the position
    // cannot be reached.
    virtual int32_t ReadAt(int32_t aOffset, uint8_t* aOut, int32_t aCount) = 0;
};

// Holds a reference only, so the file must outlive the source. Each read moves the file's position
// and does not put it back.
class TFileSource : public TTagSource {
public:
    explicit TFileSource(RGameFile& aFile) : iFile(aFile) {}
    int32_t Size() override { return iFile.Size(); }
    int32_t ReadAt(int32_t aOffset, uint8_t* aOut, int32_t aCount) override {
        if (aOffset < 0 || iFile.Seek(aOffset) != 0) return -1;
        return iFile.Read(aOut, aCount);
    }

private:
    RGameFile& iFile;
};

// Reads from the caller's bytes without copying or owning them; a negative size counts as empty.
class TMemorySource : public TTagSource {
public:
    TMemorySource(const uint8_t* aBytes, int32_t aSize) : iBytes(aBytes), iSize(aSize < 0 ? 0 : aSize) {}
    int32_t Size() override { return iSize; }
    int32_t ReadAt(int32_t aOffset, uint8_t* aOut, int32_t aCount) override {
        // An offset equal to the size can be reached and gives 0 bytes; only one beyond it is an
        // error.
        if (aOffset < 0 || aOffset > iSize) return -1;
        const int32_t n = std::min(aCount, iSize - aOffset);
        if (n > 0) std::memcpy(aOut, iBytes + aOffset, size_t(n));
        return n;
    }

private:
    const uint8_t* iBytes;
    int32_t iSize;
};

bool IsAsciiSpace(uint32_t aCode) { return aCode == ' '; }
uint32_t AsciiUpper(uint32_t aCode) { return aCode >= 'a' && aCode <= 'z' ? aCode - 32 : aCode; }
bool IsDigit(uint32_t aCode) { return aCode >= '0' && aCode <= '9'; }

// A text as character codes, and back.
std::vector<uint32_t> Chars(const Tdes& aText) {
    std::vector<uint32_t> out;
    const int32_t n = aText.Length();
    out.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) out.push_back(aText.CharAt(i));
    return out;
}

// Replaces aText with the characters from aFrom up to, not including, aTo. A range that starts at
// or past its end leaves the text empty, and a text that does not fit is cut after a whole
// character.
void SetChars(Tdes& aText, const std::vector<uint32_t>& aChars, size_t aFrom = 0, size_t aTo = SIZE_MAX) {
    aText.SetLength(0);
    aTo = std::min(aTo, aChars.size());
    for (size_t i = aFrom; i < aTo; ++i) {
        const int32_t before = aText.ByteLength();
        aText.AppendChar(aChars[i]);
        // AppendChar is judged by its effect: if the byte length has not grown, there was no room.
        if (aText.ByteLength() == before) break;  // full
    }
}

// A Unicode code point as one character of the system's text.
uint32_t CodeOf(uint32_t aCodePoint) {
    // The bytes 0x80, 0xA7, 0xBD and 0xBE stand for other characters in
    // 8-bit text: those code points take their two-byte form.
    if (aCodePoint < 256 && aCodePoint != 0x80 && aCodePoint != 0xA7 && aCodePoint != 0xBD && aCodePoint != 0xBE)
        return aCodePoint;
    return EncodeWideChar(aCodePoint);
}

// Four bytes of seven bits each, the high one first: 00 00 02 01 gives 2 * 128 + 1 = 257. The
// result stays below 2^28.
uint32_t Synchsafe(const uint8_t* aBytes) {
    return uint32_t(aBytes[0] & 0x7F) << 21 | uint32_t(aBytes[1] & 0x7F) << 14 | uint32_t(aBytes[2] & 0x7F) << 7 |
           uint32_t(aBytes[3] & 0x7F);
}

// Ordinary bytes, the high one first; aCount may be at most 4, or the upper bytes are shifted out.
uint32_t BigEndian(const uint8_t* aBytes, int32_t aCount) {
    uint32_t value = 0;
    for (int32_t i = 0; i < aCount; ++i) value = value << 8 | aBytes[i];
    return value;
}

bool StartsWithId3(const uint8_t* aBytes) {
    return (aBytes[0] == 'I' || aBytes[0] == 'i') && (aBytes[1] == 'D' || aBytes[1] == 'd') && aBytes[2] == '3';
}

// The ID3v2 header is usable: size and version bytes with their top bit clear.
bool ValidV2Header(const uint8_t* aBytes) {
    if (!StartsWithId3(aBytes)) return false;
    if ((aBytes[3] | aBytes[4]) & 0x80) return false;
    for (int32_t i = 6; i < 10; ++i)
        if (aBytes[i] & 0x80) return false;
    return true;
}

// The bytes of a text up to its first NUL.
int32_t UntilNul(const uint8_t* aBytes, int32_t aCount) {
    const void* nul = std::memchr(aBytes, 0, size_t(aCount));
    return nul ? int32_t(static_cast<const uint8_t*>(nul) - aBytes) : aCount;
}

// Stops at a zero unit, at the end of the data or when aOut is full. An odd last byte is ignored.
void DecodeUtf16Le(const uint8_t* aBytes, int32_t aCount, Tdes& aOut) {
    aOut.SetLength(0);
    for (int32_t i = 0; i + 1 < aCount; i += 2) {
        uint32_t unit = uint32_t(aBytes[i]) | uint32_t(aBytes[i + 1]) << 8;
        if (unit == 0) break;
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < aCount) {
            const uint32_t low = uint32_t(aBytes[i + 2]) | uint32_t(aBytes[i + 3]) << 8;
            if (low >= 0xDC00 && low < 0xE000) {
                // Each half of the pair carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) +
                // 0x200 = 0x1F600. The extra step of i passes over the second half.
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            } else {
                // Only the first half is replaced; the unit after it is decoded on its own in the
                // next round.
                unit = '?';
            }
        } else if (unit >= 0xD800 && unit < 0xE000) {
            unit = '?';  // a surrogate without its partner
        }
        const int32_t before = aOut.ByteLength();
        aOut.AppendChar(CodeOf(unit));
        if (aOut.ByteLength() == before) break;
    }
}

void DecodeUtf8(const uint8_t* aBytes, int32_t aCount, Tdes& aOut) {
    aOut.SetLength(0);
    for (int32_t i = 0; i < aCount;) {
        uint32_t code = 0;
        int32_t n = DecodeUtf8Char(code, aBytes + i, aCount - i);
        if (n <= 0) {
            code = '?';
            // Skips a single byte, so that decoding can pick up again at the next one and the loop
            // always moves on.
            n = 1;
        }
        i += n;
        const int32_t before = aOut.ByteLength();
        aOut.AppendChar(CodeOf(code));
        if (aOut.ByteLength() == before) break;
    }
}

// 8-bit bytes as they are; bytes that happen to start like two-byte text
// (">>") take the two-byte form, so that they keep their meaning.
void CopyNarrowBytes(Tdes& aOut, const uint8_t* aBytes, int32_t aCount) {
    aOut.CopyBytes(aBytes, aCount);
    if (!aOut.IsWide()) return;
    const int32_t bytes = WidenNarrowInPlace(aOut.Ptr(), aOut.ByteLength(), aOut.Capacity());
    // Two of the returned bytes are not characters and the rest make one character per pair, so 12
    // bytes give a length of 5.
    aOut.SetLength((bytes - 2) / 2);
}

// One text frame's data (its encoding byte first) into aOut, at most aLimit
// bytes of text taken.
void DecodeTextFrame(const uint8_t* aData, int32_t aSize, int32_t aLimit, MTagTexts& aTexts, Tdes& aOut) {
    aOut.SetLength(0);
    if (aSize < 1) return;
    const uint8_t encoding = aData[0];
    const uint8_t* text = aData + 1;
    int32_t count = std::min(aSize - 1, aLimit);
    if (encoding == 1 || encoding == 2) {
        // Only little-endian text with its FF FE mark is decoded; otherwise aOut stays empty.
        if (encoding == 1 && count >= 2 && text[0] == 0xFF && text[1] == 0xFE) {
            DecodeUtf16Le(text + 2, count - 2, aOut);
            // Underscores, slashes and runs of spaces are kept in UTF-16 texts, unlike in the
            // 8-bit ones below.
            CleanTagText(aOut, true);
        }
        return;  // any other UTF-16 form is not read
    }
    count = UntilNul(text, count);
    if (count == 0) return;
    // The code page conversion is tried before the encoding byte is looked at, so it also takes
    // precedence for texts marked as UTF-8 (3). The encoding decides only when the conversion
    // declines.
    if (aTexts.ConvertCodePage(aOut, text, count)) {
        CleanTagText(aOut, false);
        return;
    }
    if (encoding == 3) {
        DecodeUtf8(text, count, aOut);
    } else if (encoding == 0 || encoding == 0x20) {
        CopyNarrowBytes(aOut, text, count);
    } else {
        return;
    }
    CleanTagText(aOut, false);
}

// The leading number of a text frame (TRCK "5/12"): 1 to 255, else 0.
int32_t TrackOf(const Tdes& aText) {
    int32_t value = 0, i = 0;
    const int32_t n = aText.Length();
    while (i < n && aText.CharAt(i) == ' ') ++i;
    if (i >= n || !IsDigit(aText.CharAt(i))) return 0;
    for (; i < n && IsDigit(aText.CharAt(i)); ++i) {
        value = value * 10 + int32_t(aText.CharAt(i) - '0');
        // Checked after each digit, so "300" gives 0 instead of a cut number and a long row of
        // digits cannot overflow.
        if (value > 255) return 0;
    }
    return value;
}

// Lives for one tag and lets the frames settle which of them supplies the artist and the title, as
// they may come in any order.
struct TFrameState {
    bool iArtistSet = false;
    bool iTitleFrameSeen = false;
};

// One frame of a v2 tag by its identifier.
void TakeFrame(const char* aId, int32_t aIdLength, const uint8_t* aData, int32_t aSize, MTagTexts& aTexts,
               TSongTags& aTags, TFrameState& aState) {
    // The identifier in the tag has no NUL behind it, so exactly aIdLength characters are compared
    // and aName must end there too.
    auto is = [&](const char* aName) { return std::strncmp(aId, aName, size_t(aIdLength)) == 0 && aName[aIdLength] == 0; };
    Tbuf<512> text;
    if (aIdLength == 4) {
        if (is("TPE1") || is("TPE2") || is("TPE3")) {
            // The first of the three frames that yields a non-empty artist wins, in the order of
            // the tag.
            if (aState.iArtistSet) return;
            DecodeTextFrame(aData, aSize, KTextLimit, aTexts, text);
            aTags.iArtist.Copy(text);
            aState.iArtistSet = aTags.iArtist.Length() > 0;
        } else if (is("TCOM")) {
            DecodeTextFrame(aData, aSize, KComposerLimit, aTexts, aTags.iComposer);
        } else if (is("TALB")) {
            DecodeTextFrame(aData, aSize, KTextLimit, aTexts, aTags.iAlbum);
        } else if (is("TIT2")) {
            DecodeTextFrame(aData, aSize, KTextLimit, aTexts, aTags.iTitle);
            // Set even when the title came out empty: from here on a TIT3 is ignored. A TIT3 that
            // came earlier is overwritten by the TIT2.
            aState.iTitleFrameSeen = true;
        } else if (is("TIT3")) {
            if (!aState.iTitleFrameSeen) DecodeTextFrame(aData, aSize, KTextLimit, aTexts, aTags.iTitle);
        } else if (is("TRCK")) {
            DecodeTextFrame(aData, aSize, KTextLimit, aTexts, text);
            // A text without a usable number leaves a track found earlier in place.
            if (const int32_t track = TrackOf(text)) aTags.iTrack = track;
        } else if (is("TCON")) {
            DecodeTextFrame(aData, aSize, KGenreLimit, aTexts, text);
            GenreText(text, aTexts, aTags.iGenre);
        }
        return;
    }
    // The three-letter identifiers of version 2 tags. TP1 replaces an artist already taken from
    // TP2 or TP3, while those two only fill in when none is set.
    if (is("TP1")) {
        DecodeTextFrame(aData, aSize, KTextLimit, aTexts, aTags.iArtist);
        aState.iArtistSet = aTags.iArtist.Length() > 0;
    } else if (is("TP2") || is("TP3")) {
        if (aState.iArtistSet) return;
        DecodeTextFrame(aData, aSize, KTextLimit, aTexts, aTags.iArtist);
        aState.iArtistSet = aTags.iArtist.Length() > 0;
    } else if (is("TAL")) {
        DecodeTextFrame(aData, aSize, KTextLimit, aTexts, aTags.iAlbum);
    } else if (is("TT2")) {
        DecodeTextFrame(aData, aSize, KTextLimit, aTexts, aTags.iTitle);
        aState.iTitleFrameSeen = true;
    } else if (is("TT3")) {
        if (!aState.iTitleFrameSeen) DecodeTextFrame(aData, aSize, KTextLimit, aTexts, aTags.iTitle);
    } else if (is("TCM")) {
        DecodeTextFrame(aData, aSize, KComposerLimit, aTexts, aTags.iComposer);
    } else if (is("TRK")) {
        DecodeTextFrame(aData, aSize, KTextLimit, aTexts, text);
        if (const int32_t track = TrackOf(text)) aTags.iTrack = track;
    } else if (is("TCO")) {
        DecodeTextFrame(aData, aSize, KGenreLimit, aTexts, text);
        GenreText(text, aTexts, aTags.iGenre);
    }
}

// The frames of a v2 tag held in aTag (aRead bytes of it, the header first).
void ReadV2Frames(const uint8_t* aTag, int64_t aRead, int64_t aTagEnd, MTagTexts& aTexts, TSongTags& aTags) {
    const int32_t major = aTag[3];
    if (major < 2 || major > 4) return;
    // Both limits matter: the tag may be longer than what was read, and the first read may reach
    // past the tag into the audio.
    int64_t end = std::min(aRead, aTagEnd);
    int64_t at = 10;
    if (aTag[5] & 0x40) {
        if (end < 14) return;
        const uint32_t extended = Synchsafe(aTag + 10);
        if (extended <= 5) return;
        at = 10 + int64_t(extended);
    }
    // Version 2 frames have a 3-byte identifier and a 3-byte size; versions 3 and 4 have 4 bytes
    // of each and 2 bytes of flags.
    const int32_t header = major == 2 ? 6 : 10;
    TFrameState state;
    while (at + header <= end) {
        const uint8_t* frame = aTag + at;
        if (frame[0] == 0) break;  // padding
        // 64 bits wide, because a version 3 size may fill all 32 bits and is added to the position
        // below.
        int64_t size;
        if (major == 2) size = BigEndian(frame + 3, 3);
        else if (major == 3) size = BigEndian(frame + 4, 4);
        else size = Synchsafe(frame + 4);
        const int64_t dataAt = at + header;
        // A frame that runs past the end is cut to the bytes at hand, so its text can still be
        // used.
        const int32_t available = int32_t(std::min<int64_t>(size, end - dataAt));
        // A size of 1 would be the encoding byte alone, without text.
        if (frame[0] == 'T' && size > 1 && available > 0)
            TakeFrame(reinterpret_cast<const char*>(frame), major == 2 ? 3 : 4, aTag + dataAt, available, aTexts, aTags,
                      state);
        // Moves on by the stated size, not the cut one, so a frame that was cut also ends the
        // loop. The header is always passed, so even a size of 0 makes progress.
        at = dataAt + size;
    }
}

// A 30-byte field of a v1 tag: up to its first NUL, converted and cleaned.
void V1Field(const uint8_t* aField, MTagTexts& aTexts, Tdes& aOut) {
    // A field of full length has no NUL, so the count is bounded by 30.
    const int32_t count = UntilNul(aField, 30);
    aOut.SetLength(0);
    if (count == 0) return;
    if (!aTexts.ConvertCodePage(aOut, aField, count)) {
        CopyNarrowBytes(aOut, aField, count);
    }
    CleanTagText(aOut, false);
}

// Returns 0 only when the last 128 bytes cannot be read, and 1 otherwise, even if no tag was found
// and aTags stays empty. aWork must have room for KTagWorkBytes bytes.
int32_t ReadTags(TTagSource& aSource, MTagTexts& aTexts, TSongTags& aTags, uint8_t* aWork) {
    aTags.Clear();
    const int32_t head = aSource.ReadAt(0, aWork, KHeadBytes);
    if (head < KHeadBytes) return 1;  // too short for a tag: the name gives the title
    if (StartsWithId3(aWork)) {
        // A damaged v2 header ends the search; the v1 tag is not tried instead.
        if (!ValidV2Header(aWork)) return 1;
        // The size in the header does not count the 10 header bytes themselves.
        const int64_t tagEnd = 10 + int64_t(Synchsafe(aWork + 6));
        const int64_t wanted = std::min<int64_t>(tagEnd, KTagReadLimit);
        uint8_t* tag = aWork;
        uint8_t* own = nullptr;
        int64_t capacity = KTagWorkBytes;
        // Only a tag too big for aWork gets its own buffer. If that cannot be had, capacity stays
        // at KTagWorkBytes and the frames in the first part of the tag are still read.
        if (wanted > KTagWorkBytes) {
            own = static_cast<uint8_t*>(SysAlloc(size_t(wanted)));
            if (own) {
                // The bytes already read are carried over, since the next read continues behind
                // them.
                std::memcpy(own, aWork, KHeadBytes);
                tag = own;
                capacity = wanted;
            }
        }
        int64_t have = KHeadBytes;
        const int64_t want = std::min(wanted, capacity);
        if (want > have) {
            const int32_t more = aSource.ReadAt(KHeadBytes, tag + KHeadBytes, int32_t(want - have));
            if (more > 0) have += more;  // a failed read keeps the first bytes
        }
        ReadV2Frames(tag, have, tagEnd, aTexts, aTags);
        SysFree(own);
        return 1;
    }
    const int32_t size = aSource.Size();
    uint8_t tail[KTailBytes];
    if (size < KTailBytes || aSource.ReadAt(size - KTailBytes, tail, KTailBytes) != KTailBytes) return 0;
    if (AsciiUpper(tail[0]) != 'T' || AsciiUpper(tail[1]) != 'A' || AsciiUpper(tail[2]) != 'G') return 1;
    V1Field(tail + 3, aTexts, aTags.iTitle);
    V1Field(tail + 33, aTexts, aTags.iArtist);
    V1Field(tail + 63, aTexts, aTags.iAlbum);
    // The last byte is the genre number; a value above KLastGenre leaves the genre empty.
    if (tail[127] <= KLastGenre) aTags.iGenre.CopyZ(aTexts.GenreName(tail[127]));
    // In ID3v1.1 a zero byte followed by a non-zero one at the end of the comment field marks a
    // track number. Without the zero, both bytes belong to the comment.
    if (tail[125] == 0 && tail[126] != 0) aTags.iTrack = tail[126];
    return 1;
}

// ---- the title's clean-up

// A leading two-digit number followed by one of the separators: its length
// with the separator, else 0.
size_t LeadingNumber(const std::vector<uint32_t>& aText, bool aLoose) {
    // Returns how many characters to remove. The strict form accepts only "05 - ", 5 characters;
    // the loose one also "05. ", 4 characters, and "05 ", 3 characters.
    if (aText.size() < 3 || !IsDigit(aText[0]) || !IsDigit(aText[1])) return 0;
    auto at = [&](size_t i) { return i < aText.size() ? aText[i] : 0u; };
    if (at(2) == ' ' && at(3) == '-' && at(4) == ' ') return 5;
    if (!aLoose) return 0;
    if (at(2) == '.' && at(3) == ' ') return 4;
    // Without punctuation the number must start with 0 or 1, so "07 Song" loses its number but "24
    // Hours" stays whole.
    if (at(2) == ' ' && (aText[0] == '0' || aText[0] == '1')) return 3;
    return 0;
}

void DropLeadingSpaces(std::vector<uint32_t>& aText) {
    size_t n = 0;
    while (n < aText.size() && IsAsciiSpace(aText[n])) ++n;
    aText.erase(aText.begin(), aText.begin() + std::ptrdiff_t(n));
}

// Both characters must already be known to be digits; LeadingNumber or the caller's own test sees
// to that.
int32_t TwoDigits(const std::vector<uint32_t>& aText, size_t aAt) {
    return int32_t(aText[aAt] - '0') * 10 + int32_t(aText[aAt + 1] - '0');
}

bool StartsWithCaseless(const std::vector<uint32_t>& aText, size_t aAt, const std::vector<uint32_t>& aPrefix) {
    if (aAt + aPrefix.size() > aText.size()) return false;
    for (size_t i = 0; i < aPrefix.size(); ++i)
        if (AsciiUpper(aText[aAt + i]) != AsciiUpper(aPrefix[i])) return false;
    return true;
}

bool IsArtistSeparator(uint32_t aCode) {
    return aCode == ' ' || aCode == ')' || aCode == '-' || aCode == '.' || aCode == '/' || aCode == ':' || aCode == ';';
}

// Works in a fixed order, as each step may uncover what the next one looks for. "07 Band - Song"
// without an artist first gives track 7 and "Band - Song", then artist "Band" and title "Song".
void CleanUpTitle(TSongTags& aTags) {
    std::vector<uint32_t> title = Chars(aTags.iTitle);
    const std::vector<uint32_t> artist = Chars(aTags.iArtist);
    auto takeTrack = [&](int32_t aNumber) {
        // A track number from the tag, or from an earlier step, is never replaced.
        if (aTags.iTrack == 0 && aNumber > 0) aTags.iTrack = aNumber;
    };
    // A leading track number.
    if (size_t n = LeadingNumber(title, true)) {
        takeTrack(TwoDigits(title, 0));
        title.erase(title.begin(), title.begin() + std::ptrdiff_t(n));
        DropLeadingSpaces(title);
    }
    // The artist's name in front of the song's.
    {
        const size_t start = !title.empty() && title[0] == '(' ? 1 : 0;
        // Names of three characters or fewer are not looked for. The size test also ensures that a
        // character follows the name, which the separator test then reads.
        if (artist.size() > 3 && artist.size() < title.size() - start && StartsWithCaseless(title, start, artist) &&
            IsArtistSeparator(title[start + artist.size()])) {
            size_t i = start + artist.size();
            while (i < title.size() && title[i] <= '0') {
                // Further artists are skipped up to the hyphen: with the artist "Band", "Band &
                // Guest - Song" becomes "Song".
                if (title[i] == '&') {
                    size_t hyphen = i;
                    while (hyphen < title.size() && title[hyphen] != '-') ++hyphen;
                    if (hyphen >= title.size()) break;
                    i = hyphen + 1;
                    continue;
                }
                ++i;
            }
            // If nothing but punctuation followed the name, i has reached the end and the title is
            // kept whole rather than emptied.
            if (i < title.size()) title.erase(title.begin() + std::ptrdiff_t(start), title.begin() + std::ptrdiff_t(i));
        }
    }
    // A track number that stood behind the artist.
    if (size_t n = LeadingNumber(title, false)) {
        takeTrack(TwoDigits(title, 0));
        title.erase(title.begin(), title.begin() + std::ptrdiff_t(n));
        DropLeadingSpaces(title);
    }
    // A hyphen may be left over from a removed number: "01. - Song" has become "- Song" by now.
    if (!title.empty() && title[0] == '-') {
        title.erase(title.begin());
        DropLeadingSpaces(title);
    }
    // " - 05 - " inside the title becomes " - ".
    for (size_t i = 5; i + 7 <= title.size(); ++i) {
        if (title[i - 1] == ' ' && title[i] == '-' && title[i + 1] == ' ' && IsDigit(title[i + 2]) &&
            IsDigit(title[i + 3]) && title[i + 4] == ' ' && title[i + 5] == '-' && title[i + 6] == ' ') {
            takeTrack(TwoDigits(title, i + 2));
            title.erase(title.begin() + std::ptrdiff_t(i + 2), title.begin() + std::ptrdiff_t(i + 6));
            break;
        }
    }
    // "Artist - Title" without an artist of its own.
    if (aTags.iArtist.Length() == 0) {
        size_t hyphens = 0, at = 0;
        for (size_t i = 0; i < title.size(); ++i)
            if (title[i] == '-') {
                ++hyphens;
                at = i;
            }
        // The hyphen must be the only one, have spaces on both sides and at least four characters
        // before the first space. "Band - Song" has it at index 5 and is split; a title with a
        // second hyphen stays whole.
        if (hyphens == 1 && at >= 5 && at + 1 < title.size() && title[at - 1] == ' ' && title[at + 1] == ' ') {
            SetChars(aTags.iArtist, title, 0, at - 1);
            CleanTagText(aTags.iArtist, false);
            title.erase(title.begin(), title.begin() + std::ptrdiff_t(at + 2));
            DropLeadingSpaces(title);
        }
    }
    if (title.size() >= 2 && title.front() == '(' && title.back() == ')') {
        title.pop_back();
        title.erase(title.begin());
    }
    // Only a to z are raised; any other first character stays as it is.
    if (!title.empty()) title[0] = AsciiUpper(title[0]);
    SetChars(aTags.iTitle, title);
    aTags.iTitle.TrimRight();
}

} // namespace

void TSongTags::Clear() {
    iTitle.SetLength(0);
    iArtist.SetLength(0);
    iAlbum.SetLength(0);
    iGenre.SetLength(0);
    iComposer.SetLength(0);
    iTrack = 0;
}

// Leaves the title empty when no tag supplies one; CompleteSongTags fills it from the file name.
int32_t ReadSongTags(RGameFile& aFile, MTagTexts& aTexts, TSongTags& aTags, uint8_t* aWork) {
    TFileSource source(aFile);
    return ReadTags(source, aTexts, aTags, aWork);
}

int32_t ReadSongTagsFromMemory(const uint8_t* aBytes, int32_t aSize, MTagTexts& aTexts, TSongTags& aTags) {
    TMemorySource source(aBytes, aSize);
    std::vector<uint8_t> work(KTagWorkBytes);
    return ReadTags(source, aTexts, aTags, work.data());
}

void CompleteSongTags(TSongTags& aTags, const Tdes& aFileName) {
    if (aTags.iTitle.Length() == 0) {
        std::vector<uint32_t> name = Chars(aFileName);
        const size_t n = name.size();
        // The last character is not checked, so ".mp3" and ".MP4" are both removed.
        if (n >= 4 && name[n - 4] == '.' && AsciiUpper(name[n - 3]) == 'M' && AsciiUpper(name[n - 2]) == 'P')
            name.resize(n - 4);
        SetChars(aTags.iTitle, name);
        // At most 63 bytes of the name.
        while (aTags.iTitle.ByteLength() > KTextLimit) aTags.iTitle.SetLength(aTags.iTitle.Length() - 1);
        CleanTagText(aTags.iTitle, false);
    }
    // Runs for titles from a tag as well, not only for those made from the file name.
    CleanUpTitle(aTags);
}

// The low five bits come from the length, the upper three from the low three bits of all
// characters: "ab" gives 2 ^ 0x20 ^ 0x40 = 0x62. Neither the order of the characters nor the case
// of ASCII letters changes it, so equal hashes do not prove equal names.
uint8_t FileNameHash(const Tdes& aName) {
    const int32_t n = aName.Length();
    uint32_t hash = uint32_t(n);
    for (int32_t i = 0; i < n; ++i) hash ^= aName.CharAt(i) << 5;
    return uint8_t(hash);
}

// Turns tabs into spaces, drops other control codes and trims spaces at both ends. Unless
// aKeepUnderscores is set, it also turns underscores into spaces and reduces runs of spaces to
// one.
void CleanTagText(Tdes& aText, bool aKeepUnderscores) {
    const std::vector<uint32_t> in = Chars(aText);
    std::vector<uint32_t> out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        uint32_t c = in[i];
        if (c == '\t') c = ' ';
        if (c < 32) continue;
        if (!aKeepUnderscores) {
            if (c == '_') c = ' ';
            // A slash between spaces becomes a hyphen, so "A / B" gives "A - B", the form the
            // title's clean-up looks for. The next character is still unconverted, hence the test
            // for "_" as well.
            if (c == '/' && !out.empty() && out.back() == ' ' && i + 1 < in.size() && (in[i + 1] == ' ' || in[i + 1] == '_'))
                c = '-';
            if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        }
        if (c == ' ' && out.empty()) continue;
        out.push_back(c);
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    SetChars(aText, out);
}

// Turns a genre text such as "(17)Live" into the name of genre 17 followed by "Live". aOut is
// emptied before aRaw is read, so the two must be different texts.
void GenreText(const Tdes& aRaw, MTagTexts& aTexts, Tdes& aOut) {
    aOut.SetLength(0);
    const std::vector<uint32_t> raw = Chars(aRaw);
    if (raw.empty() || raw[0] != '(') {
        SetChars(aOut, raw);
        while (aOut.ByteLength() > KPlainGenreLimit) aOut.SetLength(aOut.Length() - 1);
        return;
    }
    size_t i = 1;
    int32_t number = -1;
    // Stops once the number has reached 1000, so it cannot overflow; such a value is no genre
    // number anyway.
    while (i < raw.size() && IsDigit(raw[i]) && number < 1000) {
        number = (number < 0 ? 0 : number * 10) + int32_t(raw[i] - '0');
        ++i;
    }
    if (number < 0 || number > KLastGenre) {
        // Not a genre number: the text after the first ")".
        size_t close = 0;
        while (close < raw.size() && raw[close] != ')') ++close;
        // "(130)Polka" gives "Polka"; without a closing bracket the genre stays empty.
        if (close < raw.size()) SetChars(aOut, raw, close + 1);
        CleanTagText(aOut, false);
        return;
    }
    while (i < raw.size() && (raw[i] == ')' || raw[i] == ' ')) ++i;
    Tbuf<512> rest;
    SetChars(rest, raw, i);
    CleanTagText(rest, false);
    aOut.CopyZ(aTexts.GenreName(number));
    if (rest.Length() == 0) return;
    // If the text behind the number only repeats the genre's name, in whatever ASCII case, it is
    // not added a second time.
    Tbuf<512> folded(rest), name(aOut);
    if (folded.Length() == name.Length()) {
        bool same = true;
        for (int32_t k = 0; k < name.Length() && same; ++k) same = AsciiUpper(folded.CharAt(k)) == AsciiUpper(name.CharAt(k));
        if (same) return;
    }
    aOut.AppendChar(' ');
    aOut.Append(rest);
    if (aOut.Length() > KGenreTextLimit) aOut.SetLength(KGenreTextLimit);
    // The cut may fall right behind a space, which would otherwise stay at the end.
    aOut.TrimRight();
}
