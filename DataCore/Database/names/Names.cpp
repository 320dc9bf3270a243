#include "DataCore/Database/names/Names.h"

#include "DataCore/Database/blocks/BitStream.h"
#include "DataCore/Database/blocks/GameFileCache.h"
#include "DataCore/Database/names/HuffmanText.h"
#include "DataCore/Database/names/MapLanguages.h"
#include "foundation/active/Errors.h"

#include <cstring>
#include <string_view>

namespace {

constexpr int32_t KMaxNameBytes = 512;

// The stored symbols of a text up to its end symbol, as bytes; false when the
// data ends first.
bool ReadStoredBytes(TBitReader& aReader, const THuffmanTable* aTable, uint8_t* aOut, int32_t& aLength) {
    aLength = 0;
    for (;;) {
        const uint32_t symbol = DecodeHuffman(aReader, aTable);
        if (aReader.Overrun()) return false;
        if (symbol == 0) return true;
        if (aLength < KMaxNameBytes) aOut[aLength++] = uint8_t(symbol);
    }
}

} // namespace

int32_t CNameReader::Init(CGameFileCache* aNameFile, const TNameFileInfo& aInfo) {
    iFile = aNameFile;
    iInfo = aInfo;
    iCachedId = -1;
    if (!iFile || aInfo.iNameIndexBits <= 0 || aInfo.iNameIndexBits > 32) return KErrMapRead;
    if (aInfo.iNameGroupShift < 0 || aInfo.iNameGroupShift > 30 || aInfo.iNameIdBits < 1 || aInfo.iNameIdBits > 32)
        return KErrMapRead;
    if (aInfo.iNameCount < 0 || aInfo.iPlainNameCount < 0 || aInfo.iPlainNameCount > aInfo.iNameCount) return KErrMapRead;
    const int64_t groupsNeeded =
        aInfo.iNameCount == 0 ? 0 : ((int64_t(aInfo.iNameCount) - 1) >> aInfo.iNameGroupShift) + 1;
    if (aInfo.iNameGroupCount < groupsNeeded || (groupsNeeded > 0 && (!aInfo.iNameGroupBase || !aInfo.iNameGroupSlope)))
        return KErrMapRead;
    if (!aInfo.iNameTextTable || !aInfo.iNameReferenceTable || !aInfo.iNameDistanceTable) return KErrMapRead;
    if (aInfo.iVersion >= 600 && !aInfo.iLanguageTable) return KErrMapRead;
    return 0;
}

bool CNameReader::Window(int64_t aBitOffset, int32_t aBytes, TBitReader& aReader) {
    return ReadBitWindow(*iFile, aBitOffset, aBytes, aReader);
}

int64_t CNameReader::GetNameBitOffset(int32_t aNameId) {
    if (!iFile || aNameId < 0 || aNameId >= iInfo.iNameCount) return -1;
    const int64_t indexBit = int64_t(aNameId) * iInfo.iNameIndexBits;
    TBitReader r;
    if (!Window(indexBit, 16, r)) return -1;
    if (r.iByteCount < 16 && (int64_t(r.iBitPos) + iInfo.iNameIndexBits + 7) / 8 > r.iByteCount) return -1;
    const uint32_t correction = ReadBits(r, iInfo.iNameIndexBits);
    if (r.Overrun()) return -1;
    const int32_t s = iInfo.iNameGroupShift;
    const int32_t g = aNameId >> s;
    const uint64_t within = uint64_t(uint32_t(aNameId) & ((1u << s) - 1));
    return int64_t(iInfo.iNameGroupBase[g]) + int64_t((within * iInfo.iNameGroupSlope[g]) >> s) + correction;
}

int32_t CNameReader::ReadLanguage(TBitReader& aReader) {
    Tbuf<8> code;
    if (iInfo.iVersion >= 730) {
        const uint32_t v = DecodeHuffman(aReader, iInfo.iLanguageTable);
        code.AppendChar('A' + (v & 31));
        code.AppendChar('A' + ((v >> 5) & 31));
        code.AppendChar('A' + ((v >> 10) & 31));
    } else {
        DecodeHuffmanText(aReader, iInfo.iLanguageTable, nullptr, code, false);
    }
    return MapLanguageIndexOfCode(code);
}

