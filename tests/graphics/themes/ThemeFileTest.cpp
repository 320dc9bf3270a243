// Themes read from theme pack files: slots, exact colours and grey levels
// from the file, day and night files, and files that are no theme.
#include <gtest/gtest.h>

#include "graphics/themes/ThemeClasses.h"
#include "graphics/themes/UITheme.h"
#include "tests/graphics/themes/ThemeTestSupport.h"

using namespace themetest;

namespace {

// Slot 2 from the file's group 2; slot 10 and 11 "unchanged" (-1).
TThemeFile GoodFile() {
    TThemeFile file;
    // The position in each vector is the slot number or colour id it sets: the twelve entries
    // reach slots 0 to 11, and slot 2 alone names a group.
    file.iSlots = {-1, -1, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // Ids 0 to 3: 0xFF00007D carries palette index 0x7D = 125 in its low bytes, 0x00123456 and
    // 0x00EAEAEA are exact colours, and 0xFFFFFFFF leaves the default standing.
    file.iColours = {0xFF00007D, 0x00123456, 0xFFFFFFFF, 0x00EAEAEA};
    file.iGreyLevels = {-1, -1};
    return file;
}

struct THolder {
    THolder() : iPack(MainPack()), iEnvironment(iPack.get()), iTheme(&iEnvironment) {}
    // Members are built in this order and destroyed in reverse. The environment takes the pack's
    // raw pointer and the theme takes the environment's address, so the theme has to go first and
    // the pack last.
    std::unique_ptr<CResourceHandler> iPack;
    TThemeEnvironment iEnvironment;
    CUITheme iTheme;
};

// Hands back SetThemeFiles' own result: 1 when the file is taken, a negative code when it is
// refused. An empty night path is passed as a null pointer, and the path buffers live just until
// the call returns.
int32_t SetFiles(CUITheme& aTheme, int32_t aNight, const std::string& aDay, const std::string& aNightPath = "") {
    const Tbuf<512> day(aDay.c_str());
    const Tbuf<512> night(aNightPath.c_str());
    return aTheme.SetThemeFiles(aNight, &day, aNightPath.empty() ? nullptr : &night);
}

TEST(ThemeFile, SlotsColoursAndGreyLevelsFromTheFile) {
    THolder holder;
    ASSERT_EQ(SetFiles(holder.iTheme, 0, WriteThemeFile(GoodFile(), "good")), 1);
    CUITheme& theme = holder.iTheme;
    EXPECT_EQ(theme.ThemeNumber(), KThemeFromFile);
    EXPECT_EQ(theme.ActiveTheme(), theme.ThemeObject(KThemeFromFile));

    // A palette index word, an exact colour with its nearest index, an
    // unchanged default, an id the defaults leave undefined.
    EXPECT_EQ(theme.GetColour(0), 125);
    EXPECT_EQ(theme.HasColour(0), 1);
    EXPECT_EQ(theme.GetColourRgb(1), 0x123456u);
    EXPECT_EQ(theme.GetColour(1), NearestColourIndex(0x12, 0x34, 0x56));
    EXPECT_EQ(theme.GetColourRgb(2), 0xFFFFFFu);
    EXPECT_EQ(theme.GetColourRgb(3), 0xEAEAEAu);
    // Id 22 lies past the file's four colours, so the defaults decide.
    EXPECT_EQ(theme.HasColour(22), 0);
    // Starting from zero shows that 30 and 50 really were written by the call.
    int32_t brightness = 0, contrast = 0;
    theme.GetDimLevels(brightness, contrast);
    EXPECT_EQ(brightness, 30);  // -1 keeps the value
    EXPECT_EQ(contrast, 50);

    auto* file = static_cast<CUIThemeBase*>(theme.ActiveTheme());
    EXPECT_EQ(file->Slot(2).iGroup, 2);
    // A non-zero source marks a group of the theme file's pack and 0 one of the main pack, so one
    // theme can mix both.
    EXPECT_NE(file->Slot(2).iSource, 0);
    EXPECT_EQ(file->Slot(10).iGroup, -1);  // -1 keeps the default: none
    EXPECT_EQ(file->Slot(11).iGroup, 356); // and the default base slot
    EXPECT_EQ(file->Slot(11).iSource, 0);
    CThemeSprite sprite;
    EXPECT_EQ(theme.GetSprite(0, TPoint(4, 12), sprite), 1);
    EXPECT_EQ(GroupOf(sprite.iSprite), 1002);  // the theme pack's group 2
    EXPECT_EQ(theme.GetSprite(11, TPoint(4, 12), sprite), 1);
    EXPECT_EQ(GroupOf(sprite.iSprite), 356);   // the main pack's
    EXPECT_EQ(holder.iPack->IsGroupKept(356), 1);
}

TEST(ThemeFile, GreyLevelsTakeTheLowByte) {
    TThemeFile file = GoodFile();
    // 0x114 is 276, and its low byte 0x14 gives 20. The byte is read as signed: -30 ends in 0xE2
    // and comes back as -30, not 226.
    file.iGreyLevels = {0x114, -30};
    THolder holder;
    ASSERT_EQ(SetFiles(holder.iTheme, 0, WriteThemeFile(file, "grey")), 1);
    int32_t brightness = 0, contrast = 0;
    holder.iTheme.GetDimLevels(brightness, contrast);
    EXPECT_EQ(brightness, 0x14);
    EXPECT_EQ(contrast, -30);
}

TEST(ThemeFile, DayAndNightFiles) {
    TThemeFile night = GoodFile();
    // Id 1 differs between the two files, so its colour tells which of them is active.
    night.iColours = {0x00000000, 0x00222222};
    THolder holder;
    const std::string dayPath = WriteThemeFile(GoodFile(), "day");
    const std::string nightPath = WriteThemeFile(night, "night");
    CUITheme& theme = holder.iTheme;

    // The same file for both: there is no night form.
    ASSERT_EQ(SetFiles(theme, 1, dayPath, dayPath), 1);
    // Night() reports the form in use, not the one asked for.
    EXPECT_EQ(theme.Night(), 0);
    EXPECT_EQ(theme.GetColourRgb(1), 0x123456u);

    ASSERT_EQ(SetFiles(theme, 1, dayPath, nightPath), 1);
    EXPECT_EQ(theme.Night(), 1);
    EXPECT_EQ(theme.GetColourRgb(1), 0x222222u);
    // No path is passed here, so the holder must still know the day file after it has switched to
    // the night one.
    EXPECT_EQ(theme.SetNightMode(0), 1);
    EXPECT_EQ(theme.Night(), 0);
    EXPECT_EQ(theme.GetColourRgb(1), 0x123456u);
}

TEST(ThemeFile, AFileThatIsNoThemeIsRefusedAndThePreviousThemeKept) {
    struct TCase {
        const char* iName;
        TThemeFile iFile;
    };
    TCase cases[] = {{"no first item", GoodFile()},   {"no slot table", GoodFile()},
                     {"no colour table", GoodFile()}, {"no grey levels", GoodFile()},
                     {"short grey levels", GoodFile()}, {"raw item among sprites", GoodFile()}};
    // The indexes follow the order of the names above; each file is broken in one way, so a
    // refusal has a single cause.
    cases[0].iFile.iFirstItem = false;
    cases[1].iFile.iSlots.clear();
    cases[2].iFile.iColours.clear();
    cases[3].iFile.iGreyLevels.clear();
    cases[4].iFile.iGreyLevels = {5};
    cases[5].iFile.iRawItemInSprites = true;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        THolder holder;
        CUITheme& theme = holder.iTheme;
        // A loaded theme gives the refusal something to preserve: its object, number, colours and
        // sprites are compared below.
        ASSERT_EQ(theme.SetTheme(KThemeDunvek, 0), 1);
        IUITheme* before = theme.ActiveTheme();
        EXPECT_EQ(SetFiles(theme, 0, WriteThemeFile(c.iFile, "bad")), -1);
        EXPECT_EQ(theme.ActiveTheme(), before);
        EXPECT_EQ(theme.ThemeNumber(), KThemeDunvek);
        EXPECT_EQ(theme.GetColourRgb(29), 0x333333u);
        CThemeSprite sprite;
        // The old theme must still draw, not just remain the active pointer: its group has to be
        // loaded and kept.
        EXPECT_EQ(theme.GetSprite(10, TPoint(4, 12), sprite), 1);
        EXPECT_EQ(GroupOf(sprite.iSprite), 415);
        EXPECT_EQ(holder.iPack->IsGroupKept(415), 1);
    }
}

TEST(ThemeFile, MissingAndDamagedFiles) {
    THolder holder;
    CUITheme& theme = holder.iTheme;
    ASSERT_EQ(theme.SetTheme(3, 0), 1);
    IUITheme* before = theme.ActiveTheme();
    // A path that does not exist gives the same -1 as a pack whose content is no theme.
    EXPECT_EQ(SetFiles(theme, 0, "no_such_theme.chk"), -1);
    EXPECT_EQ(theme.ActiveTheme(), before);

    // Not a pack at all: the pack's own error.
    const std::string garbage = packtest::WritePack(TBytes(64, 0x7F), "garbage");
    EXPECT_EQ(SetFiles(theme, 0, garbage), KErrCorrupt);
    EXPECT_EQ(theme.ActiveTheme(), before);
    // Its index reaching past the file's end.
    const std::string truncated = packtest::WritePack(TBytes{0, 0, 0, 2, 0, 0, 0, 12, 0, 0, 1, 0}, "short");
    EXPECT_EQ(SetFiles(theme, 0, truncated), KErrGeneral);
    EXPECT_EQ(theme.ActiveTheme(), before);
    EXPECT_EQ(theme.GetColourRgb(21), 0x6699CCu);
}

TEST(ThemeFile, WithNoThemeActiveARefusedFileLeavesTheDevicesTheme) {
    THolder holder;
    // The model has to be set before the files are tried, because the fallback theme is chosen
    // from it: 22 stands for theme 2.
    holder.iEnvironment.iModel = 22;
    TThemeFile file = GoodFile();
    file.iColours.clear();
    // The result stays -1 although a theme is active afterwards, so a caller cannot take a failure
    // to mean that there is no theme.
    EXPECT_EQ(SetFiles(holder.iTheme, 0, WriteThemeFile(file, "bad")), -1);
    EXPECT_EQ(holder.iTheme.ActiveTheme(), holder.iTheme.ThemeObject(2));
    EXPECT_EQ(holder.iTheme.GetColourRgb(24), 0x333399u);
}

} // namespace
