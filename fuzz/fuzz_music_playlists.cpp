// The MP3 engine's playlist reader: each input is a ".pla" file in a small
// library of the target's own (and damage over a valid playlist), listed
// as the browse screen lists it, queued, and narrowed by a text from the
// input.
// fuzz-runs: 3000
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "device/HostValues.h"
#include "fuzz/FuzzFiles.h"
#include "music/mp3/MP3Engine.h"
#include "tools/musiclib/FolderMusicHost.h"
#include "tools/musiclib/LibraryDump.h"

namespace {

const std::string KBase = "A\\one.mp3\r\nA\\two.mp3\nA\\one.mp3\nB\\deep\\three.mp3\nno-folder.mp3\n";

struct TLibrary {
    TLibrary() : iFolder(fuzz::ScratchPath("data")), iValues((iFolder + "/").c_str()) {
        for (const char* song : {"mp3/A/one.mp3", "mp3/A/two.mp3", "mp3/B/deep/three.mp3"}) {
            std::filesystem::create_directories(std::filesystem::path(iFolder + "/" + song).parent_path());
            fuzz::WriteFile(iFolder + "/" + song, std::string(2048, '\0'));
        }
        iPlaylist = iFolder + "/mp3/list.pla";
        fuzz::WriteFile(iPlaylist, KBase);
        SetHostValues(&iValues);
        iEngine = std::make_unique<TMP3Engine>(iHost);
        LoadWholeLibrary(*iEngine);
        fuzz::ExpectBase(iEngine->SongCount() == 3, "the library's three songs");
        fuzz::ExpectBase(ListPlaylist() == 3, "the base playlist's three songs");
    }
    // The songs the playlist lists (its lines that name a song of the library).
    int32_t ListPlaylist() {
        iEngine->ListPlaylists();
        for (int32_t i = 0; i < iEngine->ListCount(); ++i) {
            TMusicItem* item = iEngine->ListItem(i, 0);
            if (item->iFile) {
                iEngine->ListPlaylistSongs(item->iFile, item->iFolder);
                return iEngine->ListCount();
            }
        }
        return -1;
    }
    std::string iFolder;
    TFolderHostValues iValues;
    TFolderMusicHost iHost;
    std::unique_ptr<TMP3Engine> iEngine;
    std::string iPlaylist;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static TLibrary library;
    for (const std::string& text : {std::string(reinterpret_cast<const char*>(aData), aSize),
                                    fuzz::Damaged(KBase, aData, aSize)}) {
        fuzz::WriteFile(library.iPlaylist, text);
        if (library.ListPlaylist() > 3 * 100000) __builtin_trap();
        library.iEngine->QueueList();
        Tbuf<32> filter;
        filter.CopyBytes(aData, int32_t(aSize < 8 ? aSize : 8));
        library.iEngine->FilterList(filter, EMusicAllSongs);
    }
    return 0;
}
