// The environment: flash messages, settings-save deadlines, device events
// and lock modes, the frame driver's script handling, packs and fonts, and
// construction and destruction without start-up.
#include <gtest/gtest.h>

#include "app/HostPaths.h"
#include "foundation/active/Active.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "tests/app/AppTestSupport.h"
#include "tools/packwriter/PackWriter.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace environment_test {

using namespace apptest;

namespace {

struct TWeightCase {
    const char* iText;
    int32_t iWeight;
};

// The weight is not a plain word count. An ordinary word such as "Hello" weighs 1, but "ABC" in
// capitals weighs 3, so "GPS on" comes to 3 + 1 = 4. The empty text weighs 0.
TEST(FlashMessageTest, ReadingWeightOfTexts) {
    const TWeightCase cases[] = {
        {"ABC", 3},     {"aaa", 3},          {"Hello", 1},  {"a1b2", 2},   {"", 0},
        {"hello", 1},   {"Hello world", 2},  {"GPS on", 4}, {"50%", 3},    {"Go to A1 now", 4},
        {"x @ y", 3},   {"\xB0" "C", 2},     {"aab", 1},
    };
    for (const TWeightCase& c : cases) {
        EXPECT_EQ(CountMessageWords(Tptr(c.iText)), c.iWeight) << c.iText;
    }
    // Three wide capitals weigh 3 like "ABC", so the capitals rule has to hold for wide characters
    // too and must not depend on the Latin letters.
    Tbuf<64> wide;
    const uint16_t zhe = EncodeWideChar(0x0416);  // upper-case Cyrillic
    const uint16_t codes[3] = {zhe, zhe, zhe};
    wide.FromCodeArray(codes, 3);
    EXPECT_EQ(CountMessageWords(wide), 3);
}

struct TTimeCase {
    const char* iText;
    int32_t iCode;
    bool iScript;
    int32_t iMs;
};

// The text's weight sets the base time and the code can lengthen it: "two words" stays 1500 ms at
// code 0 and 2500 ms at code 2. The ten-letter text takes 3000 ms at code 0 without a script, and
// 4000 ms at code 2 with one. Under a script even the single word "one" stays for 3000 ms.
TEST(FlashMessageTest, DisplayTimeByWeightCodeAndScript) {
    const TTimeCase cases[] = {
        {"two words", 0, false, 1500},     {"two words", 2, false, 2500},
        {"two words", 4, false, 1500},     {"two words", 104, false, 1500},
        {"two words", 103, false, 3000},   {"one two three four five six", 0, false, 2000},
        {"a b c d e f g h i j", 0, false, 3000},
        {"a b c d e f g h i j k l m n o p q r s t", 0, false, 6000},
        {"one", 0, true, 3000},            {"one", 3, true, 3000},
        {"a b c d e f g h i j", 2, true, 4000},
    };
    for (const TTimeCase& c : cases) {
        EXPECT_EQ(FlashDisplayTime(Tptr(c.iText), c.iCode, c.iScript), c.iMs) << c.iText << " " << c.iCode;
    }
}

TEST(FlashMessageTest, FontSizeIndexLinesAndBox) {
    struct TCase {
        int32_t iW, iH;
        bool iPocket;
        int32_t iFont, iLines;
    };
    // Both width and height decide: 800x480 gives font 6 but 800x400 gives 4. The pocket flag can
    // change the font alone (480x272: 5 to 8, still 3 lines) or the line count as well (480x640: 3
    // to 4 lines).
    const TCase cases[] = {
        {160, 120, false, 0, 3}, {176, 220, false, 1, 4}, {216, 200, false, 1, 3}, {240, 320, false, 4, 4},
        {480, 272, false, 5, 3}, {480, 272, true, 8, 3},  {800, 480, false, 6, 3}, {800, 400, false, 4, 3}, {480, 640, false, 6, 3},
        {480, 640, true, 8, 4},  {640, 320, false, 7, 3},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(FlashFontSizeIndex(c.iW, c.iH, c.iPocket), c.iFont) << c.iW << "x" << c.iH;
        EXPECT_EQ(FlashMaxLines(c.iW, c.iH, c.iPocket), c.iLines) << c.iW << "x" << c.iH;
    }
    // The box hangs 2 pixels from the top and right edges of the 480-pixel screen and grows
    // leftwards: right is 480 - 2 = 478, left is 478 - 100 - 35 = 343, so 35 pixels are added to
    // the text's width of 100.
    const TRect box = FlashBox(TRect(0, 0, 480, 272), 100, 80, 15, 3);
    EXPECT_EQ(box.left, 478 - 100 - 35);
    EXPECT_EQ(box.top, 2);
    EXPECT_EQ(box.right, 478);
    EXPECT_EQ(box.bottom, 2 + 48 + 4);  // 80 limited to 3 x 16
    // The text height has a lower bound as well as the upper one: 5 becomes 24, and the bottom
    // lands at 2 + 24 + 4 = 30.
    EXPECT_EQ(FlashBox(TRect(0, 0, 480, 272), 10, 5, 15, 3).bottom, 2 + 24 + 4);  // raised to 24
}

TEST(FlashMessageTest, ShowQueueAndExpiry) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    ASSERT_TRUE(bridge.Init());
    CGameEnvironment* environment = bridge.Environment();
    // Read before the message is shown and later compared for equality, so the check relies on the
    // clock standing still until the test advances it.
    const int64_t now = TickCountMs();
    // Code 2 on this text gives the 2500 ms of the display time table, which is the expiry checked
    // below.
    environment->ShowFlashMessage(Tptr("two words"), 2, 12, 3, 0);
    TFlashMessage& flash = environment->FlashMessage();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(flash.iText.Ptr()), 9), "two words");
    EXPECT_EQ(flash.iExpiry, now + 2500);
    EXPECT_EQ(flash.iBlinkPhase, -1);
    EXPECT_EQ(flash.iColour, 215);
    EXPECT_TRUE(environment->IsFlashTimeLeft());

    // The queue holds ten messages; an eleventh is refused with false and the ten stay as they
    // were. The first entry alone carries an extra value, so that the two ways of showing a queued
    // message can be told apart below.
    for (int32_t i = 0; i < 10; ++i) EXPECT_TRUE(environment->QueueFlashMessage(Tptr("queued"), 0, 7, 8, i == 0 ? 9 : 0));
    EXPECT_FALSE(environment->QueueFlashMessage(Tptr("eleventh"), 0, 7, 8, 0));
    environment->ShowNextQueuedFlashMessage();  // the message on screen has not expired
    EXPECT_EQ(environment->FlashQueue().Count(), 10);
    // Advancing by exactly the display time is enough: a message counts as expired when the clock
    // reaches its expiry, not one tick later.
    bridge.iClock->Advance(2500);
    environment->ShowNextQueuedFlashMessage();
    EXPECT_EQ(environment->FlashQueue().Count(), 9);
    EXPECT_EQ(flash.iImage, 0);  // with an extra value: image 0, kind 0
    EXPECT_EQ(flash.iKind, 0);
    EXPECT_EQ(flash.iExtra, 9);
    // The first queued message had code 0 and a short text, so it lasts 1500 ms. The next one has
    // no extra value and therefore keeps the image 7 and kind 8 it was queued with.
    bridge.iClock->Advance(1500);
    environment->ShowNextQueuedFlashMessage();
    EXPECT_EQ(flash.iImage, 7);
    EXPECT_EQ(flash.iKind, 8);
    EXPECT_EQ(flash.iExtra, 0);

    // Clearing puts the image and kind back to their defaults, not to the values of the last
    // message. It also leaves the text empty, which the check without a current screen depends on.
    environment->ClearFlashMessage();
    EXPECT_EQ(flash.iText.ByteLength(), 0);
    EXPECT_EQ(flash.iImage, KFlashDefaultImage);
    EXPECT_EQ(flash.iKind, KFlashDefaultKind);
    // Without a current screen a message is not shown.
    gController.iCurrent = -1;
    environment->ShowFlashMessage(Tptr("nobody sees this"), 0, 1, 1, 0);
    EXPECT_EQ(flash.iText.ByteLength(), 0);
}

