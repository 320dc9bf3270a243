/*
 * Writes a table of road numbers with a Huffman code made from its own symbols, then reads the
 * texts back and tries bad numbers and bad header values. The same cache serves all the reads;
 * only the info passed to Init changes.
 */
#include <gtest/gtest.h>

#include <map>

#include "DataCore/Database/blocks/GameFileCache.h"
#include "DataCore/Database/names/RoadNumbers.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tools/mapwriter/RoadNumberWriter.h"

namespace {

TEST(RoadNumbers, TextsReadBackAndBadValuesAreRefused) {
    // The empty text checks that a record without characters reads as an empty string, not as an
    // error.
    const std::vector<std::string> texts = {"A1", "M25", "E40", "", "B1234"};
    std::map<uint32_t, uint64_t> counts;
    for (uint32_t s : mapwriter::RoadNumberSymbols(texts)) ++counts[s];
    const mapwriter::THuffmanCode code = mapwriter::THuffmanCode::FromCounts(counts);
    test::TTable table(test::CompileWritten(code));
    const mapwriter::TRoadNumberTable written = mapwriter::WriteRoadNumbers(texts, code);
    test::TDataFile file(written.iBytes);
    CGameFileCache cache(100, 100, nullptr);
    ASSERT_EQ(cache.Attach(file.File(), 10, 4, true, false), 1);
    TRoadNumberInfo info;
    info.iIndexBits = written.iIndexBits;
    info.iDataOffset = written.iDataOffset;
    info.iCount = int32_t(texts.size());
    info.iTextTable = table.iTable;
    CRoadNumberReader reader;
    ASSERT_EQ(reader.Init(&cache, info), 0);
    Tbuf<64> out;
    for (size_t r = 0; r < texts.size(); ++r) {
        ASSERT_EQ(reader.ReadRoadNumber(int32_t(r), out), 0);
        EXPECT_EQ(std::string(out.PtrZ()), texts[r]);
    }
    // Five texts are numbered 0 to 4, so 5 is the first one refused.
    EXPECT_EQ(reader.ReadRoadNumber(5, out), -9000);
    EXPECT_EQ(reader.ReadRoadNumber(-1, out), -9000);
    // A zero here is refused by Init itself, before any text is read.
    info.iDen = 0;
    EXPECT_EQ(reader.Init(&cache, info), -9000);
    info.iDen = 1;
    info.iBase = 1 << 20;  // texts beyond the file
    // Init accepts this base; the error comes only when a text is looked up.
    ASSERT_EQ(reader.Init(&cache, info), 0);
    EXPECT_EQ(reader.ReadRoadNumber(0, out), -9000);
}

} // namespace
