// The device setting screens on the started navigator: the volume's range
// by feature and its refusal while the audio goes to the car radio, the
// sound switched back on with the music server's song (resumed when the
// sound's switching off paused it, kept off while it plays on), the
// brightness tried and left, the demo speed's code, the FM transmitter's
// frequency entry, rounding and presets, and the automatic-suspend
// countdown on the virtual clock.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/GameEnvironment.h"
#include "device/PDDevice.h"
#include "device/language/StringNames.h"
#include "music/MusicServer.h"
#include "music/mp3/MP3Engine.h"
#include "screens/preferences/DeviceSettings.h"
#include "tests/music/MusicTestSupport.h"
#include "tests/tasks/TaskHarness.h"
#include "ui/framework/GadgetController.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace device_settings_test {

using namespace tasktest;

namespace {

TEST(DeviceSettingsTest, TheVolumeStopsAtTenPercentWithoutFeature53) {
    THarness h;
    ASSERT_TRUE(h.Started());
    for (const auto& c : {std::pair<int32_t, int32_t>{0, 10}, {1, 0}}) {
        SCOPED_TRACE(c.first);
        h.Feature(53, c.first);
        h.Word(800) = 50;
        h.Word(371) = h.Word(372) = 1;
        h.Open(CSoundVolumeGadget::KGadgetNumber, nullptr, 2);
        auto& screen = h.Screen<CSoundVolumeGadget>(18);
        EXPECT_EQ(screen.Row(0).iMinimum, c.second);
        EXPECT_EQ(screen.ButtonText(2), 29);  // StrTestSound
        h.Key(KKeyHome);
        EXPECT_EQ(h.Word(800), c.second);  // each change applies at once
        h.Key(KKeyRight);
        EXPECT_EQ(h.Word(800), c.second + 5);
        // No voice is loaded in the demo data: the test sound says so.
        h.Key(14);
        EXPECT_EQ(h.TakeFlash(), h.Text("StrErrNoVoiceSelected"));
        h.Key(6);
        EXPECT_EQ(h.Events(), "result 2");
        EXPECT_EQ(h.Word(377), c.second + 5);
    }
    // Switched off by the slider: the sound comes on again.
    h.Feature(53, 0);
    h.Word(372) = h.Word(371) = 0;
    h.Open(18, nullptr, 2);
    h.Key(KKeyRight);
    EXPECT_EQ(h.Word(372), 1);
    EXPECT_EQ(h.Word(371), 1);
    h.Key(KKeyBack);
}

// The sound off and a song open when the volume is changed: the song that
// the sound's switching off paused plays on; a song that plays on with the
// sound off keeps it off once the screen is finished; without a song the
// sound stays on.
TEST(DeviceSettingsTest, TheVolumeBringsTheSoundBackWithTheMusic) {
    struct TCase {
        const char* iName;
        int32_t iSong;        // a song playing
        int32_t iHeld;        // paused with the sound-off note
        int32_t iSoundAfter;  // word 371 once Finished
    };
    const TCase cases[] = {
        {"no song", 0, 0, 1},
        {"held with the sound", 1, 1, 1},
        {"playing on with the sound off", 1, 0, 0},
    };
    SetMp3ManagerFactory(&test::CRecordingPlayer::New);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        THarnessOptions options;
        options.iBeforeStart = [](const std::string& aFolder) {
            std::filesystem::create_directories(aFolder + "/mp3/One");
            std::ofstream(aFolder + "/mp3/One/01 - Band - First.mp3", std::ios::binary) << std::string(2048, '\0');
        };
        THarness h(options);
        ASSERT_TRUE(h.Started());
        CMusicServer* music = h.Environment().MusicServer();
        ASSERT_TRUE(music && music->Mp3Engine()) << "a unit with the MP3 player";
        test::LoadLibrary(*music);
        if (c.iSong) {
            test::PlayAll(*music);
        }
        if (c.iHeld) {
            music->TogglePause(1);
            music->SetPausedBySoundOff(1);
            h.Frames(20);  // past the guard time of the user's commands
        }
        h.Feature(53, 0);
        h.Word(800) = 50;
        h.Word(372) = h.Word(371) = 0;
        h.Open(CSoundVolumeGadget::KGadgetNumber, nullptr, 2);
        h.Key(KKeyRight);
        EXPECT_EQ(h.Word(371), 1);
        EXPECT_EQ(music->IsPaused(), 0);
        EXPECT_EQ(music->IsPausedBySoundOff(), 0);
        EXPECT_EQ(music->IsActive(), c.iSong);
        h.Key(6);
        EXPECT_EQ(h.Events(), "result 2");
        EXPECT_EQ(h.Word(371), c.iSoundAfter);
        EXPECT_EQ(h.Word(372), c.iSoundAfter);
    }
    SetMp3ManagerFactory(nullptr);
    test::CRecordingPlayer::iLast = nullptr;
}

