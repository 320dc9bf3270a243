// The navigator's end of the Feature interface: a few device features
// published to other processes under numbers of their own (1: hands-free),
// switched on, off or back to their start-up state by a peer, and reported
// to every peer when they change inside the navigator.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "device/Features.h"
#include "reflection/interfaces/Generated.h"
#include "reflection/services/ServicesHost.h"

namespace reflection {

constexpr int32_t KFeatureHandsfree = 66;

class CFeatureFemale : public CBase, public CFeatureObserver, public IFeatureFemale {
public:
    enum : uint8_t { EFeatureOff = 0, EFeatureOn = 1, EFeatureStartUp = 2, EFeatureNotAvailable = 9 };
    static constexpr uint32_t KHandsfree = 1;

    explicit CFeatureFemale(MReflectionServicesHost& aHost);
    ~CFeatureFemale() override;

    int32_t RegisterPeer(IFeatureMale* aPeer) override;
    int32_t UnregisterPeer(IFeatureMale* aPeer) override;
    int32_t SetFeatureState(IFeatureMale* aCaller, uint32_t aFeature, uint8_t aState) override;
    void OnFeatureChanged(int32_t aFeature, int32_t aValue) override;

    uint32_t CurrentValue(uint32_t aFeature) const;

private:
    struct TFeature {
        uint32_t iStartUp = EFeatureNotAvailable;
        uint32_t iCurrent = EFeatureNotAvailable;
        std::vector<int32_t> iDeviceFeatures;
    };

    MReflectionServicesHost& iHost;
    std::vector<IFeatureMale*> iPeers;
    std::map<uint32_t, TFeature> iPublished;
    std::map<int32_t, uint32_t> iDeviceMap;
};

} // namespace reflection
