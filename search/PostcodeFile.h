// A postcode file (well-known files 36 "great_britain.postal", 37
// "nederland.postal" and 38 "singapore.postal"; docs/formats/postcode-files.md):
// a country's full postcodes in sorted order, each with its point. Entries
// are read one at a time from the file; nothing is loaded whole.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/files/GameFile.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"

class CMemBlockPool;
class CGameFileCache;

constexpr int32_t KPostcodeMaxLength = 15;
// Header flag: the file is cut to its first B entries (a part of a
// country, or a file made for a demonstration).
constexpr uint32_t KPostcodeFileCut = 0x1;

class CPostcodeFile {
public:
    static constexpr int32_t KMinSearchLength = 3;

    CPostcodeFile() = default;
    ~CPostcodeFile() { Close(); }
    CPostcodeFile(const CPostcodeFile&) = delete;
    CPostcodeFile& operator=(const CPostcodeFile&) = delete;

    // 0, -1 when the file cannot be opened, -9000 when its header lacks the
    // format's mark or does not fit the file. The block-memory provider and
    // the file cache are accepted for the callers' sake: entries are read
    // straight from the file.
    int32_t Open(const Tdes& aPath, CMemBlockPool* aPool = nullptr, CGameFileCache* aCache = nullptr);
    void Close();
    bool IsOpen() const { return iOpen; }

    // The entries the screens list: all of the file (or its first B when it
    // says it is cut), within the part SelectPart chose.
    int32_t EntryCount() const { return iPartCount; }
    // Entry aIndex of the part: its postcode (empty out of range or when the
    // entry cannot be read) and its point.
    const Tdes& ReadEntry(int32_t aIndex, TPoint* aPoint);
    // The typed text the screens search with.
    void SetSearchPrefix(const Tdes& aText);
    const Tdes& SearchPrefix() const { return iPrefix; }
    // Restricts the entries to those whose codes begin with aPostcode
    // (ignoring case and blanks); an empty text selects every entry. The
    // number of entries selected.
    int32_t SelectPart(const Tdes& aPostcode);
    // The first entry of the part not below aText (ignoring case and
    // blanks), EntryCount() when none.
    int32_t FindFirst(const Tdes& aText);
    int32_t MinSearchLength() const { return iOpen ? KMinSearchLength : 0; }
    // Lengths of the typed text up to which the keyboard offers digits only
    // (4 for the Dutch file: four digits, then letters) or letters only (1 for
    // the British file), from the file's name; 0 otherwise.
    int32_t FirstKeyboardLength() const { return iKeyboard[0]; }
    int32_t SecondKeyboardLength() const { return iKeyboard[1]; }

private:
    // The code of file entry aEntry compared as the search compares it
    // (upper case, no blanks); false when it cannot be read.
    bool CodeKey(int32_t aEntry, std::string& aOut, TPoint* aPoint = nullptr);

    RGameFile iFile;
    bool iOpen = false;
    int32_t iCount = 0;        // entries listed (A, or B for a cut file)
    int32_t iPartFirst = 0, iPartCount = 0;
    int32_t iEntriesAt = 0, iTextsAt = 0, iTextBytes = 0;
    int32_t iKeyboard[2] = {0, 0};
    Tbuf<64> iPrefix;
    Tbuf<32> iEntry;
};

// The key a postcode is sorted and searched by: upper case, without blanks.
std::string PostcodeKey(const std::string& aCode);