// The argument is in minutes and the deadline in seconds. An earlier deadline replaces the pending
// one, and a slightly later one moves it, but one much later is ignored. The cases fix 100 s later
// as moved and 600 s later as kept; nothing between them is tested.
TEST(EnvironmentTest, ScheduledSettingsSaveKeepsOrMovesTheDeadline) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    ASSERT_TRUE(bridge.Init());
    CGameEnvironment* environment = bridge.Environment();
    const int64_t now = TickCountMs() / 1000;
    environment->ScheduleSettingsSave(15);  // 900 s ahead
    EXPECT_EQ(environment->SettingsSaveDeadline(), now + 900);
    environment->ScheduleSettingsSave(25);  // 600 s later: kept
    EXPECT_EQ(environment->SettingsSaveDeadline(), now + 900);
    bridge.iClock->Advance(100 * 1000);
    environment->ScheduleSettingsSave(15);  // 100 s later than the deadline: moved
    EXPECT_EQ(environment->SettingsSaveDeadline(), now + 1000);
    // 100 s have passed since the start, so one minute from here is now + 100 + 60 = now + 160.
    environment->ScheduleSettingsSave(1);  // earlier: replaces
    EXPECT_EQ(environment->SettingsSaveDeadline(), now + 160);
    environment->ScheduleSettingsSave(0);  // due at once: saved, deadline cleared
    EXPECT_EQ(environment->SettingsSaveDeadline(), 0);
}

