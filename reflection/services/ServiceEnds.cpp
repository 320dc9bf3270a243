/*
 * Builds five service ends over one host, lends them to the registry and takes them back when the
 * owner is deleted. The registry is handed raw pointers while the members keep ownership, so the
 * destructor withdraws each end in its body, before the members free the objects.
 */
#include "reflection/services/ServiceEnds.h"

#include <new>

namespace reflection {

CCallSettingsAndHidEnds::CCallSettingsAndHidEnds(ProxyFactory& aRegistry, MReflectionServicesHost& aHost)
    : iRegistry(aRegistry),
      iHost(aHost),
      iSetting(new CSettingFemale(aHost)),
      iSettings(new CSettingsFemale(aHost)),
      iHidReport(new CHidReportServer(aHost)),
      iFeature(new CFeatureFemale(aHost)),
      iCallControl(new CCallControlFemale()) {
    iSetting->MarkReady();
    iSettings->MarkReady();
    // In the order the navigator registers its ends.
    iRegistry.Provide(iSetting.get());
    iRegistry.Provide(iSettings.get());
    iRegistry.Provide(iHidReport.get());
    iRegistry.Provide(iFeature.get());
    // The destructor withdraws with this same cast, so both calls name the same interface pointer.
    iRegistry.Provide(static_cast<ICallControlFemale*>(iCallControl.get()));
}

CCallSettingsAndHidEnds::~CCallSettingsAndHidEnds() {
    // The phone lets go of the service's hands-free set before it goes.
    iHost.CallControlGoing();
    iRegistry.Withdraw(static_cast<ICallControlFemale*>(iCallControl.get()));
    iRegistry.Withdraw(iFeature.get());
    iRegistry.Withdraw(iHidReport.get());
    iRegistry.Withdraw(iSettings.get());
    iRegistry.Withdraw(iSetting.get());
}

CCallSettingsAndHidEnds* RegisterCallSettingsAndHidEnds(ProxyFactory& aRegistry, MReflectionServicesHost& aHost) {
    CCallSettingsAndHidEnds* ends = nullptr;
    // The pointer is assigned only after the constructor returns, so a failure inside it yields
    // null.
    if (Trap([&] { ends = new CCallSettingsAndHidEnds(aRegistry, aHost); }) != KErrNone) return nullptr;
    return ends;
}

} // namespace reflection
