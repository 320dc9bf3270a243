/*
 * Turns the input reports of registered peers into key parsing and pointer events on the host.
 * State is kept per peer, then per device number, then per usage number, and a report that misses
 * at one of these levels is dropped with the result 0. So a peer has to register itself, then its
 * device, and only then report. Key reports go to one shared parser, whose held keys decide
 * whether the ticker is scheduled, while pointer state is copied out of the function entry,
 * changed and written back.
 */
#include "reflection/services/HidReportServer.h"

#include <algorithm>

namespace reflection {

namespace {

constexpr int32_t KKeys = 0;
constexpr int32_t KRelativePointer = 1;
constexpr int32_t KAbsolutePointer = 2;
constexpr uint8_t KTouching = 0x80;

} // namespace

Tptr CHidReportTicker::Name() const { return Tptr("CHidReportTicker"); }

void CHidReportTicker::RunL() {
    iServer.Parser().Tick();
    // The next due time counts from the end of this tick, so a slow tick delays the next one.
    iDueTime = TickCountMs() + CHidReportServer::KTickMs;
}

CHidReportServer::CHidReportServer(MReflectionServicesHost& aHost)
    : iHost(aHost), iParser(NewHidReportParser(aHost)), iTicker(*this) {
    if (!iParser) LeaveNoMemory();
}

CHidReportServer::~CHidReportServer() {
    // The scheduler was given the address of iTicker, a member of this object, so the ticker has
    // to be cancelled and removed before the members are destroyed.
    if (iTickerScheduled) {
        iTicker.Cancel();
        if (COSALActiveScheduler* scheduler = iHost.Scheduler()) scheduler->Remove(&iTicker);
    }
}

int32_t CHidReportServer::RegisterPeer(IHidReportMale* aPeer) {
    // Registering a peer again keeps its entry, and with it the devices it has already announced.
    for (const auto& peer : iPeers)
        if (peer.first == aPeer) return 0;
    iPeers.emplace_back(aPeer, TDevices());
    return 0;
}

int32_t CHidReportServer::UnregisterPeer(IHidReportMale* aPeer) {
    // One parser serves all peers and ReleaseAll names none, so the call is not limited to the
    // keys of the peer that leaves.
    iParser->ReleaseAll();
    for (auto at = iPeers.begin(); at != iPeers.end(); ++at)
        if (at->first == aPeer) {
            iPeers.erase(at);
            break;
        }
    return 0;
}

int32_t CHidReportServer::DeviceCount(IHidReportMale* aPeer) const {
    for (const auto& peer : iPeers)
        if (peer.first == aPeer) return int32_t(peer.second.size());
    // Tells an unknown peer (-1) from a known one without devices (0).
    return -1;
}

int32_t CHidReportServer::RegisterDevice(IHidReportMale* aCaller, const THidDevice* aDevice) {
    if (!aDevice) return 0;
    for (auto& [peer, devices] : iPeers) {
        if (peer != aCaller) continue;
        if (devices.count(aDevice->iDevice)) return 0;  // the first registration holds
        TDevice device;
        device.iRecord.iDevice = aDevice->iDevice;
        device.iRecord.iNamed = aDevice->iName != nullptr;
        if (aDevice->iName) device.iRecord.iName = aDevice->iName;
        for (uint32_t i = 0; aDevice->iUsages.iItems && i < aDevice->iUsages.iCount; ++i) {
            const THidUsage& usage = aDevice->iUsages.iItems[i];
            device.iRecord.iUsages.push_back(usage);
            // Usages with the same number share one function, and the first of them sets its
            // ranges. The record still keeps them all for the parser and for the kind check in
            // Report.
            if (device.iFunctions.count(usage.iUsage)) continue;
            TFunction function;
            // Relative movement starts from the middle of the screen: 480 by 272 gives (240, 136).
            function.iX = int16_t(iHost.ScreenWidth() / 2);
            function.iY = int16_t(iHost.ScreenHeight() / 2);
            if (usage.iKind == KAbsolutePointer) {
                function.iXRange = usage.iValue2;
                function.iYRange = usage.iValue3;
            }
            device.iFunctions.emplace(usage.iUsage, function);
        }
        devices.emplace(aDevice->iDevice, std::move(device));
        return 0;
    }
    return 0;
}

int32_t CHidReportServer::UnregisterDevice(IHidReportMale* aCaller, uint8_t aDevice) {
    for (auto& [peer, devices] : iPeers) {
        if (peer != aCaller) continue;
        iParser->ReleaseAll();
        devices.erase(aDevice);
        return 0;
    }
    return 0;
}

void CHidReportServer::UpdateTicker() {
    COSALActiveScheduler* scheduler = iHost.Scheduler();
    if (!scheduler) return;
    if (!iParser->IsIdle() && !iTickerScheduled) {
        iTicker.iDueTime = 0;
        // The flag follows the result of Add, so a failed Add is tried again at the next key
        // report.
        iTickerScheduled = scheduler->Add(&iTicker) != 0;
    } else if (iParser->IsIdle() && iTickerScheduled) {
        iTicker.Cancel();
        scheduler->Remove(&iTicker);
        iTickerScheduled = false;
    }
}

int32_t CHidReportServer::Report(IHidReportMale* aCaller, const THidReport* aReport) {
    if (!aReport) return 0;
    TDevices* devices = nullptr;
    for (auto& peer : iPeers)
        if (peer.first == aCaller) devices = &peer.second;
    if (!devices) return 0;
    auto device = devices->find(aReport->iDevice);
    if (device == devices->end()) return 0;
    auto function = device->second.iFunctions.find(aReport->iReport);
    if (function == device->second.iFunctions.end()) return 0;
    const std::vector<THidUsage>& usages = device->second.iRecord.iUsages;
    // The kind may come from a different usage of the device than the one the report number found.
    if (std::none_of(usages.begin(), usages.end(), [&](const THidUsage& u) { return u.iKind == aReport->iKind; })) return 0;
    TFunction data = function->second;
    const int32_t width = iHost.ScreenWidth();
    const int32_t height = iHost.ScreenHeight();
    switch (aReport->iKind) {
    case KKeys:
        iParser->ParseReport(device->second.iRecord, *aReport);
        UpdateTicker();
        break;
    case KRelativePointer: {
        // Clamped in 32 bits before it is narrowed to 16: at 470 on a width of 480, a step of 20
        // gives 479. The max keeps the upper bound from falling below 0 when the width is 0, which
        // std::clamp does not allow.
        const int32_t x = std::clamp(int32_t(data.iX) + aReport->iDx, 0, std::max(width - 1, 0));
        const int32_t y = std::clamp(int32_t(data.iY) + aReport->iDy, 0, std::max(height - 1, 0));
        data.iX = int16_t(x);
        data.iY = int16_t(y);
        // Down and up are sent only when the touch state changes; the move below follows every
        // relative report.
        if (aReport->iButtons != 0) {
            if (!data.iTouching) {
                iHost.PointerDown(x, y);
                data.iTouching = 1;
            }
        } else if (data.iTouching) {
            iHost.PointerUp(x, y);
            data.iTouching = 0;
        }
        iHost.PointerMove(x, y);
        break;
    }
    case KAbsolutePointer: {
        // The quotient first, rounded down: a range of 0 gives 0.
        const int32_t x = data.iXRange ? int32_t(aReport->iX) * (width / data.iXRange) : 0;
        const int32_t y = data.iYRange ? int32_t(aReport->iY) * (height / data.iYRange) : 0;
        if (aReport->iState & KTouching) {
            if (data.iTouching) {
                iHost.PointerMove(x, y);
            } else {
                iHost.PointerDown(x, y);
                data.iTouching = 1;
            }
        } else if (data.iTouching) {
            iHost.PointerUp(x, y);
            data.iTouching = 0;
        }
        break;
    }
    default: break;
    }
    // The entry again: a key report's parser may not have touched the map,
    // but the reference stays valid either way.
    function->second = data;
    return 0;
}

} // namespace reflection
