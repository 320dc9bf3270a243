// File-wrapper headers come with downloads and from other devices. The
// input is a received package: a header that parses names only files below
// the base path, every entry's name is readable, and an announced single
// file's name is taken only when it is a plain name.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "services/files/FileWrapper.h"

namespace {

bool LeavesTheFolder(const Tdes& aPath) {
    const uint8_t* p = aPath.Ptr();
    const int32_t n = aPath.ByteLength();
    for (int32_t i = 0; i < n; ++i) {
        if (p[i] == ':' || p[i] == '/' || p[i] < 0x20) return true;
        const bool start = i == 0 || p[i - 1] == '\\';
        if (!start) continue;
        if (p[i] == '\\' && i > 0) return true;  // an empty folder name
        if (p[i] == '.' && (i + 1 == n || p[i + 1] == '\\')) return true;
        if (p[i] == '.' && i + 1 < n && p[i + 1] == '.' && (i + 2 == n || p[i + 2] == '\\')) return true;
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
            if (std::memcmp(entry->iPath.Ptr(), "\\in\\", 4) != 0) std::abort();
            Tptr below(entry->iPath.Ptr() + 4, entry->iPath.ByteLength() - 4);
            if (LeavesTheFolder(below) && !(below.ByteLength() && below.Ptr()[below.ByteLength() - 1] == '\\' &&
                                            !LeavesTheFolder(Tptr(below.Ptr(), below.ByteLength() - 1))))
                std::abort();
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
