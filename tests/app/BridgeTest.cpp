// The host bridge driven as a host drives it: start and stop, frames and
// leaves, keys through the key queue, pointer and wheel, the frame buffer
// with the backlight, the command channel, status and paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "app/HostPaths.h"
#include "device/PDDevice.h"
#include "foundation/active/Active.h"
#include "foundation/text/Tdes.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace bridge_test {

using namespace apptest;

namespace {

std::string S(const Tdes& aText) { return std::string(reinterpret_cast<const char*>(aText.Ptr()), size_t(aText.ByteLength())); }

class TReply : public NavigatorCommandReply {
public:
    void OnReply(const char* aText, const char* aStatus, int32_t aValue) override {
        iStatus.push_back(aStatus ? aStatus : "");
        iText.push_back(aText ? aText : "(null)");
        iValue = aValue;
    }
    std::vector<std::string> iStatus;
    std::vector<std::string> iText;
    int32_t iValue = -1;
};

TEST(BridgeTest, StartRunAndReleaseAsAHostDoes) {
    test::ScopedVirtualClock clock;
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    EXPECT_FALSE(bridge->IsInitialised());
    EXPECT_FALSE(bridge->RunFrame());  // nothing before Init
    EXPECT_EQ(bridge->GetFrameBuffer(), nullptr);

    ASSERT_TRUE(bridge.Init());
    EXPECT_TRUE(bridge->IsInitialised());
    EXPECT_FALSE(bridge->IsInitialising());
    ASSERT_NE(GetGameEnvironment(), nullptr);
    EXPECT_EQ(static_cast<CGameEnvironment*>(GetGameEnvironment()), bridge.Environment());
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(bridge->RunFrame());
    EXPECT_EQ(std::count(gController.iCalls.begin(), gController.iCalls.end(), "RunFrame"), 5);
    // Start-up keeps the long-lived screens and shows screen 9 first.
    EXPECT_NE(std::find(gController.iCalls.begin(), gController.iCalls.end(), "AddAlwaysAllocated 280"),
              gController.iCalls.end());
    EXPECT_EQ(std::find(gController.iCalls.begin(), gController.iCalls.end(), "ShowAsRoot 9") -
                  gController.iCalls.begin(),
              std::find(gController.iCalls.begin(), gController.iCalls.end(), "RunFrame") -
                  gController.iCalls.begin() - 2);  // then the layout refresh, then frames
    EXPECT_NE(bridge->GetFrameBuffer(), nullptr);
    EXPECT_EQ(bridge->GetVersionA(), 9510);
    EXPECT_EQ(bridge->GetVersionB(), 1234792);

    int32_t value = 0;
    EXPECT_TRUE(bridge->GetStatus(KNavigatorStatusWidth, &value));
    EXPECT_EQ(value, 48);
    EXPECT_TRUE(bridge->GetStatus(KNavigatorStatusHeight, &value));
    EXPECT_EQ(value, 32);
    EXPECT_TRUE(bridge->GetStatus(KNavigatorStatusOrientation, &value));
    EXPECT_EQ(value, 0);
    value = 77;
    EXPECT_FALSE(bridge->GetStatus(4, &value));
    EXPECT_EQ(value, 77);
    EXPECT_FALSE(bridge->GetStatus(1, nullptr));

    // The host is asked for the user data path and the device type once
    // each, however often the system reads them.
    char type[32];
    int32_t length = 0;
    GetDeviceTypeString(type, &length);
    GetDeviceTypeString(type, &length);
    GetUserDataPath();
    EXPECT_EQ(gAnswers.iAsked[1], 1);
    EXPECT_EQ(gAnswers.iAsked[2], 1);

    bridge->Release();
    bridge.iBridge = nullptr;
    EXPECT_EQ(GetGameEnvironment(), nullptr);
    EXPECT_EQ(ActiveScheduler(), nullptr);
}

TEST(BridgeTest, FramesKeepRunningWhetherTheControllerDrewOrNotAndWithoutController) {
    {
        TBridgeFixture bridge;
        WritePacks(bridge.iFolder.Os());
        ASSERT_TRUE(bridge.Init());
        // The controller answers 0 for a frame in which nothing was drawn.
        gController.iFrameResult = 0;
        EXPECT_TRUE(bridge->RunFrame());
        gController.iFrameResult = 7;
        EXPECT_TRUE(bridge->RunFrame());
        EXPECT_EQ(std::count(gController.iCalls.begin(), gController.iCalls.end(), "RunFrame"), 2);
    }
    TBridgeFixture bridge(false);
    WritePacks(bridge.iFolder.Os());
    ASSERT_TRUE(bridge.Init());
    EXPECT_EQ(bridge.Environment()->GetGadgetController(), nullptr);
    EXPECT_TRUE(bridge->RunFrame());
    const uint16_t* pixels = bridge->GetFrameBuffer();
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[0], 0);  // nothing drawn
}

