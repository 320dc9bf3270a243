// Temporary folders and file contents for the file tests.
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "foundation/text/Tdes.h"

namespace test {

// A fresh folder under the system's temporary folder, removed with its
// contents at the end of the test.
class TTempFolder {
public:
    TTempFolder() {
        std::random_device seed;
        for (;;) {
            iPath = std::filesystem::temp_directory_path() / ("navfiles-" + std::to_string(seed()));
            if (std::filesystem::create_directory(iPath)) break;
        }
    }
    ~TTempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(iPath, ignored);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    // The OS path of a name below the folder ("a/b" form).
    std::string Os(const std::string& aName = "") const { return aName.empty() ? iPath.string() : (iPath / aName).string(); }
    // The same in the system's own form: "\" between the components.
    std::string Sys(const std::string& aName = "") const {
        std::string path = Os(aName);
        std::string root = iPath.string();
        for (size_t i = root.size(); i < path.size(); ++i)
            if (path[i] == '/') path[i] = '\\';
        return path;
    }

private:
    std::filesystem::path iPath;
};

inline void WriteBytes(const std::string& aOsPath, const std::string& aBytes) {
    std::filesystem::create_directories(std::filesystem::path(aOsPath).parent_path());
    std::ofstream out(aOsPath, std::ios::binary | std::ios::trunc);
    out << aBytes;
}

// Writes a debug settings file dated later than any this process wrote
// before. The settings are read again only when the file is newer, by whole
// seconds, than the last one read, and a navigator's shutdown forgets what
// it read: two starts within one second would otherwise find no settings.
inline void WriteDebugSettingsFile(const std::string& aOsPath, const std::string& aText) {
    static int32_t written = 0;
    WriteBytes(aOsPath, aText);
    std::filesystem::last_write_time(aOsPath, std::filesystem::file_time_type::clock::now() +
                                                  std::chrono::seconds(++written));
}

inline std::string ReadBytes(const std::string& aOsPath) {
    std::ifstream in(aOsPath, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

inline bool Exists(const std::string& aOsPath) { return std::filesystem::exists(aOsPath); }

// The text's bytes as a std::string.
inline std::string Bytes(const Tdes& aText) {
    return std::string(reinterpret_cast<const char*>(aText.Ptr()), size_t(aText.ByteLength()));
}

} // namespace test
