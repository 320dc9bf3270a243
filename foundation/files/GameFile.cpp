#include "foundation/files/GameFile.h"

#include <cstring>

#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/files/OpenFileRegistry.h"
#include "foundation/files/OsPath.h"
#include "foundation/text/Tdes.h"
#include "platform/FileSystem.h"

namespace {

constexpr uint8_t KUtf8Mark[3] = {0xEF, 0xBB, 0xBF};

bool StartsWithMark(const void* aBytes, int32_t aLength) {
    return aLength >= 3 && std::memcmp(aBytes, KUtf8Mark, 3) == 0;
}

bool IsTwoByteText(const void* aData, int32_t aLength) {
    const char* p = static_cast<const char*>(aData);
    return aLength >= 2 && p[0] == '>' && p[1] == '>';
}

const Tdes& EmptyText() {
    static Tbuf<4> empty;
    return empty;
}

// The path's 8-bit escaped form (for files whose names only that form
// matches); null when it is the same as the plain form.
std::FILE* OpenEscaped(const Tdes& aPath, const char* aMode, const TOsPath& aPlain) {
    Tdes* copy = NewHeapDes(aPath.ByteLength() + 1);
    if (!copy) return nullptr;
    copy->Copy(aPath);
    TOsPath escaped(copy->EscapedPtrZ());
    DeleteHeapDes(copy);
    if (escaped.IsEmpty() || std::strcmp(escaped.Get(), aPlain.Get()) == 0) return nullptr;
    return platform::OpenFileStream(escaped.Get(), aMode);
}

// Two-byte text as UTF-8 in a heap block (released by the caller with
// SysFree); the byte count in aLength. Null when no block could be had.
char* TwoByteToUtf8(const void* aData, int32_t aLength, int32_t& aUtf8Length) {
    Tptr text(aData, aLength);
    int32_t size = 3 * text.Length() + 1;
    char* utf8 = static_cast<char*>(SysAlloc(size_t(size)));
    if (!utf8) return nullptr;
    text.ToUtf8(utf8, size);
    aUtf8Length = int32_t(std::strlen(utf8));
    return utf8;
}

} // namespace

// ---- RGameFile --------------------------------------------------------------

RGameFile::~RGameFile() { RGameFile::Close(); }

int32_t RGameFile::FinishOpen(const Tdes& aPath, COpenFileRegistry* aRegistry) {
    iSizeCache = iWriteFlag ? -2 : -1;
    iOpen = 1;
    iRegistry = aRegistry;
    iRegistryIndex = -1;
    // A full or suspended registry does not keep the file from opening.
    if (aRegistry) iRegistryIndex = aRegistry->Add(this, aPath, iWriteFlag != 0);
    return KErrNone;
}

int32_t RGameFile::Open(const Tdes& aPath, COpenFileRegistry* aRegistry) {
    if (iOpen) RGameFile::Close();  // the old stream would be lost
    iWriteFlag = 0;
    TOsPath path(aPath);
    std::FILE* stream = path.IsEmpty() ? nullptr : platform::OpenFileStream(path.Get(), "rb");
    if (!stream) stream = OpenEscaped(aPath, "rb", path);
    if (!stream) return KErrNotFound;
    iStream = stream;
    return FinishOpen(aPath, aRegistry);
}

int32_t RGameFile::OpenWrite(const Tdes& aPath, COpenFileRegistry* aRegistry, bool aUpdate) {
    if (iOpen) RGameFile::Close();
    iWriteFlag = 1;
    TOsPath path(aPath);
    std::FILE* stream = path.IsEmpty() ? nullptr : platform::OpenFileStream(path.Get(), aUpdate ? "rb+" : "wb");
    if (!stream) return KErrNotFound;
    if (aUpdate && std::fseek(stream, 0, SEEK_END) != 0) {
        std::fclose(stream);
        return KErrNotFound;
    }
    iStream = stream;
    FinishOpen(aPath, aRegistry);
    return KErrNone;
}

int32_t RGameFile::Close() {
    if (!iOpen) return 0;
    iOpen = 0;
    iSizeCache = -2;
    if (iRegistry) {
        iRegistry->Remove(this);
        iRegistryIndex = iRegistry->IndexOf(this);  // kept while the registry is suspended
    }
    int32_t result = std::fclose(iStream);
    iStream = nullptr;
    return result;
}

int32_t RGameFile::Seek(int32_t aPosition) {
    if (!iOpen) return KErrGeneral;
    return std::fseek(iStream, long(aPosition), SEEK_SET) == 0 ? 0 : KErrNotFound;
}

int32_t RGameFile::Read(void* aBuffer, int32_t aLength) {
    if (!iOpen || aLength <= 0) return 0;
    return int32_t(std::fread(aBuffer, 1, size_t(aLength), iStream));
}

