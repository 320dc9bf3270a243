// Huffman-coded texts (names, point-of-interest texts) with an optional
// phrase dictionary.
//
// A text is a run of symbols ended by symbol 0. At the start of a text one or
// two ">" are held back: ">" then anything else is a literal ">", while ">>"
// switches to pair mode, in which every two symbols (first, second) form the
// stored two-byte code first + 256 x second. A character of 160 or above
// switches the output to the two-byte text form when that is allowed;
// otherwise every character keeps its low 8 bits.
//
// Phrase table layout (little-endian):
//   0 1 must be 1            1 1 must be 1
//   2 1 count width n        3 1 symbol width m
//   4 4 first phrase code F  8 4 total symbol count T
//   12 4 byte length D of the packed data
//   16 D packed bits: n unused bits, the phrase count P (n bits), then per
//        phrase its length k (n bits) and k symbols (m bits each)
#pragma once
#include <cstdint>

#include "DataCore/Database/blocks/Huffman.h"

class Tdes;

struct TPhraseTable {
    uint32_t iFirstCode = 0;      // F
    uint32_t iPhraseCount = 0;    // P
    uint32_t* iStarts = nullptr;  // per phrase: first symbol in iSymbols
    uint32_t* iLengths = nullptr; // per phrase: symbol count
    uint32_t* iSymbols = nullptr; // T symbols
    uint32_t iSymbolCount = 0;    // T
    uint32_t iLongest = 0;
    uint32_t* iScratch = nullptr; // room for the longest phrase (at least 1)

    TPhraseTable() = default;
    ~TPhraseTable() { Free(); }
    TPhraseTable(const TPhraseTable&) = delete;
    TPhraseTable& operator=(const TPhraseTable&) = delete;

    // True when loaded; on failure the table is cleared.
    bool LoadFromMemory(const uint8_t* aBytes, int32_t aSize);
    bool LoadFromFile(RGameFile& aFile);
    bool LoadFromRecord(TCachedFile& aRecord);
    // The symbols aCode stands for: itself below F, phrase aCode - F from F
    // on; null (aCount 0) for a code at or beyond F + P.
    const uint32_t* Expand(uint32_t aCode, uint32_t& aCount);
    void Clear();  // frees everything and empties the table
    void Free();

    bool IsLoaded() const { return iStarts != nullptr; }

private:
    bool Parse(const uint8_t* aHeader, const uint8_t* aData, uint32_t aDataBytes);
};

// Decodes a text into aOut until its end symbol or until aOut is full.
Tdes& DecodeHuffmanText(TBitReader& aReader, const THuffmanTable* aTable, TPhraseTable* aPhrases, Tdes& aOut,
                        bool aAllowTwoByte);
// Exactly aCount characters (fewer when the end symbol comes first), without
// dictionary; never more than aOut holds.
Tdes& DecodeHuffmanSymbols(TBitReader& aReader, const THuffmanTable* aTable, int32_t aCount, Tdes& aOut,
                           bool aAllowTwoByte);
// Records that share their start with an earlier record store a reference
// (characters taken) and a distance (records back). This puts those shared
// prefixes in front of aText, following the chain from record aRecord whose
// own reference and distance are aReference and aDistance. Each step must go
// back at least one record and the chain at most KMaxPrefixSteps steps;
// aSeek positions a reader at a record. 0, or -1 for a bad chain.
constexpr int32_t KMaxPrefixSteps = 256;
struct TPrefixChain {
    const THuffmanTable* iReferenceTable;
    const THuffmanTable* iDistanceTable;
    const THuffmanTable* iTextTable;
    bool iTwoByte;
    bool (*iSeek)(void* aContext, int32_t aRecord, TBitReader& aReader);
    void* iContext;
};
int32_t PrependSharedPrefixes(const TPrefixChain& aChain, int64_t aRecord, uint32_t aReference, uint32_t aDistance,
                              Tdes& aText);
// Symbols up to and including the end symbol, phrases counted by their
// length; the reader does not move. Stops at the end of the data.
int32_t CountHuffmanText(const TBitReader& aReader, const THuffmanTable* aTable, TPhraseTable* aPhrases);