TEST(DeviceSettingsTest, TheVolumeOnTheCarRadioIsNotOurs) {
    THarness h;
    ASSERT_TRUE(h.Started());
    h.Settings().SetMusicSpeaker(2);
    h.Settings().SetVoiceSpeaker(2);
    ASSERT_TRUE(h.Settings().IsAudioOnExternalSpeaker());
    h.Word(800) = 40;
    h.Open(CSoundVolumeGadget::KGadgetNumber, nullptr, 2);
    auto& screen = h.Screen<CSoundVolumeGadget>(18);
    EXPECT_EQ(screen.Row(0).iEnabled, 0);
    h.Key(KKeyRight);
    EXPECT_EQ(h.TakeFlash(), h.Text("StrCarRadioVolume"));
    EXPECT_EQ(StringNumberOfName("StrCarRadioVolume"), CSoundVolumeGadget::KTextCarRadioVolume);
    EXPECT_EQ(screen.Row(0).iValue, 40);
    h.Key(6);
    EXPECT_EQ(h.Word(800), 40);
}

TEST(DeviceSettingsTest, TheBrightnessIsTriedAndBackStoresNothing) {
    THarness h;
    ASSERT_TRUE(h.Started());
    h.Word(801) = 60;
    h.Word(802) = 30;
    h.Word(386) = 0;
    h.Word(382) = 0;
    int32_t cancelled = 5;
    h.Open(CBrightnessGadget::KGadgetNumber, &cancelled, 3);
    EXPECT_EQ(cancelled, 0);
    auto& screen = h.Screen<CBrightnessGadget>(19);
    EXPECT_EQ(screen.Row(0).iValue, 60);
    EXPECT_EQ(screen.Row(1).iValue, 30);
    h.Key(KKeyRight);
    h.Key(KKeyRight);
    EXPECT_EQ(CPDDevice::Instance().Backlight().Level(), 70);  // tried at once
    EXPECT_EQ(h.Word(382), 1);
    h.Key(KKeyBack);
    EXPECT_EQ(h.Word(801), 60);
    EXPECT_EQ(h.Word(802), 30);
    EXPECT_EQ(CPDDevice::Instance().Backlight().Level(), 70);  // until the brightness is applied again
    h.Open(19, &cancelled, 3);
    h.Key(KKeyDown);
    h.Key(KKeyLeft);
    h.Key(6);
    EXPECT_EQ(h.Word(801), 60);
    EXPECT_EQ(h.Word(802), 25);
    EXPECT_EQ(cancelled, 0);
    // Colours by the sun (feature 126) without a light sensor: the darkness link alone.
    h.Feature(126, 1);
    h.Word(379) = 0;
    h.Word(380) = 1;
    h.Open(19, &cancelled, 3);
    ASSERT_EQ(screen.RowCount(), 3);
    EXPECT_EQ(screen.Row(2).iLabelText, StringNumberOfName("StrLinkSchemeToDarkness"));
    h.Key(KKeyDown);
    h.Key(KKeyDown);
    h.Key(' ');
    h.Key(6);
    EXPECT_EQ(h.Word(379), 1);
    EXPECT_EQ(h.Word(380), 0);
}

