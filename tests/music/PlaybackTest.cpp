// The MP3 engine's playback on the virtual clock with a recording player:
// one table of scenarios, each on a fresh five-song queue, each checking the
// player's calls (and what the script notes between them) in order.
#include <algorithm>
#include <functional>
#include <set>

#include "tests/music/MusicTestSupport.h"

namespace {

using test::TMusicFixture;

// The queue keeps this order, so PlayAll(2) starts Song C. The player records the whole file name,
// while Current() gives just the title: "04 - Band - Song D.mp3" in a call is "Song D" in a note.
const std::vector<std::string> KFiveSongs = {"01 - Band - Song A.mp3", "02 - Band - Song B.mp3",
                                             "03 - Band - Song C.mp3", "04 - Band - Song D.mp3",
                                             "05 - Band - Song E.mp3"};

// The script gets a fresh fixture and an empty log. The log is compared with iExpected as a whole,
// so a call too many, a missing one or a different order fails the scenario.
struct TScenario {
    const char* iName;
    std::function<void(TMusicFixture&, std::vector<std::string>&)> iScript;
    std::vector<std::string> iExpected;  // the player's calls and the script's notes, in order
};

// The player's calls since the last look, moved into aLog.
void Take(TMusicFixture& aF, std::vector<std::string>& aLog) {
    // Copied and then cleared, so that each call enters the log once; without the clear the next
    // look would add the same calls again.
    aLog.insert(aLog.end(), aF.iPlayer->iCalls.begin(), aF.iPlayer->iCalls.end());
    aF.iPlayer->iCalls.clear();
}

// The calls made so far go in first, so a note stands after what happened before it and before
// what follows. aNote is already built by then: a text from Current() or iMessages holds the state
// at the time of the call.
void Note(TMusicFixture& aF, std::vector<std::string>& aLog, const std::string& aNote) {
    Take(aF, aLog);
    aLog.push_back(aNote);
}

// Runs until the player resumes (at most aLimitMs): the milliseconds it took.
int64_t RunUntilResumed(TMusicFixture& aF, int64_t aLimitMs) {
    // The test comes before the step, so a player that is not paused gives 0. Time moves in 10 ms
    // steps with a tick after each, so the result is a multiple of 10, and -1 means the player was
    // still paused at the limit.
    for (int64_t t = 0; t <= aLimitMs; t += 10) {
        if (!aF.iPlayer->iPaused) return t;
        aF.iClock->Advance(10);
        aF.Engine().OnPlayerTick();
    }
    return -1;
}

// In the expected lists, texts beginning with "play", "pause", "resume" and "stop" are the
// player's calls; the others are what the script noted.
const std::vector<TScenario> KScenarios = {
    {"next three times within 750 ms starts only the third song, 750 ms after the last press",
     [](TMusicFixture& f, std::vector<std::string>& log) {
         f.PlayAll();
         f.Run(6000);
         Note(f, log, "now " + f.Current());
         // The presses fall at 0, 300 and 600 ms. Each comes before the 750 ms of the one before
         // have passed, so the selection moves on at once while the player gets no call. Song D is
         // therefore due at 1350 ms, 750 after the third press.
         for (int press = 0; press < 3; ++press) {
             f.iServer->Next(1, 1);
             Note(f, log, "shows " + f.Current());
             f.Run(300);
         }
         f.Run(400);  // 700 ms after the last press
         Note(f, log, "700 ms");
         // This takes the time since the last press from 700 to 800 ms, across the 750 ms limit.
         f.Run(100);
         Take(f, log);
         log.push_back(f.iHost.iMessages.back());
     },
     {"play 01 - Band - Song A.mp3", "now Song A", "shows Song B", "shows Song C", "shows Song D",
      "700 ms", "stop", "play 04 - Band - Song D.mp3", "StrMsgPrefixJukeBox: StrMsgNextTrack [1500]"}},

    {"previous 4 s into a song restarts it, 2 s into it goes to the song before",
     [](TMusicFixture& f, std::vector<std::string>& log) {
         f.PlayAll(2);
         f.Run(4000);
         f.iServer->Previous(0, 1);
         Note(f, log, f.iHost.iMessages.back() + " " + f.Current());
         // The 800 ms let the delayed restart happen, and the 2000 ms after it are the listening
         // time. By the second press Song C has been playing for about 2 s, counted from its
         // restart.
         f.Run(800);
         f.Run(2000);
         f.iServer->Previous(0, 1);
         Note(f, log, f.iHost.iMessages.back() + " " + f.Current());
         f.Run(800);
         Take(f, log);
     },
     {"play 03 - Band - Song C.mp3", "StrMsgPrefixJukeBox: StrMsgBeginTrack [1500] Song C", "stop",
      "play 03 - Band - Song C.mp3", "StrMsgPrefixJukeBox: StrMsgPrevTrack [1500] Song B", "stop",
      "play 02 - Band - Song B.mp3"}},

    {"shuffle plays the five songs once each, then the third most recent again",
     [](TMusicFixture& f, std::vector<std::string>& log) {
         f.iHost.SetSettingsWord(678, 1);
         f.PlayAll();
         // PlayAll starts one song and the four presses start four more, five in all. The 800 ms
         // after each press outlast the 750 ms delay; a shorter run would let the next round begin
         // before the song had started.
         for (int n = 0; n < 4; ++n) {
             f.Run(6000);
             f.iServer->Next(1, 0);
             f.Run(800);
         }
         // The order of a shuffle is not fixed in the expected list, so the calls are dropped and
         // only counts and positions are compared.
         f.iPlayer->iCalls.clear();
         // A copy, because iPlayed goes on growing with the fifth press, and the comparison below
         // needs the five songs as they stood before it.
         const std::vector<std::string> played = f.iPlayer->iPlayed;
         // The set drops duplicates: a song played twice among the five would give "4 different of
         // 5".
         log.push_back(std::to_string(std::set<std::string>(played.begin(), played.end()).size()) + " different of " +
                       std::to_string(played.size()));
         f.Run(6000);
         f.iServer->Next(1, 0);
         f.Run(800);
         f.iPlayer->iCalls.clear();
         // With five songs played, size() - 3 is index 2, the third most recent. Any other song
         // puts its name into the log, so a failure shows what was played instead.
         log.push_back(f.iPlayer->iPlayed.back() == played[played.size() - 3] ? "fifth next: history index 2"
                                                                              : "fifth next: " + f.iPlayer->iPlayed.back());
     },
     {"5 different of 5", "fifth next: history index 2"}},

    {"repeat plays the same song again at once and announces it without a colon",
     [](TMusicFixture& f, std::vector<std::string>& log) {
         f.iHost.SetSettingsWord(681, 1);
         f.PlayAll(1);
         f.Run(6000);
         Take(f, log);
         // No time runs between the press and the note, so the stop and the new play must come
         // within Next itself, without the 750 ms delay of an ordinary change of song.
         f.iServer->Next(1, 1);
         Note(f, log, f.iHost.iMessages.back());
     },
     {"play 02 - Band - Song B.mp3", "stop", "play 02 - Band - Song B.mp3",
      "StrMsgPrefixJukeBox StrRepeatTrackEnabled [1500]"}},

    {"a voice prompt pauses the song; it resumes about 250 ms after the prompt ends",
     [](TMusicFixture& f, std::vector<std::string>& log) {
         f.PlayAll();
         f.Run(1000);
         f.iHost.iPromptPlaying = 1;
         // The host's flag is already set when the pause is asked for, and it stays set for 3 s.
         // An early resume would be logged ahead of "prompt ends" and fail the comparison.
         f.iServer->PauseSourceForPrompt(0, -1);
         f.Run(3000);
         Note(f, log, "prompt ends");
         f.iHost.iPromptPlaying = 0;
         const int64_t after = RunUntilResumed(f, 2000);
         Take(f, log);
         // The range leaves room for the 10 ms steps of the measurement. Outside it the measured
         // time goes into the log, or -1 when the song did not resume within 2000 ms.
         log.push_back(after >= 250 && after <= 300 ? "resumed 250 to 300 ms after" : "resumed after " + std::to_string(after));
     },
     {"play 01 - Band - Song A.mp3", "pause", "prompt ends", "resume", "resumed 250 to 300 ms after"}},

    {"no resume while a call is active; 250 ms after it ends",
     [](TMusicFixture& f, std::vector<std::string>& log) {
         f.iHost.iFeatures.push_back(67);
         f.PlayAll();
         f.Run(1000);
         f.iHost.iCallActive = 1;
         // A call goes through the same entry as a prompt; only the host's flag differs, and
         // clearing that flag starts the 250 ms wait.
         f.iServer->PauseSourceForPrompt(0, -1);
         f.Run(3000);
         Note(f, log, "call ends");
         f.iHost.iCallActive = 0;
         const int64_t after = RunUntilResumed(f, 2000);
         Take(f, log);
         log.push_back(after >= 250 && after <= 300 ? "resumed 250 to 300 ms after" : "resumed after " + std::to_string(after));
     },
     {"play 01 - Band - Song A.mp3", "pause", "call ends", "resume", "resumed 250 to 300 ms after"}},

    {"a prompt does not touch a song the user paused, nor resume it",
     [](TMusicFixture& f, std::vector<std::string>& log) {
         f.PlayAll();
         f.Run(1000);
         // The user's pause comes before the prompt, so the single "pause" expected is the user's.
         // A second one, or a "resume" in the 3 s after the prompt, would mean that the prompt had
         // taken over the pause.
         f.iServer->TogglePause(1);
         f.iHost.iPromptPlaying = 1;
         f.iServer->PauseSourceForPrompt(0, -1);
         f.Run(1000);
         f.iHost.iPromptPlaying = 0;
         f.Run(3000);
         Note(f, log, f.iServer->IsPausedByUser() ? "still paused by the user" : "not paused");
     },
     {"play 01 - Band - Song A.mp3", "pause", "still paused by the user"}},

    {"the user's pause twice within 750 ms acts once",
     [](TMusicFixture& f, std::vector<std::string>& log) {
         f.PlayAll();
         f.Run(1000);
         f.iServer->TogglePause(1);
         f.Run(500);
         f.iServer->TogglePause(1);
         Note(f, log, "500 ms later");
         f.Run(300);
         // This press comes 800 ms after the first but only 300 ms after the ignored second one.
         // It acts, so the 750 ms count from the press that took effect; an ignored press does not
         // extend them.
         f.iServer->TogglePause(1);
         Take(f, log);
     },
     {"play 01 - Band - Song A.mp3", "pause", "500 ms later", "resume"}},

    {"next while paused by the user only moves the selection; the pause key starts that song",
     [](TMusicFixture& f, std::vector<std::string>& log) {
         f.PlayAll();
         f.Run(1000);
         f.iServer->TogglePause(1);
         f.iServer->Next(1, 0);
         // Well beyond the 750 ms delay, to show that no start is pending: the stop and the play
         // of Song B come only with the pause key.
         f.Run(2000);
         Note(f, log, "shows " + f.Current());
         f.iServer->TogglePause(1);
         Take(f, log);
     },
     {"play 01 - Band - Song A.mp3", "pause", "shows Song B", "stop", "play 02 - Band - Song B.mp3"}},

    {"the first 5 s of a song never count as its end; then the next song follows",
     [](TMusicFixture& f, std::vector<std::string>& log) {
         f.PlayAll();
         f.iPlayer->iProgress = 100;
         // The player reports 100 from the start, yet at 4900 ms the server still gives 0 and
         // stays on Song A. The next 200 ms lead past 5000, where the same 100 counts as the end.
         f.Run(4900);
         Note(f, log, "progress " + std::to_string(f.iServer->Progress()));
         f.Run(200);
         Note(f, log, "ended, now " + f.Current());
         // The selection has moved by the time of the note, but the stop and the play follow only
         // after the usual delay.
         f.Run(800);
         Take(f, log);
     },
     {"play 01 - Band - Song A.mp3", "progress 0", "ended, now Song B", "stop", "play 02 - Band - Song B.mp3"}},

    {"a song the player cannot play is reported and skipped",
     [](TMusicFixture& f, std::vector<std::string>& log) {
         f.PlayAll();
         f.Run(1000);
         // The script itself makes this call, which is the first "stop" in the expected list; the
         // second belongs to the start of Song B.
         f.iPlayer->Stop(0);
         f.iPlayer->iError = KErrPlayerUnplayable;
         f.Engine().OnPlayerStopped();
         Note(f, log, "error " + std::to_string(f.iObserver.iErrors.back()) + ", now " + f.Current());
         f.Run(800);
         Take(f, log);
     },
     {"play 01 - Band - Song A.mp3", "stop", "error -21, now Song B", "stop", "play 02 - Band - Song B.mp3"}},

    {"a file that does not start is reported and the player stopped",
     [](TMusicFixture& f, std::vector<std::string>& log) {
         // Set before PlayAll, so the very first start fails. The attempt is still recorded as a
         // play.
         f.iPlayer->iFailPlay = 1;
         f.PlayAll();
         Note(f, log, "error " + std::to_string(f.iObserver.iErrors.back()));
     },
     {"play 01 - Band - Song A.mp3", "stop keep", "error -18"}},

    {"a suspended unit stops the song and plays it on from where it was",
     [](TMusicFixture& f, std::vector<std::string>& log) {
         f.PlayAll(3);
         f.Run(6000);
         f.iPlayer->iPosition = 61234;
         f.iServer->Suspend();
         // A suspended song counts as both paused and active; being active is not the same as
         // sounding.
         Note(f, log, std::string("paused ") + (f.iServer->IsPaused() ? "1" : "0") + " active " +
                          (f.iServer->IsActive() ? "1" : "0"));
         f.iServer->Resume();
         f.iServer->TogglePause(1);
         Take(f, log);
     },
     {"play 04 - Band - Song D.mp3", "stop keep", "paused 1 active 1", "play 04 - Band - Song D.mp3 from 61234"}},
};

TEST(Mp3Playback, ScenariosOnTheVirtualClock) {
    for (const TScenario& scenario : KScenarios) {
        // Built anew for each scenario, so that settings, flags and clock time left by one script
        // cannot reach the next.
        TMusicFixture fixture(KFiveSongs);
        ASSERT_NE(fixture.iPlayer, nullptr);
        ASSERT_EQ(fixture.Engine().SongCount(), 5);
        std::vector<std::string> log;
        scenario.iScript(fixture, log);
        // Collects what the script left untaken, so a late call it did not expect shows up as
        // well. EXPECT_EQ then lets the remaining scenarios run after a mismatch, while the
        // ASSERTs above end the whole test.
        Take(fixture, log);
        EXPECT_EQ(log, scenario.iExpected) << scenario.iName;
    }
}

} // namespace
