#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "positioning/Geodesy.h"
#include "positioning/GpsFix.h"
#include "positioning/NmeaParser.h"
#include "tests/positioning/PositioningTestSupport.h"

namespace {

std::string S(const std::string& aBody) { return postest::Sentence(aBody); }

struct TParser {
    TGpsFix iFix;
    CNmeaParser iParser{&iFix};
    int32_t Feed(const std::string& aText) { return iParser.FeedText(aText.c_str()); }
};

TEST(GpsFix, CoordinateConversions) {
    struct { int32_t iNmea, iE5; } cases[] = {
        {0, 0}, {49164500, 4927417}, {-49164500, -4927416}, {999999, 100000}, {600000, 100000}, {599999, 100000},
    };
    for (auto c : cases) EXPECT_EQ(NmeaToDegE5(c.iNmea), c.iE5) << c.iNmea;
    for (int32_t e : {0, 1, 5, 4927417, 17999999, 8999999}) EXPECT_EQ(NmeaToDegE5(DegE5ToNmea(e)), e) << e;
    for (int32_t e : {-1, -5, -4927417, -8999999}) {
        const int32_t back = NmeaToDegE5(DegE5ToNmea(e));
        EXPECT_TRUE(back == e || back == e + 1) << e;
    }
    EXPECT_NEAR(NmeaToRadians(49164500), 49.27417 * 3.14159265358979 / 180, 1e-12);
    TGpsFix fix;
    EXPECT_EQ(fix.iReceiverKind, 8);
    EXPECT_EQ(fix.iFixState, 0);
    EXPECT_EQ(fix.iFixFlags, 0u);
    EXPECT_STREQ(ReceiverKindText(fix.iReceiverKind), "StrErrUnknownProvider");
    EXPECT_STREQ(ReceiverKindText(9), "Log file");
    EXPECT_EQ(ReceiverKindText(7), nullptr);
}

TEST(Geodesy, Conversions) {
    EXPECT_DOUBLE_EQ(WrapPi(3.2), 3.2 - 6.2831853071796);
    EXPECT_DOUBLE_EQ(WrapPi(3.1415926535898), 3.1415926535898);
    EXPECT_DOUBLE_EQ(Wrap360(-30), 330);
    EXPECT_DOUBLE_EQ(Wrap360(720), 0);
    EXPECT_EQ(RadToNmea(DegToRad(-0.5)), -300000);
    EXPECT_EQ(RoundHalfAway(-2.5), -3);
    EXPECT_EQ(RoundHalfAway(2.5), 3);
    EXPECT_DOUBLE_EQ(NmeaToDeg(-49164500), -(49 + 16.45 / 60));
    EXPECT_EQ(AnglesWithin(359, 1, 2), 1);
    EXPECT_EQ(AnglesWithin(359, 2, 2), 0);
    // A degree of latitude at 45 degrees north is about 111.13 km on WGS-84.
    SetReferenceLatitude(DegToRad(45));
    EXPECT_NEAR(MeridianRadius() * DegToRad(1), 111132, 5);
    double metres = 0, bearing = 0;
    DistanceAndBearing(7000000, 45000000, 7000000, 45010000, metres, bearing);  // one minute north
    EXPECT_NEAR(metres, 1852.2, 1.0);
    EXPECT_NEAR(bearing, 0, 1e-9);
    int32_t lon = 0, lat = 0;
    PointTowards(7000000, 45000000, 7000000, 45010000, 0, lon, lat);
    EXPECT_EQ(lon, 7000000);
    EXPECT_EQ(lat, 45000000);
    PointTowards(7000000, 45000000, 7000000, 45000000, 100, lon, lat);  // no direction
    EXPECT_EQ(lat, 45000000);
    PointTowards(7000000, 45000000, 7000000, 45010000, metres / 2, lon, lat);
    EXPECT_NEAR(lat, 45005000, 1);
    double v[3];
    LatLonToVector(0, 0, v);
    EXPECT_DOUBLE_EQ(v[1], 6356750);
}

TEST(NmeaParser, ChecksumAndFraming) {
    const std::string body = "GPGLL,4916.4500,N,12311.1200,W,225444,V";
    unsigned sum = 0;
    for (char c : body) sum ^= uint8_t(c);
    char upper[4], lower[4];
    std::snprintf(upper, sizeof upper, "%02X", sum);
    std::snprintf(lower, sizeof lower, "%02x", sum);
    struct { std::string iText; int32_t iTaken; } cases[] = {
        {"$" + body + "*" + upper + "\r\n", 1},
        {"$" + body + "*" + lower + "\r\n", 1},
        {"$" + body + "*00\r\n", 0},
        {"$" + body + "*" + std::string(1, upper[0]) + "\r\n", 0},  // one character after "*"
        {"$" + body + "\r\n", 1},                                     // no checksum at all
        {"$GPGLL\r\n", 0},                                            // shorter than 8
        {"$GPXXX," + std::string(1030, 'A') + "\r\n", 0},             // 1,024 or more
    };
    for (const auto& c : cases) {
        TParser p;
        EXPECT_EQ(p.Feed(c.iText), c.iTaken) << c.iText.substr(0, 60);
        EXPECT_EQ(p.iFix.iFixFlags != 0, c.iTaken == 1) << c.iText.substr(0, 60);
    }
    // The checksum over every length of body (the sum is taken eight bytes
    // at a time and the rest one by one), bytes above 127 among them: the
    // right sum is taken, the same sum with any one bit changed refused,
    // whether the sentence is fed or handed over whole.
    uint32_t state = 5;
    for (int32_t length = 7; length <= 48; ++length) {
        std::string body = "GPTXT,";
        body.resize(size_t(length), 'x');
        for (size_t k = 6; k < body.size(); ++k) {
            state = state * 1103515245u + 12345u;
            const char c = char(33 + (state >> 16) % 200);
            if (c != '*' && c != '$' && c != ',' && c != 0x7F) body[k] = c;
        }
        unsigned bodySum = 0;
        for (char c : body) bodySum ^= uint8_t(c);
        for (int32_t flip = -1; flip < 8; ++flip) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X", flip < 0 ? bodySum : bodySum ^ (1u << flip));
            const std::string text = "$" + body + "*" + hex;
            TParser fed, whole;
            EXPECT_EQ(fed.Feed(text + "\r\n"), flip < 0 ? 1 : 0) << length << " " << flip;
            EXPECT_EQ(whole.iParser.ProcessSentence(text.c_str()), flip < 0 ? 1 : 0) << length << " " << flip;
        }
    }
}

