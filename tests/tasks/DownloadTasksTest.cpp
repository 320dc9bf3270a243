// The content download tasks on the started navigator against the online
// services' local stand-in (tools/servicestub) on loopback: the catalogue
// comes from the stand-in through the real request task and wait dialog,
// the lists, questions and the city input are stand-ins the test answers,
// and the files land where the tasks install them, checked against the
// catalogue first: the one-country map list goes straight to the regions, a
// file too large for the download folder gives the no-room text, a voice is
// downloaded, installed, selected and offered, a broken file leaves the
// installed one as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentOnline.h"
#include "app/voices/VoiceManager.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "screens/destination/address/CountryList.h"
#include "screens/preferences/StartScreen.h"
#include "services/files/FileWrapper.h"
#include "screens/voices/VoiceList.h"
#include "screens/voices/VoiceScreens.h"
#include "tasks/ContentDownload.h"
#include "tasks/DownloadTasks.h"
#include "tasks/script/DownloadScreen.h"
#include "tasks/script/ScriptElements.h"
#include "tasks/script/ScriptManager.h"
#include "tests/app/OnlineTestSupport.h"
#include "tests/services/ServiceStub.h"
#include "tests/tasks/TaskHarness.h"
#include "tools/packwriter/PackWriter.h"
#include "ui/generic/InputScreen.h"
#include "ui/generic/QueryDialog.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace download_tasks_test {

using namespace tasktest;