TEST(EnvironmentTest, DeviceEventsInAndOutOfLockMode) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    ASSERT_TRUE(bridge.Init());
    TRecordingObserver screen;
    gController.iObserver = &screen;
    CGameEnvironment* environment = bridge.Environment();
    environment->OnDeviceEvent(65543, 1);
    // Outside lock mode the event is queued under its own code. Draining here also empties the
    // queue, so the next comparison sees just the keys of lock mode.
    EXPECT_EQ(bridge.DrainKeys(), std::vector<int32_t>{65543});
    environment->SetLockMode(1);
    environment->SetLockMode(1);  // unchanged: not forwarded again
    EXPECT_EQ(screen.iModes, std::vector<int32_t>{1});
    environment->OnDeviceEvent(65543, 2);  // reaches the screen, queues nothing
    environment->OnDeviceEvent(65541, 3);
    environment->OnDeviceEvent(65542, 4);
    environment->OnDeviceEvent(65549, 5);
    environment->OnDeviceEvent(65550, 6);
    environment->OnDeviceEvent(70000, 7);  // outside the device codes: queued as is
    // In lock mode four device codes turn into keys, in the order sent: 65541 to 13, 65542 to 27,
    // 65549 to 22 and 65550 to 23. The first event, 65543, leaves no entry.
    EXPECT_EQ(bridge.DrainKeys(), (std::vector<int32_t>{13, 27, 22, 23, 70000}));
    // The observer is told of every event, whether or not a key is queued: one before lock mode
    // and six in it make seven. Index 1 is therefore the first event of lock mode.
    EXPECT_EQ(screen.iEvents.size(), 7u);
    EXPECT_EQ(screen.iEvents[1], (std::pair<int32_t, int32_t>{65543, 2}));

    int32_t deleted = 0;
    // The environment takes ownership of the engine; the counter shows when it deletes it.
    environment->AttachTestScript(new CScriptedEngine({1}, &deleted));
    environment->OnDeviceEvent(65543, 0);  // in lock mode: leaves the script alone
    EXPECT_EQ(deleted, 0);
    // Unlike 65543, this event ends the attached script even in lock mode, and the engine is
    // deleted within the call.
    environment->OnDeviceEvent(65541, 0);
    EXPECT_EQ(deleted, 1);
}

