/*
 * Opens a phoneme file and turns name or phoneme numbers into spoken-form texts. Open must succeed
 * first: it reads the header, offset tables, header texts and Huffman tables in file order. A name
 * then leads through a bit-packed map to a phoneme number, through the index to a bit offset, and
 * there to a Huffman record whose shared prefix is restored from other records. The last decoded
 * record is cached, and the cache is written only after a complete decode.
 */
#include "DataCore/Database/names/Phonemes.h"

#include <cstring>

#include "DataCore/Database/blocks/BitStream.h"
#include "DataCore/Database/blocks/GameFileCache.h"
#include "DataCore/Database/blocks/Huffman.h"
#include "DataCore/Database/names/HuffmanText.h"
#include "DataCore/Database/names/MapLanguages.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"

namespace {
constexpr int32_t KMaxGroups = 1 << 20;

int32_t Le32(const uint8_t* aP) {
    return int32_t(uint32_t(aP[0]) | uint32_t(aP[1]) << 8 | uint32_t(aP[2]) << 16 | uint32_t(aP[3]) << 24);
}
} // namespace

// Nulling each pointer lets Close run again, from Open or the destructor, without a double free.
// The header texts are emptied because Open appends to them, and the cached number is dropped so
// that the next file cannot answer with this file's text.
void CPhonemeFile::Close() {
    SysFree(iGroupBase);
    SysFree(iGroupSlope);
    iGroupBase = iGroupSlope = nullptr;
    for (THuffmanTable*& t : iTables) {
        FreeHuffmanTable(t);
        t = nullptr;
    }
    for (Tbuf<64>& t : iTexts) t.SetLength(0);
    iCachedId = -1;
    iOpen = false;
}

int32_t CPhonemeFile::Open(CGameFileCache* aFile, int32_t aVersion, bool aTwoByteTexts) {
    Close();
    iFile = aFile;
    iVersion = aVersion;
    iTwoByte = aTwoByteTexts;
    if (!aFile) return KErrMapRead;
    uint8_t h[56];
    aFile->iPosition = 0;
    if (aFile->Read(56, h, 56) != 56) return KErrMapRead;
    if (std::memcmp(h, "PHONEMEINFO", 11) != 0) return KErrCorrupt;
    iIndexStart = Le32(h + 24);
    iDataStart = Le32(h + 28);
    iMapStart = Le32(h + 32);
    iPlainCount = Le32(h + 36);
    iIdBits = Le32(h + 40);
    iIndexBits = Le32(h + 44);
    iGroupShift = Le32(h + 48);
    iGroupCount = Le32(h + 52);
    // The later arithmetic rests on these ranges: iIndexBits divides below, both widths must fit a
    // 32-bit read, and 1u << iGroupShift must stay defined.
    if (iIndexBits <= 0 || iIndexBits > 32 || iIdBits <= 0 || iIdBits > 32 || iGroupShift < 0 || iGroupShift > 30 ||
        iGroupCount < 0 || iGroupCount > KMaxGroups || iIndexStart < 0 || iDataStart < iIndexStart || iMapStart < 0)
        return KErrMapRead;
    // The record count follows from the size of the index: 1000 bytes at 12 bits each give 8000 /
    // 12 = 666 records, the spare bits being dropped.
    iCount = int32_t(int64_t(iDataStart - iIndexStart) * 8 / iIndexBits);
    if (iPlainCount < 0) iPlainCount = iCount;
    // RecordBitOffset indexes the group tables without a check of its own, so the last record must
    // have a group: 1000 records with shift 7 need group 999 >> 7 = 7, hence at least 8 groups.
    if (iCount > 0 && ((int64_t(iCount) - 1) >> iGroupShift) >= iGroupCount) return KErrMapRead;
    iGroupBase = static_cast<uint32_t*>(SysAlloc(sizeof(uint32_t) * size_t(iGroupCount + 1)));
    iGroupSlope = static_cast<uint32_t*>(SysAlloc(sizeof(uint32_t) * size_t(iGroupCount + 1)));
    if (!iGroupBase || !iGroupSlope) {
        Close();
        return KErrNoMemory;
    }
    for (int32_t g = 0; g < iGroupCount; ++g) {
        uint8_t pair[8];
        if (aFile->Read(8, pair, 8) != 8) {
            Close();
            return KErrMapRead;
        }
        iGroupBase[g] = uint32_t(Le32(pair));
        iGroupSlope[g] = uint32_t(Le32(pair + 4));
    }
    uint8_t skip;
    if (aFile->Read(1, &skip, 1) != 1) {
        Close();
        return KErrMapRead;
    }
    for (Tbuf<64>& text : iTexts) {
        uint8_t n = 0;
        if (aFile->Read(1, &n, 1) != 1) {
            Close();
            return KErrMapRead;
        }
        const int32_t bytes = aTwoByteTexts ? 2 * n : n;
        uint8_t buf[512];
        if (bytes > 0 && aFile->Read(bytes, buf, bytes) != bytes) {
            Close();
            return KErrMapRead;
        }
        // Every form is kept as characters: 8-bit, the two-byte form, or
        // UTF-16 units that become the characters' two-byte codes.
        const bool preformed = aTwoByteTexts && n >= 2 && buf[0] == '>' && buf[1] == '>';
        // For N = 10, 20 bytes were read but 10 belong to this text, so the position goes back by
        // 10 and bytes 2 to 9 give four two-byte characters.
        if (preformed) aFile->Seek(-(bytes - n));  // ">>" and N - 2 bytes only
        const int32_t start = preformed ? 2 : 0;
        const int32_t end = preformed ? n : bytes;
        const int32_t step = aTwoByteTexts ? 2 : 1;
        for (int32_t i = start; i + step <= end && text.Length() < text.MaxLength(); i += step) {
            const uint32_t unit = step == 2 ? uint32_t(buf[i]) | uint32_t(buf[i + 1]) << 8 : buf[i];
            text.AppendChar(step == 2 && !preformed ? EncodeWideChar(unit) : unit);
        }
    }
    TBitReader scratch;
    for (THuffmanTable*& t : iTables) {
        t = CompileAndFreeHuffmanTree(LoadHuffmanTable(aFile, scratch));
        if (!t) {
            Close();
            return KErrMapRead;
        }
    }
    iOpen = true;
    return 0;
}

