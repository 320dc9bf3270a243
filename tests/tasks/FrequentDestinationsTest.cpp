// Frequent destinations on the started navigator: the Home slot made when
// the feature is on and no slot is set; the picker's entries (the next-page
// entry with six slots in pick mode, not with five); the category browser
// refusing a tenth tick and rebuilding the slots from the ticks; a chosen
// slot's place handed to the opener.
#include <gtest/gtest.h>

#include "app/settings/GameSettings.h"
#include "device/language/StringNames.h"
#include "screens/destination/places/FrequentDestinations.h"
#include "search/LocationLists.h"
#include "tasks/FrequentDestinationsTask.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tests/tasks/TaskHarness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace frequent_destinations_test {

using namespace tasktest;
using namespace frequent;
using test::Utf8;

namespace {

constexpr int32_t KQuery = 24;

template <class T> CGadget* NewScreen(CGameEnvironment& aEnvironment) { return new T(&aEnvironment); }

struct TFrequentUi {
    explicit TFrequentUi(std::set<int32_t> aStandIns = {KQuery}) : iUi(Options(aStandIns)) {
        if (!iUi.Started()) return;
        // The test screens hold these numbers in the harness: the real ones take them.
        iUi.Controller().RegisterGadgetClass(300, &NewScreen<CTask_FrequentDestinations>, "CTask_FrequentDestinations");
        iUi.Controller().RegisterGadgetClass(301, &NewScreen<CDestinationIconBrowser>, "CDestinationIconBrowser");
        iUi.Controller().RegisterGadgetClass(302, &NewScreen<CFrequentDestinationsGadget>, "CFrequentDestinationsGadget");
        for (int32_t i = 0; i < KSlots; ++i) Slots().SetEntry(i, Tbuf<8>(), -1);
        iUi.Word(CTask_FrequentDestinations::KWordOn) = 1;
        iUi.Word(933) = 0;
    }
    static THarnessOptions Options(const std::set<int32_t>& aStandIns) {
        THarnessOptions o;
        o.iStandIns = aStandIns;
        o.iIconPacks = true;
        return o;
    }
    TFrequentDestinations Slots() { return TFrequentDestinations(iUi.Settings()); }
    void SetSlots(int32_t aCount) {
        for (int32_t i = 0; i < KSlots; ++i) {
            Tbuf<32> name;
            name.Num(100 + i);
            Slots().SetEntry(i, i < aCount ? static_cast<const Tdes&>(name) : static_cast<const Tdes&>(Tbuf<8>()),
                             i < aCount ? i + 1 : -1);
        }
    }
    THarness iUi;
    TParamsFrequentDestinations iRecord;
};

TEST(FrequentDestinations, TheHomeSlotIsMadeWhenNoSlotIsSet) {
    TFrequentUi ui;
    ASSERT_TRUE(ui.iUi.Started());
    ASSERT_EQ(CountFrequentDestinations(ui.iUi.Settings()), 0);
    // Asked whether to start with them: No makes the Home slot.
    ui.iRecord.Reset(0);
    ui.iRecord.iKind = KFrequentAskStart;
    ui.iUi.Open(CTask_FrequentDestinations::KGadgetNumber, &ui.iRecord, 95);
    ASSERT_EQ(ui.iUi.Current(), KQuery);
    EXPECT_EQ(static_cast<TParamsQueryGadget*>(ui.iUi.LastOpened().iRecord)->iMessageText,
              StringNumberOfName("StrAskStartUpWithDestinations"));
    ui.iUi.Answer();  // No
    EXPECT_EQ(CountFrequentDestinations(ui.iUi.Settings()), 1);
    EXPECT_EQ(Utf8(ui.Slots().Name(0)), ui.iUi.Text("StrDestHome"));
    EXPECT_EQ(ui.Slots().Id(0), 0);
    EXPECT_EQ(ui.iUi.Word(CTask_FrequentDestinations::KWordStartup), 2);
    // The notice about where to find them, then the end.
    ASSERT_EQ(ui.iUi.Current(), KQuery);
    EXPECT_EQ(static_cast<TParamsQueryGadget*>(ui.iUi.LastOpened().iRecord)->iMessageText,
              StringNumberOfName("StrFrequentDestinationInfoFmt"));
    ui.iUi.Answer();
    EXPECT_EQ(ui.iUi.Events(), "result 95");
    // With the feature off nothing is made.
    for (int32_t i = 0; i < KSlots; ++i) ui.Slots().SetEntry(i, Tbuf<8>(), -1);
    ui.iUi.Word(CTask_FrequentDestinations::KWordOn) = 0;
    ui.iUi.Screen<CTask_FrequentDestinations>(CTask_FrequentDestinations::KGadgetNumber).EnsureHomeSlot();
    EXPECT_EQ(CountFrequentDestinations(ui.iUi.Settings()), 0);
}

TEST(FrequentDestinations, TheNextPageEntryComesWithSixSlotsInPickMode) {
    TFrequentUi ui;
    ASSERT_TRUE(ui.iUi.Started());
    const int32_t kSlot = CFrequentDestinationsGadget::KCommandSlot, kNext = CFrequentDestinationsGadget::KCommandNextPage,
                  kOther = CFrequentDestinationsGadget::KCommandOtherDestination;
    struct TCase {
        int32_t iSlots, iPage, iEdit;
        std::vector<int32_t> iCommands;
    } cases[] = {
        {5, 0, 0, {kSlot, kSlot + 1, kSlot + 2, kSlot + 3, kSlot + 4, kOther}},
        {6, 0, 0, {kSlot, kSlot + 1, kSlot + 2, kSlot + 3, kSlot + 4, kNext}},
        {6, 1, 0, {kSlot + 5, kOther, kNext}},
        {6, 0, 1, {kSlot, kSlot + 1, kSlot + 2, kSlot + 3, kSlot + 4, kSlot + 5}},  // editing: the slots, one page
        {7, 0, 1, {kSlot, kSlot + 1, kSlot + 2, kSlot + 3, kSlot + 4, kNext}},
        {0, 0, 0, {kOther}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iSlots << " slots, page " << c.iPage << ", edit " << c.iEdit);
        ui.SetSlots(c.iSlots);
        EXPECT_EQ(CountFrequentDestinations(ui.iUi.Settings()), c.iSlots);
        EXPECT_EQ(PickerCommands(ui.iUi.Settings(), c.iPage, c.iEdit), c.iCommands);
    }
    EXPECT_EQ(NextPickerPage(0, 6), 1);
    EXPECT_EQ(NextPickerPage(1, 6), 0);
    EXPECT_EQ(NextPickerPage(0, 5), 0);
    // The real picker screen shows them and turns its page.
    ui.SetSlots(6);
    TParamsFrequentPicker picker;
    ui.iUi.Open(CFrequentDestinationsGadget::KGadgetNumber, &picker, 96);
    auto& screen = ui.iUi.Screen<CFrequentDestinationsGadget>(CFrequentDestinationsGadget::KGadgetNumber);
    ASSERT_EQ(ui.iUi.Current(), CFrequentDestinationsGadget::KGadgetNumber);
    EXPECT_EQ(screen.ItemCount(), 6);
    EXPECT_EQ(screen.Item(5).iCommand, kNext);
    ui.iUi.Picture("frequent-destinations-picker");
    screen.OnItemActivated(kNext);
    EXPECT_EQ(picker.iPage, 1);
    EXPECT_EQ(screen.Item(0).iCommand, kSlot + 5);
    screen.OnItemActivated(kSlot + 5);
    EXPECT_EQ(picker.iChosen, 5);
    EXPECT_EQ(ui.iUi.Events(), "result 96");
}

TEST(FrequentDestinations, TheTenthTickIsRefusedAndTheTicksBecomeSlots) {
    TFrequentUi ui({KQuery});
    ASSERT_TRUE(ui.iUi.Started());
    ui.iRecord.Reset(0);
    ui.iRecord.iKind = KFrequentChooseCategories;
    ui.iUi.Open(CTask_FrequentDestinations::KGadgetNumber, &ui.iRecord, 97);
    ASSERT_EQ(ui.iUi.Current(), CDestinationIconBrowser::KGadgetNumber);
    auto& browser = ui.iUi.Screen<CDestinationIconBrowser>(CDestinationIconBrowser::KGadgetNumber);
    auto& task = ui.iUi.Screen<CTask_FrequentDestinations>(CTask_FrequentDestinations::KGadgetNumber);
    EXPECT_EQ(task.IconBrowser().iTicked[0], 1) << "without slots Home comes ticked";
    // Home and eight more: nine; the tenth is refused with the maximum.
    for (int32_t c = 1; c <= 8; ++c) EXPECT_EQ(browser.Toggle(c), 1) << c;
    EXPECT_EQ(task.IconBrowser().TickCount(), 9);
    ui.iUi.TakeFlash();
    EXPECT_EQ(browser.Toggle(9), 0);
    EXPECT_EQ(task.IconBrowser().iTicked[9], 0);
    EXPECT_NE(ui.iUi.TakeFlash().find("9"), std::string::npos);
    ui.iUi.Picture("frequent-destinations-categories");
    // Unticking one lets another in; Finished rebuilds the slots in category order.
    EXPECT_EQ(browser.Toggle(8), 1);
    EXPECT_EQ(browser.Toggle(9), 1);
    browser.OnDone();
    EXPECT_EQ(CountFrequentDestinations(ui.iUi.Settings()), 9);
    EXPECT_EQ(Utf8(ui.Slots().Name(0)), ui.iUi.Text("StrDestHome"));
    EXPECT_EQ(Utf8(ui.Slots().Name(8)), ui.iUi.Text("StrDestAirport"));
    EXPECT_EQ(ui.Slots().Id(8), 9);
    EXPECT_EQ(ui.iUi.Word(CTask_FrequentDestinations::KWordOn), 1);
    // Then the question whether to edit them: No ends.
    ASSERT_EQ(ui.iUi.Current(), KQuery);
    EXPECT_EQ(static_cast<TParamsQueryGadget*>(ui.iUi.LastOpened().iRecord)->iMessageText,
              StringNumberOfName("StrAskEditDestinations"));
    ui.iUi.Answer();
    EXPECT_EQ(ui.iUi.Events(), "result 97");
}

TEST(FrequentDestinations, APickedSlotGivesItsFavourite) {
    TFrequentUi ui;
    ASSERT_TRUE(ui.iUi.Started());
    ui.SetSlots(2);
    CFavourites& favourites = ui.iUi.Settings().iFavourites;
    TLocation place;
    place.SetPosition(TPoint(742300, 4373700), 0, nullptr);
    place.SetTitle(ui.Slots().Name(1));
    ASSERT_GE(favourites.Add(place, 1), 0);
    ui.iRecord.Reset(0);
    ui.iRecord.iKind = KFrequentPick;
    ui.iUi.Open(CTask_FrequentDestinations::KGadgetNumber, &ui.iRecord, 98);
    ASSERT_EQ(ui.iUi.Current(), CFrequentDestinationsGadget::KGadgetNumber);
    auto& screen = ui.iUi.Screen<CFrequentDestinationsGadget>(CFrequentDestinationsGadget::KGadgetNumber);
    EXPECT_EQ(screen.ItemState(CFrequentDestinationsGadget::KCommandSlot), CGenericIconMenuGadget::KStateAlternative)
        << "slot 0 has no place: greyed";
    EXPECT_EQ(screen.ItemState(CFrequentDestinationsGadget::KCommandSlot + 1), 0);
    screen.OnItemActivated(CFrequentDestinationsGadget::KCommandSlot + 1);
    EXPECT_EQ(ui.iRecord.iNoResult, 0);
    EXPECT_EQ(ui.iRecord.iLocation.iPoint, place.iPoint);
    EXPECT_EQ(ui.iRecord.iIds[1], 1);
    EXPECT_EQ(ui.iUi.Events(), "result 98");
    // A slot without a place: asked whether to pick one now; No shows the picker again.
    ui.iUi.Open(CTask_FrequentDestinations::KGadgetNumber, &ui.iRecord, 98);
    ui.iUi.Screen<CFrequentDestinationsGadget>(CFrequentDestinationsGadget::KGadgetNumber)
        .OnItemActivated(CFrequentDestinationsGadget::KCommandSlot);
    ASSERT_EQ(ui.iUi.Current(), KQuery);
    EXPECT_EQ(static_cast<TParamsQueryGadget*>(ui.iUi.LastOpened().iRecord)->iMessageText,
              StringNumberOfName("StrAskNoAddressForIconPickNow"));
    ui.iUi.Answer();
    EXPECT_EQ(ui.iUi.Current(), CFrequentDestinationsGadget::KGadgetNumber);
}

}  // namespace

}  // namespace frequent_destinations_test
