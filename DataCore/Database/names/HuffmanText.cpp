/*
 * Turns Huffman-coded bits into text in a descriptor, expanding dictionary phrases where a phrase
 * table is loaded. Each decoded code is expanded to symbols, the symbols pass through the decoder
 * that handles the leading ">" escapes, and the resulting characters go to a sink that writes
 * 8-bit text until a character needs the two-byte form. A false result travels back from the sink
 * through the decoder and ends the loop, after which Finish must hand the length to the
 * descriptor. A phrase table must be loaded before it can expand codes, and it shares one scratch
 * buffer between calls.
 */
#include "DataCore/Database/names/HuffmanText.h"

#include <cstring>

#include "DataCore/Database/blocks/GameFileCache.h"
#include "foundation/active/Memory.h"
#include "foundation/files/GameFile.h"
#include "foundation/text/Tdes.h"

namespace {

// Four single bytes (two marks, n, m) followed by three 32-bit words.
constexpr int32_t KPhraseHeaderBytes = 16;
// A text never has this many symbols; the bound ends the count of a stream
// whose code costs no bits (a one-symbol table).
constexpr int32_t KMaxCountedSymbols = 1 << 20;
// Dictionaries are a few kilobytes; a larger length field is corrupt and must
// not make the loader allocate it.
constexpr uint32_t KMaxPhraseData = 16 * 1024 * 1024;

// Built byte by byte, so neither the alignment of aBytes nor the byte order of the processor
// matters: 10 01 00 00 (hex) gives 0x110 = 272.
uint32_t ReadLe32(const uint8_t* aBytes) {
    return uint32_t(aBytes[0]) | uint32_t(aBytes[1]) << 8 | uint32_t(aBytes[2]) << 16 | uint32_t(aBytes[3]) << 24;
}

// The output of a text decode, written straight into the descriptor's bytes.
class TTextSink {
public:
    TTextSink(Tdes& aOut, bool aAllowTwoByte)
        : iBytes(aOut.Ptr()), iCapacity(aOut.Capacity()), iCapChars(aOut.Capacity()), iAllowTwoByte(aAllowTwoByte) {}

    int32_t Chars() const { return iChars; }
    bool Full() const { return iChars >= iCapChars; }

    // False when the character does not fit. aChar is a code point, or with
    // aEightBit the system's 8-bit code of a character (whose bytes 0x80,
    // 0xA7, 0xBD and 0xBE stand for letters beyond Latin-1).
    bool Put(uint32_t aChar, bool aEightBit) {
        // The first character of 160 or above converts the whole text, not just itself. The sink
        // never goes back to 8-bit form, so this runs at most once per text.
        if (!iWide && aChar >= 160 && iAllowTwoByte) {
            if (iCapacity < 4) return false;
            // What the sink holds is 8-bit text, even when pair mode wrote
            // ">>" at its start.
            iLength = WidenNarrowInPlace(iBytes, iLength, iCapacity);
            // Both counts are taken anew because the two-byte form spends 2 bytes on its start and
            // 2 on each character: a length of 8 bytes means 3 characters, and a capacity of 512
            // bytes now holds 255.
            iChars = (iLength - 2) / 2;
            iCapChars = (iCapacity - 2) / 2;
            iWide = true;
        }
        // Tested after the widening, since that can more than halve the number of characters that
        // fit.
        if (Full() || iLength + (iWide ? 2 : 1) > iCapacity) return false;
        if (iWide) {
            // The low byte is written first. A character below 160 or an 8-bit code gets '!'
            // (0x21) as its high byte, so 'A' is stored as 41 21 (hex).
            const uint32_t code =
                aChar < 160 || aEightBit ? (aChar & 0xFF) | uint32_t('!') << 8 : EncodeWideChar(aChar);
            iBytes[iLength++] = uint8_t(code & 0xFF);
            iBytes[iLength++] = uint8_t(code >> 8);
        } else {
            iBytes[iLength++] = uint8_t(aChar & 0xFF);
        }
        ++iChars;
        return true;
    }

    // Must be given the descriptor the sink was built on: the characters were written through its
    // pointer, and this call passes on how many bytes are valid.
    void Finish(Tdes& aOut) { aOut.CopyBytes(iBytes, iLength); }

private:
    uint8_t* iBytes;
    int32_t iCapacity;
    // Limit in characters, while iCapacity and iLength count bytes. The two units agree only until
    // the text is widened.
    int32_t iCapChars;
    bool iAllowTwoByte;
    bool iWide = false;
    int32_t iLength = 0;
    int32_t iChars = 0;
};

// The escapes at the start of a text and pair mode.
class TTextDecoder {
public:
    TTextDecoder(Tdes& aOut, bool aAllowTwoByte) : iSink(aOut, aAllowTwoByte) {}

