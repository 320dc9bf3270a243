#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "device/language/LanguageHandler.h"
#include "device/language/StringNames.h"
#include "tests/support/Harness.h"

namespace {

// A language image of the given texts (version byte and count as stored).
std::vector<uint8_t> Image(const std::vector<std::string>& aTexts, uint8_t aVersion = 2) {
    std::vector<uint8_t> image{aVersion, 0, uint8_t(aTexts.size() >> 8), uint8_t(aTexts.size())};
    for (const std::string& text : aTexts) {
        image.insert(image.end(), text.begin(), text.end());
        image.push_back(0);
    }
    return image;
}

int32_t Load(TLanguageHandler& aHandler, const std::vector<uint8_t>& aImage) {
    return aHandler.Load(nullptr, aImage.data(), int32_t(aImage.size()));
}

TEST(LanguageHandler, ParsesTextsIncludingEmptyOnes) {
    TLanguageHandler handler;
    const std::vector<uint8_t> image{2, 0, 0, 3, 'a', 'b', 0, 0, 'c', 0};
    EXPECT_EQ(Load(handler, image), 3);
    EXPECT_EQ(handler.IsLoaded(), 1);
    EXPECT_STREQ(handler.String(0), "ab");
    EXPECT_STREQ(handler.String(1), "");
    EXPECT_STREQ(handler.String(2), "c");
    // The image may go once loaded: the handler keeps its own copy.
    std::vector<uint8_t> copy = Image({"kept"});
    Load(handler, copy);
    std::memset(copy.data(), 'x', copy.size());
    EXPECT_STREQ(handler.String(0), "kept");
}

TEST(LanguageHandler, ARefusedImageKeepsThePreviousLanguage) {
    struct TCase {
        const char* iWhat;
        std::vector<uint8_t> iImage;
    };
    const std::vector<uint8_t> full = Image({"one", "two", "three"});
    const std::vector<uint8_t> cut(full.begin(), full.end() - 3);  // the last text loses its end
    const std::vector<TCase> cases = {
        {"version 1", Image({"other"}, 1)},
        {"shorter than its header", {2, 0, 0}},
        {"fewer texts than counted", cut},
        {"count without texts", {2, 0, 0, 1}},
    };
    for (const TCase& c : cases) {
        TLanguageHandler handler;
        ASSERT_EQ(Load(handler, Image({"first", "second"})), 2);
        EXPECT_EQ(Load(handler, c.iImage), 0) << c.iWhat;
        EXPECT_EQ(handler.IsLoaded(), 1) << c.iWhat;
        EXPECT_EQ(handler.Count(), 2) << c.iWhat;
        EXPECT_STREQ(handler.String(1), "second") << c.iWhat;
    }
}

TEST(LanguageHandler, AnEmptyImageEmptiesTheTable) {
    TLanguageHandler handler;
    Load(handler, Image({"first"}));
    EXPECT_EQ(Load(handler, Image({})), 0);
    EXPECT_EQ(handler.Count(), 0);
    EXPECT_STREQ(handler.String(0), "");
}

TEST(LanguageHandler, LookupsOutsideTheTableGiveTheEmptyText) {
    TLanguageHandler handler;
    EXPECT_STREQ(handler.String(0), "");  // nothing loaded
    EXPECT_EQ(handler.IsLoaded(), 0);
    Load(handler, Image({"a", "b"}));
    EXPECT_STREQ(handler.String(-1), "");
    EXPECT_STREQ(handler.String(2), "");
    EXPECT_STREQ(handler.String(4814), "");
    EXPECT_STREQ(handler.String(14815), "");  // the pool is still empty
}

TEST(LanguageHandler, PooledStringsAreNumberedFrom14815) {
    TLanguageHandler handler;
    Load(handler, Image({"a"}));
    EXPECT_EQ(handler.StringPool().AddZ("first added", 0), 14815);
    EXPECT_EQ(handler.StringPool().AddZ("second added", 0), 14816);
    EXPECT_STREQ(handler.String(14815), "first added");
    EXPECT_STREQ(handler.String(14816), "second added");
    EXPECT_STREQ(handler.String(14817), "");
    // A new language leaves the pool alone.
    Load(handler, Image({"b"}));
    EXPECT_STREQ(handler.String(14815), "first added");
}

TEST(LanguageHandler, ExtraTables) {
    TLanguageHandler handler;
    int source0 = 0, source3 = 0;
    const std::vector<uint8_t> image0 = Image({"t0", "t1"});
    const std::vector<uint8_t> image3 = Image({"r0"});
    EXPECT_EQ(handler.LoadExtra0(&source0, image0.data(), int32_t(image0.size())), 2);
    EXPECT_EQ(handler.LoadExtra3(&source3, image3.data(), int32_t(image3.size())), 1);
    EXPECT_EQ(handler.ExtraSource(0), &source0);
    EXPECT_EQ(handler.ExtraSource(3), &source3);
    EXPECT_STREQ(handler.ExtraString0(1), "t1");
    EXPECT_STREQ(handler.ExtraString0(2), "");  // index = count
    EXPECT_STREQ(handler.ExtraString0(-1), "");
    EXPECT_STREQ(handler.ExtraString3(0), "r0");
    EXPECT_STREQ(handler.ExtraString1(0), "");  // not loaded
    EXPECT_STREQ(handler.String(0), "");        // the main table is separate
    // A refused image keeps the table and returns its count.
    const std::vector<uint8_t> bad = Image({"x"}, 7);
    EXPECT_EQ(handler.LoadExtra0(&source3, bad.data(), int32_t(bad.size())), 2);
    EXPECT_STREQ(handler.ExtraString0(0), "t0");
}

TEST(LanguageHandler, ReverseLookupIgnoresCase) {
    TLanguageHandler handler;
    std::vector<std::string> texts = {"", "EN", "eng", "Okay", "YES", "NO", "Go", "Retry", "Yes", "\xe9t\xe9"};
    Load(handler, Image(texts));
    struct TCase {
        const char* iText;
        int32_t iIndex;
        const char* iName;
    };
    const TCase cases[] = {
        {"oKAY", 3, "StrOk"},
        {"ENG", 2, "StrLanguageISO"},
        {"yes", 4, "StrYES"},  // the first of two equal texts
        {"\xc9T\xc9", 9, "StrFinished"},  // 8-bit letters through the upper table
        {"Okay!", -1, nullptr},
        {"Ok", -1, nullptr},
    };
    // Asked twice: the second answers are the kept ones.
    for (int32_t round = 0; round < 2; ++round)
        for (const TCase& c : cases) {
            EXPECT_EQ(handler.FindStringIndex(c.iText), c.iIndex) << c.iText << " round " << round;
            if (c.iName) {
                EXPECT_STREQ(handler.FindStringName(c.iText), c.iName) << c.iText;
            } else {
                EXPECT_EQ(handler.FindStringName(c.iText), nullptr) << c.iText;
            }
        }
    // Another language's table: the texts are found where it has them, and
    // a text it lacks no longer is.
    Load(handler, Image({"", "Ok", "EN", "YES", "Okay"}));
    EXPECT_EQ(handler.FindStringIndex("oKAY"), 4);
    EXPECT_EQ(handler.FindStringIndex("Ok"), 1);
    EXPECT_EQ(handler.FindStringIndex("yes"), 3);
    EXPECT_EQ(handler.FindStringIndex("ENG"), -1);
    // More distinct texts than are kept (a clock, a distance) still find
    // the table's own.
    int32_t found = 0;
    for (int32_t i = 0; i < 5000; ++i) found += handler.FindStringIndex(("km " + std::to_string(i)).c_str()) >= 0;
    EXPECT_EQ(found, 0);
    EXPECT_EQ(handler.FindStringIndex("OKAY"), 4);
    // Pooled strings have no names; nothing loaded finds nothing.
    handler.StringPool().AddZ("pooled", 0);
    EXPECT_EQ(handler.FindStringIndex("pooled"), -1);
    TLanguageHandler empty;
    EXPECT_EQ(empty.FindStringIndex("EN"), -1);
}

TEST(LanguageHandler, AllocationFailuresGiveACountOfZero) {
    const std::vector<uint8_t> image = Image({"a", "b", "c"});
    int32_t n = 1;
    for (; n < 10; ++n) {
        TLanguageHandler handler;
        Load(handler, Image({"old"}));
        int32_t count;
        {
            test::ScopedAllocFailure fail(n);
            count = Load(handler, image);
        }
        if (count == 3) break;
        EXPECT_EQ(count, 0);
        EXPECT_EQ(handler.Count(), 0);
        EXPECT_STREQ(handler.String(0), "");
    }
    EXPECT_EQ(n, 3);  // the table, then the buffer
}

TEST(StringNames, TableOfNames) {
    EXPECT_STREQ(StringName(0), "STRING0");
    EXPECT_STREQ(StringName(3), "StrOk");
    EXPECT_STREQ(StringName(46), "StrAbbr");
    EXPECT_STREQ(StringName(2041), "StrLanguage00");
    EXPECT_STREQ(StringName(4814), "StrQuitASR");
    EXPECT_EQ(StringName(4815), nullptr);
    EXPECT_EQ(StringName(-1), nullptr);
    EXPECT_EQ(StringName(38), nullptr);  // a number without a name keeps its place
    // Names that differ only in case are different names.
    EXPECT_EQ(StringNumberOfName("StrYES"), 4);
    EXPECT_EQ(StringNumberOfName("StrYes"), 31);
    EXPECT_EQ(StringNumberOfName("StrHelpText09"), 194);
    EXPECT_EQ(StringNumberOfName("StrHelpText10"), 200);
    EXPECT_EQ(StringNumberOfName("IDS_POITYPENAME86"), 1794);
    EXPECT_EQ(StringNumberOfName("StrNoSuchName"), -1);
    int32_t named = 0;
    for (int32_t i = 0; i < KStringNameCount; ++i) named += StringName(i) != nullptr;
    EXPECT_EQ(named, 4815 - 121);
}

// The lookup by name gives what a search of the table from number 0 gives,
// for every name and for near misses of every name: each name in other
// letter cases (a few names differ only in case), its prefixes and the name
// run on, and strings no name is.
TEST(StringNames, EveryNameAndItsNearMissesGiveTheFirstNumberOfThatName) {
    std::map<std::string, int32_t> first;  // the table read from number 0
    for (int32_t i = 0; i < KStringNameCount; ++i) {
        if (const char* name = StringName(i)) first.emplace(name, i);
    }
    ASSERT_EQ(first.size(), size_t(4815 - 121));
    const auto expected = [&](const std::string& aName) {
        const auto found = first.find(aName);
        return found == first.end() ? -1 : found->second;
    };
    int32_t probes = 0, hits = 0;
    const auto probe = [&](const std::string& aName) {
        const int32_t number = StringNumberOfName(aName.c_str());
        EXPECT_EQ(number, expected(aName)) << '"' << aName << '"';
        ++probes;
        hits += number >= 0;
    };
    for (const auto& [name, number] : first) {
        ASSERT_EQ(StringNumberOfName(name.c_str()), number) << name;
        std::string upper = name, lower = name, swapped = name;
        for (char& c : upper) c = char(std::toupper(uint8_t(c)));
        for (char& c : lower) c = char(std::tolower(uint8_t(c)));
        for (char& c : swapped) c = char(std::isupper(uint8_t(c)) ? std::tolower(uint8_t(c)) : std::toupper(uint8_t(c)));
        for (const std::string& variant : {upper, lower, swapped, name.substr(0, name.size() - 1),
                                           name.substr(0, name.size() / 2), name + "0", name + "_", name + " "}) {
            probe(variant);
        }
    }
    for (const char* other : {"", " ", "Str", "S", "str", "StrNoSuchName", "~", "\x7f", "STRING0 ", "StrOk\n",
                               "\xc3\xa9", "StrYES\xff"}) {
        probe(other);
    }
    EXPECT_EQ(StringNumberOfName(nullptr), -1);
    // The variants that are names themselves: the names that differ only in
    // case and those that are another's prefix or run on (759 of the probes).
    EXPECT_GT(hits, 500);
    EXPECT_EQ(probes, int32_t(first.size()) * 8 + 12);
}

} // namespace
