// The HTTP transfer: one exchange at a time on a worker thread of its own,
// reusing its HTTP session while the link stays open. The scheduler's side
// starts it, polls it, reads its state word and, once it has ended, its
// reply buffer; streamed bodies are handed to the stream from the poll, on
// the scheduler's thread, never from the worker.
//
// State word: 1 running, 32 done, otherwise a negative result (-1 no
// session, -2 no connection to the host, -6 an HTTP status outside 200 to
// 299 other than those below or no progress for the idle limit, -7 the
// exchange broke off, -8 no reply buffer or a reply too large or not
// expandable, -9 cancelled, -14 the stream refused data, -15 HTTP 401, -16
// HTTP 402, -17 HTTP 403, -18 HTTP 500, -19 the HTTP library failed, -20
// not started).
#pragma once
#include <cstdint>
#include <mutex>
#include <condition_variable>

#include "foundation/active/Base.h"
#include "foundation/text/Tdes.h"
#include "platform/Http.h"
#include "services/common/ByteBuffer.h"
#include "services/common/RequestStream.h"
#include "services/transfer/WaitEvent.h"

class CDataConnection;
class CRequest;

// Where a transfer's streamed body goes (the request handler, which passes
// it on to its request's stream): the same two calls as a request's stream.
using MAsyncHttpRequestStream = MRequestStream;

class MAsyncRequest {
public:
    virtual ~MAsyncRequest() = default;
    // 1 running, -10 already running, -20 cannot start.
    virtual int32_t Start() = 0;
    // Takes agent, host, path-and-query, secure flag, port, body and (when
    // the request streams) the stream interface from the request: 1.
    virtual int32_t SetUp(const CRequest& aRequest, MAsyncHttpRequestStream* aStream) = 0;
    virtual bool IsRunning() = 0;
    virtual void AcceptCompressed(bool aFlag) = 0;
    // Stops a running exchange and waits until its worker has ended.
    virtual void Cancel() = 0;
    virtual void OpenSession() = 0;
    virtual void CloseSession() = 0;
    virtual void Poll() = 0;
    virtual void SetStream(MAsyncHttpRequestStream* aStream) = 0;
    virtual void ClearStream() = 0;
    virtual bool HasSession() = 0;
    virtual int32_t State() = 0;
    // After the end: the reply bytes (none with a stream).
    virtual const uint8_t* ReplyBytes() = 0;
    virtual int32_t ReplyLength() = 0;
};

class CAsyncHttpRequest : public CBase, public MAsyncRequest, private platform::IHttpReceiver {
public:
    static constexpr int32_t KBufferSize = 4096;
    static constexpr int32_t KDefaultIdleLimitMs = 60000;
    // A reply held in memory (not streamed) may grow to this size.
    static constexpr int32_t KMaxReplyBytes = 4 * 1024 * 1024;

    CAsyncHttpRequest() = default;
    ~CAsyncHttpRequest() override;

    int32_t Start() override;
    int32_t SetUp(const CRequest& aRequest, MAsyncHttpRequestStream* aStream) override;
    bool IsRunning() override;
    void AcceptCompressed(bool aFlag) override { iAcceptCompressed = aFlag; }
    void Cancel() override;
    void OpenSession() override;
    void CloseSession() override;
    void Poll() override;
    void SetStream(MAsyncHttpRequestStream* aStream) override;
    void ClearStream() override { SetStream(nullptr); }
    bool HasSession() override { return iSession.IsOpen(); }
    int32_t State() override;
    const uint8_t* ReplyBytes() override { return iReply.Data(); }
    int32_t ReplyLength() override { return iReply.Length(); }

    // The link the pool lent it for.
    CDataConnection* Connection() const { return iConnection; }
    void SetConnection(CDataConnection* aConnection) { iConnection = aConnection; }
    void SetIdleLimit(int32_t aMs) { iIdleLimitMs = aMs; }
    // The address of the last set-up exchange.
    const char* Url() const { return iUrl; }

private:
    static void Worker(void* aSelf);
    void Run();
    bool OnBody(const uint8_t* aBytes, int32_t aLength) override;
    void Join();

    platform::CHttpSession iSession;
    CDataConnection* iConnection = nullptr;
    char iUrl[4096 + 200] = {};
    char iUserAgent[66] = {};
    TByteBuffer iBody;
    bool iPost = false;
    bool iAcceptCompressed = false;
    int32_t iIdleLimitMs = KDefaultIdleLimitMs;
    bool iSetUp = false;

    // Shared with the worker, under iLock.
    std::mutex iLock;
    std::condition_variable iDrained;
    int32_t iState = 0;
    bool iRunning = false;
    bool iStreamRefused = false;
    bool iStopWaiting = false;
    MAsyncHttpRequestStream* iStream = nullptr;
    int32_t iStreamRoom = KBufferSize;
    TByteBuffer iReply;    // the reply, or the streamed bytes waiting for the poll
    bool iReplyFailed = false;

    uintptr_t iThread = 0;
    CWaitEvent iEnded;
};
