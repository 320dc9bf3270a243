/*
 * Builds prefix codes and writes them, their tables and phrase tables as packed bits. Symbol
 * counts are turned into code lengths, and the lengths into a tree and a map of code bits. The
 * table is written from the tree and the data from the map; both are filled in the same pass, so
 * they agree. The phrase table is independent of the codes and uses fixed widths.
 */
#include "tools/mapwriter/HuffmanWriter.h"

#include <algorithm>
#include <queue>
#include <stdexcept>

namespace mapwriter {

namespace {

// Code bits are collected in a 32-bit word, which a longer code would not fit.
constexpr int KMaxCodeBits = 32;

// Code lengths of an optimal prefix code for the counts (index order kept).
std::vector<int> HuffmanLengths(const std::vector<uint64_t>& aCounts) {
    struct TItem {
        uint64_t iCount;
        int iOrder;  // ties: the older item first, so that the result is stable
        int iNode;
    };
    // The priority queue puts its greatest item on top, so the comparison is reversed to bring out
    // the smallest count.
    auto later = [](const TItem& aA, const TItem& aB) {
        return aA.iCount != aB.iCount ? aA.iCount > aB.iCount : aA.iOrder > aB.iOrder;
    };
    std::priority_queue<TItem, std::vector<TItem>, decltype(later)> queue(later);
    // Leaves take the indexes of their counts and merged nodes follow. The root keeps parent -1,
    // which ends the climb below.
    std::vector<int> parent(aCounts.size(), -1);
    int order = 0;
    for (size_t i = 0; i < aCounts.size(); ++i) queue.push(TItem{aCounts[i], order++, int(i)});
    // Counts 1, 1, 2 merge the first two into node 3, then the third leaf and node 3 into node 4.
    // Climbing from the leaves gives lengths 2, 2, 1.
    while (queue.size() > 1) {
        TItem a = queue.top();
        queue.pop();
        TItem b = queue.top();
        queue.pop();
        int node = int(parent.size());
        parent.push_back(-1);
        parent[size_t(a.iNode)] = node;
        parent[size_t(b.iNode)] = node;
        queue.push(TItem{a.iCount + b.iCount, order++, node});
    }
    std::vector<int> lengths(aCounts.size(), 0);
    for (size_t i = 0; i < aCounts.size(); ++i)
        for (int p = parent[i]; p >= 0; p = parent[size_t(p)]) ++lengths[i];
    return lengths;
}

} // namespace

THuffmanCode THuffmanCode::FromCounts(const std::map<uint32_t, uint64_t>& aCounts) {
    if (aCounts.empty()) throw std::invalid_argument("a Huffman code needs a symbol");
    std::vector<uint32_t> symbols;
    std::vector<uint64_t> counts;
    for (const auto& [symbol, count] : aCounts) {
        symbols.push_back(symbol);
        // A symbol with a count of zero still gets a code, so it can be encoded later.
        counts.push_back(count ? count : 1);
    }
    // A lone symbol would get length 0. A partner differing in the lowest bit gives both a one-bit
    // code: 5 is joined by 4. The partner then also shows up in Symbols.
    if (symbols.size() == 1) {
        symbols.push_back(symbols[0] ^ 1);
        counts.push_back(1);
    }
    std::vector<int> lengths = HuffmanLengths(counts);
    // Flatten the counts until no code is longer than 32 bits.
    while (*std::max_element(lengths.begin(), lengths.end()) > KMaxCodeBits) {
        // Halving brings the counts closer together, which makes the tree shallower, and adding 1
        // keeps each of them above zero: 1000 and 1 become 501 and 1.
        for (uint64_t& count : counts) count = count / 2 + 1;
        lengths = HuffmanLengths(counts);
    }
    std::vector<std::pair<uint32_t, int>> pairs;
    for (size_t i = 0; i < symbols.size(); ++i) pairs.emplace_back(symbols[i], lengths[i]);
    return FromLengths(pairs);
}

THuffmanCode THuffmanCode::FromLengths(const std::vector<std::pair<uint32_t, int>>& aLengths) {
    if (aLengths.empty()) throw std::invalid_argument("a Huffman code needs a symbol");
    THuffmanCode code;
    code.iNodes.emplace_back();
    // One symbol of length 0 is the only case without code bits: the root itself is the leaf, and
    // encoding the symbol writes nothing.
    if (aLengths.size() == 1 && aLengths[0].second == 0) {
        code.iNodes[0].iSymbol = aLengths[0].first;
        code.iCodes[aLengths[0].first] = TCodeBits{0, 0};
        return code;
    }
    std::vector<std::pair<int, uint32_t>> sorted;  // (length, symbol)
    uint64_t kraft = 0;
    for (const auto& [symbol, length] : aLengths) {
        if (length < 1 || length > KMaxCodeBits) throw std::invalid_argument("code length outside 1..32");
        sorted.emplace_back(length, symbol);
        // A code of length n fills 2^(32-n) of 2^32 slots. Lengths 1, 2, 2 fill 2^31 + 2^30 +
        // 2^30, exactly all. With less, some inner node would lack a child, and TableBytes relies
        // on each having both.
        kraft += uint64_t(1) << (KMaxCodeBits - length);
    }
    if (kraft != uint64_t(1) << KMaxCodeBits) throw std::invalid_argument("code lengths do not form a full tree");
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i].second == sorted[i - 1].second) throw std::invalid_argument("a symbol appears twice");
    // Canonical codes, most significant bit first; the first code bit is the
    // first bit in the stream.
    uint64_t value = 0;
    int previous = sorted[0].first;
    for (size_t i = 0; i < sorted.size(); ++i) {
        const int length = sorted[i].first;
        // Stepping to a longer length appends zeros. Lengths 1, 2, 2 give the codes 0, 10 and 11.
        if (i > 0) value = (value + 1) << (length - previous);
        previous = length;
        uint32_t stream = 0;
        int node = 0;
        for (int b = 0; b < length; ++b) {
            const bool bit = (value >> (length - 1 - b)) & 1;
            // The code's first bit goes to bit 0 of the stream word, so 110 is kept as 3.
            if (bit) stream |= 1u << b;
            // A 1 bit leads to iFirst and a 0 bit to iSecond. Nodes are reached by index each
            // time, as adding one can move the whole vector.
            int child = bit ? code.iNodes[size_t(node)].iFirst : code.iNodes[size_t(node)].iSecond;
            if (child < 0) {
                child = int(code.iNodes.size());
                code.iNodes.emplace_back();
                (bit ? code.iNodes[size_t(node)].iFirst : code.iNodes[size_t(node)].iSecond) = child;
            }
            node = child;
        }
        code.iNodes[size_t(node)].iSymbol = sorted[i].second;
        code.iCodes[sorted[i].second] = TCodeBits{stream, length};
    }
    return code;
}

