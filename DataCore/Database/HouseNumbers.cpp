/*
 * Loads the house-number file into memory and answers text lookups from there. Open parses the
 * header, walks the zero-ended texts twice, once to size the arrays and once to fill them, then
 * loads the code tables that follow. Text depends on iOpen, which is set only after all of that
 * has succeeded.
 */
#include "DataCore/Database/HouseNumbers.h"

#include "DataCore/Database/BitStream.h"
#include "DataCore/Database/GameFileCache.h"
#include "DataCore/Database/Huffman.h"
#include "foundation/active/Memory.h"
#include "foundation/text/Tdes.h"

namespace {
constexpr int32_t KErrMapRead = -9000;
constexpr int32_t KErrMemory = -4;
// Bounds that no real file reaches; a header beyond them is corrupt.
constexpr uint32_t KMaxTexts = 1u << 20;
constexpr uint32_t KMaxChars = 1u << 24;
}

// Open runs this first and again on its later failures, and so does the destructor, so the
// pointers must be null afterwards. The header fields keep their old values; Text is guarded by
// iOpen instead.
void CHouseNumberFile::Close() {
    SysFree(iChars);
    SysFree(iStarts);
    iChars = nullptr;
    iStarts = nullptr;
    iCharCount = 0;
    for (THuffmanTable*& t : iTables) {
        FreeHuffmanTable(t);
        t = nullptr;
    }
    iOpen = false;
}

int32_t CHouseNumberFile::Open(CGameFileCache* aFile, bool aTwoByteTexts) {
    Close();
    if (!aFile) return KErrMapRead;
    uint8_t header[KHouseNumberHeaderBytes + 4] = {};
    aFile->iPosition = 0;
    if (aFile->Read(KHouseNumberHeaderBytes, header, KHouseNumberHeaderBytes) != KHouseNumberHeaderBytes)
        return KErrMapRead;
    // The reads below use up the header exactly: 16 + 6 * 32 + 2 * 8 + 3 * 32 = 320 bits, or 40
    // bytes. Values that are not kept must still be read to keep the later ones aligned.
    TBitReader r(header, KHouseNumberHeaderBytes);
    ReadBits(r, 16);
    ReadBits(r, 32);
    iTextStart = ReadBits(r, 32);
    iTextCount = ReadBits(r, 32);
    iIndexStart = ReadBits(r, 32);
    iTextEnd = ReadBits(r, 32);
    iBase = ReadBits(r, 32);
    iIndexBits = ReadBits(r, 8);
    iBlockShift = ReadBits(r, 8);
    ReadBits(r, 32);
    iBlockSlope = ReadBits(r, 32);
    iBias = ReadBits(r, 32);
    // A block shift above 31 would make the shift in BlockSize undefined.
    if (r.Overrun() || iIndexBits > 32 || iBlockShift > 31 || iTextCount > KMaxTexts ||
        int64_t(iTextStart / 8) >= aFile->iFileSize) {
        Close();
        return KErrMapRead;
    }
    // The texts: first count the characters, then keep them.
    const int32_t charBytes = aTwoByteTexts ? 2 : 1;
    const int32_t textPos = int32_t(iTextStart / 8);
    aFile->iPosition = textPos;
    uint32_t chars = 0;
    for (uint32_t t = 0; t < iTextCount; ++t) {
        for (;;) {
            uint8_t b[2] = {};
            // The limit counts the ending zeros too. It also bounds the allocation below.
            if (aFile->Read(charBytes, b, charBytes) != charBytes || ++chars > KMaxChars) {
                Close();
                return KErrMapRead;
            }
            if ((uint32_t(b[0]) | uint32_t(b[1]) << 8) == 0) break;
        }
    }
    // The tables start right after the last text's zero, so the position is saved before the
    // second pass rewinds.
    const int32_t tablesPos = aFile->iPosition;
    iChars = static_cast<uint32_t*>(SysAlloc(sizeof(uint32_t) * (chars + 1)));
    iStarts = static_cast<uint32_t*>(SysAlloc(sizeof(uint32_t) * (iTextCount + 1)));
    if (!iChars || !iStarts) {
        Close();
        return KErrMemory;
    }
    aFile->iPosition = textPos;
    uint32_t at = 0;
    for (uint32_t t = 0; t < iTextCount; ++t) {
        iStarts[t] = at;
        for (;;) {
            uint8_t b[2] = {};
            aFile->Read(charBytes, b, charBytes);
            const uint32_t c = uint32_t(b[0]) | uint32_t(b[1]) << 8;
            iChars[at++] = c;
            if (c == 0) break;
        }
    }
    iCharCount = at;
    aFile->iPosition = tablesPos;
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

// A text longer than aOut is cut at its capacity and still returns true.
bool CHouseNumberFile::Text(int32_t aIndex, Tdes& aOut) const {
    aOut.SetLength(0);
    if (!iOpen || aIndex < 0 || uint32_t(aIndex) >= iTextCount) return false;
    for (uint32_t i = iStarts[aIndex]; i < iCharCount && iChars[i] != 0; ++i) {
        if (aOut.Length() >= aOut.MaxLength()) break;
        aOut.AppendChar(iChars[i]);
    }
    return true;
}
