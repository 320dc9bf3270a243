// The in-call bar and the phone-status box on their own, against a call
// object and a phone status that record what the overlays ask of them: the
// call events' state table, the bar's rectangles and what a touch does in
// each state, the status events and the box's layout; and the bar on the
// real call model, which must not reach a bar that is gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/phone/call/CallDisplay.h"
#include "ui/framework/Gadget.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace call_overlay_test {

using namespace bluetooth_interface;

namespace {

struct TCallLog : IBtPhonecall {
    int32_t HangUp(int32_t aLine) override {
        iCalls.push_back("hangup " + std::to_string(aLine));
        return 0;
    }
    int32_t Answer() override {
        iCalls.push_back("answer");
        return 0;
    }
    void EndAndAcceptOther() override { iCalls.push_back("swap"); }
    void SetCallback(IBtPhonecallCallback* aCallback) override { iCallback = aCallback; }
    void RemoveCallback() override {
        iCallback = nullptr;
        ++iRemoved;
    }
    IBtPhonecallCallback* iCallback = nullptr;
    int32_t iRemoved = 0;
    std::vector<std::string> iCalls;
};

// A screen outside any controller: nothing can be opened from it.
struct TNoScreen : CAnyGadget {
    TNoScreen() : CAnyGadget(nullptr, 1) {}
    void Start(void*) override {}
    void Prepare() override {}
};

struct TBar {
    TBar() {
        iBar.Attach(&iCall);
        iBar.Layout(TRect(0, 0, 480, 272));
    }
    void Event(int32_t aLine, int32_t aEvent, const char* aName = "", const char* aNumber = "") {
        const char* party[2] = {aName, aNumber};
        iBar.OnCallEvent(aLine, aEvent, party);
    }
    std::string Caption() {
        Tbuf<64> text;
        iBar.Caption(text);
        return text.PtrZ();
    }
    TCallLog iCall;
    CPhoneCallDisplay iBar{nullptr};
};

enum : int32_t { KIn = IBtPhonecallCallback::KIncoming, KOut = IBtPhonecallCallback::KOutgoing,
                 KUp = IBtPhonecallCallback::KActive, KHold = IBtPhonecallCallback::KHeld,
                 KEnd = IBtPhonecallCallback::KEnded };

TEST(CallBar, EventsDriveTheStateTheLinesAndTheCaption) {
    struct TStep {
        int32_t iLine, iEvent;
        const char* iName;
        const char* iNumber;
        int32_t iState, iCurrent, iOther, iShown;
        const char* iTitleTextId;
    };
    // Without language texts the formats are empty: the caption of a name
    // while ringing or dialling comes out of the format, so those rows use
    // numbers, which are shown as they stand.
    const std::vector<std::vector<TStep>> cases = {
        // ringing, answered, ended
        {{0, KIn, "", "+4930123456", 2, 0, -1, 1, "+4930123456"},
         {0, KUp, "", "+4930123456", 4, 0, -1, 1, "+4930123456"},
         {0, KEnd, "", "", 1, -1, -1, 0, ""}},
        // dialled, up with the name looked up
        {{1, KOut, "", "0301234567", 3, 1, -1, 1, "0301234567"}, {1, KUp, "Bob", "0301234567", 4, 1, -1, 1, "Bob"}},
        // a second call while one is up waits; the first is held; the
        // waiting one becomes active: the other line is forgotten
        {{0, KUp, "Alice", "+49", 4, 0, -1, 1, "Alice"},
         {1, KIn, "", "0301234567", 5, 0, 1, 1, "0301234567"},
         {0, KHold, "", "", 5, 0, 0, 1, "0301234567"},
         {1, KUp, "Carol", "0612", 4, 1, 0, 1, "Carol"},
         {0, KEnd, "", "", 1, -1, 0, 0, ""}},
        // an unknown event number changes nothing
        {{0, KIn, "", "123", 2, 0, -1, 1, "123"}, {0, 9, "", "456", 2, 0, -1, 1, "123"}},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        TBar bar;
        for (size_t s = 0; s < cases[c].size(); ++s) {
            const TStep& step = cases[c][s];
            bar.Event(step.iLine, step.iEvent, step.iName, step.iNumber);
            SCOPED_TRACE("case " + std::to_string(c) + " step " + std::to_string(s));
            EXPECT_EQ(bar.iBar.State(), step.iState);
            EXPECT_EQ(bar.iBar.CurrentLine(), step.iCurrent);
            EXPECT_EQ(bar.iBar.OtherLine(), step.iOther);
            EXPECT_EQ(bar.iBar.IsShown(), step.iShown);
            EXPECT_EQ(bar.Caption(), step.iTitleTextId);
        }
    }
}

TEST(CallBar, CallerTextFallsBackFromNameToNumberAndIsCutOnACharacter) {
    TBar bar;
    bar.Event(0, KUp, "Alice", "+491");
    EXPECT_STREQ(bar.iBar.CallerText(), "Alice");
    EXPECT_EQ(bar.iBar.IsName(), 1);
    bar.Event(0, KUp, "", "+491");
    EXPECT_STREQ(bar.iBar.CallerText(), "+491");
    EXPECT_EQ(bar.iBar.IsName(), 0);
    // Neither: the private-number text (empty without language texts), no name.
    bar.Event(0, KIn, "", "");
    EXPECT_STREQ(bar.iBar.CallerText(), "");
    EXPECT_EQ(bar.iBar.IsName(), 0);
    // 30 ASCII bytes and a two-byte letter do not fit 31: the letter goes whole.
    const std::string longName = std::string(30, 'a') + "\xC3\xA9" + "xyz";
    bar.Event(0, KUp, longName.c_str(), "1");
    EXPECT_EQ(std::string(bar.iBar.CallerText()), std::string(30, 'a'));
}

TEST(CallBar, EventsForALineThatDoesNotExistAreDropped) {
    TBar bar;
    bar.Event(0, KUp, "Alice", "+49");
    for (int32_t line : {2, -1, 7, INT32_MIN, INT32_MAX}) {
        for (int32_t event : {KIn, KOut, KUp, KHold, KEnd}) bar.Event(line, event, "Mallory", "666");
    }
    EXPECT_EQ(bar.iBar.State(), CPhoneCallDisplay::KActive);
    EXPECT_EQ(bar.iBar.CurrentLine(), 0);
    EXPECT_EQ(bar.iBar.OtherLine(), -1);
    EXPECT_STREQ(bar.iBar.CallerText(), "Alice");
    // A party record that is missing altogether reads as no name and no number.
    bar.iBar.OnCallEvent(1, KIn, nullptr);
    EXPECT_EQ(bar.iBar.State(), CPhoneCallDisplay::KWaiting);
    EXPECT_EQ(bar.iBar.IsName(), 0);
}

TEST(CallBar, LayoutCentresTheWideBarWithTwoSquareButtons) {
    struct TCase {
        TRect iClient;
        TRect iArea, iLeft, iRight, iTitleTextId;
    };
    const TCase cases[] = {
        {TRect(0, 0, 480, 272), TRect(66, 0, 414, 50), TRect(71, 5, 111, 45), TRect(369, 5, 409, 45),
         TRect(116, 5, 364, 45)},
        {TRect(0, 0, 800, 480), TRect(226, 0, 574, 50), TRect(231, 5, 271, 45), TRect(529, 5, 569, 45),
         TRect(276, 5, 524, 45)},
        // the top stays at 0 whatever the client's top
        {TRect(100, 30, 420, 240), TRect(86, 0, 434, 50), TRect(91, 5, 131, 45), TRect(389, 5, 429, 45),
         TRect(136, 5, 384, 45)},
    };
    for (const TCase& c : cases) {
        CPhoneCallDisplay bar(nullptr);
        bar.Layout(c.iClient);
        EXPECT_EQ(bar.Area(), c.iArea);
        EXPECT_EQ(bar.LeftButton(), c.iLeft);
        EXPECT_EQ(bar.RightButton(), c.iRight);
        EXPECT_EQ(bar.CaptionArea(), c.iTitleTextId);
        EXPECT_EQ(bar.FontSize(), 8);
    }
    // Unattached without a phone manager: layout leaves it in state 0.
    CPhoneCallDisplay bar(nullptr);
    bar.Layout(TRect(0, 0, 480, 272));
    EXPECT_EQ(bar.State(), CPhoneCallDisplay::KNotAttached);
}

TEST(CallBar, HitTestPressesTheButtonUnderThePointOnly) {
    TBar bar;
    struct TCase {
        TPoint iPoint;
        int32_t iHit;
        int32_t iPressed;  // 0 none, 1 left, 2 right
    };
    const TCase cases[] = {
        {TPoint(71, 5), 1, 1},    {TPoint(110, 44), 1, 1}, {TPoint(111, 20), 1, 0},  // right edge is outside
        {TPoint(369, 5), 1, 2},   {TPoint(408, 44), 1, 2}, {TPoint(409, 20), 1, 0},
        {TPoint(240, 25), 1, 0},  {TPoint(66, 0), 1, 0},   {TPoint(413, 49), 1, 0},  // frame
        {TPoint(65, 10), 0, 0},   {TPoint(414, 10), 0, 0}, {TPoint(240, 50), 0, 0},  // outside
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.iPoint.x) + "," + std::to_string(c.iPoint.y));
        EXPECT_EQ(bar.iBar.HitTest(c.iPoint), c.iHit);
        const TRect* pressed = bar.iBar.Pressed();
        EXPECT_EQ(pressed == &bar.iBar.LeftButton() ? 1 : pressed == &bar.iBar.RightButton() ? 2 : 0, c.iPressed);
    }
}

