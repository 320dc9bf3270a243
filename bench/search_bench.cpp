// The address search on a generated map of 100,000 named streets in 100
// towns: a search by the beginning of a name over every street, or over the
// streets of one town, from its start to its finished, ordered result list
// (whose first page the list then shows); and the city search.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "search/NameFinder.h"
#include "search/NameKey.h"
#include "tools/mapwriter/MapBuilder.h"

namespace {

// Measures name searches against a synthetic map that is built once and shared. Map() writes and
// opens it on first use, outside the timed loops, and the benchmarks check iOk before searching.
// Names are computed from an index, so Prefixes() can recreate real street names without reading
// the map. A search is started, run to its end with Finish(), and then read through ResultCount()
// and ResultName().
constexpr int32_t KStreets = 100000;
// 320 rows of 319 segments give 102,080 possible ways, enough for the 100,000 streets; a smaller
// grid could run out before all are named.
constexpr int32_t KGridSide = 320;   // points a side, 50 m apart
constexpr int32_t KStep = 45;        // map units (1/100,000 degree)
constexpr int32_t KTowns = 100;

const char* const KKinds[] = {"Rue", "Avenue", "Boulevard", "Chemin", "Place", "Allée", "Impasse", "Quai", "Route", "Square"};
const char* const KSyllables[] = {"ba", "ke", "lo", "mi", "nu", "pra", "si", "to", "va", "ze",
                                  "dor", "fen", "gal", "hir", "jon", "mar", "ros", "tel", "vin", "yul"};

// A different word for every number below 20^4.
std::string Word(int32_t aNumber) {
    // Writes the number in base 20, lowest digit first, one syllable per digit. For 23 the digits
    // are 3, 1, 0, 0, giving "Mikebaba".
    std::string word;
    for (int32_t i = 0; i < 4; ++i) {
        word += KSyllables[aNumber % 20];
        aNumber /= 20;
    }
    // Subtracting 32 capitalises an ASCII letter, so syllables must begin with a lower-case one.
    word[0] = char(word[0] - 32);
    return word;
}

// Index 23 gives "Chemin Mikebaba". The kind and the first syllable both follow from the index
// modulo 20, so a given first syllable always comes with the same kind.
std::string StreetName(int32_t aIndex) { return std::string(KKinds[aIndex % 10]) + " " + Word(aIndex); }

// The map, written once into a temporary folder and opened.
class CGeneratedMap {
public:
    CGeneratedMap() {
        // The process id keeps two simultaneous runs out of each other's folder.
        iFolder = (std::filesystem::temp_directory_path() / ("nav_search_bench_" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(iFolder);
        mapwriter::TMapBuildOptions options;
        options.iVersion = 800;
        mapwriter::CMapBuilder builder(options);
        const int32_t x0 = 700000, y0 = 4300000;
        std::vector<int32_t> points;
        for (int32_t row = 0; row < KGridSide; ++row)
            for (int32_t column = 0; column < KGridSide; ++column)
                points.push_back(builder.AddPoint(x0 + column * KStep, y0 + row * KStep));
        int32_t named = 0;
        for (int32_t row = 0; row < KGridSide && named < KStreets; ++row)
            for (int32_t column = 0; column + 1 < KGridSide && named < KStreets; ++column) {
                mapwriter::TWayDesc way;
                // Joins a point to its right-hand neighbour. The column + 1 bound keeps a way from
                // running from the end of one row to the start of the next.
                way.iPoints = {points[size_t(row * KGridSide + column)], points[size_t(row * KGridSide + column + 1)]};
                way.iClass = 6;
                way.iNames = {{StreetName(named++), "FRE"}};
                builder.AddWay(way);
            }
        for (int32_t t = 0; t < KTowns; ++t) {
            mapwriter::TPlaceDesc town;
            // Towns lie on a 10 by 10 grid, 1440 units apart, and the extra 720 centres each in
            // its cell. Town 44 lands 6480 units from the origin on both axes.
            town.iX = x0 + (t % 10) * KStep * KGridSide / 10 + KStep * 16;
            town.iY = y0 + (t / 10) * KStep * KGridSide / 10 + KStep * 16;
            town.iClass = 7;
            town.iSize = 100;
            // 7919 shares no factor with 160000, so the hundred words differ while being scattered
            // over the range: town 1 is "Ville Yulmaryulba".
            town.iName = {"Ville " + Word(t * 7919 % 160000), "FRE"};
            builder.AddPlace(town);
        }
        std::string error;
        // The steps depend on one another: the map is written, then the pool is initialised, and
        // only if both succeed is the map opened.
        iOk = builder.Write(iFolder + "/map", "Generated", error) && iPool.Init() == 0;
        if (iOk) {
            InstallNameSearchPlaces();
            iOk = iData.Open(Tbuf<512>((iFolder + "/map/").c_str()), 300, 1, 1, Tbuf<8>("")) == 0;
        }
        if (!iOk) iError = "the generated map cannot be made: " + error;
    }
    ~CGeneratedMap() {
        // The map is closed before its files are deleted.
        iData.CloseMap();
        std::error_code ec;
        std::filesystem::remove_all(iFolder, ec);
    }
    bool iOk = false;
    std::string iError;
    std::string iFolder;
    // Declared before iData, which receives its address, so the pool is constructed first and
    // destroyed last.
    CMemBlockPool iPool;
    CData iData{nullptr, &iPool, nullptr, 0};
};

CGeneratedMap& Map() {
    static CGeneratedMap map;
    return map;
}

// Prefixes typed by a driver: of 1 to 8 characters of real names.
std::vector<std::string> Prefixes(int32_t aLength) {
    std::vector<std::string> out;
    // The fixed seed yields the same 64 names on every run, which keeps results comparable.
    std::mt19937 random(13);
    for (int32_t i = 0; i < 64; ++i) {
        const std::string name = StreetName(int32_t(random() % KStreets));
        // The length counts bytes, not characters. A length of 4 would split the é of "Allée"; the
        // lengths registered below avoid that.
        out.push_back(name.substr(0, size_t(aLength)));
    }
    return out;
}

void Search(benchmark::State& aState, int32_t aCity) {
    CGeneratedMap& map = Map();
    if (!map.iOk) {
        aState.SkipWithError(map.iError.c_str());
        return;
    }
    const std::vector<std::string> prefixes = Prefixes(int32_t(aState.range(0)));
    CNameFinder finder(&map.iData);
    size_t next = 0;
    int64_t results = 0, searches = 0;
    for (auto _ : aState) {
        Tbuf<64> text;
        // The prefixes are taken in turn and start over after 64. The conversion from UTF-8 is
        // inside the measured time.
        namekey::SetFromUtf8(text, prefixes[next++ % prefixes.size()]);
        finder.StartStreetSearch(text, aCity);
        finder.Finish();
        // The first page of the list: the first eight rows' names.
        for (int32_t i = 0; i < 8 && i < finder.ResultCount(); ++i) {
            Tbuf<256> name;
            finder.ResultName(i, name);
            benchmark::DoNotOptimize(name.Length());
        }
        results += finder.ResultCount();
        ++searches;
    }
    // An average over the searches made, so a run shorter than 64 iterations reflects just the
    // first prefixes. The lower bound of 1 avoids dividing by zero.
    aState.counters["results"] = benchmark::Counter(double(results) / double(std::max<int64_t>(searches, 1)));
    aState.counters["streets"] = double(KStreets);
}

void BM_StreetPrefixEveryTown(benchmark::State& aState) { Search(aState, -1); }
void BM_StreetPrefixOneTown(benchmark::State& aState) { Search(aState, 44); }

void BM_CityPrefix(benchmark::State& aState) {
    CGeneratedMap& map = Map();
    if (!map.iOk) {
        aState.SkipWithError(map.iError.c_str());
        return;
    }
    CNameFinder finder(&map.iData);
    for (auto _ : aState) {
        // Town names all begin with "Ville", so this one prefix is shared by the whole set of 100.
        finder.StartCitySearch(Tbuf<8>("vil"), 0);
        finder.Finish();
        benchmark::DoNotOptimize(finder.ResultCount());
    }
}

}  // namespace

BENCHMARK(BM_StreetPrefixEveryTown)->Arg(1)->Arg(2)->Arg(3)->Arg(5)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreetPrefixOneTown)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CityPrefix)->Unit(benchmark::kMicrosecond);
