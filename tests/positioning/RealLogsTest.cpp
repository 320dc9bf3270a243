// The receivers' own logs against an independent decoder's output kept
// beside each log, the positioning log's round trip, damaged logs and the
// live sources (a serial receiver, a GPS daemon).
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/Net.h"
#include "platform/SerialPort.h"
#include "positioning/PositioningEngine.h"
#include "positioning/RecordSources.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/positioning/PositioningTestSupport.h"

namespace {

struct TFixText {
    std::string iDate, iTime;
    double iLat, iLon, iKmh, iHeading;
    int iAltitude, iValid, iSeen, iUsed, iUsedInAll;
    unsigned iFlags;
};

TFixText ParseFixLine(const std::string& aLine) {
    TFixText f{};
    char stamp[40];
    std::sscanf(aLine.c_str(), "%39s %lf %lf %lf %lf %d %d %x %d %d %d", stamp, &f.iLat, &f.iLon, &f.iKmh, &f.iHeading,
                &f.iAltitude, &f.iValid, &f.iFlags, &f.iSeen, &f.iUsed, &f.iUsedInAll);
    f.iDate = std::string(stamp).substr(0, 10);
    f.iTime = std::string(stamp).substr(11, 12);
    return f;
}

// A number after "key": in a JSON line; false when absent.
bool JsonNumber(const std::string& aLine, const char* aKey, double& aOut) {
    const std::string key = std::string("\"") + aKey + "\":";
    const size_t at = aLine.find(key);
    if (at == std::string::npos) return false;
    aOut = std::strtod(aLine.c_str() + at + key.size(), nullptr);
    return true;
}

std::string JsonText(const std::string& aLine, const char* aKey) {
    const std::string key = std::string("\"") + aKey + "\":\"";
    const size_t at = aLine.find(key);
    if (at == std::string::npos) return "";
    const size_t end = aLine.find('"', at + key.size());
    return aLine.substr(at + key.size(), end - at - key.size());
}

int64_t DayNumber(const std::string& aDate) {  // days since 1970 of "yyyy-mm-dd"
    int y = 0, m = 0, d = 0;
    std::sscanf(aDate.c_str(), "%d-%d-%d", &y, &m, &d);
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

// The sentences of a log (comment lines dropped) joined with aEnd.
std::string Sentences(const std::string& aLog, const std::string& aEnd) {
    std::string out;
    for (const std::string& s : postest::LogSentences(aLog)) out += s + aEnd;
    return out;
}

// The time of day ("hh:mm:ss.mmm") of a raw sentence that carries one.
std::string SentenceTime(const std::string& aLine) {
    if (aLine.size() < 7 || aLine[0] != '$') return "";
    const std::string kind = aLine.substr(3, 3);
    const int field = (kind == "GGA" || kind == "RMC" || kind == "ZDA") ? 1 : kind == "GLL" ? 5 : 0;
    if (!field) return "";
    size_t at = 0;
    for (int f = 0; f < field && at != std::string::npos; ++f) at = aLine.find(',', at + 1);
    if (at == std::string::npos || aLine.size() < at + 7) return "";
    const std::string t = aLine.substr(at + 1, aLine.find_first_of(",*", at + 1) - at - 1);
    for (int i = 0; i < 6; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(t[size_t(i)]))) return "";
    }
    std::string fraction = t.size() > 7 && t[6] == '.' ? t.substr(7) : "";
    fraction = (fraction + "000").substr(0, 3);
    return t.substr(0, 2) + ":" + t.substr(2, 2) + ":" + t.substr(4, 2) + "." + fraction;
}

