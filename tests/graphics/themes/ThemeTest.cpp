// The built-in themes: their colour tables, slots, sized sprite picking,
// loading from the main pack and the holder's day and night switching.
#include <gtest/gtest.h>

#include <memory>

#include "graphics/canvas/Sprite.h"
#include "graphics/themes/ThemeClasses.h"
#include "graphics/themes/UITheme.h"
#include "tests/graphics/CanvasTestSupport.h"
#include "tests/graphics/themes/ThemeTestSupport.h"

using namespace themetest;

namespace {

// The palette index answered for a colour id without a definition; GetColourRgb answers 0xFF0000
// for the same id.
constexpr int32_t KRedIndex = 125;

// A holder with theme aNumber loaded (day) on a 480 x 272 screen.
struct TLoadedTheme {
    // The raw item group goes straight to MainPack: naming a group the theme uses makes its load
    // fail, while the default -1 lets the built-in themes load.
    explicit TLoadedTheme(int32_t aNumber, int32_t aNight = 0, int32_t aRawItemGroup = -1)
        : iPack(MainPack(aRawItemGroup)), iEnvironment(iPack.get()), iTheme(&iEnvironment) {
        // The result is stored rather than checked here, because one test loads a theme that must
        // fail.
        iLoad = iTheme.SetTheme(aNumber, aNight);
    }
    // The environment holds a pointer into iPack and the theme one to iEnvironment. Keep this
    // order, so that the theme is destroyed while both still exist.
    std::unique_ptr<CResourceHandler> iPack;
    TThemeEnvironment iEnvironment;
    CUITheme iTheme;
    int32_t iLoad = 0;
};

TEST(ThemeColours, TableOfCases) {
    struct TCase {
        int32_t iTheme;
        int32_t iId;
        bool iDefined;
        uint32_t iRgb;
        int32_t iIndex;  // -1: not checked
    };
    // Copies are resolved after a theme's own colours are in. Theme 5 sets id 23 to 0064C8, and id
    // 24, a copy of it, answers palette index 99, whose RGB is 0x0066CC. Without that order it
    // would show the default's 23.
    const TCase cases[] = {
        {1, 19, true, 0x9999CC, 44},    // the default theme's own addition
        {2, 19, false, 0xFF0000, KRedIndex},
        {6, 18, true, 0xFFFFFF, 0},     // night keeps the default
        {5, 18, true, 0x000000, -1},    // day sets its own
        {1, 145, true, 0x99CCFF, -1},   // not in the defaults, added by the default theme
        {1, 0, false, 0xFF0000, KRedIndex},
        {4, 0, false, 0xFF0000, KRedIndex},
        {5, 0, true, 0xEAEAEA, -1},     // id 0 only in the Dunvek themes
        {6, 0, true, 0x2D2D2D, -1},
        {7, 0, true, 0xEAEAEA, -1},
        {7, 120, true, 0x3A5176, -1},   // exact, not the nearest palette colour
        {1, 24, true, 0xFFFF00, -1},    // "= 23" of the defaults
        {3, 21, true, 0x6699CC, -1},    // "= 20" after the theme's own 20
        {5, 24, true, 0x0066CC, 99},    // "= 23" after 23 became 0064C8
        {1, 5, true, 0x9999CC, 44},     // palette indexes used directly
        {2, 5, true, 0x0066CC, 99},
        {2, 3, true, 0xCCFF00, 138},
        {1, 15, true, 0x009900, 212},
        {1, 99, true, 0x000000, 255},
        {1, 167, false, 0xFF0000, KRedIndex},  // beyond the table
        {1, -1, false, 0xFF0000, KRedIndex},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "theme " << c.iTheme << " id " << c.iId);
        TLoadedTheme theme(c.iTheme);
        EXPECT_EQ(theme.iTheme.HasColour(c.iId), c.iDefined ? 1 : 0);
        // The two greys of id 0 are not compared with the table's RGB; for them the palette check
        // below is what ties index and colour together.
        if (c.iDefined && c.iRgb != 0xEAEAEA && c.iRgb != 0x2D2D2D) {
            EXPECT_EQ(theme.iTheme.GetColourRgb(c.iId), c.iRgb);
        } else if (!c.iDefined) {
            EXPECT_EQ(theme.iTheme.GetColourRgb(c.iId), 0xFF0000u);
        }
        if (c.iIndex >= 0) EXPECT_EQ(theme.iTheme.GetColour(c.iId), c.iIndex);
        if (c.iDefined) {
            // Built-in colours are palette colours: the index's own RGB.
            const uint32_t rgb = theme.iTheme.GetColourRgb(c.iId);
            // Index and RGB must name the same colour. Id 120 of theme 7 is the exception: it
            // keeps 0x3A5176 exactly, so its index can be no more than the nearest match.
            const int32_t index = theme.iTheme.GetColour(c.iId);
            if (c.iTheme != 7 || c.iId != 120) EXPECT_EQ(theme.iEnvironment.iPalette.Colour(index), rgb);
            else EXPECT_EQ(index, NearestColourIndex(0x3A, 0x51, 0x76));
        }
    }
}

