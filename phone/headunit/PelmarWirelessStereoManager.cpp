#include "phone/headunit/PelmarWirelessStereoManager.h"

#include <cstdio>
#include <new>

#include "phone/at/HeadSetHandler.h"

namespace bluetooth_interface {

namespace {

// Service number, offered by the navigator.
struct TOffer {
    int32_t iId;
    uint8_t iSupported;
};
constexpr TOffer KOffers[CPelmarWirelessStereoManager::KServiceCount] = {
    {0, 1}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}, {6, 1},
};
constexpr int32_t KDrivingSideService = 6;

}  // namespace

CPelmarWirelessStereoManager::~CPelmarWirelessStereoManager() {
    Stop();
    delete iLink;
    iLink = nullptr;
    delete[] iTable;
    iTable = nullptr;
}

Tptr CPelmarWirelessStereoManager::Name() const { return Tptr("CPelmarWirelessStereoManager"); }

int32_t CPelmarWirelessStereoManager::Construct(CWirelessUnitChannel* aChannel) {
    iVolumeTime = TickCountMs();
    iTable = new (std::nothrow) TWirelessService[KServiceCount];
    if (!iTable) {
        delete aChannel;
        return KErrNoMemory;
    }
    for (int32_t i = 0; i < KServiceCount; ++i) {
        iTable[i].iId = KOffers[i].iId;
        iTable[i].iSupported = KOffers[i].iSupported;
    }
    // The driving side, as the unit asks for it: ",1\r\n" traffic on the
    // right, ",2\r\n" on the left, with its terminating zero.
    char side[8];
    const int32_t length = std::snprintf(side, sizeof(side), ",%d\r\n", int(iHost.DrivingSide() == 2 ? 2 : 1));
    if (iTable[KDrivingSideService].SetData((const uint8_t*)side, length + 1) != KErrNone) {
        delete aChannel;
        return KErrNoMemory;
    }
    iLink = new (std::nothrow) CWirelessUnitLink;
    if (!iLink) {
        delete aChannel;
        return KErrNoMemory;
    }
    const int32_t result = iLink->Open(&iHost, this, iTable, KServiceCount, aChannel);
    if (result != KErrNone) {
        delete iLink;
        iLink = nullptr;
        delete[] iTable;
        iTable = nullptr;
        return result;
    }
    iConfigured = 1;
    return KErrNone;
}

void CPelmarWirelessStereoManager::Start() {
    if (!iConfigured || iRunning) return;
    if (COSALActiveScheduler* scheduler = iHost.Scheduler()) {
        if (scheduler->Add(this)) After(0);
    }
    iLink->Start();
    iRunning = 1;
}

void CPelmarWirelessStereoManager::ClearServiceFlags() {
    iService1 = iService1Value = iService2 = iService3 = iService4 = iService5 = 0;
}

void CPelmarWirelessStereoManager::Stop() {
    if (!iConfigured || !iRunning) return;
    iUnitLinkUp = 0;
    iPhoneAudioOnUnit = 0;
    ClearServiceFlags();
    iLinkLostTime = 0;
    iLink->Close();
    if (iScheduler) iScheduler->Remove(this);
    iRunning = 0;
}

void CPelmarWirelessStereoManager::RunL() {
    if (!iConfigured) {
        if (iScheduler) iScheduler->Remove(this);
        return;
    }
    After(KPollMs);
    iLink->Poll();
    if (iLinkLostTime != 0 && HasTimeElapsed(iLinkLostTime, KHeadsetRestartMs)) {
        iLinkLostTime = 0;
        if (IHeadSet* headset = iHost.HeadSet()) (void)headset->Restart(0);
    }
}

void CPelmarWirelessStereoManager::OnLinkEvent(int32_t aEvent, const uint8_t* aText, int32_t aLength) {
    if (aEvent == KEventConnected) {
        iLinkLostTime = 0;
        iUnitLinkUp = 1;
        char line[96];
        std::snprintf(line, sizeof(line), "headunit: unit connected (version %.16s)", aText && aLength > 0 ? (const char*)aText : "");
        iHost.Diagnostic(line);
        return;
    }
    if (aEvent == KEventFramedUnit) {
        iHost.Diagnostic("headunit: framed-protocol unit recognised");
        return;
    }
    if (aEvent == KEventRefused) {
        iHost.Diagnostic("headunit: unit refused");
        return;
    }
    if (aEvent != KEventLinkDown) return;
    if (iPhoneAudioOnUnit) {
        iPhoneAudioOnUnit = 0;
        if (IHeadSet* headset = iHost.HeadSet()) headset->Stop();
        iLinkLostTime = TickCountMs();
        if (iLinkLostTime == 0) iLinkLostTime = 1;
    }
    iUnitLinkUp = 0;
    ClearServiceFlags();
    iHost.Diagnostic("headunit: unit link down");
}

void CPelmarWirelessStereoManager::OnUnitValue(int32_t aKind, int32_t aService, const uint8_t* aText, int32_t aLength) {
    char line[64];
    if (aKind == KKindSubscribed) {
        std::snprintf(line, sizeof(line), "headunit: service %d subscribed", int(aService));
        iHost.Diagnostic(line);
        switch (aService) {
        case 1: iService1 = 1; return;
        case 2: iService2 = 1; return;
        case 3: iService3 = 1; return;
        case 4: iService4 = 1; return;
        case 5: iService5 = 1; return;
        case 6: {
            iPhoneAudioOnUnit = 1;
            IHeadSet* headset = iHost.HeadSet();
            if (!headset) return;
            if (headset->IsLinkActive()) {
                headset->SetAudioLink(0);
            } else {
                headset->Stop();
                (void)headset->Restart(0);
            }
            return;
        }
        default: return;
        }
    }
    if (aKind == KKindValue && aService == 1) {
        const int32_t on = aText && aLength > 0 && aText[0] != 0 ? 1 : 0;
        if (on == iService1Value) return;
        iService1Value = on;
        std::snprintf(line, sizeof(line), "headunit: headlights %s", on ? "on" : "off");
        iHost.Diagnostic(line);
    }
}

void CPelmarWirelessStereoManager::SetVolume(int32_t aPercent) {
    if (!iConfigured || !iRunning || !iService3) return;
    const int64_t now = TickCountMs();
    if (now < iVolumeTime || now - iVolumeTime < KVolumeGapMs) return;
    iVolumeTime = now;
    const int32_t percent = aPercent < 0 ? 0 : (aPercent > 100 ? 100 : aPercent);
    const uint8_t step = uint8_t(percent * 15 / 100);
    if (step == iLastVolumeStep) return;
    iLastVolumeStep = step;
    iLink->SetVolume(step);
}

void CPelmarWirelessStereoManager::SendRequest() {
    if (!iConfigured || !iRunning || !iService2) return;
    iHost.Diagnostic("DEBUG - Calling Request on Wireless");
    iLink->SendRequest();
}

} // namespace bluetooth_interface
