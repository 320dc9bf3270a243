// Instructions spoken: the samples of each announcement stage by unit
// mode, then-phrases, what is said on demand and when it is repeated, the
// repeat suppression on a virtual clock; the user's recorded phrases (their
// lists by units, their wording, the recordings found for an announcement),
// recordings spoken by espeak-ng in a "customvoice" folder taking the place
// of the samples they say; and one route's announcements played by the real
// sound manager with the demo voice into a WAV file whose length is the sum
// of the samples' durations and that holds speech.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <thread>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "app/environment/EnvironmentSoundPacks.h"
#include "device/language/StringNames.h"
#include "device/sound/SoundManager.h"
#include "foundation/active/Active.h"
#include "foundation/active/Errors.h"
#include "foundation/text/Tdes.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "guidance/InstructionBuilder.h"
#include "guidance/InstructionVoice.h"
#include "guidance/VoiceRecordings.h"
#include "platform/Audio.h"
#include "routing/route/Route.h"
#include "routing/route/RouteSettings.h"
#include "search/NameFinder.h"
#include "tests/device/sound/SoundTestSupport.h"
#include "tests/guidance/GeneratorTestSupport.h"
#include "tests/support/Harness.h"
#include "tools/routeinfo/RouteInfo.h"

namespace {

// A prompt player that lists what it is asked to play: "s13" a sample,
// "f:name" a file; each plays aDuration ms on the virtual clock.
class TListPlayer : public Audio::ISoundPromptPlayer {
public:
    int32_t PlayFile(const Tdes& aPath, int32_t, int32_t, int32_t, int32_t) override {
        char buffer[1024];
        std::string path = aPath.ToUtf8(buffer, int32_t(sizeof buffer)) ? buffer : "";
        const size_t slash = path.find_last_of('/');
        iLog += (iLog.empty() ? "" : " ") + std::string("f:") + path.substr(slash + 1);
        return iRefuse ? -1 : iDuration;
    }
    int32_t PlayPrompts(int32_t aSample, int32_t, int32_t, int32_t, int32_t) override {
        iLog += (iLog.empty() ? "" : " ") + std::string("s") + std::to_string(aSample);
        return iRefuse ? -1 : iDuration;
    }
    void Stop() override { ++iStops; }
    int32_t IsPlaying() override { return iBusy; }
    int32_t IsBusy() override { return iBusy; }
    int32_t IsPlayingFlagged() override { return 0; }
    std::string Take() {
        std::string out = iLog;
        iLog.clear();
        return out;
    }
    std::string iLog;
    int32_t iDuration = 500;
    int32_t iBusy = 0;
    int32_t iStops = 0;
    bool iRefuse = false;
};

class TPreferences : public Audio::IAudioPreferences {
public:
    int32_t VolumeLevel() override { return 100; }
    int32_t SetVolumeLevel(int32_t) override { return 0; }
    void SetPlayParameter(int32_t) override {}
    void SetSoundEnabled(int32_t aFlag) override { iOn = aFlag; }
    int32_t IsSoundEnabled() override { return iOn; }
    int32_t SetVolumePercent(int32_t) override { return 0; }
    int32_t iOn = 1;
};

TInstruction Make(uint8_t aCode, int32_t aNear, uint8_t aSector = 2, uint8_t aThen = KPhraseNone,
                  uint8_t aFlags = 0, uint8_t aFar = KPhraseNone, int32_t aFarDistance = 0) {
    TInstruction x;
    x.iType = x.iNearPhrase = aCode;
    x.iNearDistance = aNear;
    x.iFinalDistance = 30;
    x.iSector = aSector;
    x.iThenPhrase = aThen;
    x.iFlags = aFlags;
    x.iFarPhrase = aFar;
    x.iFarDistance = aFarDistance;
    x.iNodeIndex = x.iEndNodeIndex = x.iRoadNodeIndex = 5;
    return x;
}

struct TVoice {
    explicit TVoice(int32_t aMode = 0) {
        iList.SetUnitMode(aMode);
        iVoice.Bind(&iPreferences, nullptr, &iPlayer, &iList);
    }
    // The samples of one stage of an instruction, spoken afresh.
    std::string Say(const TInstruction& aX, int32_t aStage, const TInstruction& aNext = TInstruction()) {
        iVoice.ForgetLast();
        TAnnouncement request;
        request.iInstruction = aX;
        request.iNext = aNext;
        request.iStages = aStage;
        request.iIndex = 1;
        iSaid = iVoice.Announce(request, 0);
        return iPlayer.Take();
    }
    CInstructions iList;
    TListPlayer iPlayer;
    TPreferences iPreferences;
    CInstructionToVoice iVoice;
    int32_t iSaid = 0;
};

TEST(InstructionVoice, SamplesByStageAndUnitMode) {
    const TInstruction KArrival = Make(KPhraseArrive, 200, 0);
    const struct {
        TInstruction iX;
        int32_t iStage, iMode;
        const char* iSamples;
        TInstruction iNext;
    } KCases[] = {
        // "After 300 metres turn right": after, three hundred, metres, turn right.
        {Make(5, 300), KStageNear, 0, "s0 s5 s11 s13", {}},
        // 402 m in feet and miles: "after a quarter of a mile", no word before, no unit.
        {Make(5, 402), KStageNear, 2, "s6 s13", {}},
        // 183 m in yards: after, two hundred, yards.
        {Make(9, 183), KStageNear, 1, "s0 s4 s58 s56", {}},
        // 1000 m (long metric steps) has no spoken form: silent.
        {Make(5, 1000), KStageNear, 3, "", {}},
        // The third exit of a roundabout, to the right, at the final stage:
        // "at the roundabout turn right" (42), "take the third exit" (23).
        {Make(23, 300, 2), KStageFinal, 0, "s48 s43", {}},
        {Make(23, 300, 6), KStageFinal, 0, "s47 s43", {}},
        {Make(21, 300, 0), KStageFinal, 0, "s40 s41", {}},
        {Make(22, 300, 4), KStageFinal, 0, "s39 s42", {}},
        // The far stage: its phrase alone, no then-phrase.
        {Make(5, 300, 2, 9, 0, 29, 1500), KStageFar, 0, "s25", {}},
        // At the end of the road in place of the distance; try a U-turn without one.
        {Make(5, 300, 2, KPhraseNone, KInstructionRoadEnd), KStageNear, 0, "s49 s13", {}},
        {Make(KPhraseTryUTurn, 200, 4), KStageNear, 0, "s55", {}},
        // Then-phrases: said after the near and final stages ...
        {Make(5, 300, 2, 9), KStageNear, 0, "s0 s5 s11 s13 s54 s56", Make(9, 0, 6)},
        {Make(5, 300, 2, 9), KStageFinal, 0, "s13 s54 s56", Make(9, 0, 6)},
        // ... with the end of the road and a roundabout's direction of the next one,
        {Make(5, 300, 2, 9), KStageFinal, 0, "s13 s54 s49 s56", Make(9, 0, 6, KPhraseNone, KInstructionRoadEnd)},
        {Make(5, 300, 2, 45), KStageFinal, 0, "s13 s54 s34", Make(9, 0, 6, KPhraseNone, KInstructionRoadEnd)},
        {Make(5, 300, 2, 22), KStageFinal, 0, "s13 s54 s48 s42", Make(22, 0, 3)},
        // ... but not after a near stage when the next is the arrival.
        {Make(5, 300, 2, KPhraseArrive), KStageNear, 0, "s0 s5 s11 s13", KArrival},
        {Make(5, 300, 2, KPhraseArrive), KStageFinal, 0, "s13 s54 s12", KArrival},
        // A single phrase.
        {Make(49, 0), KStageSinglePhrase, 0, "s29", {}},
    };
    for (const auto& c : KCases) {
        TVoice v(c.iMode);
        EXPECT_EQ(v.Say(c.iX, c.iStage, c.iNext), c.iSamples)
            << "code " << int32_t(c.iX.iType) << " stage " << c.iStage << " mode " << c.iMode;
        EXPECT_EQ(v.iSaid, *c.iSamples ? 1 : 0);
    }
}

// In feet and miles an exit far ahead names its side only from 3000 to
// 3500 m away.
TEST(InstructionVoice, FarExitInMiles) {
    TVoice v(2);
    EXPECT_EQ(v.Say(Make(15, 402, 1, KPhraseNone, 0, 33, 3200), KStageFar), "s20");  // exit right ahead
    EXPECT_EQ(v.Say(Make(16, 402, 7, KPhraseNone, 0, 35, 3200), KStageFar), "s19");
    EXPECT_EQ(v.Say(Make(15, 402, 1, KPhraseNone, 0, 34, 2000), KStageFar), "s18");  // plain exit ahead
    TVoice metric(0);
    EXPECT_EQ(metric.Say(Make(15, 300, 1, KPhraseNone, 0, 34, 2000), KStageFar), "s20");
}

// On demand: the stage the distance to go suits. At 230 m a metric voice
// says the near stage at 200 m (280 snapped down); from farther it says the
// far stage, or the far form of the manoeuvre.
TEST(InstructionVoice, OnDemandAndRepeat) {
    TVoice v;
    TInstruction turn = Make(5, 300);
    EXPECT_EQ(v.iVoice.AnnounceInstruction(turn, 3, 230), 1);
    EXPECT_EQ(v.iPlayer.Take(), "s0 s4 s11 s13");
    EXPECT_EQ(v.iVoice.AnnounceInstruction(turn, 3, 230), 0);  // something was said already
    v.iVoice.ForgetLast();
    EXPECT_EQ(v.iVoice.AnnounceInstruction(turn, 3, 3000), 1);
    EXPECT_EQ(v.iPlayer.Take(), "s25");  // "ahead, turn right"
    // Repeating for another index forgets the last and says nothing.
    EXPECT_EQ(v.iVoice.RepeatLast(4, 3000), 0);
    EXPECT_EQ(v.iVoice.HasLast(), 0);
    EXPECT_EQ(v.iPlayer.Take(), "");
    // While the player is busy nothing is said on demand.
    v.iPlayer.iBusy = 1;
    EXPECT_EQ(v.iVoice.AnnounceInstruction(turn, 3, 230), 0);
    v.iPlayer.iBusy = 0;
    // A sound switched off queues nothing; a refused prompt ends the sequence.
    v.iPreferences.iOn = 0;
    EXPECT_EQ(v.Say(turn, KStageNear), "");
    v.iPreferences.iOn = 1;
    v.iPlayer.iRefuse = true;
    EXPECT_EQ(v.Say(turn, KStageNear), "s0");
    EXPECT_EQ(v.iVoice.LastEndTime(), 0);
}

// A near announcement said on demand is not said again at the final stage
// within 2 s of its end (on the virtual clock); after that it is.
TEST(InstructionVoice, RepeatSuppressionOnTheVirtualClock) {
    test::ScopedVirtualClock clock(100000);
    TVoice v;
    const TInstruction turn = Make(5, 300);
    ASSERT_EQ(v.iVoice.AnnounceInstruction(turn, 3, 300), 1);
    EXPECT_EQ(v.iPlayer.Take(), "s0 s5 s11 s13");
    EXPECT_EQ(v.iVoice.LastEndTime(), 100000 + 4 * 500);
    TAnnouncement final;
    final.iInstruction = turn;
    final.iStages = KStageFinal;
    final.iIndex = 3;
    clock->Set(100000 + 2000 + 1999);  // 1999 ms after the speech ends
    EXPECT_EQ(v.iVoice.Announce(final, 0), 0);
    EXPECT_EQ(v.iPlayer.Take(), "");
    clock->Advance(1);
    EXPECT_EQ(v.iVoice.Announce(final, 0), 1);
    EXPECT_EQ(v.iPlayer.Take(), "s13");
    // A then-phrase of the near stage that named the next manoeuvre: while
    // it still plays, that manoeuvre's own final stage is not said.
    TVoice w;
    TAnnouncement near;
    near.iInstruction = Make(5, 300, 2, 9);
    near.iNext = Make(9, 0, 6);
    near.iStages = KStageNear;
    near.iIndex = 3;
    ASSERT_EQ(w.iVoice.Announce(near, 0), 1);
    w.iPlayer.Take();
    w.iVoice.ForgetLast();
    w.iPlayer.iBusy = 1;
    TAnnouncement next;
    next.iInstruction = Make(9, 0, 6);
    next.iStages = KStageFinal;
    next.iIndex = 4;
    EXPECT_EQ(w.iVoice.Announce(next, 0), 0);
    w.iPlayer.iBusy = 0;
    EXPECT_EQ(w.iVoice.Announce(next, 0), 1);
}

// The recording handler on a host of given units and language.
class TRecordingHost : public MVoiceRecordingHost {
public:
    int32_t IsMetricUnits() override { return iMetric; }
    int32_t DistanceUnitMode() override { return iMode; }
    int32_t LanguageSetting() override { return iLanguage; }
    int32_t UseOwnRecordings() override { return iOwn; }
    std::string RecordingFolder() override { return iFolder; }
    Audio::ISoundPromptRecorder* Recorder() override { return nullptr; }
    Audio::ISoundPromptPlayer* Player() override { return iPlayer; }
    std::string LanguageString(int32_t aNumber) override {
        const char* name = StringName(aNumber);
        static const std::map<std::string, std::string> KTexts = {
            {"StrSayTurnRight", "Turn right"},   {"StrSayAfterMeters", "After %s metres"},
            {"StrSayAfterYards", "After %s yards"}, {"StrSayAfterFeet", "After %s feet"},
            {"StrSayAfterMile", "After %s mile"}, {"StrSayAfterKilometer", "After %s kilometre"},
            {"StrSayQuarter", "a quarter"},      {"StrSayHalf", "half a"},
            {"StrWelcomeTestMsg", "Welcome"},    {"StrSayArrive", "You have arrived"}};
        const auto it = name ? KTexts.find(name) : KTexts.end();
        return it == KTexts.end() ? std::string() : it->second;
    }
    int32_t iMetric = 1, iMode = 0, iLanguage = 0, iOwn = 1;
    std::string iFolder = NAV_VOICE_RECORDINGS;
    Audio::ISoundPromptPlayer* iPlayer = nullptr;
};

int32_t PositionOf(CVoiceRecordingHandler& aHandler, const char* aName, int32_t aFiltered) {
    const int32_t count = aFiltered ? aHandler.FilteredCount() : aHandler.FullCount();
    for (int32_t p = 0; p < count; ++p)
        if (std::string(aHandler.EntryName(aHandler.EntryAt(p, aFiltered))) == aName) return p;
    return -1;
}

TEST(RecordedPhrases, ListsWordingAndMatches) {
    TRecordingHost host;
    CVoiceRecordingHandler handler(host);
    handler.BuildPhraseList();
    // 83 phrases, 11 of them aliases of an earlier one.
    EXPECT_EQ(handler.FullCount(), 72);
    EXPECT_EQ(PositionOf(handler, "arriveright", 0), -1);
    EXPECT_EQ(PositionOf(handler, "followleftahead", 0), -1);
    // Metric units, mode 0: metres but not yards, feet or the long steps.
    EXPECT_GE(PositionOf(handler, "after300meters", 1), 0);
    EXPECT_EQ(PositionOf(handler, "after300yards", 1), -1);
    EXPECT_EQ(PositionOf(handler, "after150feet", 1), -1);
    EXPECT_EQ(PositionOf(handler, "after1000meters", 1), -1);
    EXPECT_GE(PositionOf(handler, "turnright", 1), 0);
    host.iMode = 3;
    handler.RebuildPhraseList();
    EXPECT_GE(PositionOf(handler, "after1000meters", 1), 0);
    host.iMetric = 0;
    host.iMode = 2;
    handler.RebuildPhraseList();
    EXPECT_GE(PositionOf(handler, "after150feet", 1), 0);
    EXPECT_GE(PositionOf(handler, "afterhalfmile", 1), 0);
    EXPECT_EQ(PositionOf(handler, "after300meters", 1), -1);

    // The wording shown for a phrase.
    const int32_t km = PositionOf(handler, "after1000meters", 0);
    EXPECT_EQ(handler.PhraseText(km, 0), "After 1 kilometre");
    host.iLanguage = 1;
    EXPECT_EQ(handler.PhraseText(km, 0), "After einem kilometre");
    EXPECT_EQ(handler.PhraseText(PositionOf(handler, "after300meters", 0), 0), "After 300 metres");
    EXPECT_EQ(handler.PhraseText(PositionOf(handler, "afterquartermile", 0), 0), "After a quarter mile");
    EXPECT_EQ(handler.PhraseText(PositionOf(handler, "turnright", 0), 0), "Turn right");
    EXPECT_EQ(handler.PhraseLength(PositionOf(handler, "after150feet", 0), 0), 1);
    EXPECT_EQ(handler.PhraseLength(PositionOf(handler, "after300meters", 0), 0), 3);

    // The recordings found in a spoken sequence.
    const uint8_t KCodes[] = {62, 74, 65, 5, 63, 9};
    EXPECT_EQ(handler.FindRecording(0, KCodes, 6, 0), PositionOf(handler, "after300meters", 0));
    EXPECT_EQ(handler.FindRecording(3, KCodes, 6, 0), PositionOf(handler, "turnright", 0));
    EXPECT_EQ(handler.FindRecording(0, KCodes, 2, 0), -1);  // the phrase does not fit in the limit
    const uint8_t KArriveRight[] = {51};
    EXPECT_EQ(handler.FindRecording(0, KArriveRight, 1, 0), PositionOf(handler, "arrive", 0));
    host.iOwn = 0;
    EXPECT_EQ(handler.FindRecording(0, KCodes, 6, 0), -1);
}

// The build's "customvoice" folder (phrases spoken by espeak-ng in another
// voice): a near announcement with a then-phrase plays "after300meters",
// "turnright" and "then" from their files; "turn left" has no recording
// here and comes from the voice's sample. Without the switch, all samples.
TEST(RecordedPhrases, RecordingsTakeThePlaceOfSamples) {
    test::ScopedVirtualClock clock;
    TRecordingHost host;
    TListPlayer player;
    host.iPlayer = &player;
    test::TTempFolder folder;
    host.iFolder = folder.Os("customvoice") + "/";
    test::RunTool("mkdir -p '" + host.iFolder + "'");
    for (const char* name : {"after300meters", "turnright", "then"})
        test::RunTool(std::string("cp '") + NAV_VOICE_RECORDINGS + name + ".wav' '" + host.iFolder + "'");
    CVoiceRecordingHandler handler(host);
    handler.BuildPhraseList();
    TPreferences preferences;
    CInstructions list;
    CInstructionToVoice voice;
    voice.Bind(&preferences, &handler, &player, &list);
    TAnnouncement request;
    request.iInstruction = Make(5, 300, 2, 9);
    request.iNext = Make(9, 0, 6);
    request.iStages = KStageNear;
    ASSERT_EQ(voice.Announce(request, 0), 1);
    EXPECT_EQ(player.Take(), "f:after300meters.wav f:turnright.wav f:then.wav s56");
    EXPECT_EQ(voice.LastEndTime() - TickCountMs(), 4 * 500);
    host.iOwn = 0;
    voice.ForgetLast();
    ASSERT_EQ(voice.Announce(request, 0), 1);
    EXPECT_EQ(player.Take(), "s0 s5 s11 s13 s54 s56");
    // Playing a phrase: its recording, or its samples without one.
    host.iOwn = 1;
    EXPECT_EQ(handler.PlayRecording(PositionOf(handler, "turnright", 0), 0), 500);
    EXPECT_EQ(player.Take(), "f:turnright.wav");
    EXPECT_EQ(handler.PlayRecording(PositionOf(handler, "after200meters", 0), 0), 1500);
    EXPECT_EQ(player.Take(), "s0 s4 s11");
    EXPECT_EQ(player.iStops, 1);
    EXPECT_TRUE(handler.HasAnyRecording(0));
    handler.DeleteRecording(PositionOf(handler, "then", 0), 0);
    EXPECT_FALSE(handler.HasRecording(PositionOf(handler, "then", 0), 0));
}

// Reads a WAV file: 16-bit mono samples at 22,050 Hz.
std::vector<int16_t> ReadSamples(const std::string& aPath, int32_t& aRate, int32_t& aChannels) {
    const std::vector<uint8_t> bytes = test::ReadAll(aPath);
    std::vector<int16_t> out;
    if (bytes.size() < 44) return out;
    aChannels = bytes[22];
    aRate = int32_t(test::Le32At(bytes, 24));
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) out.push_back(int16_t(bytes[i] | bytes[i + 1] << 8));
    return out;
}