TEST(EnvironmentTest, AdjustTextIdWithoutTheVariantFeatures) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    ASSERT_TRUE(bridge.Init());
    CGameEnvironment* environment = bridge.Environment();
    CPNDFeatures& features = environment->Features();
    // Both features are set explicitly, so the results do not depend on what the device model
    // switches on. Some texts are replaced even with both off: 3952 becomes 3954.
    features.SetFeature(229, 0);
    features.SetFeature(230, 0);
    EXPECT_EQ(environment->AdjustTextId(100), 100);
    EXPECT_EQ(environment->AdjustTextId(662), 662);
    EXPECT_EQ(environment->AdjustTextId(3952), 3954);
    EXPECT_EQ(environment->AdjustTextId(4143), 4144);
    // The replacements follow no fixed offset: 662 moves up by 1 and 788 down by 3. Both features
    // are on together, so these cases do not show which of them is responsible for a change.
    features.SetFeature(230, 1);
    features.SetFeature(229, 1);
    EXPECT_EQ(environment->AdjustTextId(662), 663);
    EXPECT_EQ(environment->AdjustTextId(788), 785);
    EXPECT_EQ(environment->AdjustTextId(3959), 3959);
}

TEST(EnvironmentTest, WithoutAMapThereIsNoRouteAndTheZoneIsFrance) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    ASSERT_TRUE(bridge.Init());
    CGameEnvironment* environment = bridge.Environment();
    EXPECT_FALSE(environment->HasMap());
    EXPECT_FALSE(environment->IsMapCompatible());
    EXPECT_EQ(environment->GetRoute(), nullptr);
    EXPECT_EQ(environment->GetMapData(), nullptr);
    EXPECT_EQ(environment->GetInstructions(), nullptr);
    EXPECT_FALSE(environment->HasRoute());
    EXPECT_FALSE(environment->HasRouteWithInstructions());
    EXPECT_FALSE(environment->IsFollowingRoute());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(environment->GetZoneCountry().Ptr()), 3), "FRA");
    // The country falls back to FRA, but that does not make points count as inside it: 2.3 E, 48 N
    // lies in France and the answer is still false without a map.
    EXPECT_FALSE(environment->IsInZoneCountry(TPoint(230000, 4800000), 1));
    EXPECT_EQ(environment->GetFeatures(), &environment->Features());
    EXPECT_EQ(environment->GetMainResourceHandler(), environment->ResourcePack(KFileMainPack));
    EXPECT_NE(environment->FurtherResourcePack(), nullptr);
    EXPECT_EQ(environment->IsDisplayOn(), 1);
    EXPECT_EQ(environment->Reserved32(), 0);
    // The three views are one object.
    IGameEnvironment* primary = environment;
    // Base subobjects may lie at different addresses, so the pointers are cast back to the full
    // class before they are compared.
    IGameEnvironmentTrafficBridge* services = environment;
    EXPECT_EQ(static_cast<CGameEnvironment*>(primary), static_cast<CGameEnvironment*>(services));
    gController.iCalls.clear();
    environment->ShowUsbOverlay();
    environment->ShowUsbOverlay();  // an overlay is shown already
    EXPECT_EQ(gController.iCalls, std::vector<std::string>{"ShowOverlay 16384 244 0"});
    EXPECT_EQ(environment->IsUsbOverlayShown(), 1);
}