TEST(BridgeTest, MissingMainPackMakesInitFalseAndALaterInitStillWorks) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os(), true);
    EXPECT_FALSE(bridge.Init());
    EXPECT_FALSE(bridge->IsInitialised());
    EXPECT_FALSE(bridge->IsInitialising());
    EXPECT_EQ(GetGameEnvironment(), nullptr);
    EXPECT_FALSE(bridge->RunFrame());
    EXPECT_EQ(bridge->GetFrameBuffer(), nullptr);
    // A start of another size on a complete folder gets a buffer of its size.
    WritePacks(bridge.iFolder.Os());
    bridge.iWidth = 64;
    bridge.iHeight = 40;
    ASSERT_TRUE(bridge.Init());
    int32_t width = 0;
    bridge->GetStatus(1, &width);
    EXPECT_EQ(width, 64);
    EXPECT_NE(bridge->GetFrameBuffer(), nullptr);
}

TEST(BridgeTest, LeaveInAFrameReachesTheHostWhichCarriesOn) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    ASSERT_TRUE(bridge.Init());
    gController.iLeaveInFrame = -2;
    int32_t caught = 0;
    try {
        bridge->RunFrame();
    } catch (int32_t aCode) {
        caught = aCode;
    }
    EXPECT_EQ(caught, -2);
    EXPECT_TRUE(bridge->IsInitialised());
    EXPECT_EQ(CleanupStackDepth(), 0);
    // The frame object re-armed before the leave, so frames go on.
    EXPECT_TRUE(bridge->RunFrame());
    EXPECT_TRUE(bridge->RunFrame());
}

TEST(BridgeTest, LeaveInAnInputOperationIsThrownToTheHost) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    ASSERT_TRUE(bridge.Init());
    gController.iLeaveInPointer = -4;
    EXPECT_THROW(bridge->PointerDown(1, 2), int32_t);
    EXPECT_EQ(CleanupStackDepth(), 0);
    EXPECT_NO_THROW(bridge->PointerDown(3, 4));
    EXPECT_TRUE(bridge->RunFrame());
}

TEST(BridgeTest, LeaveDuringInitResetsTheBridgeAndIsThrown) {
    // No screen, or a side the screen's sprites cannot have: refused as bad
    // input (not as a lack of memory), and the bridge is reset.
    const int32_t sizes[][2] = {{0, 32}, {48, 0}, {2048, 272}, {480, 2048}, {5000, 5000}, {-1, 32}};
    for (const auto& size : sizes) {
        TBridgeFixture bridge(true, size[0], size[1]);
        WritePacks(bridge.iFolder.Os());
        int32_t caught = 0;
        try {
            bridge.Init();
        } catch (int32_t aCode) {
            caught = aCode;
        }
        EXPECT_EQ(caught, KNavigatorErrorBadInput) << size[0] << "x" << size[1];
        EXPECT_FALSE(bridge->IsInitialised());
        EXPECT_FALSE(bridge->IsInitialising());
        EXPECT_EQ(GetGameEnvironment(), nullptr);
        EXPECT_EQ(GetBasePath().ByteLength(), 0);
    }
    // The largest side there is starts.
    TBridgeFixture bridge(true, KNavigatorMaxScreenSide, 8);
    WritePacks(bridge.iFolder.Os());
    ASSERT_TRUE(bridge.Init());
    int32_t width = 0;
    EXPECT_TRUE(bridge->GetStatus(KNavigatorStatusWidth, &width));
    EXPECT_EQ(width, KNavigatorMaxScreenSide);
}

