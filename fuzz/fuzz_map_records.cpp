// Node and line records decoded from outside bytes: the first bytes choose
// the map values, the rest are the node and line files.
// fuzz-runs: 1500
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "DataCore/Database/GameFileCache.h"
#include "DataCore/Database/Huffman.h"
#include "DataCore/Database/Lines.h"
#include "DataCore/Database/Location.h"
#include "DataCore/Database/Names.h"
#include "DataCore/Database/Nodes.h"
#include "foundation/active/Memory.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/files/GameFile.h"
#include "foundation/stream/SerialStream.h"
#include "tools/mapwriter/HuffmanWriter.h"

namespace {

THuffmanTable* SmallTable(uint32_t aSymbols) {
    std::map<uint32_t, uint64_t> counts;
    for (uint32_t s = 0; s < aSymbols; ++s) counts[s] = s + 1;
    counts[1023] = 1;
    std::vector<uint8_t> bytes = mapwriter::THuffmanCode::FromCounts(counts).TableBytes();
    bytes.resize(bytes.size() + 4);
    TBitReader scratch;
    int32_t consumed = 0;
    return CompileAndFreeHuffmanTree(LoadHuffmanTableFromMemory(bytes.data(), int32_t(bytes.size()), &consumed, scratch));
}

std::string TempPath(const char* aName) { return std::string("fuzz_map_records_") + aName + ".tmp"; }

using fuzz::WriteFile;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    if (aSize < 16) return 0;
    static THuffmanTable* table = SmallTable(40);
    const uint8_t* p = aData;
    const size_t split = 16 + (aSize - 16) / 2;

    // Serial form of a location from the same bytes.
    {
        std::vector<uint8_t> copy(aData, aData + aSize);
        CSerialStream s;
        if (s.OpenMemory(false, copy.data(), int32_t(copy.size())) == 0) {
            TLocation loc;
            loc.Serialize(s);
            s.Close();
        }
    }

    if (!WriteFile(TempPath("node"), aData + 16, split - 16) || !WriteFile(TempPath("line"), aData + split, aSize - split))
        return 0;
    RGameFile nodeFile, lineFile;
    Tbuf<256> nodePath(TempPath("node").c_str()), linePath(TempPath("line").c_str());
    if (nodeFile.Open(nodePath) != 0 || lineFile.Open(linePath) != 0) return 0;
    CGameFileCache nodes(100, 100, nullptr), lines(100, 100, nullptr);
    nodes.Attach(nodeFile, 10, 4, true, false);
    lines.Attach(lineFile, 10, p[0] & 1 ? 4 : 0, true, false);

