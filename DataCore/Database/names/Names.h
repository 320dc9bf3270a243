// Street and place names of "cname.dat": the name index, plain name records
// with their shared-prefix coding and language code, and name groups (one
// name in several languages).
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

class CGameFileCache;
struct THuffmanTable;
struct TPhraseTable;
template <class T> class CSimpleArray;

constexpr int32_t KFirstCorrectionName = 0x40000000;
constexpr int32_t KMaxGroupMembers = 64;

struct TNameID {
    int32_t iName = -1;
    int32_t iLanguage = 0;
};

// The texts of names that map corrections created (numbers from
// KFirstCorrectionName on). The correction store provides them; a map
// without one has no such names.
class MCorrectionNames {
public:
    virtual ~MCorrectionNames() = default;
    // 1 with the text and its map language index; 0 when the name is unknown.
    virtual int32_t GetNameText(int32_t aNameId, Tdes& aOut, int32_t* aLanguage) = 0;
    // The city numbers recorded for the name: their count, -1 when none,
    // -9000 on failure.
    virtual int32_t GetNameCities(int32_t aNameId, CSimpleArray<int32_t>& aOut) = 0;
};

struct TNameFileInfo {
    int32_t iVersion = 0;
    int32_t iNameIndexBits = 0;
    int32_t iNameGroupShift = 0;
    const uint32_t* iNameGroupBase = nullptr;
    const uint32_t* iNameGroupSlope = nullptr;
    int32_t iNameGroupCount = 0;
    uint32_t iNameDataStart = 0;
    int32_t iPlainNameCount = 0;
    int32_t iNameCount = 0;       // plain names and groups
    int32_t iNameIdBits = 0;
    bool iTwoByteTexts = false;   // feature bit 0x100000
    const THuffmanTable* iNameTextTable = nullptr;
    const THuffmanTable* iNameReferenceTable = nullptr;
    const THuffmanTable* iNameDistanceTable = nullptr;
    const THuffmanTable* iLanguageTable = nullptr;
    const THuffmanTable* iNameGroupCountTable = nullptr;
    TPhraseTable* iPhrases = nullptr;
};

class CNameReader {
public:
    // 0, or -9000 for values that cannot describe a name file.
    int32_t Init(CGameFileCache* aNameFile, const TNameFileInfo& aInfo);

    int64_t GetNameBitOffset(int32_t aNameId);
    bool IsNameGroup(int32_t aNameId) const {
        return aNameId >= iInfo.iPlainNameCount && aNameId < KFirstCorrectionName;
    }
    // The raw text (codes 1-31 unexpanded) and its language index; a group is
    // resolved for aWantedLanguage first, a correction name is asked of the
    // correction store. 0, or -9000.
    int32_t ReadNameText(int32_t aNameId, Tdes& aOut, int32_t* aLanguage, int32_t aWantedLanguage = -1);
    // The members of a group: their count, -6 when the number is not a group,
    // -9000 when the record cannot be read.
    int32_t ListNameGroup(int32_t aGroupId, TNameID* aOut, int32_t aCapacity);
    // The member in the wanted language, else a Latin-script transliteration
    // of the first member's country, else the first member; -9000 on failure.
    int32_t ResolveNameGroup(int32_t aGroupId, int32_t aWantedLanguage);

    void SetCorrectionNames(MCorrectionNames* aNames) { iCorrections = aNames; }
    void ClearCache() { iCachedId = -1; }
    int32_t Decodes() const { return iDecodes; }

private:
    bool Window(int64_t aBitOffset, int32_t aBytes, struct TBitReader& aReader);
    int32_t ReadLanguage(struct TBitReader& aReader);
    int32_t JoinStoredBytes(int32_t aNameId, uint32_t aReference, uint32_t aDistance, struct TBitReader& aOwnText,
                            Tdes& aText);

    CGameFileCache* iFile = nullptr;
    MCorrectionNames* iCorrections = nullptr;
    TNameFileInfo iInfo;
    int32_t iCachedId = -1;
    int32_t iCachedLanguage = 0;
    Tbuf<512> iCachedText;
    int32_t iDecodes = 0;
};