// What the independent decoder reported for one log: its fix of every time
// of day (its last report of that time), and the satellites (seen, used)
// its reports stood on. The decoder reports a time when that cycle ends;
// satellites it lists after that report count for the time too until the
// next time begins. Its used flags change only with a satellites-in-view
// list: they are compared only where such a list came in the time's cycle.
struct TSky {
    int iSeen = 0, iUsed = 0;
    bool iFresh = false;  // listed within the time's cycle
};
struct TReference {
    std::map<std::string, std::string> iFix;               // time -> TPV line
    std::map<std::string, std::vector<TSky>> iSatellites;  // time -> what its reports and its cycle's end stood on
};

TReference ReadReference(const std::string& aPath) {
    TReference r;
    const std::string chk = postest::ReadFile(aPath);
    std::map<std::string, size_t> cycleStart, cycleEnd;
    std::map<std::string, std::vector<size_t>> reports;
    std::vector<std::pair<size_t, TSky>> skies;  // line, satellites
    std::string current;
    size_t number = 0;
    for (size_t at = 0; at < chk.size(); ++number) {
        size_t end = chk.find('\n', at);
        if (end == std::string::npos) end = chk.size();
        const std::string line = chk.substr(at, end - at);
        at = end + 1;
        const std::string time = SentenceTime(line);
        if (!time.empty()) {
            cycleStart.emplace(time, number);
            current = time;
        }
        if (line.find("\"class\":\"SKY\"") != std::string::npos && line.find("\"satellites\":[") != std::string::npos) {
            TSky sky;
            for (size_t p = line.find("\"PRN\":"); p != std::string::npos; p = line.find("\"PRN\":", p + 1)) ++sky.iSeen;
            for (size_t p = line.find("\"used\":true"); p != std::string::npos; p = line.find("\"used\":true", p + 1)) ++sky.iUsed;
            skies.emplace_back(number, sky);
        }
        if (line.find("\"class\":\"TPV\"") != std::string::npos) {
            const std::string own = JsonText(line, "time");
            const std::string t = own.empty() ? current : own.substr(11, 12);
            if (t.empty()) continue;
            r.iFix[t] = line;
            reports[t].push_back(number);
        }
        if (!current.empty()) cycleEnd[current] = number;
    }
    auto skyAt = [&](size_t aLine, size_t aStart) {
        TSky sky;
        for (const auto& [line, s] : skies) {
            if (line > aLine) break;
            sky = s;
            sky.iFresh = line >= aStart;
        }
        sky.iSeen = std::min(sky.iSeen, 14);
        sky.iUsed = std::min(sky.iUsed, 14);
        return sky;
    };
    for (auto it = r.iFix.begin(); it != r.iFix.end();) {
        double mode = 0, lat = 0;
        if (!JsonNumber(it->second, "mode", mode) || mode < 2 || !JsonNumber(it->second, "lat", lat)) {
            it = r.iFix.erase(it);
            continue;
        }
        const size_t start = cycleStart.count(it->first) ? cycleStart[it->first] : 0;
        for (size_t line : reports[it->first]) r.iSatellites[it->first].push_back(skyAt(line, start));
        if (cycleEnd.count(it->first)) r.iSatellites[it->first].push_back(skyAt(cycleEnd[it->first], start));
        ++it;
    }
    return r;
}

double Seconds(const std::string& aTime) {  // of "hh:mm:ss.mmm"
    return std::stod(aTime.substr(0, 2)) * 3600 + std::stod(aTime.substr(3, 2)) * 60 + std::stod(aTime.substr(6));
}