    // A block table made of the first bytes, repeated.
    std::vector<uint8_t> records;
    for (int k = 0; k < 4 * 22; ++k) records.push_back(aData[size_t(k) % 16]);
    const int64_t starts[5] = {0, int64_t(p[1]) * 8, int64_t(p[1] + p[2]) * 8, int64_t(p[1] + p[2] + p[3]) * 8,
                               int64_t(p[1] + p[2] + p[3] + p[4]) * 8};
    TNodeFileInfo ni;
    ni.iVersion = p[5] & 1 ? 780 : 700;
    ni.iNodeCount = 16;
    ni.iBlockShift = 2;
    ni.iHasRegions = (p[5] & 2) != 0;
    ni.iRegionCount = 10;
    ni.iExtraBytes = (p[5] & 4) != 0;
    ni.iXBits = p[6] & 31;
    ni.iYBits = p[7] & 31;
    ni.iCorrectionBits = p[8] & 31;
    ni.iBitsPerNode = ni.iXBits + ni.iYBits + ni.iCorrectionBits + 4;
    ni.iBlockRecords = records.data();
    ni.iBlockRecordBytes = int32_t(records.size());
    ni.iBlockCount = 4;
    ni.iLineStarts = starts;
    CNodeReader nodeReader;
    if (nodeReader.Init(&nodes, ni) != 0) return 0;
    TLineFileInfo li;
    li.iVersion = p[9] & 1 ? 780 : 704;
    li.iFeatures = uint32_t(p[10]) << 8 | uint32_t(p[11] & 0x06) << 24;
    li.iExtraFlags = uint32_t(p[12] & 0x88) << 24;
    li.iHasFlagsTable = (p[13] & 1) != 0;
    const THuffmanTable* t = table;
    li.iLineCountTable = li.iNeighbourDeltaTable = li.iLineClassTable = li.iLineFlagsTable = li.iLineLengthTable = t;
    li.iSpeedTable = li.iSpeedProfileTable = li.iTimeSpeedBaseTable = li.iTimeSpeedTable = t;
    li.iTurnCodeCountTable = li.iRestrictionCountTable = li.iRestrictionKindTable = li.iRestrictionSubTable = t;
    li.iRestrictionValueATable = li.iRestrictionValueBTable = li.iLineExtraTable = t;
    li.iNeighbourEscapeBits = p[14] & 31;
    li.iLengthEscapeBits = 16;
    li.iTurnCodeEscapeBits = 4;
    li.iNameIdBits = p[15] & 31;
    li.iRoadNumberIdBits = 8;
    li.iNodeIdBits = 16;
    li.iSpeedCoding = p[13] >> 6;
    li.iSpeedValues = (p[13] >> 4) & 1 ? 2 : 1;
    li.iFeatures |= uint32_t(p[12] & 0x07) << 24 | uint32_t(p[12] & 0x08) << 8 | uint32_t(p[12] & 0x30) << 13;
    li.iJunctionCountTable = li.iJunctionKindTable = li.iJunctionValueCountTable = li.iJunctionValueTable = t;
    li.iJunctionNameCountTable = li.iJunctionNameKindTable = li.iShapeCountTable = li.iShapeDeltaTable = t;
    li.iPointAttrPresenceTable = li.iPointAttrValueTable = li.iPointAttrRunTable = t;
    li.iShapeEscapeBits = p[14] >> 3;
    li.iNodeNameExtraBits = 8;
    li.iRegionBits = 4;
    li.iHasTimeSpeeds = (p[13] & 2) != 0;
    // Names read from the second half too, with index values of the input.
    {
        const uint32_t base[4] = {uint32_t(p[1]) * 8, uint32_t(p[2]) * 3, 0, uint32_t(p[3])};
        const uint32_t slope[4] = {p[4], p[6], p[7], p[8]};
        TNameFileInfo nf;
        nf.iVersion = p[9] & 2 ? 780 : 720;
        nf.iNameIndexBits = (p[10] & 15) + 1;
        nf.iNameGroupShift = 2;
        nf.iNameGroupBase = base;
        nf.iNameGroupSlope = slope;
        nf.iNameGroupCount = 4;
        nf.iNameDataStart = p[11];
        nf.iPlainNameCount = p[12] & 15;
        nf.iNameCount = 16;
        nf.iNameIdBits = (p[13] & 15) + 1;
        nf.iNameTextTable = nf.iNameReferenceTable = nf.iNameDistanceTable = table;
        nf.iLanguageTable = nf.iNameGroupCountTable = table;
        CNameReader names;
        if (names.Init(&lines, nf) == 0) {
            Tbuf<512> text;
            for (int32_t id = -1; id <= 16; ++id) names.ReadNameText(id, text, nullptr, p[14] % 60);
        }
    }
    CLineReader lineReader;
    if (lineReader.Init(&lines, &nodeReader, li) != 0) return 0;
    for (int32_t id = -1; id <= 16; ++id) {
        TNodeRec node;
        if (!nodeReader.ReadNode(id, &node)) continue;
        TLineRec recs[KMaxNodeLines];
        for (uint32_t type : {0u, 1u, 2u, 4u, 0x20u}) {
            const int32_t n = lineReader.ReadNodeLines(node, type, recs, KMaxNodeLines);
            for (int32_t k = 0; k < n; ++k) lineReader.CompleteLineFromReverse(recs[k]);
        }
        const TRoadID road = MakeRoadID(id, p[0] >> 4);
        lineReader.GetRoadEndNode(&road);
        int32_t name = 0, name2 = 0;
        lineReader.GetNodeNameIds(node, &name, &name2);
        // The node tail and shape sections kept by read types 5 to 9.
        for (uint32_t type : {5u, 6u, 7u, 8u, 9u}) {
            const int32_t n = lineReader.ReadNodeLinesWithShape(node, &name, &name2, type, recs, KMaxNodeLines);
            if (type == 5 || type == 7 || type == 8)
                for (int32_t k = n - 1; k >= 0; --k) lineReader.ReleaseLineBuffers(recs[k]);
        }
        lineReader.GetNodeRegionIndex(node);
        TNodeRec other;
        if (nodeReader.ReadNode((id + 1 + p[15]) % 16, &other)) {
            TRoadID ref = KNoRoad;
            TPoint* points = nullptr;
            int32_t count = 0;
            int8_t* attrs = nullptr;
            lineReader.ReadLineShape(&ref, node, other, &points, &count, &attrs);
            SysFree(points);
            SysFree(attrs);
        }
    }
    return 0;
}
