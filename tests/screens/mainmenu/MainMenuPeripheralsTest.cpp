// The phone, friends and safety-camera commands of the main menu: the
// camera report flow as the camera component receives it (kind, place,
// speed in km/h from the user's unit, heading and the snap to a known
// camera), the friends position text, and the Bluetooth gate on a device
// without Bluetooth.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings/GameSettings.h"
#include "device/language/StringNames.h"
#include "screens/destination/steppers/LocationPreview.h"
#include "screens/mainmenu/MainMenuPeripherals.h"
#include "tests/screens/mainmenu/MainMenuTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace main_menu_peripherals_test {

namespace {

using menutest::TMenu;
using menutest::TMenuOptions;

// The camera component as the menu sees it: one known camera, and every
// report it is handed.
class TCameras final : public MMenuCameraManager {
public:
    void CurrentCamera(TCurrentCamera& aOut) override { aOut = iCamera; }
    int32_t RegionCheck(Tdes& aReason) override {
        aReason.SetLength(0);
        return 1;
    }
    void Submit(const TMenuCameraReport& aReport) override { iReports.push_back(aReport); }
    TCurrentCamera iCamera;
    std::vector<TMenuCameraReport> iReports;
};

constexpr int32_t KWordPrivacyAnswered = 41917;

struct TReportCase {
    const char* iName;
    bool iMetric;
    int32_t iKindIndex;      // the report-type screen's choice
    TPoint iChosenOffset;    // from the known camera, map units
    int32_t iSpeed;          // typed into the spinner, user's unit
    // The report the camera component receives.
    int32_t iKind;
    bool iSnapped;           // the known camera's place and heading kept
    int32_t iSpeedKmh;
    bool iConnected;         // feature 262: thanks as a flash message, the menu closes
};

}  // namespace

TEST(MainMenuCameraReport, TheReportAsTheCameraComponentReceivesIt) {
    const TPoint camera(742270, 4373490);  // in Monaco
    const TReportCase cases[] = {
        // 2 units north is about 2.2 m: within 3 m, the known camera's place.
        {"fixed camera, 50 mph, next to the known one", false, 1, TPoint(0, 2), 50, 1, true, 80, false},
        // 4 units north is about 4.4 m: the chosen place, no heading.
        {"fixed camera, 60 km/h, a new place", true, 1, TPoint(0, 4), 60, 1, false, 60, true},
        {"fixed camera, the imperial maximum of 125 mph", false, 1, TPoint(1, 1), 125, 1, true, 201, false},
    };
    for (const TReportCase& c : cases) {
        SCOPED_TRACE(c.iName);
        TMenuOptions options;
        options.iMonaco = true;
        options.iWords = {{KWordPrivacyAnswered, 1}};
        options.iFeatures = {{262, c.iConnected ? 1 : 0}};
        TMenu menu(options);
        ASSERT_TRUE(menu.Started());
        CMainMenuGadget& m = *menu.Open(39);
        menu.Settings().SetMetricUnits(c.iMetric ? 1 : 0);
        menu.Settings()[KWordPrivacyAnswered] = 1;
        TCameras cameras;
        cameras.iCamera.iLocation.SetPosition(camera, 0, nullptr);
        cameras.iCamera.iSpeed = 50;
        cameras.iCamera.iHeading = 455;  // stored modulo 360
        m.SetCameraManager(&cameras);

        // The kind.
        m.Dispatch(7305105);
        ASSERT_EQ(menu.LastOpened().iGadget, 130);
        EXPECT_EQ(m.iReportType[0], 1);
        EXPECT_EQ(m.iReportType[1], -1);
        EXPECT_EQ(m.iCameraReport.iHeading, 95);
        m.iReportType[1] = c.iKindIndex;
        menu.CloseCurrent();
        // The place on the map.
        ASSERT_EQ(menu.LastOpened().iGadget, 26);
        ASSERT_EQ(menu.LastOpened().iRecord, &m.iCameraBrowse);
        EXPECT_EQ(m.iCameraBrowse.iMode, EMapBrowseCamera);
        EXPECT_EQ(m.iCameraBrowse.iCentre, camera);
        EXPECT_EQ(m.iCameraBrowse.iScale, 10);
        m.iCameraBrowse.iResult.SetPosition(camera + c.iChosenOffset, 0, nullptr);
        m.iCameraBrowse.iResult.iTitle.Copy(Tptr("Boulevard Albert 1er"));
        menu.CloseCurrent();
        // Its confirmation on the map point screen.
        ASSERT_EQ(menu.LastOpened().iGadget, 214);
        ASSERT_EQ(menu.LastOpened().iRecord, &m.iShowPoint);
        EXPECT_EQ(m.iShowPoint.iMode, EShowPointCamera);
        EXPECT_EQ(m.iShowPoint.iLocation.iPoint, camera + c.iChosenOffset);
        m.iShowPoint.iCancelled = 0;
        menu.CloseCurrent();
        // The speed limit in the user's unit: the known camera's 50 km/h
        // offered, rounded to a multiple of 5.
        ASSERT_EQ(menu.LastOpened().iGadget, 235);
        EXPECT_EQ(m.iCameraSpin.iValue, c.iMetric ? 50 : 30);
        EXPECT_EQ(m.iCameraSpin.iMaximum, c.iMetric ? 200 : 125);
        EXPECT_EQ(m.iCameraSpin.iMinimum, 10);
        EXPECT_EQ(m.iCameraSpin.iStep, 5);
        m.iCameraSpin.iValue = c.iSpeed;
        menu.CloseCurrent();

        ASSERT_EQ(cameras.iReports.size(), 1u);
        const TMenuCameraReport& r = cameras.iReports[0];
        EXPECT_EQ(r.iKind, c.iKind);
        EXPECT_EQ(r.iPoint, c.iSnapped ? camera : camera + c.iChosenOffset);
        EXPECT_EQ(r.iHeading, c.iSnapped ? 95 : -1);
        EXPECT_EQ(r.iSpeed, c.iSpeedKmh);
        EXPECT_EQ(r.iThisSide, 1);
        EXPECT_EQ(std::string(Tbuf<64>(r.iText).PtrZ()), "Boulevard Albert 1er");
        if (c.iConnected) {
            // The thanks as a message; the menu closes.
            EXPECT_EQ(menu.TakeFlash(), menutest::Text(m, "StrCamFixAdded") + " " + menutest::Text(m, "StrCamReportThankyou"));
            EXPECT_FALSE(menu.IsMenuOpen());
        } else {
            // The thanks without a connection to the camera service, gone by itself after 5 s.
            EXPECT_EQ(menu.LastOpened().iGadget, 24);
            EXPECT_EQ(m.iQuery.iMessageText, StringNumberOfName("StrCamThankYouNonConnected"));
            EXPECT_EQ(m.iQuery.iTimeOut, 5);
        }
        m.SetCameraManager(nullptr);
    }
}

