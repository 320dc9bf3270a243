/*
 * Decodes short runs of symbols into text and compares the exact bytes, with escapes, phrases,
 * full buffers and broken tables among the cases. TTextFixture holds one code and its compiled
 * table; its Bits method encodes symbols, and the decoders read them back through a TBitReader.
 * Symbol 0 ends a text. Output is 8-bit or, after a leading ">>", two bytes per character, and a
 * text can change from the first form to the second midway, which rewrites what the buffer already
 * holds.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "DataCore/Database/names/HuffmanText.h"
#include "foundation/text/Tdes.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace huffman_text_test {

namespace {

using mapwriter::TBitBuffer;
using mapwriter::THuffmanCode;

// The two stored bytes of a character in two-byte text.
std::string Stored(uint32_t aCodePoint) {
    const uint16_t code = EncodeWideChar(aCodePoint);
    // The low byte comes first, whatever the byte order of the machine.
    return std::string{char(code & 0xFF), char(code >> 8)};
}

// A code over every symbol the cases use, and the bits of a symbol run.
class TTextFixture {
public:
    TTextFixture() {
        std::map<uint32_t, uint64_t> counts;
        for (uint32_t s : {0u, uint32_t('>'), uint32_t('A'), uint32_t('B'), uint32_t('C'), 0xE9u, 0x141u, 0x3A9u,
                           uint32_t('!'), 200u, 201u, 202u, 0xA7u, 0xBDu, 0xBEu})
            counts[s] = 1;
        // Wide characters also travel as two separate symbols, low byte and high byte, so both
        // halves need codes. Setting the count instead of adding keeps it at 1 when a half is
        // already there.
        for (uint32_t wide : {0x3A9u, 0x141u}) {
            const uint16_t code = EncodeWideChar(wide);
            counts[code & 0xFF] = 1;
            counts[code >> 8] = 1;
        }
        iCode = THuffmanCode::FromCounts(counts);
        iTable = test::CompileWritten(iCode);
    }
    ~TTextFixture() { FreeHuffmanTable(iTable); }

    std::vector<uint8_t> Bits(const std::vector<uint32_t>& aSymbols, uint32_t* aBits = nullptr) const {
        TBitBuffer bits;
        for (uint32_t s : aSymbols) iCode.Encode(s, bits);
        // The count is taken before the filler goes in, so it marks the bit right after the last
        // symbol.
        if (aBits) *aBits = uint32_t(bits.BitCount());
        bits.Write(0xFFFFFFFF, 32);  // whatever follows the text
        return bits.Bytes();
    }

    // Only a start value, replaced in the constructor once the counts are known.
    THuffmanCode iCode = THuffmanCode::FromLengths({{0, 1}, {1, 1}});
    THuffmanTable* iTable;
};

// The length comes from the descriptor, so a zero byte inside the text would not cut it short.
std::string Text(const Tdes& aText) { return std::string(reinterpret_cast<const char*>(aText.Ptr()), size_t(aText.ByteLength())); }

TEST(HuffmanText, EscapesAndTwoByteOutput) {
    TTextFixture f;
    const uint16_t omega = EncodeWideChar(0x3A9);
    const uint16_t lstroke = EncodeWideChar(0x141);
    // In two-byte text a plain character has '!' as its second byte: 'A', 'B', 0xE9 gives ">>",
    // "A!", "B!" and the two stored bytes of 0xE9. Without two-byte output a wide character
    // shrinks to its low byte, so 0x141 becomes 0x41.
    const struct {
        const char* iWhat;
        std::vector<uint32_t> iSymbols;
        bool iTwoByte;
        std::string iExpected;
    } cases[] = {
        {"a single > is a literal", {'>', 'A', 0}, true, ">A"},
        {"> then the end", {'>', 0}, true, ">"},
        {"plain text", {'A', 'B', 'C', 0}, true, "ABC"},
        {"> later is plain", {'A', '>', '>', 0}, true, "A>>"},
        {">> pairs form wide characters", {'>', '>', uint32_t(omega & 0xFF), uint32_t(omega >> 8), 'A', '!', 0}, true,
         ">>" + Stored(0x3A9) + "A!"},
        {"pairs without two-byte output keep the low byte", {'>', '>', uint32_t(lstroke & 0xFF), uint32_t(lstroke >> 8), 0}, false,
         std::string(1, char(0x141 & 0xFF))},
        // Pairs decode to "> >" in 8-bit text; the switch to two-byte text
        // must widen them, not take them for the two-byte marker.
        {"> characters from pairs, then a wide one", {'>', '>', '>', '!', '>', '!', uint32_t(omega & 0xFF), uint32_t(omega >> 8), 0},
         true, ">>>!>!" + Stored(0x3A9)},
        {"160 and above switch to two-byte text", {'A', 'B', 0xE9, 0}, true, ">>A!B!" + Stored(0xE9)},
        {"a character above 255", {'C', 0x141, 0}, true, ">>C!" + Stored(0x141)},
        {"without two-byte output", {'A', 0xE9, 0x141, 0}, false, "A\xE9\x41"},
        // The 8-bit codes of the letters beyond Latin-1 keep their meaning.
        {"8-bit codes in two-byte output", {0xA7, 0xE9, 0xBD, 0xBE, 0}, true, ">>\xA7!" + Stored(0xE9) + "\xBD!\xBE!"},
        {"8-bit codes in 8-bit output", {'A', 0xBD, 0}, false, "A\xBD"},
    };
    for (const auto& c : cases) {
        uint32_t bits = 0;
        const std::vector<uint8_t> data = f.Bits(c.iSymbols, &bits);
        TBitReader reader(data.data(), uint32_t(data.size()));
        // The old contents must vanish: decoding replaces the text and does not append to it.
        Tbuf<64> out("junk");
        DecodeHuffmanText(reader, f.iTable, nullptr, out, c.iTwoByte);
        EXPECT_EQ(Text(out), c.iExpected) << c.iWhat;
        EXPECT_EQ(reader.iBitPos, bits) << c.iWhat;  // the end symbol is consumed
    }
}

TEST(HuffmanText, StopsWhenTheOutputIsFull) {
    TTextFixture f;
    uint32_t bits = 0;
    // Called only for the bit count of the first four symbols, the place where the reader has to
    // stop.
    f.Bits({'A', 'B', 'C', 'A'}, &bits);
    const std::vector<uint8_t> data = f.Bits({'A', 'B', 'C', 'A', 'B', 0});
    TBitReader reader(data.data(), uint32_t(data.size()));
    Tbuf<4> out;
    DecodeHuffmanText(reader, f.iTable, nullptr, out, true);
    EXPECT_EQ(Text(out), "ABCA");
    EXPECT_EQ(reader.iBitPos, bits);  // the next code is not read

    // Switching to two-byte text in 8 bytes leaves room for 3 characters.
    const std::vector<uint8_t> wide = f.Bits({'A', 'B', 'C', 'A', 0xE9, 0});
    TBitReader wideReader(wide.data(), uint32_t(wide.size()));
    // Four characters fit as 8-bit text. When 0xE9 forces the switch, the marker takes 2 of the 8
    // bytes and the other 6 hold three characters, so the second 'A' is dropped.
    Tbuf<8> small;
    DecodeHuffmanText(wideReader, f.iTable, nullptr, small, true);
    EXPECT_EQ(Text(small), ">>A!B!C!");
}

TEST(HuffmanText, PhrasesExpandAndAreCountedByLength) {
    TTextFixture f;
    // Codes from 200 stand for phrases: 200 = "AB", 201 = "C>", 202 = "" .
    const std::vector<uint8_t> stored = mapwriter::PhraseTableBytes(4, 10, 200, {{'A', 'B'}, {'C', '>'}, {}});
    TPhraseTable phrases;
    ASSERT_TRUE(phrases.LoadFromMemory(stored.data(), int32_t(stored.size())));
    EXPECT_EQ(phrases.iPhraseCount, 3u);
    EXPECT_EQ(phrases.iLongest, 2u);

    const std::vector<uint8_t> data = f.Bits({200, 'C', 201, 200, 0});
    TBitReader reader(data.data(), uint32_t(data.size()));
    // The phrases count with their expanded length and the end symbol counts too: 2 + 1 + 2 + 2 +
    // 1 = 8 for a text of 7. The reader does not move, so the same one can decode afterwards.
    EXPECT_EQ(CountHuffmanText(reader, f.iTable, &phrases), 8);
    EXPECT_EQ(reader.iBitPos, 0u);
    Tbuf<32> out;
    DecodeHuffmanText(reader, f.iTable, &phrases, out, true);
    EXPECT_EQ(Text(out), "ABCC>AB");

    const std::vector<uint8_t> empty = f.Bits({0});
    TBitReader emptyReader(empty.data(), uint32_t(empty.size()));
    EXPECT_EQ(CountHuffmanText(emptyReader, f.iTable, nullptr), 1);

    // A phrase code beyond the table ends the text instead of reading beyond.
    TPhraseTable two;
    const std::vector<uint8_t> short_ = mapwriter::PhraseTableBytes(4, 10, 200, {{'A'}});
    ASSERT_TRUE(two.LoadFromMemory(short_.data(), int32_t(short_.size())));
    // This table has one phrase, at 200, so 202 lies outside it. The text ends there and the 'C'
    // behind it does not appear.
    const std::vector<uint8_t> beyond = f.Bits({'B', 200, 202, 'C', 0});
    TBitReader beyondReader(beyond.data(), uint32_t(beyond.size()));
    DecodeHuffmanText(beyondReader, f.iTable, &two, out, true);
    EXPECT_EQ(Text(out), "BA");
}

TEST(HuffmanText, SymbolsDecodeAGivenNumberOfCharacters) {
    TTextFixture f;
    const std::vector<uint8_t> data = f.Bits({'>', 'A', 'B', 'C', 'A', 0});
    TBitReader reader(data.data(), uint32_t(data.size()));
    Tbuf<16> out;
    DecodeHuffmanSymbols(reader, f.iTable, 3, out, true);
    EXPECT_EQ(Text(out), ">AB");
    // An end symbol stops the decoder before the requested count is reached: 3 are asked for and 1
    // comes out.
    const std::vector<uint8_t> ended = f.Bits({'A', 0, 'B'});
    TBitReader endedReader(ended.data(), uint32_t(ended.size()));
    DecodeHuffmanSymbols(endedReader, f.iTable, 3, out, true);
    EXPECT_EQ(Text(out), "A");
}

TEST(HuffmanText, TextsEndAtTheEndOfTheirData) {
    TTextFixture f;
    uint32_t bits = 0;
    std::vector<uint8_t> data = f.Bits({'A', 'B'}, &bits);
    // Rounding up keeps the bytes that hold 'A' and 'B', for example 2 bytes for 9 bits. Filler
    // bits left in the last byte may still decode to something, so only the first two characters
    // are compared.
    data.resize((bits + 7) / 8);  // the end symbol is missing
    TBitReader reader(data.data(), uint32_t(data.size()));
    Tbuf<64> out;
    DecodeHuffmanText(reader, f.iTable, nullptr, out, true);
    EXPECT_EQ(Text(out).substr(0, 2), "AB");
    EXPECT_TRUE(reader.Overrun());
    EXPECT_LE(CountHuffmanText(TBitReader(data.data(), uint32_t(data.size())), f.iTable, nullptr), 64);
}

TEST(PhraseTable, BadTablesAreRejectedAndCleared) {
    const std::vector<uint8_t> good = mapwriter::PhraseTableBytes(3, 8, 300, {{1, 2, 3}, {4}});
    auto with = [&](size_t aAt, uint8_t aValue) {
        std::vector<uint8_t> bytes = good;
        bytes[aAt] = aValue;
        return bytes;
    };
    std::vector<uint8_t> cut = good;
    cut.pop_back();
    const struct {
        const char* iWhat;
        std::vector<uint8_t> iBytes;
    } cases[] = {
        {"first byte not 1", with(0, 2)},
        {"second byte not 1", with(1, 0)},
        {"count width 0", with(2, 0)},
        {"symbol width 33", with(3, 33)},
        {"fewer symbols than the phrases hold", with(8, 3)},
        {"data shorter than its length", cut},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 15)},
    };
    for (const auto& c : cases) {
        TPhraseTable table;
        // A good table is loaded first, so that the failed load has old contents to clear.
        ASSERT_TRUE(table.LoadFromMemory(good.data(), int32_t(good.size())));
        EXPECT_FALSE(table.LoadFromMemory(c.iBytes.data(), int32_t(c.iBytes.size()))) << c.iWhat;
        EXPECT_FALSE(table.IsLoaded()) << c.iWhat;
        EXPECT_EQ(table.iPhraseCount, 0u);
    }

    test::TDataFile file(good);
    TPhraseTable fromFile;
    ASSERT_TRUE(fromFile.LoadFromFile(file.File()));
    uint32_t count = 0;
    // Codes 300 and 301 are the phrases. A code below the first one stands for itself, so 299
    // gives 299, while 302 is past the end and gives null with a count of 0.
    const uint32_t* symbols = fromFile.Expand(300, count);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(symbols[2], 3u);
    EXPECT_EQ(fromFile.Expand(299, count)[0], 299u);
    EXPECT_EQ(fromFile.Expand(302, count), nullptr);
    EXPECT_EQ(count, 0u);

    // More than one run means that at least one allocation failed and was reported as a failed
    // load.
    const int32_t runs = test::ForEachAllocationFailure([&] {
        TPhraseTable table;
        return !table.LoadFromMemory(good.data(), int32_t(good.size()));
    });
    EXPECT_GT(runs, 1);
}

} // namespace

}  // namespace huffman_text_test
