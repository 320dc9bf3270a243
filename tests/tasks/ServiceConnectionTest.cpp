// The service connection task on the started navigator: the decisions over
// the caller's connections, the modem, the traffic receiver and the phone
// (a recording stand-in of the unit's devices where the desktop has none),
// the screens it opens as stand-ins the test answers, and the real
// connection question, which stays open while its link is being opened and
// closes by itself when the link is up.
#include <gtest/gtest.h>

#include "services/connection/DataConnection.h"
#include "tasks/ServiceConnectionTask.h"
#include "tests/tasks/TaskHarness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace service_connection_test {

using namespace tasktest;

namespace {

constexpr int32_t KQuery = 24, KConnectionQuery = 312, KPrivacy = 324, KTrafficDevice = 246, KModem = 251;

struct TDevices : MServiceConnectionDevices {
    int32_t ModemState() override { return iModem; }
    int32_t ModemError() override { return iModemError; }
    int32_t BatteryLow() override { return iBatteryLow; }
    int32_t TrafficReceiverPresent() override { return iReceiver; }
    int32_t TrafficReceiverConnected() override { return 0; }
    int32_t TrafficReceiverAttached() override { return 0; }
    int32_t PhonePaired() override { return 0; }
    int32_t PhoneDataStored() override { return 0; }
    int32_t PhoneDataSetups() override { return 0; }
    int32_t PhoneConnected() override { return 0; }
    int32_t CanSwitchBluetoothOn() override { return 1; }
    int32_t PhoneBusyCalling() override { return 0; }
    int32_t PhoneReadingPhoneBook() override { return 0; }
    int32_t PhoneReady() override { return 0; }
    void RequestPhoneData() override {}
    void RefreshDataConnections() override {}
    int32_t ConnectionFailureReported() override { return iFailure; }
    void EnsurePrerequisites() override { ++iEnsured; }

    int32_t iModem = -1, iModemError = 0, iBatteryLow = 0, iReceiver = 0, iFailure = 0, iEnsured = 0;
};

class ServiceConnectionTest : public testing::Test {
protected:
    void SetUp() override {
        THarnessOptions options;
        options.iStandIns = {KQuery, KConnectionQuery, KPrivacy, KTrafficDevice, KModem, 96, 325};
        iHarness = std::make_unique<THarness>(options);
        ASSERT_TRUE(iHarness->Started());
        // A run without a record ends at once and leaves the task object made.
        iHarness->Open(CTask_ServiceConnection::KGadgetNumber, nullptr, 1);
        Task().SetDevices(&iDevices);
    }
    void TearDown() override {
        if (iHarness && iHarness->Started()) Task().SetDevices(nullptr);
    }
    CTask_ServiceConnection& Task() {
        return iHarness->Screen<CTask_ServiceConnection>(CTask_ServiceConnection::KGadgetNumber);
    }
    void Run(int32_t aService) {
        iRecord.iService = aService;
        iRecord.iConnection = &iInfo;
        iRecord.iReady = 7;
        iHarness->Open(CTask_ServiceConnection::KGadgetNumber, &iRecord, 55);
    }

