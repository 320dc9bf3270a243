// The mobile-data screens on the started navigator: the access-point list
// over the desktop database (its suggested row, its three ways out), the
// modem wait's outcome by the modem state and the unit's model, the modem
// status screen's texts, the wizard on a unit without dial-up, and the data
// link through the phone switched by its setting.
#include <gtest/gtest.h>

#include <fstream>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentOnline.h"
#include "app/environment/EnvironmentPhone.h"
#include "app/settings/GameSettings.h"
#include "screens/phone/data/ApnWizard.h"
#include "screens/phone/data/BrowseApn.h"
#include "screens/phone/data/ModemScreens.h"
#include "tests/tasks/TaskHarness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace phone_data_screens_test {

using namespace tasktest;

namespace {

CGadget* NewBrowse(CGameEnvironment& aEnvironment) { return new CBrowseAPN(&aEnvironment); }
CGadget* NewModemWait(CGameEnvironment& aEnvironment) { return new CModemConnectGadget(&aEnvironment); }
CGadget* NewGsmStatus(CGameEnvironment& aEnvironment) { return new CGSMStatusGadget(&aEnvironment); }
CGadget* NewWizard(CGameEnvironment& aEnvironment) { return new CAPNWizard(&aEnvironment); }

struct TModem : MModemState {
    int32_t GetState() override { return iState; }
    int32_t iState = 2;
};

// A database of countries in a file of the harness's folder.
struct TCountries {
    explicit TCountries(THarness& aHarness) {
        iPath = aHarness.iUi.iBridge.iFolder.Os() + "/apn-countries.txt";
        std::ofstream file(iPath);
        file << "country|10|France\ncountry|11|Germany\ncountry|12|Monaco\ncountry|13|Spain\n";
        for (int32_t i = 4; i < 20; ++i) file << "country|" << 10 + i << "|Country " << i << "\n";
        file.close();
        iDatabase = std::make_unique<bluetooth_interface::CApnTextDatabase>(iPath);
        EXPECT_EQ(iDatabase->Init(), 0);
        EXPECT_EQ(iDatabase->LoadCountries(), 0);
        EXPECT_EQ(iDatabase->PollRecords(), 0);
    }
    std::string iPath;
    std::unique_ptr<bluetooth_interface::CApnTextDatabase> iDatabase;
};

} // namespace

TEST(BrowseApnTest, TheSuggestedRowIsShownFirstAndTheChoiceGoesBack) {
    THarness h;
    ASSERT_TRUE(h.Started());
    h.Controller().RegisterGadgetClass(CBrowseAPN::KGadgetNumber, &NewBrowse, "CBrowseAPN");
    TCountries countries(h);
    TParamsBrowseAPN record;
    record.iDatabase = countries.iDatabase.get();
    record.iLevel = 1;
    record.iSelected[0] = 3;
    record.iRecordId[0] = 33;
    // Without a suggestion the list starts at the top.
    h.Open(CBrowseAPN::KGadgetNumber, &record, 10040);
    auto* list = &h.Screen<CBrowseAPN>(CBrowseAPN::KGadgetNumber);
    EXPECT_EQ(list->ItemCount(), 20);
    EXPECT_EQ(list->FirstShown(), 0);
    EXPECT_STREQ(list->GetItemText(2), "Monaco");
    list->SelectItem(2);
    EXPECT_EQ(h.Events(), "result 10040");
    EXPECT_EQ(record.iSelected[1], 2);
    EXPECT_EQ(record.iRecordId[1], 12);
    // A suggestion is on the page shown first, and drawn marked.
    record.iSuggestedRow = 14;
    h.Open(CBrowseAPN::KGadgetNumber, &record, 10040);
    list = &h.Screen<CBrowseAPN>(CBrowseAPN::KGadgetNumber);
    EXPECT_LE(list->FirstShown(), 14);
    EXPECT_GT(list->FirstShown() + list->PageSize(), 14);
    EXPECT_GT(list->FirstShown(), 0);
    h.Picture("apn-list-suggested");
    // Cancelling answers -1 for this level only; the Other button -2.
    list->OnCancel();
    EXPECT_EQ(record.iSelected[1], -1);
    EXPECT_EQ(record.iRecordId[1], -1);
    EXPECT_EQ(record.iSelected[0], 3);
    EXPECT_EQ(record.iRecordId[0], 33);
    h.Open(CBrowseAPN::KGadgetNumber, &record, 10040);
    h.Screen<CBrowseAPN>(CBrowseAPN::KGadgetNumber).OnButton2();
    EXPECT_EQ(record.iSelected[1], -2);
    EXPECT_EQ(record.iRecordId[1], -1);
    EXPECT_EQ(h.Events(), "result 10040");
}

