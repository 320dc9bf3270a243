// The one object through which the environment brings the inter-process
// services up and down. Starting it makes the port (configuration, registry,
// authentication ends), the location handle pool and every service, each
// through its registration, then registers all fifteen ends together, which
// opens the listening port. Stopping it unregisters and deletes everything
// in a fixed order: the handle pool goes after every service that releases
// handles through it, the port last, which ends every peer's connection.
#pragma once
#include <cstdint>
#include <vector>

#include "app/GameEnvironment.h"
#include "foundation/active/Base.h"

namespace reflection {

class CReflectionEndpoint;
class CLocationHandlePool;
class MReflectionServicesHost;
class CLocationFemale;
class CLocationStorageFemale;
class CLocationCategoryFemale;
class CRouteFemale;
class CRouteConstructorFemale;
class CRouteInstructionFemale;
class CCallSettingsAndHidEnds;

// Everything the component made; a field stays null when making it failed.
struct CReflectionServices : public CBase {
    explicit CReflectionServices(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}
    CGameEnvironment& iEnvironment;
    CReflectionEndpoint* iEndpoint = nullptr;
    CLocationHandlePool* iPool = nullptr;
    CLocationFemale* iLocation = nullptr;
    CLocationStorageFemale* iLocationStorage = nullptr;
    CLocationCategoryFemale* iLocationCategory = nullptr;
    CRouteFemale* iRoute = nullptr;
    CRouteConstructorFemale* iRouteConstructor = nullptr;
    CRouteInstructionFemale* iRouteInstruction = nullptr;
    // The settings, setting, feature, call-control and HID report ends with
    // the environment's side they see the navigator through.
    MReflectionServicesHost* iServicesHost = nullptr;
    CCallSettingsAndHidEnds* iCallSettingsAndHid = nullptr;
};

// One group of services: made (their ends named to the port) in the order
// of the list, stopped (unregistered and deleted) in the order of the stop
// list. Adding a group is one line in each list.
struct TServiceRegistration {
    const char* iName;
    void (*iStart)(CReflectionServices& aServices);
    void (*iStop)(CReflectionServices& aServices);
};

class CReflectionComponent : public CBase, public MReflectionComponent {
public:
    // The port comes from the debug settings, else the configured one; a
    // test names its own (0: any free port).
    static constexpr int32_t KPortFromSettings = -1;
    explicit CReflectionComponent(CGameEnvironment& aEnvironment, int32_t aPort = KPortFromSettings)
        : iEnvironment(aEnvironment), iPort(aPort) {}
    ~CReflectionComponent() override { Stop(); }

    // A second start while running does nothing.
    void Start() override;
    void Stop() override;
    CReflectionEndpoint* Endpoint() const override { return iServices ? iServices->iEndpoint : nullptr; }
    bluetooth_interface::MCallControlLink* CallControl() const override;

    CReflectionServices* Services() const { return iServices; }
    // 1 when the fifteen ends registered, 0 when not (or not started).
    int32_t Registered() const { return iRegistered; }

private:
    CGameEnvironment& iEnvironment;
    int32_t iPort;
    CReflectionServices* iServices = nullptr;
    int32_t iRegistered = 0;
};

// The factory the library installs in the environment.
MReflectionComponent* NewReflectionComponent(CGameEnvironment& aEnvironment);

} // namespace reflection