bool CPhonemeFile::Window(int64_t aBitOffset, int32_t aBytes, TBitReader& aReader) {
    return ReadBitWindow(*iFile, aBitOffset, aBytes, aReader);
}

int32_t CPhonemeFile::GetNamePhonemeId(int32_t aNameId, int32_t* aOut) {
    if (aOut) *aOut = -1;
    if (!iOpen) return KErrNotSupported;
    if (aNameId < 0 || aNameId >= 0x40000000) return -1;
    TBitReader r;
    if (!Window(int64_t(iMapStart) * 8 + int64_t(aNameId) * iIdBits, 8, r)) return KErrMapRead;
    const uint32_t v = ReadBits(r, iIdBits);
    if (r.Overrun()) return KErrMapRead;
    // All bits set marks a name without phonemes, 4095 for 12-bit numbers. Width 32 is separate
    // because shifting a 32-bit value by 32 is undefined.
    const uint32_t ones = iIdBits >= 32 ? 0xFFFFFFFFu : (1u << iIdBits) - 1;
    if (v == ones) return -1;
    if (aOut) *aOut = int32_t(v);
    return 0;
}

// Estimates the offset on a straight line within the record's group, then adds the stored
// correction. With shift 7, record 300 is entry 44 of group 2; base 50000, slope 12800 and
// correction 35 give 50000 + (44 * 12800 >> 7) + 35 = 54435 bits from iDataStart. -1 means a bad
// number or an unreadable index.
int64_t CPhonemeFile::RecordBitOffset(int32_t aId) {
    if (aId < 0 || aId >= iCount) return -1;
    TBitReader r;
    if (!Window(int64_t(iIndexStart) * 8 + int64_t(aId) * iIndexBits, 8, r)) return -1;
    const uint32_t correction = ReadBits(r, iIndexBits);
    if (r.Overrun()) return -1;
    const int32_t g = aId >> iGroupShift;
    const uint64_t within = uint64_t(uint32_t(aId) & ((1u << iGroupShift) - 1));
    return int64_t(iGroupBase[g]) + int64_t((within * iGroupSlope[g]) >> iGroupShift) + correction;
}

int32_t CPhonemeFile::ReadLanguage(TBitReader& aReader) {
    Tbuf<8> code;
    // One symbol packs three letters, five bits each, first letter lowest: 6564 = 4 + 13 * 32 + 6
    // * 1024 is ENG. Before 730 the code is stored as Huffman text.
    if (iVersion >= 730) {
        const uint32_t v = DecodeHuffman(aReader, iTables[ELanguageTable]);
        code.AppendChar('A' + (v & 31));
        code.AppendChar('A' + ((v >> 5) & 31));
        code.AppendChar('A' + ((v >> 10) & 31));
    } else {
        DecodeHuffmanText(aReader, iTables[ELanguageTable], nullptr, code, false);
    }
    return MapLanguageIndexOfCode(code);
}

