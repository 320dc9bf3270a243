// The iPod engine against the stand-in player over a pseudo-terminal, on
// the virtual clock: the connection's attempts, the order of the library's
// load, the pages of a list, the guard time of skips.
#include <algorithm>
#include <sstream>

#include "foundation/active/Errors.h"
#include "music/MusicServer.h"
#include "music/ipod/IPODEngine.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/music/IpodTestSupport.h"
#include "tests/support/Harness.h"
#include "tools/musiclib/FolderMusicHost.h"

namespace {

class CListLog : public MMusicEngineObserver {
public:
    void OnListProgress(int32_t aPosition, int32_t aLast) override { iPositions.push_back(aPosition); }
    void OnListCount(int32_t aCount) override { iCount = aCount; }
    std::vector<int32_t> iPositions;
    int32_t iCount = -1;
};

// Reads the load progress after every event, as a menu reading it every
// frame would see it when each reply came in a frame of its own.
class CSampledEngine : public CIPODEngine {
public:
    using CIPODEngine::CIPODEngine;
    void OnEvent(const TIPODEvent& aEvent) override {
        CIPODEngine::OnEvent(aEvent);
        if (iProgress.empty() || iProgress.back() != 100) {
            const int32_t now = LoadStep();
            if (now > 0 && (iProgress.empty() || iProgress.back() != now)) iProgress.push_back(now);
        }
    }
    std::vector<int32_t> iProgress;
};

// The environment of the screens as the engine meets it: a stack of shown
// screens that Back pops, the splash picture of the pack, the prompt player
// and the route's next instruction.
class TScreensHost : public TFolderMusicHost {
public:
    using TFolderMusicHost::TFolderMusicHost;
    void PassCommandToCurrentScreen(int32_t aCode) override {
        iCommands.push_back(iScreen);
        if (aCode == 27 && !iStack.empty()) {
            iScreen = iStack.back();
            iStack.pop_back();
        }
    }
    const uint8_t* PackSpritePixels(int32_t aItem, int32_t& aWidth, int32_t& aHeight) override {
        iAskedPicture = aItem;
        if (iPicture.empty()) return nullptr;
        aWidth = iPictureWidth;
        aHeight = int32_t(iPicture.size()) / iPictureWidth;
        return iPicture.data();
    }
    int32_t IsPromptPlayerBusy() override { return iPromptBusy; }
    int32_t IsFollowingRoute() override { return iRoute; }
    int32_t SecondsToNextManoeuvre() override { return iSeconds; }

