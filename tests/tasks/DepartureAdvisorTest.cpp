// The departure advisor: the minutes of the day as shown, the alarm rules
// (the first alarm at ten minutes, the snooze, the departure-now alarm once
// until the time rises again, the change of twenty minutes), and the
// screen on the started navigator with an injected clock: the arrival
// question and its time setter, the switch-off offer after the 3rd, 10th
// and 25th refusal, and the advice with its alarm and change message.
#include <gtest/gtest.h>

#include "tasks/DepartureAdvisor.h"
#include "tests/tasks/TaskHarness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace departure_advisor_test {

using namespace tasktest;

namespace {

constexpr int32_t KQuery = 24, KClock = 45;

TEST(DepartureAdvisor, MinutesOfTheDayAsShown) {
    struct TCase {
        int32_t iRaw, iShown;
    } cases[] = {{1400, -40}, {-800, 640}, {1080, 1080}, {1081, -359}, {-720, -720}, {-721, 719},
                 {2885, 5},   {-1445, -5}, {0, 0},       {1440, 0},    {-1440, 0}};
    for (const TCase& c : cases) EXPECT_EQ(NormaliseDayMinutes(c.iRaw), c.iShown) << c.iRaw;
}

TEST(DepartureAdvisor, AlarmAtTenSnoozeFiveNowOnceUntilAboveNine) {
    TDepartureAlarm alarm;
    alarm.Reset();
    int32_t changed = 0;
    using A = TDepartureAlarm;
    struct TStep {
        int32_t iMinutes;
        A::EAlarm iAlarm;
        bool iSnooze;  // the driver snoozes after this update
    } steps[] = {
        {30, A::ENoAlarm, false}, {12, A::ENoAlarm, false}, {11, A::ENoAlarm, false},
        {10, A::EMinutesAlarm, true},  // snoozed: five minutes later
        {9, A::ENoAlarm, false},  {6, A::ENoAlarm, false},  {5, A::EMinutesAlarm, false},
        {4, A::ENoAlarm, false},  {1, A::ENowAlarm, false}, {0, A::ENoAlarm, false},
        {-3, A::ENoAlarm, false}, {9, A::ENoAlarm, false},  {1, A::ENoAlarm, false},  // not above 9 yet
        {10, A::ENoAlarm, false}, {1, A::ENowAlarm, false},  // above 9: given again
        {15, A::ENoAlarm, false}, {10, A::EMinutesAlarm, false},  // re-armed at 15
    };
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.iMinutes);
        EXPECT_EQ(alarm.Update(s.iMinutes, changed), s.iAlarm);
        if (s.iSnooze) {
            EXPECT_EQ(alarm.iSnoozeOffered, 1);
            alarm.Snooze();
            EXPECT_EQ(alarm.iThreshold, 5);
        }
    }
    // The departure-now alarm offers no snooze.
    alarm.Reset();
    EXPECT_EQ(alarm.Update(1, changed), A::ENowAlarm);
    EXPECT_EQ(alarm.iSnoozeOffered, 0);
    // A move of twenty minutes or more between two updates is a change.
    alarm.Reset();
    struct TMove {
        int32_t iMinutes, iChanged;
    } moves[] = {{40, 0}, {59, 0}, {39, 1}, {60, 1}, {45, 0}};
    for (const TMove& m : moves) {
        alarm.Update(m.iMinutes, changed);
        EXPECT_EQ(changed, m.iChanged) << m.iMinutes;
    }
}

