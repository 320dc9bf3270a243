#include <gtest/gtest.h>

#include <string>

#include "foundation/files/DebugSettings.h"
#include "foundation/files/IniFileReader.h"
#include "platform/FileSystem.h"
#include "tests/foundation/files/FileTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace ini_test {

namespace {

using test::TTempFolder;

// What a reader makes of a file: "[section]key=value;..." in the order read,
// with the same buffers as the debug settings use.
std::string ReadAll(const std::string& aOsPath) {
    CIniFileReader reader;
    EXPECT_EQ(reader.Open(aOsPath.c_str()), 0);
    std::string out;
    char name[33];
    while (reader.NextSection(name, sizeof(name)) == 0) {
        out += "[" + std::string(name) + "]";
        char key[33];
        char value[128];
        while (reader.NextKeyValue(key, sizeof(key), value, sizeof(value)) == 0)
            out += std::string(key) + "=" + value + ";";
    }
    return out;
}

TEST(IniFileReader, Grammar) {
    TTempFolder tmp;
    struct TCase {
        std::string content;
        std::string read;
    } cases[] = {
        {"[Power]\nCharging=yes\n", "[Power]Charging=yes;"},
        {"[Power]\r\nCharging=yes\r\nCharging2=no", "[Power]Charging=yes;Charging2=no;"},
        // The space after "=" ends the value; "Value" is then the next key.
        {"[S]\nKey = Value\nOther=1\n", "[S]Key=;Value=1;"},
        {"[S]\nPath=\"C:\\dir with space\\x\"\"y\"\n", "[S]Path=C:\\dir with space\\x\"y;"},
        {"\"[NotASection]\"\n[Real]\nk=v", "[Real]k=v;"},
        {"a=1\n[S]\nb=2", "[S]b=2;"},  // pairs before the first header are never read
        {"[ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789]\nk=v\n", "[ABCDEFGHIJKLMNOPQRSTUVWXYZ012345]6789=v;"},
        {"[S]\nk=v\nlonely\n[T]\nx=y", "[S]k=v;[T]x=y;"},  // a key without "=": the section ends
        {"[S]\nk=v\nX", "[S]k=v;"},                        // the last byte is no pair
        {"[S]\nk=", "[S]"},                                // the file ends before the value
        {"[S]\nk=\"unterminated", "[S]"},
        {"[Sec tion]\nk=v", "[Sec tion]k=v;"},
        {"[S]\nk=a-b_c.d", "[S]k=a-b_c;"},
        {"", ""},
    };
    for (const TCase& c : cases) {
        test::WriteBytes(tmp.Os("t.ini"), c.content);
        EXPECT_EQ(ReadAll(tmp.Os("t.ini")), c.read) << c.content;
    }
}

TEST(IniFileReader, FindSectionAndKeyAndErrors) {
    TTempFolder tmp;
    test::WriteBytes(tmp.Os("t.ini"), "[One]\nA=1\n[Two]\nAlpha=first\nBeta=\"second\"\nGamma=3\n[Three]\nZ=9\n");
    CIniFileReader reader;
    char value[32];
    EXPECT_EQ(reader.FindSection("Two"), 4);
    EXPECT_EQ(reader.NextSection(value, sizeof(value)), 4);
    EXPECT_EQ(reader.Open(nullptr), 1);
    EXPECT_EQ(reader.Open(tmp.Os("missing.ini").c_str()), 3);
    ASSERT_EQ(reader.Open(tmp.Os("t.ini").c_str()), 0);
    EXPECT_EQ(reader.NextSection(value, 1), 9);

    EXPECT_EQ(reader.FindSection("two"), 0);
    // The position is restored after each search: keys are found in any order.
    EXPECT_EQ(reader.FindKey("GAMMA", value, sizeof(value)), 0);
    EXPECT_STREQ(value, "3");
    EXPECT_EQ(reader.FindKey("alpha", value, sizeof(value)), 0);
    EXPECT_STREQ(value, "first");
    EXPECT_EQ(reader.FindKey("beta", value, sizeof(value)), 0);
    EXPECT_STREQ(value, "second");
    EXPECT_EQ(reader.FindKey("Z", value, sizeof(value)), 13);  // another section's key
    EXPECT_EQ(reader.FindSection("Four"), 7);
    EXPECT_EQ(reader.FindSection("THREE"), 0);
    EXPECT_EQ(reader.FindKey("z", value, sizeof(value)), 0);
    EXPECT_STREQ(value, "9");
}

// The debug settings live in the working folder: each test runs in a fresh one.
class DebugSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        iSaved = std::filesystem::current_path();
        std::filesystem::current_path(iTmp.Os());
        CDebugSettings::Unload();
    }
    void TearDown() override {
        CDebugSettings::Unload();
        std::filesystem::current_path(iSaved);
    }
    // Writes the file with a last-write time; later writes use later times.
    void Write(const std::string& aContent, int64_t aSeconds) {
        test::WriteBytes(iTmp.Os("DebugSettings.ini"), aContent);
        ASSERT_EQ(platform::SetFileModifiedSeconds(iTmp.Os("DebugSettings.ini").c_str(), aSeconds), 0);
    }
    TTempFolder iTmp;
    std::filesystem::path iSaved;
};

