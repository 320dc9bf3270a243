// The MP3 engine with the real player: libmpg123 decoding into the sound
// sink on the virtual clock, whose capture is measured with sox: each
// song's tone at its frequency, silence while paused and between songs.
#include <cstdio>
#include <regex>

#include "tests/device/sound/SoundTestSupport.h"
#include "tests/music/MusicTestSupport.h"

namespace {

struct TMeasure {
    double iFrequency = -1;
    double iRms = -1;
};

// sox's statistics of aDuration seconds of the capture from aStart, the left channel.
TMeasure Measure(const std::string& aWav, double aStart, double aDuration) {
    const std::string command = "sox '" + aWav + "' -n trim " + std::to_string(aStart) + " " +
                                std::to_string(aDuration) + " remix 1 stat 2>&1";
    TMeasure m;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return m;
    char line[256];
    std::smatch match;
    while (fgets(line, sizeof line, pipe)) {
        const std::string text = line;
        if (std::regex_search(text, match, std::regex(R"(Rough\s+frequency:\s+(\d+))"))) m.iFrequency = std::stod(match[1]);
        if (std::regex_search(text, match, std::regex(R"(RMS\s+amplitude:\s+([0-9.]+))"))) m.iRms = std::stod(match[1]);
    }
    pclose(pipe);
    return m;
}

TEST(Mp3RealPlayer, CaptureHoldsEachSongsToneAndThePauseWhereTheScriptSaysSo) {
    test::ScopedVirtualClock clock(100000);
    test::TTempFolder folder;
    const std::string capture = folder.Os("capture.wav");
    struct TTone {
        const char* iName;
        int iHz;
    };
    std::filesystem::create_directories(folder.Os("mp3/Tones"));
    for (const TTone& tone : {TTone{"01 - Forks - A440.mp3", 440}, TTone{"02 - Forks - B880.mp3", 880}}) {
        const std::string wav = folder.Os("tone.wav");
        ASSERT_TRUE(test::RunTool("sox -n -r 44100 -c 2 -b 16 '" + wav + "' synth 3 sine " + std::to_string(tone.iHz) +
                                  " vol 0.5"));
        ASSERT_TRUE(test::RunTool("lame --quiet -b 128 '" + wav + "' '" + folder.Os(std::string("mp3/Tones/") + tone.iName) + "'"));
    }
    {
        test::TScopedSink sink(capture);
        TFolderHostValues values((folder.Os() + "/").c_str());
        SetHostValues(&values);
        TFolderMusicHost host;
        CMusicServer server(host);
        server.Start();
        TMP3Engine& engine = *server.Mp3Engine();
        ASSERT_NE(engine.Player(), nullptr);
        LoadWholeLibrary(engine);
        ASSERT_EQ(engine.SongCount(), 2);
        server.ListAllSongs();
        server.QueueList();
        server.SelectIndex(0, 0);
        ASSERT_EQ(server.Play(1), 0);
        // The clock moves in 250 ms steps, each after the worker has
        // filled its lead; the player's run comes after each step.
        for (int64_t t = 250; t <= 9500; t += 250) {
            clock->Advance(250);
            // While a song plays the capture keeps up with the clock (the
            // silence of a pause is written when the sound comes back),
            // until the song has played to its end: the wait is for the
            // worker, which a loaded machine may keep from running for
            // seconds (a wait cut short let the clock run ahead of it, and
            // the first song then ran into the silence between the two).
            CMp3Manager& player = *engine.Player();
            if (player.iPlaying && !player.iPaused)
                EXPECT_TRUE(test::WaitFor([&] {
                    const int32_t length = player.Length();
                    return test::CapturedDataBytes(capture) >= uint32_t(176400 * (t - 250) / 1000) ||
                           (length > 0 && player.Position() >= length);
                })) << "the player fell behind the clock at " << t << " ms";
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            engine.OnPlayerTick();
            if (t == 1000 || t == 2000) server.TogglePause(1);
            if (t == 1000) EXPECT_EQ(server.IsPausedByUser(), 1);
        }
        EXPECT_EQ(server.CurrentIndex(), 1);
        EXPECT_TRUE(host.iMessages.empty());
        SetHostValues(nullptr);
    }
    const TMeasure first = Measure(capture, 0.2, 0.6), paused = Measure(capture, 1.3, 0.5),
                   resumed = Measure(capture, 2.3, 1.4), between = Measure(capture, 4.5, 0.9),
                   second = Measure(capture, 6.4, 2.0);
    EXPECT_NEAR(first.iFrequency, 440, 22);
    EXPECT_GT(first.iRms, 0.2);
    EXPECT_LT(paused.iRms, 0.001) << "silent while paused";
    EXPECT_NEAR(resumed.iFrequency, 440, 22);
    EXPECT_LT(between.iRms, 0.001) << "silent between the songs";
    EXPECT_NEAR(second.iFrequency, 880, 44);
    EXPECT_GT(second.iRms, 0.2);
}

} // namespace
