/*
 * Carries out file and folder operations on paths whose letter case may differ from the names on
 * disk. Most operations first pass the path through Resolve, which corrects it component by
 * component with FindCaseless, and then make the system call. FindCaseless shares a small, locked
 * table of earlier folder scans between threads. Operations that alter names or contents then
 * report the caller's own spelling, not the resolved one, through Changed. Folder listings are
 * separate objects that the caller opens, steps through and closes.
 */
#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
#include <string>

namespace platform {

namespace {

// lstat does not follow links, so a link whose target is gone still counts as an existing name.
bool Exists(const std::string& aPath) {
    struct stat st;
    return ::lstat(aPath.c_str(), &st) == 0;
}

// The answers of the last folder scans, kept while their folder is
// unchanged. A missing file is looked up again and again (a settings file
// read at every lookup, a data file probed at every start), and each miss
// would read the whole folder. A folder's change time moves whenever an
// entry is added, removed or renamed, but only at the file system's
// granularity (up to two seconds): an answer is kept only when its folder
// had not changed for longer than that before the scan, so that a change
// after the scan always shows as a newer time.
struct TCaselessAnswer {
    // Device and inode identify the folder itself, so different paths to the same folder share
    // their answers. An empty iFound is a valid answer too: the name was looked for and is not
    // there.
    dev_t iDevice = 0;
    ino_t iInode = 0;
    timespec iModified{};
    timespec iChanged{};
    std::string iName;
    std::string iFound;
};

constexpr size_t KKeptAnswers = 32;
// Compared with whole seconds and a strict >: a folder changed at second 100 and scanned at 103 is
// not remembered, scanned at 104 it is.
constexpr time_t KQuietSeconds = 3;

// Guards gAnswers and gNextAnswer. It is not held while a folder is read, so a slow scan does not
// hold up lookups from other threads.
std::mutex gAnswersLock;
TCaselessAnswer gAnswers[KKeptAnswers];
size_t gNextAnswer = 0;

bool SameTime(const timespec& aA, const timespec& aB) { return aA.tv_sec == aB.tv_sec && aA.tv_nsec == aB.tv_nsec; }

// The name in aFolder that equals aName ignoring ASCII letter case, or empty.
std::string FindCaseless(const std::string& aFolder, const std::string& aName) {
    const char* folder = aFolder.empty() ? "." : aFolder.c_str();
    struct stat st;
    // The times must be taken before the scan. If the folder changes during the scan, the answer
    // is stored under the old times and no later lookup matches it.
    const bool known = ::stat(folder, &st) == 0;
    if (known) {
        std::lock_guard<std::mutex> lock(gAnswersLock);
        for (const TCaselessAnswer& answer : gAnswers)
            if (answer.iInode == st.st_ino && answer.iDevice == st.st_dev && SameTime(answer.iModified, st.st_mtim) &&
                SameTime(answer.iChanged, st.st_ctim) && answer.iName == aName)
                return answer.iFound;
    }
    const time_t scanned = ::time(nullptr);
    DIR* dir = ::opendir(folder);
    if (!dir) return std::string();
    std::string found;
    while (dirent* entry = ::readdir(dir)) {
        // When several names differ only in case, the first one readdir delivers wins, and that
        // order is up to the file system.
        if (::strcasecmp(entry->d_name, aName.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    if (known && scanned - st.st_mtim.tv_sec > KQuietSeconds && scanned - st.st_ctim.tv_sec > KQuietSeconds) {
        std::lock_guard<std::mutex> lock(gAnswersLock);
        // The slots are filled in turn: after slot 31 the index returns to 0 and the oldest answer
        // is overwritten.
        TCaselessAnswer& answer = gAnswers[gNextAnswer];
        gNextAnswer = (gNextAnswer + 1) % KKeptAnswers;
        answer.iDevice = st.st_dev;
        answer.iInode = st.st_ino;
        answer.iModified = st.st_mtim;
        answer.iChanged = st.st_ctim;
        answer.iName = aName;
        answer.iFound = found;
    }
    return found;
}

// aPath with every component that exists under another letter case replaced
// by its real name; components after the first missing one stay as given.
std::string Resolve(const char* aPath) {
    std::string path(aPath);
    // An exact match costs one lstat and no folder scan, and keeps the path precisely as given.
    if (path.empty() || Exists(path)) return path;
    std::string out;
    size_t pos = 0;
    if (path[0] == '/') {
        out = "/";
        pos = 1;
    }
    bool resolving = true;
    // With "/data/foo.txt" on disk, "/Data/Foo.txt" starts with out = "/"; "Data" is missing there
    // and becomes "data", then "Foo.txt" is looked up in "/data/" and becomes "foo.txt". Empty
    // components are skipped, so doubled slashes collapse into one.
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        std::string name = path.substr(pos, end - pos);
        if (!name.empty()) {
            if (!out.empty() && out.back() != '/') out += '/';
            std::string folder = out;
            if (resolving && name != "." && name != ".." && !Exists(folder + name)) {
                std::string real = FindCaseless(folder.empty() ? std::string() : folder, name);
                // Nothing can exist below a missing component, so the remaining names are copied
                // without touching the disk. This is also how the name of a file about to be
                // created keeps its case.
                if (real.empty()) resolving = false; else name = real;
            }
            out += name;
        }
        if (end == path.size()) {
            // A trailing slash is carried over, since the system treats "name/" as a demand for a
            // folder.
            if (!path.empty() && path.back() == '/' && out.back() != '/') out += '/';
            break;
        }
        pos = end + 1;
    }
    return out;
}

bool HasWildcards(const std::string& aName) { return aName.find_first_of("*?") != std::string::npos; }

// Atomic because the listener may be set while other threads write files; the release store and
// acquire load make what was set up before the store visible to the thread that calls it.
std::atomic<TPathChanged> gPathChanged{nullptr};

// The listener runs on the calling thread before the operation returns, so its time is added to
// that of each file operation. The pointer is loaded once, so it cannot turn null between test and
// call.
void Changed(const char* aPath, bool aBelow = false) {
    if (TPathChanged listener = gPathChanged.load(std::memory_order_acquire)) listener(aPath, aBelow);
}

bool IsFolderAt(const std::string& aPath) {
    struct stat st;
    return ::lstat(aPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

void SetPathChangeListener(TPathChanged aListener) { gPathChanged.store(aListener, std::memory_order_release); }

std::FILE* OpenFileStream(const char* aPath, const char* aMode) {
    std::string path = Resolve(aPath);
    struct stat st;
    // A folder opens as a stream on Linux; it never did where the system comes from.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return nullptr;
    std::FILE* stream = std::fopen(path.c_str(), aMode);
    // "rb" reports nothing, while "wb", "ab" and "r+b" do. The report comes after fopen, which
    // creates or empties the file, and is made even if the open failed.
    if (std::strpbrk(aMode, "wa+")) Changed(aPath);
    return stream;
}

int32_t ReadFileBytes(const char* aPath, void* aBuffer, int32_t aMax) {
    const int fd = ::open(Resolve(aPath).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return KFileCannotOpen;
    auto* out = static_cast<uint8_t*>(aBuffer);
    int32_t total = 0;
    while (total < aMax) {
        const ssize_t n = ::read(fd, out + total, size_t(aMax - total));
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return KFileCannotOpen;
        }
        if (n == 0) break;
        total += int32_t(n);
    }
    ::close(fd);
    return total;
}

namespace {
// Leaves either the complete new file under aPath or the old one untouched. The temporary has to
// lie in the same folder, because rename does not work across file systems.
int32_t WriteThroughTemporary(const std::string& aPath, const std::string& aTemp, const void* aData, int32_t aLength) {
    const int fd = ::open(aTemp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return KFileCannotOpen;
    auto* data = static_cast<const uint8_t*>(aData);
    bool ok = true;
    for (int32_t left = aLength; ok && left > 0;) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) { ok = false; break; }
        data += n;
        left -= int32_t(n);
    }
    // Flushed before the rename, so that the final name does not point at data still waiting to be
    // written. Both fsync and close run whatever happened earlier, and either can turn success
    // into failure.
    ok = (::fsync(fd) == 0) && ok;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(aTemp.c_str(), aPath.c_str()) == 0) return 0;
    ::unlink(aTemp.c_str());
    return KFileWriteFailed;
}
} // namespace

int32_t WriteFileBytes(const char* aPath, const void* aData, int32_t aLength) {
    const std::string path = Resolve(aPath);
    const int32_t result = WriteThroughTemporary(path, path + ".tmp", aData, aLength);
    Changed(aPath);
    // The temporary name existed for a moment too, so a remembered answer about it may be stale.
    Changed((std::string(aPath) + ".tmp").c_str());
    return result;
}

int32_t CreateFolder(const char* aPath) {
    const int32_t result = ::mkdir(Resolve(aPath).c_str(), 0777) == 0 ? 0 : -1;
    Changed(aPath);
    return result;
}

int32_t RemoveFolder(const char* aPath) {
    const int32_t result = ::rmdir(Resolve(aPath).c_str()) == 0 ? 0 : -1;
    Changed(aPath);
    return result;
}

bool IsFolder(const char* aPath) {
    struct stat st;
    return ::stat(Resolve(aPath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathMatches(const char* aPath) {
    std::string path(aPath);
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!HasWildcards(name)) {
        struct stat st;
        // Without wildcards this is a plain existence test that follows links; files and folders
        // both count.
        return !path.empty() && ::stat(Resolve(aPath).c_str(), &st) == 0;
    }
    std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    // For fnmatch the dot is literal, so "*.*" would miss a name such as "README".
    if (name == "*.*") name = "*";
    TFolderListing* listing = OpenFolderListing(folder.c_str());
    if (!listing) return false;
    char entry[1024];
    bool isFolder = false;
    bool found = false;
    while (!found && NextFolderEntry(listing, entry, sizeof(entry), &isFolder))
        found = ::fnmatch(name.c_str(), entry, FNM_CASEFOLD | FNM_PERIOD) == 0;
    CloseFolderListing(listing);
    return found;
}

int32_t DeleteFileAt(const char* aPath) {
    std::string path = Resolve(aPath);
    struct stat st;
    // lstat looks at the link itself, so a link to a folder passes this test and unlink removes
    // the link, not the folder.
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
    const int32_t result = ::unlink(path.c_str()) == 0 ? 0 : -1;
    Changed(aPath);
    return result;
}

namespace {
// renameat2 with RENAME_NOREPLACE tests and renames in one step, so no other process can create
// the target in between. EINVAL and ENOSYS say that the flag or the call is not supported; any
// other error is the final answer. Failures are always positive, with EIO standing in if errno
// holds nothing usable.
int32_t Rename(const std::string& aFrom, const std::string& aTo) {
    if (::renameat2(AT_FDCWD, aFrom.c_str(), AT_FDCWD, aTo.c_str(), RENAME_NOREPLACE) == 0) return 0;
    int error = errno;
    if (error != EINVAL && error != ENOSYS) return error > 0 ? error : EIO;
    // File systems without the no-replace flag: test first, then rename.
    if (Exists(aTo)) return EEXIST;
    if (!Exists(aFrom)) return ENOENT;
    return ::rename(aFrom.c_str(), aTo.c_str()) == 0 ? 0 : (errno > 0 ? errno : EIO);
}
} // namespace

int32_t MoveNoReplace(const char* aFrom, const char* aTo) {
    const std::string from = Resolve(aFrom);
    // Has to be asked before the rename, since afterwards nothing is left at the old path to
    // examine.
    const bool folder = IsFolderAt(from);
    const int32_t result = Rename(from, Resolve(aTo));
    Changed(aFrom, folder);
    Changed(aTo, folder);
    return result;
}

namespace {
// The source is opened and checked before the target, because O_TRUNC empties the target at once:
// a missing source or a folder leaves an existing target as it was. Later failures can leave a
// partial target behind.
int32_t Copy(const std::string& aFrom, const std::string& aTo) {
    int in = ::open(aFrom.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return -1;
    struct stat st;
    if (::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(in);
        return -1;
    }
    int out = ::open(aTo.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        ::close(in);
        return -1;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        // write may take just part of the block. If it takes 40000 of 65536 bytes, the next turn
        // writes the remaining 25536 from buffer + 40000.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    ::close(in);
    // Some file systems report a failed write only at close, so its result decides as well.
    if (::close(out) != 0) ok = false;
    return ok ? 0 : -1;
}
} // namespace

int32_t CopyFileReplacing(const char* aFrom, const char* aTo) {
    const int32_t result = Copy(Resolve(aFrom), Resolve(aTo));
    Changed(aTo);
    return result;
}

int64_t FileSizeAt(const char* aPath) {
    struct stat st;
    if (::stat(Resolve(aPath).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
    return int64_t(st.st_size);
}

int32_t TruncateFileAt(const char* aPath, int64_t aSize) {
    if (aSize < 0) return -1;
    const std::string path = Resolve(aPath);
    Changed(aPath);
    return ::truncate(path.c_str(), off_t(aSize)) == 0 ? 0 : -1;
}

int32_t FileModifiedSeconds(const char* aPath, int64_t* aSeconds) {
    struct stat st;
    // On failure *aSeconds is left untouched, so the caller has to look at the result first.
    if (::stat(Resolve(aPath).c_str(), &st) != 0) return 1;
    *aSeconds = int64_t(st.st_mtim.tv_sec);
    return 0;
}

int32_t SetFileModifiedSeconds(const char* aPath, int64_t aSeconds) {
    struct timeval times[2];
    // utimes takes the access time first and the modification time second; both are set to the
    // same value.
    times[0].tv_sec = times[1].tv_sec = time_t(aSeconds);
    times[0].tv_usec = times[1].tv_usec = 0;
    return ::utimes(Resolve(aPath).c_str(), times) == 0 ? 0 : -1;
}

namespace {
std::string gReportedFolder;
int64_t gReportedFree = 0;
}  // namespace

void SetReportedFreeSpace(const char* aFolder, int64_t aBytes) {
    // The folder is stored resolved because FreeBytesAvailable compares it with resolved paths.
    // Trailing slashes are dropped below, so "/card/" and "/card" mean the same folder.
    gReportedFolder = aFolder && *aFolder ? Resolve(aFolder) : std::string();
    while (gReportedFolder.size() > 1 && gReportedFolder.back() == '/') gReportedFolder.pop_back();
    gReportedFree = aBytes;
}

int64_t FreeBytesAvailable(const char* aPath) {
    if (!gReportedFolder.empty()) {
        const std::string path = Resolve(aPath);
        // A common prefix is not enough: with "/card" set, "/card" and "/card/maps" match, but
        // "/cards" does not, because the character after the prefix is "s".
        if (path.compare(0, gReportedFolder.size(), gReportedFolder) == 0 &&
            (path.size() == gReportedFolder.size() || path[gReportedFolder.size()] == '/'))
            return gReportedFree;
    }
    struct statvfs vfs;
    if (::statvfs(Resolve(aPath).c_str(), &vfs) != 0) return -1;
    // f_bavail leaves out the blocks reserved for the superuser and counts in units of f_frsize:
    // 1000 blocks of 4096 bytes give 4096000. Widening to 64 bits comes before the multiplication,
    // so large volumes do not overflow a 32-bit type.
    return int64_t(uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize));
}

int32_t CreateUniqueTempFile(char* aOut, int32_t aSize) {
    const char* folder = std::getenv("TMPDIR");
    if (!folder || !*folder) folder = "/tmp";
    std::string pattern(folder);
    if (pattern.back() != '/') pattern += '/';
    pattern += "TMPXXXXXX";
    // "/tmp/TMPXXXXXX" has 14 characters and needs a buffer of 15 with the terminator.
    if (int32_t(pattern.size()) + 1 > aSize) return -1;
    std::strcpy(aOut, pattern.c_str());
    // mkstemp replaces the six X in place and creates the file in the same step, so no two callers
    // get the same name. The length does not change, which is why pattern.size() can be returned
    // below.
    int fd = ::mkstemp(aOut);
    if (fd < 0) {
        aOut[0] = 0;
        return -1;
    }
    ::close(fd);
    Changed(aOut);
    return int32_t(pattern.size());
}

int32_t CurrentFolder(char* aOut, int32_t aSize) {
    if (aSize <= 0 || !::getcwd(aOut, size_t(aSize))) return -1;
    return int32_t(std::strlen(aOut));
}

// Owns the open directory stream. iFolder ends in a slash unless it is empty, so an entry name can
// be appended directly.
struct TFolderListing {
    DIR* iDir;
    std::string iFolder;
};

TFolderListing* OpenFolderListing(const char* aPath) {
    std::string folder = Resolve(aPath);
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return nullptr;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    TFolderListing* listing = new (std::nothrow) TFolderListing{dir, folder};
    // Without a listing object nobody would own the stream, so it is closed here.
    if (!listing) ::closedir(dir);
    return listing;
}

bool NextFolderEntry(TFolderListing* aListing, char* aName, int32_t aSize, bool* aIsFolder) {
    while (dirent* entry = ::readdir(aListing->iDir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        size_t length = std::strlen(name);
        if (int64_t(length) + 1 > aSize) continue;
        bool isFolder = entry->d_type == DT_DIR;
        // Some file systems do not fill in the type, and for a link the type of its target counts;
        // both need a stat. A link to a folder is therefore reported as a folder, a broken link as
        // a file.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat st;
            isFolder = ::stat((aListing->iFolder + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        std::memcpy(aName, name, length + 1);
        *aIsFolder = isFolder;
        return true;
    }
    return false;
}

void CloseFolderListing(TFolderListing* aListing) {
    if (!aListing) return;
    ::closedir(aListing->iDir);
    // The listing is gone after this call; the pointer must not be used or closed again.
    delete aListing;
}

} // namespace platform