TEST(BridgeTest, AllocationFailuresDuringInitLeaveNothingBehind) {
    // Every allocation of Init failing in turn: a start, a false result or a
    // -4 leave, and never a half-made bridge (the leak check sees the rest).
    for (int32_t n = 1; n < 3000; ++n) {
        TBridgeFixture bridge;
        WritePacks(bridge.iFolder.Os());
        const int64_t before = AllocationCount();
        int32_t code = 0;
        bool started = false;
        SetAllocFailure(n);
        try {
            started = bridge.Init();
        } catch (int32_t aCode) {
            code = aCode;
        }
        SetAllocFailure(0);
        const bool reached = AllocationCount() - before >= n;
        if (code != 0) {
            EXPECT_EQ(code, KErrNoMemory) << "allocation " << n;
            EXPECT_FALSE(bridge->IsInitialised());
            EXPECT_EQ(GetGameEnvironment(), nullptr);
        } else if (started) {
            EXPECT_TRUE(bridge->RunFrame());
        }
        if (!reached) {
            EXPECT_TRUE(started);
            break;
        }
    }
}

struct TKeyCase {
    int32_t iKey;
    int32_t iDown;
    int32_t iShift;
    std::vector<int32_t> iPushed;
};

TEST(BridgeTest, KeyMappingThroughTheKeyQueue) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    ASSERT_TRUE(bridge.Init());
    const TKeyCase cases[] = {
        // The navigation keys (also the keypad's with number lock off) push
        // their navigation code only: an arrow never types a digit; a keypad
        // digit types its digit only.
        {97, 1, 0, {49}},      {97, 1, 1, {49}},  {97, 0, 0, {}},        {37, 1, 0, {}},
        {37, 0, 0, {22}},      {38, 0, 0, {20}},      {39, 0, 0, {23}},      {40, 0, 0, {21}},
        {40, 1, 0, {}},        {45, 1, 0, {19}},      {12, 1, 0, {12}},      {192, 1, 0, {39}},
        {222, 1, 0, {39}},     {222, 1, 1, {34}},     {192, 1, 1, {126}},    {13, 1, 0, {13}},
        {13, 0, 0, {}},        {27, 1, 0, {27}},      {46, 1, 0, {6}},       {33, 1, 0, {24}},
        {34, 1, 0, {25}},      {35, 1, 0, {11}},      {36, 1, 0, {12}},      {50, 1, 0, {50}},
        {50, 1, 1, {64}},      {48, 1, 1, {41}},      {65, 1, 0, {97}},      {65, 1, 1, {65}},
        {90, 1, 0, {122}},     {107, 1, 0, {43}},     {109, 1, 0, {45}},     {186, 1, 1, {58}},
        {219, 1, 0, {91}},     {221, 1, 1, {125}},    {96, 1, 0, {48}},      {32, 1, 0, {32}},
        {65, 0, 0, {}},
    };
    for (const TKeyCase& c : cases) {
        bridge->KeyInput(c.iKey, c.iDown, c.iShift, 12345);
        EXPECT_EQ(bridge.DrainKeys(), c.iPushed) << "key " << c.iKey << " down " << c.iDown << " shift " << c.iShift;
    }
}

