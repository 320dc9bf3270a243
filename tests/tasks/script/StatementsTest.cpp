// The statements that the first script tests leave out: the list and its
// buttons, the radio list, the location selector, the text page, the SDK
// command, the download with its cache check, and the local commands. The
// location selector and the download screen are stand-ins that the test
// answers; the others are the real screens.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/OsPath.h"
#include "tasks/script/ScriptManager.h"
#include "tasks/script/SdkScreen.h"
#include "tests/tasks/TaskHarness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace statements_test {

using namespace tasktest;

namespace {

constexpr int32_t KCode = 0x80003;

class StatementsTest : public testing::Test {
protected:
    void SetUp() override {
        THarnessOptions options;
        options.iStandIns = {27, 167};
        iHarness = std::make_unique<THarness>(options);
        ASSERT_TRUE(iHarness->Started());
        iManager = std::make_unique<CScriptManager>(&iHarness->Environment(), KCode);
        iParser.iHost = iManager.get();
    }
    void Load(const std::string& aText) {
        std::string buffer = aText + '\0';
        TScriptList elements;
        TScriptError error;
        ASSERT_EQ(ParseScriptText(iParser, buffer.data(), int32_t(aText.size()), elements, error), 1)
            << error.Describe();
        for (auto& element : elements)
            iManager->AddScript(std::unique_ptr<CScript>(static_cast<CScript*>(element.release())), 1);
    }
    int32_t Run(const std::string& aId) { return iManager->RunStatement(1, aId, ""); }
    template <class T> T& Current() { return *dynamic_cast<T*>(iManager->CurrentStatement()); }
    // The screen closes; the answer and the action.
    std::string Collect(int32_t* aValid = nullptr) {
        if (iHarness->Current() != COpener::KNumber) iHarness->CurrentGadget()->Close();
        std::string action;
        const int32_t valid = iManager->CollectAnswer(action);
        if (aValid) *aValid = valid;
        return std::string(iManager->Answer()) + " -> " + action;
    }

