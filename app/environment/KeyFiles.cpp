/*
 * Reads short text lines from key files: any one line as text, or the first line as a binary
 * export key. Each call opens the file anew.
 */
#include "app/environment/KeyFiles.h"

#include <cstring>

#include "foundation/files/GameFile.h"
#include "foundation/text/Tdes.h"
#include "tracking/trips/TripEncryption.h"

namespace {

int32_t HexDigit(char aChar) {
    if (aChar >= '0' && aChar <= '9') return aChar - '0';
    if (aChar >= 'a' && aChar <= 'f') return aChar - 'a' + 10;
    if (aChar >= 'A' && aChar <= 'F') return aChar - 'A' + 10;
    return -1;
}

} // namespace

void ReadKeyFileLine(const Tdes& aPath, int32_t aLine, Tdes& aOut) {
    aOut.SetLength(0);
    RGameFile file;
    if (aLine < 0 || file.Open(aPath) != 0) return;
    char line[KMaxKeyLineBytes + 1];
    int32_t length = 0;
    // Lines count from 0 and are reached by reading past the earlier ones. A file that ends too
    // soon, or an overlong line, leaves aOut empty.
    for (int32_t i = 0; i <= aLine; ++i) {
        length = file.ReadWholeLine(line, int32_t(sizeof line));
        if (length < 0) return;
    }
    if (length > 0 && length <= KMaxKeyLineBytes) aOut.CopyBytes(line, length);
}

int32_t ReadExportKeyFile(const Tdes& aPath, uint8_t* aOut) {
    RGameFile file;
    if (file.Open(aPath) != 0) return 0;
    char line[KMaxKeyLineBytes + 1] = {};
    const int32_t length = file.ReadWholeLine(line, int32_t(sizeof line));
    if (length < 2 * KExportKeyLength || length > KMaxKeyLineBytes) return 0;
    // Collected locally so that a bad digit leaves aOut untouched. The digit pair "3f" becomes 3
    // << 4 | 15 = 63; characters after the needed digits are ignored.
    uint8_t key[KExportKeyLength];
    for (int32_t i = 0; i < KExportKeyLength; ++i) {
        const int32_t high = HexDigit(line[2 * i]), low = HexDigit(line[2 * i + 1]);
        if (high < 0 || low < 0) return 0;
        key[i] = uint8_t(high << 4 | low);
    }
    std::memcpy(aOut, key, sizeof key);
    return 1;
}
