// The micro browser against the online services' stand-in on loopback: the
// script asked for by name through the server request task (a signed "dd"
// query), the reply's check word, the statements on their real screens, and
// the actions "back", "script:" and an unknown one. The stand-in keeps its
// own check function and password decoding, written from the format note.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "app/environment/EnvironmentOnline.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/OsPath.h"
#include <filesystem>
#include "services/identity/RuzevuManager.h"
#include "services/xmsg/XMsgReply.h"
#include "tasks/script/MicroBrowser.h"
#include "tasks/script/SdkScreen.h"
#include "tests/services/ServiceStub.h"
#include "tests/tasks/TaskHarness.h"
#include "tools/packwriter/PackWriter.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace micro_browser_test {

using namespace tasktest;

namespace {

constexpr const char* KSessionKey = "SCRIPTSESSION001";
constexpr const char* KServiceKey = "K3y-8ch!";

// A JSON string of a text.
std::string Json(const std::string& aText) {
    std::string out = "\"";
    for (char c : aText) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

class MicroBrowserTest : public testing::Test {
protected:
    void SetUp() override {
        iHarness = std::make_unique<THarness>(iOptions);
        ASSERT_TRUE(iHarness->Started());
        auto& folder = iHarness->iUi.iBridge.iFolder;
        test::WriteBytes(folder.Os("SIMCARD/Mobility.sim"),
                         "[GPRS]\nMUID=NAVTEST0042\nIMEI=490154203237518\nICCID=8931040000000000016\nOPERATOR=20404\n");
        std::ofstream(folder.Os("servicekey.txt")) << KServiceKey << "\n";
        iStub = std::make_unique<services_test::TServiceStub>(std::vector<std::string>{
            "--session-key", KSessionKey, "--service-key", KServiceKey, "--sim", folder.Os("SIMCARD/Mobility.sim")});
        ASSERT_GT(iStub->Port(), 0);
        test::WriteBytes(folder.Os("servicediscovery.txt"), iStub->HostAndPort() + "\n/proxy/directory.php\n");
        CFileExistsCache::Instance().Clear();
        CEnvironmentOnline& online = *iHarness->Environment().Online();
        online.Identity()->Init(online);
        online.Identity()->SessionKey().Set(Tptr(KSessionKey));
        // The service directory, which names where the script service is.
        CRequest directory;
        TOnlineRequest request(directory);
        TParamsTaskHandleRequest record;
        record.iRequest = &request;
        record.Set(0, nullptr, -1, 0);
        online.Identity()->Directory().BuildRequest(directory, &online.Connection());
        iHarness->Open(CTask_HandleRequest::KGadgetNumber, &record, 61);
        ASSERT_TRUE(WaitForReply());
        auto* reply = dynamic_cast<CXMsgReply*>(record.iReply);
        ASSERT_NE(reply, nullptr);
        const Tptr text = reply->GetArgument(0)->String();
        ASSERT_EQ(online.Identity()->Directory().SetText(text.Ptr(), text.ByteLength()), 1);
        iStub->Reset();
    }
    void Scripts(const std::string& aJson) { iStub->Control("scripts", aJson); }
    // Frames on the virtual clock, with real time for the transfer's thread,
    // while the wait dialog of a request is up.
    bool WaitForReply() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (iHarness->Current() == COSALActiveViewer::KGadgetNumber) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            iHarness->Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // The service queries of the script service the stand-in saw: "m" of each.
    std::vector<std::string> ScriptRequests() {
        std::vector<std::string> names;
        for (const std::string& line : iStub->Log()) {
            if (services_test::JsonField(line, "path") != "/svc/spd_dd/dd") continue;
            names.push_back(services_test::JsonField(line, "m"));
        }
        return names;
    }
    CTask_MicroBrowser& Browser() { return iHarness->Screen<CTask_MicroBrowser>(CTask_MicroBrowser::KGadgetNumber); }

    THarnessOptions iOptions;
    std::unique_ptr<THarness> iHarness;
    std::unique_ptr<services_test::TServiceStub> iStub;
    TParamsMicroBrowser iRecord;
};

TEST_F(MicroBrowserTest, AReplyWithAWrongCheckWordShowsTheReplyDialogAndRunsNothing) {
    THarness& h = *iHarness;
    const std::string page = "<s id=\"SInitialLess\"><ms id=\"hello\" tt=\"Welcome\" a=\"stop\">Hello</ms></s>";
    Scripts("{\"SInitialLess\": {\"text\": " + Json(page) + ", \"check_delta\": 1}}");
    h.Word(CTask_MicroBrowser::KWordMoreServices) = 0;
    iRecord.iEntryKind = 0;
    h.Open(CTask_MicroBrowser::KGadgetNumber, &iRecord, 99);
    EXPECT_EQ(Browser().RequestedName(), "SInitialLess");
    ASSERT_EQ(h.Current(), COSALActiveViewer::KGadgetNumber);
    ASSERT_TRUE(WaitForReply());
    EXPECT_EQ(ScriptRequests(), std::vector<std::string>{"SInitialLess"});
    ASSERT_EQ(h.Current(), CGenericQueryGadget::KGadgetNumber);
    const TParamsQueryGadget& dialog = Browser().ErrorRecord();
    EXPECT_EQ(dialog.iMessageText, 2143);  // StrMBErrorCaption
    EXPECT_EQ(dialog.iAffirmativeText, 6);  // StrContinue, the only button
    EXPECT_FALSE(dialog.HasNegative());
    EXPECT_EQ(Browser().Manager().ScriptCount(), 0);
    std::cout << "picture: " << h.Picture("microbrowser-reply-error") << "\n";
    h.CurrentGadget()->HandleCommand('Y');
    h.Frames(1);
    EXPECT_EQ(h.Current(), COpener::KNumber);
    EXPECT_EQ(h.Events(), "result 99");
    // The same page with its right check word runs.
    iStub->Reset();
    Scripts("{\"SInitialLess\": {\"text\": " + Json(page) + "}}");
    h.Open(CTask_MicroBrowser::KGadgetNumber, &iRecord, 98);
    ASSERT_TRUE(WaitForReply());
    ASSERT_EQ(h.Current(), CGenericQueryGadget::KGadgetNumber);
    EXPECT_EQ(Browser().CurrentStatementId(), "hello");
    std::cout << "picture: " << h.Picture("microbrowser-page") << "\n";
    h.CurrentGadget()->HandleCommand('Y');
    h.Frames(1);  // "stop": the browser ends at the next frame
    EXPECT_EQ(h.Current(), COpener::KNumber);
    EXPECT_EQ(h.Events(), "result 98");
    EXPECT_EQ(iRecord.iResult, 1);
}

// A hostile service: a page of one statement and then thousands of
// elements the script refuses, each with a text of its own.
// Beyond the size a service page may have the reply is refused unread;
// below it, it is read in a moment and its first statement runs.
TEST_F(MicroBrowserTest, AHostileScriptNeitherFreezesTheScreenNorIsReadBeyondTheCap) {
    THarness& h = *iHarness;
    auto hostile = [](size_t aBytes) {
        std::string text = "<s id=\"SInitialLess\"><ms id=\"hello\" tt=\"Welcome\" a=\"stop\">Hello</ms>";
        for (int32_t i = 0; text.size() < aBytes; ++i) text += "<lo id=\"1\" t=\"text " + std::to_string(i) + "\"/>";
        return text + "</s>";
    };
    struct {
        size_t iBytes;
        bool iRead;
    } cases[] = {{720 * 1024, false}, {size_t(KScriptMaxTextBytes) - 64, true}};
    int32_t code = 90;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iBytes);
        iStub->Reset();
        Scripts("{\"SInitialLess\": {\"text\": " + Json(hostile(c.iBytes)) + "}}");
        iRecord.iEntryKind = 0;
        h.Word(CTask_MicroBrowser::KWordMoreServices) = 0;
        h.Open(CTask_MicroBrowser::KGadgetNumber, &iRecord, code);
        // The request on the loopback, and the frame that takes the reply
        // and reads it (18.6 s for 720 KB when the parse was quadratic).
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(WaitForReply());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%zu bytes: %.3f s\n", c.iBytes, seconds);
        EXPECT_LT(seconds, 4.0);
        ASSERT_EQ(h.Current(), CGenericQueryGadget::KGadgetNumber);
        if (c.iRead) {
            EXPECT_EQ(Browser().CurrentStatementId(), "hello");
            EXPECT_EQ(Browser().Manager().ScriptCount(), 1);
        } else {
            EXPECT_EQ(Browser().ErrorRecord().iMessageText, 2143);  // StrMBErrorCaption
            EXPECT_EQ(Browser().Manager().ScriptCount(), 0);
        }
        h.CurrentGadget()->HandleCommand('Y');
        h.Frames(2);
        EXPECT_EQ(h.Current(), COpener::KNumber);
        EXPECT_EQ(h.Events(), "result " + std::to_string(code));
        ++code;
    }
}

