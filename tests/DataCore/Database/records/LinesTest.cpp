#include <gtest/gtest.h>

#include "tests/DataCore/Database/RoadNetworkFixture.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace lines_test {

namespace {

using mapwriter::TLineDesc;
using mapwriter::TNodeDesc;
using test::AddLine;
using test::TNetworkDesc;
using test::TRoadNetwork;

TLineDesc Line(uint8_t aClass, uint32_t aLength, int32_t aName, int32_t aRoad) {
    TLineDesc l;
    l.iClass = aClass;
    l.iLength = aLength;
    l.iNameId = aName;
    l.iRoadNumberId = aRoad;
    return l;
}

// Nodes 0..1499 on a row; only a few carry lines (the others have empty
// lists), so that a delta above 1023 can be written.
TNetworkDesc Network(int32_t aVersion) {
    TNetworkDesc desc;
    desc.iVersion = aVersion;
    desc.iHasFlagsTable = true;  // restriction lists need flag bits beyond the class word
    desc.iLayout.iBlockShift = 4;
    for (int32_t n = 0; n < 1500; ++n) {
        TNodeDesc node;
        node.iX = 100 + n;
        node.iY = 200;
        desc.iNodes.push_back(node);
    }
    desc.iLines.resize(1500);
    TLineDesc a = Line(0x23, 250, 40, 5);
    a.iFlags = 0x01 | 0x04 | 0x08;
    a.iSector = 5;
    a.iSpeed = 90;
    a.iProfileSpeed = 70;
    a.iLinkNode = 1234;
    AddLine(desc, 3, 5, a);                       // 5 -> 3: names at node 5
    TLineDesc b = Line(0x23, 0, 40, 5);           // length 0: escape
    b.iFlags = 0x10;
    AddLine(desc, 5, 4, b);                       // same name and road number as before
    TLineDesc c = Line(0x09, 70000 & 0xFFFF, 41, 6);  // road class 9: no sector
    c.iFlags = 0x20 | 0x1000;
    c.iTurnGroups = {{{0, 1, 2}, {3, 7}}, {{1}}};
    c.iRestrictions = {{6, 2, 5, 2000}, {1, 0, 1500, 3}};
    c.iExtra = 9;
    c.iWriteExtra = true;
    AddLine(desc, 5, 1400, c);                    // delta 1395: escape
    TLineDesc self = Line(0x0C, 30, 42, -1);      // class byte 12, a loop
    AddLine(desc, 6, 6, self);
    TLineDesc old = Line(0x02, 10, -1, -1);
    old.iFlags = 0x02;
    AddLine(desc, 6, 7, old);
    desc.iLayout.iBlockExtraBytes = std::vector<bool>(94, false);
    desc.iLayout.iBlockExtraBytes[0] = true;
    desc.iLayout.iBlockExtraBytes[1400 / 16] = true;
    return desc;
}

TEST(Lines, ListsReadBackAtEachVersion) {
    // The last run keeps the block headers in the node reader's compact table.
    const std::pair<int32_t, bool> runs[] = {{704, false}, {705, false}, {719, false}, {720, false}, {780, false}, {780, true}};
    for (const auto& [version, compact] : runs) {
        SCOPED_TRACE(testing::Message() << version << (compact ? " compact" : ""));
        TNetworkDesc desc = Network(version);
        desc.iHeadersInMemory = compact;
        TRoadNetwork net(desc);
        TLineRec lines[KMaxNodeLines];
        const TNodeRec five = net.Node(5);
        EXPECT_EQ(net.iNodes.GetNodeLinesBitOffset(five), int64_t(net.iFiles.iListOffsets[5]));
        ASSERT_EQ(net.iLinesReader.ReadNodeLines(five, ELineReadPlain, lines, KMaxNodeLines), 3);
        // 5 -> 3 carries the names (5 is the higher end).
        EXPECT_EQ(lines[0].iFrom, 5);
        EXPECT_EQ(lines[0].iTo, 3);
        EXPECT_EQ(lines[0].iClass, 0x23);
        EXPECT_EQ(lines[0].iSector, 5);
        EXPECT_EQ(lines[0].iLength, 250);
        EXPECT_EQ(lines[0].iSpeed[0], 90);
        EXPECT_EQ(lines[0].iProfileSpeed, 70);
        EXPECT_EQ(lines[0].iFlags, 0x01u | 0x04 | 0x08 | KLineNamesComplete);
        EXPECT_EQ(lines[0].iNameId, 40);
        EXPECT_EQ(lines[0].iRoadNumberId, 5);
        EXPECT_EQ(lines[0].iExtra, 0);  // block without extra bytes
        EXPECT_EQ(lines[0].iData, nullptr);  // link nodes only with read type 4
        // 5 -> 4: repeated name and road number.
        EXPECT_EQ(lines[1].iTo, 4);
        EXPECT_EQ(lines[1].iLength, 0);
        EXPECT_EQ(lines[1].iNameId, 40);
        EXPECT_EQ(lines[1].iRoadNumberId, 5);
        EXPECT_EQ(lines[1].iFlags, 0x10u | KLineNamesComplete);
        // 5 -> 1400: stored at the lower end, so no names yet.
        EXPECT_EQ(lines[2].iTo, 1400);
        EXPECT_EQ(lines[2].iSector, 0);
        EXPECT_EQ(lines[2].iLength, 70000 & 0xFFFF);
        EXPECT_EQ(lines[2].iNameId, -1);
        EXPECT_EQ(lines[2].iFlags & KLineNamesComplete, 0u);

        // The lower end completes from the higher one.
        TLineRec completed = lines[2];
        EXPECT_EQ(net.iLinesReader.CompleteLineFromReverse(completed), 0);
        EXPECT_EQ(completed.iNameId, 41);
        EXPECT_EQ(completed.iRoadNumberId, 6);
        EXPECT_EQ(completed.iFrom, 5);
        EXPECT_EQ(completed.iTo, 1400);
        EXPECT_EQ(completed.iExtra, version >= 710 ? 9 : 0);  // no block headers, no extra bytes
        EXPECT_NE(completed.iFlags & KLineNamesComplete, 0u);

        // Node 1400 (a block with extra bytes): turn codes, restrictions, link.
        const TNodeRec far = net.Node(1400);
        ASSERT_EQ(net.iLinesReader.ReadNodeLines(far, ELineReadTurnCodes, lines, KMaxNodeLines), 1);
        EXPECT_EQ(lines[0].iTo, 5);
        EXPECT_EQ(lines[0].iExtra, version >= 710 ? 9 : 0);
        EXPECT_EQ(lines[0].iNameId, 41);
        ASSERT_EQ(lines[0].iCount, 2);
        const auto* codes = static_cast<const uint32_t*>(lines[0].iData);
        EXPECT_EQ(codes[0], 0x321u);
        EXPECT_EQ(codes[1], 0x84u);
        ASSERT_EQ(net.iLinesReader.ReadNodeLines(far, ELineReadSecondTurnCodes, lines, KMaxNodeLines), 1);
        ASSERT_EQ(lines[0].iCount, 1);
        EXPECT_EQ(static_cast<const uint32_t*>(lines[0].iData)[0], 0x2u);

        // Version 704 turns the old closed bit into the direction field.
        const TNodeRec seven = net.Node(7);
        ASSERT_EQ(net.iLinesReader.ReadNodeLines(seven, ELineReadPlain, lines, KMaxNodeLines), 1);
        EXPECT_EQ(lines[0].iFlags & 0x1Fu, version < 705 ? 0x18u : 0x02u);
    }
}

TEST(Lines, LinkNodesAndLoops) {
    TRoadNetwork net(Network(780));
    TLineRec lines[KMaxNodeLines];
    ASSERT_EQ(net.iLinesReader.ReadNodeLines(net.Node(5), ELineReadLinkNodes, lines, KMaxNodeLines), 3);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(lines[0].iData), 1234u);
    // A loop carries its names; class byte 12 completes with none.
    ASSERT_EQ(net.iLinesReader.ReadNodeLines(net.Node(6), ELineReadPlain, lines, KMaxNodeLines), 2);
    EXPECT_EQ(lines[0].iTo, 6);
    EXPECT_EQ(lines[0].iNameId, 42);
    TLineRec low;
    ASSERT_EQ(net.iLinesReader.ReadLineToNode(&low, net.Node(6), 7, ELineReadPlain), 1);
    low.iClass = 12;
    EXPECT_EQ(net.iLinesReader.CompleteLineFromReverse(low), 0);
    EXPECT_EQ(low.iNameId, -1);
    EXPECT_NE(low.iFlags & KLineNamesComplete, 0u);
}