TEST(NmeaParser, InvalidRmcPublishesAtOnceAndSameTimeSentencesMerge) {
    TParser p;
    p.Feed(S("GPRMC,081411.000,V,,,,,,,260514,,,N"));
    EXPECT_EQ(p.iParser.TakeNewEpoch(), 1);
    EXPECT_EQ(p.iFix.iPositionValid, 0);
    EXPECT_FALSE(p.iFix.iFixFlags & KFixPosition);
    TParser q;
    q.Feed(S("GPRMC,081412.000,A,5541.1956,N,03737.2877,E,1.5,45.00,260514,,,A"));
    EXPECT_EQ(q.iParser.TakeNewEpoch(), 1);
    EXPECT_EQ(q.iFix.iSpeedKmh, 3);
    EXPECT_NEAR(q.iFix.iSpeedMs, 2778000 / 3.6 / 1000000, 1e-12);
    EXPECT_FALSE(q.iFix.iFixFlags & KFixAltitude);
    q.Feed(S("GPGGA,081412.000,5541.1956,N,03737.2877,E,1,5,4.87,66.2,M,14.5,M,,"));
    EXPECT_EQ(q.iParser.TakeNewEpoch(), 0);  // the same epoch, updated in place
    EXPECT_EQ(q.iFix.iAltitude, 66);
    EXPECT_EQ(q.iFix.iLatitude, 55411956);
    EXPECT_EQ(q.iFix.iDateTime.iYear, 2014);
    EXPECT_EQ(q.iFix.iDateTime.iMonth, 4);
    EXPECT_EQ(q.iFix.iDateTime.iDay, 25);
    EXPECT_TRUE(q.iFix.iAccumulatedFlags & KFixValidSeen);
    // A "no fix" without a time does not take back what the epoch's timed
    // sentences said; a timed invalid statement wins; a new time starts
    // another epoch.
    q.Feed(S("GPGSA,A,1,,,,,,,,,,,,,99.9,99.9,99.9"));
    EXPECT_EQ(q.iFix.iPositionValid, 1);
    q.Feed(S("GPGGA,081412.000,5541.1956,N,03737.2877,E,0,5,4.87,66.2,M,14.5,M,,"));
    EXPECT_EQ(q.iFix.iPositionValid, 0);
    q.Feed(S("GPGGA,081412.000,5541.1956,N,03737.2877,E,1,5,4.87,66.2,M,14.5,M,,"));
    EXPECT_EQ(q.iFix.iPositionValid, 0);
    q.Feed(S("GPGGA,081413.000,5541.1959,N,03737.2894,E,1,5,4.87,66.2,M,14.5,M,,"));
    EXPECT_EQ(q.iParser.TakeNewEpoch(), 0);  // no speed or heading yet in this epoch
    q.Feed(S("GPVTG,10.5,T,,M,2.0,N,3.7,K,A"));
    EXPECT_EQ(q.iParser.TakeNewEpoch(), 1);
    EXPECT_EQ(q.iFix.iPositionValid, 1);
    EXPECT_EQ(q.iFix.iHeading, 1050);
}

TEST(NmeaParser, FieldRules) {
    struct { std::string iSentence; int32_t iTaken; } cases[] = {
        {S("GPRMC,120000,A,4916.45,N,12311.12,W,0.0,360.00,010120,,"), 1},
        {S("GPRMC,120000,A,4916.45,N,12311.12,W,0.0,360.01,010120,,"), 0},
        {S("GPRMC,120000,A,4916.45,N,12311.12,W,0.0,,010120,,"), 1},
        {S("GPRMC,120000,X,4916.45,N,12311.12,W,0.0,10.0,010120,,"), 0},
        {S("GPRMC,,A,4916.45,N,12311.12,W,0.0,10.0,010120,,"), 0},
        {S("GPGGA,120000,4916.45,N,12311.12,W,6,05,1.5,10.0,M,,M,,"), 1},  // quality 6 counts as invalid
        {S("GPGGA,120000,4916.45,N,12311.12,W,1,05,,10.0,M,,M,,"), 0},     // a valid fix without HDOP
        {S("GPGGA,120000,4916.45,N,12311.12,W,0,05,,,M,,M,,"), 1},
        {S("GPVTG,,T,,M,,N,,K"), 1},
        {S("GPVTG,,T,,M,5.0,N,,K"), 1},
        {S("GPVTG,,T,,M,,N,9.3,K"), 1},
        {S("GPVTG,12.0,T,,M,,N,,K"), 0},
        {S("GPVTG,,T,,M,5.0,X,,K"), 0},
        {S("PGLOR,STA,1,2,3,4,5,6,7,8"), 1},
        {S("PGLOR,FIX,1"), 1},
        {S("PGLOR,XYZ,1"), 0},
        {S("PVKR106,0,0,0,0,0,0,0,901,0,0,0,0"), 1},
        {S("GPGSV,3,2,09,01,10,100,30,02,20,200,30,03,30,300,30,04,40,040,40"), 0},  // 2 of 3 without 1
        {S("XXRMC,120000,A,4916.45,N,12311.12,W,0.0,10.0,010120,,"), 1},  // taken, nothing parsed
    };
    for (const auto& c : cases) {
        TParser p;
        p.Feed(S("GPGGA,115959,4916.45,N,12311.12,W,1,05,1.5,10.0,M,,M,,"));
        EXPECT_EQ(p.Feed(c.iSentence), c.iTaken) << c.iSentence;
    }
    TParser p;
    p.Feed(S("GPRMC,120000,A,4916.45,N,12311.12,W,0.0,360.00,010120,,"));
    EXPECT_EQ(p.iFix.iHeading, 0);
    p.Feed(S("PGLOR,STA,1,2,3,4,5,17,29,9"));
    EXPECT_EQ(p.iFix.iReceiverStatus1, 17);
    EXPECT_EQ(p.iFix.iReceiverStatus2, 29);
}

