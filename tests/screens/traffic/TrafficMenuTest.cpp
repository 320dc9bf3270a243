// The traffic menu on the navigator with traffic on Monaco: its item lists
// by feature, receiver and voice state (the table, and the pages the real
// menu shows), switching traffic off and on, tuning the receiver to 101.7,
// the status title with incidents on a route, and the route's traffic.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "app/voices/VoiceManager.h"
#include "device/HardwareMonitor.h"
#include "device/language/StringNames.h"
#include "screens/mainmenu/MainMenuRecords.h"
#include "screens/traffic/TrafficMenu.h"
#include "screens/traffic/TrafficScreensInstall.h"
#include "traffic/receiver/RdsTmcTuner.h"
#include "tests/screens/traffic/TrafficScreensTestSupport.h"
#include "traffic/store/TrafficManager.h"
#include "ui/generic/InputScreen.h"

using traffictest::TmcEvent;

namespace {

std::vector<int32_t> Items(int32_t aList) {
    const int32_t* items = nullptr;
    const int32_t n = TrafficMenuListItems(aList, items);
    return std::vector<int32_t>(items, items + n);
}

desttest::TOptions Options() {
    desttest::TOptions options;
    // The first-use tutorial has been seen.
    options.iWords = {{12, 1}, {72, 1}};
    return options;
}

class TrafficMenu : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(iTraffic.Ready()) << iTraffic.Error();
        ASSERT_NE(iTraffic.Manager().GetTuner(), nullptr);
    }
    CRDSTMCTuner& Tuner() { return *iTraffic.Manager().GetTuner(); }
    desttest::TDestinationUi& Ui() { return iTraffic.Ui(); }
    CTrafficMenuGadget* Menu() { return Ui().Screen<CTrafficMenuGadget>(CTrafficMenuGadget::KGadgetNumber); }
    void Open(int32_t aCommand = -1) {
        iRecord.Reset(0, aCommand);
        iRecord.iMenu.iWord11 = 1;  // keep the page: no start tutorial
        Ui().Open(CTrafficMenuGadget::KGadgetNumber, &iRecord, 20201);
    }
    std::vector<int32_t> Page() {
        int32_t commands[6];
        const int32_t n = Menu()->PageCommands(commands, 6);
        return std::vector<int32_t>(commands, commands + n);
    }
    void Receiver(int32_t aAttached) {
        // Attached and held open by the receiver link.
        CAttachedConnection& usb = iTraffic.Environment().GetHardwareMonitor()->Connection(CAttachedConnection::ETmcUsb);
        usb.iAttached = aAttached;
        usb.iOpenCount = aAttached;
    }
    int32_t Word(int32_t aWord) { return (*iTraffic.Environment().GetSettings())[aWord]; }
    void SetWord(int32_t aWord, int32_t aValue) { (*iTraffic.Environment().GetSettings())[aWord] = aValue; }
    std::string Text(const char* aName) {
        const char* text = Menu() ? Menu()->GetText(StringNumberOfName(aName)) : nullptr;
        return text ? text : "";
    }

    traffictest::TTrafficUi iTraffic{Options()};
    TParamsTrafficMenu iRecord;
};

