// A serial receiver that is unplugged and plugged in again, played by a
// pseudo-terminal pair behind a link: the loss is reported once, the replay
// waits for the device without spinning, and reads it again once it is back.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/SerialPort.h"
#include "positioning/PositioningEngine.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/positioning/PositioningTestSupport.h"

namespace {

using namespace std::chrono_literals;

struct TRun {
    test::ScopedVirtualClock iClock;
    CPositioningEngine* iEngine = CPositioningEngine::NewL();
    std::mutex iLock;
    std::vector<TGpsFix> iFixes;
    std::atomic<bool> iStop{false};

    ~TRun() { delete iEngine; }
    size_t Count(int32_t aValid, int32_t aFixState) {
        std::lock_guard<std::mutex> hold(iLock);
        size_t n = 0;
        for (const TGpsFix& f : iFixes) n += (f.iPositionValid == aValid && f.iFixState == aFixState) ? 1 : 0;
        return n;
    }
};

// Until aDone holds or aLimit passes, calling aEach every 100 ms.
template <typename TDone, typename TEach>
bool WaitFor(TDone aDone, TEach aEach, std::chrono::milliseconds aLimit = 8000ms) {
    const auto end = std::chrono::steady_clock::now() + aLimit;
    while (!aDone()) {
        if (std::chrono::steady_clock::now() > end) return false;
        aEach();
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Three epochs of a receiver, starting at second aSecond of 12:00.
std::string Epochs(int aSecond) {
    std::string text;
    for (int s = aSecond; s < aSecond + 3; ++s) {
        char time[16];
        std::snprintf(time, sizeof time, "1200%02d", s % 60);
        text += postest::Sentence(std::string("GPRMC,") + time + ",A,4916.4500,N,12311.1200,W,10.0,30.0,010120,,");
        text += postest::Sentence(std::string("GPGGA,") + time + ",4916.4500,N,12311.1200,W,1,05,1.5,10.0,M,,M,,");
    }
    return text;
}

void Send(platform::TPseudoTerminal& aReceiver, const std::string& aText) {
    aReceiver.Write(reinterpret_cast<const uint8_t*>(aText.data()), int32_t(aText.size()));
}

TEST(SerialReceiver, LossReportedOnceWaitedForAndReopened) {
    test::TTempFolder folder;
    const std::string link = folder.Os("gps");
    auto receiver = std::make_unique<platform::TPseudoTerminal>();
    ASSERT_TRUE(receiver->Open());
    ASSERT_EQ(::symlink(receiver->PortPath(), link.c_str()), 0);
    EXPECT_TRUE(platform::IsCharacterDevice(link.c_str()));

    TRun run;
    run.iEngine->SetReplaySource((link + "@9600").c_str());
    run.iEngine->SetMode(EModeReplay);
    ASSERT_TRUE(run.iEngine->Log().IsReplaying());
    testing::internal::CaptureStderr();
    std::thread runner([&] {
        RunReplay(
            *run.iEngine,
            [](const TGpsFix& aFix, void* aRun) {
                auto* r = static_cast<TRun*>(aRun);
                std::lock_guard<std::mutex> hold(r->iLock);
                r->iFixes.push_back(aFix);
            },
            &run,
            [](void* aRun) {
                auto* r = static_cast<TRun*>(aRun);
                r->iClock->Advance(10);
                if (r->iStop) r->iEngine->Log().CloseReplay();
            });
    });

    // Fixes from the receiver while it is there.
    int second = 0;
    EXPECT_TRUE(WaitFor([&] { return run.Count(1, 2) >= 2; }, [&] { Send(*receiver, Epochs(second)); second += 3; }));
    // Unplugged: one fix says there is no receiver. The device's path goes
    // with it, as a USB receiver's does; a closed terminal's own path could
    // be handed at once to a terminal another program opens.
    ASSERT_EQ(::unlink(link.c_str()), 0);
    receiver->Close();
    EXPECT_TRUE(WaitFor([&] { return run.Count(0, 0) >= 1; }, [] {}));
    // Waiting for it costs next to no processor time.
    const double before = CpuSeconds();
    std::this_thread::sleep_for(1500ms);
    const double used = CpuSeconds() - before;
    EXPECT_LT(used, 0.15) << used << " s of processor time in 1.5 s";
    // Plugged in again (a new device behind the same path): fixes again.
    const size_t validBefore = run.Count(1, 2);
    auto again = std::make_unique<platform::TPseudoTerminal>();
    ASSERT_TRUE(again->Open());
    const std::string fresh = folder.Os("gps.new");
    ASSERT_EQ(::symlink(again->PortPath(), fresh.c_str()), 0);
    ASSERT_EQ(::rename(fresh.c_str(), link.c_str()), 0);
    EXPECT_TRUE(WaitFor([&] { return run.Count(1, 2) >= validBefore + 2; },
                        [&] { Send(*again, Epochs(second)); second += 3; }));

    run.iStop = true;
    runner.join();
    const std::string messages = testing::internal::GetCapturedStderr();
    auto occurrences = [&](const std::string& aText) {
        size_t n = 0;
        for (size_t at = messages.find(aText); at != std::string::npos; at = messages.find(aText, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(occurrences("the receiver " + link + " is gone"), 1u) << messages;
    EXPECT_EQ(occurrences("the receiver " + link + " is back"), 1u) << messages;
    EXPECT_EQ(run.Count(0, 0), 1u);
}

} // namespace
