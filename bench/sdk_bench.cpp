// The external command interface on a navigator started with the demo
// data's packs, on a virtual clock: commands through the host bridge's
// send-command operation (each answered at the next frame: commands per
// second), a request through the exchange folder's files until its reply
// stands (the latency on the virtual clock, and the real time it costs),
// and the record's parser on a large request.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/Bridge.h"
#include "app/GameEnvironment.h"
#include "platform/Clock.h"
#include "sdk/commands/CsvArguments.h"
#include "sdk/commands/MicroBrowserSdk.h"
#include "sdk/commands/SdkIdler.h"
#include "ui/factory/GadgetFactory.h"

namespace {

// Two of the loops drive a single navigator that Bridge() builds on first use, and the parser loop
// needs no navigator at all. The command loops call RunFrame themselves, so a request and its
// answer are handled on the measuring thread's own calls. Bridge() also fills gBase, so it has to
// be called before an exchange path is built from that string. TReply carries the answer out of
// the callback for the check and the rate.
std::string gUserPath = NAV_DEMO_DATA_DIR;
std::string gBase;
platform::TVirtualClock gClock;

// The code selects both the answer and the size of the caller's buffer: 264 bytes for 1, 32 for 2.
// snprintf cuts a longer text and still terminates it; other codes leave the buffer untouched.
void Callback(int32_t aCode, void* aData) {
    if (aCode == 1) std::snprintf(static_cast<char*>(aData), 264, "%s", gUserPath.c_str());
    if (aCode == 2) std::snprintf(static_cast<char*>(aData), 32, "%s", "DESKTOP");
}

void DeleteRunner(CMicroBrowserSDKController* aController) { delete aController; }

class TReply : public NavigatorCommandReply {
public:
    void OnReply(const char* aText, const char*, int32_t) override {
        // A null text is stored as an empty string, because assigning a null pointer to
        // std::string is undefined.
        iText = aText ? aText : "";
        ++iCount;
    }
    std::string iText;
    int64_t iCount = 0;
};

// One navigator for the whole run, its base folder (and exchange folder)
// of its own.
NavigatorBridgeInterface& Bridge() {
    static NavigatorBridgeInterface* bridge = [] {
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char folder[] = "/tmp/sdk_benchXXXXXX";
        if (!mkdtemp(folder)) std::exit(1);
        gBase = folder;
        // The clock and the three factories are installed before the bridge is created and
        // initialised, so start-up already finds them.
        platform::SetClock(&gClock);
        SetGadgetControllerFactory(&NewGameGadgetController);
        SetCommandIdlerFactory(&NewSdkIdler);
        SetMicroBrowserControllerFactory(&NewMicroBrowserController, &DeleteRunner);
        NavigatorBridgeInterface* made = NewNavigatorBridge();
        TNavigatorInitRecord record = {};
        record.iWidth = 480;
        record.iHeight = 272;
        record.iCallback = &Callback;
        record.iPaths = folder;
        record.iDeviceModel = 29;
        if (!made->Init(&record)) {
            std::fprintf(stderr, "sdk_bench: the navigator did not start on %s\n", gUserPath.c_str());
            std::exit(1);
        }
        std::filesystem::create_directories(gBase + "/SDKFileCalls");
        // Registered after gBase was constructed, so the handler runs before that string is
        // destroyed. The error code form keeps a failed removal from throwing during exit.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(gBase, ignored);
        });
        return made;
    }();
    return *bridge;
}

void BM_HostCommandRoundTrip(benchmark::State& aState) {
    NavigatorBridgeInterface& bridge = Bridge();
    TReply reply;
    for (auto _ : aState) {
        bridge.SendCommand("GetNavigatorVersionInfo|", &reply, 0);
        bridge.RunFrame();
    }
    // Checked once after the loop, so it is the last reply that is compared and the comparison
    // costs no measured time.
    if (reply.iText != "0|9.510|1234792|") aState.SkipWithError(("unexpected reply " + reply.iText).c_str());
    // Counts replies received, not commands sent, so an unanswered command does not raise the
    // rate.
    aState.SetItemsProcessed(reply.iCount);
}
BENCHMARK(BM_HostCommandRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_FileRequestUntilItsReply(benchmark::State& aState) {
    NavigatorBridgeInterface& bridge = Bridge();
    const std::string folder = gBase + "/SDKFileCalls/";
    uint32_t sequence = 0;
    int64_t virtualMs = 0, frames = 0;
    for (auto _ : aState) {
        ++sequence;
        const std::string stem = "Bench.PelmarNavigationServer.1." + std::to_string(sequence);
        {
            // The explicit length of 19 is 18 characters plus the terminating zero. The temporary
            // stream closes at the end of the statement, so the message is complete on disk before
            // the .finished marker appears.
            std::ofstream(folder + stem + ".message", std::ios::binary).write("GetSdkVersionInfo|\0", 19);
            std::ofstream(folder + stem + ".finished", std::ios::binary).write("finish\n\0", 8);
        }
        // The reply's name is the request's with its first two parts swapped and the same sequence
        // number.
        const std::string reply = folder + "PelmarNavigationServer.Bench.1." + std::to_string(sequence);
        const int64_t start = gClock.NowMs();
        while (!std::filesystem::exists(reply + ".finished")) {
            bridge.RunFrame();
            ++frames;
        }
        virtualMs += gClock.NowMs() - start;
        // The sequence restarts at 1 whenever the benchmark function is called again, so a
        // leftover marker would end a later wait before its first frame.
        std::filesystem::remove(reply + ".finished");
        std::filesystem::remove(reply + ".message");
    }
    aState.counters["virtual_ms"] = benchmark::Counter(double(virtualMs) / double(sequence));
    aState.counters["frames"] = benchmark::Counter(double(frames) / double(sequence));
}
BENCHMARK(BM_FileRequestUntilItsReply)->Unit(benchmark::kMicrosecond);

void BM_ParseLargeRecord(benchmark::State& aState) {
    // Fields carry the text's length so far: the first is "field number 0 é|", 18 bytes, so the
    // next holds 18. The é takes two bytes, which puts non-ASCII text in the record.
    std::string text;
    while (text.size() < 5000) text += "field number " + std::to_string(text.size()) + " \xC3\xA9|";
    CCsvArguments record('|', 1);
    for (auto _ : aState) {
        // Room for the text and its terminator is reserved before Text() is written to. The record
        // is refilled on each pass, so the copy is part of the measured time.
        record.Reserve(int32_t(text.size()) + 1);
        std::memcpy(record.Text(), text.c_str(), text.size() + 1);
        record.Parse();
        benchmark::DoNotOptimize(record.FieldCount());
    }
    aState.SetBytesProcessed(int64_t(aState.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseLargeRecord)->Unit(benchmark::kMicrosecond);

}  // namespace