TEST(RealLogs, FixesAgreeWithTheIndependentDecoder) {
    const std::string dir = postest::NmeaDir();
    int32_t logs = 0, fixes = 0, satellites = 0, used = 0, altitudes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string path = entry.path().string();
        if (entry.path().extension() != ".log") continue;
        ++logs;
        SCOPED_TRACE(entry.path().filename().string());
        const postest::TReplayResult ours = postest::Replay(path);
        ASSERT_TRUE(ours.iOpened);
        EXPECT_EQ(ours.iProblem, "");
        const TReference reference = ReadReference(path + ".chk");
        std::vector<TFixText> valid;
        for (const std::string& text : ours.iFixes) {
            const TFixText f = ParseFixLine(text);
            if (f.iValid) valid.push_back(f);
        }
        // Every fix of the decoder is a fix here, once; a fix of ours alone is
        // only the last of a recording cut off before its cycle ended (at the
        // end of the log, or where two recordings were spliced), which the
        // decoder never reports.
        std::set<std::string> seen;
        for (size_t i = 0; i < valid.size(); ++i) {
            const TFixText& f = valid[i];
            SCOPED_TRACE(f.iTime);
            EXPECT_TRUE(seen.insert(f.iTime).second) << "twice";
            const auto it = reference.iFix.find(f.iTime);
            if (it == reference.iFix.end()) {
                const bool cutOff = i + 1 == valid.size() || std::fabs(Seconds(valid[i + 1].iTime) - Seconds(f.iTime)) > 10;
                EXPECT_TRUE(cutOff) << "a fix the decoder does not have";
                continue;
            }
            ++fixes;
            const std::string& line = it->second;
            SCOPED_TRACE(line);
            const std::string time = JsonText(line, "time");
            if ((f.iFlags & 0x20000) && !time.empty()) {
                // The decoder moves dates it takes for a GPS week-number
                // rollover by 1,024 weeks; the receiver's date stands.
                const int64_t days = DayNumber(time.substr(0, 10)) - DayNumber(f.iDate);
                EXPECT_TRUE(days == 0 || days == 7168) << days;
            }
            double lat = 0, lon = 0, speed = 0, track = 0, altitude = 0;
            JsonNumber(line, "lat", lat);
            JsonNumber(line, "lon", lon);
            EXPECT_NEAR(f.iLat, lat, 3.4e-6);
            EXPECT_NEAR(f.iLon, lon, 3.4e-6);
            if (JsonNumber(line, "speed", speed)) EXPECT_NEAR(f.iKmh, speed * 3.6, 0.1);
            if (JsonNumber(line, "track", track)) {
                const double d = std::fmod(std::fabs(f.iHeading - track), 360.0);
                EXPECT_LE(std::min(d, 360 - d), 0.1);
            }
            if (JsonNumber(line, "alt", altitude)) {
                ++altitudes;
                EXPECT_LE(std::fabs(f.iAltitude - altitude), 0.5 + 1e-9) << f.iAltitude;
            }
            // Satellites (at most 14 in a fix), except on the first fix: a
            // recording may begin in the middle of a cycle.
            if (i == 0) continue;
            const auto sky = reference.iSatellites.find(f.iTime);
            ASSERT_NE(sky, reference.iSatellites.end());
            bool agrees = false;
            for (const TSky& s : sky->second) {
                if (s.iSeen != f.iSeen || (s.iFresh && s.iUsed != f.iUsed)) continue;
                agrees = true;
                used += s.iFresh ? 1 : 0;
                break;
            }
            ++satellites;
            EXPECT_TRUE(agrees) << "seen " << f.iSeen << ", used " << f.iUsed;
        }
        for (const auto& [time, line] : reference.iFix) EXPECT_EQ(seen.count(time), 1u) << time << " missing\n" << line;
    }
    EXPECT_EQ(logs, 12);
    // Figures of the comparison: fixes, satellites and altitudes compared.
    std::printf("compared %d fixes, satellites of %d (used of %d), %d altitudes\n", int(fixes), int(satellites),
                int(used), int(altitudes));
    EXPECT_GE(fixes, 500);
    EXPECT_GE(used, 150);
}

