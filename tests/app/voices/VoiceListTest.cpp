// The order in which the voice choosers offer the voices of a voices folder
// the test fills: the selected voice, the user-interface language's voices,
// the rest of its language group, voices of no known language, the others;
// each part in its own order.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/voices/VoiceList.h"
#include "app/voices/VoiceManager.h"
#include "tests/device/DeviceTestSupport.h"
#include "tools/packwriter/PackWriter.h"

namespace {

class TListHost : public MVoiceManagerHost {
public:
    int32_t SettingsWord(int32_t aWord) override { return iWords.count(aWord) ? iWords[aWord] : 0; }
    void SetSettingsWord(int32_t aWord, int32_t aValue) override { iWords[aWord] = aValue; }
    void SettingsText(int32_t, Tdes& aOut) override { aOut.SetLength(0); }
    int32_t IsFeatureEnabled(int32_t) override { return 0; }
    CResourceHandler* LoadedVoicePack() override { return nullptr; }
    void SetLoadedVoicePack(CResourceHandler* aPack) override { delete aPack; }
    std::map<int32_t, int32_t> iWords{{674, -1}};
};

// The English names of the languages the fixture uses.
class TNames : public MVoiceLanguageNames {
public:
    const char* LanguageName(int32_t aId) override {
        static const std::map<int32_t, std::string> KNames = {
            {2041, "English (UK)"}, {2042, "German"}, {2044, "French"}, {2045, "Spanish"}, {2072, "French (Canada)"}};
        const auto found = KNames.find(aId);
        return found == KNames.end() ? "" : found->second.c_str();
    }
};

class VoiceListTest : public test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        CFileExistsCache::Instance().Clear();
        std::filesystem::create_directories(Base() + "voices");
        // Recorded voices of the table: English 4, French 12 and 11, German
        // 2, Spanish 10; info-file voices: Canadian French, French, and one
        // whose info file names no language.
        for (int32_t number : {4, 12, 11, 2, 10}) WritePack(number);
        WriteVoice(500, "Qu\xE9" "bec", "101");  // Latin-1, as info files are
        WriteVoice(501, "Paris", "3");
        WriteVoice(502, "Mystery", "unknown");
        iManager = std::make_unique<CVoiceManager>(iHost);
    }
    void TearDown() override {
        iManager.reset();
        CFileExistsCache::Instance().Clear();
        DeviceTest::TearDown();
    }
    void WritePack(int32_t aNumber) {
        packwriter::TPackBuilder builder;
        builder.AddGroup();
        builder.AddRaw("x", 1);
        char name[32];
        std::snprintf(name, sizeof name, aNumber < 100 ? "data%02d.chk" : "data%d.chk", int(aNumber));
        builder.WriteFile(Base() + "voices/" + name);
        CFileExistsCache::Instance().Clear();
    }
    void WriteVoice(int32_t aNumber, const std::string& aName, const std::string& aLanguage) {
        WritePack(aNumber);
        test::WriteBytes(Base() + "voices/data" + std::to_string(aNumber) + ".vif",
                         "voice\r\ninfo\r\n" + aName + "\r\n2\r\n" + aLanguage + "\r\n");
    }
    // The list as "name, language" rows.
    std::vector<std::string> List(int32_t aUi, TVoiceListFilter aFilter = TVoiceListFilter()) {
        TVoiceListEntry entries[KVoiceListCapacity];
        int32_t first = 0;
        const int32_t count = BuildVoiceList(*iManager, aFilter, aUi, iNames, entries, KVoiceListCapacity, first);
        iSelectedFirst = first;
        std::vector<std::string> rows;
        for (int32_t i = 0; i < count; ++i) {
            std::string row = std::string(entries[i].iName ? entries[i].iName : "") + ", " + entries[i].iLanguage;
            if (!iManager->IsVoiceAvailable(entries[i].iIndex)) row += " (not installed)";
            rows.push_back(row);
        }
        return rows;
    }

    TListHost iHost;
    TNames iNames;
    std::unique_ptr<CVoiceManager> iManager;
    int32_t iSelectedFirst = 0;
};

