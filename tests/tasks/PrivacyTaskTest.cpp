// The privacy statement on the started navigator, its page answered by the
// test in place of the HTML browser: declining and accepting with the
// files they leave in the user folder (the trip permission markers, the
// offline camera data put aside and brought back), the statement due again
// after the minutes of "PrivacyExpiry.dat" (a year without it), a map of
// China switching the services off without a question, a language change
// alone showing nothing on a device without connected services, and the
// page the browser is given.
#include <gtest/gtest.h>

#include <filesystem>

#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/OsPath.h"
#include "tasks/PrivacyTask.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/tasks/TaskHarness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace privacy_task_test {

using namespace tasktest;

namespace {

constexpr int32_t KBrowser = CTask_PrivacyMenus::KGadgetHtmlBrowser;
constexpr int32_t KTask = CTask_PrivacyMenus::KGadgetNumber;

TCalDateTime Date(int32_t aYear, int32_t aMonth, int32_t aDay, int32_t aHour = 12) {
    TCalDateTime d;
    d.Set(aYear, aMonth - 1, aDay - 1, aHour, 0, 0);
    return d;
}

struct TPrivacyWorld {
    TCalDateTime iNow = Date(2026, 6, 15);
    int32_t iChina = 0;
};
TPrivacyWorld gWorld;

class CTestPrivacy : public CTask_PrivacyMenus {
public:
    using CTask_PrivacyMenus::CTask_PrivacyMenus;

protected:
    TCalDateTime Now() const override { return gWorld.iNow; }
    int32_t IsChinaMapOpen() const override { return gWorld.iChina; }
};
CGadget* NewTestPrivacy(CGameEnvironment& aEnvironment) { return new CTestPrivacy(&aEnvironment); }

std::string WellKnown(int32_t aNumber) {
    Tbuf<512> path;
    path.Copy(CFileManager::GetFilePath(aNumber));
    return TOsPath(path).Get();
}

struct TPrivacyUi {
    explicit TPrivacyUi(std::vector<std::pair<int32_t, int32_t>> aFeatures = {}) : iUi(Options(aFeatures)) {
        gWorld = TPrivacyWorld();
        if (!iUi.Started()) return;
        iUi.Controller().RegisterGadgetClass(KTask, &NewTestPrivacy, "CTask_PrivacyMenus");
    }
    static THarnessOptions Options(const std::vector<std::pair<int32_t, int32_t>>& aFeatures) {
        THarnessOptions o;
        o.iStandIns = {KBrowser};
        o.iFeatures = aFeatures;
        return o;
    }
    static void Put(int32_t aNumber, const std::string& aBytes) {
        const std::string path = WellKnown(aNumber);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        test::WriteBytes(path, aBytes);
        CFileExistsCache::Instance().Clear();
    }
    static bool Has(int32_t aNumber) { return std::filesystem::exists(WellKnown(aNumber)); }
    static std::string Read(int32_t aNumber) { return Has(aNumber) ? test::ReadBytes(WellKnown(aNumber)) : "-"; }
    // The page on screen is answered.
    void Answer(int32_t aAnswer) {
        ASSERT_EQ(iUi.Current(), KBrowser);
        // As the browser leaves its record: the back button, the cancel
        // button, the more-information link; nothing for a close.
        iUi.Answer([aAnswer](void* aRecord) {
            auto* record = static_cast<TParamsHtmlBrowserGadget*>(aRecord);
            if (aAnswer == CTask_PrivacyMenus::EAnswerFirst) record->iWentBack = 1;
            if (aAnswer == CTask_PrivacyMenus::EAnswerSecond) record->iCancelled = 1;
            if (aAnswer == CTask_PrivacyMenus::EAnswerMoreInfo) record->iLinkResult.CopyZ(TPrivacyPage::KMoreInfoLink);
        });
    }
    int32_t OpenedStep() { return iUi.Opened().empty() ? 0 : iUi.LastOpened().iCode; }
    // A statement answered at aWhen in the current language and version.
    void Answered(const TCalDateTime& aWhen) {
        CGameSettings& s = iUi.Settings();
        *s.Date(CTask_PrivacyMenus::KDateAnswered) = aWhen;
        *s.Date(CTask_PrivacyMenus::KDateShown) = aWhen;
        s[CTask_PrivacyMenus::KWordAnsweredLanguage] = s[CTask_PrivacyMenus::KWordLanguage];
        std::string version;
        CTask_PrivacyMenus::ProgramVersion(version);
        s.Text(CTask_PrivacyMenus::KWordVersionText)->Copy(Tptr(version.c_str()));
    }
    CTask_PrivacyMenus& Task() { return iUi.Screen<CTask_PrivacyMenus>(KTask); }

