/*
 * Presents a resource pack's groups as numbered sound images and remembers what was measured about
 * each. New fixes the item count from the pack and allocates the two caches together. StoreInfo
 * fills an entry, and CachedInfo hands it back on later calls.
 */
#include "app/environment/EnvironmentSoundPacks.h"

#include "foundation/active/Memory.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"

CResourcePackSounds* CResourcePackSounds::New(CResourceHandler* aPack) {
    auto* sounds = new CResourcePackSounds;
    if (!sounds) return nullptr;
    sounds->iPack = aPack;
    sounds->iCount = aPack ? aPack->GroupCount() : 0;
    if (sounds->iCount > 0) {
        sounds->iDurations = static_cast<int32_t*>(SysAlloc(sizeof(int32_t) * size_t(sounds->iCount)));
        sounds->iBytes = static_cast<int32_t*>(SysAlloc(sizeof(int32_t) * size_t(sounds->iCount)));
        // One allocation may succeed without the other; deleting the half-built object lets the
        // destructor free it.
        if (!sounds->iDurations || !sounds->iBytes) {
            delete sounds;
            return nullptr;
        }
        for (int32_t i = 0; i < sounds->iCount; ++i) sounds->iDurations[i] = sounds->iBytes[i] = -1;
    }
    return sounds;
}

CResourcePackSounds::~CResourcePackSounds() {
    SysFree(iDurations);
    SysFree(iBytes);
}

int32_t CResourcePackSounds::ItemCount() { return iCount; }

const uint8_t* CResourcePackSounds::ItemImage(int32_t aItem, int32_t& aSize) {
    aSize = 0;
    if (!iPack || aItem < 0 || aItem >= iCount) return nullptr;
    if (iPack->LoadGroup(aItem) != 0) return nullptr;
    int32_t size = 0;
    const uint8_t* data = iPack->GetRawItem(aItem, 0, size);
    if (!data || size <= 0) return nullptr;
    aSize = size;
    return data;
}

bool CResourcePackSounds::CachedInfo(int32_t aItem, int32_t& aDuration, int32_t& aBytes) {
    // The range test must come first: with no groups the arrays were not allocated, and a count of
    // 0 refuses every index before iDurations is read.
    if (aItem < 0 || aItem >= iCount || iDurations[aItem] < 0) return false;
    aDuration = iDurations[aItem];
    aBytes = iBytes[aItem];
    return true;
}

void CResourcePackSounds::StoreInfo(int32_t aItem, int32_t aDuration, int32_t aBytes) {
    if (aItem < 0 || aItem >= iCount) return;
    iDurations[aItem] = aDuration;
    iBytes[aItem] = aBytes;
}
