/*
 * Drives the sound and Bluetooth hooks through a fake context that plays the settings, features,
 * music, voice, headset, screen and audio player. An effect lands either in a stored value or as a
 * short string in one call log, so a test can check what was called and in which order. Tests
 * clear the log between steps but keep the settings, so later steps build on the state left by
 * earlier ones. The last test writes a resource pack to disk, reads its samples back and plays
 * them through a real sound manager.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/environment/EnvironmentSound.h"
#include "app/environment/EnvironmentSoundPacks.h"
#include "device/sound/SoundManager.h"
#include "platform/Audio.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/support/Harness.h"
#include "tools/packwriter/PackWriter.h"

namespace {

// Records what the hooks ask of the sound manager's preferences and player.
class TFakeAudio : public Audio::IAudioPreferences, public Audio::ISoundPromptPlayer {
public:
    int32_t VolumeLevel() override { return iVolume; }
    int32_t SetVolumeLevel(int32_t aPercent) override { return iVolume = aPercent; }
    void SetPlayParameter(int32_t) override {}
    // Flags are kept as a list, so a test can tell "not called" (empty) from "switched off" (last
    // entry 0). IsSoundEnabled takes the last entry as the present state and answers 1 before the
    // first call.
    void SetSoundEnabled(int32_t aFlag) override { iEnabled.push_back(aFlag); }
    int32_t IsSoundEnabled() override { return iEnabled.empty() ? 1 : iEnabled.back(); }
    int32_t SetVolumePercent(int32_t) override { return 100; }

    int32_t PlayFile(const Tdes& aPath, int32_t, int32_t, int32_t, int32_t) override {
        // The path is copied into a zero-ended buffer first. The assignment copies the text into
        // iPlayed before that temporary goes at the end of the statement.
        iPlayed = Tbuf<512>(aPath).PtrZ();
        return iPlayResult;
    }
    int32_t PlayPrompts(int32_t, int32_t, int32_t, int32_t, int32_t) override { return -1; }
    void Stop() override { ++iStops; }
    int32_t IsPlaying() override { return 0; }
    int32_t IsBusy() override { return iBusy; }
    int32_t IsPlayingFlagged() override { return 0; }

    int32_t iVolume = 100;
    std::vector<int32_t> iEnabled;
    std::string iPlayed;
    // What PlayFile returns; a test sets it negative to play the part of a file that can't be
    // played.
    int32_t iPlayResult = 1500;
    // Stays 1 until a test changes it, so code that waits for the player to finish has to give up
    // by its own time limit.
    int32_t iBusy = 1;
    int32_t iStops = 0;
};

// Only actions go into iCalls; reads and settings changes leave no entry, so an expected log holds
// nothing but outgoing commands. One TFakeAudio serves as both preferences and player.
class TFakeContext : public MEnvironmentSoundContext {
public:
    // The map's operator[] creates a missing word as 0, so each word and feature a test hasn't set
    // reads as off.
    int32_t SettingsWord(int32_t aWord) override { return iWords[aWord]; }
    void SetSettingsWord(int32_t aWord, int32_t aValue) override { iWords[aWord] = aValue; }
    void ScheduleSettingsSave(int32_t aMinutes) override { iSaves.push_back(aMinutes); }
    int32_t MusicOutput() override { return iMusicOutput; }
    void SetMusicOutputValue(int32_t aValue) override { iMusicOutput = aValue; }
    int32_t AllowsMusicDuringPrompts() override { return 1; }
    int32_t IsFeatureEnabled(int32_t aFeature) override { return iFeatures[aFeature]; }
    int32_t ModelId() override { return iModel; }
    // Only the two Bluetooth messages have text. Their wording shows up in the "flash:" log entry,
    // which proves which id was looked up.
    const char* LanguageText(int32_t aId) override { return aId == 359 ? "BT on" : aId == 360 ? "BT off" : ""; }
    Audio::IAudioPreferences* AudioPreferences() override { return &iAudio; }
    Audio::ISoundPromptPlayer* PromptPlayer() override { return &iAudio; }

    bool HasMusicServer() override { return iMusic; }
    int32_t MusicSource() override { return 1; }
    int32_t MusicIsPaused() override { return iMusicPaused; }
    int32_t MusicUserPaused() override { return iUserPaused; }
    void MusicPauseOrContinue(int32_t aResume) override { iCalls.push_back("music52:" + std::to_string(aResume)); }
    void MusicPromptStarted(int32_t) override { iCalls.push_back("music41"); }
    void MusicPromptCode(int32_t, int32_t aCode) override { iCalls.push_back("music42:" + std::to_string(aCode)); }
    bool HasVoiceEngine() override { return true; }
    void VoiceStopSpeech() override { iCalls.push_back("stopSpeech"); }
    void VoicePlayPrompt(int32_t aPrompt) override { iCalls.push_back("prompt" + std::to_string(aPrompt)); }
    void VoiceSpeakText(const char*, int32_t aMode) override { iCalls.push_back("speak" + std::to_string(aMode)); }
    int32_t IsComputerVoiceSelected() override { return 1; }
    bool HasHeadsetHandler() override { return true; }
    void HeadsetSoundPrompt(int32_t aCode) override { iCalls.push_back("headset:" + std::to_string(aCode)); }
    bool HasBluetoothSwitcher() override { return true; }
    void BluetoothStart(int32_t a, int32_t, int32_t) override { iCalls.push_back("btStart:" + std::to_string(a)); }
    void BluetoothStop(int32_t b) override { iCalls.push_back("btStop:" + std::to_string(b)); }
    bool HasCurrentScreen() override { return true; }
    int32_t CurrentScreenState() override { return iScreenState; }
    void SendScreenCommand(int32_t aCommand) override { iCalls.push_back("command" + std::to_string(aCommand)); }
    void RelayoutCurrentScreen() override { iCalls.push_back("relayout"); }
    void ShowOverlay(int32_t aGadget, int32_t aMask) override {
        iCalls.push_back("overlay" + std::to_string(aGadget) + ":" + std::to_string(aMask));
    }
    void ShowFlashMessage(const char* aText, int32_t aMs, int32_t aImage, int32_t aKind) override {
        iCalls.push_back(std::string("flash:") + aText + ":" + std::to_string(aMs) + ":" + std::to_string(aImage) + ":" +
                         std::to_string(aKind));
    }
    // This answer and IsBusy's are fixed at 1, so in IsBusyFor the result depends on the mask the
    // test passes.
    int32_t WasPointerUsedRecently(int32_t) override { return 1; }
    int32_t IsBusy() override { return 1; }

    TFakeAudio iAudio;
    std::map<int32_t, int32_t> iWords;
    std::map<int32_t, int32_t> iFeatures;
    std::vector<int32_t> iSaves;
    std::vector<std::string> iCalls;
    int32_t iMusicOutput = 0, iModel = 7, iMusicPaused = 0, iUserPaused = 0, iScreenState = 1;
    bool iMusic = true;
};

TEST(EnvironmentSound, SoundOnAndOffFollowTheSetting) {
    TFakeContext context;
    CEnvironmentSoundHooks hooks(context);
    hooks.SoundOn(1, 1);  // word 371 is 0: nothing
    EXPECT_TRUE(context.iAudio.iEnabled.empty());
    EXPECT_TRUE(context.iSaves.empty());
    context.iWords[371] = 1;
    // The music is paused, but not by the user, so switching the sound on resumes it. One call
    // gives one enable flag, one save scheduled with 15 and one "music52:1".
    context.iMusicPaused = 1;
    hooks.SoundOn(1, 1);
    EXPECT_EQ(context.iAudio.iEnabled, std::vector<int32_t>{1});
    EXPECT_EQ(context.iSaves, std::vector<int32_t>{15});
    EXPECT_EQ(context.iCalls, std::vector<std::string>{"music52:1"});
    // Paused by the user and no resume: the music stays paused.
    context.iCalls.clear();
    // iMusicPaused is still 1 from above; only the user's own pause and the first argument differ
    // from the call that resumed.
    context.iUserPaused = 1;
    hooks.SoundOn(0, 1);
    EXPECT_TRUE(context.iCalls.empty());

    // Toggling off mutes, pauses the music and ends the music output with feature 163.
    context.iMusicPaused = 0;
    context.iFeatures[163] = 1;
    // Starts at 2 so that the drop to 0 is visible; the fake's default is already 0.
    context.iMusicOutput = 2;
    // Word 371 is still 1 here, so the toggle goes to off.
    hooks.ToggleSound();
    EXPECT_EQ(context.iWords[371], 0);
    EXPECT_EQ(context.iAudio.iEnabled.back(), 0);
    EXPECT_EQ(context.iMusicOutput, 0);
    // The vectors compare in order: the music is paused before speech is stopped.
    EXPECT_EQ(context.iCalls, (std::vector<std::string>{"music52:0", "stopSpeech"}));
    // A music output switched on turns the sound back on.
    context.iCalls.clear();
    // Word 371 was left at 0 by the toggle, so this shows the music output alone brings the
    // setting and the enable flag back to 1.
    hooks.SetMusicOutput(1);
    EXPECT_EQ(context.iWords[371], 1);
    EXPECT_EQ(context.iAudio.iEnabled.back(), 1);
}

TEST(EnvironmentSound, PromptsReachHeadsetAndMusic) {
    TFakeContext context;
    CEnvironmentSoundHooks hooks(context);
    // With feature 43 off the headset is the only receiver, although the context reports a music
    // server.
    hooks.OnSoundPrompt(-2);
    EXPECT_EQ(context.iCalls, std::vector<std::string>{"headset:-2"});
    context.iFeatures[43] = 1;
    context.iCalls.clear();
    hooks.OnSoundPrompt(-2);
    hooks.OnSoundPrompt(4);
    // With feature 43 on, the music hears of each prompt after the headset does. Code -2 reaches
    // it as a start ("music41"), while 4 is passed on as a code ("music42:4").
    EXPECT_EQ(context.iCalls, (std::vector<std::string>{"headset:-2", "music41", "headset:4", "music42:4"}));
    hooks.SetVolume(70);
    EXPECT_EQ(context.iAudio.iVolume, 70);
}

TEST(EnvironmentSound, StandbySoundWaitsAtMostSevenSeconds) {
    // Time is read from the virtual clock, and the hook's wait is measured on it.
    test::ScopedVirtualClock clock;
    TFakeContext context;
    CEnvironmentSoundHooks hooks(context);
    const int64_t start = clock->NowMs();
    // The call asks for 10 while the player stays busy, so the wait is cut at 7000 ms and the
    // player is stopped once. The 10 ms of slack in the upper bound leaves room for the last step
    // of the wait.
    EXPECT_EQ(hooks.PlayStandbySound(1, 10), 0);
    EXPECT_GE(clock->NowMs() - start, 7000);
    EXPECT_LE(clock->NowMs() - start, 7010);
    EXPECT_EQ(context.iAudio.iStops, 1);
    EXPECT_NE(context.iAudio.iPlayed.find("suspend.ogg"), std::string::npos);
    // A sound that ends in time is not stopped.
    context.iAudio.iBusy = 0;
    EXPECT_EQ(hooks.PlayStandbySound(0, 3), 0);
    EXPECT_NE(context.iAudio.iPlayed.find("splash.ogg"), std::string::npos);
    // iStops counts over the whole test, so a value still at 1 means the second sound added no
    // stop.
    EXPECT_EQ(context.iAudio.iStops, 1);
    context.iAudio.iPlayResult = -1;
    // The player's -1 isn't handed through; the caller gets -2 for a sound that didn't start.
    EXPECT_EQ(hooks.PlayStandbySound(1, 0), -2);
}

TEST(EnvironmentSound, BluetoothStateAndFlightMode) {
    // Mode 1 starts and mode 2 stops. Mode 0 follows word 388: on gives "btStart:1", off gives
    // "btStop:5". Flight mode (word 390) overrides them with "btStop:0", even for mode 1. Mode 3,
    // or feature 184 off, calls nothing.
    struct {
        int32_t iMode, iOn, iFlight, iFeature;
        const char* iCall;
    } cases[] = {
        {1, 0, 0, 1, "btStart:0"}, {2, 1, 0, 1, "btStop:5"}, {0, 1, 0, 1, "btStart:1"}, {0, 0, 0, 1, "btStop:5"},
        {1, 1, 1, 1, "btStop:0"},  {0, 1, 1, 1, "btStop:0"}, {3, 1, 0, 1, ""},          {1, 1, 0, 0, ""},
    };
    for (const auto& c : cases) {
        TFakeContext context;
        context.iWords[388] = c.iOn;
        context.iWords[390] = c.iFlight;
        context.iFeatures[184] = c.iFeature;
        CEnvironmentSoundHooks hooks(context);
        // The 5 comes back in "btStop:5", which sets an ordinary stop apart from the flight mode
        // stop with 0. The 4 isn't seen in the log.
        hooks.SetBluetoothState(c.iMode, 4, 5);
        // An empty log counts as "", which is how the last two rows expect no call.
        EXPECT_EQ(context.iCalls.empty() ? std::string() : context.iCalls[0], c.iCall) << "mode " << c.iMode;
    }
}

TEST(EnvironmentSound, PhoneBluetoothAndOtherHooks) {
    TFakeContext context;
    CEnvironmentSoundHooks hooks(context);
    hooks.SetPhoneBluetooth(1, 0, 1);
    EXPECT_EQ(context.iWords[388], 1);
    EXPECT_EQ(context.iSaves, std::vector<int32_t>{2});
    // The entry reads text, milliseconds, image and kind. The message goes up before the screen is
    // laid out again.
    EXPECT_EQ(context.iCalls, (std::vector<std::string>{"flash:BT on:1500:496:25", "relayout"}));
    context.iCalls.clear();
    hooks.SetPhoneBluetooth(0, 1, 0);
    // These arguments give no message, but the screen is still laid out again.
    EXPECT_EQ(context.iCalls, std::vector<std::string>{"relayout"});

    // An empty mask is never busy, even though the fake reports activity everywhere.
    EXPECT_FALSE(hooks.IsBusyFor(0));
    EXPECT_TRUE(hooks.IsBusyFor(1 << 1));
    EXPECT_TRUE(hooks.IsBusyFor(1 << 4));
    EXPECT_FALSE(hooks.IsPhoneSerialCapable());
    context.iModel = 20;
    EXPECT_TRUE(hooks.IsPhoneSerialCapable());

    context.iCalls.clear();
    hooks.ShowPowerOverlay();
    // From screen state 1 a command goes out before the overlay is shown.
    EXPECT_EQ(context.iCalls, (std::vector<std::string>{"command27", "overlay239:2048"}));
    context.iCalls.clear();
    // In state 2048, the same value as the overlay's mask, the command is left out and only the
    // overlay call remains.
    context.iScreenState = 2048;
    hooks.ShowPowerOverlay();
    EXPECT_EQ(context.iCalls, std::vector<std::string>{"overlay239:2048"});

    context.iWords[371] = 1;
    context.iWords[355] = 1;
    context.iCalls.clear();
    hooks.AnnounceCongestion();
    // Feature 37 switches the same announcement from the recorded prompt 49 to spoken text in mode
    // 8. The log is not cleared between the two calls, so it holds one entry from each.
    context.iFeatures[37] = 1;
    hooks.AnnounceCongestion();
    EXPECT_EQ(context.iCalls, (std::vector<std::string>{"prompt49", "speak8"}));

    EXPECT_FALSE(hooks.HasPendingFlag());
    EXPECT_FALSE(hooks.CanUseOnlineServices());
    EXPECT_FALSE(hooks.HasMotionSensors());
    EXPECT_FALSE(hooks.HasFixAndKnownPlace());
    // Starts with text in it, so the zero length shows that GetMapText empties the caller's
    // buffer.
    Tbuf<32> text("old");
    hooks.GetMapText(text);
    EXPECT_EQ(text.Length(), 0);
}

TEST(EnvironmentSound, ObserverListsRemoveTheFirstMatch) {
    struct TObserver : MEnvironmentObserver {
        void Notify(int32_t aA, int32_t aB) override { iSum += aA + aB; }
        // The observers are declared before the hooks, so they outlive the pointers held in the
        // lists.
        int32_t iSum = 0;
    } a, b;
    TFakeContext context;
    CEnvironmentSoundHooks hooks(context);
    hooks.AddObserver(0, &a);
    hooks.AddObserver(0, &a);
    hooks.AddObserver(1, &b);
    hooks.NotifyObservers(0, 1, 2);
    // The same observer was added twice and is told twice: 2 * (1 + 2) = 6.
    EXPECT_EQ(a.iSum, 6);
    hooks.RemoveObserverA(&a);
    hooks.RemoveObserverA(&b);  // not in list A: nothing
    hooks.NotifyObservers(0, 1, 0);
    hooks.NotifyObservers(1, 5, 5);
    // One removal took out just one of the two entries, so the last notice adds 1 once: 6 + 1 = 7.
    EXPECT_EQ(a.iSum, 7);
    EXPECT_EQ(b.iSum, 10);
    hooks.RemoveObserverB(&b);
    hooks.NotifyObservers(1, 5, 5);
    EXPECT_EQ(b.iSum, 10);
}

// Sample n is raw item 0 of group n of a pack written by the pack writer.
TEST(EnvironmentSoundPacks, SamplesFromAResourcePack) {
    test::TTempFolder folder;
    packwriter::TPackBuilder builder;
    // A 44-byte header followed by 4410 zero bytes, so the sample is silent.
    std::vector<uint8_t> wav(44 + 4410, 0);
    const uint8_t header[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                              1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a',
                              0x3A, 0x11, 0, 0};
    std::copy(std::begin(header), std::end(header), wav.begin());
    for (int g = 0; g < 3; ++g) {
        builder.AddGroup(g == 1 ? 4 : 0, true);
        // Only group 1 holds a wave image. Groups 0 and 2 hold three bytes that can't be parsed as
        // a sound, which the manager must refuse later on.
        if (g == 1) builder.AddRaw(wav);
        else builder.AddRaw(std::vector<uint8_t>{1, 2, 3});
    }
    builder.WriteFile(folder.Os("voice.chk"));
    Tbuf<256> path(folder.Sys("voice.chk").c_str()), key;
    CResourceHandler* pack = CResourceHandler::NewL(path, 0, key, nullptr);
    ASSERT_NE(pack, nullptr);
    CResourcePackSounds* sounds = CResourcePackSounds::New(pack);
    ASSERT_NE(sounds, nullptr);
    EXPECT_EQ(sounds->ItemCount(), 3);
    int32_t size = 0;
    const uint8_t* image = sounds->ItemImage(1, size);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(size, int32_t(wav.size()));
    // Three groups give items 0 to 2, so 3 is the first index out of range.
    EXPECT_EQ(sounds->ItemImage(3, size), nullptr);
    int32_t duration = 0, bytes = 0;
    // Nothing is cached until StoreInfo is called for the item; reading its image doesn't fill the
    // cache.
    EXPECT_FALSE(sounds->CachedInfo(1, duration, bytes));
    sounds->StoreInfo(1, 100, 4410);
    EXPECT_TRUE(sounds->CachedInfo(1, duration, bytes));
    EXPECT_EQ(duration, 100);
    EXPECT_EQ(bytes, 4410);

    // Through the sound manager: the pack answers for voice samples.
    struct TEnvironment : MSoundEnvironment {
        MSoundPack* MainSoundPack() override { return nullptr; }
        MSoundPack* VoiceSoundPack() override { return iVoice; }
        int32_t IsFeatureEnabled(int32_t) override { return 0; }
        MSoundPack* iVoice = nullptr;
    } environment;
    environment.iVoice = sounds;
    // The backend is chosen before the manager is created.
    platform::SetAudioOutputBackend(platform::EAudioBackend::ESink);
    CSoundManager* manager = CSoundManager::New(&environment, 1);
    ASSERT_NE(manager, nullptr);
    // A positive prompt number picks that item from the voice pack and returns its duration;
    // negative numbers go to the main pack, which is null here.
    EXPECT_EQ(manager->PlayPrompts(1, 0, 0, 0), 100);
    EXPECT_EQ(manager->PlayPrompts(2, 0, 1, 0), -1);  // not a sound
    EXPECT_EQ(manager->PlayPrompts(-1, 0, 1, 0), -1);  // no main pack
    // Users go before what they use: the manager reaches the sounds through the environment, and
    // the sounds read from the pack. Each is deleted separately, as none owns the next.
    delete manager;
    delete sounds;
    delete pack;
}

} // namespace