TEST_F(MicroBrowserTest, BackOnTheFirstStatementEndsWithResultWordZero) {
    THarness& h = *iHarness;
    const std::string page =
        "<s id=\"SInitCMapD\"><ms id=\"first\" tt=\"Maps\" ca=\"back\" a=\"go:second\">Download maps?</ms>"
        "<ms id=\"second\" tt=\"Maps\" ca=\"back\" a=\"stop\">Really?</ms></s>";
    Scripts("{\"SInitCMapD\": {\"text\": " + Json(page) + "}}");
    iRecord.iEntryKind = TParamsMicroBrowser::EInitCMapD;
    h.Open(CTask_MicroBrowser::KGadgetNumber, &iRecord, 97);
    ASSERT_TRUE(WaitForReply());
    ASSERT_EQ(h.Current(), CGenericQueryGadget::KGadgetNumber);
    h.CurrentGadget()->HandleCommand('Y');  // to the second
    EXPECT_EQ(Browser().CurrentStatementId(), "second");
    h.CurrentGadget()->HandleCommand('N');  // "back": the first again, answered afresh
    EXPECT_EQ(Browser().CurrentStatementId(), "first");
    EXPECT_EQ(Browser().Manager().HistoryCount(), 0);
    h.CurrentGadget()->HandleCommand('N');  // "back" with one answer: the browser ends
    EXPECT_EQ(iRecord.iResult, 0);
    h.Frames(1);
    EXPECT_EQ(h.Current(), COpener::KNumber);
    EXPECT_EQ(h.Events(), "result 97");
}