TEST(DeviceSettingsTest, TheDemoSpeedIsStoredAsACode) {
    THarness h;
    ASSERT_TRUE(h.Started());
    h.Word(808) = 3;  // 10 %
    int32_t cancelled = 7;
    h.Open(CDemoSpeedGadget::KGadgetNumber, &cancelled, 4);
    auto& screen = h.Screen<CDemoSpeedGadget>(122);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(screen.Row(0).iValue, 10);
    EXPECT_EQ(screen.Row(0).iStep, 5);  // model 29
    h.Key('2');  // 20 % of the way: 100 %
    EXPECT_EQ(screen.Row(0).iValue, 100);
    h.Key(6);
    EXPECT_EQ(h.Word(808), 21);
    h.Open(122, &cancelled, 4);
    EXPECT_EQ(screen.Row(0).iValue, 100);
    h.Key(KKeyEnd);
    h.Key(14);  // cancelled: nothing stored
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(h.Word(808), 21);
}

TEST(DeviceSettingsTest, TheFmFrequencyIsEnteredRoundedAndStored) {
    EXPECT_EQ(CFMSettingsGadget::FrequencyOfText(Tptr("87.85")), 879);
    EXPECT_EQ(CFMSettingsGadget::FrequencyOfText(Tptr("102.5")), 1025);
    EXPECT_EQ(CFMSettingsGadget::FrequencyOfText(Tptr("99")), 990);
    EXPECT_EQ(CFMSettingsGadget::FrequencyOfText(Tptr("107.94")), 1079);

    THarnessOptions options;
    options.iStandIns = {35, 24};
    THarness h(options);
    ASSERT_TRUE(h.Started());
    h.Word(390) = 0;
    h.Word(794) = 0;
    h.Word(793) = 1025;
    h.Word(796) = 900;
    h.Word(797) = 1000;
    h.Settings().SetVoiceSpeaker(1);
    int32_t enterAtOnce = 1;
    h.Open(CFMSettingsGadget::KGadgetNumber, &enterAtOnce, 5);
    auto& screen = h.Screen<CFMSettingsGadget>(230);
    // Switched on, the voice through the transmitter while the screen is open.
    EXPECT_EQ(h.Word(794), 1);
    EXPECT_EQ(CPDDevice::Instance().RadioTransmitter().iFrequency, 1025);
    EXPECT_EQ(h.Settings().GetVoiceSpeaker(), 3);
    ASSERT_EQ(h.LastOpened().iGadget, 35);
    EXPECT_EQ(h.LastOpened().iCode, CFMSettingsGadget::KCodeEntry);
    EXPECT_EQ(screen.Entry().iPresetCount, 2);
    Tbuf<32> preset(screen.Entry().iPresets[0]);
    EXPECT_EQ(std::string(preset.PtrZ()), "90.0");
    h.Answer([](void* aRecord) {
        auto* entry = static_cast<TParamsGenericInputGadget*>(aRecord);
        entry->iText.CopyZ("87.85");
        entry->iCancelled = 0;
    });
    EXPECT_EQ(h.Word(793), 879);
    EXPECT_EQ(CPDDevice::Instance().RadioTransmitter().iFrequency, 879);
    // Finished after a new frequency: store it in a preset?
    h.Key(KKeySelect);
    ASSERT_EQ(h.LastOpened().iGadget, 24);
    EXPECT_EQ(h.LastOpened().iCode, CFMSettingsGadget::KCodeStore);
    h.Answer([](void* aRecord) { static_cast<TParamsQueryGadget*>(aRecord)->iAnswerIndex = 2; });
    EXPECT_EQ(h.Word(797), 879);
    EXPECT_EQ(h.Word(796), 900);
    EXPECT_EQ(h.Events(), "result 5");
    EXPECT_EQ(h.Settings().GetVoiceSpeaker(), 1);  // restored on close

    // Choosing a stored frequency and finishing asks nothing.
    h.Open(230, nullptr, 6);
    h.Key(9);  // StrChange
    ASSERT_EQ(h.LastOpened().iGadget, 35);
    h.Answer([](void* aRecord) { static_cast<TParamsGenericInputGadget*>(aRecord)->iText.CopyZ("90.0"); });
    EXPECT_EQ(h.Word(793), 900);
    h.Key(KKeySelect);
    EXPECT_EQ(h.Events(), "result 6");
    EXPECT_EQ(h.LastOpened().iGadget, 35);
    // Stop switches the transmitter off.
    h.Open(230, nullptr, 7);
    h.Key('N');
    EXPECT_EQ(h.Word(794), 0);
    EXPECT_EQ(h.TakeFlash(), h.Text("StrBroadcastDisabled"));
    EXPECT_EQ(h.Events(), "result 7");
    // In flight mode the screen closes at once.
    h.Word(390) = 1;
    h.Open(230, nullptr, 8);
    EXPECT_EQ(h.Events(), "result 8");
}