TEST(BridgeTest, AKeyCodeOfZeroDoesNotJamTheQueue) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    ASSERT_TRUE(bridge.Init());
    // Virtual key 0 maps to code 0, and so does device event 0.
    bridge->KeyInput(0, 1, 0, 0);
    bridge->KeyInput(65, 1, 0, 0);
    bridge.Environment()->OnDeviceEvent(0, 0);
    bridge->KeyInput(13, 1, 0, 0);
    EXPECT_EQ(bridge.Environment()->KeyQueue().Count(), 2);
    EXPECT_EQ(bridge.DrainKeys(), (std::vector<int32_t>{97, 13}));
    bridge->KeyInput(27, 1, 0, 0);
    EXPECT_EQ(bridge.DrainKeys(), (std::vector<int32_t>{27}));
}

TEST(BridgeTest, CharacterInputAndWhatAKeyDoesToLockModeAndScripts) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    ASSERT_TRUE(bridge.Init());
    bridge->CharacterInput(0x00E9, 1);
    bridge->CharacterInput(0x4E2D, 1);
    bridge->CharacterInput(0x41, 0);  // not down
    bridge->CharacterInput(0, 1);
    EXPECT_EQ(bridge.DrainKeys(), (std::vector<int32_t>{233, EncodeWideChar(0x4E2D)}));

    CGameEnvironment* environment = bridge.Environment();
    int32_t deleted = 0;
    environment->AttachTestScript(new CScriptedEngine({1, 1, 1}, &deleted));
    environment->SetLockMode(2);
    // A key the script pushed itself leaves it running; a user key ends it.
    environment->SetNextKeyFromScript(1);
    bridge->KeyInput(13, 1, 0, 0);
    EXPECT_EQ(environment->LockMode(), 0);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(environment->NextKeyFromScript(), 0);
    bridge->KeyInput(13, 1, 0, 0);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(environment->IsScriptRunning(), 0);
    EXPECT_EQ(bridge.DrainKeys(), (std::vector<int32_t>{13, 13}));
}

TEST(BridgeTest, PointerEventsGoStraightToTheControllerAndMoveOnlyWhilePressed) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    ASSERT_TRUE(bridge.Init());
    gController.iCalls.clear();
    bridge->PointerMove(5, 5);  // not pressed: not passed on
    bridge->PointerDown(10, 20);
    bridge->PointerMove(11, 21);
    bridge->PointerUp(12, 22);
    bridge->PointerMove(13, 23);
    EXPECT_EQ(gController.iCalls,
              (std::vector<std::string>{"PointerDown 10,20 1", "PointerMove 11,21 1", "PointerUp 12,22 1"}));
    int32_t x = 0, y = 0;
    BridgePointerPoint(x, y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 22);
    EXPECT_FALSE(BridgePointerPressed());
    EXPECT_EQ(bridge.Environment()->KeyQueue().Count(), 0);  // pointer events are not queued
}

TEST(BridgeTest, WheelZoomsOnlyTheMapBrowser) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    ASSERT_TRUE(bridge.Init());
    gController.iCalls.clear();
    bridge->Wheel(1);  // screen 9 is current
    gController.iCurrent = 26;
    bridge->Wheel(-2);
    gController.iExisting = {9};
    bridge->Wheel(3);  // 26 current but not in the table
    EXPECT_EQ(gController.iCalls, (std::vector<std::string>{"ZoomMapBrowser -2"}));
}