TEST_F(MicroBrowserTest, AnUnknownActionFlashesItsTextAndThePasswordAnswerIsScrambledOnTheWire) {
    THarness& h = *iHarness;
    const std::string first =
        "<s id=\"SLogin\"><i id=\"pw\" tt=\"Password\" fmt=\"password\" a=\"script:SCheck&$(pw)\"/></s>";
    const std::string second = "<s id=\"SCheck\"><el id=\"v\" ex=\"sv\" p=\"x\" a=\"jump:nowhere\"/></s>";
    Scripts("{\"SLogin\": {\"text\": " + Json(first) + "}, \"SCheck\": {\"text\": " + Json(second) + "}}");
    iRecord.iEntryKind = TParamsMicroBrowser::ENamed;
    iRecord.iName.CopyZ("SLogin");
    h.Open(CTask_MicroBrowser::KGadgetNumber, &iRecord, 96);
    ASSERT_TRUE(WaitForReply());
    ASSERT_EQ(h.Current(), CGenericInputGadget::KNumber);
    auto* entry = dynamic_cast<CScriptInputText*>(Browser().Manager().CurrentStatement());
    ASSERT_NE(entry, nullptr);
    entry->iRecord.iText.CopyZ("Secret42");
    h.CurrentGadget()->Close();
    // The next script is asked for with the scrambled answer as its further token.
    ASSERT_EQ(h.Current(), COSALActiveViewer::KGadgetNumber);
    EXPECT_EQ(Browser().RequestKind(), CTask_MicroBrowser::KRequestScript);
    const std::string name = Browser().RequestedName();
    ASSERT_EQ(name.rfind("SCheck&", 0), 0u) << name;
    const std::string answer = name.substr(std::string("SCheck&").size());
    EXPECT_EQ(answer.find("ecret"), std::string::npos);
    const std::string decoded = iStub->Control("scripts/password", "{\"text\": " + Json(answer) + "}");
    EXPECT_EQ(decoded, "{\"plain\": \"SECRET42\"}");
    ASSERT_TRUE(WaitForReply());
    EXPECT_EQ(ScriptRequests(), (std::vector<std::string>{"SLogin", "SCheck"}));
    // "jump:" is no action of the browser's.
    EXPECT_EQ(h.TakeFlash(), "Invalid MicroBrowser Script action!");
    EXPECT_EQ(h.Current(), COpener::KNumber);
    EXPECT_EQ(h.Events(), "result 96");
}

