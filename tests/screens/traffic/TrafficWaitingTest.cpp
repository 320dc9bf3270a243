// The traffic waiting screen and the traffic device notice on the
// navigator: the waiting screen closes when the provider stops receiving
// an update, the select key cancels the provider's work first, 89 does
// not; the device notice's closing rules over the hardware monitor's
// connections (attached marks, open counts, the external modem's link).
#include <gtest/gtest.h>

#include "app/GameEnvironment.h"
#include "device/HardwareMonitor.h"
#include "device/language/StringNames.h"
#include "foundation/active/Active.h"
#include "screens/traffic/TrafficWaiting.h"
#include "tests/screens/traffic/TrafficScreensTestSupport.h"
#include "traffic/store/TrafficManager.h"
#include "ui/factory/GadgetFactory.h"

namespace {

// The notice with the connection status the test sets (the environment
// has no connection status evaluator of its own).
int32_t gConnectionStatus = -1;
class TDeviceQuery : public CTrafficDeviceQueryGadget {
public:
    using CTrafficDeviceQueryGadget::CTrafficDeviceQueryGadget;
    static CGadget* New(CGameEnvironment& aEnvironment) { return new TDeviceQuery(&aEnvironment); }
    int32_t ConnectionStatus() override { return gConnectionStatus; }
};

class TrafficWaiting : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(iTraffic.Ready()) << iTraffic.Error();
        AddScreenClass(CTrafficDeviceQueryGadget::KGadgetNumber, &TDeviceQuery::New);
        gConnectionStatus = -1;
    }
    desttest::TDestinationUi& Ui() { return iTraffic.Ui(); }
    CAttachedConnection& Link(int32_t aKind) { return iTraffic.Environment().GetHardwareMonitor()->Connection(aKind); }
    void OpenNotice(int32_t aWait) {
        iNotice = TParamsQueryGadget();
        iNotice.Init(0, 0, StringNumberOfName("StrTrafficReceiverNotConnected"), -1, nullptr, nullptr, nullptr);
        iNotice.iReserved[0] = aWait;
        Ui().Open(CTrafficDeviceQueryGadget::KGadgetNumber, &iNotice, 4601);
    }
    bool NoticeOpen() { return Ui().Current() == CTrafficDeviceQueryGadget::KGadgetNumber; }

    traffictest::TTrafficUi iTraffic;
    TParamsOSALActiveViewer iWait;
    TParamsQueryGadget iNotice;
};

TEST_F(TrafficWaiting, TheWaitingScreenStaysWhileAnUpdateIsReceived) {
    test::TScriptedProvider& provider = *iTraffic.World().Provider();
    // Not receiving at the first update: it closes at once.
    provider.iStatus = EProviderUpToDate;
    iWait.Init(0, 8, StringNumberOfName("StrUpdatingTrafficInfo"), -1, nullptr, nullptr, nullptr);
    Ui().Open(CTrafficActiveViewer::KGadgetNumber, &iWait, 1006);
    Ui().Frames(2);
    EXPECT_NE(Ui().Current(), CTrafficActiveViewer::KGadgetNumber);
    // Receiving: it stays, and closes once the update is in.
    provider.iStatus = EProviderReceiving;
    Ui().Open(CTrafficActiveViewer::KGadgetNumber, &iWait, 1006);
    Ui().Frames(5);
    ASSERT_EQ(Ui().Current(), CTrafficActiveViewer::KGadgetNumber);
    Ui().Picture("traffic_waiting");
    provider.iStatus = EProviderUpToDate;
    Ui().Frames(2);
    EXPECT_NE(Ui().Current(), CTrafficActiveViewer::KGadgetNumber);
}

