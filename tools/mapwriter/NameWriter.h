// Writes "cname.dat": the name index (one correction a name over per-group
// base and slope) and the name and name-group records.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/mapwriter/BitBuffer.h"
#include "tools/mapwriter/HuffmanWriter.h"

namespace mapwriter {

struct TNameDesc {
    std::string iText;        // the stored text (after the shared prefix)
    uint32_t iPrefix = 0;     // m: characters taken from name (number - iDistance)
    uint32_t iDistance = 0;   // d
    std::string iLanguage = "ENG";
    // A group instead of a plain name: members (name number, language).
    std::vector<std::pair<uint32_t, std::string>> iMembers;
};

struct TNameCodes {
    int32_t iVersion = 780;
    int32_t iNameIdBits = 16;
    int32_t iGroupShift = 2;
    const THuffmanCode* iText = nullptr;
    const THuffmanCode* iReference = nullptr;
    const THuffmanCode* iDistance = nullptr;
    const THuffmanCode* iLanguage = nullptr;
    const THuffmanCode* iGroupCount = nullptr;
};

struct TNameSymbols {
    std::vector<uint32_t> iText, iReference, iDistance, iLanguage, iGroupCount;
};

struct TNameFile {
    TBytes iBytes;
    int32_t iIndexBits = 0;
    uint32_t iDataStart = 0;                  // byte of the first record
    std::vector<uint32_t> iGroupBase, iGroupSlope;
};

// The language code as the reader's table holds it (from version 730 one
// value of three 5-bit letters).
uint32_t LanguageCodeValue(const std::string& aCode);
void CollectNameSymbols(const std::vector<TNameDesc>& aNames, const TNameCodes& aCodes, TNameSymbols& aOut);
// Plain names must come before groups.
TNameFile WriteNameFile(const std::vector<TNameDesc>& aNames, const TNameCodes& aCodes);

} // namespace mapwriter