// The advisor on a clock the test sets (seconds of the day, state 5).
struct TAdvisorUi {
    TAdvisorUi() : iUi(Options()) {
        if (!iUi.Started()) return;
        iRecord.ClearFlags();
        iRecord.iDestination.SetPosition(TPoint(742900, 4373900), 0, nullptr);
        iRecord.iDestination.SetTitle(Tptr("Casino"));
    }
    static THarnessOptions Options() {
        THarnessOptions o;
        o.iStandIns = {KQuery, KClock};
        o.iFeatures = {{62, 1}};
        return o;
    }
    CDepartureAdvisorGadget& Advisor() {
        auto& a = iUi.Screen<CDepartureAdvisorGadget>(CDepartureAdvisorGadget::KGadgetNumber);
        a.SetClock([this](int32_t& aSeconds) {
            aSeconds = iNow;
            return iClockState;
        });
        return a;
    }
    void Open() {
        iUi.Open(CDepartureAdvisorGadget::KGadgetNumber, &iRecord, 93);
    }
    void AnswerQuery(bool aYes) {
        ASSERT_EQ(iUi.Current(), KQuery);
        iUi.Answer([aYes](void* r) { static_cast<TParamsQueryGadget*>(r)->iAnswerAffirmative = aYes; });
    }
    THarness iUi;
    TParamsDepartureAdvisor iRecord;
    int32_t iNow = 36600;  // 10:10
    int32_t iClockState = 5;
};

TEST(DepartureAdvisor, TheArrivalQuestionTheTimeAndTheSwitchOffOffer) {
    TAdvisorUi ui;
    ASSERT_TRUE(ui.iUi.Started());
    // Made at start-up, living for the whole run.
    ASSERT_NE(ui.iUi.Controller().GetGadget(CDepartureAdvisorGadget::KGadgetNumber), nullptr);
    ui.Advisor();
    // Asked only for the arrival time (the route planning): 10:10 and no fix
    // give 10:25 at the earliest, offered as 11:00.
    ui.iRecord.iArrivalTimeOnly = 1;
    ui.Open();
    ASSERT_EQ(ui.iUi.Current(), KQuery);
    EXPECT_EQ(ui.Advisor().Query().iMessageText, CDepartureAdvisorGadget::KTextAskArrive);
    ui.AnswerQuery(true);
    ASSERT_EQ(ui.iUi.Current(), KClock);
    const auto* setter = static_cast<TParamsClockSetter*>(ui.iUi.LastOpened().iRecord);
    EXPECT_EQ(setter->iValue, 11 * 3600);
    EXPECT_EQ(setter->iMessageText, CDepartureAdvisorGadget::KTextAskArrivalTime);
    EXPECT_EQ(setter->iMinuteStep, 1);
    EXPECT_EQ(setter->iLiveClock, 0);
    ui.iUi.Answer([](void* r) { static_cast<TParamsClockSetter*>(r)->iValue = 41400; });
    EXPECT_EQ(ui.iRecord.iArrivalTimeSet, 1);
    EXPECT_EQ(ui.iRecord.iArrivalTime, 41400);
    EXPECT_EQ(ui.iUi.Events(), "result 93");

    // Refused: the offer to switch the question off comes at the 3rd, 10th
    // and 25th refusal, each once.
    ui.iUi.Word(870) = 0;
    ui.iUi.Word(871) = 0;
    std::vector<int32_t> offers;
    for (int32_t n = 1; n <= 40; ++n) {
        ui.Open();
        ui.AnswerQuery(false);
        EXPECT_EQ(ui.iRecord.iArrivalTimeSet, 0);
        if (ui.iUi.Current() == KQuery) {
            EXPECT_EQ(ui.Advisor().Query().iMessageText, CDepartureAdvisorGadget::KTextOfferOff);
            offers.push_back(n);
            ui.AnswerQuery(true);  // keep asking
        }
        ASSERT_EQ(ui.iUi.Current(), COpener::KNumber);
    }
    EXPECT_EQ(offers, (std::vector<int32_t>{3, 13, 38}));
    EXPECT_EQ(ui.iUi.Word(871), 7);
}