TEST(ThemeColours, IdTwentyTwoIsUndefinedInEveryBuiltInTheme) {
    for (int32_t number = 1; number <= 7; ++number) {
        TLoadedTheme theme(number);
        // Id 22 is inside the table, unlike 167 above, so an id in range can be undefined too.
        EXPECT_EQ(theme.iTheme.HasColour(22), 0) << number;
        EXPECT_EQ(theme.iTheme.GetColour(22), KRedIndex) << number;
    }
}

TEST(ThemeColours, WithoutAThemeEverythingIsRed) {
    TThemeEnvironment environment(nullptr);
    CUITheme theme(&environment);
    EXPECT_EQ(theme.GetColour(1), KRedIndex);
    EXPECT_EQ(theme.GetColourRgb(1), 0xFF0000u);
    EXPECT_EQ(theme.HasColour(1), 0);
    // Arbitrary marker values: without a theme the call leaves its arguments as they were, so
    // callers must initialise them.
    int32_t brightness = 7, contrast = 8;
    theme.GetDimLevels(brightness, contrast);
    EXPECT_EQ(brightness, 7);
    EXPECT_EQ(contrast, 8);
    CThemeSprite sprite;
    EXPECT_EQ(theme.GetSprite(0, TPoint(4, 10), sprite), 0);
    EXPECT_EQ(sprite.iSprite, nullptr);
}

TEST(ThemeColours, DimLevels) {
    // Theme, brightness, contrast. Themes 1 and 3 share the default pair 30 and 50, and night
    // theme 6 darkens with a negative brightness.
    const int32_t expected[][3] = {{1, 30, 50}, {3, 30, 50}, {5, 39, 45}, {6, -30, 40}, {7, 39, 45}};
    for (const auto& e : expected) {
        TLoadedTheme theme(e[0]);
        int32_t brightness = 0, contrast = 0;
        theme.iTheme.GetDimLevels(brightness, contrast);
        EXPECT_EQ(brightness, e[1]) << e[0];
        EXPECT_EQ(contrast, e[2]) << e[0];
    }
}

// ---- slots

TEST(ThemeSlots, DunvekAndLorvitFollowTheScreenSize) {
    struct TCase {
        int32_t iTheme;
        TPoint iScreen;
        int32_t iSlot;
        int32_t iGroup;
    };
    // The border is 480 x 272 in either orientation: 272 x 480 still takes group 415 for slot 10,
    // while 479 x 272, one pixel short, takes 414.
    const TCase cases[] = {
        {5, {480, 272}, 10, 415}, {5, {480, 272}, 11, 419}, {5, {480, 272}, 12, 417},
        {5, {480, 272}, 13, 413}, {5, {480, 272}, 14, 368}, {5, {480, 272}, 32, 415},
        {6, {480, 272}, 14, 370}, {5, {320, 240}, 10, 414}, {5, {320, 240}, 14, 367},
        {5, {272, 480}, 10, 415}, {5, {800, 480}, 10, 415}, {5, {479, 272}, 10, 414},
        {7, {480, 272}, 23, 420}, {7, {480, 272}, 24, 422}, {7, {320, 240}, 24, 421},
        {7, {480, 272}, 10, 415}, {5, {480, 272}, 23, 223},  // the base slot stays
    };
    for (const TCase& c : cases) {
        auto pack = MainPack();
        TThemeEnvironment environment(pack.get());
        // Set before the holder exists, so the size is in place whenever the theme chooses its
        // groups.
        environment.iScreen = c.iScreen;
        CUITheme holder(&environment);
        // Taking the object itself and loading it leaves the holder's choice between day and night
        // out of the test; object 6 is the night form.
        auto* theme = static_cast<CUIThemeBase*>(holder.ThemeObject(c.iTheme));
        ASSERT_EQ(theme->Load(), 1);
        EXPECT_EQ(theme->Slot(c.iSlot).iGroup, c.iGroup)
            << "theme " << c.iTheme << " " << c.iScreen.x << "x" << c.iScreen.y << " slot " << c.iSlot;
    }
}

