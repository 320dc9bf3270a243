// The driving-break menu on the started navigator with the environment's
// break reminder: the title with the minutes to the break, the items'
// states by the reminder's stage, and snoozing from the menu.
#include <gtest/gtest.h>

#include "app/environment/EnvironmentTrips.h"
#include "screens/preferences/DrivingBreakMenu.h"
#include "tests/tasks/TaskHarness.h"
#include "tracking/reminders/DrivingBreakWarning.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace driving_break_menu_test {

using namespace tasktest;

namespace {

std::string Title(const CMenuDrivingBreak& aMenu) {
    return std::string(reinterpret_cast<const char*>(aMenu.TitleText().Ptr()), size_t(aMenu.TitleText().Length()));
}

TEST(DrivingBreakMenu, TitleStatesAndSnooze) {
    THarnessOptions options;
    options.iIconPacks = true;
    THarness h(options);
    ASSERT_TRUE(h.Started());
    CEnvironmentTrips* trips = h.Environment().Trips();
    ASSERT_TRUE(trips);
    h.Word(CEnvironmentTrips::KWordBreakReminder) = 1;
    trips->BreakWarning().Configure();
    h.Open(CMenuDrivingBreak::KGadgetNumber, nullptr, 1);
    ASSERT_EQ(h.Current(), CMenuDrivingBreak::KGadgetNumber);
    auto& menu = h.Screen<CMenuDrivingBreak>(CMenuDrivingBreak::KGadgetNumber);
    int32_t minutes = 0;
    if (!trips->BreakWarning().GetMinutesToBreak(minutes)) {
        // No break time yet: the suggestion with 0.
        EXPECT_NE(Title(menu).find('0'), std::string::npos) << Title(menu);
    }
    // Not yet at the suggestion: no snooze.
    EXPECT_EQ(menu.ItemState(CMenuDrivingBreak::KSnooze), CGenericIconMenuGadget::KItemDisabled);
    menu.OnItemActivated(CMenuDrivingBreak::KSnooze);
    EXPECT_EQ(h.Current(), CMenuDrivingBreak::KGadgetNumber);  // a disabled item does nothing

    // At the suggestion the break has a time: the title counts the minutes.
    trips->BreakWarning().SkipToSuggestion();
    ASSERT_TRUE(trips->BreakWarning().GetMinutesToBreak(minutes));
    h.Frames(2);
    EXPECT_NE(Title(menu).find(std::to_string(minutes)), std::string::npos) << Title(menu);
    EXPECT_EQ(menu.ItemState(CMenuDrivingBreak::KSnooze), 0);
    h.Picture("preferences-driving-break");
    menu.OnItemActivated(CMenuDrivingBreak::KSnooze);
    EXPECT_NE(h.Current(), CMenuDrivingBreak::KGadgetNumber);
    EXPECT_TRUE(trips->BreakWarning().IsBreakSuggested());
}

}  // namespace

}  // namespace driving_break_menu_test