int32_t CNameReader::ReadNameText(int32_t aNameId, Tdes& aOut, int32_t* aLanguage, int32_t aWantedLanguage) {
    aOut.SetLength(0);
    if (aNameId < 0) return KErrMapRead;
    // The last text read is kept: a name is often asked for again at once.
    const auto fromCache = [&] {
        aOut = iCachedText;
        if (aLanguage) *aLanguage = iCachedLanguage;
        return 0;
    };
    const auto remember = [&](const Tdes& aText, int32_t aTextLanguage) {
        iCachedId = aNameId;
        iCachedText = aText;
        iCachedLanguage = aTextLanguage;
        return fromCache();
    };
    if (aNameId >= KFirstCorrectionName) {
        if (aNameId == iCachedId) return fromCache();
        Tbuf<512> text;
        int32_t language = 0;
        if (!iCorrections || iCorrections->GetNameText(aNameId, text, &language) != 1) return KErrMapRead;
        if (language < 0 || language >= KMapLanguageCount) language = 0;
        return remember(text, language);
    }
    if (IsNameGroup(aNameId)) {
        const int32_t member = ResolveNameGroup(aNameId, aWantedLanguage);
        if (member < 0) return KErrMapRead;
        aNameId = member;
        if (IsNameGroup(aNameId)) return KErrMapRead;  // a group never lists a group
    }
    if (aNameId == iCachedId) return fromCache();
    ++iDecodes;
    const bool twoByte = iInfo.iTwoByteTexts;
    TBitReader r;
    const int64_t offset = GetNameBitOffset(aNameId);
    if (offset < 0 || !Window(int64_t(iInfo.iNameDataStart) * 8 + offset, 256, r)) return KErrMapRead;
    uint32_t m = DecodeHuffman(r, iInfo.iNameReferenceTable);
    uint32_t d = m ? DecodeHuffman(r, iInfo.iNameDistanceTable) : 0;
    const TBitReader textStart = r;
    Tbuf<512> text;
    DecodeHuffmanText(r, iInfo.iNameTextTable, iInfo.iPhrases, text, twoByte);
    int32_t language = 0;
    if (iInfo.iVersion >= 600) language = ReadLanguage(r);
    if (r.Overrun()) return KErrMapRead;
    if (m != 0 && iInfo.iVersion < 700 && language == MapLanguageIndexOfCode(Tptr("CHI"))) {
        TBitReader own = textStart;
        if (JoinStoredBytes(aNameId, m, d, own, text) != 0) return KErrMapRead;
        m = 0;
    }
    const TPrefixChain chain{iInfo.iNameReferenceTable, iInfo.iNameDistanceTable, iInfo.iNameTextTable, twoByte,
                             [](void* aSelf, int32_t aRecord, TBitReader& aReader) {
                                 auto* self = static_cast<CNameReader*>(aSelf);
                                 const int64_t at = self->GetNameBitOffset(aRecord);
                                 return at >= 0 &&
                                        self->Window(int64_t(self->iInfo.iNameDataStart) * 8 + at, 256, aReader);
                             },
                             this};
    if (PrependSharedPrefixes(chain, aNameId, m, d, text) != 0) return KErrMapRead;
    return remember(text, language);
}

