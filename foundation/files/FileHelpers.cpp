#include "foundation/files/FileHelpers.h"

#include <cstring>
#include <mutex>

#include "foundation/files/OsPath.h"
#include "foundation/text/Hash.h"
#include "foundation/text/Tdes.h"
#include "platform/FileSystem.h"

int32_t MakeDirectory(const Tdes& aPath) {
    TOsPath path(aPath);
    return path.IsEmpty() ? -1 : platform::CreateFolder(path.Get());
}

int32_t RemoveDirectory(const Tdes& aPath) {
    TOsPath path(aPath);
    return path.IsEmpty() ? -1 : platform::RemoveFolder(path.Get());
}

int32_t DirectoryExists(const Tdes& aPath) {
    TOsPath path(aPath);
    return !path.IsEmpty() && platform::IsFolder(path.Get()) ? 1 : 0;
}

int32_t PathExists(const Tdes& aPath) {
    TOsPath path(aPath);
    return !path.IsEmpty() && platform::PathMatches(path.Get()) ? 1 : 0;
}

int32_t FileDelete(const Tdes& aPath) {
    TOsPath path(aPath);
    return path.IsEmpty() ? -1 : platform::DeleteFileAt(path.Get());
}

int32_t FileMove(const Tdes& aFrom, const Tdes& aTo) {
    constexpr int32_t KNoSuchFile = 2;  // the operating system's "not found"
    TOsPath from(aFrom);
    TOsPath to(aTo);
    if (from.IsEmpty() || to.IsEmpty()) return KNoSuchFile;
    return platform::MoveNoReplace(from.Get(), to.Get());
}

int32_t FileCopy(const Tdes& aFrom, const Tdes& aTo) {
    TOsPath from(aFrom);
    TOsPath to(aTo);
    if (from.IsEmpty() || to.IsEmpty()) return -1;
    return platform::CopyFileReplacing(from.Get(), to.Get());
}

int32_t FileSize(const Tdes& aPath) {
    TOsPath path(aPath);
    if (path.IsEmpty()) return -1;
    int64_t size = platform::FileSizeAt(path.Get());
    if (size < 0 || size >= (int64_t(1) << 32)) return -1;
    return int32_t(uint32_t(size));
}

int32_t FileModifiedTime(const Tdes& aPath, int32_t* aSeconds) {
    TOsPath path(aPath);
    int64_t seconds = 0;
    if (path.IsEmpty() || platform::FileModifiedSeconds(path.Get(), &seconds) != 0) return 1;
    // The system keeps times in 32 bits; later times cannot be represented.
    if (seconds < 0 || seconds > INT32_MAX) return 1;
    *aSeconds = int32_t(seconds);
    return 0;
}

uint32_t DiskFreeKb(const Tdes& aPath) {
    TOsPath path(aPath);
    if (path.IsEmpty()) return 0xFFFFFFFFu;
    int64_t bytes = platform::FreeBytesAvailable(path.Get());
    if (bytes < 0) return 0xFFFFFFFFu;
    uint64_t kb = uint64_t(bytes) >> 10;
    // 4 TiB or more does not fit in 32 bits of kilobytes.
    if (kb >> 32) return 0xFFFFFFFFu;
    return uint32_t(kb);
}

int32_t CreateTempFile(Tdes& aOut) {
    if (aOut.Capacity() < 260) return 0;
    char path[TOsPath::KMaxBytes];
    int32_t length = platform::CreateUniqueTempFile(path, int32_t(sizeof(path)));
    if (length < 0) return 0;
    if (length > aOut.Capacity() - 1) {
        TOsPath remove(path);
        platform::DeleteFileAt(remove.Get());
        return 0;
    }
    aOut.CopyBytes(path, length);
    return 1;
}

