/*
 * Exercises the client socket over real loopback TCP: creation, blocking and non-blocking
 * connects, transfer, close and taking over a descriptor. The tests expect State to give 0 when
 * idle, 1 while connecting and 2 when connected, and Error to give 0 for none, 1 for in progress
 * and 3 for a failed connect. Where a result arrives later, they poll up to 500 times with 10 ms
 * sleeps, about 5 s, instead of trusting a single check.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "foundation/net/Socket.h"
#include "platform/Clock.h"
#include "platform/Net.h"
#include "tests/support/Harness.h"

namespace {

// A listener on 127.0.0.1 that the test drives by hand; every descriptor it
// hands out is closed at the end.
class TLoopbackServer {
public:
    // Runs in the body, after the member initialisers, so their defaults do not overwrite the port
    // received here.
    TLoopbackServer() { iListener = platform::NetListenLoopback(iPort); }
    // Closes whatever iPeer holds; a test that gives the descriptor away has to set it to -1
    // first.
    ~TLoopbackServer() {
        platform::NetClose(iPeer);
        platform::NetClose(iListener);
    }
    int32_t Accept() { return iPeer = platform::NetAccept(iListener, 5000); }
    // Waits up to 5 s for aSize bytes from the accepted peer.
    std::string Read(int32_t aSize) {
        std::string got;
        char buffer[256];
        // TCP is a byte stream, so one send may arrive in pieces. A timeout or a closed peer ends
        // the loop early, and the shorter text then fails the caller's comparison.
        while (int32_t(got.size()) < aSize) {
            uint8_t ready = 0;
            if (platform::NetPollReadable(&iPeer, 1, &ready, 5000) <= 0) break;
            const int32_t n = platform::NetReceive(iPeer, buffer, int32_t(sizeof buffer));
            if (n <= 0) break;
            got.append(buffer, size_t(n));
        }
        return got;
    }
    int32_t iListener = -1;
    int32_t iPort = 0;
    int32_t iPeer = -1;
};

// A loopback port where nothing listens: one the system just handed out.
int32_t ClosedPort() {
    int32_t port = 0;
    const int32_t fd = platform::NetListenLoopback(port);
    // Closed before the port is returned, so that a connect to it is refused.
    platform::NetClose(fd);
    return port;
}

using TSocketPtr = std::unique_ptr<IClientSocket>;

} // namespace

TEST(ClientSocket, OnlyTheTcpClientKindIsMade) {
    TSocketPtr tcp(CreateSocket(3));
    ASSERT_TRUE(tcp);
    EXPECT_EQ(tcp->Socket(), -1);
    EXPECT_EQ(tcp->State(), 0);
    EXPECT_EQ(tcp->Error(), 0);
    EXPECT_EQ(tcp->Port(), 0);
    for (int32_t kind : {0, 1, 2, 4, -3}) EXPECT_EQ(CreateSocket(kind), nullptr) << kind;
    test::ScopedAllocFailure fail(1);
    EXPECT_EQ(CreateSocket(3), nullptr);
}

TEST(ClientSocket, ConnectsToALoopbackListenerAndTalks) {
    TLoopbackServer server;
    ASSERT_GE(server.iListener, 0);
    TSocketPtr socket(CreateSocket(3));
    // Succeeds before Accept is called, because the system completes the handshake for a listening
    // port. One thread can therefore play both ends.
    ASSERT_EQ(socket->Connect("127.0.0.1", server.iPort), 0);
    EXPECT_EQ(socket->State(), 2);
    EXPECT_EQ(socket->Error(), 0);
    EXPECT_STREQ(socket->Host(), "127.0.0.1");
    EXPECT_EQ(socket->Port(), server.iPort);
    ASSERT_GE(server.Accept(), 0);

    EXPECT_EQ(socket->Send("ping", 4), 4);
    EXPECT_EQ(server.Read(4), "ping");

    // A timeout of 0 asks without waiting; nothing has been sent yet.
    EXPECT_EQ(socket->WaitReadable(0), 0);
    EXPECT_EQ(platform::NetSend(server.iPeer, "pong", 4), 4);
    EXPECT_EQ(socket->WaitReadable(5000), 1);
    EXPECT_EQ(socket->Available(), 4);
    char buffer[10];
    // Filled with a visible character, so the NUL found at index 4 must have been written by
    // Receive.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(socket->Receive(buffer, 10), 4);
    EXPECT_EQ(std::string(buffer, 5), std::string("pong\0", 5)) << "a NUL behind fewer bytes";

    EXPECT_EQ(platform::NetSend(server.iPeer, "0123456789", 10), 10);
    ASSERT_EQ(socket->WaitReadable(5000), 1);
    // Readable means at least one byte, so this waits until all ten are there for a single
    // Receive.
    for (int32_t i = 0; i < 500 && socket->Available() < 10; ++i) platform::Clock().SleepMs(10);
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(socket->Receive(buffer, 10), 10);  // a full buffer: no NUL (ASan checks)
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(socket->Receive(buffer, 10), 0) << "nothing waiting: no wait, no bytes";

    // A socket that is not idle refuses a second connect and keeps its state.
    EXPECT_EQ(socket->Connect("127.0.0.1", server.iPort + 1), -1);
    // The refused call named the next port, which must not replace the stored one.
    EXPECT_EQ(socket->Port(), server.iPort);
    EXPECT_EQ(socket->State(), 2);

    socket->Close();
    EXPECT_EQ(socket->Socket(), -1);
    EXPECT_EQ(socket->State(), 0);
    // After Close these calls give -1, unlike the 0 that means connected with nothing waiting.
    EXPECT_EQ(socket->Send("x", 1), -1);
    EXPECT_EQ(socket->Receive(buffer, 10), -1);
    EXPECT_EQ(socket->Available(), -1);
    EXPECT_EQ(socket->WaitReadable(0), -1);
}

TEST(ClientSocket, ANonBlockingConnectToAClosedPortFailsLater) {
    TSocketPtr socket(CreateSocket(3));
    // With a last argument of 0 the call does not wait. It returns -1 although nothing has failed
    // yet, and Error tells the two cases apart.
    EXPECT_EQ(socket->Connect("127.0.0.1", ClosedPort(), 0), -1);
    EXPECT_EQ(socket->Error(), 1) << "in progress first";
    EXPECT_EQ(socket->Send("x", 1), -1) << "not connected yet";
    int32_t state = 1;
    for (int32_t i = 0; i < 500 && socket->Error() == 1; ++i) {
        // Keeps the answer of the last State call before Error was seen to leave 1. That answer is
        // still 1, as checked below the loop.
        state = socket->State();
        if (socket->Error() == 1) platform::Clock().SleepMs(10);
    }
    EXPECT_EQ(socket->Error(), 3);
    EXPECT_EQ(state, 1);
    socket->Close();
    EXPECT_EQ(socket->Error(), 0);
}

TEST(ClientSocket, ANonBlockingConnectToAListenerCompletesInState) {
    TLoopbackServer server;
    TSocketPtr socket(CreateSocket(3));
    const int32_t result = socket->Connect("127.0.0.1", server.iPort, 0);
    // A loopback connect may complete at once, so a result of 0 is fine too.
    if (result == -1) {
        EXPECT_EQ(socket->Error(), 1);
    }
    int32_t state = socket->State();
    for (int32_t i = 0; i < 500 && state != 2; ++i) {
        platform::Clock().SleepMs(10);
        state = socket->State();
    }
    EXPECT_EQ(state, 2);
    EXPECT_EQ(socket->Error(), 0);
}

TEST(ClientSocket, FailedConnectsEndIdleWithError3) {
    TSocketPtr socket(CreateSocket(3));
    EXPECT_EQ(socket->Connect("", 80), -1);  // nothing to resolve
    EXPECT_EQ(socket->Error(), 3);
    EXPECT_EQ(socket->State(), 0);
    // Reuses the same socket: the failure above has to leave it idle, or this connect would be
    // refused for its state and not by the peer.
    EXPECT_EQ(socket->Connect("127.0.0.1", ClosedPort()), -1);  // refused
    EXPECT_EQ(socket->Error(), 3);
    EXPECT_EQ(socket->State(), 0);
    EXPECT_EQ(socket->Socket(), -1);
}

TEST(ClientSocket, AttachTakesOverAConnectedDescriptor) {
    TLoopbackServer server;
    TSocketPtr first(CreateSocket(3));
    ASSERT_EQ(first->Connect("127.0.0.1", server.iPort), 0);
    ASSERT_GE(server.Accept(), 0);
    TSocketPtr second(CreateSocket(3));
    second->Attach(server.iPeer);
    // Otherwise the server's destructor would close the same number again, possibly after the
    // system had reused it.
    server.iPeer = -1;  // owned by the socket now
    EXPECT_EQ(second->State(), 2);
    EXPECT_EQ(first->Send("hi", 2), 2);
    EXPECT_EQ(second->WaitReadable(5000), 1);
    char buffer[4];
    EXPECT_EQ(second->Receive(buffer, 4), 2);
    // Works as a C string because two bytes leave room for the NUL.
    EXPECT_STREQ(buffer, "hi");
}
