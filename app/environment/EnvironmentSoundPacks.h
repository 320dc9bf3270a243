// Sound items of a resource pack as the sound manager reads them: sample n
// is the raw item 0 of group n. The pack's two per-item caches (durations
// and decoded sizes, -1 while not measured) live here, beside the pack.
#pragma once
#include <cstdint>

#include "device/sound/SoundManager.h"

class CResourceHandler;

class CResourcePackSounds : public CBase, public MSoundPack {
public:
    // aPack is borrowed and must outlive this object. Null when memory runs out.
    static CResourcePackSounds* New(CResourceHandler* aPack);
    ~CResourcePackSounds() override;

    int32_t ItemCount() override;
    const uint8_t* ItemImage(int32_t aItem, int32_t& aSize) override;
    bool CachedInfo(int32_t aItem, int32_t& aDuration, int32_t& aBytes) override;
    void StoreInfo(int32_t aItem, int32_t aDuration, int32_t aBytes) override;
    CResourceHandler* Pack() const { return iPack; }

private:
    CResourcePackSounds() = default;
    CResourceHandler* iPack = nullptr;
    int32_t iCount = 0;
    int32_t* iDurations = nullptr;
    int32_t* iBytes = nullptr;
};
