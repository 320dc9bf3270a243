/*
 * Finds a road number's text by its id in a bit-packed name file and decodes it. Init must succeed
 * first, since it checks the values that the lookup divides and shifts by. Each lookup makes two
 * reads: a small index entry, which corrects an estimated bit offset, and then the Huffman text at
 * that offset.
 */
#include "DataCore/Database/RoadNumbers.h"

#include "DataCore/Database/BitStream.h"
#include "DataCore/Database/GameFileCache.h"
#include "DataCore/Database/HuffmanText.h"
#include "foundation/text/Tdes.h"

namespace {
constexpr int32_t KErrMapRead = -9000;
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
    // Index entries are packed without padding: with 13-bit entries, id 5 starts at bit 65, which
    // is byte 8, bit 1.
    const int64_t indexBit = int64_t(aId) * iInfo.iIndexBits;
    const int64_t indexByte = int64_t(iInfo.iIndexStart) + (indexBit >> 3);
    if (indexByte >= iFile->iFileSize) return KErrMapRead;
    iFile->iPosition = int32_t(indexByte);
    const uint8_t* data = nullptr;
    int32_t accessible = 0;
    // Eight bytes are enough for an entry of 32 bits that starts up to 7 bits into its first byte.
    int32_t got = iFile->GetData(8, data, accessible);
    if (got <= 0 || !data) return KErrMapRead;
    TBitReader index(data, uint32_t(got), uint32_t(indexBit & 7));
    const uint32_t correction = ReadBits(index, iInfo.iIndexBits);
    if (index.Overrun()) return KErrMapRead;
    // The estimate grows linearly with the id and the entry adds the rest. With iNum 200, iDen 3,
    // iBase 10 and correction 4, id 5 gives 333 + 10 + 4 = 347, so the text starts at byte 43, bit
    // 3 of the name data.
    const int64_t offset = int64_t(aId) * iInfo.iNum / iInfo.iDen + iInfo.iBase + correction;
    const int64_t byte = int64_t(iInfo.iNameDataStart) + iInfo.iDataOffset + (offset >> 3);
    if (offset < 0 || byte >= iFile->iFileSize) return KErrMapRead;
    iFile->iPosition = int32_t(byte);
    got = iFile->GetData(128, data, accessible);
    if (got <= 0 || !data) return KErrMapRead;
    TBitReader text(data, uint32_t(got), uint32_t(offset & 7));
    DecodeHuffmanText(text, iInfo.iTextTable, nullptr, aOut, iInfo.iTwoByteTexts);
    // A text that runs past the bytes read is cleared, so the caller never sees half a number.
    if (text.Overrun()) {
        aOut.SetLength(0);
        return KErrMapRead;
    }
    return 0;
}
