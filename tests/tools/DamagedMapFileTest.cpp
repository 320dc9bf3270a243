// The tools' search for the damaged file of a map whose read failed: an
// intact map reads whole (read wholly and sampled), and a copy with one file
// overwritten is found out by that file, whichever reads after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "foundation/active/Errors.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tools/mapdump/MapDump.h"

namespace {

// The demo map or a copy of it, opened.
struct TOpenMap {
    explicit TOpenMap(const std::string& aFolder) {
        EXPECT_EQ(iPool.Init(), 0);
        iOpened = iData.Open(Tbuf<512>(aFolder.c_str()), 300, 1, 1, Tbuf<8>(""));
    }
    ~TOpenMap() {
        if (iOpened == 0) iData.CloseMap();
    }
    CMemBlockPool iPool;
    CData iData{nullptr, &iPool, nullptr, 0};
    int32_t iOpened = -1;
};

// Overwrites a file with bytes of a fixed seed, its length kept.
void Overwrite(const std::string& aPath) {
    const auto size = std::filesystem::file_size(aPath);
    std::mt19937 noise(7);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = char(noise());
    std::ofstream(aPath, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

const std::string KDemoMap = std::string(NAV_DEMO_DATA_DIR) + "/Monaco/";

TEST(DamagedMapFile, AnIntactMapReadsWhole) {
    TOpenMap map(KDemoMap);
    ASSERT_EQ(map.iOpened, 0);
    EXPECT_EQ(DamagedMapFile(map.iData), "");
    EXPECT_EQ(DamagedMapFile(map.iData, 64), "");
    EXPECT_EQ(MapReadFailure(map.iData, KErrNoMemory),
              "the map in " + KDemoMap.substr(0, KDemoMap.size() - 1) + " cannot be read (error -4)");
}

TEST(DamagedMapFile, TheOverwrittenFileIsNamed) {
    for (const char* file : {"cnode.dat", "cline.dat", "cname.dat"}) {
        SCOPED_TRACE(file);
        test::TTempFolder folder;
        const std::string copy = folder.Os("Monaco");
        std::filesystem::copy(KDemoMap, copy);
        Overwrite(copy + "/" + file);
        TOpenMap map(copy + "/");
        ASSERT_EQ(map.iOpened, 0);
        EXPECT_EQ(DamagedMapFile(map.iData), file);
        // Damaged throughout: a few nodes' records show it.
        EXPECT_EQ(DamagedMapFile(map.iData, 64), file);
        EXPECT_EQ(MapReadFailure(map.iData, KErrMapRead),
                  "the map in " + copy + " is damaged: " + file + " is not a valid map file (error -9000)");
    }
}

}  // namespace
