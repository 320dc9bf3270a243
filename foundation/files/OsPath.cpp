/*
 * Converts a path into a fixed, NUL-terminated buffer, turning "\" into "/"; a path that cannot be
 * held whole becomes empty.
 */
#include "foundation/files/OsPath.h"

#include <cstring>

#include "foundation/text/Tdes.h"

TOsPath::TOsPath(const Tdes& aPath) {
    int32_t used = 0;
    const int32_t length = aPath.Length();
    for (int32_t i = 0; i < length; ++i) {
        uint32_t codePoint = DecodeWideChar(aPath.CharAt(i));
        if (codePoint == '\\') codePoint = '/';
        uint8_t bytes[4];
        int32_t n = EncodeUtf8Char(bytes, codePoint);
        // The >= keeps one byte for the terminator, so at most 4095 bytes fit.
        if (codePoint == 0 || n <= 0 || used + n >= KMaxBytes) {
            used = 0;  // a NUL inside or a path too long: name nothing
            break;
        }
        std::memcpy(iPath + used, bytes, size_t(n));
        used += n;
    }
    iPath[used] = 0;
}

TOsPath::TOsPath(const char* aBytes) {
    size_t n = aBytes ? std::strlen(aBytes) : 0;
    // Null and overlong input both end as the empty path.
    if (n >= size_t(KMaxBytes)) n = 0;
    for (size_t i = 0; i < n; ++i) iPath[i] = aBytes[i] == '\\' ? '/' : aBytes[i];
    iPath[n] = 0;
}
