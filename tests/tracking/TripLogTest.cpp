// The trip logs: a daily log written while the route demonstration drives
// through Monaco, read back by the reader of TripLogSupport.h (written from
// the format note: the test's RSA private key, nettle's Blowfish, its own
// bit reader); the codec's edge cases; the report with its 19-byte header,
// repeated until acknowledged; the permission markers; the housekeeping; and
// bad input: logs of random bytes and of a later format found at start,
// logs cut anywhere, and a disk that refuses writes.
#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "platform/FileSystem.h"
#include "positioning/GpsFix.h"
#include "tests/tracking/TripLogSupport.h"
#include "tools/demodrive/DemoDrive.h"
#include "tools/tracegen/ToolTracker.h"
#include "tracking/GpsTracker.h"
#include "tracking/trips/TripCodec.h"
#include "tracking/trips/TripLogReader.h"

namespace {

using namespace triptest;

constexpr int64_t K2Jan2014Noon = 1388664000;  // 2014-01-02 12:00:00 UTC

// A tracker without a map: its position history is what the recorders read.
class TSampleTracker {
public:
    TSampleTracker() : iEnvironment(nullptr) { iTracker.Init(&iEnvironment); }
    // A sample at the current tick, as the GPS idle object adds them.
    void Add(const TPoint& aPosition, int32_t aAltitude, bool aClock = true) {
        TPositionSample sample = {};
        sample.iClock = TickCountMs();
        sample.iSeconds = aClock ? ClockNowSeconds(0) : 0;
        sample.iValue = 1.2;
        sample.iPosition = aPosition;
        sample.iAltitude = int16_t(aAltitude);
        iTracker.AddPositionSample(sample);
    }
    tracegen::TToolTrackerEnvironment iEnvironment;
    CGpsTracker iTracker;
};

std::string Slurp(const std::string& aPath) { return test::ReadBytes(aPath); }

std::vector<TPosition> PositionsOf(const TLog& aLog, int32_t aType) {
    std::vector<TPosition> out;
    for (const TRecord& r : aLog.iRecords)
        if (r.iType == aType)
            for (const TPosition& p : r.iSamples)
                if (p.iHasPosition) out.push_back(p);
    return out;
}

// ---- the Monaco drive

struct TTruth {
    TPoint iPosition;
    int32_t iAltitude;
    uint32_t iSeconds;
};

// The drive is written once and read by several tests.
struct TMonacoLog {
    std::string iBytes;
    std::vector<TTruth> iWritten;  // samples with clock and position, in order
    std::vector<int32_t> iEvents;  // the events asked for, in order
    uint8_t iKeyId = 0;
    uint32_t iTimeSeconds = 0;
    int32_t iFixes = 0;
    int32_t iGaps = 0, iNoPosition = 0, iNoClock = 0;
};

uint8_t KeyIdOf(EVP_PKEY* aKey) {
    unsigned char* der = nullptr;
    const int length = i2d_PUBKEY(aKey, &der);
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(der, size_t(length), digest);
    OPENSSL_free(der);
    return digest[0];
}

const TMonacoLog& MonacoLog(const TDeviceKeyPair& aKeys) {
    static TMonacoLog log;
    static bool done = false;
    if (done) return log;
    done = true;
    demodrive::CDemoDrive drive;  // its clock is the platform's from here on
    demodrive::TDemoOptions options;
    options.iMap = NAV_DEMO_MAP_DIR;
    options.iFrom = TPoint(741600, 4373000);  // Fontvieille
    options.iTo = TPoint(743400, 4374500);    // the casino
    std::string error;
    if (drive.Prepare(options, error) != 0 || drive.Start() != 0) {
        ADD_FAILURE() << error;
        return log;
    }
    platform::TFixedWallClock wall(K2Jan2014Noon);
    platform::SetWallClock(&wall);
    CWallClock::ResetAll();
    ClockReset();
    CWallClock::Instance().iSource = 1;
    test::TTempFolder folder;
    ResetHostValues();
    SetBasePath(Tptr((folder.Os() + "/").c_str()));
    CFileExistsCache::Instance().Clear();
    test::WriteBytes(folder.Os("Monaco.pna"), "Monaco\r\n4711\r\n");
    aKeys.WritePublicKey(folder.Os("devicekey.pem"));
    log.iKeyId = KeyIdOf(aKeys.iKey);

    TFileKeyService keys(folder.Os("devicekey.pem"));
    TTripEnvironment environment(&keys);
    environment.iTracker = &drive.Tracker();
    environment.iTripType = 2;
    environment.iMapName = "Monaco";
    {
        CLocationTracker tracker(&environment);
        CLocationTracker::NormaliseMarkers();
        tracker.StartLogging();
        tracker.OnStartUp();
        log.iEvents.push_back(ETripEventStartUp);
        tracker.OnMapLoaded();
        log.iTimeSeconds = ClockNowSeconds(0);
        int32_t seen = 0;
        while (drive.Step(100)) {
            if (drive.FixCount() != seen) {
                seen = drive.FixCount();
                const TGpsFix& fix = drive.Tracker().Fix();
                TPositionSample sample = {};
                sample.iClock = TickCountMs();
                sample.iSeconds = ClockNowSeconds(0);
                sample.iValue = fix.iHdop;
                sample.iPosition = TPoint(NmeaToDegE5(fix.iLongitude), NmeaToDegE5(fix.iLatitude));
                // A road that climbs and falls, with a jump the short codes
                // cannot hold.
                sample.iAltitude = int16_t(40 + (seen % 60 < 30 ? seen % 60 : 60 - seen % 60) +
                                           (seen > 90 ? 70 : 0));
                const int32_t phase = seen % 47;
                if (phase == 20 || phase == 21) {
                    ++log.iGaps;  // a gap of two seconds: the next sample starts a record
                } else {
                    if (phase >= 30 && phase < 33) {
                        sample.iPosition = TPoint(-1, -1);  // the fix is lost for 3 s
                        sample.iAltitude = -1;
                        ++log.iNoPosition;
                    }
                    if (seen == 77) {
                        sample.iSeconds = 0;  // no good clock for this one
                        ++log.iNoClock;
                    }
                    drive.Tracker().AddPositionSample(sample);
                    if (sample.iSeconds != 0 && sample.iPosition.x != -1)
                        log.iWritten.push_back({sample.iPosition, sample.iAltitude, sample.iSeconds});
                }
                if (seen == 60) {
                    tracker.OnRoutePlanned();
                    log.iEvents.push_back(ETripEventRoutePlanned);
                }
                if (seen == 100) {
                    tracker.OnFixLost();
                    log.iEvents.push_back(ETripEventFixLost);
                    environment.iTripType = 3;
                    tracker.OnTripTypeChanged();
                }
            }
            tracker.RunL();
        }
        log.iFixes = seen;
        // The last samples are taken before the unit goes to standby.
        drive.Step(1000);
        tracker.RunL();
        tracker.OnSuspend();
        log.iEvents.push_back(ETripEventSuspend);
        tracker.StopLogging();
    }
    log.iBytes = Slurp(folder.Os("statdata/triplog-2014-01-02.dat"));
    ResetHostValues();
    CWallClock::ResetAll();
    platform::SetWallClock(nullptr);
    CFileExistsCache::Instance().Clear();
    return log;
}

const TDeviceKeyPair& DriveKeys() {
    static TDeviceKeyPair keys(1024);
    return keys;
}

TEST(TripLogs, MonacoDriveReadsBackExactly) {
    const TMonacoLog& written = MonacoLog(DriveKeys());
    ASSERT_GT(written.iFixes, 150);
    ASSERT_FALSE(written.iBytes.empty());
    const TLog log = ReadLog(written.iBytes, DriveKeys());
    EXPECT_FALSE(log.iDamaged);
    EXPECT_EQ(log.iWholeBytes, written.iBytes.size());
    // The key record first (a 1,024-bit key: exponent 0), then the codec
    // record and the trip type.
    ASSERT_GE(log.iRecords.size(), 5u);
    EXPECT_EQ(log.iRecords[0].iType, 9);
    EXPECT_EQ(log.iRecords[0].iLength, 128 + 13);
    EXPECT_EQ(log.iExponent, 0);
    EXPECT_EQ(log.iKeyId, written.iKeyId);
    const std::vector<uint8_t>& keyRecord = log.iRecords[0].iPayload;
    EXPECT_EQ(std::vector<uint8_t>(keyRecord.end() - 9, keyRecord.end()),
              (std::vector<uint8_t>{96, 25, 7, 4, 159, 163, 4, 5, 9}));
    EXPECT_EQ(log.iRecords[1].iType, 10);
    EXPECT_EQ(log.iRecords[1].iPayload, (std::vector<uint8_t>{1, 1, 9, 4, 10, 1, 7, 3}));
    EXPECT_EQ(log.iRecords[2].iType, 12);
    EXPECT_EQ(log.iRecords[2].iPayload, std::vector<uint8_t>{2});
    std::set<int32_t> types;
    std::vector<int32_t> events;
    std::vector<int32_t> tripTypes;
    for (const TRecord& r : log.iRecords) {
        types.insert(r.iType);
        if (r.iType == 6) {
            ASSERT_EQ(r.iLength, 5);
            EXPECT_GE(Le32(&r.iPayload[0]), uint32_t(K2Jan2014Noon));
            events.push_back(r.iPayload[4]);
        }
        if (r.iType == 7) {
            ASSERT_EQ(r.iLength, 8);
            EXPECT_EQ(Le32(&r.iPayload[0]), written.iTimeSeconds);
            EXPECT_EQ(Le32(&r.iPayload[4]), 4711u);  // the second line of Monaco.pna
        }
        if (r.iType == 12) tripTypes.push_back(r.iPayload[0]);
    }
    EXPECT_EQ(types, (std::set<int32_t>{6, 7, 9, 10, 11, 12}));
    EXPECT_EQ(events, written.iEvents);
    EXPECT_EQ(tripTypes, (std::vector<int32_t>{2, 3}));
    // Every sample with a clock and a position comes back exactly (the
    // recorder's step is 1), in order, with the clock of each keyframe.
    const std::vector<TPosition> read = PositionsOf(log, 11);
    ASSERT_EQ(read.size(), written.iWritten.size());
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].iLongitude, written.iWritten[i].iPosition.x);
        EXPECT_EQ(read[i].iLatitude, written.iWritten[i].iPosition.y);
        EXPECT_EQ(read[i].iAltitude, written.iWritten[i].iAltitude);
    }
    int32_t records = 0, withoutPosition = 0;
    for (const TRecord& r : log.iRecords) {
        if (r.iType != 11) continue;
        ++records;
        const auto it = std::find_if(written.iWritten.begin(), written.iWritten.end(), [&](const TTruth& t) {
            return t.iPosition.x == r.iSamples[0].iLongitude && t.iPosition.y == r.iSamples[0].iLatitude;
        });
        ASSERT_NE(it, written.iWritten.end());
        EXPECT_EQ(r.iSamples[0].iSeconds, it->iSeconds);
        for (const TPosition& p : r.iSamples) withoutPosition += !p.iHasPosition;
    }
    // The gaps, the clockless sample, the altitude jump and the events
    // each closed a record; the lost fixes are coded inside one.
    EXPECT_GT(records, written.iGaps / 2 + 2);
    EXPECT_GT(withoutPosition, 0);
}