TEST(CallBar, ButtonImagesAndHighlightFollowTheState) {
    TBar bar;
    int32_t left = 0, right = 0;
    bar.iBar.ButtonImages(left, right);
    EXPECT_EQ(std::make_pair(left, right), std::make_pair(1, 5));  // idle
    bar.Event(0, KIn, "", "1");
    bar.iBar.ButtonImages(left, right);
    EXPECT_EQ(std::make_pair(left, right), std::make_pair(1, 5));  // ringing
    bar.Event(0, KUp, "", "1");
    bar.iBar.ButtonImages(left, right);
    EXPECT_EQ(std::make_pair(left, right), std::make_pair(1, 2));
    (void)bar.iBar.HitTest(TPoint(80, 20));
    EXPECT_EQ(bar.iBar.HighlightRect(), TRect(77, 11, 105, 39));  // inset 6
    bar.Event(1, KIn, "", "2");
    bar.iBar.ButtonImages(left, right);
    EXPECT_EQ(std::make_pair(left, right), std::make_pair(3, 4));
    EXPECT_EQ(bar.iBar.HighlightRect(), TRect(74, 8, 108, 42));  // inset 3 while waiting
    (void)bar.iBar.HitTest(TPoint(240, 20));
    EXPECT_EQ(bar.iBar.HighlightRect(), TRect());
}