TEST(TrafficMenuLists, TheSixListsAndTheirChoice) {
    EXPECT_EQ(Items(ETrafficListA), (std::vector<int32_t>{6000005, 6000011, 6000003, 6000007, 6000006, 6000004}));
    EXPECT_EQ(Items(ETrafficListB), (std::vector<int32_t>{6000001, 6000007, 6000002, 6000012, 6000006, 34, 6000005,
                                                          6000011, 6000002, 6000003, 6000004, 35}));
    EXPECT_EQ(Items(ETrafficListC), (std::vector<int32_t>{6000001, 6000007, 6000002, 6000012, 6000006, 34, 6000005,
                                                          6000011, 6000002, 6000003, 6000006, 35}));
    EXPECT_EQ(Items(ETrafficListD), (std::vector<int32_t>{6000005, 6000011, 6000003, 6000007, 6000006, 6000009}));
    EXPECT_EQ(Items(ETrafficListE),
              (std::vector<int32_t>{6000005, 6000011, 6000003, 6000004, 6000009, 34, 6000006, 6000007, 6000012, 35}));
    EXPECT_EQ(Items(ETrafficListF), (std::vector<int32_t>{6000005, 6000011, 6000003, 6000007, 6000006}));
    // (high detail, speakable, receiver, word 834, feature 121) -> list
    struct TCase { int32_t iHigh, iSpeak, iReceiver, iWord, iF121, iList; };
    for (const TCase& c : {TCase{1, 1, 1, 1, 1, ETrafficListA}, TCase{1, 0, 1, 1, 1, ETrafficListF},
                           TCase{0, 1, 1, 1, 1, ETrafficListD}, TCase{0, 1, 1, 1, 0, ETrafficListE},
                           TCase{0, 1, 1, 0, 1, ETrafficListA}, TCase{0, 0, 1, 0, 1, ETrafficListF},
                           TCase{0, 1, 0, 1, 1, ETrafficListB}, TCase{0, 0, 0, 1, 1, ETrafficListC}})
        EXPECT_EQ(ChooseTrafficMenuList(c.iHigh, c.iSpeak, c.iReceiver, c.iWord, c.iF121), c.iList)
            << c.iHigh << c.iSpeak << c.iReceiver << c.iWord << c.iF121;
    // The table's row: texts and icons by feature 21.
    TTrafficMenuItem item;
    ASSERT_EQ(GetTrafficMenuItem(6000001, 1, item), 1);
    EXPECT_EQ(item.iIcon, CAnyGadget::MakeImageId(480, 1));
    EXPECT_EQ(item.iSecondIcon, CAnyGadget::MakeImageId(480, 0));
    EXPECT_EQ(item.iText, StringNumberOfName("StrEnableTraffic"));
    EXPECT_EQ(item.iSecondText, StringNumberOfName("StrDisableTraffic"));
    ASSERT_EQ(GetTrafficMenuItem(6000011, 0, item), 1);
    EXPECT_EQ(item.iIcon, CAnyGadget::MakeImageId(481, 2));
    EXPECT_EQ(item.iSecondIcon, -1);
    EXPECT_EQ(GetTrafficMenuItem(6000013, 0, item), 0);
    EXPECT_TRUE(IsTrafficMenuCommand(6000012));
    EXPECT_FALSE(IsTrafficMenuCommand(6000013));
}

TEST_F(TrafficMenu, TheListsOnTheRealMenuByReceiverAndVoice) {
    // The demo device speaks traffic by its model's features: off here.
    iTraffic.Environment().Features().SetFeature(37, 0);
    Open();
    ASSERT_EQ(Ui().Current(), CTrafficMenuGadget::KGadgetNumber);
    // No receiver, no spoken traffic: C, first page, then the second.
    EXPECT_EQ(Menu()->List(), ETrafficListC);
    EXPECT_EQ(Page(), (std::vector<int32_t>{6000001, 6000007, 6000002, 6000012, 6000006, 34}));
    Menu()->OnHotspotCommand(5, 34);
    EXPECT_EQ(Page(), (std::vector<int32_t>{6000005, 6000011, 6000002, 6000003, 6000006, 35}));
    Ui().Frames(3);
    Ui().Picture("traffic_menu_c2");
    Menu()->Close();
    // Spoken traffic (feature 37): B.
    iTraffic.Environment().Features().SetFeature(37, 1);
    Open();
    EXPECT_EQ(Menu()->List(), ETrafficListB);
    Menu()->Close();
    // A receiver attached and word 834 set: E, D with feature 121.
    Receiver(1);
    SetWord(834, 1);
    Open();
    EXPECT_EQ(Menu()->List(), ETrafficListE);
    Menu()->Close();
    iTraffic.Environment().Features().SetFeature(121, 1);
    Open();
    EXPECT_EQ(Menu()->List(), ETrafficListD);
    EXPECT_EQ(Page(), (std::vector<int32_t>{6000005, 6000011, 6000003, 6000007, 6000006, 6000009}));
    Ui().Frames(3);
    Ui().Picture("traffic_menu_d");
    Menu()->Close();
    // Word 834 clear: A while traffic can be spoken.
    SetWord(834, 0);
    Open();
    EXPECT_EQ(Menu()->List(), ETrafficListA);
    // With a receiver the update item is not available; without a route
    // neither is the route information.
    EXPECT_EQ(Menu()->ItemState(KTrafficUpdate), 2);
    EXPECT_EQ(Menu()->ItemState(KTrafficRouteInfo), 2);
    EXPECT_EQ(Menu()->ItemState(KTrafficPrefs), 0);
    Menu()->Close();
    // High-detail traffic without spoken traffic: F.
    iTraffic.Environment().Features().SetFeature(37, 0);
    iTraffic.Environment().Features().SetFeature(21, 1);
    Open();
    EXPECT_EQ(Menu()->List(), ETrafficListF);
}

