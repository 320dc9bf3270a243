#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "device/desktop/CommsAndIpod.h"
#include "device/desktop/DesktopFolders.h"
#include "device/desktop/FileTransfer.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/support/Harness.h"

namespace {

using bluetooth_interface::CWindowsFileTransfer;

class FileTransferTest : public ::testing::Test {
protected:
    void SetUp() override { desktop::SetTransferFolder(iFolder.Sys("bt").c_str()); }
    void TearDown() override { desktop::SetTransferFolder(nullptr); }
    bool Exists(const std::string& aName) { return std::filesystem::exists(iFolder.Os("bt/" + aName)); }
    test::TTempFolder iFolder;
};

TEST_F(FileTransferTest, TwoSidesExchangeAFileThroughTheFolder) {
    CWindowsFileTransfer receiver, sender;
    EXPECT_TRUE(std::filesystem::is_directory(iFolder.Os("bt")));
    EXPECT_EQ(receiver.AcceptIncoming(), -1);
    EXPECT_EQ(receiver.EnableReceive(), 0);
    EXPECT_EQ(receiver.IsReceiveEnabled(), 1);
    EXPECT_EQ(receiver.PollIncoming(), 0);
    EXPECT_EQ(receiver.State(), CWindowsFileTransfer::EReady);

    Tbuf<64> empty;
    EXPECT_EQ(sender.StartSend(0, 0, empty, 10), -2);
    // The peer names the file; the receiver keeps only a safe file name.
    Tbuf<64> name("..\\..\\etc/pass wd.txt");
    EXPECT_EQ(sender.StartSend(0, 0, name, 10), 0);
    EXPECT_EQ(sender.State(), CWindowsFileTransfer::ESending);
    EXPECT_EQ(receiver.PollIncoming(), 1);
    EXPECT_FALSE(Exists("transfer.started"));  // taken
    Tbuf<64> incoming;
    int32_t size = 0;
    EXPECT_EQ(receiver.GetIncomingInfo(incoming, size), 0);
    EXPECT_STREQ(incoming.PtrZ(), "pass_wd.txt");
    EXPECT_EQ(size, 10);
    EXPECT_EQ(receiver.AcceptIncoming(), 0);

    uint8_t buffer[16];
    EXPECT_EQ(receiver.ReceiveData(buffer, 4), 0);  // no data yet
    EXPECT_EQ(sender.SendData(reinterpret_cast<const uint8_t*>("hello"), 5), 5);
    EXPECT_EQ(sender.SendData(reinterpret_cast<const uint8_t*>("world!"), 6), -2);
    EXPECT_FALSE(Exists("transfer.1"));  // nothing written
    EXPECT_EQ(sender.Progress(), 50);
    EXPECT_EQ(sender.SendData(reinterpret_cast<const uint8_t*>("world"), 5), 5);
    EXPECT_EQ(sender.Progress(), 100);
    EXPECT_EQ(sender.Finish(), 0);
    EXPECT_EQ(sender.State(), CWindowsFileTransfer::EIdle);

    std::string received;
    EXPECT_EQ(receiver.ReceiveData(buffer, 4), 4);
    received.append(reinterpret_cast<char*>(buffer), 4);
    EXPECT_TRUE(Exists("transfer.0"));
    EXPECT_EQ(receiver.ReceiveData(buffer, 4), 1);  // short: the chunk ends
    received.append(reinterpret_cast<char*>(buffer), 1);
    EXPECT_FALSE(Exists("transfer.0"));
    EXPECT_EQ(receiver.ReceiveData(buffer, 5), 5);  // exactly the chunk: it stays
    received.append(reinterpret_cast<char*>(buffer), 5);
    EXPECT_TRUE(Exists("transfer.1"));
    EXPECT_EQ(receiver.Progress(), 100);
    EXPECT_EQ(receiver.ReceiveData(buffer, 5), 0);
    EXPECT_FALSE(Exists("transfer.1"));
    EXPECT_EQ(receiver.ReceiveData(buffer, 5), -6);
    EXPECT_EQ(receiver.State(), CWindowsFileTransfer::EReceived);
    EXPECT_EQ(received, "helloworld");
    EXPECT_EQ(receiver.Finish(), 0);
    EXPECT_EQ(receiver.State(), CWindowsFileTransfer::EReady);
}

// The sending side as the peer program plays it: its own process, writing
// chunks of many sizes as fast as it can. Exits 0 when every call succeeded.
[[noreturn]] void SendAsPeer(const std::vector<uint8_t>& aData) {
    CWindowsFileTransfer sender;
    Tbuf<64> name("track.bin");
    bool ok = sender.StartSend(0, 0, name, int32_t(aData.size())) == 0;
    size_t sent = 0;
    for (size_t chunk = 1; ok && sent < aData.size(); chunk = chunk * 7 % 9973 + 1) {
        const size_t length = std::min(chunk, aData.size() - sent);
        ok = sender.SendData(aData.data() + sent, int32_t(length)) == int32_t(length);
        sent += length;
    }
    ok = ok && sender.Finish() == 0;
    _exit(ok ? 0 : 1);
}

TEST_F(FileTransferTest, ASenderInAnotherProcessLosesNothing) {
    std::vector<uint8_t> data(400000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 2654435761u >> 13);
    for (int32_t run = 0; run < 6; ++run) {
        CWindowsFileTransfer receiver;
        ASSERT_EQ(receiver.EnableReceive(), 0);
        const pid_t peer = fork();
        ASSERT_GE(peer, 0);
        if (peer == 0) SendAsPeer(data);
        std::vector<uint8_t> received;
        int32_t result = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!receiver.PollIncoming() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        Tbuf<64> name;
        int32_t size = 0;
        ASSERT_EQ(receiver.GetIncomingInfo(name, size), 0) << "run " << run;
        EXPECT_EQ(size, int32_t(data.size()));
        ASSERT_EQ(receiver.AcceptIncoming(), 0);
        uint8_t buffer[5000];
        while ((result = receiver.ReceiveData(buffer, sizeof buffer)) >= 0 &&
               std::chrono::steady_clock::now() < deadline) {
            received.insert(received.end(), buffer, buffer + result);
        }
        int status = 0;
        ASSERT_EQ(waitpid(peer, &status, 0), peer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "run " << run;
        EXPECT_EQ(result, -6) << "run " << run;
        ASSERT_EQ(received.size(), data.size()) << "run " << run;
        EXPECT_TRUE(received == data) << "run " << run;
        EXPECT_EQ(receiver.Finish(), 0);
        // Neither chunks nor half-written files are left for the next transfer.
        for (const auto& entry : std::filesystem::directory_iterator(iFolder.Os("bt"))) {
            EXPECT_EQ(entry.path().filename(), "transfer.info") << "run " << run;
        }
    }
}

TEST_F(FileTransferTest, EitherSideMayCancel) {
    CWindowsFileTransfer receiver, sender;
    receiver.EnableReceive();
    Tbuf<64> name("a.bin");
    ASSERT_EQ(sender.StartSend(0, 0, name, 100), 0);
    ASSERT_EQ(receiver.PollIncoming(), 1);
    Tbuf<64> incoming;
    int32_t size = 0;
    ASSERT_EQ(receiver.GetIncomingInfo(incoming, size), 0);
    ASSERT_EQ(receiver.AcceptIncoming(), 0);
    // The receiver gives up: the sender learns it when it sends.
    EXPECT_EQ(receiver.Cancel(), 0);
    EXPECT_EQ(receiver.State(), CWindowsFileTransfer::EReceiveCancelled);
    EXPECT_EQ(sender.SendData(reinterpret_cast<const uint8_t*>("x"), 1), -5);
    EXPECT_EQ(sender.Cancel(), 0);
    EXPECT_EQ(sender.State(), CWindowsFileTransfer::ESendCancelled);
    EXPECT_EQ(sender.Finish(), 0);
    EXPECT_EQ(receiver.Finish(), 0);
    EXPECT_EQ(receiver.State(), CWindowsFileTransfer::EReady);
    // A sender that gives up is seen by the receiver's next read.
    ASSERT_EQ(sender.StartSend(0, 0, name, 100), 0);
    ASSERT_EQ(receiver.PollIncoming(), 1);
    ASSERT_EQ(receiver.GetIncomingInfo(incoming, size), 0);
    ASSERT_EQ(receiver.AcceptIncoming(), 0);
    EXPECT_EQ(sender.Cancel(), 0);
    uint8_t buffer[8];
    EXPECT_EQ(receiver.ReceiveData(buffer, 8), -5);
    EXPECT_EQ(receiver.Cancel(), 0);
    EXPECT_EQ(receiver.Progress(), -1);
    // States that do not fit the call.
    EXPECT_EQ(receiver.EnableReceive(), -1);
    EXPECT_EQ(receiver.DisableReceive(), -1);
    EXPECT_EQ(receiver.Unsupported6(), -4);
    EXPECT_EQ(receiver.Unsupported9(), -4);
}

TEST_F(FileTransferTest, IncomingInfoErrors) {
    CWindowsFileTransfer receiver;
    receiver.EnableReceive();
    test::WriteBytes(iFolder.Os("bt/transfer.started"), "null");
    ASSERT_EQ(receiver.PollIncoming(), 1);
    Tbuf<64> name;
    int32_t size = 0;
    EXPECT_EQ(receiver.GetIncomingInfo(name, size), -4);  // no info file
    test::WriteBytes(iFolder.Os("bt/transfer.info"), "\r\n12\r\n");
    EXPECT_EQ(receiver.GetIncomingInfo(name, size), -4);  // empty name
    test::WriteBytes(iFolder.Os("bt/transfer.info"), std::string(40, 'n') + "\r\n12\r\n");
    Tbuf<16> small;
    EXPECT_EQ(receiver.GetIncomingInfo(small, size), -2);
    test::WriteBytes(iFolder.Os("bt/transfer.info"), "song.mp3\r\n");
    EXPECT_EQ(receiver.GetIncomingInfo(name, size), -4);  // no size line
    test::WriteBytes(iFolder.Os("bt/transfer.info"), "song.mp3\r\n\r\n");
    EXPECT_EQ(receiver.GetIncomingInfo(name, size), 0);
    EXPECT_EQ(size, -1);
    EXPECT_STREQ(name.PtrZ(), "song.mp3");
}

TEST(EmulatedLinks, OpenAndCloseTakeThreeSeconds) {
    test::ScopedVirtualClock clock(100000);
    ResetEmulatedLink();
    EXPECT_EQ(EmulatedLinkOpen(), 1);
    EXPECT_EQ(EmulatedLinkPoll(), 3);
    clock->Advance(3000);
    EXPECT_EQ(EmulatedLinkPoll(), 3);  // opened only once the deadline has passed
    clock->Advance(1);
    EXPECT_EQ(EmulatedLinkPoll(), 4);
    EmulatedLinkClose();
    EXPECT_EQ(EmulatedLinkPoll(), 5);
    clock->Advance(3000);
    EXPECT_EQ(EmulatedLinkPoll(), 6);  // closed once it has been reached
    // A second open within three seconds fails.
    EmulatedLinkOpen();
    clock->Advance(1000);
    EmulatedLinkOpen();
    EXPECT_EQ(EmulatedLinkPoll(), 7);
    ResetEmulatedLink();
}

TEST(CommsChannels, StopWritesTheCommandAndWaitsWithALimit) {
    test::ScopedVirtualClock clock;
    TCommsChannel& channel = CommsChannel(3);
    channel.iCommands[4] = 9;  // a command still pending is not overwritten
    channel.iCommands[6] = 7;
    channel.iCurrent = 3;
    channel.iBusy = 1;
    channel.iOpen = true;
    OpenCommsChannelCount() = 1;
    // A channel whose thread is gone stays busy: the stop gives up after the limit.
    const int64_t start = clock->NowMs();
    EXPECT_EQ(StopCommsChannel(channel), -1);
    EXPECT_GE(clock->NowMs() - start, KCommsStopTimeLimitMs);
    EXPECT_LE(clock->NowMs() - start, KCommsStopTimeLimitMs + 10);
    EXPECT_EQ(channel.iCommands[5].load(), KCommsStopCommand);
    EXPECT_EQ(channel.iCommands[6].load(), 0);
    EXPECT_EQ(OpenCommsChannelCount().load(), 0);
    channel.iBusy = 0;
}

TEST(CommsChannels, LiveChannelStopsAndItsThreadEnds) {
    // A live channel leaves its busy state when it reads the stop.
    TCommsChannel& live = CommsChannel(4);
    live.iBusy = 1;
    live.iOpen = true;
    live.iThread = std::thread([&live] {
        while (live.iCommands[1].load() != KCommsStopCommand) std::this_thread::yield();
        live.iBusy = 0;
    });
    EXPECT_EQ(StopCommsChannel(live), 0);
    EXPECT_FALSE(live.iThread.joinable());
    CloseCommsChannels();
}

TEST(IpodSerialPort, PseudoTerminalStandsInForThePort) {
    platform::TPseudoTerminal pty;
    if (!pty.Open()) GTEST_SKIP() << "this machine offers no pseudo-terminal (a container without /dev/pts?)";
    CIPODSerialLink ipod;
    uint8_t buffer[16];
    EXPECT_EQ(ipod.Read(buffer, 16), 0);  // not open
    desktop::SetSerialDevicePath("/nonexistent/tty");
    EXPECT_EQ(ipod.Open(), 0);
    desktop::SetSerialDevicePath(pty.PortPath());
    ASSERT_EQ(ipod.Open(), 1);
    EXPECT_EQ(ipod.IsClosed(), 0);
    platform::TSerialPort::TLine line{};
    ASSERT_TRUE(ipod.Port().LineSettings(line));
    EXPECT_EQ(line.iBaud, 57600);
    EXPECT_EQ(line.iDataBits, 8);
    EXPECT_FALSE(line.iParity);
    EXPECT_EQ(line.iStopBits, 1);
    EXPECT_FALSE(line.iHardwareFlow);
    // Reads return at once with what has arrived.
    EXPECT_EQ(ipod.Read(buffer, 16), 0);
    const uint8_t command[] = {0xFF, 0x55, 0x02, 0x00, 0x00, 0xFE};
    ipod.Write(command, 6);
    uint8_t got[16];
    int32_t n = 0;
    for (int tries = 0; n < 6 && tries < 50; ++tries) n += pty.ReadWait(got + n, 16 - n, 100);
    ASSERT_EQ(n, 6);
    EXPECT_EQ(0, std::memcmp(got, command, 6));
    const uint8_t reply[] = {0xFF, 0x55, 0x01, 0x7F};
    ASSERT_EQ(pty.Write(reply, 4), 4);
    n = 0;
    for (int tries = 0; n < 4 && tries < 200; ++tries) {
        n += ipod.Read(buffer + n, 16 - n);
        if (n < 4) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(n, 4);
    EXPECT_EQ(0, std::memcmp(buffer, reply, 4));
    ipod.Close();
    EXPECT_EQ(ipod.IsClosed(), 1);
    EXPECT_EQ(ipod.Read(buffer, 16), 0);
    desktop::SetSerialDevicePath(nullptr);
}

} // namespace
