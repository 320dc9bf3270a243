// Theme pack files and "timeoffset.dat" come from outside. A valid theme
// pack is damaged by the input and loaded as the theme files, then every
// colour and every sprite list is asked; the input is also read as the
// first line of the time-offset file.
// fuzz-runs: 1500
#include <cstdint>
#include <vector>

#include "foundation/files/FileHelpers.h"
#include "foundation/text/Tdes.h"
#include "fuzz/FuzzFiles.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/nightmode/AutomaticNightModeCheck.h"
#include "graphics/themes/UITheme.h"
#include "tools/packwriter/PackWriter.h"

namespace {

const char KPath[] = "fuzz_theme_file.tmp";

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const std::vector<uint8_t> valid = ValidThemePack();
    fuzz::WriteFile(KPath, fuzz::Damaged(valid, aData, aSize));
    CFileExistsCache::Instance().Forget(Tptr(KPath));

    TEnvironment environment;
    CUITheme theme(&environment);
    theme.SetTheme(1, 0);
    const Tptr path(KPath);
    const int32_t loaded = theme.SetThemeFiles(aSize > 0 && (aData[0] & 1), &path, &path);
    if (aSize == 0 && loaded != 1) __builtin_trap();  // the undamaged file is a theme
    for (int32_t id = -1; id <= KThemeColourCount; ++id) {
        theme.GetColour(id);
        theme.GetColourRgb(id);
    }
    for (int32_t list = 0; list < KThemeSpriteListCount; ++list) {
        CThemeSprite sprite;
        if (theme.GetSprite(list, TPoint(3, 3), 1, sprite)) {
            volatile uint16_t p = sprite.iSprite->Pixel16(sprite.iSprite->Width() - 1, sprite.iSprite->Height() - 1);
            (void)p;
        }
    }
    theme.SetNightMode(1);

    int32_t hours = 0, minutes = 0;
    ParseTimeOffset(reinterpret_cast<const char*>(aData), int32_t(aSize), hours, minutes);
    return 0;
}
