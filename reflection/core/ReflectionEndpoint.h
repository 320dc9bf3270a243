// The navigator's inter-process port: the built-in configuration, the proxy
// registry with its communicator on the system scheduler, the two
// authentication ends with the identity store of the reflection
// configuration file, and the table of the fifteen local ends, registered
// together in the order the navigator registers them. Peers connect,
// receive the navigator's publication and authenticate in both directions.
// An end whose service is not part of this build is registered without an
// object, so that a peer still sees the navigator's whole publication; an
// end whose service was meant to be there but could not be made stops the
// whole registration.
#pragma once
#include <cstdint>

#include "reflection/interfaces/Proxy.h"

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
    CAuthenticationFemale* AuthenticationFemale() const { return iFemale; }
    CAuthenticationMale* AuthenticationMale() const { return iMale; }

    // Names the local object of one of the fifteen ends (not owned); a null
    // object marks an end whose service failed to come up. 0, or
    // KErrNotFound for an end outside the table.
    int32_t SetEnd(uint16_t aInterface, int32_t aRole, IInterfaceSide* aObject);
    // Registers every end of the table in order, all fifteen calls made even
    // when some fail: 1 when all answered 0; 0, registering nothing, when an
    // end was marked as failed. A second call does nothing and answers 0.
    int32_t RegisterAll();
    // Unregisters one end and forgets its object (the owner deletes it).
    void Unregister(uint16_t aInterface, int32_t aRole);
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
    struct TEnd {
        IInterfaceSide* iObject = nullptr;
        bool iNamed = false;       // a service took this end
        bool iRegistered = false;
    };
    TEnd iEnds[KEndCount];
    bool iRegisteredAll = false;
};

} // namespace reflection
