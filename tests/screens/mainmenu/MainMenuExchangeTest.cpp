// The friends' location messages and the files sent to another device,
// through the real dispatcher: a place chosen, a canned text that starts
// the message (or the place alone), the message as the friends service
// receives it; the file choosers' paths and kinds in the send record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/language/StringNames.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "tests/screens/mainmenu/MainMenuTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace main_menu_exchange_test {

using namespace menutest;

namespace {

class TBuddies final : public MMenuBuddyManager {
public:
    int32_t BuddyCount() override { return 1; }
    void BuddyName(int32_t, Tdes& aOut) override { aOut.Copy(Tptr("anna")); }
    void SendMessage(const Tdes& aText, const Tdes& aBuddy, int32_t aTask) override {
        iSent.push_back(std::string(Tbuf<64>(aBuddy).PtrZ()) + ": " + Tbuf<512>(aText).PtrZ() + " @" +
                        std::to_string(aTask));
    }
    void RequestPositions(const Tdes&, int32_t) override {}
    void SetEnabled(int32_t, int32_t) override {}
    void SetUpdates(int32_t, int32_t) override {}
    void AddBuddy(const Tdes&, int32_t) override {}
    void RemoveBuddy(const Tdes&, int32_t) override {}
    int32_t Step(int32_t, int32_t& aState) override {
        aState = 2;
        return 1;
    }
    TPoint BuddyPosition(int32_t) override { return TPoint(); }
    std::vector<std::string> iSent;
};

// To anna, the place chosen, then the canned text aCanned.
void ChooseFriendPlaceAndText(TMenu& aMenu, CMainMenuGadget& aMenuGadget, int32_t aCanned) {
    aMenuGadget.Dispatch(7304015);
    ASSERT_EQ(aMenu.LastOpened().iGadget, 87);
    aMenuGadget.iFriendList.iChosenIndex = 0;
    aMenu.CloseCurrent(0);
    ASSERT_EQ(aMenu.LastOpened().iGadget, 27);
    EXPECT_EQ(aMenu.LastOpened().iCode, 7304215);
    auto& place = *static_cast<TParamsLocationSelector*>(aMenu.LastOpened().iRecord);
    EXPECT_EQ(place.iTitleTextId, StringNumberOfName("StrBudSendLoc"));
    place.iLocation.Reset();
    place.iLocation.iKind = ELocationPosition;
    place.iLocation.iPoint = TPoint(742000, 4373900);
    place.iLocation.iTitle.CopyZ("Casino");
    place.iCancelled = 0;
    aMenu.CloseCurrent(0);
    ASSERT_EQ(aMenu.LastOpened().iGadget, 109);
    EXPECT_EQ(aMenu.LastOpened().iCode, 7304216);
    static_cast<int32_t*>(aMenu.LastOpened().iRecord)[3] = aCanned;
    aMenu.CloseCurrent(0);
}

}  // namespace

TEST(MainMenuExchange, AFriendGetsThePlaceWithACannedTextOrThePlaceAlone) {
    TMenuOptions options;
    options.iFeatures = {{67, 1}, {15, 1}};
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    TBuddies buddies;
    CMainMenuGadget& m = *menu.Open(30);
    m.SetBuddyManager(&buddies);

    // "I am here": the compose screen starts with it, without its full stop.
    ChooseFriendPlaceAndText(menu, m, 2);
    ASSERT_EQ(menu.LastOpened().iGadget, 93);
    EXPECT_EQ(menu.LastOpened().iCode, 7304217);
    auto& compose = *static_cast<TParamsGenericInputGadget*>(menu.LastOpened().iRecord);
    std::string canned = Text(m, "StrCannedMessageAmHere");
    while (!canned.empty() && canned.back() == '.') canned.pop_back();
    EXPECT_EQ(std::string(compose.iText.PtrZ()), canned + " ");
    compose.iText.CopyZ("See you");
    compose.iCancelled = 0;
    menu.CloseCurrent(0);
    ASSERT_EQ(buddies.iSent.size(), 1u);
    EXPECT_EQ(buddies.iSent[0], "anna: See you PXPosition:43.73900 7.42000 Casino @7304220");

    // Only the place: nothing to write.
    buddies.iSent.clear();
    menu.ClearOpened();
    menu.Controller().CloseAll();
    CMainMenuGadget& again = *menu.Open(30);
    ChooseFriendPlaceAndText(menu, again, 1);
    EXPECT_NE(menu.LastOpened().iGadget, 93);
    ASSERT_EQ(buddies.iSent.size(), 1u);
    EXPECT_EQ(buddies.iSent[0], "anna: Casino PXPosition:43.73900 7.42000 Casino @7304220");
}