TEST_F(TrafficWaiting, SelectCancelsTheProvidersWorkAndEightyNineDoesNot) {
    test::TScriptedProvider& provider = *iTraffic.World().Provider();
    provider.iStatus = EProviderReceiving;
    iWait.Init(0, 8, StringNumberOfName("StrUpdatingTrafficInfo"), -1, nullptr, nullptr, nullptr);
    Ui().Open(CTrafficActiveViewer::KGadgetNumber, &iWait, 1006);
    Ui().Frames(2);
    ASSERT_EQ(Ui().Current(), CTrafficActiveViewer::KGadgetNumber);
    auto* screen = Ui().Screen<CTrafficActiveViewer>(CTrafficActiveViewer::KGadgetNumber);
    const int32_t before = provider.iCancels;
    // 89: no active object named, so the screen closes; nothing cancelled.
    screen->HandleCommand('Y');
    EXPECT_EQ(provider.iCancels, before);
    EXPECT_NE(Ui().Current(), CTrafficActiveViewer::KGadgetNumber);
    Ui().Open(CTrafficActiveViewer::KGadgetNumber, &iWait, 1006);
    Ui().Frames(1);
    ASSERT_EQ(Ui().Current(), CTrafficActiveViewer::KGadgetNumber);
    screen->HandleCommand(13);
    EXPECT_EQ(provider.iCancels, before + 1);
    EXPECT_NE(Ui().Current(), CTrafficActiveViewer::KGadgetNumber);
    // Other codes are ignored.
    Ui().Open(CTrafficActiveViewer::KGadgetNumber, &iWait, 1006);
    screen->HandleCommand(21);
    EXPECT_EQ(Ui().Current(), CTrafficActiveViewer::KGadgetNumber);
}

TEST_F(TrafficWaiting, TheDeviceNoticeClosesWhenAReceiverOrModemIsAttached) {
    // Without the wait flag: stays while nothing is attached, closes on the
    // first update after a receiver is marked attached.
    OpenNotice(0);
    Ui().Frames(3);
    EXPECT_TRUE(NoticeOpen());
    EXPECT_EQ(Ui().Screen<CTrafficDeviceQueryGadget>(CTrafficDeviceQueryGadget::KGadgetNumber)->ModemRegistered(), 0);
    Link(CAttachedConnection::ETmcSerial).iAttached = 1;
    Ui().Frames(1);
    EXPECT_FALSE(NoticeOpen());
    EXPECT_EQ(Ui().Screen<CTrafficDeviceQueryGadget>(CTrafficDeviceQueryGadget::KGadgetNumber)->ClosingTransition(), 8);
    Link(CAttachedConnection::ETmcSerial).iAttached = 0;
    // With it: an attached external modem is not enough while the status is 0.
    gConnectionStatus = 0;
    OpenNotice(1);
    Link(CAttachedConnection::EGprsExternalUsb).iAttached = 1;
    Ui().Frames(3);
    EXPECT_TRUE(NoticeOpen());
    gConnectionStatus = 1;
    Ui().Frames(1);
    EXPECT_FALSE(NoticeOpen());
}

TEST_F(TrafficWaiting, WithARegisteredModemOnlyTheModemGoingAwayCloses) {
    // An external modem in use, registered and up for more than 12 s.
    auto& modem = dynamic_cast<CGPRSEngineConnection&>(Link(CAttachedConnection::EGprsExternalSerial));
    modem.iOpenCount = 1;
    modem.iStartTime = TickCountMs() - 20000;
    modem.iUpTime = 0;
    ASSERT_EQ(modem.LinkState(), 2);
    gConnectionStatus = 3;
    OpenNotice(0);
    auto* notice = Ui().Screen<CTrafficDeviceQueryGadget>(CTrafficDeviceQueryGadget::KGadgetNumber);
    EXPECT_EQ(notice->ModemRegistered(), 1);
    // Receivers attached do not count now.
    Link(CAttachedConnection::ETmcUsb).iAttached = 1;
    Ui().Frames(3);
    EXPECT_TRUE(NoticeOpen());
    modem.iOpenCount = 0;
    Ui().Frames(1);
    EXPECT_FALSE(NoticeOpen());
    // Every start clears the flag: without a modem in use it stays clear.
    Link(CAttachedConnection::ETmcUsb).iAttached = 0;
    OpenNotice(0);
    EXPECT_EQ(notice->ModemRegistered(), 0);
}

}  // namespace
