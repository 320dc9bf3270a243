// The widget bridge's side in process: a menu's widget tree as the remote
// Focus host receives it (a recording host standing for it), the events
// that come back, the full-mode request, the image table; and the Focus
// resource pack's check, on packs written here.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/text/Tdes.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "screens/focus/FocusScreens.h"
#include "screens/focus/WidgetBridge.h"
#include "tools/packwriter/PackWriter.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace widget_bridge_test {

using namespace focus_screens;

namespace {

// A remote Focus host: every message as a line; a priority above 0 gets
// full mode at once, as a host without other clients gives it.
class TRemoteHost : public reflection::IFocusFemale {
public:
    int32_t RegisterPeer(reflection::IFocusMale*) override { return 0; }
    int32_t UnregisterPeer(reflection::IFocusMale*) override { return 0; }
    int32_t RegisterClient(reflection::IFocusMale*, uint8_t aId) override { return Log("register " + std::to_string(aId)); }
    int32_t SetPriority(reflection::IFocusMale* aCaller, uint8_t aPriority) override {
        Log("priority " + std::to_string(aPriority));
        if (aPriority > 0) aCaller->FullMode(this);
        else aCaller->BackgroundMode(this);
        return 0;
    }
    int32_t SelectTemplate(reflection::IFocusMale*, uint8_t aSession, uint16_t aTemplate) override {
        return Log("select " + std::to_string(aSession) + " " + std::to_string(aTemplate));
    }
    int32_t SetProperty(reflection::IFocusMale*, uint8_t aSession, uint8_t aControl, uint8_t aProperty,
                        const reflection::TFocusValue* aValue) override {
        const TFocusValue value = FromWire(aValue);
        const std::string datum = value.iType == EFocusText ? "\"" + value.iText + "\"" : std::to_string(value.iDatum);
        return Log("set " + std::to_string(aSession) + " " + std::to_string(aControl) + " " + std::to_string(aProperty) +
                   " t" + std::to_string(value.iType) + " " + datum);
    }
    int32_t SetIndexedProperty(reflection::IFocusMale*, uint8_t, uint8_t, uint8_t, uint8_t,
                               const reflection::TFocusValue*) override {
        return Log("indexed");
    }
    int32_t RemoveAllItems(reflection::IFocusMale*, uint8_t, uint8_t) override { return Log("remove all"); }
    int32_t RemoveItem(reflection::IFocusMale*, uint8_t, uint8_t, uint8_t) override { return Log("remove"); }
    int32_t Commit(reflection::IFocusMale*, uint8_t aSession) override { return Log("commit " + std::to_string(aSession)); }

    int32_t Log(std::string aLine) {
        iLines.push_back(std::move(aLine));
        return 0;
    }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(iLines);
        return out;
    }
    std::vector<std::string> iLines;
};

// The bridge with the taps on the current screen recorded.
class TBridge : public CWendrakeClientFocus {
public:
    using CWendrakeClientFocus::CWendrakeClientFocus;
    std::vector<int32_t> iTaps;

protected:
    void TapCurrentScreen(int32_t aIndex) override { iTaps.push_back(aIndex); }
};

constexpr uint32_t KCell = CWidget::KTapsHotspot;

// The main menu's first page as the icon menu publishes it: a title, the
// clock, the back button, an entry with an image, a focused one, a
// disabled one with an image.
void FillMenu(CWendrakeDataMenu& aTree, const char* aClock = "12:00") {
    aTree.HideAll();
    aTree.SetHeading("Main menu");
    aTree.SetClockText(aClock);
    aTree.SetButtonText(1, "Done");
    aTree.AddMenuEntry(KCell | 12, "Navigate to...", 143u << 16 | 27, true, false);
    aTree.AddMenuEntry(KCell | 13, "Find", 0, true, true);
    aTree.AddMenuEntry(KCell | 14, "Traffic", 134u << 16 | 0, false, false);
}

