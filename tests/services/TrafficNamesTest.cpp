// The online traffic service's name and key, the first two lines of the
// open map's "traffic.dat": trimmed, and a line too long for a name gives
// none rather than its start, with the rest taken for the key.
#include <gtest/gtest.h>

#include <string>

#include "device/HostValues.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "services/identity/ServiceRecords.h"
#include "tests/foundation/files/FileTestSupport.h"

TEST(TrafficNames, TheFirstTwoLinesOfTheMapsFile) {
    test::TTempFolder folder;
    TFolderHostValues host((folder.Os() + "/").c_str());
    SetHostValues(&host);
    test::WriteBytes(folder.Os("mapinfo.dat"), "");  // what makes a folder a map's
    ASSERT_EQ(CFileManager::SetMapFolder(Tbuf<520>((folder.Sys() + "\\").c_str())), 0);
    const auto names = [&](const std::string& aFile) {
        test::WriteBytes(folder.Os("traffic.dat"), aFile);
        CFileExistsCache::Instance().Clear();
        CTrafficData data;
        data.Load();
        return std::string(reinterpret_cast<const char*>(data.Name().Ptr()), size_t(data.Name().ByteLength())) + "|" +
               std::string(reinterpret_cast<const char*>(data.Key().Ptr()), size_t(data.Key().ByteLength()));
    };
    const struct { std::string iFile, iNames; } cases[] = {
        {"TRAFFIC\r\nK3Y\r\n1,2,3\n", "TRAFFIC|K3Y"},
        {"  TRAFFIC \t\nK3Y", "TRAFFIC|K3Y"},
        {"TRAFFIC\n", "|"},                                            // no key, no name
        {std::string(33, 'n') + "\nK3Y\n", std::string(33, 'n') + "|K3Y"},  // the longest name
        {std::string(34, 'n') + "\nK3Y\n", "|K3Y"},
        {std::string(100, 'n') + "\nK3Y\n", "|K3Y"},                  // the key is still the second line
        {"TRAFFIC\n" + std::string(100, 'k') + "\nmore\n", "|"},
    };
    for (const auto& c : cases) EXPECT_EQ(names(c.iFile), c.iNames) << c.iFile;
    CFileManager::ClearMapFolder();
    SetHostValues(nullptr);
}
