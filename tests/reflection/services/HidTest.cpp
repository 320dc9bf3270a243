// The HID key report parser's table of cases, the report service's device
// registrations and pointer mapping, and its ticker on the virtual clock.
#include <gtest/gtest.h>

#include "ServicesFakes.h"
#include "tests/support/Harness.h"
#include "reflection/services/HidReportServer.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace hid_test {

using namespace reflection;
using namespace reflection_test;

namespace {

THidReportDevice Keyboard() {
    THidReportDevice device;
    device.iDevice = 1;
    THidUsage usage;
    usage.iUsage = 6;
    usage.iKind = 0;
    usage.iValue1 = 0;
    device.iUsages.push_back(usage);
    return device;
}

THidReportDevice Buttons() {
    THidReportDevice device = Keyboard();
    device.iUsages[0].iValue1 = 10;
    return device;
}

THidReport Keys(std::vector<uint16_t>& aKeys) {
    THidReport report;
    report.iDevice = 1;
    report.iReport = 6;
    report.iKind = 0;
    report.iKeys = {uint8_t(aKeys.size()), aKeys.empty() ? nullptr : aKeys.data()};
    return report;
}

} // namespace

// Each case: a device, then steps of a report (keys) or ticks, and the
// device events expected after them all.
TEST(HidKeyReportParser, Cases) {
    const struct {
        const char* iName;
        bool iButtons;
        std::vector<std::vector<int32_t>> iSteps;  // {keys...}, or {-n} for n ticks
        std::vector<int32_t> iEvents;
        bool iIdle;
    } KCases[] = {
        {"a once, the same report nothing, release nothing", false, {{0x04}, {0x04}, {}}, {97}, true},
        {"a repeats on the 6th tick, then every tick", false, {{0x04}, {-5}, {-1}, {-2}}, {97, 97, 97, 97}, false},
        {"two keys in report order", false, {{0x50, 0x05}}, {22, 98}, false},
        {"usages 0 to 3 are the dot, 0x53 nothing", false, {{0x00, 0x03, 0x53}}, {'.', '.'}, false},
        {"arrows, enter, escape, the keypad letters", false, {{0x28, 0x29, 0x4F, 0x51, 0x52, 0xBC, 0xBD, 0xBE}}, {13, 27, 23, 21, 20, 17, 18, 16}, false},
        {"digits", false, {{0x1E, 0x27}}, {'1', '0'}, false},
        {"button 0 released before 10 ticks: select", true, {{0}, {-9}, {}}, {65553, 65541}, true},
        {"button 0 held 10 ticks: long press, silent release", true, {{0}, {-10}, {}}, {65553, 65555}, true},
        {"button 1 long press", true, {{1}, {-12}}, {65554, 65548}, false},
        {"button 2 repeats and releases", true, {{2}, {-6}, {}}, {65549, 65549, 65537}, true},
        {"button 3", true, {{3}, {}}, {65550, 65538}, true},
        {"buttons 4 and above send nothing", true, {{4, 9}, {-7}, {}}, {}, true},
    };
    for (const auto& c : KCases) {
        SCOPED_TRACE(c.iName);
        TServicesHost host;
        CHidReportParser parser(host);
        const THidReportDevice device = c.iButtons ? Buttons() : Keyboard();
        for (const std::vector<int32_t>& step : c.iSteps) {
            if (!step.empty() && step[0] < 0) {
                for (int32_t t = 0; t < -step[0]; ++t) parser.Tick();
                continue;
            }
            std::vector<uint16_t> keys(step.begin(), step.end());
            parser.ParseReport(device, Keys(keys));
        }
        EXPECT_EQ(host.Codes(), c.iEvents);
        EXPECT_EQ(parser.IsIdle(), c.iIdle);
        // Presses of a button device set the mode 1 first, keyboards 0.
        for (size_t i = 0; i < host.iEvents.size(); ++i)
            if (host.iEvents[i].first == -1) EXPECT_EQ(host.iEvents[i].second, c.iButtons ? 1 : 0);
    }
}

TEST(HidKeyReportParser, ReleaseAll) {
    TServicesHost host;
    CHidReportParser parser(host);
    std::vector<uint16_t> keys = {1};
    parser.ParseReport(Buttons(), Keys(keys));
    parser.ReleaseAll();
    EXPECT_EQ(host.Codes(), (std::vector<int32_t>{65554, 65542}));
    EXPECT_TRUE(parser.IsIdle());
    keys = {0x04, 0x05};
    parser.ParseReport(Keyboard(), Keys(keys));
    parser.ReleaseAll();
    EXPECT_EQ(host.Codes().size(), 4u);  // the two letters, no releases
    EXPECT_TRUE(parser.IsIdle());
}

