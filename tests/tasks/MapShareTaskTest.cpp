// The map-share invitation on the started navigator: the whole calendar
// months between two times, the reminder of a member whose shared
// corrections are missing (at most every three months) or fresh (never),
// the invitation of a driver who is no member (six recent destinations,
// every four months), the questions' answers and the join.
#include <gtest/gtest.h>

#include "app/settings/GameSettings.h"
#include "search/LocationLists.h"
#include "tasks/MapShareTask.h"
#include "tests/tasks/TaskHarness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace map_share_task_test {

using namespace tasktest;

namespace {

constexpr int32_t KQuery = 24;

TCalDateTime Date(int32_t aYear, int32_t aMonth, int32_t aDay, int32_t aHour = 12) {
    TCalDateTime d;
    d.Set(aYear, aMonth - 1, aDay - 1, aHour, 0, 0);
    return d;
}

// The task on a clock, a server corrections file and a map the test gives.
struct TShareWorld {
    TCalDateTime iNow = Date(2026, 6, 15);
    int32_t iPatchAge = -1;  // months, -1 missing
    int32_t iTakesCorrections = 1;
};
TShareWorld gWorld;
class CTestJoin : public CTask_JoinQuillnote {
public:
    using CTask_JoinQuillnote::CTask_JoinQuillnote;

protected:
    TCalDateTime Now() const override { return gWorld.iNow; }
    int32_t ServerPatchAgeMonths() const override { return gWorld.iPatchAge; }
    int32_t MapTakesCorrections() const override { return gWorld.iTakesCorrections; }
};
CGadget* NewTestJoin(CGameEnvironment& aEnvironment) { return new CTestJoin(&aEnvironment); }

struct TShareUi {
    TShareUi() : iUi(Options()) {
        gWorld = TShareWorld();
        if (!iUi.Started()) return;
        iUi.Controller().RegisterGadgetClass(CTask_JoinQuillnote::KGadgetNumber, &NewTestJoin, "CTask_JoinQuillnote");
    }
    static THarnessOptions Options() {
        THarnessOptions o;
        o.iStandIns = {KQuery};
        return o;
    }
    void Destinations(int32_t aCount) {
        CRecentDestinations& recent = iUi.Settings().iRecentDestinations;
        while (recent.Count() > 0) recent.Remove(0);
        for (int32_t i = 0; i < aCount; ++i) {
            TLocation place;
            place.SetPosition(TPoint(742000 + 100 * i, 4373500), 0, nullptr);
            Tbuf<16> name;
            name.Num(i);
            place.SetTitle(name);
            recent.Add(place);
        }
    }
    // The reminder run: the message of its question, -1 when it asked none.
    int32_t Remind() {
        int32_t mode = 1;
        iUi.Open(CTask_JoinQuillnote::KGadgetNumber, &mode, 91);
        if (iUi.Current() != KQuery) return -1;
        const int32_t text = static_cast<TParamsQueryGadget*>(iUi.LastOpened().iRecord)->iMessageText;
        iUi.Answer([](void* r) { static_cast<TParamsQueryGadget*>(r)->iAnswerAffirmative = 1; });
        return text;
    }
    TCalDateTime& Reminded() { return *iUi.Settings().Date(CTask_JoinQuillnote::KDateReminded); }
    TCalDateTime& Invited() { return *iUi.Settings().Date(CTask_JoinQuillnote::KDateInvited); }
    THarness iUi;
};

TEST(MapShare, WholeCalendarMonths) {
    struct TCase {
        TCalDateTime iFrom, iTo;
        int32_t iMonths;
    } cases[] = {
        {Date(2026, 1, 15), Date(2026, 4, 15), 3},
        {Date(2026, 1, 15), Date(2026, 4, 14), 2},       // a day short of the third month
        {Date(2026, 1, 15, 12), Date(2026, 4, 15, 11), 2},  // an hour short
        {Date(2025, 11, 20), Date(2026, 2, 20), 3},      // over the turn of the year
        {Date(2026, 1, 31), Date(2026, 2, 28), 0},
        {Date(2026, 6, 15), Date(2026, 6, 15), 0},
        {Date(1970, 1, 1, 0), Date(2026, 6, 15), 677},   // never before: the epoch
    };
    for (const TCase& c : cases) EXPECT_EQ(CTask_JoinQuillnote::MonthsBetween(c.iFrom, c.iTo), c.iMonths);
}

TEST(MapShare, AMemberWithoutFreshCorrectionsIsRemindedEveryThreeMonths) {
    TShareUi ui;
    ASSERT_TRUE(ui.iUi.Started());
    ui.iUi.Word(CTask_JoinQuillnote::KWordFlags) = 2;
    ui.Reminded() = Date(2026, 4, 1);  // two and a half months ago
    EXPECT_EQ(ui.Remind(), -1);
    EXPECT_EQ(ui.iUi.Events(), "result 91");
    ui.Reminded() = Date(2026, 3, 15);  // three months ago
    EXPECT_EQ(ui.Remind(), 4216);
    EXPECT_EQ(ui.Reminded().Seconds(), gWorld.iNow.Seconds());
    // A month later: not yet again.
    gWorld.iNow = Date(2026, 7, 15);
    EXPECT_EQ(ui.Remind(), -1);
    gWorld.iNow = Date(2026, 9, 15);
    EXPECT_EQ(ui.Remind(), 4216);
    // Corrections of two months or less: no reminder however long ago.
    ui.Reminded() = Date(2020, 1, 1);
    gWorld.iPatchAge = 2;
    EXPECT_EQ(ui.Remind(), -1);
    gWorld.iPatchAge = 3;
    EXPECT_EQ(ui.Remind(), 4216);
    // A map that takes no corrections, or a map of China: nothing.
    ui.Reminded() = Date(2020, 1, 1);
    gWorld.iTakesCorrections = 0;
    EXPECT_EQ(ui.Remind(), -1);
    EXPECT_EQ(ui.Reminded().Seconds(), Date(2020, 1, 1).Seconds());
}

TEST(MapShare, ADriverWhoIsNoMemberIsInvitedWithSixDestinationsOnly) {
    TShareUi ui;
    ASSERT_TRUE(ui.iUi.Started());
    ui.iUi.Word(CTask_JoinQuillnote::KWordFlags) = 0;
    ui.Invited() = Date(2019, 1, 1);
    ui.Destinations(5);
    ASSERT_EQ(ui.iUi.Settings().iRecentDestinations.Count(), 5);
    EXPECT_EQ(ui.Remind(), -1);
    EXPECT_EQ(ui.Invited().Seconds(), Date(2019, 1, 1).Seconds());
    ui.Destinations(6);
    // Declined with the first button: still no member, asked again in four months.
    EXPECT_EQ(ui.Remind(), 4218);
    EXPECT_EQ(ui.iUi.Word(CTask_JoinQuillnote::KWordFlags) & 2, 0);
    gWorld.iNow = Date(2026, 10, 14);
    EXPECT_EQ(ui.Remind(), -1);
    gWorld.iNow = Date(2026, 10, 15);
    int32_t mode = 1;
    ui.iUi.Open(CTask_JoinQuillnote::KGadgetNumber, &mode, 91);
    ASSERT_EQ(ui.iUi.Current(), KQuery);
    // Back joins, as the join button does: the thanks follow.
    ui.iUi.Answer([](void* r) { static_cast<TParamsQueryGadget*>(r)->iAnswerCancelled = 1; });
    ASSERT_EQ(ui.iUi.Current(), KQuery);
    EXPECT_EQ(static_cast<TParamsQueryGadget*>(ui.iUi.LastOpened().iRecord)->iMessageText, 4213);
    EXPECT_EQ(ui.iUi.Word(CTask_JoinQuillnote::KWordFlags) & 2, 2);
    ui.iUi.Answer();
    EXPECT_EQ(ui.iUi.Events(), "result 91");
}

TEST(MapShare, TheDirectInvitationsAnswers) {
    TShareUi ui;
    ASSERT_TRUE(ui.iUi.Started());
    struct TCase {
        const char* iName;
        bool iFirstJoins, iSecondDeclines, iBackOnSecond;
        int32_t iLast;  // the notice at the end
        int32_t iJoined;
    } cases[] = {
        {"join at once", true, false, false, 4213, 2},
        {"continue, then decline", false, true, false, 4214, 0},
        {"continue, then Back", false, false, true, 4213, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        ui.iUi.Word(CTask_JoinQuillnote::KWordFlags) = 0;
        ui.iUi.Word(38934) = 0xC0;  // the enabled correction types, before
        ui.iUi.Open(CTask_JoinQuillnote::KGadgetNumber, nullptr, 92);
        ASSERT_EQ(ui.iUi.Current(), KQuery);
        EXPECT_EQ(static_cast<TParamsQueryGadget*>(ui.iUi.LastOpened().iRecord)->iMessageText, 4210);
        ui.iUi.Answer([&](void* r) { static_cast<TParamsQueryGadget*>(r)->iAnswerAffirmative = c.iFirstJoins; });
        if (!c.iFirstJoins) {
            ASSERT_EQ(ui.iUi.Current(), KQuery);
            EXPECT_EQ(static_cast<TParamsQueryGadget*>(ui.iUi.LastOpened().iRecord)->iMessageText, 4211);
            ui.iUi.Answer([&](void* r) {
                auto* q = static_cast<TParamsQueryGadget*>(r);
                q->iAnswerAffirmative = c.iSecondDeclines;
                q->iAnswerCancelled = c.iBackOnSecond;
            });
        }
        ASSERT_EQ(ui.iUi.Current(), KQuery);
        EXPECT_EQ(static_cast<TParamsQueryGadget*>(ui.iUi.LastOpened().iRecord)->iMessageText, c.iLast);
        EXPECT_EQ(ui.iUi.Word(CTask_JoinQuillnote::KWordFlags) & 2, c.iJoined);
        // Joining adds the user's own corrections (no saved choice) to the
        // enabled types; declining leaves them.
        EXPECT_EQ(ui.iUi.Word(38934), c.iJoined ? 0xC1 : 0xC0);
        ui.iUi.Answer();
        EXPECT_EQ(ui.iUi.Events(), "result 92");
    }
}

}  // namespace

}  // namespace map_share_task_test
