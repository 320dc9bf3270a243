// The scratch folder of a benchmark run: a copy of the demo data or a
// settings folder under /tmp, tens of megabytes each. One is kept at a
// time; it goes when the next is made and when the run ends.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace bench {

inline std::string& CurrentScratchFolder() {
    static std::string folder;
    return folder;
}

inline void RemoveScratchFolder() {
    std::string& folder = CurrentScratchFolder();
    if (folder.empty()) return;
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    folder.clear();
}

// A new folder /tmp/<aName>XXXXXX (the run ends when none can be made).
inline std::string MakeScratchFolder(const char* aName) {
    // The name's store is made before the removal is registered, so that
    // it is still there when the removal runs at exit.
    CurrentScratchFolder();
    static const bool removedAtExit = std::atexit(&RemoveScratchFolder) == 0;
    (void)removedAtExit;
    RemoveScratchFolder();
    std::string folder = std::string("/tmp/") + aName + "XXXXXX";
    if (!mkdtemp(folder.data())) std::exit(1);
    CurrentScratchFolder() = folder;
    return folder;
}

}  // namespace bench
