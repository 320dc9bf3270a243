/*
 * Keeps NUL-terminated texts one after another in heap blocks, linked backwards through iPrevious
 * so that Reset can free them all. Store writes at iWrite and counts iLeft down; NewBlock points
 * both at a fresh block and gives up what was left of the old one. A pointer from Store stays
 * valid until Reset, which Reserve also runs first.
 */
#include "music/mp3/MusicTextPool.h"

#include <cstring>

#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"

namespace {
// Two NUL bytes: the text, and the prefix byte in front of it.
const char KEmptyText[4] = {0, 0, 0, 0};
} // namespace

const char* CMusicTextPool::Empty() { return KEmptyText + 2; }

bool CMusicTextPool::NewBlock(int32_t aBytes) {
    auto* block = static_cast<TBlock*>(SysAlloc(size_t(aBytes)));
    if (!block) return false;
    block->iPrevious = iLast;
    iLast = block;
    iWrite = reinterpret_cast<uint8_t*>(block) + sizeof(TBlock);
    iLeft = aBytes - int32_t(sizeof(TBlock));
    ++iBlocks;
    return true;
}

int32_t CMusicTextPool::Reserve(int32_t aEstimate) {
    Reset();
    // Rounds down to whole kilobytes and adds one: 3000 gives 3072, and zero or less gives 1024.
    const int32_t bytes = (aEstimate > 0 ? aEstimate / 1024 * 1024 : 0) + 1024;
    return NewBlock(bytes) ? KErrNone : KErrNoMemory;
}

const char* CMusicTextPool::Store(const Tdes& aText, int32_t aPrefix, bool aShare) {
    const int32_t size = aText.ByteLength();
    if (size == 0) return Empty();
    if (aShare) {
        for (const TShared& shared : iRing)
            if (shared.iText && shared.iSize == size && std::memcmp(shared.iText, aText.Ptr(), size_t(size)) == 0)
                return shared.iText;
    }
    const int32_t need = size + 1 + (aPrefix >= 0 ? 1 : 0);
    // A fresh block offers exactly this much, so a longer text could not fit even there.
    if (need > KBlockBytes - int32_t(sizeof(TBlock))) return Empty();
    if (need > iLeft && !NewBlock(KBlockBytes)) return Empty();
    if (aPrefix >= 0) {
        *iWrite++ = uint8_t(aPrefix);
        --iLeft;
    }
    char* text = reinterpret_cast<char*>(iWrite);
    std::memcpy(text, aText.Ptr(), size_t(size));
    text[size] = 0;
    iWrite += size + 1;
    iLeft -= size + 1;
    if (aShare) {
        iRing[iRingNext] = {size, text};
        iRingNext = (iRingNext + 1) % 4;
    }
    return text;
}

void CMusicTextPool::Reset() {
    while (iLast) {
        TBlock* previous = iLast->iPrevious;
        SysFree(iLast);
        iLast = previous;
    }
    iWrite = nullptr;
    iLeft = 0;
    iBlocks = 0;
    // The entries point into the blocks just freed, so a later Store must not find them.
    for (TShared& shared : iRing) shared = {0, nullptr};
    iRingNext = 0;
}
