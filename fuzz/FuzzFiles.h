// What the file-reading fuzz targets share: a scratch folder of the
// process's own for the files a reader must open by name, writing an input
// to such a file, damaging a valid file by the input, stopping loudly when
// an undamaged base input is refused, and an input for the serial stream's
// reader.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fuzz {

// A folder of the process's own below the system's temporary folder
// ($TMPDIR), made on first use and removed with all it holds when the
// process ends, so that parallel runs never share a file and nothing is
// left behind. It takes a fixed name when that is free (the test command
// gives each run a temporary folder of its own: the paths, and so the runs,
// are the same every time), and a name made by mkdtemp otherwise.
class TScratchFolder {
public:
    TScratchFolder() {
        std::error_code error;
        std::filesystem::path folder = std::filesystem::temp_directory_path(error);
        if (error) folder = "/tmp";
        const std::string fixed = (folder / "nav_fuzz_scratch").string();
        if (mkdir(fixed.c_str(), 0700) == 0) {
            iPath = fixed;
            return;
        }
        std::string pattern = (folder / "nav_fuzz_XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("fuzz scratch folder");
            std::abort();
        }
        iPath = pattern;
    }
    ~TScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(iPath, ignored);
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;
    const std::string& Path() const { return iPath; }

private:
    std::string iPath;
};

inline const std::string& ScratchFolder() {
    static const TScratchFolder folder;
    return folder.Path();
}

// aName inside the scratch folder.
inline std::string ScratchPath(const std::string& aName) { return ScratchFolder() + "/" + aName; }

// The scratch folder as the working folder for the lifetime of the object
// (for a reader that opens a name relative to it), then the old one again:
// between inputs libFuzzer writes what it finds to the paths it was given,
// relative ones too.
class TInScratchFolder {
public:
    TInScratchFolder() : iOld(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (iOld < 0 || chdir(ScratchFolder().c_str()) != 0) {
            std::perror("fuzz working folder");
            std::abort();
        }
    }
    ~TInScratchFolder() {
        if (fchdir(iOld) != 0) {
            std::perror("fuzz working folder");
            std::abort();
        }
        close(iOld);
    }
    TInScratchFolder(const TInScratchFolder&) = delete;
    TInScratchFolder& operator=(const TInScratchFolder&) = delete;

private:
    int iOld;
};

inline bool WriteFile(const std::string& aPath, const uint8_t* aData, size_t aSize) {
    std::FILE* f = std::fopen(aPath.c_str(), "wb");
    if (!f) return false;
    if (aSize) std::fwrite(aData, 1, aSize, f);
    std::fclose(f);
    return true;
}

inline bool WriteFile(const std::string& aPath, const std::vector<uint8_t>& aBytes) {
    return WriteFile(aPath, aBytes.data(), aBytes.size());
}

inline bool WriteFile(const std::string& aPath, const std::string& aText) {
    return WriteFile(aPath, reinterpret_cast<const uint8_t*>(aText.data()), aText.size());
}

// Gives the folder the time of now. A name looked for in any letter case is
// answered from a scan of its folder, and the answer kept once the folder
// has been quiet for a few seconds: a target that opens a folder at every
// input makes it fresh first, so that every input scans (whether a run got
// past those seconds made the runs of one seed differ).
inline void MakeFolderFresh(const std::string& aFolder) {
    if (utimensat(AT_FDCWD, aFolder.c_str(), nullptr, 0) != 0) {
        std::perror("fuzz folder time");
        std::abort();
    }
}

// (position low, position high, value) triples of the input after its
// first byte are XORed into the file; the first byte cuts the file when its
// top bit is set. An empty input leaves the file undamaged.
inline std::vector<uint8_t> Damaged(std::vector<uint8_t> aFile, const uint8_t* aData, size_t aSize) {
    if (aFile.empty()) return aFile;
    for (size_t i = 1; i + 2 < aSize; i += 3) {
        const size_t at = (size_t(aData[i]) | size_t(aData[i + 1]) << 8) % aFile.size();
        aFile[at] ^= aData[i + 2];
    }
    if (aSize > 0 && (aData[0] & 0x80)) aFile.resize(aFile.size() * (aData[0] & 0x7F) / 128);
    return aFile;
}

// The same with the damage landing past the file's first quarter (its
// headers): positions are counted from there.
inline std::vector<uint8_t> DamagedPastQuarter(std::vector<uint8_t> aFile, const uint8_t* aData, size_t aSize) {
    const size_t skip = aFile.size() / 4;
    std::vector<uint8_t> body = Damaged(std::vector<uint8_t>(aFile.begin() + long(skip), aFile.end()), aData, aSize);
    aFile.resize(skip);
    aFile.insert(aFile.end(), body.begin(), body.end());
    return aFile;
}

inline std::string Damaged(const std::string& aText, const uint8_t* aData, size_t aSize) {
    const std::vector<uint8_t> bytes = Damaged(std::vector<uint8_t>(aText.begin(), aText.end()), aData, aSize);
    return std::string(bytes.begin(), bytes.end());
}

// Stops the run when the reader refuses the undamaged base input: every
// input after it would stop where the base does, and the engine would be
// told nothing. The message names what was refused.
[[noreturn]] inline void BaseRefused(const char* aWhat) {
    std::fprintf(stderr, "fuzz target: the undamaged base input was refused: %s\n", aWhat);
    std::fflush(stderr);
    __builtin_trap();
}

inline void ExpectBase(bool aAccepted, const char* aWhat) {
    if (!aAccepted) BaseRefused(aWhat);
}

// The input in a block of exactly its size (so that a read past the end
// is caught), with the serial stream's header in front of it when the
// first byte is odd: most random inputs would fail at the header.
struct TStreamInput {
    TStreamInput(const uint8_t* aData, size_t aSize) {
        static const uint8_t KHeader[] = {0x04, 0x00, 0xDD, 0x0F, 0x00, 0x00, 0xBF, 0xB5, 0xFA,
                                          0xA0, 0x09, 0x68, 0xD7, 0x12, 0x08, 0x26, 0x25};
        std::vector<uint8_t> bytes;
        if (aSize > 0 && (aData[0] & 1)) bytes.assign(KHeader, KHeader + sizeof KHeader);
        bytes.insert(bytes.end(), aData, aData + aSize);
        iSize = int32_t(bytes.size());
        iData = new uint8_t[bytes.empty() ? 1 : bytes.size()];
        for (size_t i = 0; i < bytes.size(); ++i) iData[i] = bytes[i];
    }
    ~TStreamInput() { delete[] iData; }
    TStreamInput(const TStreamInput&) = delete;
    TStreamInput& operator=(const TStreamInput&) = delete;
    uint8_t* iData;
    int32_t iSize;
};

} // namespace fuzz