TEST(FrameDriverTest, ScriptStepsAndTheScriptEndingInItsFrame) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    ASSERT_TRUE(bridge.Init());
    CGameEnvironment* environment = bridge.Environment();
    int32_t deleted = 0;
    // The list holds the results of successive steps: 1 keeps the script running, 0 ends it. The
    // environment owns the engine once attached, so the test must not use the pointer after the
    // second frame.
    auto* engine = new CScriptedEngine({1, 0}, &deleted);
    environment->AttachTestScript(engine);
    EXPECT_TRUE(environment->IsTestScriptActive());
    gController.iCalls.clear();
    // The clock counts the scheduler's sleeps. An unchanged count after a frame means that it did
    // not idle, and one more means that it did.
    const int32_t sleepsBefore = bridge.iClock->iSleeps;
    EXPECT_TRUE(bridge->RunFrame());
    // A running script counts as user input and keeps the scheduler awake.
    EXPECT_EQ(gController.iCalls, (std::vector<std::string>{"SetLastUserInputTime", "RunFrame"}));
    EXPECT_EQ(bridge.iClock->iSleeps, sleepsBefore);
    EXPECT_TRUE(bridge->RunFrame());  // the step returns 0: ended and deleted now
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(environment->IsTestScriptActive());
    EXPECT_EQ(environment->IsScriptRunning(), 0);
    EXPECT_TRUE(bridge->RunFrame());
    EXPECT_EQ(bridge.iClock->iSleeps, sleepsBefore + 1);  // idles again
}

TEST(FrameDriverTest, LanguageFontsAndPackForItem) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    ASSERT_TRUE(bridge.Init());
    CGameEnvironment* environment = bridge.Environment();
    // A language number is turned into an id by adding 2041, so 5 gives 2046. A value that is
    // already an id is returned as it is, and -1 falls back to 2041, the id of language 0.
    EXPECT_EQ(environment->SelectLanguageFonts(5), 2046);
    EXPECT_EQ(environment->SelectLanguageFonts(2046), 2046);
    EXPECT_EQ(environment->SelectLanguageFonts(-1), 2041);

    // Items are numbered through the main pack first and then the extra pack. The call picks the
    // pack and rewrites the item to its index inside that pack, so the argument is both input and
    // output.
    const int32_t count = environment->GetMainResourceHandler()->GroupCount();
    int32_t item = count - 1;
    EXPECT_EQ(environment->ResourcePackForItem(&item), environment->GetMainResourceHandler());
    EXPECT_EQ(item, count - 1);
    // The first number past the main pack becomes index 0 of the extra pack, even though no such
    // pack is open and null is returned. Callers have to check the result before using the index.
    item = count;
    EXPECT_EQ(environment->ResourcePackForItem(&item), nullptr);  // no extra pack open
    EXPECT_EQ(item, 0);

    // The extra pack: a second open closes the first.
    const std::string extra = bridge.iFolder.Os() + "/data_ra.chk";
    EXPECT_TRUE(environment->OpenExtraResourcePack(Tptr(extra.c_str())));
    CResourceHandler* first = environment->ExtraResourcePack();
    // Counted with one extra pack open. If the second open left the first pack's file registered,
    // the count would grow.
    const int32_t openFiles = environment->GetOpenFileRegistry()->Count();
    EXPECT_TRUE(environment->OpenExtraResourcePack(Tptr(extra.c_str())));
    EXPECT_EQ(environment->GetOpenFileRegistry()->Count(), openFiles);
    (void)first;
    item = count + 2;
    EXPECT_EQ(environment->ResourcePackForItem(&item), environment->ExtraResourcePack());
    EXPECT_EQ(item, 2);
    // A failed open still closes the extra pack that was there, so afterwards there is none.
    EXPECT_FALSE(environment->OpenExtraResourcePack(Tptr("/no/such/pack.chk")));
    EXPECT_EQ(environment->ExtraResourcePack(), nullptr);
}

TEST(EnvironmentTest, DestroyingAnEnvironmentThatNeverStarted) {
    test::ScopedVirtualClock clock;
    ResetHostValues();
    // Construction alone registers the environment globally and installs the active scheduler,
    // before any Init. Destruction has to undo both, or the next environment would meet leftovers.
    auto* environment = new CGameEnvironment;
    ASSERT_NE(environment, nullptr);
    EXPECT_EQ(GetGameEnvironment(), environment);
    EXPECT_NE(ActiveScheduler(), nullptr);
    EXPECT_EQ(environment->IsDisplayOn(), 0);
    for (COSALActive* slot : ActiveScheduler()->iSlots) EXPECT_EQ(slot, nullptr);
    // Deleted through the base class, which relies on the virtual destructor to run the whole
    // clean-up.
    delete static_cast<CBase*>(environment);
    EXPECT_EQ(GetGameEnvironment(), nullptr);
    EXPECT_EQ(ActiveScheduler(), nullptr);
}