TEST(DeviceSettingsTest, TheUnitSuspendsAfterTenSecondsUnlessAKeyIsPressed) {
    THarness h;
    ASSERT_TRUE(h.Started());
    CGadgetController& controller = h.Controller();
    controller.ShowOverlay(CAutoSuspendGadget::KOverlayBit, CAutoSuspendGadget::KGadgetNumber, 0);
    ASSERT_EQ(h.Current(), 239);
    auto& screen = h.Screen<CAutoSuspendGadget>(239);
    EXPECT_EQ(screen.SecondsLeft(), 10);
    h.Frames(2);
    h.iUi.Advance(4000);
    h.Frames(1);
    EXPECT_EQ(screen.SecondsLeft(), 6);
    EXPECT_EQ(screen.Suspensions(), 0);
    h.iUi.Advance(6000);
    h.Frames(2);
    EXPECT_EQ(screen.Suspensions(), 1);
    EXPECT_NE(h.Current(), 239);

    // "Y" ends the countdown without suspending.
    controller.ShowOverlay(CAutoSuspendGadget::KOverlayBit, CAutoSuspendGadget::KGadgetNumber, 0);
    ASSERT_EQ(h.Current(), 239);
    h.Key('Y');
    EXPECT_NE(h.Current(), 239);
    h.iUi.Advance(20000);
    h.Frames(2);
    EXPECT_EQ(screen.Suspensions(), 1);
}

}  // namespace

namespace {

TEST(DeviceSettingsTest, TheHeadsetTestFollowsTheHeadsetAndCountsItsTests) {
    THarness h;
    ASSERT_TRUE(h.Started());
    h.Word(800) = 50;
    TParamsHeadsetTest record;
    record.iMode = 1;
    record.iInstruction = "Press Test sound and listen";
    record.iResult = 9;
    h.Open(CTestHeadSetGadget::KGadgetNumber, &record, 200);
    auto& screen = h.Screen<CTestHeadSetGadget>(106);
    EXPECT_EQ(record.iResult, 0);
    EXPECT_EQ(screen.Row(0).iLabelText, StringNumberOfName("StrHiFiVolume"));
    EXPECT_EQ(screen.ButtonText(1), StringNumberOfName("StrContinue"));
    EXPECT_EQ(screen.ButtonText(2), StringNumberOfName("StrTestSound"));
    screen.SetVolumeFromHeadset(72);
    EXPECT_EQ(screen.Row(0).iValue, 70);
    EXPECT_EQ(h.Word(800), 70);
    h.Key(14);  // test sound: one moment, one test counted
    EXPECT_EQ(h.TakeFlash(), h.Text("StrOneMomentPlease"));
    EXPECT_EQ(screen.TestsPlayed(), 1);
    h.Frames(24);  // the blink changes with no sound playing: the test is heard out
    EXPECT_EQ(record.iResult, 1);
    h.Picture("headset-test");
    h.Key(6);
    EXPECT_EQ(h.Events(), "result 200");
}

}  // namespace

}  // namespace device_settings_test
