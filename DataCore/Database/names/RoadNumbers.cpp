/*
 * Reads a road number's text from the name file in two steps: a fixed-width correction from a
 * bit-packed index, then Huffman text at the bit offset given by a linear estimate from the id
 * plus that correction. Init must succeed first, since ReadRoadNumber relies on its divisor, index
 * width and text table.
 */
#include "DataCore/Database/names/RoadNumbers.h"

#include "DataCore/Database/blocks/BitStream.h"
#include "DataCore/Database/blocks/GameFileCache.h"
#include "DataCore/Database/names/HuffmanText.h"
#include "foundation/active/Errors.h"
#include "foundation/text/Tdes.h"

namespace {
}

int32_t CRoadNumberReader::Init(CGameFileCache* aNameFile, const TRoadNumberInfo& aInfo) {
    iFile = aNameFile;
    iInfo = aInfo;
    if (!iFile || aInfo.iDen == 0 || aInfo.iIndexBits < 0 || aInfo.iIndexBits > 32 || !aInfo.iTextTable ||
        aInfo.iCount < 0)
        return KErrMapRead;
    return 0;
}

int32_t CRoadNumberReader::ReadRoadNumber(int32_t aId, Tdes& aOut) {
    aOut.SetLength(0);
    if (!iFile || aId < 0 || aId >= iInfo.iCount) return KErrMapRead;
    const int64_t indexBit = int64_t(aId) * iInfo.iIndexBits;
    const int64_t indexByte = int64_t(iInfo.iIndexStart) + (indexBit >> 3);
    TBitReader index;
    if (!ReadBitWindow(*iFile, indexByte * 8 + (indexBit & 7), 8, index)) return KErrMapRead;
    const uint32_t correction = ReadBits(index, iInfo.iIndexBits);
    if (index.Overrun()) return KErrMapRead;
    // With id 10, ratio 7 / 2, base 100 and correction 3 the offset is 35 + 100 + 3 = 138 bits,
    // that is byte 17, bit 2 of the data.
    const int64_t offset = int64_t(aId) * iInfo.iNum / iInfo.iDen + iInfo.iBase + correction;
    const int64_t byte = int64_t(iInfo.iNameDataStart) + iInfo.iDataOffset + (offset >> 3);
    TBitReader text;
    if (offset < 0 || !ReadBitWindow(*iFile, byte * 8 + (offset & 7), 128, text)) return KErrMapRead;
    DecodeHuffmanText(text, iInfo.iTextTable, nullptr, aOut, iInfo.iTwoByteTexts);
    if (text.Overrun()) {
        aOut.SetLength(0);
        return KErrMapRead;
    }
    return 0;
}