TEST(WidgetBridge, AMenuTreeBecomesOneScreenExchangeInTreeOrder) {
    TRemoteHost remote;
    CFocusClient client;
    CUIManager manager;
    auto* bridge = new TBridge(nullptr, manager, client);
    manager.SetClient(bridge);
    client.RegisterPeer(&remote);
    EXPECT_EQ(remote.Take(), (std::vector<std::string>{"register 42", "priority 0"}));
    EXPECT_EQ(manager.IsActive(), 1);

    CWendrakeDataMenu tree;
    FillMenu(tree);
    EXPECT_EQ(manager.Publish(&tree), 1);
    // No message text: no caption for label 32. The disabled entry sends
    // its state first, then its image and caption; the focused entry names
    // itself on control 0. Images go through the image table.
    const std::vector<std::string> expected = {
        "priority 100",
        "select 1 20",
        "set 1 30 1 t8 \"Main menu\"",
        "set 1 31 1 t8 \"12:00\"",
        "set 1 40 1 t8 \"Done\"",
        "set 1 20 2 t5 454",
        "set 1 20 1 t8 \"Navigate to...\"",
        "set 1 0 8 t3 21",
        "set 1 21 1 t8 \"Find\"",
        "set 1 22 3 t1 0",
        "set 1 22 2 t5 1264",
        "set 1 22 1 t8 \"Traffic\"",
        "commit 1",
    };
    EXPECT_EQ(remote.Take(), expected);
    EXPECT_TRUE(client.IsFullMode());

    // Drawn again unchanged while the host keeps the screen: nothing goes
    // out. The clock moves: the screen goes out whole in a new session.
    FillMenu(tree);
    EXPECT_EQ(manager.Publish(&tree), 1);
    EXPECT_TRUE(remote.Take().empty());
    FillMenu(tree, "12:01");
    manager.Publish(&tree);
    std::vector<std::string> again = remote.Take();
    ASSERT_EQ(again.size(), expected.size() - 1);
    EXPECT_EQ(again.front(), "select 2 20");
    EXPECT_EQ(again[2], "set 2 31 1 t8 \"12:01\"");

    // A screen pushed or popped: the request for the screen is released;
    // the next tree asks again.
    manager.Stop();
    EXPECT_EQ(remote.Take(), (std::vector<std::string>{"priority 0"}));
    manager.Publish(&tree);
    EXPECT_EQ(remote.Take().front(), "priority 100");
    client.UnregisterPeer(&remote);
}

TEST(WidgetBridge, EventsFromTheHostTapTheMirroredHotspots) {
    TRemoteHost remote;
    CFocusClient client;
    CUIManager manager;
    auto* bridge = new TBridge(nullptr, manager, client);
    manager.SetClient(bridge);
    client.RegisterPeer(&remote);
    CWendrakeDataMenu tree;
    FillMenu(tree);
    manager.Publish(&tree);
    const uint8_t session = client.Session();
    const reflection::TFocusValue none{};

    struct TCase {
        uint8_t iControl, iEvent;
        int32_t iResult;
        std::vector<int32_t> iTaps;
    };
    const TCase cases[] = {
        {40, 2, 1, {6}},   // the back button: hotspot 6
        {40, 1, 1, {}},    // pressed only: nothing yet
        {20, 2, 1, {12}},  // an entry: its cell
        {22, 2, 1, {14}},  // the bridge taps; the menu itself ignores a disabled cell
        {30, 2, 1, {}},    // a label: nothing, still answered
        {41, 2, 1, {}},    // a button without a hotspot
        {77, 2, 0, {}},    // no such widget
        {0, 0, 1, {}},     // control 0: whether the event is 0
        {0, 2, 0, {}},
    };
    for (const TCase& c : cases) {
        bridge->iTaps.clear();
        EXPECT_EQ(bridge->HandleEvent(c.iControl, c.iEvent), c.iResult) << int(c.iControl) << "/" << int(c.iEvent);
        EXPECT_EQ(bridge->iTaps, c.iTaps) << int(c.iControl) << "/" << int(c.iEvent);
    }
    // Through the client: only the current session's events count.
    bridge->iTaps.clear();
    client.RaiseEvent(&remote, uint8_t(session + 1), 40, 2, &none);
    EXPECT_TRUE(bridge->iTaps.empty());
    client.RaiseEvent(&remote, session, 40, 2, &none);
    EXPECT_EQ(bridge->iTaps, (std::vector<int32_t>{6}));
    client.UnregisterPeer(&remote);
}

TEST(WidgetBridge, WithoutAPeerAndWhenTheClientGoes) {
    CUIManager manager;
    CWendrakeDataMenu tree;
    FillMenu(tree);
    {
        CFocusClient client;
        auto* bridge = new TBridge(nullptr, manager, client);
        manager.SetClient(bridge);
        EXPECT_EQ(manager.IsActive(), 0);
        // An empty tree is not taken; a full one is, though nobody hears it,
        // and the next request finds no peer and stops asking.
        CWendrakeData empty(20);
        CWendrakeData* none = nullptr;
        EXPECT_EQ(bridge->Publish(none), 0);
        EXPECT_EQ(bridge->Publish(&tree), 1);
        EXPECT_EQ(bridge->iStarted, 0);
        EXPECT_EQ(client.Bridge(), bridge);
    }
    // The Focus client's end detached the bridge: the manager has a dummy.
    EXPECT_NE(dynamic_cast<CWendrakeClientDummy*>(manager.Client()), nullptr);
    EXPECT_EQ(manager.Publish(&tree), 0);
}

