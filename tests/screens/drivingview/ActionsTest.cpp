// The driving view's actions through the real gadget controller: each
// action code opens its screen with its record and result code (the real
// main menu and question screens, and stand-ins registered with the
// controller for the screens this build does not have), questions carry
// their texts, the results of the screens continue the dialogues, and the
// shortcut items do what their menu item does. Without the stand-ins the
// factory refuses those screens and the view stays.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "poi/corrections/MapCorrections.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tracking/GpsTracker.h"
#include "ui/framework/GadgetController.h"

using namespace drivetest;

namespace {

std::map<int32_t, TOpened>& gOpened = OpenedScreens();

constexpr int32_t KQuery = 24;
constexpr int32_t KMenu = 29;

class DrivingViewActions : public testing::Test {
protected:
    // aMenuStandIn: a stand-in for the main menu too, which keeps the record
    // as the view wrote it (the real menu acts on its selection at once).
    void Start(bool aStandIns = true, TRunOptions aOptions = TRunOptions(), bool aMenuStandIn = false) {
        gOpened.clear();
        AddMainMenuScreenClasses();
        iRun = std::make_unique<TDrivingView>(aOptions);
        ASSERT_TRUE(iRun->Started());
        if (aStandIns) {
            // The route status screen, and its panel form on a device with
            // the panel layout (gadget 2).
            RegisterStandIns(Controller(), {1, 10, 26, 95, 178, 219, 231, 317});
            RegisterStandIn(Controller(), 2, 1);
            if (aMenuStandIn) RegisterStandIns(Controller(), {KMenu});
        }
        iRun->Frames(2);
    }
    CGadgetController& Controller() { return iRun->Ui().Controller(); }
    CMovingMapGadget& View() { return iRun->View(); }
    int32_t Current() { return iRun->Current(); }
    // The result code the screen on top was opened with (0 when the view is on top).
    int32_t TopCode() { return iRun->TopCode(); }
    // Closes whatever the view opened, back to the view.
    void Back() {
        iRun->BackToView();
        ASSERT_EQ(Current(), CMovingMapGadget::KGadgetNumber);
    }
    CGenericQueryGadget& Query() { return *static_cast<CGenericQueryGadget*>(Controller().GetGadget(KQuery)); }
    // A text as plain bytes (two-byte texts narrowed).
    static std::string Narrow(const Tdes& aText) {
        Tbuf<512> copy(aText);
        copy.ToNarrow();
        return copy.PtrZ();
    }
    std::string Flash() { return Narrow(iRun->Environment().FlashMessage().iText); }
    std::string Text(int32_t aId) { return View().GetText(aId); }
    std::unique_ptr<TDrivingView> iRun;
};

TEST_F(DrivingViewActions, EachActionOpensItsScreenWithItsRecordAndCode) {
    Start(true, TRunOptions(), true);
    CMovingMapGadget& view = View();
    struct TCase {
        int32_t iAction;
        int32_t iScreen;
        int32_t iCode;
        int32_t iPage;       // the menu record's page, -1 not a menu record
        int32_t iSelection;  // its selection
    };
    const TCase cases[] = {
        {19663, 95, 19663, 32, 0},        {329000, KMenu, 329000, 10, -1}, {329003, KMenu, 329003, 20, -1},
        {329007, 95, 329007, 33, -1},     {329013, KMenu, 329013, 10, 0},  {329015, KMenu, 329015, 10, 2},
        {329018, KMenu, 329018, 10, 5},   {329004, 317, 329004, -1, 0},    {350200, 219, KResultRelayout, -1, 0},
        {350400, 231, KResultRelayout, -1, 0}, {700006, 1, 700006, -1, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iAction);
        gOpened.clear();
        view.ExecuteAction(c.iAction);
        EXPECT_EQ(view.RedrawCountdown(), 3) << "every action restarts the map pass";
        iRun->Frames(2);
        EXPECT_EQ(Controller().StackEntry(Controller().StackDepth() - 1).iOpenedGadget,
                  c.iScreen == 1 && iRun->Environment().Features().IsEnabled(212) ? 2 : c.iScreen);
        EXPECT_EQ(TopCode(), c.iCode);
        if (c.iPage >= 0) {
            EXPECT_EQ(view.MenuParams().iPage, c.iPage);
            EXPECT_EQ(view.MenuParams().iPendingSelection, c.iSelection);
            EXPECT_EQ(gOpened[c.iScreen].iParams, &view.MenuParams());
        }
        Back();
    }
    // The records of the screens that are not menus.
    gOpened.clear();
    view.ExecuteAction(329004);
    iRun->Frames(1);
    EXPECT_EQ(gOpened[317].iParams, &view.TrafficMenuParams());
    EXPECT_EQ(view.TrafficMenuParams().iMenu.iWord5, 1) << "the traffic menu's flag word";
    EXPECT_EQ(view.TrafficMenuParams().iCommand, -1);
    Back();
    view.ExecuteAction(700006);
    iRun->Frames(1);
    ASSERT_NE(view.StatusParams(), nullptr);
    EXPECT_EQ(gOpened[1].iParams, view.StatusParams());
    EXPECT_EQ(view.StatusParams()->iKind, 0) << "no planning runs: the route summary";
    EXPECT_EQ(view.StatusParams()->iComparisonId, -1) << "the record was reset";
    Back();
    view.ExecuteAction(350200);
    iRun->Frames(1);
    EXPECT_EQ(gOpened[219].iParams, &view.WhereAmIParams());
    EXPECT_EQ(view.WhereAmIParams().iKind, TParamsWhereAmI::KPlain);
    Back();
    // An unknown code does nothing.
    const int32_t depth = Controller().StackDepth();
    EXPECT_EQ(view.ExecuteAction(329099 + 1), 0);
    iRun->Frames(1);
    EXPECT_EQ(Controller().StackDepth(), depth);
}

TEST_F(DrivingViewActions, ScreensNotBuiltAreRefusedByTheFactory) {
    Start(false);
    for (int32_t action : {19663, 329007, 329004, 350200, 350400, 700006}) {
        SCOPED_TRACE(action);
        testing::internal::CaptureStderr();
        View().ExecuteAction(action);
        iRun->Frames(1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("request for gadget with id"), std::string::npos) << err;
        EXPECT_EQ(Current(), CMovingMapGadget::KGadgetNumber) << "the view stays";
    }
}

TEST_F(DrivingViewActions, QuestionsCarryTheirTextsAndTheAnswersContinue) {
    Start();
    CMovingMapGadget& view = View();
    struct TCase {
        int32_t iAction;
        int32_t iMessage, iHeading;
        const char* iText1;  // a literal text the question carries, or null
    };
    iRun->Environment().Features().SetFeature(263, 0);  // not only danger zones
    const TCase cases[] = {
        {330000, 2129, -1, nullptr},
        {329011, 4618, 3574, nullptr},
        {329009, 2680, 2678, nullptr},
        {329008, -1, -1, "StrQueryCamSpeedCamGone"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iAction);
        view.ExecuteAction(c.iAction);
        iRun->Frames(2);
        ASSERT_EQ(Current(), KQuery);
        EXPECT_EQ(TopCode(), c.iAction);
        TParamsQueryGadget& q = view.Query2();
        EXPECT_EQ(q.iMessageText, c.iMessage);
        EXPECT_EQ(q.iHeadingText, c.iHeading);
        if (c.iText1) {
            ASSERT_NE(q.iText[0], nullptr);
            EXPECT_EQ(std::string(q.iText[0]), Text(3226));
        }
        if (c.iAction == 329009) {
            EXPECT_EQ(q.iAffirmativeText, 2682);
            EXPECT_EQ(q.iNegativeText, 2683);
            EXPECT_EQ(view.ReportingKnownCamera(), 1);
        }
        if (c.iAction == 329011) EXPECT_EQ(q.iAffirmativeText, 3);
        Query().AnswerAffirmative();
        iRun->Frames(2);
        EXPECT_EQ(Current(), CMovingMapGadget::KGadgetNumber);
    }
    // A known camera that is gone (329008, yes): the feedback style 2 and its timer.
    EXPECT_EQ(view.WarningValues().iStyle, CWarningPanelValues::KStyleConfirmed);
    EXPECT_TRUE(view.ReportFeedbackTimer().IsRunning());
    // "Is the camera still there?" answered no: a new camera is reported
    // (329010), which without a camera service has no position to report.
    view.ExecuteAction(329009);
    iRun->Frames(2);
    Query().AnswerNegative();
    iRun->Frames(2);
    EXPECT_EQ(Current(), CMovingMapGadget::KGadgetNumber);
    EXPECT_EQ(Flash(), Text(160));
}

TEST_F(DrivingViewActions, MapTouchOpensTheMenuAndAsksDuringADemonstration) {
    Start();
    CMovingMapGadget& view = View();
    // An ordinary touch: the real main menu on page 10 with code 329000, and back.
    view.ExecuteAction(329001);
    iRun->Frames(2);
    ASSERT_EQ(Current(), KMenu);
    EXPECT_EQ(TopCode(), 329000);
    iRun->Ui().Key(27);
    iRun->Frames(2);
    EXPECT_EQ(Current(), CMovingMapGadget::KGadgetNumber);
    // While a demonstration runs: first the question to stop it; yes ends
    // the warning and then opens the menu.
    iRun->Environment().TrackReplay().iActive = 1;
    view.WarningValues().iShown = 1;
    view.ExecuteAction(329001);
    iRun->Frames(2);
    ASSERT_EQ(Current(), KQuery);
    EXPECT_EQ(TopCode(), 350100);
    EXPECT_EQ(view.Query().iMessageText, 1354);
    EXPECT_EQ(view.Query().iHeadingText, 1353);
    iRun->Environment().TrackReplay().iActive = 0;
    Query().AnswerAffirmative();
    iRun->Frames(2);
    EXPECT_EQ(view.WarningValues().iShown, 0);
    EXPECT_EQ(Current(), KMenu);
    EXPECT_EQ(TopCode(), 329000);
}

TEST_F(DrivingViewActions, ChildResultsCloseTheSliderAndReturnTheProgressDelegate) {
    Start();
    CMovingMapGadget& view = View();
    view.ShowVolumeSlider();
    view.OnBuilderProgress(1, 10, 1, 1);
    ASSERT_TRUE(view.SliderShown());
    view.ExecuteAction(329000);
    iRun->Frames(2);
    Back();
    EXPECT_FALSE(view.SliderShown());
    EXPECT_TRUE(view.VoiceNoticeArmed());
    EXPECT_EQ(view.PlanningShown(), 0);
    EXPECT_EQ(iRun->Environment().GetPlanningHandler(), nullptr) << "no map, no planner: nothing to hand back";
}

TEST_F(DrivingViewActions, ShortcutItems) {
    Start(true, TRunOptions(), true);
    CMovingMapGadget& view = View();
    CGameSettings& settings = *iRun->Environment().GetSettings();
    struct TCase {
        int32_t iItem;
        int32_t iScreen;     // -1: nothing opens
        int32_t iPage, iSelection, iWord8, iWord9, iWord6;
    };
    const TCase cases[] = {
        {60, KMenu, 66, 0, 2, 2, 1},   {70, KMenu, 66, 1, 38, 3, 1},  {75, KMenu, 67, 4, 0, -1, 0},
        {80, KMenu, 66, 2, 0, -1, 0},  {110, KMenu, 67, 0, 0, -1, 1}, {260, KMenu, 66, 0, 2, -11, 1},
        {280, -1, 0, 0, 0, 0, 0},      {270, -1, 0, 0, 0, 0, 0},      {999, -1, 0, 0, 0, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iItem);
        iRun->Environment().ClearFlashMessage();
        view.ExecuteShortcut(c.iItem, -1);
        iRun->Frames(2);
        if (c.iScreen < 0) {
            // Outside China and Taiwan the regional items do nothing at all.
            EXPECT_EQ(Current(), CMovingMapGadget::KGadgetNumber);
            EXPECT_EQ(Flash(), "");
            continue;
        }
        EXPECT_EQ(Current(), c.iScreen);
        EXPECT_EQ(TopCode(), 350310);
        const TParamsMenuGadget& m = view.MenuParams();
        EXPECT_EQ(m.iPage, c.iPage);
        EXPECT_EQ(m.iPendingSelection, c.iSelection);
        EXPECT_EQ(m.iWord7, c.iWord8);
        EXPECT_EQ(m.iWord8, c.iWord9);
        EXPECT_EQ(m.iWord5, c.iWord6);
        Back();
    }
    // 10 and 50: not available.
    view.ExecuteShortcut(10, -1);
    EXPECT_EQ(Flash(), Text(1602));
    // 120 mutes and unmutes.
    const int32_t sound = settings[371];
    view.ExecuteShortcut(120, -1);
    EXPECT_NE(settings[371], sound);
    view.ExecuteShortcut(120, -1);
    EXPECT_EQ(settings[371], sound);
    // 130: the map browser in mode 4 with code 130.
    view.ExecuteShortcut(130, -1);
    iRun->Frames(2);
    EXPECT_EQ(Current(), 26);
    EXPECT_EQ(TopCode(), 130);
    EXPECT_EQ(view.MapBrowseParams().iMode, 4);
    Back();
    // 180: the break menu only with its setting.
    settings[38153] = 0;
    view.ExecuteShortcut(180, -1);
    iRun->Frames(1);
    EXPECT_EQ(Current(), CMovingMapGadget::KGadgetNumber);
    settings[38153] = 1;
    view.ExecuteShortcut(180, -1);
    iRun->Frames(1);
    EXPECT_EQ(Current(), 231);
    Back();
}

TEST_F(DrivingViewActions, QuickReportsOfTheCurrentPlace) {
    TRunOptions options;
    options.iMonaco = true;
    options.iNmea = MonacoDrive(TPoint(743350, 4374450), TPoint(743750, 4374750), 30);
    ASSERT_FALSE(options.iNmea.empty());
    Start(true, options);
    CMovingMapGadget& view = View();
    CGameSettings& settings = *iRun->Environment().GetSettings();
    CGpsTracker* tracker = iRun->Environment().GetGpsTracker();
    ASSERT_NE(tracker, nullptr);
    // Before the first fix: no place to report.
    view.ExecuteAction(329099);
    EXPECT_EQ(Flash(), Text(160));
    EXPECT_EQ(view.QuickReports().Count(), 0);
    for (int32_t k = 0; k < 400 && !(tracker->HasValidFix() && tracker->HasMatchedLocation()); ++k) iRun->Frames(1);
    ASSERT_TRUE(tracker->HasValidFix());
    // The first report explains itself once in a question with the place's name.
    settings[38938] = 1;
    CMapCorrections* store = iRun->Environment().MapCorrections();
    ASSERT_NE(store, nullptr);
    const int32_t marked = store->MarkedLocationCount();
    view.ExecuteAction(329099);
    iRun->Frames(2);
    EXPECT_EQ(view.QuickReports().Count(), 1);
    EXPECT_EQ(store->MarkedLocationCount(), marked + 1) << "the place marked for a later correction";
    EXPECT_EQ(settings[38938], 0);
    ASSERT_EQ(Current(), KQuery);
    EXPECT_EQ(view.Query2().iMessageText, 3359);
    // The place's street names the report (the location has no title).
    Tbuf<256> street(view.ReportLocation().iName);
    street.ToNarrow();
    const std::string name = street.PtrZ();
    EXPECT_EQ(name, "Avenue Princesse Grace");
    ASSERT_NE(view.Query2().iText[0], nullptr);
    EXPECT_EQ(Narrow(Tptr(view.Query2().iText[0])), name);
    Back();
    // Then a flash message with the name.
    view.ExecuteAction(329099);
    EXPECT_EQ(view.QuickReports().Count(), 2);
    EXPECT_EQ(Flash(), Text(3365) + "|" + name);
    // With 40 stored, the maximum-reached question and nothing stored.
    while (view.QuickReports().Count() < CQuickReportList::KMaxReports) view.QuickReports().Add(view.ReportLocation());
    view.ExecuteAction(329099);
    iRun->Frames(2);
    ASSERT_EQ(Current(), KQuery);
    EXPECT_EQ(view.Query2().iMessageText, 3367);
    EXPECT_EQ(view.Query2().iHeadingText, 3366);
    EXPECT_EQ(view.QuickReports().Count(), 40);
    Back();
    // Shortcut 30 reports while its setting is on.
    settings[38937] = 1;
    view.QuickReports().Clear();
    view.ExecuteShortcut(30, -1);
    EXPECT_EQ(view.QuickReports().Count(), 1);
    settings[38937] = 0;
    view.ExecuteShortcut(30, -1);
    EXPECT_EQ(view.QuickReports().Count(), 1);
}

}  // namespace
