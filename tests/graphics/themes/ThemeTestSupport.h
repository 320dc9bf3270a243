// What the theme tests share: a main pack with every built-in theme group
// (each sprite's pixels hold its group number, so a test sees where a sprite
// came from), theme pack files written from parts, and the environment the
// themes ask.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/canvas/Palette.h"
#include "graphics/themes/UITheme.h"
#include "tests/graphics/PackTestSupport.h"

namespace themetest {

using packwriter::TBytes;

// Items of each theme group: sprite i is 4 pixels wide and 10 + i high.
constexpr int32_t KSpritesPerGroup = 12;
constexpr int32_t KSpriteWidth = 4;
inline int32_t SpriteHeight(int32_t aItem) { return 10 + aItem; }

// Writes the main pack (groups 0 to 422, the theme groups 223 and 356 to
// 422 filled) and opens it. aRawItemGroup, when not -1, gets a raw item
// after its sprites.
std::unique_ptr<CResourceHandler> MainPack(int32_t aRawItemGroup = -1);

// The group number a theme sprite was made for (its first pixel).
int32_t GroupOf(const CSprite* aSprite);

class TThemeEnvironment : public MThemeEnvironment {
public:
    explicit TThemeEnvironment(CResourceHandler* aMainPack) : iMainPack(aMainPack) {}
    CResourceHandler* MainPack() override { return iMainPack; }
    CPalette* Palette() override { return &iPalette; }
    TPoint ScreenSize() override { return iScreen; }
    int32_t ModelId() override { return iModel; }
    int32_t FileOpenMode() override { return 0; }
    COpenFileRegistry* FileServer() override { return nullptr; }

    CResourceHandler* iMainPack;
    CPalette iPalette;
    TPoint iScreen{480, 272};
    int32_t iModel = 29;
};

// The parts of a theme pack file; a part left empty is not written.
struct TThemeFile {
    bool iFirstItem = true;           // group 0, item 0
    std::vector<int16_t> iSlots;      // group 0, item 1
    std::vector<uint32_t> iColours;   // group 1, item 0
    std::vector<int16_t> iGreyLevels; // group 1, item 1
    bool iRawItemInSprites = false;   // a raw item in the first sprite group
    int32_t iSpriteGroups = 1;        // groups 2, 3, ...: sprites of value 1000 + group
};
std::string WriteThemeFile(const TThemeFile& aFile, const std::string& aTag);

} // namespace themetest
