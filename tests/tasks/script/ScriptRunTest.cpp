// Scripts run statement by statement on the started navigator: each
// statement opens its real screen over the harness's opener, which receives
// the manager's result code when the screen closes; the test answers the
// screen in its record, as a user would have, and collects the answer and
// the action. Also the history and its variables, and the script resource
// packs in the micro browser's resource folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/environment/EnvironmentOnline.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/OsPath.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "services/identity/RuzevuManager.h"
#include "tasks/script/ScriptCodes.h"
#include "tasks/script/ScriptManager.h"
#include "tasks/script/SdkScreen.h"
#include "tests/tasks/TaskHarness.h"
#include "tools/packwriter/PackWriter.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace script_run_test {

using namespace tasktest;

namespace {

constexpr int32_t KCode = 0x80001;

// The opener's host: loads scripts into a manager, runs statements and
// collects their answers.
class TScriptRun {
public:
    explicit TScriptRun(THarness& aHarness) : iHarness(aHarness), iManager(&aHarness.Environment(), KCode) {
        iParser.iHost = &iManager;
    }
    bool Load(const std::string& aText) {
        std::string buffer = aText + '\0';
        TScriptList elements;
        if (!ParseScriptText(iParser, buffer.data(), int32_t(aText.size()), elements, iError)) return false;
        for (auto& element : elements) {
            auto* script = dynamic_cast<CScript*>(element.release());
            if (script) iManager.AddScript(std::unique_ptr<CScript>(script), 1);
        }
        return true;
    }
    int32_t Run(const std::string& aStatement, int32_t aTruncate = 1) {
        iHarness.Opener().iEvents.clear();
        return iManager.RunStatement(aTruncate, aStatement, "");
    }
    // The current screen closes (the user left it); the opener gets the code.
    void CloseScreen() {
        if (CGadget* current = iHarness.CurrentGadget()) current->Close();
    }
    int32_t Collect(std::string& aAction) { return iManager.CollectAnswer(aAction); }
    std::string Answer() const { return iManager.Answer(); }

    THarness& iHarness;
    CScriptManager iManager;
    TScriptParser iParser;
    TScriptError iError;
};

// A group of the main pack whose first two items are pictures.
int32_t MainPictureGroup(CGameEnvironment& aEnvironment) {
    CResourceHandler* pack = aEnvironment.GetMainResourceHandler();
    for (int32_t group = 1; pack && group < pack->GroupCount(); ++group) {
        if (pack->ItemCount(group) < 3) continue;
        const uint8_t* first = pack->GetItem(group, 1);
        const uint8_t* second = pack->GetItem(group, 2);
        if (first && second && first[0] == EPackItemSprite && second[0] == EPackItemSprite) return group;
    }
    return -1;
}

std::string Folder(int32_t aKind) {
    Tbuf<512> path;
    CFileManager::GetDirectoryPath(aKind, &path);
    return TOsPath(path).Get();
}

class ScriptRunTest : public testing::Test {
protected:
    void SetUp() override {
        iHarness = std::make_unique<THarness>();
        ASSERT_TRUE(iHarness->Started());
        iRun = std::make_unique<TScriptRun>(*iHarness);
    }
    std::unique_ptr<THarness> iHarness;
    std::unique_ptr<TScriptRun> iRun;
};

TEST_F(ScriptRunTest, AMenuOfEightShowsSixAndAnswersTheChosenId) {
    const int32_t group = MainPictureGroup(iHarness->Environment());
    ASSERT_GE(group, 0);
    std::string text = "<s id=\"svc\"><m id=\"menu\" tt=\"Online services\" bt=\"Services\" clt=\"Back\" a=\"stop\">";
    for (int i = 1; i <= 8; ++i) {
        text += "<mi id=\"" + std::to_string(i * 10) + "\" t=\"Service " + std::to_string(i) + "\" i=\"-" +
                std::to_string(group) + ":" + std::to_string(1 + i % 2) + "\" a=\"go:item" + std::to_string(i) + "\"/>";
    }
    text += "</m></s>";
    ASSERT_TRUE(iRun->Load(text)) << iRun->iError.Describe();
    THarness& h = *iHarness;
    ASSERT_EQ(iRun->Run("menu"), 1);
    ASSERT_EQ(h.Current(), CIconMenuGadget::KGadgetNumber);
    auto* menu = dynamic_cast<CScriptMenu*>(iRun->iManager.CurrentStatement());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->iItems.size(), 8u);
    EXPECT_EQ(menu->iRecord.iCount, 6);
    EXPECT_EQ(menu->iRecord.iItems[5].iCommand, 60);
    std::cout << "picture: " << h.Picture("script-menu") << "\n";
    // The user picks the third item.
    menu->iRecord.iChosen = 30;
    iRun->CloseScreen();
    EXPECT_EQ(h.Events(), "result " + std::to_string(KCode));
    std::string action;
    ASSERT_EQ(iRun->Collect(action), 1);
    EXPECT_EQ(iRun->Answer(), "30");
    EXPECT_EQ(action, "go:item3");
    // Left without a choice: the menu's own action and no answer.
    ASSERT_EQ(iRun->Run("menu"), 1);
    menu->iRecord.iBacked = 1;
    iRun->CloseScreen();
    ASSERT_EQ(iRun->Collect(action), 1);
    EXPECT_EQ(iRun->Answer(), "");
    EXPECT_EQ(action, "stop");
}