TEST(NmeaParser, TimeFields) {
    struct { std::string iTime; int32_t iH, iM, iS, iUs; } cases[] = {
        {"225444", 22, 54, 44, 0},     {"225444.5", 22, 54, 44, 500000},   {"22544.25", 22, 54, 4, 250000},
        {"2254044.000", 22, 54, 4, 0}, {"2254044.0000", 22, 54, 44, 0},    {"235960", 0, 0, 0, 0},
        {"120000.1234567", 12, 0, 0, 0}, {"120000.0000123", 12, 0, 0, 123},
    };
    for (const auto& c : cases) {
        TParser p;
        p.Feed(S("GPGLL,4916.45,N,12311.12,W," + c.iTime + ",V"));
        const TDateTime& t = p.iFix.iDateTime;
        EXPECT_EQ(t.iHour * 10000 + t.iMinute * 100 + t.iSecond, c.iH * 10000 + c.iM * 100 + c.iS) << c.iTime;
        EXPECT_EQ(t.iMicroSecond, c.iUs) << c.iTime;
    }
    for (const char* bad : {"2254", "2254.00", "22a444", "225444.x"}) {
        TParser p;
        EXPECT_EQ(p.Feed(S(std::string("GPGLL,4916.45,N,12311.12,W,") + bad + ",V")), 0) << bad;
    }
}

TEST(NmeaParser, SatellitesInView) {
    TParser p;
    p.Feed(S("GPRMC,120000,A,4916.45,N,12311.12,W,1.0,10.0,010120,,"));
    const std::string m1 = S("GPGSV,4,1,16,01,10,100,30,02,20,200,31,03,30,300,32,04,40,040,33");
    const std::string m2 = S("GPGSV,4,2,16,05,50,050,34,06,60,060,35,07,70,070,36,08,80,080,37");
    const std::string m3 = S("GPGSV,4,3,16,09,15,090,38,10,25,100,39,11,35,110,40,12,45,120,41");
    const std::string m4 = S("GPGSV,4,4,16,13,55,130,42,14,65,140,43,15,75,150,44,16,85,160,45");
    // A GGA between the messages abandons the sequence; the next message fails.
    EXPECT_EQ(p.Feed(m1), 1);
    p.Feed(S("GPRMC,120000,A,4916.45,N,12311.12,W,1.0,10.0,010120,,"));
    EXPECT_EQ(p.Feed(m2), 0);
    // $PVKR105 does not.
    EXPECT_EQ(p.Feed(m1 + S("PVKR105,100,2000") + m2 + m3 + m4), 1);
    EXPECT_EQ(p.iFix.iSatelliteCount, 14);
    EXPECT_EQ(p.iFix.iSatellites[0].iPrn, 8);  // highest first
    EXPECT_EQ(p.iFix.iSatellites[13].iPrn, 1);
    // The satellites in use come first; the list from GSA refreshes them.
    p.Feed(S("GPGSA,A,3,03,11,,,,,,,,,,,2.0,1.5,1.2"));
    EXPECT_EQ(p.iFix.iSatellites[0].iPrn, 11);
    EXPECT_EQ(p.iFix.iSatellites[0].iUsed, 1);
    EXPECT_EQ(p.iFix.iSatellites[1].iPrn, 3);
    EXPECT_EQ(p.iFix.iSatellites[2].iUsed, 0);
    EXPECT_DOUBLE_EQ(p.iFix.iPdop, 2.0);
    EXPECT_DOUBLE_EQ(p.iFix.iVdop, 1.2);
}

// The fields are cut at their commas wherever these fall in the sentence:
// a time written with more and more decimals moves every later comma one
// place on, through each position of the parser's word-wide search, and
// the fix read is the same. Past the 31st comma the last field keeps the rest.
TEST(NmeaParser, FieldsCutAtEveryCommaWhereverItFalls) {
    TGpsFix first;
    for (int32_t decimals = 0; decimals <= 17; ++decimals) {
        const std::string time = decimals ? "120000." + std::string(size_t(decimals), '0') : "120000";
        TParser p;
        EXPECT_EQ(p.Feed(S("GPRMC," + time + ",A,4916.45,N,12311.12,W,12.5,271.25,010120,,")), 1) << time;
        EXPECT_EQ(p.Feed(S("GPGGA," + time + ",4916.45,N,12311.12,W,1,07,1.5,123.4,M,,M,,")), 1) << time;
        EXPECT_EQ(p.Feed(S("GPGSA,A,3,03,11,17,,,,,,,,,," + std::string(size_t(decimals), '0') + "2.5,1.5,1.2")), 1);
        const TGpsFix& f = p.iFix;
        if (decimals == 0) first = f;
        EXPECT_EQ(f.iLatitude, 49164500) << time;
        EXPECT_EQ(f.iLongitude, -123111200) << time;
        EXPECT_EQ(f.iSpeedKmh, 23) << time;
        EXPECT_EQ(f.iHeading, 27125) << time;
        EXPECT_EQ(f.iAltitude, 123) << time;
        EXPECT_EQ(f.iSatellitesUsed, 3) << time;
        EXPECT_DOUBLE_EQ(f.iPdop, 2.5) << time;
        EXPECT_DOUBLE_EQ(f.iVdop, 1.2) << time;
        EXPECT_EQ(f.iDateTime.iSecond, first.iDateTime.iSecond);
    }
    // 40 fields: the 32nd holds the rest, commas and all, and the status
    // words of a sentence read by number are still where they were.
    std::string extra;
    for (int32_t i = 0; i < 30; ++i) extra += ",9";
    TParser p;
    p.Feed(S("GPRMC,120000,A,4916.45,N,12311.12,W,0.0,360.00,010120,,"));
    EXPECT_EQ(p.Feed(S("PGLOR,STA,1,2,3,4,5,17,29" + extra)), 1);
    EXPECT_EQ(p.iFix.iReceiverStatus1, 17);
    EXPECT_EQ(p.iFix.iReceiverStatus2, 29);
}

