/*
 * Publishes device features to peers in other processes under separate numbers, keeping a start-up
 * and a current state for each. A peer's request goes through SetFeatureState to the device
 * features, while changes made elsewhere come back through OnFeatureChanged and are passed to the
 * registered peers. iPublished leads from published number to device features and iDeviceMap leads
 * back, so a new feature needs an entry in both.
 */
#include "reflection/services/FeatureFemale.h"

#include <algorithm>

namespace reflection {

namespace {

constexpr int32_t KHandsfreeSaveMinutes = 2;

} // namespace

CFeatureFemale::CFeatureFemale(MReflectionServicesHost& aHost) : iHost(aHost) {
    TFeature& handsfree = iPublished[KHandsfree];
    handsfree.iDeviceFeatures.push_back(KFeatureHandsfree);
    CPNDFeatures* features = iHost.Features();
    // The start-up state is taken once, here, and is what a peer later gets back with
    // EFeatureStartUp. Without a feature store it counts as off.
    handsfree.iStartUp = features && features->Value(KFeatureHandsfree) != 0 ? EFeatureOn : EFeatureOff;
    if (features) features->Attach(this);
    for (auto& [number, feature] : iPublished) feature.iCurrent = feature.iStartUp;
    iDeviceMap[KFeatureHandsfree] = KHandsfree;
}

CFeatureFemale::~CFeatureFemale() {
    if (CPNDFeatures* features = iHost.Features()) features->Detach(this);
}

uint32_t CFeatureFemale::CurrentValue(uint32_t aFeature) const {
    auto found = iPublished.find(aFeature);
    return found == iPublished.end() ? EFeatureNotAvailable : found->second.iCurrent;
}

int32_t CFeatureFemale::RegisterPeer(IFeatureMale* aPeer) {
    if (!aPeer) return 0;
    iPeers.push_back(aPeer);
    // A new peer is told the state of each published feature at once, before this call returns.
    for (const auto& [number, feature] : iPublished) aPeer->FeatureState(this, number, uint8_t(feature.iCurrent));
    return 0;
}

int32_t CFeatureFemale::UnregisterPeer(IFeatureMale* aPeer) {
    auto found = std::find(iPeers.begin(), iPeers.end(), aPeer);
    if (found == iPeers.end()) return 0;
    iPeers.erase(found);
    return 1;
}

int32_t CFeatureFemale::SetFeatureState(IFeatureMale* aCaller, uint32_t aFeature, uint8_t aState) {
    auto found = iPublished.find(aFeature);
    // An unknown number or a state above 2 is answered with EFeatureNotAvailable and changes
    // nothing.
    if (found == iPublished.end() || aState > EFeatureStartUp)
        return aCaller->FeatureState(this, aFeature, EFeatureNotAvailable);
    TFeature& feature = found->second;
    uint32_t apply = feature.iStartUp;
    if (aState != EFeatureStartUp) {
        // Set before the device feature changes, so that the change
        // notification finds nothing to tell the other peers.
        feature.iCurrent = aState;
        apply = aState;
    }
    // Passes only off or on to the device; a start-up state of EFeatureNotAvailable (9) stops
    // here.
    if (apply <= EFeatureOn) {
        CPNDFeatures* features = iHost.Features();
        for (int32_t device : feature.iDeviceFeatures)
            if (features) features->SetFeature(device, int32_t(apply));
        if (aFeature == KHandsfree) iHost.RequestSettingsSave(KHandsfreeSaveMinutes);
    }
    return aCaller->FeatureState(this, aFeature, uint8_t(feature.iCurrent));
}

void CFeatureFemale::OnFeatureChanged(int32_t aFeature, int32_t aValue) {
    auto mapped = iDeviceMap.find(aFeature);
    if (mapped == iDeviceMap.end()) return;
    TFeature& feature = iPublished[mapped->second];
    // A value equal to the current one ends here, which stops the echo of a peer's own request. A
    // feature made of several device features isn't updated from a single one of them.
    if (feature.iDeviceFeatures.size() != 1 || uint32_t(aValue) == feature.iCurrent) return;
    feature.iCurrent = uint32_t(aValue);
    // Copied because a peer may unregister during its callback.
    const std::vector<IFeatureMale*> peers = iPeers;
    for (IFeatureMale* peer : peers) peer->FeatureState(this, mapped->second, uint8_t(aValue));
}

} // namespace reflection
