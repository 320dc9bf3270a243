// Bit streams, Huffman tables and phrase dictionaries come from map and
// point-of-interest files. The input is read as a stored Huffman table
// followed by coded data (half of the inputs behind a valid table, so that
// the decoders run), as a phrase dictionary and as raw bit fields.
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "DataCore/Database/blocks/BitStream.h"
#include "DataCore/Database/blocks/Huffman.h"
#include "DataCore/Database/names/HuffmanText.h"
#include "foundation/text/Tdes.h"
#include "fuzz/FuzzFiles.h"
#include "tools/mapwriter/HuffmanWriter.h"

namespace {

const std::vector<uint8_t>& ValidTable() {
    static const std::vector<uint8_t> table = [] {
        std::map<uint32_t, uint64_t> counts;
        for (uint32_t s = 0; s < 300; s += 7) counts[s] = 1 + s % 13;
        for (uint32_t s : {0u, uint32_t('>'), 0x21u, 0x3A9u}) counts[s] = 40;
        std::vector<uint8_t> bytes = mapwriter::THuffmanCode::FromCounts(counts).TableBytes();
        // The undamaged table loads.
        std::vector<uint8_t> padded = bytes;
        padded.resize(padded.size() + 4);
        TBitReader scratch;
        THuffmanTable* loaded = CompileAndFreeHuffmanTree(
            LoadHuffmanTableFromMemory(padded.data(), int32_t(padded.size()), nullptr, scratch));
        fuzz::ExpectBase(loaded != nullptr, "Huffman table");
        FreeHuffmanTable(loaded);
        return bytes;
    }();
    return table;
}

void Decode(const THuffmanTable* aTable, const uint8_t* aData, uint32_t aSize, TPhraseTable* aPhrases) {
    TBitReader reader(aData, aSize);
    for (int i = 0; i < 64 && !reader.Overrun(); ++i) DecodeHuffman(reader, aTable);
    for (bool twoByte : {false, true}) {
        TBitReader text(aData, aSize, aSize ? aData[0] % 32 : 0);
        Tbuf<40> out;
        DecodeHuffmanText(text, aTable, aPhrases, out, twoByte);
        Tbuf<12> small;
        DecodeHuffmanText(text, aTable, aPhrases, small, twoByte);
        DecodeHuffmanSymbols(text, aTable, 30, out, twoByte);
    }
    CountHuffmanText(TBitReader(aData, aSize), aTable, aPhrases);
    uint32_t symbol = 0;
    DecodeHuffmanAt(aSize * 4, aTable, aData, aSize, symbol);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    ValidTable();
    std::vector<uint8_t> bytes;
    if (aSize > 0 && (aData[0] & 1)) bytes = ValidTable();
    bytes.insert(bytes.end(), aData, aData + aSize);
    // An exactly sized block, so that a read past the end is caught.
    const size_t size = bytes.size();
    uint8_t* data = new uint8_t[size ? size : 1];
    if (size) std::memcpy(data, bytes.data(), size);

    TPhraseTable phrases;
    const bool havePhrases = size > 2 && phrases.LoadFromMemory(data + 1, int32_t(size - 1));
    TBitReader scratch;
    int32_t consumed = 0;
    THuffmanTable* table = CompileAndFreeHuffmanTree(LoadHuffmanTableFromMemory(data, int32_t(size), &consumed, scratch));
    if (table) {
        const uint32_t rest = uint32_t(size) - uint32_t(consumed);
        Decode(table, data + consumed, rest, nullptr);
        Decode(table, data + consumed, rest, havePhrases ? &phrases : nullptr);
        FreeHuffmanTable(table);
    }

    TBitReader fields(data, uint32_t(size));
    for (size_t i = 0; i < size && i < 64 && !fields.Overrun(); ++i) ReadBits(fields, data[i] % 34);
    uint32_t values[5];
    ReadBitFields(5, fields, values, size >= 4 ? uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24 : 0);
    delete[] data;
    return 0;
}