TEST(WidgetBridge, TheImageTableAndTheTreesWidgets) {
    EXPECT_EQ(FocusImageFor(143u << 16 | 2), 453);
    EXPECT_EQ(FocusImageFor(143u << 16 | 27), 454);
    EXPECT_EQ(FocusImageFor(143u << 16 | 21), 455);
    EXPECT_EQ(FocusImageFor(134u << 16 | 0), 1264);
    EXPECT_EQ(FocusImageFor(143u << 16 | 3), 0);
    EXPECT_EQ(FocusImageFor(1u << 16 | 2), 0);

    CWendrakeDataMenu tree;
    FillMenu(tree);
    // Entries beyond six are dropped; hiding empties the menu.
    for (int i = 3; i < 6; ++i) EXPECT_EQ(tree.AddMenuEntry(KCell | uint32_t(12 + i), "x", 0, true, false), 1);
    EXPECT_EQ(tree.AddMenuEntry(KCell | 18, "seventh", 0, true, false), 0);
    EXPECT_EQ(tree.EntryCount(), 6);
    ASSERT_NE(tree.Find(25), nullptr);
    EXPECT_EQ(tree.Find(25)->iValue, KCell | 17);
    EXPECT_EQ(tree.Find(40)->iValue, KCell | 6);
    EXPECT_EQ(tree.Find(30)->iValue, 0u);
    tree.HideAll();
    EXPECT_EQ(tree.EntryCount(), 0);
    EXPECT_FALSE(tree.Find(20)->iShown);
    // The navigator's two-byte texts reach the host as UTF-8.
    char twoByte[32];
    Utf8ToTwoByteZ(twoByte, sizeof twoByte, "Stra\xC3\x9F" "e");
    tree.SetHeading(twoByte);
    TRemoteHost remote;
    CFocusClient client;
    client.RegisterPeer(&remote);
    CWidgetVisitorFocus visitor;
    tree.Accept(visitor);
    ASSERT_EQ(visitor.Sends().size(), 1u);
    EXPECT_EQ(visitor.Sends()[0].iValue.iText, "Stra\xC3\x9F" "e");
    client.UnregisterPeer(&remote);
}

// ---- the resource pack

class FocusPack : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/focuspack.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        iFolder = name;
    }
    void TearDown() override {
        std::remove(Path().c_str());
        rmdir(iFolder.c_str());
    }
    std::string Path() const { return iFolder + "/data_focus.chk"; }

    // The check's answer on a pack written by aWrite ("" when accepted).
    template <class F> std::string Checked(F aWrite) {
        packwriter::TPackBuilder pack;
        aWrite(pack);
        pack.WriteFile(Path());
        Tbuf<256> path;
        path.Copy(Tptr(Path().c_str()));
        CResourceHandler* handler = CResourceHandler::NewL(path, 0, Tptr(""), nullptr);
        std::string why;
        const int32_t result = CheckFocusPack(*handler, why);
        delete handler;
        return result == 0 ? std::string() : why;
    }
    std::string iFolder;
};

TEST_F(FocusPack, APackWithoutItsImagesIsRefusedWithItsReason) {
    const packwriter::TBytes pixels(2 * 4 * 4, 0x7F);
    const std::vector<packwriter::TResourceEntry> entries = {{500, 1, 0}, {501, 1, 1}};
    struct TCase {
        const char* iWhat;
        int iImages;  // images written into group 1 (-1: no group 1)
        int iShortBy;  // bytes left off the last image
        std::string iWhy;
    };
    const TCase cases[] = {
        {"whole", 2, 0, ""},
        {"no image group", -1, 0, "image 500 is listed in group 1, which the pack does not hold whole"},
        {"one image of two", 1, 0, "image 501 is listed at group 1 item 1, which the pack does not hold"},
        // A sprite cut short makes its whole group unreadable.
        {"an image cut short", 2, 7, "image 500 is listed in group 1, which the pack does not hold whole"},
    };
    for (const TCase& c : cases) {
        const std::string why = Checked([&](packwriter::TPackBuilder& aPack) {
            aPack.AddGroup();
            aPack.AddInfo("FCS1", entries);
            if (c.iImages < 0) return;
            aPack.AddGroup();
            for (int i = 0; i < c.iImages; ++i) {
                packwriter::TBytes item = {1, 0x0A, 4, 4};  // 16-bit, exact size
                item.insert(item.end(), pixels.begin(), pixels.end());
                if (i == c.iImages - 1) item.resize(item.size() - size_t(c.iShortBy));
                aPack.AddItemBytes(item);
            }
        });
        EXPECT_EQ(why, c.iWhy) << c.iWhat;
    }
    EXPECT_EQ(Checked([](packwriter::TPackBuilder& aPack) { aPack.AddGroup(); }), "it has no information item");
}

