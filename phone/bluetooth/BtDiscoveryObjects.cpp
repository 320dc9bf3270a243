/*
 * Runs the device search and the pairing as step machines: a start call prepares the state, and
 * later Poll calls advance the back-end and report to a callback. Each class owns its back-end and
 * suspends the phone link when it starts. The two also keep a copy of the host's current phone,
 * which is written back when the work ends without a replacement. Nothing advances in Poll while
 * no callback is set. Callbacks may remove themselves, so the pointer is tested again after calls
 * to them.
 */
#include "phone/bluetooth/BtDiscoveryObjects.h"

#include <cstring>
#include <new>

#include "foundation/active/Active.h"
#include "phone/handler/PhoneHandler.h"
#include "phone/handler/PhoneHost.h"

namespace bluetooth_interface {

namespace {

void CopyCut(char* aOut, size_t aSize, const char* aText) {
    // A null text gives an empty string. The length is bounded by aSize - 1, so aSize must be at
    // least 1.
    const size_t n = aText ? ::strnlen(aText, aSize - 1) : 0;
    if (n) std::memcpy(aOut, aText, n);
    aOut[n] = 0;
}

} // namespace

void SuspendPhoneLink(IBtPhone* aPhone) {
    if (!aPhone) return;
    aPhone->Disconnect();
    aPhone->SetProfilesSuspended(1);
    aPhone->SetPhoneModeActive(0);
    aPhone->SetLinkFlag1(0);
    aPhone->SetPhoneModePreferred(0);
}

void ResumePhoneLink(IBtPhone* aPhone) {
    if (!aPhone) return;
    // Reverses the four settings made by SuspendPhoneLink. The connection is prepared last, once
    // they are all back.
    aPhone->CancelSetUp();
    aPhone->SetProfilesSuspended(0);
    aPhone->SetPhoneModeActive(1);
    aPhone->SetPhoneModePreferred(1);
    aPhone->SetLinkFlag1(1);
    (void)aPhone->PrepareConnection(0);
}

// ------------------------------------------------------------ one found device

CBtDiscoveredDevice::CBtDiscoveredDevice(const TPhoneDiscoveryRec& aRecord) : iClass(aRecord.iClass) {
    CopyCut(iName, sizeof(iName), aRecord.iName);
    CopyCut(iAddress, sizeof(iAddress), aRecord.iAddress);
}

// ------------------------------------------------------------ the device search

CBtDeviceDiscovery* CBtDeviceDiscovery::New(MPhoneHost* aHost, IBtPhone* aPhone, CDeviceDiscovery* aBackEnd) {
    // The back-end belongs to this call even when it fails. A factory that returned null ends here
    // too, and the manager reports it as KErrNoMemory.
    if (!aBackEnd) return nullptr;
    CBtDeviceDiscovery* self = new CBtDeviceDiscovery(aHost, aPhone, aBackEnd);
    if (!self) delete aBackEnd;
    return self;
}

CBtDeviceDiscovery::~CBtDeviceDiscovery() {
    if (iSearching && iBackEnd) iBackEnd->StopSearch();
    DeleteDevices();
    delete iBackEnd;
}

void CBtDeviceDiscovery::DeleteDevices() {
    // The devices are deleted through this table only; the interface table points at the same
    // objects and is just cleared. Pointers that a callback received earlier are dead after this.
    for (CBtDiscoveredDevice*& device : iDevices) {
        delete device;
        device = nullptr;
    }
    for (IBtDiscoveredDevice*& device : iInterfaces) device = nullptr;
    iCount = 0;
}

int32_t CBtDeviceDiscovery::StartDiscovery(int32_t aKind) {
    // The phone link stops for the search; the current phone is kept aside.
    if (iPhone && iHost) {
        iKeptPhone.Assign(iHost->CurrentPhone());
        iHoldsPhone = 1;
    }
    SuspendPhoneLink(iPhone);
    // The back-end's list and the device table must be emptied together, because Poll reads new
    // results from index iCount on. If iCount stayed at 3, the first three results of the new
    // search would be passed over.
    iBackEnd->ResetCounter();
    iBackEnd->DeleteResultList();
    DeleteDevices();
    iFullListRequested = 0;
    // Every kind selects its search words, phones included: the back-end
    // would otherwise keep the words of the search before.
    switch (aKind) {
        case KHeadsets: (void)iBackEnd->SetHeadsetSearch(1); break;
        case KThird: (void)iBackEnd->SetThirdSearch(1); break;
        case KAllDevices: (void)iBackEnd->SetAllDevicesSearch(1); break;
        default: (void)iBackEnd->SetPhoneSearch(1); break;
    }
    (void)iBackEnd->StartSearch();
    // Searching is set whatever StartSearch answered. The bus back-end answers 0 to a poll when no
    // search runs, so a failed start is reported as finished at the next Poll.
    SetSearching(1);
    return 1;
}

void CBtDeviceDiscovery::FinishDiscovery() {
    // Only a copy that a search took goes back: a record never taken would
    // wipe the current phone.
    if (iHoldsPhone && iHost) iHost->CurrentPhone().Assign(iKeptPhone);
    // Clearing the mark lets this run twice, as when StopDiscovery is followed by RemoveCallback:
    // the second call resumes the link but leaves the current phone alone.
    iHoldsPhone = 0;
    ResumePhoneLink(iPhone);
}

void CBtDeviceDiscovery::StopDiscovery() {
    if (!iSearching) return;
    SetSearching(0);
    iBackEnd->StopSearch();
    FinishDiscovery();
    iFullListRequested = 0;
    // The callback comes last, so a new search that it starts is not undone by the clean-up above.
    if (iCallback) iCallback->OnDiscoveryFinished();
}

void CBtDeviceDiscovery::RemoveCallback(IBtDeviceDiscoveryCallback*) {
    iCallback = nullptr;
    // After a search that ran to its end, this is where the kept phone returns and the link
    // resumes. With a link already up both are left out, as the older copy would overwrite the
    // current phone.
    if (!iPhone || iPhone->IsLinkUp() == 0) FinishDiscovery();
}

void CBtDeviceDiscovery::EndSearch() {
    // Unlike StopDiscovery, this neither restores the phone nor resumes the link; the kept copy
    // stays held until the callback is removed.
    SetSearching(0);
    iBackEnd->StopSearch();
}

void CBtDeviceDiscovery::Poll() {
    if (!iCallback) return;
    int32_t result = 1;
    bool ended = false, added = false;
    if (iSearching) {
        result = iBackEnd->PollSearch(1);
        const int32_t found = iBackEnd->ResultCount();
        // The table keeps the first devices found; a radio full of devices
        // does not grow it.
        while (iCount < found && iCount < KMaxDevices) {
            CBtDiscoveredDevice* device = new CBtDiscoveredDevice(iBackEnd->Result(iCount));
            if (!device) break;
            iInterfaces[iCount] = device;
            iDevices[iCount++] = device;
            added = true;
        }
        // A failed search ends as a finished one does, so that the screen
        // stops waiting for it.
        if (result == 0 || result == -1) {
            EndSearch();
            ended = true;
        }
    }
    if (iFullListRequested) {
        // Cleared before the call, so a request made inside the callback is answered in the next
        // pass. A request is answered even when no search runs, possibly with a count of 0.
        iFullListRequested = 0;
        if (iCallback) iCallback->OnDevicesFound(iInterfaces, iCount);
    } else if (added && iCallback) {
        iCallback->OnDevicesFound(iInterfaces, iCount);
    }
    // The end is told after the list, so devices found in the last step reach the screen first.
    if (ended && iCallback) iCallback->OnDiscoveryFinished();
}

// ------------------------------------------------------------ pairing

CBtProfileDiscovery::~CBtProfileDiscovery() {
    if (iBackEnd) iBackEnd->CancelServiceSearch();
    delete iBackEnd;
}

int32_t CBtProfileDiscovery::MakeBackEnd() {
    // Made at first use and then kept. When the factory returns null, the next call tries again.
    if (!iBackEnd && iFactory) iBackEnd = iFactory();
    return iBackEnd ? 1 : 0;
}

void CBtProfileDiscovery::Start(IBtDiscoveredDevice* aDevice) {
    // No method of this class resumes the link, not even after a failure.
    SuspendPhoneLink(iPhone);
    std::memset(&iTarget, 0, sizeof(iTarget));
    if (aDevice) {
        CopyCut(iTarget.iName, sizeof(iTarget.iName), aDevice->Name());
        // The interface has no address, so only a CBtDiscoveredDevice supplies one; for other
        // implementations the target's address stays empty.
        if (const auto* found = dynamic_cast<const CBtDiscoveredDevice*>(aDevice))
            CopyCut(iTarget.iAddress, sizeof(iTarget.iAddress), found->Address());
        iTarget.iClass = aDevice->DeviceClass();
    }
    if (iHost) iSaved.Assign(iHost->CurrentPhone());
    iProfileMask = 0;
    iWorking.DunSettings().Clear();
    std::memset(&iWorking.MakerModel(), 0, sizeof(TPhoneMakerModel));
    const int32_t zero = 0;
    iWorking.SetPhoneOption1(&zero);
    iWorking.SetPhoneOption2(&zero);
    if (!MakeBackEnd()) {
        // Ends as Fail() does: the callback is told, then the current phone is put back.
        if (iCallback) iCallback->OnProfileDiscoveryFinished(1);
        iIdle = 1;
        if (iHost) iHost->CurrentPhone().Assign(iSaved);
        return;
    }
    iBackEnd->ResetCounter();
    iBackEnd->PrepareServiceSearch();
    iWorking.Clear();
    // Zero rather than the present time, so that the first step need not wait KStepMs from here.
    iStepTime = 0;
    iIdle = 0;
    iStartTime = TickCountMs();
}

// The callback hears of the failure first (the phone manager forgets the
// phone it was given), then the current phone from before comes back.
void CBtProfileDiscovery::Fail() {
    if (iCallback) iCallback->OnProfileDiscoveryFinished(1);
    iIdle = 1;
    if (iHost) iHost->CurrentPhone().Assign(iSaved);
}

void CBtProfileDiscovery::Cancel() {
    // The back-end is stopped first because it holds a pointer to iWorking. When no pairing runs,
    // the callback hears nothing.
    if (iBackEnd) iBackEnd->CancelServiceSearch();
    if (!iIdle) Fail();
}

void CBtProfileDiscovery::StartDeviceRequest(int32_t aValue) {
    if (!MakeBackEnd()) return;
    iBackEnd->StartDeviceRequest(aValue);
    iNoDeviceRequest = 0;
}

void CBtProfileDiscovery::RemoveCallback(IBtProfileDiscoveryCallback* aCallback) {
    if (iCallback == aCallback) iCallback = nullptr;
}

void CBtProfileDiscovery::EvaluateProfiles() {
    // A device with neither service does not become the current phone, yet Poll still reports the
    // discovery as finished without failure. One with dial-up alone does become it, though no row
    // reports that service.
    if (!iWorking.HasProfile(KServiceHandsFreeGateway) && !iWorking.HasProfile(KServiceDialUpNetworking)) return;
    if (iHost) iHost->CurrentPhone().Assign(iWorking);
    iStepTime = 0;
    iProfileMask = 0;
    struct TRow {
        int32_t iService, iOwnBit, iReported;
    };
    static constexpr TRow KRows[] = {
        {KServiceHandsFreeGateway, 0x01, KHandsFree},
        {KServiceHandsFreeGateway, 0x02, KPhoneBookOverHandsFree},
        {KServiceHandsFreeGateway, 0x08, KTextMessages},
        {2, 0x10, KPlatformPhoneBook},
        {KServiceIrmcSync, 0x20, KIrmcSync},
    };
    for (const TRow& row : KRows) {
        if (!iWorking.HasProfile(row.iService) || (iProfileMask & row.iOwnBit)) continue;
        // The mask uses its own bits, which differ from the reported ones: text messages are 0x08
        // here but reported as 0x20. A device with the hands-free gateway alone leaves the mask at
        // 0x0B and reports 0x01, 0x02 and 0x20.
        iProfileMask |= row.iOwnBit;
        if (iCallback) iCallback->OnProfileFound(row.iReported, 0);
    }
}

void CBtProfileDiscovery::Poll(int32_t aBusy) {
    if (!iCallback) return;
    if (!iNoDeviceRequest && iBackEnd) {
        const int32_t r = iBackEnd->PollDeviceRequest(1, iTarget);
        if (r <= 0) {
            // Marked done before the callback, so that a new request made inside it stays armed.
            // This part also runs while the pairing is idle or a search is busy.
            iNoDeviceRequest = 1;
            iCallback->OnDeviceRequestDone(r == 0 ? 0 : 1, r == 0 ? &iTarget : nullptr);
            if (!iCallback) return;
        }
    }
    if (iIdle || aBusy || !iBackEnd) return;
    // The limit counts from Start, and passes skipped for a busy search use it up too: a 10 s
    // search leaves 110 s of the 120.
    if (HasTimeElapsed(iStartTime, KTimeLimitMs)) {
        iBackEnd->CancelServiceSearch();
        Fail();
        return;
    }
    if (!HasTimeElapsed(iStepTime, KStepMs)) return;
    iStepTime = TickCountMs();
    // A counter of 0 means that the service search has not begun. The PIN must be set before it,
    // since the bus back-end hands the PIN over when pairing starts.
    if (iBackEnd->Counter() == 0) {
        iBackEnd->SetPairingOption(1);
        (void)iBackEnd->SetPin(KPin);
        if (iBackEnd->StartServiceSearch(iTarget, &iWorking) != 0) {
            Fail();
            return;
        }
        // The service search runs once: the next steps poll it.
        iBackEnd->IncrementCounter();
    }
    // The first poll follows in the same step as the start. Above 0 the search goes on, below 0 it
    // has failed, and 0 means that iWorking is filled.
    const int32_t r = iBackEnd->PollServiceSearch(1);
    if (r > 0) return;
    if (r < 0) {
        Fail();
        return;
    }
    if (iWorking.ProfileCount() > 0) EvaluateProfiles();
    // Idle is set before the callback, so a pairing started inside it keeps running. The saved
    // phone is not put back on this path.
    iIdle = 1;
    if (iCallback) iCallback->OnProfileDiscoveryFinished(0);
}

} // namespace bluetooth_interface
