/*
 * Tests an idler that a scheduler runs periodically to poll registered sockets and call their
 * callbacks when data waits. The fixture joins a real loopback connection to a virtual clock: data
 * travels for real, but the idler runs just when a test calls RunPass, and becomes due again when
 * the test advances the clock. A typical test registers the socket, sets a callback, sends from
 * the peer and runs a pass.
 */
#include <gtest/gtest.h>

#include <memory>

#include "foundation/net/SocketIdler.h"
#include "platform/Net.h"
#include "tests/support/Harness.h"

namespace {

struct TCalls {
    int32_t iCount = 0;
    IClientSocket* iLast = nullptr;
};

// The context has to be the TCalls given to SetCallback, as the cast is unchecked. The data is
// left unread on purpose, which lets a test see repeated calls.
void Count(IClientSocket* aSocket, void* aContext) {
    auto* calls = static_cast<TCalls*>(aContext);
    ++calls->iCount;
    calls->iLast = aSocket;
}

// A connected client socket with its server end, on 127.0.0.1.
class SocketIdlerTest : public ::testing::Test {
protected:
    // The order matters: the idler needs the scheduler, and the client needs the port of a
    // listener that is already open.
    void SetUp() override {
        iScheduler = new COSALActiveScheduler;
        iIdler = new CSocketIdler(iScheduler);
        iListener = platform::NetListenLoopback(iPort);
        ASSERT_GE(iListener, 0);
        iSocket.reset(CreateSocket(3));
        ASSERT_EQ(iSocket->Connect("127.0.0.1", iPort), 0);
        iPeer = platform::NetAccept(iListener, 5000);
        ASSERT_GE(iPeer, 0);
    }
    // The socket goes first, while the idler it may be registered with still exists, and the idler
    // goes before its scheduler. Deleting a null iIdler is harmless.
    void TearDown() override {
        iSocket.reset();
        delete iIdler;
        delete iScheduler;
        platform::NetClose(iPeer);
        platform::NetClose(iListener);
    }
    // Makes data wait at the client, without running the idler.
    void SendToClient() {
        ASSERT_EQ(platform::NetSend(iPeer, "data", 4), 4);
        // Waits in real time until the bytes have arrived, so that the next pass is sure to see
        // them.
        ASSERT_EQ(iSocket->WaitReadable(5000), 1);
    }

    // As a member it makes time virtual from before SetUp until after TearDown.
    test::ScopedVirtualClock iTime{10000};
    COSALActiveScheduler* iScheduler = nullptr;
    CSocketIdler* iIdler = nullptr;
    std::unique_ptr<IClientSocket> iSocket;
    int32_t iListener = -1, iPort = 0, iPeer = -1;
    TCalls iCalls;
};

} // namespace

TEST_F(SocketIdlerTest, TheCallbackFiresWithinOnePollPeriod) {
    iSocket->SetIdler(iIdler);
    iSocket->SetCallback(Count, &iCalls);
    iScheduler->RunPass();  // armed at construction: runs at once, nothing to read
    EXPECT_EQ(iCalls.iCount, 0);
    EXPECT_EQ(iIdler->iDueTime, 10000 + 1000);

    SendToClient();
    // The clock reads 10999, one short of the due time 11000; the step of 2 below takes it to
    // 11001.
    iTime->Advance(999);
    iScheduler->RunPass();
    EXPECT_EQ(iCalls.iCount, 0) << "not due yet";
    iTime->Advance(2);
    iScheduler->RunPass();
    EXPECT_EQ(iCalls.iCount, 1);
    EXPECT_EQ(iCalls.iLast, iSocket.get());

    // The callback does not read: the data still waits and it fires again,
    // once a second.
    iTime->Advance(1001);
    iScheduler->RunPass();
    EXPECT_EQ(iCalls.iCount, 2);
    char buffer[8];
    // Takes all four bytes, so the next poll finds nothing.
    EXPECT_EQ(iSocket->Receive(buffer, 8), 4);
    iTime->Advance(1001);
    iScheduler->RunPass();
    EXPECT_EQ(iCalls.iCount, 2) << "nothing waiting, no call";
}