TEST(MainMenuCameraReport, BackingOutOfTheConfirmationPlacesTheCameraAgain) {
    TMenuOptions options;
    options.iMonaco = true;
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(39);
    TCameras cameras;
    cameras.iCamera.iLocation.SetPosition(TPoint(742270, 4373490), 0, nullptr);
    m.SetCameraManager(&cameras);
    m.Dispatch(730510502);  // the other label: a mobile camera, no kind screen
    ASSERT_EQ(menu.LastOpened().iGadget, 26);
    EXPECT_EQ(m.iCameraReport.iKind, 0);
    m.iCameraBrowse.iResult.SetPosition(TPoint(742300, 4373500), 0, nullptr);
    menu.CloseCurrent();
    ASSERT_EQ(menu.LastOpened().iGadget, 214);
    m.iShowPoint.iCancelled = 1;
    menu.CloseCurrent();
    // The map browser again, on the place chosen before.
    ASSERT_EQ(menu.LastOpened().iGadget, 26);
    EXPECT_EQ(m.iCameraBrowse.iCentre, TPoint(742300, 4373500));
    EXPECT_TRUE(cameras.iReports.empty());
    // Backed out of the map: the report starts again with the kind.
    m.iCameraBrowse.iReturnLocation = 0;
    menu.CloseCurrent();
    EXPECT_TRUE(cameras.iReports.empty());
    m.SetCameraManager(nullptr);
}

TEST(MainMenuFriends, PositionTextOfTheTwoEdgeCoordinates) {
    struct TRow {
        TPoint iPoint;
        const char* iText;
    } rows[] = {
        {TPoint(489532, 5237212), "PXPosition:52.37212 4.89532 "},
        {TPoint(1842000, -3390000), "PXPosition:-33.90000 18.42000 "},
        {TPoint(-5, -7), "PXPosition:-0.00007 -0.00005 "},
        {TPoint(0, 0), "PXPosition:0.00000 0.00000 "},
    };
    for (const TRow& r : rows) {
        Tbuf<128> text;
        FormatFriendsPosition(r.iPoint, text);
        EXPECT_EQ(std::string(text.PtrZ()), r.iText);
    }
    // Speeds between the units, rounded to the nearest.
    EXPECT_EQ(UserSpeedToKmh(50, 0), 80);
    EXPECT_EQ(UserSpeedToKmh(30, 0), 48);
    EXPECT_EQ(KmhToUserSpeed(80, 0), 50);
    EXPECT_EQ(KmhToUserSpeed(130, 1), 130);
}

