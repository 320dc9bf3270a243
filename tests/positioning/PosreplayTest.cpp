// posreplay as a user runs it: what it prints, what it reports on the
// standard error stream and its exit code, for input that is not what it
// should be.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "positioning/NmeaParser.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/positioning/PositioningTestSupport.h"
#include "tools/sensorsim/SensorSim.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace posreplay_test {

namespace {

#if defined(NAV_DEMO_MAP_DIR)
const std::string KDemoMap = NAV_DEMO_MAP_DIR;
#else
const std::string KDemoMap;
#endif

std::vector<std::string> Lines(const std::string& aText) {
    std::vector<std::string> lines;
    std::istringstream in(aText);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A fix the GPS driver hands on while a stream that had a fix is silent:
// not valid, its status and time stamps only.
bool IsSilentFix(const std::string& aLine) { return aLine.find(" 0 0x00300004 ") != std::string::npos; }

// The sentence is whole and its checksum right.
bool ChecksumRight(const std::string& aSentence) {
    const size_t star = aSentence.rfind('*');
    if (aSentence.empty() || aSentence[0] != '$' || star == std::string::npos || star + 3 > aSentence.size()) return false;
    unsigned sum = 0;
    for (size_t i = 1; i < star; ++i) sum ^= uint8_t(aSentence[i]);
    return std::stoul(aSentence.substr(star + 1, 2), nullptr, 16) == sum;
}

std::vector<std::string> Fields(const std::string& aSentence) {
    std::vector<std::string> fields;
    std::string body = aSentence.substr(0, aSentence.rfind('*'));
    std::istringstream in(body);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    if (!body.empty() && body.back() == ',') fields.emplace_back();
    return fields;
}

// Seconds of the day of an NMEA time field.
double DaySeconds(const std::string& aTime) {
    return std::stoi(aTime.substr(0, 2)) * 3600 + std::stoi(aTime.substr(2, 2)) * 60 + std::stod(aTime.substr(4));
}

// Two good RMC sentences a second apart, with their checksums.
std::string GoodRmc(int aSecond) {
    return postest::Sentence(aSecond == 0 ? "GPRMC,120000,A,4916.4500,N,12311.1200,W,10.0,30.0,010120,,"
                                          : "GPRMC,120001,A,4916.4510,N,12311.1200,W,10.0,30.0,010120,,");
}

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
    const std::string good1 = GoodRmc(0), good2 = GoodRmc(1);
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


TEST(Posreplay, NmeaFileCutShortIsDamage) {
    test::TTempFolder folder;
    const std::string log = postest::ReadFile(postest::NmeaDir() + "neo-m8n.log");
    const TToolRun whole = RunPosreplay(folder, postest::NmeaDir() + "neo-m8n.log");
    ASSERT_EQ(whole.iExit, 0) << whole.iErr;
    const std::string cut = log.substr(0, 3000);
    ASSERT_NE(cut.back(), '\n');
    const std::string cutLine = std::to_string(std::count(cut.begin(), cut.end(), '\n') + 1);
    const std::string good1 = GoodRmc(0), good2 = GoodRmc(1);
    struct {
        const char* iName;
        std::string iText;
        int iExit;
        std::vector<std::string> iSaid;  // lines of the standard error stream
        const char* iNotSaid;
    } cases[] = {
        {"cut in the middle of a sentence", cut, 2,
         {"1 sentence refused, on line " + cutLine + "\n", "line " + cutLine + " is cut short\n"}, nullptr},
        {"cut after a line end", cut.substr(0, cut.rfind('\n') + 1), 0, {}, "refused"},
        {"the last sentence whole without its line end", good1 + good2.substr(0, good2.size() - 2), 0, {}, "refused"},
        {"one damaged sentence inside", good1 + "$GPRMC,120000,A,4916.45*7F\r\n" + good2, 0,
         {"1 sentence refused, on line 2\n"}, "cut short"},
    };
    for (const auto& c : cases) {
        const std::string input = folder.Os("input.nmea");
        postest::WriteFile(input, c.iText);
        const TToolRun run = RunPosreplay(folder, input);
        EXPECT_EQ(run.iExit, c.iExit) << c.iName << "\n" << run.iErr;
        for (const std::string& said : c.iSaid) EXPECT_NE(run.iErr.find(said), std::string::npos) << c.iName << "\n" << run.iErr;
        if (c.iNotSaid) EXPECT_EQ(run.iErr.find(c.iNotSaid), std::string::npos) << c.iName << "\n" << run.iErr;
        // The fixes before the cut are the whole file's (the last one from
        // the part of its epoch before the cut).
        if (c.iExit == 2) {
            const std::vector<std::string> fixes = Lines(run.iOut), all = Lines(whole.iOut);
            ASSERT_GT(fixes.size(), 2u) << c.iName;
            EXPECT_TRUE(std::equal(fixes.begin(), fixes.end() - 1, all.begin())) << c.iName;
        }
    }
}

// A receiver without a fix that keeps its clock sends "$GPRMC,205150.00,V,,,,,,,,,,,V*4a": not a fix, and
// no damage either. Counted from the file: every such sentence of the log, checksum right.
TEST(Posreplay, TimedEmptySentencesOfAReceiverWithoutAFixAreNoDamage) {
    const std::string path = postest::NmeaDir() + "magellan-ec10.log";
    int32_t timedEmpty = 0, valid = 0;
    for (const std::string& line : Lines(postest::ReadFile(path))) {
        if (line.compare(0, 7, "$GPRMC,") != 0 || !ChecksumRight(line)) continue;
        const std::vector<std::string> f = Fields(line);
        ASSERT_GE(f.size(), 10u) << line;
        bool empty = true;
        for (size_t i = 3; i <= 9; ++i) empty = empty && f[i].empty();
        if (!f[1].empty() && f[2] == "V" && empty) ++timedEmpty;
        if (f[2] == "A") ++valid;
    }
    ASSERT_EQ(timedEmpty, 17);
    TGpsFix fix;
    CNmeaParser parser(&fix);
    const std::string text = postest::ReadFile(path);
    parser.FeedBytes(text.data(), int32_t(text.size()));
    parser.FinishInput();
    EXPECT_EQ(parser.RefusedCount(), 0);
    EXPECT_EQ(parser.EmptyNoFixCount(), timedEmpty);
    // Through the tool: nothing refused, and still a fix for every valid sentence only.
    test::TTempFolder folder;
    const TToolRun run = RunPosreplay(folder, path);
    EXPECT_EQ(run.iExit, 0) << run.iErr;
    EXPECT_EQ(run.iErr.find("refused"), std::string::npos) << run.iErr;
    int32_t validFixes = 0;
    for (const std::string& fix : Lines(run.iOut)) validFixes += fix.find(" 1 0x") != std::string::npos ? 1 : 0;
    EXPECT_EQ(validFixes, valid);
}

// The engine's clock on a replay is the input's own time: a rule that counts time acts where it acted when
// the input was recorded, and an input without silences replays as the engine replays it as fast as it goes.
TEST(Posreplay, ClockFollowsTheInputsOwnTime) {
    test::TTempFolder folder;
    // Every receiver log: the same fixes as the engine's replay that never moves its clock, but for the
    // fixes that say a stream which had a fix has been silent for 3 s.
    for (const auto& entry : std::filesystem::directory_iterator(postest::NmeaDir())) {
        if (entry.path().extension() != ".log") continue;
        const std::string path = entry.path().string();
        const TToolRun run = RunPosreplay(folder, path);
        const std::vector<std::string> expected = postest::Replay(path).iFixes;
        std::vector<std::string> others;
        int32_t silent = 0;
        for (const std::string& line : Lines(run.iOut)) {
            if (IsSilentFix(line)) ++silent;
            else others.push_back(line);
        }
        EXPECT_EQ(others, expected) << path;
        // The Magellan receiver's last valid fix is followed by 18 s of sentences without a fix: one silent
        // fix a second from 3 s after it, as long as the log goes on.
        if (entry.path().filename() == "magellan-ec10.log") {
            double lastValid = 0, last = 0;
            for (const std::string& line : Lines(postest::ReadFile(path))) {
                if (line.compare(0, 7, "$GPRMC,") != 0) continue;
                const std::vector<std::string> f = Fields(line);
                last = DaySeconds(f[1]);
                if (f[2] == "A") lastValid = last;
            }
            EXPECT_EQ(silent, int32_t(last - lastValid) - 3 + 1) << run.iOut;
        }
    }

    // An odometer that falls silent for 20 s leaves the sensor mask 5 s after its last tick.
    if (KDemoMap.empty() || !std::filesystem::exists(KDemoMap + "mapinfo.dat")) GTEST_SKIP() << "no demo map";
    std::string log, error;
    ASSERT_EQ(sensorsim::RunSensorsim({KDemoMap, "--from", "7.4128,43.7312", "--to", "7.4390,43.7490", "--odometer",
                                       "0.31", "--odometer-silence", "50-70"},
                                      log, error),
              0)
        << error;
    // The odometer's records in the log (its data id from the header) and the longest pause between two.
    std::string odometerId;
    std::vector<double> ticks;
    for (const std::string& line : Lines(log)) {
        const size_t name = line.find("Driver Name=Remote Distance,Data Id=");
        if (line.compare(0, 7, "SENSOR:") == 0 && name != std::string::npos) {
            odometerId = std::to_string(std::stoi(line.substr(name + 36)));
            continue;
        }
        const size_t comma = line.find(',');
        if (odometerId.empty() || comma == std::string::npos || !std::isdigit(uint8_t(line[0]))) continue;
        if (line.compare(comma + 1, odometerId.size() + 1, odometerId + ",") == 0) ticks.push_back(std::stod(line));
    }
    double before = 0, after = 0;
    for (size_t i = 1; i < ticks.size(); ++i) {
        if (ticks[i] - ticks[i - 1] > after - before) before = ticks[i - 1], after = ticks[i];
    }
    ASSERT_GT(after - before, 19.0);
    ASSERT_FALSE(odometerId.empty());
    const std::string input = folder.Os("odometer.log"), recordDir = folder.Os("rec");
    postest::WriteFile(input, log);
    const TToolRun run = RunPosreplay(folder, input, "--record '" + recordDir + "'");
    ASSERT_EQ(run.iExit, 0) << run.iErr;
    std::vector<std::pair<double, std::string>> masks;
    for (const std::string& line : Lines(postest::ReadFile(recordDir + "/PosData-1.log"))) {
        const size_t setting = line.find("Setting=");
        if (setting == std::string::npos || line.find(",0,") == std::string::npos) continue;
        masks.emplace_back(std::stod(line.substr(0, line.find(','))), line.substr(setting + 8));
    }
    ASSERT_GE(masks.size(), 2u);
    EXPECT_EQ(masks[0].second, "515");
    EXPECT_EQ(masks[1].second, "3");
    std::cout << "odometer silent from " << before << " s to " << after << " s; the mask without it at "
              << masks[1].first << " s\n";
    // The time-out is seen at the first tick more than 5 s after the last
    // tick (a tick at least every 100 ms of the log), and the next tick
    // rebuilds the pipeline and writes the mask line.
    EXPECT_GT(masks[1].first, before + 5.0);
    EXPECT_LE(masks[1].first, before + 5.2 + 1e-6);
    // The recording replays to the same fixes.
    const TToolRun again = RunPosreplay(folder, recordDir + "/PosData-1.log");
    EXPECT_EQ(again.iExit, 0) << again.iErr;
    EXPECT_EQ(again.iOut, run.iOut);
}

// Without a recording the clock goes through a silence straight to the next
// record or to the first tick at which the engine acts on time alone; with
// one it ticks on every 100 ms, each tick a line of the log. The fixes are
// the same either way: on every receiver log, on logs with holes of many
// seconds cut into them (silent fixes a second apart, then the fix back),
// and on an odometer log whose odometer falls silent (the mask without it,
// 5 s after its last tick, and the fixes that follow).
TEST(Posreplay, ASilenceJumpedGivesTheFixesOfOneTickedThrough) {
    test::TTempFolder folder;
    std::vector<std::pair<std::string, std::string>> inputs;  // name, text
    for (const auto& entry : std::filesystem::directory_iterator(postest::NmeaDir())) {
        if (entry.path().extension() == ".log")
            inputs.emplace_back(entry.path().filename().string(), postest::ReadFile(entry.path().string()));
    }
    // Holes: lines cut out of the middle of the longer logs.
    for (const auto& [name, from, to] : {std::tuple<std::string, size_t, size_t>{"quectel-l76k-nmea.log", 300, 1200},
                                         {"nmea-rtk.log", 60, 200},
                                         {"haicom-305N.log", 100, 200}}) {
        const std::vector<std::string> lines = Lines(postest::ReadFile(postest::NmeaDir() + name));
        ASSERT_GT(lines.size(), to) << name;
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i)
            if (i < from || i >= to) text += lines[i] + "\n";
        inputs.emplace_back("holed-" + name, text);
    }
    if (!KDemoMap.empty() && std::filesystem::exists(KDemoMap + "mapinfo.dat")) {
        std::string log, error;
        ASSERT_EQ(sensorsim::RunSensorsim({KDemoMap, "--from", "7.4128,43.7312", "--to", "7.4390,43.7490",
                                           "--odometer", "0.31", "--odometer-silence", "50-70"},
                                          log, error),
                  0)
            << error;
        inputs.emplace_back("odometer.log", log);
    }
    int32_t silentFixes = 0;
    for (const auto& [name, text] : inputs) {
        const std::string input = folder.Os(name);
        postest::WriteFile(input, text);
        const TToolRun jumped = RunPosreplay(folder, input);
        const std::string recordDir = folder.Os("rec-" + name);
        const TToolRun ticked = RunPosreplay(folder, input, "--record '" + recordDir + "'");
        EXPECT_EQ(jumped.iExit, ticked.iExit) << name;
        EXPECT_EQ(jumped.iOut, ticked.iOut) << name;
        for (const std::string& line : Lines(jumped.iOut)) silentFixes += IsSilentFix(line) ? 1 : 0;
    }
    // The comparison saw the engine act on time alone.
    EXPECT_GT(silentFixes, 20);
}

} // namespace

} // namespace posreplay_test