TEST(Lines, LookupsByNodeAndReference) {
    TRoadNetwork net(Network(780));
    EXPECT_EQ(net.iLinesReader.FindLineIndexAtNode(5, 1400), 2);
    EXPECT_EQ(net.iLinesReader.FindLineIndexAtNode(5, 6), -1);
    EXPECT_EQ(net.iLinesReader.FindLineIndexAtNode(1500, 6), -9000);
    int32_t ids[KMaxNodeLines];
    EXPECT_EQ(net.iLinesReader.ReadNodeNeighbours(net.Node(5), ids), 3);
    EXPECT_EQ(ids[2], 1400);
    TLineRec rec;
    EXPECT_EQ(net.iLinesReader.FindLineIndexToNode(&rec, net.Node(5), 4), 1);
    EXPECT_EQ(rec.iTo, 4);
    EXPECT_EQ(net.iLinesReader.FindLineIndexToNode(&rec, net.Node(5), 9), -1);
    EXPECT_EQ(rec.iFrom, -1);
    const TRoadID refs[] = {MakeRoadID(5, 2), MakeRoadID(5, 3), MakeRoadID(5, 15)};
    EXPECT_EQ(net.iLinesReader.GetRoadEndNode(&refs[0]), 1400);
    EXPECT_EQ(net.iLinesReader.GetRoadEndNode(&refs[1]), -1);
    EXPECT_EQ(net.iLinesReader.GetRoadEndNode(&refs[2]), -1);
    TNodeRec end;
    ASSERT_NE(net.iLinesReader.ReadRoadEndNode(&end, &refs[0]), nullptr);
    EXPECT_EQ(end.iId, 1400);
    EXPECT_EQ(net.iLinesReader.GetLineNameId(rec = [&] {
                  TLineRec r;
                  net.iLinesReader.ReadLineToNode(&r, net.Node(5), 1400, 0);
                  return r;
              }()),
              41);
    int32_t count = 0;
    TLineRec* array = net.iLinesReader.ReadNodeLines(net.Node(5), &count, ELineReadPlain);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(array[2].iTo, 1400);
    CLineReader::FreeLineArray(array);
    {
        test::ScopedAllocFailure fail(1);
        EXPECT_EQ(net.iLinesReader.ReadNodeLines(net.Node(5), &count, ELineReadPlain), nullptr);
    }
}

