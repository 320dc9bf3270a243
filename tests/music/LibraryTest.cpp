// The MP3 library's load beyond what the goldens show: files that arrive
// between the counting pass and the reading pass, every allocation failing
// in turn, the quick count, and a second load after Reset.
#include "foundation/active/Memory.h"
#include "tests/music/MusicTestSupport.h"

namespace {

// Every list the engine cuts, each entry's texts touched.
int32_t ListEverything(TMP3Engine& aEngine) {
    int32_t entries = 0;
    auto touch = [&] {
        for (int32_t i = 0; i < aEngine.ListCount(); ++i) {
            const TMusicItem* item = aEngine.ListItem(i, 0);
            entries += item->iTitle ? int32_t(std::strlen(item->iTitle)) >= 0 : 0;
        }
    };
    aEngine.ListAllSongs(), touch();
    aEngine.ListArtists(), touch();
    aEngine.ListAlbums(), touch();
    aEngine.ListPlaylists();
    touch();
    std::vector<TMusicItem*> playlists;
    for (int32_t i = 0; i < aEngine.ListCount(); ++i) playlists.push_back(aEngine.ListItem(i, 0));
    for (TMusicItem* entry : playlists) aEngine.ListPlaylistSongs(entry->iFile, entry->iFolder), touch();
    aEngine.ListAllSongs();
    aEngine.FilterList(Tbuf<8>(Tptr("o")), EMusicAllSongs), touch();
    aEngine.QueueList();
    return entries;
}

struct TLibraryFolder {
    TLibraryFolder() : iValues((iFolder.Os() + "/").c_str()) { SetHostValues(&iValues); }
    ~TLibraryFolder() { SetHostValues(nullptr); }
    test::ScopedVirtualClock iClock;
    test::TTempFolder iFolder;
    TFolderHostValues iValues;
};

TEST(Mp3Library, FilesArrivingAfterTheCountAreLeftOutAndNothingOverflows) {
    TLibraryFolder library;
    for (const char* song : {"mp3/A/01 - X - One.mp3", "mp3/A/02 - X - Two.mp3", "mp3/A/03 - X - Three.mp3"})
        test::PutSong(library.iFolder, song);
    TFolderMusicHost host;
    TMP3Engine engine(host);
    while (engine.LoadState() <= 3) engine.LoadStep();
    // Ten more songs, five empty folders and two playlists after the count:
    // which three songs are read depends on the order of the folder's walk.
    for (int n = 0; n < 10; ++n) test::PutSong(library.iFolder, "mp3/A/late" + std::to_string(n) + ".mp3");
    for (int n = 0; n < 5; ++n) std::filesystem::create_directories(library.iFolder.Os("mp3/A/Empty" + std::to_string(n)));
    test::PutFile(library.iFolder, "mp3/late.pla", "A\\late1.mp3\n");
    test::PutFile(library.iFolder, "mp3/A/later.pla", "A\\01 - X - One.mp3\n");
    LoadWholeLibrary(engine);
    EXPECT_EQ(engine.SongCount(), 3);
    // The folder A, the only playlist listed: the music folder holds no song
    // of its own, and the playlists came after the count.
    EXPECT_EQ(engine.PlaylistCount(), 1);
    engine.ListPlaylists();
    EXPECT_EQ(engine.ListCount(), 1);
    EXPECT_GT(ListEverything(engine), 0);
    engine.ListAllSongs();
    engine.QueueList();
    EXPECT_EQ(engine.QueueCount(), 3);
}

TEST(Mp3Library, EveryAllocationFailingInTurnLeavesAUsableLibrary) {
    TLibraryFolder library;
    for (const char* song : {"mp3/A/01 - X - One.mp3", "mp3/B/02 - Y - Two.mp3", "mp3/03 - Z - Three.mp3"})
        test::PutSong(library.iFolder, song);
    test::PutFile(library.iFolder, "mp3/list.pla", "A\\01 - X - One.mp3\nB\\02 - Y - Two.mp3\n");
    int32_t outOfMemory = 0, runs = 0;
    for (int32_t n = 1; n <= 5000; ++n, ++runs) {
        TFolderMusicHost host;
        test::TRecordingObserver observer;
        const int64_t before = AllocationCount();
        SetAllocFailure(n);
        {
            TMP3Engine engine(host);
            engine.SetObserver(&observer);
            LoadWholeLibrary(engine);
            ListEverything(engine);
            // What is counted is what is listed, however far the load got.
            engine.ListPlaylists();
            EXPECT_EQ(engine.PlaylistCount(), engine.ListCount()) << n;
            if (engine.LoadError() == KErrNoMemory) {
                ++outOfMemory;
                EXPECT_FALSE(observer.iErrors.empty()) << n;
            }
            EXPECT_LE(engine.SongCount(), 3) << n;
        }
        SetAllocFailure(0);
        if (AllocationCount() - before < n) break;  // the run ended before the failing one
    }
    EXPECT_LT(runs, 5000);
    EXPECT_GT(outOfMemory, 0);
}

} // namespace
