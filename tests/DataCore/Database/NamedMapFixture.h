// A complete map folder written by the map writer: the map information
// describing a written road network (RoadNetworkFixture.h), "cname.dat" with
// the given names and road numbers, the map texts, and optional phoneme files.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "DataCore/Database/MapTables.h"
#include "DataCore/Database/Nodes.h"
#include "foundation/text/Tdes.h"
#include "tests/DataCore/Database/MapInfoFixture.h"
#include "tests/DataCore/Database/NetworkMapFixture.h"
#include "tests/DataCore/Database/RoadNetworkFixture.h"
#include "tools/mapwriter/NameWriter.h"
#include "tools/mapwriter/PhonemeWriter.h"
#include "tools/mapwriter/RoadNumberWriter.h"

namespace test {

// A code over the symbols a writer will use (at least two leaves).
inline mapwriter::THuffmanCode CodeFor(const std::vector<uint32_t>& aSymbols) {
    std::map<uint32_t, uint64_t> counts;
    for (uint32_t s : aSymbols) ++counts[s];
    if (counts.empty()) counts[0] = 1;
    if (counts.size() == 1) counts[counts.begin()->first + 1] = 1;
    return mapwriter::THuffmanCode::FromCounts(counts);
}

// A text as the name records store it: Latin-1 characters as themselves,
// anything else as the two-byte form (">>" and the stored code of every
// character).
inline std::string StoredNameText(const std::u32string& aText) {
    bool latin1 = true;
    for (char32_t c : aText) latin1 = latin1 && c < 256;
    std::string out = latin1 ? "" : ">>";
    for (char32_t c : aText) {
        if (latin1) {
            out.push_back(char(c));
            continue;
        }
        const uint16_t code = EncodeWideChar(c);
        out.push_back(char(code & 0xFF));
        out.push_back(char(code >> 8));
    }
    return out;
}

struct TNamedMapDesc {
    std::vector<mapwriter::TNameDesc> iNames;  // plain names first, then groups
    std::vector<std::string> iRoadNumbers = {"A1"};
    std::vector<std::string> iMapTexts;        // map texts 1, 2, ... (Latin-1)
    std::string iCountry = "MCO";              // code of the one country section
    std::vector<mapwriter::TCountryEntry> iCountries;  // when given, instead of that section
    int32_t iMapRect[4] = {740000, 4372000, 744000, 4376000};
    uint32_t iFeatures = 0;                    // added to the feature word
    int32_t iNodeCount = -1;                   // -1: the network's
};

// Writes the map information, the node, line and name files of aNet and aDesc.
inline void WriteNamedMap(TMapFolder& aFolder, const TRoadNetwork& aNet, const TNamedMapDesc& aDesc) {
    const mapwriter::TLineCodes lineCodes;
    mapwriter::TMapInfoDesc desc = NetworkMapInfo(aNet);
    desc.iFeatures |= 0x100 | aDesc.iFeatures;
    for (int32_t i = 0; i < 4; ++i) {
        desc.iTables.iMapRect[i] = aDesc.iMapRect[i];
        desc.iTables.iIndexHeader[14 + i] = aDesc.iMapRect[i];
    }
    desc.iNodeCount = aDesc.iNodeCount >= 0 ? aDesc.iNodeCount : int32_t(aNet.iDesc.iNodes.size());
    desc.iTables.iCountries[0].iCode = aDesc.iCountry;
    if (!aDesc.iCountries.empty()) desc.iTables.iCountries = aDesc.iCountries;
    // With two-byte map texts every map text is stored as UTF-16.
    const bool wide = (desc.iFeatures & 0x100000) != 0;
    for (size_t k = 0; k < desc.iMapTexts.size(); ++k) {
        const std::string latin1 = k < aDesc.iMapTexts.size() ? aDesc.iMapTexts[k] : std::string();
        desc.iWideTexts[k] = wide;
        desc.iMapTexts[k].clear();
        for (char c : latin1) {
            desc.iMapTexts[k].push_back(c);
            if (wide) desc.iMapTexts[k].push_back('\0');
        }
    }

    const std::vector<mapwriter::TNameDesc>& names = aDesc.iNames;
    mapwriter::TNameSymbols symbols;
    mapwriter::TNameCodes nameCodes;
    nameCodes.iNameIdBits = lineCodes.iNameIdBits;
    mapwriter::CollectNameSymbols(names, nameCodes, symbols);
    const mapwriter::THuffmanCode text = CodeFor(symbols.iText), reference = CodeFor(symbols.iReference),
                                  distance = CodeFor(symbols.iDistance), language = CodeFor(symbols.iLanguage),
                                  groups = CodeFor(symbols.iGroupCount);
    nameCodes.iText = &text;
    nameCodes.iReference = &reference;
    nameCodes.iDistance = &distance;
    nameCodes.iLanguage = &language;
    nameCodes.iGroupCount = &groups;
    const mapwriter::TNameFile nameFile = mapwriter::WriteNameFile(names, nameCodes);
    const mapwriter::THuffmanCode numberCode = CodeFor(mapwriter::RoadNumberSymbols(aDesc.iRoadNumbers));
    const mapwriter::TRoadNumberTable table = mapwriter::WriteRoadNumbers(aDesc.iRoadNumbers, numberCode);

    // "cname.dat": name index, road-number index, name records, road-number texts.
    const mapwriter::TBytes& nb = nameFile.iBytes;
    // The name count follows from where the road-number index starts.
    const uint32_t nameIndexBytes = uint32_t((names.size() * size_t(nameFile.iIndexBits) + 7) / 8);
    mapwriter::TBytes cname(nb.begin(), nb.begin() + nameIndexBytes);
    cname.insert(cname.end(), table.iBytes.begin(), table.iBytes.begin() + table.iDataOffset);
    cname.resize(cname.size() + 16, 0);
    const uint32_t nameData = uint32_t(cname.size());
    cname.insert(cname.end(), nb.begin() + nameFile.iDataStart, nb.end());
    const uint32_t numberTexts = uint32_t(cname.size()) - nameData;
    cname.insert(cname.end(), table.iBytes.begin() + table.iDataOffset, table.iBytes.end());
    cname.resize(cname.size() + 64, 0);

    int32_t plain = 0;
    while (size_t(plain) < names.size() && names[size_t(plain)].iMembers.empty()) ++plain;
    desc.iWord[15] = nameFile.iIndexBits;
    desc.iWord[16] = nameCodes.iGroupShift;
    desc.iNameGroups.clear();
    for (size_t g = 0; g < nameFile.iGroupBase.size(); ++g)
        desc.iNameGroups.emplace_back(int32_t(nameFile.iGroupBase[g]), int32_t(nameFile.iGroupSlope[g]));
    desc.iNameDataStart = int32_t(nameData);
    desc.iPlainNameCount = plain;
    const int32_t roadNumberWords[7] = {0, 1, 0, lineCodes.iRoadNumberIdBits, table.iIndexBits,
                                        int32_t(numberTexts), int32_t(nameIndexBytes)};
    std::copy(std::begin(roadNumberWords), std::end(roadNumberWords), desc.iRoadNumberWord);
    desc.iHuffmanTables[ENameTextTable] = text.TableBytes();
    desc.iHuffmanTables[ENameReferenceTable] = reference.TableBytes();
    desc.iHuffmanTables[ENameDistanceTable] = distance.TableBytes();
    desc.iHuffmanTables[ELanguageTable] = language.TableBytes();
    desc.iHuffmanTables[ENameGroupCountTable] = groups.TableBytes();
    desc.iHuffmanTables[ERoadNumberTextTable] = numberCode.TableBytes();

    aFolder.Write(desc);
    aFolder.Put("cnode.dat", aNet.iFiles.iNodeFile);
    aFolder.Put("cline.dat", aNet.iFiles.iLineFile);
    aFolder.Put("cname.dat", cname);
}

// A phoneme file over the given records; aNameMap[n] is the phoneme number
// of name n (-1 none).
inline mapwriter::TBytes PhonemeFileBytes(const std::vector<mapwriter::TPhonemeDesc>& aRecords, int32_t aPlainCount,
                                          const std::vector<int32_t>& aNameMap,
                                          const std::vector<std::string>& aHeaderTexts) {
    mapwriter::TPhonemeCodes codes;
    mapwriter::TPhonemeSymbols symbols;
    mapwriter::CollectPhonemeSymbols(aRecords, codes, symbols);
    const mapwriter::THuffmanCode text = CodeFor(symbols.iText), reference = CodeFor(symbols.iReference),
                                  distance = CodeFor(symbols.iDistance), language = CodeFor(symbols.iLanguage),
                                  groups = CodeFor(symbols.iGroupCount);
    codes.iText = &text;
    codes.iReference = &reference;
    codes.iDistance = &distance;
    codes.iLanguage = &language;
    codes.iGroupCount = &groups;
    return mapwriter::WritePhonemeFile(aRecords, aPlainCount, aNameMap, aHeaderTexts, codes);
}

} // namespace test
