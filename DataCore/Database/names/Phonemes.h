// The phoneme file ("cphoneme.dat" or "cphonmlh.dat"): spoken forms of the
// map's names, coded like the names (shared prefixes, language codes,
// groups), with 31 header texts that the codes 1-31 of a phoneme text stand
// for.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

class CGameFileCache;
struct THuffmanTable;

constexpr int32_t KPhonemeHeaderTexts = 31;
constexpr int32_t KPhonemeSameLanguage = 0x8;  // GetNamePhonemes flags
constexpr int32_t KPhonemeIdGiven = 0x100;

class CPhonemeFile {
public:
    enum { ETextTable, EReferenceTable, EDistanceTable, ELanguageTable, EGroupCountTable, ETableCount };

    CPhonemeFile() = default;
    ~CPhonemeFile() { Close(); }
    CPhonemeFile(const CPhonemeFile&) = delete;
    CPhonemeFile& operator=(const CPhonemeFile&) = delete;

    // 0; -20 for a wrong magic; -4 when memory runs out; -9000 otherwise
    // (nothing stays open then). aFile: the attached cache of the file.
    int32_t Open(CGameFileCache* aFile, int32_t aVersion, bool aTwoByteTexts);
    void Close();
    bool IsOpen() const { return iOpen; }

    // The phoneme number of a plain name: 0, -1 when it has none.
    int32_t GetNamePhonemeId(int32_t aNameId, int32_t* aOut);
    // The raw phoneme text (codes 1-31 unexpanded) and its language. A group
    // takes the member whose language ranks best for the display locale
    // aLocale (MapLanguagePreference), the first member on ties. 0, -5 when
    // not open, -9000.
    int32_t ReadPhonemeText(int32_t aPhonemeId, Tdes& aOut, int32_t* aLanguage, int32_t aLocale = -1);
    // The expanded text of a plain name's phonemes: 0, -1 when it has none,
    // -9000. Flags: KPhonemeIdGiven, KPhonemeSameLanguage (an empty text when
    // the phonemes are not in the map language of aLocale).
    int32_t GetNamePhonemes(int32_t aNameId, Tdes& aOut, int32_t aFlags = 0, int32_t aLocale = -1);

    int32_t Decodes() const { return iDecodes; }  // records decoded, the cached one not counted

    int32_t iIndexStart = 0, iDataStart = 0, iMapStart = 0;
    int32_t iPlainCount = 0, iCount = 0;
    int32_t iIdBits = 0, iIndexBits = 0, iGroupShift = 0, iGroupCount = 0;
    Tbuf<64> iTexts[KPhonemeHeaderTexts];

private:
    int64_t RecordBitOffset(int32_t aId);
    bool Window(int64_t aBitOffset, int32_t aBytes, struct TBitReader& aReader);
    int32_t ReadLanguage(struct TBitReader& aReader);

    CGameFileCache* iFile = nullptr;
    int32_t iVersion = 0;
    bool iTwoByte = false;
    bool iOpen = false;
    uint32_t* iGroupBase = nullptr;
    uint32_t* iGroupSlope = nullptr;
    THuffmanTable* iTables[ETableCount] = {};
    // The last decoded record.
    int32_t iCachedId = -1;
    int32_t iCachedLanguage = 0;
    Tbuf<512> iCachedText;
    int32_t iDecodes = 0;
};
