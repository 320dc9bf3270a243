// The key reports of input devices that other processes announce: the keys
// held down, an event when one goes down, its repeat while it stays down, a
// long press of the first two buttons of a button device, and the release
// events that mean something. A keyboard reports keyboard usages; a button
// device (its usage entry's first value 10) reports buttons 0 to 3.
#pragma once
#include <cstdint>
#include <vector>

#include "reflection/interfaces/Generated.h"
#include "reflection/services/ServicesHost.h"

namespace reflection {

// A registered device as the parser reads it: its usages.
struct THidReportDevice {
    uint8_t iDevice = 0;
    bool iNamed = false;
    std::string iName;
    std::vector<THidUsage> iUsages;
};

class IHidReportParser {
public:
    virtual ~IHidReportParser() = default;
    virtual void ParseReport(const THidReportDevice& aDevice, const THidReport& aReport) = 0;
    virtual void Tick() = 0;  // 100 ms
    virtual void ReleaseAll() = 0;
    virtual bool IsIdle() const = 0;
};

constexpr int32_t KNoDeviceEvent = 0x10000;

class CHidReportParser : public IHidReportParser {
public:
    explicit CHidReportParser(MDeviceEventObserver& aObserver) : iObserver(aObserver) {}

    void ParseReport(const THidReportDevice& aDevice, const THidReport& aReport) override;
    void Tick() override;
    void ReleaseAll() override;
    bool IsIdle() const override { return iHeld.empty(); }

    static bool IsButtonUsage(const THidReportDevice& aDevice, const THidReport& aReport);
    // The internal key code of a keyboard usage pressed, or KNoDeviceEvent.
    static int32_t MapKeyUsage(uint16_t aUsage, bool aPressed);
    static int32_t MapButton(uint16_t aButton, bool aPressed, bool aLong);

private:
    struct THeldKey {
        uint16_t iCode = 0;
        int32_t iTicksHeld = 0;
        int32_t iCountdown = 6;
        int32_t iRepeats = 0;
        int32_t iFirstDelay = 6;
        int32_t iRepeatInterval = 1;
        int32_t iLongPressCapable = 0;
        int32_t iLongPressSent = 0;
        int32_t iLongPressTicks = 10;
        int32_t iButtonMode = 0;
    };
    void Send(int32_t aMode, int32_t aEvent, bool aWithMode, int32_t aState);

    MDeviceEventObserver& iObserver;
    std::vector<THeldKey> iHeld;  // in the order of the last report
};

IHidReportParser* NewHidReportParser(MDeviceEventObserver& aObserver);

} // namespace reflection
