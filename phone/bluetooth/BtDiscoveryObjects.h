// The device search and the pairing as the screens use them: the device
// discovery searches for phones, headsets or every device and reports the
// whole list found so far to one callback; the profile discovery pairs with
// one chosen device, searches its services and reports which phone
// functions it offers. Both run on the platform's discovery back-end and
// are polled by the Bluetooth manager's pass. While either works, the phone
// object's link to the current phone is suspended; the current phone the
// settings hold is kept aside and put back when the work ends without a
// new phone.
#pragma once
#include <cstdint>
#include <functional>

#include "foundation/active/Base.h"
#include "phone/bluetooth/DeviceDiscovery.h"
#include "phone/bluetooth/DeviceInfo.h"

namespace bluetooth_interface {

class IBtPhone;
class MPhoneHost;

// Makes the platform back-end (null when it cannot); the system's is
// NewDeviceDiscovery.
using TDiscoveryBackEndFactory = std::function<CDeviceDiscovery*()>;

// ---- one found device
class IBtDiscoveredDevice {
public:
    virtual const char* Name() const = 0;
    virtual int32_t DeviceClass() const = 0;
    virtual ~IBtDiscoveredDevice() = default;
};

class CBtDiscoveredDevice : public CBase, public IBtDiscoveredDevice {
public:
    explicit CBtDiscoveredDevice(const TPhoneDiscoveryRec& aRecord);
    const char* Name() const override { return iName; }
    int32_t DeviceClass() const override { return iClass; }
    const char* Address() const { return iAddress; }

private:
    char iName[64];
    int32_t iClass;
    char iAddress[64];
};

// ---- the device search
class IBtDeviceDiscoveryCallback {
public:
    // The whole list so far (not owned; valid until the next search starts).
    virtual void OnDevicesFound(IBtDiscoveredDevice** aDevices, int aCount) = 0;
    virtual void OnDiscoveryFinished() = 0;
    virtual ~IBtDeviceDiscoveryCallback() = default;
};

class IBtDeviceDiscovery {
public:
    enum { KPhones = 1, KHeadsets = 2, KThird = 3, KAllDevices = 4 };
    virtual int32_t StartDiscovery(int32_t aKind) = 0;
    virtual void StopDiscovery() = 0;
    virtual void RequestFullList() = 0;
    virtual void SetCallback(IBtDeviceDiscoveryCallback* aCallback) = 0;
    virtual void RemoveCallback(IBtDeviceDiscoveryCallback* aCallback) = 0;
    virtual ~IBtDeviceDiscovery() = default;
};

class CBtDeviceDiscovery : public CBase, public IBtDeviceDiscovery {
public:
    static constexpr int32_t KMaxDevices = 32;

    // aHost and aPhone are not owned (aPhone may be null); the back-end is
    // owned. Null when memory runs out.
    static CBtDeviceDiscovery* New(MPhoneHost* aHost, IBtPhone* aPhone, CDeviceDiscovery* aBackEnd);
    ~CBtDeviceDiscovery() override;

    int32_t StartDiscovery(int32_t aKind) override;
    void StopDiscovery() override;
    void RequestFullList() override { iFullListRequested = 1; }
    void SetCallback(IBtDeviceDiscoveryCallback* aCallback) override { iCallback = aCallback; }
    void RemoveCallback(IBtDeviceDiscoveryCallback* aCallback) override;

    // One step of the search, from the manager's pass.
    void Poll();
    int32_t IsSearching() const { return iSearchingAnswer; }
    int32_t Count() const { return iCount; }
    CBtDiscoveredDevice* Device(int32_t aIndex) const { return aIndex >= 0 && aIndex < iCount ? iDevices[aIndex] : nullptr; }
    CDeviceDiscovery* BackEnd() const { return iBackEnd; }

private:
    CBtDeviceDiscovery(MPhoneHost* aHost, IBtPhone* aPhone, CDeviceDiscovery* aBackEnd)
        : iHost(aHost), iPhone(aPhone), iBackEnd(aBackEnd) {}
    void DeleteDevices();
    void SetSearching(int32_t aOn) { iSearching = iSearchingAnswer = aOn; }
    void FinishDiscovery();
    void EndSearch();

