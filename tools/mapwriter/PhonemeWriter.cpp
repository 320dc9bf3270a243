/*
 * Encodes phoneme records as a stream of coded symbols and builds the file around it. One walk
 * over a record serves two passes: CollectPhonemeSymbols runs it with a sink that holds symbol
 * lists, WritePhonemeFile with one that holds a bit buffer. Both passes need the same records and
 * version, or the second may write symbols the first did not gather. Index, records and name map
 * are built in buffers of their own, and their offsets are patched into the header last.
 */
#include "tools/mapwriter/PhonemeWriter.h"
#include "tools/mapwriter/SymbolSink.h"

#include <algorithm>
#include <stdexcept>

#include "tools/mapwriter/NameWriter.h"

namespace mapwriter {

namespace {

using TSink = TSymbolSink<TPhonemeSymbols>;

// From version 730 on a language is a single symbol; before that it is its characters and a
// closing zero, so "ENG" takes four symbols.
void Language(TSink& aSink, const TPhonemeCodes& aC, const std::string& aCode) {
    if (aC.iVersion >= 730) {
        aSink.Code(aC.iLanguage, &TPhonemeSymbols::iLanguage, LanguageCodeValue(aCode));
        return;
    }
    for (unsigned char c : aCode) aSink.Code(aC.iLanguage, &TPhonemeSymbols::iLanguage, c);
    aSink.Code(aC.iLanguage, &TPhonemeSymbols::iLanguage, 0);
}

// A record with members is written as a group, and its own text, prefix, distance and language are
// ignored. Nothing in the bits tells the two forms apart.
void Record(TSink& aSink, const TPhonemeDesc& aP, const TPhonemeCodes& aC) {
    if (!aP.iMembers.empty()) {
        aSink.Code(aC.iGroupCount, &TPhonemeSymbols::iGroupCount, uint32_t(aP.iMembers.size()));
        for (const auto& m : aP.iMembers) {
            aSink.Bits(m.first, aC.iIdBits);
            Language(aSink, aC, m.second);
        }
        return;
    }
    aSink.Code(aC.iReference, &TPhonemeSymbols::iReference, aP.iPrefix);
    // A distance follows only a nonzero prefix, so a reader has to decode the prefix first.
    if (aP.iPrefix) aSink.Code(aC.iDistance, &TPhonemeSymbols::iDistance, aP.iDistance);
    for (unsigned char c : aP.iText) aSink.Code(aC.iText, &TPhonemeSymbols::iText, c);
    // The zero ends the text, which therefore cannot contain a zero byte itself.
    aSink.Code(aC.iText, &TPhonemeSymbols::iText, 0);
    Language(aSink, aC, aP.iLanguage);
}

} // namespace

void CollectPhonemeSymbols(const std::vector<TPhonemeDesc>& aRecords, const TPhonemeCodes& aCodes,
                           TPhonemeSymbols& aOut) {
    TSink sink;
    sink.iSymbols = &aOut;
    for (const TPhonemeDesc& p : aRecords) Record(sink, p, aCodes);
}

TBytes WritePhonemeFile(const std::vector<TPhonemeDesc>& aRecords, int32_t aPlainCount,
                        const std::vector<int32_t>& aNameMap, const std::vector<std::string>& aHeaderTexts,
                        const TPhonemeCodes& aC) {
    // Records, each group based at its first record with slope 0.
    TBitBuffer data;
    std::vector<uint64_t> offsets;
    for (const TPhonemeDesc& p : aRecords) {
        offsets.push_back(data.BitCount());
        TSink sink;
        sink.iOut = &data;
        Record(sink, p, aC);
    }
    data.PadToWord();
    data.Write(0, 32);
    data.Write(0, 32);
    const size_t perGroup = size_t(1) << aC.iGroupShift;
    std::vector<uint32_t> base, corrections;
    uint64_t highest = 1;
    for (size_t i = 0; i < offsets.size(); ++i) {
        // With a shift of 3, records 8 to 15 share the offset of record 8: if that is bit 460 and
        // record 9 starts at bit 500, the index holds 40 for record 9.
        if (i % perGroup == 0) base.push_back(uint32_t(offsets[i]));
        corrections.push_back(uint32_t(offsets[i] - base.back()));
        highest = std::max<uint64_t>(highest, corrections.back());
    }
    // A highest correction of 300 needs 9 bits and gets 16; up to 255 it gets 8.
    const int indexBits = std::max(8, (BitsFor(highest) + 7) / 8 * 8);  // whole bytes: no spare entries
    TBitBuffer index;
    for (uint32_t c : corrections) index.Write(c, indexBits);
    TBitBuffer map;
    // A name without a phoneme gets the id with all bits set, 4095 for 12 bits, so no real phoneme
    // can use that number.
    for (int32_t id : aNameMap) map.Write(id < 0 ? (1u << aC.iIdBits) - 1 : uint32_t(id), aC.iIdBits);
    map.PadToWord();
    map.Write(0, 32);
    map.Write(0, 32);

    TBytes head;
    const char magic[12] = {'P', 'H', 'O', 'N', 'E', 'M', 'E', 'I', 'N', 'F', 'O', '1'};
    head.insert(head.end(), magic, magic + 12);
    for (int k = 0; k < 3; ++k) PutLe32(head, 0);
    const size_t fieldsAt = head.size();
    for (int k = 0; k < 8; ++k) PutLe32(head, 0);  // filled below
    for (size_t g = 0; g < base.size(); ++g) {
        PutLe32(head, base[g]);
        PutLe32(head, 0);
    }
    head.push_back(0);
    for (int k = 0; k < 31; ++k) {
        const std::string t = k < int(aHeaderTexts.size()) ? aHeaderTexts[size_t(k)] : std::string();
        const bool units = aC.iTwoByteTexts && t.compare(0, 2, ">>") != 0;
        // Six bytes of UTF-16LE count as 3, but a text starting with ">>" is counted in bytes; the
        // bytes themselves are written unchanged either way.
        head.push_back(uint8_t(units ? t.size() / 2 : t.size()));
        head.insert(head.end(), t.begin(), t.end());
    }
    // All five codes must be set, even when the records hold no group.
    for (const THuffmanCode* c : {aC.iText, aC.iReference, aC.iDistance, aC.iLanguage, aC.iGroupCount}) {
        const TBytes table = c->TableBytes();
        head.insert(head.end(), table.begin(), table.end());
    }
    while (head.size() % 4) head.push_back(0);
    const uint32_t indexStart = uint32_t(head.size());
    const uint32_t dataStart = indexStart + uint32_t(index.Bytes().size());
    const uint32_t mapStart = dataStart + uint32_t(data.Bytes().size());
    const uint32_t fields[8] = {indexStart, dataStart, mapStart,
                                aC.iNegativePlainCount ? 0xFFFFFFFFu : uint32_t(aPlainCount), uint32_t(aC.iIdBits),
                                uint32_t(indexBits), uint32_t(aC.iGroupShift), uint32_t(base.size())};
    for (int k = 0; k < 8; ++k)
        for (int b = 0; b < 4; ++b) head[fieldsAt + size_t(4 * k + b)] = uint8_t(fields[k] >> (8 * b));
    head.insert(head.end(), index.Bytes().begin(), index.Bytes().end());
    head.insert(head.end(), data.Bytes().begin(), data.Bytes().end());
    head.insert(head.end(), map.Bytes().begin(), map.Bytes().end());
    return head;
}

} // namespace mapwriter
