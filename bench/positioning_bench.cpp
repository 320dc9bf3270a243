// The NMEA parser and the whole positioning engine over the largest
// receiver log of the reference data, repeated to 50 MB (or over the file
// named by NAV_BENCH_NMEA). Figures in MB/s of NMEA text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/Clock.h"
#include "positioning/NmeaParser.h"
#include "positioning/PositioningEngine.h"
#include "positioning/PositioningLog.h"

namespace {

// Times the parser alone and the whole engine on the same NMEA text, which a single TInput
// prepares at the first call of Input(). The parser is fed from iText in memory, while the engine
// opens the file at iPath itself, so both members must hold the same content. An empty iText
// stands for no input and makes both benchmarks skip.
constexpr size_t KTargetBytes = 50u << 20;

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& aPath) {
    std::string text;
    if (std::FILE* f = std::fopen(aPath.c_str(), "rb")) {
        char buffer[1 << 16];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// The text the benchmarks read, and a file holding it for the engine.
struct TInput {
    std::string iText;
    std::string iPath;
    TInput() {
        // A file named by the user is taken as it is, neither filtered nor repeated.
        if (const char* given = std::getenv("NAV_BENCH_NMEA")) {
            iPath = given;
            iText = ReadFile(iPath);
            return;
        }
        const char* data = std::getenv("NAV_SHARED_DATA");
        const std::string log = ReadFile(std::string(data ? data : "../shared/data") + "/nmea/quectel-l76k-nmea.log");
        std::string sentences;
        for (size_t at = 0; at < log.size();) {
            size_t end = log.find('\n', at);
            if (end == std::string::npos) end = log.size();
            // Only lines starting with '$' are kept, each with its newline, hence the + 1.
            if (log[at] == '$') sentences.append(log, at, end + 1 - at);
            at = end + 1;
        }
        // Without this return the loop below would never end, since appending an empty string does
        // not make iText longer.
        if (sentences.empty()) return;
        while (iText.size() < KTargetBytes) iText += sentences;
        iPath = "/tmp/positioning_bench." + std::to_string(getpid()) + ".nmea";
        if (std::FILE* f = std::fopen(iPath.c_str(), "wb")) {
            std::fwrite(iText.data(), 1, iText.size(), f);
            std::fclose(f);
        }
    }
    ~TInput() {
        // Removes only the generated copy; a file named by the user stays.
        if (!std::getenv("NAV_BENCH_NMEA") && !iPath.empty()) std::remove(iPath.c_str());
    }
};

TInput& Input() {
    static TInput input;
    return input;
}

void BM_NmeaParser(benchmark::State& aState) {
    const std::string& text = Input().iText;
    if (text.empty()) {
        aState.SkipWithError("no NMEA input");
        return;
    }
    int64_t epochs = 0;
    for (auto _ : aState) {
        TGpsFix fix;
        // A new parser in each round keeps state from the end of the text out of the next pass.
        CNmeaParser parser(&fix);
        for (size_t at = 0; at < text.size(); at += 4096) {
            // The last piece may be shorter: 10,000 bytes are fed as 4096, 4096 and 1808.
            const size_t n = text.size() - at < 4096 ? text.size() - at : 4096;
            parser.FeedBytes(text.data() + at, int32_t(n));
            epochs += parser.TakeNewEpoch();
        }
        benchmark::DoNotOptimize(fix);
    }
    aState.SetBytesProcessed(int64_t(aState.iterations()) * int64_t(text.size()));
    aState.counters["epochs"] = double(epochs) / double(aState.iterations());
}
BENCHMARK(BM_NmeaParser)->Unit(benchmark::kMillisecond);

// The file through the record source, the GPS driver, the pure-GPS
// algorithm and the output fix, as fast as it goes.
void BM_PositioningEngine(benchmark::State& aState) {
    const TInput& input = Input();
    if (input.iText.empty()) {
        aState.SkipWithError("no NMEA input");
        return;
    }
    platform::TVirtualClock clock;
    // The clock is a local object, so it is installed before the first engine is made and taken
    // out again after the last one is deleted.
    platform::SetClock(&clock);
    int64_t fixes = 0;
    for (auto _ : aState) {
        CPositioningEngine* engine = CPositioningEngine::NewL();
        engine->SetReplaySource(input.iPath.c_str());
        engine->SetReplaySpeed(1);
        engine->SetMode(EModeReplay);
        fixes += RunReplay(*engine, nullptr, nullptr, nullptr);
        delete engine;
    }
    platform::SetClock(nullptr);
    aState.SetBytesProcessed(int64_t(aState.iterations()) * int64_t(input.iText.size()));
    aState.counters["fixes"] = double(fixes) / double(aState.iterations());
}
BENCHMARK(BM_PositioningEngine)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