namespace {

constexpr int32_t KList = 123, KQuery = 24, KInput = 35;

std::string ReadAll(const std::string& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string Hex(const std::string& aBytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : aBytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string Shown(const TParamsBrowseCountryList& aList) {
    std::string out;
    for (int32_t i = 0; i < aList.iCount; ++i) {
        if (i) out += ",";
        out += std::string(reinterpret_cast<const char*>(aList.iEntries[i].Ptr()), size_t(aList.iEntries[i].ByteLength()));
    }
    return out;
}

class DownloadTasksTest : public testing::Test {
protected:
    void SetUp() override {
        iStub = std::make_unique<services_test::TServiceStub>(onlinetest::StubArguments(iFolder));
        ASSERT_GT(iStub->Port(), 0);
        THarnessOptions options;
        options.iStandIns = {KList, KQuery, KInput};
        options.iBeforeStart = [this](const std::string& aFolder) { onlinetest::WriteOnlineFiles(aFolder, *iStub); };
        iHarness = std::make_unique<THarness>(options);
        ASSERT_TRUE(iHarness->Started());
        ASSERT_NE(iHarness->Environment().Online(), nullptr);
        onlinetest::TellIdentity(*iStub, *iHarness->Environment().GetServicesIdentity());
    }
    THarness& H() { return *iHarness; }
    // Frames until a stand-in or the opener is current again.
    bool Settle() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            const int32_t current = H().Current();
            if (current == KList || current == KQuery || current == KInput || current == COpener::KNumber) return true;
            if (std::chrono::steady_clock::now() > deadline) {
                for (const std::string& line : iStub->Log()) std::printf("stub: %s\n", line.substr(0, 300).c_str());
                std::printf("error: %s\n", Tbuf<256>(H().Environment().Online()->ErrorPrimary()).PtrZ());
                return false;
            }
            H().Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void Open(int32_t aGadget) {
        H().Open(aGadget, nullptr, 77);
        ASSERT_TRUE(Settle());
    }
    TParamsBrowseCountryList& List() {
        EXPECT_EQ(H().Current(), KList);
        return *static_cast<TParamsBrowseCountryList*>(H().LastOpened().iRecord);
    }
    TParamsQueryGadget& Query() {
        EXPECT_EQ(H().Current(), KQuery);
        return *static_cast<TParamsQueryGadget*>(H().LastOpened().iRecord);
    }
    void Choose(const std::string& aEntry) {
        H().Answer([&](void* aRecord) {
            auto& list = *static_cast<TParamsBrowseCountryList*>(aRecord);
            list.iChosenText.CopyZ(aEntry.c_str());
        });
        ASSERT_TRUE(Settle());
    }
    void Answer(bool aYes) {
        H().Answer([&](void* aRecord) {
            auto& query = *static_cast<TParamsQueryGadget*>(aRecord);
            query.iAnswerAffirmative = aYes ? 1 : 0;
            query.iAnswerCancelled = 0;
        });
        ASSERT_TRUE(Settle());
    }
    std::string QueryText() {
        const TParamsQueryGadget& query = Query();
        return query.iText[0] ? query.iText[0] : "";
    }
    // The stand-in's log lines of a command, as "code/command args".
    std::vector<std::string> Asked(const std::string& aCommand) {
        std::vector<std::string> out;
        for (const std::string& line : iStub->Log())
            if (services_test::JsonField(line, "m") == aCommand) out.push_back(services_test::JsonField(line, "summary"));
        return out;
    }
    std::string DataPath(const std::string& aRelative) { return H().iUi.iBridge.iFolder.Os(aRelative); }
    // Map task up to the file list (one country, the region without cities asked for the whole area).
    void MapToFiles() {
        Open(CTask_DownloadMap::KGadgetNumber);
        // The one country was taken at once: the first list is the regions.
        ASSERT_EQ(H().Current(), KList);
        EXPECT_EQ(Shown(List()), "Monaco-Ville,Fontvieille");
        EXPECT_EQ(List().iTitle, 1181);
        Choose("Monaco-Ville");
        // A region with cities asks city or area; the area needs no city.
        ASSERT_EQ(H().Current(), KQuery);
        EXPECT_EQ(QueryText(), "Download the map of Monaco-Ville?");
        Answer(false);
        ASSERT_EQ(H().Current(), KList);
        EXPECT_EQ(List().iTitle, 1204);
        EXPECT_EQ(Shown(List()), "Monaco (stand-in),All of Europe");
    }

    test::TTempFolder iFolder;
    std::unique_ptr<services_test::TServiceStub> iStub;
    std::unique_ptr<THarness> iHarness;
};

TEST_F(DownloadTasksTest, AMapComesFromTheCatalogueAndIsInstalledInItsFolder) {
    MapToFiles();
    EXPECT_EQ(Asked("glr").size(), 1u);
    ASSERT_EQ(Asked("glc").size(), 1u);
    EXPECT_NE(Asked("glc")[0].find("md/glc MCO"), std::string::npos) << Asked("glc")[0];
    ASSERT_EQ(Asked("glm").size(), 1u);
    // No city: the area form "1" and an empty city.
    EXPECT_NE(Asked("glm")[0].find("md/glm MCO-V 1  "), std::string::npos) << Asked("glm")[0];
    Choose("Monaco (stand-in)");
    // 1,472 bytes: 2 KB.
    EXPECT_EQ(QueryText(), "2 KB will be downloaded. Start now?");
    EXPECT_EQ(Query().iFootnoteText, 1228);
    Answer(true);
    EXPECT_EQ(H().Current(), COpener::KNumber);
    EXPECT_EQ(H().TakeFlash(), "Monaco (stand-in) downloaded");
    const std::string installed = DataPath("MonacoDownload/monaco.dat");
    std::string expected;
    for (int i = 0; i < 64; ++i) expected += "stand-in map of Monaco\n";
    EXPECT_EQ(ReadAll(installed), expected);
    EXPECT_FALSE(std::filesystem::exists(DataPath("microbrowser/download/monaco.dat.part")));
    ASSERT_EQ(Asked("gmd").size(), 1u);
    ASSERT_EQ(Asked("mda").size(), 1u);
    EXPECT_NE(Asked("mda")[0].find("md/mda map-mco 0"), std::string::npos) << Asked("mda")[0];
}

TEST_F(DownloadTasksTest, AFileTooLargeForTheDownloadFolderGivesTheNoRoomText) {
    MapToFiles();
    Choose("All of Europe");
    ASSERT_EQ(H().Current(), KQuery);
    EXPECT_EQ(QueryText().rfind("Not enough room for the download (", 0), 0u) << QueryText();
    EXPECT_TRUE(Query().iFlags & TParamsQueryGadget::KSingleContinue);
    Answer(true);
    // The user picks another file; nothing was asked for.
    ASSERT_EQ(H().Current(), KList);
    EXPECT_EQ(List().iTitle, 1204);
    EXPECT_TRUE(Asked("gmc").empty());
}

TEST_F(DownloadTasksTest, ABrokenFileLeavesTheInstalledOneAsItWas) {
    // The check value the catalogue announces does not fit the bytes; the
    // server sends fewer bytes than announced.
    const struct {
        const char* iName;
        const char* iChange;
    } cases[] = {
        {"wrong check value", "{\"check\": \"00000000\"}"},
        {"short file", "{\"size\": 1500}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iName);
        std::filesystem::create_directories(DataPath("MonacoDownload"));
        std::ofstream(DataPath("MonacoDownload/monaco.dat"), std::ios::binary) << "the map installed before";
        CFileExistsCache::Instance().Clear();
        iStub->Control("content", std::string("{\"md\": {\"files\": {\"map-mco\": ") + c.iChange + "}}}");
        MapToFiles();
        Choose("Monaco (stand-in)");
        Answer(true);
        EXPECT_EQ(H().TakeFlash(), "Download failed");
        // Back on the file list; the old map stays, nothing partial is left.
        ASSERT_EQ(H().Current(), KList);
        EXPECT_EQ(List().iTitle, 1204);
        EXPECT_EQ(ReadAll(DataPath("MonacoDownload/monaco.dat")), "the map installed before");
        EXPECT_FALSE(std::filesystem::exists(DataPath("microbrowser/download/monaco.dat.part")));
        ASSERT_FALSE(Asked("mda").empty());
        EXPECT_NE(Asked("mda").back().find("md/mda map-mco 1"), std::string::npos) << Asked("mda").back();
        // Backing out of the files and the regions ends the task (the one
        // country was never shown, so there is nothing to go back to).
        Choose("");
        Choose("");
        EXPECT_EQ(H().Current(), COpener::KNumber);
        iStub->Reset();
        onlinetest::TellIdentity(*iStub, *H().Environment().GetServicesIdentity());
    }
}

TEST_F(DownloadTasksTest, AVoiceIsDownloadedInstalledSelectedAndOffered) {
    // A real voice pack of three samples stands in the catalogue.
    const std::string pack = DataPath("built.chk");
    packwriter::TPackBuilder builder;
    for (int32_t i = 0; i < 3; ++i) {
        builder.AddGroup();
        const std::string sample = "sample " + std::to_string(i);
        builder.AddRaw(sample.data(), sample.size());
    }
    builder.WriteFile(pack);
    const std::string bytes = ReadAll(pack);
    std::filesystem::remove(pack);
    iStub->Control("content", "{\"vd\": {\"files\": {\"61\": {\"hex\": \"" + Hex(bytes) + "\", \"name\": \"Stand-in voice\"}}}}");
    CVoiceManager& voices = *H().Environment().GetVoiceManager();
    constexpr int32_t KIndexOfVoice61 = 143;
    ASSERT_EQ(VoiceNumberOfIndex(KIndexOfVoice61), 61);
    EXPECT_FALSE(voices.IsVoiceAvailable(KIndexOfVoice61));

    Open(CTask_DownloadVoice::KGadgetNumber);
    ASSERT_EQ(H().Current(), KList);
    EXPECT_EQ(Shown(List()), "English,Deutsch");
    EXPECT_EQ(List().iTitle, 1184);
    Choose("English");
    // The one voice of the language is taken at once: the question follows.
    ASSERT_EQ(H().Current(), KQuery);
    Answer(true);
    EXPECT_EQ(H().Current(), COpener::KNumber);
    EXPECT_EQ(H().TakeFlash(), "Stand-in voice downloaded");
    EXPECT_EQ(ReadAll(DataPath("voices/data61.chk")), bytes);
    EXPECT_TRUE(voices.IsVoiceAvailable(KIndexOfVoice61));
    EXPECT_EQ(voices.GetSelectedVoice(), KIndexOfVoice61);
    EXPECT_EQ(voices.GetLoadedVoiceIndex(), KIndexOfVoice61);
    ASSERT_EQ(Asked("vda").size(), 1u);
    EXPECT_NE(Asked("vda")[0].find("vd/vda 61 0"), std::string::npos) << Asked("vda")[0];
    // The voice list offers it (the table's name of voice number 61).
    AddVoiceScreenClasses();
    TParamsVoiceChooser chooser;
    chooser.Reset();
    H().Open(CBrowseVoice::KGadgetNumber, &chooser, 78);
    ASSERT_EQ(H().Current(), CBrowseVoice::KGadgetNumber);
    auto& list = H().Screen<CBrowseVoice>(CBrowseVoice::KGadgetNumber);
    std::string rows;
    for (int32_t i = 0; i < list.ItemCount(); ++i) rows += std::string(list.GetItemText(i)) + ";";
    EXPECT_NE(rows.find("Special 1"), std::string::npos) << rows;
    std::cout << "picture: " << H().Picture("download-voice-offered") << "\n";
}

TEST_F(DownloadTasksTest, NoFreeVoiceNumberRefusesTheVoiceDownload) {
    std::filesystem::create_directories(DataPath("voices"));
    for (int32_t number = 61; number <= 399; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, number < 100 ? "voices/data%02d.chk" : "voices/data%d.chk", int(number));
        std::ofstream(DataPath(name)) << "x";
    }
    CFileExistsCache::Instance().Clear();
    Open(CTask_DownloadVoice::KGadgetNumber);
    EXPECT_EQ(H().Current(), COpener::KNumber);
    EXPECT_EQ(H().TakeFlash(), "No room for another voice");
    EXPECT_TRUE(Asked("gll").empty());
}

TEST_F(DownloadTasksTest, TheVersionManifestInformsOrOffersTheUpgrade) {
    // One version: only told.
    iStub->Control("content", "{\"nv\": {\"manifest\": {\"count\": 1, \"version\": \"9.600\", \"file\": \"update960.bin\"}}}");
    Open(CTask_DownloadVersionNumber::KGadgetNumber);
    ASSERT_EQ(H().Current(), KQuery);
    EXPECT_EQ(QueryText(), "Version 9.600 is available. Download it now?");
    EXPECT_TRUE(Query().iFlags & TParamsQueryGadget::KSingleContinue);
    Answer(true);
    EXPECT_EQ(H().Current(), COpener::KNumber);
    EXPECT_TRUE(Asked("gud").empty());
    // More: offered with its size, downloaded into the download folder.
    iStub->Control("content", "{\"nv\": {\"manifest\": {\"count\": 2, \"version\": \"9.600\", \"file\": \"update960.bin\"}}}");
    Open(CTask_DownloadVersionNumber::KGadgetNumber);
    ASSERT_EQ(H().Current(), KQuery);
    EXPECT_EQ(QueryText(), "Version 9.600 is available.|1 KB will be downloaded. Start now?");
    Answer(true);
    EXPECT_EQ(H().Current(), COpener::KNumber);
    EXPECT_EQ(H().TakeFlash(), "9.600 downloaded");
    EXPECT_EQ(ReadAll(DataPath("microbrowser/download/update960.bin")).size(), 544u);
    EXPECT_EQ(Asked("uda").size(), 1u);
}

TEST_F(DownloadTasksTest, SchemesAndPointsOfInterestGoToTheFoldersOfTheirTypes) {
    Open(CTask_DownloadScheme::KGadgetNumber);
    EXPECT_EQ(Shown(List()), "Night,Dusk");
    Choose("Night");
    Answer(true);
    EXPECT_EQ(H().TakeFlash(), "Night downloaded");
    EXPECT_EQ(ReadAll(DataPath("schemes/Night.clr")).substr(0, 12), "night scheme");

    Open(CTask_DownloadPoi::KGadgetNumber);
    EXPECT_EQ(Shown(List()), "Monaco,France");
    Choose("France");
    // The one file of the country is taken at once: the question follows.
    ASSERT_EQ(H().Current(), KQuery);
    Answer(true);
    EXPECT_EQ(H().TakeFlash(), "Safety cameras downloaded");
    ASSERT_EQ(Asked("glp").size(), 1u);
    EXPECT_NE(Asked("glp")[0].find("pd/glp FRA"), std::string::npos) << Asked("glp")[0];
    ASSERT_EQ(Asked("gp").size(), 1u);
}

TEST_F(DownloadTasksTest, AServiceScriptsLocalCommandStartsTheDownloadTasks) {
    // "el" with the download codes opens the task, which asks the catalogue.
    CScriptManager manager(&H().Environment(), 0x80003);
    TScriptParser parser;
    parser.iHost = &manager;
    std::string text = "<s id=\"s\"><el id=\"voice\" ex=\"dv\" a=\"go:done\"/></s>";
    std::string buffer = text + '\0';
    TScriptList elements;
    TScriptError error;
    ASSERT_EQ(ParseScriptText(parser, buffer.data(), int32_t(text.size()), elements, error), 1) << error.Describe();
    for (auto& element : elements)
        manager.AddScript(std::unique_ptr<CScript>(static_cast<CScript*>(element.release())), 1);
    ASSERT_EQ(manager.RunStatement(1, "voice", ""), 1);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(H().Current(), KList);
    EXPECT_EQ(Shown(List()), "English,Deutsch");
    EXPECT_EQ(Asked("gll").size(), 1u);
    Choose("");
    EXPECT_EQ(H().Current(), COpener::KNumber);
}

// ---- the download screen (gadget 167) that a service script's "d" statement opens ----------------------

class ScriptDownloadTest : public DownloadTasksTest {
protected:
    static constexpr int32_t KIndexOfVoice61 = 143;
    // A voice pack of three samples of aSampleBytes each, offered as voice 61
    // by the stand-in, which sends it in pieces of aChunk bytes with aPaceMs
    // after each.
    std::string OfferVoice(int32_t aSampleBytes, int32_t aChunk, int32_t aPaceMs) {
        const std::string pack = DataPath("built.chk");
        packwriter::TPackBuilder builder;
        for (int32_t i = 0; i < 3; ++i) {
            builder.AddGroup();
            const std::string sample(size_t(aSampleBytes), char('a' + i));
            builder.AddRaw(sample.data(), sample.size());
        }
        builder.WriteFile(pack);
        const std::string bytes = ReadAll(pack);
        std::filesystem::remove(pack);
        iStub->Control("content", "{\"vd\": {\"files\": {\"61\": {\"hex\": \"" + Hex(bytes) +
                                      "\", \"name\": \"Stand-in voice\", \"chunk\": " + std::to_string(aChunk) +
                                      ", \"pace_ms\": " + std::to_string(aPaceMs) + "}}}}");
        return bytes;
    }
    // Runs the one "d" statement of a script: 1 when its screen opened.
    int32_t RunDownload(const std::string& aAttributes) {
        iManager = std::make_unique<CScriptManager>(&H().Environment(), 0x80003);
        TScriptParser parser;
        parser.iHost = iManager.get();
        const std::string text = "<s id=\"s\"><d id=\"get\" s=\"SPD_VD\" r=\"VD\" ap=\"gv\" gm=\"voices\" am=\"vda\" "
                                 "iid=\"61\" dwt=\"Stand-in voice\" ert=\"1218\" a=\"go:done\" fa=\"go:failed\" "
                                 "ca=\"go:cancelled\" sea=\"go:noroom\" " + aAttributes + "/></s>";
        std::string buffer = text + '\0';
        TScriptList elements;
        TScriptError error;
        EXPECT_EQ(ParseScriptText(parser, buffer.data(), int32_t(text.size()), elements, error), 1) << error.Describe();
        for (auto& element : elements)
            iManager->AddScript(std::unique_ptr<CScript>(static_cast<CScript*>(element.release())), 1);
        return iManager->RunStatement(1, "get", "");
    }
    std::string Action() {
        std::string action;
        EXPECT_EQ(iManager->CollectAnswer(action), 1);
        return action;
    }
    // Frames while the wait dialog is up: the progress values it showed.
    std::vector<int32_t> WatchProgress(int32_t aStopAfter = 1000) {
        std::vector<int32_t> seen;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline && H().Current() != COpener::KNumber) {
            if (H().Current() == COSALActiveViewer::KGadgetNumber) {
                const TParamsOSALActiveViewer* wait =
                    H().Screen<COSALActiveViewer>(COSALActiveViewer::KGadgetNumber).Record();
                // The download's dialog has the bar; the report's after it none.
                if (wait && wait->iProgress && (seen.empty() || seen.back() != *wait->iProgress))
                    seen.push_back(*wait->iProgress);
                if (!seen.empty() && seen.back() >= aStopAfter) return seen;
            }
            H().Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return seen;
    }
    bool NoPartLeft() {
        const std::string folder = DataPath("microbrowser/download");
        if (!std::filesystem::exists(folder)) return true;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".part") return false;
        return true;
    }
    std::unique_ptr<CScriptManager> iManager;
};

TEST_F(ScriptDownloadTest, AVoiceComesInWithItsProgressShownAndIsInstalled) {
    const std::string bytes = OfferVoice(4000, 1024, 60);
    CVoiceManager& voices = *H().Environment().GetVoiceManager();
    EXPECT_FALSE(voices.IsVoiceAvailable(KIndexOfVoice61));
    ASSERT_EQ(RunDownload("cs=\"16\""), 1);
    EXPECT_EQ(H().Current(), COSALActiveViewer::KGadgetNumber);
    const std::vector<int32_t> seen = WatchProgress();
    ASSERT_EQ(H().Current(), COpener::KNumber);
    // The bar moved through values between the start and the end.
    ASSERT_GE(seen.size(), 3u);
    int32_t between = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        if (i) EXPECT_GE(seen[i], seen[i - 1]);
        if (seen[i] > 0 && seen[i] < 100) ++between;
    }
    EXPECT_GE(between, 2);
    EXPECT_EQ(Action(), "go:done");
    EXPECT_EQ(ReadAll(DataPath("voices/data61.chk")), bytes);
    EXPECT_TRUE(NoPartLeft());
    EXPECT_TRUE(voices.IsVoiceAvailable(KIndexOfVoice61));
    EXPECT_EQ(voices.GetSelectedVoice(), KIndexOfVoice61);
    // Through the data download, then the report of the outcome.
    ASSERT_EQ(Asked("gv").size(), 1u);
    EXPECT_NE(Asked("gv")[0].find("dd/gv 61 voices"), std::string::npos) << Asked("gv")[0];
    ASSERT_EQ(Asked("vda").size(), 1u);
    EXPECT_NE(Asked("vda")[0].find("dd/vda 61 voices 0"), std::string::npos) << Asked("vda")[0];
}

TEST_F(ScriptDownloadTest, StoppingTheDownloadLeavesNothingHalfInstalled) {
    // Eighteen pieces, a fifth of a second apart: time to stop it.
    OfferVoice(3000, 512, 200);
    ASSERT_EQ(RunDownload("cs=\"16\""), 1);
    const std::vector<int32_t> seen = WatchProgress(1);
    ASSERT_EQ(H().Current(), COSALActiveViewer::KGadgetNumber);
    ASSERT_FALSE(seen.empty());
    EXPECT_LT(seen.back(), 100);
    std::cout << "picture: " << H().Picture("script-download-progress") << "\n";
    H().Key(KKeySelect);  // the dialog's stop button
    ASSERT_TRUE(Settle());
    EXPECT_EQ(H().Current(), COpener::KNumber);
    EXPECT_EQ(H().TakeFlash(), "Download aborted");
    EXPECT_EQ(Action(), "go:cancelled");
    // Nothing of it stays: no pack, no part file, no voice.
    EXPECT_FALSE(std::filesystem::exists(DataPath("voices/data61.chk")));
    EXPECT_TRUE(NoPartLeft());
    EXPECT_FALSE(H().Environment().GetVoiceManager()->IsVoiceAvailable(KIndexOfVoice61));
    ASSERT_EQ(Asked("vda").size(), 1u);
    EXPECT_NE(Asked("vda")[0].find("dd/vda 61 voices 1"), std::string::npos) << Asked("vda")[0];
}

TEST_F(ScriptDownloadTest, NoRoomAsksNothingAndABrokenFileIsThrownAway) {
    // Far more than any disk: the screen closes with its no-room status.
    ASSERT_EQ(RunDownload("cs=\"2000000000\""), 1);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(H().Current(), COpener::KNumber);
    EXPECT_EQ(Action(), "go:noroom");
    EXPECT_TRUE(Asked("gv").empty());
    // The stand-in cuts the file short: failed, nothing installed.
    const std::string bytes = OfferVoice(4000, 1024, 0);
    iStub->Control("content", "{\"vd\": {\"files\": {\"61\": {\"cut\": 5000}}}}");
    ASSERT_EQ(RunDownload("cs=\"16\""), 1);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(H().Current(), COpener::KNumber);
    EXPECT_EQ(Action(), "go:failed");
    EXPECT_FALSE(std::filesystem::exists(DataPath("voices/data61.chk")));
    EXPECT_TRUE(NoPartLeft());
    // A file larger than the statement said is not the one offered.
    iStub->Control("content", "{\"vd\": {\"files\": {\"61\": {\"cut\": 100000000}}}}");
    ASSERT_EQ(RunDownload("cs=\"4\""), 1);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Action(), "go:failed");
    EXPECT_FALSE(std::filesystem::exists(DataPath("voices/data61.chk")));
    EXPECT_TRUE(NoPartLeft());
    (void)bytes;
}

