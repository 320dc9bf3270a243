// The music server: which source it starts from, what reaches the engines
// through it, the switch to the source that really plays, suspension.
#include "tests/music/MusicTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace server_test {

namespace {

using test::TMusicFixture;

// Stands in for the iPod engine: an engine of the same interface that
// counts what the server hands it and plays when told to.
class CCountingEngine : public TMP3Engine {
public:
    // The server makes the engine through the factory, so a test gets hold of it only here. It
    // points to the engine made last and does not own it.
    static CCountingEngine* iLast;
    static CMusicEngine* New(MMusicHost& aHost) { return iLast = new CCountingEngine(aHost); }
    // Being a real TMP3Engine underneath, it inherits what is not overridden, such as the observer
    // and the page size that a later test reads back.
    explicit CCountingEngine(MMusicHost& aHost) : TMP3Engine(aHost) {}
    // The comma counts the call and then returns 0, whatever the count is.
    int32_t Start() override { return ++iStarts, 0; }
    int32_t IsActive() override { return iActive; }
    int32_t IsPaused() override { return 0; }
    // Clears iActive too, so a stopped engine no longer passes for the one that plays. A test that
    // wants it playing again has to set the flag anew.
    void Stop() override { ++iStops, iActive = 0; }
    void Suspend() override { ++iSuspends; }
    void Resume() override { ++iResumes; }
    void HoldForInterruption() override { ++iHolds; }
    // Unlike the two songs of KSongs, so the count alone tells which engine answered.
    int32_t SongCount() override { return 77; }
    int32_t IsConnected() override { return iConnected; }
    int32_t IsAvailable() override { return iAvailable; }
    int32_t iActive = 0, iStarts = 0, iStops = 0, iSuspends = 0, iResumes = 0, iHolds = 0;
    int32_t iConnected = 1, iAvailable = 1;
};
CCountingEngine* CCountingEngine::iLast = nullptr;

// Declare it before the fixture. The factory is then in place when the fixture builds its server,
// and since locals are destroyed in reverse order, the fixture is gone before the factory and
// iLast are reset.
struct TIpodFactory {
    TIpodFactory() { CMusicServer::SetIpodEngineFactory(&CCountingEngine::New); }
    ~TIpodFactory() {
        CMusicServer::SetIpodEngineFactory(nullptr);
        CCountingEngine::iLast = nullptr;
    }
};

const std::vector<std::string> KSongs = {"01 - Band - One.mp3", "02 - Band - Two.mp3"};

TEST(MusicServer, WithoutTheMusicFeaturesNothingReachesAnEngine) {
    TIpodFactory ipod;
    TMusicFixture f(KSongs, {});
    EXPECT_EQ(f.iServer->Source(), CMusicServer::KSourceNone);
    EXPECT_EQ(f.iServer->ActiveEngine(), nullptr);
    EXPECT_EQ(f.iServer->GetEngine(0), nullptr);
    EXPECT_EQ(f.iServer->GetEngine(1), nullptr);
    EXPECT_EQ(f.iServer->LoadStep(), 0);
    EXPECT_EQ(f.iServer->SongCount(), 0);
    EXPECT_EQ(f.iServer->Play(1), 0);
    EXPECT_EQ(f.iServer->IsActive(), 0);
    EXPECT_EQ(f.iServer->SongAt(0), nullptr);
    EXPECT_EQ(f.iServer->SourceName(), nullptr);
    // Next and Suspend return nothing to check here; the point is that they get by without an
    // engine and, as the last line shows, without a message.
    f.iServer->Next(1, 1);
    f.iServer->Suspend();
    EXPECT_EQ(f.iServer->UpdateSource(), CMusicServer::KSourceNone);
    EXPECT_EQ(f.iServer->TakeSourceChanged(), 0);
    EXPECT_TRUE(f.iHost.iMessages.empty());
}

TEST(MusicServer, FeaturesChooseTheEnginesAndTheFirstSource) {
    struct TCase {
        std::vector<int32_t> iFeatures;
        int32_t iSource;
        bool iMp3, iIpod;
    };
    // Feature 42 brings engine 0, the MP3 engine, and 43 brings engine 1, the iPod. With both, the
    // server starts from source 0, so SongCount gives 2 and not 77.
    for (const TCase& c : std::vector<TCase>{{{42}, 0, true, false}, {{43}, 1, false, true}, {{42, 43}, 0, true, true}}) {
        TIpodFactory ipod;
        TMusicFixture f(KSongs, c.iFeatures);
        EXPECT_EQ(f.iServer->Source(), c.iSource) << c.iFeatures.size();
        EXPECT_EQ(f.iServer->GetEngine(0) != nullptr, c.iMp3);
        EXPECT_EQ(f.iServer->GetEngine(1) != nullptr, c.iIpod);
        EXPECT_EQ(f.iServer->SongCount(), c.iSource == 0 ? 2 : 77);
        // Guarded because iLast is null in the round without the iPod: the factory of the round
        // before has reset it.
        if (c.iIpod) EXPECT_EQ(CCountingEngine::iLast->iStarts, 1);
    }
}

TEST(MusicServer, PlaybackCommandsSwitchTheSoundOnAndOneEngineStopsTheOther) {
    TIpodFactory ipod;
    TMusicFixture f(KSongs, {42, 43});
    CCountingEngine& other = *CCountingEngine::iLast;
    other.iActive = 1;  // an iPod song plays
    // Calls are counted as a difference, so those made while the fixture was set up do not matter.
    const int32_t before = f.iHost.iSoundOnCalls;
    f.PlayAll();
    EXPECT_EQ(f.iHost.iSoundOnCalls, before + 1);
    EXPECT_EQ(other.iStops, 1) << "the MP3 engine's Play stops the other engine";
    EXPECT_EQ(f.iServer->UpdateSource(), CMusicServer::KSourceMp3);
    // The source was MP3 from the beginning, so finding the MP3 engine playing is no change.
    EXPECT_EQ(f.iServer->TakeSourceChanged(), 0);
    // The unary plus turns each lambda into a plain function pointer. Lambdas have types of their
    // own, and the braced list needs a single one.
    for (auto command : {+[](CMusicServer& s) { s.TogglePause(1); }, +[](CMusicServer& s) { s.Next(1, 0); },
                         +[](CMusicServer& s) { s.Previous(0, 0); }, +[](CMusicServer& s) { s.Stop(); }}) {
        const int32_t calls = f.iHost.iSoundOnCalls;
        command(*f.iServer);
        EXPECT_EQ(f.iHost.iSoundOnCalls, calls + 1);
    }
    // A playback command also ends the state of being paused because the sound is off.
    f.iServer->SetPausedBySoundOff(1);
    f.iServer->TogglePause(1);
    EXPECT_EQ(f.iServer->IsPausedBySoundOff(), 0);

    // Now the iPod plays and the MP3 engine was stopped: the source follows.
    f.iServer->StopOtherEngines(1);
    // PlayAll above stopped this engine and so cleared its flag; it has to be set again for
    // UpdateSource to find the iPod playing.
    other.iActive = 1;
    EXPECT_EQ(f.iServer->Mp3Engine()->IsActive(), 0);
    EXPECT_EQ(f.iServer->UpdateSource(), CMusicServer::KSourceIpod);
    EXPECT_EQ(f.iServer->Source(), CMusicServer::KSourceIpod);
    EXPECT_EQ(f.iServer->SongCount(), 77);
    // Asking takes the flag with it: the first call reports the change, the second gives 0.
    EXPECT_EQ(f.iServer->TakeSourceChanged(), 1);
    EXPECT_EQ(f.iServer->TakeSourceChanged(), 0);
    // Nothing plays: the stored source stays.
    other.iActive = 0;
    // UpdateSource returns what plays now and Source what is stored, so the two differ once
    // nothing plays: none against iPod.
    EXPECT_EQ(f.iServer->UpdateSource(), CMusicServer::KSourceNone);
    EXPECT_EQ(f.iServer->Source(), CMusicServer::KSourceIpod);
}

TEST(MusicServer, ASourceIsBlockedWithoutItsEngineOrWhileItCannotShowItsMusic) {
    {
        TIpodFactory ipod;
        TMusicFixture f(KSongs, {42, 43});
        CCountingEngine& other = *CCountingEngine::iLast;
        f.PlayAll();
        EXPECT_FALSE(f.iServer->IsEngineBlocked(CMusicServer::KSourceMp3));
        EXPECT_FALSE(f.iServer->IsEngineBlocked(CMusicServer::KSourceIpod));
        EXPECT_TRUE(f.iServer->IsEngineBlocked(CMusicServer::KSourceNone));
        // The engines are 0 and 1; a number beyond them counts as blocked, just as no source does.
        EXPECT_TRUE(f.iServer->IsEngineBlocked(2));
        // The device's player holds the selection: its music is not chosen either.
        f.iPlayer->iBlocksSelection = 1;
        EXPECT_TRUE(f.iServer->IsEngineBlocked(CMusicServer::KSourceMp3));
        EXPECT_EQ(f.iServer->SelectSource(), CMusicServer::KSourceNone);
        // Put back, so that the cases below depend on the iPod's two flags alone.
        f.iPlayer->iBlocksSelection = 0;
        // The iPod with its link down, or before its library is there.
        struct TCase {
            int32_t iConnected, iAvailable;
            bool iBlocked;
        };
        // Both flags are needed: of the four combinations only connected and available leaves the
        // iPod open.
        for (const TCase& c : std::vector<TCase>{{1, 1, false}, {0, 1, true}, {1, 0, true}, {0, 0, true}}) {
            other.iConnected = c.iConnected;
            other.iAvailable = c.iAvailable;
            EXPECT_EQ(f.iServer->IsEngineBlocked(CMusicServer::KSourceIpod), c.iBlocked)
                << "connected " << c.iConnected << " available " << c.iAvailable;
        }
    }
    // A source whose engine this unit does not have.
    for (const std::vector<int32_t>& features : {std::vector<int32_t>{42}, std::vector<int32_t>{43}}) {
        TIpodFactory ipod;
        TMusicFixture f(KSongs, features);
        // With {42} this is true, so MP3 is open and the iPod blocked; with {43} it is the other
        // way round.
        const bool mp3 = features[0] == 42;
        EXPECT_EQ(f.iServer->IsEngineBlocked(CMusicServer::KSourceMp3), !mp3);
        EXPECT_EQ(f.iServer->IsEngineBlocked(CMusicServer::KSourceIpod), mp3);
    }
}

TEST(MusicServer, SuspendTwiceReachesTheEnginesOnceAndResumeClearsIt) {
    TIpodFactory ipod;
    TMusicFixture f(KSongs, {42, 43});
    CCountingEngine& other = *CCountingEngine::iLast;
    f.PlayAll();
    // Drops the calls of PlayAll, so the comparison below holds exactly what the two suspensions
    // caused: one "stop keep".
    f.iPlayer->iCalls.clear();
    f.iServer->SetPausedBySoundOff(1);
    f.iServer->Suspend();
    f.iServer->Suspend();
    EXPECT_EQ(other.iSuspends, 1);
    EXPECT_EQ(f.iPlayer->iCalls, std::vector<std::string>{"stop keep"});
    EXPECT_EQ(f.iServer->IsPausedBySoundOff(), 0);
    EXPECT_EQ(f.iServer->IsSuspended(), 1);
    f.iServer->Resume();
    EXPECT_EQ(other.iResumes, 1);
    EXPECT_EQ(f.iServer->IsSuspended(), 0);
    // Counts again because Resume cleared the state; had it stayed set, this call would be
    // swallowed like the second one above and the count would remain 1.
    f.iServer->Suspend();
    EXPECT_EQ(other.iSuspends, 2);
}

TEST(MusicServer, ObserverAndInterruptionsGoToTheRightEngine) {
    TIpodFactory ipod;
    TMusicFixture f(KSongs, {42, 43, 67});
    CCountingEngine& other = *CCountingEngine::iLast;
    test::TRecordingObserver observer;
    f.iServer->SetObserver(&observer);
    EXPECT_EQ(f.iServer->Mp3Engine()->Observer(), &observer);
    EXPECT_EQ(other.Observer(), &observer);
    f.iServer->SetObserver(nullptr);
    EXPECT_EQ(f.iServer->Mp3Engine()->Observer(), nullptr);
    EXPECT_EQ(other.Observer(), nullptr);
    f.iServer->SetPageSize(6);
    EXPECT_EQ(other.PageSize(), 6);

    f.iServer->HoldSource(1);
    EXPECT_EQ(other.iHolds, 1);
    // Engine 1 is not told of a hold for 3, so its count stays where the first hold left it.
    f.iServer->HoldSource(3);
    EXPECT_EQ(other.iHolds, 1);

    EXPECT_EQ(f.iServer->Interruption(), 0);
    f.iHost.iCallActive = 1;
    EXPECT_EQ(f.iServer->Interruption(), 3);
    // The call is still active here, so both flags are set and the prompt wins: 1 instead of 3.
    f.iHost.iPromptPlaying = 1;
    EXPECT_EQ(f.iServer->Interruption(), 1);
    f.PlayAll();
    f.iServer->PauseSourceForPrompt(0, -1);
    // The state kept after the pause is 3 although Interruption gave 1 for the same flags, so the
    // two values cannot stand in for each other. Nor does this pause count as the user's.
    EXPECT_EQ(f.iServer->InterruptionState(), 3);
    EXPECT_EQ(f.iServer->IsSourcePausedByUser(0), 0);
}

TEST(MusicServer, SharesTheOutputWithTheVoiceByTheAudioSettings) {
    TMusicFixture f(KSongs);
    struct TCase {
        int32_t iWord, iShares;
    };
    // No single bit decides. The words 8 and 32 give 0 on their own, yet 8 + 64 = 72 and 24 + 4 =
    // 28 give 1, although both of these have bit 3 set just as 8 has.
    for (const TCase& c : std::vector<TCase>{{0, 1}, {1 << 2, 1}, {1 << 3, 0}, {1 << 5, 0}, {(1 << 3) | (2 << 5), 1},
                                             {(3 << 3) | (1 << 2), 1}}) {
        // The word changes under a running server, so each answer must follow the setting as it is
        // at the time of the call.
        f.iHost.SetSettingsWord(52, c.iWord);
        EXPECT_EQ(f.iServer->SharesOutputWithVoice(), c.iShares) << c.iWord;
    }
}

} // namespace

}  // namespace server_test
