// A small road network written by the map writer (node and line files, code
// tables) and opened with the node and line readers.
#pragma once
#include <map>
#include <memory>
#include <vector>

#include "DataCore/Database/blocks/GameFileCache.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/records/MapTables.h"
#include "DataCore/Database/records/Nodes.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tools/mapwriter/LineWriter.h"
#include "tools/mapwriter/MapAssembly.h"
#include "tools/mapwriter/NodeWriter.h"

namespace test {

// Describes the network to be written. Lists are indexed by node id; iLines and iTails may be
// shorter than iNodes, in which case the remaining nodes have no lines or a default tail.
struct TNetworkDesc {
    int32_t iVersion = 780;
    uint32_t iFeatures = 0x100 | 0x200 | 0x4000000;
    // The bit 0x08000000 is also what Open() passes to the node reader as iExtraBytes, so clearing
    // the extra flags changes how both readers are set up.
    uint32_t iExtraFlags = 0x08000000u | 0x80000000u;
    bool iHasFlagsTable = false;
    mapwriter::TNodeLayout iLayout;
    std::vector<mapwriter::TNodeDesc> iNodes;              // line lists filled from iLines
    std::vector<std::vector<mapwriter::TLineDesc>> iLines;  // per node
    std::vector<mapwriter::TNodeTail> iTails;              // per node (none: no tail written)
    // A node's raw class is a position in this table. Raw class 8, for example, reads back as
    // class 13.
    std::vector<uint16_t> iClassTable = {0, 1, 2, 3, 4, 5, 6, 7, 13, 14};
    bool iHeadersInMemory = false;  // the node reader keeps its compact header table
};

// Takes a description through the whole round trip: it gathers the symbols, builds a code for each
// kind of field, writes the files and opens the readers on them. The object owns the codes,
// tables, files and caches that the readers are given pointers to, so it must live as long as they
// are used.
class TRoadNetwork {
public:
    explicit TRoadNetwork(TNetworkDesc aDesc) : iDesc(std::move(aDesc)) {
        // The version in the description wins over the one in its layout, so that the node writer
        // and both readers work with the same number.
        iDesc.iLayout.iVersion = iDesc.iVersion;
        // A line carries its extra byte where its node's block says so.
        const auto& extra = iDesc.iLayout.iBlockExtraBytes;
        for (size_t n = 0; n < iDesc.iLines.size(); ++n) {
            const size_t block = n >> iDesc.iLayout.iBlockShift;
            // Whatever the description said in iWriteExtra is overwritten here. With a block shift
            // of 2, node 5 lies in block 1 and its lines follow extra[1]; blocks past the end of
            // the list, and versions below 710, get no extra byte.
            for (mapwriter::TLineDesc& l : iDesc.iLines[n]) l.iWriteExtra = iDesc.iVersion >= 710 && block < extra.size() && extra[block];
        }
        // No code has been built yet, so this copy carries only null code pointers along with the
        // version, the flags and the field widths. That is enough to collect symbols.
        mapwriter::TLineCodes codes = Codes();
        // First pass: the symbols every table must hold.
        mapwriter::TLineSymbols symbols;
        // This pass has to see the same lines, tails and flags as the writing pass below, since a
        // symbol it misses would have no code when the lists are written.
        for (size_t n = 0; n < iDesc.iLines.size(); ++n)
            mapwriter::CollectSymbols(int32_t(n), iDesc.iLines[n], codes, symbols, Tail(n));
        Make(iCount, symbols.iCount);
        Make(iDelta, symbols.iDelta);
        Make(iClass, symbols.iClass);
        Make(iFlags, symbols.iFlags);
        Make(iLength, symbols.iLength);
        Make(iSpeed, symbols.iSpeed);
        Make(iProfile, symbols.iProfile);
        Make(iTurn, symbols.iTurn);
        Make(iRCount, symbols.iRestrictionCount);
        Make(iRKind, symbols.iRestrictionKind);
        Make(iRSub, symbols.iRestrictionSub);
        Make(iRA, symbols.iRestrictionA);
        Make(iRB, symbols.iRestrictionB);
        Make(iExtra, symbols.iExtra);
        Make(iJunction, symbols.iJunctionCount);
        Make(iJKind, symbols.iJunctionKind);
        Make(iJValueCount, symbols.iJunctionValueCount);
        Make(iJValue, symbols.iJunctionValue);
        Make(iJNameCount, symbols.iJunctionNameCount);
        Make(iJNameKind, symbols.iJunctionNameKind);
        Make(iShapeCount, symbols.iShapeCount);
        Make(iShapeDelta, symbols.iShapeDelta);
        Make(iPresence, symbols.iAttrPresence);
        Make(iAttrValue, symbols.iAttrValue);
        Make(iAttrRun, symbols.iAttrRun);
        Make(iHouseCount, symbols.iHouseNumberCount);
        Make(iHouseFlags, symbols.iHouseNumberFlags);
        Make(iHouseStart, symbols.iHouseNumberStart);
        Make(iHouseEnd, symbols.iHouseNumberEnd);
        Make(iLaneCount, symbols.iJunctionLaneCount);
        Make(iLaneFrom, symbols.iJunctionLaneFrom);
        Make(iLaneTo, symbols.iJunctionLaneTo);
        Make(iLaneValue, symbols.iJunctionLaneValue);
        Make(iLaneExtra, symbols.iJunctionLaneExtra);
        // The pointers must be fetched again, because the first copy was taken before Make()
        // filled the codes and still holds nulls.
        codes = Codes();
        // The loop runs over the nodes and not over iLines, so a node beyond the end of iLines
        // still gets a written list, an empty one.
        for (size_t n = 0; n < iDesc.iNodes.size(); ++n)
            iDesc.iNodes[n].iLineList =
                mapwriter::WriteLineList(int32_t(n), n < iDesc.iLines.size() ? iDesc.iLines[n] : std::vector<mapwriter::TLineDesc>(), codes, Tail(n));
        // The line lists must be in the nodes by now, as the node and line files are produced
        // together from them.
        iFiles = mapwriter::WriteNodeFiles(iDesc.iNodes, iDesc.iLayout);
        Open(iFiles.iNodeFile, iFiles.iLineFile);
    }