TEST(EnvironmentTest, CreateNeedsTheFurtherPackToo) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    std::filesystem::remove(bridge.iFolder.Os() + "/data_ra.chk");
    // A failed start must also take the half-built environment down: the global pointer is null
    // again afterwards.
    EXPECT_FALSE(bridge.Init());
    EXPECT_EQ(GetGameEnvironment(), nullptr);
}

// The first model from 1 up whose features match, or -1.
template <class F> int32_t FindModel(F&& aMatches) {
    // Models 1 to 99 are tried, each from freshly reset host values so that nothing carries over
    // from the one before. The number tried last is still set on return, so the caller resets the
    // host values itself.
    for (int32_t model = 1; model < 100; ++model) {
        ResetHostValues();
        SetDeviceModelNumber(model);
        CPNDFeatures features;
        features.Init(nullptr);
        if (aMatches(features)) return model;
    }
    return -1;
}

TEST(EnvironmentTest, TrafficAndSearchPacksAreNotNeededWhenNoFeatureAsks) {
    const int32_t plain = FindModel([](CPNDFeatures& f) {
        return !f.IsEnabled(11) && !f.IsEnabled(21) && !f.IsEnabled(182) && !f.IsEnabled(24);
    });
    ResetHostValues();
    ASSERT_GT(plain, 0);
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    std::filesystem::remove(bridge.iFolder.Os() + "/data_ts.chk");
    std::filesystem::remove(bridge.iFolder.Os() + "/data_sp.chk");
    // Has to be set before Init, because the model's features decide which packs start-up insists
    // on.
    bridge.iModel = plain;
    EXPECT_TRUE(bridge.Init()) << "model " << plain;
    EXPECT_EQ(bridge.Environment()->TrafficResourcePack(), nullptr);
    EXPECT_EQ(bridge.Environment()->SearchResourcePack(), nullptr);
    EXPECT_NE(bridge.Environment()->FurtherResourcePack(), nullptr);
}

// A settings store that records the start-up's calls, for the order and the
// words start-up sets; it can leave in LoadSettings.
struct TSettingsLog {
    std::vector<std::string> iCalls;
    // Word and SetWord index this array without a range check, so it must grow if the environment
    // comes to use a word above 41999.
    int32_t iWords[42000] = {};  // up to the highest word the environment reads (41917)
    // Zero lets LoadSettings return normally; any other value is the code it leaves with.
    int32_t iLeaveInLoad = 0;
};
// Global because the settings service comes from a plain function that has no way to carry a
// test's own state. Each test using it assigns a new log first, or calls and words of the previous
// test would remain.
TSettingsLog gSettings;

// Words are served from the shared log, but reading and setting them is not recorded, so the call
// lists compared below hold just the larger operations.
class TRecordingSettings : public MSettingsService {
public:
    int32_t Word(int32_t aIndex) override { return gSettings.iWords[aIndex]; }
    void SetWord(int32_t aIndex, int32_t aValue) override { gSettings.iWords[aIndex] = aValue; }
    void LoadSettings() override {
        gSettings.iCalls.push_back("LoadSettings");
        if (gSettings.iLeaveInLoad) Leave(gSettings.iLeaveInLoad);
    }
    void SetLanguage(int32_t aLanguage) override { gSettings.iCalls.push_back("SetLanguage " + std::to_string(aLanguage)); }
    int32_t SaveSettings(int32_t aReport) override {
        gSettings.iCalls.push_back("SaveSettings " + std::to_string(aReport));
        return 0;
    }
    int32_t SaveMapSettings(int32_t aReport) override {
        gSettings.iCalls.push_back("SaveMapSettings " + std::to_string(aReport));
        return 0;
    }
    void LoadMapSettings(int32_t) override { gSettings.iCalls.push_back("LoadMapSettings"); }
    void WriteDeviceInfo() override { gSettings.iCalls.push_back("WriteDeviceInfo"); }
    void ReadCompanionFile(int32_t aFirst) override { gSettings.iCalls.push_back("ReadCompanionFile " + std::to_string(aFirst)); }
    void ApplySettingsIni(const Tdes&) override { gSettings.iCalls.push_back("ApplySettingsIni"); }
    void ResetToDefaults() override { gSettings.iCalls.push_back("ResetToDefaults"); }
    void CleanUpCountdown() override { gSettings.iCalls.push_back("CleanUpCountdown"); }
};
MSettingsService* NewRecordingSettings(CGameEnvironment&) { return new TRecordingSettings; }

