// What real receivers send in a cycle and how it becomes fixes: one GSA and
// one GSV sequence per constellation, fixes without a course, a speed or a
// timed start, and a "no fix" that comes after the fix it does not concern.
// Each case is a small log replayed through the engine as posreplay does.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/foundation/files/FileTestSupport.h"
#include "tests/positioning/PositioningTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace receiver_cycles_test {

namespace {

using postest::Sentence;

struct TFixFields {
    std::string iTime;  // hh:mm:ss
    double iKmh = 0, iHeading = 0;
    int iValid = 0, iSatellites = 0, iUsed = 0;
};

TFixFields Fields(const std::string& aLine) {
    TFixFields f;
    char stamp[40] = {};
    unsigned flags = 0;
    std::sscanf(aLine.c_str(), "%39s %*f %*f %lf %lf %*d %d %x %d %d", stamp, &f.iKmh, &f.iHeading, &f.iValid, &flags,
                &f.iSatellites, &f.iUsed);
    f.iTime = std::string(stamp).substr(11, 8);
    return f;
}

// The fixes of a log made of aSentences (bodies without "$" and checksum).
std::vector<TFixFields> ReplaySentences(const std::vector<std::string>& aSentences) {
    test::TTempFolder folder;
    std::string text;
    for (const std::string& s : aSentences) text += Sentence(s);
    const std::string path = folder.Os("receiver.nmea");
    postest::WriteFile(path, text);
    std::vector<TFixFields> out;
    for (const std::string& line : postest::Replay(path).iFixes) out.push_back(Fields(line));
    return out;
}

std::string ValidTimes(const std::vector<TFixFields>& aFixes) {
    std::string out;
    for (const TFixFields& f : aFixes) {
        if (f.iValid) out += (out.empty() ? "" : " ") + f.iTime;
    }
    return out;
}

TEST(ReceiverCycles, SatellitesOfEveryConstellationCount) {
    // GPS and GLONASS in one cycle: a GSA and a GSV sequence for each, on
    // the combined talker without a system number (older receivers) or
    // with one (NMEA 4.10), where a BeiDou satellite may carry the number
    // of a GPS satellite in view that is not used.
    const std::vector<std::string> combined = {
        "GNRMC,120000.00,A,4916.4500,N,12311.1200,W,0.1,,010120,,,A",
        "GNGGA,120000.00,4916.4500,N,12311.1200,W,1,05,1.0,10.0,M,,M,,",
        "GNGSA,A,3,01,03,05,,,,,,,,,,1.5,1.0,1.1",
        "GNGSA,A,3,67,68,,,,,,,,,,,1.5,1.0,1.1",
        "GPGSV,1,1,04,01,40,100,30,03,30,200,31,05,20,300,32,07,10,050,20",
        "GLGSV,1,1,03,67,50,100,30,68,40,200,31,69,30,300,25",
    };
    const std::vector<std::string> numbered = {
        "GNGGA,120000.000,4916.4500,N,12311.1200,W,1,03,0.9,76.5,M,-21.6,M,,",
        "GNGSA,A,3,02,07,,,,,,,,,,,1.5,0.9,1.2,1",
        "GNGSA,A,3,13,,,,,,,,,,,,1.5,0.9,1.2,4",
        "GPGSV,1,1,03,02,40,100,30,07,30,200,31,13,20,300,32,0",
        "BDGSV,1,1,01,13,50,100,30,0",
        "GNRMC,120000.000,A,4916.4500,N,12311.1200,W,0.00,286.35,010120,,,A,V",
        "GNVTG,286.35,T,,M,0.00,N,0.00,K,A",
    };
    // The same constellation again without a time between: the newer list holds.
    const std::vector<std::string> again = {
        "GPRMC,120000,A,4916.4500,N,12311.1200,W,0.0,10.0,010120,,",
        "GPGSA,A,3,01,03,,,,,,,,,,,1.5,1.0,1.1",
        "GPGSA,A,3,05,,,,,,,,,,,,1.5,1.0,1.1",
        "GPGSV,1,1,04,01,40,100,30,03,30,200,31,05,20,300,32,07,10,050,20",
    };
    auto twoCycles = [](std::vector<std::string> aCycle) {
        std::vector<std::string> out = aCycle;
        for (std::string s : aCycle) {
            // The next second: its lists start afresh.
            for (const char* t : {"120000.000", "120000.00", "120000,"}) {
                const size_t at = s.find(t);
                if (at != std::string::npos) s.replace(at, 6, "120001");
            }
            out.push_back(s);
        }
        return out;
    };
    struct { const char* iName; std::vector<std::string> iLog; int iSeen, iUsed; } cases[] = {
        {"combined talker", twoCycles(combined), 7, 5},
        {"system numbers", twoCycles(numbered), 4, 3},
        {"one constellation twice", twoCycles(again), 4, 1},
    };
    for (const auto& c : cases) {
        const std::vector<TFixFields> fixes = ReplaySentences(c.iLog);
        ASSERT_EQ(ValidTimes(fixes), "12:00:00 12:00:01") << c.iName;
        for (const TFixFields& f : fixes) {
            EXPECT_EQ(f.iSatellites, c.iSeen) << c.iName << " " << f.iTime;
            EXPECT_EQ(f.iUsed, c.iUsed) << c.iName << " " << f.iTime;
        }
    }
}

TEST(ReceiverCycles, ValidFixesAreKept) {
    // Positions one second apart: about 1.9 m north, then 3.6 m east and
    // 12 m east.
    struct { const char* iName; std::vector<std::string> iLog; const char* iValid; std::vector<double> iKmh, iHeading; } cases[] = {
        // No course at walking speed: the heading of the previous fix stands
        // while the receiver has hardly moved, then follows the motion.
        {"course left out",
         {"GPRMC,120000,A,4916.4500,N,12311.1200,W,2.0,45.0,010120,,",
          "GPRMC,120001,A,4916.4510,N,12311.1200,W,2.0,,010120,,",
          "GPRMC,120002,A,4916.4510,N,12311.1170,W,2.0,,010120,,",
          "GPRMC,120003,A,4916.4510,N,12311.1270,W,2.0,,010120,,"},
         "12:00:00 12:00:01 12:00:02 12:00:03", {3.70, 3.70, 3.70, 3.70}, {45, 45, 90, 270}},
        // A cold start: "no fix" without a time, then the first fix.
        {"cold start",
         {"GPGSA,A,1,,,,,,,,,,,,,99.99,99.99,99.99", "GPGSV,1,1,00",
          "GPGLL,4916.4500,N,12311.1200,W,120000.00,A,A",
          "GPRMC,120001.00,A,4916.4500,N,12311.1200,W,0.0,,010120,,,A"},
         "12:00:00 12:00:01", {0, 0}, {0, 0}},
        // A GSA saying "no fix" after the cycle's fix: it concerns the next cycle.
        {"later no-fix GSA",
         {"GPRMC,120000,A,4916.4500,N,12311.1200,W,10.0,30.0,010120,,",
          "GPGGA,120000,4916.4500,N,12311.1200,W,1,05,1.5,10.0,M,,M,,",
          "GPGSA,A,1,,,,,,,,,,,,,99.9,99.9,99.9",
          "GPRMC,120001,V,,,,,,,010120,,"},
         "12:00:00", {18.52}, {30}},
        // Only positions: speed and heading from the motion.
        {"GGA and GLL only",
         {"GPGGA,120000,4916.4500,N,12311.1200,W,1,05,1.5,10.0,M,,M,,",
          "GPGLL,4916.4500,N,12311.1200,W,120000,A",
          "GPGGA,120001,4916.4500,N,12311.1100,W,1,05,1.5,10.0,M,,M,,",
          "GPGLL,4916.4500,N,12311.1100,W,120001,A"},
         "12:00:00 12:00:01", {0, 43.66}, {0, 90}},
        // A fix quality with no satellite in use is no fix by itself...
        {"no satellite in use",
         {"GPGGA,120000,4916.4500,N,12311.1200,W,1,00,3.3,10.0,M,,M,,",
          "GPVTG,330.63,T,,M,0.00,N,0.00,K,A",
          // ... unless the cycle's other sentences say it is one.
          "GPGGA,120001,4916.4500,N,12311.1200,W,1,00,17.0,3.0,M,42.2,M,,",
          "GPGSA,A,2,05,12,30,,,,,,,,,,17.0,17.0,0.0",
          "GPRMC,120001,A,4916.4500,N,12311.1200,W,0.00,133.96,010120,,,A"},
         "12:00:01", {0}, {133.96}},
    };
    for (const auto& c : cases) {
        const std::vector<TFixFields> fixes = ReplaySentences(c.iLog);
        EXPECT_EQ(ValidTimes(fixes), c.iValid) << c.iName;
        size_t k = 0;
        for (const TFixFields& f : fixes) {
            if (!f.iValid || k >= c.iKmh.size()) continue;
            EXPECT_NEAR(f.iKmh, c.iKmh[k], 0.1) << c.iName << " " << f.iTime;
            EXPECT_NEAR(f.iHeading, c.iHeading[k], 1.0) << c.iName << " " << f.iTime;
            ++k;
        }
    }
}

} // namespace

}  // namespace receiver_cycles_test