TEST(TripLogs, ALogCutAnywhereReadsUpToTheCut) {
    const TMonacoLog& written = MonacoLog(DriveKeys());
    ASSERT_FALSE(written.iBytes.empty());
    const TLog whole = ReadLog(written.iBytes, DriveKeys());
    std::vector<size_t> ends;
    for (size_t at = 0, i = 0; i < whole.iRecords.size(); ++i) {
        at += 3 + size_t((whole.iRecords[i].iLength + 7) & ~7);
        ends.push_back(at);
    }
    for (size_t cut = 0; cut < written.iBytes.size(); ++cut) {
        const TLog part = ReadLog(written.iBytes.substr(0, cut), DriveKeys());
        const size_t expected = size_t(std::upper_bound(ends.begin(), ends.end(), cut) - ends.begin());
        ASSERT_EQ(part.iRecords.size(), expected) << "cut at " << cut;
        ASSERT_EQ(part.iDamaged, cut != 0 && (expected == 0 || ends[expected - 1] != cut)) << cut;
        if (expected) {
            ASSERT_EQ(part.iRecords.back().iPayload, whole.iRecords[expected - 1].iPayload) << cut;
        }
    }
    // The product's reader, holding the trip key, agrees record by record.
    CTripLogReader reader;
    reader.SetTripKey(whole.iTripKey);
    std::vector<int32_t> types;
    int32_t samples = 0;
    const int32_t result = reader.Read(reinterpret_cast<const uint8_t*>(written.iBytes.data()),
                                       int32_t(written.iBytes.size()), [&](const TTripLogRecord& aRecord) {
                                           types.push_back(aRecord.iType);
                                           for (int32_t i = 0; i < aRecord.iSampleCount; ++i)
                                               samples += aRecord.iSamples[i].iHasPosition;
                                       });
    EXPECT_EQ(result, CTripLogReader::KReadComplete);
    ASSERT_EQ(types.size(), whole.iRecords.size());
    for (size_t i = 0; i < types.size(); ++i) EXPECT_EQ(types[i], whole.iRecords[i].iType);
    EXPECT_EQ(samples, int32_t(PositionsOf(whole, 11).size()));
    const std::string cut = written.iBytes.substr(0, written.iBytes.size() - 5);
    EXPECT_EQ(reader.Read(reinterpret_cast<const uint8_t*>(cut.data()), int32_t(cut.size()), nullptr),
              CTripLogReader::KReadTruncated);
}