// The plain run before the first line end, NUL (or "$"), against a byte
// by byte look, for every place of the stop in runs of every length and
// bytes of every value around it.
TEST(NmeaParser, PlainRunStopsAtTheFirstLineEndOrNul) {
    uint64_t state = 7;
    auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint8_t(state >> 56);
    };
    for (int32_t length = 0; length <= 40; ++length) {
        for (int32_t stop = 0; stop <= length; ++stop) {
            for (const char delimiter : {'\n', '\r', '\0', '$'}) {
                std::string bytes;
                for (int32_t i = 0; i < length; ++i) {
                    char c = char(next());
                    while (c == '\n' || c == '\r' || c == 0 || c == '$') c = char(next());
                    bytes += c;
                }
                if (stop < length) bytes[size_t(stop)] = delimiter;
                for (const bool dollar : {false, true}) {
                    int32_t expected = 0;
                    while (expected < length) {
                        const char c = bytes[size_t(expected)];
                        if (c == '\n' || c == '\r' || c == 0 || (dollar && c == '$')) break;
                        ++expected;
                    }
                    EXPECT_EQ(NmeaPlainRun(bytes.data(), length, dollar), expected)
                        << length << " " << stop << " " << int(delimiter) << " " << dollar;
                }
            }
        }
    }
}

// The dilutions are read to the double strtod gives, bit for bit, in the
// forms receivers write and in the ones only strtod reads.
TEST(NmeaParser, DilutionsReadAsStrtodReadsThem) {
    std::vector<std::string> texts = {"1.5",  "0.9",  "12.34", "0",    "-1.25", "99.99", "1.",   ".5",   "1.2.3",
                                      "1e2",  " 2.5", "+3.5",  "0.1",  "0.3",   "2.675", "-0",   "1x",   "-",
                                      "123456789012345", "1234567890123456", "12345678901234.5", "0.000000000000001",
                                      "0.1234567890123456", "7.000000000000001", "999999999999999.", "000000000000000001.5"};
    uint64_t state = 12345;
    auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint32_t(state >> 33);
    };
    for (int32_t i = 0; i < 5000; ++i) {
        const int32_t digits = 1 + int32_t(next() % 15), point = int32_t(next() % uint32_t(digits + 2)) - 1;
        std::string t = next() % 8 == 0 ? "-" : "";
        for (int32_t d = 0; d < digits; ++d) {
            if (d == point) t += '.';
            t += char('0' + next() % 10);
        }
        texts.push_back(t);
    }
    auto same = [](double aA, double aB) { return std::memcmp(&aA, &aB, sizeof aA) == 0; };
    for (const std::string& t : texts) {
        const double expected = std::strtod(t.c_str(), nullptr);
        TParser gga;
        gga.Feed(S("GPRMC,120000,A,4916.45,N,12311.12,W,1.0,10.0,010120,,"));
        gga.Feed(S("GPGGA,120000,4916.45,N,12311.12,W,1,05," + t + ",10.0,M,,M,,"));
        EXPECT_TRUE(same(gga.iFix.iHdop, expected)) << t << ": " << gga.iFix.iHdop;
        TParser gsa;
        gsa.Feed(S("GPRMC,120000,A,4916.45,N,12311.12,W,1.0,10.0,010120,,"));
        gsa.Feed(S("GPGSA,A,3,03,11,,,,,,,,,,," + t + "," + t + "," + t));
        EXPECT_TRUE(same(gsa.iFix.iPdop, expected) && same(gsa.iFix.iHdop, expected) && same(gsa.iFix.iVdop, expected))
            << t;
    }
}

