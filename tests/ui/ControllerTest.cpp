// The screen stack driven through the host bridge on the test screens:
// results reaching the opener, the special result codes, replaceable
// pushes, overlays, the screens kept for the whole run, the stack's bound,
// numbers without a screen and CloseAll's bound.
#include <gtest/gtest.h>

#include <type_traits>

#include "tests/ui/UiTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace controller_test {

using namespace uitest;

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

constexpr int32_t KVkA = 65;
int32_t Vk(char aLetter) { return KVkA + (aLetter - 'a'); }

// A screen that refuses back; with iStubborn it also refuses to close.
class CRefusingScreen : public CTestScreen, public MReattachKeyboard {
public:
    using CTestScreen::CTestScreen;
    int32_t HandleCommand(int32_t aCode) override {
        if (aCode == KKeyBack) {
            ++iBacks;
            return 0;
        }
        return CTestScreen::HandleCommand(aCode);
    }
    void CloseWithResult(int32_t aCode) override {
        if (!iStubborn) CTestScreen::CloseWithResult(aCode);
    }
    void ReattachKeyboard() override { ++iReattached; }
    int32_t iStubborn = 0;
    int32_t iReattached = 0;
};
CGadget* NewRefusing(CGameEnvironment& aEnvironment) { return new CRefusingScreen(&aEnvironment, 310); }

} // namespace

}  // namespace controller_test

// The records at file scope, as a screen's own are: the controller's refusals name their types,
// and the checks read those names.
namespace {

// A screen that reads a record of its own and writes its result into it
// when it closes, as most screens do.
struct TResultRecord {
    int32_t iKind = 0;
    int32_t iResult = 0;
};
// A record that derives from the screen's and says so is taken; one that
// does not say so is not.
struct TDerivedRecord : TResultRecord {
    using TRecordBase = TResultRecord;
    int32_t iMore = 0;
};
struct TUndeclaredRecord : TResultRecord {
    int32_t iMore = 0;
};
struct TLargerRecord {
    int32_t iWords[274] = {};
};

} // namespace

