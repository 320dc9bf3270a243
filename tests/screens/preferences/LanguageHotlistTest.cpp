// The language hotlist: the language list file's lines read into table
// rows (separators, regional codes winning over the bare code, a code the
// table lacks ending the line, the five-entry limit), and the screen on the
// started navigator with "lanspec.cfg" in the user folder: several
// languages give a menu with "More", one language switches at once and
// asks, two files in two map folders give nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/files/FileHelpers.h"
#include "screens/preferences/LanguageHotlist.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/tasks/TaskHarness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace language_hotlist_test {

using namespace tasktest;

namespace {

constexpr int32_t KHotlist = CMenuLanguageHotlist::KGadgetNumber;
constexpr int32_t KQuery = 24;

std::string Codes(const char* aText) {
    std::vector<int32_t> rows;
    CMenuLanguageHotlist::ParseText(aText, int32_t(std::strlen(aText)), rows);
    int32_t count = 0;
    const TLanguageCode* table = CMenuLanguageHotlist::CodeTable(count);
    std::string out;
    for (int32_t row : rows) out += (out.empty() ? "" : " ") + std::string(table[row].iCode);
    return out;
}

struct THotlistUi {
    THotlistUi() : iUi(Options()) {}
    static THarnessOptions Options() {
        THarnessOptions o;
        o.iStandIns = {KQuery};
        return o;
    }
    std::string Root() { return iUi.iUi.iBridge.iFolder.Os(); }
    void Put(const std::string& aRelative, const std::string& aText) {
        const std::string path = Root() + "/" + aRelative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        test::WriteBytes(path, aText);
        CFileExistsCache::Instance().Clear();
    }
    CMenuLanguageHotlist& Screen() { return iUi.Screen<CMenuLanguageHotlist>(KHotlist); }
    THarness iUi;
    TParamsLanguageHotlist iRecord;
};

}  // namespace

