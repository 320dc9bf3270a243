#include "reflection/services/component/ReflectionComponent.h"

#include <new>

#include "foundation/active/Errors.h"
#include "reflection/auth/Authentication.h"
#include "reflection/core/ReflectionEndpoint.h"
#include "reflection/core/WireFormat.h"
#include "reflection/services/LocationHandlePool.h"
#include "reflection/services/LocationServices.h"
#include "reflection/services/EnvironmentServicesHost.h"
#include "reflection/services/RouteServices.h"
#include "reflection/services/ServiceEnds.h"

namespace reflection {

namespace {

// A service as the interface class the registry keeps (null stays null).
template <class TSide, class T> IInterfaceSide* Side(T* aService) {
    return aService ? static_cast<IInterfaceSide*>(static_cast<TSide*>(aService)) : nullptr;
}

template <class T> void Forget(CReflectionServices& aServices, T*& aField, uint16_t aInterface) {
    if (aServices.iEndpoint) aServices.iEndpoint->Unregister(aInterface, EFemale);
    delete aField;
    aField = nullptr;
}

// The authentication ends come with the port (they hold the identity store).
void StartAuthentication(CReflectionServices& aServices) {
    CReflectionEndpoint* endpoint = aServices.iEndpoint;
    endpoint->SetEnd(67, EFemale, static_cast<IAuthenticationFemale*>(endpoint->AuthenticationFemale()));
    endpoint->SetEnd(67, EMale, static_cast<IAuthenticationMale*>(endpoint->AuthenticationMale()));
}

void StopAuthentication(CReflectionServices& aServices) {
    aServices.iEndpoint->Unregister(67, EFemale);
    aServices.iEndpoint->Unregister(67, EMale);
}

void StartLocationServices(CReflectionServices& aServices) {
    aServices.iLocation = new CLocationFemale(aServices.iEnvironment);
    aServices.iLocationStorage = new CLocationStorageFemale(aServices.iEnvironment);
    aServices.iLocationCategory = new CLocationCategoryFemale(aServices.iEnvironment);
    aServices.iEndpoint->SetEnd(KLocationInterface, EFemale, Side<ILocationFemale>(aServices.iLocation));
    aServices.iEndpoint->SetEnd(KLocationStorageInterface, EFemale, Side<ILocationStorageFemale>(aServices.iLocationStorage));
    aServices.iEndpoint->SetEnd(KLocationCategoryInterface, EFemale, Side<ILocationCategoryFemale>(aServices.iLocationCategory));
}

void StopLocationServices(CReflectionServices& aServices) {
    Forget(aServices, aServices.iLocation, KLocationInterface);
    Forget(aServices, aServices.iLocationStorage, KLocationStorageInterface);
    Forget(aServices, aServices.iLocationCategory, KLocationCategoryInterface);
}

void StartRouteServices(CReflectionServices& aServices) {
    CRouteFemale* route = new CRouteFemale(aServices.iEnvironment);
    aServices.iRoute = route;
    if (route) {
        aServices.iRouteConstructor = new CRouteConstructorFemale(aServices.iEnvironment, *route);
        aServices.iRouteInstruction = new CRouteInstructionFemale(aServices.iEnvironment, *route);
    }
    aServices.iEndpoint->SetEnd(KRouteInterface, EFemale, Side<IRouteFemale>(aServices.iRoute));
    aServices.iEndpoint->SetEnd(KRouteConstructorInterface, EFemale, Side<IRouteConstructorFemale>(aServices.iRouteConstructor));
    aServices.iEndpoint->SetEnd(KRouteInstructionInterface, EFemale, Side<IRouteInstructionFemale>(aServices.iRouteInstruction));
}

void StopRouteServices(CReflectionServices& aServices) {
    Forget(aServices, aServices.iRouteConstructor, KRouteConstructorInterface);
    Forget(aServices, aServices.iRouteInstruction, KRouteInstructionInterface);
    Forget(aServices, aServices.iRoute, KRouteInterface);
}

// The settings, setting, feature, call-control and HID report ends take
// the places of their ends once all are registered (their registration
// provides each end's object in place, keeping the publication's order).
void StartCallSettingsAndHid(CReflectionServices& aServices) {
    TEnvironmentReflectionHost* host = new TEnvironmentReflectionHost(aServices.iEnvironment);
    aServices.iServicesHost = host;
    if (host) aServices.iCallSettingsAndHid = RegisterCallSettingsAndHidEnds(aServices.iEndpoint->Registry(), *host);
}

void StopCallSettingsAndHid(CReflectionServices& aServices) {
    delete aServices.iCallSettingsAndHid;  // each end withdrawn
    aServices.iCallSettingsAndHid = nullptr;
    delete aServices.iServicesHost;
    aServices.iServicesHost = nullptr;
}

// The registrations, in the order their objects are made. The settings,
// HID report, feature, call control and Focus ends join as one line each.
const TServiceRegistration KRegistrations[] = {
    {"authentication", &StartAuthentication, &StopAuthentication},
    {"location", &StartLocationServices, &StopLocationServices},
    {"route", &StartRouteServices, &StopRouteServices},
};

// Those whose ends join after all are registered.
const TServiceRegistration KLateRegistrations[] = {
    {"settings, feature, call control and HID reports", &StartCallSettingsAndHid, &StopCallSettingsAndHid},
};

// The order of the teardown: the authentication ends first, then the
// services that hold location handles (the pool goes after them).
const TServiceRegistration* const KStopOrder[] = {&KRegistrations[0], &KRegistrations[1], &KRegistrations[2]};

} // namespace

void CReflectionComponent::Start() {
    if (iServices) return;
    iServices = new CReflectionServices(iEnvironment);
    if (!iServices) return;
    iServices->iEndpoint = CReflectionEndpoint::New(ActiveScheduler(), iPort);
    if (!iServices->iEndpoint) return;
    iServices->iPool = new CLocationHandlePool();
    iEnvironment.SetLocationHandlePool(iServices->iPool);
    for (const TServiceRegistration& registration : KRegistrations) registration.iStart(*iServices);
    iRegistered = iServices->iEndpoint->RegisterAll();
    if (iRegistered)
        for (const TServiceRegistration& registration : KLateRegistrations) registration.iStart(*iServices);
}

void CReflectionComponent::Stop() {
    if (!iServices) return;
    if (iServices->iEndpoint) {
        for (const TServiceRegistration& registration : KLateRegistrations) registration.iStop(*iServices);
        for (const TServiceRegistration* registration : KStopOrder) registration->iStop(*iServices);
    }
    iEnvironment.SetLocationHandlePool(nullptr);
    delete iServices->iPool;
    delete iServices->iEndpoint;  // the port closes: every peer sees its connection end
    delete iServices;
    iServices = nullptr;
    iRegistered = 0;
}

bluetooth_interface::MCallControlLink* CReflectionComponent::CallControl() const {
    return iServices && iServices->iCallSettingsAndHid ? &iServices->iCallSettingsAndHid->CallControl() : nullptr;
}

MReflectionComponent* NewReflectionComponent(CGameEnvironment& aEnvironment) {
    return new CReflectionComponent(aEnvironment);
}

} // namespace reflection