// ---- the codec

struct TCodecCase {
    const char* iName;
    std::vector<TPoint> iPoints;
    int32_t iRecords;   // position records written
    int32_t iBitsLast;  // bits of the last record's stream after its header (-1: not checked)
};

TEST(TripLogs, CodecRangesAndRecordBoundaries) {
    TTripWorld world(K2Jan2014Noon);
    TDeviceKeyPair keys(1024);
    ASSERT_TRUE(keys.WritePublicKey(world.DeviceKeyPath()));
    const TPoint a(742000, 4373000);
    const TCodecCase cases[] = {
        // 2 bits of the first flag, then 9 + 9 + (3 + 7) + 2 for the second
        // sample: the first differences 255 and 0 (the altitude 0 is short).
        {"a step of 255 is an escape", {a, a + TPoint(255, 0)}, 1, 2 + (4 + 9) + 4 + 3 + 2},
        {"a step of 256 starts a new record", {a, a + TPoint(256, 0)}, 2, -1},
        // Standing still: second differences 0 of 4, 4 and 3 bits and the flag.
        {"standing still", {a, a, a, a, a}, 1, 2 + (4 + 4 + 3 + 2) * 4},
        // 2 + 6 x 13 = 80 bits: no fill bits at the end.
        {"a stream that ends on a byte", {a, a, a, a, a, a, a}, 1, 2 + 13 * 6},
    };
    for (const TCodecCase& c : cases) {
        SCOPED_TRACE(c.iName);
        std::filesystem::remove_all(world.StatData());
        CFileExistsCache::Instance().Clear();
        TSampleTracker samples;
        TFileKeyService service(world.DeviceKeyPath());
        TTripEnvironment environment(&service);
        environment.iTracker = &samples.iTracker;
        {
            CLocationTracker tracker(&environment);
            tracker.StartLogging();
            for (const TPoint& p : c.iPoints) {
                samples.Add(p, 100);
                world.iClock->Advance(1000);
                tracker.RunL();
            }
            tracker.StopLogging();
        }
        const TLog log = ReadLog(Slurp(world.StatData() + "/triplog-2014-01-02.dat"), keys);
        EXPECT_FALSE(log.iDamaged);
        int32_t records = 0;
        const TRecord* last = nullptr;
        for (const TRecord& r : log.iRecords)
            if (r.iType == 11) ++records, last = &r;
        EXPECT_EQ(records, c.iRecords);
        ASSERT_TRUE(last);
        if (c.iBitsLast >= 0) EXPECT_EQ(last->iLength - 14, (c.iBitsLast + 7) / 8);
        std::vector<TPosition> read = PositionsOf(log, 11);
        ASSERT_EQ(read.size(), c.iPoints.size());
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].iLongitude, c.iPoints[i].x);
            EXPECT_EQ(read[i].iLatitude, c.iPoints[i].y);
        }
    }
}

