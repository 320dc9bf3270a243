#include "device/HostValues.h"

namespace {

class TNoHostValues : public MHostValues {
public:
    const Tdes& BasePath() override { return iEmpty; }
    const Tdes& SecondPath() override { return iEmpty; }
    const Tdes& UserDataPath() override { return iEmpty; }
    int32_t DeviceModelNumber() override { return -1; }
    int32_t DeviceTypeString(char* aOut, int32_t aSize) override {
        if (aSize > 0) aOut[0] = 0;
        return 0;
    }
    void ScreenSize(int32_t& aWidth, int32_t& aHeight) override { aWidth = aHeight = 0; }
    char* ReadCurrentMapFile() override { return nullptr; }
    int32_t WriteCurrentMapFile(const Tdes&) override { return 0; }

private:
    Tbuf<4> iEmpty;
};

TNoHostValues gNothingGiven;
MHostValues* gValues = nullptr;

} // namespace

MHostValues& HostValues() { return gValues ? *gValues : gNothingGiven; }
void SetHostValues(MHostValues* aValues) { gValues = aValues; }