// The download client on its own: names from the server, sizes and check
// values, and what stays when it fails.
TEST(DownloadClient, RefusesNamesThatLeaveTheirFolderAndChecksWhatArrived) {
    const struct {
        const char* iName;
        bool iPlain;
    } names[] = {
        {"monaco.dat", true}, {"../monaco.dat", false}, {"maps/monaco.dat", false}, {"maps\\a.dat", false},
        {".hidden", false},   {"", false},              {"a..b", false},           {"C:evil", false},
    };
    for (const auto& n : names) EXPECT_EQ(CDownloadManager::IsPlainName(Tptr(n.iName)), n.iPlain) << n.iName;
    uint32_t value = 0;
    EXPECT_TRUE(CDownloadManager::ParseCheckValue(Tptr("525463AA"), value));
    EXPECT_EQ(value, 0x525463AAu);
    EXPECT_FALSE(CDownloadManager::ParseCheckValue(Tptr("52546 3AA"), value));
    EXPECT_FALSE(CDownloadManager::ParseCheckValue(Tptr("525463A"), value));
    // The stand-in's value of its map file, computed there by its own code.
    std::string map;
    for (int i = 0; i < 64; ++i) map += "stand-in map of Monaco\n";
    EXPECT_EQ(Crc32Posix(reinterpret_cast<const uint8_t*>(map.data()), int32_t(map.size())), 0x525463AAu);
}

}  // namespace

}  // namespace download_tasks_test