    std::vector<int32_t> iStack;     // beneath the shown screen
    std::vector<int32_t> iCommands;  // the screen each command went to
    std::vector<uint8_t> iPicture;
    int32_t iPictureWidth = 1;
    int32_t iAskedPicture = -1;
    int32_t iPromptBusy = 0;
    int32_t iRoute = 0;
    int32_t iSeconds = 1000;
};

struct TEngineFixture {
    explicit TEngineFixture(std::vector<std::string> aPeerOptions = {})
        : iPeer(iScratch.Os("ipodpeer.log"), aPeerOptions), iHost(NAV_SOURCE_DIR "/device/language/data/english.txt") {
        iHost.iFeatures = {42, 43};
        iEngine.SetObserver(&iLog);
        EXPECT_EQ(iEngine.Start(), KErrNone);
        iEngine.Connect(1, 1, iPeer.Device().c_str());
    }
    // One scheduler pass of the manager every 10 ms of virtual time, with
    // a moment of real time for the player to answer.
    template <class F> bool RunUntil(F aDone, int64_t aVirtualMs) {
        const int64_t end = iClock->NowMs() + aVirtualMs;
        while (!aDone() && iClock->NowMs() < end) {
            iEngine.Manager()->RunL();
            iClock->Advance(10);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return aDone();
    }
    // Song aIndex of all songs started: 1 once the iPod plays it and its
    // title is known.
    bool PlaySong(int32_t aIndex) {
        iEngine.SetPageSize(5);
        iEngine.ListAllSongs();
        iEngine.QueueList();
        iEngine.SelectIndex(aIndex, 0);
        iEngine.Play(1);
        return RunUntil([&] { return iEngine.IsActive() && iEngine.CurrentIndex() == aIndex && iEngine.QueueItem(aIndex) &&
                                     iEngine.QueueItem(aIndex)->iTitle[0]; }, 10000);
    }
    bool Loaded() {
        return RunUntil([&] { return !iEngine.iProgress.empty() && iEngine.iProgress.back() == 100; }, 60000);
    }

    test::ScopedVirtualClock iClock{100000};
    test::TTempFolder iScratch;
    test::TIpodPeer iPeer;
    TScreensHost iHost;
    CSampledEngine iEngine{iHost};
    CListLog iLog;
};

TEST(IpodEngine, APlayerThatNeverAnswersFailsAfterSixteenAttempts) {
    TEngineFixture f({"--silent"});
    const int64_t start = f.iClock->NowMs();
    auto failed = [&] {
        return std::find(f.iHost.iMessages.begin(), f.iHost.iMessages.end(), "The iPod could not be connected [1500]") !=
               f.iHost.iMessages.end();
    };
    ASSERT_TRUE(f.RunUntil(failed, 60000));
    const int64_t took = f.iClock->NowMs() - start;
    // 16 waits of 2 s for the name (and the 30 ms syncs before each start).
    EXPECT_GE(took, 16 * 2000);
    EXPECT_LT(took, 17 * 2000 + 1000);
    EXPECT_EQ(f.iEngine.IsConnected(), 0);
    EXPECT_EQ(f.iEngine.IsConnecting(), 1);  // a fresh connection begins
    // Each attempt began with the sync and the switch to the extended interface.
    const std::vector<std::string> got = f.iPeer.Received();
    EXPECT_GE(std::count(got.begin(), got.end(), "ff 55 03 00 01 04 f8"), 16);
}

TEST(IpodEngine, TheLibraryLoadsInOrderAndListsComeAPageAtATime) {
    TEngineFixture f;
    ASSERT_TRUE(f.Loaded());
    EXPECT_EQ(f.iEngine.iProgress, (std::vector<int32_t>{10, 20, 40, 60, 80, 85, 100}));
    EXPECT_EQ(f.iEngine.LoadStep(), 101);
    EXPECT_EQ(f.iEngine.SongCount(), 300);
    EXPECT_EQ(f.iEngine.ArtistCount(), 20);
    EXPECT_EQ(f.iEngine.GenreCount(), 10);
    EXPECT_EQ(f.iEngine.PlaylistCount(), 5);
    EXPECT_EQ(f.iEngine.AudioBookCount(), 3);
    EXPECT_STREQ(f.iEngine.SourceName(), "Stand-in Player");
    EXPECT_NE(std::find(f.iHost.iMessages.begin(), f.iHost.iMessages.end(), "Stand-in Player connected [1500]"),
              f.iHost.iMessages.end());

    // A page of 5 rows at position 20 fetches 16 to 29.
    f.iEngine.SetPageSize(5);
    f.iEngine.ListAllSongs();
    EXPECT_EQ(f.iEngine.ListCount(), 300);
    EXPECT_EQ(f.iEngine.ListItem(20, 1), nullptr);
    EXPECT_EQ(f.iEngine.IsBusy(), 1);
    ASSERT_TRUE(f.RunUntil([&] { return !f.iEngine.IsBusy(); }, 10000));
    std::vector<int32_t> expected;
    for (int32_t i = 16; i <= 29; ++i) expected.push_back(i);
    EXPECT_EQ(f.iLog.iPositions, expected);
    ASSERT_NE(f.iEngine.ListItem(20, 1), nullptr);
    EXPECT_STREQ(f.iEngine.ListItem(20, 1)->iTitle, "Under Night 021");
    // At position 2 of a fresh list: 2 to 11.
    f.iLog.iPositions.clear();
    f.iEngine.ListAllSongs();
    f.iEngine.ListItem(2, 1);
    ASSERT_TRUE(f.RunUntil([&] { return !f.iEngine.IsBusy(); }, 10000));
    expected.clear();
    for (int32_t i = 2; i <= 11; ++i) expected.push_back(i);
    EXPECT_EQ(f.iLog.iPositions, expected);
    EXPECT_STREQ(f.iEngine.ListItem(2, 1)->iTitle, "Ocean Harbour 003");

    // Artists below a genre: the count comes back for the new list.
    f.iEngine.ListGenres();
    f.iEngine.ListItem(0, 1);
    ASSERT_TRUE(f.RunUntil([&] { return !f.iEngine.IsBusy(); }, 10000));
    TMusicItem* genre = f.iEngine.ListItem(0, 1);
    ASSERT_NE(genre, nullptr);
    EXPECT_STREQ(genre->iGenre, "Blues");
    f.iEngine.ListGenreArtists(genre->iGenre);
    ASSERT_TRUE(f.RunUntil([&] { return f.iEngine.ListCount() > 0 && !f.iEngine.IsBusy(); }, 10000));
    EXPECT_EQ(f.iEngine.ListCount(), 2);  // every tenth song is a blues song: two of the twenty artists
}

TEST(IpodEngine, TwoQuickNextsSkipOnce) {
    TEngineFixture f;
    ASSERT_TRUE(f.Loaded());
    ASSERT_TRUE(f.PlaySong(4));
    EXPECT_EQ(f.iEngine.IsActive(), 1);
    EXPECT_STREQ(f.iEngine.QueueItem(4)->iTitle, "Echo Night 005");
    f.iEngine.Next(1, 0);
    f.iClock->Advance(300);
    f.iEngine.Next(1, 0);
    ASSERT_TRUE(f.RunUntil([&] { return f.iEngine.CurrentIndex() == 5; }, 10000));
    f.RunUntil([] { return false; }, 2000);
    const std::vector<std::string> got = f.iPeer.Received();
    EXPECT_EQ(std::count(got.begin(), got.end(), "ff 55 03 02 00 08 f3"), 1);
    EXPECT_EQ(f.iEngine.CurrentIndex(), 5);
    // After the guard time a Next skips again.
    f.iEngine.Next(1, 0);
    ASSERT_TRUE(f.RunUntil([&] { return f.iEngine.CurrentIndex() == 6; }, 10000));
    // Pause and fast forward reach the player.
    f.iEngine.TogglePause(1);
    ASSERT_TRUE(f.RunUntil([&] { return f.iEngine.IsPaused() == 1; }, 10000));
    EXPECT_EQ(f.iEngine.IsPausedByUser(), 1);
    f.iEngine.FastForward();
    f.iEngine.StopFastForBackward();
    f.RunUntil([] { return false; }, 1000);
    const std::string log = f.iPeer.Log();
    EXPECT_NE(log.find("-- control 05"), std::string::npos);
    EXPECT_NE(log.find("-- control 07"), std::string::npos);
}

// A song that plays: the iPod tells where it is while notifications are on,
// and the engine's position, length and share of the song follow what it
// told, moving on with the song. Song 5 of the stand-in's library is
// 150000 + 4 x 7919 ms long.
TEST(IpodEngine, APlayingSongsPositionFollowsTheIpodsNotifications) {
    TEngineFixture f;
    ASSERT_TRUE(f.Loaded());
    ASSERT_TRUE(f.PlaySong(4));
    constexpr int32_t KLength = 150000 + 4 * 7919;
    ASSERT_TRUE(f.RunUntil([&] { return f.iEngine.TrackPositionMs() >= 2000 && f.iEngine.TrackLengthMs() > 0; }, 900000))
        << "position " << f.iEngine.TrackPositionMs() << " of " << f.iEngine.TrackLengthMs();
    const int32_t position = f.iEngine.TrackPositionMs();
    EXPECT_EQ(f.iEngine.TrackLengthMs(), KLength);
    EXPECT_EQ(f.iEngine.Progress(), int32_t(int64_t(position) * 100 / KLength));
    EXPECT_GE(f.iEngine.Progress(), 1);
    // The position is one the iPod notified (type 4, milliseconds, big-endian).
    std::vector<int32_t> told;
    std::istringstream log(f.iPeer.Log());
    for (std::string line; std::getline(log, line);) {
        if (line.rfind(">> ff 55 08 04 00 27 04 ", 0) != 0) continue;
        std::istringstream bytes(line.substr(24));
        uint32_t value = 0;
        for (int i = 0, b = 0; i < 4 && (bytes >> std::hex >> b); ++i) value = value << 8 | uint32_t(b);
        told.push_back(int32_t(value));
    }
    EXPECT_NE(std::find(told.begin(), told.end(), position), told.end()) << told.size() << " positions told";
    // It moves on as the song plays, and the share with it.
    ASSERT_TRUE(f.RunUntil([&] { return f.iEngine.TrackPositionMs() >= position + 2000; }, 900000))
        << "position " << f.iEngine.TrackPositionMs() << " after " << position;
    EXPECT_EQ(f.iEngine.Progress(), int32_t(int64_t(f.iEngine.TrackPositionMs()) * 100 / KLength));
    EXPECT_GT(f.iEngine.Progress(), int32_t(int64_t(position) * 100 / KLength));
}

// The splash picture in four greys on the iPod's display, row by row,
// before the library is read: the stand-in reports 300 x 64, so the wide
// picture is asked for and sent 150 x 55 in rows of 40 bytes.
TEST(IpodEngine, TheSplashPictureGoesToTheDisplayBeforeTheLibraryLoads) {
    TEngineFixture f;
    const int32_t width = 150, height = 55;
    f.iHost.iPictureWidth = width;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) f.iHost.iPicture.push_back(uint8_t(x * 255 / (width - 1)));
    ASSERT_TRUE(f.Loaded());
    EXPECT_EQ(f.iHost.iAskedPicture, 0xD6);
    const std::vector<std::string> got = f.iPeer.Received();
    const auto begin = std::find(got.begin(), got.end(), test::Hex(test::Extended(0x32, {0x00, 0x00, 0x01, 0x00, 0x96,
                                                                                     0x00, 0x37, 0, 0, 0, 0x28})));
    ASSERT_NE(begin, got.end());
    // Every row: 160 pixels of 2 bits, the first in the top bits; the ten
    // right of the picture are the lightest grey.
    std::vector<uint8_t> row = {0x00, 0x00};
    for (int32_t b = 0; b < 40; ++b) {
        uint8_t packed = 0;
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t x = b * 4 + i;
            const int32_t v = x < width ? x * 255 / (width - 1) : 255;
            packed = uint8_t(packed << 2 | (v < 60 ? 0 : v < 120 ? 1 : v < 180 ? 2 : 3));
        }
        row.push_back(packed);
    }
    auto at = begin;
    for (int32_t r = 1; r <= height; ++r) {
        row[1] = uint8_t(r);
        at = std::find(at, got.end(), test::Hex(test::Extended(0x32, row)));
        ASSERT_NE(at, got.end()) << "row " << r;
    }
    // The library's reading starts with a fresh selection after the last row.
    EXPECT_NE(std::find(at, got.end(), test::Hex(test::Extended(0x16))), got.end());
    EXPECT_EQ(std::find(got.begin(), at, test::Hex(test::Extended(0x16))), at);
}

