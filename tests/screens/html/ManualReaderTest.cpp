// The manual reader on manuals the packer writes (and on bytes written by
// hand where a file must be wrong): the header's checks, records that
// overrun the data, the conditional sections by device feature and in
// North America, the words of a query, the weights of title, keywords and
// body, the order of equal scores, highlighting outside tags; and mnltool
// as a process on the demo's help pages.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "device/Features.h"
#include "screens/html/manual/ManualRecords.h"
#include "tools/mnltool/ManualPacker.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace manual_reader_test {

namespace {

namespace fs = std::filesystem;
using mnl::TPage;

// The reader on the bytes of a manual.
int32_t ParseBytes(TManualReader& aReader, const std::vector<uint8_t>& aBytes) {
    auto* text = new uint8_t[aBytes.size() + 3]();
    std::memcpy(text, aBytes.data(), aBytes.size());
    return aReader.Parse(text, int32_t(aBytes.size()));
}

std::vector<uint8_t> Manual(const std::vector<TPage>& aPages) { return mnl::PackPages(aPages); }

void Put32(std::vector<uint8_t>& aBytes, size_t aAt, uint32_t aValue) {
    for (int32_t k = 0; k < 4; ++k) aBytes[aAt + size_t(k)] = uint8_t(aValue >> (8 * k));
}

// The results of a search: "name score" each, best first.
std::vector<std::string> Search(TManualReader& aReader, const char* aQuery) {
    aReader.StartSearch(Tptr(aQuery));
    int32_t steps = 0;
    while (aReader.SearchStep() == 0) ++steps;
    EXPECT_EQ(steps, aReader.EntryCount()) << "one entry a step";
    std::vector<std::string> out;
    for (int32_t r = 0; r < aReader.ResultCount(); ++r)
        out.push_back(std::string(aReader.Result(r).iEntry.Name()) + " " + std::to_string(aReader.Result(r).iScore));
    return out;
}

TEST(ManualReader, HeaderChecksAndRecordsThatOverrunTheData) {
    const std::vector<uint8_t> good = Manual({{"Title", "key", "<p>body</p>", "a"}, {"Other", "", "text", "b"}});
    TManualReader reader;
    ASSERT_EQ(ParseBytes(reader, good), 0);
    EXPECT_EQ(reader.EntryCount(), 2);
    struct TCase {
        const char* iWhat;
        std::function<void(std::vector<uint8_t>&)> iDamage;
    };
    const TCase cases[] = {
        {"magic", [](std::vector<uint8_t>& b) { b[3] = '1'; }},
        {"no entries", [](std::vector<uint8_t>& b) { Put32(b, 4, 0); }},
        {"4096 entries", [](std::vector<uint8_t>& b) { Put32(b, 4, 4096); }},
        {"reserved word", [](std::vector<uint8_t>& b) { Put32(b, 12, 1); }},
        {"content length of other blocks", [](std::vector<uint8_t>& b) { Put32(b, 8, uint32_t(b.size() + 16)); }},
        {"more entries than records", [](std::vector<uint8_t>& b) { Put32(b, 4, 3); }},
        {"a text past the end", [](std::vector<uint8_t>& b) { Put32(b, 16, 100000); }},
        {"a negative text length", [](std::vector<uint8_t>& b) { Put32(b, 16, 0x80000000u); }},
        {"keywords past the text", [](std::vector<uint8_t>& b) { Put32(b, 20, 5000); }},
        {"body before the keywords", [](std::vector<uint8_t>& b) { Put32(b, 24, 1); }},
        {"searched length past the text", [](std::vector<uint8_t>& b) { Put32(b, 28, 0x7FFFFFFF); }},
        {"title without its zero", [](std::vector<uint8_t>& b) { b[16 + 16 + 5] = 'x'; }},
        {"name without its zero", [](std::vector<uint8_t>& b) {
             const uint32_t length = uint32_t(b[16]) | uint32_t(b[17]) << 8;
             b[16 + 16 + length - 1] = 'x';
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iWhat);
        std::vector<uint8_t> bytes = good;
        c.iDamage(bytes);
        TManualReader bad;
        EXPECT_EQ(ParseBytes(bad, bytes), TManualReader::KBadFile);
        EXPECT_FALSE(bad.HasText()) << "nothing is held after a failure";
        EXPECT_TRUE(bad.EntryAt(0).IsNull());
    }
    // A length within the last 16-byte block still counts as the same size.
    std::vector<uint8_t> padded = good;
    Put32(padded, 8, uint32_t(good.size() - 3));
    EXPECT_EQ(ParseBytes(reader, padded), 0);
    // A file shorter than 32 bytes, and a missing one.
    const fs::path folder = fs::temp_directory_path() / ("manual-reader-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "short.mnl", std::ios::binary).write(reinterpret_cast<const char*>(good.data()), 20);
    EXPECT_EQ(reader.Load(Tbuf<512>((folder / "short.mnl").string().c_str()), nullptr, nullptr, 0), TManualReader::KBadFile);
    EXPECT_EQ(reader.Load(Tbuf<512>((folder / "missing.mnl").string().c_str()), nullptr, nullptr, 0), TManualReader::KBadFile);
    // The packed form: refused without the main pack's decoding, read with it.
    const std::vector<uint8_t> packed = mnl::PackAsResourceItem(good);
    std::ofstream(folder / "packed.mnl", std::ios::binary).write(reinterpret_cast<const char*>(packed.data()),
                                                                   std::streamsize(packed.size()));
    EXPECT_EQ(reader.Load(Tbuf<512>((folder / "packed.mnl").string().c_str()), nullptr, nullptr, 0), TManualReader::KBadFile);
    uint8_t* bytes = nullptr;
    int32_t length = 0;
    ASSERT_EQ(TManualReader::ReadFile(Tbuf<512>((folder / "packed.mnl").string().c_str()), true, bytes, length), 0);
    EXPECT_EQ(ParseBytes(reader, std::vector<uint8_t>(bytes, bytes + good.size())), 0);
    delete[] bytes;
    fs::remove_all(folder);
}

TEST(ManualReader, ConditionalSectionsByFeatureAndInNorthAmerica) {
    CPNDFeatures features;
    for (int32_t f = 0; f < 265; ++f) features.SetFeature(f, 0);
    const std::string body =
        "start <supp hf>handsfree words</supp> middle <supp ~hf>phoneless words</supp> "
        "<supp hfx>never</supp> <supp usa>freeway</supp> <supp~hf>no space</supp> end";
    struct TCase {
        int32_t iHandsFree, iNorthAmerica;
        std::vector<const char*> iShown, iHidden;
    };
    const TCase cases[] = {
        {1, 0, {"handsfree", "start", "middle", "end", "<supp~hf>"}, {"phoneless", "never", "freeway"}},
        {0, 0, {"phoneless"}, {"handsfree", "never", "freeway"}},
        {0, 1, {"freeway", "phoneless"}, {"handsfree", "never"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "hf " << c.iHandsFree << " usa " << c.iNorthAmerica);
        features.SetFeature(66, c.iHandsFree);
        TManualReader reader;
        reader.SetConditions(&features, c.iNorthAmerica);
        ASSERT_EQ(ParseBytes(reader, Manual({{"Title", "", body, "n"}})), 0);
        const std::string text = reader.EntryAt(0).Body();
        for (const char* word : c.iShown) EXPECT_NE(text.find(word), std::string::npos) << word << " in: " << text;
        for (const char* word : c.iHidden) EXPECT_EQ(text.find(word), std::string::npos) << word << " in: " << text;
        // Hidden words are not found either.
        for (const char* word : c.iHidden) EXPECT_TRUE(Search(reader, word).empty()) << word;
        EXPECT_EQ(reader.IsConditionTrue("hf"), c.iHandsFree);
        EXPECT_EQ(reader.IsConditionTrue("hfx"), 0);
        EXPECT_EQ(reader.IsConditionTrue("usa"), c.iNorthAmerica);
        EXPECT_EQ(reader.IsConditionTrue("USAtoday"), c.iNorthAmerica) << "usa needs nothing after it";
    }
    // A hidden section at the very end of its text removes it from the text.
    features.SetFeature(66, 0);
    TManualReader reader;
    reader.SetConditions(&features, 0);
    ASSERT_EQ(ParseBytes(reader, Manual({{"Title", "", "kept <supp hf>gone</supp>\n", "n"}})), 0);
    EXPECT_STREQ(reader.EntryAt(0).Body(), "kept ");
}

// A section ends inside the text it opens in: an opening tag whose closing
// tag comes only after the text's zero byte (in a later text or record, as
// in a damaged file) is no section, and nothing after its text is blanked.
TEST(ManualReader, ASectionDoesNotReachOverItsTextsEnd) {
    CPNDFeatures features;
    for (int32_t f = 0; f < 265; ++f) features.SetFeature(f, 0);
    struct TCase {
        const char* iWhere;
        std::vector<TPage> iPages;
    };
    const TCase cases[] = {
        {"into the next record", {{"One", "", "open <supp hf>hidden", "a"}, {"Two", "", "shown</supp> two", "b"}}},
        {"from the keywords into the body", {{"One", "key <supp hf>words", "body</supp> one", "a"}}},
        {"from the title into the name", {{"One <supp hf>title", "", "body", "</supp>"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iWhere);
        const std::vector<uint8_t> bytes = Manual(c.iPages);
        TManualReader reader;
        reader.SetConditions(&features, 0);
        ASSERT_EQ(ParseBytes(reader, bytes), 0);
        ASSERT_EQ(reader.EntryCount(), int32_t(c.iPages.size()));
        // Every record as written: the blanking changed nothing.
        EXPECT_EQ(std::vector<uint8_t>(reader.Text(), reader.Text() + reader.TextLength()), bytes);
        for (int32_t k = 0; k < reader.EntryCount(); ++k) {
            EXPECT_EQ(reader.EntryAt(k).Title(), c.iPages[size_t(k)].iTitle);
            EXPECT_EQ(reader.EntryAt(k).Body(), c.iPages[size_t(k)].iBody);
            EXPECT_EQ(reader.EntryAt(k).Name(), c.iPages[size_t(k)].iName);
        }
        EXPECT_EQ(Search(reader, "hidden words title").size(), 1u);
    }
}

TEST(ManualReader, ScoresOfTitlesKeywordsAndBodies) {
    TManualReader reader;
    ASSERT_EQ(ParseBytes(reader, Manual({
                                     {"Route planning", "maps", "nothing here", "title-whole"},
                                     {"Routes", "", "nothing here", "title-part"},
                                     {"Other", "route", "nothing here", "keyword-whole"},
                                     {"Other", "routes", "nothing here", "keyword-part"},
                                     {"Other", "", "plan the route", "body-whole"},
                                     {"Other", "", "plan the routes", "body-part"},
                                     {"Route", "", "", "empty-body"},
                                     {"Other", "", "the enroute word", "inside-a-word"},
                                     {"Route", "route", "route route", "once-each"},
                                 })),
              0);
    EXPECT_EQ(Search(reader, "route"),
              (std::vector<std::string>{"title-whole 22", "once-each 22", "title-part 11", "keyword-whole 10",
                                        "keyword-part 5", "body-whole 2", "body-part 1"}))
        << "an empty body is never a result; a word inside another is not found; equal scores keep file order";
    // Words of the query: a hyphenated pair and a number give the two words;
    // digits alone give none and no result.
    reader.StartSearch(Tptr("hands-free 2024"));
    ASSERT_EQ(reader.WordCount(), 2);
    EXPECT_STREQ(reader.Word(0), "hands");
    EXPECT_STREQ(reader.Word(1), "free");
    EXPECT_TRUE(Search(reader, "2024 12,5").empty());
    EXPECT_EQ(reader.WordCount(), 0);
    // Two words add up; case and accents are folded.
    EXPECT_EQ(Search(reader, "ROUTE PLAN"),
              (std::vector<std::string>{"title-whole 33", "once-each 22", "title-part 11", "keyword-whole 10",
                                        "keyword-part 5", "body-whole 4", "body-part 3"}));
    // At most ten words, from a query of at most 63 characters.
    reader.StartSearch(Tptr("a b c d e f g h i j k l"));
    EXPECT_EQ(reader.WordCount(), 10);
    // The name lookup ignores case; entry numbers are in file order.
    int32_t index = -1;
    EXPECT_FALSE(reader.FindEntry(Tptr("BODY-WHOLE"), index).IsNull());
    EXPECT_EQ(index, 4);
    EXPECT_TRUE(reader.FindEntry(Tptr("nowhere"), index).IsNull());
    EXPECT_EQ(index, -1);
}

TEST(ManualReader, HighlightingOutsideTags) {
    TManualReader reader;
    ASSERT_EQ(ParseBytes(reader, Manual({{"T", "", "b", "n"}})), 0);
    reader.StartSearch(Tptr("map"));
    Tbuf<2048> text("<a href=\"map.html\">Map</a> maps, a bitmap, <b>map</b>");
    reader.HighlightWords(text, "<FONT COLOR=RED>", "</FONT>");
    EXPECT_STREQ(text.PtrZ(),
                 "<a href=\"map.html\"><FONT COLOR=RED>Map</FONT></a> <FONT COLOR=RED>map</FONT>s, a bitmap, "
                 "<b><FONT COLOR=RED>map</FONT></b>");
    // Once less than 1,024 bytes of room are left nothing more is marked.
    Tbuf<1040> tight("map map");
    reader.HighlightWords(tight, "<FONT COLOR=RED>", "</FONT>");
    EXPECT_STREQ(tight.PtrZ(), "<FONT COLOR=RED>map</FONT> map");
}

// mnltool as a process on the demo's help pages.
std::string RunTool(const std::string& aCommand, int* aStatus = nullptr) {
    std::string out;
    FILE* pipe = popen((aCommand + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        // The device layer's own line when the tool makes its features.
        if (std::strncmp(buffer, "MDock::", 7) != 0) out += buffer;
    }
    const int status = pclose(pipe);
    if (aStatus) *aStatus = WEXITSTATUS(status);
    return out;
}

TEST(ManualTool, PacksListsAndSearchesTheDemosHelpPages) {
    const std::string tool = NAV_MNLTOOL;
    const std::string pages = std::string(NAV_SOURCE_DIR) + "/tools/mnltool/pages";
    const fs::path folder = fs::temp_directory_path() / ("mnltool-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string manual = (folder / "manual_en.mnl").string(), packed = (folder / "packed.mnl").string();
    int status = -1;
    EXPECT_EQ(RunTool(tool + " pack " + pages + " " + manual, &status), manual + ": 7 entries, 2636 bytes\n");
    EXPECT_EQ(status, 0);
    RunTool(tool + " pack --packed " + pages + " " + packed, &status);
    EXPECT_EQ(status, 0);
    const std::string list = RunTool(tool + " list " + manual);
    EXPECT_EQ(list.substr(0, list.find('\n')), "entries 7");
    EXPECT_NE(list.find("3 04-cameras.html \"Safety cameras &amp; warnings\""), std::string::npos) << list;
    EXPECT_EQ(RunTool(tool + " list " + packed), list) << "the packed form reads the same";
    struct TCase {
        const char* iArguments;
        const char* iExpected;
    };
    const TCase cases[] = {
        {"camera route", "words camera route\n1 1 23 02-route.html \"Planning a route\"\n"
                         "2 3 11 04-cameras.html \"Safety cameras &amp; warnings\"\n3 0 2 01-start.html \"Getting started\"\n"},
        {"--features 66 calling", "words calling\n1 4 2 05-phone.html \"Hands-free calls\"\n"},
        {"calling", "words calling\nno entries\n"},
        {"pair phone", "words pair phone\n1 4 20 05-phone.html \"Hands-free calls\"\n"},
        {"freeways", "words freeways\nno entries\n"},
        {"--na 1 freeways", "words freeways\n1 1 2 02-route.html \"Planning a route\"\n"},
        {"future", "words future\nno entries\n"},
    };
    for (const TCase& c : cases) EXPECT_EQ(RunTool(tool + " search " + manual + " " + c.iArguments), c.iExpected) << c.iArguments;
    // Bad input: a clear message and a non-zero exit.
    std::ofstream(folder / "bad.mnl") << "MNL2 but nothing that holds";
    EXPECT_NE(RunTool(tool + " list " + (folder / "bad.mnl").string(), &status).find("not a manual file"), std::string::npos);
    EXPECT_EQ(status, 2);
    RunTool(tool + " pack " + folder.string() + "/none " + manual, &status);
    EXPECT_EQ(status, 2);
    RunTool(tool + " frobnicate", &status);
    EXPECT_EQ(status, 1);
    fs::remove_all(folder);
}

}  // namespace

}  // namespace manual_reader_test
