// The search for Bluetooth devices and their services. CDeviceDiscovery
// holds the search settings (what to look for, the PIN to offer, a pairing
// option), the list of devices found, and the platform operations, which a
// back-end fills in: the desktop's (finds nothing), the system Bluetooth
// service's over the message bus, and one driven by a script file.
//
// The three poll operations share one convention: 0 finished, positive
// still running, negative failed. A back-end raises the counter once it has
// started a search, so that callers stepping periodically do not start it
// again.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/containers/Array.h"
#include "phone/bluetooth/DeviceInfo.h"

namespace bluetooth_interface {

class IDeviceDiscovery {
public:
    virtual ~IDeviceDiscovery() = default;
    virtual int32_t SetPhoneSearch(int32_t aValue) = 0;
    virtual int32_t SetHeadsetSearch(int32_t aValue) = 0;
    virtual int32_t SetThirdSearch(int32_t aValue) = 0;
    virtual void SetPairingOption(int32_t aValue) = 0;
    virtual int32_t SetAllDevicesSearch(int32_t aValue) = 0;
    virtual int32_t SetPin(const char* aPin) = 0;
    virtual int32_t HeadsetSearch() const = 0;
    virtual int32_t PhoneSearch() const = 0;
    virtual int32_t ThirdSearch() const = 0;
    virtual int32_t AllDevicesSearch() const = 0;
    virtual void PlatformHook() = 0;
    virtual void PlatformWait() = 0;
    virtual int32_t PlatformQuery(int32_t aArgument) = 0;
    virtual int32_t StartSearch() = 0;
    virtual int32_t PollSearch(int32_t aArgument) = 0;
    virtual void StopSearch() = 0;
    virtual int32_t PinServiceSearch(int32_t aFirst, int32_t aSecond) = 0;
    virtual int32_t StartServiceSearch(const TPhoneDiscoveryRec& aTarget, IDeviceInfo* aInfo) = 0;
    virtual int32_t PollServiceSearch(int32_t aArgument) = 0;
    virtual void CancelServiceSearch() = 0;
    virtual void PrepareServiceSearch() = 0;
    virtual void CreateResultList() = 0;
    virtual void DeleteResultList() = 0;
    virtual int32_t RemoveResultsNamed(const char* aName) = 0;
    virtual int32_t Counter() const = 0;
    virtual void ResetCounter() = 0;
    virtual void IncrementCounter() = 0;
    virtual int32_t ResultCount() const = 0;
    virtual int32_t SortResultsByName() = 0;
    virtual const TPhoneDiscoveryRec& Result(int32_t aIndex) const = 0;
    virtual void StartDeviceRequest(int32_t aArgument) = 0;
    virtual int32_t PollDeviceRequest(int32_t aArgument, TPhoneDiscoveryRec& aTarget) = 0;
};

class CDeviceDiscovery : public CBase, public IDeviceDiscovery {
public:
    static constexpr int32_t KResultGranularity = 8;
    static constexpr const char* KDefaultPin = "5836";

    CDeviceDiscovery();
    ~CDeviceDiscovery() override;

    int32_t SetPhoneSearch(int32_t aValue) override;
    int32_t SetHeadsetSearch(int32_t aValue) override;
    int32_t SetThirdSearch(int32_t aValue) override;
    void SetPairingOption(int32_t aValue) override { iPairingOption = aValue; }
    int32_t SetAllDevicesSearch(int32_t aValue) override;
    int32_t SetPin(const char* aPin) override;
    int32_t HeadsetSearch() const override { return iHeadsetSearch; }
    int32_t PhoneSearch() const override { return iPhoneSearch; }
    int32_t ThirdSearch() const override { return iThirdSearch; }
    int32_t AllDevicesSearch() const override { return iAllDevicesSearch; }

    // The platform operations; the base searches for nothing.
    void PlatformHook() override {}
    void PlatformWait() override {}
    int32_t PlatformQuery(int32_t) override { return 0; }
    int32_t StartSearch() override { return -1; }
    int32_t PollSearch(int32_t) override { return 0; }
    void StopSearch() override {}
    int32_t PinServiceSearch(int32_t, int32_t) override { return -1; }
    int32_t StartServiceSearch(const TPhoneDiscoveryRec&, IDeviceInfo*) override { return -1; }
    int32_t PollServiceSearch(int32_t) override { return 0; }
    void CancelServiceSearch() override {}
    void PrepareServiceSearch() override {}

    void CreateResultList() override;
    void DeleteResultList() override;
    int32_t RemoveResultsNamed(const char* aName) override;
    int32_t Counter() const override { return iCounter; }
    void ResetCounter() override { iCounter = 0; }
    void IncrementCounter() override { ++iCounter; }
    int32_t ResultCount() const override { return iResults ? iResults->Count() : 0; }
    int32_t SortResultsByName() override;
    const TPhoneDiscoveryRec& Result(int32_t aIndex) const override { return (*iResults)[aIndex]; }
    void StartDeviceRequest(int32_t) override {}
    int32_t PollDeviceRequest(int32_t, TPhoneDiscoveryRec&) override { return 0; }

    const char* Pin() const { return iPin; }
    int32_t PairingOption() const { return iPairingOption; }

protected:
    // Adds a found device (the list is made when there is none); the
    // texts are cut to their arrays. KErrNoMemory when it cannot grow.
    int32_t AppendResult(const TPhoneDiscoveryRec& aRecord);
    // 1 when a device with this address is in the list already.
    int32_t HasResult(const char* aAddress) const;

    CArrayFix<TPhoneDiscoveryRec>* iResults = nullptr;
    int32_t iHeadsetSearch = 0;
    char iPin[32] = {};
    int32_t iPairingOption = 0;
    int32_t iPhoneSearch = 0;
    int32_t iUnknownWord = -1;
    int32_t iThirdSearch = 0;
    int32_t iAllDevicesSearch = 0;
    int32_t iCounter = 0;

private:
    int32_t SelectSearch(int32_t& aWord, int32_t aValue);
};

// The desktop's back-end: searches start and finish at once and find nothing.
class CWindowsPhoneDiscovery : public CDeviceDiscovery {
public:
    static CWindowsPhoneDiscovery* New();
    ~CWindowsPhoneDiscovery() override;
    int32_t StartSearch() override { return 0; }
    int32_t PinServiceSearch(int32_t, int32_t) override { return 0; }
    int32_t StartServiceSearch(const TPhoneDiscoveryRec&, IDeviceInfo*) override { return 0; }
};

// The back-end the system uses: the script named in the debug settings
// ([Bluetooth] DiscoveryScript=), else the system's Bluetooth service when
// the bus has one, else the desktop's. Null when memory runs out.
CDeviceDiscovery* NewDeviceDiscovery();

// The name of a service class as the records show it ("" when unknown).
const char* ServiceClassName(int32_t aServiceClass);

} // namespace bluetooth_interface