// The iPod pulled out (the stand-in ends: its side of the link hangs up)
// while a list of its songs shows over the music menu: the engine says so,
// the source goes back to the music files, and each music screen gets Back
// until the driving view is current.
TEST(IpodEngine, AnIpodThatGoesAwayBacksOutOfTheMusicScreens) {
    TEngineFixture f;
    CMusicServer server(f.iHost);
    server.SetSource(CMusicServer::KSourceIpod);
    f.iEngine.SetServer(&server);
    f.iHost.iWords[683] = 1;
    ASSERT_TRUE(f.Loaded());
    f.iHost.iStack = {0, 147};
    f.iHost.iScreen = 148;
    f.iPeer.Command("quit");
    ASSERT_TRUE(f.RunUntil([&] { return f.iHost.iScreen == 0; }, 5000));
    EXPECT_EQ(f.iHost.iCommands, (std::vector<int32_t>{148, 147}));
    EXPECT_EQ(f.iEngine.IsConnected(), 0);
    EXPECT_EQ(f.iEngine.IsBackingOut(), 0);
    EXPECT_EQ(server.Source(), CMusicServer::KSourceMp3);
    EXPECT_NE(std::find(f.iHost.iMessages.begin(), f.iHost.iMessages.end(), "iPod disconnected [1500]"),
              f.iHost.iMessages.end());
    // Gone, it stays gone: no second message, no screen closed.
    f.RunUntil([] { return false; }, 1000);
    EXPECT_EQ(std::count(f.iHost.iMessages.begin(), f.iHost.iMessages.end(), "iPod disconnected [1500]"), 1);
    EXPECT_EQ(f.iHost.iCommands.size(), 2u);
}