TEST(TripLogs, RecorderClosesRecordsOnGapsClocksAndLostPositions) {
    TTripWorld world(K2Jan2014Noon);
    TDeviceKeyPair keys(1024);
    ASSERT_TRUE(keys.WritePublicKey(world.DeviceKeyPath()));
    TSampleTracker samples;
    TFileKeyService service(world.DeviceKeyPath());
    TTripEnvironment environment(&service);
    environment.iTracker = &samples.iTracker;
    const TPoint a(742000, 4373000);
    {
        CLocationTracker tracker(&environment);
        tracker.StartLogging();
        auto second = [&](TPoint aPoint, bool aClock = true) {
            samples.Add(aPoint, 10, aClock);
            world.iClock->Advance(1000);
            tracker.RunL();
        };
        for (int32_t i = 0; i < 3; ++i) second(a + TPoint(i, i));     // record 1
        world.iClock->Advance(1000);                                   // 2 s between samples
        for (int32_t i = 0; i < 3; ++i) second(a + TPoint(10 + i, 0)); // record 2
        second(a, false);                                              // no clock: closed, not written
        for (int32_t i = 0; i < 2; ++i) second(a + TPoint(20 + i, 0)); // record 3
        for (int32_t i = 0; i < 10; ++i) second(TPoint(-1, -1));       // the tenth closes it
        second(a + TPoint(30, 0));                                     // record 4
        tracker.StopLogging();
    }
    const TLog log = ReadLog(Slurp(world.StatData() + "/triplog-2014-01-02.dat"), keys);
    ASSERT_FALSE(log.iDamaged);
    std::vector<std::vector<int32_t>> records;  // longitudes (-1 without a position) per record
    for (const TRecord& r : log.iRecords) {
        if (r.iType != 11) continue;
        records.emplace_back();
        for (const TPosition& p : r.iSamples) records.back().push_back(p.iHasPosition ? p.iLongitude - a.x : -1);
    }
    EXPECT_EQ(records, (std::vector<std::vector<int32_t>>{
                           {0, 1, 2}, {10, 11, 12}, {20, 21, -1, -1, -1, -1, -1, -1, -1, -1, -1}, {30}}));
}

TEST(TripLogs, AfterSuspendTheSameKeyGoesOnAndANewTrackerStartsAfresh) {
    TTripWorld world(K2Jan2014Noon);
    TDeviceKeyPair keys(1024);
    ASSERT_TRUE(keys.WritePublicKey(world.DeviceKeyPath()));
    TSampleTracker samples;
    TFileKeyService service(world.DeviceKeyPath());
    TTripEnvironment environment(&service);
    environment.iTracker = &samples.iTracker;
    const std::string folder = world.StatData();
    const std::string today = folder + "/triplog-2014-01-02.dat";
    auto drive = [&](CLocationTracker& aTracker, int32_t aFrom, int32_t aCount) {
        for (int32_t i = 0; i < aCount; ++i) {
            TPositionSample sample = {};
            sample.iClock = TickCountMs();
            sample.iSeconds = ClockNowSeconds(0);
            sample.iPosition = TPoint(742000 + aFrom + i, 4373000);
            environment.iTracker->AddPositionSample(sample);
            world.iClock->Advance(1000);
            aTracker.RunL();
        }
    };
    {
        CLocationTracker tracker(&environment);
        tracker.StartLogging();
        drive(tracker, 0, 5);
        tracker.OnSuspend();  // event 0, the file closed, the key remembered
        world.iClock->Advance(60000);
        drive(tracker, 100, 5);
        tracker.StopLogging();
        tracker.StartLogging();  // started again in the same run: the same file goes on
        drive(tracker, 200, 5);
        tracker.StopLogging();
    }
    TLog log = ReadLog(Slurp(today), keys);
    EXPECT_FALSE(log.iDamaged);
    int32_t keyRecords = 0;
    for (const TRecord& r : log.iRecords) keyRecords += r.iType == 9;
    EXPECT_EQ(keyRecords, 1);
    EXPECT_EQ(PositionsOf(log, 11).size(), 15u);
    const std::string first = Slurp(today);
    {
        // A new tracker (a new run, with a history of its own) draws a new
        // key: today's file is kept aside and begun anew.
        TSampleTracker fresh;
        environment.iTracker = &fresh.iTracker;
        CLocationTracker tracker(&environment);
        tracker.StartLogging();
        drive(tracker, 300, 5);
        tracker.StopLogging();
    }
    EXPECT_EQ(Slurp(folder + "/triplog-2014-01-02.1.dat"), first);
    log = ReadLog(Slurp(today), keys);
    EXPECT_FALSE(log.iDamaged);
    ASSERT_EQ(PositionsOf(log, 11).size(), 5u);
    EXPECT_EQ(PositionsOf(log, 11).front().iLongitude, 742300);
}