// The satellites a fix carries, against a stable sort of the table read
// (the used first, then the higher, then the lower number), over random
// tables with repeated elevations and numbers and unknown elevations.
TEST(NmeaParser, SatellitesCarriedInOrderOverRandomTables) {
    uint64_t state = 99;
    auto next = [&state](uint32_t aBound) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int32_t(uint32_t(state >> 33) % aBound);
    };
    struct TSat { int32_t iPrn, iElevation, iUsed; };
    for (int32_t round = 0; round < 300; ++round) {
        const int32_t inView = 1 + next(32), messages = (inView + 3) / 4;
        std::vector<TSat> table;
        // Now and then numbers on both sides of 255 (the parser keeps the
        // numbers below 256 of a used list as bits).
        const auto number = [&next] { return next(5) == 0 ? 250 + next(12) : 1 + next(40); };
        for (int32_t i = 0; i < inView; ++i) table.push_back({number(), next(4) == 0 ? -1 : 10 * next(10), 0});
        TParser p;
        p.Feed(S("GPRMC,120000,A,4916.45,N,12311.12,W,1.0,10.0,010120,,"));
        for (int32_t m = 0; m < messages; ++m) {
            std::string body = "GPGSV," + std::to_string(messages) + "," + std::to_string(m + 1) + "," +
                               std::to_string(inView);
            for (int32_t k = 4 * m; k < std::min(4 * m + 4, inView); ++k) {
                const TSat& t = table[size_t(k)];
                body += "," + std::to_string(t.iPrn) + "," + (t.iElevation < 0 ? "" : std::to_string(t.iElevation)) +
                        ",100,30";
            }
            ASSERT_EQ(p.Feed(S(body)), 1) << body;
        }
        std::string used;
        std::vector<int32_t> usedPrns;
        for (int32_t k = 0; k < 12; ++k) {
            const int32_t prn = next(3) == 0 ? number() : 0;
            used += "," + (prn ? std::to_string(prn) : std::string());
            if (prn) usedPrns.push_back(prn);
        }
        ASSERT_EQ(p.Feed(S("GPGSA,A,3" + used + ",2.0,1.5,1.2")), 1);
        // The table keeps the first entries of the sequence, as many as a fix carries.
        table.resize(std::min<size_t>(table.size(), KGpsFixSatelliteCount));
        for (TSat& t : table) t.iUsed = std::count(usedPrns.begin(), usedPrns.end(), t.iPrn) > 0;
        std::stable_sort(table.begin(), table.end(), [](const TSat& aA, const TSat& aB) {
            if (aA.iUsed != aB.iUsed) return aA.iUsed > aB.iUsed;
            if (aA.iElevation != aB.iElevation) return aA.iElevation > aB.iElevation;
            return aA.iPrn < aB.iPrn;
        });
        ASSERT_EQ(p.iFix.iSatelliteCount, int32_t(table.size())) << round;
        for (size_t k = 0; k < table.size(); ++k) {
            const TGpsSatellite& s = p.iFix.iSatellites[k];
            EXPECT_EQ(s.iPrn, table[k].iPrn) << round << " " << k;
            EXPECT_EQ(s.iElevation, table[k].iElevation) << round << " " << k;
            EXPECT_EQ(s.iUsed, table[k].iUsed) << round << " " << k;
        }
    }
}

// A receiver of several constellations: a cycle's table gathers each
// talker's satellites-in-view sequence, its used list each constellation's
// GSA, and numbers repeat across constellations (a used number marks a
// satellite only where both constellations agree or one is unknown). After
// every GSA, and after a sequence cut short by one, the satellites carried
// are a stable sort of the cycle's table so far, checked over random cycles.
TEST(NmeaParser, SatellitesOfSeveralConstellationsCarriedInOrder) {
    uint64_t state = 4242;
    auto next = [&state](uint32_t aBound) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int32_t(uint32_t(state >> 33) % aBound);
    };
    struct TSat { int32_t iPrn, iElevation, iSystem, iUsed; };
    struct TTalker { const char* iName; int32_t iSystem; };  // 0: by the number
    const TTalker talkers[] = {{"GP", 0}, {"GL", 2}, {"GA", 3}, {"BD", 4}};
    const auto systemOfNumber = [](int32_t aPrn) { return aPrn >= 1 && aPrn <= 64 ? 1 : (aPrn >= 65 && aPrn <= 96 ? 2 : 0); };
    const auto number = [&next] {
        const int32_t kind = next(8);
        return kind == 0 ? 250 + next(12) : (kind == 1 ? 65 + next(10) : 1 + next(20));
    };
    const auto sequence = [&](const TTalker& aTalker, int32_t aInView, std::vector<TSat>& aSats, int32_t aMessages) {
        std::string text;
        const int32_t total = (aInView + 3) / 4;
        for (int32_t i = 0; i < aInView; ++i) {
            const int32_t prn = number();
            aSats.push_back({prn, next(4) == 0 ? -1 : 10 * next(10), aTalker.iSystem ? aTalker.iSystem : systemOfNumber(prn), 0});
        }
        for (int32_t m = 0; m < std::min(total, aMessages); ++m) {
            std::string body = std::string(aTalker.iName) + "GSV," + std::to_string(total) + "," + std::to_string(m + 1) +
                               "," + std::to_string(aInView);
            for (int32_t k = 4 * m; k < std::min(4 * m + 4, aInView); ++k) {
                const TSat& t = aSats[size_t(k)];
                body += "," + std::to_string(t.iPrn) + "," + (t.iElevation < 0 ? "" : std::to_string(t.iElevation)) + ",100,30";
            }
            text += S(body);
        }
        return text;
    };
    for (int32_t round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        TParser p;
        ASSERT_EQ(p.Feed(S("GNRMC,120000,A,4916.45,N,12311.12,W,1.0,10.0,010120,,")), 1);
        std::vector<TSat> table;
        std::vector<int32_t> order = {0, 1, 2, 3};
        for (int32_t i = 3; i > 0; --i) std::swap(order[size_t(i)], order[size_t(next(uint32_t(i + 1)))]);
        const int32_t constellations = 1 + next(4);
        for (int32_t c = 0; c < constellations; ++c) {
            std::vector<TSat> sats;
            ASSERT_EQ(p.Feed(sequence(talkers[order[size_t(c)]], 1 + next(20), sats, 8)), 1);
            sats.resize(std::min<size_t>(sats.size(), KGpsFixSatelliteCount));
            table.insert(table.end(), sats.begin(), sats.end());
        }
        // Now and then the first message of a sequence (of a talker not yet
        // in the cycle) that the GSA after it cuts short.
        std::string cut;
        if (constellations < 4 && next(2) == 0) {
            std::vector<TSat> dropped;
            cut = sequence(talkers[order[3]], 5 + next(10), dropped, 1);
        }
        // The used lists: one GSA per constellation named (1 to 4, and one
        // numbered beyond the four), or none named (each number's own).
        std::vector<std::pair<int32_t, int32_t>> used;  // number, constellation (0 unknown)
        uint32_t listed = 0;  // constellations the lists hold
        const int32_t lists[] = {1, 2, 3, 4, 7, 0};
        for (const int32_t system : lists) {
            if (next(2) == 0) continue;
            std::string body = "GNGSA,A,3";
            std::vector<int32_t> prns;
            for (int32_t k = 0; k < 12; ++k) {
                const int32_t prn = next(3) == 0 ? 0 : (next(2) == 0 && !table.empty() ? table[size_t(next(uint32_t(table.size())))].iPrn : number());
                body += "," + (prn ? std::to_string(prn) : std::string());
                if (prn) prns.push_back(prn);
            }
            // A list of a constellation the cycle's lists already hold (one
            // not named is known by its first number) begins them again.
            const int32_t key = system ? system : (prns.empty() ? 0 : systemOfNumber(prns[0]));
            if (key && (listed & (1u << key))) {
                used.clear();
                listed = 0;
            }
            if (key) listed |= 1u << key;
            for (const int32_t prn : prns) used.push_back({prn, system ? system : systemOfNumber(prn)});
            body += ",2.0,1.5,1.2" + (system ? "," + std::to_string(system) : std::string());
            ASSERT_EQ(p.Feed(cut + S(body)), 1) << body;
            cut.clear();
            std::vector<TSat> expected = table;
            for (TSat& t : expected) {
                t.iUsed = std::any_of(used.begin(), used.end(), [&t](const std::pair<int32_t, int32_t>& aUsed) {
                    return aUsed.first == t.iPrn && (aUsed.second == 0 || t.iSystem == 0 || aUsed.second == t.iSystem);
                });
            }
            std::stable_sort(expected.begin(), expected.end(), [](const TSat& aA, const TSat& aB) {
                if (aA.iUsed != aB.iUsed) return aA.iUsed > aB.iUsed;
                if (aA.iElevation != aB.iElevation) return aA.iElevation > aB.iElevation;
                return aA.iPrn < aB.iPrn;
            });
            expected.resize(std::min<size_t>(expected.size(), KGpsFixSatelliteCount));
            ASSERT_EQ(p.iFix.iSatelliteCount, int32_t(expected.size())) << body;
            for (size_t k = 0; k < expected.size(); ++k) {
                const TGpsSatellite& s = p.iFix.iSatellites[k];
                EXPECT_EQ(s.iPrn, expected[k].iPrn) << body << " " << k;
                EXPECT_EQ(s.iElevation, expected[k].iElevation) << body << " " << k;
                EXPECT_EQ(s.iUsed, expected[k].iUsed) << body << " " << k;
            }
        }
    }
}