TEST(Lines, LongListsAreReadAfterWindowGrowth) {
    TNetworkDesc desc = Network(780);
    // Many turn codes make node 10's list far longer than the first window.
    TLineDesc longLine = Line(0x01, 40, 7, -1);
    longLine.iFlags = 0x20;
    for (int k = 0; k < 30; ++k) longLine.iTurnGroups.resize(1), longLine.iTurnGroups[0].push_back({9, 9, 9, 9, 9, 9, 9, 9});
    AddLine(desc, 11, 10, longLine);
    TRoadNetwork net(desc);
    TLineRec lines[KMaxNodeLines];
    const int32_t before = net.iLinesReader.WindowReads();
    ASSERT_EQ(net.iLinesReader.ReadNodeLines(net.Node(11), ELineReadStoredTurnCodes, lines, KMaxNodeLines), 1);
    EXPECT_GT(net.iLinesReader.WindowReads() - before, 1);
    EXPECT_EQ(lines[0].iTo, 10);
    EXPECT_EQ(lines[0].iNameId, 7);
    EXPECT_EQ(lines[0].iCount, 30);
    EXPECT_EQ(static_cast<const uint32_t*>(lines[0].iData)[29], 0xAAAAAAAAu);
}

TEST(Lines, CorruptListsAreRefused) {
    TRoadNetwork net(Network(780));
    TLineRec lines[KMaxNodeLines];
    // Line file cut in the middle of node 5's list.
    const uint64_t at = net.iFiles.iListOffsets[5] / 8 + 2;
    std::vector<uint8_t> cut(net.iFiles.iLineFile.begin(), net.iFiles.iLineFile.begin() + int64_t(at));
    net.Open(net.iFiles.iNodeFile, cut);
    EXPECT_EQ(net.iLinesReader.ReadNodeLines(net.Node(5), ELineReadPlain, lines, KMaxNodeLines), -9000);
    EXPECT_EQ(net.iLinesReader.ReadNodeNeighbours(net.Node(5), nullptr), -1);
    // Too few slots for the list.
    net.Open(net.iFiles.iNodeFile, net.iFiles.iLineFile);
    EXPECT_EQ(net.iLinesReader.ReadNodeLines(net.Node(5), ELineReadPlain, lines, 2), -9000);
    // A table the map needs is missing.
    CLineReader bare;
    TLineFileInfo info = net.LineInfo();
    info.iLineClassTable = nullptr;
    EXPECT_EQ(bare.Init(nullptr, &net.iNodes, info), -9000);
    info = net.LineInfo();
    info.iNameIdBits = 40;
    CGameFileCache cache(100, 100, nullptr);
    EXPECT_EQ(bare.Init(&cache, &net.iNodes, info), -9000);
}

TEST(Lines, RestrictionListsBeyondAByteOfEntriesAreRefused) {
    // The entries are read past one by one; a count no line reaches is corrupt.
    for (const uint32_t entries : {255u, 256u}) {
        TNetworkDesc desc = Network(780);
        desc.iLines[5].back().iRestrictions.assign(entries, mapwriter::TRestrictionDesc{1, 0, 3, 4});
        TRoadNetwork net(desc);
        TLineRec lines[KMaxNodeLines];
        EXPECT_EQ(net.iLinesReader.ReadNodeLines(net.Node(5), ELineReadPlain, lines, KMaxNodeLines),
                  entries <= 255 ? 3 : -9000)
            << entries;
    }
}

TEST(Lines, TooManyLinesAtANodeAreRefused) {
    TNetworkDesc desc = Network(780);
    for (int32_t k = 0; k < 15; ++k) AddLine(desc, 20, 30 + k, Line(0x01, 10, -1, -1));
    TRoadNetwork net(desc);
    TLineRec lines[KMaxNodeLines];
    EXPECT_EQ(net.iLinesReader.ReadNodeLines(net.Node(20), ELineReadPlain, lines, KMaxNodeLines), -9000);
    EXPECT_EQ(net.iLinesReader.ReadNodeLines(net.Node(30), ELineReadPlain, lines, KMaxNodeLines), 1);
}

} // namespace

}  // namespace lines_test