TEST(MainMenuExchange, TheFileChoosersPutThePathAndKindInTheSendRecord) {
    TMenu menu;
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(43);
    // The start-up image: no chooser; the wide picture on a 480-pixel screen.
    m.Dispatch(43009);
    ASSERT_EQ(menu.LastOpened().iGadget, 221);
    EXPECT_EQ(menu.LastOpened().iCode, 42013);
    std::string path = m.iSendFile.iPath.PtrZ();
    EXPECT_EQ(path.substr(path.size() - 11), "splashw.bmp");
    EXPECT_EQ(m.iSendFile.iFileKind, 0x40000005);
    menu.CloseCurrent(0);

    // A colour scheme from the file list; none chosen sends nothing.
    menu.ClearOpened();
    menu.Controller().CloseAll();
    CMainMenuGadget& again = *menu.Open(43);
    again.Dispatch(43002);
    ASSERT_EQ(menu.LastOpened().iGadget, 13);
    auto& files = *static_cast<TParamsBrowseFiles*>(menu.LastOpened().iRecord);
    EXPECT_EQ(files.iCaption, StringNumberOfName("StrSelectFileToSend"));
    EXPECT_EQ(files.iDirectoryKind, 7);
    files.iChosenPath.CopyZ("/card/schemes/night.txt");
    menu.CloseCurrent(0);
    ASSERT_EQ(menu.LastOpened().iGadget, 221);
    EXPECT_EQ(std::string(again.iSendFile.iPath.PtrZ()), "/card/schemes/night.txt");
    EXPECT_EQ(again.iSendFile.iFileKind, 0x40000001);
    menu.CloseCurrent(0);
    menu.ClearOpened();
    menu.Controller().CloseAll();
    menu.Open(43)->Dispatch(43007);
    ASSERT_EQ(menu.LastOpened().iGadget, 13);
    menu.CloseCurrent(0);
    EXPECT_EQ(menu.LastOpened().iGadget, 13);
}

// The send list's choosers that other subsystems bring: the music chooser
// is not on this device, its entry is greyed even where the feature asks
// for it, while the choosers that are here (pictures, documents) are
// offered.
TEST(MainMenuExchange, TheChoosersThatAreNotHereAreGreyed) {
    TMenuOptions options;
    options.iFeatures = {{42, 1}, {116, 1}};  // music and car symbols on
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(43);
    const int32_t greyed = CGenericIconMenuGadget::KItemDisabled;
    const struct {
        int32_t iCommand;
        bool iGreyed;
    } rows[] = {
        {43003, true},  // no music chooser
        {43004, false}, {43005, false}, {43008, false},  // the document and picture choosers are here
        {43001, false}, {43002, false}, {43006, false}, {43007, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.iCommand);
        EXPECT_EQ((m.ItemState(r.iCommand) & greyed) != 0, r.iGreyed);
    }
}

// After a file was sent: a failed send offers a different file, a sent one
// another file, a stopped one goes back to the exchange; yes returns to
// the list of things to send, no ends the menu.
TEST(MainMenuExchange, AfterTheSendAnotherFileIsOffered) {
    struct TRow {
        const char* iName;
        int32_t iFailed, iCancelled, iYes;
        const char* iQuestion;  // "" none
        int32_t iFlags;
        bool iBackToTheList, iMenuOpen;
        std::string iFlash;
    } rows[] = {
        {"failed, a different file", 1, 0, 1, "StrSendDifferentFile", 1, true, true, ""},
        {"sent, another file", 0, 0, 1, "StrSendAnotherFile", 0, true, true, ""},
        {"sent, no more", 0, 0, 0, "StrSendAnotherFile", 0, false, false, ""},
        // Stopped: the exchange again, whose gate finds Bluetooth off here.
        {"stopped", 0, 1, 0, "", 0, false, true, "Bluetooth is off"},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.iName);
        TMenu menu;
        ASSERT_TRUE(menu.Started());
        CMainMenuGadget& m = *menu.Open(43);
        m.Dispatch(43009);
        ASSERT_EQ(menu.LastOpened().iGadget, 221);
        m.iSendFile.iTitle.Copy(Tptr("Send a file"));
        m.iSendFile.iFailed = r.iFailed;
        m.iSendFile.iCancelled = r.iCancelled;
        menu.ClearOpened();
        menu.TakeFlash();
        menu.CloseCurrent(0);
        if (*r.iQuestion) {
            ASSERT_EQ(menu.LastOpened().iGadget, 24);
            EXPECT_EQ(menu.LastOpened().iCode, 42014);
            EXPECT_EQ(m.iQuery.iMessageText, StringNumberOfName(r.iQuestion));
            EXPECT_EQ(m.iQuery.iFlags, r.iFlags);
            EXPECT_STREQ(m.iQuery.iHeadingLiteral, "Send a file");
            m.iQuery.iAnswerAffirmative = r.iYes;
            menu.CloseCurrent(0);
        } else {
            EXPECT_EQ(menu.LastOpened().iGadget, -1);
        }
        EXPECT_EQ(menu.IsMenuOpen(), r.iMenuOpen);
        if (r.iBackToTheList) EXPECT_EQ(m.CurrentPage(), 43);
        EXPECT_EQ(menu.TakeFlash(), r.iFlash);
    }
}

}  // namespace main_menu_exchange_test
