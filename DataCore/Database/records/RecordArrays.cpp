/*
 * Compares line records by content, trims line ends, and loads zero-ended texts as one heap block
 * with an array of pointers into it. Block and pointers are valid only together, so a new Read or
 * a Clear ends the life of the texts handed out before.
 */
#include "DataCore/Database/records/RecordArrays.h"

#include <cstring>

#include "DataCore/Database/blocks/BitStream.h"
#include "DataCore/Database/blocks/GameFileCache.h"
#include "foundation/active/Memory.h"
#include "foundation/text/Tdes.h"

bool LineRecordsEqual(const TLineRec& aA, const TLineRec& aB) {
    if (&aA == &aB) return true;
    return aA.iFrom == aB.iFrom && aA.iTo == aB.iTo && aA.iNameId == aB.iNameId &&
           aA.iRoadNumberId == aB.iRoadNumberId && aA.iLength == aB.iLength && aA.iSpeed[0] == aB.iSpeed[0] &&
           aA.iSpeed[1] == aB.iSpeed[1] && aA.iProfileSpeed == aB.iProfileSpeed && aA.iClass == aB.iClass &&
           aA.iLevel == aB.iLevel && aA.iSector == aB.iSector && aA.iExtra == aB.iExtra &&
           aA.iTimeSpeedBase == aB.iTimeSpeedBase &&
           std::memcmp(aA.iDayProfiles, aB.iDayProfiles, sizeof(aA.iDayProfiles)) == 0 &&
           aA.iSpeedFromProfile == aB.iSpeedFromProfile;
}

// A set bit gives 0x80000000, a clear one 0.
uint32_t ReadBitTop(TBitReader& aReader) { return ReadBits(aReader, 1) << 31; }

void TrimLineEnds(Tdes& aText) {
    int32_t n = aText.Length();
    while (n > 0 && (aText.CharAt(n - 1) == '\n' || aText.CharAt(n - 1) == '\r')) --n;
    aText.SetLength(n);
}

void CMapTextList::Clear() {
    SysFree(iBlock);
    iBlock = nullptr;
    iTexts.Reset();
}

int32_t CMapTextList::Read(CGameFileCache& aFile) {
    Clear();
    uint8_t word[4];
    if (aFile.Read(4, word, 4) != 4) return -1;
    const uint32_t length = uint32_t(word[0]) | uint32_t(word[1]) << 8 | uint32_t(word[2]) << 16 | uint32_t(word[3]) << 24;
    if (length == 0) return 0;
    // Checked before allocating, so a corrupt length cannot ask for more memory than the file has
    // bytes.
    if (length > uint32_t(aFile.iFileSize)) return -1;
    iBlock = static_cast<uint8_t*>(SysAlloc(length));
    if (!iBlock) return -1;
    if (aFile.Read(int32_t(length), iBlock, int32_t(length)) != int32_t(length)) {
        Clear();
        return -1;
    }
    uint32_t start = 0;
    // The bytes "ab", 0, 0, "cd" give two texts, "ab" and an empty one; "cd" has no 0 byte and is
    // not counted.
    for (uint32_t i = 0; i < length; ++i) {
        if (iBlock[i] != 0) continue;
        if (iTexts.Append(iBlock + start) != 0) {
            Clear();
            return -1;
        }
        start = i + 1;
    }
    return iTexts.Count();
}
