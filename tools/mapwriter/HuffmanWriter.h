// Huffman code tables in the stored layout that the map readers load:
//   base value (LE 32), leaf value width v (8 bits), tree stream length L
//   (LE 16), node count N (LE 16), then the tree in pre-order (1 = internal
//   node followed by its first and second subtree, 0 = leaf followed by v bits
//   of symbol - base). A code bit 1 selects the first subtree.
// And the phrase dictionary of Huffman texts.
#pragma once
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "tools/mapwriter/BitBuffer.h"

namespace mapwriter {

class THuffmanCode {
public:
    // An optimal code for the symbol counts (counts of 0 count as 1), with
    // codes of at most 32 bits. A lone symbol gets a partner so that every
    // code has at least one bit. Throws std::invalid_argument when empty.
    static THuffmanCode FromCounts(const std::map<uint32_t, uint64_t>& aCounts);
    // The canonical code with these lengths (1 to 32, Kraft sum exactly 1; or
    // a single symbol of length 0, which costs no bits). Throws
    // std::invalid_argument otherwise.
    static THuffmanCode FromLengths(const std::vector<std::pair<uint32_t, int>>& aLengths);

    // The table in the stored layout; throws std::length_error when it does
    // not fit its 16-bit fields.
    TBytes TableBytes() const;
    // Appends the symbol's code; throws std::out_of_range for an unknown one.
    void Encode(uint32_t aSymbol, TBitBuffer& aOut) const;
    int Length(uint32_t aSymbol) const;
    bool Has(uint32_t aSymbol) const { return iCodes.count(aSymbol) != 0; }
    std::vector<uint32_t> Symbols() const;

private:
    struct TNode {
        int iFirst = -1;   // code bit 1
        int iSecond = -1;  // code bit 0
        uint32_t iSymbol = 0;
    };
    struct TCodeBits {
        uint32_t iBits;  // stream order: the first code bit is bit 0
        int iLength;
    };
    std::vector<TNode> iNodes;  // node 0 is the root
    std::map<uint32_t, TCodeBits> iCodes;
};

// The phrase dictionary: count width n, symbol width m, first phrase code F
// and the phrases (phrase i stands for code F + i).
TBytes PhraseTableBytes(int aCountBits, int aSymbolBits, uint32_t aFirstCode,
                        const std::vector<std::vector<uint32_t>>& aPhrases);

} // namespace mapwriter
