// The service error display on the started navigator: the test file's
// lines read as entries (pieces of 19 characters, 16-bit numbers, lines
// without a number passed over), each entry's question in its layout (try
// again with the code line for 1001, questions and answers with text 120
// for "55,120", customer care), an error record shown once or only
// flashed, and a file with nothing readable closing at once.
#include <gtest/gtest.h>

#include <cstring>

#include "device/HostValues.h"
#include "foundation/files/OsPath.h"
#include "tasks/DisplayErrorsTask.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/tasks/TaskHarness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace display_errors_task_test {

using namespace tasktest;

namespace {

constexpr int32_t KTask = CTask_DisplayErrors::KGadgetNumber;
constexpr int32_t KQuery = 24;

std::string Entries(const char* aText) {
    std::vector<TServiceError> out;
    CTask_DisplayErrors::ParseTestEntries(aText, int32_t(std::strlen(aText)), out);
    std::string text;
    for (const TServiceError& e : out) text += (text.empty() ? "" : " ") + std::to_string(e.iCode) + "/" + std::to_string(e.iText);
    return text;
}

struct TErrorsUi {
    TErrorsUi() : iUi(Options()) {}
    static THarnessOptions Options() {
        THarnessOptions o;
        o.iStandIns = {KQuery};
        return o;
    }
    void File(const std::string& aText) {
        test::WriteBytes(std::string(TOsPath(HostValues().BasePath()).Get()) + "/testerrormessages.dat", aText);
    }
    CTask_DisplayErrors& Task() { return iUi.Screen<CTask_DisplayErrors>(KTask); }
    THarness iUi;
};

}  // namespace

TEST(DisplayErrors, TheTestFileReadAsEntries) {
    struct TCase {
        const char* iText;
        const char* iEntries;
    };
    const TCase cases[] = {
        {"1001\n55,120\n", "1001/-1 55/120"},
        {"1001\r\n 55 , 120\r\n", "1001/-1 55/120"},
        {"\nhello\n,7\n", ""},                 // nothing readable
        {"70000,65537\n", "4464/1"},           // 16-bit values
        {"1234567890123456789107\n", "65535/-1 107/-1"},  // a 22-character line is read in two pieces: the second "107"
        {"12,", "12/-1"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Entries(c.iText), c.iEntries) << c.iText;
}

TEST(DisplayErrors, EveryEntryOfTheTestFileInItsLayout) {
    TErrorsUi ui;
    ASSERT_TRUE(ui.iUi.Started());
    ui.File("1001\n55,120\n10\n");
    ui.iUi.Open(KTask, nullptr, -916273);
    // 1001: try again, with the code line.
    ASSERT_EQ(ui.iUi.Current(), KQuery);
    EXPECT_EQ(ui.iUi.LastOpened().iCode, CTask_DisplayErrors::KStepTest);
    EXPECT_EQ(ui.Task().ShownLayout(), CTask_DisplayErrors::ETryAgain);
    EXPECT_EQ(ui.Task().Query().iHeadingText, 3974);
    EXPECT_EQ(ui.Task().Query().iAffirmativeText, 3);
    EXPECT_FALSE(ui.Task().Query().HasNegative());
    const std::string tryAgain = ui.Task().Message();
    EXPECT_NE(tryAgain.find(ui.iUi.Text("StrErrorCategory_CustCareURL")), std::string::npos) << tryAgain;
    EXPECT_NE(tryAgain.find(ui.iUi.Text("StrErrorCategory_ErrorCodeTitle") + " 1001"), std::string::npos) << tryAgain;
    EXPECT_EQ(tryAgain.find("%s"), std::string::npos);
    ui.iUi.Answer();
    // 55 with text 120: questions and answers around that text.
    ASSERT_EQ(ui.iUi.Current(), KQuery);
    EXPECT_EQ(ui.Task().ShownLayout(), CTask_DisplayErrors::EQuestions);
    EXPECT_EQ(ui.Task().Query().iHeadingText, 3977);
    const std::string faq = ui.Task().Message();
    EXPECT_EQ(faq.rfind(ui.iUi.Opener().GetText(120), 0), 0u) << faq;
    EXPECT_NE(faq.find(ui.iUi.Text("StrErrorCategory_FAQURL")), std::string::npos);
    EXPECT_NE(faq.find(" 55"), std::string::npos);
    ui.iUi.Answer();
    // 10: customer care, question flags 1.
    EXPECT_EQ(ui.Task().ShownLayout(), CTask_DisplayErrors::ECustomerCare);
    EXPECT_EQ(ui.Task().Query().iFlags, 1);
    ui.iUi.Answer();
    EXPECT_EQ(ui.iUi.Events(), "layout");
    EXPECT_EQ(ui.Task().Pending(), 0);

    // Nothing readable: closes at once.
    ui.File("abc\n");
    ui.iUi.Open(KTask, nullptr, -916273);
    EXPECT_TRUE(ui.iUi.Opened().empty());
    EXPECT_EQ(ui.iUi.Events(), "layout");
}

TEST(DisplayErrors, AnErrorRecordShownOnceOrFlashed) {
    TErrorsUi ui;
    ASSERT_TRUE(ui.iUi.Started());
    TServiceError error;
    error.iCode = 1502;
    ui.iUi.Open(KTask, &error, 41);
    ASSERT_EQ(ui.iUi.Current(), KQuery);
    EXPECT_EQ(ui.iUi.LastOpened().iCode, CTask_DisplayErrors::KStepRecord);
    EXPECT_EQ(ui.Task().ShownLayout(), CTask_DisplayErrors::ETryAgain);
    ui.iUi.Answer();
    EXPECT_EQ(ui.iUi.Events(), "result 41");
    // Flash only: the text, no question.
    error.iFlashOnly = 1;
    error.iText = 3978;
    ui.iUi.Open(KTask, &error, 41);
    EXPECT_TRUE(ui.iUi.Opened().empty());
    EXPECT_EQ(ui.iUi.TakeFlash(), ui.iUi.Text("StrErrorCategory_FAQ1"));
    EXPECT_EQ(ui.iUi.Events(), "result 41");
}

}  // namespace display_errors_task_test
