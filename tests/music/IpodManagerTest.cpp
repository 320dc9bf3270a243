// The accessory link's manager: the bytes it writes, how it answers the
// player's replies, its retries and time-outs, the frame reader, the name
// search and the image upload; over a byte buffer on the virtual clock and
// over a pseudo-terminal against the stand-in player.
#include <algorithm>

#include "foundation/active/Errors.h"
#include "music/ipod/WindowsIPODManager.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/music/IpodTestSupport.h"
#include "tests/support/Harness.h"

namespace {

using test::Ack;
using test::Be32;
using test::CBufferIPODManager;
using test::CEventLog;
using test::Extended;
using test::Frame;
using test::Hex;
using test::Record;

struct TBufferFixture {
    test::ScopedVirtualClock iClock{100000};
    CBufferIPODManager iManager;
    CEventLog iLog;
    TBufferFixture() { iManager.SetObserver(&iLog); }
    void Step(int32_t aTimes = 1) {
        for (int32_t i = 0; i < aTimes; ++i) iManager.RunStep();
    }
    // Answers the request in flight as a player with aCount records of
    // every category would (records named by aName), then runs a step.
    // The probe of a record request is returned, -1 for other requests.
    int32_t AnswerHead(int32_t aCount, const std::vector<std::string>& aNames = {}) {
        const IpodRequest* head = iManager.Head();
        if (!head) return -1;
        const uint8_t command = head->iBytes[5];
        int32_t probe = -1;
        if (command == 0x18) {
            iManager.Put(Extended(0x19, Be32(head->iKind == 38 ? 1 : uint32_t(aCount))));
        } else if (command == 0x1A) {
            probe = int32_t(head->iBytes[7]) << 24 | int32_t(head->iBytes[8]) << 16 | int32_t(head->iBytes[9]) << 8 |
                    head->iBytes[10];
            iManager.Put(Record(uint32_t(probe), probe < int32_t(aNames.size()) ? aNames[size_t(probe)] : "x"));
        } else {
            iManager.Put(Ack(command));
        }
        Step();
        return probe;
    }
};

TEST(IpodManager, PacketsAreBuiltWithTheirLengthAndChecksum) {
    struct TCase {
        const char* iName;
        int32_t (*iCall)(CIPODManager&);
        const char* iHex;
    } cases[] = {
        {"play/pause", [](CIPODManager& m) { return m.PlayPause(); }, "ff 55 04 04 00 29 01 ce"},
        {"display limits", [](CIPODManager& m) { return m.RequestDisplayLimits(); }, "ff 55 03 04 00 33 c6"},
        {"count of albums", [](CIPODManager& m) { return m.RequestCount(3); }, "ff 55 04 04 00 18 03 dd"},
        {"records", [](CIPODManager& m) { return m.RequestRecords(2, 16, 14); },
         "ff 55 0c 04 00 1a 02 00 00 00 10 00 00 00 0e b6"},
        {"play track 300", [](CIPODManager& m) { return m.PlayTrack(300); }, "ff 55 07 04 00 28 00 00 01 2c a0"},
        {"sorted select", [](CIPODManager& m) { return m.SelectSortRecord(1, 0, 4); },
         "ff 55 09 04 00 38 01 00 00 00 00 04 b6"},
    };
    for (const TCase& c : cases) {
        TBufferFixture f;
        ASSERT_EQ(c.iCall(f.iManager), KErrNone) << c.iName;
        f.Step();
        ASSERT_FALSE(f.iManager.iWritten.empty()) << c.iName;
        // A sync goes first when nothing was written for a minute.
        EXPECT_EQ(f.iManager.WrittenHex().back(), c.iHex) << c.iName;
        const auto& bytes = f.iManager.iWritten.back();
        uint32_t sum = 0;
        for (size_t i = 2; i < bytes.size(); ++i) sum += bytes[i];
        EXPECT_EQ(sum & 0xFF, 0u) << c.iName;
    }
}

TEST(IpodManager, WrittenAtOnceTheStartTheSkipButtonsAndTheExit) {
    TBufferFixture f;
    f.iManager.Start();
    EXPECT_EQ(f.iManager.WrittenHex(), (std::vector<std::string>{"ff", "ff 55 03 00 01 04 f8"}));
    EXPECT_EQ(f.iManager.QueueCount(), 1);  // the display limits wait for the next step
    f.iManager.iWritten.clear();
    f.iManager.PressSkipButton(1);
    f.iManager.PressSkipButton(0);
    EXPECT_EQ(f.iManager.WrittenHex(), (std::vector<std::string>{"ff 55 03 02 00 08 f3", "ff 55 03 02 00 00 fb",
                                                                 "ff 55 03 02 00 10 eb", "ff 55 03 02 00 00 fb"}));
    f.iManager.iWritten.clear();
    f.iManager.Stop();
    EXPECT_EQ(f.iManager.WrittenHex(), (std::vector<std::string>{"ff 55 02 00 06 f8"}));
    EXPECT_EQ(f.iManager.QueueCount(), 0);
    EXPECT_EQ(f.iManager.IsLinkUp(), 0);
}

TEST(IpodManager, AcknowledgementsRetriesAndTimeOuts) {
    {   // Status 1: the head goes out three times in all, then it is dropped.
        TBufferFixture f;
        f.iManager.ResetSelection();
        for (int i = 0; i < 3; ++i) {
            f.Step();
            f.iManager.Put(Ack(0x16, 1));
        }
        f.Step();
        EXPECT_EQ(f.iManager.CountWritten("ff 55 03 04 00 16 e3"), 3);
        EXPECT_EQ(f.iManager.QueueCount(), 0);
        EXPECT_EQ(f.iLog.Count(30), 3);
        EXPECT_EQ(f.iLog.Last(30)->iValue, 1);
    }
    {   // Status 2 completes the head without an event; status 0 reports its kind.
        TBufferFixture f;
        f.iManager.ResetSelection();
        f.iManager.SetShuffle(1, 0);
        f.Step();
        f.iManager.Put(Ack(0x16, 2));
        f.Step();
        EXPECT_EQ(f.iManager.QueueCount(), 1);
        EXPECT_EQ(f.iLog.iEvents.back().iKind, 255);
        f.iManager.Put(Ack(0x2E, 0));
        f.Step();
        EXPECT_EQ(f.iManager.QueueCount(), 0);
        EXPECT_EQ(f.iLog.iEvents.back().iKind, 52);
    }
    {   // No answer: a sync and the head again, twice, then event 30 value 2.
        TBufferFixture f;
        f.iManager.RequestCount(2);
        f.Step();
        for (int i = 0; i < 3; ++i) {
            f.iClock->Advance(3001);
            f.Step();
        }
        EXPECT_EQ(f.iManager.CountWritten("ff 55 04 04 00 18 02 de"), 3);
        EXPECT_EQ(f.iManager.CountWritten("ff"), 3);  // the first send after a minute of silence, and two retries
        ASSERT_EQ(f.iLog.Count(30), 1);
        EXPECT_EQ(f.iLog.Last(30)->iValue, 2);
        EXPECT_EQ(f.iLog.Last(30)->iNumber, 4);  // the count of artists did not come
        EXPECT_EQ(f.iManager.QueueCount(), 0);
    }
    {   // A reply of another kind than the head's is ignored.
        TBufferFixture f;
        f.iManager.RequestTrackIndex();
        f.Step();
        f.iManager.Put(Ack(0x16, 0));
        f.Step();
        EXPECT_EQ(f.iManager.QueueCount(), 1);
        EXPECT_EQ(f.iLog.Count(42), 0);
    }
}

TEST(IpodManager, TheQueueHoldsThirtyTwoAndSettersSendOnlyChanges) {
    TBufferFixture f;
    for (int i = 0; i < 32; ++i) ASSERT_EQ(f.iManager.RequestTrackTitle(i), KErrNone);
    EXPECT_EQ(f.iManager.RequestTrackTitle(32), KErrNoMemory);
    EXPECT_EQ(f.iManager.RequestRecords(5, 0, 10), KErrNoMemory);
    EXPECT_EQ(f.iManager.QueueCount(), 32);

    TBufferFixture g;
    EXPECT_EQ(g.iManager.SetRepeat(1, 1), KErrNone);
    EXPECT_EQ(g.iManager.SetRepeat(1, 1), KErrNone);
    EXPECT_EQ(g.iManager.CountWritten("ff 55 04 04 00 31 01 c6"), 1);
    g.iManager.SetNotifications(1);
    g.iManager.SetNotifications(1);
    EXPECT_EQ(g.iManager.QueueCount(), 1);
    g.iManager.SetRepeat(2, 1);
    EXPECT_EQ(g.iManager.CountWritten("ff 55 04 04 00 31 02 c5"), 1);
}

TEST(IpodManager, TheFrameReaderTakesWholeFramesOnly) {
    auto length = [](const std::vector<uint8_t>& aBytes) {
        TIPODReceiveBuffer buffer;
        for (size_t i = 0; i < aBytes.size(); ++i)
            if (buffer.AddByte(aBytes[i])) return int32_t(i + 1);
        return -1;
    };
    // A length byte of 3: complete after 7 bytes.
    EXPECT_EQ(length({0xFF, 0x55, 0x03, 0x04, 0x00, 0x16, 0xE3, 0x00}), 7);
    // A repeated sync is taken; stray bytes before it are skipped.
    EXPECT_EQ(length({0xFF, 0xFF, 0x55, 0x03, 0x04, 0x00, 0x16, 0xE3}), 8);
    EXPECT_EQ(length({0x12, 0x55, 0xAB, 0xFF, 0x00, 0xFF, 0x55, 0x03, 0x04, 0x00, 0x16, 0xE3}), 12);
    // The long form ends after its own framing, not at the length field alone.
    std::vector<uint8_t> body = {0x04, 0x00, 0x1B};
    body.resize(300, 'A');
    const std::vector<uint8_t> longFrame = Frame(body);
    EXPECT_EQ(length(longFrame), int32_t(longFrame.size()));
    EXPECT_EQ(longFrame.size(), 306u);
}

TEST(IpodManager, DamagedAndHostileFramesLeaveTheLinkWorking) {
    TBufferFixture f;
    f.iManager.RequestTrackIndex();
    f.Step();
    // A wrong checksum: not acted on.
    std::vector<uint8_t> bad = Extended(0x1F, Be32(7));
    bad.back() ^= 0x5A;
    f.iManager.Put(bad);
    f.Step();
    EXPECT_EQ(f.iLog.Count(61), 0);
    EXPECT_EQ(f.iManager.QueueCount(), 1);
    // A length byte beyond the data: the good frame behind it is found once
    // the bogus one has been given its bytes.
    f.iManager.Put({0xFF, 0x55, 200, 0x04, 0x00, 0x27, 0x01, 0, 0, 0, 0});
    std::vector<uint8_t> good = Extended(0x1F, Be32(7));
    for (int i = 0; i < 200; ++i) f.iManager.Put({0x00});
    f.iManager.Put(good);
    f.Step(3);
    ASSERT_EQ(f.iLog.Count(61), 1);
    EXPECT_EQ(f.iLog.Last(61)->iValue, 7);
    // A 64 KB name in the long form: cut, nothing written beyond the buffer,
    // and the frame after it still read.
    f.iManager.RequestTrackTitle(0);
    f.Step();
    std::vector<uint8_t> body = {0x04, 0x00, 0x21};
    body.insert(body.end(), 65000, 'N');
    body.push_back(0);
    f.iManager.Put(Frame(body));
    f.Step(70);
    ASSERT_EQ(f.iLog.Count(11), 1);
    EXPECT_GT(f.iLog.Last(11)->iText.size(), 900u);
    EXPECT_LT(f.iLog.Last(11)->iText.size(), 1024u);
    // A flood of track changes: each is one event, and the queue stays bounded.
    for (int i = 0; i < 2000; ++i) f.iManager.Put(Extended(0x27, {0x01, 0, 0, 0, uint8_t(i)}));
    f.Step(200);
    EXPECT_EQ(f.iLog.Count(21), 2000);
    EXPECT_LE(f.iManager.QueueCount(), CIPODManager::KMaxQueued);
    // A record nobody asked for silences the queue and reports 31.
    f.iManager.Put(Record(3, "Stray"));
    f.Step();
    EXPECT_EQ(f.iLog.Count(31), 1);
}

TEST(IpodManager, StartUpRepliesLeadToTheNameAndTheFamily) {
    TBufferFixture f;
    f.iManager.Start();
    f.Step();
    f.iManager.iWritten.clear();
    f.iManager.Put(Extended(0x34, {0x01, 0x2C, 0x00, 0x40, 0x01}));  // 300 x 64
    f.Step();
    EXPECT_EQ(f.iManager.ImageWidth(), 150);
    EXPECT_EQ(f.iManager.ImageHeight(), 55);
    ASSERT_GE(f.iManager.iWritten.size(), 4u);
    EXPECT_EQ(f.iManager.WrittenHex()[0], "ff 55 02 00 09 f5");
    EXPECT_EQ(f.iManager.WrittenHex()[1], "ff 55 03 00 0f 04 ea");
    EXPECT_EQ(f.iManager.WrittenHex()[2], "ff 55 02 00 0d f1");
    EXPECT_EQ(f.iManager.WrittenHex()[3], "ff 55 04 04 00 18 01 df");  // count of playlists
    f.iManager.Put(Frame({0x00, 0x10, 0x04, 0x01, 0x0C}));
    f.iManager.Put(Frame({0x00, 0x0E, 0x00, 0x0B, 0x00, 0x00}));
    f.iManager.Put(Extended(0x19, Be32(5)));
    f.Step(2);
    EXPECT_EQ(f.iManager.ProtocolMinor(), 12);
    EXPECT_EQ(f.iManager.SupportsFeature(1), 1);
    EXPECT_EQ(f.iLog.Last(59)->iNumber, 6);
    f.iManager.Put(Record(0, "Car Player"));
    f.Step(2);
    ASSERT_NE(f.iLog.Last(1), nullptr);
    EXPECT_EQ(f.iLog.Last(1)->iText, "Car Player");
    // Playlist names: stored, sorted, then reported from the table.
    ASSERT_EQ(f.iManager.LoadPlaylistNames(), KErrNone);
    f.Step();
    const char* names[] = {"Zebra", "alpha", "Mid", "beta", "Road"};
    for (uint32_t i = 0; i < 5; ++i) f.iManager.Put(Record(i, names[i]));
    f.Step(2);
    EXPECT_EQ(f.iLog.Count(32), 5);
    EXPECT_EQ(f.iLog.Last(32)->iValue, 0);
    ASSERT_EQ(f.iManager.RequestRecords(1, 0, 5), KErrNone);
    f.Step();
    std::vector<std::string> order;
    for (const auto& e : f.iLog.iEvents)
        if (e.iKind == 15) order.push_back(e.iText);
    EXPECT_EQ(order, (std::vector<std::string>{"alpha", "beta", "Mid", "Road", "Zebra"}));
    // Playlist position 1 ("beta") is the iPod's record 3.
    f.iManager.iWritten.clear();
    f.iManager.SelectRecord(1, 1);
    f.Step();
    EXPECT_EQ(f.iManager.WrittenHex().back(), "ff 55 08 04 00 17 01 00 00 00 03 d9");
}

TEST(IpodManager, TheNameSearchProbesBisectsThenSteps) {
    // 21 sorted names; the searched one is at 3.
    std::vector<std::string> names;
    for (int i = 0; i < 21; ++i) names.push_back(std::string(1, char('A' + i)) + "name");
    TBufferFixture f;
    f.iManager.FindByName("D", 3, -1, -1, -1, -1, -1);
    f.Step();
    std::vector<int32_t> probes;
    for (int step = 0; step < 40 && !f.iLog.Last(36) && f.iManager.Head(); ++step) {
        const int32_t probe = f.AnswerHead(21, names);
        if (probe >= 0) probes.push_back(probe);
    }
    EXPECT_EQ(probes, (std::vector<int32_t>{10, 4, 3}));
    ASSERT_NE(f.iLog.Last(36), nullptr);
    EXPECT_EQ(f.iLog.Last(36)->iValue, 1);
    EXPECT_EQ(f.iLog.Last(36)->iNumber, 3);

    // A name past every probe: bisects, then steps by one once the range is small.
    TBufferFixture g;
    g.iManager.FindByName("Tz", 3, -1, -1, -1, -1, -1);
    g.Step();
    probes.clear();
    for (int step = 0; step < 60 && !g.iLog.Last(36) && g.iManager.Head(); ++step) {
        const int32_t probe = g.AnswerHead(21, names);
        if (probe >= 0) probes.push_back(probe);
    }
    EXPECT_EQ(probes, (std::vector<int32_t>{10, 15, 16, 17, 18, 19, 20}));
    ASSERT_NE(g.iLog.Last(36), nullptr);
    EXPECT_EQ(g.iLog.Last(36)->iValue, 0);
    EXPECT_EQ(g.iLog.Last(36)->iNumber, 20);
}

TEST(IpodManager, TheImageUploadFitsTheDisplayInRowsOfFourGreys) {
    TBufferFixture f;
    f.iManager.Put(Extended(0x34, {0x01, 0x2C, 0x00, 0x40, 0x01}));  // 300 x 64
    f.Step();
    for (int i = 0; i < 10 && f.iManager.QueueCount(); ++i) f.AnswerHead(0);  // the start-up requests
    ASSERT_EQ(f.iManager.QueueCount(), 0);
    // 4 x 2 source pixels: black, dark, light, white in the first row.
    const uint8_t pixels[] = {10, 100, 150, 250, 0, 0, 0, 0};
    ASSERT_EQ(f.iManager.UploadImage(pixels, 4, 2), KErrNone);
    EXPECT_EQ(f.iManager.ImageStride(), 40);
    f.iManager.iWritten.clear();
    f.Step();
    EXPECT_EQ(f.iManager.WrittenHex().back(), "ff 55 0e 04 00 32 00 00 01 00 96 00 37 00 00 00 28 c6");
    std::vector<std::vector<uint8_t>> rows;
    for (int i = 0; i < 60 && f.iManager.QueueCount(); ++i) {
        f.iManager.Put(Ack(0x32));
        f.Step();
        if (f.iManager.Head() && f.iManager.iWritten.size()) rows.push_back(f.iManager.iWritten.back());
    }
    f.iManager.Put(Ack(0x32));
    f.Step();
    EXPECT_EQ(f.iLog.Count(57), 55);
    EXPECT_EQ(f.iLog.Count(19), 1);
    ASSERT_GE(rows.size(), 55u);
    // Row packets: index (0x00, row + 1), then 40 bytes of four pixels each.
    EXPECT_EQ(rows[0].size(), size_t(3 + 3 + 2 + 40 + 1));
    EXPECT_EQ(rows[0][6], 0x00);
    EXPECT_EQ(rows[0][7], 0x01);
    EXPECT_EQ(rows[0][8], 0x1B);  // 00 01 10 11
    EXPECT_EQ(rows[0][9], 0xFF);  // outside the source: white
    EXPECT_EQ(rows[1][8], 0x00);
    EXPECT_EQ(rows[1][9], 0xFF);
    EXPECT_EQ(rows[54][7], 55);
    EXPECT_EQ(rows[54][8], 0xFF);  // below the source
}

// Over a pseudo-terminal against the stand-in player, on the real clock.
TEST(IpodManager, TheStandInPlayerSeesTheExactBytes) {
    test::TTempFolder scratch;
    test::TIpodPeer peer(scratch.Os("ipodpeer.log"));
    ASSERT_FALSE(peer.Device().empty());
    CWindowsIPODManager manager;
    CEventLog log;
    manager.SetObserver(&log);
    ASSERT_EQ(manager.Configure(1, 57600), KErrNone);
    ASSERT_EQ(manager.SetPortName(peer.Device().c_str()), KErrNone);
    manager.Start();
    auto runUntil = [&](auto aDone, int aMs = 5000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(aMs);
        while (!aDone() && std::chrono::steady_clock::now() < deadline) {
            manager.RunStep();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return aDone();
    };
    ASSERT_TRUE(runUntil([&] { return log.Last(1) != nullptr; }));
    EXPECT_EQ(log.Last(1)->iText, "Stand-in Player");
    EXPECT_EQ(manager.ImageWidth(), 150);
    EXPECT_EQ(manager.Family(), 6);
    std::vector<std::string> got = peer.Received();
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0], "ff");
    EXPECT_EQ(got[1], "ff 55 03 00 01 04 f8");
    EXPECT_EQ(got[2], "ff 55 03 04 00 33 c6");

