// A complete map folder written by the map writer: the map information
// describing a written road network (RoadNetworkFixture.h), "cname.dat" with
// the given names and road numbers, the map texts, and optional phoneme files.
#pragma once
#include <string>
#include <vector>

#include "DataCore/Database/records/MapTables.h"
#include "DataCore/Database/records/Nodes.h"
#include "foundation/text/Tdes.h"
#include "tests/DataCore/Database/MapInfoFixture.h"
#include "tests/DataCore/Database/NetworkMapFixture.h"
#include "tests/DataCore/Database/RoadNetworkFixture.h"
#include "tools/mapwriter/MapAssembly.h"

namespace test {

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
    int32_t plain = 0;
    while (size_t(plain) < names.size() && names[size_t(plain)].iMembers.empty()) ++plain;
    mapwriter::TNameCodes nameCodes;
    nameCodes.iNameIdBits = lineCodes.iNameIdBits;
    const mapwriter::TBytes cname =
        mapwriter::WriteNameData(desc, names, plain, aDesc.iRoadNumbers, nameCodes, lineCodes.iRoadNumberIdBits);

    aFolder.Write(desc);
    aFolder.Put("cnode.dat", aNet.iFiles.iNodeFile);
    aFolder.Put("cline.dat", aNet.iFiles.iLineFile);
    aFolder.Put("cname.dat", cname);
}

} // namespace test
