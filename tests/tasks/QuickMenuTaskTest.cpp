// The quick menu and its preference tasks on the started navigator: the
// items chosen on the real multi-choice screen up to the list's capacity
// (four in work mode, six otherwise), the driving-break item that takes a
// freed place, the settings an item carries; the menu that refuses the
// locked items under the safety lock; and the re-planner question.
#include <gtest/gtest.h>

#include "app/GameEnvironment.h"
#include "device/language/StringNames.h"
#include "foundation/text/TextUtil.h"
#include "tasks/QuickMenuTask.h"
#include "tests/tasks/TaskHarness.h"
#include "ui/generic/MultiChoice.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace quick_menu_task_test {

using namespace tasktest;

namespace {

// The environment's answers to the features' conditions, in work mode: the
// fleet layer that sets work mode is not part of this product's build.
class TWorkModeEnvironment : public MFeatureEnvironment {
public:
    explicit TWorkModeEnvironment(MFeatureEnvironment& aReal) : iReal(aReal) {}
    int32_t ServiceAvailability(EFeatureService aService, int32_t aNumber) override {
        return iReal.ServiceAvailability(aService, aNumber);
    }
    int32_t SafetyCamerasDynamicAvailable() override { return iReal.SafetyCamerasDynamicAvailable(); }
    int32_t SafetyCamerasStaticAnswer() override { return iReal.SafetyCamerasStaticAnswer(); }
    int32_t TrafficServiceAvailable() override { return iReal.TrafficServiceAvailable(); }
    int32_t ServicesManagerWord126() override { return iReal.ServicesManagerWord126(); }
    int32_t IsTripRecorderRecording() override { return iReal.IsTripRecorderRecording(); }
    int32_t IsExternalGprsOpen() override { return iReal.IsExternalGprsOpen(); }
    int32_t IsTmcReceiverAttached() override { return iReal.IsTmcReceiverAttached(); }
    int32_t ConnectionStatusState() override { return iReal.ConnectionStatusState(); }
    void CurrentLanguageCode(Tdes& aOut) override { iReal.CurrentLanguageCode(aOut); }
    int32_t IsIpodConnected() override { return iReal.IsIpodConnected(); }
    int32_t MapTakesCorrections() override { return iReal.MapTakesCorrections(); }
    int32_t SettingsWord(int32_t aWord) override { return iReal.SettingsWord(aWord); }
    int32_t IsPhoneConnectedWith(int32_t aFeature) override { return iReal.IsPhoneConnectedWith(aFeature); }
    int32_t IsMapOpen() override { return iReal.IsMapOpen(); }
    int32_t IsChinaMap() override { return iReal.IsChinaMap(); }
    int32_t FleetMode() override { return 1; }
    int32_t IsExternalRendererActive() override { return iReal.IsExternalRendererActive(); }
    int32_t HasRouteSpeedData() override { return iReal.HasRouteSpeedData(); }
    int32_t SpeedDataKind1Level() override { return iReal.SpeedDataKind1Level(); }
    int32_t HasSpeedDataKind2WithCompanion() override { return iReal.HasSpeedDataKind2WithCompanion(); }
    void CurrentCountryCode(Tdes& aOut) override { iReal.CurrentCountryCode(aOut); }
    void DangerZoneCountry(Tdes& aOut) override { iReal.DangerZoneCountry(aOut); }

private:
    MFeatureEnvironment& iReal;
};

std::vector<int32_t> ListItems(THarness& aHarness) {
    const int32_t* list = aHarness.Settings().GetQuickMenuList();
    return std::vector<int32_t>(list + 1, list + 1 + list[0]);
}

std::string Filled(THarness& aHarness, const char* aName, int32_t aValue) {
    Tbuf<256> text;
    FillText(Tptr(aHarness.Text(aName).c_str()), {aValue}, text);
    return text.PtrZ();
}

// Ticks entries on the open choice screen, first to last, until aCount
// are ticked; the index of the last one tried.
int32_t TickUpTo(CGenericMultiChoiceGadget& aScreen, int32_t aCount) {
    TParamsChoiceGadget& record = *aScreen.Record();
    int32_t ticked = 0, last = -1;
    for (int32_t i = 0; i < record.iCount && ticked < aCount; ++i) {
        if (record.iEntries[i].iSelected) continue;
        aScreen.SelectItem(i);
        last = i;
        ++ticked;
    }
    return last;
}

TEST(QuickMenuTaskTest, InWorkModeAFifthItemIsRefusedWithFour) {
    THarness h;
    ASSERT_TRUE(h.Started());
    CGameEnvironment& environment = h.Environment();
    TWorkModeEnvironment work(environment);
    environment.Features().Init(&work);
    h.Feature(201, 1);
    h.Feature(198, 1);
    ASSERT_EQ(h.Settings().GetQuickMenuCapacity(), 4);
    h.Settings().ResetQuickMenuList(38998);
    h.Word(38153) = 0;
    h.Open(CTask_QuickMenu::KGadgetNumber, nullptr, 43012);
    ASSERT_EQ(h.Current(), CGenericMultiChoiceGadget::KGadgetNumber);
    auto& screen = h.Screen<CGenericMultiChoiceGadget>(224);
    auto& task = h.Screen<CTask_QuickMenu>(226);
    EXPECT_EQ(screen.Record(), &task.Choice());
    EXPECT_EQ(task.Choice().iMessageText, StringNumberOfName("StrQuickMenuPrefsTitle"));
    EXPECT_GE(task.Choice().iCount, 6);
    TickUpTo(screen, 4);
    EXPECT_EQ(h.TakeFlash(), "");
    const int32_t fifth = TickUpTo(screen, 1);
    EXPECT_EQ(h.TakeFlash(), Filled(h, "StrMaxQuickItemsAllowed", 4));
    EXPECT_EQ(task.Choice().iEntries[fifth].iSelected, 0);
    h.Key(KKeyBack);
    EXPECT_EQ(h.Events(), "result 43012");
    EXPECT_EQ(ListItems(h).size(), 4u);
    environment.Features().Init(&environment);
}

TEST(QuickMenuTaskTest, TheListTakesSixAndTheDrivingBreakTakesAFreedPlace) {
    THarness h;
    ASSERT_TRUE(h.Started());
    h.Feature(42, 1);
    ASSERT_EQ(h.Settings().GetQuickMenuCapacity(), 6);
    h.Settings().ResetQuickMenuList(38991);
    h.Word(38153) = 0;
    h.Word(683) = h.Word(685) = 0;
    h.Open(CTask_QuickMenu::KGadgetNumber, nullptr, 5);
    auto& screen = h.Screen<CGenericMultiChoiceGadget>(224);
    auto& task = h.Screen<CTask_QuickMenu>(226);
    // The jukebox first (feature 42) with its choice icon.
    EXPECT_EQ(task.Choice().iEntries[0].iValue, 10);
    EXPECT_EQ(task.Choice().iEntries[0].iText, StringNumberOfName("StrJukebox"));
    EXPECT_EQ(task.Choice().iEntries[0].iImageSet, 492);
    EXPECT_EQ(task.Choice().iEntries[0].iImageFrame, 31);
    TickUpTo(screen, 7);
    EXPECT_EQ(h.TakeFlash(), Filled(h, "StrMaxQuickItemsAllowed", 6));
    h.Key(KKeyBack);
    const std::vector<int32_t> items = ListItems(h);
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0], 10);
    // Item 10 carries the music button words.
    EXPECT_EQ(h.Word(683), 1);
    EXPECT_EQ(h.Word(685), 1);

    // The driving-break reminder on with the list full: unticking another
    // item ticks the driving break instead, and the screen opens again.
    h.Word(38153) = 1;
    h.Open(226, nullptr, 6);
    int32_t breakEntry = -1;
    for (int32_t i = 0; i < task.Choice().iCount; ++i)
        if (task.Choice().iEntries[i].iValue == 180) breakEntry = i;
    ASSERT_GE(breakEntry, 0);
    EXPECT_EQ(task.Choice().iEntries[breakEntry].iSelected, 0);
    screen.SelectItem(0);  // the jukebox off
    EXPECT_EQ(task.Choice().iEntries[breakEntry].iSelected, 1);
    h.Key(KKeyBack);
    EXPECT_EQ(h.Current(), 224);  // opened again to show the change
    EXPECT_TRUE(h.Settings().HasQuickMenuItem(180));
    EXPECT_FALSE(h.Settings().HasQuickMenuItem(10));
    EXPECT_EQ(h.Word(683), 0);
    h.Key(KKeyBack);
    EXPECT_EQ(h.Events(), "result 6");

    // Cancel keeps the list as it was.
    const std::vector<int32_t> kept = ListItems(h);
    h.Open(226, nullptr, 8);
    screen.SelectItem(breakEntry);
    screen.OnButton2();
    EXPECT_EQ(h.Events(), "result 8");
    EXPECT_EQ(ListItems(h), kept);
}

