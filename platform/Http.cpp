/*
 * Runs HTTP exchanges on a libcurl easy handle driven through a multi handle, so that the waiting
 * thread can be woken from outside. Open makes both handles, and Perform sets up the easy handle
 * afresh, then loops over the multi handle until the exchange ends, is cancelled or idles too
 * long. Body bytes go from libcurl through OnWrite to the caller's receiver, and a TExchange on
 * Perform's stack carries counts and stop reasons back. Cancel only sets a flag and wakes the
 * loop; the flag stays set until ClearCancel.
 */
#include "platform/Http.h"

#include <curl/curl.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <mutex>

namespace platform {

namespace {

std::once_flag gCurlInit;
// Written inside call_once and read after InitCurl returns, so it needs no lock. A failed start of
// libcurl is remembered and not tried again.
bool gCurlReady = false;

void InitCurl() {
    std::call_once(gCurlInit, [] { gCurlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
}

using TClock = std::chrono::steady_clock;

// What OnWrite and the loop in Perform share for one exchange. The two flags are needed because
// libcurl reports a refused write with the same code whatever the reason.
struct TExchange {
    IHttpReceiver* iReceiver = nullptr;
    int64_t iMaxBody = 0;
    int64_t iReceived = 0;
    bool iStoppedByReceiver = false;
    bool iTooLarge = false;
    TClock::time_point iLastProgress;
};

size_t OnWrite(char* aData, size_t aSize, size_t aCount, void* aContext) {
    TExchange& exchange = *static_cast<TExchange*>(aContext);
    const size_t bytes = aSize * aCount;
    exchange.iLastProgress = TClock::now();
    // The piece is tested before it is passed on: with a limit of 1000 and 900 received, a piece
    // of 200 is refused whole and the receiver keeps its 900. The count is of bytes after
    // decompression.
    if (exchange.iMaxBody > 0 && exchange.iReceived + int64_t(bytes) > exchange.iMaxBody) {
        exchange.iTooLarge = true;
        return 0;
    }
    exchange.iReceived += int64_t(bytes);
    if (!exchange.iReceiver->OnBody(reinterpret_cast<const uint8_t*>(aData), int32_t(bytes))) {
        exchange.iStoppedByReceiver = true;
        return 0;
    }
    return bytes;
}

} // namespace

struct CHttpSession::TImpl {
    CURL* iEasy = nullptr;
    CURLM* iMulti = nullptr;
    std::atomic<bool> iCancel{false};
    std::mutex iLock;  // guards the multi handle against a wake-up while it goes
};

CHttpSession::CHttpSession() : iImpl(new TImpl) {}

CHttpSession::~CHttpSession() {
    Close();
    delete iImpl;
}

bool CHttpSession::Open() {
    if (IsOpen()) return true;
    InitCurl();
    if (!gCurlReady) return false;
    std::lock_guard<std::mutex> lock(iImpl->iLock);
    iImpl->iEasy = curl_easy_init();
    iImpl->iMulti = curl_multi_init();
    // Both handles exist or neither does, which lets IsOpen look at the easy handle alone.
    if (!iImpl->iEasy || !iImpl->iMulti) {
        if (iImpl->iEasy) curl_easy_cleanup(iImpl->iEasy);
        if (iImpl->iMulti) curl_multi_cleanup(iImpl->iMulti);
        iImpl->iEasy = nullptr;
        iImpl->iMulti = nullptr;
        return false;
    }
    return true;
}

void CHttpSession::Close() {
    std::lock_guard<std::mutex> lock(iImpl->iLock);
    if (iImpl->iEasy) curl_easy_cleanup(iImpl->iEasy);
    if (iImpl->iMulti) curl_multi_cleanup(iImpl->iMulti);
    iImpl->iEasy = nullptr;
    iImpl->iMulti = nullptr;
}

bool CHttpSession::IsOpen() const { return iImpl->iEasy != nullptr; }

void CHttpSession::Cancel() {
    // The flag goes up before the wake-up, so the loop finds it set when the poll returns.
    iImpl->iCancel = true;
    std::lock_guard<std::mutex> lock(iImpl->iLock);
    if (iImpl->iMulti) curl_multi_wakeup(iImpl->iMulti);
}

void CHttpSession::ClearCancel() { iImpl->iCancel = false; }

int32_t CHttpSession::Perform(const THttpRequest& aRequest, IHttpReceiver& aReceiver, int32_t& aStatus) {
    aStatus = 0;
    CURL* easy = iImpl->iEasy;
    CURLM* multi = iImpl->iMulti;
    if (!easy || !multi) return EHttpNoSession;
    if (iImpl->iCancel) return EHttpCancelled;

    TExchange exchange;
    exchange.iReceiver = &aReceiver;
    exchange.iMaxBody = aRequest.iMaxBodyBytes;
    exchange.iLastProgress = TClock::now();
    // Clears the options of the previous exchange, among them its POST fields and header list, but
    // keeps live connections for reuse.
    curl_easy_reset(easy);
    curl_easy_setopt(easy, CURLOPT_URL, aRequest.iUrl);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // An error status ends the exchange before its body reaches the receiver.
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    if (getenv("NAV_HTTP_DEBUG")) curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(aRequest.iIdleLimitMs));
    if (aRequest.iUserAgent && aRequest.iUserAgent[0]) curl_easy_setopt(easy, CURLOPT_USERAGENT, aRequest.iUserAgent);
    if (aRequest.iAcceptCompressed) curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    // Refuses a reply by its announced length before the body comes; OnWrite catches one that
    // grows too long unannounced.
    if (aRequest.iMaxBodyBytes > 0) curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(aRequest.iMaxBodyBytes));
    curl_slist* headers = nullptr;
    if (aRequest.iPost) {
        headers = curl_slist_append(headers, "Content-Type: application/octet-stream");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // libcurl doesn't copy the body, so it must stay in place until Perform returns. The
        // explicit length lets it hold zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, aRequest.iBody ? reinterpret_cast<const char*>(aRequest.iBody) : "");
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(aRequest.iBodyLength));
    }

