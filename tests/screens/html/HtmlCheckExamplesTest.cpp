// The HTML engine's worked examples through htmlcheck, the tool a person
// uses to look at a page: the block document it dumps, the layout it
// prints, the page, anchor and find operations and the pictures it renders
// (left beside the tests to look at). One table of pages and what the tool
// must print for each.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TSite {
    // A folder of the test's own: tests of the program run side by side.
    explicit TSite(const std::string& aName) {
        iRoot = fs::path(NAV_SCREEN_PICTURES) / ("htmlcheck-" + aName + "-" + std::to_string(getpid()));
        fs::remove_all(iRoot);
        fs::create_directories(iRoot);
    }
    ~TSite() { fs::remove_all(iRoot); }
    std::string Write(const std::string& aName, const std::string& aText) const {
        std::ofstream(iRoot / aName, std::ios::binary) << aText;
        return (iRoot / aName).string();
    }
    fs::path iRoot;
};

// The tool's standard output and its exit code.
std::string Tool(const std::string& aArguments, int* aCode = nullptr) {
    const std::string command = std::string(NAV_HTMLCHECK) + " " + aArguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = pclose(pipe);
    if (aCode) *aCode = WEXITSTATUS(status);
    return out;
}

std::string Repeat(const std::string& aText, int aCount) {
    std::string out;
    for (int i = 0; i < aCount; ++i) out += aText;
    return out;
}

// The widths of the cells the layout printed, in order.
std::vector<int> CellWidths(const std::string& aLayout) {
    std::vector<int> widths;
    const std::regex cell(R"(\bcell x -?\d+ y -?\d+ w (\d+))");
    for (std::sregex_iterator i(aLayout.begin(), aLayout.end(), cell), end; i != end; ++i)
        widths.push_back(std::stoi((*i)[1]));
    return widths;
}

TEST(HtmlCheckExamples, TheWorkedExamples) {
    TSite site("examples");
    const std::string picture = (site.iRoot / "p.jpg").string();
    ASSERT_NE(Tool("picture " + picture + " 400x300").find("400x300"), std::string::npos);

    struct TCase {
        const char* iWhat;
        std::string iPage;
        std::string iCommand;  // with PAGE for the page's path
        std::vector<std::string> iExpected;
    };
    const std::string lines = "first needle<br>" + Repeat("a line of the page<br>", 60) + "<a name=end>end</a> last";
    std::string ordered = "<ol type=a>" + Repeat("<li>x", 30) + "</ol><ol type=I start=4000><li>y</ol>";
    const std::vector<TCase> cases = {
        {"empty text", "", "dump PAGE",
         {"document 12 bytes, last content block 0,", "block 0 length 6 back 0", "block 6 length 0 back 6"}},
        {"entities", "a&nbsp;&nbsp;b &copy 2024 &lt;&amp;&gt;", "dump PAGE",
         {"run \"a  b\" space", "run \"(c)\" space", "run \"2024\"", "run \"<&>\""}},
        {"byte-order mark and META", "\xEF\xBB\xBF<meta charset=iso-8859-1>caf\xC3\xA9", "dump PAGE",
         {"run \"caf\\xC3\\xA9\""}},
        {"META without a byte-order mark: the 8-bit text kept", "<meta charset=iso-8859-1>caf\xE9", "dump PAGE",
         {"run \"caf\\xE9\""}},
        {"lists TYPE=a and TYPE=I", ordered, "dump PAGE",
         {"type a number 1 \"a. \"", "type a number 26 \"z. \"", "type a number 27 \"aa. \"",
          "type a number 30 \"ad. \"", "type I number 4000 \"4000. \""}},
        {"nested lists", "<ul><li>one<ol><li>two<li>three</ol><li>four</ul>", "dump PAGE",
         {"number 1 \"1. \"", "number 2 \"2. \""}},
        {"images by WIDTH or HEIGHT", "<img src=p.jpg width=100><img src=p.jpg height=100><img src=p.jpg width=100 height=100>",
         "layout PAGE", {"picture 100x75", "picture 133x100", "picture 100x100"}},
        {"wrap-around search", lines, "page PAGE end find needle",
         {"\nend: top ", "find needle: top 0 offset 0 hit 0 1 1"}},
        {"a link to an anchor on a page without one", "no anchors here", "page PAGE anchor missing", {"anchor missing: bad link"}},
    };
    int number = 0;
    for (const TCase& c : cases) {
        const std::string path = site.Write("case" + std::to_string(number++) + ".html", c.iPage);
        std::string command = c.iCommand;
        command.replace(command.find("PAGE"), 4, path);
        int code = -1;
        const std::string out = Tool(command, &code);
        EXPECT_EQ(code, 0) << c.iWhat << "\n" << out;
        for (const std::string& expected : c.iExpected)
            EXPECT_NE(out.find(expected), std::string::npos) << c.iWhat << ": no \"" << expected << "\" in\n" << out;
    }

    // The anchor in the last block is shown where the end is shown.
    const std::string page = site.Write("anchor.html", lines);
    const std::string out = Tool("page " + page + " end anchor end");
    std::smatch end, anchor;
    ASSERT_TRUE(std::regex_search(out, end, std::regex(R"(\nend: top (\d+) offset (-?\d+))")));
    ASSERT_TRUE(std::regex_search(out, anchor, std::regex(R"(anchor end: top (\d+) offset (-?\d+))")));
    EXPECT_EQ(end[1], anchor[1]);
    EXPECT_EQ(end[2], anchor[2]);
}

