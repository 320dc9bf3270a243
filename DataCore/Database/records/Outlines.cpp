/*
 * Loads three levels of outline records from a file cache into heap memory and later fetches
 * pieces of the outline data behind them. The cache's position is the shared state: each helper
 * continues where the last one stopped, so the order of the calls is the order of the fields.
 * ReadOutlineSection needs tables that were read successfully and sets the position itself.
 */
#include "DataCore/Database/records/Outlines.h"

#include "DataCore/Database/blocks/GameFileCache.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"

namespace {
} // namespace

bool ReadCacheBytes(CGameFileCache& aCache, void* aDest, int32_t aCount) {
    // The sum is made in 64 bits, so a position and a count near the 32-bit limit cannot wrap
    // round and pass the test.
    if (aCount < 0 || aCache.iPosition < 0 || int64_t(aCache.iPosition) + aCount > aCache.iFileSize) return false;
    return aCount == 0 || aCache.Read(aCount, aDest, 0) == aCount;
}

bool ReadCacheWord(CGameFileCache& aCache, int32_t& aOut) {
    uint8_t b[4];
    if (!ReadCacheBytes(aCache, b, 4)) return false;
    aOut = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    return true;
}

bool SkipCacheBytes(CGameFileCache& aCache, int64_t aCount) {
    if (aCount < 0 || aCache.iPosition < 0 || aCache.iPosition + aCount > aCache.iFileSize) return false;
    aCache.iPosition += int32_t(aCount);
    return true;
}

void TOutlineTables::Free() {
    for (TOutlineLevel& level : iLevel) {
        SysFree(level.iRecords);
        level = TOutlineLevel();
    }
    iDataStart = -1;
}

uint16_t TOutlineTables::LengthKindWord(int32_t aLevel, int32_t aIndex) const {
    if (aLevel < 0 || aLevel >= KOutlineLevels || aIndex < 0 || aIndex >= iLevel[aLevel].iCount) return 0;
    const uint8_t* record = iLevel[aLevel].iRecords + aIndex * KOutlineRecordBytes;
    // Bytes 0x34 and 0x32 give 0x3234: length 0x234 = 564 bytes, kind 3.
    return uint16_t(record[10] | record[11] << 8);
}

int32_t ReadOutlineTables(CGameFileCache& aCache, TOutlineTables& aOut, bool aCutLevel0) {
    aOut.Free();
    for (int32_t l = 0; l < KOutlineLevels; ++l) {
        int32_t bytes;
        if (!ReadCacheWord(aCache, bytes) || bytes < 0 || bytes > aCache.iFileSize - aCache.iPosition) {
            aOut.Free();
            return KErrMapRead;
        }
        TOutlineLevel& level = aOut.iLevel[l];
        // A byte count of 30 holds 2 whole records: 24 bytes are kept and the other 6 are skipped
        // below, so that the next level's length word is found.
        level.iCount = bytes / KOutlineRecordBytes;
        // One allocation even for an empty level keeps "read" and "absent" apart.
        level.iRecords = static_cast<uint8_t*>(SysAlloc(size_t(level.iCount) * KOutlineRecordBytes + 1));
        if (!level.iRecords) {
            aOut.Free();
            return KErrNoMemory;
        }
        const int32_t kept = level.iCount * KOutlineRecordBytes;
        if (!ReadCacheBytes(aCache, level.iRecords, kept) || !SkipCacheBytes(aCache, bytes - kept)) {
            aOut.Free();
            return KErrMapRead;
        }
    }
    for (TOutlineLevel& level : aOut.iLevel)
        if (!ReadCacheWord(aCache, level.iBase)) {
            aOut.Free();
            return KErrMapRead;
        }
    // Set only after everything was read, so IsRead() stays false on each failing path.
    aOut.iDataStart = aCache.iPosition;
    if (aCutLevel0) {
        TOutlineLevel& level = aOut.iLevel[0];
        // Kinds 0, 1, 3, 2 leave a count of 2. The records behind the cut stay allocated until
        // Free().
        for (int32_t i = 0; i < level.iCount; ++i)
            if (OutlineKind(aOut.LengthKindWord(0, i)) >= 3) {
                level.iCount = i;
                break;
            }
    }
    return 0;
}

int32_t ReadOutlineSection(CGameFileCache& aCache, const TOutlineTables& aTables, int32_t aLevel, int32_t aOffset,
                           void* aDest, int32_t aCount) {
    if (!aTables.IsRead() || !aCache.IsAttached() || aLevel < 0 || aLevel >= KOutlineLevels) return KErrMapRead;
    const int64_t position = int64_t(aTables.iDataStart) + aTables.iLevel[aLevel].iBase + aOffset;
    // Tested before the count, so a negative position is returned even when no bytes are wanted.
    if (position < 0) return int32_t(position < INT32_MIN ? INT32_MIN : position);
    if (aCount <= 0) return 0;
    // A position past the end would leave the read where the cache stood:
    // refused instead of handing out unrelated bytes.
    if (position + aCount > aCache.iFileSize) return KErrMapRead;
    aCache.iPosition = int32_t(position);
    return aCache.Read(aCount, aDest, 0) == aCount ? 0 : KErrMapRead;
}
