// Pieces that join the low-level writers' output into the files of a map
// folder. The map builder uses them; so do tests that write unusual maps by
// hand.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/mapwriter/BitBuffer.h"
#include "tools/mapwriter/HuffmanWriter.h"
#include "tools/mapwriter/MapInfoWriter.h"
#include "tools/mapwriter/NameWriter.h"
#include "tools/mapwriter/NodeWriter.h"
#include "tools/mapwriter/PhonemeWriter.h"
#include "tools/mapwriter/RoadNumberWriter.h"

namespace mapwriter {

// A code for the symbols as listed (repeats count); a lone symbol gets a
// partner and no symbols give a two-leaf table, as the readers require.
THuffmanCode CodeForSymbols(const std::vector<uint32_t>& aSymbols);
// The same from the symbols' counts.
THuffmanCode CodeForCounts(std::map<uint32_t, uint64_t> aCounts);

// The five codes of a name or phoneme file, made from the symbols its
// records use; Use points a writer's code set at them (they must outlive it).
struct TTextCodes {
    THuffmanCode iText, iReference, iDistance, iLanguage, iGroupCount;
    void Use(TNameCodes& aCodes) const;
    void Use(TPhonemeCodes& aCodes) const;
};
TTextCodes CodesForSymbols(const TNameSymbols& aSymbols);
TTextCodes CodesForSymbols(const TPhonemeSymbols& aSymbols);

// The B + 1 node-block records of the map information (version 710 and
// above): each record's first word is the step from the previous block's
// line-data start, the rest as the node writer made it (records are longer
// by the region index on maps with regions).
TBytes NodeBlockRecords(const TNodeFiles& aFiles);

// "cname.dat": the name index, the road-number index, 16 spare bytes, the
// name records, the road-number texts and 64 spare bytes at the end.
struct TNameData {
    TBytes iFile;
    int32_t iRoadNumberIndexStart = 0;  // road-number word 6 (also ends the name index)
    int32_t iNameDataStart = 0;         // NameDataStart
    int32_t iRoadNumberTexts = 0;       // road-number word 5: texts from NameDataStart
    int32_t iRoadNumberIndexBits = 0;   // road-number word 4 (0 without road numbers)
    // The name groups of the map information: a reader counts the names as
    // whole index entries in whole bytes, and every name it counts needs its
    // group.
    std::vector<std::pair<int32_t, int32_t>> iNameGroups;
};
TNameData AssembleNameData(const TNameFile& aNames, size_t aNameCount, int32_t aGroupShift,
                           const TRoadNumberTable& aNumbers, size_t aNumberCount);

// The names (the first aPlainCount plain) and the road numbers written as
// "cname.dat". aDesc gets what the map information says of them: the name
// index width and group shift, the name groups, where the name data starts,
// the plain-name count, the road-number words and the five name and
// road-number code tables. aCodes gives the version and the widths.
TBytes WriteNameData(TMapInfoDesc& aDesc, const std::vector<TNameDesc>& aNames, int32_t aPlainCount,
                     const std::vector<std::string>& aRoadNumbers, TNameCodes aCodes, int32_t aRoadNumberIdBits);

// A phoneme file over the records, with codes made from the symbols they
// use; aNameMap[n] is the phoneme number of name n (-1 none).
TBytes AssemblePhonemeFile(const std::vector<TPhonemeDesc>& aRecords, int32_t aPlainCount,
                           const std::vector<int32_t>& aNameMap, const std::vector<std::string>& aHeaderTexts,
                           TPhonemeCodes aCodes = {});

} // namespace mapwriter