int32_t RGameFile::ReadLine(char* aBuffer, int32_t aSize) {
    if (!iOpen || aSize < 2) return -1;
    if (!std::fgets(aBuffer, aSize, iStream)) {
        aBuffer[0] = 0;
        return -1;
    }
    return int32_t(std::strlen(aBuffer));
}

int32_t RGameFile::ReadWholeLine(char* aBuffer, int32_t aSize) {
    const int32_t piece = ReadLine(aBuffer, aSize);
    if (piece < 0) return -1;
    // The line's bytes with its line end, and that end's last two bytes.
    int64_t raw = piece;
    char last = piece > 0 ? aBuffer[piece - 1] : 0, before = piece > 1 ? aBuffer[piece - 2] : 0;
    // A piece that fills the buffer without its line feed: more of the line follows.
    if (piece == aSize - 1 && last != '\n') {
        char rest[256];
        int32_t more;
        while ((more = ReadLine(rest, int32_t(sizeof rest))) > 0) {
            raw += more;
            before = more > 1 ? rest[more - 2] : last;
            last = rest[more - 1];
            if (last == '\n') break;
        }
    }
    const int32_t ending = last == '\n' ? (before == '\r' ? 2 : 1) : last == '\r' ? 1 : 0;
    const int64_t length = raw - ending;
    // What the buffer holds of the line, its line end cut off.
    if (length < piece) aBuffer[length] = 0;
    return length > INT32_MAX ? INT32_MAX : int32_t(length);
}

int32_t RGameFile::RawTell() {
    if (!iOpen) return KErrGeneral;
    long position = std::ftell(iStream);
    if (position < 0 || position > INT32_MAX) return KErrGeneral;
    return int32_t(position);
}

int32_t RGameFile::Tell() { return RawTell(); }

int32_t RGameFile::RawSize() {
    if (!iOpen) return KErrGeneral;
    if (iSizeCache >= 0) return iSizeCache;
    long here = std::ftell(iStream);
    if (here < 0 || std::fseek(iStream, 0, SEEK_END) != 0) return KErrGeneral;
    long end = std::ftell(iStream);
    if (std::fseek(iStream, here, SEEK_SET) != 0 || end < 0 || end > INT32_MAX) return KErrGeneral;
    if (iSizeCache == -1) iSizeCache = int32_t(end);
    return int32_t(end);
}

int32_t RGameFile::Size() { return RawSize(); }

int32_t RGameFile::Write(const void* aData, int32_t aLength) {
    if (!iOpen) return KErrIncompleteWrite;
    if (aLength <= 0) return 0;
    return std::fwrite(aData, 1, size_t(aLength), iStream) == size_t(aLength) ? 0 : KErrIncompleteWrite;
}

int32_t RGameFile::WriteLine(const char* aText) {
    int32_t text = RGameFile::Write(aText, int32_t(std::strlen(aText)));
    int32_t end = RGameFile::Write("\r\n", 2);
    return text == 0 && end == 0 ? 0 : KErrIncompleteWrite;
}

int32_t RGameFile::Flush() {
    if (!iOpen) return 0;
    return std::fflush(iStream) == 0 ? 1 : 0;
}

const Tdes& RGameFile::RegisteredPath() const {
    return iRegistry ? iRegistry->PathOf(this) : EmptyText();
}

int32_t RGameFile::AttachRegistry(COpenFileRegistry* aRegistry) {
    iRegistry = aRegistry;
    iRegistryIndex = aRegistry ? aRegistry->IndexOf(this) : -1;
    return iRegistryIndex;
}

// ---- RTextFile --------------------------------------------------------------

RTextFile::~RTextFile() = default;

int32_t RTextFile::Open(const Tdes& aPath, COpenFileRegistry* aRegistry) {
    int32_t result = RGameFile::Open(aPath, aRegistry);
    if (result != KErrNone) return result;
    uint8_t mark[3];
    if (std::fread(mark, 1, 3, iStream) == 3 && StartsWithMark(mark, 3)) {
        iUtf8 = 1;  // reading goes on behind the mark
    } else {
        iUtf8 = 0;
        std::fseek(iStream, 0, SEEK_SET);
    }
    return KErrNone;
}