    std::unique_ptr<THarness> iHarness;
    std::unique_ptr<CScriptManager> iManager;
    TScriptParser iParser;
};

TEST_F(StatementsTest, TheListAnswersTheOptionIdOrItsButtons) {
    Load("<s id=\"s\"><se id=\"list\" tt=\"Pick\" lt=\"Left\" la=\"go:left\" mt=\"Mid\" ma=\"go:mid\" ca=\"go:back\" "
         "a=\"go:any\"><lo id=\"5\" t=\"Five\"/><lo id=\"9\" t=\"Nine\" a=\"go:nine\"/></se></s>");
    const struct {
        int32_t iResult, iChosen;
        const char* iExpected;
    } rows[] = {
        {TParamsListGadget::EChosen, 0, "5 -> go:any"},
        {TParamsListGadget::EChosen, 1, "9 -> go:nine"},
        {TParamsListGadget::EChosen, 7, "7 -> go:any"},  // not an option's index: the index itself
        {TParamsListGadget::EBack, -1, " -> go:back"},
        {TParamsListGadget::EButton3, -1, " -> go:mid"},
        {TParamsListGadget::EButton2, -1, " -> go:left"},
    };
    for (const auto& row : rows) {
        ASSERT_EQ(Run("list"), 1);
        ASSERT_EQ(iHarness->Current(), CListGadget::KGadgetNumber);
        auto& list = Current<CScriptSelect>();
        EXPECT_EQ(list.iRecord->iCount, 2);
        EXPECT_EQ(list.iRecord->iDoneText, 8);  // StrCancel when "ct" is not given
        list.iRecord->iResult = row.iResult;
        list.iRecord->iChosenItem = row.iChosen;
        EXPECT_EQ(Collect(), row.iExpected);
    }
}

TEST_F(StatementsTest, TheRadioListAnswersTheChosenIdOrItsFurtherButton) {
    Load("<s id=\"s\"><r id=\"radio\" tt=\"Units\" dt=\"Done\" lt=\"More\" la=\"go:more\" sid=\"2\" a=\"go:done\">"
         "<lo id=\"1\" t=\"Metric\"/><lo id=\"2\" t=\"Imperial\" a=\"go:imperial\"/></r></s>");
    ASSERT_EQ(Run("radio"), 1);
    ASSERT_EQ(iHarness->Current(), CRadioListGadget::KGadgetNumber);
    auto& radio = Current<CScriptRadioList>();
    EXPECT_EQ(radio.iRecord.iCount, 2);
    EXPECT_EQ(radio.iRecord.iSelectedId, -1);  // the screen took "sid" as its selection; the field is its answer now
    EXPECT_EQ(radio.iRecord.iOptionsMessageText, radio.iRecord.iMessageText);  // "t" defaults to "tt"
    std::cout << "picture: " << iHarness->Picture("script-radio") << "\n";
    radio.iRecord.iSelectedId = 1;
    EXPECT_EQ(Collect(), "1 -> go:done");
    ASSERT_EQ(Run("radio"), 1);
    radio.iRecord.iSelectedId = 2;
    EXPECT_EQ(Collect(), "2 -> go:imperial");
    ASSERT_EQ(Run("radio"), 1);
    radio.iRecord.iConfirmedWithSecond = 1;
    EXPECT_EQ(Collect(), " -> go:more");
}

TEST_F(StatementsTest, TheLocationAnswersKindAndAddress) {
    Load("<s id=\"s\"><l id=\"where\" tt=\"Where to?\" nf=\"1\" nh=\"0\" ca=\"go:none\" a=\"go:found\"/></s>");
    ASSERT_EQ(Run("where"), 1);
    ASSERT_EQ(iHarness->LastOpened().iGadget, 27);
    auto& where = Current<CSelectLocationCommand>();
    EXPECT_EQ(where.iRecord.iNoFavourite, 1);
    EXPECT_EQ(where.iRecord.iNoHome, 0);
    EXPECT_EQ(Collect(), " -> go:none");  // left without a place
    ASSERT_EQ(Run("where"), 1);
    where.iRecord.iCancelled = 0;
    where.iRecord.iLocation.iKind = 2;
    const std::string answer = Collect();
    EXPECT_EQ(answer.rfind("2-", 0), 0u) << answer;
    EXPECT_NE(answer.find(" -> go:found"), std::string::npos);
}

TEST_F(StatementsTest, ThePageTheSdkCommandAndTheLocalCommands) {
    Load("<s id=\"s\"><mx id=\"page\" tt=\"News\" a=\"go:next\"><b>Today</b> all is well.</mx>"
         "<sdk id=\"bad\" c=\"NoSuchCommand|\" a=\"go:x\"/><sdk id=\"start\" c=\"StartCustomUI|\" a=\"go:y\"/>"
         "<el id=\"name\" ex=\"dn\" a=\"go:named\"/><el id=\"sound\" ex=\"ps\" p=\"missing.wav\" ea=\"go:nosound\"/>"
         "<el id=\"mute\" ex=\"ps\" p=\"missing.wav\"/></s>");
    ASSERT_EQ(Run("page"), 1);
    ASSERT_EQ(iHarness->Current(), CGenericTextBrowser::KGadgetNumber);
    auto& page = Current<CScriptMessageExCommand>();
    EXPECT_EQ(std::string(page.iRecord.iHeading), "News");
    EXPECT_EQ(page.iRecord.iButton1Text, 9);
    EXPECT_EQ(page.iRecord.iTextColour, 215);
    std::cout << "picture: " << iHarness->Picture("script-page") << "\n";
    EXPECT_EQ(Collect(), " -> go:next");
    // A command the interface does not know: no valid answer.
    int32_t valid = 1;
    ASSERT_EQ(Run("bad"), 1);
    iHarness->Frames(1);
    EXPECT_EQ(Collect(&valid), " -> go:x");
    EXPECT_EQ(valid, 0);
    ASSERT_EQ(Run("start"), 1);  // one field where three are needed
    iHarness->Frames(1);
    Collect(&valid);
    EXPECT_EQ(valid, 0);
    EXPECT_EQ(Current<CScriptSDKCommand>().iRecord.iResult, uint8_t(-4 & 0xFF));
    // The device's name; a sound that cannot play takes "ea", or cannot run without it.
    ASSERT_EQ(Run("name"), 1);
    iHarness->Frames(1);
    EXPECT_NE(Collect(&valid).find(" -> go:named"), std::string::npos);
    EXPECT_EQ(valid, 1);
    ASSERT_EQ(Run("sound"), 1);
    iHarness->Frames(1);
    EXPECT_EQ(Collect(), " -> go:nosound");
    EXPECT_EQ(Run("mute"), 2);
}

TEST_F(StatementsTest, ADownloadWhoseCachedFilesExistOpensNoDownloadScreen) {
    Load("<s id=\"s\"><d id=\"get\" s=\"SPD_CD\" r=\"CD\" ap=\"cda\" gm=\"gcd\" am=\"scheme\" iid=\"Night\" "
         "dwt=\"Colours\" cc=\"1\" cf=\"a.bmp;b.bmp\" cs=\"1234\" ca=\"go:cancel\" fa=\"go:fail\" sea=\"go:other\" "
         "a=\"go:done\"/></s>");
    Tbuf<512> cache;
    CFileManager::GetDirectoryPath(14, &cache);
    const std::string folder = TOsPath(cache).Get();
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/a.bmp") << "x";
    CFileExistsCache::Instance().Clear();
    // One of the two is missing: the download screen is asked.
    ASSERT_EQ(Run("get"), 1);
    ASSERT_EQ(iHarness->LastOpened().iGadget, 167);
    auto& get = Current<CScriptDownload>();
    EXPECT_EQ(get.iRecord.iContentId, "Night");
    EXPECT_EQ(get.iRecord.iFlag, 1);  // not the data download command
    EXPECT_EQ(get.iRecord.iSize, 1234);
    EXPECT_EQ(get.iService, "SPD_DD");  // the content services go through the data download service
    EXPECT_EQ(get.iRequest, "DD");
    EXPECT_EQ(get.iRecord.iServiceNumber, 5);  // the directory's number of the data download service
    const struct {
        int32_t iStatus;
        const char* iExpected;
    } rows[] = {{0, " -> go:done"}, {1, " -> go:fail"}, {2, " -> go:cancel"}, {3, " -> go:other"}};
    for (const auto& row : rows) {
        get.iRecord.iStatus = row.iStatus;
        EXPECT_EQ(Collect(), row.iExpected);
        if (row.iStatus != 3) ASSERT_EQ(Run("get"), 1);
    }
    // Both there: the SDK screen with nothing to run closes at once and the answer is "a".
    std::ofstream(folder + "/b.bmp") << "y";
    CFileExistsCache::Instance().Clear();
    iHarness->Opener().iEvents.clear();
    ASSERT_EQ(Run("get"), 1);
    EXPECT_EQ(iHarness->Current(), CSdkGadget::KGadgetNumber);
    iHarness->Frames(1);
    EXPECT_EQ(iHarness->Events(), "result " + std::to_string(KCode));
    EXPECT_EQ(Collect(), " -> go:done");
}

}  // namespace

}  // namespace statements_test
