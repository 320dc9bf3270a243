/*
 * Packs the house-number ranges of the lines at each node into one byte block: header, shared
 * texts, six Huffman tables, block index, then bit-packed records. The same node callback is
 * walked three times: once to count patterns and pick the shared texts, once to collect symbols
 * for the codes, once to write bits with those codes. One record writer serves the last two walks,
 * so the symbols counted are the symbols written. Block positions noted in the last walk form the
 * index, and its size fixes where the records begin, so the header is completed last.
 */
#include "tools/mapwriter/HouseNumberWriter.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include "tools/mapwriter/MapAssembly.h"
#include "tools/mapwriter/SymbolSink.h"

namespace mapwriter {

namespace {

// Text-index symbol that announces a text written out in the record. Shared texts therefore use
// the indexes 0 to 254 only.
constexpr uint32_t KInlineText = 255;
// The flag bits leave 0x02 and 0x04 free for the parity, which is shifted left by one: parity 3
// gives 0x06.
constexpr uint32_t KFlagDescending = 0x01;
constexpr uint32_t KFlagSide = 0x08;
constexpr uint32_t KFlagOtherSide = 0x10;
constexpr uint32_t KFlagList = 0x20;
constexpr uint32_t KFlagTexts = 0x40;

struct THouseSymbols {
    std::vector<uint32_t> iCount, iFlags, iStart, iLength, iTextIndex, iListCount;
};
using TSink = TSymbolSink<THouseSymbols>;

// The pointers stay null while symbols are being collected, since the codes are built from that
// very collection.
struct THouseCodes {
    const THuffmanCode* iCount = nullptr;
    const THuffmanCode* iFlags = nullptr;
    const THuffmanCode* iStart = nullptr;   // also the widths of a list's first number
    const THuffmanCode* iLength = nullptr;  // also the widths of a list's steps
    const THuffmanCode* iTextIndex = nullptr;
    const THuffmanCode* iListCount = nullptr;
};

// Turns UTF-8 into code points. The lead byte tells how many continuation bytes follow, each
// adding six bits: C3 A9 gives 3, then 3 x 64 + 0x29 = 0xE9.
std::u32string Decode(const std::string& aUtf8) {
    std::u32string out;
    const auto* p = reinterpret_cast<const uint8_t*>(aUtf8.data());
    const auto* end = p + aUtf8.size();
    while (p < end) {
        uint32_t c = *p++;
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        // Must come before the masking below, which would turn a stray continuation byte such as
        // 0x80 into a plain 7-bit value.
        if (c >= 0x80 && c < 0xC0) throw std::invalid_argument("house-number pattern is not UTF-8");
        c &= more == 3 ? 0x07 : more == 2 ? 0x0F : more == 1 ? 0x1F : 0x7F;
        for (; more > 0 && p < end && (*p & 0xC0) == 0x80; --more) c = c << 6 | (*p++ & 0x3F);
        // Bytes still owed here mean the text ended early or a byte was no continuation byte.
        if (more != 0) throw std::invalid_argument("house-number pattern is not UTF-8");
        out.push_back(char32_t(c));
    }
    return out;
}

// "%" and the empty text both stand for the plain number.
std::u32string Pattern(const std::string& aUtf8) {
    const std::u32string p = Decode(aUtf8);
    return p.empty() ? U"%" : p;
}

// An empty pattern list counts as plain too, so a range without patterns writes no text and no
// text flag.
bool AllPlain(const std::vector<std::string>& aPatterns) {
    for (const std::string& p : aPatterns)
        if (Pattern(p) != U"%") return false;
    return true;
}

// The texts of the file: patterns used more than once get an index (the most
// used first), the others are written inline.
struct TTextTable {
    std::map<std::u32string, uint32_t> iIndex;
    std::vector<std::u32string> iTexts;
};

// Keeps references to the texts, codes and sink, so these must outlive the writer.
class TRecordWriter {
public:
    TRecordWriter(const TTextTable& aTexts, bool aTwoByte, const THouseCodes& aCodes, TSink& aSink)
        : iTexts(aTexts), iTwoByte(aTwoByte), iCodes(aCodes), iSink(aSink) {}

