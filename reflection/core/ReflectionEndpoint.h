// The navigator's inter-process port: the built-in configuration, the proxy
// registry with its communicator on the system scheduler, the two
// authentication ends with the identity store of the reflection
// configuration file, and the fifteen local ends registered in the order
// the navigator registers them. Peers connect, receive the navigator's
// publication and authenticate in both directions; the ends of the other
// services are registered without an object until their services exist,
// so that a peer sees the navigator's whole publication.
#pragma once
#include <cstdint>

#include "foundation/active/Active.h"
#include "reflection/core/Communicator.h"
#include "reflection/core/Configuration.h"
#include "reflection/core/Interfaces.h"

namespace reflection {
class ProxyFactory;
class CAuthenticationPeers;
class CAuthenticationFemale;
class CAuthenticationMale;
} // namespace reflection

namespace reflection {

class CReflectionEndpoint : public CBase {
public:
    static constexpr int32_t KEndCount = 15;

    static constexpr int32_t KPortFromSettings = -1;
    // Starts listening: on aPort when given (0: any free port), else on the
    // port that "[Reflection] Port" of the debug settings names (tests, or a
    // second navigator on one machine), else on the configured connection's.
    // The identities come from aIdentityPath (an operating-system path),
    // else from the reflection configuration file of the data folder.
    // Null when out of memory.
    static CReflectionEndpoint* New(COSALActiveScheduler* aScheduler, int32_t aPort = KPortFromSettings,
                                    const char* aIdentityPath = nullptr);
    ~CReflectionEndpoint() override;  // every end unregistered: the port closes

    CReflectionCommunicator& Communicator();
    ProxyFactory& Registry() { return *iRegistry; }
    CAuthenticationPeers& AuthenticationPeers() { return *iPeers; }
    // The peer ends that have a proxy.
    int32_t PeerEnds() const;
    // The registrations that answered 0.
    int32_t Registered() const { return iRegistered; }

private:
    CReflectionEndpoint() = default;
    void Start(COSALActiveScheduler* aScheduler, int32_t aPort, const char* aIdentityPath);

    CVelmoraReflectionConfiguration iConfig;
    CPortPacketConfig* iPorts = nullptr;
    ProxyFactory* iRegistry = nullptr;
    CAuthenticationPeers* iPeers = nullptr;
    CAuthenticationMale* iMale = nullptr;
    CAuthenticationFemale* iFemale = nullptr;
    int32_t iRegistered = 0;
};

} // namespace reflection
