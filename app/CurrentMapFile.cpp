/*
 * Translates the folder of the current map between a desktop path and a device path, and keeps the
 * device form in a small marker file. Writing replaces the desktop root by a fixed device root,
 * and reading puts the root valid at that moment back in its place, so the record holds no desktop
 * root. Both directions depend on the base and second paths, which must be set first. Nothing is
 * cached between calls.
 */
#include "app/CurrentMapFile.h"

#include <cstring>

#include "app/HostPaths.h"
#include "foundation/active/Memory.h"
#include "foundation/text/CharClass.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/GameFile.h"

namespace {

const char KMarkerName[] = "CurrentMap.dat";
const char KSdCardRoot[] = "/mnt/sdcard/";      // the base path
const char KMovinandRoot[] = "/mnt/movinand/";  // the second path
// The largest accepted count is 259, which leaves room in the 261-byte read buffer for the
// terminator added after reading.
constexpr uint32_t KMaxText = 260;              // counts from here on are refused
constexpr int32_t KResultSize = 261;

// No separator is inserted, so the base path must end in one. The length check expects the base
// path plus 14 characters; a shorter result means that the name did not fit, and the callers then
// give up before opening a wrong file.
bool MarkerPath(Tdes& aOut) {
    aOut.Copy(GetBasePath());
    aOut.Append(Tptr(KMarkerName));
    return aOut.ByteLength() == GetBasePath().ByteLength() + int32_t(sizeof(KMarkerName)) - 1;
}

// Folder texts compare without regard to case, and "/" and "\\" name the
// same separator.
bool SameFolderText(const uint8_t* aA, const uint8_t* aB, int32_t aCount) {
    for (int32_t i = 0; i < aCount; ++i) {
        const bool separators = (aA[i] == '/' || aA[i] == '\\') && (aB[i] == '/' || aB[i] == '\\');
        if (!separators && UpperByte(aA[i]) != UpperByte(aB[i])) return false;
    }
    return true;
}

// Case is ignored, but unlike in SameFolderText a backslash does not match "/". The length test
// comes first, so that a short text is not read past its end.
bool StartsWithRoot(const char* aText, int32_t aLength, const char* aRoot) {
    const int32_t n = int32_t(std::strlen(aRoot));
    if (aLength < n) return false;
    for (int32_t i = 0; i < n; ++i)
        if (UpperByte(uint8_t(aText[i])) != UpperByte(uint8_t(aRoot[i]))) return false;
    return true;
}

} // namespace

char* ReadCurrentMapFile() {
    Tbuf<KHostPathSize + 16> path;
    if (!MarkerPath(path)) return nullptr;
    RGameFile file;
    if (file.Open(path) != 0) return nullptr;
    uint8_t count[4];
    char text[KMaxText + 1];
    uint32_t n = 0;
    bool ok = file.Read(count, 4) == 4;
    if (ok) {
        // Putting the number together byte by byte makes the format independent of the machine's
        // byte order.
        n = uint32_t(count[0]) | uint32_t(count[1]) << 8 | uint32_t(count[2]) << 16 | uint32_t(count[3]) << 24;
        // The count is checked before it is used as a read length; otherwise a damaged file could
        // overrun the buffer.
        ok = n < KMaxText && file.Read(text, int32_t(n)) == int32_t(n);
    }
    file.Close();
    if (!ok) return nullptr;
    // The file need not contain the terminator: this one bounds strlen, which also stops at an
    // earlier NUL.
    text[n] = 0;

    const int32_t length = int32_t(std::strlen(text));
    const Tdes* root = nullptr;
    int32_t cut = 0;
    // The cuts, 12 and 14, are the lengths of the two device roots and must change with them.
    if (StartsWithRoot(text, length, KSdCardRoot)) {
        root = &GetBasePath();
        cut = 12;
    } else if (StartsWithRoot(text, length, KMovinandRoot)) {
        // A record made below the second path still resolves when no second path is set, then
        // below the base path.
        root = GetSecondPath().ByteLength() > 0 ? &GetSecondPath() : &GetBasePath();
        cut = 14;
    } else {
        return nullptr;
    }
    // With the base path "C:\Nav\" (7) and the text "/mnt/sdcard/Maps/France/" (24), the total is
    // 7 + 24 - 12 = 19, and the result is "C:\Nav\Maps\France\".
    const int32_t total = root->ByteLength() + length - cut;
    if (total >= KResultSize) return nullptr;  // would not fit the answer

    char* result = static_cast<char*>(SysAlloc(KResultSize));
    if (!result) return nullptr;
    std::memcpy(result, root->Ptr(), size_t(root->ByteLength()));
    std::memcpy(result + root->ByteLength(), text + cut, size_t(length - cut));
    result[total] = 0;
    for (int32_t i = 0; i < total; ++i)
        if (result[i] == '/') result[i] = '\\';
    return result;
}

int32_t WriteCurrentMapFile(const Tdes& aFolder) {
    const Tdes& base = GetBasePath();
    const Tdes& second = GetSecondPath();
    const bool belowBase = aFolder.ByteLength() >= base.ByteLength() &&
                           SameFolderText(aFolder.Ptr(), base.Ptr(), base.ByteLength());
    const Tdes& root = belowBase ? base : second;
    const bool rootIsBase = belowBase || (second.ByteLength() == base.ByteLength() &&
                                          SameFolderText(second.Ptr(), base.Ptr(), base.ByteLength()));
    const char* deviceRoot = second.ByteLength() == 0 || rootIsBase ? KSdCardRoot : KMovinandRoot;

    Tbuf<1024> text;
    text.CopyZ(deviceRoot);
    // Limiting the cut to the folder's own length keeps the remaining length from going negative
    // when the folder is shorter than the root.
    const int32_t cut = root.ByteLength() < aFolder.ByteLength() ? root.ByteLength() : aFolder.ByteLength();
    text.AppendBytes(aFolder.Ptr() + cut, aFolder.ByteLength() - cut);
    uint8_t* p = text.Ptr();
    for (int32_t i = 0; i < text.ByteLength(); ++i)
        if (p[i] == '\\') p[i] = '/';
    const int32_t length = text.ByteLength();
    // This runs after the conversion, so an added separator stays a backslash. Reading copes, as
    // it converts only "/" and leaves backslashes alone.
    if (length == 0 || (p[length - 1] != '/' && p[length - 1] != '\\')) text.AppendBytes("\\", 1);

    Tbuf<KHostPathSize + 16> path;
    if (!MarkerPath(path)) return 0;
    RGameFile file;
    if (file.OpenWrite(path) != 0) return 0;
    // The terminator is counted and written: "/mnt/sdcard/Maps/France\" has 24 characters, so the
    // count bytes are 25, 0, 0, 0.
    const uint32_t n = uint32_t(text.ByteLength()) + 1;
    const uint8_t count[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    const bool written = file.Write(count, 4) == 0 && file.Write(text.PtrZ(), int32_t(n)) == 0;
    const int32_t closed = file.Close();
    // A marker that was not written whole must not be reported as written.
    return written ? closed : KErrIncompleteWrite;
}