namespace controller_test {

using namespace uitest;

namespace {

// The test screens take any record; these two check theirs as every
// product screen does.
class CStrictScreen : public CTestScreen {
public:
    using CTestScreen::CTestScreen;
    int32_t TakesRecord(const TGadgetRecord& aRecord) const override { return CGadget::TakesRecord(aRecord); }
};
CGadget* NewStrictScreen(CGameEnvironment& aEnvironment) { return new CStrictScreen(&aEnvironment, 312); }
class CRecordScreen : public CStrictScreen {
public:
    using CStrictScreen::CStrictScreen;
    void Start(void* aParameters) override {
        iRecord = static_cast<TResultRecord*>(aParameters);
        CStrictScreen::Start(aParameters);
    }
    const std::type_info& RecordType() const override { return typeid(TResultRecord); }
    void CloseWithResult(int32_t aCode) override {
        if (iRecord) iRecord->iResult = 4;
        CStrictScreen::CloseWithResult(aCode);
    }
    TResultRecord* iRecord = nullptr;
};
CGadget* NewRecordScreen(CGameEnvironment& aEnvironment) { return new CRecordScreen(&aEnvironment, 311); }

// An opening names its record's type: an untyped or const record does not
// compile.
static_assert(std::is_constructible_v<TGadgetRecord, TResultRecord*>);
static_assert(!std::is_constructible_v<TGadgetRecord, void*>);
static_assert(!std::is_constructible_v<TGadgetRecord, const void*>);
static_assert(!std::is_constructible_v<TGadgetRecord, const TResultRecord*>);

class ControllerTest : public testing::Test {
protected:
    void SetUp() override {
        gExtraScreens = [](CGadgetController& aController) {
            aController.RegisterGadgetClass(310, &NewRefusing, "CRefusingScreen");
            aController.RegisterGadgetClass(311, &NewRecordScreen, "CRecordScreen");
            aController.RegisterGadgetClass(312, &NewStrictScreen, "CStrictScreen");
        };
        ASSERT_TRUE(iUi.Start());
    }
    // A key through the bridge, then the frame that hands it to the screen.
    void Press(char aLetter) {
        iUi.Key(Vk(aLetter));
        iUi.Frames(1);
    }
    CGadgetController& Controller() { return iUi.Controller(); }
    TUiBridge iUi;
};

TEST_F(ControllerTest, ResultCodeReachesTheOpenerWithTheClosingValue) {
    CTestScreen& root = iUi.Screen(CTestScreen::KRoot);
    EXPECT_EQ(Controller().CurrentGadgetId(), CTestScreen::KRoot);
    Press('o');
    EXPECT_EQ(Controller().CurrentGadgetId(), 300);
    ASSERT_EQ(Controller().StackDepth(), 1);
    EXPECT_EQ(Controller().StackEntry(0).iResultCode, 7);
    EXPECT_EQ(Controller().StackEntry(0).iPreviousGadget, CTestScreen::KRoot);
    EXPECT_TRUE(Controller().IsInHistory(300));
    Press('x');  // CloseWithResult(3)
    EXPECT_EQ(Controller().CurrentGadgetId(), CTestScreen::KRoot);
    EXPECT_EQ(Controller().StackDepth(), 0);
    EXPECT_EQ(root.iChildResults, 1);
    EXPECT_EQ(root.iLastCode, 7);
    EXPECT_EQ(root.iLastValue, 3);
    // Back closes with the value 0; the screen's state stays for the next opening.
    Press('o');
    const int32_t starts = iUi.Screen(300).iStarts;
    iUi.Key(27);
    iUi.Frames(1);
    EXPECT_EQ(root.iLastValue, 0);
    EXPECT_EQ(iUi.Screen(300).iStarts, starts);
    EXPECT_EQ(Controller().GadgetCount(), 2);
}

TEST_F(ControllerTest, SpecialResultCodesMakeTheOpenerReactItself) {
    struct TCase {
        char iKey;
        int32_t iCode;
        int32_t iOpenerStaysCurrent;
        int32_t iOpenerBacks;
        int32_t iOpenerLayouts;
    };
    const TCase cases[] = {
        {'c', KResultCloseToo, 0, 0, 0},
        {'b', KResultBack, 0, 1, 0},
        {'l', KResultRelayout, 1, 0, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iCode);
        Controller().CloseAll();
        CTestScreen& root = iUi.Screen(CTestScreen::KRoot);
        Press('o');
        CTestScreen& opener = iUi.Screen(300);
        const int32_t backs = opener.iBacks, layouts = opener.iLayouts, results = opener.iChildResults;
        const int32_t rootResults = root.iChildResults;
        Press(c.iKey);
        EXPECT_EQ(Controller().StackEntry(1).iResultCode, c.iCode);
        Press('x');
        EXPECT_EQ(opener.iChildResults, results);  // the opener never sees the code
        EXPECT_EQ(opener.iBacks - backs, c.iOpenerBacks);
        EXPECT_EQ(opener.iLayouts - layouts, c.iOpenerLayouts);
        if (c.iOpenerStaysCurrent) {
            EXPECT_EQ(Controller().CurrentGadgetId(), 300);
            EXPECT_EQ(Controller().StackDepth(), 1);
        } else {
            // The opener closed with 0: the root hears its own code.
            EXPECT_EQ(Controller().CurrentGadgetId(), CTestScreen::KRoot);
            EXPECT_EQ(root.iChildResults, rootResults + 1);
            EXPECT_EQ(root.iLastCode, 7);
            EXPECT_EQ(root.iLastValue, 0);
        }
    }
    // 444444: a list screen with keyboards reattaches its keyboard instead.
    Controller().CloseAll();
    Controller().PushGadget(310, nullptr, 7, 0);
    auto& keyboards = static_cast<CRefusingScreen&>(*Controller().GetGadget(310));
    Controller().PushGadget(300, nullptr, KResultReattachKeyboard, 0);
    Controller().PopGadget();
    EXPECT_EQ(keyboards.iReattached, 1);
    EXPECT_EQ(keyboards.iChildResults, 0);
}

TEST_F(ControllerTest, ReplaceablePushesKeepOneEntry) {
    CTestScreen& root = iUi.Screen(CTestScreen::KRoot);
    Press('r');  // 300, replaceable
    Press('r');  // 301 replaces it
    EXPECT_EQ(Controller().CurrentGadgetId(), 301);
    ASSERT_EQ(Controller().StackDepth(), 1);
    EXPECT_EQ(Controller().StackEntry(0).iOpenedGadget, 301);
    EXPECT_EQ(Controller().StackEntry(0).iPreviousGadget, CTestScreen::KRoot);
    EXPECT_EQ(root.iChildResults, 1);  // the replaced screen was closed
    Press('o');  // 302, not replaceable: both stay
    ASSERT_EQ(Controller().StackDepth(), 2);
    EXPECT_EQ(Controller().StackEntry(1).iOpenedGadget, 302);
    Press('r');  // 303 replaceable on top of a screen that is not: kept too
    EXPECT_EQ(Controller().StackDepth(), 3);
}

TEST_F(ControllerTest, OverlayShownOverTheStackIsEndedToTheScreenBefore) {
    Press('o');
    Press('v');
    auto& overlay = static_cast<CTestOverlay&>(*Controller().GetGadget(CTestScreen::KOverlay));
    EXPECT_EQ(Controller().CurrentGadgetId(), CTestScreen::KOverlay);
    EXPECT_EQ(Controller().OverlayMask(), CTestScreen::KOverlayBit);
    EXPECT_EQ(Controller().StackDepth(), 1);
    EXPECT_EQ(overlay.iLastParameter, 5);
    // A screen pushed while the overlay shows is dropped when it ends.
    Controller().PushGadget(302, nullptr, 7, 0);
    EXPECT_EQ(Controller().StackDepth(), 2);
    EXPECT_EQ(Controller().EndOverlay(CTestScreen::KOverlayBit), 1);
    EXPECT_EQ(Controller().CurrentGadgetId(), 300);
    EXPECT_EQ(Controller().StackDepth(), 1);
    EXPECT_EQ(Controller().OverlayMask(), 0);
    // Through the bridge: a touch ends the overlay.
    Press('v');
    iUi->PointerDown(240, 136);
    iUi->PointerUp(240, 136);
    iUi.Frames(2);
    EXPECT_EQ(Controller().CurrentGadgetId(), 300);
    EXPECT_EQ(overlay.iStarts, 2);
}

TEST(ControllerStartTest, AlwaysAllocatedScreensStopAtTenWithTheirMessage) {
    TUiBridge ui;
    CaptureStderr();
    ASSERT_TRUE(ui.Start());
    std::string log = GetCapturedStderr();
    // Start-up lists its seven screens; none of them has a class yet.
    EXPECT_NE(log.find("iNrAlwaysAllocatedGadgets=6 MAX_ALWAYS_ALLOCATED_GADGETS=10\n"), std::string::npos);
    EXPECT_NE(log.find("request for gadget with id 26 failed\n"), std::string::npos);
    EXPECT_NE(log.find("Adding gadget CTestScreen\n"), std::string::npos);  // the root, 9
    CGadgetController& controller = ui.Controller();
    EXPECT_EQ(controller.AlwaysAllocatedCount(), 7);
    CaptureStderr();
    EXPECT_EQ(controller.AddAlwaysAllocated(300), 7);
    EXPECT_EQ(controller.AddAlwaysAllocated(301), 8);
    EXPECT_EQ(controller.AddAlwaysAllocated(302), 9);
    EXPECT_EQ(controller.AddAlwaysAllocated(303), -1);
    EXPECT_EQ(controller.AddAlwaysAllocated(317), 2);  // listed: its index, no line
    log = GetCapturedStderr();
    EXPECT_NE(controller.GetGadget(302), nullptr);
    EXPECT_EQ(controller.GetGadget(303), nullptr);
    EXPECT_EQ(log,
              "iNrAlwaysAllocatedGadgets=7 MAX_ALWAYS_ALLOCATED_GADGETS=10\nAdding gadget CTestScreen\n"
              "iNrAlwaysAllocatedGadgets=8 MAX_ALWAYS_ALLOCATED_GADGETS=10\nAdding gadget CTestScreen\n"
              "iNrAlwaysAllocatedGadgets=9 MAX_ALWAYS_ALLOCATED_GADGETS=10\nAdding gadget CTestScreen\n"
              "Can not always allocate gadget, increase MAX_ALWAYS_ALLOCATED_GADGETS first (and be ashamed)\n");
}

TEST_F(ControllerTest, FullStackEmptyStackAndUnknownNumbersAreRefused) {
    for (int32_t i = 0; i < 12; ++i) Press('o');
    ASSERT_EQ(Controller().StackDepth(), 12);
    const int32_t top = Controller().CurrentGadgetId();
    CaptureStderr();
    Press('o');  // a 13th
    EXPECT_NE(GetCapturedStderr().find("12 screens stacked"), std::string::npos);
    EXPECT_EQ(Controller().StackDepth(), 12);
    EXPECT_EQ(Controller().CurrentGadgetId(), top);
    Controller().CloseAll();
    EXPECT_EQ(Controller().StackDepth(), 0);

    CaptureStderr();
    Controller().PopGadget();
    Controller().SetFirstEntryCode(99);
    EXPECT_NE(GetCapturedStderr().find("no stacked screen"), std::string::npos);
    EXPECT_EQ(Controller().CurrentGadgetId(), CTestScreen::KRoot);

    for (int32_t number : {77, 326, -5, 100000}) {
        SCOPED_TRACE(number);
        CaptureStderr();
        Controller().PushGadget(number, nullptr, 7, 0);
        EXPECT_EQ(Controller().ShowOverlay(0x40, number, 0), -1);
        EXPECT_EQ(Controller().ShowAsRoot(number), -1);
        const std::string log = GetCapturedStderr();
        EXPECT_NE(log.find("request for gadget with id " + std::to_string(number) + " failed"), std::string::npos);
        EXPECT_EQ(Controller().StackDepth(), 0);
        EXPECT_EQ(Controller().OverlayMask(), 0);
        EXPECT_EQ(Controller().CurrentGadgetId(), CTestScreen::KRoot);
        EXPECT_EQ(Controller().GetGadget(number), nullptr);
    }
}

TEST_F(ControllerTest, ARecordOfAnotherTypeThanTheScreenReadsIsRefusedWithBothTypes) {
    TResultRecord own;
    TLargerRecord larger;
    TDerivedRecord derived;
    TUndeclaredRecord undeclared;
    int32_t words[4] = {};  // the four words the driving view once opened where-am-I with
    struct TCase {
        const char* iName;
        int32_t iNumber;
        TGadgetRecord iRecord;
        const char* iRefusal;  // null: opened
    };
    const TCase cases[] = {
        {"its own record", 311, &own, nullptr},
        {"no record", 311, nullptr, nullptr},
        {"a record derived from its own", 311, &derived, nullptr},
        {"a derived record that does not name its base", 311, &undeclared,
         "reads a record of type TResultRecord, given one of type TUndeclaredRecord (12 bytes)"},
        {"a larger record", 311, &larger,
         "gadget 311 (CRecordScreen) reads a record of type TResultRecord, given one of type TLargerRecord (1096 bytes)"},
        {"four words", 311, words, "reads a record of type TResultRecord, given one of type int (4 bytes): not opened"},
        {"a number", 311, TGadgetRecord::Value(5), "reads a record of type TResultRecord, given one of type TGadgetValue"},
        {"a record to a screen that reads none", 312, &own,
         "gadget 312 (CStrictScreen) reads no record, given one of type TResultRecord (8 bytes)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        Controller().CloseAll();
        const int32_t refused = Controller().RefusedRecordCount();
        own = TResultRecord();
        CaptureStderr();
        Controller().PushGadget(c.iNumber, c.iRecord, 7, 0);
        const std::string log = GetCapturedStderr();
        if (!c.iRefusal) {
            EXPECT_EQ(Controller().CurrentGadgetId(), c.iNumber);
            EXPECT_EQ(Controller().StackDepth(), 1);
            EXPECT_EQ(static_cast<CRecordScreen&>(*Controller().GetGadget(311)).iRecord, c.iRecord.iData);
            EXPECT_EQ(Controller().RefusedRecordCount(), refused);
            Press('x');
            if (c.iRecord.iData) EXPECT_EQ(static_cast<TResultRecord*>(c.iRecord.iData)->iResult, 4) << "the result lands in the opener's record";
            continue;
        }
        EXPECT_NE(log.find(c.iRefusal), std::string::npos) << log;
        EXPECT_EQ(Controller().CurrentGadgetId(), CTestScreen::KRoot) << "nothing opened";
        EXPECT_EQ(Controller().StackDepth(), 0);
        EXPECT_EQ(Controller().RefusedRecordCount(), refused + 1);
    }
    for (int32_t& word : larger.iWords) EXPECT_EQ(word, 0) << "nothing wrote into the wrong record";
    // An overlay's parameter word is a one-word record: refused by a screen
    // that reads another.
    CaptureStderr();
    EXPECT_EQ(Controller().ShowOverlay(0x40, 311, 5), -1);
    EXPECT_NE(GetCapturedStderr().find("given one of type int (4 bytes)"), std::string::npos);
    EXPECT_EQ(Controller().OverlayMask(), 0);
    EXPECT_NE(Controller().ShowOverlay(0x40, CTestScreen::KOverlay, 5), -1);
    EXPECT_EQ(static_cast<CTestOverlay&>(*Controller().GetGadget(CTestScreen::KOverlay)).iLastParameter, 5);
}

TEST_F(ControllerTest, CloseAllClosesRefusingScreensAndStopsAfterThirtyTwoPasses) {
    Press('o');
    Controller().PushGadget(310, nullptr, 7, 0);
    auto& refusing = static_cast<CRefusingScreen&>(*Controller().GetGadget(310));
    Controller().CloseAll();  // back refused: closed explicitly; 300 closes on back
    EXPECT_EQ(Controller().StackDepth(), 0);
    EXPECT_EQ(refusing.iBacks, 1);
    EXPECT_EQ(iUi.Screen(300).iBacks, 1);

    refusing.iStubborn = 1;
    Press('o');
    Controller().PushGadget(310, nullptr, 7, 0);
    refusing.iBacks = 0;
    Controller().CloseAll();  // never closes: no hang
    EXPECT_EQ(refusing.iBacks, 32);
    EXPECT_EQ(Controller().StackDepth(), 2);
}

TEST_F(ControllerTest, StatusScreenOpensItsPanelVariantWithFeature212) {
    gExtraScreens = nullptr;
    Controller().RegisterGadgetClass(2, [](CGameEnvironment& aEnvironment) -> CGadget* {
        return new CTestScreen(&aEnvironment, 2);
    }, "CPanelsStatusGadget");
    iUi.Environment().Features().SetFeature(212, 1);
    Controller().PushGadget(1, nullptr, 7, 0);
    EXPECT_EQ(Controller().CurrentGadgetId(), 2);
    EXPECT_STREQ(Controller().GetGadgetName(2), "CPanelsStatusGadget");
    Tbuf<64> name;
    EXPECT_EQ(Controller().GadgetStackName(0, name), 1);
    EXPECT_STREQ(name.PtrZ(), "CPanelsStatusGadget");
    EXPECT_EQ(Controller().GadgetStackName(1, name), 0);
}

} // namespace

}  // namespace controller_test