    manager.PlayPause();
    ASSERT_TRUE(runUntil([&] { return log.Last(62) != nullptr; }));
    manager.NextTrack();
    ASSERT_TRUE(runUntil([&] { return log.Last(61) != nullptr; }));
    got = peer.Received();
    auto has = [&](const std::string& aHex) { return std::find(got.begin(), got.end(), aHex) != got.end(); };
    EXPECT_TRUE(has("ff 55 04 04 00 29 01 ce"));
    const auto skip = std::find(got.begin(), got.end(), "ff 55 03 02 00 08 f3");
    ASSERT_NE(skip, got.end());
    ASSERT_NE(skip + 1, got.end());
    EXPECT_EQ(*(skip + 1), "ff 55 03 02 00 00 fb");

    // The stand-in turns hostile; the link carries on.
    peer.Command("badsum");
    manager.RequestCount(5);
    ASSERT_TRUE(runUntil([&] { return log.Last(6) != nullptr; }));
    EXPECT_EQ(log.Last(6)->iNumber, 300);
    peer.Command("longname 65536");
    ASSERT_TRUE(runUntil([&] { return log.Count(31) >= 1; }, 8000));
    // A length beyond the data swallows what follows it until its length is
    // reached: a few of the flood's frames are lost, then every one is read.
    peer.Command("overlong");
    peer.Command("flood 500");
    runUntil([&] { return log.Count(21) >= 500; }, 8000);
    EXPECT_GE(log.Count(21), 470);
    EXPECT_LE(log.Count(21), 500);
    manager.RequestCount(2);
    ASSERT_TRUE(runUntil([&] { return log.Last(4) != nullptr; }));
    EXPECT_EQ(log.Last(4)->iNumber, 20);
    manager.Stop();
}

}  // namespace