TEST(ModemScreensTest, TheModemWaitEndsByTheModemState) {
    struct {
        int32_t iModel, iState, iClosed, iResult;
    } const cases[] = {
        {29, 3, 1, 0}, {29, 0, 1, 1}, {29, 4, 1, 1}, {29, 5, 1, 1}, {29, 2, 0, -1},
        // A low battery is final on some models only.
        {29, 1, 1, 1}, {25, 1, 1, 1}, {47, 1, 1, 1}, {20, 1, 0, -1}, {9, 1, 0, -1},
    };
    TModem modem;
    SetModemStateSource(&modem);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.iModel << " state " << c.iState);
        THarnessOptions options;
        options.iModel = c.iModel;
        THarness h(options);
        ASSERT_TRUE(h.Started());
        h.Controller().RegisterGadgetClass(CModemConnectGadget::KGadgetNumber, &NewModemWait, "CModemManagerGadget");
        int32_t result = -1;
        TParamsModemWait record;
        record.iResult = &result;
        modem.iState = c.iState;
        h.Open(CModemConnectGadget::KGadgetNumber, &record, 251);
        h.Frames(2);
        EXPECT_EQ(h.Current() != CModemConnectGadget::KGadgetNumber, c.iClosed != 0);
        EXPECT_EQ(result, c.iResult);
    }
    EXPECT_EQ(ModemLowBatteryIsFinal(41), 1);
    EXPECT_EQ(ModemLowBatteryIsFinal(42), 1);
    EXPECT_EQ(ModemLowBatteryIsFinal(30), 0);
    SetModemStateSource(nullptr);
}

TEST(ModemScreensTest, TheStatusScreenSaysTheStateAndFlightModeWins) {
    TModem modem;
    SetModemStateSource(&modem);
    THarness h;
    ASSERT_TRUE(h.Started());
    h.Controller().RegisterGadgetClass(CGSMStatusGadget::KGadgetNumber, &NewGsmStatus, "CGSMStatusGadget");
    h.Open(CGSMStatusGadget::KGadgetNumber, nullptr, 211);
    auto& screen = h.Screen<CGSMStatusGadget>(CGSMStatusGadget::KGadgetNumber);
    EXPECT_EQ(screen.LineCount(), 4);
    struct {
        int32_t iState;
        const char* iText;
        const char* iSuffix;
    } const states[] = {{1, "StrConnTrafficBatteryLow", ""}, {2, "StrPhoneMsgConnecting", "..."},
                        {3, "StrConnStatus1", ""},          {5, "StrPrivacyConnDisabled", ""},
                        {0, "StrConnStatus0", ""},          {4, "StrConnStatus0", ""}};
    h.Word(390) = 0;
    for (const auto& s : states) {
        modem.iState = s.iState;
        Tbuf<256> text;
        screen.GetStatusText(text);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.PtrZ())), h.Text(s.iText) + s.iSuffix) << s.iState;
    }
    // Flight mode: the disabled text whatever the modem says, and the icon off.
    h.Word(390) = 1;
    modem.iState = 3;
    Tbuf<256> text;
    screen.GetStatusText(text);
    EXPECT_EQ(std::string(text.PtrZ()), h.Text("StrConnectionDisabled") + "|(" + h.Text("StrFlightMode") + ")");
    EXPECT_EQ(screen.IsIconOff(), 1);
    h.Word(390) = 0;
    h.Word(41917) = 1;
    EXPECT_EQ(screen.IsIconOff(), 0);
    h.Word(41917) = 0;
    EXPECT_EQ(screen.IsIconOff(), 1);
    screen.FillValues();
    h.Picture("gsm-status");
    SetModemStateSource(nullptr);
}

