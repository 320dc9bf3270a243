// The time-dependent correction task on the started navigator with its
// setters stood in for and answered by the test, on a clock the test sets:
// the until date offered on the last day of a month, the time windows (a
// first window ending at 22:30 offers no second one, at 22:00 it does, and
// the second starts an hour after the first ends), and the validity
// screens themselves: the days page of a short date range, the summary.
#include <gtest/gtest.h>

#include "device/language/StringNames.h"
#include "screens/preferences/Setters.h"
#include "screens/preferences/TemporaryCorrectionScreens.h"
#include "tasks/corrections/TimeDependantTask.h"
#include "tests/tasks/TaskHarness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace time_dependant_task_test {

using namespace tasktest;

namespace {

constexpr int32_t KQuery = 24, KClock = 45, KDate = 287;

TCalDateTime At(int32_t aYear, int32_t aMonth, int32_t aDay, int32_t aHour = 12) {
    TCalDateTime d;
    d.Set(aYear, aMonth - 1, aDay - 1, aHour, 0, 0);
    return d;
}

TCalDateTime gNow = At(2026, 6, 15);
class CTestTimeDependant : public CTask_MapTimeDependant {
public:
    using CTask_MapTimeDependant::CTask_MapTimeDependant;

protected:
    TCalDateTime Now() const override { return gNow; }
    int32_t TimeOfDay() const override { return int32_t(gNow.SecondsOfDay()); }
};
CGadget* NewTestTask(CGameEnvironment& aEnvironment) { return new CTestTimeDependant(&aEnvironment); }

struct TTimeUi {
    explicit TTimeUi(bool aStandInScreens = true) : iUi(Options(aStandInScreens)) {
        if (iUi.Started())
            iUi.Controller().RegisterGadgetClass(CTask_MapTimeDependant::KGadgetNumber, &NewTestTask,
                                                 "CTask_MapTimeDependant");
    }
    static THarnessOptions Options(bool aStandInScreens) {
        THarnessOptions o;
        o.iStandIns = {KQuery, KClock, KDate};
        if (aStandInScreens) {
            o.iStandIns.insert(CTemporaryCorrectionSelector::KGadgetNumber);
            o.iStandIns.insert(CTemporaryCorrectionTimeSelector::KGadgetNumber);
        }
        return o;
    }
    THarness iUi;
};

TEST(TimeDependantTask, TheUntilDateOnTheLastDayOfAMonth) {
    TTimeUi t;
    if (!t.iUi.Started()) GTEST_SKIP() << "no demo data";
    struct TCase {
        TCalDateTime iNow, iOffered;
    };
    for (const TCase& c : {TCase{At(2026, 6, 30), At(2026, 7, 31, 0)}, TCase{At(2026, 6, 15), At(2026, 6, 30, 0)},
                           TCase{At(2026, 1, 31), At(2026, 2, 28, 0)}}) {
        gNow = c.iNow;
        TParamsTimeDependant record;
        record.iMode = 1;
        t.iUi.Open(CTask_MapTimeDependant::KGadgetNumber, &record, 77);
        ASSERT_EQ(t.iUi.Current(), KDate);
        auto& setter = *static_cast<TParamsDateSetter*>(t.iUi.LastOpened().iRecord);
        EXPECT_EQ(setter.iValue.Seconds(), c.iOffered.Seconds());
        TCalDateTime tomorrow = c.iNow;
        tomorrow.AddDays(1);
        EXPECT_EQ(setter.iMinimum.Seconds(), tomorrow.Seconds()) << "the earliest date is tomorrow";
        EXPECT_EQ(setter.iEndOfMonth, 1);
        t.iUi.Answer([](void* r) { static_cast<TParamsDateSetter*>(r)->iCancelled = 0; });
        EXPECT_EQ(record.iEndDate.Seconds(), c.iOffered.Seconds());
        EXPECT_EQ(record.iResult, 0);
        EXPECT_EQ(t.iUi.Events(), "result 77");
    }
}

// Runs the validity with the time of day changed: a first window from
// 21:00 to aFirstEnd; a second one when offered and aSecond.
struct TWindowRun {
    int32_t iAsked = 0;
    int32_t iSecondMinimum = -1, iSecondEndValue = -1, iSecondEndMaximum = -1;
    TParamsTimeDependant iRecord;
};
TWindowRun RunWindows(TTimeUi& aUi, int32_t aFirstEnd, bool aSecond) {
    TWindowRun run;
    run.iRecord.iMode = 2;
    THarness& ui = aUi.iUi;
    gNow = At(2026, 6, 15, 20);
    ui.Open(CTask_MapTimeDependant::KGadgetNumber, &run.iRecord, 78);
    int32_t overview = 0;
    for (int32_t guard = 0; guard < 20 && ui.Current() != COpener::KNumber; ++guard) {
        const TOpened open = ui.LastOpened();
        if (open.iGadget == CTemporaryCorrectionTimeSelector::KGadgetNumber) {
            ui.Answer([&](void* r) {
                auto& v = *static_cast<TTemporaryCorrectionValidity*>(r);
                v.iBack = 0;
                v.iChangeTime = overview++ == 0 ? 1 : 0;  // the first time: change the time of day
            });
        } else if (open.iGadget == CTemporaryCorrectionSelector::KGadgetNumber) {
            ui.Answer([](void* r) {
                auto& c = *static_cast<TTemporaryCorrectionChoice*>(r);
                EXPECT_EQ(c.iKind, TTemporaryCorrectionChoice::KTimeOfDay);
                c.iChosen = 1;  // between a start and an end
                c.iBack = 0;
            });
        } else if (open.iGadget == KClock) {
            auto& clock = *static_cast<TParamsClockSetter*>(open.iRecord);
            const bool end = clock.iMessageText == StringNumberOfName("StrEndTimeOfSituation") ||
                             clock.iMessageText == StringNumberOfName("StrEndTimeOfSituation2");
            const bool second = clock.iMessageText == StringNumberOfName("StrStartTimeOfSituation2") ||
                                clock.iMessageText == StringNumberOfName("StrEndTimeOfSituation2");
            if (second && !end) run.iSecondMinimum = clock.iMinimum;
            if (second && end) {
                run.iSecondEndValue = clock.iValue;
                run.iSecondEndMaximum = clock.iMaximum;
            }
            ui.Answer([&](void* r) {
                auto& c = *static_cast<TParamsClockSetter*>(r);
                c.iCancelled = 0;
                if (!second) c.iValue = end ? aFirstEnd : 21 * 3600;
            });
        } else if (open.iGadget == KQuery) {
            ++run.iAsked;
            ui.Answer([&](void* r) { static_cast<TParamsQueryGadget*>(r)->iAnswerIndex = aSecond ? 1 : 0; });
        } else {
            ADD_FAILURE() << "gadget " << open.iGadget;
            break;
        }
    }
    return run;
}

TEST(TimeDependantTask, ASecondWindowOnlyAfterAFirstEndingByTenAtNight) {
    TTimeUi t;
    if (!t.iUi.Started()) GTEST_SKIP() << "no demo data";
    // Ending at 22:30: no second window offered.
    TWindowRun late = RunWindows(t, 22 * 3600 + 1800, true);
    EXPECT_EQ(late.iAsked, 0);
    EXPECT_EQ(late.iRecord.iWindows, 1);
    EXPECT_EQ(late.iRecord.iWindowStart[0].SecondsOfDay(), 21u * 3600);
    EXPECT_EQ(late.iRecord.iWindowEnd[0].SecondsOfDay(), 22u * 3600 + 1800);
    EXPECT_EQ(late.iRecord.iResult, 0);
    // Ending at 22:00: offered; declined, one window.
    TWindowRun declined = RunWindows(t, 22 * 3600, false);
    EXPECT_EQ(declined.iAsked, 1);
    EXPECT_EQ(declined.iRecord.iWindows, 1);
    // Taken: the second starts at 23:00 at the earliest, so its end setter
    // is fixed at midnight.
    TWindowRun two = RunWindows(t, 22 * 3600, true);
    EXPECT_EQ(two.iAsked, 1);
    EXPECT_EQ(two.iRecord.iWindows, 2);
    EXPECT_EQ(two.iSecondMinimum, 23 * 3600);
    EXPECT_EQ(two.iSecondEndValue, 0);
    EXPECT_EQ(two.iSecondEndMaximum, 0);
    EXPECT_EQ(two.iRecord.iWindowStart[1].SecondsOfDay(), 23u * 3600);
}

TEST(TemporaryCorrectionScreens, TheDaysOfAShortRangeAndTheSummary) {
    TTimeUi t(false);
    if (!t.iUi.Started()) GTEST_SKIP() << "no demo data";
    TTemporaryCorrectionValidity v;
    v.iStartDate = At(2026, 6, 17, 0);  // a Wednesday
    v.iEndDate = At(2026, 6, 20, 0);    // three days later
    v.iMode = 1;
    EXPECT_EQ(v.ShownDays(), 4);
    t.iUi.Open(CTemporaryCorrectionTimeSelector::KGadgetNumber, &v, 79);
    auto& page = t.iUi.Screen<CTemporaryCorrectionTimeSelector>(CTemporaryCorrectionTimeSelector::KGadgetNumber);
    ASSERT_EQ(page.RowCount(), 4);
    const char* days[] = {"StrDOWWednesday", "StrDOWThursday", "StrDOWFriday", "StrDOWSaturday"};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(page.Row(i).iLabelText, StringNumberOfName(days[i])) << i;
    // Only Thursday and Saturday: the other days are cleared.
    page.Toggle(0);
    page.Toggle(2);
    page.HandleCommand(6);
    const int32_t expected[7] = {0, 0, 0, 0, 1, 0, 1};
    for (int32_t d = 0; d < 7; ++d) EXPECT_EQ(v.iDays[d], expected[d]) << d;
    EXPECT_EQ(v.iBack, 0);

    // The overview's summary: the range, the days, a window.
    v.iMode = 0;
    v.iWindowStart[0].Set(1970, 0, 0, 8, 0, 0);
    v.iWindowEnd[0].Set(1970, 0, 0, 9, 30, 0);
    t.iUi.Word(805) = 1;  // 24-hour clock
    t.iUi.Open(CTemporaryCorrectionTimeSelector::KGadgetNumber, &v, 80);
    auto& overview = t.iUi.Screen<CTemporaryCorrectionTimeSelector>(CTemporaryCorrectionTimeSelector::KGadgetNumber);
    ASSERT_EQ(overview.RowCount(), 3);
    const std::string summary = overview.Summary();
    std::cout << "summary: " << summary << "\n";
    EXPECT_EQ(summary.rfind("Applies 17.6.2026 to 20.6.2026, Thursday and Saturday, ", 0), 0u) << summary;
    EXPECT_NE(summary.find(" to "), std::string::npos);
    std::cout << "picture: " << t.iUi.Picture("temporary-correction-overview") << "\n";
    // No day left on the days page: the page stays.
    overview.HandleCommand(27);
    v.iMode = 1;
    std::fill(v.iDays, v.iDays + 7, 0);
    v.iStartDate = TCalDateTime();
    t.iUi.Open(CTemporaryCorrectionTimeSelector::KGadgetNumber, &v, 81);
    auto& all = t.iUi.Screen<CTemporaryCorrectionTimeSelector>(CTemporaryCorrectionTimeSelector::KGadgetNumber);
    EXPECT_EQ(all.RowCount(), 7);
    EXPECT_EQ(all.Row(0).iLabelText, StringNumberOfName("StrDOWMonday"));
    all.HandleCommand(6);
    EXPECT_EQ(t.iUi.Current(), CTemporaryCorrectionTimeSelector::KGadgetNumber) << "no day chosen";
    EXPECT_EQ(t.iUi.TakeFlash(), t.iUi.Text("StrMsgPleaseSelectDay"));
    all.HandleCommand(27);
}

}  // namespace

}  // namespace time_dependant_task_test
