// The storage card and the map notices on the started navigator: the card
// (a watched folder) taken away and put back on the virtual clock, the
// removal screen's warning and its wait, the map loaded again; the map
// update reminder's notices by the age of the map file and the reference
// date, each once.
#include <gtest/gtest.h>
#include <utime.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/files/FileManager.h"
#include "device/language/StringNames.h"
#include "device/files/StorageCardWatch.h"
#include "foundation/files/OsPath.h"
#include "screens/mainmenu/CardNotices.h"
#include "tests/screens/mainmenu/MainMenuTestSupport.h"

namespace {

using menutest::TMenu;
using menutest::TMenuOptions;

TCalDateTime Date(int32_t aYear, int32_t aMonth, int32_t aDay) {
    TCalDateTime date;
    date.Set(aYear, aMonth - 1, aDay - 1, 12, 0, 0);
    return date;
}

int64_t Seconds(const TCalDateTime& aDate) { return int64_t(aDate.Seconds()); }

TEST(CardNoticesTest, TheMonthsAreWholeMonths) {
    struct TCase {
        TCalDateTime iFrom, iTo;
        int32_t iMonths;
    };
    const std::vector<TCase> cases = {
        {Date(2020, 1, 15), Date(2020, 2, 14), 0}, {Date(2020, 1, 15), Date(2020, 2, 15), 1},
        {Date(2019, 11, 30), Date(2020, 5, 1), 5}, {Date(2020, 5, 1), Date(2019, 11, 30), -5},
        {Date(2010, 3, 1), Date(2020, 3, 1), 120},
    };
    for (const TCase& c : cases) EXPECT_EQ(WholeMonthsBetween(c.iFrom, c.iTo), c.iMonths);
}

TEST(CardNoticesTest, TheUpdateOffersComeOnceEachAndTheGuaranteeAfterFiveDays) {
    TMenu menu;
    ASSERT_TRUE(menu.Started());
    CGameSettings& settings = menu.Settings();
    const auto reset = [&settings] {
        for (int32_t word : {38849, 38850, 38851, 38852}) settings[word] = 0;
    };
    const auto due = [&settings](const TCalDateTime& aNow, const TCalDateTime& aMap, const TCalDateTime& aReference,
                                 int32_t& aAge) {
        *settings.Date(38841) = aReference;
        return MapUpdateReminderDue(settings, aNow, Seconds(aMap), aAge);
    };
    int32_t age = 0;
    reset();
    // A map eight months old: reference seven months ago gives the 6-month
    // offer, once; at 12 and 18 months one more each, then none.
    const TCalDateTime map = Date(2023, 1, 10);
    EXPECT_EQ(due(Date(2023, 9, 12), map, Date(2023, 2, 11), age), 2);
    EXPECT_EQ(age, 8);
    EXPECT_EQ(settings[38850], 1);
    EXPECT_EQ(due(Date(2023, 9, 12), map, Date(2023, 2, 11), age), 0);
    EXPECT_EQ(due(Date(2024, 2, 12), map, Date(2023, 2, 11), age), 2);
    EXPECT_EQ(settings[38851], 1);
    EXPECT_EQ(due(Date(2024, 3, 12), map, Date(2023, 2, 11), age), 0);
    EXPECT_EQ(due(Date(2024, 8, 12), map, Date(2023, 2, 11), age), 2);
    EXPECT_EQ(settings[38852], 1);
    EXPECT_EQ(due(Date(2026, 8, 12), map, Date(2023, 2, 11), age), 0);
    // Between one and five months nothing; a map under seven months nothing.
    reset();
    EXPECT_EQ(due(Date(2023, 9, 12), map, Date(2023, 5, 11), age), 0);
    EXPECT_EQ(due(Date(2023, 7, 12), Date(2023, 1, 20), Date(2022, 12, 11), age), 0);
    // An age above ten years is shown as 120 months.
    EXPECT_EQ(due(Date(2023, 9, 12), Date(2005, 1, 1), Date(2023, 2, 11), age), 2);
    EXPECT_EQ(age, 120);
    // A map four months old, the reference ten days ago: the guarantee once;
    // three days ago: not yet.
    reset();
    EXPECT_EQ(due(Date(2023, 5, 13), map, Date(2023, 5, 10), age), 0);
    EXPECT_EQ(due(Date(2023, 5, 20), map, Date(2023, 5, 10), age), 1);
    EXPECT_EQ(settings[38849], 1);
    EXPECT_EQ(due(Date(2023, 5, 21), map, Date(2023, 5, 10), age), 0);
    // No reference date, no map time, a clock before 2008: nothing.
    reset();
    EXPECT_EQ(due(Date(2023, 9, 12), map, TCalDateTime(), age), 0);
    EXPECT_EQ(MapUpdateReminderDue(settings, Date(2023, 9, 12), -1, age), 0);
    EXPECT_EQ(due(Date(2007, 9, 12), Date(2006, 1, 1), Date(2007, 1, 1), age), 0);
}

// The real reminder screen on the compiled Monaco map, its "cline.dat" made
// old by setting its file time.
TEST(CardNoticesTest, TheReminderScreenShowsTheOfferOnceForTheMapFileTime) {
    TMenuOptions options;
    options.iMonaco = true;
    options.iReal = {CMapUpdateReminderGadget::KGadgetNumber};
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    CGameSettings& settings = menu.Settings();
    for (int32_t word : {38849, 38850, 38851, 38852}) settings[word] = 0;
    const TCalDateTime now(ESetNowLocal);
    if (now.iYear < 2008) GTEST_SKIP() << "the device clock is not set";
    TCalDateTime map = now;
    map.AddMonths(-8);
    map.AddDays(-2);
    TCalDateTime reference = now;
    reference.AddMonths(-7);
    reference.AddDays(-2);
    *settings.Date(38841) = reference;
    Tbuf<600> cline;
    cline.Copy(CFileManager::GetFilePath(108));
    const std::string path = TOsPath(cline).Get();
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    utimbuf times{time_t(map.Seconds()), time_t(map.Seconds())};
    ASSERT_EQ(utime(path.c_str(), &times), 0);

    CMainMenuGadget& m = *menu.Open(10);
    m.OpenGadget(CMapUpdateReminderGadget::KGadgetNumber, nullptr, KResultRelayout);
    ASSERT_EQ(menu.Current(), CMapUpdateReminderGadget::KGadgetNumber);
    auto& reminder = *static_cast<CMapUpdateReminderGadget*>(menu.Controller().CurrentGadget());
    EXPECT_EQ(reminder.Stage(), 2);
    EXPECT_EQ(reminder.AgeMonths(), 8);
    EXPECT_EQ(settings[38850], 1);
    // Monaco is a Europe map: the euro price.
    const std::string text = reminder.Params()->iText[0] ? reminder.Params()->iText[0] : "";
    EXPECT_NE(text.find(menutest::Text(m, "StrLatestMapOffersEURPrice")), std::string::npos) << text;
    menu.CloseCurrent(0);
    EXPECT_TRUE(menu.IsMenuOpen());
    // Not again: the screen goes at once.
    m.OpenGadget(CMapUpdateReminderGadget::KGadgetNumber, nullptr, KResultRelayout);
    EXPECT_TRUE(menu.IsMenuOpen());
}

TEST(CardNoticesTest, TheCardWatchSeesAChangeWithinOnePoll) {
    test::TTempFolder root;
    const std::string folder = root.Os("card");
    std::filesystem::create_directories(folder);
    CStorageCardWatch watch;
    watch.Watch(Tbuf<512>(root.Sys("card").c_str()), 0);
    EXPECT_EQ(watch.IsPresent(), 1);
    std::filesystem::rename(folder, folder + ".out");
    EXPECT_EQ(watch.Poll(9999), CStorageCardWatch::ENone);
    EXPECT_EQ(watch.Poll(10000), CStorageCardWatch::ERemoved);
    EXPECT_EQ(watch.Poll(25000), CStorageCardWatch::ENone);
    std::filesystem::rename(folder + ".out", folder);
    EXPECT_EQ(watch.Poll(30000), CStorageCardWatch::ENone);
    EXPECT_EQ(watch.Poll(35000), CStorageCardWatch::EInserted);
}

// The card holding the only map taken out and put back: the removal screen
// unloads the map and warns; without maps the warning waits without
// buttons, looks every 10 s, and goes when the card is back; the map is
// loaded again and the overlay ends.
TEST(CardNoticesTest, ACardTakenOutAndPutBackReloadsTheMap) {
    TMenuOptions options;
    options.iReal = {CDriveRemovedGadget::KGadgetNumber, CDriveAddedGadget::KGadgetNumber,
                     CMapRemovalWarningGadget::KGadgetNumber, 12};
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    const auto& root = menu.iUi.iBridge.iFolder;
    std::filesystem::copy(NAV_DEMO_MAP_DIR, root.Os("Monaco"), std::filesystem::copy_options::recursive);
    CGameEnvironment& env = menu.Environment();
    env.ReleaseMapLister();
    ASSERT_EQ(env.LoadMap(Tbuf<512>((root.Sys("Monaco") + "\\").c_str()), -1), 0);
    menu.Open(10);
    menu.Frames(2);
    ASSERT_TRUE(env.CardWatch().IsWatching());

    // Out of the device: no map anywhere.
    test::TTempFolder away;
    const std::string out = away.Os("Monaco");
    std::filesystem::rename(root.Os("Monaco"), out);
    menu.iUi.Advance(10000);
    menu.Frames(2);
    ASSERT_EQ(menu.Current(), CMapRemovalWarningGadget::KGadgetNumber);
    EXPECT_FALSE(env.HasMap());
    auto& warning = *static_cast<CMapRemovalWarningGadget*>(menu.Controller().CurrentGadget());
    EXPECT_EQ(warning.Params()->iAffirmativeText, StringNumberOfName("StrContinue"));
    // Continue with no maps anywhere: the wait without buttons.
    warning.AnswerAffirmative();
    EXPECT_EQ(warning.Stage(), 2);
    EXPECT_EQ(warning.Params()->iMessageText, StringNumberOfName("StrPromptReinsertSDCard1"));
    EXPECT_EQ(warning.Params()->HasAffirmative(), 0);
    menu.iUi.Advance(11000);
    menu.Frames(2);
    EXPECT_EQ(menu.Current(), CMapRemovalWarningGadget::KGadgetNumber);

    std::filesystem::rename(out, root.Os("Monaco"));
    menu.iUi.Advance(10500);
    menu.Frames(3);
    EXPECT_TRUE(env.HasMap());
    EXPECT_EQ(menu.Current(), CMainMenuGadget::KGadgetNumber);
    EXPECT_EQ(menu.Controller().OverlayMask() & CDriveRemovedGadget::KOverlayBit, 0);
    auto* removed = static_cast<CDriveRemovedGadget*>(menu.Controller().GetGadget(CDriveRemovedGadget::KGadgetNumber));
    ASSERT_NE(removed, nullptr);
    std::vector<int32_t> steps;
    for (int32_t i = 0; i < removed->StepCount(); ++i) steps.push_back(removed->StepAt(i));
    const std::vector<int32_t> expected = {88100, 88101, 88210, 88220, 88230, 88900, 88998};
    EXPECT_EQ(steps, expected);
}

}  // namespace
