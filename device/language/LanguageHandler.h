// The language string tables: every text of the user interface, addressed by
// its string number.
//
// A language image (as held in a resource-pack item) is: byte 0 the format
// version (2), byte 1 unused, bytes 2-3 the string count n (big-endian), then
// n NUL-terminated 8-bit texts (a text may be two-byte text, ">>..."); text i
// is string number i.
//
// The handler holds the main table of the selected language, up to four extra
// tables from optional packs, and a pool of strings added at run time whose
// numbers start at 14815. Every lookup that misses gives the empty text.
#pragma once
#include <cstdint>

#include "foundation/text/StringPool.h"

constexpr int32_t KLanguageImageVersion = 2;

class TLanguageHandlerInterface {
public:
    virtual ~TLanguageHandlerInterface() = default;
    // aSource is the pack the image came from (not used by the main table).
    virtual int32_t Load(const void* aSource, const uint8_t* aImage, int32_t aSize) = 0;
    virtual const char* String(int32_t aId) = 0;
};

// Parses an image of aSize bytes into a table of text pointers and a buffer
// holding a copy of the texts; returns the string count.
// - First byte not 2 (or fewer than 4 bytes, or fewer than n texts before the
//   end of the image): 0, and the previous table, buffer and count stay.
// - Otherwise the previous table and buffer are freed first; a count of 0 or
//   an allocation failure then leaves them null and the count 0.
int32_t LoadLanguageStrings(const uint8_t* aImage, int32_t aSize, char**& aTable, char*& aBuffer,
                            int32_t& aCount);

class TLanguageHandler : public TLanguageHandlerInterface {
public:
    TLanguageHandler();
    ~TLanguageHandler() override;
    TLanguageHandler(const TLanguageHandler&) = delete;
    TLanguageHandler& operator=(const TLanguageHandler&) = delete;

    // The main table; sets the loaded flag whatever the result.
    int32_t Load(const void* aSource, const uint8_t* aImage, int32_t aSize) override;
    // "" for a negative id; the pool's text for a pooled id; else the main
    // table's text, "" beyond its count or while nothing is loaded.
    const char* String(int32_t aId) override;

    // Extra tables 0 to 3: remember the source, parse the image, return the count.
    int32_t LoadExtra0(const void* aSource, const uint8_t* aImage, int32_t aSize);
    int32_t LoadExtra1(const void* aSource, const uint8_t* aImage, int32_t aSize);
    int32_t LoadExtra2(const void* aSource, const uint8_t* aImage, int32_t aSize);
    int32_t LoadExtra3(const void* aSource, const uint8_t* aImage, int32_t aSize);
    // "" for an index out of the table's range or a table not loaded. Extra
    // table 2 holds the Focus resource pack's texts of the language.
    const char* ExtraString0(int32_t aIndex) const { return ExtraString(0, aIndex); }
    const char* ExtraString1(int32_t aIndex) const { return ExtraString(1, aIndex); }
    const char* ExtraString2(int32_t aIndex) const { return ExtraString(2, aIndex); }
    const char* ExtraString3(int32_t aIndex) const { return ExtraString(3, aIndex); }
    // The TMC event phrase of an event code: the traffic pack's language
    // item (extra table 0) holds one phrase per event code, at the code's
    // number; "" for a code without a phrase or while the table is missing.
    const char* TmcEventPhrase(int32_t aCode) const { return ExtraString(0, aCode); }

    // The first string number from 0 to 4814 whose main-table text equals
    // aText ignoring letter case, else -1.
    int32_t FindStringIndex(const char* aText) const;
    // The name of the string that FindStringIndex finds, or null.
    const char* FindStringName(const char* aText) const;

    CStringPool& StringPool() { return iPool; }
    int32_t IsLoaded() const { return iLoaded; }
    int32_t Count() const { return iMainCount; }
    int32_t ExtraCount(int32_t aTable) const;
    const void* ExtraSource(int32_t aTable) const;

private:
    int32_t LoadExtra(int32_t aTable, const void* aSource, const uint8_t* aImage, int32_t aSize);
    const char* ExtraString(int32_t aTable, int32_t aIndex) const;
    // FindStringIndex's search of the table, without the memo.
    int32_t SearchText(const char* aText) const;

    int32_t iLoaded = 0;
    char* iMainBuffer = nullptr;
    char** iMainTable = nullptr;
    char** iExtraTables[4] = {};
    char* iExtraBuffers[4] = {};
    int32_t iExtraCounts[4] = {};
    CStringPool iPool{0};  // base 0 gives the first pooled number, 14815
    const void* iExtraSources[4] = {};
    int32_t iMainCount = 0;  // what String may index
    // FindStringIndex's answers by text, for the main table as loaded (made
    // at the first lookup; kept out of this header, which many files read).
    struct TFoundTexts;
    mutable TFoundTexts* iFound = nullptr;
};
