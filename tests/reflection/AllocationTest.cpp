// Running out of memory anywhere in the framework's life (communicator,
// listener, keys, a peer's dispatcher with its proxies and codecs): every
// allocation failing in turn leaves nothing behind and nothing broken.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "foundation/active/Memory.h"
#include "reflection/core/Communicator.h"
#include "tests/reflection/ReflectionPeer.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace allocation_test {

using namespace reflection;
using namespace reflection_test;

namespace {

// One life of the port: up, a peer in and out, down.
void Life(TRecorder& aRecorder, IReflectionConfig& aConfig) {
    CReflectionCommunicator* communicator = nullptr;
    if (Trap([&] { communicator = new CReflectionCommunicator(&aRecorder, nullptr, &aConfig); }) != KErrNone ||
        !communicator)
        return;
    CPortPacketConfig ports{0};
    communicator->SetPacketConfig(&ports);
    for (const auto& end : KComponentEnds) communicator->RegisterInterface(end[0], end[1]);
    if (communicator->Listeners().Count() == 1) {
        const int32_t port = static_cast<CPacketListener*>(communicator->Listeners().At(0))->ListeningPort();
        TPeer peer;
        if (port > 0 && peer.Connect(port)) {
            for (int i = 0; i < 10; ++i) {
                communicator->Scheduler().RunL();
                peer.Poll();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            peer.SendFrame({0x01, 0x00, 0x01, 0x01, 0x43, 0x00, 0x01, 0x43, 0x00});
            peer.Close();
            for (int i = 0; i < 10; ++i) {
                communicator->Scheduler().RunL();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }
    for (const auto& end : KComponentEnds) communicator->UnregisterInterface(end[0], end[1]);
    // What is left in the lists when an unregistration could not run.
    while (communicator->Listeners().Count() > 0) {
        communicator->Scheduler().Remove(communicator->Listeners().At(0));
        communicator->Listeners().Delete(0);
    }
    delete communicator;
}

} // namespace

TEST(ReflectionAllocation, EveryFailureInTurn) {
    CVelmoraReflectionConfiguration config;
    TRecorder recorder;
    testing::internal::CaptureStdout();
    int32_t n = 1;
    for (; n < 2000; ++n) {
        const int64_t start = AllocationCount();
        SetAllocFailure(n);
        Life(recorder, config);
        SetAllocFailure(0);
        if (AllocationCount() - start < n) break;  // a life without a failure
    }
    testing::internal::GetCapturedStdout();
    EXPECT_GT(n, 20);
    EXPECT_LT(n, 2000);
    // Every peer end reported was withdrawn again.
    EXPECT_EQ(recorder.Count(true), recorder.Count(false));
}

}  // namespace allocation_test