TEST_F(VoiceListTest, CanadianFrenchListsTheFrenchVoicesAfterItsOwn) {
    const std::vector<std::string> expected = {
        "Qu\xE9" "bec, French (Canada)",
        // The language group, by language, then by name.
        "French 1, French", "French 2, French", "Paris, French",
        // No language known.
        "Mystery, ",
        // The others, by language.
        "English 2, English (UK)", "German 1, German", "Spanish 1, Spanish"};
    EXPECT_EQ(List(2072), expected);
    EXPECT_EQ(iSelectedFirst, 0);

    // The selected voice heads the list, in whatever language it speaks.
    iHost.iWords[674] = 37;  // voice 4
    const std::vector<std::string> selected = {
        "English 2, English (UK)", "Qu\xE9" "bec, French (Canada)", "French 1, French", "French 2, French",
        "Paris, French", "Mystery, ", "German 1, German", "Spanish 1, Spanish"};
    EXPECT_EQ(List(2072), selected);
    EXPECT_EQ(iSelectedFirst, 1);

    // The language group only.
    TVoiceListFilter same;
    same.iSameLanguageOnly = 1;
    iHost.iWords[674] = -1;
    EXPECT_EQ(List(2072, same), std::vector<std::string>(expected.begin(), expected.begin() + 5));

    // French speakers see the Canadian voice in the group part.
    EXPECT_EQ(List(2044)[0], "French 1, French");
    EXPECT_EQ(List(2044)[3], "Qu\xE9" "bec, French (Canada)");
}

TEST_F(VoiceListTest, ALanguageWithoutVoicesOffersTwoToInstall) {
    // No Czech pack: the first two Czech voices of the table, not installed.
    const std::vector<std::string> czech = List(2055);
    ASSERT_GE(czech.size(), 2u);
    EXPECT_EQ(czech[0], "Czech 1,  (not installed)");
    EXPECT_EQ(czech[1], "Czech 2,  (not installed)");
    // With a Czech voice selected the two are not added: the selection is
    // of that language.
    iHost.iWords[674] = 4;  // voice 41, Czech 1, not installed
    const std::vector<std::string> selected = List(2055);
    EXPECT_EQ(selected[0], "Czech 1,  (not installed)");
    EXPECT_NE(selected[1], "Czech 2,  (not installed)");
    // German: both German packs are installed, so nothing more is offered.
    iHost.iWords[674] = -1;
    const std::vector<std::string> german = List(2042);
    EXPECT_EQ(german[0], "German 1, German");
    for (const std::string& row : german) EXPECT_EQ(row.find("not installed"), std::string::npos) << row;
    // A selection outside the table is cleared.
    iHost.iWords[674] = 500;
    List(2042);
    EXPECT_EQ(iHost.iWords[674], -1);
    EXPECT_EQ(iSelectedFirst, 0);
}

TEST(VoiceLanguageGroups, SameGroupTable) {
    struct TCase {
        int32_t a, b, same;
    };
    const TCase cases[] = {{2041, 2043, 1}, {2091, 2075, 1}, {2044, 2072, 1}, {2045, 2087, 1}, {2061, 2080, 1},
                           {2047, 2048, 1}, {2052, 2063, 1}, {2069, 2090, 1}, {2083, 2084, 1}, {2041, 2044, 0},
                           {2042, 2042, 1}, {2042, 2046, 0}, {2072, 2073, 0}, {-1, -1, 1}, {-1, 2041, 0}};
    for (const TCase& c : cases) {
        EXPECT_EQ(IsSameVoiceLanguage(c.a, c.b), c.same) << c.a << " " << c.b;
        EXPECT_EQ(IsSameVoiceLanguage(c.b, c.a), c.same) << c.b << " " << c.a;
    }
}

} // namespace