TEST_F(ScriptRunTest, ACheckListAnswersThreeAndSevenAndAMessageAnswersYes) {
    std::string text = "<s id=\"svc\"><ch id=\"check\" tt=\"Choose your services\" dt=\"Done\" a=\"go:note\">";
    for (int i = 1; i <= 7; ++i)
        text += "<lo id=\"" + std::to_string(i) + "\" t=\"Option " + std::to_string(i) + "\"" + (i == 1 ? " st=\"1\"" : "") + "/>";
    text += "</ch><ms id=\"note\" tt=\"Your choice\" rs=\"1\" a=\"go:next\">You chose $(check), not $(nothing)</ms>"
            "<ch id=\"wide\" tt=\"Many\" dt=\"Done\" a=\"stop\">";
    for (int i = 1; i <= 8; ++i) text += "<lo id=\"" + std::to_string(i) + "\" t=\"o\"/>";
    text += "</ch></s>";
    ASSERT_TRUE(iRun->Load(text)) << iRun->iError.Describe();
    THarness& h = *iHarness;
    ASSERT_EQ(iRun->Run("check"), 1);
    ASSERT_EQ(h.Current(), CCheckboxGadget::KGadgetNumber);  // seven options without images: check boxes
    auto* check = dynamic_cast<CScriptCheckList*>(iRun->iManager.CurrentStatement());
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->iBoxes.iCount, 7);
    EXPECT_EQ(check->iBoxes.iBoxes[0].iChecked, 1);
    std::cout << "picture: " << h.Picture("script-checklist") << "\n";
    // The user takes the first one off and checks 3 and 7.
    check->iBoxes.iBoxes[0].iChecked = 0;
    check->iBoxes.iBoxes[2].iChecked = 1;
    check->iBoxes.iBoxes[6].iChecked = 1;
    iRun->CloseScreen();
    std::string action;
    ASSERT_EQ(iRun->Collect(action), 1);
    EXPECT_EQ(iRun->Answer(), "3,7");
    EXPECT_EQ(action, "go:note");

    // The message substitutes the answer; without "ca" it has one button, Ok.
    ASSERT_EQ(iRun->Run("note"), 1);
    ASSERT_EQ(h.Current(), CGenericQueryGadget::KGadgetNumber);
    auto* note = dynamic_cast<CScriptMessage*>(iRun->iManager.CurrentStatement());
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(std::string(h.Opener().GetText(note->iRecord.iMessageText)), "You chose 3,7, not ???");
    EXPECT_EQ(note->iRecord.iAffirmativeText, 3);  // StrOk
    EXPECT_FALSE(note->iRecord.HasNegative());
    std::cout << "picture: " << h.Picture("script-message") << "\n";
    h.CurrentGadget()->HandleCommand('Y');  // the one button
    EXPECT_EQ(h.Events(), "result " + std::to_string(KCode));
    ASSERT_EQ(iRun->Collect(action), 1);
    EXPECT_EQ(iRun->Answer(), "yes");
    EXPECT_EQ(action, "go:next");
    // Left without accepting: the action "ca", which is empty here.
    ASSERT_EQ(iRun->Run("note"), 1);
    iRun->CloseScreen();
    ASSERT_EQ(iRun->Collect(action), 1);
    EXPECT_EQ(iRun->Answer(), "cancel");
    EXPECT_EQ(action, "");

    // Eight options need the list with check marks.
    ASSERT_EQ(iRun->Run("wide"), 1);
    EXPECT_EQ(h.Current(), CListGadget::KGadgetNumber);
    auto* wide = dynamic_cast<CScriptCheckList*>(iRun->iManager.CurrentStatement());
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->InListMode(), 1);
    EXPECT_EQ(wide->iList->iCheckMode, 1);
    iRun->CloseScreen();
    iRun->Collect(action);
}