TEST(QuickMenuTaskTest, TheMenuRefusesLockedItemsUnderTheSafetyLock) {
    THarnessOptions options;
    options.iModel = 9;  // a model whose safety lock applies on its own
    THarness h(options);
    ASSERT_TRUE(h.Started());
    h.Feature(13, 1);
    h.Feature(143, 0);
    CGameSettings& settings = h.Settings();
    settings.ResetQuickMenuList(38991);
    for (int32_t item : {110, 120, 250, 100}) settings.FindOrRemoveQuickMenuItem(item, 1);
    h.Word(658) = 1;
    h.Word(386) = 1;
    TParamsMenuGadget record;
    h.Open(CQuickMenuGadget::KGadgetNumber, &record, 7);
    auto& menu = h.Screen<CQuickMenuGadget>(227);
    // In the table's order; 250 needs feature 143.
    ASSERT_EQ(menu.ItemCount(), 3);
    EXPECT_EQ(menu.Item(0).iCommand, 100);
    EXPECT_EQ(menu.Item(1).iCommand, 110);
    EXPECT_EQ(menu.Item(2).iCommand, 120);
    EXPECT_EQ(menu.ItemState(100), CGenericIconMenuGadget::KStateAlternative);  // night colours on
    EXPECT_EQ(menu.Choose(110), 0);
    EXPECT_EQ(h.TakeFlash(), h.Text("StrSafetyEnabled"));
    EXPECT_EQ(h.Current(), 227);
    EXPECT_EQ(menu.Choose(120), 1);
    EXPECT_EQ(record.iLastActivated, 120);
    EXPECT_EQ(h.Events(), "result 7");
    // Without the lock 110 is chosen.
    h.Word(658) = 0;
    h.Open(227, &record, 7);
    EXPECT_EQ(menu.Choose(110), 1);
    EXPECT_EQ(record.iLastActivated, 110);
}