// Old Chinese maps share prefixes of two-byte texts by bytes: the prefix is
// the first m bytes of the referenced record's stored text (the two-byte
// marker included), and prefix and text are joined as byte strings. Texts
// in the 8-bit form have one byte a character, so the same join serves them.
int32_t CNameReader::JoinStoredBytes(int32_t aNameId, uint32_t aReference, uint32_t aDistance, TBitReader& aOwnText,
                                     Tdes& aText) {
    uint8_t joined[KMaxNameBytes];
    int32_t length = 0;
    if (!ReadStoredBytes(aOwnText, iInfo.iNameTextTable, joined, length)) return KErrMapRead;
    uint32_t m = aReference, d = aDistance;
    int64_t current = aNameId;
    for (int32_t step = 0; m != 0; ++step) {
        if (step >= KMaxPrefixSteps || d == 0 || int64_t(d) > current) return KErrMapRead;
        current -= d;
        const int64_t offset = GetNameBitOffset(int32_t(current));
        TBitReader r;
        if (offset < 0 || !Window(int64_t(iInfo.iNameDataStart) * 8 + offset, 256, r)) return KErrMapRead;
        const uint32_t m2 = DecodeHuffman(r, iInfo.iNameReferenceTable);
        const uint32_t d2 = m2 ? DecodeHuffman(r, iInfo.iNameDistanceTable) : 0;
        uint8_t prefix[KMaxNameBytes];
        int32_t prefixLength = 0;
        if (!ReadStoredBytes(r, iInfo.iNameTextTable, prefix, prefixLength)) return KErrMapRead;
        if (uint32_t(prefixLength) > m) prefixLength = int32_t(m);
        // Prefix in front, the text cut so that the whole fits.
        const int32_t kept = length < KMaxNameBytes - prefixLength ? length : KMaxNameBytes - prefixLength;
        std::memmove(joined + prefixLength, joined, size_t(kept));
        std::memcpy(joined, prefix, size_t(prefixLength));
        length = prefixLength + kept;
        m = m2;
        d = d2;
    }
    aText.CopyBytes(joined, length);
    return 0;
}

int32_t CNameReader::ListNameGroup(int32_t aGroupId, TNameID* aOut, int32_t aCapacity) {
    if (!IsNameGroup(aGroupId)) return KErrArgument;
    const int64_t offset = GetNameBitOffset(aGroupId);
    if (offset < 0 || !iInfo.iNameGroupCountTable) return KErrMapRead;
    for (int32_t window = 128;; window *= 2) {
        TBitReader r;
        if (window > 1025) window = 1025;
        if (!Window(int64_t(iInfo.iNameDataStart) * 8 + offset, window, r)) return KErrMapRead;
        const uint32_t k = DecodeHuffman(r, iInfo.iNameGroupCountTable);
        if (k > uint32_t(KMaxGroupMembers)) return KErrMapRead;
        int32_t n = 0;
        for (uint32_t e = 0; e < k && !r.Overrun(); ++e) {
            TNameID id;
            id.iName = int32_t(ReadBits(r, iInfo.iNameIdBits));
            id.iLanguage = iInfo.iVersion >= 600 ? ReadLanguage(r) : 0;
            if (n < aCapacity && aOut) aOut[n] = id;
            ++n;
        }
        if (!r.Overrun()) return n;
        if (window >= 1025 || int32_t(r.iByteCount) < window) return KErrMapRead;
    }
}

int32_t CNameReader::ResolveNameGroup(int32_t aGroupId, int32_t aWantedLanguage) {
    TNameID members[KMaxGroupMembers];
    const int32_t n = ListNameGroup(aGroupId, members, KMaxGroupMembers);
    if (n == KErrArgument) return aGroupId;
    if (n <= 0) return KErrMapRead;
    if (members[0].iLanguage == aWantedLanguage || aWantedLanguage < 0 || aWantedLanguage >= KMapLanguageCount)
        return members[0].iName;
    int32_t result = members[0].iName;
    const TMapLanguageRecord& first = MapLanguageRecord(members[0].iLanguage);
    const int32_t wantedScript = MapLanguageRecord(aWantedLanguage).iScript;
    for (int32_t e = 1; e < n; ++e) {
        if (members[e].iLanguage == aWantedLanguage) return members[e].iName;
        const TMapLanguageRecord& rec = MapLanguageRecord(members[e].iLanguage);
        if (rec.iTransliteration && rec.iScript == wantedScript &&
            std::string_view(rec.iCountry) == std::string_view(first.iCountry))
            result = members[e].iName;
    }
    return result;
}