TEST(ApnWizardTest, WithoutDialUpTheWizardClosesAtOnceAndLeavesThePhoneAlone) {
    THarness h;
    ASSERT_TRUE(h.Started());
    h.Controller().RegisterGadgetClass(CAPNWizard::KGadgetNumber, &NewWizard, "CAPNWizard");
    CEnvironmentPhone* phone = h.Environment().Phone();
    ASSERT_NE(phone, nullptr);
    bluetooth_interface::TDUNSettings& settings = phone->Link().CurrentPhone().DunSettings();
    std::snprintf(settings.iApn, sizeof settings.iApn, "kept");
    CAPNWizard::TStartMode mode = 2;
    h.Open(CAPNWizard::KGadgetNumber, &mode, 101);
    EXPECT_NE(h.Current(), CAPNWizard::KGadgetNumber);
    EXPECT_EQ(h.Events(), "result 101");
    EXPECT_STREQ(phone->Link().CurrentPhone().DunSettings().iApn, "kept");
}

// The started navigator's data link through the phone: made with dial-up
// networking and answered as the phone object's data connection; switched
// by the data-through-the-phone setting; the online services take it only
// once it has a phone with settings, and give it up when it is switched off.
TEST(DataLinkTest, TheSettingSwitchesThePhonesDataLinkAndTheOnlineServicesFollow) {
    {
        THarness plain;
        ASSERT_TRUE(plain.Started());
        ASSERT_NE(plain.Environment().Phone(), nullptr);
        EXPECT_EQ(plain.Environment().Phone()->DataLink(), nullptr);  // no dial-up networking
        EXPECT_EQ(plain.Environment().Phone()->Link().DataLink(), nullptr);
    }
    THarnessOptions options;
    options.iFeatures = {{68, 1}};
    THarness h(options);
    ASSERT_TRUE(h.Started());
    CEnvironmentPhone* phone = h.Environment().Phone();
    ASSERT_NE(phone, nullptr);
    // The harness gives its features once the start has run: the start's
    // making of the link again, now with dial-up networking.
    phone->StartDataLink();
    CEnvironmentDataLink* data = phone->DataLink();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(phone->Link().DataLink(), static_cast<bluetooth_interface::MPhoneDataLink*>(data));
    CEnvironmentOnline* online = h.Environment().Online();
    ASSERT_NE(online, nullptr);
    // On by default, but no phone: it waits, and the desktop's network serves.
    EXPECT_EQ(h.Word(389), 1);
    EXPECT_EQ(data->Link().IsSwitchedOn(), 1);
    EXPECT_EQ(data->Link().State(), ELinkUnconnected);
    EXPECT_NE(online->Connection().GetType(), ELinkBluetoothPhone);

    h.Settings().ToggleMobileData();
    EXPECT_EQ(h.Word(389), 0);
    EXPECT_EQ(data->Link().IsSwitchedOn(), 0);

    // A phone with a dial-up service and kept settings: switched on, the
    // link is inactive and the online services' link.
    bluetooth_interface::CDeviceInfo& device = phone->Link().CurrentPhone();
    std::snprintf(device.iDevice.iAddress, sizeof device.iDevice.iAddress, "%s", "00:1A:2B:3C:4D:5E");
    bluetooth_interface::TPhoneProfileInfo profile;
    profile.Reset();
    profile.iServiceClass = TPhoneDialUpHost::KServiceDialUp;
    profile.iChannel = 4;
    device.AddProfile(profile);
    bluetooth_interface::TDUNSettings& settings = device.DunSettings();
    std::snprintf(settings.iApn, sizeof settings.iApn, "internet");
    std::snprintf(settings.iDialString, sizeof settings.iDialString, "*99#");
    settings.iValid = 1;
    ASSERT_EQ(data->HasDialUpPhone(), 1);
    h.Settings().ToggleMobileData();
    EXPECT_EQ(data->Link().State(), ELinkInactive);
    EXPECT_EQ(online->Connection().GetType(), ELinkBluetoothPhone);
    EXPECT_EQ(online->Connection().Link(), static_cast<MDataLink*>(&data->Link()));
    // Off again: the desktop's network.
    h.Settings().ToggleMobileData();
    EXPECT_EQ(data->Link().State(), ELinkUnconnected);
    EXPECT_NE(online->Connection().GetType(), ELinkBluetoothPhone);
}

}  // namespace phone_data_screens_test
