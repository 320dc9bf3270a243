// The Bluetooth device list driven by a discovery the test controls: rows
// growing under the animated searching row, following the newest device
// until the user pages back, the question when nothing was found, the
// pairing hand-over and cancel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "tests/ui/generic/GenericTestSupport.h"
#include "ui/generic/BluetoothDiscovery.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace bluetooth_discovery_test {

using namespace generictest;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

class CFixedDiscovery : public MBtDeviceDiscovery {
public:
    // The list registers itself here when it opens and clears the pointer when it is cancelled.
    // Find and Finish check it, so a device that turns up after a cancel reaches nobody.
    void SetCallback(IBtDeviceDiscoveryCallback* aCallback) override { iCallback = aCallback; }
    void Start(int32_t aClass) override { iStarts.push_back(aClass); }
    void Stop() override { ++iStops; }
    void Resume() override { ++iResumes; }
    int32_t BluetoothState() override { return iState; }
    // The next device turns up.
    void Find(const char* aName, int32_t aType) {
        TBtDevice device;
        std::strncpy(device.iName, aName, sizeof device.iName - 1);
        device.iType = aType;
        iDevices.push_back(device);
        // Hands over the whole array found so far, not just the new device, and does so inside the
        // call. The list gets a pointer into iDevices, which a reallocation of the vector would
        // leave dangling.
        if (iCallback) iCallback->OnDevicesFound(iDevices.data(), int32_t(iDevices.size()));
    }
    void Finish() {
        if (iCallback) iCallback->OnDiscoveryFinished();
    }
    IBtDeviceDiscoveryCallback* iCallback = nullptr;
    std::vector<TBtDevice> iDevices;
    std::vector<int32_t> iStarts;
    int32_t iStops = 0;
    int32_t iResumes = 0;
    int32_t iState = 0;
};

// Opens the device list over a discovery that reports only when a test calls Find or Finish. The
// tests run a frame after such a call before they check the rows, since the list catches up with
// its discovery while frames run.
class BluetoothDiscoveryTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(iUi.iStarted);
        // Keeps push_back from moving the devices while the list or the pairing record still
        // points at them. The longest test finds 15; one that finds more than 32 has to raise
        // this.
        iDiscovery.iDevices.reserve(32);
        SetBtDeviceDiscovery(&iDiscovery);
    }
    // The discovery is a member of the fixture, so the global pointer is cleared before the
    // fixture goes away.
    void TearDown() override { SetBtDeviceDiscovery(nullptr); }
    CGadgetController& Controller() { return iUi.iUi.Controller(); }
    CBluetoothDiscoveryGadget* Open(int32_t aClass) {
        iParameters.iDeviceKind = aClass;
        // A marker that is neither the -1 of a cancel nor the 0 of a choice, so a test can tell
        // that the result was left untouched.
        iParameters.iResult = 77;
        Controller().PushGadget(CBluetoothDiscoveryGadget::KGadgetNumber, &iParameters, 5, 0);
        return dynamic_cast<CBluetoothDiscoveryGadget*>(Controller().GetGadget(CBluetoothDiscoveryGadget::KGadgetNumber));
    }
    // Returns a copy, since the text buffer ends with the call. The type is handed out only when
    // asked for.
    std::string Row(CBluetoothDiscoveryGadget& aList, int32_t aIndex, int32_t* aType = nullptr) {
        Tbuf<128> text;
        int32_t type = 0;
        aList.RowContent(aIndex, text, type);
        if (aType) *aType = type;
        return text.PtrZ();
    }
    void Frame() { iUi.iUi.Frames(1); }
    TGenericUi iUi;
    CFixedDiscovery iDiscovery;
    TParamsBluetoothDiscovery iParameters;
};

TEST_F(BluetoothDiscoveryTest, RowsGrowUnderTheAnimatedSearchingRowAndFollowTheNewestDevice) {
    CBluetoothDiscoveryGadget* list = Open(0);
    ASSERT_NE(list, nullptr);
    // With the Bluetooth state at 0 the search starts on opening, before any frame has run.
    EXPECT_EQ(iDiscovery.iStarts, std::vector<int32_t>{0});
    EXPECT_EQ(iDiscovery.iCallback, list);
    Frame();
    EXPECT_EQ(list->ItemCount(), 1);
    int32_t type = 0;
    EXPECT_EQ(Row(*list, 0, &type), "Searching for " + std::string(list->GetText(1559)) + "..");
    EXPECT_EQ(type, CBluetoothDiscoveryGadget::KSearchingType);

    // Compared with its own earlier value, so the frames run before this point do not matter.
    const int32_t phase = list->AnimationPhase();
    iUi.iUi.Advance(125);
    Frame();
    EXPECT_EQ(list->AnimationPhase(), phase + 1);
    int32_t set = 0, frame = 0;
    // Phase 13 lies past the last of the twelve frames and wraps to 13 - 12 = 1.
    CBluetoothDiscoveryGadget::IconOf(type, 13, set, frame);
    EXPECT_EQ(set, 181);
    EXPECT_EQ(frame, 1);  // twelve frames, one every 125 ms

    iDiscovery.Find("Alice's phone", 1);
    iDiscovery.Find("", 5);
    Frame();
    // Two devices and the searching row, which has moved down to index 2.
    EXPECT_EQ(list->ItemCount(), 3);
    EXPECT_EQ(Row(*list, 0), "Alice's phone");
    EXPECT_EQ(Row(*list, 1, &type), list->GetText(1539));  // StrUnnamedPhone
    CBluetoothDiscoveryGadget::IconOf(type, 0, set, frame);
    // Both outputs in one number: set 213 and frame 1 give 213 * 10 + 1.
    EXPECT_EQ(set * 10 + frame, 2131);

    for (int32_t i = 0; i < 12; ++i) iDiscovery.Find(("Device " + std::to_string(i)).c_str(), 9);
    Frame();
    // 2 + 12 devices and the searching row.
    EXPECT_EQ(list->ItemCount(), 15);
    EXPECT_EQ(list->FirstShown(), 15 - list->PageSize());  // the last page
    list->HandleCommand(KKeyPageUp);
    const int32_t first = list->FirstShown();
    iDiscovery.Find("Late", 1);
    Frame();
    EXPECT_EQ(list->ItemCount(), 16);
    EXPECT_EQ(list->FirstShown(), first);  // paged back: the list stays

    iDiscovery.Finish();
    Frame();
    // All 15 are devices now, 2 + 12 + 1; the 15 counted earlier were 14 devices and the searching
    // row.
    EXPECT_EQ(list->ItemCount(), 15);  // no searching row any more
    list->OnCancel();
    EXPECT_EQ(iParameters.iResult, -1);
    EXPECT_EQ(iDiscovery.iCallback, nullptr);
    EXPECT_NE(Controller().CurrentGadgetId(), CBluetoothDiscoveryGadget::KGadgetNumber);
}

