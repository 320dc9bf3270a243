/*
 * Reads and writes whole files through raw descriptors, after turning each backslash of the path
 * into a slash. Reads and writes loop until the count is reached, since the system may transfer
 * less per call and a signal may interrupt it. Writes go through a neighbouring ".tmp" file and a
 * rename, and every failure comes back as a negative code.
 */
#include "platform/FileIo.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::string OsPath(const char* aPath) {
    std::string path(aPath ? aPath : "");
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

bool WriteAll(int aFd, const uint8_t* aData, int32_t aLength) {
    while (aLength > 0) {
        const ssize_t n = ::write(aFd, aData, size_t(aLength));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        aData += n;
        aLength -= int32_t(n);
    }
    return true;
}

} // namespace

bool FileExists(const char* aPath) {
    struct stat st {};
    return ::stat(OsPath(aPath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int64_t FileSize(const char* aPath) {
    struct stat st {};
    // Folders and devices are refused as well, so a size is reported for regular files alone.
    if (::stat(OsPath(aPath).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return KFileCannotOpen;
    return int64_t(st.st_size);
}

int32_t ReadFileBytes(const char* aPath, void* aBuffer, int32_t aMax) {
    const int fd = ::open(OsPath(aPath).c_str(), O_RDONLY | O_CLOEXEC);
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
        // End of file before aMax is no error: a 10-byte file read with aMax 64 returns 10.
        if (n == 0) break;
        total += int32_t(n);
    }
    ::close(fd);
    return total;
}

int32_t WriteFileBytes(const char* aPath, const void* aData, int32_t aLength) {
    const std::string path = OsPath(aPath);
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return KFileCannotOpen;
    bool ok = WriteAll(fd, static_cast<const uint8_t*>(aData), aLength);
    // The data must reach the disk before the rename, or a crash could leave the real name on an
    // incomplete file. The call stands left of && so that it runs even after a failed write, as
    // does close.
    ok = (::fsync(fd) == 0) && ok;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return 0;
    ::unlink(temp.c_str());
    return KFileWriteFailed;
}

} // namespace platform