TEST(BridgeTest, BacklightScalesTheFrameBuffer) {
    // Level 0: p = 45; a white pixel becomes 111, 113, 111, packed 13, 28, 13.
    uint16_t white = 0xFFFF, out = 0;
    CopyWithBacklight(&out, &white, 1, 0);
    EXPECT_EQ((out >> 11) & 31, 13);
    EXPECT_EQ((out >> 5) & 63, 28);
    EXPECT_EQ(out & 31, 13);
    const uint16_t pixels[3] = {0x1234, 0xF800, 0x07E0};
    uint16_t copy[3] = {};
    CopyWithBacklight(copy, pixels, 3, 100);
    EXPECT_EQ(std::vector<uint16_t>(copy, copy + 3), std::vector<uint16_t>(pixels, pixels + 3));
    CopyWithBacklight(copy, pixels, 3, 50);  // p = 72
    EXPECT_EQ(copy[1], uint16_t((((248 * 72 / 100) >> 3) << 11)));

    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    ASSERT_TRUE(bridge.Init());
    CCanvas* screen = bridge.Environment()->Screen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->Width(), 48);
    auto* screenPixels = reinterpret_cast<uint16_t*>(screen->Pixels());
    for (int32_t i = 0; i < 48 * 32; ++i) screenPixels[i] = 0xFFFF;
    MBacklight& backlight = CPDDevice::Instance().Backlight();
    // A level the backlight cannot tell leaves the frame as drawn.
    EXPECT_EQ(bridge->GetFrameBuffer()[47 * 31], 0xFFFF);
    backlight.SetLevel(0);
    const uint16_t* frame = bridge->GetFrameBuffer();
    EXPECT_EQ(frame[0], out);
    EXPECT_EQ(frame[48 * 32 - 1], out);
    backlight.SetLevel(100);
    EXPECT_EQ(bridge->GetFrameBuffer()[5], 0xFFFF);
}

// The command interface's idle object as the bridge drives it: made at
// initialise and scheduled, the host's commands handed to it, the waiting
// one run before the frame's pass, deleted at shut-down.
struct TIdlerLog {
    std::vector<std::string> iCalls;
    int32_t iLive = 0;
};
TIdlerLog gIdlerLog;
class CLoggingCommandIdler : public CBridgeCommandIdler {
public:
    CLoggingCommandIdler() { ++gIdlerLog.iLive; }
    ~CLoggingCommandIdler() override { --gIdlerLog.iLive; }
    Tptr Name() const override { return Tptr("CLoggingCommandIdler"); }
    void DoCancel() override {}
    void RunL() override {
        gIdlerLog.iCalls.push_back("pass");
        After(1000);
    }
    void QueueHostCommand(const char* aText, NavigatorCommandReply* aReply, int32_t aValue) override {
        gIdlerLog.iCalls.push_back(std::string("queue ") + aText + " " + std::to_string(aValue));
        iReply = aReply;
    }
    void DeliverHostCommand() override {
        gIdlerLog.iCalls.push_back("deliver");
        if (iReply) iReply->OnReply("0|", "", 1);
        iReply = nullptr;
    }
    NavigatorCommandReply* iReply = nullptr;
};

TEST(BridgeTest, TheCommandIdleObjectTakesTheHostsCommandsBeforeTheFramesPass) {
    gIdlerLog = TIdlerLog();
    SetCommandIdlerFactory([](CGameEnvironment&) -> CBridgeCommandIdler* { return new CLoggingCommandIdler; });
    {
        TBridgeFixture bridge;
        WritePacks(bridge.iFolder.Os());
        ASSERT_TRUE(bridge.Init());
        ASSERT_NE(BridgeCommandIdler(), nullptr);
        EXPECT_EQ(gIdlerLog.iLive, 1);
        TReply reply;
        bridge->SendCommand("GetSdkVersionInfo|", &reply, 5);
        EXPECT_TRUE(reply.iStatus.empty());
        bridge->RunFrame();  // due at once: delivered, then its first pass
        EXPECT_EQ(gIdlerLog.iCalls, (std::vector<std::string>{"queue GetSdkVersionInfo| 5", "deliver", "pass"}));
        EXPECT_EQ(reply.iText, std::vector<std::string>{"0|"});
        bridge->SendCommand(nullptr, nullptr, 2);  // no text: an empty command
        EXPECT_EQ(gIdlerLog.iCalls.back(), "queue  2");
    }
    EXPECT_EQ(gIdlerLog.iLive, 0);  // deleted at shut-down
    SetCommandIdlerFactory(nullptr);
}

TEST(BridgeTest, PathTextGivesBaseAndSecondPathWithSeparators) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    test::TTempFolder second;
    ASSERT_TRUE(bridge.Init(bridge.iFolder.Os() + "*" + second.Os()));
    EXPECT_EQ(S(GetBasePath()), bridge.iFolder.Os() + "\\");
    EXPECT_EQ(S(GetSecondPath()), second.Os() + "\\");
    bridge->SetSecondPath("/some/where/");
    EXPECT_EQ(S(GetSecondPath()), "/some/where/");
}

