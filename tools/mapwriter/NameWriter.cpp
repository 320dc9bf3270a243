/*
 * Codes names and name groups into bit records behind an index of their positions. Collecting and
 * writing both run through Record, with the sink pointed at symbol lists in one case and at a bit
 * buffer in the other, so a change to the record layout reaches both. The two calls need the same
 * names and version, or the codes may lack a symbol that is written.
 */
#include "tools/mapwriter/NameWriter.h"
#include "tools/mapwriter/SymbolSink.h"

#include <algorithm>
#include <stdexcept>

namespace mapwriter {

namespace {

using TSink = TSymbolSink<TNameSymbols>;

void Language(TSink& aSink, const TNameCodes& aC, const std::string& aCode) {
    // No language is stored before version 600. Versions 600 to 729 spell it out letter by letter
    // with a closing 0, later ones use a single symbol.
    if (aC.iVersion < 600) return;
    if (aC.iVersion >= 730) {
        aSink.Code(aC.iLanguage, &TNameSymbols::iLanguage, LanguageCodeValue(aCode));
        return;
    }
    for (unsigned char c : aCode) aSink.Code(aC.iLanguage, &TNameSymbols::iLanguage, c);
    aSink.Code(aC.iLanguage, &TNameSymbols::iLanguage, 0);
}

void Record(TSink& aSink, const TNameDesc& aName, const TNameCodes& aC) {
    // A name with members is written as a group, and its text, prefix and language are ignored.
    if (!aName.iMembers.empty()) {
        aSink.Code(aC.iGroupCount, &TNameSymbols::iGroupCount, uint32_t(aName.iMembers.size()));
        for (const auto& m : aName.iMembers) {
            aSink.Bits(m.first, aC.iNameIdBits);
            Language(aSink, aC, m.second);
        }
        return;
    }
    // The prefix length goes first because the distance follows only when it is not 0.
    aSink.Code(aC.iReference, &TNameSymbols::iReference, aName.iPrefix);
    if (aName.iPrefix) aSink.Code(aC.iDistance, &TNameSymbols::iDistance, aName.iDistance);
    for (unsigned char c : aName.iText) aSink.Code(aC.iText, &TNameSymbols::iText, c);
    // The 0 ends the text, so the text itself must hold no zero byte.
    aSink.Code(aC.iText, &TNameSymbols::iText, 0);
    Language(aSink, aC, aName.iLanguage);
}

} // namespace

uint32_t LanguageCodeValue(const std::string& aCode) {
    if (aCode.size() != 3) throw std::invalid_argument("language code");
    // "ENG" becomes 4 + (13 << 5) + (6 << 10) = 6564; each letter must be A to Z to fit its 5
    // bits.
    return uint32_t(aCode[0] - 'A') | uint32_t(aCode[1] - 'A') << 5 | uint32_t(aCode[2] - 'A') << 10;
}

void CollectNameSymbols(const std::vector<TNameDesc>& aNames, const TNameCodes& aCodes, TNameSymbols& aOut) {
    TSink sink;
    sink.iSymbols = &aOut;
    for (const TNameDesc& n : aNames) Record(sink, n, aCodes);
}

TNameFile WriteNameFile(const std::vector<TNameDesc>& aNames, const TNameCodes& aCodes) {
    TNameFile out;
    TBitBuffer data;
    std::vector<uint64_t> offsets;
    for (const TNameDesc& n : aNames) {
        offsets.push_back(data.BitCount());
        TSink sink;
        sink.iOut = &data;
        Record(sink, n, aCodes);
    }
    // Base = offset of the group's first name, slope 0: the corrections are
    // the distances from there.
    const size_t perGroup = size_t(1) << aCodes.iGroupShift;
    uint64_t maxCorrection = 0;
    std::vector<uint32_t> corrections(offsets.size());
    for (size_t i = 0; i < offsets.size(); ++i) {
        const size_t g = i / perGroup;
        if (out.iGroupBase.size() <= g) {
            out.iGroupBase.push_back(uint32_t(offsets[i]));
            out.iGroupSlope.push_back(0);
        }
        // Offsets never decrease, so no name starts before its group's base and the difference
        // cannot be negative.
        corrections[i] = uint32_t(offsets[i] - out.iGroupBase[g]);
        maxCorrection = std::max<uint64_t>(maxCorrection, corrections[i]);
    }
    out.iIndexBits = std::max(1, BitsFor(maxCorrection));
    TBitBuffer index;
    for (uint32_t c : corrections) index.Write(c, out.iIndexBits);
    index.PadToWord();
    for (int k = 0; k < 4; ++k) index.Write(0, 32);  // the reader takes 16 bytes at a time
    // Taken after the padding, since the index counts bits from the first record and not from the
    // start of the file.
    out.iDataStart = uint32_t(index.BitCount() / 8);
    data.PadToWord();
    for (int k = 0; k < 4; ++k) data.Write(0, 32);
    index.Append(data);
    out.iBytes = index.Bytes();
    return out;
}

} // namespace mapwriter