TEST_F(ScriptRunTest, GoTruncatesTheHistoryAndAForgottenAnswerBecomesQuestionMarks) {
    ASSERT_TRUE(iRun->Load("<s id=\"svc\"><el id=\"a\" ex=\"sv\" p=\"alpha\" a=\"go:b\"/>"
                           "<el id=\"b\" ex=\"sv\" p=\"beta\" a=\"go:a\"/><el id=\"c\" ex=\"zz\" a=\"stop\"/></s>"));
    CScriptManager& m = iRun->iManager;
    std::string action, script, statement;
    // "sv" answers at once, without a screen.
    ASSERT_EQ(iRun->Run("a"), 0);
    EXPECT_EQ(iHarness->Current(), COpener::KNumber);
    ASSERT_EQ(iRun->Collect(action), 1);
    EXPECT_EQ(action, "go:b");
    EXPECT_EQ(m.PreviousStatement(script, statement), 0);  // one entry: no previous statement
    EXPECT_EQ(script + statement, "");
    ASSERT_EQ(iRun->Run("b"), 0);
    ASSERT_EQ(iRun->Collect(action), 1);
    EXPECT_EQ(m.Substitute("$(a)/$(svc.b)/$(.b)/$(b"), "alpha/beta/beta/$(b");
    EXPECT_EQ(m.PreviousStatement(script, statement), 1);
    EXPECT_EQ(script + "." + statement, "svc.a");
    // Going to a again forgets the answers from a on.
    ASSERT_EQ(iRun->Run("a", 1), 0);
    EXPECT_EQ(m.HistoryCount(), 0);
    EXPECT_EQ(m.Substitute("b was $(b)"), "b was ???");
    ASSERT_EQ(iRun->Collect(action), 1);
    EXPECT_EQ(m.Substitute("$(a) $(b)"), "alpha ???");
    // Pushing keeps the history; a command code that does not exist cannot run.
    ASSERT_EQ(iRun->Run("b", 0), 0);
    ASSERT_EQ(iRun->Collect(action), 1);
    EXPECT_EQ(m.HistoryCount(), 2);
    EXPECT_EQ(iRun->Run("c"), 2);
    EXPECT_EQ(m.IsRunning(), 0);
    EXPECT_EQ(iRun->Run("nowhere"), 2);
    // Two scripts of one id: the second replaces the first in place.
    ASSERT_TRUE(iRun->Load("<s id=\"other\"><el id=\"x\" ex=\"sv\" p=\"1\"/></s>"));
    ASSERT_TRUE(iRun->Load("<s id=\"SVC\"><el id=\"z\" ex=\"sv\" p=\"2\"/></s>"));
    EXPECT_EQ(m.ScriptCount(), 2);
    EXPECT_EQ(m.FindScript("svc"), 0);
    EXPECT_EQ(m.CurrentScriptId(), "SVC");
}