// One Monaco route's announcements (each instruction's near and final
// stages) through the real sound manager with the demo voice (data04.chk)
// into the sink's WAV capture on the virtual clock: the capture lasts as
// long as the durations the manager gave for the samples, and it is speech:
// loud enough, and voiced in most of its 20 ms frames with quieter gaps
// between words.
TEST(SpokenRoute, TheSoundManagerPlaysAMonacoRouteIntoAWav) {
    test::TDemoMap demo;
    ASSERT_TRUE(demo.iOpen);
    CRoute route(&demo.iSettings);
    ASSERT_EQ(demo.Plan(TPoint(742300, 4373500), TPoint(743500, 4374700), route), 0);
    CInstructions list;
    test::BuildInstructions(route, demo.iMap, list);
    ASSERT_GE(list.Count(), 4);

    test::ScopedVirtualClock clock;
    test::TTempFolder folder;
    const std::string capture = folder.Os("route.wav");
    test::TScopedSink sink(capture);
    CResourceHandler* pack = nullptr;
    ASSERT_EQ(Trap([&] { pack = CResourceHandler::NewL(Tbuf<512>(NAV_DEMO_VOICE), 0, Tptr(""), nullptr); }), 0);
    std::unique_ptr<CResourceHandler> packOwner(pack);
    std::unique_ptr<CResourcePackSounds> sounds(CResourcePackSounds::New(pack));
    ASSERT_TRUE(sounds);
    ASSERT_EQ(sounds->ItemCount(), 62);
    class TEnvironment : public MSoundEnvironment {
    public:
        explicit TEnvironment(MSoundPack* aVoice) : iVoice(aVoice) {}
        MSoundPack* MainSoundPack() override { return nullptr; }
        MSoundPack* VoiceSoundPack() override { return iVoice; }
        int32_t IsFeatureEnabled(int32_t) override { return 0; }
        MSoundPack* iVoice;
    } soundEnvironment(sounds.get());
    std::unique_ptr<CSoundManager> manager(CSoundManager::New(&soundEnvironment, 1));
    ASSERT_TRUE(manager);
    CInstructionToVoice voice;
    voice.Bind(manager.get(), nullptr, manager.get(), &list);
    // Each announcement's samples, and their durations as the manager gives them.
    int64_t expectedMs = 0;
    int32_t samples = 0;
    for (int32_t i = 1; i < list.Count(); ++i) {
        for (int32_t stage : {KStageNear, KStageFinal}) {
            const TInstruction& x = list.GetInstruction(i);
            if (!x.HasStage(stage)) continue;
            TAnnouncement request;
            request.iInstruction = x;
            if (i + 1 < list.Count()) request.iNext = list.GetInstruction(i + 1);
            request.iStages = stage;
            request.iIndex = i;
            voice.ForgetLast();
            const int64_t before = TickCountMs();
            if (!voice.Announce(request, 0)) continue;
            expectedMs += voice.LastEndTime() - before;
            samples += voice.SequenceCount();
        }
    }
    ASSERT_GT(samples, 20);
    // The manager decodes a slice per run; the player plays on the virtual
    // clock. The capture is the speaker on that clock, so the clock moves on
    // to the end of the sound that plays and no further until the player's
    // thread has handed the next one over (this thread would otherwise
    // outrun it and make pauses no device makes).
    uint32_t seen = 0;
    int64_t end = TickCountMs();
    int32_t waits = 0;
    for (int32_t step = 0; step < 100000; ++step) {
        if (manager->IsActive()) test::Step(*manager);
        const uint32_t bytes = test::CapturedDataBytes(capture);
        if (bytes > seen) {
            // Queued behind what still plays, or starting now.
            end = std::max(end, TickCountMs()) + (int64_t(bytes - seen) * 1000 + 44099) / 44100;  // mono, 16 bits, 22,050 Hz
            seen = bytes;
        }
        if (TickCountMs() < end) {
            clock->Advance(std::min<int64_t>(10, end - TickCountMs()));
        } else if (!(manager->IsBusy() || manager->IsPlaying())) {
            break;
        } else if (++waits % 20 == 0) {
            // Past the output's own rounding of each sound to whole
            // milliseconds; rarely, as the player's thread on a loaded
            // machine can take many real milliseconds to hand the next
            // sound over, and each of these steps is silence in the capture.
            clock->Advance(1);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The silence after the last sound, to the moment the sink goes.
    const int64_t after = std::max<int64_t>(0, TickCountMs() - end);
    manager.reset();
    int32_t rate = 0, channels = 0;
    const std::vector<int16_t> pcm = ReadSamples(capture, rate, channels);
    ASSERT_EQ(rate, 22050);
    ASSERT_EQ(channels, 1);
    const double seconds = double(pcm.size()) / rate;
    // Each sample's duration is its length in whole milliseconds.
    EXPECT_NEAR(seconds * 1000, double(expectedMs + after), samples * 1.0) << samples << " samples";
    // Speech: loud, with words and the gaps between them.
    const size_t frame = size_t(rate) / 50;
    int32_t frames = 0, voiced = 0, quiet = 0;
    double energy = 0;
    for (size_t start = 0; start + frame <= pcm.size(); start += frame, ++frames) {
        double sum = 0;
        for (size_t i = start; i < start + frame; ++i) sum += double(pcm[i]) * pcm[i];
        const double rms = std::sqrt(sum / double(frame));
        energy += rms;
        if (rms > 500) ++voiced;
        if (rms < 100) ++quiet;
    }
    ASSERT_GT(frames, 0);
    EXPECT_GT(energy / frames, 800);
    EXPECT_GT(voiced, frames / 2) << voiced << " of " << frames;
    EXPECT_GT(quiet, frames / 50) << quiet << " of " << frames;
    RecordProperty("spoken_seconds", std::to_string(seconds));
}

}  // namespace