TEST(LanguageHotlist, TheListFileReadAsTheTableRows) {
    struct TCase {
        const char* iText;
        const char* iCodes;
    };
    const TCase cases[] = {
        {"DEU,FRA,ITA\n", "DEU FRA ITA"},
        {"eng:usa\n", "ENG:USA"},             // the regional row before the bare code
        {"ENGX\n", "ENG"},                    // one character skipped after a code
        {"DEU FR ITA\n", "DEU"},              // FR matches no row: the line ends
        {"\n\r\nPOR:BRA, 12 NED\n", "POR:BRA NED"},  // empty lines skipped, digits and spaces passed
        {"DEU\nFRA,ITA,ESP,POL,CZE\nNED\n", "DEU FRA ITA ESP POL CZE"},  // the line that passes five is read whole
        {"", ""},
        {"xyz,DEU\n", ""},
    };
    for (const TCase& c : cases) EXPECT_EQ(Codes(c.iText), c.iCodes) << c.iText;
    // At most 127 characters of a line are read.
    std::string line(124, ' ');
    line = "DEU" + line.substr(0, 123) + "FRA\n";
    EXPECT_EQ(Codes(line.c_str()), "DEU");
    // The row's name and flag.
    int32_t count = 0;
    const TLanguageCode* table = CMenuLanguageHotlist::CodeTable(count);
    EXPECT_EQ(count, 33);
    std::vector<int32_t> rows;
    CMenuLanguageHotlist::ParseLine("eng:usa", rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(table[rows[0]].iText, 2043);
    EXPECT_EQ(table[rows[0]].iImage, 170 << 16 | 7);
}

TEST(LanguageHotlist, SeveralLanguagesGiveTheMenuWithMore) {
    THotlistUi ui;
    ASSERT_TRUE(ui.iUi.Started());
    ui.Put("lanspec.cfg", "DEU,FRA,ITA\n");
    ui.iUi.Open(KHotlist, &ui.iRecord, 77);
    ASSERT_EQ(ui.iUi.Current(), KHotlist);
    CMenuLanguageHotlist& menu = ui.Screen();
    ASSERT_EQ(menu.ItemCount(), 4);
    EXPECT_EQ(menu.Item(0).iCommand, CMenuLanguageHotlist::KFirstEntry);
    EXPECT_EQ(menu.Item(0).iTexts[0], 2042);
    EXPECT_EQ(menu.Item(2).iTexts[0], 2046);
    EXPECT_EQ(menu.Item(3).iCommand, CMenuLanguageHotlist::KMoreEntry);
    EXPECT_EQ(ui.iRecord.iLanguageText, -1);
    const std::string picture = ui.iUi.Picture("language_hotlist");
    EXPECT_FALSE(picture.empty());
    // French chosen: the language switches at once.
    menu.ChooseItem(CMenuLanguageHotlist::KFirstEntry + 1);
    EXPECT_EQ(ui.iRecord.iLanguageText, 2044);
    EXPECT_EQ(ui.iUi.Word(2), 3);
    EXPECT_EQ(ui.iUi.Events(), "result 77");
    // "More" leaves the language and answers -1.
    ui.iUi.Open(KHotlist, &ui.iRecord, 77);
    ui.Screen().ChooseItem(CMenuLanguageHotlist::KMoreEntry);
    EXPECT_EQ(ui.iRecord.iLanguageText, -1);
    EXPECT_EQ(ui.iUi.Word(2), 3);
}

TEST(LanguageHotlist, OneLanguageSwitchesAndAsks) {
    THotlistUi ui;
    ASSERT_TRUE(ui.iUi.Started());
    ui.Put("lanspec.cfg", "ita\n");
    ui.iUi.Open(KHotlist, &ui.iRecord, 77);
    EXPECT_EQ(ui.iUi.Word(2), 5);  // switched before the question
    ASSERT_EQ(ui.iUi.Current(), KQuery);
    EXPECT_EQ(ui.iUi.LastOpened().iCode, CMenuLanguageHotlist::KConfirmCode);
    EXPECT_EQ(ui.Screen().Query().iMessageText, 610);
    EXPECT_EQ(ui.Screen().Query().iNegativeText, 316);
    ui.iUi.Answer([](void* r) { static_cast<TParamsQueryGadget*>(r)->iAnswerAffirmative = 1; });
    EXPECT_EQ(ui.iRecord.iLanguageText, 2046);
    EXPECT_EQ(ui.iUi.Events(), "result 77");
    // The second button goes on to the full list.
    ui.iUi.Open(KHotlist, &ui.iRecord, 77);
    ui.iUi.Answer([](void* r) { static_cast<TParamsQueryGadget*>(r)->iAnswerAffirmative = 0; });
    EXPECT_EQ(ui.iRecord.iLanguageText, -1);
}

TEST(LanguageHotlist, TwoListsInTwoMapFoldersGiveNone) {
    THotlistUi ui;
    ASSERT_TRUE(ui.iUi.Started());
    ui.Put("MapA/lanspec.cfg", "DEU,FRA\n");
    ui.Put("MapB/lanspec.cfg", "ITA\n");
    ui.Put("voices/lanspec.cfg", "ESP\n");  // the device's own folders are not searched
    Tbuf<512> path;
    EXPECT_EQ(CMenuLanguageHotlist::FindLanspecFile(path), 0);
    ui.iUi.Open(KHotlist, &ui.iRecord, 77);
    EXPECT_EQ(ui.iUi.Events(), "result 77");
    EXPECT_EQ(ui.iRecord.iLanguageText, -1);
    EXPECT_NE(ui.iUi.Current(), KHotlist);
    // One map folder's list alone is the one.
    std::filesystem::remove(ui.Root() + "/MapB/lanspec.cfg");
    CFileExistsCache::Instance().Clear();
    EXPECT_EQ(CMenuLanguageHotlist::FindLanspecFile(path), 1);
    EXPECT_NE(std::string(reinterpret_cast<const char*>(path.Ptr()), size_t(path.ByteLength())).find("MapA"),
              std::string::npos);
}

}  // namespace language_hotlist_test