namespace {

struct HidReportService : testing::Test {
    void SetUp() override {
        iScheduler = new COSALActiveScheduler();
        iHost.iScheduler = iScheduler;
        iServer = std::make_unique<CHidReportServer>(iHost);
        iServer->RegisterPeer(Male());
    }
    void TearDown() override {
        iServer.reset();
        delete iScheduler;
    }
    IHidReportMale* Male() { return reinterpret_cast<IHidReportMale*>(&iMaleStandIn); }
    void Register(uint8_t aDevice, std::vector<THidUsage> aUsages, const char* aName = nullptr) {
        THidDevice device;
        device.iDevice = aDevice;
        device.iName = aName;
        device.iUsages = {uint8_t(aUsages.size()), aUsages.data()};
        iServer->RegisterDevice(Male(), &device);
    }
    static THidUsage Usage(uint8_t aUsage, int32_t aKind, uint16_t a = 0, uint16_t b = 0, uint16_t c = 0) {
        THidUsage usage;
        usage.iUsage = aUsage;
        usage.iKind = aKind;
        usage.iValue1 = a;
        usage.iValue2 = b;
        usage.iValue3 = c;
        return usage;
    }
    void Relative(uint8_t aButtons, int8_t aDx, int8_t aDy) {
        THidReport report;
        report.iDevice = 2;
        report.iReport = 1;
        report.iKind = 1;
        report.iButtons = aButtons;
        report.iDx = aDx;
        report.iDy = aDy;
        iServer->Report(Male(), &report);
    }
    void Absolute(uint8_t aState, uint16_t aX, uint16_t aY) {
        THidReport report;
        report.iDevice = 3;
        report.iReport = 2;
        report.iKind = 2;
        report.iState = aState;
        report.iX = aX;
        report.iY = aY;
        iServer->Report(Male(), &report);
    }
    test::ScopedVirtualClock iClock;
    TServicesHost iHost;
    COSALActiveScheduler* iScheduler = nullptr;
    std::unique_ptr<CHidReportServer> iServer;
    int iMaleStandIn = 0;  // the service only compares its peers
};

} // namespace

TEST_F(HidReportService, PointersMapToTheScreen) {
    using P = TServicesHost::TPointer;
    Relative(1, 10, 0);  // no such device yet: nothing
    EXPECT_TRUE(iHost.iPointers.empty());
    Register(2, {Usage(1, 1)});
    Relative(1, 10, 0);
    Relative(0, 0, 0);
    EXPECT_EQ(iHost.iPointers, (std::vector<P>{{'d', 250, 136}, {'m', 250, 136}, {'u', 250, 136}, {'m', 250, 136}}));
    iHost.iPointers.clear();
    for (int i = 0; i < 3; ++i) Relative(0, 127, -127);  // stops at the edges
    EXPECT_EQ(iHost.iPointers.back(), (P{'m', 479, 0}));
    Register(3, {Usage(2, 2, 0, 240, 136)});
    iHost.iPointers.clear();
    Absolute(0x80, 100, 50);
    Absolute(0x80, 101, 50);
    Absolute(0x00, 101, 50);
    EXPECT_EQ(iHost.iPointers, (std::vector<P>{{'d', 200, 100}, {'m', 202, 100}, {'u', 202, 100}}));
    // A second registration of the same number keeps the first; a report
    // of a kind the device has no usage of is dropped.
    Register(3, {Usage(2, 2, 0, 1, 1)});
    iHost.iPointers.clear();
    Absolute(0x80, 100, 50);
    EXPECT_EQ(iHost.iPointers, (std::vector<P>{{'d', 200, 100}}));
    THidReport keys;
    keys.iDevice = 3;
    keys.iReport = 2;
    keys.iKind = 0;
    iServer->Report(Male(), &keys);
    EXPECT_TRUE(iHost.Codes().empty());
}

TEST_F(HidReportService, TickerRepeatsHeldKeys) {
    Register(1, {Usage(6, 0)}, "keyboard");
    Register(4, {Usage(6, 0)});
    Register(5, {Usage(6, 0)});
    EXPECT_EQ(iServer->DeviceCount(Male()), 3);
    std::vector<uint16_t> held = {0x04};
    THidReport report = Keys(held);
    iServer->Report(Male(), &report);
    EXPECT_TRUE(iServer->TickerScheduled());
    // Passes just over 100 ms apart (an object runs once its due time has
    // passed): the press, nothing for five ticks, then a repeat on the 6th
    // tick and on every one after.
    std::vector<size_t> counts;
    for (int i = 0; i < 9; ++i) {
        iScheduler->RunPass();
        counts.push_back(iHost.Codes().size());
        iClock->Advance(101);
    }
    EXPECT_EQ(counts, (std::vector<size_t>{1, 1, 1, 1, 1, 2, 3, 4, 5}));
    for (int32_t code : iHost.Codes()) EXPECT_EQ(code, 97);
    std::vector<uint16_t> none;
    report = Keys(none);
    iServer->Report(Male(), &report);
    EXPECT_FALSE(iServer->TickerScheduled());
    iServer->UnregisterPeer(Male());
    EXPECT_EQ(iServer->DeviceCount(Male()), -1);
}

}  // namespace hid_test
