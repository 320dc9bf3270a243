// The MP3 library: a load of 10,000 generated, tagged files in time slices
// (its wall time and its longest LoadStep, against the 200 ms slice), and a
// browse-list filter over the 10,000 songs.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "device/HostValues.h"
#include "music/mp3/MP3Engine.h"
#include "tools/musiclib/FolderMusicHost.h"
#include "tools/musiclib/LibraryDump.h"

namespace {

// Writes a tagged song library to a temporary folder, then times the engine loading all of it and
// filtering its list. Library() builds the files at its first call, both benchmarks read the same
// set, and the destructor removes them at exit. Building it also registers the host values, so
// each benchmark calls Library() before it makes its host and engine.
constexpr int KSongs = 10000;

// Appends one ID3v2.3 text frame: id, size with the high byte first, two flag bytes, an encoding
// byte of 0 and the text. The size counts the encoding byte but not the header, so "Song 00042"
// with 10 characters gives 11.
void Frame(std::string& aTag, const char* aId, const std::string& aText) {
    const uint32_t size = uint32_t(aText.size() + 1);
    aTag += aId;
    for (int shift = 24; shift >= 0; shift -= 8) aTag += char(size >> shift);
    aTag += std::string("\0\0\0", 3);
    aTag += aText;
}

// 10,000 songs in folders of 100, each with an ID3v2.3 tag and 2 KB of audio.
class TGeneratedLibrary {
public:
    TGeneratedLibrary() {
        std::random_device seed;
        iRoot = std::filesystem::temp_directory_path() / ("navmusic-" + std::to_string(seed()));
        for (int n = 0; n < KSongs; ++n) {
            char folder[32], file[32], number[8];
            // Song 1234 becomes Folder012/song01234.mp3 with artist 234, album 234, genre (100),
            // track 11 and composer 34.
            std::snprintf(folder, sizeof folder, "Folder%03d", n / 100);
            std::snprintf(file, sizeof file, "song%05d.mp3", n);
            std::snprintf(number, sizeof number, "%05d", n);
            std::string frames;
            Frame(frames, "TIT2", std::string("Song ") + number);
            Frame(frames, "TPE1", "Artist " + std::to_string(n % 250));
            Frame(frames, "TALB", "Album " + std::to_string(n % 1000));
            Frame(frames, "TCON", "(" + std::to_string(n % 126) + ")");
            Frame(frames, "TRCK", std::to_string(n % 12 + 1));
            Frame(frames, "TCOM", "Composer " + std::to_string(n % 40));
            const uint32_t size = uint32_t(frames.size());
            std::string tag = std::string("ID3\x03\0\0", 6);
            // Unlike the frame sizes, the tag size carries seven bits per byte: 300 is written as
            // 0, 0, 2, 44.
            for (int shift = 21; shift >= 0; shift -= 7) tag += char((size >> shift) & 0x7F);
            const std::filesystem::path dir = iRoot / "mp3" / folder;
            std::filesystem::create_directories(dir);
            std::ofstream(dir / file, std::ios::binary) << tag << frames << std::string(2048, '\0');
        }
        iValues = std::make_unique<TFolderHostValues>((iRoot.string() + "/").c_str());
        SetHostValues(iValues.get());
    }
    ~TGeneratedLibrary() {
        // Unregistered here because iValues is destroyed right after this body, and the global
        // pointer must not outlast it.
        SetHostValues(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(iRoot, ignored);
    }
    std::filesystem::path iRoot;
    std::unique_ptr<TFolderHostValues> iValues;
};

TGeneratedLibrary& Library() {
    static TGeneratedLibrary library;
    return library;
}

void BM_LoadTenThousandSongs(benchmark::State& aState) {
    Library();
    TLoadFigures figures;
    for (auto _ : aState) {
        TFolderMusicHost host;
        TMP3Engine engine(host);
        figures = LoadWholeLibrary(engine);
        if (engine.SongCount() != KSongs) aState.SkipWithError("not every song was read");
    }
    aState.counters["wall_ms"] = double(figures.iTotalMs);
    aState.counters["longest_step_ms"] = double(figures.iLongestStepMs);
    aState.counters["steps"] = figures.iSteps;
}
BENCHMARK(BM_LoadTenThousandSongs)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FilterTenThousandSongs(benchmark::State& aState) {
    Library();
    TFolderMusicHost host;
    TMP3Engine engine(host);
    LoadWholeLibrary(engine);
    // The titles containing this text are Song 00100 to Song 00199, 100 of the 10,000.
    Tbuf<16> text(Tptr("ong 001"));
    int32_t kept = 0;
    for (auto _ : aState) {
        aState.PauseTiming();
        // The full list is set up again, untimed, so no round filters the result of the one
        // before.
        engine.ListAllSongs();
        aState.ResumeTiming();
        engine.FilterList(text, EMusicAllSongs);
        kept = engine.ListCount();
    }
    aState.counters["listed"] = KSongs;
    aState.counters["kept"] = kept;
}
BENCHMARK(BM_FilterTenThousandSongs)->Unit(benchmark::kMillisecond);

} // namespace