TEST(CallBar, TapsActByStateAndWhere) {
    const TPoint left(90, 25), right(390, 25), caption(240, 25), frame(68, 2), outside(20, 100);
    struct TCase {
        const char* iWhat;
        std::vector<std::pair<int32_t, int32_t>> iEvents;  // line, event
        TPoint iPoint;
        int32_t iResult;
        int32_t iShown;
        std::vector<std::string> iCalls;
    };
    const std::vector<TCase> cases = {
        {"ringing, left", {{0, KIn}}, left, 1, 0, {"hangup 0"}},
        {"ringing, right", {{1, KIn}}, right, 1, 0, {"answer"}},
        {"ringing, caption", {{0, KIn}}, caption, 1, 0, {"answer"}},
        {"ringing, frame", {{0, KIn}}, frame, 1, 1, {}},
        {"dialling, left", {{1, KOut}}, left, 1, 0, {"hangup 1"}},
        {"active, left", {{0, KUp}}, left, 1, 0, {"hangup 0"}},
        {"active, caption", {{0, KUp}}, caption, 1, 1, {}},
        {"waiting, left", {{0, KUp}, {1, KIn}}, left, 1, 0, {"swap"}},
        {"waiting, right", {{0, KUp}, {1, KIn}}, right, 1, 0, {"answer"}},
        {"waiting, caption", {{0, KUp}, {1, KIn}}, caption, 1, 0, {"answer"}},
        {"idle, left", {}, left, 0, 0, {}},
        {"idle, caption", {}, caption, 0, 0, {}},
        {"idle, frame", {}, frame, 1, 0, {}},
        {"ended, right", {{0, KUp}, {0, KEnd}}, right, 0, 0, {}},
        {"active, outside", {{0, KUp}}, outside, 0, 1, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iWhat);
        TBar bar;
        for (auto [line, event] : c.iEvents) bar.Event(line, event, "", "5");
        (void)bar.iBar.HitTest(c.iPoint);
        TNoScreen screen;
        EXPECT_EQ(bar.iBar.HandleTap(screen, c.iPoint), c.iResult);
        EXPECT_EQ(bar.iBar.IsShown(), c.iShown);
        EXPECT_EQ(bar.iCall.iCalls, c.iCalls);
        EXPECT_EQ(bar.iBar.Pressed(), nullptr);
    }
}