TEST_F(ScriptRunTest, APasswordIsAnsweredScrambledNeverAsTyped) {
    THarness& h = *iHarness;
    ASSERT_TRUE(iRun->Load("<s id=\"svc\"><i id=\"pw\" tt=\"Password\" fmt=\"password\" mx=\"12\" a=\"go:next\"/>"
                           "<i id=\"name\" tt=\"Name\" ia=\"2\" a=\"stop\"/></s>"));
    std::string action;
    // Without a provisioned service key there is no table to scramble with: no answer at all.
    ASSERT_EQ(iRun->Run("pw"), 1);
    ASSERT_EQ(h.Current(), CGenericInputGadget::KNumber);
    auto* entry = dynamic_cast<CScriptInputText*>(iRun->iManager.CurrentStatement());
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->iRecord.iBrowserFlags & KBrowseMasked, 0u);
    entry->iRecord.iText.CopyZ("Secret42");
    iRun->CloseScreen();
    EXPECT_EQ(iRun->Collect(action), 0);
    EXPECT_EQ(iRun->Answer(), "");
    // With the deployment's key.
    std::ofstream(h.iUi.iBridge.iFolder.Os("servicekey.txt")) << "K3y-8ch!\n";
    CEnvironmentOnline& online = *h.Environment().Online();
    online.Identity()->Init(online);
    ASSERT_EQ(iRun->Run("pw"), 1);
    entry->iRecord.iText.CopyZ("Secret42");
    std::cout << "picture: " << h.Picture("script-password") << "\n";
    iRun->CloseScreen();
    ASSERT_EQ(iRun->Collect(action), 1);
    const std::string answer = iRun->Answer();
    EXPECT_EQ(action, "go:next");
    EXPECT_EQ(answer.size(), std::string("SECRET42A").size());
    EXPECT_EQ(answer.find("Secret42"), std::string::npos);
    EXPECT_EQ(answer.find("SECRET42"), std::string::npos);
    uint8_t table[KScriptKeyTableSize];
    ASSERT_TRUE(ScriptAnswerKeyTable("K3y-8ch!", table));
    std::string plain = answer;
    ASSERT_TRUE(DecodeScriptPassword(table, plain));
    EXPECT_EQ(plain, "SECRET42");
    // An ordinary entry answers what was typed; ia 2 asks for capitals.
    ASSERT_EQ(iRun->Run("name"), 1);
    EXPECT_NE(entry->iRecord.iBrowserFlags, 0u);
    auto* name = dynamic_cast<CScriptInputText*>(iRun->iManager.CurrentStatement());
    EXPECT_NE(name->iRecord.iBrowserFlags & KBrowseUpperCase, 0u);
    name->iRecord.iText.CopyZ("Ann");
    iRun->CloseScreen();
    ASSERT_EQ(iRun->Collect(action), 1);
    EXPECT_EQ(iRun->Answer(), "Ann");
}

TEST_F(ScriptRunTest, QuickLocateSwitchesTheMenuAlternatives) {
    THarness& h = *iHarness;
    const std::string group = std::to_string(MainPictureGroup(h.Environment()));
    ASSERT_TRUE(iRun->Load("<s id=\"svc\"><m id=\"menu\" tt=\"T\" clt=\"B\">"
                           "<mi id=\"1\" t=\"Plain\" alt=\"Quick\" alc=\"ee\" i=\"-" + group + ":1\" ali=\"-" + group +
                           ":2\" a=\"x\"/></m>"
                           "<el id=\"switch\" ex=\"ee\" a=\"go:menu\"/></s>"));
    h.Environment().SetQuickLocateFlag(1);
    ASSERT_EQ(iRun->Run("menu"), 1);
    auto* menu = dynamic_cast<CScriptMenu*>(iRun->iManager.CurrentStatement());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(std::string(h.Opener().GetText(menu->iRecord.iItems[0].iTextId)), "Quick");
    EXPECT_EQ(menu->iRecord.iItems[0].iImageFrame, 2);
    iRun->CloseScreen();
    std::string action;
    iRun->Collect(action);
    // The local command switches the flag off, closes at once and says so.
    ASSERT_EQ(iRun->Run("switch"), 1);
    EXPECT_EQ(h.Current(), CSdkGadget::KGadgetNumber);
    EXPECT_EQ(h.Environment().QuickLocateFlag(), 0);
    EXPECT_EQ(h.TakeFlash(), h.Opener().GetText(3006));
    h.Frames(1);
    EXPECT_EQ(h.Events(), "result " + std::to_string(KCode));
    ASSERT_EQ(iRun->Collect(action), 1);
    EXPECT_EQ(action, "go:menu");
    ASSERT_EQ(iRun->Run("menu"), 1);
    EXPECT_EQ(std::string(h.Opener().GetText(menu->iRecord.iItems[0].iTextId)), "Plain");
    EXPECT_EQ(menu->iRecord.iItems[0].iImageFrame, 1);
    iRun->CloseScreen();
}

// ---- resource packs ----------------------------------------------------------------------------------