namespace {

// The instance the file layer reports to, and the lock that lets files be
// written from other threads than the one that asks.
CFileExistsCache* gReported = nullptr;
std::mutex gAnswersLock;

// The key of a path in the file system's form: the hash of its bytes with
// ASCII letters folded and without a trailing "/". False for an empty path
// and for one with wildcards in its last component.
bool PathKey(const char* aOsPath, uint64_t& aKey) {
    size_t n = std::strlen(aOsPath);
    while (n > 1 && aOsPath[n - 1] == '/') --n;
    if (n == 0) return false;
    char folded[TOsPath::KMaxBytes];
    size_t lastStart = 0;
    for (size_t i = 0; i < n; ++i) {
        const char c = aOsPath[i];
        if (c == '/') lastStart = i + 1;
        folded[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    for (size_t i = lastStart; i < n; ++i)
        if (folded[i] == '*' || folded[i] == '?') return false;
    aKey = HashBytes64(folded, int32_t(n), KTextHashSeed64);
    return true;
}

} // namespace

CFileExistsCache& CFileExistsCache::Instance() {
    // Created at the first call, destroyed when the process ends.
    static CFileExistsCache cache;
    static const bool reported = [] {
        std::lock_guard<std::mutex> lock(gAnswersLock);
        gReported = &cache;
        platform::SetPathChangeListener(&CFileExistsCache::PathChanged);
        return true;
    }();
    (void)reported;
    return cache;
}

CFileExistsCache::~CFileExistsCache() {
    std::lock_guard<std::mutex> lock(gAnswersLock);
    if (gReported != this) return;
    platform::SetPathChangeListener(nullptr);
    gReported = nullptr;
}

void CFileExistsCache::PathChanged(const char* aOsPath, bool aBelow) {
    std::lock_guard<std::mutex> lock(gAnswersLock);
    if (!gReported) return;
    uint64_t key;
    if (aBelow) gReported->ClearAnswers();
    else if (PathKey(aOsPath, key)) gReported->ForgetKey(key, nullptr);
}

int32_t CFileExistsCache::FileExists(const Tdes& aPath) {
    if (aPath.ByteLength() == 0) return 0;
    TOsPath path(aPath);
    if (path.IsEmpty()) return 0;
    uint64_t key;
    if (!PathKey(path.Get(), key)) return platform::PathMatches(path.Get()) ? 1 : 0;
    // Asked under the lock: a file written meanwhile on another thread is
    // reported after the answer is kept, not before.
    std::lock_guard<std::mutex> lock(gAnswersLock);
    CRBTree<uint64_t, uint32_t>::TNode node;
    if (iAnswers.Find(key, node)) return int32_t(node.iValue);
    const int32_t exists = platform::PathMatches(path.Get()) ? 1 : 0;
    iAnswers.Insert(key, uint32_t(exists));  // when it cannot be kept, the next call asks again
    return exists;
}

void CFileExistsCache::Clear() {
    std::lock_guard<std::mutex> lock(gAnswersLock);
    ClearAnswers();
}

void CFileExistsCache::ClearAnswers() {
    CRBTree<uint64_t, uint32_t>::TNode node;
    while (iAnswers.Root() >= 0) iAnswers.Remove(iAnswers.Nodes()[iAnswers.Root()].iKey, node);
}

int32_t CFileExistsCache::Forget(const Tdes& aPath, int32_t* aWasExisting) {
    if (aPath.ByteLength() == 0) {
        if (aWasExisting) *aWasExisting = 0;
        return 0;
    }
    TOsPath path(aPath);
    uint64_t key;
    if (path.IsEmpty() || !PathKey(path.Get(), key)) return 0;
    std::lock_guard<std::mutex> lock(gAnswersLock);
    return ForgetKey(key, aWasExisting);
}

int32_t CFileExistsCache::ForgetKey(uint64_t aKey, int32_t* aWasExisting) {
    CRBTree<uint64_t, uint32_t>::TNode node;
    if (!iAnswers.Remove(aKey, node)) return 0;
    if (aWasExisting) *aWasExisting = int32_t(node.iValue);
    return 1;
}
