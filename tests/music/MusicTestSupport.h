// The music tests' fixtures: a library folder written in the test, a
// recording stand-in for the platform's MP3 player, and a music server on
// them with the virtual clock.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "device/HostValues.h"
#include "device/sound/Mp3Manager.h"
#include "music/MusicServer.h"
#include "music/mp3/MP3Engine.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/support/Harness.h"
#include "tools/musiclib/FolderMusicHost.h"
#include "tools/musiclib/LibraryDump.h"

namespace test {

// Writes aBytes to aRelative below aFolder, making the folders.
inline void PutFile(const TTempFolder& aFolder, const std::string& aRelative, const std::string& aBytes) {
    const std::filesystem::path path = aFolder.Os(aRelative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << aBytes;
}

// A tagless song file: its name gives track, artist and title; 2 KB of
// "audio" so that the tag reader looks at it.
inline void PutSong(const TTempFolder& aFolder, const std::string& aRelative) {
    PutFile(aFolder, aRelative, std::string(2048, '\0'));
}

// The server's MP3 library read to its end (what the library's own passes
// do over several frames, at once).
inline void LoadLibrary(CMusicServer& aMusic) {
    while (aMusic.Mp3Engine()->LoadStep() <= TMP3Engine::KLoadDone) {
    }
}

// Every song queued, the one at aFirst selected and started.
inline void PlayAll(CMusicServer& aMusic, int32_t aFirst = 0) {
    aMusic.ListAllSongs();
    aMusic.QueueList();
    aMusic.SelectIndex(aFirst, 0);
    aMusic.Play(1);
}

// Stands in for the platform's player: records every call, plays nothing.
class CRecordingPlayer : public CMp3Manager {
public:
    static CRecordingPlayer* iLast;  // the one the last engine made
    static CMp3Manager* New() { return iLast = new CRecordingPlayer; }

    int32_t Play(const Tdes& aPath, int32_t aStart, const char*, int32_t aResumeMs) override {
        Tbuf<512> path(aPath);
        std::string name = path.PtrZ();
        const size_t slash = name.find_last_of("\\/");
        if (slash != std::string::npos) name = name.substr(slash + 1);
        std::string entry = "play " + name;
        if (!aStart) entry += " paused";
        if (aResumeMs) entry += " from " + std::to_string(aResumeMs);
        iCalls.push_back(entry);
        if (iFailPlay) return 1;
        iPlaying = 1;
        if (aStart) iPaused = 0;
        iPlayed.push_back(name);
        return 0;
    }
    int32_t Stop(int32_t aKeepPosition) override {
        iCalls.push_back(aKeepPosition ? "stop keep" : "stop");
        if (aKeepPosition && iPlaying) iResume = iPosition;
        iPlaying = 0;
        iPaused = 0;
        return 0;
    }
    int32_t TogglePause() override {
        if (!iPlaying) return -1;
        iPaused = !iPaused;
        iCalls.push_back(iPaused ? "pause" : "resume");
        return 0;
    }
    int32_t ProgressPercent() override { return iPlaying ? iProgress : 0; }
    int32_t ResumePosition() override { return iResume; }
    int32_t BlocksSourceSelection() override { return iBlocksSelection; }

    std::vector<std::string> iCalls;
    std::vector<std::string> iPlayed;  // file names, in order
    int32_t iProgress = 0;
    int32_t iPosition = 0;  // what Stop(1) keeps
    int32_t iResume = 0;
    int32_t iFailPlay = 0;
    int32_t iBlocksSelection = 0;
};
inline CRecordingPlayer* CRecordingPlayer::iLast = nullptr;

// Records what an engine reports.
class TRecordingObserver : public MMusicEngineObserver {
public:
    void OnError(int32_t aCode) override { iErrors.push_back(aCode); }
    std::vector<int32_t> iErrors;
};

// A music server with the MP3 engine over a library of the test's own, its
// player a recording one, the library loaded.
class TMusicFixture {
public:
    explicit TMusicFixture(const std::vector<std::string>& aSongs, std::vector<int32_t> aFeatures = {42})
        : iValues((iFolder.Os() + "/").c_str()) {
        for (const std::string& song : aSongs) PutSong(iFolder, "mp3/" + song);
        SetHostValues(&iValues);
        SetMp3ManagerFactory(&CRecordingPlayer::New);
        iHost.iFeatures = std::move(aFeatures);
        iServer = std::make_unique<CMusicServer>(iHost);
        iServer->Start();
        iServer->SetObserver(&iObserver);
        if (TMP3Engine* engine = iServer->Mp3Engine()) {
            iPlayer = CRecordingPlayer::iLast;
            LoadWholeLibrary(*engine);
        }
    }
    ~TMusicFixture() {
        iServer.reset();
        SetMp3ManagerFactory(nullptr);
        SetHostValues(nullptr);
        CRecordingPlayer::iLast = nullptr;
    }
    TMP3Engine& Engine() { return *iServer->Mp3Engine(); }
    // Every song queued, the first selected and started.
    void PlayAll(int32_t aFirst = 0) { test::PlayAll(*iServer, aFirst); }
    // aMs of running in 50 ms passes of the player.
    void Run(int64_t aMs) {
        for (int64_t t = 0; t < aMs; t += 50) {
            iClock->Advance(50);
            Engine().OnPlayerTick();
        }
    }
    std::string Current() {
        const int32_t at = iServer->CurrentIndex();
        return at >= 0 ? MusicTextUtf8(iServer->QueueItem(at)->iTitle) : "(none)";
    }

    ScopedVirtualClock iClock{100000};
    TTempFolder iFolder;
    TFolderHostValues iValues;
    TFolderMusicHost iHost;
    TRecordingObserver iObserver;
    std::unique_ptr<CMusicServer> iServer;
    CRecordingPlayer* iPlayer = nullptr;
};

} // namespace test
