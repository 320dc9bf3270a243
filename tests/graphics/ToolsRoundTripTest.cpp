// The data tools write what the system's readers read: language images from
// the repository's text tables, and packs from a layout file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "device/language/LanguageHandler.h"
#include "device/language/StringNames.h"
#include "tests/graphics/PackTestSupport.h"
#include "tools/langgen/LanguageImage.h"

using namespace packtest;

namespace {

TBytes ReadImage(const char* aName) { return packwriter::ReadFileBytes(std::string(NAV_LANGUAGE_DIR) + aName); }

TEST(LanguageImages, EnglishCoversEveryName) {
    const TBytes image = ReadImage("english.lng");
    TLanguageHandler language;
    ASSERT_EQ(language.Load(nullptr, image.data(), int32_t(image.size())), KStringNameCount);
    EXPECT_STREQ(language.String(3), "OK");
    EXPECT_STREQ(language.String(46), "NSEW");  // the compass letters
    EXPECT_STREQ(language.String(2041), "English (UK)");
    EXPECT_STREQ(language.String(2965), "Sunday");
    EXPECT_STREQ(language.FindStringName("ok"), "StrOk");
    EXPECT_STREQ(language.FindStringName("no matches FOUND!"), "StrNoMatchesFound");
    for (int32_t i = 0; i < KStringNameCount; ++i) {
        if (!StringName(i)) {
            EXPECT_STREQ(language.String(i), "") << i;
        }
    }
}

TEST(LanguageImages, PseudoLanguageNamesItsStrings) {
    const TBytes image = ReadImage("names.lng");
    TLanguageHandler language;
    ASSERT_EQ(language.Load(nullptr, image.data(), int32_t(image.size())), KStringNameCount);
    int32_t found = 0;
    for (int32_t i = 0; i < KStringNameCount; ++i) {
        const char* name = StringName(i);
        EXPECT_STREQ(language.String(i), name ? name : "") << i;
        if (!name) continue;
        // Names that differ only in case find the first of the pair.
        const int32_t index = language.FindStringIndex(name);
        EXPECT_LE(index, i);
        found += index == i;
    }
    EXPECT_EQ(found, 4815 - 121 - 9);
}

TEST(PackWriterTool, WritesAPackTheReaderReads) {
    const std::string english = std::string(NAV_LANGUAGE_DIR) + "english.lng";
    packwriter::WriteFileBytes("tool_pixels.bin", TBytes(6 * 2 * 2, 0x1F));
    {
        std::ofstream layout("tool_layout.txt");
        layout << "# a pack with a language image, a text and a sprite\n"
               << "group\n"
               << "info 1.05\n"
               << "entry 900 1 0\n"
               << "entry 901 2 1\n"
               << "group packed=5\n"
               << "raw " << english << "\n"
               << "group unit16\n"
               << "text hello pack\n"
               << "sprite 10 6 2 tool_pixels.bin\n";
    }
    const std::string command = std::string(NAV_PACKWRITER) + " tool_layout.txt tool_pack.chk";
    ASSERT_EQ(std::system(command.c_str()), 0);

    TFakeEnvironment environment;
    std::unique_ptr<CResourceHandler> pack(Open("tool_pack.chk"));
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->GroupCount(), 3);
    EXPECT_EQ(environment.iManager.EntryCount(), 2);

    int32_t size = 0;
    const uint8_t* image = pack->GetRawItem(1, 0, size);
    ASSERT_TRUE(image);
    EXPECT_EQ(size, int32_t(packwriter::ReadFileBytes(english).size()));
    TLanguageHandler language;
    EXPECT_EQ(language.Load(pack.get(), image, size), KStringNameCount);
    EXPECT_STREQ(language.String(3), "OK");