    THarness iUi;
};

constexpr int32_t KDisallowTrip = 64;

}  // namespace

TEST(PrivacyTask, DecliningPutsTheCameraDataAsideAndAcceptingBringsItBack) {
    TPrivacyUi ui({{229, 0}, {11, 0}});  // no connected services
    ASSERT_TRUE(ui.iUi.Started());
    TPrivacyUi::Put(CTask_PrivacyMenus::KFileAllowTrip, "1");
    TPrivacyUi::Put(CTask_PrivacyMenus::KFileOfflineCams, "cameras");
    TPrivacyUi::Put(21, "report");
    ui.iUi.Word(CTask_PrivacyMenus::KWordAllowed) = 1;
    ui.iUi.Word(CTask_PrivacyMenus::KWordParkedA) = 7;
    ui.iUi.Word(CTask_PrivacyMenus::KWordParkedB) = 0;

    // A fresh device has answered in no language yet: the first-time page.
    ui.iUi.Open(KTask, nullptr, CTask_PrivacyMenus::KOpenerResult);
    EXPECT_EQ(ui.OpenedStep(), CTask_PrivacyMenus::KStepFirstTime);
    ui.Answer(0);  // closed without an answer: nothing changes
    EXPECT_EQ(ui.iUi.Word(CTask_PrivacyMenus::KWordAllowed), 1);
    EXPECT_TRUE(TPrivacyUi::Has(CTask_PrivacyMenus::KFileOfflineCams));
    // No answer time stored (cleared by the menus), services allowed: the "enabled" page.
    *ui.iUi.Settings().Date(CTask_PrivacyMenus::KDateAnswered) = TCalDateTime();
    ui.iUi.Open(KTask, nullptr, CTask_PrivacyMenus::KOpenerResult);
    EXPECT_EQ(ui.OpenedStep(), CTask_PrivacyMenus::KStepEnabled);
    // The first answer on a device without connected services declines.
    ui.Answer(CTask_PrivacyMenus::EAnswerFirst);
    EXPECT_EQ(ui.iUi.Events(), "layout");
    EXPECT_EQ(ui.iUi.Word(CTask_PrivacyMenus::KWordAllowed), 0);
    EXPECT_EQ(TPrivacyUi::Read(KDisallowTrip), "1");
    EXPECT_FALSE(TPrivacyUi::Has(CTask_PrivacyMenus::KFileAllowTrip));
    EXPECT_FALSE(TPrivacyUi::Has(CTask_PrivacyMenus::KFileOfflineCams));
    EXPECT_FALSE(TPrivacyUi::Has(21));  // the service files go
    EXPECT_EQ(TPrivacyUi::Read(CTask_PrivacyMenus::KFilePrivacyCams), "cameras");
    EXPECT_FALSE(ui.iUi.Environment().HasLocationTracker());
    // The parked connection value: 41946 takes 38935, which becomes 1.
    EXPECT_EQ(ui.iUi.Word(CTask_PrivacyMenus::KWordParkedB), 7);
    EXPECT_EQ(ui.iUi.Word(CTask_PrivacyMenus::KWordParkedA), 1);
    // The answer is stored: language, version, times.
    EXPECT_EQ(ui.iUi.Word(CTask_PrivacyMenus::KWordAnsweredLanguage), ui.iUi.Word(2));
    EXPECT_EQ(TCalDateTime::IsBefore(*ui.iUi.Settings().Date(CTask_PrivacyMenus::KDateAnswered), gWorld.iNow) ||
                  TCalDateTime::IsBefore(gWorld.iNow, *ui.iUi.Settings().Date(CTask_PrivacyMenus::KDateAnswered)),
              0);

    // Shown again from the menus (answer time cleared): the "disabled" page;
    // the second answer accepts.
    *ui.iUi.Settings().Date(CTask_PrivacyMenus::KDateAnswered) = TCalDateTime();
    ui.iUi.Open(KTask, nullptr, CTask_PrivacyMenus::KOpenerResult);
    EXPECT_EQ(ui.OpenedStep(), CTask_PrivacyMenus::KStepDisabled);
    ui.Answer(CTask_PrivacyMenus::EAnswerSecond);
    EXPECT_EQ(ui.iUi.TakeFlash(), ui.iUi.Text("StrPrivacyServicesEnabled"));
    EXPECT_EQ(ui.iUi.Word(CTask_PrivacyMenus::KWordAllowed), 1);
    EXPECT_EQ(TPrivacyUi::Read(CTask_PrivacyMenus::KFileAllowTrip), "1");
    EXPECT_FALSE(TPrivacyUi::Has(KDisallowTrip));
    EXPECT_EQ(TPrivacyUi::Read(CTask_PrivacyMenus::KFileOfflineCams), "cameras");
    EXPECT_FALSE(TPrivacyUi::Has(CTask_PrivacyMenus::KFilePrivacyCams));
    EXPECT_EQ(ui.iUi.Word(CTask_PrivacyMenus::KWordParkedA), 7);
}

