/*
 * Builds small node networks, opens them with TRoadNetwork and checks that the node reader gives
 * back the positions, classes, region marks and line list offsets that went in. ElevenNodes
 * supplies the base network, and the tests vary version, block size, regions and header storage
 * before it is written. Further tests count decodes to pin down which nodes are remembered, and
 * hand Init inconsistent header values, which it must refuse with -9000.
 */
#include <gtest/gtest.h>

#include "tests/DataCore/Database/RoadNetworkFixture.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace nodes_test {

namespace {

using mapwriter::TLineDesc;
using mapwriter::TNodeDesc;
using test::TNetworkDesc;
using test::TRoadNetwork;

// Eleven nodes in blocks of four (the last block partial), each with one
// line to the next node so that every list has the same length.
TNetworkDesc ElevenNodes(int32_t aVersion) {
    TNetworkDesc desc;
    desc.iVersion = aVersion;
    for (int32_t n = 0; n < 11; ++n) {
        TNodeDesc node;
        // X jumps back by up to 10000 while Y only climbs: node 2 sits at 590074, below node 0's
        // 600000, so the first node of a block need not have its smallest X.
        node.iX = 600000 + n * 37 - (n % 3) * 5000;
        node.iY = 5000000 + n * 1111;
        node.iRawClass = uint32_t(n % 8);
        desc.iNodes.push_back(node);
    }
    desc.iLines.resize(11);
    for (int32_t n = 0; n < 11; ++n) {
        TLineDesc l;
        // Node 10 points back to 9, as there is no node 11; its list stays as long as the others.
        l.iTo = n == 10 ? 9 : n + 1;
        l.iClass = 3;
        l.iLength = 100;
        desc.iLines[size_t(n)].push_back(l);
    }
    return desc;
}

// One layout to try. iBlockRegions has an entry for each block of four nodes, where -1 stands for
// a mixed block whose nodes carry their own region marks. It may stay empty only when iRegions is
// false, since the test indexes it by block otherwise.
struct TNodeCase {
    const char* iName;
    int32_t iVersion;
    bool iRegions;
    int32_t iRegionCount;
    std::vector<int32_t> iBlockRegions;
    bool iInMemory = false;
};

TEST(Nodes, RecordsReadBackAtEachLayout) {
    const TNodeCase cases[] = {
        {"map-wide widths", 709, false, 0, {}},
        {"block headers", 710, false, 0, {}},
        {"regions in a byte", 780, true, 12, {3, -1, 7}},
        {"regions in 16 bits", 780, true, 300, {-1, 299, -1}},
        {"compact headers", 780, false, 0, {}, true},
        {"compact headers with regions", 780, true, 300, {-1, 299, -1}, true},
    };
    for (const TNodeCase& c : cases) {
        SCOPED_TRACE(c.iName);
        TNetworkDesc desc = ElevenNodes(c.iVersion);
        desc.iLayout.iHasRegions = c.iRegions;
        desc.iLayout.iRegionCount = c.iRegionCount;
        desc.iLayout.iBlockRegions = c.iBlockRegions;
        for (int32_t n = 0; n < 11; ++n) desc.iNodes[size_t(n)].iRegionMark = n % 2;
        desc.iHeadersInMemory = c.iInMemory;
        TRoadNetwork net(desc);
        for (int32_t n = 0; n < 11; ++n) {
            const TNodeRec node = net.Node(n);
            EXPECT_EQ(node.iId, n);
            EXPECT_EQ(node.iX, desc.iNodes[size_t(n)].iX);
            EXPECT_EQ(node.iY, desc.iNodes[size_t(n)].iY);
            EXPECT_EQ(node.iClass, desc.iClassTable[desc.iNodes[size_t(n)].iRawClass]);
            const int32_t region = c.iRegions ? c.iBlockRegions[size_t(n / 4)] : 0;
            // The mark comes back only from a mixed block: with regions {3, -1, 7}, node 5 in
            // block 1 reads 1, while node 1 in block 0 reads 0 although 1 was set.
            EXPECT_EQ(node.iRegionMark, c.iRegions && region == -1 ? n % 2 : 0) << n;
            EXPECT_EQ(net.iNodes.GetNodeLinesBitOffset(node), int64_t(net.iFiles.iListOffsets[size_t(n)])) << n;
            // Region numbers are compared as 16 bits, so a mixed block's -1 reads 0xFFFF, as does
            // a block of a map without regions.
            EXPECT_EQ(net.iNodes.NodeBlockRegion(n / 4), c.iRegions ? uint32_t(region) & 0xFFFF : 0xFFFFu);
        }
        TNodeRec out;
        EXPECT_EQ(net.iNodes.ReadNode(11, &out), nullptr);
        EXPECT_EQ(net.iNodes.ReadNode(-1, &out), nullptr);
        if (c.iRegions) {
            // A mixed block spends one more bit a node than a block with a region.
            const int32_t mixed = c.iBlockRegions[0] == -1 ? 0 : 1;
            const int32_t single = 1 - mixed;
            const TNodeBlockHeader* h = net.iNodes.GetNodeBlockHeader(mixed);
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(h->iWidths[4], 1);
            h = net.iNodes.GetNodeBlockHeader(single);
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(h->iWidths[4], 0);
        }
    }
}

TEST(Nodes, PreBlockHeaderMapsUseClassWidthFour) {
    TRoadNetwork net(ElevenNodes(709));
    const TNodeBlockHeader* h = net.iNodes.GetNodeBlockHeader(1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->iWidths[3], 4);
    EXPECT_EQ(h->iWidths[4], 0);
    EXPECT_EQ(h->iBias, 0);
    // With one width for the whole map, block 2 starts after 2 * 4 = 8 nodes of iBitsPerNode bits.
    EXPECT_EQ(net.iNodes.NodeBlockBitOffset(2), int64_t(8) * net.iFiles.iBitsPerNode);
}

TEST(Nodes, TwoRecentNodesAreAnsweredWithoutDecoding) {
    TRoadNetwork net(ElevenNodes(780));
    TNodeRec n;
    const int32_t before = net.iNodes.Decodes();
    net.iNodes.ReadNode(1, &n);
    net.iNodes.ReadNode(2, &n);
    net.iNodes.ReadNode(1, &n);
    EXPECT_EQ(net.iNodes.Decodes() - before, 2);
    // Nodes 3 and 4 push out 1 and 2, so the last read decodes node 1 again: 2 + 3 = 5.
    net.iNodes.ReadNode(3, &n);
    net.iNodes.ReadNode(4, &n);
    net.iNodes.ReadNode(1, &n);
    EXPECT_EQ(net.iNodes.Decodes() - before, 5);
    EXPECT_EQ(n.iId, 1);
}

TEST(Nodes, CorrectionWidthZeroAndBias) {
    // One node a block: the interpolation is exact, so no correction bits.
    TNetworkDesc desc = ElevenNodes(780);
    desc.iLayout.iBlockShift = 0;
    desc.iLayout.iExtraBias = 5;
    TRoadNetwork net(desc);
    for (int32_t n = 0; n < 11; ++n) {
        const TNodeRec node = net.Node(n);
        // With no correction bits the offset field is just the bias of 5, and
        // GetNodeLinesBitOffset must still arrive at the list's true offset.
        EXPECT_EQ(node.iLineOffset, 5u);
        EXPECT_EQ(net.iNodes.GetNodeLinesBitOffset(node), int64_t(net.iFiles.iListOffsets[size_t(n)]));
    }
}

TEST(Nodes, CorruptValuesAreRefused) {
    TRoadNetwork net(ElevenNodes(780));
    // A node file cut short: the last nodes cannot be read.
    std::vector<uint8_t> shortNodes(net.iFiles.iNodeFile.begin(), net.iFiles.iNodeFile.begin() + 8);
    net.Open(shortNodes, net.iFiles.iLineFile);
    TNodeRec n;
    EXPECT_NE(net.iNodes.ReadNode(0, &n), nullptr);
    EXPECT_EQ(net.iNodes.ReadNode(10, &n), nullptr);

    // Header values that cannot describe a node file.
    CGameFileCache cache(100, 100, nullptr);
    TNodeFileInfo info;
    info.iVersion = 780;
    info.iNodeCount = 11;
    info.iBlockShift = 2;
    const int64_t starts[4] = {0, 10, 5, 20};  // not ascending
    info.iLineStarts = starts;
    info.iBlockCount = 3;
    const std::vector<uint8_t> records(63, 0);
    info.iBlockRecords = records.data();
    // 63 bytes make 21 for each of three blocks, and 11 nodes in blocks of four need those three:
    // 4 + 4 + 3.
    info.iBlockRecordBytes = 63;
    CNodeReader reader;
    EXPECT_EQ(reader.Init(&cache, info), -9000);
    const int64_t good[4] = {0, 10, 15, 20};
    info.iLineStarts = good;
    EXPECT_EQ(reader.Init(&cache, info), 0);
    // Each block value is put back before the next is spoiled, so that a refusal has a single
    // cause.
    info.iBlockRecordBytes = 62;  // one record short
    EXPECT_EQ(reader.Init(&cache, info), -9000);
    info.iBlockRecordBytes = 63;
    info.iBlockCount = 2;  // too few blocks for the nodes
    EXPECT_EQ(reader.Init(&cache, info), -9000);
    info.iBlockCount = 3;
    info.iVersion = 700;
    info.iXBits = 33;  // wider than a field can be
    EXPECT_EQ(reader.Init(&cache, info), -9000);
}

} // namespace

}  // namespace nodes_test
