/*
 * Turns the bus client's discovery and pairing into the start, poll and stop steps of a discovery
 * back-end. Each poll of running work pumps the client, reads its result and answers 1 for still
 * running, 0 for finished or -1 for failed. The device search and the service search keep separate
 * running flags but share one client. The info object given to a service search is borrowed until
 * its poll ends or it is cancelled.
 */
#include "phone/bluetooth/BluezDiscovery.h"

#include <cstring>

#include "foundation/active/Active.h"
#include "phone/bluetooth/ScriptedDiscovery.h"
#include "platform/Bluez.h"

namespace bluetooth_interface {

namespace {

template <size_t N> void CopyCut(char (&aTo)[N], const std::string& aFrom) {
    // One byte is kept for the zero: with N = 64, a text of 70 bytes is cut to its first 63.
    const size_t n = aFrom.size() < N - 1 ? aFrom.size() : N - 1;
    std::memcpy(aTo, aFrom.data(), n);
    aTo[n] = 0;
}

} // namespace

CBluezDeviceDiscovery* CBluezDeviceDiscovery::New(const char* aBusAddress) {
    platform::CBluezClient* client = platform::CBluezClient::Connect(aBusAddress);
    if (!client) return nullptr;
    auto* discovery = new CBluezDeviceDiscovery;
    if (!discovery) {
        delete client;
        return nullptr;
    }
    // The object owns the client from here on. The other methods use it unchecked, because New
    // makes no object without one.
    discovery->iClient = client;
    return discovery;
}

CBluezDeviceDiscovery::~CBluezDeviceDiscovery() {
    if (iClient) {
        if (iSearching) iClient->StopDiscovery();
        iClient->CancelPairing();
    }
    delete iClient;
}

void CBluezDeviceDiscovery::ListDevices() {
    for (const platform::TBluezDevice& device : iClient->Devices()) {
        // This runs on every poll over all the devices the client knows, so addresses already
        // listed must be skipped or each poll would add them again.
        if (device.iAddress.empty() || HasResult(device.iAddress.c_str())) continue;
        TPhoneDiscoveryRec record;
        std::memset(&record, 0, sizeof(record));
        CopyCut(record.iAddress, device.iAddress);
        CopyCut(record.iName, device.iName);
        // Only the low 24 bits are kept, the width of a Bluetooth device class: 0x015A020C becomes
        // 0x5A020C.
        record.iClass = int32_t(device.iClass & 0xFFFFFF);
        if (SearchListsDevice(*this, record.iClass)) (void)AppendResult(record);
    }
}

int32_t CBluezDeviceDiscovery::StartSearch() {
    if (!iResults) CreateResultList();
    if (iClient->StartDiscovery() != 0) return -1;
    iSearching = true;
    iSearchStart = TickCountMs();
    IncrementCounter();
    return 0;
}

int32_t CBluezDeviceDiscovery::PollSearch(int32_t) {
    if (!iSearching) return 0;
    iClient->Pump();
    if (iClient->DiscoveryResult() == platform::CBluezClient::KFailed) {
        iSearching = false;
        return -1;
    }
    // Listing comes before the window check, so devices learned in the last pump still count. With
    // a 10000 ms window begun at tick 5000, a poll at 14900 answers 1 and one at 15000 stops the
    // discovery and answers 0.
    ListDevices();
    if (TickCountMs() - iSearchStart < iWindowMs) return 1;
    iClient->StopDiscovery();
    iSearching = false;
    return 0;
}

void CBluezDeviceDiscovery::StopSearch() {
    if (iSearching) iClient->StopDiscovery();
    iSearching = false;
}

int32_t CBluezDeviceDiscovery::StartServiceSearch(const TPhoneDiscoveryRec& aTarget, IDeviceInfo* aInfo) {
    if (!aInfo) return -1;
    iServiceTarget = aTarget;
    // The address is handed on as a C string, so the copy is ended by force, whatever the caller's
    // record holds.
    iServiceTarget.iAddress[sizeof(iServiceTarget.iAddress) - 1] = 0;
    iServiceInfo = aInfo;
    iServiceRunning = iClient->StartPairing(iServiceTarget.iAddress, iPin) == 0;
    return iServiceRunning ? 0 : -1;
}

int32_t CBluezDeviceDiscovery::PollServiceSearch(int32_t) {
    if (!iServiceRunning || !iServiceInfo) return -1;
    iClient->Pump();
    const int32_t result = iClient->PairingResult();
    if (result == platform::CBluezClient::KRunning) return 1;
    iServiceRunning = false;
    IDeviceInfo& info = *iServiceInfo;
    // The borrowed pointer is dropped on success and failure alike; a further poll then answers -1
    // and does not write to the caller's object again.
    iServiceInfo = nullptr;
    if (result != platform::CBluezClient::KDone) return -1;
    const platform::TBluezDevice* device = iClient->FindDevice(iServiceTarget.iAddress);
    info.Clear();
    TPhoneDiscoveryRec& record = info.DiscoveryRecord();
    record = iServiceTarget;
    // The chosen record is the base, and the service's name and class replace it only when they
    // are present. An unknown device still succeeds, with no profiles.
    if (device) {
        if (!device->iName.empty()) CopyCut(record.iName, device->iName);
        if (device->iClass) record.iClass = int32_t(device->iClass & 0xFFFFFF);
    }
    std::memcpy(info.Pin(), iPin, std::strlen(iPin) + 1);
    if (device) {
        for (uint16_t service : device->iServices) {
            TPhoneProfileInfo profile;
            profile.Reset();
            CopyCut(profile.iName, ServiceClassName(service));
            profile.iServiceClass = service;
            info.AddProfile(profile);
        }
    }
    return 0;
}

void CBluezDeviceDiscovery::CancelServiceSearch() {
    if (iServiceRunning) iClient->CancelPairing();
    iServiceRunning = false;
    iServiceInfo = nullptr;
}

} // namespace bluetooth_interface