// The texts of language 3 (item 7): the pack's string table is checked
// before it is used, and a damaged one is named with its reason.
TEST_F(FocusPack, TheLanguagesTextsAreCheckedBeforeTheyAreUsed) {
    auto table = [](std::initializer_list<uint8_t> aBytes) { return packwriter::TBytes(aBytes); };
    const packwriter::TBytes two = table({2, 0, 0, 2, 'o', 'n', 'e', 0, 't', 'w', 'o', 0});
    const std::vector<packwriter::TResourceEntry> texts = {{1000, 0, 0}, {1001, 0, 1}};
    struct TCase {
        const char* iWhat;
        std::vector<packwriter::TResourceEntry> iEntries;
        int iGroups;  // groups after group 0; the last holds the item
        packwriter::TBytes iItem;  // a raw item's data, or a whole item when iWhole
        bool iWhole;
        int32_t iSize;  // the table's size when used, else 0
        std::string iWhy;
    };
    const std::string item7 = "its texts of language 3 (item 7) ";
    const TCase cases[] = {
        {"two texts", texts, 7, two, false, 12, ""},
        {"no item of the language", texts, 5, two, false, 0, ""},
        {"an empty item", texts, 7, {}, false, 0, ""},
        {"a sprite in its place", texts, 7, table({1, 0x0A, 1, 1, 0, 0}), true, 0, item7 + "are no raw item"},
        {"too short", texts, 7, table({2, 0, 0}), false, 0, item7 + "are too short for a string table"},
        {"another version", texts, 7, table({1, 0, 0, 0}), false, 0, item7 + "are a string table of version 1, not 2"},
        {"fewer texts than counted", texts, 7, table({2, 0, 0, 3, 'a', 0, 'b', 0}), false, 0,
         item7 + "hold 2 whole texts of the 3 they count"},
        {"the last text without its end", texts, 7, table({2, 0, 0, 2, 'a', 0, 'b'}), false, 0,
         item7 + "hold 1 whole texts of the 2 they count"},
        {"a listed text beyond the table", {{1000, 0, 0}, {1002, 0, 2}}, 7, two, false, 0,
         item7 + "lack text 1002, listed as their text 2"},
        // The loader refuses a group whose raw item claims more than it holds.
        {"a size past the item", texts, 7, table({0, 0, 1, 0, 2, 0, 0, 0}), true, 0, item7 + "cannot be read whole"},
    };
    for (const TCase& c : cases) {
        packwriter::TPackBuilder pack;
        pack.AddGroup();
        pack.AddInfo("FCS1", c.iEntries);
        for (int g = 1; g <= c.iGroups; ++g) pack.AddGroup();
        if (c.iWhole) pack.AddItemBytes(c.iItem);
        else pack.AddRaw(c.iItem);
        pack.WriteFile(Path());
        Tbuf<256> path;
        path.Copy(Tptr(Path().c_str()));
        CResourceHandler* handler = CResourceHandler::NewL(path, 0, Tptr(""), nullptr);
        ASSERT_NE(handler, nullptr) << c.iWhat;
        std::string why = "unset";
        // Text entries are no images: the image check passes them.
        EXPECT_EQ(CheckFocusPack(*handler, why), 0) << c.iWhat << ": " << why;
        int32_t size = -1;
        const uint8_t* image = FocusTexts(*handler, 3, size, why);
        EXPECT_EQ(why, c.iWhy) << c.iWhat;
        EXPECT_EQ(size, c.iSize) << c.iWhat;
        EXPECT_EQ(image != nullptr, c.iSize > 0) << c.iWhat;
        if (image) EXPECT_EQ(std::memcmp(image, two.data(), two.size()), 0) << c.iWhat;
        // Another language's item is not there: nothing, and nothing wrong.
        EXPECT_EQ(FocusTexts(*handler, 2, size, why), nullptr) << c.iWhat;
        EXPECT_EQ(why, "") << c.iWhat;
        delete handler;
    }
}

} // namespace

}  // namespace widget_bridge_test
