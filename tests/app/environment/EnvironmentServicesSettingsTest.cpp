/*
 * Checks that the access object works on the very settings it wraps, and that a bad index reads as
 * 0 or as an empty text.
 */
#include "app/environment/EnvironmentServicesSettings.h"

#include <gtest/gtest.h>

#include "tests/app/settings/SettingsTestSupport.h"

namespace {

TEST(GameSettingsAccess, WordsTextsAndNightColours) {
    test::TTempFolder folder;
    test::TFakeSettingsHost host(folder.Os());
    CGameSettings* settings = new CGameSettings(host);
    ASSERT_NE(settings, nullptr);
    CGameSettingsAccess access(*settings);

    access.SetWord(803, 55);
    EXPECT_EQ((*settings)[803], 55);
    EXPECT_EQ(access.Word(803), 55);
    EXPECT_EQ(access.Word(-1), 0);
    EXPECT_EQ(access.Word(CGameSettings::KWordCount), 0);
    access.SetWord(CGameSettings::KWordCount, 1);  // ignored

    settings->Text(397)->CopyZ("mine.txt");
    Tbuf<512> text;
    access.Text(397, text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.Ptr()), size_t(text.ByteLength())), "mine.txt");
    // Index 803 is a word and not a text, so the buffer must be emptied and not keep "mine.txt".
    access.Text(803, text);
    EXPECT_EQ(text.ByteLength(), 0);

    (*settings)[386] = 0;
    (*settings)[801] = 90;
    (*settings)[802] = 15;
    (*settings)[381] = 0;
    // Word 386 turns to 1, so the level comes from word 802, 15; back by day it is word 801, 90.
    access.ToggleNightMode();
    EXPECT_EQ((*settings)[386], 1);
    EXPECT_EQ(access.BacklightLevel(), 15);
    access.SetNightMode(0);
    EXPECT_EQ(access.BacklightLevel(), 90);
    delete settings;
}

} // namespace
