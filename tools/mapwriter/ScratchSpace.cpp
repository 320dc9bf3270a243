#include "tools/mapwriter/ScratchSpace.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace mapwriter {

namespace {

namespace fs = std::filesystem;

// Arrays smaller than this stay in memory whatever the budget: a file and
// its mapping for a few pages would cost more than they hold.
constexpr size_t KSmallestSpill = size_t(1) << 20;

std::string Reason(int aError) { return std::error_code(aError, std::generic_category()).message(); }

// The bytes of files the process holds mapped in memory (0 when it cannot
// be read): the scratch files' pages, and a few of its own code's.
size_t ResidentFileBytes() {
    const int file = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (file < 0) return 0;
    char text[128];
    const ssize_t got = ::read(file, text, sizeof text - 1);
    ::close(file);
    if (got <= 0) return 0;
    text[got] = 0;
    unsigned long long size = 0, resident = 0, shared = 0;
    if (std::sscanf(text, "%llu %llu %llu", &size, &resident, &shared) != 3) return 0;
    return size_t(shared) * size_t(::sysconf(_SC_PAGESIZE));
}

} // namespace

CScratchSpace::CScratchSpace(std::string aParent, size_t aBudget) : iParent(std::move(aParent)), iBudget(aBudget) {}

CScratchSpace::~CScratchSpace() {
    {
        std::lock_guard<std::mutex> lock(iMutex);
        iStop = true;
    }
    iWake.notify_all();
    if (iWatcher.joinable()) iWatcher.join();
    if (!iFolder.empty()) {
        std::error_code ec;
        fs::remove_all(iFolder, ec);
    }
}

bool CScratchSpace::ShouldSpill(size_t aBytes) const {
    // The arrays kept in memory take at most half the budget, so that the
    // files' pages in use have the other half before they are handed back.
    return iBudget > 0 && aBytes >= KSmallestSpill &&
           size_t(std::max<ptrdiff_t>(0, iHeld.load())) + aBytes > iBudget / 2;
}

std::string CScratchSpace::MakeFolder() {
    fs::path parent = iParent;
    if (parent.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        parent = tmp && *tmp ? tmp : "/tmp";
    }
    std::random_device random;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const fs::path folder = parent / ("mapscratch." + std::to_string(::getpid()) + "." + std::to_string(random() & 0xFFFFFF));
        std::error_code ec;
        if (fs::create_directory(folder, ec)) return folder.string();
        if (ec && ec != std::errc::file_exists)
            throw std::runtime_error("cannot make a scratch folder in " + parent.string() + ": " + ec.message());
    }
    throw std::runtime_error("cannot make a scratch folder in " + parent.string());
}

void* CScratchSpace::Map(size_t aBytes, int& aFile, bool aAtRandom) {
    std::unique_lock<std::mutex> lock(iMutex);
    if (iFolder.empty()) iFolder = MakeFolder();
    const std::string path = iFolder + "/array" + std::to_string(iFiles++);
    const int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0) throw std::runtime_error("cannot write scratch file " + path + ": " + Reason(errno));
    // Gone from the folder at once: the space is freed with the mapping,
    // whatever becomes of the process.
    ::unlink(path.c_str());
    // The room is taken now, so that a full disk is an error here and not a
    // fault at some later write into the mapping.
    const int room = ::posix_fallocate(file, 0, off_t(aBytes));
    if (room != 0) {
        ::close(file);
        throw std::runtime_error("no room for scratch files in " + iFolder + ": " + Reason(room));
    }
    void* data = ::mmap(nullptr, aBytes, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    if (data == MAP_FAILED) {
        const int error = errno;
        ::close(file);
        throw std::runtime_error("cannot map scratch file in " + iFolder + ": " + Reason(error));
    }
    // An array read at random has the pages asked for only, not their
    // neighbours as well (a read would bring in sixteen pages, or more),
    // at a cost: each page is made, read or written again one fault at a
    // time. The others, read and written in order, have them in batches:
    // their first writes, and a pass over what was handed back, cost a
    // small part of that.
    if (aAtRandom) ::madvise(data, aBytes, MADV_RANDOM);
    iMappings.emplace_back(data, aBytes);
    ++iSpills;
    aFile = file;
    if (!iWatcher.joinable()) iWatcher = std::thread([this] { Watch(); });
    return data;
}

void* CScratchSpace::Grow(void* aData, size_t aOld, size_t aBytes, int aFile, bool aAtRandom) {
    std::lock_guard<std::mutex> lock(iMutex);
    const int room = ::posix_fallocate(aFile, 0, off_t(aBytes));
    if (room != 0) throw std::runtime_error("no room for scratch files in " + iFolder + ": " + Reason(room));
    void* data = ::mremap(aData, aOld, aBytes, MREMAP_MAYMOVE);
    if (data == MAP_FAILED) throw std::runtime_error("cannot map scratch file in " + iFolder + ": " + Reason(errno));
    if (aAtRandom) ::madvise(data, aBytes, MADV_RANDOM);
    for (auto& mapping : iMappings)
        if (mapping.first == aData) mapping = {data, aBytes};
    return data;
}

void CScratchSpace::Unmap(void* aData, size_t aBytes, int aFile) {
    std::lock_guard<std::mutex> lock(iMutex);
    ::munmap(aData, aBytes);
    ::close(aFile);
    for (size_t i = 0; i < iMappings.size(); ++i)
        if (iMappings[i].first == aData) {
            iMappings[i] = iMappings.back();
            iMappings.pop_back();
            break;
        }
}

void CScratchSpace::Release() {
    std::lock_guard<std::mutex> lock(iMutex);
    ReleaseHeld();
}

void CScratchSpace::ReleaseHeld() {
    // Shared file pages: handing them back keeps their contents in the
    // file, and a later read maps them in again.
    for (const auto& [data, bytes] : iMappings) ::madvise(data, bytes, MADV_DONTNEED);
}

void CScratchSpace::Watch() {
    // Often enough that an array read at random cannot pull much more
    // than its share back in between two looks. The arrays in memory have
    // half the budget (ShouldSpill), the files' pages the other half.
    constexpr auto KLook = std::chrono::milliseconds(2);
    std::unique_lock<std::mutex> lock(iMutex);
    while (!iWake.wait_for(lock, KLook, [this] { return iStop; })) {
        lock.unlock();
        const bool over = ResidentFileBytes() > iBudget / 2;
        lock.lock();
        if (!over || iStop) continue;
        ReleaseHeld();
    }
}

} // namespace mapwriter