    // Opens the readers over the given file contents (for corrupt variants).
    void Open(const std::vector<uint8_t>& aNodeFile, const std::vector<uint8_t>& aLineFile) {
        iNodeFile = std::make_unique<TDataFile>(aNodeFile);
        iLineFile = std::make_unique<TDataFile>(aLineFile);
        iNodeCache = std::make_unique<CGameFileCache>(100, 100, nullptr);
        iLineCache = std::make_unique<CGameFileCache>(100, 100, nullptr);
        EXPECT_EQ(iNodeCache->Attach(iNodeFile->File(), 10, 16, true, false), 1);
        // Without units the cache hands out exactly the bytes asked for, so the
        // readers' window growth is exercised.
        EXPECT_EQ(iLineCache->Attach(iLineFile->File(), 10, 0, true, false), 1);
        TNodeFileInfo ni;
        ni.iVersion = iDesc.iVersion;
        ni.iNodeCount = uint32_t(iDesc.iNodes.size());
        ni.iBlockShift = iDesc.iLayout.iBlockShift;
        ni.iHasRegions = iDesc.iLayout.iHasRegions;
        ni.iRegionCount = iDesc.iLayout.iRegionCount;
        ni.iExtraBytes = (iDesc.iExtraFlags & 0x08000000u) != 0;
        ni.iXBits = iFiles.iXBits;
        ni.iYBits = iFiles.iYBits;
        ni.iCorrectionBits = iFiles.iCorrectionBits;
        ni.iBitsPerNode = iFiles.iBitsPerNode;
        ni.iBaseX = iFiles.iBaseX;
        ni.iBaseY = iFiles.iBaseY;
        // The class table, block records and line starts are passed as raw pointers into iDesc and
        // iFiles, so those vectors must not be resized while the readers are in use.
        ni.iClassTable = iDesc.iClassTable.data();
        ni.iClassCount = int32_t(iDesc.iClassTable.size());
        ni.iBlockRecords = iFiles.iBlockRecords.data();
        ni.iBlockRecordBytes = int32_t(iFiles.iBlockRecords.size());
        ni.iBlockCount = iFiles.iBlockCount;
        ni.iLineStarts = iFiles.iLineStarts.data();
        ni.iHeadersInMemory = iDesc.iHeadersInMemory;
        // The node reader is set up first because the line reader is given a pointer to it.
        EXPECT_EQ(iNodes.Init(iNodeCache.get(), ni), 0);
        EXPECT_EQ(iLinesReader.Init(iLineCache.get(), &iNodes, LineInfo()), 0);
    }

