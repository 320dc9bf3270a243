// The deployment's small key files: a key a line, and the export key's hex
// digits. A line too long for a key gives none, and the lines after it keep
// their numbers.
#include <gtest/gtest.h>

#include <string>

#include "app/environment/KeyFiles.h"
#include "foundation/text/Tdes.h"
#include "tests/foundation/files/FileTestSupport.h"

namespace {

std::string KeyLine(test::TTempFolder& aFolder, const std::string& aFile, int32_t aLine) {
    test::WriteBytes(aFolder.Os("servicekey.txt"), aFile);
    Tbuf<128> key;
    ReadKeyFileLine(Tbuf<520>(aFolder.Sys("servicekey.txt").c_str()), aLine, key);
    return std::string(reinterpret_cast<const char*>(key.Ptr()), size_t(key.ByteLength()));
}

} // namespace

TEST(KeyFiles, AKeyALine) {
    test::TTempFolder folder;
    const std::string longKey(100, 'k');
    const struct { std::string iFile; int32_t iLine; std::string iKey; } cases[] = {
        {"K3yOf8Ch\nT0kenK3y\nPr3L0gin\n", 0, "K3yOf8Ch"},
        {"K3yOf8Ch\nT0kenK3y\nPr3L0gin\n", 2, "Pr3L0gin"},
        {"K3yOf8Ch\r\nT0kenK3y\r\n", 1, "T0kenK3y"},
        {"K3yOf8Ch\nT0kenK3y", 1, "T0kenK3y"},  // no line end at the end
        {"K3yOf8Ch\n", 1, ""},                  // no such line
        {"\nT0kenK3y\n", 0, ""},                // an empty line
        {"", 0, ""},
        {std::string(64, 'a') + "\nT0kenK3y\n", 0, std::string(64, 'a')},  // the longest key
        // A longer line gives no key, and the next line is still line 1.
        {longKey + "\nT0kenK3y\nPr3L0gin\n", 0, ""},
        {longKey + "\nT0kenK3y\nPr3L0gin\n", 1, "T0kenK3y"},
        {"K3yOf8Ch\n" + longKey + longKey + "\nPr3L0gin\n", 2, "Pr3L0gin"},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyLine(folder, c.iFile, c.iLine), c.iKey) << c.iFile << " line " << c.iLine;
    Tbuf<16> key;
    ReadKeyFileLine(Tbuf<520>(folder.Sys("missing.txt").c_str()), 0, key);
    EXPECT_EQ(key.ByteLength(), 0);
}

TEST(KeyFiles, TheExportKeysHexDigits) {
    test::TTempFolder folder;
    const struct { std::string iFile; bool iTaken; } cases[] = {
        {"5a17c308\r\n", true}, {"5A17C308", true}, {"5a17c3\n", false}, {"5a17c30g\n", false},
        {"\n5a17c308\n", false}, {std::string(70, '5') + "\n", false}, {"", false},
    };
    for (const auto& c : cases) {
        test::WriteBytes(folder.Os("tripexport.key"), c.iFile);
        uint8_t key[4] = {1, 2, 3, 4};
        EXPECT_EQ(ReadExportKeyFile(Tbuf<520>(folder.Sys("tripexport.key").c_str()), key), c.iTaken ? 1 : 0) << c.iFile;
        if (c.iTaken) EXPECT_EQ(std::string(reinterpret_cast<char*>(key), 4), std::string("\x5a\x17\xc3\x08", 4));
        else EXPECT_EQ(key[0], 1) << "a refused file leaves the key as it was";
    }
}