    // False when the text has ended (end symbol, or the output is full).
    bool Symbol(uint32_t aSymbol) {
        // Chars() == 0 confines the escape to the start of the text; a ">" after the first written
        // character is ordinary.
        if (aSymbol == '>' && !iPairMode && iSink.Chars() == 0 && iHeld < 2) {
            if (++iHeld == 2) iPairMode = true;
            return true;
        }
        // A single held ">" turned out to be literal, so it is written before the current symbol:
        // ">" then "A" gives ">A". This precedes the end test, so that a text of just ">" is not
        // lost.
        if (iHeld == 1) {
            iHeld = 0;
            if (!iSink.Put('>', true)) return false;
        }
        // In pair mode a zero in either half ends the text too, and a first half that is still
        // waiting is dropped.
        if (aSymbol == 0) return false;
        // Symbols are 8-bit codes; in pair mode two of them make a character.
        if (!iPairMode) return iSink.Put(aSymbol, aSymbol < 256);
        // The first symbol of a pair only waits here. With 0x42 and then 0x21, the stored code is
        // 0x42 + 256 x 0x21 = 0x2142.
        if (!iHavePending) {
            iPending = aSymbol;
            iHavePending = true;
            return true;
        }
        iHavePending = false;
        return iSink.Put(DecodeWideChar(iPending + 256 * aSymbol), false);
    }

    TTextSink& Sink() { return iSink; }

private:
    TTextSink iSink;
    // Number of leading ">" seen and not written: 0, 1, or 2 once pair mode has begun.
    int32_t iHeld = 0;
    bool iPairMode = false;
    bool iHavePending = false;
    uint32_t iPending = 0;
};

} // namespace

// ---- phrase table ----------------------------------------------------------------

void TPhraseTable::Free() {
    SysFree(iStarts);
    SysFree(iLengths);
    SysFree(iSymbols);
    SysFree(iScratch);
    // Null pointers let the destructor run Free again after Clear, and make IsLoaded false.
    iStarts = iLengths = iSymbols = iScratch = nullptr;
}

void TPhraseTable::Clear() {
    Free();
    iFirstCode = iPhraseCount = iSymbolCount = iLongest = 0;
}

bool TPhraseTable::Parse(const uint8_t* aHeader, const uint8_t* aData, uint32_t aDataBytes) {
    Clear();
    if (aHeader[0] != 1 || aHeader[1] != 1) return false;
    const int32_t n = aHeader[2];
    const int32_t m = aHeader[3];
    const uint32_t first = ReadLe32(aHeader + 4);
    const uint32_t total = ReadLe32(aHeader + 8);
    if (n < 1 || n > 32 || m < 1 || m > 32) return false;
    // Widened to 64 bits first, because a byte count of 512 MB or more times 8 would not fit in 32
    // bits.
    const uint64_t bits = uint64_t(aDataBytes) * 8;
    TBitReader reader(aData, aDataBytes);
    ReadBits(reader, n);
    const uint32_t count = ReadBits(reader, n);
    // Every phrase needs at least its length field and every symbol m bits,
    // so counts beyond the data are corrupt, not a reason to allocate.
    if (reader.Overrun() || count > bits / uint32_t(n) || total > bits / uint32_t(m)) return false;
    // The extra entry keeps the request above zero bytes, so a dictionary without phrases still
    // gets a non-null iStarts and counts as loaded.
    iStarts = static_cast<uint32_t*>(SysAlloc(sizeof(uint32_t) * (size_t(count) + 1)));
    iLengths = static_cast<uint32_t*>(SysAlloc(sizeof(uint32_t) * (size_t(count) + 1)));
    iSymbols = static_cast<uint32_t*>(SysAlloc(sizeof(uint32_t) * (size_t(total) + 1)));
    if (!iStarts || !iLengths || !iSymbols) {
        Clear();
        return false;
    }
    uint32_t used = 0, longest = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t k = ReadBits(reader, n);
        // used never exceeds total, so the subtraction cannot wrap, whereas used + k could. With
        // total 10 and used 7, a phrase of 3 is accepted and one of 4 rejects the table.
        if (reader.Overrun() || k > total - used) {
            Clear();
            return false;
        }
        iStarts[i] = used;
        iLengths[i] = k;
        for (uint32_t j = 0; j < k; ++j) iSymbols[used + j] = ReadBits(reader, m);
        if (reader.Overrun()) {
            Clear();
            return false;
        }
        used += k;
        if (k > longest) longest = k;
    }
    // One entry more than the longest phrase, because Expand also puts a plain code here even when
    // all phrases are empty.
    iScratch = static_cast<uint32_t*>(SysAlloc(sizeof(uint32_t) * (size_t(longest) + 1)));
    if (!iScratch) {
        Clear();
        return false;
    }
    iFirstCode = first;
    iPhraseCount = count;
    iSymbolCount = total;
    iLongest = longest;
    return true;
}

