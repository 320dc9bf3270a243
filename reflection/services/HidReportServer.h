// The navigator's end of the HidReport interface: other processes register
// input devices with the controls they report, then send their reports;
// key reports go through the key report parser into key presses, pointer
// reports become pointer down, move and up events of the current screen as
// if the screen had been touched. The ticker repeats held keys.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "foundation/active/Active.h"
#include "reflection/interfaces/Generated.h"
#include "reflection/services/HidReportParser.h"
#include "reflection/services/ServicesHost.h"

namespace reflection {

class CHidReportServer;

class CHidReportTicker : public COSALActive {
public:
    explicit CHidReportTicker(CHidReportServer& aServer) : iServer(aServer) {}
    Tptr Name() const override;
    void DoCancel() override {}
    void RunL() override;

private:
    CHidReportServer& iServer;
};

class CHidReportServer : public CBase, public IHidReportFemale {
public:
    static constexpr int32_t KTickMs = 100;

    explicit CHidReportServer(MReflectionServicesHost& aHost);
    ~CHidReportServer() override;

    int32_t RegisterPeer(IHidReportMale* aPeer) override;
    int32_t UnregisterPeer(IHidReportMale* aPeer) override;
    int32_t RegisterDevice(IHidReportMale* aCaller, const THidDevice* aDevice) override;
    int32_t UnregisterDevice(IHidReportMale* aCaller, uint8_t aDevice) override;
    int32_t Report(IHidReportMale* aCaller, const THidReport* aReport) override;

    IHidReportParser& Parser() { return *iParser; }
    bool TickerScheduled() const { return iTickerScheduled; }
    int32_t DeviceCount(IHidReportMale* aPeer) const;

private:
    struct TFunction {
        int32_t iTouching = 0;
        int16_t iX = 0, iY = 0;
        uint16_t iXRange = 0, iYRange = 0;
    };
    struct TDevice {
        THidReportDevice iRecord;
        std::map<uint8_t, TFunction> iFunctions;
    };
    using TDevices = std::map<uint8_t, TDevice>;
    void UpdateTicker();

    MReflectionServicesHost& iHost;
    std::unique_ptr<IHidReportParser> iParser;
    std::vector<std::pair<IHidReportMale*, TDevices>> iPeers;
    CHidReportTicker iTicker;
    bool iTickerScheduled = false;
};

} // namespace reflection
