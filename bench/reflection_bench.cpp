// The inter-process port: messages a second through one connection, in
// process with the system scheduler's passes pumping it as the navigator's
// frames do, and through a running navhost; and the cost of one reflection
// pass with 50 idle peers connected.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "foundation/active/Active.h"
#include "platform/ChildProcess.h"
#include "platform/Net.h"
#include "reflection/core/Communicator.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace reflection;
using TBytes = std::vector<uint8_t>;

// The two numbers of a pair go to RegisterInterface in this order; 67 and 70 stand here with both
// 1 and 0, the others with 1 alone. TPort's destructor walks the same table, so a pair added here
// is also unregistered.
constexpr uint16_t KEnds[15][2] = {{67, 1}, {67, 0}, {70, 1}, {70, 0}, {80, 1}, {40, 1}, {77, 1}, {68, 1},
                                    {69, 1}, {71, 1}, {73, 1}, {72, 1}, {74, 1}, {78, 1}, {75, 1}};

class TCounter : public IConnectionCallback {
public:
    int32_t OnUnmarshall(const uint8_t*, uint32_t) override {
        ++iCount;
        return KReflectionOk;
    }
    int64_t iCount = 0;
};

// Pairs interface 70 after authentication and counts what reaches it.
class TRegistry : public IReflectionCallback {
public:
    void OnInterfaceAvailable(uint16_t aInterface, int32_t, uint16_t, CConnectionProxy* aProxy) override {
        // The first proxy offered for interface 70 takes the counter; later ones are passed over
        // until OnInterfaceUnavailable clears iPaired. Join also reads iPaired as its sign that
        // the pairing is done.
        if (aInterface == 70 && !iPaired) {
            aProxy->SetCallback(&iCounter);
            iPaired = aProxy;
        }
        iLast = aProxy;
    }
    void OnInterfaceUnavailable(uint16_t, int32_t, uint16_t, CConnectionProxy* aProxy) override {
        if (aProxy == iPaired) iPaired = nullptr;
    }
    TCounter iCounter;
    CConnectionProxy* iPaired = nullptr;
    CConnectionProxy* iLast = nullptr;
};

// SLIP framing: a delimiter at both ends, and a delimiter or escape byte inside the message
// replaced by two bytes, so KSlipEnd never stands within a frame. A message of n bytes grows to at
// least n + 2 and at most 2n + 2.
TBytes Frame(const TBytes& aMessage) {
    TBytes frame = {KSlipEnd};
    for (uint8_t b : aMessage) {
        if (b == KSlipEnd) frame.insert(frame.end(), {KSlipEsc, KSlipEscEnd});
        else if (b == KSlipEsc) frame.insert(frame.end(), {KSlipEsc, KSlipEscEsc});
        else frame.push_back(b);
    }
    frame.push_back(KSlipEnd);
    return frame;
}

int32_t ConnectPeer(int32_t aPort) {
    const int32_t fd = platform::NetOpenTcp(0);
    uint32_t address = 0;
    platform::NetResolveIpv4("127.0.0.1", address);
    if (fd < 0 || platform::NetConnect(fd, address, aPort) != 0) return -1;
    return fd;
}

// NetSend may take only part of the bytes, so the rest is offered again from at; a result of 0
// offers the same bytes once more. A negative result ends the sending, and the caller is not told.
void SendAll(int32_t aFd, const TBytes& aBytes) {
    for (size_t at = 0; at < aBytes.size();) {
        const int32_t sent = platform::NetSend(aFd, aBytes.data() + at, int32_t(aBytes.size() - at));
        if (sent < 0) return;
        at += size_t(sent);
    }
}

void Drain(int32_t aFd) {
    uint8_t buffer[4096];
    while (platform::NetReceive(aFd, buffer, sizeof buffer) > 0) {
    }
}

// While it lives, a standard stream goes nowhere (the framework's and the
// navigator's diagnostics); the benchmark's own report comes after.
struct TQuiet {
    explicit TQuiet(int aFd) : iFd(aFd), iSaved(dup(aFd)) {
        // Text still buffered must reach the real stream before the descriptor changes, or it
        // would be lost in /dev/null.
        std::fflush(nullptr);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, aFd);
        close(null);
    }
    ~TQuiet() {
        // What was printed meanwhile is flushed while the descriptor still points to /dev/null;
        // after the dup2 it would appear on the restored stream.
        std::fflush(nullptr);
        dup2(iSaved, iFd);
        close(iSaved);
    }
    int iFd, iSaved;
};