TEST_F(TrafficMenu, EnteringTheFrequencyTunesAndStoresIt) {
    Receiver(1);
    // The receiver searches for a station: the frequency can be entered.
    ASSERT_EQ(Tuner().TuningState(), ETuningSearching);
    Open();
    ASSERT_NE(Menu(), nullptr);
    Menu()->Dispatch(KTrafficTuneStation);
    Ui().Settle();
    ASSERT_EQ(Ui().Current(), CGenericInputGadget::KNumber);
    auto* entry = Ui().Screen<CGenericInputGadget>(CGenericInputGadget::KNumber);
    ASSERT_NE(entry, nullptr);
    entry->InputText().SetLength(0);
    Ui().Type("101.7");
    ASSERT_EQ(entry->Accept(0), 1);
    Ui().Frames(2);
    EXPECT_EQ(Tuner().RequestedFrequency(), 10170);
    EXPECT_EQ(Word(825), 10170);
    EXPECT_EQ(iTraffic.World().SettingsWord(825), 10170) << "the manager's own store of it";
    EXPECT_NE(Ui().Current(), CTrafficMenuGadget::KGadgetNumber) << "the menu closes";
    EXPECT_EQ(Ui().FlashText(), "Tuning to 101.70 MHz");
    // Tuned to a station: finding one asks the receiver for the next.
    Tuner().OnFrequencyMessage(10170, "RADIO");
    ASSERT_EQ(Tuner().IsTuned(), 1);
    Open();
    Menu()->Dispatch(KTrafficFindStation);
    EXPECT_EQ(Tuner().RequestedFrequency(), -1);
    EXPECT_EQ(Tuner().TuningState(), ETuningSearching);
    EXPECT_EQ(Ui().FlashText(), Text("StrRDSTMCTuneNext"));
    EXPECT_NE(Ui().Current(), CTrafficMenuGadget::KGadgetNumber);
}

TEST_F(TrafficMenu, TrafficOffStopsTheManagerAndClosesTheMenuOnStartsAndAsks) {
    ASSERT_EQ(iTraffic.Manager().IsStarted(), 1);
    Open();
    ASSERT_EQ(Menu()->ItemState(KTrafficEnable), 1) << "word 72 set: the second state";
    Menu()->Dispatch(KTrafficEnable);
    EXPECT_EQ(Word(72), 0);
    EXPECT_EQ(iTraffic.Manager().IsStarted(), 0);
    EXPECT_NE(Ui().Current(), CTrafficMenuGadget::KGadgetNumber);
    EXPECT_EQ(Ui().FlashText(), Text("StrTrafficDisabled"));
    // On again: started and asked for an update, the menu closes.
    Open();
    EXPECT_EQ(Menu()->ItemState(KTrafficEnable), 0);
    EXPECT_EQ(Menu()->StatusTitle().Length() > 0, true);
    Menu()->Dispatch(KTrafficEnable);
    EXPECT_EQ(Word(72), 1);
    EXPECT_EQ(iTraffic.Manager().IsStarted(), 1);
    EXPECT_NE(Ui().Current(), CTrafficMenuGadget::KGadgetNumber);
}

TEST_F(TrafficMenu, OnTheSecondPageAChangedConnectionReturnsToTheFirst) {
    iTraffic.Environment().Features().SetFeature(37, 0);
    Open();
    ASSERT_EQ(Menu()->List(), ETrafficListC);
    Menu()->OnHotspotCommand(5, CTrafficMenuGadget::KPageSecond);
    Ui().Frames(2);
    ASSERT_EQ(Menu()->CurrentPage(), CTrafficMenuGadget::KPageSecond);
    iTraffic.Manager().OnConnectionLost(iTraffic.Manager().ConnectionInUse());
    Ui().Frames(2);
    EXPECT_EQ(Menu()->CurrentPage(), CTrafficMenuGadget::KPageFirst);
    EXPECT_EQ(Page(), (std::vector<int32_t>{6000001, 6000007, 6000002, 6000012, 6000006, 34}));
}

TEST_F(TrafficMenu, WithoutParametersTheMenuCloses) {
    Ui().Open(CTrafficMenuGadget::KGadgetNumber, nullptr, 20201);
    EXPECT_NE(Ui().Current(), CTrafficMenuGadget::KGadgetNumber);
}

}  // namespace