TEST_F(MicroBrowserTest, AScriptThatKeepsAnsweringItselfIsStopped) {
    THarness& h = *iHarness;
    const std::string page = "<s id=\"SInitPD\"><el id=\"a\" ex=\"sv\" p=\"x\" a=\"push:a\"/></s>";
    Scripts("{\"SInitPD\": {\"text\": " + Json(page) + "}}");
    iRecord.iEntryKind = TParamsMicroBrowser::EInitPD;
    h.Open(CTask_MicroBrowser::KGadgetNumber, &iRecord, 91);
    ASSERT_TRUE(WaitForReply());
    // After 64 answers without a screen the statement dialog stops it; Cancel ends the browser.
    ASSERT_EQ(h.Current(), CGenericQueryGadget::KGadgetNumber);
    EXPECT_EQ(Browser().ErrorRecord().iMessageText, 2144);
    EXPECT_EQ(Browser().Manager().HistoryCount(), CTask_MicroBrowser::KMaxAnsweredAtOnce + 1);
    h.CurrentGadget()->HandleCommand('N');
    h.Frames(1);
    EXPECT_EQ(h.Current(), COpener::KNumber);
    EXPECT_EQ(h.Events(), "result 91");
}

TEST_F(MicroBrowserTest, AnSdkCommandRunAfterLeavingEndsTheBrowser) {
    THarness& h = *iHarness;
    // The command runs only once the browser's statement is done; here it
    // asks for a custom screen while the user's screens are up, which the
    // interface refuses by flashing the given text.
    const std::string page = "<s id=\"SStartTrafficPull\"><sdk id=\"k\" c=\"StartCustomUI|0|Later please|x|\" qb=\"1\" "
                             "a=\"go:k\"/></s>";
    Scripts("{\"SStartTrafficPull\": {\"text\": " + Json(page) + "}}");
    iRecord.iEntryKind = TParamsMicroBrowser::EStartTrafficPull;
    h.Open(CTask_MicroBrowser::KGadgetNumber, &iRecord, 90);
    ASSERT_TRUE(WaitForReply());
    // The name has 17 characters: it reaches the services whole.
    EXPECT_EQ(ScriptRequests(), std::vector<std::string>{"SStartTrafficPull"});
    ASSERT_EQ(h.Current(), CSdkGadget::KGadgetNumber);
    EXPECT_EQ(h.TakeFlash(), "");
    h.Frames(1);  // the statement is done ("stop"), then the command runs on a second SDK screen
    EXPECT_EQ(h.TakeFlash(), "Later please");
    EXPECT_EQ(h.Current(), CSdkGadget::KGadgetNumber);
    h.Frames(1);  // its close sends Back to the browser, which ends
    EXPECT_EQ(h.Current(), COpener::KNumber);
    EXPECT_EQ(h.Events(), "result 90");
}

// With the download screen a stand-in that the test answers.
class MicroBrowserPackTest : public MicroBrowserTest {
protected:
    MicroBrowserPackTest() { iOptions.iStandIns = {167}; }
};