struct TPort {
    // First member, so built before the others and destroyed after them: standard output stays
    // silent through the communicator's whole life, its destruction included.
    TQuiet iQuiet{1};
    TPort() {
        scheduler = new COSALActiveScheduler;
        communicator = new CReflectionCommunicator(&registry, scheduler, &config);
        communicator->SetPacketConfig(&ports);
        for (const auto& end : KEnds) communicator->RegisterInterface(end[0], end[1]);
        // The cast is not checked: the first listener must exist by now and be a CPacketListener.
        // Join connects to the port read here, as ports was given 0.
        port = static_cast<CPacketListener*>(communicator->Listeners().At(0))->ListeningPort();
    }
    ~TPort() {
        for (const auto& end : KEnds) communicator->UnregisterInterface(end[0], end[1]);
        delete communicator;
        delete scheduler;
    }
    // A peer connected and accepted, its dispatcher authenticated and
    // interface 70 paired when aPair.
    int32_t Join(bool aPair) {
        const int32_t fd = ConnectPeer(port);
        CListener& listener = *communicator->Listeners().At(0);
        // The new dispatcher is taken to be appended: with 3 peers before is 3, passes run until
        // the count changes, and At(3) is the new one. No pass runs between connecting and this
        // count.
        const int32_t before = listener.Dispatchers().Count();
        while (listener.Dispatchers().Count() == before) scheduler->RunPass();
        if (aPair) {
            // Set directly, in place of the exchange on interface 67, and before the message that
            // leads to the pairing is sent.
            listener.Dispatchers().At(before)->SetAuthenticated(1);
            SendAll(fd, Frame({0x01, 0x00, 0x01, 0x02, 0x43, 0x00, 0x46, 0x00, 0x02, 0x43, 0x00, 0x46, 0x00}));
            while (!registry.iPaired) scheduler->RunPass();
        }
        Drain(fd);
        return fd;
    }
    // The communicator is given pointers to the registry, the configuration and the ports. As
    // members they outlive the destructor's body, which deletes it.
    TRegistry registry;
    CVelmoraReflectionConfiguration config;
    CPortPacketConfig ports{0};
    COSALActiveScheduler* scheduler = nullptr;
    CReflectionCommunicator* communicator = nullptr;
    int32_t port = 0;
};

