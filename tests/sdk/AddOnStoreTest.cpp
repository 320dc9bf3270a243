// The registry folder's files as the store reads them: the menu file's
// keywords, descriptors and their commands, menu files whole and broken at
// every kind of line, and the limits on descriptors and pages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "sdk/commands/AddOnStore.h"

namespace {

// Numbered keywords add their number to a base: TASK_SDK7 is 500 + 7, TASK_PAGE20 is 1000 + 20,
// and no number counts as 0. Past 50 or 20, or with anything but digits behind, the result is -1.
// Case does not matter. TASK_NONE gives -1 as well, so the value alone does not tell it from an
// unknown word, while 0 is a valid result (BLOCK_MAIN).
TEST(AddOnStore, TheMenuFilesKeywords) {
    struct TCase {
        const char* iName;
        int32_t iValue;
    };
    const TCase cases[] = {
        {"TASK_SDK7", 507},          {"TASK_SDK0", 500},        {"TASK_SDK50", 550},
        {"TASK_SDK51", -1},          {"TASK_PAGE21", -1},       {"task_page3", 1003},
        {"TASK_PAGE20", 1020},       {"TASK_SDK", 500},         {"TASK_PAGE", 1000},
        {"TASK_ABOUT", 1000160},     {"task_about", 1000160},   {"TASK_NONE", -1},
        {"BLOCK_MAIN", 0},           {"BLOCK_PREF", 1},         {"BLOCK_CURSOR", 2},
        {"TASK_TRAVEL_VIA", 1000225}, {"BTM_DONE", 1000002},    {"TASK_JUKEBOX", 1000210},
        {"TASK_SDK-1", -1},          {"TASK_SDK7x", -1},        {"NOT_A_KEYWORD", -1},
        {"", -1},
    };
    for (const TCase& c : cases) EXPECT_EQ(CAddOnStore::KeywordValue(c.iName), c.iValue) << c.iName;
}

TEST(AddOnStore, ADescriptorWithItsCommands) {
    CAddOnStore store;
    // The text opens with a UTF-8 byte order mark, which must not become part of the first key,
    // and mixes both kinds of line end. The escape \xBF ends only because "V" is no hex digit; a
    // key starting with A to F there would be swallowed by it.
    store.ReadDescriptor("\xEF\xBB\xBFVersion|3|\r\nAppName|Nav|\nAppName|Navi|\nAppPort|4711|\n"
                         "COMMAND|CMD|start|start.bmp|Start|\n"
                         "COMMAND|CMD|four|fields|\n"            // too few fields: ignored
                         "COMMAND|WHATEVER|m|i.bmp|Other|\n"    // an unknown kind is kind 1
                         "COMMAND|GEO|here|here.bmp|Here|\n"
                         "COMMAND|POI|p|p.bmp|P|\nCOMMAND|GEONAME|g|g.bmp|G|\n"
                         "Just text\nKey|value|extra|\n");
    ASSERT_EQ(store.DescriptorCount(), 1);
    EXPECT_EQ(store.Descriptor(0).iVersion, 3);
    EXPECT_EQ(store.Descriptor(0).iName, "Navi");  // a repeated key replaces the earlier value
    EXPECT_EQ(store.Descriptor(0).iPort, 4711);
    // A key the text never gives leaves its field empty.
    EXPECT_EQ(store.Descriptor(0).iMainTitle, "");
    // Six COMMAND lines less the one with too few fields. This has to be an ASSERT, since the
    // lines below dereference CommandAt(0) to CommandAt(4).
    ASSERT_EQ(store.CommandCount(), 5);
    // In the order of the lines in the text: CMD, WHATEVER, GEO, POI, GEONAME.
    const int32_t kinds[] = {CAddOnStore::EKindMainMenu, CAddOnStore::EKindOther, CAddOnStore::EKindMapBrowse,
                             CAddOnStore::EKindPoi, CAddOnStore::EKindGeoName};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(store.CommandAt(i)->iKind, kinds[i]) << i;
    EXPECT_EQ(store.CommandAt(0)->iMessage, "start");
    EXPECT_EQ(store.CommandAt(0)->iIconFile, "start.bmp");
    EXPECT_EQ(store.CommandAt(0)->iLabel, "Start");
    // An index outside the list, on either side, gives null and not the nearest command.
    EXPECT_EQ(store.CommandAt(5), nullptr);
    EXPECT_EQ(store.CommandAt(-1), nullptr);
}

TEST(AddOnStore, AWholeMenuFile) {
    CAddOnStore store;
    // ReadMenu returns the number of the line that stopped it, and 0 when the whole text was read;
    // the empty line in the middle does not count as broken.
    EXPECT_EQ(store.ReadMenu("MENUBLOCK|BLOCK_MAIN|TASK_NONE|\n"
                             "MENUPAGE|TASK_PAGE1|Main|\n"
                             "MENUITEM|TASK_ABOUT|\"about.bmp\"|\"About us\"|1|\n"
                             "MENUITEM|TASK_SDK7|TASK_ABOUT|TASK_JUKEBOX|0|\n"
                             "MENUPAGE|TASK_PAGE2|Second|\n"
                             "\n"
                             "MENUBLOCK|BLOCK_CURSOR|TASK_NONE|\n"
                             "MENUPAGE|TASK_PAGE3|Map|\n"
                             "MENUITEM|TASK_CENTER_ON_MAP|||\n"),
              0);
    EXPECT_EQ(store.PageCount(), 3);
    EXPECT_TRUE(store.HasMainBlock());
    EXPECT_TRUE(store.HasMapBlock());
    // First and last page are positions in the store's page list, counted across blocks: the main
    // block holds 0 and 1.
    EXPECT_EQ(store.BlockAt(CAddOnStore::EBlockMain).iFirstPage, 0);
    EXPECT_EQ(store.BlockLastPage(CAddOnStore::EBlockMain), 1);
    // Here the result is the page keyword's value, 1003 for TASK_PAGE3, not its position 2. A
    // block the file does not have gives -1.
    EXPECT_EQ(store.BlockFirstPageId(CAddOnStore::EBlockMapBrowse), 1003);
    EXPECT_EQ(store.BlockFirstPageId(CAddOnStore::EBlockPreferences), -1);
    const CAddOnStore::TPage& main = store.PageAt(0);
    EXPECT_EQ(main.iTitle, "Main");
    // A quoted field is a file name or a text and sets EItemImage or EItemLabelText; the closing 1
    // sets EItemMarked.
    EXPECT_EQ(main.iItems[0].iFlags, CAddOnStore::EItemMarked | CAddOnStore::EItemLabelText | CAddOnStore::EItemImage);
    EXPECT_EQ(main.iItems[0].iImage, "about.bmp");
    EXPECT_EQ(main.iItems[0].iLabel, "About us");
    // The position in the store's image list, where about.bmp is the first entry.
    EXPECT_EQ(main.iItems[0].iImageNumber, 0);
    // The second item has keywords without quotes in both fields, so they end up as ids and add
    // nothing to the image list.
    EXPECT_EQ(main.iItems[1].iCommand, 507);
    EXPECT_EQ(main.iItems[1].iIconId, 1000160);  // the built-in About item's icon
    EXPECT_EQ(main.iItems[1].iLabelId, 1000210);
    EXPECT_EQ(main.iItems[2].iCommand, -1);      // an item not given stays empty
    EXPECT_EQ(store.ImageCount(), 1);
    EXPECT_EQ(store.ImageName(0), "about.bmp");
}

// Line numbers count from 1. The good text has three lines, so a broken line added behind it is
// reported as 4, with its one page kept.
TEST(AddOnStore, BrokenLinesEndTheMenuFileKeepingWhatCameBefore) {
    const std::string good = "MENUBLOCK|BLOCK_MAIN|TASK_NONE|\nMENUPAGE|TASK_PAGE1|Main|\nMENUITEM|TASK_ABOUT|||\n";
    std::string seven = "MENUBLOCK|BLOCK_MAIN|TASK_NONE|\nMENUPAGE|TASK_PAGE1|Main|\n";
    for (int32_t i = 0; i < 7; ++i) seven += "MENUITEM|TASK_ABOUT|||\n";
    std::string pages;
    for (int32_t i = 0; i < 21; ++i) pages += "MENUPAGE|TASK_PAGE1|P|\n";
    struct TCase {
        std::string iText;
        int32_t iErrorLine;
        int32_t iPages;
    };
    const TCase cases[] = {
        {"Hello world|\n" + good, 1, 0},                          // no record name: nothing defined
        {good + "MENUWHAT|x|\n", 4, 1},
        {good + "MENUBLOCK|BLOCK_MAIN|\n", 4, 1},                  // fewer than three fields
        {good + "MENUBLOCK|TASK_ABOUT|TASK_NONE|\n", 4, 1},        // no block keyword
        {good + "MENUPAGE|\n", 4, 1},
        {good + "MENUPAGE|TASK_NONE|x|\n", 4, 1},                  // a page keyword of value -1
        {good + "MENUPAGE|TASK_SDK51|x|\n", 4, 1},
        {"MENUITEM|TASK_ABOUT|||\n", 1, 0},                        // an item before any page
        {good + "MENUITEM|\n", 4, 1},
        {seven, 9, 1},                                             // a seventh item
        {pages, 21, 20},                                           // 20 pages at most
        {good + "MENUITEM|TASK_ABOUT|\"unclosed|x|\n", 0, 1},       // taken as far as it goes
        {good + "   \t\n", 0, 1},
        {good + "no separator at all\n", 4, 1},
    };
    for (const TCase& c : cases) {
        // A new store for each case, so that no page count depends on the case before.
        CAddOnStore store;
        EXPECT_EQ(store.ReadMenu(c.iText), c.iErrorLine) << c.iText;
        EXPECT_EQ(store.PageCount(), c.iPages) << c.iText;
        // On an error the blocks' last pages and the flags are not set.
        if (c.iErrorLine) EXPECT_FALSE(store.HasMainBlock()) << c.iText;
    }
}

TEST(AddOnStore, TheRegistryFolderGivesTenDescriptorsAndItsMenuFile) {
    // mkdtemp writes the real name over the X's in place, so pattern holds the folder's path
    // afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "addon-store-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern + "/";
    // One descriptor more than the store takes, with the extension in upper and lower case by
    // turns. Each brings one command, so ten commands show that the one left out added none. The
    // order in which a folder is listed is not fixed, so only counts are checked, not which names
    // were taken.
    for (int32_t i = 0; i < 11; ++i)
        std::ofstream(folder + "app" + std::to_string(i) + (i % 2 ? ".CAP" : ".cap"))
            << "AppName|App" << i << "|\nCOMMAND|CMD|go" << i << "|i.bmp|Go|\n";
    std::ofstream(folder + "notes.txt") << "AppName|Not|\n";
    std::ofstream(folder + "PELMAR.MNU") << "MENUBLOCK|BLOCK_MAIN|TASK_NONE|\nMENUPAGE|TASK_PAGE1|Main|\n";
    CAddOnStore store;
    store.Load(folder);
    EXPECT_EQ(store.DescriptorCount(), 10);
    EXPECT_EQ(store.CommandCount(), 10);
    EXPECT_EQ(store.PageCount(), 1);
    EXPECT_TRUE(store.HasMainBlock());
    store.Release();
    EXPECT_EQ(store.DescriptorCount(), 0);
    EXPECT_EQ(store.CommandCount(), 0);
    // Removed before the last Load, which uses the same path to stand for a folder that does not
    // exist.
    std::filesystem::remove_all(pattern);
    // A folder that is not there gives an empty store.
    store.Load(folder);
    EXPECT_EQ(store.DescriptorCount(), 0);
}

}  // namespace