// ---- encryption

TEST(TripLogs, KeyStrategies) {
    const uint8_t checkKey[8] = {0xFF, 0x01, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(TripKeyCheckByte(checkKey, 8), 0x01);
    const uint8_t exportKey[4] = {1, 2, 3, 4};
    CTripEncryptionBlowFish cipher(exportKey);
    EXPECT_TRUE(cipher.HasKey());
    uint8_t buffer[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_EQ(cipher.Encrypt(buffer, 8), 8);
    EXPECT_EQ(cipher.Encrypt(buffer + 8, 9 - 8), 8);
    // Nine bytes give 16 with the seven added bytes zero before encryption.
    uint8_t nine[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
    EXPECT_EQ(cipher.Encrypt(nine, 9), 16);
    NettleDecrypt(cipher.Key(), 8, nine, 16);
    EXPECT_EQ(std::vector<uint8_t>(nine, nine + 16),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(cipher.Decrypt(nine, 9), 0);
    // The exported block: the key under the export key, the check byte, a zero.
    uint8_t block[10];
    ASSERT_EQ(cipher.ExportKey(block, 10), 9);
    EXPECT_EQ(block[8], TripKeyCheckByte(cipher.Key(), 8));
    EXPECT_EQ(block[9], 0);
    NettleDecrypt(exportKey, 4, block, 8);
    EXPECT_EQ(0, std::memcmp(block, cipher.Key(), 8));
    // HasKey looks at bytes 0, 1 and 3 only.
    const uint8_t weak[8] = {0, 0, 7, 0, 7, 7, 7, 7};
    cipher.SetKey(weak);
    EXPECT_FALSE(cipher.HasKey());
    // Two strategies draw different keys.
    CTripEncryptionBlowFish other(exportKey);
    CTripEncryptionBlowFish third(exportKey);
    EXPECT_NE(0, std::memcmp(other.Key(), third.Key(), 8));
    // The RSA key of 2,048 bits gives 256 bytes.
    TTripWorld world(K2Jan2014Noon);
    TDeviceKeyPair big(2048);
    ASSERT_TRUE(big.WritePublicKey(world.DeviceKeyPath()));
    TFileKeyService service(world.DeviceKeyPath());
    CTripEncryptionBlowFishRSA rsa(exportKey, &service);
    TTripKeyBlob blob;
    ASSERT_EQ(rsa.WrapKey(blob), 256);
    EXPECT_EQ(big.Decrypt(blob.iBytes, 256), std::vector<uint8_t>(rsa.Key(), rsa.Key() + 8));
    TFileKeyService missing(world.DeviceKeyPath() + ".none");
    CTripEncryptionBlowFishRSA none(exportKey, &missing);
    EXPECT_EQ(none.WrapKey(blob), 0);
}

// ---- reporting

TEST(TripLogs, ReportsRepeatUntilAcknowledged) {
    TTripWorld world(K2Jan2014Noon);
    TSampleTracker samples;
    TTripEnvironment environment(nullptr);
    environment.iTracker = &samples.iTracker;
    environment.iReporting = 1;
    CLocationTracker tracker(&environment);
    tracker.StartReporting();
    ASSERT_TRUE(tracker.IsReporting());
    const TPoint a(742003, 4373001);
    std::vector<TPoint> driven;
    auto drive = [&](int32_t aSeconds) {
        for (int32_t i = 0; i < aSeconds; ++i) {
            const TPoint p = a + TPoint(int32_t(driven.size()) * 7, int32_t(driven.size()) * 3);
            driven.push_back(p);
            samples.Add(p, 0);
            world.iClock->Advance(1000);
            tracker.RunL();
        }
    };
    drive(60);
    uint8_t report[2048];
    const int32_t first = tracker.TakeReport(report, int32_t(sizeof report), 0);
    ASSERT_GT(first, 19);
    // The header: type 14, L 16, 5, the exported key, the six fixed bytes.
    EXPECT_EQ(report[0], 14);
    EXPECT_EQ(report[1] | report[2] << 8, 16);
    EXPECT_EQ(report[3], 5);
    EXPECT_EQ(std::vector<uint8_t>(report + 13, report + 19), (std::vector<uint8_t>{91, 42, 28, 139, 71, 7}));
    uint8_t key[8];
    std::memcpy(key, report + 4, 8);
    NettleDecrypt(environment.iExportKey, 4, key, 8);
    EXPECT_EQ(report[12], TripKeyCheckByte(key, 8));
    // The records behind it: every fifth sample, in steps of 5.
    auto read = [&](const uint8_t* aReport, int32_t aLength) {
        TLog log;
        log.iHasKey = true;
        std::memcpy(log.iTripKey, key, 8);
        std::vector<TPosition> out;
        const std::string bytes(reinterpret_cast<const char*>(aReport) + 19, size_t(aLength - 19));
        const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
        for (size_t at = 0; at < bytes.size();) {
            const int32_t length = data[at + 1] | data[at + 2] << 8;
            const size_t padded = size_t((length + 7) & ~7);
            EXPECT_EQ(data[at], 5);
            std::vector<uint8_t> body(data + at + 3, data + at + 3 + padded);
            NettleDecrypt(key, 8, body.data(), padded);
            body.resize(size_t(length));
            EXPECT_TRUE(DecodePositions(body, false, 5, 8, 5, out));
            at += 3 + padded;
        }
        return out;
    };
    const std::vector<TPosition> firstRead = read(report, first);
    ASSERT_GE(firstRead.size(), 10u);
    for (size_t i = 0; i < firstRead.size(); ++i) {
        // Which sample: the reporter takes every fifth.
        const auto nearest = std::min_element(driven.begin(), driven.end(), [&](const TPoint& x, const TPoint& y) {
            return std::abs(x.x - firstRead[i].iLongitude) + std::abs(x.y - firstRead[i].iLatitude) <
                   std::abs(y.x - firstRead[i].iLongitude) + std::abs(y.y - firstRead[i].iLatitude);
        });
        EXPECT_LE(std::abs(nearest->x - firstRead[i].iLongitude), 2) << i;
        EXPECT_LE(std::abs(nearest->y - firstRead[i].iLatitude), 2) << i;
        if (i > 0) EXPECT_NEAR(firstRead[i].iLongitude - firstRead[i - 1].iLongitude, 35, 3) << i;
    }
    // Not acknowledged: the same records again, with the newer ones behind.
    drive(30);
    const int32_t second = tracker.TakeReport(report, int32_t(sizeof report), 0);
    const std::vector<TPosition> secondRead = read(report, second);
    ASSERT_GT(secondRead.size(), firstRead.size());
    for (size_t i = 0; i < firstRead.size(); ++i) EXPECT_EQ(secondRead[i].iLongitude, firstRead[i].iLongitude);
    // Acknowledged: only what came after.
    drive(30);
    const int32_t third = tracker.TakeReport(report, int32_t(sizeof report), 1);
    const std::vector<TPosition> thirdRead = read(report, third);
    ASSERT_FALSE(thirdRead.empty());
    EXPECT_GT(thirdRead.front().iLongitude, secondRead.back().iLongitude);
    // A buffer too small drops the report and what was collected.
    drive(30);
    EXPECT_EQ(tracker.TakeReport(report, 40, 1), 0);
    EXPECT_EQ(tracker.TakeReport(report, int32_t(sizeof report), 0), 0);
    // No export key provisioned: no report a receiver could read.
    TTripEnvironment unprovisioned(nullptr);
    unprovisioned.iTracker = &samples.iTracker;
    unprovisioned.iReporting = 1;
    unprovisioned.iHasExportKey = 0;
    CLocationTracker plain(&unprovisioned);
    plain.StartReporting();
    for (int32_t i = 0; i < 30; ++i) {
        samples.Add(a + TPoint(i * 9, 0), 0);
        world.iClock->Advance(1000);
        plain.RunL();
    }
    EXPECT_EQ(plain.TakeReport(report, int32_t(sizeof report), 0), 0);
}

// ---- markers and housekeeping

TEST(TripLogs, PermissionMarkers) {
    TTripWorld world(K2Jan2014Noon);
    const std::string allow = world.StatData() + "/allowtrip.dat";
    const std::string refuse = world.StatData() + "/disallowtrip.dat";
    CLocationTracker::NormaliseMarkers();  // neither: allowed, written with "1"
    EXPECT_EQ(test::ReadBytes(allow), "1");
    EXPECT_TRUE(CLocationTracker::IsRecordingAllowed());
    CLocationTracker::DisallowRecording();
    EXPECT_FALSE(test::Exists(allow));
    EXPECT_EQ(test::ReadBytes(refuse), "1");
    CLocationTracker::NormaliseMarkers();  // only the refusal: it stays
    EXPECT_FALSE(CLocationTracker::IsRecordingAllowed());
    test::WriteBytes(allow, "1");
    CFileExistsCache::Instance().Clear();
    CLocationTracker::NormaliseMarkers();  // both: the refusal goes
    EXPECT_FALSE(test::Exists(refuse));
    TTripEnvironment environment(nullptr);
    CLocationTracker::DisallowRecording();
    CLocationTracker::AllowRecording(&environment, 1);
    EXPECT_TRUE(CLocationTracker::IsRecordingAllowed());
    EXPECT_FALSE(test::Exists(refuse));
    EXPECT_EQ(environment.iReevaluations, 1);
}

TEST(TripLogs, HousekeepingDeletesTheOldestLogsPastTheLimit) {
    TTripWorld world(K2Jan2014Noon - 3600);  // 11:00, the day of the drive
    TDeviceKeyPair keys(1024);
    ASSERT_TRUE(keys.WritePublicKey(world.DeviceKeyPath()));
    // Three older days, 1,535 KB in all: just under the limit.
    const std::string folder = world.StatData();
    std::filesystem::create_directories(folder);
    test::WriteBytes(folder + "/triplog-2013-12-30.dat", std::string(510 * 1024, 'a'));
    test::WriteBytes(folder + "/triplog-2013-12-31.dat", std::string(510 * 1024, 'b'));
    test::WriteBytes(folder + "/triplog-2014-01-01.dat", std::string(515 * 1024, 'c'));
    CFileExistsCache::Instance().Clear();
    TSampleTracker samples;
    TFileKeyService service(world.DeviceKeyPath());
    TTripEnvironment environment(&service);
    environment.iTracker = &samples.iTracker;
    CLocationTracker tracker(&environment);
    tracker.StartLogging();
    tracker.OnStartUp();  // the day's file begins with the event
    const TPoint a(742000, 4373000);
    int32_t step = 0;
    auto drive = [&](int32_t aSeconds) {
        for (int32_t i = 0; i < aSeconds; ++i, ++step) {
            samples.Add(a + TPoint(step % 200, 0), 0);
            world.iClock->Advance(1000);
            tracker.RunL();
        }
    };
    drive(30);  // the scan ran, one entry a pass
    EXPECT_EQ(tracker.FolderTotal(), 1535);
    EXPECT_TRUE(tracker.IsRecording());
    // Past midnight today's file closes and the next one opens: the closed
    // kilobytes take the folder past 1,536 KB.
    world.iClock->Advance(13 * 3600 * 1000LL);
    drive(20);
    ASSERT_TRUE(test::Exists(folder + "/triplog-2014-01-03.dat"));
    EXPECT_GE(tracker.FolderTotal(), 1536);
    EXPECT_TRUE(test::Exists(folder + "/triplog-2013-12-30.dat"));  // not before the 20 minutes
    drive(20 * 60);
    EXPECT_FALSE(test::Exists(folder + "/triplog-2013-12-30.dat"));
    EXPECT_TRUE(test::Exists(folder + "/triplog-2013-12-31.dat"));
    EXPECT_LT(tracker.FolderTotal(), 1536);
    EXPECT_TRUE(tracker.IsRecording());
    EXPECT_TRUE(test::Exists(folder + "/triplog-2014-01-03.dat"));
}

TEST(TripLogs, TodaysLogAloneOverTheLimitStopsRecording) {
    TTripWorld world(K2Jan2014Noon);
    const std::string folder = world.StatData();
    std::filesystem::create_directories(folder);
    // Exactly 1,536 KB counts as too much.
    test::WriteBytes(folder + "/triplog-2014-01-02.dat", std::string(1536 * 1024, 'x'));
    CFileExistsCache::Instance().Clear();
    TSampleTracker samples;
    TTripEnvironment environment(nullptr);
    environment.iTracker = &samples.iTracker;
    CLocationTracker tracker(&environment);
    EXPECT_EQ(tracker.FileStrategy()->SizeAtCreation(), 1536 * 1024);
    tracker.StartLogging();
    for (int32_t i = 0; i < 10 && tracker.IsRecording(); ++i) {
        samples.Add(TPoint(742000 + i, 4373000), 0);
        world.iClock->Advance(1000);
        tracker.RunL();
    }
    EXPECT_FALSE(tracker.IsRecording());
}

// The data volume with 3,072 KB free is too full to record on; one KB more
// is enough. While recording, the volume filling to the boundary ends the
// recording at the next housekeeping and takes today's log with it.
TEST(TripLogs, FreeSpaceOfTheDataVolumeAtTheBoundary) {
    TTripWorld world(K2Jan2014Noon);
    Tbuf<512> volume;
    CFileManager::GetDirectoryPath(36, &volume);
    const std::string folder = TOsPath(volume).Get();
    struct TReported {
        explicit TReported(const std::string& aFolder) : iFolder(aFolder) {}
        ~TReported() { platform::SetReportedFreeSpace(nullptr, 0); }
        void Set(int64_t aKb) { platform::SetReportedFreeSpace(iFolder.c_str(), aKb * 1024); }
        std::string iFolder;
    } reported(folder);
    struct TCase {
        int64_t iFreeKb;
        bool iRecords;
    };
    for (const TCase& c : {TCase{3072, false}, TCase{3073, true}, TCase{0, false}, TCase{1 << 20, true}}) {
        reported.Set(c.iFreeKb);
        TSampleTracker samples;
        TTripEnvironment environment(nullptr);
        environment.iTracker = &samples.iTracker;
        CLocationTracker tracker(&environment);
        tracker.StartLogging();
        for (int32_t i = 0; i < 5; ++i) {
            samples.Add(TPoint(742000 + i * 10, 4373000), 0);
            world.iClock->Advance(1000);
            tracker.RunL();
        }
        EXPECT_EQ(tracker.IsRecording() != 0, c.iRecords) << c.iFreeKb << " KB free";
        tracker.StopLogging();
    }
    // Recording with room, then the volume fills: the 20-minute housekeeping
    // stops the recording and deletes today's log.
    reported.Set(8192);
    TSampleTracker samples;
    TTripEnvironment environment(nullptr);
    environment.iTracker = &samples.iTracker;
    CLocationTracker tracker(&environment);
    tracker.StartLogging();
    tracker.OnStartUp();
    for (int32_t i = 0; i < 30; ++i) {
        samples.Add(TPoint(742000 + i * 10, 4373000), 0);
        world.iClock->Advance(1000);
        tracker.RunL();
    }
    ASSERT_TRUE(tracker.IsRecording());
    ASSERT_TRUE(test::Exists(world.StatData() + "/triplog-2014-01-02.dat"));
    reported.Set(3072);
    for (int32_t i = 0; i < 21 * 60 && tracker.IsRecording(); ++i) {
        samples.Add(TPoint(742000 + (i % 100) * 10, 4373000), 0);
        world.iClock->Advance(1000);
        tracker.RunL();
    }
    EXPECT_FALSE(tracker.IsRecording());
    EXPECT_FALSE(test::Exists(world.StatData() + "/triplog-2014-01-02.dat"));
}

// ---- bad input

TEST(TripLogs, ForeignLogsFoundAtStartAreKeptAside) {
    TTripWorld world(K2Jan2014Noon);
    TDeviceKeyPair keys(1024);
    ASSERT_TRUE(keys.WritePublicKey(world.DeviceKeyPath()));
    const std::string folder = world.StatData();
    std::filesystem::create_directories(folder);
    std::string random(4000, '\0');
    uint32_t seed = 12345;
    for (char& c : random) c = char((seed = seed * 1103515245u + 12345u) >> 24);
    // A later format: a codec record this writer does not know.
    std::string future = std::string("\x0A\x08\x00", 3) + std::string("\x02\x01\x09\x04\x0A\x01\x07\x03", 8) +
                         std::string("\x0F\x04\x00", 3) + std::string(8, '\x11');
    for (const std::string& content : {random, future}) {
        test::WriteBytes(folder + "/triplog-2014-01-02.dat", content);
        CFileExistsCache::Instance().Clear();
        TSampleTracker samples;
        TFileKeyService service(world.DeviceKeyPath());
        TTripEnvironment environment(&service);
        environment.iTracker = &samples.iTracker;
        {
            CLocationTracker tracker(&environment);
            tracker.StartLogging();
            for (int32_t i = 0; i < 5; ++i) {
                samples.Add(TPoint(742000 + i, 4373000), 0);
                world.iClock->Advance(1000);
                tracker.RunL();
            }
            tracker.StopLogging();
        }
        // The old bytes are kept under a name of their own; today's log is new.
        bool kept = false;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name != "triplog-2014-01-02.dat" && name.rfind("triplog-2014-01-02", 0) == 0 &&
                test::ReadBytes(entry.path().string()) == content) {
                kept = true;
                std::filesystem::remove(entry.path());
            }
        }
        EXPECT_TRUE(kept);
        const TLog log = ReadLog(Slurp(folder + "/triplog-2014-01-02.dat"), keys);
        EXPECT_FALSE(log.iDamaged);
        EXPECT_EQ(PositionsOf(log, 11).size(), 5u);
        // The product's reader refuses the foreign bytes with a clear answer.
        CTripLogReader reader;
        reader.SetTripKey(log.iTripKey);
        const int32_t result =
            reader.Read(reinterpret_cast<const uint8_t*>(content.data()), int32_t(content.size()), nullptr);
        EXPECT_TRUE(result == CTripLogReader::KReadCorrupt || result == CTripLogReader::KReadUnknownFormat ||
                    result == CTripLogReader::KReadTruncated)
            << result;
        if (&content == &future) EXPECT_EQ(result, CTripLogReader::KReadUnknownFormat);
    }
}

TEST(TripLogs, AFullDiskLosesOnlyTheRecordsItRefused) {
    TTripWorld world(K2Jan2014Noon);
    TDeviceKeyPair keys(1024);
    ASSERT_TRUE(keys.WritePublicKey(world.DeviceKeyPath()));
    TSampleTracker samples;
    TFileKeyService service(world.DeviceKeyPath());
    TTripEnvironment environment(&service);
    environment.iTracker = &samples.iTracker;
    const std::string path = world.StatData() + "/triplog-2014-01-02.dat";
    CLocationTracker tracker(&environment);
    tracker.StartLogging();
    int32_t step = 0;
    auto drive = [&](int32_t aSeconds, int32_t aJump) {
        for (int32_t i = 0; i < aSeconds; ++i, ++step) {
            // A jump of 300 every aJump seconds closes a record.
            samples.Add(TPoint(742000 + step + (aJump && step % aJump == 0 ? 300 * step : 0), 4373000), 0);
            world.iClock->Advance(1000);
            tracker.RunL();
        }
    };
    drive(20, 5);
    const std::string before = Slurp(path);
    ASSERT_GT(before.size(), 150u);
    // The disk fills: the file may grow by 20 bytes only (a torn record).
    struct sigaction ignore = {}, old = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    rlimit limit = {}, saved = {};
    getrlimit(RLIMIT_FSIZE, &saved);
    limit.rlim_cur = rlim_t(before.size() + 20);
    limit.rlim_max = saved.rlim_max;
    setrlimit(RLIMIT_FSIZE, &limit);
    drive(20, 5);
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old, nullptr);
    const std::string during = Slurp(path);
    EXPECT_EQ(during.substr(0, before.size()), before);  // nothing written before is lost
    EXPECT_LE(during.size(), before.size() + 20);
    // Space again: the records go on behind the whole ones.
    drive(20, 5);
    tracker.StopLogging();
    const std::string after = Slurp(path);
    const TLog log = ReadLog(after, keys);
    EXPECT_FALSE(log.iDamaged);
    EXPECT_EQ(log.iWholeBytes, after.size());
    EXPECT_EQ(after.substr(0, before.size()), before);
    const std::vector<TPosition> read = PositionsOf(log, 11);
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(read.back().iLongitude, 742000 + 59);
}

} // namespace