// How many satellites a receiver uses: its satellites-in-use lists where it
// sends them (every constellation's), else the position sentence's count;
// neither is bounded by the table's 14 entries.
TEST(NmeaParser, SatellitesUsedFromTheListsOrThePositionSentence) {
    const std::string rmc = S("GNRMC,120000,A,4916.45,N,12311.12,W,1.0,10.0,010120,,");
    auto gga = [](const char* aTalker, int32_t aUsed) {
        char body[128];
        std::snprintf(body, sizeof body, "%sGGA,120000,4916.45,N,12311.12,W,1,%02d,0.9,100.0,M,,M,,", aTalker, int(aUsed));
        return S(body);
    };
    auto gsa = [](int32_t aFirst, int32_t aCount, int32_t aSystem) {
        std::string body = "GNGSA,A,3";
        for (int32_t i = 0; i < 12; ++i) body += i < aCount ? "," + std::to_string(aFirst + i) : ",";
        body += ",1.5,0.9,1.2," + std::to_string(aSystem);
        return S(body);
    };
    struct {
        const char* iCase;
        std::string iText;
        int32_t iUsed;
    } cases[] = {
        {"position sentences only", gga("GP", 9) + rmc, 9},
        {"position sentences only, more than the table holds", gga("GN", 25) + rmc, 25},
        {"one list of each constellation", gga("GN", 25) + gsa(1, 12, 1) + gsa(65, 8, 2) + gsa(301, 5, 3) + rmc, 25},
        {"the lists win over the position sentence's count", gga("GN", 7) + gsa(1, 5, 1) + rmc, 5},
        {"a list and no position sentence", gsa(1, 12, 1) + gsa(65, 3, 2) + rmc, 15},
        {"each constellation's position sentence", gga("GP", 10) + gga("GL", 5) + rmc, 15},
        {"no fix", S("GPGGA,120000,,,,,0,00,,,M,,M,,") + S("GPRMC,120000,V,,,,,,,010120,,"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iCase);
        TParser p;
        ASSERT_EQ(p.Feed(c.iText), 1);
        EXPECT_EQ(p.iFix.iSatellitesUsed, c.iUsed);
        EXPECT_LE(p.iFix.iSatelliteCount, KGpsFixSatelliteCount);
        // The closed epoch carries the same count.
        p.iParser.FinishInput();
        TGpsFix closed;
        ASSERT_TRUE(p.iParser.TakeClosedEpoch(closed));
        EXPECT_EQ(closed.iSatellitesUsed, c.iUsed);
    }
    // The next epoch counts afresh: a list of the previous epoch does not
    // hide the position sentence's count, and a forced "no fix" uses none.
    TParser p;
    p.Feed(gga("GN", 25) + gsa(1, 12, 1) + gsa(65, 8, 2) + rmc);
    EXPECT_EQ(p.iFix.iSatellitesUsed, 20);
    p.Feed(S("GNGGA,120001,4916.45,N,12311.12,W,1,11,0.9,100.0,M,,M,,") +
           S("GNRMC,120001,A,4916.45,N,12311.12,W,1.0,10.0,010120,,"));
    EXPECT_EQ(p.iFix.iSatellitesUsed, 11);
    p.iParser.SetForceInvalid(1);
    p.Feed(S("GNRMC,120002,A,4916.45,N,12311.12,W,1.0,10.0,010120,,") + gsa(1, 12, 1));
    EXPECT_EQ(p.iFix.iSatellitesUsed, 0);
}

// Damage on the way from the receiver: a sentence whose "*" was lost with
// other bytes, a speed no receiver reports, a position jump between two
// fixes; and an epoch whose speed sentence was lost keeps the receiver's
// report of a moment ago rather than a speed measured between two noisy
// positions. Closed fixes, as the GPS driver hands them on.
TEST(NmeaParser, DamagedSentencesGiveNoFalseMotion) {
    auto rmc = [](int32_t aSecond, const char* aLongitude, const char* aKnots) {
        char body[128];
        std::snprintf(body, sizeof body, "GPRMC,1200%02d,A,4344.6000,N,%s,E,%s,90.0,010120,,", int(aSecond), aLongitude,
                      aKnots);
        return S(body);
    };
    auto gga = [](int32_t aSecond, const char* aLongitude) {
        char body[128];
        std::snprintf(body, sizeof body, "GPGGA,1200%02d,4344.6000,N,%s,E,1,08,1.3,50.0,M,,M,,", int(aSecond), aLongitude);
        return S(body);
    };
    // 27 knots east: 13.9 m a second, 0.0104 minutes of longitude at 43.7 N.
    struct {
        const char* iCase;
        std::string iText;
        std::vector<double> iKmh;  // of each closed valid fix
        bool iSteady = true;       // each position 0.0104 minutes east of the one before
    } cases[] = {
        {"the speed sentence of the second epoch lost",
         rmc(0, "00725.8000", "27.0") + gga(0, "00725.8000") + gga(1, "00725.8150") + rmc(2, "00725.8208", "27.0") +
             gga(2, "00725.8208"),
         {50.0, 50.0, 50.0}, false},
        {"a sentence that lost its checksum and a digit",
         rmc(0, "00725.8000", "27.0") + gga(0, "00725.8000") + rmc(1, "00725.8104", "27.0") +
             "$GPGGA,120001,4344.6000,N,0075.8104,E,1,08,1.3,50.0,M,,M,,\r\n" + rmc(2, "00725.8208", "27.0"),
         {50.0, 50.0, 50.0}},
        {"a speed no receiver reports", rmc(0, "00725.8000", "27.0") + rmc(1, "00725.8104", "99999.0") +
                                              gga(1, "00725.8104") + rmc(2, "00725.8208", "27.0"),
         {50.0, 50.0, 50.0}},
        {"a jump of a receiver that reports no speed", gga(0, "00725.8000") + gga(1, "00725.8104") + gga(2, "01725.8104"),
         {0.0, 50.0, 0.0}, false},
        {"positions only", gga(0, "00725.8000") + gga(1, "00725.8104") + gga(2, "00725.8208"), {0.0, 50.0, 50.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iCase);
        TParser p;
        p.Feed(c.iText);
        p.iParser.FinishInput();
        std::vector<double> kmh;
        std::vector<int32_t> longitudes;
        TGpsFix closed;
        while (p.iParser.TakeClosedEpoch(closed)) {
            if (!closed.iPositionValid) continue;
            kmh.push_back(closed.iSpeedMs * 3.6);
            longitudes.push_back(closed.iLongitude);
        }
        for (size_t i = 1; c.iSteady && i < longitudes.size(); ++i) {
            EXPECT_NEAR(longitudes[i] - longitudes[i - 1], 104, 1) << i;
        }
        ASSERT_EQ(kmh.size(), c.iKmh.size());
        for (size_t i = 0; i < kmh.size(); ++i) EXPECT_NEAR(kmh[i], c.iKmh[i], 1.0) << i;
    }
    // A receiver that never writes checksums is read as it writes.
    TParser plain;
    EXPECT_EQ(plain.Feed("$GPRMC,120000,A,4344.6000,N,00725.8000,E,27.0,90.0,010120,,\r\n"), 1);
    EXPECT_EQ(plain.iParser.RefusedCount(), 0);
}

TEST(NmeaParser, ReceiverTimeAndHexadecimalMode) {
    TParser p;
    p.Feed(S("GPRMC,120000,A,4916.45,N,12311.12,W,0.0,10.0,010120,,"));
    EXPECT_EQ(p.Feed(S("PVKR105,1A,10")), 0);  // not a decimal number yet
    EXPECT_EQ(p.iFix.iAccumulatedFlags & KFixGpsTime, 0u);
    p.Feed(S("PVKR106,0,0,0,0,0,0,0,901,0,0,0,0") + S("PVKR105,1A,3E8"));
    // The epoch keeps the time it began with; the next one takes the receiver's.
    EXPECT_NE(p.iFix.iGpsTime, 26001);
    p.Feed(S("GPRMC,120001,A,4916.45,N,12311.12,W,0.0,10.0,010120,,"));
    EXPECT_EQ(p.iFix.iGpsTime, 26 * 1000 + 1);
    EXPECT_TRUE(p.iFix.iAccumulatedFlags & KFixGpsTime);
}

TEST(NmeaParser, EveryTalkerOfTheSameSentences) {
    for (const char* talker : {"GP", "GN", "GL", "GA", "GB", "BD", "gn"}) {
        TParser p;
        p.Feed(S(std::string(talker) + "RMC,120000,A,4916.45,N,12311.12,W,1.0,10.0,010120,,"));
        EXPECT_EQ(p.iParser.TakeNewEpoch(), 1) << talker;
        EXPECT_EQ(p.iFix.iLongitude, -123111200) << talker;
    }
    TParser other;
    other.Feed(S("QZRMC,120000,A,4916.45,N,12311.12,W,1.0,10.0,010120,,"));
    EXPECT_EQ(other.iParser.TakeNewEpoch(), 0);
}

TEST(NmeaParser, SameFixesWhateverTheChunksAndLineEnds) {
    std::string log = postest::ReadFile(postest::NmeaDir() + "bt451.log");
    ASSERT_FALSE(log.empty());
    const std::vector<std::string> sentences = postest::LogSentences(log);  // without line ends or comments
    auto lines = [&](const std::string& aPrefix, const std::string& aEnd) {
        std::vector<std::string> out;
        for (const std::string& s : sentences) out.push_back(aPrefix + s + aEnd);
        return out;
    };
    const std::vector<std::string> reference = postest::StatesByLine(lines("", "\r\n"));
    ASSERT_GT(std::stoi(reference.back().substr(reference.back().find('#') + 1)), 8);
    std::string text;
    for (const std::string& l : lines("", "\r\n")) text += l;
    // Cut anywhere, the parser has taken every sentence whose end arrived:
    // its state is the state after that many whole sentences.
    TGpsFix fix;
    CNmeaParser parser(&fix);
    int32_t epochs = 0;
    int32_t ended = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        parser.FeedBytes(text.data() + i, 1);
        if (text[i] == '\r') ++ended;
        ASSERT_EQ(postest::State(parser, fix, epochs), reference[size_t(ended)]) << "after byte " << i;
    }
    // The sentences whose end lies before the cut, counted on as the cut
    // moves (not counted again from the start at every cut).
    size_t whole = 0;
    for (size_t cut = 1; cut < text.size(); ++cut) {
        TGpsFix f;
        CNmeaParser p(&f);
        int32_t e = 0;
        // Several epochs may begin within one chunk: the fix is compared, not the count.
        auto fixOnly = [](const std::string& aState) { return aState.substr(0, aState.find(" #")); };
        p.FeedBytes(text.data(), int32_t(cut));
        if (text[cut - 1] == '\r') ++whole;
        ASSERT_EQ(fixOnly(postest::State(p, f, e)), fixOnly(reference[whole])) << "cut at " << cut;
        p.FeedBytes(text.data() + cut, int32_t(text.size() - cut));
        ASSERT_EQ(fixOnly(postest::State(p, f, e)), fixOnly(reference.back())) << "cut at " << cut;
    }
    const auto changes = postest::Changes(reference);
    EXPECT_EQ(postest::Changes(postest::StatesByLine(lines("", "\r"))), changes);
    EXPECT_EQ(postest::Changes(postest::StatesByLine(lines("", "\n"))), changes);
    EXPECT_EQ(postest::Changes(postest::StatesByLine(lines("junk\x01\xff,*12 ", "\r\n"))), changes);
    // A run of 2,047 characters without a line end between two sentences.
    std::vector<std::string> withRun = lines("", "\r\n");
    withRun.insert(withRun.begin() + long(withRun.size() / 2), std::string(2047, 'x') + "\r\n");
    EXPECT_EQ(postest::Changes(postest::StatesByLine(withRun)), changes);
    // The same run straight after a "$": that sentence alone is lost.
    const std::string longRun = "$" + std::string(5000, 'A') + "\r\n";
    EXPECT_EQ(parser.FeedBytes(longRun.data(), int32_t(longRun.size())), 0);
    EXPECT_EQ(postest::State(parser, fix, epochs), reference.back());
}

} // namespace