    // The reading counterpart of Codes(): each table set here has to be the compiled form of the
    // code that Codes() hands to the writer for the same field. A mismatched pair would make the
    // reader decode a field with the wrong table.
    TLineFileInfo LineInfo() const {
        TLineFileInfo li;
        li.iVersion = iDesc.iVersion;
        li.iFeatures = iDesc.iFeatures;
        li.iExtraFlags = iDesc.iExtraFlags;
        li.iHasFlagsTable = iDesc.iHasFlagsTable;
        li.iLineCountTable = iCount.second.get() ? iCount.second->iTable : nullptr;
        li.iNeighbourDeltaTable = T(iDelta);
        li.iLineClassTable = T(iClass);
        li.iLineFlagsTable = T(iFlags);
        li.iLineLengthTable = T(iLength);
        li.iSpeedTable = T(iSpeed);
        li.iSpeedProfileTable = T(iProfile);
        li.iTurnCodeCountTable = T(iTurn);
        li.iRestrictionCountTable = T(iRCount);
        li.iRestrictionKindTable = T(iRKind);
        li.iRestrictionSubTable = T(iRSub);
        li.iRestrictionValueATable = T(iRA);
        li.iRestrictionValueBTable = T(iRB);
        li.iLineExtraTable = T(iExtra);
        li.iJunctionCountTable = T(iJunction);
        li.iJunctionKindTable = T(iJKind);
        li.iJunctionValueCountTable = T(iJValueCount);
        li.iJunctionValueTable = T(iJValue);
        li.iJunctionNameCountTable = T(iJNameCount);
        li.iJunctionNameKindTable = T(iJNameKind);
        li.iShapeCountTable = T(iShapeCount);
        li.iShapeDeltaTable = T(iShapeDelta);
        li.iPointAttrPresenceTable = T(iPresence);
        li.iPointAttrValueTable = T(iAttrValue);
        li.iPointAttrRunTable = T(iAttrRun);
        li.iHouseNumberCountTable = T(iHouseCount);
        li.iHouseNumberFlagsTable = T(iHouseFlags);
        li.iHouseNumberStartTable = T(iHouseStart);
        li.iHouseNumberEndTable = T(iHouseEnd);
        li.iJunctionLaneCountTable = T(iLaneCount);
        li.iJunctionLaneFromTable = T(iLaneFrom);
        li.iJunctionLaneToTable = T(iLaneTo);
        li.iJunctionLaneValueTable = T(iLaneValue);
        li.iJunctionLaneExtraTable = T(iLaneExtra);
        // The field widths are taken from a default TLineCodes. Codes() leaves them at the same
        // defaults, so writer and reader agree; a width changed in one place has to be changed in
        // the other.
        const mapwriter::TLineCodes c;
        li.iNeighbourEscapeBits = c.iNeighbourEscapeBits;
        li.iLengthEscapeBits = c.iLengthEscapeBits;
        li.iTurnCodeEscapeBits = c.iTurnCodeEscapeBits;
        li.iRestrictionEscapeBitsA = c.iRestrictionEscapeBitsA;
        li.iRestrictionEscapeBitsB = c.iRestrictionEscapeBitsB;
        li.iNameIdBits = c.iNameIdBits;
        li.iRoadNumberIdBits = c.iRoadNumberIdBits;
        li.iNodeIdBits = c.iNodeIdBits;
        li.iShapeEscapeBits = c.iShapeEscapeBits;
        li.iNodeNameExtraBits = c.iNodeNameExtraBits;
        li.iRegionBits = c.iRegionBits;
        return li;
    }

    // The written code tables as a map information file stores them, by table.
    std::map<int32_t, mapwriter::TBytes> MapTableBytes() const {
        // A new kind of field needs an entry here as well as a TCode member, a Make() call and
        // lines in LineInfo() and Codes(). Without this entry a map folder written from the
        // network would lack the table, though the readers opened by this class would still have
        // it.
        const std::pair<int32_t, const TCode*> codes[] = {
            {ELineCountTable, &iCount}, {ENeighbourDeltaTable, &iDelta}, {ELineClassTable, &iClass},
            {ELineFlagsTable, &iFlags}, {ELineLengthTable, &iLength}, {ESpeedTable, &iSpeed},
            {ESpeedProfileTable, &iProfile}, {ETurnCodeCountTable, &iTurn}, {ERestrictionCountTable, &iRCount},
            {ERestrictionKindTable, &iRKind}, {ERestrictionSubTable, &iRSub}, {ERestrictionValueATable, &iRA},
            {ERestrictionValueBTable, &iRB}, {ELineExtraTable, &iExtra}, {EJunctionCountTable, &iJunction},
            {EJunctionKindTable, &iJKind}, {EJunctionValueCountTable, &iJValueCount},
            {EJunctionValueTable, &iJValue}, {EJunctionNameCountTable, &iJNameCount},
            {EJunctionNameKindTable, &iJNameKind},
            {EShapeCountTable, &iShapeCount}, {EShapeDeltaTable, &iShapeDelta},
            {EPointAttrPresenceTable, &iPresence}, {EPointAttrValueTable, &iAttrValue},
            {EPointAttrRunTable, &iAttrRun}, {EHouseNumberCountTable, &iHouseCount},
            {EHouseNumberFlagsTable, &iHouseFlags}, {EHouseNumberStartTable, &iHouseStart},
            {EHouseNumberEndTable, &iHouseEnd}, {EJunctionLaneCountTable, &iLaneCount},
            {EJunctionLaneFromTable, &iLaneFrom}, {EJunctionLaneToTable, &iLaneTo},
            {EJunctionLaneValueTable, &iLaneValue}, {EJunctionLaneExtraTable, &iLaneExtra}};
        std::map<int32_t, mapwriter::TBytes> out;
        // The result is keyed by table number, so the order of the list above has no effect.
        for (const auto& [table, code] : codes)
            if (code->first) out[table] = code->first->TableBytes();
        return out;
    }

