// A device-discovery back-end driven by a script file, for tests and for
// trying the pairing screens without a radio. The format is a text of one
// statement per line (docs/formats/discovery-script.md):
//
//   device 00:1A:2B:3C:4D:5E 0x5a020c Alice's phone
//   service 00:1A:2B:3C:4D:5E 0x111f 3 Hands-free gateway
//   pin 00:1A:2B:3C:4D:5E 1234
//   searchtime 2000
//   servicetime 500
//   fail search
//   fail service 00:1A:2B:3C:4D:5E
//
// A search reveals one device per poll and finishes once every device is
// listed and the search time (milliseconds of the process clock) is over.
// A service search of a device with a PIN fails unless the PIN offered is
// that one. Lines the reader does not take are counted and skipped.
#pragma once
#include <cstdint>
#include <vector>

#include "phone/bluetooth/DeviceDiscovery.h"

namespace bluetooth_interface {

class CScriptedDeviceDiscovery : public CDeviceDiscovery {
public:
    static constexpr int32_t KMaxDevices = 64;
    static constexpr int32_t KMaxServices = 32;
    static constexpr int32_t KMaxScriptBytes = 1 << 20;

    // Null when the file cannot be read (or is larger than a megabyte) or
    // memory runs out.
    static CScriptedDeviceDiscovery* New(const char* aPath);
    static CScriptedDeviceDiscovery* NewFromText(const char* aText, int32_t aLength);
    ~CScriptedDeviceDiscovery() override;

    int32_t StartSearch() override;
    int32_t PollSearch(int32_t aArgument) override;
    void StopSearch() override;
    int32_t PinServiceSearch(int32_t, int32_t) override { return 0; }
    int32_t StartServiceSearch(const TPhoneDiscoveryRec& aTarget, IDeviceInfo* aInfo) override;
    int32_t PollServiceSearch(int32_t aArgument) override;
    void CancelServiceSearch() override;

    int32_t ScriptedDeviceCount() const { return int32_t(iDevices.size()); }
    int32_t RefusedLines() const { return iRefusedLines; }

private:
    struct TScriptDevice {
        TPhoneDiscoveryRec iRecord;
        std::vector<TPhoneProfileInfo> iServices;
        char iPin[32];
        bool iHasPin;
        bool iServiceFails;
    };

    CScriptedDeviceDiscovery() = default;
    void Read(const char* aText, int32_t aLength);
    void ReadLine(const char* aLine);
    TScriptDevice* DeviceOf(const char* aAddress);
    bool IsSearched(const TPhoneDiscoveryRec& aRecord) const;

    std::vector<TScriptDevice> iDevices;
    int32_t iRefusedLines = 0;
    int32_t iSearchMs = 0;
    int32_t iServiceMs = 0;
    bool iSearchFails = false;
    bool iSearching = false;
    int32_t iRevealed = 0;
    int64_t iSearchStart = 0;
    int32_t iServiceTarget = -1;
    IDeviceInfo* iServiceInfo = nullptr;
    int64_t iServiceStart = 0;
};

// The major class of a device class ("phone" 2, "audio" 4) and whether a
// search of the given words lists it: a phone search lists phones, a
// headset search audio devices, the others every device.
int32_t MajorDeviceClass(int32_t aDeviceClass);
bool SearchListsDevice(const IDeviceDiscovery& aSearch, int32_t aDeviceClass);

} // namespace bluetooth_interface