TEST(CallBar, DetachesFromTheCallObjectWhenDeleted) {
    TCallLog log;
    {
        CPhoneCallDisplay bar(nullptr);
        bar.Attach(&log);
        EXPECT_EQ(log.iCallback, &bar);
        EXPECT_EQ(bar.State(), CPhoneCallDisplay::KIdle);
    }
    EXPECT_EQ(log.iCallback, nullptr);
    EXPECT_EQ(log.iRemoved, 1);
    // On the real call model: an event after the bar is gone reaches nothing.
    CBtPhonecall model(nullptr, nullptr);
    {
        CPhoneCallDisplay bar(nullptr);
        bar.Attach(&model);
        Tbuf<8> name, number;
        number.CopyZ("123");
        model.OnIncomingCall(name, number);
        EXPECT_EQ(bar.State(), CPhoneCallDisplay::KRinging);
        EXPECT_STREQ(bar.CallerText(), "123");
    }
    Tbuf<8> name, number;
    number.CopyZ("456");
    model.OnIncomingCall(name, number);
    model.OnAllCallsEnded();
}

// ---- the status box

struct TStatusLog : IPhoneStatus {
    void SetStatusCallback(IPhoneStatusCallback* aCallback, uint32_t aMask) override {
        iCallback = aCallback;
        iMask = aMask;
    }
    void ClearStatusCallback() override {
        iCallback = nullptr;
        ++iCleared;
    }
    IPhoneStatusCallback* iCallback = nullptr;
    uint32_t iMask = 0;
    int32_t iCleared = 0;
};