TEST(PrivacyTask, ConnectedServicesAskTwiceBeforeTheyGoOff) {
    TPrivacyUi ui({{229, 1}});
    ASSERT_TRUE(ui.iUi.Started());
    TPrivacyUi::Put(CTask_PrivacyMenus::KFileAllowTrip, "1");
    ui.iUi.Word(CTask_PrivacyMenus::KWordAllowed) = 1;
    *ui.iUi.Settings().Date(CTask_PrivacyMenus::KDateAnswered) = TCalDateTime();
    ui.iUi.Open(KTask, nullptr, CTask_PrivacyMenus::KOpenerResult);
    ASSERT_EQ(ui.OpenedStep(), CTask_PrivacyMenus::KStepEnabled);
    // The page names the service and carries the question last.
    const TPrivacyPage& page = ui.Task().Page();
    EXPECT_EQ(page.iPage.rfind("<BODY BGCOLOR=", 0), 0u) << page.iPage;
    EXPECT_NE(page.iPage.find("<B>" + ui.iUi.Text("StrPrivacySettingsTitle") + "</B>"), std::string::npos);
    EXPECT_NE(page.iPage.find(ui.iUi.Text("StrQUORET")), std::string::npos);
    const std::string ask = "<BR>" + ui.iUi.Text("StrPrivacyEnabledAsk") + "<BR></FONT></BODY>";
    EXPECT_EQ(page.iPage.substr(page.iPage.size() - ask.size()), ask);
    EXPECT_EQ(page.iStatus, 1085);
    EXPECT_EQ(page.iButtons[2], 1080);

    // More information, and back to the page it came from.
    ui.Answer(CTask_PrivacyMenus::EAnswerMoreInfo);
    EXPECT_EQ(ui.OpenedStep(), CTask_PrivacyMenus::KStepMoreInfo);
    EXPECT_EQ(ui.Task().Page().iTitle, 1082);
    ui.Answer(0);
    EXPECT_EQ(ui.OpenedStep(), CTask_PrivacyMenus::KStepEnabled);
    // Declining asks once more; turning them off on second thoughts.
    ui.Answer(CTask_PrivacyMenus::EAnswerFirst);
    EXPECT_EQ(ui.OpenedStep(), CTask_PrivacyMenus::KStepSecondThought);
    EXPECT_EQ(ui.iUi.Word(CTask_PrivacyMenus::KWordAllowed), 1);  // nothing switched yet
    ui.Answer(CTask_PrivacyMenus::EAnswerSecond);
    EXPECT_EQ(ui.iUi.TakeFlash(), ui.iUi.Text("StrPrivacyServicesDisabled"));
    EXPECT_EQ(ui.iUi.Word(CTask_PrivacyMenus::KWordAllowed), 0);
    EXPECT_EQ(TPrivacyUi::Read(KDisallowTrip), "1");
    EXPECT_EQ(ui.iUi.Events(), "layout");
}

