// libnavigator.so as a host sees it: loaded with dlopen, driven through the
// one entry point, released and unloaded again.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>

#include "foundation/active/Errors.h"
#include "include/navigator/NavigatorBridge.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define NAV_LEAK_CHECK 1
#endif

namespace {

namespace fs = std::filesystem;

// A data folder with the demo packs (no map), removed at the end.
class TDataFolder {
public:
    TDataFolder() {
        // In memory where the system offers it: the timing test measures the
        // library's own waiting, and a disk busy with other tests' writes
        // would add its flushes to the count.
        std::error_code error;
        const bool memory = fs::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0;
        char pattern[] = "/dev/shm/navhost-lib-XXXXXX";
        char fallback[] = "/tmp/navhost-lib-XXXXXX";
        const char* made = memory ? mkdtemp(pattern) : nullptr;
        iPath = made ? made : mkdtemp(fallback);
        for (const char* pack : {"data.chk", "data_ra.chk", "data_ts.chk", "data_sp.chk"}) {
            fs::copy_file(fs::path(NAV_DEMO_DATA) / pack, iPath / pack);
        }
    }
    ~TDataFolder() {
        std::error_code ignored;
        fs::remove_all(iPath, ignored);
    }
    fs::path iPath;
};

std::string gUserPath;

void Callback(int32_t aCode, void* aData) {
    if (aCode == KNavigatorHostCallbackUserDataPath) {
        std::snprintf(static_cast<char*>(aData), KNavigatorUserDataPathSize, "%s/", gUserPath.c_str());
    } else if (aCode == KNavigatorHostCallbackDeviceType) {
        std::snprintf(static_cast<char*>(aData), KNavigatorDeviceTypeSize, "DESKTOP");
    }
}

// Loads the library, starts it on aFolder, runs aFrames frames, releases
// the bridge and unloads the library: true when every step worked.
bool LoadStartRunRelease(const fs::path& aFolder, int32_t aFrames) {
    void* library = dlopen(NAV_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        ADD_FAILURE() << dlerror();
        return false;
    }
    auto entry = reinterpret_cast<TGetNavigatorBridgeInterface>(dlsym(library, "GetNavigatorBridgeInterface"));
    bool ok = entry != nullptr;
    NavigatorBridgeInterface* bridge = ok ? entry() : nullptr;
    if (bridge) {
        gUserPath = aFolder.string();
        const std::string paths = aFolder.string();
        TNavigatorInitRecord record = {};
        record.iWidth = 480;
        record.iHeight = 272;
        record.iCallback = &Callback;
        record.iPaths = paths.c_str();
        record.iDeviceModel = 29;
        try {
            ok = bridge->Init(&record);
            for (int32_t frame = 0; ok && frame < aFrames; ++frame) bridge->RunFrame();
            ok = ok && bridge->GetFrameBuffer() != nullptr;
            bridge->Release();
        } catch (int32_t aCode) {
            ADD_FAILURE() << "leave " << aCode << " " << ErrorName(aCode);
            ok = false;
        }
    }
    dlclose(library);
    return ok && bridge;
}

// Seconds this thread has run and has waited for a processor, from the
// kernel's scheduler statistics: what is left of the wall time beyond both
// is time the thread slept. A busy machine lengthens the wait for a
// processor, never the sleeping, so the figure does not depend on the load.
// Falls back to the process's CPU time where the statistics are missing.
double ThreadBusySeconds() {
    if (FILE* f = std::fopen("/proc/thread-self/schedstat", "r")) {
        unsigned long long running = 0, waiting = 0;
        const int read = std::fscanf(f, "%llu %llu", &running, &waiting);
        std::fclose(f);
        if (read == 2) return double(running + waiting) / 1e9;
    }
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

class LibraryHost : public testing::Test {
protected:
    // The library's own clock runs on virtual time: idle waits do not sleep.
    void SetUp() override { setenv("NAV_VIRTUAL_CLOCK", "1000", 1); }
    void TearDown() override { unsetenv("NAV_VIRTUAL_CLOCK"); }
    TDataFolder iData;
};

TEST_F(LibraryHost, TheEntryPointIsTheOnlyExportedSymbol) {
    const std::string command = std::string("nm -D --defined-only ") + NAV_LIBRARY;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> names;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        const size_t space = text.rfind(' ');
        names.insert(space == std::string::npos ? text : text.substr(space + 1));
    }
    ASSERT_EQ(pclose(pipe), 0) << command;
    EXPECT_EQ(names, std::set<std::string>{"GetNavigatorBridgeInterface"});
}

TEST_F(LibraryHost, ReleaseAndUnloadLeaveNothingBehind) {
    ASSERT_TRUE(LoadStartRunRelease(iData.iPath, 3));
    // Unloaded for real: nothing of the library pins it in memory, so what
    // it still held would now be lost.
    EXPECT_EQ(dlopen(NAV_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr);
#if NAV_LEAK_CHECK
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "memory of the released library was leaked";
#endif
}

TEST_F(LibraryHost, StartFrameAndReleaseWaitOnNothing) {
    // Start, one frame and release cost their work and no sleeping: the time
    // that passes beyond the thread's running and waiting for a processor
    // stays small. The best of up to eight counts, so that a page fault
    // storm or a disk stall in one run does not decide.
    double best = 1e9;
    for (int32_t attempt = 0; attempt < 8 && best >= 0.1; ++attempt) {
        const auto start = std::chrono::steady_clock::now();
        const double busyStart = ThreadBusySeconds();
        ASSERT_TRUE(LoadStartRunRelease(iData.iPath, 1));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double idle = wall - (ThreadBusySeconds() - busyStart);
        if (idle < best) best = idle;
    }
    EXPECT_LT(best, 0.1) << "seconds of waiting beyond the work";
}

} // namespace
