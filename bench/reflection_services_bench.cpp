// The location and route services through a running navhost on the Monaco
// demo map (headless, virtual time, a receiver standing at the harbour), as
// a peer process meets them: an authenticated peer's position queries a
// second, pipelined in batches of 500 and their handles given back, and the
// time from a route construction's request to its RouteBuilt.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ChildProcess.h"
#include "platform/Net.h"
#include "reflection/auth/Sha1.h"
#include "reflection/core/WireFormat.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(NAV_NAVHOST) && defined(NAV_TRACEGEN)
namespace {

using namespace reflection;
using TBytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// The demo identities (tools/ipcclient/demo-client.txt).
const std::string KKey = "demo key for the desktop only";

// Builds one unframed message: the constructor writes interface and method, the chained calls
// append, and iBytes is the result. TWriter(71, 1).U16(1) gives 47 00 01 01 00 in hex.
class TWriter {
public:
    TWriter(uint16_t aInterface, uint8_t aMethod) { U16(aInterface).U8(aMethod); }
    TWriter& U8(uint8_t v) { iBytes.push_back(v); return *this; }
    TWriter& U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
    TWriter& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
    // A 16-bit length, low byte first, then the bytes without a terminator: "root" becomes 04 00
    // 72 6F 6F 74. The length has to fit in 16 bits.
    TWriter& Text(const std::string& s) {
        U16(uint16_t(s.size()));
        iBytes.insert(iBytes.end(), s.begin(), s.end());
        return *this;
    }
    TWriter& Raw(const std::string& s) { iBytes.insert(iBytes.end(), s.begin(), s.end()); return *this; }
    TBytes iBytes;
};

uint16_t U16At(const TBytes& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }
// The upper half is made unsigned 32-bit before the shift; as a plain int, 0x8000 shifted by 16
// would not fit.
uint32_t U32At(const TBytes& b, size_t at) { return U16At(b, at) | (uint32_t(U16At(b, at + 2)) << 16); }

// Past an attribute list at aAt: the offset after it.
size_t SkipAttributes(const TBytes& b, size_t aAt) {
    // A list is a count byte, then two texts per attribute, each behind its 16-bit length. One
    // attribute "root", "ipcclient" at offset 3 takes 1 + 6 + 11 bytes, so the result is 21.
    const uint8_t count = b[aAt++];
    for (uint8_t i = 0; i < 2 * count; ++i) aAt += 2 + U16At(b, aAt);
    return aAt;
}

// HMAC-SHA1 over the two nonces, cut to the first 10 of its 20 bytes. Both sides must put the
// female nonce first, or their digests differ.
std::string Digest(const std::string& aFemaleNonce, const std::string& aMaleNonce) {
    const std::string message = aFemaleNonce + aMaleNonce;
    uint8_t digest[KSha1DigestSize];
    HmacSha1(digest, reinterpret_cast<const uint8_t*>(message.data()), uint32_t(message.size()),
             reinterpret_cast<const uint8_t*>(KKey.data()), uint32_t(KKey.size()));
    return std::string(reinterpret_cast<char*>(digest), 10);
}

// Received bytes go through iDecoder, which hands decoded messages to OnDecoded; they queue in
// iMessages until Wait takes them out. No thread reads in the background: the socket is read only
// while Wait runs.
class TPeer : public MSlipDecodeHandler {
public:
    bool Connect(int32_t aPort) {
        // A call puts a new socket over the one in iFd, so a caller that tries again closes the
        // old one first, as THost does.
        iFd = platform::NetOpenTcp(0);
        uint32_t address = 0;
        platform::NetResolveIpv4("127.0.0.1", address);
        return iFd >= 0 && platform::NetConnect(iFd, address, aPort) == 0;
    }
    ~TPeer() override { platform::NetClose(iFd); }
    void OnDecoded(const uint8_t* aBytes, uint32_t aLength) override { iMessages.emplace_back(aBytes, aBytes + aLength); }
    void Send(const TBytes& aMessage) { SendRaw(Frame(aMessage)); }
    void SendRaw(const TBytes& aBytes) {
        for (size_t at = 0; at < aBytes.size();) {
            const int32_t sent = platform::NetSend(iFd, aBytes.data() + at, int32_t(aBytes.size() - at));
            if (sent < 0) return;
            if (sent == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
            at += size_t(sent);
        }
    }
    static TBytes Frame(const TBytes& aMessage) {
        TBytes frame = {KSlipEnd};
        for (uint8_t b : aMessage) {
            if (b == KSlipEnd) frame.insert(frame.end(), {KSlipEsc, KSlipEscEnd});
            else if (b == KSlipEsc) frame.insert(frame.end(), {KSlipEsc, KSlipEscEsc});
            else frame.push_back(b);
        }
        frame.push_back(KSlipEnd);
        return frame;
    }
    // The first message of that interface and method received (others kept).
    bool Wait(uint16_t aInterface, uint8_t aMethod, TBytes& aOut, int32_t aSeconds = 60) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(aSeconds);
        while (std::chrono::steady_clock::now() < end) {
            // The queue is searched before the socket is read, since the message may have come
            // during an earlier wait for another one. Newly decoded messages are looked at in the
            // next round.
            for (auto at = iMessages.begin(); at != iMessages.end(); ++at)
                if (at->size() >= 3 && U16At(*at, 0) == aInterface && (*at)[2] == aMethod) {
                    aOut = std::move(*at);
                    iMessages.erase(at);
                    return true;
                }
            uint8_t buffer[65536];
            const int32_t got = platform::NetReceive(iFd, buffer, sizeof buffer);
            // A result of 0 means nothing has come yet; a negative one ends the wait at once,
            // ahead of the deadline.
            if (got > 0) iDecoder.Decode(buffer, uint32_t(got));
            else if (got < 0) return false;
            else std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return false;
    }
    // Authentication both ways, then this peer's Males of the services.
    bool Join() {
        Send({0x01, 0x00, 0x01, 0x01, 0x43, 0x00, 0x01, 0x43, 0x00});
        Send(TWriter(67, 1).U8(1).Text("root").Text("ipcclient").iBytes);
        TBytes m;
        if (!Wait(67, 2, m)) return false;
        // Offset 3 lies just past interface and method; the navigator's 8-byte nonce follows the
        // attributes.
        const size_t at = SkipAttributes(m, 3);
        const std::string female(m.begin() + long(at), m.begin() + long(at) + 8), male = "peer-one";
        Send(TWriter(67, 3).Raw(male).Raw(Digest(female, male)).iBytes);
        if (!Wait(67, 4, m) || m.size() < 4 || m[3] != 0) return false;
        // From here the roles are turned: the navigator opens, and this peer gives the nonce and
        // checks the digest that comes back.
        if (!Wait(67, 1, m)) return false;
        const std::string own = "nonce-F2";
        Send(TWriter(67, 2).U8(1).Text("root").Text("ipcclient").Raw(own).iBytes);
        // 3 bytes of interface and method, 8 of nonce and 10 of digest make 21.
        if (!Wait(67, 3, m) || m.size() < 21) return false;
        const bool good = std::string(m.begin() + 11, m.begin() + 21) == Digest(own, std::string(m.begin() + 3, m.begin() + 11));
        Send({0x43, 0x00, 0x04, uint8_t(good ? 0 : 3)});
        // Sent after the verdict on the digest. The list that held 67 alone in the first message
        // now has seven entries, among them 71 (0x47) and 78 (0x4E), which the benchmarks use.
        Send({0x01, 0x00, 0x01, 0x07, 0x43, 0x00, 0x47, 0x00, 0x49, 0x00, 0x48, 0x00, 0x4A, 0x00, 0x4E, 0x00,
              0x4B, 0x00, 0x01, 0x43, 0x00});
        return good;
    }
    int32_t iFd = -1;
    CSlipDecoder iDecoder{this};
    std::deque<TBytes> iMessages;
};

// Coordinates are in millionths of a degree: 43730000 is 43.73. The casts keep the bit pattern of
// negative ones.
TBytes QueryPosition(uint16_t aRequest, int32_t aLatitude, int32_t aLongitude) {
    return TWriter(71, 2).U16(aRequest).U32(uint32_t(aLatitude)).U32(uint32_t(aLongitude)).U32(0).U8(1).iBytes;
}

// One navhost for the whole run, with its peer.
struct THost {
    THost() {
        std::string folder = (fs::temp_directory_path() / "reflection-services-bench-XXXXXX").string();
        // Leaving here keeps iReady false, and the benchmarks then skip with an error.
        if (!mkdtemp(folder.data())) return;
        iWork = folder;
        fs::create_directories(iWork / "data");
        for (const auto& entry : fs::directory_iterator(NAV_DATA_DIR)) {
            const fs::path to = iWork / "data" / entry.path().filename();
            const std::string ext = entry.path().extension().string();
            if (ext == ".chk" || ext == ".ttf") fs::create_symlink(fs::canonical(entry.path()), to);
            else fs::copy(entry.path(), to, fs::copy_options::recursive);
        }
        int32_t port = 0;
        // Listening and closing at once leaves a port number in port, which goes both into the
        // settings file and to Connect.
        platform::NetClose(platform::NetListenLoopback(port));
        // The temporary stream closes at the end of the statement, so the file is complete before
        // navhost starts.
        std::ofstream(iWork / "DebugSettings.ini") << "[Features]\nReflection=1\n[Reflection]\nPort=" << port << "\n";
        std::ofstream(iWork / "accept.input") << "0 down 460 260\n0 up 460 260\n";
        const std::string map = (iWork / "data" / "Monaco").string(), drive = (iWork / "drive.nmea").string();
        const char* traceArgs[] = {"--from", "7.4335,43.7445", "--to", "7.4375,43.7475", "--speed", "5", "--seed",
                                   "3", "--stand", "5+400000", "--out", drive.c_str(), nullptr};
        // The map folder goes first; the nullptr copied from the end of traceArgs closes the list.
        std::vector<const char*> trace = {map.c_str()};
        trace.insert(trace.end(), std::begin(traceArgs), std::end(traceArgs));
        const int32_t null = open("/dev/null", O_WRONLY);
        int status = 0;
        // The drive is navhost's --gps input, so its generator has to finish before navhost
        // starts.
        waitpid(platform::SpawnProcess(NAV_TRACEGEN, trace.data(), -1, null), &status, 0);
        // args holds bare pointers into these strings, so they must live until SpawnProcess has
        // returned.
        const std::string data = (iWork / "data").string(), workdir = iWork.string(), png = (iWork / "last.png").string(),
                          accept = (iWork / "accept.input").string();
        const char* args[] = {"--headless", "--virtual-time", "--data", data.c_str(), "--workdir", workdir.c_str(),
                              "--gps", drive.c_str(), "--frames", "100000000", "--input", accept.c_str(), "--png",
                              png.c_str(), nullptr};
        const int saved = dup(2);
        // The child inherits the error stream as it is at the start, so descriptor 2 points to
        // /dev/null just for the spawn.
        dup2(null, 2);
        iHost = platform::SpawnProcess(NAV_NAVHOST, args, -1, null);
        dup2(saved, 2);
        close(saved);
        close(null);
        // Up to 600 tries 100 ms apart, about a minute of pauses, while navhost starts.
        for (int i = 0; i < 600 && !iPeer.Connect(port); ++i) {
            platform::NetClose(iPeer.iFd);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        iReady = iPeer.Join();
        // The services answer once the navigator has paired them, and the
        // current position once the receiver has a fix.
        TBytes answer;
        for (int i = 0; iReady && i < 600; ++i) {
            iPeer.Send(TWriter(71, 1).U16(1).iBytes);
            if (iPeer.Wait(71, 4, answer, 1) && answer.size() > 5 && answer[5] == 1) break;
        }
    }
    ~THost() {
        // Navhost is ended before the folder it works in is removed; iWork is empty when no folder
        // was made.
        if (iHost > 0) platform::EndProcess(iHost, 2000);
        if (!iWork.empty()) fs::remove_all(iWork);
    }
    fs::path iWork;
    int32_t iHost = -1;
    TPeer iPeer;
    bool iReady = false;
};

THost& Host() {
    // Built at the first call and then shared. Both benchmarks call this ahead of their loops, so
    // the start is not timed; the destructor runs at program exit and ends navhost.
    static THost host;
    return host;
}

// 500 positions around Monaco asked at once, answered one handle each,
// which go back to the pool afterwards.
void BM_PositionQueries(benchmark::State& aState) {
    THost& host = Host();
    if (!host.iReady) {
        aState.SkipWithError("navhost's services do not answer");
        return;
    }
    constexpr int32_t KBatch = 500;
    TBytes batch;
    for (int32_t i = 0; i < KBatch; ++i) {
        // Framed ahead of the loop, so building the queries is not timed. The last one, i = 499,
        // asks for 43.73998, 7.42996.
        const TBytes frame = TPeer::Frame(QueryPosition(uint16_t(i), 43730000 + 20 * i, 7410000 + 40 * i));
        batch.insert(batch.end(), frame.begin(), frame.end());
    }
    for (auto _ : aState) {
        const auto start = std::chrono::steady_clock::now();
        host.iPeer.SendRaw(batch);
        std::vector<uint32_t> handles;
        TBytes answer;
        for (int32_t i = 0; i < KBatch; ++i) {
            // Answers are counted, not matched to their requests; one without a 1 in byte 5 still
            // counts but adds no handle.
            if (!host.iPeer.Wait(71, 4, answer)) {
                aState.SkipWithError("an answer did not come");
                return;
            }
            if (answer.size() >= 12 && answer[5] == 1) handles.push_back(U32At(answer, 6));
        }
        // Taken before the release messages, so giving the handles back is not part of the time.
        aState.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // The count in a release message is one byte, so it carries at most 255 handles: 500 go
        // back as 255 and 245.
        for (size_t at = 0; at < handles.size(); at += 255) {
            TWriter release(71, 5);
            const size_t n = std::min<size_t>(255, handles.size() - at);
            release.U8(uint8_t(n));
            for (size_t k = 0; k < n; ++k) release.U32(handles[at + k]);
            host.iPeer.Send(release.iBytes);
        }
    }
    aState.SetItemsProcessed(int64_t(aState.iterations()) * KBatch);
}
BENCHMARK(BM_PositionQueries)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A route from the harbour to the casino's square: from the request to the
// built route's report, then cleared.
void BM_RouteConstruction(benchmark::State& aState) {
    THost& host = Host();
    if (!host.iReady) {
        aState.SkipWithError("navhost's services do not answer");
        return;
    }
    TBytes answer;
    // The destination's handle is fetched once, outside the timing, and serves all the iterations.
    host.iPeer.Send(QueryPosition(900, 43738449, 7424551));
    if (!host.iPeer.Wait(71, 4, answer) || answer.size() < 12 || answer[5] != 1) {
        aState.SkipWithError("no destination handle");
        return;
    }
    const uint32_t destination = U32At(answer, 6);
    uint16_t request = 1;
    for (auto _ : aState) {
        const auto start = std::chrono::steady_clock::now();
        host.iPeer.Send(TWriter(78, 1).U16(request++).U8(0).U8(0).U32(destination).U8(0).iBytes);
        TBytes constructed, built;
        // Two messages are needed: 78/3 carries the route's number at offset 5, used for clearing
        // below, and 78/5 reports the building, for which up to 120 seconds are allowed.
        if (!host.iPeer.Wait(78, 3, constructed) || !host.iPeer.Wait(78, 5, built, 120)) {
            aState.SkipWithError("the route was not built");
            return;
        }
        aState.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (built.size() < 7 || built[5] != 1) aState.SkipWithError("building failed");
        host.iPeer.Send(TWriter(78, 2).U16(U16At(constructed, 5)).iBytes);
        // The answer to the clearing is awaited before the next request goes out.
        host.iPeer.Wait(78, 6, answer);
        // What is left of this route is dropped, or the next iteration's Wait could take an old
        // message for its own.
        host.iPeer.iMessages.clear();
    }
}
BENCHMARK(BM_RouteConstruction)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
#endif