    std::unique_ptr<THarness> iHarness;
    TDevices iDevices;
    CDesktopDataLink iLink{ELinkGprsInternal};
    CDataConnection iConnection{&iLink};
    TServiceConnectionInfo iInfo;
    TParamsServiceConnection iRecord;
};

TEST_F(ServiceConnectionTest, AnOpenConnectionIsReadyWithoutAnyScreen) {
    for (int32_t status : {2, 4}) {
        SCOPED_TRACE(status);
        iInfo = TServiceConnectionInfo();
        iInfo.iInUse = &iConnection;
        iInfo.iInUseStatus = status;
        Run(5);
        EXPECT_EQ(iRecord.iReady, 1);
        EXPECT_TRUE(iHarness->Opened().empty());
        EXPECT_EQ(iHarness->Current(), COpener::KNumber);
        EXPECT_EQ(iHarness->Events(), "result 55");
    }
}

TEST_F(ServiceConnectionTest, TheDecisionsLeadToTheirScreensOrMessages) {
    // Each case: the caller's connections and the devices, then the first
    // screen opened (0 none) and the flash message ("" none).
    struct TCase {
        const char* iName;
        int32_t iInUseStatus;  // -1 no connection in use
        int32_t iTestStatus;   // -1 nothing to test
        int32_t iModem;
        int32_t iFlightMode;
        int32_t iFailure;
        int32_t iService;
        int32_t iQuoret;  // feature 229
        int32_t iScreen;
        const char* iFlash;
    };
    const TCase cases[] = {
        {"in use, being opened", 1, -1, -1, 0, 0, 5, 1, KConnectionQuery, ""},
        {"in use, failed", 7, -1, -1, 0, 0, 5, 1, KPrivacy, ""},  // not possible, nothing reported
        {"flight mode", -1, -1, 0, 1, 0, 5, 1, 0, "StrFlightModeLong"},
        {"modem not ready", -1, -1, 2, 0, 0, 5, 1, KModem, ""},
        {"nothing works, nothing failed", -1, -1, -1, 0, 0, 5, 1, KPrivacy, ""},
        {"nothing works, a failure", -1, -1, -1, 0, 1, 5, 1, 0, "StrCannotEstablishConnTemp"},
        {"a failure, own services off", -1, -1, -1, 0, 1, 5, 0, 0, "StrCannotEstablishConnRuzevuTemp"},
        {"to test, unknown status", -1, 0, -1, 0, 0, 5, 1, KConnectionQuery, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        iInfo = TServiceConnectionInfo();
        if (c.iInUseStatus >= 0) {
            iInfo.iInUse = &iConnection;
            iInfo.iInUseStatus = c.iInUseStatus;
        }
        if (c.iTestStatus >= 0) {
            iInfo.iTest = &iConnection;
            iInfo.iTestStatus = c.iTestStatus;
        }
        iDevices = TDevices();
        iDevices.iModem = c.iModem;
        iDevices.iFailure = c.iFailure;
        iHarness->Word(CTask_ServiceConnection::KWordFlightMode) = c.iFlightMode;
        iHarness->Feature(229, c.iQuoret);
        iHarness->TakeFlash();
        Run(c.iService);
        if (c.iScreen) {
            ASSERT_FALSE(iHarness->Opened().empty());
            EXPECT_EQ(iHarness->LastOpened().iGadget, c.iScreen);
        } else {
            EXPECT_TRUE(iHarness->Opened().empty());
        }
        const std::string flash = iHarness->TakeFlash();
        EXPECT_EQ(flash, *c.iFlash ? iHarness->Text(c.iFlash) : "");
        // Whatever is open is answered with a cancel: the task ends not ready.
        while (iHarness->Current() != COpener::KNumber) {
            const int32_t gadget = iHarness->Current();
            iHarness->Answer([&](void* aRecord) {
                if (gadget == KModem) *static_cast<TParamsModemWait*>(aRecord)->iResult = 1;
                else if (gadget != KPrivacy) static_cast<TParamsQueryGadget*>(aRecord)->iAnswerCancelled = 1;
            });
        }
        EXPECT_EQ(iRecord.iReady, 0);
        iHarness->Word(CTask_ServiceConnection::KWordFlightMode) = 0;
    }
}

TEST_F(ServiceConnectionTest, ThePrerequisitesAreAskedAtMostTenTimes) {
    iInfo = TServiceConnectionInfo();
    iInfo.iTest = &iConnection;
    iInfo.iTestStatus = 2;
    Run(5);
    // Each answered connection question decides again.
    for (int32_t round = 1; round <= 12; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(iHarness->Current(), KConnectionQuery);
        EXPECT_EQ(iDevices.iEnsured, std::min(round, 10));
        EXPECT_EQ(Task().Attempts(), std::min(round, 10));
        iHarness->Answer();
    }
    // A cancel ends the run, not ready.
    iHarness->Answer([](void* aRecord) { static_cast<TParamsQueryGadget*>(aRecord)->iAnswerCancelled = 1; });
    EXPECT_EQ(iHarness->Current(), COpener::KNumber);
    EXPECT_EQ(iRecord.iReady, 0);
    // Service 2 needs no prerequisites: ready at once.
    iDevices.iEnsured = 0;
    Run(2);
    EXPECT_EQ(iRecord.iReady, 1);
    EXPECT_EQ(iDevices.iEnsured, 0);
}

TEST_F(ServiceConnectionTest, NoRecordOrAServiceOutOfRangeEndsAtOnce) {
    iHarness->Open(CTask_ServiceConnection::KGadgetNumber, nullptr, 56);
    EXPECT_EQ(iHarness->Events(), "result 56");
    for (int32_t service : {0, 34}) {
        iInfo = TServiceConnectionInfo();
        Run(service);
        EXPECT_EQ(iRecord.iReady, 7) << service;  // untouched
        EXPECT_TRUE(iHarness->Opened().empty());
    }
}

// The real connection question and the real devices of the desktop.
TEST(ServiceConnectionScreens, TheConnectionQuestionStaysWhileTheLinkOpensAndTheDesktopOffersPrivacy) {
    THarnessOptions options;
    options.iStandIns = {KPrivacy};
    THarness h(options);
    ASSERT_TRUE(h.Started());
    CDesktopDataLink link(ELinkGprsInternal);
    link.SetState(ELinkOpening);
    CDataConnection connection(&link);
    TServiceConnectionInfo info;
    info.iInUse = &connection;
    info.iInUseStatus = 3;
    TParamsServiceConnection record;
    record.iService = 5;
    record.iConnection = &info;
    h.Open(CTask_ServiceConnection::KGadgetNumber, &record, 57);
    ASSERT_EQ(h.Current(), KConnectionQuery);
    h.Frames(3);
    EXPECT_EQ(h.Current(), KConnectionQuery) << "the link is still opening";
    std::cout << "picture: " << h.Picture("service-connection-wait") << "\n";
    // The link is up: the question closes and the task decides again.
    link.SetState(ELinkOpened);
    info.iInUseStatus = 4;
    h.Frames(2);
    EXPECT_EQ(h.Current(), COpener::KNumber);
    EXPECT_EQ(record.iReady, 1);
    // The desktop has neither modem nor phone: nothing to connect, nothing
    // failed, so the privacy choices are offered.
    TServiceConnectionInfo none;
    record.iConnection = &none;
    h.Open(CTask_ServiceConnection::KGadgetNumber, &record, 58);
    ASSERT_FALSE(h.Opened().empty());
    EXPECT_EQ(h.LastOpened().iGadget, KPrivacy);
    h.Answer();
    EXPECT_EQ(record.iReady, 0);
}

}  // namespace

}  // namespace service_connection_test