    const uint8_t* text = pack->GetRawItem(2, 0, size);
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text), size_t(size)), "hello pack");
    const uint8_t* sprite = environment.iManager.FindItem(901);
    ASSERT_TRUE(sprite);
    TSpriteItemHeader header;
    ASSERT_EQ(ReadSpriteItemHeader(sprite, pack->ItemSpan(2, 1), header), 0);
    EXPECT_EQ(header.iFlags, KSpriteExactSize | KSprite16Bit);
    EXPECT_EQ(header.iWidth, 6);
    EXPECT_EQ(header.iHeight, 2);
    pack.reset();

    // A bad layout is refused with a message, and no pack.
    {
        std::ofstream layout("tool_bad_layout.txt");
        layout << "raw before_any_group.bin\n";
    }
    EXPECT_NE(std::system((std::string(NAV_PACKWRITER) + " tool_bad_layout.txt tool_bad.chk 2>/dev/null").c_str()), 0);
}

// ---- the generator's checks

TEST(LanguageGenerator, SystemTextForms) {
    struct TCase {
        const char* iUtf8;
        bool iOk;
        const char* iOut;
    };
    const TCase cases[] = {
        {"Plain", true, "Plain"},
        {"Caf\xc3\xa9", true, "Caf\xe9"},            // Latin-1 stays 8-bit
        {"5 \xe2\x82\xac", true, "5 \x80"},          // the euro sign has its own byte
        {"\xc5\x81\xc3\xb3" "d\xc5\xba", false, ""},  // z with acute: not in the 8-bit set, two-byte below
        {"\xc2\xa7 1", false, nullptr},              // a byte that means another letter here
        {"\xc2\xab" "quote", false, nullptr},        // drawn as an accent mark
        {"10\xc2\xba", false, nullptr},              // drawn as the degree sign
        {"tab\there", false, nullptr},
        {">>text", false, nullptr},                   // would read as two-byte text
        {"\xea\x80\x80", false, nullptr},            // U+A000 cannot be stored
    };
    for (const TCase& c : cases) {
        std::string out, reason;
        const bool ok = langgen::ToSystemText(c.iUtf8, out, reason);
        if (c.iOut && !c.iOk) {
            // Stored, but as two-byte text.
            EXPECT_TRUE(ok) << c.iUtf8;
            EXPECT_EQ(out.substr(0, 2), ">>") << c.iUtf8;
            EXPECT_EQ(out.size(), size_t(2 + 2 * 4)) << c.iUtf8;
            continue;
        }
        EXPECT_EQ(ok, c.iOk) << c.iUtf8 << " " << reason;
        if (c.iOk) {
            EXPECT_EQ(out, c.iOut);
        }
    }
}

TEST(LanguageGenerator, FormatChecks) {
    std::string conversions;
    EXPECT_TRUE(langgen::FormatConversions("%d of %d, %s: %+05d %%", conversions));
    EXPECT_EQ(conversions, "ddsd");
    EXPECT_FALSE(langgen::FormatConversions("%5.1f", conversions));
    EXPECT_FALSE(langgen::FormatConversions("ends in %", conversions));
    EXPECT_TRUE(langgen::IsDateFormat("%0d.%0m.%y %W %w %M"));
    EXPECT_FALSE(langgen::IsDateFormat("%H:%M"));

    langgen::TTextTable texts, signatures{{"StrFmtItems", "dd"}, {"StrFmtMainMenu", "dd"}, {"StrNoSuch", "s"}};
    for (int32_t i = 0; i < KStringNameCount; ++i) {
        if (StringName(i)) texts[StringName(i)] = "text";
    }
    texts["StrFmtItems"] = "%d/%d";
    texts["StrFmtMainMenu"] = "Menu %d";     // one conversion short
    texts["StrOk"] = "100%";                // a "%" in a text nobody formats
    texts.erase("StrCancel");
    std::vector<std::string> errors;
    langgen::BuildLanguage(texts, signatures, errors);
    std::string all;
    for (const std::string& e : errors) all += e + "\n";
    EXPECT_EQ(errors.size(), 4u) << all;
    EXPECT_NE(all.find("StrFmtMainMenu: conversions \"d\""), std::string::npos) << all;
    EXPECT_NE(all.find("StrOk:"), std::string::npos) << all;
    EXPECT_NE(all.find("StrCancel: no text"), std::string::npos) << all;
    EXPECT_NE(all.find("StrNoSuch: a signature for no string"), std::string::npos) << all;
}

} // namespace