    // A record starts with its range count, which is 0 for a line without ranges. Neither the node
    // nor the number of its lines is written.
    void Record(const TLineHouseRanges& aRanges) {
        iSink.Code(iCodes.iCount, &THouseSymbols::iCount, uint32_t(aRanges.size()));
        for (const THouseRangeDesc& r : aRanges) {
            if (r.iNumbers.empty()) Counted(r);
            else List(r);
        }
    }

private:
    void Text(const std::string& aUtf8) {
        const std::u32string text = Pattern(aUtf8);
        auto found = iTexts.iIndex.find(text);
        if (found != iTexts.iIndex.end()) {
            iSink.Code(iCodes.iTextIndex, &THouseSymbols::iTextIndex, found->second);
            return;
        }
        iSink.Code(iCodes.iTextIndex, &THouseSymbols::iTextIndex, KInlineText);
        for (char32_t c : text) {
            // Zero ends an inline text, so it cannot be a character of one. A one-byte file
            // carries characters up to 0xFF, a two-byte file up to 0xFFFF.
            if (c == 0 || uint32_t(c) > (iTwoByte ? 0xFFFFu : 0xFFu)) throw std::invalid_argument("house-number character");
            iSink.Bits(uint32_t(c), iTwoByte ? 16 : 8);
        }
        iSink.Bits(0, iTwoByte ? 16 : 8);
    }

    // Writes a value as a Huffman symbol for its size class followed by raw bits. The raw bits are
    // skipped while symbols are collected, because there is no output buffer then.
    void Value(const THuffmanCode* aCode, std::vector<uint32_t> THouseSymbols::*aList, uint32_t aValue) {
        iSink.Code(aCode, aList, HouseValueSymbol(aValue));
        if (iSink.iOut) PutHouseValueBits(*iSink.iOut, aValue);
    }

    void Counted(const THouseRangeDesc& aRange) {
        const bool texts = !AllPlain(aRange.iPatterns);
        // Two patterns may be given, one for each end, but the record has room for a single text,
        // so both must agree once the empty text is read as "%".
        if (texts && aRange.iPatterns.size() > 2) throw std::invalid_argument("a counted range has one or two patterns");
        if (texts && Pattern(aRange.iPatterns.front()) != Pattern(aRange.iPatterns.back()))
            throw std::invalid_argument("a counted range has one pattern for both ends");
        const TCountedRange c = EncodeCountedRange(aRange, true);
        iSink.Code(iCodes.iFlags, &THouseSymbols::iFlags, c.iFlags | (texts ? KFlagTexts : 0));
        Value(iCodes.iStart, &THouseSymbols::iStart, c.iStart);
        Value(iCodes.iLength, &THouseSymbols::iLength, c.iLength);
        if (texts) Text(aRange.iPatterns.front());
    }

    // Writes flags, number count, first number, then the steps between neighbours. A step is
    // stored as its bit width, coded with the length table, and its magnitude in that many bits;
    // each number's text follows it when there are texts.
    void List(const THouseRangeDesc& aRange) {
        const std::vector<int32_t>& n = aRange.iNumbers;
        if (aRange.iParity < 0 || aRange.iParity > 3 || aRange.iSide < -1 || aRange.iSide > 1)
            throw std::invalid_argument("house-number parity or side");
        if (aRange.iBothSides) throw std::invalid_argument("an explicit list lies on one side");
        const bool texts = !AllPlain(aRange.iPatterns);
        if (texts && aRange.iPatterns.size() != n.size()) throw std::invalid_argument("one pattern per listed number");
        // Direction comes from the two ends alone. For parity 0 to 2 the loop below makes every
        // step agree with it; equal neighbours pass, as a step of 0.
        const bool descending = n.back() < n.front();
        for (size_t i = 0; i < n.size(); ++i) {
            if (n[i] < 0) throw std::invalid_argument("negative house number");
            if (aRange.iParity <= 1 && (n[i] & 1) != aRange.iParity) throw std::invalid_argument("number of the wrong parity");
            if (i > 0 && aRange.iParity != 3 && (descending ? n[i] > n[i - 1] : n[i] < n[i - 1]))
                throw std::invalid_argument("an ordered list must run one way");
        }
        uint32_t flags = (descending ? KFlagDescending : 0) | uint32_t(aRange.iParity) << 1 | KFlagList;
        if (aRange.iSide == 1) flags |= KFlagSide;
        if (texts) flags |= KFlagTexts;
        iSink.Code(iCodes.iFlags, &THouseSymbols::iFlags, flags);
        iSink.Code(iCodes.iListCount, &THouseSymbols::iListCount, uint32_t(n.size()));
        const int width = BitsFor(uint32_t(n.front()));
        iSink.Code(iCodes.iStart, &THouseSymbols::iStart, uint32_t(width));
        iSink.Bits(uint32_t(n.front()), width);
        if (texts) Text(aRange.iPatterns.front());
        for (size_t i = 1; i < n.size(); ++i) {
            const int64_t step = int64_t(n[i]) - n[i - 1];
            // Parity 3 marks a list in free order, so each step carries its own sign bit: 12, 4, 8
            // gives the steps 1 with 8, then 0 with 4. Other lists take the sign from the
            // descending flag.
            if (aRange.iParity == 3) iSink.Bits(step < 0 ? 1 : 0, 1);
            const uint32_t magnitude = uint32_t(std::llabs(step));
            const int w = BitsFor(magnitude);
            iSink.Code(iCodes.iLength, &THouseSymbols::iLength, uint32_t(w));
            iSink.Bits(magnitude, w);
            if (texts) Text(aRange.iPatterns[i]);
        }
    }