// An audio book's chapters are polled while Now playing shows. A poll whose
// answers were lost (here a late record out of step, which makes the link
// drop every queued answer) is made again once its request has left the
// queue, so the chapters come.
TEST(IpodEngine, AChapterPollWhoseAnswersWereLostIsMadeAgain) {
    TEngineFixture f;
    ASSERT_TRUE(f.Loaded());
    f.iHost.iScreen = 149;
    auto received = [&](uint8_t aCommand) {
        const std::string request = test::Hex(test::Extended(aCommand));
        const std::vector<std::string> got = f.iPeer.Received();
        return int32_t(std::count(got.begin(), got.end(), request));
    };
    f.iPeer.Command("outofstep 04001c");
    ASSERT_TRUE(f.RunUntil([&] { return f.iPeer.Log().find("-- done outofstep") != std::string::npos; }, 5000));
    f.iEngine.SetPageSize(5);
    f.iEngine.ListAudioBooks();
    f.iEngine.QueueList();
    f.iEngine.SelectIndex(0, 0);
    f.iEngine.Play(1);
    ASSERT_TRUE(f.RunUntil([&] { return f.iEngine.IsAudioBookPlaying() && f.iEngine.QueueItem(0) &&
                                        std::string(f.iEngine.QueueItem(0)->iTitle) == "Book of Tides"; }, 10000));
    int32_t count = 0;
    const int32_t* marks = nullptr;
    ASSERT_TRUE(f.RunUntil([&] { return f.iEngine.ChapterMarks(&count, &marks, nullptr) == 1; }, 60000))
        << "the chapters never came: play status asked " << received(0x1C) << " times, chapters " << received(0x02);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::vector<int32_t>(marks, marks + count), (std::vector<int32_t>{600000, 540000, 720000}));
    EXPECT_EQ(f.iEngine.QueueItem(0)->iChapterCount, 3);
    EXPECT_EQ(f.iEngine.IsConnected(), 1);
    // The first poll's request and its second try, then the poll made again.
    EXPECT_GE(received(0x1C), 3);
    // Answered again, the poll goes on at its own pace.
    const int32_t polls = received(0x02);
    ASSERT_TRUE(f.RunUntil([&] { return received(0x02) > polls; }, 5000));
}