TEST(MainMenuFriends, SendingMyPositionNeedsAFix) {
    TMenu menu;
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(36);
    m.Dispatch(7304014);
    EXPECT_EQ(menu.TakeFlash(), menutest::Text(m, "StrErrPoorGpsLong"));
    EXPECT_TRUE(menu.IsMenuOpen());
}

TEST(MainMenuBluetooth, TheGateWithoutBluetooth) {
    struct TRow {
        const char* iName;
        int32_t iCommand;
        int32_t iBluetooth, iFlightMode;
        std::string iFlash;
        int32_t iOpened;  // gadget, -1 none
    } rows[] = {
        {"files, no Bluetooth", 42000, 0, 0, "Bluetooth is off", -1},
        {"files, flight mode", 42000, 0, 1, "Bluetooth cannot be used in flight mode", -1},
        {"send, no Bluetooth", 42001, 0, 0, "Bluetooth is off", -1},
        {"receive, flight mode", 42002, 1, 1, "Bluetooth cannot be used in flight mode", -1},
        {"headset, no Bluetooth", 23200, 0, 0, "Bluetooth is off", -1},
        {"phone, flight mode", 23199, 0, 1, "Phone cannot be used in flight mode", -1},
        {"send, Bluetooth on", 42001, 1, 0, "", 24},
        {"receive, Bluetooth on", 42002, 1, 0, "", 222},
        {"headset, Bluetooth on", 23200, 1, 0, "", 105},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.iName);
        TMenuOptions options;
        options.iWords = {{388, r.iBluetooth}, {390, r.iFlightMode}};
        TMenu menu(options);
        ASSERT_TRUE(menu.Started());
        CMainMenuGadget& m = *menu.Open(38);
        menu.ClearOpened();
        menu.TakeFlash();
        m.Dispatch(r.iCommand);
        EXPECT_EQ(menu.TakeFlash(), r.iFlash);
        EXPECT_EQ(menu.LastOpened().iGadget, r.iOpened);
        if (r.iOpened == 222) {
            Tbuf<256> waiting(m.iReceiveFile.iWaitingText);
            EXPECT_EQ(std::string(waiting.PtrZ()).rfind("Waiting for a file from ", 0), 0u) << waiting.PtrZ();
        }
    }
}

namespace {

// The friends service as the menu sees it: two friends and every request.
class TBuddies final : public MMenuBuddyManager {
public:
    int32_t BuddyCount() override { return int32_t(iNames.size()); }
    void BuddyName(int32_t aIndex, Tdes& aOut) override { aOut.Copy(Tptr(iNames[size_t(aIndex)].c_str())); }
    void SendMessage(const Tdes& aText, const Tdes& aBuddy, int32_t aTask) override {
        iRequests.push_back("send " + Str(aBuddy) + ": " + Str(aText) + " @" + std::to_string(aTask));
    }
    void RequestPositions(const Tdes& aBuddy, int32_t aTask) override {
        iRequests.push_back("positions " + Str(aBuddy) + " @" + std::to_string(aTask));
    }
    void SetEnabled(int32_t aOn, int32_t aTask) override { iRequests.push_back("enabled " + std::to_string(aOn)); }
    void SetUpdates(int32_t aOn, int32_t aTask) override { iRequests.push_back("updates " + std::to_string(aOn)); }
    void AddBuddy(const Tdes& aName, int32_t aTask) override { iRequests.push_back("add " + Str(aName)); }
    void RemoveBuddy(const Tdes& aName, int32_t aTask) override { iRequests.push_back("remove " + Str(aName)); }
    int32_t Step(int32_t aTask, int32_t& aState) override {
        aState = 2;
        return iSucceed;
    }
    TPoint BuddyPosition(int32_t aIndex) override { return TPoint(742000 + aIndex, 4373000); }
    static std::string Str(const Tdes& aText) { return Tbuf<512>(aText).PtrZ(); }
    std::vector<std::string> iNames{"anna", "bert"};
    std::vector<std::string> iRequests;
    int32_t iSucceed = 1;
};

}  // namespace

