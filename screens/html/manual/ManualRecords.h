// TManualReader: the device's user manual, one "MNL2" file per language:
// a list of entries, each an HTML page with a title, a keyword text and a
// name other entries link to it by. Sections of a text may hold only on
// some units ("<supp name ...>...</supp>", a device feature by its name,
// "~" for the reverse); those that fail are blanked when the file is
// loaded. Word searches score the entries one per step and list them best
// first. docs/formats/manual-file.md gives the file byte by byte.
//
// The file comes from outside: every record walk and every search is kept
// inside the loaded data, and a file whose records overrun it is refused.
//
// TManualSearch is the help menu's part of it: the manual loaded, the words
// asked for, the search started and its results screen (gadget 14) opened
// with the reader, again while the user asks for a new search.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "ui/generic/InputScreen.h"

class CAnyGadget;
class CPNDFeatures;
class CResourceHandler;

// One entry's record in the loaded text: a 16-byte head (the text length,
// the keyword, body and searched offsets, 32-bit little-endian), then the
// text: title, keywords, body (each ending in a zero byte) and, at the
// searched length, the entry's name.
class TManualEntry {
public:
    static constexpr int32_t KHeadSize = 16;
    explicit TManualEntry(const uint8_t* aRecord = nullptr) : iRecord(aRecord) {}
    bool IsNull() const { return iRecord == nullptr; }
    const uint8_t* Record() const { return iRecord; }
    int32_t TextLength() const { return Word(0); }
    int32_t KeywordOffset() const { return Word(4); }
    int32_t BodyOffset() const { return Word(8); }
    int32_t SearchedLength() const { return Word(12); }
    const char* Text() const { return reinterpret_cast<const char*>(iRecord + KHeadSize); }
    const char* Title() const { return Text(); }
    const char* Keywords() const { return Text() + KeywordOffset(); }
    const char* Body() const { return Text() + BodyOffset(); }
    const char* Name() const { return Text() + SearchedLength(); }
    bool operator==(const TManualEntry& aOther) const { return iRecord == aOther.iRecord; }

private:
    int32_t Word(int32_t aAt) const {
        return int32_t(uint32_t(iRecord[aAt]) | uint32_t(iRecord[aAt + 1]) << 8 | uint32_t(iRecord[aAt + 2]) << 16 |
                       uint32_t(iRecord[aAt + 3]) << 24);
    }
    const uint8_t* iRecord;
};

struct TManualMatch {
    TManualEntry iEntry;
    int32_t iScore = 0;
};

// Higher score first; equal scores keep file order: < 0, 0 or > 0.
int32_t CompareManualMatches(const TManualMatch& aA, const TManualMatch& aB);

class TManualReader {
public:
    static constexpr int32_t KHeaderSize = 16;
    static constexpr int32_t KMaxEntries = 4095;
    static constexpr int32_t KQuerySize = 64;
    static constexpr int32_t KMaxWords = 10;
    static constexpr int32_t KHighlightReserve = 1024;
    // The reader's outcome, written by the search results screen.
    static constexpr int32_t KOutcomeNewSearch = -1;
    static constexpr int32_t KOutcomeClosed = -2;
    enum : int32_t { KOk = 0, KBadFile = -1, KNoMemory = -2 };

    TManualReader() = default;
    ~TManualReader() { Close(); }
    TManualReader(const TManualReader&) = delete;
    TManualReader& operator=(const TManualReader&) = delete;