    TNodeRec Node(int32_t aId) {
        TNodeRec n;
        // A failed read is reported but does not stop the test, and the caller still receives a
        // record.
        EXPECT_NE(iNodes.ReadNode(aId, &n), nullptr) << "node " << aId;
        return n;
    }

    // The description and the written files are public because the map folder fixtures copy them
    // into their own map information and data files.
    TNetworkDesc iDesc;
    mapwriter::TNodeFiles iFiles;
    CNodeReader iNodes;
    CLineReader iLinesReader;

private:
    using TCode = std::pair<std::unique_ptr<mapwriter::THuffmanCode>, std::unique_ptr<TTable>>;

    // Builds both halves of a pair from one symbol list: first the code the writer uses, then the
    // table the reader uses, compiled from that very code. The second step reads the first, so
    // their order is fixed.
    static void Make(TCode& aCode, const std::vector<uint32_t>& aSymbols) {
        aCode.first = std::make_unique<mapwriter::THuffmanCode>(mapwriter::CodeForSymbols(aSymbols));
        aCode.second = std::make_unique<TTable>(CompileWritten(*aCode.first));
    }
    // Gives null for a pair that Make() has not filled yet.
    static const THuffmanTable* T(const TCode& aCode) { return aCode.second ? aCode.second->iTable : nullptr; }

    // The result only borrows the codes. Its pointers stay valid until Make() replaces a code or
    // the network is destroyed.
    mapwriter::TLineCodes Codes() const {
        mapwriter::TLineCodes c;
        c.iVersion = iDesc.iVersion;
        c.iFeatures = iDesc.iFeatures;
        c.iExtraFlags = iDesc.iExtraFlags;
        c.iHasFlagsTable = iDesc.iHasFlagsTable;
        c.iLineCount = iCount.first.get();
        c.iNeighbourDelta = iDelta.first.get();
        c.iLineClass = iClass.first.get();
        c.iLineFlags = iFlags.first.get();
        c.iLineLength = iLength.first.get();
        c.iSpeed = iSpeed.first.get();
        c.iSpeedProfile = iProfile.first.get();
        c.iTurnCodeCount = iTurn.first.get();
        c.iRestrictionCount = iRCount.first.get();
        c.iRestrictionKind = iRKind.first.get();
        c.iRestrictionSub = iRSub.first.get();
        c.iRestrictionValueA = iRA.first.get();
        c.iRestrictionValueB = iRB.first.get();
        c.iLineExtra = iExtra.first.get();
        c.iJunctionCount = iJunction.first.get();
        c.iJunctionKind = iJKind.first.get();
        c.iJunctionValueCount = iJValueCount.first.get();
        c.iJunctionValue = iJValue.first.get();
        c.iJunctionNameCount = iJNameCount.first.get();
        c.iJunctionNameKind = iJNameKind.first.get();
        c.iShapeCount = iShapeCount.first.get();
        c.iShapeDelta = iShapeDelta.first.get();
        c.iPointAttrPresence = iPresence.first.get();
        c.iPointAttrValue = iAttrValue.first.get();
        c.iPointAttrRun = iAttrRun.first.get();
        c.iHouseNumberCount = iHouseCount.first.get();
        c.iHouseNumberFlags = iHouseFlags.first.get();
        c.iHouseNumberStart = iHouseStart.first.get();
        c.iHouseNumberEnd = iHouseEnd.first.get();
        c.iJunctionLaneCount = iLaneCount.first.get();
        c.iJunctionLaneFrom = iLaneFrom.first.get();
        c.iJunctionLaneTo = iLaneTo.first.get();
        c.iJunctionLaneValue = iLaneValue.first.get();
        c.iJunctionLaneExtra = iLaneExtra.first.get();
        return c;
    }