TEST(PrivacyTask, ShownAgainAfterTheExpiryMinutes) {
    TPrivacyUi ui({{229, 1}});
    ASSERT_TRUE(ui.iUi.Started());
    TPrivacyUi::Put(CTask_PrivacyMenus::KFileAllowTrip, "1");
    std::filesystem::remove(WellKnown(CTask_PrivacyMenus::KFileExpiry));
    CFileExistsCache::Instance().Clear();
    EXPECT_EQ(CTask_PrivacyMenus::ExpiryMinutes(), 525600);
    ui.iUi.Word(CTask_PrivacyMenus::KWordAllowed) = 1;
    const TCalDateTime answered = Date(2025, 3, 1);
    struct TCase {
        int32_t iMinutes;  // after the answer
        std::string iFile;  // "PrivacyExpiry.dat", "-" missing
        int32_t iShowAgain;
    };
    const TCase cases[] = {
        // Not yet due; then due (and the flag stays until the next answer).
        {525600, "-", 0}, {10, "10", 0}, {5, "soon", 0}, {525601, "-", 1}, {11, "10 minutes", 1}, {6, "soon", 1},
    };
    for (const TCase& c : cases) {
        if (c.iFile == "-") std::filesystem::remove(WellKnown(CTask_PrivacyMenus::KFileExpiry));
        else TPrivacyUi::Put(CTask_PrivacyMenus::KFileExpiry, c.iFile);
        CFileExistsCache::Instance().Clear();
        ui.Answered(answered);
        gWorld.iNow = answered;
        gWorld.iNow.AddSeconds(c.iMinutes * 60);
        ui.iUi.Open(KTask, nullptr, CTask_PrivacyMenus::KOpenerResult);
        EXPECT_EQ(ui.Task().ShowAgain(), c.iShowAgain) << c.iMinutes << " " << c.iFile;
        EXPECT_TRUE(ui.iUi.Opened().empty());  // no page: the flag waits for the next start
        EXPECT_EQ(ui.iUi.Events(), "layout");
    }
}

TEST(PrivacyTask, AMapOfChinaSwitchesTheServicesOffWithoutAsking) {
    TPrivacyUi ui({{229, 1}});
    ASSERT_TRUE(ui.iUi.Started());
    TPrivacyUi::Put(CTask_PrivacyMenus::KFileAllowTrip, "1");
    TPrivacyUi::Put(CTask_PrivacyMenus::KFileOfflineCams, "cameras");
    ui.iUi.Word(CTask_PrivacyMenus::KWordAllowed) = 1;
    gWorld.iChina = 1;
    ui.iUi.Open(KTask, nullptr, CTask_PrivacyMenus::KOpenerResult);
    EXPECT_TRUE(ui.iUi.Opened().empty());
    EXPECT_EQ(ui.iUi.Events(), "layout");
    EXPECT_EQ(ui.iUi.Word(CTask_PrivacyMenus::KWordAllowed), 0);
    EXPECT_EQ(TPrivacyUi::Read(KDisallowTrip), "1");
    EXPECT_FALSE(TPrivacyUi::Has(CTask_PrivacyMenus::KFileOfflineCams));
    // The answer is stored, so the statement is not due on the next start.
    EXPECT_FALSE(ui.iUi.Settings().Date(CTask_PrivacyMenus::KDateAnswered)->IsNull());
}

TEST(PrivacyTask, WhatALanguageOrVersionChangeShows) {
    struct TCase {
        int32_t iServices;  // feature 229
        int32_t iAllowed;
        bool iVersion;  // the stored version differs
        int32_t iStep;  // the page shown, 0 none
    };
    const TCase cases[] = {
        {0, 1, false, 0},  // language alone, no connected services, allowed: nothing
        {0, 0, false, CTask_PrivacyMenus::KStepFirstTime},
        {1, 1, false, CTask_PrivacyMenus::KStepFirstTime},
        {0, 1, true, CTask_PrivacyMenus::KStepFirstTime},
    };
    for (const TCase& c : cases) {
        TPrivacyUi ui({{229, c.iServices}, {11, 0}});
        ASSERT_TRUE(ui.iUi.Started());
        if (c.iAllowed) TPrivacyUi::Put(CTask_PrivacyMenus::KFileAllowTrip, "1");
        else std::filesystem::remove(WellKnown(CTask_PrivacyMenus::KFileAllowTrip));
        CFileExistsCache::Instance().Clear();
        ui.iUi.Word(CTask_PrivacyMenus::KWordAllowed) = c.iAllowed;
        ui.Answered(Date(2026, 1, 1));
        ui.iUi.Word(CTask_PrivacyMenus::KWordAnsweredLanguage) = ui.iUi.Word(2) + 1;
        if (c.iVersion) ui.iUi.Settings().Text(CTask_PrivacyMenus::KWordVersionText)->Copy(Tptr("9.509.1"));
        ui.iUi.Open(KTask, nullptr, CTask_PrivacyMenus::KOpenerResult);
        EXPECT_EQ(ui.OpenedStep(), c.iStep) << c.iServices << c.iAllowed << c.iVersion;
    }
}

}  // namespace privacy_task_test