namespace {

// The epochs a parser closes over aText fed in pieces of aPiece bytes (the
// whole text when 0), with the cut at aCut first when it is given.
std::vector<std::string> ClosedEpochs(const std::string& aText, size_t aPiece, size_t aCut = 0) {
    TGpsFix destination;
    CNmeaParser parser(&destination);
    std::vector<std::string> out;
    auto feed = [&](const char* aBytes, size_t aCount) {
        while (aCount > 0) {
            const int32_t taken = parser.FeedUntilClosed(aBytes, int32_t(aCount));
            aBytes += taken;
            aCount -= size_t(taken);
            TGpsFix closed;
            while (parser.TakeClosedEpoch(closed)) out.push_back(postest::FixLine(closed));
        }
    };
    size_t at = 0;
    if (aCut) {
        feed(aText.data(), aCut);
        at = aCut;
    }
    while (at < aText.size()) {
        const size_t n = aPiece ? std::min(aPiece, aText.size() - at) : aText.size() - at;
        feed(aText.data() + at, n);
        at += n;
    }
    parser.FinishInput();
    TGpsFix closed;
    while (parser.TakeClosedEpoch(closed)) out.push_back(postest::FixLine(closed));
    return out;
}

TEST(NmeaParser, EachEpochClosedOnceWhateverTheReadsAndLineEnds) {
    const std::string log = postest::ReadFile(postest::NmeaDir() + "bt451.log");
    ASSERT_FALSE(log.empty());
    const std::vector<std::string> sentences = postest::LogSentences(log);
    auto joined = [&](const std::string& aEnd) {
        std::string text;
        for (const std::string& s : sentences) text += s + aEnd;
        return text;
    };
    const std::string text = joined("\r\n");
    const std::vector<std::string> reference = ClosedEpochs(text, 0);
    // Every epoch of the log, valid fixes among them.
    ASSERT_EQ(reference.size(), 16u);
    const auto valid = std::count_if(reference.begin(), reference.end(),
                                     [](const std::string& aLine) { return aLine.find(" 1 0x") != std::string::npos; });
    EXPECT_EQ(valid, 15);
    // Cut at every byte, and read in pieces of every size up to the whole log.
    for (size_t cut = 1; cut < text.size(); ++cut) ASSERT_EQ(ClosedEpochs(text, 0, cut), reference) << "cut at " << cut;
    for (size_t piece = 1; piece <= text.size(); ++piece) {
        ASSERT_EQ(ClosedEpochs(text, piece), reference) << "pieces of " << piece;
    }
    // Line ends of every kind, none at all, or a NUL byte after each sentence.
    for (const std::string& end : {std::string("\r"), std::string("\n"), std::string(), std::string(1, '\0')}) {
        EXPECT_EQ(ClosedEpochs(joined(end), 0), reference) << end.size();
        EXPECT_EQ(ClosedEpochs(joined(end), 7), reference) << end.size();
    }
}

} // namespace
