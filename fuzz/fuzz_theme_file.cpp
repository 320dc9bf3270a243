// Theme pack files and "timeoffset.dat" come from outside. A valid theme
// pack is damaged by the input and loaded as the theme files, then every
// colour and every sprite list is asked; the input is also read as the
// first line of the time-offset file.
// fuzz-runs: 1500
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/files/FileHelpers.h"
#include "foundation/text/Tdes.h"
#include "fuzz/FuzzFiles.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/nightmode/AutomaticNightModeCheck.h"
#include "graphics/themes/UITheme.h"
#include "tools/packwriter/PackWriter.h"

namespace {

class TEnvironment : public MThemeEnvironment {
public:
    CResourceHandler* MainPack() override { return nullptr; }
    CPalette* Palette() override { return &iPalette; }
    TPoint ScreenSize() override { return TPoint(480, 272); }
    int32_t ModelId() override { return 29; }
    int32_t FileOpenMode() override { return 0; }
    COpenFileRegistry* FileServer() override { return nullptr; }
    CPalette iPalette;
};

// Every used slot from the pack's group 2 or 3 (so no main pack is needed),
// a few colours, grey levels.
std::vector<uint8_t> ValidThemePack() {
    packwriter::TPackBuilder pack;
    pack.AddGroup();
    pack.AddRaw(packwriter::TBytes{'t', 'h', 'm', 0});
    packwriter::TBytes slots{0xFF, 0xFF, 0xFF, 0xFF};
    for (int32_t slot = 2; slot < KThemeSlotCount; ++slot) {
        slots.push_back(uint8_t(2 + slot % 2));
        slots.push_back(0);
    }
    pack.AddRaw(slots);
    pack.AddGroup();
    pack.AddRaw(packwriter::TBytes{0x7D, 0, 0, 0xFF, 0x56, 0x34, 0x12, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    pack.AddRaw(packwriter::TBytes{20, 0, 0xFF, 0xFF});
    for (int32_t g = 2; g <= 3; ++g) {
        pack.AddGroup(g == 3 ? 4 : 0);
        for (int32_t i = 0; i < 4; ++i) {
            pack.AddSprite(KSpriteExactSize | KSprite16Bit, 3, 2 + i, packwriter::TBytes(size_t(6 * (2 + i)), uint8_t(g)));
        }
    }
    return pack.Build();
}

// A sprite the theme hands out is drawn as the screens draw it, whatever
// its kind (run-length, 8- or 16-bit), onto small canvases; a plain pixel
// is read only through the accessor of its own kind.
void Use(const CSprite& aSprite) {
    static CPalette palette;
    for (int32_t depth : {8, 16}) {
        std::vector<uint8_t> pixels(size_t(12 * 10 * depth / 8));
        CCanvas canvas(&palette);
        if (!canvas.CreateWithBuffer(TPoint(12, 10), pixels.data(), depth)) continue;
        canvas.DrawSprite(TPoint(-1, -1), &aSprite, 1);
        canvas.DrawSpriteStretched(TRect(0, 0, 12, 10), &aSprite, 1, 0);
    }
    if (aSprite.IsRunLength() || aSprite.Width() <= 0 || aSprite.Height() <= 0) return;
    volatile uint32_t p = aSprite.Is16Bit() ? aSprite.Pixel16(aSprite.Width() - 1, aSprite.Height() - 1)
                                            : aSprite.Pixel8(aSprite.Width() - 1, aSprite.Height() - 1);
    (void)p;
}

// Loads the pack as the theme files and asks every colour and sprite list:
// the result of loading (1 for a theme).
int32_t Load(const std::vector<uint8_t>& aPack, bool aNight) {
    static const std::string file = fuzz::ScratchPath("theme.chk");
    fuzz::WriteFile(file, aPack);
    const Tptr path(file.c_str());
    CFileExistsCache::Instance().Forget(path);
    TEnvironment environment;
    CUITheme theme(&environment);
    theme.SetTheme(1, 0);
    const int32_t loaded = theme.SetThemeFiles(aNight, &path, &path);
    for (int32_t id = -1; id <= KThemeColourCount; ++id) {
        theme.GetColour(id);
        theme.GetColourRgb(id);
    }
    for (int32_t list = 0; list < KThemeSpriteListCount; ++list) {
        CThemeSprite sprite;
        if (theme.GetSprite(list, TPoint(3, 3), 1, sprite) && sprite.iSprite) Use(*sprite.iSprite);
    }
    theme.SetNightMode(1);
    return loaded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const std::vector<uint8_t> valid = ValidThemePack();
    static const bool based = (fuzz::ExpectBase(Load(valid, false) == 1, "theme pack"), true);
    (void)based;
    Load(fuzz::Damaged(valid, aData, aSize), aSize > 0 && (aData[0] & 1));

    int32_t hours = 0, minutes = 0;
    ParseTimeOffset(reinterpret_cast<const char*>(aData), int32_t(aSize), hours, minutes);
    return 0;
}