TEST(BridgeTest, StartPositionFromTheRecordSetsTheOption) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    const std::string paths = bridge.iFolder.Os();
    TNavigatorInitRecord record = {};
    record.iWidth = 16;
    record.iHeight = 16;
    record.iCallback = &HostCallback;
    record.iPaths = paths.c_str();
    record.iDeviceModel = 29;
    record.iHasStartPosition = 1;
    record.iStartX = 742000;
    record.iStartY = 4373000;
    ASSERT_TRUE(bridge->Init(&record));
    EXPECT_EQ(HasStartPosition(), 1);
    int32_t x = 0, y = 0;
    GetStartPosition(x, y);
    EXPECT_EQ(x, 742000);
    EXPECT_EQ(y, 4373000);
    EXPECT_EQ(BridgeOption(), 1);
    EXPECT_EQ(gAnswers.iAsked[0], 0);  // the host gave it: not told back
    bridge->SetOption(7);
    EXPECT_EQ(BridgeOption(), 7);
}

TEST(BridgeTest, ShutdownResetsEverythingAndInitWorksAgain) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    ASSERT_TRUE(bridge.Init());
    bridge->Shutdown();
    EXPECT_FALSE(bridge->IsInitialised());
    EXPECT_EQ(GetGameEnvironment(), nullptr);
    EXPECT_EQ(BridgeZoomRatio(), 9);
    EXPECT_EQ(BridgeColourDepth(), 16);
    EXPECT_EQ(GetDeviceModelNumber(), -1);
    EXPECT_EQ(HostCallback(), nullptr);
    EXPECT_EQ(bridge->GetFrameBuffer(), nullptr);
    ASSERT_TRUE(bridge.Init());
    EXPECT_TRUE(bridge->RunFrame());
}

} // namespace

namespace {

// The table slot of a virtual operation (Itanium C++ ABI: a pointer to a
// virtual member holds 1 + the slot's byte offset).
template <class F> int32_t Slot(F aMember) {
    struct {
        uintptr_t iPtr;
        ptrdiff_t iAdjust;
    } raw;
    static_assert(sizeof(aMember) == sizeof(raw));
    std::memcpy(&raw, &aMember, sizeof raw);
    return int32_t((raw.iPtr - 1) / sizeof(void*));
}

TEST(BridgeTest, OperationsStandInTheirTableSlots) {
    using B = NavigatorBridgeInterface;
    EXPECT_EQ(Slot(&B::Init), 0);
    EXPECT_EQ(Slot(&B::Shutdown), 1);
    EXPECT_EQ(Slot(&B::Release), 4);
    EXPECT_EQ(Slot(&B::PointerDown), 5);
    EXPECT_EQ(Slot(&B::Wheel), 8);
    EXPECT_EQ(Slot(&B::KeyInput), 10);
    EXPECT_EQ(Slot(&B::ShowMainMenu), 13);
    EXPECT_EQ(Slot(&B::GetVersionB), 15);
    EXPECT_EQ(Slot(&B::RunFrame), 16);
    EXPECT_EQ(Slot(&B::GetFrameBuffer), 17);
    EXPECT_EQ(Slot(&B::SendCommand), 20);
    EXPECT_EQ(Slot(&B::SetSecondPath), 22);
    using E = IGameEnvironment;
    EXPECT_EQ(Slot(&E::GetLanguageHandler), 6);
    EXPECT_EQ(Slot(&E::ShowFlashMessage), 23);
    EXPECT_EQ(Slot(&E::StartUp), 24);
    EXPECT_EQ(Slot(&E::GetSoundRecorder), 33);
    EXPECT_EQ(Slot(&E::IsDisplayOn), 42);
    EXPECT_EQ(Slot(&IUIObserver::SetLockMode), 1);
}

} // namespace

}  // namespace bridge_test