TEST(ThemeSlots, VariantsReplaceTheBaseSlots) {
    auto pack = MainPack();
    TThemeEnvironment environment(pack.get());
    CUITheme holder(&environment);
    // Read without a Load: a theme object has these slots as soon as the holder hands it out. A
    // slot with no group reads -1.
    auto slot = [&](int32_t aTheme, int32_t aSlot) {
        return static_cast<CUIThemeBase*>(holder.ThemeObject(aTheme))->Slot(aSlot).iGroup;
    };
    EXPECT_EQ(slot(1, 11), 356);
    EXPECT_EQ(slot(1, 2), -1);    // the default theme has the base slots only
    EXPECT_EQ(slot(2, 18), 398);
    EXPECT_EQ(slot(3, 16), 385);
    EXPECT_EQ(slot(4, 9), 405);   // two slots on one group
    EXPECT_EQ(slot(4, 19), 409);  // replaces base 359
    EXPECT_EQ(slot(99, 11), 356); // an unlisted number is the default theme
}

// ---- sized sprite picking

TEST(PickSizedSprite, TableOfCases) {
    using canvastest::Solid16;
    canvastest::TSpriteBlock h20 = Solid16(10, 20, 1), h22 = Solid16(10, 22, 2), h40 = Solid16(10, 40, 3),
                             w30 = Solid16(30, 22, 4);
    // These arrays point at the sprite blocks above, so the blocks must outlive them.
    const CSprite* heights[] = {h20, h22, h40};
    const CSprite* widths[] = {h20, w30};
    struct TCase {
        const CSprite* const* iList;
        int32_t iCount;
        TPoint iSize;
        // Bit 0 makes the width count and bit 1 the height; the differences that count are added
        // up.
        int32_t iFlags;
        // Which sprite of the chosen block to return; iStep is the number of sprites in a block.
        int32_t iIndex;
        int32_t iStep;
        const CSprite* iExpected;
    };
    // Size is matched against the first sprite of each block, and the index is applied afterwards.
    // With step 2 the blocks of heights start at entries 0 and 2. Asking for 10 x 20 with index 1
    // matches block 0 and returns entry 1, h22; asking for 10 x 40 matches the block at 2, where
    // index 1 would be entry 3 of 3, so the answer is null. A list no longer than one step is not
    // compared at all.
    const TCase cases[] = {
        {heights, 3, {10, 21}, 2, 0, 1, h20},   // within one pixel: the first that is
        {heights, 3, {10, 30}, 2, 0, 1, h22},   // 8 away before 10 away
        {heights, 3, {10, 31}, 2, 0, 1, h22},   // equal sums: the first
        {heights, 3, {10, 100}, 2, 0, 1, h40},
        {heights, 3, {99, 40}, 2, 0, 1, h40},   // bit 0 clear: the width does not count
        {heights, 3, {99, 30}, 3, 0, 1, h22},   // bit 0 set: 89 + 10 against 89 + 8 and 89 + 10
        {widths, 2, {30, 22}, 3, 0, 1, w30},
        {widths, 2, {10, 22}, 3, 0, 1, h20},    // 0 + 2 against 20 + 0
        {widths, 2, {10, 22}, 2, 0, 1, w30},    // height only: the exact height
        {heights, 3, {10, 40}, 2, 1, 2, nullptr},  // block 2 has no second sprite
        {heights, 3, {10, 20}, 2, 1, 2, h22},   // blocks of two: the second of block 0
        {heights, 3, {10, 40}, 2, 0, 2, h40},
        {heights, 2, {10, 40}, 2, 0, 3, h20},   // no more than one step: just block 0
        {heights, 3, {10, 20}, 2, 3, 1, nullptr},
    };
    int32_t row = 0;
    for (const TCase& c : cases) {
        EXPECT_EQ(PickSizedSprite(c.iList, c.iCount, c.iSize, c.iFlags, c.iIndex, c.iStep), c.iExpected) << row++;
    }
}

// ---- loading from the main pack