bool TPhraseTable::LoadFromMemory(const uint8_t* aBytes, int32_t aSize) {
    Clear();
    if (!aBytes || aSize < KPhraseHeaderBytes) return false;
    const uint32_t length = ReadLe32(aBytes + 12);
    // aSize is at least 16 at this point, so the difference is not negative. Bytes after the
    // packed data are ignored.
    if (uint64_t(aSize) - KPhraseHeaderBytes < length) return false;
    return Parse(aBytes, aBytes + KPhraseHeaderBytes, length);
}

namespace {

// Shared by both loaders; aRead copies the next bytes to a buffer and returns how many it got. The
// header is read first because it holds the length of the rest.
template <class F> bool LoadPhrasesWith(TPhraseTable& aTable, F&& aRead) {
    aTable.Clear();
    uint8_t header[KPhraseHeaderBytes];
    if (aRead(header, KPhraseHeaderBytes) != KPhraseHeaderBytes) return false;
    if (header[0] != 1 || header[1] != 1) return false;
    const uint32_t length = ReadLe32(header + 12);
    if (length > KMaxPhraseData) return false;
    // Rounds to whole words with 4 to 7 bytes to spare: 5 becomes 12, and 0 becomes 4, so even
    // empty data gets a buffer.
    uint8_t* data = static_cast<uint8_t*>(SysAlloc((size_t(length) + 7) & ~size_t(3)));
    if (!data) return false;
    bool ok = aRead(data, int32_t(length)) == int32_t(length) || length == 0;
    // The parse reads the header from a copy in front of the data.
    if (ok) {
        uint8_t* whole = static_cast<uint8_t*>(SysAlloc(KPhraseHeaderBytes + size_t(length)));
        ok = whole != nullptr;
        if (ok) {
            std::memcpy(whole, header, KPhraseHeaderBytes);
            std::memcpy(whole + KPhraseHeaderBytes, data, length);
            ok = aTable.LoadFromMemory(whole, KPhraseHeaderBytes + int32_t(length));
            SysFree(whole);
        }
    }
    SysFree(data);
    if (!ok) aTable.Clear();
    return ok;
}

} // namespace

// Does not seek, so the file must already stand at the dictionary's header.
bool TPhraseTable::LoadFromFile(RGameFile& aFile) {
    return LoadPhrasesWith(*this, [&aFile](uint8_t* aDest, int32_t aCount) { return aFile.Read(aDest, aCount); });
}

bool TPhraseTable::LoadFromRecord(TCachedFile& aRecord) {
    return LoadPhrasesWith(
        *this, [&aRecord](uint8_t* aDest, int32_t aCount) { return ReadRecordBytes(aDest, aRecord, aCount); });
}

// The result points into iScratch and lasts until the next call. With F = 256 and P = 10, code 65
// gives itself, 258 gives phrase 2, and 266 gives null. An empty phrase differs from a bad code:
// its pointer is not null.
const uint32_t* TPhraseTable::Expand(uint32_t aCode, uint32_t& aCount) {
    if (!iScratch) {
        aCount = 0;
        return nullptr;
    }
    if (aCode < iFirstCode) {
        iScratch[0] = aCode;
        aCount = 1;
        return iScratch;
    }
    const uint32_t phrase = aCode - iFirstCode;
    if (phrase >= iPhraseCount) {
        aCount = 0;
        return nullptr;
    }
    aCount = iLengths[phrase];
    std::memcpy(iScratch, iSymbols + iStarts[phrase], sizeof(uint32_t) * aCount);
    return iScratch;
}

// ---- texts ---------------------------------------------------------------------------