TEST_F(SocketIdlerTest, TwoEntriesGetTwoCallsAndRemoveDropsBoth) {
    iSocket->SetIdler(iIdler);
    // A second registration is not merged with the first, so one socket is polled and reported
    // twice per pass.
    iIdler->Add(iSocket.get());
    EXPECT_EQ(iIdler->Count(), 2);
    iSocket->SetCallback(Count, &iCalls);  // both entries
    SendToClient();
    iScheduler->RunPass();
    EXPECT_EQ(iCalls.iCount, 2);

    iIdler->Remove(iSocket.get());
    EXPECT_EQ(iIdler->Count(), 0);
    iTime->Advance(1001);
    iScheduler->RunPass();
    EXPECT_EQ(iCalls.iCount, 2);
}

TEST_F(SocketIdlerTest, EntriesWithoutACallbackAreOnlyPolled) {
    // Add alone sets no callback, so the idler has to skip the call for this entry even though
    // data waits.
    iIdler->Add(iSocket.get());
    SendToClient();
    iScheduler->RunPass();
    EXPECT_EQ(iCalls.iCount, 0);
    EXPECT_EQ(iIdler->Count(), 1);
    iIdler->Remove(iSocket.get());
}

TEST_F(SocketIdlerTest, ClosingOrDeletingASocketLeavesTheIdler) {
    iSocket->SetIdler(iIdler);
    EXPECT_EQ(iIdler->Count(), 1);
    // Closing unregisters the socket, so the idler keeps no entry for a descriptor that is gone.
    iSocket->Close();
    EXPECT_EQ(iIdler->Count(), 0);

    std::unique_ptr<IClientSocket> other(CreateSocket(3));
    other->SetIdler(iIdler);
    EXPECT_EQ(iIdler->Count(), 1);
    other.reset();  // never connected, yet it must not stay registered
    EXPECT_EQ(iIdler->Count(), 0);
}

TEST_F(SocketIdlerTest, ACallbackMayCloseTheOtherSocket) {
    // Two registered sockets, both with data; the first callback closes the
    // second, which then must not be called.
    int32_t port = iPort;
    std::unique_ptr<IClientSocket> second(CreateSocket(3));
    ASSERT_EQ(second->Connect("127.0.0.1", port), 0);
    const int32_t secondPeer = platform::NetAccept(iListener, 5000);
    ASSERT_GE(secondPeer, 0);
    struct TCloser {
        IClientSocket* iVictim;
        int32_t iCalls = 0;
    } closer{second.get()};
    // Runs in the middle of the idler's pass, so entries vanish while the idler works through
    // them. The lambda captures nothing because it has to convert to a plain function pointer; the
    // victim comes in through the context.
    auto closeOther = [](IClientSocket*, void* aContext) {
        auto* c = static_cast<TCloser*>(aContext);
        ++c->iCalls;
        c->iVictim->Close();
    };
    // Registered first so that it is called first. In the other order Count would run before the
    // close.
    iSocket->SetIdler(iIdler);
    iSocket->SetCallback(closeOther, &closer);
    second->SetIdler(iIdler);
    second->SetCallback(Count, &iCalls);
    SendToClient();
    // Both sockets need waiting data before the pass, or a missing second call would prove
    // nothing.
    ASSERT_EQ(platform::NetSend(secondPeer, "x", 1), 1);
    ASSERT_EQ(second->WaitReadable(5000), 1);
    iScheduler->RunPass();
    EXPECT_EQ(closer.iCalls, 1);
    EXPECT_EQ(iCalls.iCount, 0);
    platform::NetClose(secondPeer);
}

TEST_F(SocketIdlerTest, DestroyingTheIdlerDetachesItsSockets) {
    iSocket->SetIdler(iIdler);
    iSocket->SetCallback(Count, &iCalls);
    delete iIdler;
    // Keeps TearDown from deleting the idler a second time.
    iIdler = nullptr;
    EXPECT_EQ(iScheduler->iSlots[0], nullptr) << "it left the scheduler too";
    iSocket->SetCallback(Count, &iCalls);  // no idler any more: nothing happens
    // The socket's destructor must not reach for the deleted idler.
    iSocket.reset();
}