    int32_t result = EHttpFailed;
    if (curl_multi_add_handle(multi, easy) == CURLM_OK) {
        // Differs from the initial count of 0, so the first pass restarts the idle clock.
        int64_t lastCount = -1;
        for (;;) {
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK) break;
            if (running == 0) {
                int left = 0;
                CURLcode code = CURLE_OK;
                while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                    if (message->msg == CURLMSG_DONE) code = message->data.result;
                }
                // CURLOPT_FAILONERROR turns a status of 400 or more into an error code, yet a
                // reply did come: a 404 gives EHttpCompleted with aStatus 404.
                if (code == CURLE_OK || code == CURLE_HTTP_RETURNED_ERROR) {
                    long status = 0;
                    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
                    aStatus = int32_t(status);
                    result = EHttpCompleted;
                } else if (exchange.iStoppedByReceiver) {
                    result = EHttpStoppedByReceiver;
                } else if (exchange.iTooLarge || code == CURLE_FILESIZE_EXCEEDED) {
                    result = EHttpTooLarge;
                } else if (code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT ||
                           code == CURLE_OPERATION_TIMEDOUT) {
                    result = code == CURLE_OPERATION_TIMEDOUT ? EHttpIdle : EHttpCannotConnect;
                } else if (code == CURLE_BAD_CONTENT_ENCODING) {
                    result = EHttpBadEncoding;
                } else {
                    result = EHttpBroken;
                }
                break;
            }
            // Looked at after the end of the exchange, so one that has already finished keeps its
            // own result.
            if (iImpl->iCancel) {
                result = EHttpCancelled;
                break;
            }
            // Progress is any body byte; a peer that stalls ends the exchange.
            if (exchange.iReceived != lastCount) {
                lastCount = exchange.iReceived;
                exchange.iLastProgress = TClock::now();
            }
            const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() -
                                                                                    exchange.iLastProgress);
            if (idle.count() >= aRequest.iIdleLimitMs) {
                result = EHttpIdle;
                break;
            }
            // Sleeps until there is traffic or a wake-up, at most 50 ms, which bounds how late the
            // idle limit is noticed.
            curl_multi_poll(multi, nullptr, 0, 50, nullptr);
        }
        // The easy handle must leave the multi handle before it can be added again by the next
        // Perform.
        curl_multi_remove_handle(multi, easy);
    }
    // libcurl reads the list during the exchange, so it is freed only now; null is accepted when
    // there was no POST.
    curl_slist_free_all(headers);
    return result;
}

} // namespace platform
