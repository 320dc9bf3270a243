// posreplay as a user runs it: what it prints, what it reports on the
// standard error stream and its exit code, for input that is not what it
// should be.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/foundation/files/FileTestSupport.h"
#include "tests/positioning/PositioningTestSupport.h"

namespace {

struct TToolRun {
    int iExit = -1;
    std::string iOut, iErr;
};

TToolRun RunPosreplay(const test::TTempFolder& aFolder, const std::string& aInput,
                      const std::string& aMore = "") {
    const std::string out = aFolder.Os("out.txt"), err = aFolder.Os("err.txt");
    const std::string command =
        std::string("'") + NAV_POSREPLAY + "' '" + aInput + "' " + aMore + " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    TToolRun run;
    run.iExit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.iOut = postest::ReadFile(out);
    run.iErr = postest::ReadFile(err);
    return run;
}

TEST(Posreplay, DamageIsReportedAndNothingValidFails) {
    test::TTempFolder folder;
    // A recorded positioning log, then cut in the middle of a sentence.
    const TToolRun recorded = RunPosreplay(folder, postest::NmeaDir() + "mt3339.log", "--record '" + folder.Os() + "'");
    ASSERT_EQ(recorded.iExit, 0) << recorded.iErr;
    const std::string log = postest::ReadFile(folder.Os("PosData-1.log"));
    const size_t rmc = log.find("$GPRMC", log.size() / 2);
    ASSERT_NE(rmc, std::string::npos);
    // Bytes that are no NMEA, with a few "$" among them.
    std::string noise;
    uint32_t seed = 12345;
    for (int i = 0; i < 4000; ++i) {
        seed = seed * 1103515245u + 12345u;
        noise += char((seed >> 16) & 0xff);
    }
    for (size_t at = 100; at < noise.size(); at += 700) noise.replace(at, 8, "\n$GPRMC,");
    const std::string good1 = postest::Sentence("GPRMC,120000,A,4916.4500,N,12311.1200,W,10.0,30.0,010120,,");
    const std::string good2 = postest::Sentence("GPRMC,120001,A,4916.4510,N,12311.1200,W,10.0,30.0,010120,,");
    struct {
        const char* iName;
        std::string iText;
        int iExit;
        const char* iMessage;  // on the standard error stream
        size_t iValid;
        const char* iNotSaid = nullptr;  // not on the standard error stream
    } cases[] = {
        {"random bytes", noise, 3, "no valid fix was read", 0},
        {"a positioning log cut mid-line", log.substr(0, rmc + 20), 2, "is cut short", 0},
        {"a positioning log cut after a line end", log.substr(0, log.rfind("\r\n", rmc) + 2), 0, "", 0},
        {"bad checksums among good sentences",
         good1 + "$GPGGA,120000,4916.4500,N,12311.1200,W,1,05,1.5,10.0,M,,M,,*00\r\n" + good2 +
             "$GPRMC,120002,A,4916.45*7F\r\n",
         0, "2 sentences refused, on lines 2, 4", 2},
        {"only invalid fixes", postest::Sentence("GPRMC,120000,V,,,,,,,010120,,"), 3, "no valid fix was read", 0},
        // A receiver starting without a fix sends its sentences empty but
        // for the status: nothing to read, and nothing damaged either.
        {"empty sentences of a receiver without a fix",
         postest::Sentence("GPRMC,,V,,,,,,,,,,N") + postest::Sentence("GPGGA,,,,,,0,00,99.99,,,,,,") +
             postest::Sentence("GPGLL,,,,,,V,N") + good1 + good2,
         0, "", 2, "refused"},
    };
    for (const auto& c : cases) {
        const std::string input = folder.Os("input.txt");
        postest::WriteFile(input, c.iText);
        const TToolRun run = RunPosreplay(folder, input);
        EXPECT_EQ(run.iExit, c.iExit) << c.iName << "\n" << run.iErr;
        EXPECT_NE(run.iErr.find(c.iMessage), std::string::npos) << c.iName << "\n" << run.iErr;
        if (c.iNotSaid) EXPECT_EQ(run.iErr.find(c.iNotSaid), std::string::npos) << c.iName << "\n" << run.iErr;
        size_t valid = 0;
        for (size_t at = run.iOut.find(" 1 0x"); at != std::string::npos; at = run.iOut.find(" 1 0x", at + 1)) ++valid;
        if (c.iValid) EXPECT_EQ(valid, c.iValid) << c.iName;
        // A cut log replays the fixes before the cut (the last one from
        // the part of its epoch before the cut).
        if (c.iExit == 2) {
            const std::string whole = run.iOut.substr(0, run.iOut.rfind('\n', run.iOut.size() - 2) + 1);
            EXPECT_GT(whole.size(), 1000u) << c.iName;
            EXPECT_EQ(recorded.iOut.substr(0, whole.size()), whole) << c.iName;
        }
    }
}

} // namespace