TEST(MainMenuFriends, AddRemoveAndMessageAFriend) {
    TMenu menu;
    ASSERT_TRUE(menu.Started());
    CMainMenuGadget& m = *menu.Open(36);
    TBuddies buddies;
    m.SetBuddyManager(&buddies);
    // A friend already in the list is not added again.
    m.Dispatch(7304004);
    ASSERT_EQ(menu.LastOpened().iGadget, 35);
    EXPECT_EQ(m.iSecondInput.iMaxLength, 43);
    m.iSecondInput.iText.Copy(Tptr("Anna"));
    menu.TakeFlash();
    menu.CloseCurrent();
    EXPECT_EQ(menu.TakeFlash(), menutest::Text(m, "StrBuddyExists"));
    m.Dispatch(7304004);
    m.iSecondInput.iText.Copy(Tptr("carl"));
    menu.CloseCurrent();
    // Removing one: the list, the question, the request.
    m.Dispatch(7304011);
    ASSERT_EQ(menu.LastOpened().iGadget, 87);
    EXPECT_EQ(m.iFriendList.iNameOnly, 1);
    m.iFriendList.iChosenIndex = 1;
    menu.CloseCurrent();
    ASSERT_EQ(menu.LastOpened().iGadget, 24);
    m.iQuery.iAnswerAffirmative = 1;
    menu.CloseCurrent();
    // A message to a friend, and its end: sent, the menu closes.
    m.Dispatch(7304016);
    m.iFriendList.iChosenIndex = 0;
    menu.CloseCurrent();
    ASSERT_EQ(menu.LastOpened().iGadget, 93);
    m.iSecondInput.iText.Copy(Tptr("on my way"));
    menu.CloseCurrent();
    const std::vector<std::string> expected{"add carl", "remove bert", "send anna: on my way @7304220"};
    EXPECT_EQ(buddies.iRequests, expected);
    menu.Controller().PushGadget(24, nullptr, 7304220, 0);
    menu.CloseCurrent();
    EXPECT_EQ(menu.TakeFlash(), menutest::Text(m, "StrSMSSent"));
    EXPECT_FALSE(menu.IsMenuOpen());
    m.SetBuddyManager(nullptr);
}

TEST(MainMenuCameraPages, OpeningTheCameraPagesAndTheSwitches) {
    {
        // Without the camera service feature: a question only.
        TMenuOptions options;
        options.iFeatures = {{18, 0}};
        TMenu menu(options);
        ASSERT_TRUE(menu.Started());
        CMainMenuGadget& m = *menu.Open(10);
        m.Dispatch(7305101);
        EXPECT_EQ(menu.LastOpened().iGadget, 24);
        EXPECT_EQ(menu.LastOpened().iCode, 7305101);
        EXPECT_EQ(m.iQuery.iMessageText, StringNumberOfName("StrQueryCamService"));
    }
    {
        // The camera service feature follows the environment's answer,
        // which is "no" until the camera service is there: the switches.
        TMenuOptions options;
        options.iWords = {{332, 0}, {334, 0}};
        TMenu menu(options);
        ASSERT_TRUE(menu.Started());
        CMainMenuGadget& m = *menu.Open(39);
        // The warnings switch flips word 332 (both labels).
        m.Dispatch(7305103);
        EXPECT_EQ(m.SettingsWord(332), 1);
        m.Dispatch(730510302);
        EXPECT_EQ(m.SettingsWord(332), 0);
        // Automatic updates: on asks and lays out again, off at once.
        m.Dispatch(7305104);
        EXPECT_EQ(m.SettingsWord(334), 1);
        EXPECT_EQ(menu.LastOpened().iCode, 7305127);
        menu.CloseCurrent();
        m.Dispatch(7305104);
        EXPECT_EQ(m.SettingsWord(334), 0);
    }
}

namespace {

// The phone as the menu's phone commands see it: connected or not, on a
// call or not, and every number dialled.
class TPhone final : public MPreviewPhone {
public:
    int32_t IsConnected() override { return iConnected; }
    int32_t ActiveCallCount() override { return iInCall; }
    int32_t HasCallAudio() override { return iInCall; }
    int32_t IsInCall() override { return iInCall; }
    int32_t IsBluetoothOn() override { return 1; }
    void Dial(const Tdes& aNumber, const Tdes&) override { iDialled.push_back(Tbuf<64>(aNumber).PtrZ()); }
    void AddRecentCall(const Tdes&, const Tdes&) override {}
    int32_t iConnected = 1, iInCall = 0;
    std::vector<std::string> iDialled;
};

}  // namespace