    const TTextTable& iTexts;
    bool iTwoByte;
    const THouseCodes& iCodes;
    TSink& iSink;
};

// Counts a pattern once for each time a record would write it, so the counts must follow what
// Counted and List do. Plain ranges write no text and are skipped, but a "%" among other patterns
// of a list does count.
TTextTable MakeTextTable(size_t aNodeCount, const THouseRangesAtNode& aLinesAt) {
    std::map<std::u32string, uint64_t> uses;
    std::vector<const TLineHouseRanges*> lines;
    for (size_t n = 0; n < aNodeCount; ++n) {
        lines.clear();
        aLinesAt(n, lines);
        for (const TLineHouseRanges* line : lines)
            for (const THouseRangeDesc& r : *line) {
                if (AllPlain(r.iPatterns)) continue;
                // A counted range writes one text.
                const size_t n = r.iNumbers.empty() ? std::min<size_t>(1, r.iPatterns.size()) : r.iPatterns.size();
                for (size_t i = 0; i < n; ++i) ++uses[Pattern(r.iPatterns[i])];
            }
    }
    std::vector<std::pair<uint64_t, std::u32string>> order;
    for (const auto& [text, count] : uses)
        if (count > 1) order.emplace_back(count, text);
    // The map hands over its texts in sorted order and the stable sort keeps that order among
    // equal counts, so the same input gives the same indexes.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Cutting at 255 entries keeps the highest index at 254, clear of the inline marker; the texts
    // dropped are written inline.
    if (order.size() > KInlineText) order.resize(KInlineText);
    TTextTable table;
    for (const auto& entry : order) {
        table.iIndex[entry.second] = uint32_t(table.iTexts.size());
        table.iTexts.push_back(entry.second);
    }
    return table;
}

} // namespace

// Reduces a range to flags, start and length. Even and odd numbers are halved: 12 down to 4 gives
// start 6, length 4 and the descending flag in the file form, but start 2 in the older form. Odd 7
// to 15 gives start 4 and length 4.
TCountedRange EncodeCountedRange(const THouseRangeDesc& aRange, bool aFileForm) {
    if (!aRange.iNumbers.empty()) throw std::invalid_argument("explicit lists exist only in the house-number file");
    if (!aFileForm && !AllPlain(aRange.iPatterns)) throw std::invalid_argument("texts exist only in the house-number file");
    const int32_t parity = aRange.iParity;
    if (parity < 0 || parity > 3 || aRange.iSide < -1 || aRange.iSide > 1)
        throw std::invalid_argument("house-number parity or side");
    if (aRange.iBothSides && parity != 2) throw std::invalid_argument("only a range of every number spans both sides");
    const int32_t first = aRange.iFirst, last = aRange.iLast;
    const int32_t low = std::min(first, last), high = std::max(first, last);
    if (low < (parity == 1 ? 1 : 0)) throw std::invalid_argument("negative house number");
    if (parity <= 1 && ((first & 1) != parity || (last & 1) != parity))
        throw std::invalid_argument("range ends of the wrong parity");
    // The file form starts at the first number; the older form at the lower end.
    const int32_t start = aFileForm ? first : low;
    TCountedRange out;
    out.iFlags = (first > last ? KFlagDescending : 0) | uint32_t(parity) << 1;
    if (aRange.iSide == 1) out.iFlags |= KFlagSide;
    if (aRange.iBothSides) out.iFlags |= KFlagOtherSide;
    const uint32_t length = uint32_t(high - low);
    out.iStart = parity == 0 ? uint32_t(start) / 2 : parity == 1 ? (uint32_t(start) + 1) / 2 : uint32_t(start);
    out.iLength = parity <= 1 ? length / 2 : length;
    return out;
}

TBytes WriteHouseNumberData(const std::vector<std::vector<TLineHouseRanges>>& aNodes, bool aTwoByte, int32_t aBlockShift) {
    return WriteHouseNumberData(
        aNodes.size(),
        [&aNodes](size_t aNode, std::vector<const TLineHouseRanges*>& aOut) {
            for (const TLineHouseRanges& line : aNodes[aNode]) aOut.push_back(&line);
        },
        aTwoByte, aBlockShift);
}

TBytes WriteHouseNumberData(size_t aNodeCount, const THouseRangesAtNode& aLinesAt, bool aTwoByte, int32_t aBlockShift) {
    if (aBlockShift < 0 || aBlockShift > 24) throw std::invalid_argument("block shift");
    const TTextTable texts = MakeTextTable(aNodeCount, aLinesAt);
    std::vector<const TLineHouseRanges*> lines;
    // The vector is reused, so a returned list holds only until the next call. The callback must
    // give the same lines in the same order on every walk, or the last one could meet symbols that
    // have no code.
    const auto linesAt = [&](size_t aNode) -> const std::vector<const TLineHouseRanges*>& {
        lines.clear();
        aLinesAt(aNode, lines);
        return lines;
    };
    // Pass 1: the symbols.
    THouseSymbols symbols;
    {
        TSink sink;
        sink.iSymbols = &symbols;
        THouseCodes none;
        TRecordWriter writer(texts, aTwoByte, none, sink);
        for (size_t n = 0; n < aNodeCount; ++n)
            for (const TLineHouseRanges* line : linesAt(n)) writer.Record(*line);
    }
    const THuffmanCode count = CodeForSymbols(symbols.iCount), flags = CodeForSymbols(symbols.iFlags),
                       start = CodeForSymbols(symbols.iStart), length = CodeForSymbols(symbols.iLength),
                       textIndex = CodeForSymbols(symbols.iTextIndex), listCount = CodeForSymbols(symbols.iListCount);
    const THouseCodes codes{&count, &flags, &start, &length, &textIndex, &listCount};
    // Pass 2: the records, noting where each block begins.
    const size_t blockSize = size_t(1) << aBlockShift;
    // Rounds up, so 10 nodes in blocks of 4 make 3 blocks. Without nodes there is still one block,
    // starting at 0.
    const size_t blocks = std::max<size_t>(1, (aNodeCount + blockSize - 1) / blockSize);
    std::vector<uint64_t> blockStart(blocks, 0);
    TBitBuffer records;
    {
        TSink sink;
        sink.iOut = &records;
        TRecordWriter writer(texts, aTwoByte, codes, sink);
        for (size_t n = 0; n < aNodeCount; ++n) {
            if (n % blockSize == 0) blockStart[n / blockSize] = records.BitCount();
            for (const TLineHouseRanges* line : linesAt(n)) writer.Record(*line);
        }
    }
    // The block index: start = block x slope + base - bias + correction.
    const uint64_t slope = blocks > 1 ? blockStart[blocks - 1] / (blocks - 1) : 0;
    int64_t bias = 0;
    // The bias is the furthest any block starts below the sloped line, which keeps every
    // correction at zero or above. Starts 0, 10, 50, 60 give slope 20, bias 10 and corrections 10,
    // 0, 20, 10; block 2 comes back as 40 - 10 + 20 = 50.
    for (size_t b = 0; b < blocks; ++b) bias = std::max<int64_t>(bias, int64_t(b * slope) - int64_t(blockStart[b]));
    uint64_t widest = 0;
    std::vector<uint64_t> corrections(blocks);
    for (size_t b = 0; b < blocks; ++b) {
        corrections[b] = uint64_t(int64_t(blockStart[b]) - int64_t(b * slope) + bias);
        widest = std::max(widest, corrections[b]);
    }
    const int indexBits = std::max(1, BitsFor(widest));
    if (indexBits > 32 || slope > 0xFFFFFFFFu || bias > 0xFFFFFFFF) throw std::length_error("house-number index too wide");

    const std::vector<const THuffmanCode*> tables{&count, &flags, &start, &length, &textIndex, &listCount};
    THouseNumberHeader header;
    header.iIndexBits = uint32_t(indexBits);
    header.iBlockShift = uint32_t(aBlockShift);
    header.iBlockSlope = uint32_t(slope);
    header.iBias = uint32_t(bias);
    // Built here only for its size. The header has a fixed length, so filling in the two positions
    // later does not move anything.
    const size_t prefixBytes = WriteHouseNumberFile(texts.iTexts, aTwoByte, tables, header).size();
    TBitBuffer index;
    for (uint64_t c : corrections) index.Write(uint32_t(c), indexBits);
    // The records are appended as whole bytes, so the index must end on a byte boundary for the
    // base to point at their first bit.
    index.PadToByte();
    const uint64_t indexStart = uint64_t(prefixBytes) * 8;
    const uint64_t base = indexStart + index.BitCount();
    // Positions are counted in bits and held in 32 bits, which limits the output to 512 MiB.
    if (base + records.BitCount() > 0xFFFFFFFFu) throw std::length_error("house-number file too large");
    header.iIndexStart = uint32_t(indexStart);
    header.iBase = uint32_t(base);
    TBytes out = WriteHouseNumberFile(texts.iTexts, aTwoByte, tables, header);
    out.insert(out.end(), index.Bytes().begin(), index.Bytes().end());
    out.insert(out.end(), records.Bytes().begin(), records.Bytes().end());
    out.resize(out.size() + 8, 0);
    return out;
}

TBytes WriteHouseNumberFile(const std::vector<std::u32string>& aTexts, bool aTwoByte,
                            const std::vector<const THuffmanCode*>& aTables, const THouseNumberHeader& aHeader) {
    // The tables go out in the order given, without a tag to tell them apart: count, flags, start,
    // length, text index, list count.
    if (aTables.size() != 6) throw std::invalid_argument("six tables");
    TBytes texts;
    for (const std::u32string& t : aTexts) {
        for (char32_t c : t) {
            if (c == 0 || c > (aTwoByte ? 0xFFFFu : 0xFFu)) throw std::invalid_argument("character");
            if (aTwoByte) PutLe16(texts, uint32_t(c));
            else texts.push_back(uint8_t(c));
        }
        if (aTwoByte) PutLe16(texts, 0);
        else texts.push_back(0);
    }
    // Header size in bits: the fields below add up to 16 + 9 x 32 + 2 x 8 = 320, which is 40
    // bytes. A changed field must keep this sum or change it here and in the resize.
    const uint32_t textStart = 40 * 8;
    TBitBuffer header;
    header.Write(1, 16);
    header.Write(0, 32);
    header.Write(textStart, 32);
    header.Write(uint32_t(aTexts.size()), 32);
    header.Write(aHeader.iIndexStart, 32);
    // The tables begin right behind the texts: two one-byte texts of two characters take 6 bytes
    // with their zeros, so the tables start at bit 368.
    header.Write(textStart + uint32_t(texts.size()) * 8, 32);
    header.Write(aHeader.iBase, 32);
    header.Write(aHeader.iIndexBits, 8);
    header.Write(aHeader.iBlockShift, 8);
    header.Write(0, 32);
    header.Write(aHeader.iBlockSlope, 32);
    header.Write(aHeader.iBias, 32);
    TBytes out = header.Bytes();
    out.resize(40, 0);
    out.insert(out.end(), texts.begin(), texts.end());
    for (const THuffmanCode* code : aTables) {
        const TBytes table = code->TableBytes();
        out.insert(out.end(), table.begin(), table.end());
    }
    out.resize(out.size() + 8, 0);
    return out;
}

} // namespace mapwriter
