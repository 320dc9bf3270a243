#include "services/transfer/AsyncHttpRequest.h"

#include <cstdio>
#include <cstring>

#include "services/common/OnlineCodes.h"
#include "services/request/Request.h"

namespace {

// What an address's host may hold: a name or address and a port, nothing
// that would make the address mean another one.
bool IsPlainHost(const Tdes& aHost) {
    if (aHost.ByteLength() == 0) return false;
    for (int32_t i = 0; i < aHost.ByteLength(); ++i) {
        const uint8_t c = aHost.Ptr()[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '-' || c == '_' || c == ':' || c == '[' || c == ']';
        if (!ok) return false;
    }
    return true;
}

int32_t StateOfResult(int32_t aResult, int32_t aStatus) {
    switch (aResult) {
    case platform::EHttpCompleted:
        if (aStatus >= 200 && aStatus <= 299) return KTransferDone;
        switch (aStatus) {
        case 401: return KTransferHttp401;
        case 402: return KTransferHttp402;
        case 403: return KTransferHttp403;
        case 500: return KTransferHttp500;
        default: return KTransferHttpStatus;
        }
    case platform::EHttpCannotConnect: return KTransferNoHost;
    case platform::EHttpIdle: return KTransferHttpStatus;
    case platform::EHttpBroken: return KTransferBroken;
    case platform::EHttpStoppedByReceiver: return KTransferStreamRefused;
    case platform::EHttpCancelled: return KTransferCancelled;
    case platform::EHttpBadEncoding:
    case platform::EHttpTooLarge: return KTransferNoBuffer;
    case platform::EHttpNoSession: return KTransferNoSession;
    default: return KTransferInterface;
    }
}

} // namespace

CAsyncHttpRequest::~CAsyncHttpRequest() {
    Cancel();
    iSession.Close();
    iEnded.Close();
}

int32_t CAsyncHttpRequest::SetUp(const CRequest& aRequest, MAsyncHttpRequestStream* aStream) {
    if (IsRunning()) return 0;
    iSetUp = false;
    const bool plainHost = IsPlainHost(aRequest.iHost);
    char host[80];
    aRequest.iHost.CopyToBuffer(host, sizeof host);
    char port[16] = {};
    if (aRequest.iPort) std::snprintf(port, sizeof port, ":%u", unsigned(aRequest.iPort));
    const Tptr query = aRequest.Query();
    const int32_t n = std::snprintf(iUrl, sizeof iUrl, "%s://%s%s%.*s", aRequest.iSecure ? "https" : "http", host, port,
                                    query.ByteLength(), reinterpret_cast<const char*>(query.Ptr()));
    if (n < 0 || n >= int32_t(sizeof iUrl) || !plainHost) {
        iUrl[0] = 0;
        return 1;  // not set up: the start refuses it
    }
    aRequest.iUserAgent.CopyToBuffer(iUserAgent, sizeof iUserAgent);
    iBody.Clear();
    iPost = aRequest.HasBody();
    if (iPost && !iBody.Append(aRequest.Body().Data(), aRequest.Body().Length())) return 1;
    SetStream(aRequest.iStream ? aStream : nullptr);
    iSetUp = true;
    return 1;
}

void CAsyncHttpRequest::SetStream(MAsyncHttpRequestStream* aStream) {
    std::lock_guard<std::mutex> lock(iLock);
    if (iRunning) return;  // a running exchange keeps where its body goes
    iStream = aStream;
    const int32_t extra = aStream ? aStream->ExtraBufferSize() : KBufferSize;
    iStreamRoom = KBufferSize + (extra > 0 ? extra : 0);
}

int32_t CAsyncHttpRequest::Start() {
    if (IsRunning()) return KTransferAlreadyRunning;
    Join();
    if (!iSetUp) return KTransferNotStarted;
    if (!iEnded.Create(false)) return KTransferNotStarted;
    iEnded.Reset();
    {
        std::lock_guard<std::mutex> lock(iLock);
        iReply.Clear();
        iStreamRefused = iStopWaiting = iReplyFailed = false;
        iRunning = true;
        iState = KTransferRunning;
    }
    iSession.ClearCancel();
    iThread = StartWorkerThread(&CAsyncHttpRequest::Worker, this);
    if (!iThread) {
        std::lock_guard<std::mutex> lock(iLock);
        iRunning = false;
        iState = KTransferNotStarted;
        return KTransferNotStarted;
    }
    return KTransferRunning;
}

void CAsyncHttpRequest::Worker(void* aSelf) { static_cast<CAsyncHttpRequest*>(aSelf)->Run(); }

void CAsyncHttpRequest::Run() {
    platform::THttpRequest request;
    request.iUrl = iUrl;
    request.iUserAgent = iUserAgent;
    request.iBody = iBody.Data();
    request.iBodyLength = iBody.Length();
    request.iPost = iPost;
    request.iAcceptCompressed = iAcceptCompressed;
    request.iIdleLimitMs = iIdleLimitMs;
    bool streaming;
    {
        std::lock_guard<std::mutex> lock(iLock);
        streaming = iStream != nullptr;
    }
    request.iMaxBodyBytes = streaming ? 0 : KMaxReplyBytes;
    int32_t status = 0;
    const int32_t result = iSession.Perform(request, *this, status);
    int32_t state = StateOfResult(result, status);
    std::unique_lock<std::mutex> lock(iLock);
    if (iReplyFailed) state = KTransferNoBuffer;
    // A streamed body is done once the poll has handed its last bytes on.
    if (state == KTransferDone && streaming) {
        iDrained.wait(lock, [this] { return iReply.Length() == 0 || iStopWaiting || iStreamRefused; });
        if (iStreamRefused) state = KTransferStreamRefused;
        else if (iStopWaiting) state = KTransferCancelled;
    }
    iState = state;
    iRunning = false;
    lock.unlock();
    iEnded.Set();
}

bool CAsyncHttpRequest::OnBody(const uint8_t* aBytes, int32_t aLength) {
    std::unique_lock<std::mutex> lock(iLock);
    if (!iStream) {
        if (!iReply.Append(aBytes, aLength)) {
            iReplyFailed = true;
            return false;
        }
        return true;
    }
    // The poll passes the bytes on; the worker waits while the buffer is full.
    iDrained.wait(lock, [this] { return iReply.Length() < iStreamRoom || iStopWaiting || iStreamRefused; });
    if (iStopWaiting || iStreamRefused) return false;
    if (!iReply.Append(aBytes, aLength)) {
        iReplyFailed = true;
        return false;
    }
    return true;
}

void CAsyncHttpRequest::Poll() {
    TByteBuffer bytes;
    MAsyncHttpRequestStream* stream;
    {
        std::lock_guard<std::mutex> lock(iLock);
        stream = iStream;
        if (!stream || iReply.Length() == 0 || iStreamRefused) return;
        bytes = static_cast<TByteBuffer&&>(iReply);
    }
    const bool accepted = stream->Write(bytes.Data(), bytes.Length());
    {
        std::lock_guard<std::mutex> lock(iLock);
        if (!accepted) iStreamRefused = true;
    }
    iDrained.notify_all();
}

bool CAsyncHttpRequest::IsRunning() {
    std::lock_guard<std::mutex> lock(iLock);
    return iRunning;
}

int32_t CAsyncHttpRequest::State() {
    std::lock_guard<std::mutex> lock(iLock);
    return iState;
}

void CAsyncHttpRequest::Join() {
    if (!iThread) return;
    JoinWorkerThread(iThread);
    iThread = 0;
}

void CAsyncHttpRequest::Cancel() {
    if (IsRunning()) {
        iSession.Cancel();
        {
            std::lock_guard<std::mutex> lock(iLock);
            iStopWaiting = true;
        }
        iDrained.notify_all();
    }
    Join();
}

void CAsyncHttpRequest::OpenSession() { iSession.Open(); }

void CAsyncHttpRequest::CloseSession() {
    Cancel();
    iSession.Close();
}
