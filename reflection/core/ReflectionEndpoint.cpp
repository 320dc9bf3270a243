#include "reflection/core/ReflectionEndpoint.h"

#include <cstdlib>

#include "foundation/files/DebugSettings.h"
#include "foundation/text/Tdes.h"
#include "reflection/core/SocketChannel.h"

namespace reflection {

namespace {

// Authentication both ways, the Focus host and client, then the services.
constexpr uint16_t KEnds[CReflectionEndpoint::KEndCount][2] = {
    {67, EFemale}, {67, EMale},   {70, EFemale}, {70, EMale},   {80, EFemale},
    {40, EFemale}, {77, EFemale}, {68, EFemale}, {69, EFemale}, {71, EFemale},
    {73, EFemale}, {72, EFemale}, {74, EFemale}, {78, EFemale}, {75, EFemale}};

} // namespace

CReflectionEndpoint* CReflectionEndpoint::New(COSALActiveScheduler* aScheduler, int32_t aPort) {
    CReflectionEndpoint* endpoint = new CReflectionEndpoint();
    if (!endpoint) return nullptr;
    if (Trap([&] { endpoint->Start(aScheduler, aPort); }) != KErrNone) {
        delete endpoint;
        return nullptr;
    }
    return endpoint;
}

void CReflectionEndpoint::Start(COSALActiveScheduler* aScheduler, int32_t aPort) {
    iCommunicator = new CReflectionCommunicator(this, aScheduler, &iConfig);
    if (!iCommunicator) LeaveNoMemory();
    Tbuf<16> port;
    if (aPort == KPortFromSettings && CDebugSettings::GetString("Reflection", "Port", port)) aPort = PortOfAddress(port.PtrZ());
    if (aPort >= 0) {
        iPorts = new CPortPacketConfig(uint16_t(aPort));
        if (!iPorts) LeaveNoMemory();
    }
    iCommunicator->SetPacketConfig(iPorts);
    for (const auto& end : KEnds)
        if (iCommunicator->RegisterInterface(end[0], int32_t(end[1])) == KReflectionOk) ++iRegistered;
}

CReflectionEndpoint::~CReflectionEndpoint() {
    if (iCommunicator) {
        for (const auto& end : KEnds) iCommunicator->UnregisterInterface(end[0], int32_t(end[1]));
        iCommunicator->ReleasePacketConfig();
        delete iCommunicator;
    }
    delete iPorts;
}

void CReflectionEndpoint::OnInterfaceAvailable(uint16_t, int32_t, uint16_t, CConnectionProxy*) { ++iPeerEnds; }

void CReflectionEndpoint::OnInterfaceUnavailable(uint16_t, int32_t, uint16_t, CConnectionProxy*) { --iPeerEnds; }

} // namespace reflection