TEST_F(MicroBrowserPackTest, AMissingPackIsDownloadedAndTheScriptStartsWhereTheStatusSays) {
    THarness& h = *iHarness;
    const std::string page =
        "<s id=\"SInitVD\" re=\"V_3\" cs=\"4096\" sea=\"late\"><el id=\"first\" ex=\"sv\" p=\"1\" a=\"stop\"/>"
        "<el id=\"late\" ex=\"sv\" p=\"2\" a=\"stop\"/></s>"
        "<s id=\"SOther\"><el id=\"o\" ex=\"sv\" p=\"3\" a=\"stop\"/></s>";
    Scripts("{\"SInitVD\": {\"text\": " + Json(page) + "}}");
    iRecord.iEntryKind = TParamsMicroBrowser::EInitVD;
    h.Open(CTask_MicroBrowser::KGadgetNumber, &iRecord, 95);
    ASSERT_TRUE(WaitForReply());
    // Only the first script of the reply is read; its pack is not there: it is fetched.
    EXPECT_EQ(Browser().Manager().ScriptCount(), 1);
    ASSERT_EQ(h.LastOpened().iGadget, 167);
    TParamsDownloadGadget& download = Browser().DownloadRecord();
    EXPECT_EQ(download.iContentId, "V_3");
    EXPECT_EQ(download.iContentGroup, "SCommonRes");
    EXPECT_EQ(download.iContentKind, "rda");
    EXPECT_EQ(download.iServiceCommand, "dd");
    EXPECT_EQ(download.iSize, 4096);
    // The screen reports status 3: the script starts at its "sea" statement,
    // without loading the pack (there is none to load).
    download.iStatus = TParamsDownloadGadget::EStatusOther;
    h.CurrentGadget()->Close();
    EXPECT_EQ(Browser().Manager().HistoryCount(), 1);
    EXPECT_EQ(Browser().Manager().HistoryEntry(0).iStatementId, "late");
    h.Frames(1);
    EXPECT_EQ(h.Events(), "result 95");
    // A cancelled download: "Cancelled" flashes and the browser ends.
    h.Open(CTask_MicroBrowser::KGadgetNumber, &iRecord, 94);
    ASSERT_TRUE(WaitForReply());
    ASSERT_EQ(h.LastOpened().iGadget, 167);
    Browser().DownloadRecord().iStatus = TParamsDownloadGadget::EStatusCancelled;
    h.CurrentGadget()->Close();
    EXPECT_EQ(h.TakeFlash(), h.Opener().GetText(1210));
    EXPECT_EQ(h.Current(), COpener::KNumber);
    // A failed one: the reply dialog.
    h.Open(CTask_MicroBrowser::KGadgetNumber, &iRecord, 93);
    ASSERT_TRUE(WaitForReply());
    Browser().DownloadRecord().iStatus = TParamsDownloadGadget::EStatusFailed;
    h.CurrentGadget()->Close();
    EXPECT_EQ(h.Current(), CGenericQueryGadget::KGadgetNumber);
    EXPECT_EQ(Browser().ErrorRecord().iMessageText, 2143);
    h.CurrentGadget()->HandleCommand('Y');
    h.Frames(1);
    EXPECT_EQ(h.Current(), COpener::KNumber);
}