// Writes the tree from the root down, a 1 for an inner node and a 0 plus the symbol's offset from
// the lowest symbol for a leaf. For symbols 4 and 5 with one-bit codes the bits are 1, 0 1, 0 0:
// symbol 5 comes first because its code is 1.
TBytes THuffmanCode::TableBytes() const {
    uint32_t base = iCodes.begin()->first;
    uint32_t top = iCodes.rbegin()->first;
    // At least one bit, even when a lone symbol makes the offset range zero.
    int width = std::max(1, BitsFor(uint64_t(top - base)));
    TBitBuffer tree;
    std::vector<int> stack{0};
    while (!stack.empty()) {
        const TNode& node = iNodes[size_t(stack.back())];
        stack.pop_back();
        if (node.iFirst < 0) {
            tree.Write(0, 1);
            tree.Write(node.iSymbol - base, width);
        } else {
            tree.Write(1, 1);
            // Pushed in reverse, so that the iFirst branch is taken off the stack and written
            // first.
            stack.push_back(node.iSecond);
            stack.push_back(node.iFirst);
        }
    }
    const size_t streamBytes = tree.Bytes().size();
    // Both sizes are stored in 16-bit fields below.
    if (streamBytes > 0xFFFF || iNodes.size() > 0xFFFF) throw std::length_error("Huffman table too large");
    TBytes out;
    PutLe32(out, base);
    out.push_back(uint8_t(width));
    PutLe16(out, uint32_t(streamBytes));
    PutLe16(out, uint32_t(iNodes.size()));
    out.insert(out.end(), tree.Bytes().begin(), tree.Bytes().end());
    return out;
}

void THuffmanCode::Encode(uint32_t aSymbol, TBitBuffer& aOut) const {
    // A symbol that has no code throws std::out_of_range.
    const TCodeBits& bits = iCodes.at(aSymbol);
    aOut.Write(bits.iBits, bits.iLength);
}

int THuffmanCode::Length(uint32_t aSymbol) const { return iCodes.at(aSymbol).iLength; }

std::vector<uint32_t> THuffmanCode::Symbols() const {
    std::vector<uint32_t> out;
    for (const auto& entry : iCodes) out.push_back(entry.first);
    return out;
}

// Each phrase is its length followed by its symbols, so the number of phrases and every phrase
// length must fit aCountBits. Phrases {7, 8} and {9} with widths 4 and 8 take 4 + 4 + 20 + 12 = 40
// bits.
TBytes PhraseTableBytes(int aCountBits, int aSymbolBits, uint32_t aFirstCode,
                        const std::vector<std::vector<uint32_t>>& aPhrases) {
    if (aCountBits < 1 || aCountBits > 32 || aSymbolBits < 1 || aSymbolBits > 32)
        throw std::invalid_argument("phrase table widths outside 1..32");
    TBitBuffer packed;
    packed.Write(0, aCountBits);
    packed.Write(uint32_t(aPhrases.size()), aCountBits);
    uint32_t total = 0;
    for (const auto& phrase : aPhrases) {
        packed.Write(uint32_t(phrase.size()), aCountBits);
        for (uint32_t symbol : phrase) packed.Write(symbol, aSymbolBits);
        total += uint32_t(phrase.size());
    }
    TBytes out{1, 1, uint8_t(aCountBits), uint8_t(aSymbolBits)};
    PutLe32(out, aFirstCode);
    // The total number of symbols over all phrases, 3 in that example, not the number of phrases.
    PutLe32(out, total);
    PutLe32(out, uint32_t(packed.Bytes().size()));
    out.insert(out.end(), packed.Bytes().begin(), packed.Bytes().end());
    return out;
}

} // namespace mapwriter