// The fields of a raw sentence (checksum cut off).
std::vector<std::string> Fields(const std::string& aSentence) {
    std::vector<std::string> fields;
    const std::string body = aSentence.substr(0, aSentence.find('*'));
    for (size_t at = 0;;) {
        const size_t comma = body.find(',', at);
        fields.push_back(body.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return fields;
}

// How many satellites each time of day of a log says its receiver uses, read
// from the sentences themselves: the satellite numbers its satellites-in-use
// lists (GSA) name after the first sentence of that time, or, in a cycle
// without lists, the count of its position sentences (GGA: the combined
// talker's, else the sum of each constellation's).
std::map<std::string, int> UsedByTime(const std::string& aLog) {
    std::map<std::string, int> listed, counted, combined;
    std::map<std::string, bool> hasList;
    std::string current;
    for (const std::string& sentence : postest::LogSentences(aLog)) {
        const std::string time = SentenceTime(sentence);
        if (!time.empty()) current = time;
        if (current.empty() || sentence.size() < 7) continue;
        const std::vector<std::string> f = Fields(sentence);
        const std::string kind = sentence.substr(3, 3);
        if (kind == "GSA" && f.size() >= 15) {
            hasList[current] = true;
            for (size_t i = 3; i <= 14; ++i) listed[current] += f[i].empty() ? 0 : 1;
        } else if (kind == "GGA" && f.size() > 7 && !f[7].empty() && SentenceTime(sentence) == current) {
            (sentence.substr(1, 2) == "GN" ? combined : counted)[current] += std::atoi(f[7].c_str());
        }
    }
    std::map<std::string, int> used;
    for (const auto& [time, n] : counted) used[time] = n;
    for (const auto& [time, n] : combined) used[time] = n;
    for (const auto& [time, n] : listed) used[time] = n;
    return used;
}

// The independent decoder's count of satellites used at the end of each
// time of day's cycle ("uSat" of its last sky report).
std::map<std::string, int> DecoderUsedByTime(const std::string& aPath) {
    std::map<std::string, int> used;
    std::string current;
    const std::string chk = postest::ReadFile(aPath);
    for (size_t at = 0; at < chk.size();) {
        size_t end = chk.find('\n', at);
        if (end == std::string::npos) end = chk.size();
        const std::string line = chk.substr(at, end - at);
        at = end + 1;
        const std::string time = SentenceTime(line);
        if (!time.empty()) current = time;
        double n = 0;
        if (!current.empty() && line.find("\"class\":\"SKY\"") != std::string::npos && JsonNumber(line, "uSat", n)) {
            used[current] = int(n);
        }
    }
    return used;
}

// The satellites a receiver uses, counted beyond the satellite table's 14
// entries and from receivers that send no satellites-in-use list, against
// what each log's sentences say and the independent decoder's count.
TEST(RealLogs, SatellitesUsedAsTheReceiversCountThem) {
    int32_t fixes = 0, withoutLists = 0, beyondTable = 0, agreeing = 0;
    std::map<std::string, int32_t> disagreeing;
    for (const auto& entry : std::filesystem::directory_iterator(postest::NmeaDir())) {
        if (entry.path().extension() != ".log") continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const std::string log = postest::ReadFile(entry.path().string());
        const std::map<std::string, int> said = UsedByTime(log);
        const std::map<std::string, int> decoder = DecoderUsedByTime(entry.path().string() + ".chk");
        const postest::TReplayResult ours = postest::Replay(entry.path().string());
        bool first = true;
        for (const std::string& text : ours.iFixes) {
            const TFixText f = ParseFixLine(text);
            if (!f.iValid) continue;
            // A recording may begin in the middle of the first cycle.
            if (first) {
                first = false;
                continue;
            }
            const auto it = said.find(f.iTime);
            if (it == said.end()) continue;
            SCOPED_TRACE(f.iTime);
            ++fixes;
            EXPECT_EQ(f.iUsedInAll, it->second);
            if (log.find("GSA,") == std::string::npos) ++withoutLists;
            if (f.iUsedInAll > 14) ++beyondTable;
            const auto d = decoder.find(f.iTime);
            if (d == decoder.end()) continue;
            if (d->second == f.iUsedInAll) ++agreeing;
            else ++disagreeing[name];
        }
    }
    std::printf("satellites used: %d fixes, %d from receivers without lists, %d beyond the table; the decoder agrees at %d\n",
                int(fixes), int(withoutLists), int(beyondTable), int(agreeing));
    EXPECT_GE(fixes, 480);
    EXPECT_GE(withoutLists, 130);
    EXPECT_GE(beyondTable, 150);
    EXPECT_GE(agreeing, 400);
    // Where the decoder differs, its count is not the receiver's: the
    // NEO-M8N's position sentence stops counting at 12 while its lists name
    // 14, and the SiRFstar V lists each constellation apart under one
    // talker, of which the decoder keeps only the last list.
    for (const auto& [name, n] : disagreeing) {
        EXPECT_TRUE(name == "neo-m8n.log" || name == "sirfstarv-nmea.log") << name << ": " << n;
    }
}

TEST(RealLogs, RecordedLogReplaysToTheSameFixes) {
    test::TTempFolder folder;
    const postest::TReplayResult direct = postest::Replay(postest::NmeaDir() + "haicom-305N.log", folder.Os());
    ASSERT_GT(direct.iFixes.size(), 50u);
    const std::string recorded = folder.Os("PosData-1.log");
    const std::string text = postest::ReadFile(recorded);
    ASSERT_EQ(text.find("HEADER:"), 0u);
    EXPECT_NE(text.find("SENSOR:Driver Id=001,Driver Name=Standard GPS,Data Id=001"), std::string::npos);
    EXPECT_NE(text.find(",0,MASK:Driver Id=1,Driver Name=Standard GPS,Data Id=1,Data Period=1000,Setting=2\r\n"),
              std::string::npos);
    const postest::TReplayResult again = postest::Replay(recorded);
    EXPECT_EQ(again.iProblem, "");
    EXPECT_EQ(again.iFixes, direct.iFixes);
}

// Every log replays from its recording to the same fixes, however its
// sentences were cut into lines: as it is, without line ends (sentences
// split across records), with text before the sentences of a line.
TEST(RealLogs, EveryRecordingReplaysToTheSameFixes) {
    int32_t logs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(postest::NmeaDir())) {
        if (entry.path().extension() != ".log") continue;
        ++logs;
        const std::string name = entry.path().filename().string();
        const std::string log = postest::ReadFile(entry.path().string());
        std::string prefixed;
        for (size_t at = 0; (at = log.find('$', at)) != std::string::npos; ++at) {
            prefixed += "+QGPSNMEA: " + log.substr(at, log.find('\n', at) + 1 - at);
        }
        struct { const char* iKind; std::string iText; } variants[] = {
            {"as recorded by the receiver", log},
            {"without line ends", Sentences(log, "")},
            {"with text before each sentence", prefixed},
        };
        for (const auto& v : variants) {
            SCOPED_TRACE(name + " " + v.iKind);
            test::TTempFolder folder;
            const std::string input = folder.Os("input.nmea");
            postest::WriteFile(input, v.iText);
            const postest::TReplayResult direct = postest::Replay(input, folder.Os());
            ASSERT_FALSE(direct.iFixes.empty());
            const postest::TReplayResult again = postest::Replay(folder.Os("PosData-1.log"));
            EXPECT_EQ(again.iProblem, "");
            EXPECT_EQ(again.iFixes, direct.iFixes);
        }
    }
    EXPECT_EQ(logs, 12);
}

TEST(RealLogs, DamagedLogsReplayUpToTheDamage) {
    test::TTempFolder folder;
    const postest::TReplayResult direct = postest::Replay(postest::NmeaDir() + "magellan-ec10.log", folder.Os());
    const std::string text = postest::ReadFile(folder.Os("PosData-1.log"));
    ASSERT_GT(direct.iFixes.size(), 2u) << "the GPS logs of the shared data are needed";
    ASSERT_FALSE(text.empty());
    const std::string cut = folder.Os("cut.log");
    // Cut at every byte: a prefix of the fixes (the last may come from a
    // partial epoch), never a crash.
    for (size_t n = 0; n < text.size(); n += (n < 400 ? 1 : 3)) {
        postest::WriteFile(cut, text.substr(0, n));
        const postest::TReplayResult r = postest::Replay(cut);
        ASSERT_LE(r.iFixes.size(), direct.iFixes.size()) << n;
        for (size_t i = 0; i + 1 < r.iFixes.size(); ++i) ASSERT_EQ(r.iFixes[i], direct.iFixes[i]) << n;
    }
    // A garbage line stops the replay there and says where.
    const size_t middle = text.find("\r\n", text.size() / 2) + 2;
    postest::WriteFile(cut, text.substr(0, middle) + "garbage, not a record\r\n" + text.substr(middle));
    const postest::TReplayResult r = postest::Replay(cut);
    EXPECT_NE(r.iProblem.find("is damaged"), std::string::npos) << r.iProblem;
    ASSERT_LT(r.iFixes.size(), direct.iFixes.size());
    ASSERT_GT(r.iFixes.size(), 2u);
    for (size_t i = 0; i + 1 < r.iFixes.size(); ++i) EXPECT_EQ(r.iFixes[i], direct.iFixes[i]);
    // An unknown data id is damage too; a missing file opens nothing.
    postest::WriteFile(cut, text.substr(0, middle) + "12.000,7,$GPRMC\r\n");
    EXPECT_NE(postest::Replay(cut).iProblem.find("is damaged"), std::string::npos);
    EXPECT_FALSE(postest::Replay(folder.Os("missing.log")).iOpened);
}

// The fixes of aText arriving from a serial receiver in one burst, as the
// engine hands them on while the receiver stays connected.
std::vector<std::string> ReplayBurst(const std::string& aText, size_t aExpected) {
    platform::TPseudoTerminal receiver;
    EXPECT_TRUE(receiver.Open());
    test::ScopedVirtualClock clock;
    CPositioningEngine* engine = CPositioningEngine::NewL();
    engine->SetReplaySource(receiver.PortPath());
    engine->SetMode(EModeReplay);
    std::thread writer([&] {
        for (size_t at = 0; at < aText.size();) {
            const int32_t n = receiver.Write(reinterpret_cast<const uint8_t*>(aText.data() + at), int32_t(aText.size() - at));
            if (n > 0) at += size_t(n);
            else std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::vector<std::string> fixes;
    auto last = std::chrono::steady_clock::now();
    // The receiver's clock moves by 10 ms an epoch: while the test waits for
    // the bytes to cross the terminal, no time passes for the engine (which
    // takes a receiver silent for 3 s for one that has lost its fix).
    while (fixes.size() < aExpected && std::chrono::steady_clock::now() - last < std::chrono::seconds(3)) {
        engine->Tick();
        if (engine->HasNewFix(1)) {
            clock->Advance(10);
            fixes.push_back(postest::FixLine(engine->GetFix()));
            last = std::chrono::steady_clock::now();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    writer.join();
    delete engine;
    return fixes;
}

TEST(RealLogs, SameFixesWhateverTheLineEndsAndReads) {
    test::TTempFolder folder;
    int32_t logs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(postest::NmeaDir())) {
        if (entry.path().extension() != ".log") continue;
        ++logs;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const std::string log = postest::ReadFile(entry.path().string());
        const std::string plain = folder.Os(name);
        postest::WriteFile(plain, Sentences(log, "\r\n"));
        const std::vector<std::string> reference = postest::Replay(plain).iFixes;
        ASSERT_FALSE(reference.empty());
        // Without line ends, with a NUL byte or a lone CR or LF after each sentence.
        for (const std::string& end : {std::string(), std::string(1, '\0'), std::string("\r"), std::string("\n")}) {
            const std::string variant = folder.Os("variant.nmea");
            postest::WriteFile(variant, Sentences(log, end));
            EXPECT_EQ(postest::Replay(variant).iFixes, reference) << "line end of " << end.size() << " bytes";
        }
        // The whole log in one burst from a serial receiver: the same fixes;
        // only the last epoch may wait for more that never comes.
        if (name == "haicom-305N.log" || name == "quectel-l76k-nmea.log") {
            const std::vector<std::string> live = ReplayBurst(Sentences(log, "\r\n"), reference.size());
            ASSERT_GE(live.size() + 1, reference.size());
            ASSERT_LE(live.size(), reference.size());
            for (size_t i = 0; i < live.size(); ++i) EXPECT_EQ(live[i], reference[i]) << i;
        }
    }
    EXPECT_EQ(logs, 12);
}

// Live sources: what arrives becomes due at once, stamped with the clock.
std::vector<std::string> TakeLive(MRecordSource& aSource, const std::function<void()>& aSend) {
    std::vector<std::string> lines;
    aSend();
    for (int i = 0; i < 400 && lines.size() < 3; ++i) {
        TRawRecord record;
        const int32_t r = aSource.Next(record);
        if (r == MRecordSource::ERecord) {
            EXPECT_EQ(record.iType, 1);
            lines.push_back(record.iText);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return lines;
}

const char KSentences[] =
    "$GPRMC,120000,A,4916.45,N,12311.12,W,1.0,10.0,010120,,*0E\r\n"
    "{\"class\":\"VERSION\"}\r\n"
    "$GPGGA,120000,4916.45,N,12311.12,W,1,05,1.5,10.0,M,,M,,*5C\r\n";

TEST(LiveSources, SerialReceiver) {
    platform::TPseudoTerminal receiver;
    ASSERT_TRUE(receiver.Open());
    TReplayHeader header;
    const std::string address = std::string(receiver.PortPath()) + "@9600";
    MRecordSource* source = OpenRecordSource(address.c_str(), 4800, header);
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->IsLive());
    EXPECT_EQ(header.iMask, 0x2u);
    const auto lines = TakeLive(*source, [&] {
        receiver.Write(reinterpret_cast<const uint8_t*>(KSentences), int32_t(sizeof KSentences - 1));
    });
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 7), "$GPRMC,");
    delete source;
    EXPECT_EQ(OpenRecordSource("/dev/no-such-receiver", 4800, header), nullptr);
}

TEST(LiveSources, GpsDaemonAskedForRawNmea) {
    int32_t port = 0;
    const int32_t listener = platform::NetListenLoopback(port);
    ASSERT_GE(listener, 0);
    TReplayHeader header;
    const std::string address = "gpsd:" + std::to_string(port);
    MRecordSource* source = OpenRecordSource(address.c_str(), 4800, header);
    ASSERT_NE(source, nullptr);
    int32_t peer = -1;
    std::string request;
    const auto lines = TakeLive(*source, [&] {
        TRawRecord record;
        source->Next(record);  // starts connecting
        peer = platform::NetAccept(listener, 2000);
        ASSERT_GE(peer, 0);
        for (int i = 0; i < 200 && request.find('\n') == std::string::npos; ++i) {
            source->Next(record);
            char buffer[128];
            const int32_t n = platform::NetReceive(peer, buffer, sizeof buffer);
            if (n > 0) request.append(buffer, size_t(n));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        platform::NetSend(peer, KSentences, int32_t(sizeof KSentences - 1));
    });
    EXPECT_EQ(request, "?WATCH={\"enable\":true,\"nmea\":true}\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].substr(0, 7), "$GPGGA,");
    delete source;
    platform::NetClose(peer);
    platform::NetClose(listener);
    EXPECT_EQ(OpenRecordSource("gpsd:x", 4800, header), nullptr);
}

} // namespace
