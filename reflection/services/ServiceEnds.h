// The navigator's ends of the Setting, Settings, HidReport, Feature and
// CallControl interfaces, made together over the application's host and
// provided to the registry, and taken back from it in the reverse order when
// deleted (the phone object lets go of the call-control end first). The
// reflection component brings them up through RegisterCallSettingsAndHidEnds.
#pragma once
#include <memory>

#include "reflection/registry/ProxyFactory.h"
#include "reflection/services/CallControl.h"
#include "reflection/services/FeatureFemale.h"
#include "reflection/services/HidReportServer.h"
#include "reflection/services/ServicesHost.h"
#include "reflection/services/SettingsServices.h"

namespace reflection {

class CCallSettingsAndHidEnds : public CBase {
public:
    CCallSettingsAndHidEnds(ProxyFactory& aRegistry, MReflectionServicesHost& aHost);
    ~CCallSettingsAndHidEnds() override;

    CSettingFemale& Setting() { return *iSetting; }
    CSettingsFemale& Settings() { return *iSettings; }
    CHidReportServer& HidReport() { return *iHidReport; }
    CFeatureFemale& Feature() { return *iFeature; }
    CCallControlFemale& CallControl() { return *iCallControl; }

private:
    ProxyFactory& iRegistry;
    MReflectionServicesHost& iHost;
    std::unique_ptr<CSettingFemale> iSetting;
    std::unique_ptr<CSettingsFemale> iSettings;
    std::unique_ptr<CHidReportServer> iHidReport;
    std::unique_ptr<CFeatureFemale> iFeature;
    std::unique_ptr<CCallControlFemale> iCallControl;
};

// Makes the five ends, marks the settings services ready and provides every
// end to the registry (instance 0). Null when out of memory.
CCallSettingsAndHidEnds* RegisterCallSettingsAndHidEnds(ProxyFactory& aRegistry, MReflectionServicesHost& aHost);

} // namespace reflection
