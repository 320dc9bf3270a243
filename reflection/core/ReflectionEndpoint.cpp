/*
 * Builds the port's objects and keeps a fixed table of local ends, found by interface number and
 * role. New runs Start to make the peers, the authentication ends and the registry; SetEnd then
 * names objects, and RegisterAll hands the table to the registry. KEnds and iEnds run in parallel,
 * so index i must mean the same end in both, and row order is registration order.
 */
#include "reflection/core/ReflectionEndpoint.h"

#include <cstdlib>

#include "device/files/FileManager.h"
#include "foundation/active/Errors.h"
#include "foundation/files/DebugSettings.h"
#include "foundation/files/OsPath.h"
#include "foundation/text/Tdes.h"
#include "reflection/auth/Authentication.h"
#include "reflection/core/SocketChannel.h"
#include "reflection/registry/ProxyFactory.h"

namespace reflection {

namespace {

// Authentication both ways, the Focus host and client, then the services.
constexpr uint16_t KEnds[CReflectionEndpoint::KEndCount][2] = {
    {67, EFemale}, {67, EMale},   {70, EFemale}, {70, EMale},   {80, EFemale},
    {40, EFemale}, {77, EFemale}, {68, EFemale}, {69, EFemale}, {71, EFemale},
    {73, EFemale}, {72, EFemale}, {74, EFemale}, {78, EFemale}, {75, EFemale}};

constexpr int32_t KReflectionConfigFile = 109;

} // namespace

CReflectionEndpoint* CReflectionEndpoint::New(COSALActiveScheduler* aScheduler, int32_t aPort,
                                              const char* aIdentityPath) {
    CReflectionEndpoint* endpoint = new CReflectionEndpoint();
    if (!endpoint) return nullptr;
    // Start leaves when an allocation fails. The half-built endpoint can then be deleted, because
    // its pointers start as null and the destructor tests iRegistry before using it.
    if (Trap([&] { endpoint->Start(aScheduler, aPort, aIdentityPath); }) != KErrNone) {
        delete endpoint;
        return nullptr;
    }
    return endpoint;
}

void CReflectionEndpoint::Start(COSALActiveScheduler* aScheduler, int32_t aPort, const char* aIdentityPath) {
    if (aIdentityPath) {
        SetIdentityStorePath(aIdentityPath);
    } else {
        const TOsPath path(CFileManager::GetFilePath(KReflectionConfigFile));
        SetIdentityStorePath(path.Get());
    }
    iPeers = new CAuthenticationPeers();
    if (!iPeers) LeaveNoMemory();
    iMale = new CAuthenticationMale(iPeers);
    if (!iMale) LeaveNoMemory();
    iFemale = new CAuthenticationFemale(iPeers, iMale);
    if (!iFemale) LeaveNoMemory();
    iRegistry = ProxyFactory::New(aScheduler, &iConfig);
    if (!iRegistry) LeaveNoMemory();
    iRegistry->SetAuthenticationPeers(iPeers);
    Tbuf<16> port;
    // PortOfAddress answers -1 for text that is no port: "abc" leaves iPorts null, while "5000"
    // makes a configuration for port 5000.
    if (aPort == KPortFromSettings && CDebugSettings::GetString("Reflection", "Port", port)) aPort = PortOfAddress(port.PtrZ());
    if (aPort >= 0) {
        iPorts = new CPortPacketConfig(uint16_t(aPort));
        if (!iPorts) LeaveNoMemory();
    }
    iRegistry->SetPacketConfig(iPorts);
}

int32_t CReflectionEndpoint::SetEnd(uint16_t aInterface, int32_t aRole, IInterfaceSide* aObject) {
    for (int32_t i = 0; i < KEndCount; ++i) {
        if (KEnds[i][0] != aInterface || int32_t(KEnds[i][1]) != aRole) continue;
        iEnds[i].iObject = aObject;
        iEnds[i].iNamed = true;
        return KErrNone;
    }
    return KErrNotFound;
}

int32_t CReflectionEndpoint::RegisterAll() {
    if (iRegisteredAll) return 0;
    // Checked before iRegisteredAll is set, so a refused call can be repeated once the failed end
    // has an object or was cleared by Unregister.
    for (const TEnd& end : iEnds)
        if (end.iNamed && !end.iObject) return 0;
    iRegisteredAll = true;
    for (int32_t i = 0; i < KEndCount; ++i) {
        // A refusal does not undo the others: with 14 of 15 accepted the answer is 0, yet those 14
        // stay registered and their flags let the destructor withdraw them.
        if (iRegistry->Register(KEnds[i][0], int32_t(KEnds[i][1]), iEnds[i].iObject) != KReflectionOk) continue;
        iEnds[i].iRegistered = true;
        ++iRegistered;
    }
    return iRegistered == KEndCount ? 1 : 0;
}

void CReflectionEndpoint::Unregister(uint16_t aInterface, int32_t aRole) {
    for (int32_t i = 0; i < KEndCount; ++i) {
        if (KEnds[i][0] != aInterface || int32_t(KEnds[i][1]) != aRole) continue;
        if (iEnds[i].iRegistered) iRegistry->Unregister(aInterface, aRole, iEnds[i].iObject);
        // Clearing the entry keeps the destructor from unregistering this end again with an object
        // its owner may have deleted.
        iEnds[i] = TEnd();
    }
}

CReflectionEndpoint::~CReflectionEndpoint() {
    // The ends leave while the registry still exists, the registry goes before the iPorts it was
    // handed, and the authentication ends go before the peers they were built with.
    if (iRegistry) {
        for (int32_t i = 0; i < KEndCount; ++i)
            if (iEnds[i].iRegistered) iRegistry->Unregister(KEnds[i][0], int32_t(KEnds[i][1]), iEnds[i].iObject);
        iRegistry->ReleasePacketConfig();
        delete iRegistry;
    }
    delete iPorts;
    delete iFemale;  // releases the identity store
    delete iMale;
    delete iPeers;
    SetIdentityStorePath("");
}

CReflectionCommunicator& CReflectionEndpoint::Communicator() { return iRegistry->Communicator(); }

int32_t CReflectionEndpoint::PeerEnds() const { return iRegistry->ProxyCount(); }

} // namespace reflection