// Music paused for a prompt resumes once the prompt player is done, not
// while the next instruction is about to be spoken.
TEST(IpodEngine, AResumeAfterAPromptWaitsForThePromptAndTheInstruction) {
    TEngineFixture f;
    ASSERT_TRUE(f.Loaded());
    ASSERT_TRUE(f.PlaySong(2));
    const std::string toggle = test::Hex(test::Extended(0x29, {0x01}));
    auto toggles = [&] {
        const std::vector<std::string> got = f.iPeer.Received();
        return std::count(got.begin(), got.end(), toggle);
    };
    f.iHost.iPromptBusy = 1;
    f.iEngine.PauseForPrompt(0);
    ASSERT_TRUE(f.RunUntil([&] { return f.iEngine.IsPaused() == 1; }, 5000));
    EXPECT_EQ(f.iEngine.IsPausedByUser(), 0);
    f.RunUntil([] { return false; }, 2000);
    EXPECT_EQ(f.iEngine.IsPaused(), 1) << "resumed while the prompt player was busy";
    f.iHost.iPromptBusy = 0;
    f.iHost.iRoute = 1;
    f.iHost.iSeconds = 1;
    f.RunUntil([] { return false; }, 2000);
    EXPECT_EQ(f.iEngine.IsPaused(), 1) << "resumed just before an instruction";
    EXPECT_EQ(toggles(), 1);
    f.iHost.iSeconds = 12;
    ASSERT_TRUE(f.RunUntil([&] { return f.iEngine.IsPaused() == 0; }, 5000));
    f.RunUntil([] { return false; }, 500);
    EXPECT_EQ(toggles(), 2);
    EXPECT_EQ(f.iEngine.IsActive(), 1);
}

}  // namespace