// Batches of 300 messages of 16 bytes from one peer, pumped by system
// scheduler passes (one pass is what one navigator frame runs).
void BM_MessagesOneConnection(benchmark::State& aState) {
    TPort port;
    const int32_t fd = port.Join(true);
    TBytes batch;
    for (int i = 0; i < 300; ++i) {
        // The fourth byte wraps at 256, so messages 256 to 299 carry 0 to 43 again. A frame is 18
        // bytes, or 19 where that byte has to be escaped.
        const TBytes frame = Frame({0x46, 0x00, 0x05, uint8_t(i), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        batch.insert(batch.end(), frame.begin(), frame.end());
    }
    int64_t passes = 0;
    for (auto _ : aState) {
        const int64_t target = port.registry.iCounter.iCount + 300;
        // Sender and pump share this thread, so the whole batch, about 5,400 bytes, has to fit in
        // the socket buffers before the first pass reads any of it.
        SendAll(fd, batch);
        while (port.registry.iCounter.iCount < target) {
            port.scheduler->RunPass();
            ++passes;
        }
    }
    aState.SetItemsProcessed(port.registry.iCounter.iCount);
    aState.counters["passes_per_batch"] = double(passes) / double(aState.iterations());
    platform::NetClose(fd);
}
BENCHMARK(BM_MessagesOneConnection)->Unit(benchmark::kMicrosecond);

// One reflection pass (the listener and every dispatcher asked once) with
// N peers connected that send nothing.
void BM_IdlePass(benchmark::State& aState) {
    TPort port;
    std::vector<int32_t> peers;
    for (int64_t i = 0; i < aState.range(0); ++i) peers.push_back(port.Join(false));
    CReflectionScheduler& scheduler = port.communicator->Scheduler();
    for (auto _ : aState) scheduler.RunL();
    aState.counters["objects"] = scheduler.Count();
    for (int32_t fd : peers) platform::NetClose(fd);
}
// The row with 0 peers is the base: the time at 50 less the time at 0, divided by 50, is the cost
// of one idle peer.
BENCHMARK(BM_IdlePass)->Arg(0)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

#ifdef NAV_NAVHOST
// Through a running navhost (headless, virtual time: frames as fast as it
// draws them): a peer's publications, which the navigator takes without a
// word, then one message for an interface nobody has, whose diagnostic
// tells that all before it was handled.
void BM_NavhostMessages(benchmark::State& aState) {
    namespace fs = std::filesystem;
    std::string folder = (fs::temp_directory_path() / "reflection-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        aState.SkipWithError("no scratch folder");
        return;
    }
    const fs::path work = folder;
    fs::create_directories(work / "data");
    for (const auto& entry : fs::directory_iterator(NAV_DATA_DIR)) {
        const fs::path to = work / "data" / entry.path().filename();
        const std::string ext = entry.path().extension().string();
        // Links need the canonical path, as a relative target would be looked up from the scratch
        // data folder. The other entries are copied, so writing to them does not change
        // NAV_DATA_DIR.
        if (ext == ".chk" || ext == ".ttf") fs::create_symlink(fs::canonical(entry.path()), to);
        else fs::copy(entry.path(), to, fs::copy_options::recursive);
    }
    int32_t port = 0;
    platform::NetClose(platform::NetListenLoopback(port));
    std::ofstream(work / "DebugSettings.ini") << "[Features]\nReflection=1\n[Reflection]\nPort=" << port << "\n";
    // The start's legal warning accepted with a tap before the first frame.
    std::ofstream(work / "accept.input") << "0 down 460 260\n0 up 460 260\n";
    const std::string data = (work / "data").string(), workdir = work.string(), png = (work / "last.png").string(),
                      accept = (work / "accept.input").string();
    const char* args[] = {"--headless", "--virtual-time", "--data", data.c_str(), "--workdir", workdir.c_str(),
                          "--frames", "100000000", "--input", accept.c_str(), "--png", png.c_str(), nullptr};
    const fs::path outPath = work / "out";
    std::FILE* out = std::fopen(outPath.c_str(), "w");
    int32_t host = -1;
    {
        // The child inherits the silenced error stream; the block ends right after the start, so
        // the benchmark gets its own back.
        TQuiet quiet(2);
        host = platform::SpawnProcess(NAV_NAVHOST, args, -1, fileno(out));
    }
    std::fclose(out);
    int32_t fd = -1;
    for (int i = 0; i < 600 && fd < 0; ++i) {
        fd = ConnectPeer(port);
        if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Rereads the host's whole output at each call, so the result is a running total over the
    // iterations, which seen is compared with.
    auto count = [&] {
        std::ifstream in(outPath);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t n = 0;
        for (size_t at = text.find("number: 99"); at != std::string::npos; at = text.find("number: 99", at + 1)) ++n;
        return n;
    };
    const int32_t batch = int32_t(aState.range(0));
    TBytes messages;
    const TBytes publication = Frame({0x01, 0x00, 0x01, 0x01, 0x43, 0x00, 0x01, 0x43, 0x00});
    for (int32_t i = 0; i < batch; ++i) messages.insert(messages.end(), publication.begin(), publication.end());
    // 0x63 is 99, the number count() looks for. It has to stay last in the batch, or its
    // diagnostic would not stand for the publications after it.
    const TBytes marker = Frame({0x63, 0x00, 0x01});
    messages.insert(messages.end(), marker.begin(), marker.end());
    size_t seen = 0;
    for (auto _ : aState) {
        if (fd < 0) {
            aState.SkipWithError("navhost does not listen");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        // The reader runs beside the sending, so answers are taken off the socket while the batch
        // still goes out. It reads seen by reference, hence the join before seen is raised.
        std::thread reader([&] {
            for (int i = 0; i < 200000; ++i) {
                Drain(fd);
                if (count() > seen) return;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        SendAll(fd, messages);
        reader.join();
        ++seen;
        aState.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    aState.SetItemsProcessed(int64_t(aState.iterations()) * (batch + 1));
    platform::NetClose(fd);
    // The host is ended before its folder goes; remove_all then deletes the links themselves, not
    // the data files they point to.
    platform::EndProcess(host, 2000);
    fs::remove_all(work);
}
BENCHMARK(BM_NavhostMessages)->Arg(3000)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

} // namespace