TEST(ThemeLoad, BuiltInThemeKeepsItsGroupsAndPicksSprites) {
    // The day form on a 480 x 272 screen, so the large-screen groups 413, 415, 417 and 419 are
    // expected below.
    TLoadedTheme theme(5);
    ASSERT_EQ(theme.iLoad, 1);
    CResourceHandler& pack = *theme.iPack;
    for (int32_t group : {362, 363, 364, 365, 366, 368, 371, 372, 373, 413, 415, 417, 419, 223}) {
        EXPECT_EQ(pack.IsGroupKept(group), 1) << group;
    }
    // A day theme does not load its night form's groups; those come in when the holder switches.
    EXPECT_EQ(pack.IsGroupLoaded(370), 0);  // the night slot 14
    struct TCase {
        int32_t iList;
        TPoint iSize;
        int32_t iIndex;
        int32_t iGroup;
        int32_t iHeight;
    };
    // The test sprites' heights rise by one per item, from 10 at item 0 to 21 at item 11. List 9
    // starts at item 2 in steps of three, so it compares 12, 15, 18 and 21: for a height of 16 the
    // 15 is within a pixel and wins. Nothing limits the distance, so list 26 answers a height of
    // 50 with its tallest sprite, 21.
    const TCase cases[] = {
        {10, {4, 15}, 0, 415, 14},   // slot 10, step 1: the first within a pixel
        {0, {4, 14}, 0, 362, 14},    // slot 2, blocks of two: heights 10, 12, 14, ...
        {0, {4, 14}, 1, 362, 15},
        {0, {9, 14}, 0, 362, 14},    // width counts (flags 3): 5 off whatever the height
        {8, {4, 16}, 0, 368, 16},    // slot 14 from item 0, blocks of three
        {9, {4, 16}, 0, 368, 15},    // slot 14 from item 2: 12, 15, 18, 21
        {14, {4, 16}, 0, 368, 17},   // slot 14 from item 1
        {30, {4, 14}, 0, 223, 14},   // list 26 + 4 starts at item 4 of slot 23
        {26, {4, 50}, 0, 223, 21},
        {25, {4, 10}, 0, -1, 0},     // slot 22: no group in this theme
    };
    for (const TCase& c : cases) {
        // A new sprite for each case, so that a pointer left by the previous one cannot pass for
        // an answer.
        CThemeSprite sprite;
        const int32_t found = theme.iTheme.GetSprite(c.iList, c.iSize, c.iIndex, sprite);
        EXPECT_EQ(found, c.iGroup >= 0 ? 1 : 0) << c.iList;
        // GroupOf gives -1 for a null sprite, which is what the list without a group expects.
        EXPECT_EQ(GroupOf(sprite.iSprite), c.iGroup) << c.iList;
        if (sprite.iSprite) EXPECT_EQ(sprite.iSprite->Height(), c.iHeight) << c.iList;
    }

    theme.iTheme.Unload();
    EXPECT_EQ(pack.IsGroupLoaded(415), 0);
    EXPECT_EQ(pack.IsGroupLoaded(223), 0);
    EXPECT_EQ(theme.iTheme.ActiveTheme(), nullptr);
}

TEST(ThemeLoad, AGroupWithARawItemFailsTheLoadButKeepsTheColours) {
    // Group 405 fills slot 9 of theme 4, so a raw item in it spoils a group this theme really
    // needs.
    TLoadedTheme theme(4, 0, 405);
    EXPECT_EQ(theme.iLoad, 0);
    CThemeSprite sprite;
    // Loading is all or nothing: one bad group empties even the lists whose own groups hold
    // nothing but sprites.
    for (int32_t list = 0; list < KThemeSpriteListCount; ++list) {
        EXPECT_EQ(theme.iTheme.GetSprite(list, TPoint(4, 12), sprite), 0) << list;
    }
    EXPECT_EQ(theme.iTheme.GetColourRgb(53), 0x0000FFu);  // the theme's own colour
    EXPECT_EQ(theme.iPack->IsGroupLoaded(399), 0);  // released again
}

TEST(ThemeLoad, WithoutAMainPackThereAreNoSprites) {
    TThemeEnvironment environment(nullptr);
    CUITheme holder(&environment);
    // A result of 0 means that the sprites are not there, not that the theme was refused: its
    // colours answer below.
    EXPECT_EQ(holder.SetTheme(1, 0), 0);
    CThemeSprite sprite;
    EXPECT_EQ(holder.GetSprite(10, TPoint(4, 10), sprite), 0);
    EXPECT_EQ(holder.GetColourRgb(19), 0x9999CCu);
}

// ---- day and night