TEST(EnvironmentTest, StartUpRunsTheSettingsInOrder) {
    gSettings = TSettingsLog();
    // Word 2 is the language that start-up must hand to SetLanguage. Words 384 and 385 start at 1
    // so that their clearing can be seen.
    gSettings.iWords[2] = 3;
    gSettings.iWords[384] = 1;
    gSettings.iWords[385] = 1;
    TBridgeFixture bridge;
    // The factory must be in place before Init, which creates the settings service.
    SetSettingsServiceFactory(&NewRecordingSettings);
    WritePacks(bridge.iFolder.Os());
    bridge.Environment();
    ASSERT_TRUE(bridge.Init());
    CGameEnvironment* environment = bridge.Environment();
    std::vector<std::string> expected = {"ReadCompanionFile 1", "LoadSettings", "SetLanguage 3"};
    // With feature 128 enabled start-up makes no save of its own, so the expected list depends on
    // the model.
    if (!environment->Features().IsEnabled(128)) {
        expected.push_back("SaveSettings 0");
        EXPECT_EQ(gSettings.iWords[384], 0);
        EXPECT_EQ(gSettings.iWords[385], 0);
    }
    expected.push_back("ReadCompanionFile 0");
    // The whole list is compared, so an extra call fails as well as a wrong order. The language
    // can be set only after loading, since it comes from a settings word.
    EXPECT_EQ(gSettings.iCalls, expected);
    EXPECT_TRUE(gSettings.iWords[886] == 4 || gSettings.iWords[886] == 8);

    // The orientation is read from the words at each call, so a change counts without reloading:
    // word 385 gives 1, word 384 gives 2. The test sets one at a time and leaves both together
    // open.
    gSettings.iWords[385] = 1;
    int32_t orientation = 0;
    EXPECT_TRUE(bridge->GetStatus(3, &orientation));
    EXPECT_EQ(orientation, 1);
    gSettings.iWords[385] = 0;
    gSettings.iWords[384] = 1;
    EXPECT_TRUE(bridge->GetStatus(3, &orientation));
    EXPECT_EQ(orientation, 2);

    gSettings.iCalls.clear();
    environment->ScheduleSettingsSave(0);
    // Map settings go first, then the general ones, then the device information. These saves pass
    // 1 as the report argument, where the one at start-up passed 0.
    EXPECT_EQ(gSettings.iCalls, (std::vector<std::string>{"SaveMapSettings 1", "SaveSettings 1", "WriteDeviceInfo"}));

    // Lock mode 1 with the left-handed layout switches it off and says so.
    gSettings.iWords[675] = 1;
    gController.iCalls.clear();
    environment->SetLockMode(1);
    EXPECT_EQ(gSettings.iWords[675], 0);
    // The immediate save above cleared the deadline, so a non-zero value shows that the lock mode
    // change scheduled a new save.
    EXPECT_NE(environment->SettingsSaveDeadline(), 0);
    EXPECT_EQ(environment->FlashMessage().iImage, 496);
    EXPECT_NE(std::find(gController.iCalls.begin(), gController.iCalls.end(), "RelayoutCurrentIfLocked"),
              gController.iCalls.end());
}