// Calling a place: the selector leaves the place's phone number in the
// search text; the question offers to dial it when a phone can place the
// call, and says no phone is there otherwise.
TEST(MainMenuPhone, CallingAPlaceAsksBeforeItDials) {
    struct TRow {
        const char* iName;
        bool iPhone;          // a connected phone
        int32_t iFeature67;   // the phone features
        const char* iNumber;  // what the selector leaves
        bool iYes;
        // What happens.
        bool iAsked;
        const char* iMessage;  // the question's text
        std::vector<std::string> iDialled;
        std::string iFlash;
    } rows[] = {
        {"no phone", false, 1, "0123456", true, true, "StrPhoneNoneFound", {}, ""},
        {"a phone, dialled", true, 1, "0123456", true, true, "StrFmt", {"0123456"}, ""},
        {"a phone, not wanted", true, 1, "0123456", false, true, "StrFmt", {}, ""},
        {"a phone without the phone features", true, 0, "0123456", true, true, "StrFmt", {}, "StrNoDialTone"},
        {"a place without a number", true, 1, "", true, false, "", {}, ""},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.iName);
        TMenuOptions options;
        options.iMonaco = true;
        options.iFeatures = {{67, r.iFeature67}};
        TMenu menu(options);
        ASSERT_TRUE(menu.Started());
        TPhone phone;
        SetPreviewPhone(r.iPhone ? &phone : nullptr);
        CMainMenuGadget& m = *menu.Open(66);
        menu.TakeFlash();
        m.Dispatch(706614);
        ASSERT_EQ(menu.LastOpened().iGadget, 27);
        EXPECT_EQ(menu.LastOpened().iRecord, &m.iCallPlace);
        EXPECT_EQ(m.iCallPlace.iTitleTextId, StringNumberOfName("StrPhone"));
        ASSERT_NE(m.iCallPlace.iResultText, nullptr);
        m.iCallPlace.iResultText->Copy(Tptr(r.iNumber));
        m.iCallPlace.iLocation.SetPosition(TPoint(742270, 4373490), 0, nullptr);
        m.iCallPlace.iLocation.iTitle.Copy(Tptr("Casino (0123456)"));
        m.iCallPlace.iCancelled = 0;
        menu.ClearOpened();
        menu.CloseCurrent();
        if (!r.iAsked) {
            EXPECT_EQ(menu.LastOpened().iGadget, -1);
            EXPECT_FALSE(menu.IsMenuOpen());
            continue;
        }
        ASSERT_EQ(menu.LastOpened().iGadget, 24);
        EXPECT_EQ(m.iQuery.iMessageText, StringNumberOfName(r.iMessage));
        if (r.iPhone) {
            EXPECT_EQ(m.iQuery.iAffirmativeText, StringNumberOfName("StrPhoneDialButton"));
            EXPECT_EQ(m.iQuery.iNegativeText, 8);
        } else {
            EXPECT_EQ(m.iQuery.iAffirmativeText, 6);
            EXPECT_EQ(m.iQuery.iNegativeText, -1);
        }
        m.iQuery.iAnswerAffirmative = r.iYes ? 1 : 0;
        menu.CloseCurrent();
        EXPECT_EQ(phone.iDialled, r.iDialled);
        EXPECT_EQ(menu.TakeFlash(), r.iFlash.empty() ? "" : menutest::Text(m, r.iFlash.c_str()));
        EXPECT_FALSE(menu.IsMenuOpen());
    }
    SetPreviewPhone(nullptr);
}

// The file exchange waits while the phone is on a call; the commands that
// open the phone menu are greyed while its screen is not on the device, the
// file exchange while its send and receive screens are not.
TEST(MainMenuPhone, BusyOnACallAndThePhoneMenuCommandsWithoutTheirScreen) {
    TMenuOptions options;
    options.iWords = {{388, 1}};  // Bluetooth on
    options.iFeatures = {{67, 1}, {103, 1}};
    TMenu menu(options);
    ASSERT_TRUE(menu.Started());
    TPhone phone;
    phone.iInCall = 1;
    SetPreviewPhone(&phone);
    CMainMenuGadget& m = *menu.Open(38);
    menu.TakeFlash();
    m.Dispatch(42000);
    EXPECT_EQ(menu.TakeFlash(), menutest::Text(m, "StrPhoneBusyCalling"));
    EXPECT_NE(m.CurrentPage(), 42);
    phone.iInCall = 0;
    m.Dispatch(42000);
    EXPECT_EQ(menu.TakeFlash(), "");
    EXPECT_EQ(m.CurrentPage(), 42);
    SetPreviewPhone(nullptr);
    for (int32_t command : {19663, 19664, 23204, 23207, 706616, 706617, 706618, 42000}) {
        SCOPED_TRACE(command);
        EXPECT_TRUE(m.ItemState(command) & CGenericIconMenuGadget::KItemDisabled);
    }
}

}  // namespace main_menu_peripherals_test
