// A written map whose node-block headers are kept in memory (extra flag
// 0x00800000) opens and reads the same nodes and lines as the same network
// with its headers on file.
#include <gtest/gtest.h>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/Lines.h"
#include "tests/DataCore/Database/NetworkMapFixture.h"
#include "tests/DataCore/Database/WrittenMapFixture.h"

namespace {

// Eleven nodes in a row (three blocks of four) joined one to the next, with
// lines of different lengths so that the blocks' line data differ in size.
test::TNetworkDesc Row(uint32_t aExtraFlags) {
    test::TNetworkDesc desc = test::NodesInARow(11);
    desc.iExtraFlags = aExtraFlags;
    for (int32_t n = 1; n < 11; ++n) {
        mapwriter::TLineDesc line;
        line.iClass = n % 4;
        line.iLength = 40 + 30 * n;
        test::AddLine(desc, n - 1, n, line);
    }
    desc.iNodes[3].iRawClass = 5;
    return desc;
}

TEST(CompactBlockHeaders, AWrittenMapOpensAndReadsItsNodes) {
    test::TOpenNetworkMap onFile(Row(0));
    test::TOpenNetworkMap inMemory(Row(KExtraBlockHeadersInMemory));
    ASSERT_TRUE(onFile.iData->IsOpen() && inMemory.iData->IsOpen());
    const TMapInfo& info = inMemory.iData->Info();
    ASSERT_NE(info.iCompactBlockHeaders, nullptr);
    EXPECT_EQ(info.iBlockCount, 3);
    EXPECT_EQ(info.iCompactBlockBytes, (info.iBlockCount + 1) * info.iBlockRecordBytes);
    // The stored average is the one the other map works out from its records.
    EXPECT_GT(info.iAverageBlockLength, 0);
    EXPECT_EQ(info.iAverageBlockLength, onFile.iData->Info().iAverageBlockLength);
    EXPECT_EQ(onFile.iData->Info().iCompactBlockHeaders, nullptr);

    for (int32_t n = 0; n < 11; ++n) {
        SCOPED_TRACE(n);
        const TNodeRec a = onFile.Node(n), b = inMemory.Node(n);
        EXPECT_EQ(b.iX, a.iX);
        EXPECT_EQ(b.iY, a.iY);
        EXPECT_EQ(b.iClass, a.iClass);
        EXPECT_EQ(inMemory.iData->GetNodeLinesBitOffset(b), onFile.iData->GetNodeLinesBitOffset(a));
        TLineRec linesA[KMaxNodeLines], linesB[KMaxNodeLines];
        const int32_t count = onFile.iData->ReadNodeLines(a, ELineReadPlain, linesA, KMaxNodeLines);
        ASSERT_EQ(inMemory.iData->ReadNodeLines(b, ELineReadPlain, linesB, KMaxNodeLines), count);
        EXPECT_EQ(count, n == 0 || n == 10 ? 1 : 2);
        for (int32_t k = 0; k < count; ++k) {
            EXPECT_EQ(linesB[k].iTo, linesA[k].iTo);
            EXPECT_EQ(linesB[k].iLength, linesA[k].iLength);
            EXPECT_EQ(linesB[k].iClass, linesA[k].iClass);
        }
    }
    EXPECT_EQ(inMemory.Node(3).iClass, 5);
    EXPECT_EQ(inMemory.Line(4, 5).iLength, 40 + 30 * 5);
}

} // namespace
