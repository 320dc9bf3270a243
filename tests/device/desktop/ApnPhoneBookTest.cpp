#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "device/desktop/ApnPhoneBookData.h"
#include "device/desktop/DesktopFolders.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/support/Harness.h"

namespace {

using namespace bluetooth_interface;

class ApnPhoneBookTest : public ::testing::Test {
protected:
    void SetUp() override {
        desktop::SetApnFolder(iFolder.Sys("apn").c_str());
        desktop::SetPhoneBookFolder(iFolder.Sys().c_str());
        std::filesystem::create_directories(iFolder.Os("apn"));
    }
    void TearDown() override {
        desktop::SetApnFolder(nullptr);
        desktop::SetPhoneBookFolder(nullptr);
    }
    bool ApnFileExists() { return std::filesystem::exists(iFolder.Os("apn/records.dat")); }

    test::TTempFolder iFolder;
};

TEST_F(ApnPhoneBookTest, ApnListsAreWrittenReadOnceAndDeleted) {
    CWindowsApnData apn;
    const char* phones[] = {"phones", nullptr};
    EXPECT_EQ(apn.RunApnCommand("PROCESSEND", nullptr), -1);
    EXPECT_EQ(apn.RunApnCommand("PROCESS", phones), 0);
    EXPECT_EQ(apn.RunApnCommand("PROCESSEND", nullptr), 0);
    EXPECT_EQ(apn.RunApnCommand("FILLREC", nullptr), 0);
    ASSERT_EQ(apn.iRecords.size(), 11u);
    for (int32_t i = 0; i < 11; ++i) {
        EXPECT_EQ(apn.iRecords[size_t(i)].iId, i);
        EXPECT_NE(apn.iRecords[size_t(i)].iName[0], ' ') << "leading spaces are skipped";
    }
    EXPECT_FALSE(ApnFileExists());
    EXPECT_EQ(apn.RunApnCommand("FILLREC", nullptr), -1);

    const std::pair<const char*, size_t> kinds[] = {{"countries", 9}, {"network", 4}};
    for (const auto& [kind, count] : kinds) {
        const char* arguments[] = {kind, nullptr};
        ASSERT_EQ(apn.RunApnCommand("PROCESS", arguments), 0);
        EXPECT_EQ(apn.RunApnCommand("FILLREC", nullptr), 0);
        EXPECT_EQ(apn.iRecords.size(), count) << kind;
    }
    const char* unknown[] = {"gadgets", nullptr};
    EXPECT_EQ(apn.RunApnCommand("PROCESS", unknown), -1);
    EXPECT_EQ(apn.RunApnCommand("PROCESSKILL", nullptr), 0);
    EXPECT_EQ(apn.RunApnCommand("REBOOT", nullptr), -5);
}

TEST_F(ApnPhoneBookTest, ApnListErrors) {
    CWindowsApnData apn;
    test::WriteBytes(iFolder.Os("apn/records.dat"), "");
    EXPECT_EQ(apn.RunApnCommand("FILLREC", nullptr), -1);
    EXPECT_FALSE(ApnFileExists());  // an empty file is deleted
    test::WriteBytes(iFolder.Os("apn/records.dat"), "1,One\r\n2,\r\n3,Three\r\n");
    EXPECT_EQ(apn.RunApnCommand("FILLREC", nullptr), -20);
    EXPECT_TRUE(apn.iRecords.empty());
    EXPECT_FALSE(ApnFileExists());
}

TEST_F(ApnPhoneBookTest, DialUpRecordsAndImport) {
    CWindowsApnData apn;
    const char* automatic[] = {"auto", nullptr};
    ASSERT_EQ(apn.RunApnCommand("PROCESS", automatic), 0);
    EXPECT_EQ(apn.RunApnCommand("FILLDUN", nullptr), 0);
    ASSERT_EQ(apn.iDunSettings.size(), 2u);
    const TDUNSettings& first = apn.iDunSettings[0];
    EXPECT_STREQ(first.iText6, "AT+CGDCONT=10,\"IP\",\"INTERNET\"");
    EXPECT_STREQ(first.iText9, first.iText6);
    EXPECT_STREQ(first.iText10, "ATD*99***10#");
    EXPECT_STREQ(first.iText1, "Northwave Mobile");
    EXPECT_STREQ(first.iText12, "Private");
    EXPECT_EQ(first.iInts[0], 1);
    EXPECT_EQ(first.iInts[1], 0);
    EXPECT_EQ(first.iInts[2], 1);
    EXPECT_STREQ(apn.iDunSettings[1].iText12, "Business");
    EXPECT_EQ(apn.iDunSettings[1].iInts[1], 1);
    EXPECT_FALSE(ApnFileExists());

    // The import file has a 16th line; its key/value line fills the pair.
    std::string import;
    const char* lines[] = {"ctx", "dial", "a2", "a3", "a5", "Net", "Prov", "a4", "Private", "1",
                           "user", "pw", "0", "France", "apn: web.example", "extra"};
    for (const char* line : lines) import += std::string(line) + "\r\n";
    test::WriteBytes(iFolder.Os("apn/importdun.txt"), import);
    EXPECT_EQ(apn.RunApnCommand("IMPORTDUN", nullptr), 0);
    ASSERT_EQ(apn.iDunSettings.size(), 1u);
    EXPECT_STREQ(apn.iDunSettings[0].iText11, "extra");
    EXPECT_EQ(apn.iDunSettings[0].iInts[0], 1);
    EXPECT_STREQ(apn.iPair.iFirst, "apn");
    EXPECT_STREQ(apn.iPair.iSecond, "web.example");
    EXPECT_EQ(apn.RunApnCommand("IMPORTDUN", nullptr), -1);

    test::WriteBytes(iFolder.Os("apn/records.dat"), "v1.2\r\nbuild 7\r\nignored\r\n");
    EXPECT_EQ(apn.RunApnCommand("FILLVER", nullptr), 0);
    EXPECT_STREQ(apn.iVersion1, "v1.2");
    EXPECT_STREQ(apn.iVersion2, "build 7");
    EXPECT_EQ(apn.RunApnCommand("FILLVER", nullptr), -1);
}

TEST_F(ApnPhoneBookTest, PhoneBookIsReadyAfterFiveSeconds) {
    test::ScopedVirtualClock clock;
    CWindowsPhoneBookData book;
    EXPECT_EQ(book.RunCommand("PROCESS", nullptr), 0);
    EXPECT_TRUE(std::filesystem::exists(iFolder.Os("phonebook.dat")));
    EXPECT_EQ(book.RunCommand("PROCESSEND", nullptr), -1);
    clock->Advance(4999);
    EXPECT_EQ(book.RunCommand("PROCESSEND", nullptr), -1);
    clock->Advance(1);
    EXPECT_EQ(book.RunCommand("PROCESSEND", nullptr), 0);
    EXPECT_EQ(book.RunCommand("FILLREC", nullptr), 0);
    // 26 lines: one empty, two without a number.
    EXPECT_EQ(book.iRecords.size(), 23u);
    bool sawCyrillic = false, sawEmptyName = false;
    for (const auto& record : book.iRecords) {
        EXPECT_NE(record.iNumber[0], 0);
        if (!std::strncmp(record.iName, ">>", 2)) sawCyrillic = true;
        if (!record.iName[0]) sawEmptyName = true;
    }
    EXPECT_TRUE(sawCyrillic);
    EXPECT_TRUE(sawEmptyName);
    EXPECT_STREQ(book.iRecords[0].iName, "Anna Berg");
    EXPECT_STREQ(book.iRecords[0].iType, "DEFAULT");
    EXPECT_FALSE(std::filesystem::exists(iFolder.Os("phonebook.dat")));
    EXPECT_EQ(book.RunCommand("FILLREC", nullptr), -1);
    EXPECT_EQ(book.RunCommand("FILLDUN", nullptr), -5);

    test::WriteBytes(iFolder.Os("phonebook.dat"), "\xEF\xBB\xBF\"A\",\"\"\r\nB,,CELL\r\n");
    EXPECT_EQ(book.RunCommand("FILLREC", nullptr), -20);
}

TEST(CsvFields, SplittingRules) {
    char out[64];
    EXPECT_EQ(SplitCsvField(1, "7,  Name here\r\n", out, 64), 9);
    EXPECT_STREQ(out, "Name here");
    EXPECT_EQ(SplitCsvField(2, "7,x", out, 64), 3);  // fewer fields: the line's length
    EXPECT_STREQ(out, "");
    SplitCsvField(0, "123456789,x", out, 5);
    EXPECT_STREQ(out, "1234");

    SplitQuotedCsvField(0, "\xEF\xBB\xBF\"Smith, John\",\"+1\",\"HOME\"\r\n", out, 40);
    EXPECT_STREQ(out, "Smith, John");
    SplitQuotedCsvField(2, "\"Smith, John\",\"+1\",\"HOME\"\r\n", out, 10);
    EXPECT_STREQ(out, "HOME");
    // UTF-8 of a Latin-1 letter becomes its 8-bit character; Cyrillic two-byte text.
    SplitQuotedCsvField(0, "\"Jos\xC3\xA9\"", out, 40);
    EXPECT_STREQ(out, "Jos\xE9");
    SplitQuotedCsvField(0, "\"\xD0\x98\xD0\xB2\"", out, 40);
    EXPECT_EQ(std::string(out, 2), ">>");

    TColonPair pair;
    SplitColonPair(pair.iFirst, pair.iSecond, "  key:   value");
    EXPECT_STREQ(pair.iFirst, "key");
    EXPECT_STREQ(pair.iSecond, "value");
    SplitColonPair(pair.iFirst, pair.iSecond, ":only");
    EXPECT_STREQ(pair.iFirst, "");
    EXPECT_STREQ(pair.iSecond, "only");
    SplitColonPair(pair.iFirst, pair.iSecond, "no colon");
    EXPECT_STREQ(pair.iFirst, "no colon");
    EXPECT_STREQ(pair.iSecond, "");
    ClearColonPair(pair);
    EXPECT_STREQ(pair.iFirst, "");
    EXPECT_EQ(TextEquals("a", "a"), 1);
    EXPECT_EQ(TextEquals("a", "b"), 0);
}

} // namespace