void WritePack(const std::string& aPath, int32_t aSprites) {
    packwriter::TPackBuilder pack;
    pack.AddGroup();
    pack.AddInfo("1.00", {});
    pack.AddGroup();
    for (int32_t i = 0; i < aSprites; ++i) {
        packwriter::TBytes pixels(4 * 4 * 2, uint8_t(0x1F * (i + 1)));
        pack.AddSprite(0x08 | 0x02, 4, 4, pixels);
    }
    pack.WriteFile(aPath);
}

TEST_F(ScriptRunTest, LoadingAPackDeletesTheOlderVersionsOfItsFamilyOnly) {
    const std::string folder = Folder(CResourceManager::KResourceFolderKind);
    std::filesystem::create_directories(folder);
    for (const char* name : {"A_1.chk", "A_2.chk", "B_1.chk", "AB.chk"}) WritePack(folder + "/" + name, 2);
    std::ofstream(folder + "/C_1.chk").close();  // an empty pack: a failed download
    CFileExistsCache::Instance().Clear();
    CResourceManager& packs = iRun->iManager.Resources();
    EXPECT_EQ(packs.IsPackMissing("A_2"), 0);
    EXPECT_EQ(packs.IsPackMissing("D_1"), 1);
    EXPECT_EQ(packs.IsPackMissing(""), 0);
    EXPECT_EQ(packs.IsPackMissing("C_1"), 1);
    EXPECT_FALSE(std::filesystem::exists(folder + "/C_1.chk"));  // deleted, to be fetched again
    EXPECT_EQ(packs.NeedsLoad("A_2"), 1);  // nothing loaded yet: the first pack always loads
    ASSERT_EQ(packs.LoadPack("A_2"), 1);
    EXPECT_EQ(packs.NeedsLoad("a_2"), 0);
    EXPECT_FALSE(std::filesystem::exists(folder + "/A_1.chk"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/AB.chk"));  // its name begins with the family too
    EXPECT_TRUE(std::filesystem::exists(folder + "/A_2.chk"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/B_1.chk"));
    EXPECT_EQ(packs.LoadPack("E_1"), 0);  // no file: nothing changes
    EXPECT_EQ(packs.LoadedName(), "A_2");

    // Images: "1:1" is group 1, item 1 of the script's pack; "-G:1" of the main pack.
    const std::string group = std::to_string(MainPictureGroup(iHarness->Environment()));
    ASSERT_TRUE(iRun->Load("<s id=\"p\" re=\"A_2\"><se id=\"list\" tt=\"Pick\">"
                           "<lo id=\"1\" t=\"a\" i=\"1:1\"/><lo id=\"2\" t=\"b\" i=\"-" + group + ":1\"/></se>"
                           "<se id=\"bad\" tt=\"Pick\"><lo id=\"1\" t=\"a\" i=\"1:5\"/></se></s>"));
    const int32_t main = packs.MainPackCount();
    auto* list = dynamic_cast<CScriptSelect*>(iRun->iManager.CurrentScript()->Statement(0));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Option(0)->iImage.iItem, main + 1);
    EXPECT_EQ(iRun->iManager.EnsureResources(), 1);
    EXPECT_NE(packs.ResolveImage(list->Option(0)->iImage), nullptr);
    ASSERT_EQ(iRun->Run("list"), 1);
    EXPECT_NE(list->iRecord->iItems[0].iSprite, nullptr);
    std::cout << "picture: " << iHarness->Picture("script-list-pack") << "\n";
    list->iRecord->iChosenItem = 1;
    list->iRecord->iResult = TParamsListGadget::EChosen;
    iRun->CloseScreen();
    std::string action;
    ASSERT_EQ(iRun->Collect(action), 1);
    EXPECT_EQ(iRun->Answer(), "2");
    // An image beyond the pack's items: the statement does not run and nothing opens.
    EXPECT_EQ(iRun->Run("bad"), 2);
    EXPECT_EQ(iHarness->Current(), COpener::KNumber);
    // The manager's reset unloads the pack.
    iRun->iManager.Reset(1);
    EXPECT_EQ(iHarness->Environment().ScriptResourcePack(), nullptr);
    EXPECT_EQ(packs.NeedsLoad("A_2"), 1);
}

}  // namespace

}  // namespace script_run_test
