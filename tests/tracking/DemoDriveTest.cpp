// Route demonstrations on the Monaco map: routes planned by the planning
// coordinator with the instruction generator's instructions, their
// demonstration tracks played into the tracker on virtual time, heard in the
// demo data's English voice. Every instruction is announced in order at the
// distances its stages fall due, the figures to the destination fall to the
// arrival, vias are passed in order; the sound written is speech exactly
// where the timeline says and silence between; bad input ends in no crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "DataCore/Database/records/Lines.h"
#include "foundation/geometry/FixedMath.h"
#include "foundation/geometry/MapDistance.h"
#include "guidance/InstructionList.h"
#include "positioning/GpsFix.h"
#include "routing/route/Route.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tools/demodrive/DemoDrive.h"
#include "tracking/matcher/MapMatcher.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace demo_drive_test {

namespace {

using demodrive::CDemoDrive;
using demodrive::TDemoOptions;
using demodrive::TTimelineEvent;

constexpr const char* KVoice = NAV_DEMO_DATA_DIR "voices/data04.chk";

struct TDriveCase {
    const char* iName;
    TPoint iFrom, iTo;
    std::vector<TPoint> iVias;
};

const TDriveCase KDrives[] = {
    {"Fontvieille to the casino", TPoint(741600, 4373000), TPoint(743400, 4374500), {}},
    {"the port to Larvotto", TPoint(742300, 4373700), TPoint(744100, 4375200), {}},
    {"the rock to Moneghetti", TPoint(741900, 4372900), TPoint(741300, 4373900), {}},
    {"Fontvieille over La Condamine to Saint-Roman", TPoint(741600, 4373000), TPoint(743900, 4374900),
     {TPoint(742600, 4374100)}},
    {"Larvotto over the port back to Fontvieille", TPoint(744000, 4375100), TPoint(741600, 4373000),
     {TPoint(742300, 4373700)}},
};

TDemoOptions OptionsFor(const TDriveCase& aCase) {
    TDemoOptions o;
    o.iMap = NAV_DEMO_MAP_DIR;
    o.iFrom = aCase.iFrom;
    o.iTo = aCase.iTo;
    o.iVias = aCase.iVias;
    o.iVoice = KVoice;
    return o;
}

// The speed of a fix in whole metres a second, as the tracker works with it.
int32_t MetresASecond(int32_t aKmh) { return aKmh * 1000 / 3600; }

TEST(MonacoDemonstrations, FiveRoutesAreAnnouncedInOrderAndArrive) {
    for (const TDriveCase& c : KDrives) {
        SCOPED_TRACE(c.iName);
        CDemoDrive drive;
        std::string error;
        ASSERT_EQ(drive.Prepare(OptionsFor(c), error), 0) << error;
        ASSERT_EQ(drive.Start(), 0);
        drive.Drive();
        ASSERT_TRUE(drive.Arrived());
        CInstructions& list = drive.List();
        const std::vector<TTimelineEvent>& timeline = drive.Timeline();
        // Every instruction after the start is announced at its manoeuvre, in
        // order; one the one before joins (its then-phrase says it) may go
        // without a final of its own.
        std::vector<int32_t> finals(size_t(list.Count()), 0);
        int32_t lastIndex = -1;
        int32_t previousToGo = 1 << 30, previousTime = 1 << 30;
        const TTimelineEvent* lastFix = nullptr;
        bool indexChangedAtLastFix = true;
        int32_t rises = 0;
        int32_t vias = 0;
        bool arrived = false;
        for (const TTimelineEvent& e : timeline) {
            if (e.iKind == TTimelineEvent::EFix) {
                // The figures to the destination fall to the arrival. Where
                // the shown position passes a node ahead of the match, or the
                // match falls a few metres behind the fix (the matcher weighs
                // the distance driven against the position), they may go back
                // by a few metres (and the time by the crossing's delay) at
                // the next fix, twice a drive at most.
                if (e.iInstruction >= 1 && e.iOnRoute) {
                    EXPECT_LE(e.iToGo, previousToGo + 5) << "at " << e.iMs << " ms";
                    EXPECT_LE(e.iTimeToGo, previousTime + 5) << "at " << e.iMs << " ms";
                    if (e.iToGo > previousToGo || e.iTimeToGo > previousTime) ++rises;
                    previousToGo = e.iToGo;
                    previousTime = e.iTimeToGo;
                }
                indexChangedAtLastFix = !lastFix || lastFix->iInstruction != e.iInstruction;
                lastFix = &e;
                continue;
            }
            if (e.iKind == TTimelineEvent::EVia) {
                ++vias;
                EXPECT_EQ(e.iCategory, vias) << "vias in order";
                EXPECT_FALSE(arrived);
                continue;
            }
            if (e.iKind == TTimelineEvent::EArrival) {
                arrived = true;
                continue;
            }
            if (e.iKind != TTimelineEvent::EAnnounce) continue;
            ASSERT_GE(e.iInstruction, 1);
            ASSERT_LT(e.iInstruction, list.Count());
            EXPECT_GE(e.iInstruction, lastIndex) << "announcements in the order of the instructions";
            lastIndex = e.iInstruction;
            EXPECT_FALSE(e.iSamples.empty()) << "spoken in the English voice";
            EXPECT_GE(e.iSoundStart, 0);
            const int32_t g = MetresASecond(e.iSpeed);
            const TInstruction& x = list.GetInstruction(e.iInstruction);
            if (e.iStages & KStageFinal) {
                ++finals[size_t(e.iInstruction)];
                // Due once the final distance lies within one second ahead,
                // and not a fix earlier.
                EXPECT_LE(e.iDistance, x.iFinalDistance + g + 1) << "instruction " << e.iInstruction;
                // Not due at the fix before (where the index had not just
                // changed: a new instruction is announced from the next fix on).
                ASSERT_NE(lastFix, nullptr);
                if (lastFix->iInstruction == e.iInstruction && !indexChangedAtLastFix)
                    EXPECT_GT(lastFix->iDistance, x.iFinalDistance + MetresASecond(lastFix->iSpeed))
                        << "instruction " << e.iInstruction;
            } else if (e.iStages & KStageNear) {
                // Said with its distance, when that lies within two seconds
                // ahead, and more than half of it is still to go.
                EXPECT_GT(e.iSpoken, 0);
                EXPECT_LE(e.iDistance - 2 * g, e.iSpoken) << "instruction " << e.iInstruction;
                EXPECT_LT(e.iSpoken / 2, e.iDistance - 2 * g + 1);
            }
        }
        EXPECT_TRUE(arrived);
        EXPECT_LE(rises, 2);
        EXPECT_EQ(vias, int32_t(c.iVias.size()));
        for (int32_t i = 1; i < list.Count(); ++i) {
            const TInstruction& x = list.GetInstruction(i);
            const TInstruction& before = list.GetInstruction(i - 1);
            const bool joined = i > 1 && (before.iFlags & KInstructionJoined) && before.iThenPhrase == x.iType;
            if (x.iType == KPhraseNone) continue;
            if (joined) EXPECT_LE(finals[size_t(i)], 1) << "instruction " << i;
            else EXPECT_EQ(finals[size_t(i)], 1) << "instruction " << i << " is announced once at its manoeuvre";
        }
        // The remaining figures at the end: nothing left.
        ASSERT_NE(lastFix, nullptr);
        EXPECT_LT(lastFix->iToGo, 60);
    }
}

// A demonstration's fixes are the track itself, without error: the match
// stays on them. (Its distance driven moves by the sample's own speed,
// which the track's positions are a second apart by: where the two were
// counted in different metres, or the speed of the sample after was taken,
// the match fell behind the fixes by up to twenty metres on a long drive.)
TEST(MonacoDemonstrations, TheMatchStaysOnTheExactFixes) {
    for (const TDriveCase& c : KDrives) {
        SCOPED_TRACE(c.iName);
        CDemoDrive drive;
        std::string error;
        ASSERT_EQ(drive.Prepare(OptionsFor(c), error), 0) << error;
        ASSERT_EQ(drive.Start(), 0);
        int32_t fixes = 0, overThree = 0;
        double sum = 0, worst = 0;
        int64_t last = -1;
        for (int32_t i = 0; i < 20000 && drive.Step(100); ++i) {
            const TGpsFix& fix = drive.Tracker().Fix();
            if (fix.iReceiveTime == last) continue;
            last = fix.iReceiveTime;
            const CMapMatcher* matcher = drive.Tracker().Matcher();
            const TMatchSegment* current = matcher ? matcher->Current() : nullptr;
            if (!current) continue;
            const double d = MapDistanceF(TPoint(NmeaToDegE5(fix.iLongitude), NmeaToDegE5(fix.iLatitude)), current->iMatched);
            ++fixes;
            sum += d;
            worst = std::max(worst, d);
            if (d > 3) ++overThree;
        }
        ASSERT_GT(fixes, 50);
        std::printf("%s: %d fixes, %.2f m on average, worst %.1f m, %d over 3 m\n", c.iName, fixes, sum / fixes, worst,
                    overThree);
        EXPECT_LT(sum / fixes, 2.0);
        EXPECT_LT(worst, 8.0);
        EXPECT_LE(overThree, fixes / 10);
    }
}

// Where the map's roads meet in Monaco (junctions and ends of a road a car
// may drive both into and out of), as a user picks them on the map.
std::vector<TPoint> MonacoRoadNodes() {
    std::vector<TPoint> nodes;
    CMemBlockPool pool;
    if (pool.Init() != 0) return nodes;
    CData map(nullptr, &pool, nullptr, 0);
    if (map.Open(Tbuf<512>(NAV_DEMO_MAP_DIR), 300, 1, 1, Tbuf<8>("")) != 0) return nodes;
    for (int32_t n = 0; n < int32_t(map.NodeCount()); ++n) {
        TNodeRec rec;
        TLineRec lines[KMaxNodeLines];
        if (!map.ReadNode(n, &rec) || rec.iX < 740500 || rec.iX > 744200 || rec.iY < 4372300 || rec.iY > 4375300)
            continue;
        const int32_t count = map.ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
        bool in = false, out = false;
        for (int32_t k = 0; k < count; ++k) {
            const uint32_t f = map.GetLineFlags(lines[k]) & 0x18;
            if ((lines[k].iClass & 0xF) > 7 || f == 0x18 || (map.GetLineFlags(lines[k]) & KLineAccessOnly)) continue;
            out |= !(f & 0x10);
            in |= !(f & 0x08);
        }
        if (in && out) nodes.push_back(TPoint(rec.iX, rec.iY));
    }
    map.CloseMap();
    return nodes;
}

// Route demonstrations between 80 seeded pairs of Monaco's road nodes, the
// destination a node as often as not right after the last manoeuvre (a turn,
// a roundabout exit, a fork), or a few metres on: every one ends with the
// arrival, its prompt spoken as the last announcement, and nothing left to
// go.
TEST(MonacoDemonstrations, EightySeededPairsAllArrive) {
    const std::vector<TPoint> nodes = MonacoRoadNodes();
    ASSERT_GT(nodes.size(), 1000u);
    std::mt19937 random(1011);
    int32_t drives = 0, arrived = 0, shortLast = 0;
    for (int32_t tries = 0; tries < 400 && drives < 80; ++tries) {
        const TPoint from = nodes[random() % nodes.size()], to = nodes[random() % nodes.size()];
        if (MapDistance(from, to) < 200) continue;
        CDemoDrive drive;
        TDemoOptions o;
        o.iMap = NAV_DEMO_MAP_DIR;
        o.iFrom = from;
        o.iTo = to;
        o.iVoice = KVoice;
        std::string error;
        if (drive.Prepare(o, error) != 0) continue;  // no route between them
        ++drives;
        const std::string what = "from " + std::to_string(from.x) + "," + std::to_string(from.y) + " to " +
                                 std::to_string(to.x) + "," + std::to_string(to.y);
        CInstructions& list = drive.List();
        const int32_t last = list.Count() - 1;
        const CRoute& route = drive.RouteObject();
        const int32_t lastStretch = route.Node(list.GetInstruction(last).iNodeIndex).iLength -
                                    route.Node(list.GetInstruction(std::max(last - 1, 0)).iEndNodeIndex).iLength;
        shortLast += last >= 2 && lastStretch < 90;
        ASSERT_EQ(drive.Start(), 0) << what;
        drive.Drive();
        EXPECT_TRUE(drive.Arrived()) << what << ", the last manoeuvre " << lastStretch << " m before the destination";
        arrived += drive.Arrived();
        const TTimelineEvent* lastAnnouncement = nullptr;
        const TTimelineEvent* lastFix = nullptr;
        for (const TTimelineEvent& e : drive.Timeline()) {
            if (e.iKind == TTimelineEvent::EAnnounce) lastAnnouncement = &e;
            if (e.iKind == TTimelineEvent::EFix) lastFix = &e;
        }
        ASSERT_NE(lastAnnouncement, nullptr) << what;
        EXPECT_EQ(lastAnnouncement->iInstruction, last) << what;
        EXPECT_TRUE(lastAnnouncement->iStages & KStageFinal) << what;
        ASSERT_NE(lastFix, nullptr);
        EXPECT_LT(lastFix->iToGo, 30) << what;
    }
    std::printf("%d of %d seeded drives arrive; %d end under 90 m after their last manoeuvre\n", arrived, drives,
                shortLast);
    EXPECT_EQ(drives, 80);
    EXPECT_GT(shortLast, 10);
}

// A WAV written by the drive: 16-bit mono samples after the 44-byte header.
std::vector<int16_t> ReadWav(const std::string& aPath, int32_t& aRate) {
    // Read whole in one call: a drive's sound is megabytes, which a stream
    // iterator reads a character at a time.
    std::ifstream in(aPath, std::ios::binary | std::ios::ate);
    std::vector<char> bytes(in ? size_t(std::max<std::streamoff>(0, in.tellg())) : 0);
    in.seekg(0);
    if (!in.read(bytes.data(), std::streamsize(bytes.size()))) bytes.clear();
    aRate = 0;
    if (bytes.size() < 44 || std::string(bytes.data(), 4) != "RIFF") return {};
    aRate = int32_t(uint8_t(bytes[24]) | uint8_t(bytes[25]) << 8 | uint8_t(bytes[26]) << 16 | uint8_t(bytes[27]) << 24);
    std::vector<int16_t> samples((bytes.size() - 44) / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(uint8_t(bytes[44 + 2 * i]) | uint8_t(bytes[45 + 2 * i]) << 8);
    return samples;
}

TEST(MonacoDemonstrations, TheSoundIsSpeechWhereTheTimelineSaysAndSilenceBetween) {
    CDemoDrive drive;
    std::string error;
    ASSERT_EQ(drive.Prepare(OptionsFor(KDrives[0]), error), 0) << error;
    ASSERT_EQ(drive.Start(), 0);
    drive.Drive();
    test::TTempFolder dir;
    const std::string path = dir.Os("drive.wav");
    ASSERT_EQ(drive.WriteWav(path), 0);
    int32_t rate = 0;
    const std::vector<int16_t> samples = ReadWav(path, rate);
    ASSERT_GT(rate, 0);
    // 100 ms windows: the level of each.
    const size_t window = size_t(rate / 10);
    std::vector<double> level;
    for (size_t at = 0; at + window <= samples.size(); at += window) {
        double sum = 0;
        for (size_t i = at; i < at + window; ++i) sum += double(samples[i]) * samples[i];
        level.push_back(std::sqrt(sum / double(window)));
    }
    ASSERT_GT(level.size(), 1500u) << "the drive lasts over two and a half minutes";
    // Where the timeline says a sound plays.
    std::vector<bool> speech(level.size(), false);
    int32_t announcements = 0;
    for (const TTimelineEvent& e : drive.Timeline()) {
        if (e.iKind != TTimelineEvent::EAnnounce) continue;
        ++announcements;
        ASSERT_GE(e.iSoundStart, 0);
        // Spoken at once: the voice was free.
        EXPECT_EQ(e.iSoundStart, e.iMs);
        const size_t first = size_t(e.iSoundStart / 100), last = size_t((e.iSoundEnd + 99) / 100);
        int32_t loud = 0;
        for (size_t w = first; w < last && w < level.size(); ++w) {
            speech[w] = true;
            if (level[w] > 300) ++loud;
        }
        // Speech fills the sound's time (short pauses between words).
        EXPECT_GE(loud * 10, int32_t(last - first) * 6) << "announcement at " << e.iMs << " ms";
        EXPECT_GT(level[first], 100) << "speech begins at " << e.iMs << " ms";
    }
    EXPECT_GE(announcements, 8);
    // Between them, silence.
    int32_t silent = 0;
    for (size_t w = 0; w < level.size(); ++w) {
        if (speech[w]) continue;
        EXPECT_EQ(level[w], 0.0) << "window at " << w * 100 << " ms";
        ++silent;
    }
    EXPECT_GT(silent, int32_t(level.size()) / 2);
}

TEST(MonacoDemonstrations, BadInputEndsWithoutACrash) {
    // The voice pack missing: the drive is timed as ever, silent.
    {
        CDemoDrive drive;
        TDemoOptions o = OptionsFor(KDrives[0]);
        o.iVoice = "/nonexistent/voices/data04.chk";
        std::string message;
        ASSERT_EQ(drive.Prepare(o, message), 0);
        EXPECT_NE(message.find("no voice pack"), std::string::npos) << message;
        ASSERT_EQ(drive.Start(), 0);
        drive.Drive();
        EXPECT_TRUE(drive.Arrived());
        int32_t announcements = 0;
        for (const TTimelineEvent& e : drive.Timeline()) {
            if (e.iKind != TTimelineEvent::EAnnounce) continue;
            ++announcements;
            EXPECT_EQ(e.iSoundStart, -1) << "silent";
            EXPECT_FALSE(e.iSamples.empty()) << "still built from the instruction";
        }
        EXPECT_GE(announcements, 8);
    }
    // A fix 3 km off the route in the middle of the drive: taken for an
    // outlier, the drive goes on to its arrival.
    {
        CDemoDrive drive;
        std::string error;
        ASSERT_EQ(drive.Prepare(OptionsFor(KDrives[0]), error), 0) << error;
        ASSERT_EQ(drive.Start(), 0);
        for (int32_t k = 0; k < 900; ++k) drive.Step(100);
        const int32_t before = drive.Tracker().GetDistanceToDestination();
        drive.InjectFix(TPoint(745000, 4371500));
        for (int32_t k = 0; k < 20; ++k) drive.Step(100);
        EXPECT_TRUE(drive.Tracker().IsOnRoute());
        EXPECT_LT(drive.Tracker().GetDistanceToDestination(), before);
        drive.Drive();
        EXPECT_TRUE(drive.Arrived());
    }
    // The route replaced mid-drive by one to another destination: the tracker
    // follows the new route (or, off it, no longer the old one) and nothing
    // breaks; the old route's instructions are gone.
    {
        CDemoDrive drive;
        std::string error;
        ASSERT_EQ(drive.Prepare(OptionsFor(KDrives[0]), error), 0) << error;
        ASSERT_EQ(drive.Start(), 0);
        for (int32_t k = 0; k < 800; ++k) drive.Step(100);
        const int32_t generation = drive.RouteObject().GetGeneration();
        ASSERT_EQ(drive.ReplanTo(TPoint(744100, 4375200)), 1);
        EXPECT_GT(drive.RouteObject().GetGeneration(), generation);
        for (int32_t k = 0; k < 30; ++k) drive.Step(100);
        EXPECT_GE(drive.Tracker().GetRouteIndex(), 0);
        EXPECT_LT(drive.Tracker().GetRouteIndex(), drive.RouteObject().NodeCount());
        EXPECT_LE(drive.Tracker().GetCurrentInstructionIndex(), drive.List().Count());
        drive.Drive();
    }
}

// The map's own speed cameras, their warning switched on by name: driven
// west along Avenue Paul Doumer, the two cameras are warned once each, the
// first as it comes within 200 m, with the built-in alert in the sound.
TEST(DemoDriveCommand, WarnsOfTheMapsOwnPointsOfInterest) {
    std::ostringstream out, err;
    const std::vector<std::string> args = {NAV_DEMO_MAP_DIR, "--from", "7.47750,43.75605", "--to", "7.46900,43.75778",
                                           "--warn", "speed camera", "--speed", "50", "--every", "0"};
    ASSERT_EQ(demodrive::Run(args, out, err), 0) << err.str();
    std::vector<int32_t> distances;
    std::istringstream lines(out.str());
    std::string line;
    while (std::getline(lines, line)) {
        const size_t at = line.find("warning  category 9150  at ");
        if (at == std::string::npos) continue;
        distances.push_back(std::atoi(line.c_str() + at + 27));
        EXPECT_NE(line.find("sound -76  sound "), std::string::npos) << line;
    }
    ASSERT_EQ(distances.size(), 2u) << out.str();
    EXPECT_GT(distances[0], 150);
    EXPECT_LE(distances[0], 200);
    EXPECT_GT(distances[1], 0);
    EXPECT_LE(distances[1], 200);
}

TEST(DemoDriveCommand, RefusesBadArgumentsWithAMessage) {
    struct TCase {
        std::vector<std::string> iArgs;
        int iCode;
        const char* iMessage;
    };
    const std::string map = NAV_DEMO_MAP_DIR;
    const TCase KCases[] = {
        {{}, 2, "usage"},
        {{map, "--from", "7.41"}, 2, "bad point"},
        {{map, "--from", "x,y", "--to", "1,2"}, 2, "bad point"},
        {{map, "--from", "741600,4373000"}, 2, "usage"},
        {{map, "--from", "741600,4373000", "--to", "743400,4374500", "--poi", "1,2,3,4,5"}, 2, "point of interest"},
        {{map, "--from", "741600,4373000", "--to", "743400,4374500", "--speed", "5"}, 2, "bad speed"},
        {{map, "--from", "741600,4373000", "--to", "743400,4374500", "--units", "9"}, 2, "distance-unit"},
        {{map, "--from", "741600,4373000", "--to", "743400,4374500", "--bogus"}, 2, "unknown option --bogus"},
        {{map, "--from", "741600,4373000", "--to", "743400,4374500", "extra"}, 2, "unexpected \"extra\""},
        {{map, "--from", "741600,4373000", "--to"}, 2, "--to needs a value"},
        {{map, "--from", "741600,4373000", "--to", "743400,4374500", "--warn", "Dragon lair"}, 2,
         "no point-of-interest category"},
        {{"/nonexistent/map/", "--from", "741600,4373000", "--to", "743400,4374500"}, 2, "cannot open the map"},
        {{map, "--from", "1000000,1000000", "--to", "743400,4374500"}, 1, "no road"},
        {{map, "--from", "741600,4373000", "--to", "743400,4374500", "--wav", "/nonexistent/dir/x.wav"}, 2, "cannot write"},
    };
    for (const TCase& c : KCases) {
        std::ostringstream out, err;
        EXPECT_EQ(demodrive::Run(c.iArgs, out, err), c.iCode) << err.str();
        EXPECT_NE(err.str().find(c.iMessage), std::string::npos) << err.str();
    }
}

}  // namespace

}  // namespace demo_drive_test