    MPhoneHost* iHost;
    CBtDiscoveredDevice* iDevices[KMaxDevices] = {};
    IBtDiscoveredDevice* iInterfaces[KMaxDevices] = {};  // the same devices, as the callback gets them
    IBtDeviceDiscoveryCallback* iCallback = nullptr;
    IBtPhone* iPhone;
    CDeviceDiscovery* iBackEnd;
    int32_t iCount = 0;
    int32_t iSearching = 0;
    int32_t iSearchingAnswer = 0;
    int32_t iFullListRequested = 0;
    CDeviceInfo iKeptPhone;
    // A copy of the current phone is held (only such a copy is put back).
    int32_t iHoldsPhone = 0;
};

// ---- the pairing and service search of one device
class IBtProfileDiscoveryCallback {
public:
    virtual void OnProfileFound(int32_t aBit, int32_t aReserved) = 0;
    virtual void OnProfileDiscoveryFinished(int32_t aFailed) = 0;
    virtual void OnDeviceRequestDone(int32_t aFailed, const TPhoneDiscoveryRec* aTarget) = 0;
    virtual ~IBtProfileDiscoveryCallback() = default;
};

class IBtProfileDiscovery {
public:
    virtual void Start(IBtDiscoveredDevice* aDevice) = 0;
    virtual void Cancel() = 0;
    virtual void StartDeviceRequest(int32_t aValue) = 0;
    virtual void SetCallback(IBtProfileDiscoveryCallback* aCallback) = 0;
    virtual void RemoveCallback(IBtProfileDiscoveryCallback* aCallback) = 0;
    virtual ~IBtProfileDiscovery() = default;
};

class CBtProfileDiscovery : public CBase, public IBtProfileDiscovery {
public:
    // The phone functions reported to the callback.
    enum { KHandsFree = 0x01, KPhoneBookOverHandsFree = 0x02, KPlatformPhoneBook = 0x08, KIrmcSync = 0x10,
           KTextMessages = 0x20 };
    static constexpr int32_t KTimeLimitMs = 120000;
    static constexpr int32_t KStepMs = 100;
    static constexpr const char* KPin = "5836";

    CBtProfileDiscovery(MPhoneHost* aHost, IBtPhone* aPhone, TDiscoveryBackEndFactory aFactory)
        : iHost(aHost), iPhone(aPhone), iFactory(std::move(aFactory)) {}
    ~CBtProfileDiscovery() override;

    void Start(IBtDiscoveredDevice* aDevice) override;
    void Cancel() override;
    void StartDeviceRequest(int32_t aValue) override;
    void SetCallback(IBtProfileDiscoveryCallback* aCallback) override { iCallback = aCallback; }
    void RemoveCallback(IBtProfileDiscoveryCallback* aCallback) override;

    // One step of the pairing; aBusy while a device search runs.
    void Poll(int32_t aBusy);
    int32_t IsIdle() const { return iIdle; }
    const TPhoneDiscoveryRec& Target() const { return iTarget; }
    CDeviceDiscovery* BackEnd() const { return iBackEnd; }

private:
    int32_t MakeBackEnd();
    void Fail();
    void EvaluateProfiles();

    MPhoneHost* iHost;
    IBtProfileDiscoveryCallback* iCallback = nullptr;
    IBtPhone* iPhone;
    TDiscoveryBackEndFactory iFactory;
    CDeviceDiscovery* iBackEnd = nullptr;
    int32_t iIdle = 1;
    int32_t iNoDeviceRequest = 1;
    int32_t iProfileMask = 0;
    int64_t iStepTime = 0;
    int64_t iStartTime = 0;
    TPhoneDiscoveryRec iTarget{};
    CDeviceInfo iWorking;
    CDeviceInfo iSaved;
};

// The phone link stopped for a device search or a pairing (the phone may
// be null), and started again after a search.
void SuspendPhoneLink(IBtPhone* aPhone);
void ResumePhoneLink(IBtPhone* aPhone);

} // namespace bluetooth_interface
