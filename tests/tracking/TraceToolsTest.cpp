// tracegen and trackmatch from their command lines, and the truth file with
// the bad input it refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/foundation/files/FileTestSupport.h"
#include "tools/tracegen/TraceGen.h"

namespace {

int RunTool(int (*aTool)(const std::vector<std::string>&, std::ostream&, std::ostream&), std::vector<std::string> aArgs,
        std::string& aOut, std::string& aErr) {
    std::ostringstream out, err;
    const int r = aTool(aArgs, out, err);
    aOut = out.str();
    aErr = err.str();
    return r;
}

TEST(TraceTruth, RefusesWhatIsNoTruthFileAndNamesTheLine) {
    struct TCase {
        const char* iText;
        int32_t iResult;
        const char* iError;
        size_t iFixes;
    } const cases[] = {
        {"tracegen-truth 1 36000\n0.000 1 2 741000 4374000 1\n1.000 2 3 741010 4374000 0\n", 0, "", 2},
        {"tracegen-truth 1 36000\n", 0, "", 0},
        {"", -1, "not a tracegen truth file", 0},
        {"$GPRMC,100000.00,A\n", -1, "not a tracegen truth file", 0},
        {"tracegen-truth 1 36000\n0.000 1 2 741000 4374000\n", -1, "line 2", 0},
        {"tracegen-truth 1 36000\n0.000 1 2 741000 4374000 1\n1 2 3 4 5 2\n", -1, "line 3", 0},
        {"tracegen-truth 1 36000\n-1 1 2 741000 4374000 1\n", -1, "line 2", 0},
        {"tracegen-truth 1 36000\n0 1 2 99999999 4374000 1\n", -1, "line 2", 0},
        {"tracegen-truth 1 36000\n0 1 2 741000 4374000 1 extra\n", -1, "line 2", 0},
    };
    for (const TCase& c : cases) {
        std::vector<tracegen::TTruthFix> fixes;
        std::string error;
        EXPECT_EQ(tracegen::ReadTruth(c.iText, fixes, error), c.iResult) << c.iText;
        EXPECT_NE(error.find(c.iError), std::string::npos) << c.iText << " -> " << error;
        if (c.iResult == 0) EXPECT_EQ(fixes.size(), c.iFixes);
    }
}

TEST(TraceTools, CommandLinesRefuseBadArgumentsAndMaps) {
    test::TTempFolder folder;
    struct TCase {
        bool iGen;
        std::vector<std::string> iArgs;
        int iResult;
        const char* iMessage;
    } const cases[] = {
        {true, {}, 2, "usage: tracegen"},
        {true, {NAV_DEMO_MAP_DIR}, 2, "usage: tracegen"},
        {true, {NAV_DEMO_MAP_DIR, "--nodes", "1,x"}, 2, "bad node"},
        {true, {NAV_DEMO_MAP_DIR, "--nodes", "1,2", "--outage", "9-3"}, 2, "bad outage"},
        {true, {NAV_DEMO_MAP_DIR, "--nodes", "1,2", "--noise", "-1"}, 2, "bad argument"},
        {true, {NAV_DEMO_MAP_DIR, "--nodes", "0,99999"}, 1, "not on the map"},
        {true, {NAV_DEMO_MAP_DIR, "--nodes", "909,1958"}, 1, "are not joined"},
        {true, {folder.Os("nomap"), "--nodes", "1,2"}, 2, "cannot open the map"},
        {false, {}, 2, "usage: trackmatch"},
        {false, {NAV_DEMO_MAP_DIR, folder.Os("missing.nmea")}, 2, "cannot be replayed"},
        {false, {NAV_DEMO_MAP_DIR, folder.Os("x.nmea"), "--truth", folder.Os("missing.truth")}, 2, "cannot read"},
    };
    for (const TCase& c : cases) {
        std::string out, err;
        const int r = RunTool(c.iGen ? &tracegen::RunTracegen : &tracegen::RunTrackmatch, c.iArgs, out, err);
        EXPECT_EQ(r, c.iResult) << err;
        EXPECT_NE(err.find(c.iMessage), std::string::npos) << err;
    }
}

TEST(TraceTools, ADriveWrittenAndReplayedKeepsItsFixes) {
    test::TTempFolder folder;
    const std::string nmea = folder.Os("drive.nmea");
    std::string out, err;
    ASSERT_EQ(RunTool(&tracegen::RunTracegen,
                  {NAV_DEMO_MAP_DIR, "--from", "7.4335,43.7445", "--to", "7.4375,43.7475", "--speed", "40", "--seed",
                   "3", "--outage", "20-25", "--stand", "40+6", "--out", nmea},
                  out, err),
              0)
        << err;
    std::ifstream in(nmea + ".truth");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<tracegen::TTruthFix> truth;
    std::string error;
    ASSERT_EQ(tracegen::ReadTruth(text.str(), truth, error), 0) << error;
    int32_t outage = 0, standing = 0;
    for (size_t i = 0; i < truth.size(); ++i) {
        if (!truth[i].iValid) ++outage;
        if (i > 0 && truth[i].iPoint == truth[i - 1].iPoint) ++standing;
    }
    EXPECT_EQ(outage, 5);
    EXPECT_EQ(standing, 6);
    // Every fix of the file reaches the tracker once, with its truth.
    ASSERT_EQ(RunTool(&tracegen::RunTrackmatch, {NAV_DEMO_MAP_DIR, nmea, "--truth", nmea + ".truth"}, out, err), 0) << err;
    size_t lines = 0;
    std::istringstream rows(out);
    for (std::string row; std::getline(rows, row);) lines += row.find(" truth ") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, truth.size());
    EXPECT_NE(out.find("on the true line:"), std::string::npos);
    EXPECT_NE(out.find("outages: 1, 5 fixes"), std::string::npos) << out.substr(out.size() > 400 ? out.size() - 400 : 0);
}

}  // namespace