// The same pack through the real download screen: fetched from the stand-in
// (the data download "dd" of the pack's name), put into the scripts'
// resource folder (the pack loads: no error dialog), reported, and the
// script runs to its end.
TEST_F(MicroBrowserTest, AMissingPackComesFromTheServiceThroughTheDownloadScreen) {
    THarness& h = *iHarness;
    const std::string built = h.iUi.iBridge.iFolder.Os("built.chk");
    packwriter::TPackBuilder pack;
    pack.AddGroup();
    pack.AddInfo("1.00", {});
    pack.AddGroup();
    packwriter::TBytes pixels(4 * 4 * 2, uint8_t(0x1F));
    pack.AddSprite(0x08 | 0x02, 4, 4, pixels);
    pack.WriteFile(built);
    std::ifstream in(built, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(built);
    std::string hex;
    for (unsigned char c : bytes) {
        static const char* digits = "0123456789abcdef";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    iStub->Control("content", "{\"dd\": {\"files\": {\"V_3\": {\"hex\": \"" + hex + "\"}}}}");
    const std::string page =
        "<s id=\"SInitVD\" re=\"V_3\" cs=\"4\" sea=\"late\"><el id=\"first\" ex=\"sv\" p=\"1\" a=\"stop\"/>"
        "<el id=\"late\" ex=\"sv\" p=\"2\" a=\"stop\"/></s>";
    Scripts("{\"SInitVD\": {\"text\": " + Json(page) + "}}");
    iRecord.iEntryKind = TParamsMicroBrowser::EInitVD;
    h.Open(CTask_MicroBrowser::KGadgetNumber, &iRecord, 95);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (h.Current() != COpener::KNumber && std::chrono::steady_clock::now() < deadline) {
        h.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(h.Events(), "result 95");
    EXPECT_EQ(Browser().DownloadRecord().iStatus, TParamsDownloadGadget::EStatusCompleted);
    Tbuf<512> folder;
    CFileManager::GetDirectoryPath(16, &folder);
    std::ifstream installed(std::string(TOsPath(folder).Get()) + "V_3.chk", std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(installed)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, bytes);
    std::vector<std::string> summaries;
    for (const std::string& line : iStub->Log()) summaries.push_back(services_test::JsonField(line, "summary"));
    const auto asked = [&](const std::string& aText) {
        for (const std::string& s : summaries)
            if (s.find(aText) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(asked("dd/dd V_3 SCommonRes")) << testing::PrintToString(summaries);
    EXPECT_TRUE(asked("dd/rda V_3 SCommonRes 0")) << testing::PrintToString(summaries);
}

TEST_F(MicroBrowserTest, AStatementThatCannotRunOffersToStartAgainAndSscriptAsksSecurely) {
    THarness& h = *iHarness;
    const std::string page = "<s id=\"SEEGetData\"><ms id=\"ask\" tt=\"Next\" ca=\"go:broken\" a=\"sscript:SSecure\">"
                             "Go?</ms><el id=\"broken\" ex=\"nosuchcode\"/></s>";
    Scripts("{\"SEEGetData\": {\"text\": " + Json(page) + "}}");
    // The cache folder is emptied when the browser closes.
    Tbuf<512> cache;
    CFileManager::GetDirectoryPath(14, &cache);
    const std::string folder = TOsPath(cache).Get();
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/picture.bmp") << "x";
    iRecord.iEntryKind = TParamsMicroBrowser::EGetData;
    h.Open(CTask_MicroBrowser::KGadgetNumber, &iRecord, 92);
    ASSERT_TRUE(WaitForReply());
    ASSERT_EQ(h.Current(), CGenericQueryGadget::KGadgetNumber);
    h.CurrentGadget()->HandleCommand('N');  // "go:broken": a local command that does not exist
    ASSERT_EQ(h.Current(), CGenericQueryGadget::KGadgetNumber);
    EXPECT_EQ(Browser().ErrorRecord().iMessageText, 2144);  // the statement dialog: Ok and Cancel
    EXPECT_EQ(Browser().ErrorRecord().iHeadingText, 2143);
    std::cout << "picture: " << h.Picture("microbrowser-statement-error") << "\n";
    h.CurrentGadget()->HandleCommand('Y');  // Ok: the script from its first statement again
    ASSERT_EQ(h.Current(), CGenericQueryGadget::KGadgetNumber);
    EXPECT_EQ(Browser().CurrentStatementId(), "ask");
    h.CurrentGadget()->HandleCommand('Y');  // "sscript:": request kind 3, the secure script service
    EXPECT_EQ(Browser().RequestKind(), CTask_MicroBrowser::KRequestSecureScript);
    EXPECT_EQ(Browser().RequestedName(), "SSecure");
    // The stand-in serves no secure addresses; whatever the request's end, the browser ends.
    ASSERT_TRUE(WaitForReply());
    for (int32_t i = 0; i < 5 && h.Current() != COpener::KNumber; ++i) {
        if (h.Current() == CGenericQueryGadget::KGadgetNumber || h.Current() == 125) h.CurrentGadget()->HandleCommand('Y');
        h.Frames(1);
    }
    EXPECT_EQ(h.Current(), COpener::KNumber);
    EXPECT_FALSE(std::filesystem::exists(folder + "/picture.bmp"));
}

}  // namespace

}  // namespace micro_browser_test