    // 0; -1 (missing, shorter than 32 bytes, unreadable, packed without a
    // resource handler, a bad header or records that overrun the data); -2
    // out of memory. On failure nothing is held.
    int32_t Load(const Tdes& aPath, CResourceHandler* aResourceHandler, CPNDFeatures* aFeatures,
                 int32_t aNorthAmerica);
    // Takes aText (new[] with three zero bytes after aLength) and checks it:
    // 0, -1 or -2; on failure the text is freed.
    int32_t Parse(uint8_t* aText, int32_t aLength);
    // The bytes of a manual file (new[], three zero bytes after aLength),
    // the packed form unpacked when aUnpack is set (else refused): 0, -1
    // or -2, as Load.
    static int32_t ReadFile(const Tdes& aPath, bool aUnpack, uint8_t*& aText, int32_t& aLength);
    // The features and the North-America value the sections' conditions
    // read (Load sets them first).
    void SetConditions(CPNDFeatures* aFeatures, int32_t aNorthAmerica) {
        iFeatures = aFeatures;
        iNorthAmerica = aNorthAmerica;
    }
    // The stored value of the feature the name names (0 when none does).
    int32_t IsConditionTrue(const char* aName) const;

    void StartSearch(const Tdes& aQuery);
    // 0 when one entry was scored, -1 when every entry was (the results
    // are then sorted and the search is over).
    int32_t SearchStep();
    int32_t IsSearching() const { return iSearching; }
    int32_t ResultCount() const { return iResultCount; }
    const TManualMatch& Result(int32_t aIndex) const { return iResults[aIndex]; }
    int32_t WordCount() const { return iWordCount; }
    const char* Word(int32_t aIndex) const { return iWords[aIndex]; }

    int32_t EntryCount() const { return iEntryCount; }
    // Entry aIndex in file order; a null entry outside 0..count-1.
    TManualEntry EntryAt(int32_t aIndex) const;
    // The first entry whose name equals aName ignoring case, and its number.
    TManualEntry FindEntry(const Tdes& aName, int32_t& aIndex) const;
    // Wraps every occurrence of the query words outside tags in aText
    // (which has room to grow in its buffer) in aOpen and aClose.
    void HighlightWords(Tdes& aText, const char* aOpen, const char* aClose) const;

    void Reset();  // the results and the search state
    void Close();  // and the text

    const uint8_t* Text() const { return iText; }
    int32_t TextLength() const { return iLength; }
    int32_t HasText() const { return iText ? 1 : 0; }

    int32_t iOutcome = 0;  // -1 a new search, -2 closed, else the result opened last

private:
    int32_t CheckRecords() const;
    void BlankSections();
    int32_t IsSectionShown(const uint8_t* aName, const uint8_t* aEnd) const;
    int32_t ScoreEntry(const TManualEntry& aEntry) const;

    int32_t iSearching = 0;
    int32_t iResultCount = 0;
    TManualMatch* iResults = nullptr;
    uint8_t* iText = nullptr;
    int32_t iLength = 0;
    int32_t iEntryCount = 0;
    int32_t iNorthAmerica = 0;
    int32_t iWordCount = 0;
    const char* iWords[KMaxWords] = {};
    char iQuery[KQuerySize] = {};
    int32_t iEntriesLeft = 0;
    int32_t iCurrent = 0;  // offset of the record scored next
    int32_t iCurrentIndex = 0;
    CPNDFeatures* iFeatures = nullptr;
};

class TManualSearch {
public:
    static constexpr int32_t KGadgetResults = 14;
    static constexpr int32_t KGadgetInput = 35;
    static constexpr int32_t KDirectoryManual = 21;
    enum : int32_t { KTextNoMemory = 118, KTextNoManual = 4606, KTextFindInManual = 4612 };

    // Loads the manual at aPath and asks for the words (the input opened by
    // aOpener with result code aCode): 1, or 0 when the manual could not
    // be loaded (a flash message says why).
    int32_t Begin(CAnyGadget& aOpener, const Tdes& aPath, int32_t aNorthAmerica, int32_t aCode);
    // The child result of the input (aCode) or of the results screen (aCode
    // + 1): 1 when it was one of the search's.
    int32_t ChildResult(CAnyGadget& aOpener, int32_t aCode);
    TManualReader& Reader() { return iReader; }

private:
    void AskForWords(CAnyGadget& aOpener);

    TManualReader iReader;
    TParamsGenericInputGadget iInput;
    int32_t iCode = 0;
    int32_t iActive = 0;
};