TEST_F(BluetoothDiscoveryTest, CancelWhileSearchingStopsTheDiscovery) {
    // The headset class puts text 1560 into the searching row, where class 0 put 1559. Only that
    // part is looked for, as other words surround it.
    CBluetoothDiscoveryGadget* list = Open(MBtDeviceDiscovery::KClassHeadsets);
    Frame();
    EXPECT_NE(Row(*list, 0).find(list->GetText(1560)), std::string::npos);  // StrBtDiscoveryHeadsets
    list->HandleCommand(KKeyBack);
    EXPECT_EQ(iDiscovery.iStops, 1);
    EXPECT_EQ(iParameters.iResult, -1);
    EXPECT_NE(Controller().CurrentGadgetId(), CBluetoothDiscoveryGadget::KGadgetNumber);
}

TEST_F(BluetoothDiscoveryTest, NothingFoundAsksAndAChoiceGoesToPairing) {
    // Set before the list opens, because the list looks at the state on opening and then waits
    // instead of starting.
    iDiscovery.iState = MBtDeviceDiscovery::KStateSwitchingOn;
    CBluetoothDiscoveryGadget* list = Open(MBtDeviceDiscovery::KClassAll);
    EXPECT_TRUE(list->IsWaiting());
    EXPECT_TRUE(iDiscovery.iStarts.empty());
    EXPECT_EQ(Row(*list, 0), list->GetText(358));  // StrWaitBT
    Frame();
    // Nothing tells the list about this change: it finds the new state by asking again in the next
    // frame, and starts the search then.
    iDiscovery.iState = 0;
    Frame();
    EXPECT_EQ(iDiscovery.iStarts, std::vector<int32_t>{MBtDeviceDiscovery::KClassAll});

    iDiscovery.Finish();
    Frame();  // none found: the question, once
    EXPECT_EQ(Controller().CurrentGadgetId(), 24);
    EXPECT_EQ(list->Question().iMessageText, 1555);
    EXPECT_EQ(list->Question().iHeadingText, 1522);
    // The answer has to be in the record before the dialog closes, as closing is what makes the
    // list read it and start a second search.
    list->Question().iAnswerAffirmative = 1;
    Controller().GetGadget(24)->Close();  // yes: search again
    EXPECT_EQ(Controller().CurrentGadgetId(), CBluetoothDiscoveryGadget::KGadgetNumber);
    EXPECT_EQ(iDiscovery.iStarts.size(), 2u);

    iDiscovery.Find("Car kit", 4);
    Frame();
    // The new search put the searching row back below the one device, so index 1 is that row.
    list->SelectItem(1);  // the searching row: nothing
    EXPECT_EQ(iParameters.iResult, 77);
    // No screen is registered as 99, so the choice ends in an error line. Capturing starts just
    // before it to hold that line alone.
    CaptureStderr();
    list->SelectItem(0);  // the pairing screen is another subsystem's
    EXPECT_EQ(GetCapturedStderr(), "request for gadget with id 99 failed\n");
    EXPECT_EQ(iParameters.iResult, 0);
    // Compares addresses: the pairing record points at the discovery's own entry, not at a copy.
    EXPECT_EQ(list->Pairing().iDevice, &iDiscovery.iDevices[0]);
    EXPECT_EQ(std::string(list->Pairing().iHeadingLiteral).find("Car kit") != std::string::npos, true);
    EXPECT_EQ(list->Pairing().iAffirmativeText, 8);
    // The pairing called off: the search goes on with the list.
    list->Pairing().iAnswerAffirmative = 1;
    // Called by hand, because the pairing screen never opened and cannot report a result itself.
    // The list answers with Resume and keeps the device it had.
    list->ChildResult(CBluetoothDiscoveryGadget::KResultPairing);
    EXPECT_EQ(iDiscovery.iResumes, 1);
    EXPECT_TRUE(list->IsSearching());
    EXPECT_EQ(list->DeviceCount(), 1);
}

} // namespace

}  // namespace bluetooth_discovery_test
