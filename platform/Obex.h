// The system's object-exchange service as a client sees it over the message
// bus: a phone book pulled from a phone, either through the phone-book
// access profile (a session, the phone's own contacts selected, the whole
// book pulled) or through the synchronisation profile (the phone book got
// whole). The service writes the vCards into a file we name, and reports
// the transfer's status as property changes. Everything is asynchronous:
// StartPull asks, Pump reads what the bus sent (never blocking), Result
// says how the pull stands. One pull at a time.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

class CObexClient {
public:
    static constexpr int32_t KRunning = 1;
    static constexpr int32_t KDone = 0;
    static constexpr int32_t KFailed = -1;
    static constexpr int32_t KIdle = -2;  // nothing was asked

    enum EProfile { KPhoneBookAccess = 0, KSynchronisation = 1 };

    // Connects to the bus (an empty address: the session bus the
    // environment names, none when it names none) and checks that the
    // service is on it. Null when there is no bus or no service.
    static CObexClient* Connect(const char* aBusAddress);
    ~CObexClient();
    CObexClient(const CObexClient&) = delete;
    CObexClient& operator=(const CObexClient&) = delete;

    // Asks for the phone book of the phone at aAddress ("00:1A:2B:3C:4D:5E")
    // into aTargetFile (which the service creates); 0 asked, negative when
    // it cannot be asked. A pull that still runs is cancelled first.
    int32_t StartPull(const char* aAddress, EProfile aProfile, const char* aTargetFile);
    void Pump();
    int32_t Result() const { return iResult; }
    // Why a pull failed (the service's error name, or what went wrong).
    const std::string& Error() const { return iError; }
    // Bytes the service reports written so far.
    int64_t Transferred() const { return iTransferred; }
    // Stops a running pull (the transfer cancelled, the session removed).
    void Cancel();
    // A pull that hears nothing from the service for this long fails.
    void SetSilenceLimitMs(int32_t aMs) { iSilenceLimitMs = aMs; }

    // Reads marshalled messages (the bus's wire form, one after the other)
    // as the service's answers and signals to a pull that runs: for readers
    // of what the service says (the fuzz target). A client of no bus (null
    // when memory runs out), which acts as if a pull had been asked; the
    // number of messages read, -1 when the bytes hold no whole message.
    static CObexClient* NewUnconnected();
    int32_t ReadServiceMessages(const uint8_t* aBytes, int32_t aLength);

    struct TPrivate;
    TPrivate* iPrivate = nullptr;

private:
    CObexClient() = default;
    friend struct TPrivate;

    int32_t iResult = KIdle;
    std::string iError;
    int64_t iTransferred = 0;
    int32_t iSilenceLimitMs = 30000;
};

} // namespace platform