TEST(HtmlCheckExamples, ColumnWidthsAndFloats) {
    TSite site("widths");
    // Twelve cells without widths: eight of 8 % and four of 9 %; three of
    // 50 %: 33, 33 and 34 %.
    const std::string twelve = site.Write("twelve.html", "<table width=400><tr>" + Repeat("<td>c</td>", 12) + "</tr></table>");
    std::vector<int> widths = CellWidths(Tool("layout --size 400x200 " + twelve));
    ASSERT_EQ(widths.size(), 12u);
    for (int i = 1; i < 8; ++i) EXPECT_EQ(widths[size_t(i)], 32) << "cell " << i;
    EXPECT_GE(widths[0], 31);
    for (int i = 8; i < 12; ++i) EXPECT_EQ(widths[size_t(i)], 36) << "cell " << i;
    const std::string halves =
        site.Write("halves.html", "<table width=300><tr><td width=50%>x</td><td width=50%>y</td><td width=50%>z</td></tr></table>");
    widths = CellWidths(Tool("layout " + halves));
    ASSERT_EQ(widths.size(), 3u);
    EXPECT_EQ(widths[0], 99);
    EXPECT_EQ(widths[1], 99);
    EXPECT_EQ(widths[2], 102);

    // A picture with ALIGN=LEFT: the text flows to its right while beside
    // it, then from the left margin.
    ASSERT_NE(Tool("picture " + (site.iRoot / "p.jpg").string() + " 400x300").find("400x300"), std::string::npos);
    const std::string floats = site.Write("float.html", "<img src=p.jpg width=100 align=left>" + Repeat("word ", 120));
    const std::string layout = Tool("layout --size 300x200 " + floats);
    std::smatch image;
    ASSERT_TRUE(std::regex_search(layout, image, std::regex(R"(image x 0 y 0 w (\d+) h \d+ picture 100x75)"))) << layout;
    const int right = std::stoi(image[1]);
    int beside = 0, below = 0;
    const std::regex text(R"(text x (\d+) y (\d+))");
    for (std::sregex_iterator i(layout.begin(), layout.end(), text), end; i != end; ++i) {
        const int x = std::stoi((*i)[1]), y = std::stoi((*i)[2]);
        if (y < 75) {
            EXPECT_GE(x, right) << "beside the picture at y " << y;
            ++beside;
        } else if (x == 0) {
            ++below;
        }
    }
    EXPECT_GT(beside, 6);
    EXPECT_GT(below, 0) << "back at the left margin below the picture";

    // Rendered at 800 x 480 with the demo data's fonts, to look at.
    const std::string shown = site.Write(
        "shown.html", "<h2>Lists</h2><ol type=a><li>one<li>two<ol type=I><li>three<li>four</ol></ol>"
                      "<table border=1 width=90%><tr><td width=50%>left half</td><td>right</td></tr></table>"
                      "<img src=p.jpg width=160 align=left>" + Repeat("Text beside the picture. ", 30));
    const std::string png = (fs::path(NAV_SCREEN_PICTURES) / "htmlcheck-render.png").string();
    int code = -1;
    Tool("render --size 800x480 --data " + std::string(NAV_DEMO_DATA_DIR) + " " + shown + " " + png, &code);
    EXPECT_EQ(code, 0);
    EXPECT_GT(fs::file_size(png), 1000u);
}

}  // namespace