TEST(DepartureAdvisor, AdviceAlarmsAndTheChangeMessage) {
    TAdvisorUi ui;
    ASSERT_TRUE(ui.iUi.Started());
    ASSERT_NE(ui.iUi.Controller().GetGadget(CDepartureAdvisorGadget::KGadgetNumber), nullptr);
    CDepartureAdvisorGadget& advisor = ui.Advisor();
    ui.iUi.Word(867) = 1;
    ui.Open();
    ui.AnswerQuery(true);
    ASSERT_EQ(ui.iUi.Current(), KClock);
    // Arrive at 10:40: without a route the trip takes no time, so depart in 30 minutes.
    ui.iUi.Answer([](void* r) { static_cast<TParamsClockSetter*>(r)->iValue = 38400; });
    ASSERT_EQ(ui.iUi.Current(), CDepartureAdvisorGadget::KGadgetNumber);
    EXPECT_EQ(advisor.Mode(), CDepartureAdvisorGadget::KModeAdvice);
    EXPECT_EQ(advisor.IsAdvising(), 1);
    EXPECT_EQ(advisor.Alarm().iMinutes, 30);
    EXPECT_EQ(advisor.DepartureSecondsOfDay(), 38400);
    EXPECT_EQ(advisor.Alarm().iAlarmRunning, 0);
    ui.iUi.TakeFlash();
    // Minute by minute to ten minutes before: the first alarm, with its text and snooze.
    for (int32_t minute = 1; minute <= 20; ++minute) {
        ui.iNow += 60;
        advisor.UpdateAdvice();
        if (minute < 20) EXPECT_EQ(advisor.Alarm().iAlarmRunning, 0) << minute;
    }
    EXPECT_EQ(advisor.ChangeFlashes(), 0);
    EXPECT_EQ(advisor.Alarm().iMinutes, 10);
    EXPECT_EQ(advisor.Alarm().iAlarmRunning, 1);
    EXPECT_EQ(advisor.Alarm().iSnoozeOffered, 1);
    EXPECT_EQ(advisor.Highlighted(), 1);
    EXPECT_EQ(advisor.FirstDisplaySeconds(), 5);
    EXPECT_EQ(advisor.RepeatSeconds(), 55);
    Tbuf<64> text(advisor.AlarmText());
    EXPECT_NE(std::string(text.PtrZ()).find("10"), std::string::npos) << text.PtrZ();
    // The alarm's text is shown over the advice, not under its body.
    ui.iUi.Frames(1);
    EXPECT_EQ(uitest::FlashPixelsDrawnOver(advisor, *ui.iUi.Environment().Screen()), 0);
    EXPECT_EQ(ui.iUi.TakeFlash(), std::string(text.PtrZ()));
    // Traffic moves the arrival by 25 minutes: the change is told.
    ui.iRecord.iArrivalTime += 25 * 60;
    advisor.UpdateAdvice();
    EXPECT_EQ(advisor.Alarm().iMinutes, 35);
    EXPECT_EQ(advisor.ChangeFlashes(), 1);
    EXPECT_EQ(ui.iUi.TakeFlash(), ui.iUi.Text("StrDepartureTimeHasChanged"));
    EXPECT_EQ(advisor.Alarm().iAlarmRunning, 0) << "fifteen minutes or more stop the alarm";
    // No trustworthy clock: no minutes at all.
    ui.iClockState = 3;
    EXPECT_EQ(advisor.MinutesToDeparture(ui.iRecord.iArrivalTime), 0);
    ui.iClockState = 5;
    EXPECT_EQ(advisor.MinutesToDeparture(86401), 0);
    ui.iUi.Picture("departure-advisor");
    // Finished: the advice ends, the arrival counts as set.
    ui.iUi.Key(KKeyBack);
    EXPECT_EQ(ui.iRecord.iArrivalTimeSet, 1);
    EXPECT_EQ(ui.iUi.Current(), COpener::KNumber);
    advisor.StopAdvising(1);
    EXPECT_EQ(advisor.IsAdvising(), 0);
}

}  // namespace

}  // namespace departure_advisor_test
