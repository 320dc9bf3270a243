// The system's Bluetooth service as a client sees it over the message bus:
// the first adapter (its power), device discovery, the devices and their
// services, and pairing with a PIN through an agent of ours. Everything is
// asynchronous: a call starts the request, Pump reads and dispatches what
// the bus sent (never blocking), and the result operations say how the
// request stands. One client per user; it keeps its own bus connection.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct TBluezDevice {
    std::string iPath;     // the device's object path
    std::string iAddress;  // "00:1A:2B:3C:4D:5E"
    std::string iName;     // the name, else the alias; may be empty
    uint32_t iClass = 0;   // the device class, 0 when not told
    std::vector<uint16_t> iServices;  // 16-bit service classes of its service UUIDs
    bool iPaired = false;
    uint32_t iChanges = 0;  // counts the updates the device got
};

class CBluezClient {
public:
    static constexpr int32_t KRunning = 1;
    static constexpr int32_t KDone = 0;
    static constexpr int32_t KFailed = -1;
    static constexpr int32_t KIdle = -2;  // nothing was asked
    // The devices held at most; the service's further ones are not taken.
    static constexpr int32_t KMaxDevices = 256;

    // Connects to the bus (an empty address: the system bus) and finds the
    // service's first adapter. Null when there is no bus, no service or no
    // adapter, or memory runs out.
    static CBluezClient* Connect(const char* aBusAddress);
    ~CBluezClient();
    CBluezClient(const CBluezClient&) = delete;
    CBluezClient& operator=(const CBluezClient&) = delete;

    void Pump();
    bool IsConnected() const;
    const std::string& AdapterPath() const { return iAdapterPath; }

    // ---- power of the adapter
    int32_t SetPowered(bool aOn);  // 0 asked, negative when it cannot be asked
    int32_t PowerResult() const { return iPowerResult; }
    bool IsPowered() const { return iPowered; }

    // ---- discovery: the devices known to the service, those seen since
    // the search started included
    int32_t StartDiscovery();  // 0 asked
    int32_t DiscoveryResult() const { return iDiscoveryResult; }
    void StopDiscovery();
    bool IsDiscovering() const { return iDiscovering; }
    const std::vector<TBluezDevice>& Devices() const { return iDevices; }
    const TBluezDevice* FindDevice(const char* aAddress) const;

    // ---- pairing with a PIN (the agent answers the service's PIN and
    // passkey requests for this device only, with aPin); afterwards the
    // device's services are read again
    int32_t StartPairing(const char* aAddress, const char* aPin);  // 0 asked
    int32_t PairingResult() const { return iPairResult; }
    const std::string& PairingError() const { return iPairError; }
    void CancelPairing();

    // Reads marshalled messages (the bus's wire form, one after the other)
    // as if the service had sent them: its signals and its answer listing
    // the objects it has. For readers of what the service says (the fuzz
    // target): a client of no bus (null when memory runs out) and the number
    // of messages read, -1 when the bytes hold no whole message.
    static CBluezClient* NewUnconnected();
    int32_t ReadServiceMessages(const uint8_t* aBytes, int32_t aLength);

    // Handlers of the bus (public for the library's callbacks).
    struct TPrivate;
    TPrivate* iPrivate = nullptr;

private:
    CBluezClient() = default;
    friend struct TPrivate;

    std::string iAdapterPath;
    bool iPowered = false;
    bool iDiscovering = false;
    int32_t iPowerResult = KIdle;
    int32_t iDiscoveryResult = KIdle;
    int32_t iPairResult = KIdle;
    std::string iPairError;
    std::string iPairPath;  // the device being paired
    std::string iPin;
    std::vector<TBluezDevice> iDevices;
};

// The 16-bit service class of a service UUID of the Bluetooth base
// ("0000110a-0000-1000-8000-00805f9b34fb"); 0 for any other UUID.
uint16_t ServiceClassOfUuid(const char* aUuid);

} // namespace platform