TEST(StatusBox, EventsStoreTheValuesAndALostLinkClearsThem) {
    CPhoneStatusDisplay box(nullptr);
    EXPECT_EQ(box.BatteryLevel(), -1);
    EXPECT_EQ(box.SignalLevel(), -1);
    EXPECT_EQ(box.IsDirty(), 1);
    const int32_t up = 1, four = 4, two = 2, down = 0;
    box.OnPhoneStatus(IPhoneStatusCallback::KLinkState, &up);
    box.OnPhoneStatus(IPhoneStatusCallback::KSignal, &four);
    box.OnPhoneStatus(IPhoneStatusCallback::KBattery, &two);
    Tbuf<64> op;
    op.CopyZ("An operator with a name well over thirty-two bytes");
    box.OnPhoneStatus(IPhoneStatusCallback::KOperator, &op);
    box.OnPhoneStatus(IPhoneStatusCallback::KRoaming, &up);
    EXPECT_EQ(box.IsConnected(), 1);
    EXPECT_EQ(box.SignalLevel(), 4);
    EXPECT_EQ(box.BatteryLevel(), 2);
    Tbuf<64> stored(box.Operator());
    EXPECT_STREQ(stored.PtrZ(), "An operator with a name well ov");  // cut to the box's 31 bytes
    box.OnPhoneStatus(IPhoneStatusCallback::KLinkState, &down);
    EXPECT_EQ(box.IsConnected(), 0);
    EXPECT_EQ(box.Operator().ByteLength(), 0);
    EXPECT_EQ(box.BatteryLevel(), -1);
    EXPECT_EQ(box.SignalLevel(), -1);
    // A value that does not come (a null pointer) is no crash and no value.
    box.OnPhoneStatus(IPhoneStatusCallback::KSignal, nullptr);
    box.OnPhoneStatus(IPhoneStatusCallback::KOperator, nullptr);
    EXPECT_EQ(box.SignalLevel(), -1);
}

TEST(StatusBox, IconsByLevel) {
    const int32_t battery[] = {3, 4, 6, 5, 2, 1};
    const int32_t signal[] = {9, 10, 12, 11, 8, 7};
    for (int32_t level = 0; level <= 5; ++level) {
        EXPECT_EQ(CPhoneStatusDisplay::BatteryIcon(level), battery[level]);
        EXPECT_EQ(CPhoneStatusDisplay::SignalIcon(level), signal[level]);
    }
    for (int32_t level : {-1, 6, 99}) {
        EXPECT_EQ(CPhoneStatusDisplay::BatteryIcon(level), 0);
        EXPECT_EQ(CPhoneStatusDisplay::SignalIcon(level), 13);
    }
}

TEST(StatusBox, LayoutCutsTheBoxByPosition) {
    // A 480 x 272 area: the box is the bottom 41 pixels ((15 x 272 + 50) / 100).
    struct TCase {
        int32_t iPosition;
        TRect iBox;
    };
    const TCase cases[] = {
        {1, TRect(3, 234, 155, 269)},    // left 158 (33 % of 480)
        {2, TRect(166, 234, 265, 269)},  // of the right 317, its left 105
        {3, TRect(325, 234, 477, 269)},  // right 158
        {0, TRect(3, 234, 477, 269)},
    };
    for (const TCase& c : cases) {
        CPhoneStatusDisplay box(nullptr);
        box.Layout(TRect(0, 0, 480, 272), c.iPosition, 1);
        EXPECT_EQ(box.Box(), c.iBox) << c.iPosition;
        const TRect b = c.iBox;
        const int32_t half = (50 * (b.bottom - b.top) + 50) / 100;
        EXPECT_EQ(box.BatteryRect(), TRect(b.left, b.top + 2, b.left + 35, b.top + half + 2));
        EXPECT_EQ(box.SignalRect(), TRect(b.left, b.top + half + 1, b.left + 35, b.bottom + 1));
        EXPECT_EQ(box.NameLine(), TRect(b.left + 38, b.top + 3, b.right + 3, b.top + half + 3));
        EXPECT_EQ(box.SecondLine(), TRect(b.left + 38, b.top + half + 3, b.right + 3, b.bottom + 3));
    }
}

TEST(StatusBox, RegistersForTheFourEventsAndUnregistersWhenDeleted) {
    TStatusLog status;
    {
        CPhoneStatusDisplay box(nullptr);
        box.Attach(&status);
        EXPECT_EQ(status.iCallback, &box);
        EXPECT_EQ(status.iMask, 15u);
    }
    EXPECT_EQ(status.iCallback, nullptr);
    EXPECT_EQ(status.iCleared, 1);
}

}  // namespace

}  // namespace call_overlay_test
