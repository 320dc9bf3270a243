// Node and line records decoded from damaged map files. A small road network
// with every optional part of a line list (turn codes, restriction lists,
// junction groups, shapes, point attributes, names) is written once by the
// map writer and must read back whole; each input then damages its node and
// line files and gives each decoding table either the network's own code or
// one of the degenerate tables a corrupt map may hold.
// fuzz-runs: 1500
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DataCore/Database/blocks/GameFileCache.h"
#include "DataCore/Database/blocks/Huffman.h"
#include "DataCore/Database/names/Names.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/records/Nodes.h"
#include "DataCore/Database/streets/Location.h"
#include "foundation/active/Memory.h"
#include "foundation/files/GameFile.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/stream/SerialStream.h"
#include "fuzz/FuzzFiles.h"
#include "tools/mapwriter/HuffmanWriter.h"
#include "tools/mapwriter/LineWriter.h"
#include "tools/mapwriter/MapAssembly.h"
#include "tools/mapwriter/NodeWriter.h"

namespace {

using mapwriter::TLineCodes;
using mapwriter::TLineDesc;
using mapwriter::TLineSymbols;

// Turns a writer's code into a reader's table by passing it through the table's byte form, so the
// loader and tree compiler are exercised too. Four zero bytes are added and counted in the length
// given to the loader. The caller owns the result; here each one goes straight into a TTables.
THuffmanTable* Compile(const mapwriter::THuffmanCode& aCode) {
    std::vector<uint8_t> bytes = aCode.TableBytes();
    bytes.resize(bytes.size() + 4);
    TBitReader scratch;
    int32_t consumed = 0;
    return CompileAndFreeHuffmanTree(LoadHuffmanTableFromMemory(bytes.data(), int32_t(bytes.size()), &consumed, scratch));
}

// Owns its tables and frees them on destruction. A copy would hold the same pointers and free them
// a second time, so the one instance stays inside the TBase that Base() keeps behind a unique_ptr.
struct TTables : std::vector<THuffmanTable*> {
    ~TTables() {
        for (THuffmanTable* t : *this) FreeHuffmanTable(t);
    }
};

// The tables a corrupt map may hold: skewed counts with the escape symbol;
// one entry that costs no bits (a small and a huge value); 256 codes of equal
// length; codes from 1 to 32 bits long.
void AddDegenerateTables(TTables& aOut) {
    // Symbols 0 to 39 get counts 1 to 40, so symbol 39 weighs forty times as much as symbol 0 and
    // the code lengths differ. Symbol 1023 is as rare as symbol 0.
    std::map<uint32_t, uint64_t> counts;
    for (uint32_t s = 0; s < 40; ++s) counts[s] = s + 1;
    counts[1023] = 1;
    // This table has to stay the first one added: Base() takes the entry at KRoleCount for the
    // time speeds.
    aOut.push_back(Compile(mapwriter::THuffmanCode::FromCounts(counts)));
    aOut.push_back(Compile(mapwriter::THuffmanCode::FromLengths({{1, 0}})));
    aOut.push_back(Compile(mapwriter::THuffmanCode::FromLengths({{0xFFFFFFF0u, 0}})));
    std::vector<std::pair<uint32_t, int>> equal, longest;
    for (uint32_t s = 0; s < 256; ++s) equal.emplace_back(s, 8);
    aOut.push_back(Compile(mapwriter::THuffmanCode::FromLengths(equal)));
    // Lengths 1 to 31 go to symbols 0 to 30 and length 32 to symbol 1023. Together they fill all
    // of the code space but 2^-32, and the second 32-bit code, symbol 256, takes that last piece
    // and makes the code complete.
    for (int length = 1; length <= 32; ++length) longest.emplace_back(uint32_t(length == 32 ? 1023 : length - 1), length);
    longest.emplace_back(256, 32);
    aOut.push_back(Compile(mapwriter::THuffmanCode::FromLengths(longest)));
}

// Each decoding table: where the writer takes its code, where the reader
// takes its table, and the symbols the network needs.
struct TRole {
    // Pointers to members, so one loop over KRoles can collect, write and read through matching
    // fields without naming them.
    const mapwriter::THuffmanCode* TLineCodes::*iCode;
    const THuffmanTable* TLineFileInfo::*iTable;
    std::vector<uint32_t> TLineSymbols::*iSymbols;
};
// The row number is also the table's index in TBase::iTables and selects the input bit that
// replaces it, so reordering rows changes what a stored input does. The three members of a row
// must belong to the same role, or the reader would decode with another role's table.
const TRole KRoles[] = {
    {&TLineCodes::iLineCount, &TLineFileInfo::iLineCountTable, &TLineSymbols::iCount},
    {&TLineCodes::iNeighbourDelta, &TLineFileInfo::iNeighbourDeltaTable, &TLineSymbols::iDelta},
    {&TLineCodes::iLineClass, &TLineFileInfo::iLineClassTable, &TLineSymbols::iClass},
    {&TLineCodes::iLineFlags, &TLineFileInfo::iLineFlagsTable, &TLineSymbols::iFlags},
    {&TLineCodes::iLineLength, &TLineFileInfo::iLineLengthTable, &TLineSymbols::iLength},
    {&TLineCodes::iSpeed, &TLineFileInfo::iSpeedTable, &TLineSymbols::iSpeed},
    {&TLineCodes::iSpeedProfile, &TLineFileInfo::iSpeedProfileTable, &TLineSymbols::iProfile},
    {&TLineCodes::iTurnCodeCount, &TLineFileInfo::iTurnCodeCountTable, &TLineSymbols::iTurn},
    {&TLineCodes::iRestrictionCount, &TLineFileInfo::iRestrictionCountTable, &TLineSymbols::iRestrictionCount},
    {&TLineCodes::iRestrictionKind, &TLineFileInfo::iRestrictionKindTable, &TLineSymbols::iRestrictionKind},
    {&TLineCodes::iRestrictionSub, &TLineFileInfo::iRestrictionSubTable, &TLineSymbols::iRestrictionSub},
    {&TLineCodes::iRestrictionValueA, &TLineFileInfo::iRestrictionValueATable, &TLineSymbols::iRestrictionA},
    {&TLineCodes::iRestrictionValueB, &TLineFileInfo::iRestrictionValueBTable, &TLineSymbols::iRestrictionB},
    {&TLineCodes::iLineExtra, &TLineFileInfo::iLineExtraTable, &TLineSymbols::iExtra},
    {&TLineCodes::iJunctionCount, &TLineFileInfo::iJunctionCountTable, &TLineSymbols::iJunctionCount},
    {&TLineCodes::iJunctionKind, &TLineFileInfo::iJunctionKindTable, &TLineSymbols::iJunctionKind},
    {&TLineCodes::iJunctionValueCount, &TLineFileInfo::iJunctionValueCountTable, &TLineSymbols::iJunctionValueCount},
    {&TLineCodes::iJunctionValue, &TLineFileInfo::iJunctionValueTable, &TLineSymbols::iJunctionValue},
    {&TLineCodes::iJunctionNameCount, &TLineFileInfo::iJunctionNameCountTable, &TLineSymbols::iJunctionNameCount},
    {&TLineCodes::iJunctionNameKind, &TLineFileInfo::iJunctionNameKindTable, &TLineSymbols::iJunctionNameKind},
    {&TLineCodes::iShapeCount, &TLineFileInfo::iShapeCountTable, &TLineSymbols::iShapeCount},
    {&TLineCodes::iShapeDelta, &TLineFileInfo::iShapeDeltaTable, &TLineSymbols::iShapeDelta},
    {&TLineCodes::iPointAttrPresence, &TLineFileInfo::iPointAttrPresenceTable, &TLineSymbols::iAttrPresence},
    {&TLineCodes::iPointAttrValue, &TLineFileInfo::iPointAttrValueTable, &TLineSymbols::iAttrValue},
    {&TLineCodes::iPointAttrRun, &TLineFileInfo::iPointAttrRunTable, &TLineSymbols::iAttrRun},
    {&TLineCodes::iHouseNumberCount, &TLineFileInfo::iHouseNumberCountTable, &TLineSymbols::iHouseNumberCount},
    {&TLineCodes::iJunctionLaneCount, &TLineFileInfo::iJunctionLaneCountTable, &TLineSymbols::iJunctionLaneCount},
    {&TLineCodes::iJunctionLaneFrom, &TLineFileInfo::iJunctionLaneFromTable, &TLineSymbols::iJunctionLaneFrom},
    {&TLineCodes::iJunctionLaneTo, &TLineFileInfo::iJunctionLaneToTable, &TLineSymbols::iJunctionLaneTo},
    {&TLineCodes::iJunctionLaneValue, &TLineFileInfo::iJunctionLaneValueTable, &TLineSymbols::iJunctionLaneValue},
    {&TLineCodes::iJunctionLaneExtra, &TLineFileInfo::iJunctionLaneExtraTable, &TLineSymbols::iJunctionLaneExtra},
};
constexpr size_t KRoleCount = sizeof KRoles / sizeof KRoles[0];
constexpr int32_t KNodes = 16;
const uint32_t KReadTypes[] = {0, 1, 2, 3, 4, 0x20};
// Types passed to ReadNodeLinesWithShape. ReadAll releases line buffers after 5, 7 and 8 only, so
// a type added here needs that condition looked at as well.
const uint32_t KTailReadTypes[] = {5, 6, 7, 8, 9};

// Built once and then only read. ReadAll gives the node reader raw pointers into iClasses and
// iFiles, and iInfo points at tables owned by iTables, so a TBase has to outlive its readers and
// any copy of iInfo.
struct TBase {
    std::vector<uint8_t> iNodeFile, iLineFile;
    mapwriter::TNodeFiles iFiles;
    TLineFileInfo iInfo;              // with the network's own tables
    TTables iTables;                  // the own tables (by role), then the degenerate ones
    std::vector<uint16_t> iClasses = {0, 1, 2, 3, 4, 5, 6, 7, 13, 14};
};

// Enters the line in the lists of both its ends, and the two copies differ only in iTo.
// AddLine(lines, 15, 3, rich) gives node 15 a line to 3 and node 3 a line to 15.
void AddLine(std::vector<std::vector<TLineDesc>>& aLines, int32_t aA, int32_t aB, TLineDesc aLine) {
    aLine.iTo = aB;
    aLines[size_t(aA)].push_back(aLine);
    aLine.iTo = aA;
    aLines[size_t(aB)].push_back(aLine);
}

std::string TempPath(const char* aName) { return fuzz::ScratchPath(std::string("records.") + aName); }

// The readers over the given files and tables; every read the target makes.
// Returns false when a read of a node or its lines fails.
bool ReadAll(const TBase& aBase, const std::vector<uint8_t>& aNodeBytes, const std::vector<uint8_t>& aLineBytes,
             const TLineFileInfo& aInfo, uint32_t aOtherSeed) {
    // Trouble with the scratch files says nothing about the decoder, so it returns true here and
    // at the opens below.
    if (!fuzz::WriteFile(TempPath("node"), aNodeBytes) || !fuzz::WriteFile(TempPath("line"), aLineBytes)) return true;
    RGameFile nodeFile, lineFile;
    Tbuf<256> nodePath(TempPath("node").c_str()), linePath(TempPath("line").c_str());
    if (nodeFile.Open(nodePath) != 0 || lineFile.Open(linePath) != 0) return true;
    CGameFileCache nodes(100, 100, nullptr), lines(100, 100, nullptr);
    nodes.Attach(nodeFile, 10, 4, true, false);
    // Bit 0 of the seed switches this argument between 4 and 0; the check in Base() passes seed 0
    // and so runs with 0.
    lines.Attach(lineFile, 10, aOtherSeed & 1 ? 4 : 0, true, false);
    TNodeFileInfo ni;
    ni.iVersion = aInfo.iVersion;
    ni.iNodeCount = KNodes;
    // Has to agree with layout.iBlockShift in Base(): blocks of 1 << 2 = 4 nodes make 4 blocks of
    // the 16 nodes. This description comes from the undamaged files, so damage reaches the node
    // reader through the file bytes alone.
    ni.iBlockShift = 2;
    ni.iExtraBytes = true;
    ni.iXBits = aBase.iFiles.iXBits;
    ni.iYBits = aBase.iFiles.iYBits;
    ni.iCorrectionBits = aBase.iFiles.iCorrectionBits;
    ni.iBitsPerNode = aBase.iFiles.iBitsPerNode;
    ni.iBaseX = aBase.iFiles.iBaseX;
    ni.iBaseY = aBase.iFiles.iBaseY;
    ni.iClassTable = aBase.iClasses.data();
    ni.iClassCount = int32_t(aBase.iClasses.size());
    ni.iBlockRecords = aBase.iFiles.iBlockRecords.data();
    ni.iBlockRecordBytes = int32_t(aBase.iFiles.iBlockRecords.size());
    ni.iBlockCount = aBase.iFiles.iBlockCount;
    ni.iLineStarts = aBase.iFiles.iLineStarts.data();
    CNodeReader nodeReader;
    if (nodeReader.Init(&nodes, ni) != 0) return false;
    CLineReader reader;
    if (reader.Init(&lines, &nodeReader, aInfo) != 0) return false;
    bool whole = true;
    // Runs from -1 to 16 to ask for one number on each side of the valid 0 to 15. A refused read
    // counts against the result only inside that range.
    for (int32_t id = -1; id <= KNodes; ++id) {
        TNodeRec node;
        if (!nodeReader.ReadNode(id, &node)) {
            whole &= id < 0 || id >= KNodes;
            continue;
        }
        TLineRec recs[KMaxNodeLines];
        for (uint32_t type : KReadTypes) {
            const int32_t n = reader.ReadNodeLines(node, type, recs, KMaxNodeLines);
            // The chain built in Base() gives each node at least one line, so an empty list means
            // a failed read.
            whole &= n > 0;
            // The &= does not short-circuit, so the remaining lines are still completed after one
            // has failed. With && a damaged file would exercise less of the reader.
            for (int32_t k = 0; k < n; ++k) whole &= reader.CompleteLineFromReverse(recs[k]) == 0;
        }
        // The line number, 0 to 15 from bits 4 to 7 of the seed, can lie beyond the lines the node
        // has, so the end node's result is not checked.
        const TRoadID road = MakeRoadID(id, int32_t(aOtherSeed >> 4) & 15);
        reader.GetRoadEndNode(&road);
        int32_t name = 0, name2 = 0;
        whole &= reader.GetNodeNameIds(node, &name, &name2) == 0;
        for (uint32_t type : KTailReadTypes) {
            const int32_t n = reader.ReadNodeLinesWithShape(node, &name, &name2, type, recs, KMaxNodeLines);
            whole &= n > 0;
            // These three types leave buffers in the records. They are released, last record
            // first, before the next type overwrites recs and loses the pointers.
            if (type == 5 || type == 7 || type == 8)
                for (int32_t k = n - 1; k >= 0; --k) reader.ReleaseLineBuffers(recs[k]);
        }
        reader.GetNodeRegionIndex(node);
        TNodeRec other;
        // The unsigned sum keeps the partner within 0 to 15. Seed 0 pairs node 3 with 4 and node
        // 15 with 0, which share no line; seed 15 pairs a node with itself. For that reason the
        // shape read is not part of the result.
        if (nodeReader.ReadNode(int32_t((uint32_t(id) + 1 + aOtherSeed) % KNodes), &other)) {
            TRoadID ref = KNoRoad;
            TPoint* points = nullptr;
            int32_t count = 0;
            int8_t* attrs = nullptr;
            // The points and attributes come back as heap blocks that belong to this caller. Both
            // pointers start as null so that the frees have a defined value when the read sets
            // neither.
            reader.ReadLineShape(&ref, node, other, &points, &count, &attrs);
            SysFree(points);
            SysFree(attrs);
        }
    }
    return whole;
}

// The first call builds the network in a fixed order: describe the lines, collect their symbols,
// make a code for each role, write the files, then describe them to the reader.
const TBase& Base() {
    static const std::unique_ptr<TBase> base = [] {
        auto b = std::make_unique<TBase>();
        TLineCodes codes;
        codes.iVersion = 780;
        codes.iFeatures = 0x100 | 0x200 | 0x800 | 0x20000 | 0x40000 | 0x4000000;
        codes.iExtraFlags = 0x08000000u | 0x80000000u;
        codes.iHasFlagsTable = true;
        std::vector<mapwriter::TNodeDesc> nodes(KNodes);
        std::vector<std::vector<TLineDesc>> lines(KNodes);
        std::vector<mapwriter::TNodeTail> tails(KNodes);
        // The remainders have different periods, so parts are present and absent in many mixtures.
        // Node 9 gets a name, and its line to node 8 has class 2, length 157, name 9 and road
        // number 2; the line from 8 to 7 has neither name nor road number.
        for (int32_t n = 0; n < KNodes; ++n) {
            nodes[size_t(n)].iX = 740000 + 37 * n;
            nodes[size_t(n)].iY = 4370000 + 53 * (n % 5);
            nodes[size_t(n)].iRawClass = uint32_t(n % 4);
            tails[size_t(n)].iWrite = true;
            tails[size_t(n)].iName = n % 3 == 0 ? n : -1;
            TLineDesc plain;
            plain.iClass = uint8_t(1 + n % 8);
            plain.iLength = uint32_t(40 + 13 * n);
            plain.iSpeed = 50;
            plain.iProfileSpeed = 30;
            plain.iNameId = n % 2 ? n : -1;
            plain.iRoadNumberId = n % 4 == 1 ? 2 : -1;
            // Links the nodes in a chain from 0 to 15, which leaves none without a line.
            if (n > 0) AddLine(lines, n, n - 1, plain);
        }
        // The one line with turn groups, restrictions, shape steps, point attributes and junction
        // groups. It includes empty cases too: a step of {0, 0} and a junction group with no
        // values and no names.
        TLineDesc rich;
        rich.iClass = 0x23;
        rich.iLength = 250;
        rich.iFlags = 0x01 | 0x20 | 0x40 | 0x1000;
        rich.iNameId = 7;
        rich.iTurnGroups = {{{0, 1, 2}, {3, 7}}, {{1}}};
        rich.iRestrictions = {{6, 2, 5, 2000}, {1, 0, 1500, 3}};
        rich.iExtra = 9;
        rich.iSteps = {{3, 3}, {0, 0}, {-4, 2}};
        rich.iAttrs = {5, 0, 0, 0, -3};
        rich.iJunctionGroups = {{1, {4, 9}, {}}, {8, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {{2, 77}, {3, 78}}}, {2, {}, {}}};
        AddLine(lines, 15, 3, rich);
        for (size_t n = 0; n < lines.size(); ++n)
            for (TLineDesc& l : lines[n]) l.iWriteExtra = true;
        TLineSymbols symbols;
        // Must see the same lists, tails and feature settings as WriteLineList below. A change
        // made in between could leave the writer with a symbol that has no code.
        for (int32_t n = 0; n < KNodes; ++n) mapwriter::CollectSymbols(n, lines[size_t(n)], codes, symbols, tails[size_t(n)]);
        // Keeps the codes alive while TLineCodes points at them, until the line lists are written.
        // The compiled tables live on in iTables.
        std::vector<std::unique_ptr<mapwriter::THuffmanCode>> own;
        for (const TRole& role : KRoles) {
            own.push_back(std::make_unique<mapwriter::THuffmanCode>(mapwriter::CodeForSymbols(symbols.*role.iSymbols)));
            codes.*role.iCode = own.back().get();
            b->iTables.push_back(Compile(*own.back()));
            b->iInfo.*role.iTable = b->iTables.back();
        }
        // Has to follow the loop above, since indices below KRoleCount belong to the roles and
        // those from KRoleCount on are taken as degenerate.
        AddDegenerateTables(b->iTables);
        for (int32_t n = 0; n < KNodes; ++n)
            nodes[size_t(n)].iLineList = mapwriter::WriteLineList(n, lines[size_t(n)], codes, tails[size_t(n)]);
        mapwriter::TNodeLayout layout;
        // The same number as codes.iVersion, because ReadAll gives both readers the one version in
        // TLineFileInfo.
        layout.iVersion = 780;
        layout.iBlockShift = 2;
        layout.iBlockExtraBytes.assign(KNodes / 4, true);
        b->iFiles = mapwriter::WriteNodeFiles(nodes, layout);
        b->iNodeFile = b->iFiles.iNodeFile;
        b->iLineFile = b->iFiles.iLineFile;
        TLineFileInfo& li = b->iInfo;
        li.iVersion = codes.iVersion;
        li.iFeatures = codes.iFeatures;
        li.iExtraFlags = codes.iExtraFlags;
        li.iHasFlagsTable = true;
        // KRoles has no row for these two, so they borrow the first degenerate table; the input
        // can switch iHasTimeSpeeds on later.
        li.iTimeSpeedBaseTable = li.iTimeSpeedTable = b->iTables[KRoleCount];
        // The widths are copied from the writer's settings, so both sides agree on how many bits
        // each field takes.
        li.iNeighbourEscapeBits = codes.iNeighbourEscapeBits;
        li.iLengthEscapeBits = codes.iLengthEscapeBits;
        li.iTurnCodeEscapeBits = codes.iTurnCodeEscapeBits;
        li.iRestrictionEscapeBitsA = codes.iRestrictionEscapeBitsA;
        li.iRestrictionEscapeBitsB = codes.iRestrictionEscapeBitsB;
        li.iNameIdBits = codes.iNameIdBits;
        li.iRoadNumberIdBits = codes.iRoadNumberIdBits;
        li.iNodeIdBits = codes.iNodeIdBits;
        li.iShapeEscapeBits = codes.iShapeEscapeBits;
        li.iNodeNameExtraBits = codes.iNodeNameExtraBits;
        li.iRegionBits = codes.iRegionBits;
        // The undamaged network with its own tables reads whole, or nothing
        // this target finds would mean anything.
        fuzz::ExpectBase(ReadAll(*b, b->iNodeFile, b->iLineFile, li, 0), "road network");
        return b;
    }();
    return *base;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    // Comes before the size check, so even an empty input verifies the undamaged network.
    const TBase& base = Base();
    // The first eight bytes are choices, several of them used more than once; what follows is
    // damage for the two files.
    if (aSize < 8) return 0;
    const uint8_t* p = aData;

    // Serial form of a location from the same bytes.
    {
        // Takes the whole input, choice bytes included. The stream is closed before this copy goes
        // away.
        std::vector<uint8_t> copy(aData, aData + aSize);
        CSerialStream s;
        if (s.OpenMemory(false, copy.data(), int32_t(copy.size())) == 0) {
            TLocation loc;
            loc.Serialize(s);
            s.Close();
        }
    }

    // About half of the tables stay the network's own; the others become the
    // one degenerate table the input chooses (one table in several places is
    // what makes a loop read nothing at all).
    TLineFileInfo li = base.iInfo;
    const size_t degenerate = base.iTables.size() - KRoleCount;
    // With 31 roles and 5 degenerate tables, p[0] = 7 gives 7 % 5 = 2 and so entry 33, the
    // costless 0xFFFFFFF0.
    const THuffmanTable* odd = base.iTables[KRoleCount + p[0] % degenerate];
    // Role r is governed by bit r / 4 of byte p[1 + r % 4]: the speed table, role 5, by bit 1 of
    // p[2]. Four bytes serve 32 roles; from r = 32 on the shift would be 8 and the table would
    // never be replaced.
    for (size_t r = 0; r < KRoleCount; ++r)
        if ((p[1 + r % 4] >> (r / 4)) & 1) li.*KRoles[r].iTable = odd;
    li.iSpeedCoding = p[5] >> 6;
    li.iSpeedValues = (p[5] >> 4) & 1 ? 2 : 1;
    // Bits 0 and 1 move to 24 and 25 and bit 2 to 29, so p[6] = 5 adds 0x21000000. Features are
    // only added, which makes the reader expect parts the writer did not write.
    li.iFeatures |= uint32_t(p[6] & 0x03) << 24 | uint32_t(p[6] & 0x04) << 27;
    li.iHasTimeSpeeds = (p[6] & 8) != 0;

    // The files, damaged by the rest of the input.
    const size_t half = 8 + (aSize - 8) / 2;
    // The node file gets the first half of the remaining bytes and the line file the rest, with
    // any odd byte: of 21 input bytes, 8 to 13 go to the nodes and 14 to 20 to the lines.
    const std::vector<uint8_t> nodeBytes = fuzz::Damaged(base.iNodeFile, aData + 8, half - 8);
    const std::vector<uint8_t> lineBytes = fuzz::Damaged(base.iLineFile, aData + half, aSize - half);
    // The result is dropped, since a damaged file may well fail to read; the run only has to get
    // through.
    ReadAll(base, nodeBytes, lineBytes, li, uint32_t(p[7]) | uint32_t(p[4]) << 8);

    // Names read from the damaged line file, with tables of the input's choice.
    {
        // The reader's description points at these two arrays, so they stay in scope until the
        // names are read. The bases need not ascend: p[1] = 2, p[2] = 5, p[3] = 7 gives 16, 15, 0,
        // 7.
        const uint32_t groupBase[4] = {uint32_t(p[1]) * 8, uint32_t(p[2]) * 3, 0, uint32_t(p[3])};
        const uint32_t slope[4] = {p[4], p[6], p[7], p[0]};
        TNameFileInfo nf;
        nf.iVersion = p[0] & 2 ? 780 : 720;
        nf.iNameIndexBits = (p[1] & 15) + 1;
        nf.iNameGroupShift = 2;
        nf.iNameGroupBase = groupBase;
        nf.iNameGroupSlope = slope;
        nf.iNameGroupCount = 4;
        nf.iNameDataStart = p[2];
        nf.iPlainNameCount = p[3] & 15;
        nf.iNameCount = 16;
        nf.iNameIdBits = (p[4] & 15) + 1;
        int32_t k = 0;
        // The network has no name tables of its own, so each of the five gets a degenerate one,
        // chosen by p[0] to p[4] shifted by p[7]. With p[2] = 4 and p[7] = 3 the distance table is
        // entry 31 + 7 % 5 = 33.
        for (const THuffmanTable** t : {&nf.iNameTextTable, &nf.iNameReferenceTable, &nf.iNameDistanceTable,
                                        &nf.iLanguageTable, &nf.iNameGroupCountTable})
            *t = base.iTables[KRoleCount + uint32_t(p[k++] + p[7]) % degenerate];
        if (!fuzz::WriteFile(TempPath("name"), lineBytes)) return 0;
        RGameFile nameFile;
        Tbuf<256> namePath(TempPath("name").c_str());
        if (nameFile.Open(namePath) != 0) return 0;
        CGameFileCache cache(100, 100, nullptr);
        cache.Attach(nameFile, 10, 4, true, false);
        CNameReader names;
        if (names.Init(&cache, nf) == 0) {
            Tbuf<512> text;
            // With iNameCount at 16, the numbers -1 and 16 fall just outside the names. The last
            // argument varies from 0 to 59.
            for (int32_t id = -1; id <= 16; ++id) names.ReadNameText(id, text, nullptr, p[5] % 60);
        }
    }
    return 0;
}
