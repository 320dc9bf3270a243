// Writes a phoneme file: header, group tables, 31 header texts, five code
// tables, then the index, the records and the name-to-phoneme map.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/mapwriter/BitBuffer.h"
#include "tools/mapwriter/HuffmanWriter.h"

namespace mapwriter {

struct TPhonemeDesc {
    std::string iText;        // stored text (codes 1-31 stand for header texts)
    uint32_t iPrefix = 0;
    uint32_t iDistance = 0;
    std::string iLanguage = "ENG";
    std::vector<std::pair<uint32_t, std::string>> iMembers;  // a group
};

struct TPhonemeCodes {
    int32_t iVersion = 780;
    int32_t iIdBits = 12;
    int32_t iGroupShift = 3;
    bool iNegativePlainCount = false;  // store -1 for the plain count
    // Maps with two-byte texts: a header text is given as UTF-16LE bytes, or
    // already in the two-byte form (starting with ">>").
    bool iTwoByteTexts = false;
    const THuffmanCode* iText = nullptr;
    const THuffmanCode* iReference = nullptr;
    const THuffmanCode* iDistance = nullptr;
    const THuffmanCode* iLanguage = nullptr;
    const THuffmanCode* iGroupCount = nullptr;
};

struct TPhonemeSymbols {
    std::vector<uint32_t> iText, iReference, iDistance, iLanguage, iGroupCount;
};

void CollectPhonemeSymbols(const std::vector<TPhonemeDesc>& aRecords, const TPhonemeCodes& aCodes,
                           TPhonemeSymbols& aOut);
// aNameMap[n]: the phoneme number of name n, -1 none. Plain records first.
TBytes WritePhonemeFile(const std::vector<TPhonemeDesc>& aRecords, int32_t aPlainCount,
                        const std::vector<int32_t>& aNameMap, const std::vector<std::string>& aHeaderTexts,
                        const TPhonemeCodes& aCodes);

} // namespace mapwriter
