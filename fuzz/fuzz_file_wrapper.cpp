// File-wrapper headers come with downloads and from other devices. The
// input is a received package: a header that parses names only files below
// the base path, every entry's name is readable, and an announced single
// file's name is taken only when it is a plain name.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "services/files/FileWrapper.h"

namespace {

// The characters of a path as the file system will read it: code points,
// 8-bit and two-byte text alike.
std::vector<uint32_t> CodePoints(const Tdes& aPath) {
    std::vector<uint32_t> points;
    for (int32_t i = 0; i < aPath.Length(); ++i) points.push_back(DecodeWideChar(aPath.CharAt(i)));
    return points;
}

bool LeavesTheFolder(const std::vector<uint32_t>& aPath, size_t aFrom, size_t aTo) {
    for (size_t i = aFrom; i < aTo; ++i) {
        const uint32_t c = aPath[i];
        if (c == ':' || c == '/' || c < 0x20) return true;
        const bool start = i == aFrom || aPath[i - 1] == '\\';
        if (!start) continue;
        if (c == '\\' && i > aFrom) return true;  // an empty folder name
        if (c == '.' && (i + 1 == aTo || aPath[i + 1] == '\\')) return true;
        if (c == '.' && i + 1 < aTo && aPath[i + 1] == '.' && (i + 2 == aTo || aPath[i + 2] == '\\')) return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    if (aSize > (1u << 20)) return 0;
    CFileWrapperInfo info;
    info.SetBasePath(Tbuf<16>("\\in"));
    if (info.ParseHeader(5, aData, int32_t(aSize))) {
        if (int64_t(info.EntryCount()) * 10 > info.StoredHeaderSize()) std::abort();
        Tbuf<520> name;
        for (int32_t i = 0; i < info.EntryCount(); ++i) {
            const TFileWrapperEntry* entry = info.Entry(i);
            // Whole characters only, the base path first, then nothing that
            // leaves it (a folder entry ends with its separator).
            if (entry->iPath.IsWide() && entry->iPath.ByteLength() % 2 != 0) std::abort();
            const std::vector<uint32_t> path = CodePoints(entry->iPath);
            if (path.size() < 5 || path[0] != '\\' || path[1] != 'i' || path[2] != 'n' || path[3] != '\\') std::abort();
            const size_t end = path.back() == '\\' ? path.size() - 1 : path.size();
            if (LeavesTheFolder(path, 4, end)) std::abort();
            info.EntryName(name, i);
        }
    } else if (info.EntryCount() != 0) {
        std::abort();
    }
    CFileWrapperInfo single;
    Tbuf<600> announced;
    announced.CopyBytes(aData, aSize < 512 ? int32_t(aSize) : 512);
    if (single.SetSingleFile(announced, 10)) {
        if (announced.Locate('/') >= 0 || announced.Locate('\\') >= 0 || announced.Locate(':') >= 0) std::abort();
    }
    return 0;
}