TEST(ThemeNight, OnlyTheDunvekThemeHasANightForm) {
    TLoadedTheme theme(3);
    IUITheme* morvintal = theme.iTheme.ActiveTheme();
    // Asking for night succeeds although theme 3 has no such form; the request is met by staying
    // as it is, and Night() keeps saying 0.
    EXPECT_EQ(theme.iTheme.SetNightMode(1), 1);
    EXPECT_EQ(theme.iTheme.ActiveTheme(), morvintal);
    EXPECT_EQ(theme.iTheme.Night(), 0);
    EXPECT_EQ(theme.iPack->IsGroupKept(374), 1);  // nothing was reloaded

    TLoadedTheme dunvek(5);
    EXPECT_EQ(dunvek.iTheme.GetColourRgb(29), 0x333333u);
    // The switch changes to another theme object, 5 to 6, with its own colours and groups.
    EXPECT_EQ(dunvek.iTheme.SetNightMode(1), 1);
    EXPECT_EQ(dunvek.iTheme.ActiveTheme(), dunvek.iTheme.ThemeObject(6));
    EXPECT_EQ(dunvek.iTheme.Night(), 1);
    // The number stays the one that was asked for, so the holder can find its way back to the day
    // form.
    EXPECT_EQ(dunvek.iTheme.ThemeNumber(), 5);
    EXPECT_EQ(dunvek.iTheme.GetColourRgb(29), 0xFFFFFFu);
    EXPECT_EQ(dunvek.iPack->IsGroupKept(370), 1);
    // The day form's title group is released on the switch, so the two forms' own groups are not
    // held together.
    EXPECT_EQ(dunvek.iPack->IsGroupLoaded(368), 0);
    EXPECT_EQ(dunvek.iTheme.SetNightMode(0), 1);
    EXPECT_EQ(dunvek.iTheme.ActiveTheme(), dunvek.iTheme.ThemeObject(5));
    EXPECT_EQ(dunvek.iPack->IsGroupKept(368), 1);
}

TEST(ThemeNight, ThemeFilesWithoutAThemePathGiveTheDevicesTheme) {
    struct TCase {
        int32_t iModel;
        int32_t iNight;
        int32_t iObject;
    };
    // The model picks the theme and night matters where a night form exists: model 29 gives object
    // 5 or 6, while model 22 gives object 2 even at night.
    const TCase cases[] = {{29, 0, 5}, {29, 1, 6}, {22, 1, 2}, {30, 0, 4}, {43, 1, 7}, {10, 0, 3}, {1, 0, 1}};
    for (const TCase& c : cases) {
        auto pack = MainPack();
        TThemeEnvironment environment(pack.get());
        environment.iModel = c.iModel;
        CUITheme holder(&environment);
        // Null paths are a valid request for the device's theme and return 1; a refused file can
        // end on the same theme but returns -1.
        EXPECT_EQ(holder.SetThemeFiles(c.iNight, nullptr, nullptr), 1) << c.iModel;
        EXPECT_EQ(holder.ActiveTheme(), holder.ThemeObject(c.iObject)) << c.iModel;
    }
}

TEST(ThemeNames, ThemeNumberAndPackName) {
    packtest::TFakeEnvironment resources;
    struct TCase {
        int32_t iModel;
        int32_t iNight;
        TPoint iScreen;
        const char* iName;
    };
    // The digit is the theme number, with 6 for theme 5 at night, and the letter is the screen
    // class. 480 x 272 and 272 x 480 give m, one row less gives s, and 480 x 480 already gives l.
    // Model 22 keeps its 2 at night.
    const TCase cases[] = {
        {29, 1, {480, 272}, "data_u6m.chk"}, {29, 0, {480, 272}, "data_u5m.chk"},
        {22, 1, {320, 240}, "data_u2s.chk"}, {43, 0, {800, 480}, "data_u7l.chk"},
        {38, 0, {272, 480}, "data_u3m.chk"}, {30, 0, {480, 271}, "data_u4s.chk"},
        {2000, 1, {480, 480}, "data_u1l.chk"},
    };
    for (const TCase& c : cases) {
        Tbuf<64> name;
        MakeThemePackName(name, c.iNight, c.iScreen.x, c.iScreen.y, c.iModel);
        EXPECT_STREQ(name.PtrZ(), c.iName) << c.iModel;
    }
    // Model, then theme number. Models are matched one by one, not by range: 27 gives 3 and 29
    // gives 5, but 28 between them is unlisted and falls to the default theme 1, as 0 and 5000 do.
    const int32_t models[][2] = {{10, 3}, {14, 3}, {27, 3}, {37, 3}, {38, 3}, {22, 2}, {30, 4}, {29, 5},
                                 {44, 5}, {68, 5}, {43, 7}, {51, 7}, {70, 7}, {28, 1}, {0, 1}, {5000, 1}};
    for (const auto& m : models) EXPECT_EQ(ThemeNumberForDevice(m[0]), m[1]) << m[0];
}

} // namespace