TEST(QuickMenuTaskTest, TheReplannerQuestionStoresItsChoice) {
    THarnessOptions options;
    options.iStandIns = {225};
    THarness h(options);
    ASSERT_TRUE(h.Started());
    h.Feature(145, 0);
    h.Open(CTask_RouteReplannerSettings::KGadgetNumber, nullptr, 23556);
    EXPECT_EQ(h.Events(), "result 23556");
    EXPECT_TRUE(h.Opened().empty());
    h.Feature(145, 1);
    h.Word(32378) = 1;
    h.Open(318, nullptr, 23556);
    ASSERT_EQ(h.LastOpened().iGadget, 225);
    EXPECT_EQ(h.LastOpened().iCode, CTask_RouteReplannerSettings::KStepAsk);
    auto* choice = static_cast<TParamsChoiceGadget*>(h.LastOpened().iRecord);
    ASSERT_EQ(choice->iCount, 3);
    EXPECT_EQ(choice->iMessageText, StringNumberOfName("StrReplannerPreferencesTitle"));
    EXPECT_EQ(choice->iEntries[2].iText, StringNumberOfName("StrReplannerPreferencesOpt3"));
    EXPECT_EQ(choice->iEntries[1].iSelected, 1);
    h.Answer([](void* aRecord) {
        auto* c = static_cast<TParamsChoiceGadget*>(aRecord);
        c->iEntries[1].iSelected = 0;
        c->iEntries[2].iSelected = 1;
    });
    EXPECT_EQ(h.Word(32378), 2);
    EXPECT_EQ(h.Events(), "result 23556");
    // Left without a choice: nothing changes.
    h.Open(318, nullptr, 23556);
    h.Answer([](void* aRecord) { static_cast<TParamsChoiceGadget*>(aRecord)->iEntries[2].iSelected = 0; });
    EXPECT_EQ(h.Word(32378), 2);
}

}  // namespace

}  // namespace quick_menu_task_test