int32_t RTextFile::OpenWrite(const Tdes& aPath, COpenFileRegistry* aRegistry, bool aUpdate) {
    int32_t result = RGameFile::OpenWrite(aPath, aRegistry, aUpdate);
    if (result != KErrNone) return result;
    int32_t size = aUpdate ? RawSize() : 0;
    if (!aUpdate || size <= 0) {
        RGameFile::Write(KUtf8Mark, 3);
        return KErrNone;
    }
    iUtf8 = 0;
    std::fseek(iStream, 0, SEEK_SET);
    uint8_t mark[3];
    if (size >= 3 && std::fread(mark, 1, 3, iStream) == 3 && StartsWithMark(mark, 3)) {
        iUtf8 = 1;
        std::fseek(iStream, 0, SEEK_END);
        return KErrNone;
    }
    // Put the mark in front of the old content.
    bool rewritten = false;
    if (uint8_t* content = static_cast<uint8_t*>(SysAlloc(size_t(size)))) {
        std::fseek(iStream, 0, SEEK_SET);
        if (std::fread(content, 1, size_t(size), iStream) == size_t(size)) {
            std::fseek(iStream, 0, SEEK_SET);
            rewritten = RGameFile::Write(KUtf8Mark, 3) == 0 && RGameFile::Write(content, size) == 0;
            iUtf8 = 1;
        }
        SysFree(content);
    }
    // Without the rewrite, writing goes on at the end: starting at 0 would
    // overwrite the old content.
    if (!rewritten) std::fseek(iStream, 0, SEEK_END);
    return KErrNone;
}

int32_t RTextFile::Seek(int32_t aPosition) {
    if (!iUtf8) return RGameFile::Seek(aPosition);
    if (!iOpen || aPosition < 0) return KErrNotFound;
    int32_t size = RawSize();
    if (size < 0) return KErrNotFound;
    if (int64_t(aPosition) + 3 >= size) return std::fseek(iStream, 0, SEEK_END) == 0 ? 0 : KErrNotFound;
    return RGameFile::Seek(aPosition + 3);
}

int32_t RTextFile::Read(void* aBuffer, int32_t aLength) { return ReadText(aBuffer, aLength, true); }

int32_t RTextFile::Tell() {
    int32_t position = RGameFile::Tell();
    if (!iUtf8 || position == KErrGeneral) return position;
    return position > 3 ? position - 3 : 0;
}

int32_t RTextFile::Size() {
    int32_t size = RGameFile::Size();
    if (!iUtf8 || size == KErrGeneral) return size;
    return size > 3 ? size - 3 : 0;
}

int32_t RTextFile::Write(const void* aData, int32_t aLength) {
    if (!IsTwoByteText(aData, aLength)) return RGameFile::Write(aData, aLength);
    int32_t length = 0;
    char* utf8 = TwoByteToUtf8(aData, aLength, length);
    if (!utf8) return KErrIncompleteWrite;
    int32_t result = RGameFile::Write(utf8, length);
    SysFree(utf8);
    return result;
}

int32_t RTextFile::WriteLine(const char* aText) {
    int32_t length = int32_t(std::strlen(aText));
    if (!IsTwoByteText(aText, length)) return RGameFile::WriteLine(aText);
    char* utf8 = TwoByteToUtf8(aText, length, length);
    if (!utf8) return KErrIncompleteWrite;
    int32_t result = RGameFile::WriteLine(utf8);
    SysFree(utf8);
    return result;
}

int32_t RTextFile::ReadText(void* aBuffer, int32_t aSize, bool aConvert) {
    if (!iUtf8) return RGameFile::Read(aBuffer, aSize);
    if (aSize <= 0) return 0;
    char* block = static_cast<char*>(SysAlloc(size_t(aSize) + 1));
    if (!block) return 0;
    int32_t read = RGameFile::Read(block, aSize);
    int32_t skip = StartsWithMark(block, read) ? 3 : 0;
    int32_t taken = read - skip;
    if (aConvert) {
        block[read] = 0;
        Tptr out(aBuffer, 0, aSize);
        Tptr view;
        if (taken > 0) out.CopyFromUtf8(view, block + skip, taken);
        else if (aSize > 0) static_cast<char*>(aBuffer)[0] = 0;
    } else if (taken > 0) {
        std::memcpy(aBuffer, block + skip, size_t(taken));
    }
    SysFree(block);
    return taken;
}

int32_t RTextFile::ReadLine(Tdes& aLine) {
    const int32_t atEnd = iUtf8 ? 0 : -1;
    int32_t capacity = aLine.Capacity();
    char* buffer = static_cast<char*>(SysAlloc(size_t(capacity) + 1));
    int32_t read = buffer ? RGameFile::ReadLine(buffer, capacity + 1) : -1;
    if (read < 0) {
        SysFree(buffer);
        aLine.SetLength(0);
        return atEnd;
    }
    if (iUtf8) {
        Tptr view;
        aLine.CopyFromUtf8(view, buffer, read);
    } else {
        aLine.CopyBytes(buffer, read);
    }
    SysFree(buffer);
    return read;
}