int32_t CPhonemeFile::ReadPhonemeText(int32_t aPhonemeId, Tdes& aOut, int32_t* aLanguage, int32_t aLocale) {
    aOut.SetLength(0);
    if (!iOpen) return KErrNotSupported;
    if (aPhonemeId >= iPlainCount) {
        // A group: the member whose language the locale ranks best.
        const int64_t at = RecordBitOffset(aPhonemeId);
        TBitReader r;
        if (at < 0 || !Window(int64_t(iDataStart) * 8 + at, 1025, r)) return KErrMapRead;
        const uint32_t k = DecodeHuffman(r, iTables[EGroupCountTable]);
        TLocale locale;
        locale.iIndex = aLocale >= 0 && aLocale < KLocaleCount ? aLocale : -1;
        int32_t chosen = -1, best = 0;
        // The language is read for each member, chosen or not, because its code must be consumed
        // to reach the next one.
        for (uint32_t e = 0; e < k && e < 64 && !r.Overrun(); ++e) {
            const int32_t id = int32_t(ReadBits(r, iIdBits));
            const int32_t rank = MapLanguagePreference(ReadLanguage(r), locale);
            if (chosen < 0 || rank < best) {
                chosen = id;
                best = rank;
            }
        }
        // The chosen member must be a plain record; a group inside a group is refused.
        if (r.Overrun() || chosen < 0 || chosen >= iPlainCount) return KErrMapRead;
        aPhonemeId = chosen;
    }
    // Checked after the group is resolved, so the cache is keyed by plain numbers and a group
    // shares its member's entry.
    if (aPhonemeId == iCachedId) {
        aOut = iCachedText;
        if (aLanguage) *aLanguage = iCachedLanguage;
        return 0;
    }
    ++iDecodes;
    TBitReader r;
    const int64_t at = RecordBitOffset(aPhonemeId);
    if (at < 0 || !Window(int64_t(iDataStart) * 8 + at, 1025, r)) return KErrMapRead;
    uint32_t m = DecodeHuffman(r, iTables[EReferenceTable]);
    // The distance is present only when the reference is not 0; reading it regardless would
    // consume bits of the text.
    uint32_t d = m ? DecodeHuffman(r, iTables[EDistanceTable]) : 0;
    Tbuf<512> text;
    DecodeHuffmanText(r, iTables[ETextTable], nullptr, text, iTwoByte);
    const int32_t language = ReadLanguage(r);
    if (r.Overrun()) return KErrMapRead;
    const TPrefixChain chain{iTables[EReferenceTable], iTables[EDistanceTable], iTables[ETextTable], iTwoByte,
                             [](void* aSelf, int32_t aRecord, TBitReader& aReader) {
                                 auto* self = static_cast<CPhonemeFile*>(aSelf);
                                 const int64_t at = self->RecordBitOffset(aRecord);
                                 return at >= 0 && self->Window(int64_t(self->iDataStart) * 8 + at, 1025, aReader);
                             },
                             this};
    if (PrependSharedPrefixes(chain, aPhonemeId, m, d, text) != 0) return KErrMapRead;
    iCachedId = aPhonemeId;
    iCachedText = text;
    iCachedLanguage = language;
    aOut = text;
    if (aLanguage) *aLanguage = language;
    return 0;
}

int32_t CPhonemeFile::GetNamePhonemes(int32_t aNameId, Tdes& aOut, int32_t aFlags, int32_t aLocale) {
    aOut.SetLength(0);
    int32_t id = aNameId;
    if (!(aFlags & KPhonemeIdGiven)) {
        const int32_t r = GetNamePhonemeId(aNameId, &id);
        if (r == -1) return -1;
        if (r != 0) return KErrMapRead;
    } else if (aNameId < 0) {
        return -1;
    }
    Tbuf<512> raw;
    int32_t language = 0;
    if (ReadPhonemeText(id, raw, &language, aLocale) != 0) return KErrMapRead;
    if (aFlags & KPhonemeSameLanguage) {
        TLocale locale;
        locale.iIndex = aLocale >= 0 && aLocale < KLocaleCount ? aLocale : -1;
        if (!LocaleMatchesMapLanguage(language, locale)) return 0;
    }
    for (int32_t i = 0; i < raw.Length(); ++i) {
        const uint32_t c = raw.CharAt(i);
        if (c >= 1 && c <= 31) {
            const Tdes& t = iTexts[c - 1];
            // A header text goes in whole or ends the output, which is still reported as 0.
            if (aOut.Length() + t.Length() > aOut.MaxLength()) break;
            aOut.Append(t);
        } else {
            if (aOut.Length() >= aOut.MaxLength()) break;
            aOut.AppendChar(c);
        }
    }
    return 0;
}