    mapwriter::TNodeTail Tail(size_t aNode) const {
        // Nodes without an entry in iTails get a default tail, so a description may leave the list
        // empty.
        return aNode < iDesc.iTails.size() ? iDesc.iTails[aNode] : mapwriter::TNodeTail();
    }

    TCode iJunction, iJKind, iJValueCount, iJValue, iJNameCount, iJNameKind, iShapeCount, iShapeDelta, iPresence, iAttrValue, iAttrRun;
    TCode iCount, iDelta, iClass, iFlags, iLength, iSpeed, iProfile, iTurn, iRCount, iRKind, iRSub, iRA, iRB, iExtra;
    TCode iHouseCount, iHouseFlags, iHouseStart, iHouseEnd, iLaneCount, iLaneFrom, iLaneTo, iLaneValue, iLaneExtra;
    std::unique_ptr<TDataFile> iNodeFile, iLineFile;
    std::unique_ptr<CGameFileCache> iNodeCache, iLineCache;
};

// Lines that run both ways between the given node pairs; the record at each
// end is derived from aTemplate (names only matter at the higher end).
inline void AddLine(TNetworkDesc& aDesc, int32_t aA, int32_t aB, mapwriter::TLineDesc aTemplate) {
    const size_t need = size_t(std::max(aA, aB)) + 1;
    if (aDesc.iLines.size() < need) aDesc.iLines.resize(need);
    aTemplate.iTo = aB;
    // Appending makes the order of the AddLine calls the order of lines at a node, and thereby
    // fixes the line index used in road ids.
    aDesc.iLines[size_t(aA)].push_back(aTemplate);
    // A line from a node to itself is stored once; without this test it would appear twice in the
    // same list.
    if (aA != aB) {
        // Only the target changes for the second record. Steps and attributes are copied as they
        // are, not reversed, so they describe the way from the higher node.
        aTemplate.iTo = aA;
        aDesc.iLines[size_t(aB)].push_back(aTemplate);
    }
}

// Ten nodes; 7-2 has the steps (3, 3) three times from node 7, 8-5 a zero
// step, 4-3 no shape. Point attributes with a zero run on 7-2.
inline TNetworkDesc ShapeNetwork(uint32_t aExtraFeatures) {
    TNetworkDesc desc;
    // The caller's bits are added to 0x100, but the other default feature bits of TNetworkDesc are
    // dropped.
    desc.iFeatures = 0x100 | aExtraFeatures;
    desc.iExtraFlags = 0;
    for (int32_t n = 0; n < 10; ++n) {
        mapwriter::TNodeDesc node;
        // The nodes lie on a slanted row: node 7 is at (1700, 2350) and node 2 at (1200, 2100).
        node.iX = 1000 + 100 * n;
        node.iY = 2000 + 50 * n;
        desc.iNodes.push_back(node);
    }
    desc.iTails.resize(10);
    for (mapwriter::TNodeTail& t : desc.iTails) t.iWrite = true;
    // Only nodes 7 and 4 are given names in their tails; the others get a written tail with
    // default content.
    desc.iTails[7].iName = 99;
    desc.iTails[7].iName2 = 5;
    desc.iTails[4].iName = 12;
    mapwriter::TLineDesc shaped;
    shaped.iClass = 2;
    shaped.iLength = 80;
    // In this network the flag is set on the two lines that have steps and left off the plain one.
    shaped.iFlags = 0x40;
    // From node 7 at (1700, 2350) the points in between are (1703, 2353), (1706, 2356) and (1709,
    // 2359).
    shaped.iSteps = {{3, 3}, {3, 3}, {3, 3}};
    // There is one value for each point including both ends: three steps and two end nodes make
    // five, with the zero run on the points in between.
    shaped.iAttrs = {5, 0, 0, 0, -3};
    AddLine(desc, 7, 2, shaped);
    // The copy keeps class, length and flags. Its steps and attributes are both replaced, since
    // two steps need four values.
    mapwriter::TLineDesc zero = shaped;
    // From node 8 at (1800, 2400) the first step leads to (1802, 2400) and the second stays there,
    // giving the same point twice.
    zero.iSteps = {{2, 0}, {0, 0}};
    zero.iAttrs = {1, 2, 3, 4};
    AddLine(desc, 8, 5, zero);
    mapwriter::TLineDesc plain;
    plain.iClass = 2;
    plain.iLength = 30;
    // The highest node with a line is 8, so iLines ends with nine lists and node 9 relies on the
    // constructor to write its empty one.
    AddLine(desc, 4, 3, plain);
    return desc;
}

} // namespace test