TEST_F(DebugSettingsTest, LookupsBoolsAndReload) {
    EXPECT_EQ(IsDebugSettingSet("IgnoreAsserts", "Location"), 0);
    EXPECT_EQ(CDebugSettings::Sections().Count(), 0);
    EXPECT_EQ(CDebugSettings::FileTime(), 0u);

    const int64_t t0 = 2000000000;
    Write("[Power]\nCharging=yes\nChargingAlternates=on\n[A]\nk=1\n[B]\nk=2\n[power]\nDisplayingPowerStatus=TRUE\n"
          "[Bools]\nt1=true\nt2=YES\nt3=eTrue\nt4=1\nf1=on\nf2=0\nf3=\nf4=truest\n",
          t0);
    int32_t value = -1;
    EXPECT_EQ(CDebugSettings::GetBool("power", "CHARGING", &value), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(CDebugSettings::GetBool("Power", "ChargingAlternates", &value), 1);
    EXPECT_EQ(value, 0);
    // A later section of the same name is searched when the first lacks the key.
    EXPECT_EQ(IsDebugSettingSet("POWER", "DisplayingPowerStatus"), 1);
    Tbuf<8> text("unset");
    EXPECT_EQ(CDebugSettings::GetString("B", "k", text), 1);
    EXPECT_EQ(test::Bytes(text), "2");
    EXPECT_EQ(CDebugSettings::GetString("B", "missing", text), 0);
    EXPECT_EQ(test::Bytes(text), "2");  // unchanged
    value = -1;
    EXPECT_EQ(CDebugSettings::GetBool("Power", "missing", &value), 0);
    EXPECT_EQ(value, -1);
    for (const char* key : {"t1", "t2", "t3", "t4"}) EXPECT_EQ(IsDebugSettingSet("bools", key), 1) << key;
    for (const char* key : {"f1", "f2", "f3", "f4"}) {
        EXPECT_EQ(CDebugSettings::GetBool("bools", key, &value), 1) << key;  // defined,
        EXPECT_EQ(value, 0) << key;                                           // and false
    }

    // A newer file is read again at the next lookup; an older time is not.
    Write("[Power]\nCharging=no\n", t0 + 10);
    EXPECT_EQ(IsDebugSettingSet("Power", "Charging"), 0);
    Write("[Power]\nCharging=yes\n", t0 + 5);
    EXPECT_EQ(IsDebugSettingSet("Power", "Charging"), 0);
    EXPECT_EQ(CDebugSettings::FileTime(), uint32_t(t0 + 5));

    // After Unload nothing is found until the file changes again.
    CDebugSettings::Unload();
    EXPECT_EQ(CDebugSettings::GetBool("Power", "Charging", &value), 0);
    Write("[Power]\nCharging=yes\n", t0 + 20);
    EXPECT_EQ(IsDebugSettingSet("Power", "Charging"), 1);
}

TEST_F(DebugSettingsTest, LongNamesAndValuesAreCut) {
    std::string longValue(200, 'v');
    Write("[" + std::string(40, 'S') + "]\nx=1\n" + std::string(40, 'K') + "=" + longValue + "\n", 2100000000);
    Tbuf<256> text;
    // Names are cut to 32 characters and values to 127; the rest of the header
    // is read as key text up to the next "=".
    ASSERT_EQ(CDebugSettings::GetString(std::string(32, 'S').c_str(), std::string(32, 'K').c_str(), text), 1);
    EXPECT_EQ(test::Bytes(text), std::string(127, 'v'));
    EXPECT_EQ(CDebugSettings::Sections()[0].iKeys->Count(), 2);
    EXPECT_STREQ(CDebugSettings::Sections()[0].iKeys->At(0).iKey, "SSSSSSSS");
    EXPECT_STREQ(CDebugSettings::Sections()[0].iKeys->At(0).iValue, "1");
}

} // namespace

}  // namespace ini_test
