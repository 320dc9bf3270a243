// A complete small map folder written by the map writer: the road network
// of a TRoadNetwork, the map information describing its records, and
// "cname.dat" with the name index, the road-number index, the name records
// and the road-number texts.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "tests/DataCore/Database/MapInfoFixture.h"
#include "tests/DataCore/Database/RoadNetworkFixture.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tools/mapwriter/CityTableWriter.h"
#include "tools/mapwriter/NameWriter.h"
#include "tools/mapwriter/RoadNumberWriter.h"

namespace test {

inline mapwriter::THuffmanCode CodeFor(const std::vector<uint32_t>& aSymbols) {
    std::map<uint32_t, uint64_t> counts;
    for (uint32_t s : aSymbols) ++counts[s];
    if (counts.empty()) counts[0] = 1;
    if (counts.size() == 1) counts[counts.begin()->first + 1] = 1;
    return mapwriter::THuffmanCode::FromCounts(counts);
}

struct TWrittenMapDesc {
    std::vector<mapwriter::TNameDesc> iNames;
    std::vector<std::string> iRoadNumbers = {"A1", "M25"};
    std::vector<mapwriter::TCountryEntry> iCountries;  // empty: SmallMapDesc's
    int32_t iNodeCount = -1;                            // -1: the network's
};

// aCount nodes at (741000 + 100 n, 4373000 + 50 n), inside the map of
// SmallMapDesc, with their node tails written and no lines yet.
inline TNetworkDesc NodesInARow(int32_t aCount) {
    TNetworkDesc desc;
    desc.iFeatures = 0x100;
    desc.iExtraFlags = 0;
    for (int32_t n = 0; n < aCount; ++n) {
        mapwriter::TNodeDesc node;
        node.iX = 741000 + 100 * n;
        node.iY = 4373000 + 50 * n;
        desc.iNodes.push_back(node);
    }
    desc.iLines.resize(size_t(aCount));
    desc.iTails.resize(size_t(aCount));
    for (mapwriter::TNodeTail& t : desc.iTails) t.iWrite = true;
    return desc;
}

inline std::vector<mapwriter::TNameDesc> PlainNames(const std::vector<std::string>& aTexts) {
    std::vector<mapwriter::TNameDesc> names(aTexts.size());
    for (size_t i = 0; i < aTexts.size(); ++i) names[i].iText = aTexts[i];
    return names;
}

inline void WriteRecordMap(TMapFolder& aFolder, TRoadNetwork& aNet, const TWrittenMapDesc& aMap) {
    const int32_t aNodeCount = aMap.iNodeCount;
    const mapwriter::TLineCodes lineCodes;
    mapwriter::TMapInfoDesc desc = SmallMapDesc(780);
    desc.iFeatures |= 0x100;
    desc.iWord[1] = lineCodes.iNameIdBits;
    desc.iWord[4] = lineCodes.iLengthEscapeBits;
    desc.iWord[5] = lineCodes.iTurnCodeEscapeBits;
    desc.iWord[6] = lineCodes.iShapeEscapeBits;
    desc.iWord[9] = aNet.iDesc.iLayout.iBlockShift;
    desc.iWord[10] = lineCodes.iNeighbourEscapeBits;
    desc.iWord[17] = lineCodes.iNodeIdBits;
    desc.iWord[21] = lineCodes.iNodeNameExtraBits;
    desc.iNodeClasses = aNet.iDesc.iClassTable;
    desc.iNodeCount = aNodeCount >= 0 ? aNodeCount : int32_t(aNet.iDesc.iNodes.size());

    // The block records with the step to each block's line data first.
    const mapwriter::TNodeFiles& files = aNet.iFiles;
    const int32_t blocks = files.iBlockCount;
    desc.iBlockWords.assign(size_t(blocks) + 1, 0);
    for (int32_t b = 0; b <= blocks; ++b) {
        const int64_t step = files.iLineStarts[size_t(b)] - (b > 0 ? files.iLineStarts[size_t(b) - 1] : 0);
        mapwriter::PutLe32(desc.iBlockRecords, uint32_t(step));
        for (int32_t k = 4; k < KNodeBlockRecordBytes; ++k)
            desc.iBlockRecords.push_back(b < blocks ? files.iBlockRecords[size_t(b) * KNodeBlockRecordBytes + k] : 0);
    }
    desc.iHuffmanTables = aNet.MapTableBytes();

    const std::vector<mapwriter::TNameDesc>& names = aMap.iNames;
    if (!aMap.iCountries.empty()) desc.iTables.iCountries = aMap.iCountries;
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
    const std::vector<std::string>& numbers = aMap.iRoadNumbers;
    const mapwriter::THuffmanCode numberCode = CodeFor(mapwriter::RoadNumberSymbols(numbers));
    const mapwriter::TRoadNumberTable table = mapwriter::WriteRoadNumbers(numbers, numberCode);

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

    desc.iWord[15] = nameFile.iIndexBits;
    desc.iWord[16] = nameCodes.iGroupShift;
    desc.iNameGroups.clear();
    for (size_t g = 0; g < nameFile.iGroupBase.size(); ++g)
        desc.iNameGroups.emplace_back(int32_t(nameFile.iGroupBase[g]), int32_t(nameFile.iGroupSlope[g]));
    desc.iNameDataStart = int32_t(nameData);
    // Groups follow the plain names.
    desc.iPlainNameCount = 0;
    for (const mapwriter::TNameDesc& name : names)
        if (name.iMembers.empty()) ++desc.iPlainNameCount;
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
    aFolder.Put("cnode.dat", files.iNodeFile);
    aFolder.Put("cline.dat", files.iLineFile);
    aFolder.Put("cname.dat", cname);
}

// A test whose map folder is written and opened first (OpenMap).
class TWrittenMapTest : public testing::Test {
protected:
    explicit TWrittenMapTest(TNetworkDesc aNetwork) : iNet(std::move(aNetwork)) {}
    void OpenMap(const TWrittenMapDesc& aMap) {
        ASSERT_EQ(iPool.Init(), 0);
        TMapFolder folder(iRoot, "map");
        WriteRecordMap(folder, iNet, aMap);
        ASSERT_EQ(iData.Open(folder.Path(), 300, 1, 1, Tbuf<8>("")), 0);
    }
    TNodeRec Node(int32_t aId) {
        TNodeRec node;
        EXPECT_NE(iData.ReadNode(aId, &node), nullptr) << aId;
        return node;
    }

    ScopedFreeMemory iFree{64 << 20};
    TTempFolder iRoot;
    TRoadNetwork iNet;
    CMemBlockPool iPool;
    CData iData{nullptr, &iPool, nullptr, 0};
};

} // namespace test
