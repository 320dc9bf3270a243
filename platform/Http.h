// HTTP exchanges through libcurl, for the online layer's transfers: one
// session per transfer keeps its connections between exchanges; an exchange
// runs on the caller's thread (a transfer's worker) to its end, and may be
// cancelled from any other thread. Peers of https addresses are verified
// against the system's certificate authorities; only http and https are
// spoken, and redirections are not followed.
#pragma once
#include <cstdint>

namespace platform {

class IHttpReceiver {
public:
    virtual ~IHttpReceiver() = default;
    // Bytes of the reply body as they arrive: false ends the exchange.
    virtual bool OnBody(const uint8_t* aBytes, int32_t aLength) = 0;
};

struct THttpRequest {
    const char* iUrl = nullptr;
    const char* iUserAgent = nullptr;
    const uint8_t* iBody = nullptr;  // sent with POST when iPost is set
    int32_t iBodyLength = 0;
    bool iPost = false;
    bool iAcceptCompressed = false;  // "Accept-Encoding: gzip, deflate", expanded here
    int32_t iIdleLimitMs = 60000;    // no progress for that long ends the exchange
    int64_t iMaxBodyBytes = 0;       // a longer (or announced longer) body ends it; 0 no limit
};

enum THttpResult : int32_t {
    EHttpCompleted = 0,    // a reply came whole (any HTTP status)
    EHttpCannotConnect,    // the host cannot be resolved or reached
    EHttpIdle,             // no progress within the idle limit
    EHttpBroken,           // the connection broke off, or the reply is not HTTP
    EHttpStoppedByReceiver,
    EHttpCancelled,
    EHttpBadEncoding,      // a compressed reply that does not expand
    EHttpTooLarge,
    EHttpNoSession,
    EHttpFailed            // the library itself failed
};

class CHttpSession {
public:
    CHttpSession();
    ~CHttpSession();
    CHttpSession(const CHttpSession&) = delete;
    CHttpSession& operator=(const CHttpSession&) = delete;

    bool Open();  // true when a session is open
    void Close();
    bool IsOpen() const;
    // Runs one exchange to its end: the result, and the HTTP status when a
    // reply came (else 0).
    int32_t Perform(const THttpRequest& aRequest, IHttpReceiver& aReceiver, int32_t& aStatus);
    // Any thread: the running exchange (or the next one) ends soon with
    // EHttpCancelled; ClearCancel before a new exchange.
    void Cancel();
    void ClearCancel();

private:
    struct TImpl;
    TImpl* iImpl;
};

} // namespace platform