Tdes& DecodeHuffmanText(TBitReader& aReader, const THuffmanTable* aTable, TPhraseTable* aPhrases, Tdes& aOut,
                        bool aAllowTwoByte) {
    TTextDecoder decoder(aOut, aAllowTwoByte);
    bool going = aTable != nullptr;
    while (going && !decoder.Sink().Full()) {
        const uint32_t code = DecodeHuffman(aReader, aTable);
        // A code that ran past the data is discarded, but the characters decoded before it stay in
        // the text.
        if (aReader.Overrun()) break;
        if (!aPhrases || !aPhrases->IsLoaded()) {
            going = decoder.Symbol(code);
            continue;
        }
        uint32_t count = 0;
        const uint32_t* symbols = aPhrases->Expand(code, count);
        if (!symbols) break;  // a phrase code beyond the table ends the text
        for (uint32_t i = 0; i < count && going; ++i) going = decoder.Symbol(symbols[i]);
    }
    decoder.Sink().Finish(aOut);
    return aOut;
}

Tdes& DecodeHuffmanSymbols(TBitReader& aReader, const THuffmanTable* aTable, int32_t aCount, Tdes& aOut,
                           bool aAllowTwoByte) {
    TTextDecoder decoder(aOut, aAllowTwoByte);
    bool going = aTable != nullptr;
    // Counts characters written, not symbols read: in pair mode, 3 characters take 2 symbols for
    // ">>" and 6 for the pairs. Once the count is reached, the end symbol is left unread.
    while (going && decoder.Sink().Chars() < aCount && !decoder.Sink().Full()) {
        const uint32_t code = DecodeHuffman(aReader, aTable);
        if (aReader.Overrun()) break;
        going = decoder.Symbol(code);
    }
    decoder.Sink().Finish(aOut);
    return aOut;
}

int32_t CountHuffmanText(const TBitReader& aReader, const THuffmanTable* aTable, TPhraseTable* aPhrases) {
    if (!aTable) return 0;
    // Works on a copy, so the caller's reader keeps its place. The count is of raw symbols, with
    // ">>" and both halves of each pair included; "Hi" and its end symbol give 3.
    TBitReader reader = aReader;
    int32_t count = 0;
    while (count < KMaxCountedSymbols) {
        const uint32_t code = DecodeHuffman(reader, aTable);
        if (reader.Overrun()) break;
        if (!aPhrases || !aPhrases->IsLoaded()) {
            ++count;
            if (code == 0) break;
            continue;
        }
        uint32_t n = 0;
        const uint32_t* symbols = aPhrases->Expand(code, n);
        if (!symbols) break;
        bool ended = false;
        for (uint32_t i = 0; i < n && !ended; ++i) {
            ++count;
            ended = symbols[i] == 0;
        }
        if (ended) break;
    }
    return count;
}

// Example: record 10 holds "er" with reference 4 and distance 2. Record 8 supplies "mast" and has
// its own reference 3 and distance 1; record 7 supplies "Bur" with reference 0, which ends the
// chain at "Burmaster". On -1, aText may already carry prefixes from earlier steps.
int32_t PrependSharedPrefixes(const TPrefixChain& aChain, int64_t aRecord, uint32_t aReference, uint32_t aDistance,
                              Tdes& aText) {
    uint32_t m = aReference;
    uint32_t d = aDistance;
    int64_t current = aRecord;
    for (int32_t step = 0; m != 0; ++step) {
        // A distance of 0 would stay on the same record, and one above current would go before
        // record 0.
        if (step >= KMaxPrefixSteps || d == 0 || int64_t(d) > current) return -1;
        current -= d;
        TBitReader r;
        if (!aChain.iSeek(aChain.iContext, int32_t(current), r)) return -1;
        const uint32_t m2 = DecodeHuffman(r, aChain.iReferenceTable);
        // The distance is present only after a non-zero reference, so reading it regardless would
        // take bits of the text.
        const uint32_t d2 = m2 ? DecodeHuffman(r, aChain.iDistanceTable) : 0;
        Tbuf<512> joined;
        DecodeHuffmanSymbols(r, aChain.iTextTable, int32_t(m > 512 ? 512 : m), joined, aChain.iTwoByte);
        if (r.Overrun()) return -1;
        // Prefix in front, cut so that the whole fits.
        const int32_t room = joined.MaxLength() - joined.Length();
        if (aText.Length() > room) aText.SetLength(room > 0 ? room : 0);
        joined.Append(aText);
        aText = joined;
        m = m2;
        d = d2;
    }
    return 0;
}