TEST(EnvironmentTest, LeaveFromStartUpReachesTheHostThroughInit) {
    gSettings = TSettingsLog();
    gSettings.iLeaveInLoad = -9000;
    TBridgeFixture bridge;
    SetSettingsServiceFactory(&NewRecordingSettings);
    WritePacks(bridge.iFolder.Os());
    // Leave throws its code as an int32_t, and Init lets it through to the host instead of
    // returning false. The environment and scheduler must be gone by then, as after a failed
    // start.
    EXPECT_THROW(bridge.Init(), int32_t);
    EXPECT_FALSE(bridge->IsInitialised());
    EXPECT_EQ(GetGameEnvironment(), nullptr);
    EXPECT_EQ(ActiveScheduler(), nullptr);
}

TEST(EnvironmentTest, StandbySavesSuspendsAndClosesFiles) {
    gSettings = TSettingsLog();
    TBridgeFixture bridge;
    SetSettingsServiceFactory(&NewRecordingSettings);
    WritePacks(bridge.iFolder.Os());
    ASSERT_TRUE(bridge.Init());
    CGameEnvironment* environment = bridge.Environment();
    gSettings.iCalls.clear();
    const uint32_t time = environment->PrepareForStandby(0);
    // The returned time is the tick count cut to 32 bits, hence the cast.
    EXPECT_EQ(time, uint32_t(TickCountMs()));
    EXPECT_EQ(environment->IsStandby(), 1);
    // The countdown is cleaned up before anything is saved, and the saves follow in the same order
    // as a scheduled one.
    EXPECT_EQ(gSettings.iCalls, (std::vector<std::string>{"CleanUpCountdown", "SaveMapSettings 1", "SaveSettings 1",
                                                          "WriteDeviceInfo"}));
    EXPECT_GE(environment->GetOpenFileRegistry()->SuspendCount(), 1);
}

} // namespace

namespace {

TEST(EnvironmentTest, StartUpWithTheSettingsStoreLoadsTheLanguageAndSavesTheSettings) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    // data.chk with a language image of three texts in group 41 (language 0).
    packwriter::TPackBuilder pack;
    // The first string is given its length because it contains zero bytes, at which a plain C
    // string would stop. Each text ends with its own zero byte.
    const std::string image = std::string("\x02\x00\x00\x03", 4) + "Zero" + '\0' + "One" + '\0' + "Two" + '\0';
    // Groups are numbered by the order they are added, so 41 empty ones (0 to 40) come first to
    // bring the image to index 41.
    for (int32_t g = 0; g <= 41; ++g) {
        pack.AddGroup();
        if (g == 41) pack.AddRaw(image.data(), image.size());
    }
    // Replaces the data.chk made by WritePacks, so it has to come after that call and before Init
    // opens the pack.
    pack.WriteFile(bridge.iFolder.Os() + "/data.chk");
    ASSERT_TRUE(bridge.Init());
    CGameEnvironment* environment = bridge.Environment();
    ASSERT_NE(environment->GetSettings(), nullptr);
    EXPECT_EQ(environment->SettingsService()->Store(), environment->GetSettings());
    EXPECT_EQ(environment->SettingsWord(2), 0);
    EXPECT_EQ(environment->LanguageId(), 2041);
    EXPECT_STREQ(environment->GetLanguageHandler()->String(1), "One");
    // The image has texts 0 to 2. Asking for one past the last gives an empty text, not a failure.
    EXPECT_STREQ(environment->GetLanguageHandler()->String(3), "");
    if (!environment->Features().IsEnabled(128)) {
        EXPECT_TRUE(test::Exists(bridge.iFolder.Os() + "/newsettings.dat"));
    }
    const int32_t word886 = environment->SettingsWord(886);
    EXPECT_TRUE(word886 == 4 || word886 == 8);
}

} // namespace

}  // namespace environment_test
