#include "tests/graphics/themes/ThemeTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>

#include <map>

#include "graphics/canvas/Sprite.h"

namespace themetest {

namespace {

void AddThemeSprites(packwriter::TPackBuilder& aPack, uint16_t aValue, int32_t aCount) {
    for (int32_t i = 0; i < aCount; ++i) {
        TBytes pixels;
        for (int32_t p = 0; p < KSpriteWidth * SpriteHeight(i); ++p) {
            pixels.push_back(uint8_t(aValue));
            pixels.push_back(uint8_t(aValue >> 8));
        }
        aPack.AddSprite(KSpriteExactSize | KSprite16Bit, KSpriteWidth, SpriteHeight(i), pixels);
    }
}

} // namespace

std::unique_ptr<CResourceHandler> MainPack(int32_t aRawItemGroup) {
    // Written once per variant: many tests open the same pack. The files go
    // when the process ends: each process writes its own, and thousands of
    // runs would otherwise pile them up in the test folder.
    struct TWrittenPacks {
        std::map<int32_t, std::string> iPaths;
        ~TWrittenPacks() {
            for (const auto& entry : iPaths) {
                if (!entry.second.empty()) std::remove(entry.second.c_str());
            }
        }
    };
    static TWrittenPacks written;
    std::string& path = written.iPaths[aRawItemGroup];
    if (path.empty()) {
        packwriter::TPackBuilder pack;
        for (int32_t g = 0; g <= 422; ++g) {
            pack.AddGroup();
            if (g == 223 || g >= 356) AddThemeSprites(pack, uint16_t(g), KSpritesPerGroup);
            if (g == aRawItemGroup) pack.AddRaw(TBytes{1, 2, 3, 4});
        }
        // CTest runs each test in a process of its own, side by side: a name
        // per process, or one process reads the pack another is writing.
        path = "theme_main_pack_" + std::to_string(aRawItemGroup) + "_" + std::to_string(getpid()) + ".chk";
        packwriter::WriteFileBytes(path, pack.Build());
    }
    int32_t error = 0;
    CResourceHandler* handler = packtest::Open(path, &error);
    EXPECT_EQ(error, 0);
    return std::unique_ptr<CResourceHandler>(handler);
}

int32_t GroupOf(const CSprite* aSprite) { return aSprite ? aSprite->Pixel16(0, 0) : -1; }

std::string WriteThemeFile(const TThemeFile& aFile, const std::string& aTag) {
    packwriter::TPackBuilder pack;
    pack.AddGroup();
    if (aFile.iFirstItem) pack.AddRaw(TBytes{'t', 'h', 'm', 0});
    // A raw item of little-endian numbers of aBytes each, when there are any.
    auto addNumbers = [&pack](const auto& aNumbers, int32_t aBytes) {
        if (aNumbers.empty()) return;
        TBytes bytes;
        for (const auto number : aNumbers) {
            for (int32_t b = 0; b < aBytes; ++b) bytes.push_back(uint8_t(uint32_t(number) >> (8 * b)));
        }
        pack.AddRaw(bytes);
    };
    addNumbers(aFile.iSlots, 2);
    pack.AddGroup();
    addNumbers(aFile.iColours, 4);
    addNumbers(aFile.iGreyLevels, 2);
    for (int32_t g = 0; g < aFile.iSpriteGroups; ++g) {
        pack.AddGroup();
        AddThemeSprites(pack, uint16_t(1000 + 2 + g), 4);
        if (g == 0 && aFile.iRawItemInSprites) pack.AddRaw(TBytes{9, 9, 9, 9});
    }
    return packtest::WritePack(pack.Build(), aTag);
}

} // namespace themetest
